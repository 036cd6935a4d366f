/*
 * Draws the story map from the kept progress and drives the tutorial steps that start on it. Each
 * redraw goes through refreshUI, which first lets startGuide move the tutorial on and set the
 * visibility, and then picks refleshMap or showLocked. The battles and the prologue come back
 * through callbacks that hold the view weakly and lead to startGuide again, so the script resumes
 * from the kept guide steps. _isBackFromBattle silences the redraw on stage arrival during such a
 * detour. _needMoveHero is set by the bus event and spent by the next refleshMap that gets as far
 * as the hero.
 */
#include "story/WorldMapView.h"

#include <cmath>

#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "assets/JsonManager.h"
#include "common/MessageBox.h"
#include "data/CDataStory.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"
#include "rewards/RewardBoxBigCard.h"
#include "services/GameInitServices.h"
#include "guide/GuideManager.h"
#include "guide/TipEffectManager.h"
#include "story/StoryData.h"
#include "story/StoryModules.h"
#include "ui/CInteractiveObjUtils.h"
#include "ui/CToolMovieClip.h"

namespace {

void mouse(const std::shared_ptr<fl::InteractiveObject>& o, bool on) {
  if (o) o->setMouseEnabled(on);
}

// The flag means usable: refleshMap passes true for open chapters and showLocked passes false for
// locked ones, although the wrapped call is named after greying.
void greyAndDisable(const std::shared_ptr<fl::InteractiveObject>& o, bool enable) {
  if (o) CInteractiveObjUtils::setGreyAndDisable(o, enable);
}

// The text goes in before the format, because a Flash text field's setTextFormat styles the
// characters already present.
void colourText(const std::shared_ptr<fl::TextField>& t, const std::string& text, uint32_t colour) {
  if (!t) return;
  t->setText(text);
  fl::TextFormat f;
  f.color = colour;
  t->setTextFormat(f);
}

}  // namespace

// Without art the view stays empty: initUI returns at once, the child pointers remain null and the
// later methods test for that.
WorldMapView::WorldMapView(std::shared_ptr<fl::MovieClip> ui) : VFlashLayer("WorldMapView"), _ui(std::move(ui)) {
  if (_ui) addChild(_ui);
  initUI();
}

void WorldMapView::initUI() {
  if (!_ui) return;
  _guideBtn = _ui->getChild<fl::InteractiveObject>("guideBtn");
  _closeBtn = _ui->getChild<fl::InteractiveObject>("closeBtn");
  if (_closeBtn) addCloseSound(_closeBtn);
  // Child names count from 1 and the arrays from 0, so chapter n sits at index n - 1: "stageMC1"
  // goes to index 0.
  for (int n = 1; n <= NUM_STAGE; ++n) {
    std::string i = std::to_string(n);
    _chapterMCArr[n - 1] = _ui->getChild<fl::InteractiveObject>("stageMC" + i);
    _chapterTxtArr[n - 1] = _ui->getChild<fl::TextField>("stageTxt" + i);
    _progressTxtArr[n - 1] = _ui->getChild<fl::TextField>("progressTxt" + i);
    if (_progressTxtArr[n - 1]) CFontUtils::setEmbeddedFonts(_progressTxtArr[n - 1]);
  }
  _heroMC = _ui->getChild<fl::MovieClip>("heroMC");
  if (_heroMC) {
    // The hero stands over the markers; with the mouse off for him and his children, a tap on him
    // can reach the marker beneath.
    _heroMC->setMouseEnabled(false);
    _heroMC->setMouseChildren(false);
    _heroMC->gotoAndStop(1);
  }
  _guideLayerMC = _ui->getChild<fl::InteractiveObject>("guideLayerMC");
  if (_guideLayerMC) {
    _guideLayerMC->setMouseEnabled(false);
    // Only containers have mouseChildren, hence the cast.
    if (auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(_guideLayerMC)) c->setMouseChildren(false);
  }
}

