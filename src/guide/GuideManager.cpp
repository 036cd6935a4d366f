/*
 * Gives the tutorials one place to reach their shared overlays, and passes each request to the
 * lock, the introduction, the bubble or one of the two hands. The overlays keep their own state;
 * the manager itself holds only the cache of guide pictures and a count of hideAutoPoint calls.
 * The constructor attaches the overlays to the root's above layer, so the root should exist before
 * inst is first called.
 */
#include "guide/GuideManager.h"

#include "assets/CClass.h"
#include "fl/DisplayObject.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Error.h"
#include "guide/GestureView.h"
#include "guide/GuideAlert.h"
#include "guide/LockButtonView.h"
#include "guide/TextIntroduceView.h"
#include "ui/VFlashRootNode.h"

GuideManager* GuideManager::inst() {
  // The instance belongs to the current GameSlot. It is made with new because the private
  // constructor is out of reach of make_shared.
  return &GameSlot::current().single<GuideManager>([] { return std::shared_ptr<GuideManager>(new GuideManager()); });
}

GuideManager::GuideManager() {
  // Checked before any overlay is made, so a refused second manager adds nothing to the root.
  if (GameSlot::current().find<GuideManager>()) throw rt::Error("sigleton error");
  _lockButtonView = std::make_shared<LockButtonView>();
  _textIntroduceView = std::make_shared<TextIntroduceView>();
  _guideAlert = std::make_shared<GuideAlert>(true);
  _gestureView = std::make_shared<GestureView>();
  _gestureView2 = std::make_shared<GestureView>();
  // Without a root or an above layer the overlays still exist but have no parent. The list type is
  // spelled out because the members have different pointer types and each must convert to the
  // common base.
  if (auto root = VFlashRootNode::o())
    if (auto above = root->aboveLayer())
      for (const std::shared_ptr<fl::DisplayObject>& o : std::initializer_list<std::shared_ptr<fl::DisplayObject>>{
               _lockButtonView, _textIntroduceView, _guideAlert, _gestureView, _gestureView2})
        above->addChild(o);
  _guideAlert->hide();
  _gestureView->hide();
  _gestureView2->hide();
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
  return it == kSymbols.end() ? std::string() : it->second;
}

std::shared_ptr<fl::DisplayObject> GuideManager::getGuideAsset(const std::string& guideName) {
  // Callers asking for the same name share one clip, along with whatever position and parent it
  // was last given.
  if (auto it = _guideAsset.find(guideName); it != _guideAsset.end()) return it->second;
  std::string symbol = symbolOf(guideName);
  if (symbol.empty()) {
    CToolLog::o()->debug("GuideManager: no guide picture " + guideName);
    return nullptr;
  }
  auto cls = CClass::getClassDirect(symbol, LIBRARY);
  // A failure is not stored, so a later request for the same name tries again.
  auto picture = cls ? cls->create() : nullptr;
  if (!picture) {
    CToolLog::o()->debug("GuideManager: the guide picture " + guideName + " (" + symbol + ") is not loaded");
    return nullptr;
  }
  // Only a newly made clip gets here, so the listener is added once and a click plays one sound.
  picture->addEventListener("click", _onClickGuide);
  _guideAsset[guideName] = picture;
  return picture;
}

void GuideManager::onClickGuide() {
  if (auto sound = CSoundManager::getInstance()) sound->playClickSound();
}

void GuideManager::unlock() { _lockButtonView->unlock(); }

// The offsets do not move the lock: they reach the view as extra width and height. An offsetX of
// 20 widens the open rectangle by 10 on the left and 10 on the right.
void GuideManager::autoLock(const std::shared_ptr<fl::DisplayObject>& target, int gesture, const std::string& text,
                            double posX, double posY, double offsetX, double offsetY, std::function<void()> cb) {
  _lockButtonView->autoLock(target, gesture, text, posX, posY, offsetX, offsetY, std::move(cb));
}

void GuideManager::manuLock(double x, double y, double width, double height, int gesture, const std::string& text,
                            double posX, double posY, std::function<void()> cb) {
  _lockButtonView->manualLock(x, y, width, height, gesture, text, posX, posY, std::move(cb));
}

namespace {
// Null for a null object and also for one that cannot hold children. The hand then acts as if no
// parent was given: autoPoint looks for a layer itself, manuPoint stays in its present container.
std::shared_ptr<fl::DisplayObjectContainer> asContainer(const std::shared_ptr<fl::DisplayObject>& o) {
  return std::dynamic_pointer_cast<fl::DisplayObjectContainer>(o);
}
}  // namespace

void GuideManager::autoPoint(const std::shared_ptr<fl::DisplayObject>& target, int type, bool isPlay,
                             bool hasCircle, const std::shared_ptr<fl::DisplayObject>& parent) {
  _gestureView->autoPoint(target, type, isPlay, hasCircle, asContainer(parent));
}

void GuideManager::autoPoint2(const std::shared_ptr<fl::DisplayObject>& target, int type) {
  _gestureView2->autoPoint(target, type, false, true, nullptr);
}

void GuideManager::manuPoint(double x, double y, double width, double height, int type, bool isPlay,
                             bool hasCircle, const std::shared_ptr<fl::DisplayObject>& parent) {
  _gestureView->manuPoint(x, y, width, height, type, isPlay, hasCircle, asContainer(parent));
}

// No parent is passed, so the rectangle is read in the container the second hand is in now, which
// an earlier autoPoint2 may have changed to a scene's above layer.
void GuideManager::manuPoint2(double x, double y, double width, double height, int type, bool isPlay,
                              bool hasCircle) {
  _gestureView2->manuPoint(x, y, width, height, type, isPlay, hasCircle, nullptr);
}

void GuideManager::hideAutoPoint() {
  // Counts calls, not changes: it rises even when the hand is already hidden.
  ++_hideAutoPointCalls;
  _gestureView->hide();
}

void GuideManager::hideAutoPoint2() { _gestureView2->hide(); }

// Each message replaces the stored callback, so one sent without a callback drops the callback of
// the message before it.
void GuideManager::popGuideAlert(const std::string& infoStr, std::function<void()> cb, int x, int y) {
  _guideAlert->showInfo(infoStr, std::move(cb), x, y);
}

void GuideManager::showIntroduce(const std::string& intro, std::function<void()> callback, bool useTween) {
  // The text and callback are handed over before start, which takes no arguments of its own.
  _textIntroduceView->initIntroduce(intro, std::move(callback), useTween);
  _textIntroduceView->start();
}

void GuideManager::stopIntroduce() { _textIntroduceView->stop(); }
