/*
 * Fits a message window to its text and runs a callback when it is clicked. Construction takes the
 * art and measures its built heights; showInfo stretches the background from those heights, places
 * the window and stores the callback that a click will run.
 */
#include "guide/GuideAlert.h"

#include "assets/CFontUtils.h"
#include "fl/Display.h"
#include "fl/TextField.h"
#include "guide/GuideArt.h"

GuideAlert::GuideAlert(bool useMask) : VFlashLayer("GuideAlert"), _useMask(useMask) {
  initUI();
  addEventListener(fl::MouseEvent::CLICK, _onClick);
}

void GuideAlert::initUI() {
  if (_useMask) {
    // The fill has alpha 0: it shows nothing but gives the layer an area that takes clicks across
    // the stage.
    graphics().beginFill(0x000000, 0);
    graphics().drawRect(0, 0, 960, 640);
    graphics().endFill();
  }
  _ui = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(makeLoadedSymbol(SYMBOL, LIBRARY, "GuideAlert"));
  if (!_ui) return;
  addChild(_ui);
  _contentTxt = _ui->getChild<fl::TextField>("contentTxt");
  if (_contentTxt) {
    // Read before auto-sizing is switched on, which may change the height.
    _contentORGHeight = static_cast<int>(_contentTxt->height());
    _contentTxt->setAutoSize("left");
    _contentTxt->setWordWrap(true);
    _contentTxt->setSelectable(false);
    CFontUtils::setEmbeddedFonts(_contentTxt);
  }
  _alertBgMC = _ui->getChildByName("bgMC");
  if (_alertBgMC) _bgORGHeight = static_cast<int>(_alertBgMC->height());
}

void GuideAlert::showInfo(const std::string& str, std::function<void()> cb, int x, int y) {
  setVisible(true);
  if (_contentTxt) {
    _contentTxt->setText(str);
    CFontUtils::setEmbeddedFonts(_contentTxt);
  }
  double bgW = 0, bgH = 0;
  if (_alertBgMC) {
    double textH = _contentTxt ? _contentTxt->height() : _contentORGHeight;
    // Worked from the built heights, so messages do not add up: text built at 40 and now 70 turns
    // a background of 100 into 130. The centring below needs this new height.
    _alertBgMC->setHeight(_bgORGHeight + (textH - _contentORGHeight));
    bgW = _alertBgMC->width();
    bgH = _alertBgMC->height();
  }
  if (_ui) {
    _ui->setX(x != 0 ? x : (960 - bgW) / 2);
    _ui->setY(y != 0 ? y : (640 - bgH) / 2);
  }
  _cb = std::move(cb);
}

void GuideAlert::hide() { setVisible(false); }

void GuideAlert::onMouseClick(rt::Event&) {
  // Hidden before the callback runs, so a message the callback shows stays visible.
  hide();
  if (_cb) {
    auto cb = _cb;  // kept: a later message replaces it
    cb();
  }
}
