/*
 * Runs one chapter's map: it builds the stage nodes, hero, path and front panel from the progress
 * records, and plays back stages won while the map was covered. A pushed record updates the data
 * and the panel at once and waits in _updatedLevelArr; the return to the map then plays the queue
 * through refreshUI, afterStars and walkTo. Input is locked during that playback, and guides start
 * only when the refresh, star and walk flags are all down. Scrolling moves a texture copy of the
 * map, so the copy has to be redrawn after the map changes. Delayed callbacks hold the view weakly
 * and stop once _disposed is set.
 */
#include "story/WorldMapChapterView.h"

#include <algorithm>
#include <cmath>

#include "artlib/CToolStarlingImage.h"
#include "assets/JsonManager.h"
#include "common/RewardBoxMsg.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "services/StoryNeighbours.h"
#include "story/LevelItem.h"
#include "story/WorldMapChapterFrontView.h"
#include "assets/VFlashImageLoader.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "gpu/Texture.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLog.h"
#include "rt/Loop.h"
#include "story/MapScrollContainer.h"
#include "story/StoryData.h"
#include "tw/TweenLite.h"
#include "ui/VUXDirector.h"

// Shared by all instances; each constructor resets it.
bool WorldMapChapterView::_isGuiding6 = false;

namespace {
constexpr double kStageWidth = 960;
}  // namespace

WorldMapChapterView::WorldMapChapterView(std::shared_ptr<fl::MovieClip> ui, int currentChapterID,
                                         std::shared_ptr<VFlashImageLoader> bgMC)
    : VFlashLayer(""), _ui(std::move(ui)), _bgMC(std::move(bgMC)), _currentChapterId(currentChapterID) {
  // A transparent bitmap of stage size at the very bottom, so the layer covers the full 960 by 640
  // even where the map art has nothing.
  addChild(std::make_shared<fl::Bitmap>(std::make_shared<fl::BitmapData>(960, 640, true, 0)));
  _isRefreshUI = _isHeroMove = false;
  _isGuiding6 = false;
  if (_ui) {
    addChild(_ui);
    auto layer = _ui->getChild<fl::DisplayObjectContainer>("map_bg_layer");
    auto pos = layer ? layer->getChild<fl::DisplayObjectContainer>("chapterMapImagePos") : nullptr;
    // The background goes into its placeholder inside the map art, so it scrolls with the art and
    // lies under whatever is added to the layer later.
    if (pos && _bgMC) pos->addChild(_bgMC);
  }
  auto data = story::storyData();
  _numLevel = data ? data->getNumOfChaptLevel(_currentChapterId) : 0;
}

// The progress rows of this chapter: either an array with at least one row or an empty value.
// Callers rely on that and read rows[size - 1] after testing isArray(). Groups are stored by
// chapter number less one. The test for ids below 1 comes before the cast, because a negative id
// would turn into a huge unsigned index.
rt::Value WorldMapChapterView::chapterRows() const {
  rt::Value groups = CEngine::getData(CModules::D_STORY_PROGRESS);
  if (!groups.isArray() || _currentChapterId < 1 || static_cast<size_t>(_currentChapterId) > groups.size())
    return rt::Value();
  rt::Value rows = groups[_currentChapterId - 1];
  return rows.isArray() && rows.size() > 0 ? rows : rt::Value();
}

// The order counts: the frame listeners must exist before a walk can start, initUI finds the
// buttons that initListeners attaches to, and the first guide pass needs the front panel and the
// buttons.
void WorldMapChapterView::onInitialize() {
  std::weak_ptr<WorldMapChapterView> me = std::static_pointer_cast<WorldMapChapterView>(self());
  _mapScroller = std::make_shared<MapScrollContainer>();
  // Without a current scene the scroller is created but never shown and gets no scroll listeners;
  // the map itself still works at a fixed place.
  if (auto scene = VUXDirector::o()->currentStarlingScene()) {
    scene->normalLayer()->addChild(_mapScroller);
    _scrollStart = gpu::EventListener::bindWeak(me, &WorldMapChapterView::_onScrollStart);
    _scrollComplete = gpu::EventListener::bindWeak(me, &WorldMapChapterView::_onScrollComplete);
    _mapScroller->addEventListener(ctl::ScrollContainer::SCROLL_START, _scrollStart);
    _mapScroller->addEventListener(ctl::ScrollContainer::SCROLL_COMPLETE, _scrollComplete);
  }
  // Made once and kept, because showPathLine and moveHeroMC remove and add these same listener
  // objects on each run.
  _pathStep = rt::EventListener::bindWeak(me, &WorldMapChapterView::onPathMCEnterFrame);
  _heroStep = rt::EventListener::bindWeak(me, &WorldMapChapterView::onHeroMCEnterFrame);
  initUI();
  initListeners();
  if (chapterRows().isArray()) startGuide();
}

