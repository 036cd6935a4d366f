// The screen of one story chapter over its art "vux.game.view.story.ChapterView" c: a transparent
// full-stage catcher first, then the art with the background picture placed at
// "map_bg_layer"."chapterMapImagePos", the stage nodes (records map to nodes by position), the hero on
// the newest stage (shown from the newest chapter on), the tower button (newest stage above 9), the dig
// button (above 6; pressed through "hitareaMC" when the art has one) and the front panel with the stars
// and income. A chapter without progress records shows no node and no hero and starts no guide (logged).
//
// Stage updates. "storyNewLevel" pushes only queue their record (and update the figures). On
// "back_to_map" (the one return of a fight-again choice is skipped; the next plays the queue) the first
// record plays its new star (a stage won twice keeps its latest record in its first place); a second one
// is the stage it opened: a share prompt for a passed chapter, the tower and dig openings, then either
// "worldmap_move_hero" (another chapter) or the walk: the map centres the new node, the node fades in
// while the path draws, and the hero walks there; the map is locked throughout. A record naming a stage
// without a node is kept but not animated; a walk to a stage without a hero row is skipped (logged) and
// the refresh ends unlocked.
//
// Scrolling. The map is kept twice: the display-list art (its x is the map position, 0 at the left end)
// and a GPU snapshot of it in a MapScrollContainer on the current GPU scene. A drag hides the art and
// moves the snapshot; when it comes to rest the art takes the snapshot's position and shows again.
// boundCheck keeps the position between 0 and the stage width less the background's width (the loaded
// picture's width, else _mapBgWidth). The lock takes drags and every control's mouse away.
//
// Path and walk. showPathLine steps "pathLineMC" from start towards stop - 1 at most once a displayed
// frame and at most 45 times a second, then sends "path_complete" on the bus; moveHeroMC steps
// "moveHero" to stop at most 30 times a second, then ends the refresh and calls back. Both end on the
// first frame at or past their stop (clamped to the clip's last frame), so a start already there ends on
// the next frame. Nothing runs for a disposed view.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Value.h"
#include "services/StoryEvent.h"
#include "ui/VFlashLayer.h"

class LevelItem;
class MapScrollContainer;
class VFlashImageLoader;
class WorldMapChapterFrontView;
namespace fl {
class MovieClip;
class InteractiveObject;
}  // namespace fl

class WorldMapChapterView : public VFlashLayer {
  KESTROVE_CLASS(WorldMapChapterView, VFlashLayer, "vux.game.view.story")
 public:
  static constexpr double MAP_BG_WIDTH = 1920;
  static constexpr int HERO_FPS = 30;
  static constexpr int PATH_FPS = 45;
  static constexpr const char* PATH_COMPLETE = "path_complete";
  static constexpr const char* BACK_TO_MAP = StoryEvent::BACK_TO_MAP;
  static constexpr const char* CLOSE_FREE_BATTLE = "onCloseFreeBattle:qzn";
  static constexpr const char* NEW_LEVEL_PUSH = "storyNewLevel";
  static constexpr const char* MOVE_HERO_EVENT = "worldmap_move_hero";

  WorldMapChapterView(std::shared_ptr<fl::MovieClip> ui = nullptr, int currentChapterID = 0,
                      std::shared_ptr<VFlashImageLoader> bgMC = nullptr);

  // Set false by every construction; the chapter's guide script sets it, the stage node clears it.
  static bool _isGuiding6;

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<VFlashImageLoader>& bgMC() const { return _bgMC; }
  int currentChapterId() const { return _currentChapterId; }
  int numLevel() const { return _numLevel; }
  const std::shared_ptr<MapScrollContainer>& mapScroller() const { return _mapScroller; }
  const std::shared_ptr<fl::MovieClip>& heroMC() const { return _heroMC; }
  const std::shared_ptr<fl::MovieClip>& pathLine() const { return _pathLine; }
  bool isLockMoveMap() const { return _lockMoveMap; }
  bool isRefreshUI() const { return _isRefreshUI; }
  bool isHeroMove() const { return _isHeroMove; }

  // Scrolling and locking.
  void _updateSnapShot();
  void lockMoveMap(bool value);
  void lockInteractive();
  void unLockInteractive();
  virtual void setLevelMouseEnable(bool enable);
  void boundCheck(double dltX, bool tween = false, double tweenTime = 0.5);
  void followMap();
  // Path and walk.
  void showPathLine(int start, int stop);
  void moveHeroMC(int start, int stop, std::function<void()> cb = nullptr);
  // Runs the chapter's guide script when no refresh, star animation or walk is under way.
  void checkToStartGuide();

  // Building the map and its figures.
  void initLevels();
  void showBossLevels();
  void updatelevels(const rt::Value& progessData);
  void updateProgress();
  void updateTotalComein();
  double calCrtChapterIncome() const;
  // Stage updates.
  void refreshUI();
  void onUpdatedStoryData(const rt::Value& storyData);
  const rt::Value& updatedLevels() const { return _updatedLevelArr; }
  const std::shared_ptr<WorldMapChapterFrontView>& getFronterView() const { return _frontView; }
  const std::vector<std::shared_ptr<LevelItem>>& levels() const { return _levelsArr; }
  std::shared_ptr<LevelItem> level(int stage) const;
  const std::shared_ptr<fl::InteractiveObject>& towerBtn() const { return _towerBtn; }
  const std::shared_ptr<fl::InteractiveObject>& digBtn() const { return _digBtn; }
  std::shared_ptr<fl::DisplayObject> hitareaMC() const;

