/*
 * Shows the update screen's texts and progress bar from art handed to the constructor; content
 * that is not a container is dropped, and the setters then do nothing.
 */
#include "startup/AutoUpdateView.h"

#include "assets/CFontUtils.h"

AutoUpdateView::AutoUpdateView(std::shared_ptr<fl::DisplayObject> content)
    : VFlashLayer("AutoUpdateView"),
      _content(std::dynamic_pointer_cast<fl::DisplayObjectContainer>(content)) {
  // The fields are reachable before the view reaches the stage.
  if (_content) tipText = _content->getChild<fl::TextField>("tipText");
}

void AutoUpdateView::onInitialize() {
  VFlashLayer::onInitialize();
  if (!_content) return;
  addChild(_content);
  tipText = _content->getChild<fl::TextField>("tipText");
  if (auto t = loadingText()) CFontUtils::setEmbeddedFonts(t);
  if (tipText) CFontUtils::setEmbeddedFonts(tipText);
}

// Looked up at each call, so the text can be set before onInitialize has run.
std::shared_ptr<fl::TextField> AutoUpdateView::loadingText() const {
  return _content ? _content->getChild<fl::TextField>("loadingText") : nullptr;
}

std::shared_ptr<fl::DisplayObject> AutoUpdateView::maskMC() const {
  auto bar = _content ? _content->getChild<fl::DisplayObjectContainer>("Bar") : nullptr;
  return bar ? bar->getChildByName("maskMC") : nullptr;
}

void AutoUpdateView::setLoadingText(const std::string& text) {
  if (auto t = loadingText()) t->setText(text);
}

// The ratio is a fraction, not a percentage: 0.5 makes the mask half of kBarWidth wide.
void AutoUpdateView::setPercent(double ratio) {
  if (auto mask = maskMC()) mask->setWidth(ratio * kBarWidth);
}