// Builds everything that depends on the progress records. A chapter without records still gets its
// nodes and panel, but stage number 0, which hides the tower and dig buttons and the hero.
void WorldMapChapterView::initUI() {
  if (!_ui) return;
  rt::Value rows = chapterRows();
  rt::Value newest = rows.isArray() ? rows[rows.size() - 1] : rt::Value();
  rt::Value groups = CEngine::getData(CModules::D_STORY_PROGRESS);
  rt::Value lastGroup = groups.isArray() && groups.size() > 0 ? groups[groups.size() - 1] : rt::Value();
  // The last group stands for the newest opened chapter, and any of its rows names it, so the
  // first is enough.
  int newestChapter = lastGroup.isArray() && lastGroup.size() > 0 ? story::cellInt(lastGroup[0].get("mapStageId")) : 0;
  int newestStage = newest.isObject() ? story::cellInt(newest.get("stageLevelId")) : 0;
  if (!newest.isObject())
    CToolLog::o()->warn("WorldMapChapterView: chapter " + std::to_string(_currentChapterId) +
                        " has no progress records; no stage and no hero shown");
  // The hero stands on the newest stage and the path is drawn up to it.
  _heroMC = _ui->getChild<fl::MovieClip>("moveHero");
  auto layer = _ui->getChild<fl::DisplayObjectContainer>("map_bg_layer");
  _pathLine = layer ? layer->getChild<fl::MovieClip>("pathLineMC") : nullptr;
  rt::Value hero = newest.isObject() ? StoryHeroAnimConfig::inst()->getHeroAnimConfig(
                                           story::cellInt(newest.get("mapStageId")), newestStage)
                                     : rt::Value();
  // Without a configured place, hero and path both stay on frame 1.
  int stop = hero.isObject() ? story::cellInt(hero.get("herostopfps")) : 1;
  if (newest.isObject() && !hero.isObject())
    CToolLog::o()->warn("WorldMapChapterView: no hero place for chapter " + std::to_string(_currentChapterId) +
                        " stage " + std::to_string(newestStage));
  if (_heroMC) {
    _heroMC->gotoAndStop(stop);
    _heroMC->setMouseEnabled(false);
    _heroMC->setMouseChildren(false);
    // The hero is hidden on chapters already left behind: on map 2 with chapter 3 opened, 2 >= 3
    // is false.
    _heroMC->setVisible(newest.isObject() && _currentChapterId >= newestChapter);
  }
  if (_pathLine) _pathLine->gotoAndStop(stop);
  auto towers = _ui->getChild<fl::DisplayObjectContainer>("towerBtnContainer");
  _towerBtn = towers ? towers->getChild<fl::InteractiveObject>("towerBtn") : nullptr;
  // The tower button appears from stage 10 on, the dig button below from stage 7 on. afterStars
  // uses the same limits when a stage opens during play.
  if (_towerBtn) _towerBtn->setVisible(newestStage > 9);
  _digBtn = _ui->getChild<fl::InteractiveObject>("digBtn");
  auto area = _ui->getChild<fl::InteractiveObject>("hitareaMC");
  if (area) {
    if (auto clip = std::dynamic_pointer_cast<fl::MovieClip>(_digBtn)) {
      // The area only lends its shape to the dig button. It must take no mouse input itself, or it
      // would catch the clicks meant for the button.
      area->setMouseEnabled(false);
      if (auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(area)) c->setMouseChildren(false);
      clip->setHitArea(area);
    }
  }
  if (_digBtn) _digBtn->setVisible(newestStage > 6);
  if (area) area->setVisible(true);
  // Added after the map art, so that the panel lies above it.
  _frontView = std::make_shared<WorldMapChapterFrontView>();
  addChild(_frontView);
  // initLevels fills _levelsArr, which the next two calls walk through. Boss marks are set before
  // the records are applied to the nodes.
  initLevels();
  showBossLevels();
  if (rows.isArray()) updatelevels(rows);
  _frontView->checkGuide();
  updateTotalComein();
  updateProgress();
  _frontView->setChapterName(_currentChapterId);
  // The map is moved before the snapshot is taken, because the snapshot also copies the map's x
  // into the scroller.
  followMap();
  _updateSnapShot();
}

void WorldMapChapterView::initListeners() {
  std::weak_ptr<WorldMapChapterView> me = std::static_pointer_cast<WorldMapChapterView>(self());
  _viewClick = rt::EventListener::bindWeak(me, &WorldMapChapterView::onViewClick);
  addEventListener(fl::MouseEvent::CLICK, _viewClick);
  auto bus = CEventBus::sharedBus();
  _backToMap = gpu::EventListener::bindWeak(me, &WorldMapChapterView::readyRefreshUI);
  _closeFreeBattle = gpu::EventListener::bindWeak(me, &WorldMapChapterView::onCloseFreeBattle);
  _chooseHard = gpu::EventListener::bindWeak(me, &WorldMapChapterView::onChooseHard);
  bus->addEventListener(BACK_TO_MAP, _backToMap);
  bus->addEventListener(CLOSE_FREE_BATTLE, _closeFreeBattle);
  bus->addEventListener(LevelItem::CHOOSE_HARD_EVENT, _chooseHard);
  // The remote call takes a plain function instead of an event listener, so the weak reference and
  // the _disposed test are written out here. It is kept in a member so that onDispose can remove
  // the same one.
  _newLevel = rt::Fn<void(const rt::Value&)>([me](const rt::Value& body) {
    if (auto self = me.lock(); self && !self->_disposed) self->onUpdatedStoryData(body);
  });
  CRemoteCall::o()->addEventListener(NEW_LEVEL_PUSH, _newLevel);
  _towerClick = rt::EventListener::bindWeak(me, &WorldMapChapterView::onTowerBtnClicked);
  _digClick = rt::EventListener::bindWeak(me, &WorldMapChapterView::onDigBtnClicked);
  if (_towerBtn) _towerBtn->addEventListener(fl::MouseEvent::CLICK, _towerClick);
  if (_digBtn) _digBtn->addEventListener(fl::MouseEvent::CLICK, _digClick);
  // Tells onDispose that there is something to detach; a view that was never initialised skips
  // that part.
  _listening = true;
}

