// The chapter map's tutorial: the guide script's pass, its pointers and clips, and the tower, dig and
// free-battle guides. Guide clips are shared (one per name): every use takes the clip off its previous
// parent first and drops the listener of its previous use, and every handler drops its own listener.
#include <string>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "data/ButtonService.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLog.h"
#include "services/GameInitServices.h"
#include "guide/GuideManager.h"
#include "guide/TipEffectManager.h"
#include "story/DifficultyLevelItem.h"
#include "story/StoryData.h"
#include "story/WorldMapChapterFrontView.h"
#include "story/WorldMapChapterView.h"
#include "ui/VFlashRootNode.h"

namespace {

bool stepDone(const char* guide, int step) { return GuideService::inst()->isGuide(guide, step); }
// Takes no step number: each call moves the guide on by one. A guide with two steps is therefore
// advanced from two places, as "guide_free_fight" is in startFreeFightGuide and guideFreeFight2.
void advanceGuide(const char* guide, GuideService::Callback cb = nullptr) {
  GuideService::inst()->nextGuide(guide, std::move(cb));
}

// Accepts a null clip and a clip without a parent, so callers can pass the result of getGuideAsset
// straight in.
void offParent(const std::shared_ptr<fl::DisplayObject>& o) {
  if (o && o->parent()) o->parent()->removeChild(o);
}

// The cast gives null when the task module is absent or does not implement the interface, so
// callers must test the result.
std::shared_ptr<IDailyTaskStarter> chapterTaskModule() {
  return std::dynamic_pointer_cast<IDailyTaskStarter>(
      CEngine::sharedEngine()->moduleManager()->getModule(CModules::TASK));
}

// What a pass reads once at its start.
struct GuidePass {
  // All three come from one reading in startGuide: chapter and stage from the newest progress
  // record, level from the user record. They stay fixed during a pass, while stepDone is asked
  // afresh by each row.
  int chapter = 0, stage = 0, level = 0;
};

// One row of the guide script. `when` is asked just before `run`, so a row can react to steps that
// earlier rows of the same pass advanced. `ends` stops the pass after the row has run. Both are
// plain function pointers, so the row lambdas cannot capture; what they need comes through the
// view and the pass.
struct GuideRow {
  bool (*when)(const WorldMapChapterView&, const GuidePass&);
  void (*run)(WorldMapChapterView&, const GuidePass&);
  bool ends;
};

// Plays the intro of chapter n, which must be 1 to 4 because it indexes kDramas: n = 2 gives
// kDramas[1], drama 504. The callback holds the view weakly, so the step is advanced even if the
// view has gone by the time the drama ends.
void introDrama(WorldMapChapterView& view, int n) {
  std::weak_ptr<WorldMapChapterView> me = std::static_pointer_cast<WorldMapChapterView>(view.self());
  static const int kDramas[] = {503, 504, 505, 506};
  rt::Value callback = rt::Value::function([me, n](const rt::ValueList&) {
    const std::string guide = "chapt_intro_" + std::to_string(n);
    if (n == 1) {
      // The guided first battle: the stage challenge of 1-1 on difficulty 1, without the chooser.
      GuideService::inst()->nextGuide(guide);
      DifficultyLevelItem::requestFunction(1, 1, 1).call({});
    } else {
      // Advanced before startGuide, because the first rows of the new pass test this very step and
      // would otherwise open the drama again.
      GuideService::inst()->nextGuide(guide);
      if (auto self = me.lock()) self->startGuide();
    }
    return rt::Value();
  });
  CEngine::enterModule("CModuleDRAMA", rt::Value::object({{"dramaID", kDramas[n - 1]}, {"callback", callback}}));
}

// This and frontCheck have the signature of GuideRow::run, so that several rows can share them.
void cardTip(WorldMapChapterView& v, const GuidePass&) {
  if (auto f = v.getFronterView()) f->addCardTip();
}
void frontCheck(WorldMapChapterView& v, const GuidePass&) {
  if (auto f = v.getFronterView()) f->checkGuide();
}

// The stage pointer's rectangles for stages 1 to 5, in the map art's coordinates.
constexpr double kStagePointer[5][4] = {
    {60, 100, 50, 160}, {60, 115, 180, 380}, {-10, 290, 180, 380}, {250, 200, 180, 380}, {400, -60, 180, 380}};

// The order of the rows is part of the logic: a matching row with `ends` set hides everything
// below it. For chapter 1, stage 3, with all other steps done and only "guide7_a" open, the pass
// detaches the shared clips, refreshes the front panel, runs the "guide7_a" row and stops there,
// so the stage pointer at the bottom is not shown. Put a new row where its priority belongs, not
// simply at the end.
const GuideRow kGuideRows[] = {
    // Chapter intros on the first stage of chapters 1 to 4.
    {[](const WorldMapChapterView&, const GuidePass& p) { return !stepDone("chapt_intro_1", 1) && p.chapter == 1 && p.stage == 1; },
     [](WorldMapChapterView& v, const GuidePass&) { introDrama(v, 1); }, true},
    {[](const WorldMapChapterView&, const GuidePass& p) { return !stepDone("chapt_intro_2", 1) && p.chapter == 2 && p.stage == 1; },
     [](WorldMapChapterView& v, const GuidePass&) { introDrama(v, 2); }, true},
    {[](const WorldMapChapterView&, const GuidePass& p) { return !stepDone("chapt_intro_3", 1) && p.chapter == 3 && p.stage == 1; },
     [](WorldMapChapterView& v, const GuidePass&) { introDrama(v, 3); }, true},
    {[](const WorldMapChapterView&, const GuidePass& p) { return !stepDone("chapt_intro_4", 1) && p.chapter == 4 && p.stage == 1; },
     [](WorldMapChapterView& v, const GuidePass&) { introDrama(v, 4); }, true},
    // The shared clips leave wherever an earlier screen put them.
    {[](const WorldMapChapterView&, const GuidePass&) { return true; },
     [](WorldMapChapterView&, const GuidePass&) {
       // Runs before the rows below that put "guide5" up. Moved further down, it would take away a
       // clip the same pass had just shown.
       offParent(GuideManager::inst()->getGuideAsset("guide5"));
       offParent(GuideManager::inst()->getGuideAsset("guide1"));
     },
     false},
    {[](const WorldMapChapterView&, const GuidePass& p) { return p.chapter == 1 && p.stage > 1 && !stepDone("guide_card", 1); },
     [](WorldMapChapterView& v, const GuidePass&) {
       // Advanced before the message box opens: its answer starts a new pass from the top, which
       // would match this row again if the step were still open.
       advanceGuide("guide_card");
       std::weak_ptr<WorldMapChapterView> me = std::static_pointer_cast<WorldMapChapterView>(v.self());
       MessageBox::popWithData("卡组开放", [me] {
         auto self = me.lock();
         if (!self) return;
         if (auto f = self->getFronterView()) f->checkGuide();
         self->startGuide();
       });
     },
     true},
    {[](const WorldMapChapterView&, const GuidePass& p) { return p.stage > 6 && !stepDone("guide_dig", 1); },
     [](WorldMapChapterView& v, const GuidePass& p) { v.startDigGuide(p.chapter); }, true},
    {[](const WorldMapChapterView&, const GuidePass& p) {
       // With no user record the level is 0 and passes this test. The dig row above ends its pass,
       // so at stage 8 with both guides open the dig guide goes first and this one waits for a
       // later pass.
       return p.chapter == 1 && p.stage > 7 && !stepDone("guide_free_fight", 1) && p.level <= 14;
     },
     [](WorldMapChapterView& v, const GuidePass&) { v.startFreeFightGuide(); }, true},
    {[](const WorldMapChapterView&, const GuidePass&) {
       // This row and the other card highlight rows do not advance the steps they test. They match
       // again on every pass that reaches them until those steps are done elsewhere.
       return !stepDone("gcard_deck_edit", 1) && !stepDone("guide_home_card_btn", 1) && ButtonService::inst()->cardEditUnlocked();
     },
     cardTip, false},
    {[](const WorldMapChapterView&, const GuidePass&) {
       return !stepDone("gcard_upgrade", 1) && !stepDone("guide_home_card_btn", 2) && ButtonService::inst()->cardUpUnlocked();
     },
     cardTip, false},
    {[](const WorldMapChapterView&, const GuidePass&) {
       return !stepDone("guide_home_card_btn", 3) && ButtonService::inst()->cardFragmentA();
     },
     cardTip, false},
    {[](const WorldMapChapterView&, const GuidePass&) {
       return !stepDone("guide_home_shop_btn", 1) && ButtonService::inst()->shopUnlocked() && !stepDone("gudie_shop", 2);
     },
     [](WorldMapChapterView& v, const GuidePass&) {
       if (auto f = v.getFronterView()) f->addShopTip();
     },
     false},
    {[](const WorldMapChapterView&, const GuidePass& p) {
       return !stepDone("gudie_card_up_unlock", 1) && p.chapter == 1 && p.stage > 1 && ButtonService::inst()->cardUnlocked();
     },
     [](WorldMapChapterView& v, const GuidePass&) {
       // From here on the next row's test holds as well. Ending the pass keeps that row from
       // showing its clip while the message box is still open; the box's answer shows it instead.
       advanceGuide("gudie_card_up_unlock");
       std::weak_ptr<WorldMapChapterView> me = std::static_pointer_cast<WorldMapChapterView>(v.self());
       MessageBox::popWithData("卡牌升级功能解锁", [me] {
         if (auto self = me.lock()) self->checkGuideFirstInCardUp();
       });
     },
     true},
    {[](const WorldMapChapterView&, const GuidePass&) {
       // Does not advance "guide_card_up_first_in", so a pass that gets this far stops here until
       // that step is done, and the rows below have to wait.
       return stepDone("gudie_card_up_unlock", 1) && !stepDone("guide_card_up_first_in", 1);
     },
     [](WorldMapChapterView& v, const GuidePass&) { v.checkGuideFirstInCardUp(); }, true},
    {[](const WorldMapChapterView&, const GuidePass&) { return !stepDone("guide3", 1); },
     [](WorldMapChapterView&, const GuidePass&) { advanceGuide("guide3"); }, false},
    {[](const WorldMapChapterView&, const GuidePass&) {
       return stepDone("gudie_card_up_unlock", 1) && !stepDone("gudie_card_up_unlock", 2) && ButtonService::inst()->cardUnlocked();
     },
     frontCheck, false},
    {[](const WorldMapChapterView&, const GuidePass&) {
       return !stepDone("guide_first_card", 1) && ButtonService::inst()->cardUnlocked();
     },
     cardTip, false},
    {[](const WorldMapChapterView&, const GuidePass& p) {
       // Records the step without showing anything, and the pass goes on.
       return !stepDone("guide_card_edit_unlock", 1) && p.chapter == 1 && p.stage > 2;
     },
     [](WorldMapChapterView&, const GuidePass&) { advanceGuide("guide_card_edit_unlock"); }, false},
    {[](const WorldMapChapterView&, const GuidePass& p) { return !stepDone("gudie_shop", 1) && p.chapter == 1 && p.stage > 5; },
     [](WorldMapChapterView& v, const GuidePass&) {
       std::weak_ptr<WorldMapChapterView> me = std::static_pointer_cast<WorldMapChapterView>(v.self());
       // The pass does not wait for the answer. Rows below may put "guide5" up in the meantime;
       // showShopPointer then takes the clip over through guide5At.
       MessageBox::popWithData("商店解锁", [me] {
         if (auto self = me.lock()) self->showShopPointer();
       });
       advanceGuide("gudie_shop");
     },
     false},
    {[](const WorldMapChapterView&, const GuidePass& p) { return !stepDone("gudie_shop", 2) && p.chapter == 1 && p.stage > 5; },
     [](WorldMapChapterView& v, const GuidePass&) { v.checkGuideShop(); }, false},
    {[](const WorldMapChapterView&, const GuidePass&) { return true; }, frontCheck, false},
    {[](const WorldMapChapterView&, const GuidePass& p) { return !stepDone("guide7_b", 1) && p.chapter == 1 && p.stage == 4; },
     [](WorldMapChapterView& v, const GuidePass&) {
       // The step must be advanced before the nested startGuide, which begins again at the first
       // row: with the step still open it would come back here and recurse without end. `ends`
       // then stops the outer pass, so the remaining rows are not run twice.
       advanceGuide("guide7_b");
       v.startGuide();
     },
     true},
    {[](const WorldMapChapterView&, const GuidePass& p) { return !stepDone("guide7_c", 1) && p.chapter == 1 && p.stage == 5; },
     [](WorldMapChapterView& v, const GuidePass&) {
       advanceGuide("guide7_c");
       v.startGuide();
     },
     true},
    {[](const WorldMapChapterView&, const GuidePass& p) { return !stepDone("guide7_a", 1) && p.chapter == 1 && p.stage == 3; },
     [](WorldMapChapterView& v, const GuidePass&) {
       // Goes straight on to the act of the next row, since the pass ends here.
       advanceGuide("guide7_a");
       v.checkGuide5();
     },
     true},
    {[](const WorldMapChapterView&, const GuidePass& p) {
       return stepDone("guide7_a", 1) && p.chapter == 1 && p.stage > 1 && !stepDone("guide5", 1);
     },
     [](WorldMapChapterView& v, const GuidePass&) { v.checkGuide5(); }, true},
    {[](const WorldMapChapterView&, const GuidePass& p) {
       // Needs stage 3 exactly. The second step is not advanced here but in onGuide5Second, once
       // the first task has been given.
       return stepDone("guide5", 1) && !stepDone("guide5", 2) && p.chapter == 1 && p.stage == 3;
     },
     [](WorldMapChapterView& v, const GuidePass&) {
       v.showGuide5Second();
     },
     true},
    {[](const WorldMapChapterView& v, const GuidePass&) {
       // Relies on initUI having found the tower button and set its visibility, which is why
       // onInitialize builds the UI before the first pass.
       return !stepDone("guide_tower", 1) && v.towerBtn() && v.towerBtn()->visible();
     },
     [](WorldMapChapterView& v, const GuidePass&) { v.startTowerGuide_1(); }, false},
    {[](const WorldMapChapterView&, const GuidePass& p) { return p.chapter == 1 && p.stage < 6; },
     [](WorldMapChapterView& v, const GuidePass& p) {
       // The row's own test keeps the stage below 6; this guards the lower end, because stage 0
       // would read in front of the table.
       if (p.stage < 1) {
         CToolLog::o()->warn("WorldMapChapterView: no stage pointer for stage " + std::to_string(p.stage));
         return;
       }
       // Stages count from 1 and the table from 0: stage 3 takes the third entry, {-10, 290, 180,
       // 380}.
       const double* r = kStagePointer[p.stage - 1];
       GuideManager::inst()->manuPoint(r[0], r[1], r[2], r[3], 2, false, false, v.ui());
     },
     true},
};

}  // namespace