void WorldMapView::onInitialize() {
  if (_ui) {
    // The shift is added to the current position, so running this twice would move the map twice.
    _ui->setX(_ui->x() + 480);
    _ui->setY(_ui->y() + 320);
  }
  initListeners();
}

void WorldMapView::initListeners() {
  std::weak_ptr<WorldMapView> me = std::static_pointer_cast<WorldMapView>(self());
  if (_guideBtn) _guideBtn->addEventListener(fl::MouseEvent::CLICK, _onGuide);
  if (_closeBtn) _closeBtn->addEventListener(fl::MouseEvent::CLICK, _onClose);
  addEventListener(rt::Event::ADDED_TO_STAGE, _onAdded);
  // Builds the tap handler for one object. The handler is stored on the very object it reports, so
  // it holds that object weakly; a strong pointer would form a cycle and neither would be freed.
  auto tap = [me](std::weak_ptr<fl::DisplayObject> target, size_t prefix, bool guideStep) {
    return rt::EventListener([me, target, prefix, guideStep](rt::Event&) {
      auto self = me.lock();
      auto t = target.lock();
      if (self && t) self->onChapterTap(t, prefix, guideStep);
    });
  };
  for (int i = 0; i < NUM_STAGE; ++i) {
    std::shared_ptr<fl::InteractiveObject> objs[] = {_chapterMCArr[i], _chapterTxtArr[i], _progressTxtArr[i]};
    // Lengths of "stageMC", "stageTxt" and "progressTxt", after which the chapter number starts:
    // in "progressTxt3" the digit is at index 11.
    const size_t prefixes[] = {7, 8, 11};
    for (int k = 0; k < 3; ++k) {
      if (!objs[k]) continue;
      // Only the marker itself (k == 0) counts as the tutorial's tap; the name and percentage just
      // open the chapter.
      objs[k]->addEventListener(fl::MouseEvent::MOUSE_UP, tap(objs[k], prefixes[k], k == 0));
      addClickSound(objs[k]);
    }
  }
  // Replaces the raw binding made in the header: the shared bus can outlive this view, and a weak
  // binding then finds nothing to call. It is kept in the member because onDispose needs the same
  // listener to unsubscribe.
  _onMoveHero = gpu::EventListener::bindWeak(me, &WorldMapView::needMovehero);
  CEventBus::sharedBus()->addEventListener(MOVE_HERO_EVENT, _onMoveHero);
  _listening = true;
}

void WorldMapView::addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) {
  // The close button already has its own sound from initUI and would otherwise get a second one.
  if (!displayObject || displayObject == _closeBtn) return;
  addClickSound(displayObject);
}

void WorldMapView::onDispose() {
  removeEventListener(rt::Event::ADDED_TO_STAGE, _onAdded);
  if (_listening) CEventBus::sharedBus()->removeEventListener(MOVE_HERO_EVENT, _onMoveHero);
  _listening = false;
}

void WorldMapView::resumeToStageHandler(rt::Event&) {
  if (!_isBackFromBattle) refreshUI();
}

namespace {

// Gives null both when no task module is registered and when the registered one lacks the
// interface; callers then leave out the task hand-over.
std::shared_ptr<IDailyTaskStarter> taskModule() {
  auto task = std::dynamic_pointer_cast<IDailyTaskStarter>(
      CEngine::sharedEngine()->moduleManager()->getModule(CModules::TASK));
  if (!task) CToolLog::o()->warn("WorldMapView: no task module registered");
  return task;
}

}  // namespace

// Missing or malformed data counts as the plain tutorial.
bool WorldMapView::preludeVariant() {
  rt::Value dic = JsonManager::o()->getJson("xdataDic", false);
  return dic.isObject() && dic.get("guidetype").toNumber() == 1;
}