std::shared_ptr<fl::DisplayObject> WorldMapChapterView::hitareaMC() const {
  return _ui ? _ui->getChildByName("hitareaMC") : nullptr;
}

// Stages count from 1, so stage 1 is entry 0. Null means either a number outside the chapter or a
// stage the art does not have.
std::shared_ptr<LevelItem> WorldMapChapterView::level(int stage) const {
  if (stage < 1 || static_cast<size_t>(stage) > _levelsArr.size()) return nullptr;
  return _levelsArr[stage - 1];
}

void WorldMapChapterView::initLevels() {
  _levelsArr.clear();
  auto layer = _ui ? _ui->getChild<fl::DisplayObjectContainer>("map_bg_layer") : nullptr;
  for (int n = 1; n <= _numLevel; ++n) {
    auto clip = layer ? layer->getChild<fl::MovieClip>("stageonelevel" + std::to_string(n)) : nullptr;
    if (!clip) {
      CToolLog::o()->warn("WorldMapChapterView: the art has no stage " + std::to_string(n));
      // The empty entry keeps position and stage number in step: without it, all later stages
      // would move down by one.
      _levelsArr.push_back(nullptr);
      continue;
    }
    auto node = std::make_shared<LevelItem>(clip);
    _levelsArr.push_back(node);
    // Nodes start hidden; updatelevels shows those that have a record, and walkTo shows a newly
    // opened one.
    node->hide();
    layer->addChild(node);
  }
  if (_levelsArr.size() >= 7 && _levelsArr[6]) {
    std::weak_ptr<WorldMapChapterView> me = std::static_pointer_cast<WorldMapChapterView>(self());
    // Entry 6 is stage 7. The node is owned by this view, so a strong reference in the function
    // would keep both alive for good.
    _levelsArr[6]->checkFn([me] {
      auto self = me.lock();
      return self && self->unlockEightCardGuide();
    });
  }
}

// A stage counts as a boss stage if it is one on at least one of the three difficulties. Keys read
// chapter_stage_difficulty: in chapter 2, entry 4 is looked up as "2_5_1", "2_5_2" and "2_5_3".
void WorldMapChapterView::showBossLevels() {
  auto data = story::storyData();
  for (size_t i = 0; i < _levelsArr.size(); ++i) {
    if (!_levelsArr[i]) continue;
    _levelsArr[i]->isBossLevel(false);
    for (int d = 1; d <= 3 && data; ++d)
      if (data->isBossLevel(std::to_string(_currentChapterId) + "_" + std::to_string(i + 1) + "_" + std::to_string(d)))
        _levelsArr[i]->isBossLevel(true);
  }
}

// Records are matched to stages by position, not by their stage number: the first record belongs
// to stage 1. The count therefore moves on even where the art has no node.
void WorldMapChapterView::updatelevels(const rt::Value& progessData) {
  size_t i = 0;
  for (const auto& record : progessData.items()) {
    if (i >= _levelsArr.size()) {
      CToolLog::o()->warn("WorldMapChapterView: more records than stages in chapter " + std::to_string(_currentChapterId));
      break;
    }
    if (auto node = _levelsArr[i]) {
      node->show();
      node->update(record);
    }
    ++i;
  }
}

// Stars won against the possible total of three per stage: a chapter of 16 stages shows its sum
// out of 48.
void WorldMapChapterView::updateProgress() {
  int sum = 0;
  rt::Value rows = chapterRows();
  if (rows.isArray())
    for (const auto& r : rows.items()) sum += story::cellInt(r.get("passHardType"));
  if (_frontView) _frontView->updateProgress(sum, _numLevel * 3);
}

