/*
 * Holds an editable text, tracks which input of the runtime has the focus, and draws a skin with a
 * text field over it. Setters that change the look only store the value and invalidate; draw then
 * picks the skin, settles the size and fills the text field with the prompt or the text. Typed
 * characters pass from typeIntoFocus through typeText to setText, which sends one change event for
 * the whole batch.
 */
#include "ctl/TextInput.h"

#include "gpu/Touch.h"
#include "rt/Runtime.h"

namespace ctl {

namespace {

// The input with the focus, per runtime.
struct Focus : rt::Runtime::Service {
  // Weak, so that having the focus does not keep an input alive; once it is destroyed, lock gives
  // null and no input has the focus.
  std::weak_ptr<TextInput> input;
};

Focus& focus() { return rt::Runtime::current().service<Focus>(rt::Runtime::Rank::Stage); }

// UTF-8 characters of a text.
// UTF-16 code units (a character beyond the BMP counts 2).
size_t charCount(const std::string& s) {
  // Continuation bytes (10xxxxxx) add nothing, and a lead byte from 0xF0 up adds 2: "a" followed
  // by a three-byte character counts 2, a single four-byte character also 2.
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  return n;
}

}  // namespace

const rt::ClassInfo& TextInput::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<TextInput>("feathers.controls.TextInput", &FeathersControl::cls())
          .prop("text", &TextInput::text, &TextInput::setText)
          .prop("prompt", &TextInput::prompt, &TextInput::setPrompt)
          .prop("displayAsPassword", &TextInput::displayAsPassword, &TextInput::setDisplayAsPassword)
          .prop("maxChars", &TextInput::maxChars, &TextInput::setMaxChars)
          .prop("isEditable", &TextInput::isEditable, &TextInput::setIsEditable);
  return c;
}

TextInput::TextInput() { addEventListener(gpu::TouchEvent::TOUCH, onTouch_); }

TextInput::~TextInput() { removeEventListener(gpu::TouchEvent::TOUCH, onTouch_); }

void TextInput::setText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  invalidate(INVALIDATION_FLAG_DATA);
  dispatchEventWith(gpu::Event::CHANGE);
}

void TextInput::setPrompt(const std::string& t) {
  prompt_ = t;
  invalidate(INVALIDATION_FLAG_DATA);
}

void TextInput::setDisplayAsPassword(bool v) {
  password_ = v;
  invalidate(INVALIDATION_FLAG_DATA);
}

// The limit acts on typing only: text already held, or passed to setText, is not cut. A negative
// value becomes 0, no limit.
void TextInput::setMaxChars(int v) { maxChars_ = v < 0 ? 0 : v; }

void TextInput::setIsEditable(bool v) { editable_ = v; }

void TextInput::setPromptTextFormat(const fl::TextFormat& f) {
  promptFormat_ = f;
  invalidate(INVALIDATION_FLAG_STYLES);
}

void TextInput::setSkin(int i, Slot s) {
  if (skins_[i] == s) return;
  if (current_ && current_ == skins_[i]) {
    current_->removeFromParent();
    current_.reset();
  }
  skins_[i] = std::move(s);
  invalidate(INVALIDATION_FLAG_STYLES);
}

bool TextInput::hasFocus() const { return focus().input.lock().get() == this; }

void TextInput::setFocus() {
  // The input must already be owned by a shared_ptr here, so this cannot be called from a
  // constructor.
  auto me = std::static_pointer_cast<TextInput>(shared_from_this());
  auto old = focus().input.lock();
  if (old == me) return;
  // The focus moves before either input is invalidated, so both are redrawn with the new holder in
  // place.
  focus().input = me;
  if (old) old->invalidate(INVALIDATION_FLAG_STATE);
  invalidate(INVALIDATION_FLAG_STATE);
}

void TextInput::clearFocus() {
  if (!hasFocus()) return;
  focus().input.reset();
  invalidate(INVALIDATION_FLAG_STATE);
}

void TextInput::typeIntoFocus(const std::string& chars) {
  if (auto in = focus().input.lock()) in->typeText(chars);
}

void TextInput::typeText(const std::string& chars) {
  if (!editable_ || !isEnabled()) return;
  std::string t = text_;
  for (size_t i = 0; i < chars.size();) {
    unsigned char c = static_cast<unsigned char>(chars[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE4 >> 4 is 14, so 3; 0xF0 >> 3
    // is 30, so 4. A stray byte is taken alone, so the loop still moves on.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    std::string ch = chars.substr(i, len);
    i += len;
    if (ch == "\b") {
      while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
      if (!t.empty()) t.pop_back();
      continue;
    }
    if (static_cast<unsigned char>(ch[0]) < 0x20) continue;
    // A character that does not fit is skipped whole and the loop goes on. With maxChars 3 and
    // "ab" held, a four-byte character would make 4 and is left out, but a "c" after it still
    // fits.
    if (maxChars_ > 0 && charCount(t) + charCount(ch) > static_cast<size_t>(maxChars_)) continue;
    t += ch;
  }
  setText(t);
}

void TextInput::onTouch(gpu::Event& e) {
  auto* te = dynamic_cast<gpu::TouchEvent*>(&e);
  if (!te || !isEnabled()) return;
  if (te->getTouch(this, gpu::Touch::ENDED)) setFocus();
}

void TextInput::draw() {
  Slot bg = skins_[0];
  // Disabled is tested first, so a disabled input that has the focus shows the disabled skin if
  // there is one.
  if (!isEnabled() && skins_[1])
    bg = skins_[1];
  else if (hasFocus() && skins_[2])
    bg = skins_[2];
  if (bg != current_) {
    if (current_ && current_->parent() == this) removeChild(current_);
    current_ = bg;
    // Index 0 keeps the skin behind the text field when skins are swapped later.
    if (current_) addChildAt(current_, 0);
  }
  double w = current_ ? current_->width() : 0, h = current_ ? current_->height() : 0;
  setSizeInternal(w, h);
  if (current_) {
    current_->setX(0), current_->setY(0);
    current_->setWidth(actualWidth());
    current_->setHeight(actualHeight());
  }
  if (!renderer_) {
    renderer_ = std::make_shared<gpu::TextField>();
    renderer_->setTouchable(false);
    renderer_->setHAlign("left");
    addChild(renderer_);
  }
  renderer_->setWidth(actualWidth());
  renderer_->setHeight(actualHeight());
  if (showsPrompt()) {
    renderer_->setFontName(promptFormat_.font.value_or("Verdana"));
    renderer_->setFontSize(promptFormat_.size.value_or(12));
    renderer_->setColor(promptFormat_.color.value_or(0));
    renderer_->setText(prompt_);
  } else {
    rt::Value font = editorProperties_["fontFamily"], size = editorProperties_["fontSize"],
              color = editorProperties_["color"];
    renderer_->setFontName(font.isString() ? font.asString() : "Verdana");
    renderer_->setFontSize(size.isNumber() ? size.asNumber() : 12);
    renderer_->setColor(color.isNumber() ? color.toUint() : 0);
    renderer_->setText(password_ ? std::string(charCount(text_), '*') : text_);
  }
}

}  // namespace ctl