// Can be called again at any point, since it works out where to go on from the guide steps alone.
// isGuide is read here as "has reached at least this step".
void WorldMapView::startGuide() {
  GuideService* guides = GuideService::inst();
  const bool prelude = preludeVariant();
  // The map shows from "guide3" on; in the prologue variant also once the prologue is over, whose task
  // and pointing steps need the map in sight (a fresh player reaches "guide3" only in chapter 1).
  setVisible(guides->isGuide("guide3", 1) || (prelude && guides->isGuide("guide_prelude_7_0", 1)));
  if (prelude) {
    if (guides->isGuide("guide_prelude_7_0", 1)) {
      // The prologue behind, the world map's stretch begins with the tutorial battles, each played
      // until its end has been kept; then the task step.
      if (!guides->isGuide("guide2", 1)) {
        if (!guides->isGuide(GUIDE_BATTLE1, 1))
          startGuide2_2();
        else if (!guides->isGuide(GUIDE_BATTLE2, 1))
          startGuide2_4();
        else
          startGuide2_5();
      } else if (!guides->isGuide("guide2", 2))
        startGuide2_6();
      return;
    }
    // Raised before the prologue is entered and left up through both battles, until overGuide2_5
    // has shown the tasks.
    _isBackFromBattle = true;
    std::weak_ptr<WorldMapView> me = std::static_pointer_cast<WorldMapView>(self());
    rt::Value again = rt::Value::function([me](const rt::ValueList&) {
      if (auto v = me.lock()) v->startGuide();
      return rt::Value();
    });
    // A prologue that is already running is not entered a second time; it only receives the
    // callback that leads back here.
    auto module = CEngine::sharedEngine()->moduleManager()->getModule(CModules::PRELUDE);
    if (module && module->isEnter()) {
      if (auto p = std::dynamic_pointer_cast<CModulePrelude>(module))
        p->setCallback(again);
      else
        CToolLog::o()->warn("WorldMapView: the entered prologue takes no callback");
      return;
    }
    CEngine::enterModule(CModules::PRELUDE, rt::Value::object({{"callback", again}}));
    return;
  }
  // From "guide2" at 0, k = 1 moves it to 1 and k = 2 starts the first battle and leaves.
  // overGuide2_2 moves it to 2, and the next run skips k = 1 and 2, moves to 3 at k = 3 and starts
  // the second battle at k = 4. After that battle it stands at 4 and the loop passes straight
  // through.
  for (int k = 1; k <= 4; ++k) {
    if (guides->isGuide("guide2", k)) continue;
    // Steps 2 and 4 are the two tutorial battles; each goes on with this tutorial when it is over.
    if (k == 2) {
      startGuide2_2();
      return;
    }
    if (k == 4) {
      startGuide2_4();
      return;
    }
    guides->nextGuide("guide2");
  }
  if (!guides->isGuide("guide2", 5)) {
    guides->nextGuide("guide2");
    // No continuation is passed: this variant enters chapter 1 below without waiting for the task,
    // unlike overGuide2_5.
    if (auto task = taskModule()) task->giveQISHITask(nullptr);
  }
  // With "guide2" at 6 and "guide3" not begun, the step stays as it is but chapter 1 is entered
  // again; once "guide3" has begun the map is left alone.
  if (guides->isGuide("guide2", 6)) {
    if (guides->isGuide("guide3", 1)) return;
  } else {
    guides->nextGuide("guide2");
  }
  CEngine::enterModule(CModules::STORY_CHAPTER, rt::Value::object({{"chapterId", 1}}));
}

void WorldMapView::startGuide2_2() { enterTutorialBattle(1); }

void WorldMapView::startGuide2_4() { enterTutorialBattle(2); }

void WorldMapView::enterTutorialBattle(int level) {
  UmengameManager::Event("EVENT_REG_ENTERBATTLE");
  // Away in the battle: the map's reappearance when it ends redraws nothing; its continuation goes on.
  _isBackFromBattle = true;
  std::weak_ptr<WorldMapView> me = std::static_pointer_cast<WorldMapView>(self());
  // The level chooses the continuation as well as the battle, so a further level would need its
  // own branch here.
  rt::Value callback = rt::Value::function([me, level](const rt::ValueList&) {
    if (auto v = me.lock()) level == 1 ? v->overGuide2_2() : v->overGuide2_4();
    return rt::Value();
  });
  CEngine::enterModule(TUTORIAL_BATTLE, rt::Value::object({{"level", level}, {"callback", callback}}));
}