// Runs one pass of the guide script: reads the newest record of the shown chapter, then tries the
// rows from top to bottom until one ends the pass. Rows, message boxes and clip handlers call it
// again to carry on, so it must be possible to enter it from inside a running row.
void WorldMapChapterView::startGuide() {
  rt::Value rows = chapterRows();
  if (!rows.isArray()) {
    CToolLog::o()->warn("WorldMapChapterView: chapter " + std::to_string(_currentChapterId) +
                        " has no progress records; no guide");
    return;
  }
  GuidePass pass;
  // chapterRows returns an array only when it has at least one row, so the last index is valid
  // here.
  rt::Value newest = rows[rows.size() - 1];
  pass.stage = story::cellInt(newest.get("stageLevelId"));
  pass.chapter = story::cellInt(newest.get("mapStageId"));
  rt::Value user = CEngine::getData(CModules::D_USER);
  pass.level = user.isObject() ? story::cellInt(user.get("level")) : 0;
  for (const GuideRow& row : kGuideRows) {
    if (!row.when(*this, pass)) continue;
    row.run(*this, pass);
    if (row.ends) return;
  }
}

// Puts one click or mouse listener on a guide target and remembers target, type and listener in
// `h` for unhook. The previous use of `h` is dropped first, so a hook never holds two listeners. A
// null target leaves the hook empty. `type` is kept as a bare pointer, so pass a constant that
// outlives the hook, not the text of a temporary string.
void WorldMapChapterView::hook(GuideHook& h, const std::shared_ptr<fl::DisplayObject>& target, const char* type,
                               void (WorldMapChapterView::*handler)(rt::Event*)) {
  unhook(h);
  if (!target) return;
  std::weak_ptr<WorldMapChapterView> me = std::static_pointer_cast<WorldMapChapterView>(self());
  h.target = target;
  h.type = type;
  h.fn = rt::EventListener([me, handler](rt::Event& e) {
    // The guide clips are shared and can outlive this view, so a late click must find neither a
    // dead nor a disposed view.
    if (auto self = me.lock(); self && !self->_disposed) (self.get()->*handler)(&e);
  });
  target->addEventListener(type, h.fn);
}

