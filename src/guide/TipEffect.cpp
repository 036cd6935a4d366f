/*
 * Takes the child effectMC out of a loaded symbol and shows it as its own; without the symbol or
 * the child, _ui stays null and both size setters do nothing.
 */
#include "guide/TipEffect.h"

#include "fl/Display.h"
#include "kernel/CToolLog.h"
#include "guide/GuideArt.h"

TipEffect::TipEffect(const char* symbol) : VFlashNode("TipEffect"), _symbol(symbol) {
  auto outer = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(makeLoadedSymbol(symbol, LIBRARY, "TipEffect"));
  if (outer) _ui = outer->getChildByName("effectMC");
  if (outer && !_ui) CToolLog::o()->debug(std::string("TipEffect: ") + symbol + " has no effectMC");
  if (_ui) addChild(_ui);
}

void TipEffect::setWidth(double w) {
  if (_ui) _ui->setWidth(w);
}

void TipEffect::setHeight(double h) {
  if (_ui) _ui->setHeight(h);
}