  // The chapter's guide script (WorldMapChapterGuides.cpp). One pass reads the chapter's newest record
  // (chapter C, stage S), the player's level and the live guide steps, and shows at most one tutorial
  // element; a step advanced inside the pass is seen by the later rows. A chapter without progress
  // records runs nothing (logged).
  virtual void startGuide();
  // Takes the shared "guide5" clip off the root's above layer (every click on the view).
  virtual void removeGUDIEMC();
  // The card-button pointer ("guide5" frame 1 on the root's above layer, pressed through "hitMC").
  void checkGuide5();
  void checkGuideShop();
  // The pointer into the card screens after the card-upgrade unlock (frame 9; the map is locked until
  // the front panel's card handler frees it).
  void checkGuideFirstInCardUp();
  // The seventh stage node's check: true (and the pointer shown) the first time only.
  virtual bool unlockEightCardGuide();
  void onFrontViewCardBtnClick(rt::Event* e);
  void onFrontViewShopBtnClick(rt::Event* e);
  // The shop pointer after the shop-unlock box: frame 18 on the panel, pressed through "hitAreaMC".
  void showShopPointer();
  // The second "guide5" step: frame 17 over the view; its click hands out the first task.
  void showGuide5Second();
  // The feature guides: tower, dig and free battle.
  virtual void startTowerGuide_1();
  void overTowerGuide_1(rt::Event* e);
  virtual void overTowerGuide_2();
  void startDigGuide(int chapter);
  void startFreeFightGuide();
  // When the free-battle lobby closes.
  virtual void guideFreeFight2();
  static void _loadHallUIComplete();
  // The map shift of the dig pointer for a chapter.
  static double digShift(int chapter);

 protected:
  void onInitialize() override;
  void onDispose() override;
  void addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) override;
  // The chapter's progress records (undefined without any).
  rt::Value chapterRows() const;

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<VFlashImageLoader> _bgMC;
  int _currentChapterId = 0;
  int _numLevel = 0;
  bool _isRefreshUI = false;
  bool _isHeroMove = false;
  bool _isUpLevelItem = false;
  rt::Value _updatedLevelArr = rt::Value::array();
  std::vector<std::shared_ptr<LevelItem>> _levelsArr;
  std::shared_ptr<fl::InteractiveObject> _towerBtn, _digBtn;
  std::shared_ptr<WorldMapChapterFrontView> _frontView;

  std::shared_ptr<MapScrollContainer> _mapScroller;
  double _mapBgWidth = MAP_BG_WIDTH;
  bool _lockMoveMap = false;
  std::shared_ptr<fl::MovieClip> _heroMC, _pathLine;
  int _heroMCStart = 0, _heroMCStop = 0, _pathMCStart = 0, _pathMCStop = 0;
  int _heroMCMoveFPS = HERO_FPS, _pathMCMoveFPS = PATH_FPS;
  int _heroLastFramePlayTime = 0, _pathLastFramePlayTime = 0;
  std::function<void()> _heroMoveCallback;
  bool _disposed = false;

 private:
  void initUI();
  void initListeners();
  void afterStars();
  void walkTo(const rt::Value& record);
  void endRefresh();
  void onChooseHard(gpu::Event& e);
  void readyRefreshUI(gpu::Event&);
  void onCloseFreeBattle(gpu::Event&);
  void onTowerBtnClicked(rt::Event&);
  void onDigBtnClicked(rt::Event&);
  void onViewClick(rt::Event&);
  void _onScrollStart(gpu::Event&);
  void _onScrollComplete(gpu::Event&);
  void onPathMCEnterFrame(rt::Event&);
  void onHeroMCEnterFrame(rt::Event&);
  gpu::EventListener _scrollStart, _scrollComplete, _backToMap, _closeFreeBattle, _chooseHard, _pathDone;
  rt::EventListener _pathStep, _heroStep, _towerClick, _digClick, _viewClick;
  rt::Fn<void(const rt::Value&)> _newLevel;
  bool _listening = false;

  // A listener put on a guide clip (or one of its children, or the view): kept with its target so
  // that the handler, or the next use of the same clip, takes it off again.
  struct GuideHook {
    std::weak_ptr<fl::DisplayObject> target;
    const char* type = nullptr;
    rt::EventListener fn;
  };
  void hook(GuideHook& h, const std::shared_ptr<fl::DisplayObject>& target, const char* type,
            void (WorldMapChapterView::*handler)(rt::Event*));
  static void unhook(GuideHook& h);
  // The shared guide clips leave this view and its panel with them (they outlive both).
  void dropGuideClips();
  // The "guide5" clip stopped at a frame (null when the art lacks it, logged).
  std::shared_ptr<fl::MovieClip> guide5At(int frame);
  void onGuide5Hit(rt::Event* e);
  void onGuide5Second(rt::Event* e);
  void onDigClip(rt::Event* e);
  void onDigDown(rt::Event* e);
  void onTowerDown(rt::Event* e);
  void onFreeFightClip(rt::Event* e);
  void onFreeFightDone(rt::Event* e);
  GuideHook _guide5Hook, _towerHook, _downHook;
  int _digChapter = 0;
};