// Does nothing on an empty hook, so handlers and onDispose can call it freely. The target is held
// weakly: once it has gone there is nothing to remove. The listener stays in `h.fn` until the next
// hook() overwrites it.
void WorldMapChapterView::unhook(GuideHook& h) {
  if (auto t = h.target.lock(); t && h.type) t->removeEventListener(h.type, h.fn);
  h.target.reset();
  h.type = nullptr;
}

// The common start of every "guide5" use here: drops the old listener, detaches the clip and sets
// the frame for the wanted guide. The caller then adds the clip to its own layer and hooks a
// click. As there is one clip for all these guides, a new use replaces the one on screen. Returns
// null when the asset is missing, with the old listener already gone.
std::shared_ptr<fl::MovieClip> WorldMapChapterView::guide5At(int frame) {
  unhook(_guide5Hook);
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("guide5"));
  if (!clip) {
    CToolLog::o()->warn("WorldMapChapterView: no \"guide5\" clip for frame " + std::to_string(frame));
    return nullptr;
  }
  offParent(clip);
  clip->gotoAndStop(frame);
  return clip;
}

void WorldMapChapterView::dropGuideClips() {
  for (const char* name : {"guide5", "guide1", "towerGuide"}) {
    auto clip = GuideManager::inst()->getGuideAsset(name);
    auto* parent = clip ? clip->parent() : nullptr;
    if (!parent) continue;
    // Detaches a clip only from this view, its front panel or the panel's art. Elsewhere the clip
    // may already be in use by another screen and must stay.
    if (parent == this || (_frontView && (parent == _frontView.get() || parent == _frontView->ui().get())))
      parent->removeChild(clip);
  }
}

