// The story's world map: the eight chapter markers with their names and completion figures, the hero
// standing at (or walking to) the newest chapter, the prologue button and the close button, over the
// art "vux.game.view.story.WorldMap" (built around its centre: the view moves it by half the stage).
//
// refreshUI draws from the progress of "CDataStoryProgress": behind the tutorial gate ("guide_prelude_7_0"
// step 1 when "xdataDic" guidetype is 1, else "guide2" step 5) and with progress rows, refleshMap
// opens chapters 1..N (N the newest), shows each one's percentage (red 0% on the newest open chapter),
// greys closed ones and places the hero; anything else shows the locked look. Each later arrival on the
// stage redraws unless _isBackFromBattle holds. Chapter taps (mouse-up on marker, name or percentage)
// enter the chapter map with {chapterId}; a closed chapter answers "本章尚未开放！".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "ui/VFlashLayer.h"

namespace fl {
class InteractiveObject;
class MovieClip;
class TextField;
}  // namespace fl

class WorldMapView : public VFlashLayer {
  KESTROVE_CLASS(WorldMapView, VFlashLayer, "vux.game.view.story")
 public:
  static constexpr int NUM_STAGE = 8;
  static constexpr uint32_t RED = 0xEF0302;
  static constexpr uint32_t WHITE = 0xFFFFFF;
  static constexpr const char* MOVE_HERO_EVENT = "worldmap_move_hero";
  static constexpr const char* TUTORIAL_BATTLE = "CModuleBattleGuide";
  // The card the first tutorial battle puts in the player's hand, shown in the box after that battle.
  static constexpr uint32_t GUIDE1_CARD = 80003;
  // The prologue variant keeps each tutorial battle's end as a guide of its own ("battle" and the
  // battle's level), since there "guide2" counts only the task and the pointing steps.
  static constexpr const char* GUIDE_BATTLE1 = "battle0-1";
  static constexpr const char* GUIDE_BATTLE2 = "battle0-2";

  explicit WorldMapView(std::shared_ptr<fl::MovieClip> ui = nullptr);

  void refreshUI();
  void refleshMap();
  // The newest chapter: mapStageId of the last group's first row (0 without rows).
  int getNewestStageId() const;
  bool isChapterClose(const std::string& chapter) const;
  bool isChapterInvalid(int chapter) const;
  void moveHero(int current, int next);

  // The hero's resting frame for the newest chapter.
  static int heroFrameFor(int chapter);
  // The percentage shown for S stars out of a chapter of L stages.
  static int percentOf(int stars, int stages);

  // The world map's stretch of the tutorial, run first in every redraw: shows the view from "guide3"
  // step 1 on (in the prologue variant also from the prologue's end on); with "xdataDic" guidetype 1 it sends a player who has not finished the prologue into it
  // (the prologue calls startGuide again when left), else, with "guide2" at 0, plays each tutorial
  // battle not yet ended (GUIDE_BATTLE1, GUIDE_BATTLE2) and then runs the task step, or with "guide2"
  // at 1 the pointing step; any other guidetype moves "guide2" to 6 and enters chapter 1 until "guide3"
  // has started: step 2 is the first tutorial battle and step 4 the second (each battle's end goes on
  // with this script), step 5 hands out the bounty task.
  virtual void startGuide();
  // The first tutorial battle ("EVENT_REG_ENTERBATTLE", "CModuleBattleGuide" with level 1); when it
  // is over: its analytics, the next step of "guide2" (of GUIDE_BATTLE1 in the prologue variant), the
  // big-card box of GUIDE1_CARD, and once that is closed startGuide again. From the entry to that
  // point _isBackFromBattle holds (the map's return to the stage redraws nothing); the same for the
  // second battle up to its continuation, and in the prologue variant up to the task step's end.
  void startGuide2_2();
  void overGuide2_2();
  // The second tutorial battle (level 2); when it is over: its analytics, the next step of "guide2"
  // (of GUIDE_BATTLE2 in the prologue variant), then startGuide again.
  void startGuide2_4();
  void overGuide2_4();
  // The task step: draws, hands out the first bounty task, fetches and shows the tasks, then the next
  // "guide2" step and the pointing step.
  void startGuide2_5() { overGuide2_5(); }
  void overGuide2_5();
  // Points the guide hand at chapter 1.
  void startGuide2_6();
  // A marker tap while "guide2" is below step 2.
  virtual void overGuide2_6();

  bool isBackFromBattle() const { return _isBackFromBattle; }
  void isBackFromBattle(bool v) { _isBackFromBattle = v; }
  bool needMoveHero() const { return _needMoveHero; }

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<fl::InteractiveObject>& guideBtn() const { return _guideBtn; }
  const std::shared_ptr<fl::InteractiveObject>& closeBtn() const { return _closeBtn; }
  const std::shared_ptr<fl::MovieClip>& heroMC() const { return _heroMC; }
  std::shared_ptr<fl::InteractiveObject> chapterMC(int chapter) const { return _chapterMCArr[chapter - 1]; }
  std::shared_ptr<fl::TextField> chapterTxt(int chapter) const { return _chapterTxtArr[chapter - 1]; }
  std::shared_ptr<fl::TextField> progressTxt(int chapter) const { return _progressTxtArr[chapter - 1]; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  void addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) override;

 private:
  void initUI();
  void initListeners();
  void enterTutorialBattle(int level);
  // "xdataDic" guidetype 1: the tutorial's prologue variant.
  static bool preludeVariant();
  void showLocked();
  void onChapterTap(const std::shared_ptr<fl::DisplayObject>& target, size_t prefix, bool guideStep);
  void onCloseBtnClicked(rt::Event&);
  void onGuideBtnClicked(rt::Event&);
  void resumeToStageHandler(rt::Event&);
  void needMovehero(gpu::Event&);

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::InteractiveObject> _closeBtn, _guideBtn;
  std::array<std::shared_ptr<fl::InteractiveObject>, NUM_STAGE> _chapterMCArr;
  std::array<std::shared_ptr<fl::TextField>, NUM_STAGE> _chapterTxtArr, _progressTxtArr;
  std::shared_ptr<fl::MovieClip> _heroMC;
  std::shared_ptr<fl::InteractiveObject> _guideLayerMC;
  bool _needMoveHero = false;
  bool _isBackFromBattle = false;
  bool _listening = false;
  rt::EventListener _onAdded = rt::EventListener::bind(this, &WorldMapView::resumeToStageHandler);
  rt::EventListener _onClose = rt::EventListener::bind(this, &WorldMapView::onCloseBtnClicked);
  rt::EventListener _onGuide = rt::EventListener::bind(this, &WorldMapView::onGuideBtnClicked);
  gpu::EventListener _onMoveHero = gpu::EventListener::bind(this, &WorldMapView::needMovehero);
};
