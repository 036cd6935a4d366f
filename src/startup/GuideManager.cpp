/*
 * Hands out tutorial pictures and forwards input locks, with its state kept in one object reached
 * through the current game slot. A picture request goes from name to symbol to class to clip, and
 * the finished clip is cached so that later requests skip the lookup. The lock calls share one
 * view, built by whichever of them comes first.
 */
#include "startup/GuideManager.h"

#include "assets/CClass.h"
#include "fl/DisplayObject.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "startup/LockButtonView.h"
#include "ui/VFlashRootNode.h"

GuideManager* GuideManager::inst() {
  // The constructor is private, so std::make_shared could not call it; the lambda can, because it
  // sits inside a member function.
  return &GameSlot::current().single<GuideManager>([] { return std::shared_ptr<GuideManager>(new GuideManager()); });
}

std::string GuideManager::symbolOf(const std::string& guideName) {
  static const std::map<std::string, std::string> kSymbols = {
      {"guide1", "vux.game.view.guide.Guide1MC"},
      {"battleGuide_soldier", "vux.game.view.guide.battleGuide_soldier"},
      {"battleGuide1", "vux.game.view.guide.battleGuide1"},
      {"battleGuide2", "vux.game.view.guide.battleGuide2"},
      {"battleGuide1_1", "vux.game.view.guide.battleGuide1_1"},
      {"battleGuideNew", "vux.game.view.guide.battleGuide_new"},
      {"battleGuideBefore", "vux.game.view.guide.battleGuide_before"},
      {"carddeckedit", "guide.card.deck"},
      {"guide5", "vux.game.view.guide.Guide5MC"},
      {"towerGuide", "vux.game.view.guide.TowerGuide"},
      {"cardupgrade", "guide.card.upgrade"},
      {"cardheroupgrade", "guide.card.herocard"},
      {"cardshowview", "guide.card.showview"}};
  auto it = kSymbols.find(guideName);
  // Names match exactly, case included; the empty string is what getGuideAsset tests to report a
  // name without a picture.
  return it == kSymbols.end() ? std::string() : it->second;
}

std::shared_ptr<fl::DisplayObject> GuideManager::getGuideAsset(const std::string& guideName) {
  if (auto it = _guideAsset.find(guideName); it != _guideAsset.end()) return it->second;
  std::string symbol = symbolOf(guideName);
  if (symbol.empty()) {
    CToolLog::o()->debug("GuideManager: no guide picture " + guideName);
    return nullptr;
  }
  auto cls = CClass::getClassDirect(symbol, LIBRARY);
  auto picture = cls ? cls->create() : nullptr;
  // Failures are not cached, so a picture asked for before its library is loaded is looked up
  // again on the next request.
  if (!picture) {
    CToolLog::o()->debug("GuideManager: the guide picture " + guideName + " (" + symbol + ") is not loaded");
    return nullptr;
  }
  // The listener is attached when the clip is made, so a clip answered from the cache already has
  // it.
  picture->addEventListener("click", _onClickGuide);
  _guideAsset[guideName] = picture;
  return picture;
}

void GuideManager::onClickGuide() {
  if (auto sound = CSoundManager::getInstance()) sound->playClickSound();
}

const std::shared_ptr<LockButtonView>& GuideManager::lockButtonView() {
  // The result is non-null even without a display root, which lets the forwarding methods below
  // dereference it untested.
  if (!_lockButtonView) {
    _lockButtonView = std::make_shared<LockButtonView>();
    if (auto root = VFlashRootNode::o())
      if (auto above = root->aboveLayer()) above->addChild(_lockButtonView);
  }
  return _lockButtonView;
}

// As the first lock call this also creates the view.
void GuideManager::unlock() { lockButtonView()->unlock(); }

void GuideManager::autoLock(const std::shared_ptr<fl::DisplayObject>& target, int gesture, const std::string& text,
                            double posX, double posY, double offsetX, double offsetY, std::function<void()> cb) {
  lockButtonView()->autoLock(target, gesture, text, posX, posY, offsetX, offsetY, std::move(cb));
}

void GuideManager::manuLock(double x, double y, double width, double height, int gesture, const std::string& text,
                            double posX, double posY, std::function<void()> cb) {
  lockButtonView()->manualLock(x, y, width, height, gesture, text, posX, posY, std::move(cb));
}