void WorldMapChapterView::removeGUDIEMC() {
  auto clip = GuideManager::inst()->getGuideAsset("guide5");
  auto above = VFlashRootNode::o()->aboveLayer();
  // Limited to the above layer: a clip shown inside the view or the front panel stays until its
  // own handler takes it away.
  if (clip && above && clip->parent() == above.get()) above->removeChild(clip);
}

void WorldMapChapterView::checkGuideShop() {
  if (_frontView) _frontView->checkGuide();
}

// Can be called outside a pass, so it reads the newest record itself. The panel is refreshed in
// any case; the clip is shown only in chapter 1 from stage 3 on, while step 1 is open. At stage 2
// the call therefore ends after the refresh.
void WorldMapChapterView::checkGuide5() {
  rt::Value rows = chapterRows();
  rt::Value newest = rows.isArray() ? rows[rows.size() - 1] : rt::Value();
  int stage = story::cellInt(newest.get("stageLevelId")), chapter = story::cellInt(newest.get("mapStageId"));
  if (_frontView) _frontView->checkGuide();
  if (stepDone("guide5", 1) || chapter != 1 || stage <= 2) return;
  if (_frontView) _frontView->addCardTip();
  auto clip = guide5At(1);
  if (!clip) return;
  VFlashRootNode::o()->aboveLayer()->addChild(clip);
  // The click is taken from the child "hitMC", not from the whole clip. If that frame has no such
  // child, hook() gets null and attaches nothing.
  hook(_guide5Hook, clip->getChildByName("hitMC"), fl::MouseEvent::CLICK, &WorldMapChapterView::onGuide5Hit);
}