void WorldMapView::overGuide2_2() {
  UmengameManager::Event("EVENT_TUTORIAL_C11PASS");
  UmengameManager::Event("EVENT_BATTLE_GUIDE_1_11");
  // The step is kept at once; the tutorial goes on when the reward box is closed.
  const bool prelude = preludeVariant();
  // In the prologue variant "guide2" must stay at 0 here, because startGuide takes step 1 there to
  // mean that the task step is done.
  GuideService::inst()->nextGuide(prelude ? GUIDE_BATTLE1 : "guide2");
  std::weak_ptr<WorldMapView> me = std::static_pointer_cast<WorldMapView>(self());
  RewardBoxBigCard::popWithData(GUIDE1_CARD, [me, prelude] {
    auto v = me.lock();
    if (!v) return;
    // In the prologue variant the map stays away until the task step has ended.
    if (!prelude) v->_isBackFromBattle = false;
    v->startGuide();
  });
}

// No reward box follows this battle, so the tutorial goes on directly.
void WorldMapView::overGuide2_4() {
  UmengameManager::Event("EVENT_TUTORIAL_C12PASS");
  UmengameManager::Event("EVENT_BATTLE_GUIDE_2_9");
  const bool prelude = preludeVariant();
  GuideService::inst()->nextGuide(prelude ? GUIDE_BATTLE2 : "guide2");
  if (!prelude) _isBackFromBattle = false;
  startGuide();
}

// Hands out the task, fetches the list and shows it, each stage starting from the callback of the
// one before. "guide2" moves on only at the end, so if the chain breaks off earlier, the next
// startGuide in the prologue variant repeats this step.
void WorldMapView::overGuide2_5() {
  // Draws through refleshMap rather than refreshUI, which would call startGuide and come straight
  // back here.
  refleshMap();
  auto task = taskModule();
  if (!task) return;
  std::weak_ptr<WorldMapView> me = std::static_pointer_cast<WorldMapView>(self());
  std::weak_ptr<IDailyTaskStarter> weakTask = task;
  task->giveQISHITask([me, weakTask] {
    auto t = weakTask.lock();
    if (!t) return;
    t->requireTasks([me, weakTask] {
      auto t2 = weakTask.lock();
      if (!t2) return;
      t2->showCurrentTaskFromLocal([me] {
        UmengameManager::Event("EVENT_MISSION0");
        IDailyTaskStarter::isTaskShowed = true;
        GuideService::inst()->nextGuide("guide2", [me] {
          auto v = me.lock();
          if (!v) return;
          // The detour ends here, so later arrivals on the stage redraw again.
          v->_isBackFromBattle = false;
          v->startGuide2_6();
        });
      });
    });
  });
}

void WorldMapView::startGuide2_6() {
  std::shared_ptr<fl::DisplayObject> parent = _ui && _ui->parent() ? _ui->parent()->self() : nullptr;
  // The height is measured up from the lower edge and so follows the stage: a height of 640 gives
  // 310.
  GuideManager::inst()->manuPoint(180, static_cast<double>(CApplicationConfig::o()->STAGE_HEIGHT) - 330, 60, 400, 2,
                                  true, false, parent);
}

// The pointing hand is taken away in the callback of the step change, not before it.
void WorldMapView::overGuide2_6() {
  UmengameManager::Event("EVENT_BEGIN_YIZHANG");
  GuideService::inst()->nextGuide("guide2", [] { GuideManager::inst()->hideAutoPoint(); });
}

void WorldMapView::refreshUI() {
  // Must come before the gate below is read, because it can open it: a plain tutorial standing at
  // 4 is moved past 5 here, and the same redraw then shows the open map.
  startGuide();
  bool open = preludeVariant() ? GuideService::inst()->isGuide("guide_prelude_7_0", 1) : GuideService::inst()->isGuide("guide2", 5);
  rt::Value groups = CEngine::getData(CModules::D_STORY_PROGRESS);
  // refleshMap returns without drawing when there are no rows, which would leave the markers in
  // whatever state they had, so the locked look is chosen instead.
  if (open && !(groups.isArray() && groups.size() > 0)) {
    CToolLog::o()->warn("WorldMapView: no story progress to draw from; the map stays locked");
    open = false;
  }
  if (open)
    refleshMap();
  else
    showLocked();
}