// Adds up rate times income times stars over the chapter's records, cutting off the fraction after
// every record. With map = 50 the rate is 0.5; at income 25, records of 3 and 1 stars give
// trunc(37.5) = 37 and then trunc(37 + 12.5) = 49, where a single cut at the end would give 50.
double WorldMapChapterView::calCrtChapterIncome() const {
  rt::Value user = CEngine::getData(CModules::D_USER);
  // Stays NaN when no row fits the player's level. The sum is then not finite, and the check in
  // the loop turns it into 0.
  double rate = NAN;
  rt::Value levels = JsonManager::o()->getJson("playerLevelup");
  if (levels.isArray() && user.isObject())
    for (const auto& row : levels.items())
      if (row.isObject() && rt::Value::looseEquals(row.get("level"), user.get("level"))) {
        // The column holds a percentage.
        rate = row.get("map").toNumber() / 100;
        break;
      }
  double income = 0;
  rt::Value incomes = JsonManager::o()->getJson("chapterIncomeConfig");
  if (incomes.isArray())
    for (const auto& row : incomes.items())
      if (row.isObject() && story::cellInt(row.get("chapterid")) == _currentChapterId && row.has("chapterid")) {
        income = story::cellInt(row.get("income"));
        break;
      }
  double total = 0;
  rt::Value rows = chapterRows();
  if (rows.isArray())
    for (const auto& r : rows.items()) {
      double next = std::trunc(total + rate * (income * story::cellInt(r.get("passHardType"))));
      total = std::isfinite(next) ? next : 0;
    }
  return total;
}

void WorldMapChapterView::updateTotalComein() {
  if (_frontView) _frontView->updateComeIn(static_cast<int>(calCrtChapterIncome()));
}

void WorldMapChapterView::onChooseHard(gpu::Event& e) {
  rt::Value d = e.data();
  if (!d.isObject()) return;
  CEngine::enterModule(CModules::STORY_HARD_CHOOSE,
                       rt::Value::object({{"pickedStageLevel", d.get("stageLevelId")},
                                          {"currentStage", d.get("mapStageId")},
                                          {"currentDifficult", d.get("passHardType")}}));
}

void WorldMapChapterView::onTowerBtnClicked(rt::Event&) {
  // Asked first, because the guide should be advanced only while step 2 is open and not again on
  // later clicks.
  if (!GuideService::inst()->isGuide("guide_tower", 2)) overTowerGuide_2();
  CEngine::enterModule(CModules::TOWER, rt::Value::object({{"towerId", _currentChapterId}}));
}

void WorldMapChapterView::onDigBtnClicked(rt::Event&) {
  CEngine::enterModule("CModuleDig", rt::Value::object({{"chapter", _currentChapterId}}));
}

void WorldMapChapterView::onViewClick(rt::Event&) { removeGUDIEMC(); }
void WorldMapChapterView::onCloseFreeBattle(gpu::Event&) { guideFreeFight2(); }
void WorldMapChapterView::readyRefreshUI(gpu::Event&) { refreshUI(); }

// Handles a stage result while the map may be covered. The record is queued for the animation, but
// the data and the panel's numbers change at once; nodes, path and hero wait for refreshUI.
void WorldMapChapterView::onUpdatedStoryData(const rt::Value& storyData) {
  rt::Value record = storyData.isObject() ? storyData.get("data") : rt::Value();
  if (!record.isObject()) {
    CToolLog::o()->warn("WorldMapChapterView: a stage update without a record");
    return;
  }
  _updatedLevelArr.push(record);
  // Has to come before the two updates below, which read the progress data back through
  // chapterRows.
  if (auto progress = std::dynamic_pointer_cast<CDataStoryProgress>(
          CEngine::sharedEngine()->dataManager()->getDataModule(CModules::D_STORY_PROGRESS)))
    progress->updateProgress(record);
  updateProgress();
  updateTotalComein();
}