void WorldMapChapterView::checkGuideFirstInCardUp() {
  lockMoveMap(true);
  auto clip = guide5At(9);
  if (!clip) return;
  VFlashRootNode::o()->aboveLayer()->addChild(clip);
  hook(_guide5Hook, clip->getChildByName("hitMC"), fl::MouseEvent::CLICK, &WorldMapChapterView::onGuide5Hit);
}

// Answers the clip of both checkGuide5 and checkGuideFirstInCardUp. The hook and the clip are
// cleared before the card button's handler runs, so whatever that opens finds the shared clip
// free.
void WorldMapChapterView::onGuide5Hit(rt::Event*) {
  unhook(_guide5Hook);
  offParent(GuideManager::inst()->getGuideAsset("guide5"));
  if (_frontView) _frontView->onCardBtnClick(nullptr);
}

// The clip goes into the panel's art, so it is placed in the panel's coordinates and not the
// map's. The map stays locked until onFrontViewShopBtnClick.
void WorldMapChapterView::showShopPointer() {
  lockMoveMap(true);
  auto clip = guide5At(18);
  if (!clip || !_frontView || !_frontView->ui()) return;
  _frontView->ui()->addChild(clip);
  auto area = clip->getChildByName("hitAreaMC");
  if (!area) CToolLog::o()->warn("WorldMapChapterView: \"guide5\" frame 18 has no hitAreaMC");
  hook(_guide5Hook, area, fl::MouseEvent::CLICK, &WorldMapChapterView::onFrontViewShopBtnClick);
}