// Leaves the percentage texts as they are and only stops their taps; refleshMap brings the hero
// and the prologue button back.
void WorldMapView::showLocked() {
  if (_heroMC) _heroMC->setVisible(false);
  for (int i = 0; i < NUM_STAGE; ++i) {
    greyAndDisable(_chapterMCArr[i], false);
    greyAndDisable(_chapterTxtArr[i], false);
    mouse(_progressTxtArr[i], false);
  }
  greyAndDisable(_guideBtn, false);
}

int WorldMapView::getNewestStageId() const {
  rt::Value groups = CEngine::getData(CModules::D_STORY_PROGRESS);
  if (!groups.isArray() || groups.size() == 0) return 0;
  rt::Value last = groups[groups.size() - 1];
  if (!last.isArray() || last.size() == 0) return 0;
  return story::cellInt(last[0].get("mapStageId"));
}

bool WorldMapView::isChapterInvalid(int chapter) const {
  auto data = story::storyData();
  // Without story data the range 1 to 8 decides, so 0 and 9 are invalid.
  return data ? !data->isChapterValid(chapter) : !(chapter >= 1 && chapter <= 8);
}

// A chapter is open when its first level has a configuration: "3" looks up "3_1_1". A lookup that
// throws, or absent story data, counts as closed.
bool WorldMapView::isChapterClose(const std::string& chapter) const {
  auto data = story::storyData();
  if (!data) return true;
  try {
    data->getConfig(chapter + "_1_1");
  } catch (const std::exception&) {
    return true;
  }
  return false;
}

// Three stars per stage make 100%, and halves round up: 7 stars over 5 stages is 7 / 15, or 46.67,
// shown as 47. A chapter without stages gives 0 instead of dividing by zero.
int WorldMapView::percentOf(int stars, int stages) {
  int total = stages * 3;
  if (total == 0) return 0;
  return static_cast<int>(std::floor(static_cast<double>(stars) / total * 100 + 0.5));
}

int WorldMapView::heroFrameFor(int chapter) {
  switch (chapter) {
    case 1: return 1;
    case 2: return 28;
    case 3: return 56;
    case 4: return 96;
    // Chapters from 5 on share one resting frame.
    default: return 133;
  }
}

