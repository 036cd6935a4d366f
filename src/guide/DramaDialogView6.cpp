/*
 * Shows a line of dialogue in a text panel and announces on the event bus when it is dismissed.
 * setInfo fills the text, show reveals it, and a click runs through onClick into hide, which sends
 * the event. The constructor makes a text field even without the art, so setInfo needs no null
 * check.
 */
#include "guide/DramaDialogView6.h"

#include "fl/Display.h"
#include "fl/TextField.h"
#include "kernel/CEventBus.h"
#include "guide/GuideArt.h"

std::string dramaLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the pair is replaced: the four characters a\nb become three, and a lone backslash at
    // the end is kept.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

DramaDialogView6::DramaDialogView6() : VFlashLayer("DramaDialogView6") {
  setVisible(false);
  _ui = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(makeLoadedSymbol(SYMBOL, LIBRARY, "DramaDialogView6"));
  if (_ui) {
    addChild(_ui);
    _contentTxt = _ui->getChild<fl::TextField>("contentTxt");
  }
  if (!_contentTxt) {
    // Without its art the panel still carries a text, so its users keep working.
    _contentTxt = std::make_shared<fl::TextField>();
    _contentTxt->setX(41);
    _contentTxt->setY(190);
    addChild(_contentTxt);
  }
  addEventListener(fl::MouseEvent::CLICK, _onClick);
}

void DramaDialogView6::setInfo(const rt::Value& data) {
  _data = data;
  rt::Value text = data.get("text");
  _contentTxt->setText(dramaLineBreaks(text.isNullish() ? std::string() : text.toString()));
}

void DramaDialogView6::show() { setVisible(true); }

void DramaDialogView6::hide() {
  setVisible(false);
  // The panel is hidden before this goes out, so a listener that calls show() for the next line is
  // not undone.
  CEventBus::sharedBus()->dispatchEventWith(DramaEvents::DIALOG_NEXT);
}

void DramaDialogView6::removeListeners() { removeEventListener(fl::MouseEvent::CLICK, _onClick); }

void DramaDialogView6::onClick(rt::Event&) { hide(); }