void WorldMapChapterView::showGuide5Second() {
  auto clip = guide5At(17);
  if (!clip) return;
  // Here the whole clip is the click target, so its mouse input is switched on explicitly rather
  // than taken as its last user left it.
  clip->setMouseEnabled(true);
  clip->setMouseChildren(true);
  addChild(clip);
  hook(_guide5Hook, clip, fl::MouseEvent::CLICK, &WorldMapChapterView::onGuide5Second);
}

// A chain of three answers: the first task is given, the task list is fetched, the current task is
// shown, and then the guides go on. View and task module are held weakly, because either may be
// gone before an answer arrives.
void WorldMapChapterView::onGuide5Second(rt::Event*) {
  unhook(_guide5Hook);
  offParent(GuideManager::inst()->getGuideAsset("guide5"));
  auto task = chapterTaskModule();
  if (!task) {
    CToolLog::o()->warn("WorldMapChapterView: no task module for the first task");
    return;
  }
  std::weak_ptr<WorldMapChapterView> me = std::static_pointer_cast<WorldMapChapterView>(self());
  std::weak_ptr<IDailyTaskStarter> weakTask = task;
  task->giveFirstTask([me, weakTask] {
    // Advanced as soon as the task has been given and before the module is looked up again, so the
    // step counts even if the rest of the chain breaks off.
    advanceGuide("guide5");
    auto t = weakTask.lock();
    if (!t) return;
    t->requireTasks([me, weakTask] {
      auto t2 = weakTask.lock();
      if (!t2) return;
      t2->showCurrentTaskFromLocal([me] {
        UmengameManager::Event("EVENT_MISSION1");
        if (auto self = me.lock(); self && !self->_disposed) self->startGuide();
      });
    });
  });
}

// The check function of the seventh stage, set in initLevels. Returns true the one time the guide
// starts, even if its clip could not be shown, and false once the step is done.
bool WorldMapChapterView::unlockEightCardGuide() {
  if (stepDone("guide_eight_unlocked", 1)) return false;
  lockMoveMap(true);
  if (auto clip = guide5At(4); clip && _frontView && _frontView->ui()) {
    _frontView->ui()->addChild(clip);
    hook(_guide5Hook, clip, fl::MouseEvent::CLICK, &WorldMapChapterView::onFrontViewCardBtnClick);
  }
  advanceGuide("guide_eight_unlocked");
  return true;
}