void WorldMapView::refleshMap() {
  rt::Value groups = CEngine::getData(CModules::D_STORY_PROGRESS);
  if (!groups.isArray() || groups.size() == 0) return;
  rt::Value last = groups[groups.size() - 1];
  // Taken from the last row of the last group, while getNewestStageId reads that group's first
  // row. It only decides whether the prologue button shows, from 5 up.
  int newestStage = last.isArray() && last.size() > 0 ? story::cellInt(last[last.size() - 1].get("stageLevelId")) : 0;
  if (_guideBtn) {
    _guideBtn->setVisible(newestStage >= 5);
    CInteractiveObjUtils::setGreyAndDisable(_guideBtn, true);
  }
  if (_heroMC) _heroMC->setVisible(true);
  int newest = getNewestStageId();
  // Returns before the markers, percentages and hero frame are touched; a pending hero walk stays
  // pending.
  if (isChapterInvalid(newest)) {
    MessageBox::popWithData("恭喜你已经通关");
    return;
  }
  auto data = story::storyData();
  for (int n = 1; n <= newest; ++n) {
    greyAndDisable(_chapterMCArr[n - 1], true);
    greyAndDisable(_chapterTxtArr[n - 1], true);
    mouse(_progressTxtArr[n - 1], true);
    int stages = data ? data->getNumOfChaptLevel(n) : 0;
    int stars = 0;
    // Group n - 1 holds chapter n's rows; a missing group counts as no stars and shows 0%.
    rt::Value group = static_cast<size_t>(n - 1) < groups.size() ? groups[n - 1] : rt::Value();
    if (group.isArray())
      for (const auto& row : group.items()) stars += story::cellInt(row.get("passHardType"));
    int p = percentOf(stars, stages);
    bool closed = isChapterClose(std::to_string(n));
    colourText(_progressTxtArr[n - 1], std::to_string(p) + "%", p == 0 && !closed ? RED : WHITE);
    // The filter is laid over a marker that was enabled above, so a closed chapter looks grey but
    // still takes taps and can answer with its message.
    if (closed) {
      if (_chapterMCArr[n - 1]) _chapterMCArr[n - 1]->setFilters(CImageUtils::GetGreyFilter(0));
      if (_chapterTxtArr[n - 1]) _chapterTxtArr[n - 1]->setFilters(CImageUtils::GetGreyFilter(0));
    }
  }
  // Chapters past the newest are reset in full, including a percentage or red colour from an
  // earlier draw.
  for (int n = newest + 1; n <= NUM_STAGE; ++n) {
    greyAndDisable(_chapterMCArr[n - 1], false);
    greyAndDisable(_chapterTxtArr[n - 1], false);
    mouse(_progressTxtArr[n - 1], false);
    colourText(_progressTxtArr[n - 1], "0%", WHITE);
  }
  if (_needMoveHero) {
    // Spent before the walk, so one event gives one walk and the next redraw uses the resting
    // frame.
    _needMoveHero = false;
    moveHero(newest - 1, newest);
  } else if (_heroMC) {
    _heroMC->gotoAndStop(heroFrameFor(newest));
  }
}

// Only the target chapter picks the frames. Walks exist for chapters 2 to 4; for others the hero
// stays put until a later redraw sets his resting frame.
void WorldMapView::moveHero(int, int next) {
  int first = 0, lastFrame = 0;
  switch (next) {
    case 2: first = 1, lastFrame = 13; break;
    case 3: first = 14, lastFrame = 47; break;
    case 4: first = 48, lastFrame = 101; break;
    default: return;
  }
  if (!_heroMC) return;
  CToolMovieClip::o()->playToFrame(_heroMC, lastFrame, true);
  _heroMC->gotoAndPlay(first);
}

void WorldMapView::onChapterTap(const std::shared_ptr<fl::DisplayObject>& target, size_t prefix, bool guideStep) {
  // Depends only on the tutorial step, and runs before the chapter number is read.
  if (guideStep && !GuideService::inst()->isGuide("guide2", 2)) overGuide2_6();
  const std::string& name = target->name();
  // The length test keeps substr from throwing on a name shorter than the prefix. "stageMC5" with
  // prefix 7 leaves "5"; a name without digits gives no finite number and must stop before the
  // cast to int, which is undefined for NaN.
  double n = rt::parseInt(name.size() > prefix ? std::string_view(name).substr(prefix) : std::string_view());
  if (!std::isfinite(n)) {
    CToolLog::o()->warn("WorldMapView: no chapter number in the name " + name);
    return;
  }
  int chapter = static_cast<int>(n);
  if (isChapterClose(std::to_string(chapter))) {
    MessageBox::popWithData("本章尚未开放！");
    return;
  }
  CEngine::enterModule(CModules::STORY_CHAPTER, rt::Value::object({{"chapterId", chapter}}));
}

void WorldMapView::onCloseBtnClicked(rt::Event&) {
  TipEffectManager::removeAllTipEffects();
  CEngine::exitModule(CModules::WORLD_MAP);
}

// Passes no callback, so leaving a prologue opened from this button does not by itself call
// startGuide.
void WorldMapView::onGuideBtnClicked(rt::Event&) { CEngine::enterModule(CModules::PRELUDE); }

void WorldMapView::needMovehero(gpu::Event&) {
  // Set before the chapter is left, because leaving can bring the map back on stage and redraw it
  // at once.
  _needMoveHero = true;
  CEngine::exitModule(CModules::STORY_CHAPTER);
}