// Plays the queued results: it tidies the queue, offers the chapter share, then animates the stars
// of the first record. afterStars takes over from there with the second record.
void WorldMapChapterView::refreshUI() {
  if (_disposed) return;
  if (BattleAccountFlags::isChallengeAgine()) {
    // The fight-again choice's own return: skipped once. Whatever becomes of the retry (a result screen,
    // a refusal, an abandoned battle), the next return plays the queue.
    BattleAccountFlags::isChallengeAgine(false);
    return;
  }
  if (_updatedLevelArr.size() == 0) {
    startGuide();
    return;
  }
  _isRefreshUI = true;
  // Released again in endRefresh, or at the end of the walk that walkTo starts.
  lockInteractive();
  // A stage won again (after a fight-again) keeps one passed record: its latest, in the place of its
  // first, so that the stage an earlier win opened still comes second.
  {
    auto isNew = [](const rt::Value& r) { return r.get("isNew").toString() == "1"; };
    rt::Value kept = rt::Value::array();
    for (const auto& record : _updatedLevelArr.items()) {
      bool replaced = false;
      // Only passed records replace each other; a record marked as new is kept as it is. The queue
      // 1-3 passed, 1-4 new, 1-3 passed again becomes the latest 1-3 followed by 1-4.
      for (size_t j = 0; j < kept.size() && !replaced && !isNew(record); ++j) {
        rt::Value earlier = kept[j];
        if (!isNew(earlier) && story::cellInt(earlier.get("mapStageId")) == story::cellInt(record.get("mapStageId")) &&
            story::cellInt(earlier.get("stageLevelId")) == story::cellInt(record.get("stageLevelId"))) {
          kept.setAt(j, record);
          replaced = true;
        }
      }
      if (!replaced) kept.push(record);
    }
    _updatedLevelArr = kept;
  }
  // The newest opened stage goes last.
  for (size_t i = _updatedLevelArr.size(); i-- > 0;) {
    // Searched from the back, so of several new records the one received last is moved. A queue of
    // one new and one passed record ends up as passed, then new, which is the order that refreshUI
    // and afterStars read.
    if (_updatedLevelArr[i].get("isNew").toString() != "1") continue;
    rt::Value moved = _updatedLevelArr[i];
    rt::Value rest = rt::Value::array();
    for (size_t j = 0; j < _updatedLevelArr.size(); ++j)
      if (j != i) rest.push(_updatedLevelArr[j]);
    rest.push(moved);
    _updatedLevelArr = rest;
    break;
  }
  rt::Value first = _updatedLevelArr[0];
  int chapter = story::cellInt(first.get("mapStageId"));
  int stage = story::cellInt(first.get("stageLevelId"));
  int stars = story::cellInt(first.get("passHardType"));
  // The stage in each chapter that offers a share when it has been passed.
  static const struct {
    int chapter, stage;
    const char* name;
  } shares[] = {{1, 16, "CHAPTER_NAME_ONE"}, {2, 17, "CHAPTER_NAME_TWO"}, {3, 17, "CHAPTER_NAME_TRI"},
                {4, 17, "CHAPTER_NAME_FOUR"}, {5, 18, "CHAPTER_NAME_FIVE"}};
  for (const auto& share : shares) {
    // Exactly one star is needed, so winning the same stage at two or three stars does not offer
    // the share again.
    if (share.chapter != chapter || share.stage != stage || stars != 1) continue;
    rt::Value params = rt::Value::object({{"value1", CToolLanguage::o()->getLanguageString(share.name)},
                                          {"productName", CApplicationConfig::o()->productName()}});
    CEngine::enterModule("CModuleShareWeibo",
                         rt::Value::object({{"style", 1},
                                            {"defaultTxt", CToolLanguage::o()->getLanguageString("WEIBO_SHARE_CHAPTERPASS2", params)},
                                            {"source", rt::Value::object({{"type", "chapter"}, {"cptnum", chapter}})},
                                            {"alternativeTxt", CToolLanguage::o()->getLanguageString("WX_SHARE_CHAPTERPASS2", params)}}));
  }
  _isUpLevelItem = true;
  // A record from another chapter has no node on this map, even if the stage number would fit.
  auto node = chapter == _currentChapterId ? level(stage) : nullptr;
  if (!node) {
    CToolLog::o()->warn("WorldMapChapterView: no stage node for " + std::to_string(chapter) + "-" +
                        std::to_string(stage) + "; its record is kept without animation");
    // Goes on directly, because no animation will call back; otherwise the map would stay locked.
    afterStars();
    return;
  }
  std::weak_ptr<WorldMapChapterView> me = std::static_pointer_cast<WorldMapChapterView>(self());
  node->update(first, true, [me] {
    if (auto self = me.lock(); self && !self->_disposed) self->afterStars();
  });
}

// Ends a refresh that has no hero walk. The flags are cleared before checkToStartGuide, which
// refuses to start a guide while one of them is set.
void WorldMapChapterView::endRefresh() {
  _updateSnapShot();
  unLockInteractive();
  _updatedLevelArr = rt::Value::array();
  _isRefreshUI = false;
  _isHeroMove = false;
  checkToStartGuide();
}

void WorldMapChapterView::afterStars() {
  _isUpLevelItem = false;
  // With a single record no stage was opened, so there is nothing to reveal and nowhere to walk.
  if (_updatedLevelArr.size() <= 1) {
    endRefresh();
    return;
  }
  rt::Value next = _updatedLevelArr[1];
  int chapter = story::cellInt(next.get("mapStageId"));
  int stage = story::cellInt(next.get("stageLevelId"));
  int stars = story::cellInt(next.get("passHardType"));
  static const char* const kPassEvents[] = {"EVENT_C1_C11PASS", "EVENT_C1_C12PASS", "EVENT_C1_C13PASS",
                                            "EVENT_C1_C14PASS", "EVENT_C1_C15PASS", "EVENT_C1_C16PASS",
                                            "EVENT_C1_C17PASS", "EVENT_C1_C18PASS"};
  // The event belongs to the stage just passed, one before the stage now opened: opening stage 2
  // gives index 0, the event for 1-1. The bounds 2 to 9 match the eight entries.
  if (chapter == 1 && stage >= 2 && stage <= 9) UmengameManager::Event(kPassEvents[stage - 2]);
  auto area = hitareaMC();
  // Zero stars mark a stage that has only just been opened, so the message does not return when
  // stage 10 itself is won later.
  if (chapter > 1 && stage == 10 && stars == 0) {
    if (_towerBtn) _towerBtn->setVisible(true);
    const char* msg = chapter == 2 ? "远古矿洞开启" : chapter == 3 ? "烈焰神殿开启" : chapter == 4 ? "法老墓穴" : "新副本开启";
    RewardBoxMsg::popWithData(msg);
  }
  if (chapter > 1 && stage == 7 && stars == 0) {
    if (_digBtn) _digBtn->setVisible(true);
    if (area) area->setVisible(true);
  }
  if (stage > 9 && chapter > 1 && _towerBtn) _towerBtn->setVisible(true);
  if (stage > 6) {
    if (_digBtn) _digBtn->setVisible(true);
    if (area) area->setVisible(true);
  }
  // The opened stage lies on another chapter's map, where this view cannot walk, so the move is
  // announced on the bus instead.
  if (chapter != _currentChapterId) {
    CEventBus::sharedBus()->dispatchEventWith(MOVE_HERO_EVENT);
    return;
  }
  walkTo(next);
}