void WorldMapChapterView::onFrontViewCardBtnClick(rt::Event*) {
  lockMoveMap(false);
  if (_frontView) _frontView->onCardBtnClick(nullptr);
  unhook(_guide5Hook);
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("guide5"));
  if (!clip) return;
  clip->gotoAndStop(4);
  // The parent is tested after the button's handler has run: the shared clip may have been moved
  // by then and is removed only if it is still in the panel's art.
  if (_frontView && _frontView->ui() && clip->parent() == _frontView->ui().get()) _frontView->ui()->removeChild(clip);
}

void WorldMapChapterView::onFrontViewShopBtnClick(rt::Event*) {
  lockMoveMap(false);
  if (_frontView) _frontView->onShopBtnClick(nullptr);
  unhook(_guide5Hook);
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("guide5"));
  if (!clip) return;
  clip->gotoAndStop(18);
  if (_frontView && _frontView->ui() && clip->parent() == _frontView->ui().get()) _frontView->ui()->removeChild(clip);
}

// ---- Tower guide --------------------------------------------------------------------------------------

void WorldMapChapterView::startTowerGuide_1() {
  auto asset = GuideManager::inst()->getGuideAsset("towerGuide");
  if (!asset) {
    CToolLog::o()->warn("WorldMapChapterView: no \"towerGuide\" clip");
    return;
  }
  // "towerGuide" has a hook of its own, apart from the "guide5" one, so both clips can be up and
  // answered separately.
  unhook(_towerHook);
  offParent(asset);
  if (auto clip = std::dynamic_pointer_cast<fl::MovieClip>(asset)) clip->gotoAndStop(1);
  VFlashRootNode::o()->aboveLayer()->addChild(asset);
  hook(_towerHook, asset, fl::MouseEvent::CLICK, &WorldMapChapterView::overTowerGuide_1);
}

void WorldMapChapterView::overTowerGuide_1(rt::Event*) {
  std::weak_ptr<WorldMapChapterView> me = std::static_pointer_cast<WorldMapChapterView>(self());
  // Everything visible waits for the callback of the guide service. Until then the clip stays up
  // and keeps its listener.
  advanceGuide("guide_tower", [me] {
    auto self = me.lock();
    if (!self || self->_disposed) return;
    unhook(self->_towerHook);
    auto asset = GuideManager::inst()->getGuideAsset("towerGuide");
    auto above = VFlashRootNode::o()->aboveLayer();
    if (asset && asset->parent() == above.get()) above->removeChild(asset);
    // Brings the map back to its left edge before the pointer is aimed at the tower button. The
    // tween is off, so the button is already in its final place when autoPoint runs.
    if (self->_ui) self->_ui->setX(0);
    self->boundCheck(0, false, 0.5);
    GuideManager::inst()->autoPoint(self->_towerBtn, 3, false, false, self);
    // Listens on the whole view, so a press anywhere inside it dismisses the pointer. A press
    // comes before its click, so the pointer is gone by the time the tower button reacts.
    self->hook(self->_downHook, self, fl::MouseEvent::MOUSE_DOWN, &WorldMapChapterView::onTowerDown);
  });
}

void WorldMapChapterView::onTowerDown(rt::Event*) {
  GuideManager::inst()->hideAutoPoint();
  unhook(_downHook);
}

void WorldMapChapterView::overTowerGuide_2() {
  advanceGuide("guide_tower");
  if (_towerBtn) TipEffectManager::removeTipEffect(_towerBtn);
}

// ---- Dig guide ----------------------------------------------------------------------------------------

double WorldMapChapterView::digShift(int chapter) {
  // Shifts from a map at x = 0, so they are absolute positions: chapter 2 asks for x = -900, which
  // boundCheck may still limit. A chapter without an entry stays at the left edge.
  switch (chapter) {
    case 1: return -360;
    case 2: return -900;
    case 3: return -620;
    default: return 0;
  }
}

