/*
 * Shows a text through a renderer that is made in the first draw() and kept until the factory
 * changes. The setters store their value and invalidate; draw() then applies the whole format and
 * the text again, whichever flag was raised, and takes the label's size from the renderer.
 */
#include "ctl/Label.h"

namespace ctl {

const rt::ClassInfo& Label::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Label>("feathers.controls.Label", &FeathersControl::cls())
          .prop("text", &Label::text, &Label::setText);
  return c;
}

void Label::setText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  invalidate(INVALIDATION_FLAG_DATA);
}

void Label::setTextFormat(const fl::TextFormat& f) {
  format_ = f;
  invalidate(INVALIDATION_FLAG_STYLES);
}

void Label::setTextRendererFactory(TextRendererFactory f) {
  factory_ = std::move(f);
  if (renderer_) {
    // The old renderer came from the previous factory; with it gone, the next draw() makes one
    // from the new factory.
    renderer_->removeFromParent(true);
    renderer_.reset();
  }
  invalidate(INVALIDATION_FLAG_STYLES);
}

void Label::draw() {
  if (!renderer_) {
    renderer_ = factory_ ? factory_() : nullptr;
    // A missing factory and one that returns null both end in the plain text field.
    if (!renderer_) renderer_ = std::make_shared<gpu::TextField>();
    addChild(renderer_);
  }
  renderer_->setHAlign("left");
  renderer_->setFontName(format_.font.value_or("Verdana"));
  renderer_->setFontSize(format_.size.value_or(12));
  renderer_->setColor(format_.color.value_or(0));
  renderer_->setBold(format_.bold.value_or(false));
  renderer_->setText(text_);
  renderer_->setAutoSize("bothDirections");
  // Measured last, because font, text and auto-size all affect the renderer's size.
  setSizeInternal(renderer_->width(), renderer_->height());
}

}  // namespace ctl