// Reveals a newly opened stage in order: scroll the map to it, wait half a second, fade the node
// in while the path is drawn, then walk the hero. If the node or the hero's frames are missing,
// the refresh ends at once so that the map does not stay locked.
void WorldMapChapterView::walkTo(const rt::Value& record) {
  int stage = story::cellInt(record.get("stageLevelId"));
  auto node = level(stage);
  rt::Value hero = StoryHeroAnimConfig::inst()->getHeroAnimConfig(_currentChapterId, stage);
  if (!node || !hero.isObject()) {
    CToolLog::o()->warn("WorldMapChapterView: no " + std::string(node ? "hero row" : "stage node") + " for stage " +
                        std::to_string(_currentChapterId) + "-" + std::to_string(stage) + "; no walk");
    endRefresh();
    return;
  }
  int start = story::cellInt(hero.get("herostartfps")), stop = story::cellInt(hero.get("herostopfps"));
  double p = node->getLevelIconDisplayObject() ? node->getLevelIconDisplayObject()->x() : 0;
  _isHeroMove = true;
  node->update(record);
  // boundCheck takes a distance, not a position. With the map at x = -200 and the icon at 900 this
  // is 480 + 200 - 900 = -220; the map goes to -420 and the icon ends in the middle, at 480.
  boundCheck(kStageWidth / 2 - _ui->x() - p, true);
  std::weak_ptr<WorldMapChapterView> me = std::static_pointer_cast<WorldMapChapterView>(self());
  std::weak_ptr<LevelItem> weakNode = node;
  tw::TweenLite::delayedCall(0.5, [me, weakNode, start, stop, stage] {
    auto self = me.lock();
    auto node = weakNode.lock();
    if (!self || self->_disposed || !node) return;
    // The fade and the path in parallel, then the hero.
    auto pending = std::make_shared<int>(2);
    auto done = [me, pending, start, stop, stage] {
      // Called once by the node's reveal and once by the path, in either order; the second call
      // brings the shared counter to 0 and starts the hero.
      if (--*pending != 0) return;
      auto self = me.lock();
      if (!self || self->_disposed) return;
      self->moveHeroMC(start, stop, [me, stage] {
        auto self = me.lock();
        if (!self || self->_disposed) return;
        if (stage > 9 && !GuideService::inst()->isGuide("guide_tower", 1)) {
          if (self->_towerBtn) self->_towerBtn->setVisible(true);
          self->startTowerGuide_1();
        }
        // The snapshot is taken with node, path and hero in their final state, and before the
        // unlock, so that scrolling cannot start on the old picture.
        self->_updateSnapShot();
        self->unLockInteractive();
      });
    };
    auto reveal = [weakNode, done] {
      if (auto n = weakNode.lock()) {
        n->show();
        // Keeps the new node from being clicked while the hero is still walking; unLockInteractive
        // adds the listener back.
        n->removeListener();
      }
      done();
    };
    // Ordinary nodes wait 0.5 seconds and then fade in over about 0.73; a boss node appears at
    // once.
    if (!node->isBossLevel()) {
      node->setAlpha(0);
      node->setVisible(true);
      tw::TweenLite::delayedCall(0.5, [me, weakNode, reveal] {
        auto self = me.lock();
        auto n = weakNode.lock();
        if (!self || self->_disposed || !n) return;
        tw::TweenLite::to(n, 0.7333333333333333, tw::Vars{{"alpha", 1}}.setOnComplete(reveal));
      });
    } else {
      reveal();
    }
    self->_pathDone = gpu::EventListener([me, done](gpu::Event&) {
      // Clears all listeners of this event, so the path is counted once per walk and nothing is
      // left for the next one.
      CEventBus::sharedBus()->removeEventListeners(PATH_COMPLETE);
      auto self = me.lock();
      if (self && !self->_disposed) done();
    });
    // Attached before the path starts, so its end cannot be missed.
    CEventBus::sharedBus()->addEventListener(PATH_COMPLETE, self->_pathDone);
    self->showPathLine(start, stop);
  });
}
void WorldMapChapterView::addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) {
  // The view listens for clicks on itself as a whole, but it is not a button and gets no button
  // sound here.
  if (!displayObject || displayObject.get() == this) return;
  VFlashLayer::addButtonSound(displayObject);
}