void WorldMapChapterView::startDigGuide(int chapter) {
  UmengameManager::Event("EVENT_C1_GOTOSEARCH0");
  // Advanced before the clip is looked up, so a missing clip does not bring this row back in the
  // next pass.
  advanceGuide("guide_dig");
  auto clip = guide5At(10);
  if (!clip || !_frontView) return;
  _frontView->addChild(clip);
  // Kept for onDigClip, which receives only the event but needs the chapter for digShift.
  _digChapter = chapter;
  hook(_guide5Hook, clip, fl::MouseEvent::CLICK, &WorldMapChapterView::onDigClip);
}

void WorldMapChapterView::onDigClip(rt::Event* e) {
  // The clip sits in the front panel, inside this view. Without the stop, the same click would go
  // on up to the click listeners of both.
  if (e) e->stopPropagation();
  unhook(_guide5Hook);
  auto clip = GuideManager::inst()->getGuideAsset("guide5");
  if (clip && _frontView && clip->parent() == _frontView.get()) _frontView->removeChild(clip);
  if (_ui) _ui->setX(0);
  boundCheck(digShift(_digChapter), false, 0.5);
  GuideManager::inst()->autoPoint(_digBtn, 3, false, false, self());
  hook(_downHook, self(), fl::MouseEvent::MOUSE_DOWN, &WorldMapChapterView::onDigDown);
}

void WorldMapChapterView::onDigDown(rt::Event*) {
  UmengameManager::Event("EVENT_C1_GOTOSEARCH1");
  GuideManager::inst()->hideAutoPoint();
  unhook(_downHook);
  // Carries on with the script: the dig step is done by now, so the new pass gets beyond the dig
  // row.
  startGuide();
}

// ---- Free-battle guide --------------------------------------------------------------------------------

void WorldMapChapterView::startFreeFightGuide() {
  // Step 1 is done when the clip is shown; step 2 follows in guideFreeFight2, after the free
  // battle has been closed.
  advanceGuide("guide_free_fight");
  auto clip = guide5At(12);
  if (!clip || !_frontView) return;
  _frontView->addChild(clip);
  hook(_guide5Hook, clip, fl::MouseEvent::CLICK, &WorldMapChapterView::onFreeFightClip);
}

void WorldMapChapterView::onFreeFightClip(rt::Event*) {
  unhook(_guide5Hook);
  auto clip = GuideManager::inst()->getGuideAsset("guide5");
  if (clip && _frontView && clip->parent() == _frontView.get()) _frontView->removeChild(clip);
  UmengameManager::Event("EVENT_C1_FREEFIGHT1");
  CEngine::enterModule("CModuleBlankLoading");
  // The callback captures no view, so the hall still opens if the map closes while the file loads.
  // The blank loading module covers the wait and is left in _loadHallUIComplete.
  CClass::loadSwf({"hall.swf"}, nullptr, [](const rt::ValueList&) { _loadHallUIComplete(); });
}

void WorldMapChapterView::_loadHallUIComplete() {
  CEngine::exitModule("CModuleBlankLoading");
  CEngine::enterModule("CModuleHallFree");
}

// Runs whenever a free battle closes, but acts only between the two steps: step 1 done, step 2
// still open and the feature unlocked.
void WorldMapChapterView::guideFreeFight2() {
  if (!ButtonService::inst()->freeFightUnlocked() || !stepDone("guide_free_fight", 1) || stepDone("guide_free_fight", 2))
    return;
  advanceGuide("guide_free_fight");
  auto clip = guide5At(13);
  if (!clip) return;
  addChild(clip);
  hook(_guide5Hook, clip, fl::MouseEvent::CLICK, &WorldMapChapterView::onFreeFightDone);
}

void WorldMapChapterView::onFreeFightDone(rt::Event*) {
  unhook(_guide5Hook);
  auto clip = GuideManager::inst()->getGuideAsset("guide5");
  if (clip && clip->parent() == this) removeChild(clip);
}