// Renews the scroller's picture of the map and sets its position to match. The two run in opposite
// directions: a map at x = -420 is a scroll position of 420.
void WorldMapChapterView::_updateSnapShot() {
  if (!_ui || !_mapScroller || _disposed) return;
  _mapScroller->texture(CToolStarlingImage::drawFlashToTexture(*_ui));
  _mapScroller->validate();
  _mapScroller->setHorizontalScrollPosition(-_ui->x());
}

// While scrolling, the snapshot is what moves, so the real map is hidden. _onScrollComplete puts
// the map where the scroller stopped and shows it again.
void WorldMapChapterView::_onScrollStart(gpu::Event&) {
  if (_ui) _ui->setVisible(false);
}

void WorldMapChapterView::_onScrollComplete(gpu::Event&) {
  if (!_ui || !_mapScroller) return;
  _ui->setX(-_mapScroller->horizontalScrollPosition());
  _ui->setVisible(true);
}

void WorldMapChapterView::lockMoveMap(bool value) {
  if (_mapScroller) _mapScroller->setTouchable(!value);
  _lockMoveMap = value;
}

// Locks scrolling, stage nodes, the tower and dig buttons and the front panel; lockMoveMap alone
// stops only the scrolling. unLockInteractive is the counterpart.
void WorldMapChapterView::lockInteractive() {
  _lockMoveMap = true;
  lockMoveMap(true);
  setLevelMouseEnable(false);
}

void WorldMapChapterView::unLockInteractive() {
  _lockMoveMap = false;
  lockMoveMap(false);
  setLevelMouseEnable(true);
}

void WorldMapChapterView::setLevelMouseEnable(bool enable) {
  for (const auto& node : _levelsArr) {
    if (!node) continue;
    if (enable)
      node->addListener();
    else
      node->removeListener();
  }
  if (_towerBtn) _towerBtn->setMouseEnabled(enable);
  if (_digBtn) _digBtn->setMouseEnabled(enable);
  if (_frontView) {
    _frontView->setMouseEnabled(enable);
    // Switched separately, because disabling mouse input on a container does not reach the buttons
    // inside it.
    _frontView->setMouseChildren(enable);
  }
}

// Moves the map by dltX and keeps it covering the stage. With a map 2000 wide, x stays between 960
// - 2000 = -1040 and 0, so a shift of -1200 from 0 stops at -1040. tweenTime matters only when
// tween is true.
void WorldMapChapterView::boundCheck(double dltX, bool tween, double tweenTime) {
  if (!_ui) return;
  double x = _ui->x() + dltX;
  if (x > 0) {
    x = 0;
  } else if (x < kStageWidth - _mapBgWidth) {
    // The picture's own width once it is in; before that the map's.
    double width = _bgMC && _bgMC->isLoaded() && _bgMC->width() > 0 ? _bgMC->width() : _mapBgWidth;
    x = kStageWidth - width;
  }
  if (tween)
    tw::TweenLite::to(_ui, tweenTime, tw::Vars{{"x", x}});
  else
    _ui->setX(x);
  CToolLog::o()->debug("ui.x:" + rt::numberToText(_ui->x()));
}

// Centres the map in two steps, first by the hero and then by the newest stage. Things in the left
// half, at x up to 480, ask for no shift, so early stages leave the map at its left edge.
void WorldMapChapterView::followMap() {
  if (!_ui) return;
  if (auto hero = _heroMC ? _heroMC->getChildByName("hero") : nullptr) {
    double global = _heroMC->localToGlobal({hero->x(), hero->y()}).x;
    if (hero->x() > kStageWidth / 2) boundCheck(kStageWidth / 2 - global);
  }
  rt::Value rows = chapterRows();
  if (!rows.isArray()) return;
  int stage = story::cellInt(rows[rows.size() - 1].get("stageLevelId"));
  auto node = level(stage);
  auto clip = node ? node->getLevelIconDisplayObject() : nullptr;
  // The newest stage in the middle of the stage from where the hero's shift left the map (its own x
  // alone would shift the map a second time by the hero's distance and leave the stage at the left edge).
  if (clip && clip->x() > kStageWidth / 2) boundCheck(kStageWidth / 2 - (clip->x() + _ui->x()));
}

void WorldMapChapterView::showPathLine(int start, int stop) {
  if (!_pathLine || _disposed) return;
  _pathMCStart = start;
  // The path stops one frame short of the hero's own stop frame.
  _pathMCStop = stop - 1;
  _pathLine->gotoAndStop(start);
  // Removed before it is added, so that a restarted run has one listener and not two.
  _pathLine->removeEventListener(rt::Event::ENTER_FRAME, _pathStep);
  _pathLine->addEventListener(rt::Event::ENTER_FRAME, _pathStep);
  _pathLastFramePlayTime = rt::getTimer();
}

void WorldMapChapterView::onPathMCEnterFrame(rt::Event&) {
  if (!_pathLine || _disposed) return;
  // Limited to the frames the clip really has. For a target of 40 in a clip of 30 frames, the path
  // ends at 30 instead of waiting for a frame that never comes.
  int stop = std::clamp(_pathMCStop, 1, std::max(1, _pathLine->totalFrames()));
  int now = rt::getTimer();
  // Paced by the clock and not by the stage's frame rate: a step is taken when more than 1000 /
  // fps milliseconds have passed, at most one per frame.
  if (_pathLine->currentFrame() < stop && now - _pathLastFramePlayTime > 1000.0 / _pathMCMoveFPS) {
    _pathLastFramePlayTime = now;
    _pathLine->gotoAndStop(_pathLine->currentFrame() + 1);
  }
  if (_pathLine->currentFrame() < stop) return;
  // Removed before the event goes out, so a handler that starts a new path keeps its listener. If
  // the path begins at or beyond its stop, this is reached on the first frame.
  _pathLine->removeEventListener(rt::Event::ENTER_FRAME, _pathStep);
  CEventBus::sharedBus()->dispatchEventWith(PATH_COMPLETE);
}

// Walks the hero from one frame to the other and then calls cb, which may be empty. Works like
// showPathLine, but reports through the callback and not over the bus.
void WorldMapChapterView::moveHeroMC(int start, int stop, std::function<void()> cb) {
  if (!_heroMC || _disposed) return;
  _heroMoveCallback = cb ? std::move(cb) : [] {};
  _heroMCStart = start;
  _heroMCStop = stop;
  _heroMC->gotoAndStop(start);
  _heroMC->removeEventListener(rt::Event::ENTER_FRAME, _heroStep);
  _heroMC->addEventListener(rt::Event::ENTER_FRAME, _heroStep);
  _heroLastFramePlayTime = rt::getTimer();
}

void WorldMapChapterView::onHeroMCEnterFrame(rt::Event&) {
  if (!_heroMC || _disposed) return;
  int stop = std::clamp(_heroMCStop, 1, std::max(1, _heroMC->totalFrames()));
  int now = rt::getTimer();
  if (_heroMC->currentFrame() < stop && now - _heroLastFramePlayTime > 1000.0 / _heroMCMoveFPS) {
    _heroLastFramePlayTime = now;
    _heroMC->gotoAndStop(_heroMC->currentFrame() + 1);
  }
  if (_heroMC->currentFrame() < stop) return;
  _heroMC->removeEventListener(rt::Event::ENTER_FRAME, _heroStep);
  CToolLog::o()->debug("moveover");
  // The walk ends the whole refresh: flags and queue are cleared before the guide check, which
  // would otherwise refuse to start.
  _isRefreshUI = false;
  _isHeroMove = false;
  _updatedLevelArr = rt::Value::array();
  checkToStartGuide();
  // Moved out and cleared before the call, so a callback that starts another walk does not have
  // its new callback wiped.
  auto cb = std::move(_heroMoveCallback);
  _heroMoveCallback = nullptr;
  if (cb) cb();
}

// Starts the guides only when no star animation, refresh or hero walk is running, so that a guide
// clip does not cover an unfinished animation.
void WorldMapChapterView::checkToStartGuide() {
  CToolLog::o()->debug("checkToStartGuide");
  if (!_isHeroMove && !_isUpLevelItem && !_isRefreshUI) startGuide();
}

void WorldMapChapterView::onDispose() {
  // Set first: the delayed calls of walkTo are not cancelled, and their callbacks stop when they
  // see this flag.
  _disposed = true;
  if (_listening) {
    auto bus = CEventBus::sharedBus();
    bus->removeEventListener(BACK_TO_MAP, _backToMap);
    bus->removeEventListener(CLOSE_FREE_BATTLE, _closeFreeBattle);
    bus->removeEventListener(LevelItem::CHOOSE_HARD_EVENT, _chooseHard);
    CRemoteCall::o()->removeEventListener(NEW_LEVEL_PUSH, _newLevel);
    removeEventListener(fl::MouseEvent::CLICK, _viewClick);
    if (_towerBtn) _towerBtn->removeEventListener(fl::MouseEvent::CLICK, _towerClick);
    if (_digBtn) _digBtn->removeEventListener(fl::MouseEvent::CLICK, _digClick);
    _listening = false;
  }
  for (const auto& node : _levelsArr)
    if (node) tw::TweenLite::killTweensOf(node.get());
  if (_pathLine) _pathLine->removeEventListener(rt::Event::ENTER_FRAME, _pathStep);
  if (_heroMC) _heroMC->removeEventListener(rt::Event::ENTER_FRAME, _heroStep);
  _heroMoveCallback = nullptr;
  // The guide clips are shared and outlive this view, so the listeners come off before
  // dropGuideClips detaches the clips.
  unhook(_guide5Hook);
  unhook(_towerHook);
  unhook(_downHook);
  dropGuideClips();
  // A scroll tween from boundCheck may still be moving the map.
  if (_ui) tw::TweenLite::killTweensOf(_ui.get());
  CEventBus::sharedBus()->removeEventListeners(PATH_COMPLETE);
  // The scroller hangs in the current scene and not under this layer, so it has to be taken out by
  // hand.
  if (_mapScroller) {
    _mapScroller->removeFromParent(true);
    _mapScroller = nullptr;
  }
}
