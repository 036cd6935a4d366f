// The battle movie's scene root: it reads the round (the left side is the player's card and soldiers,
// the right side the opponent's), builds the background, the soldier layer (armies and castles) and
// the effect layer (panels and blood bars), and plays the fight as a state machine:
//
//   Init → Comein → Stand → (Crit →) Blast → End, or Stand → (Arc →) March → Castle → End
//
// driven by delayed calls on the GPU engine's shared juggler, tweens of the tweening platform and a
// per-frame step on the GPU "enterFrame" (the time since the previous frame, from the loop's clock, in
// ms). The winner is fixed (`win`); each hit is drawn from rt::random. None of the timings follows the
// battle speed.
//
// The soldiers and the soldier layer reach the current root through o(). A root made with create()
// plays once it is on the stage; a default-constructed one only answers leftWin and soldierLayer.
// Its disposal (the module popping its scene) sends "KEvent_Replay_Crit" when a critical hit had not
// played out, then destroys the movie module.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "movie/BattleSprite.h"
#include "rt/Value.h"

namespace tw { class TimelineLite; }
class BattleEffectLayer;
class BattleSoldier;
class BattleSoldierLayer;
class BattleTower;
namespace fl {
class MovieClip;
}

class BattleMovieRootView : public BattleSprite {
  KESTROVE_CLASS(BattleMovieRootView, BattleSprite, "vuxt.game.ui.battleMovie")
 public:
  static constexpr const char* State_Init = "Init";
  static constexpr const char* State_Comein = "Comein";
  static constexpr const char* State_Stand = "Stand";
  static constexpr const char* State_Crit = "Crit";
  static constexpr const char* State_Arc = "Arc";
  static constexpr const char* State_Blast = "Blast";
  static constexpr const char* State_March = "March";
  static constexpr const char* State_Castle = "Castle";
  static constexpr const char* State_End = "End";
  static constexpr double kStageWidth = 960;
  using Soldiers = std::vector<std::shared_ptr<BattleSoldier>>;

  BattleMovieRootView();
  ~BattleMovieRootView() override;
  // A playing root for the movie data {round, win, hasCrit} (null: the demonstration), made the
  // current one.
  static std::shared_ptr<BattleMovieRootView> create(rt::Value params);

  // The current root (null when there is none).
  static std::shared_ptr<BattleMovieRootView> o();
  // Makes root the current one (null: none).
  static void o(const std::shared_ptr<BattleMovieRootView>& root);

  bool leftWin() const { return _leftWin; }
  void leftWin(bool v) { _leftWin = v; }
  std::shared_ptr<BattleSoldierLayer> soldierLayer() const { return _soldierLayer; }
  void soldierLayer(std::shared_ptr<BattleSoldierLayer> layer) { _soldierLayer = std::move(layer); }

  const std::string& movieState() const { return _movieState; }
  const std::shared_ptr<BattleEffectLayer>& effectLayer() const { return _effectLayer; }
  int blastType() const { return _blastType; }
  int hasCrit() const { return _hasCrit; }
  bool critPlayEnd() const { return _critPlayEnd; }
  int leftBloodNum() const { return _leftBloodNum; }
  int rightBloodNum() const { return _rightBloodNum; }
  int leftBloodValue() const { return _leftBloodValue; }
  int rightBloodValue() const { return _rightBloodValue; }
  const std::shared_ptr<gpu::DisplayObject>& skipHint() const { return _skipHint; }
  const std::shared_ptr<fl::MovieClip>& skillMC() const { return _skillMC; }
  const std::vector<std::shared_ptr<gpu::DisplayObject>>& blastArray() const { return _blastArray; }

  // A fireball's turn (radians) from (x, y) towards (tx, ty); 0 when it starts on its target.
  static double fireballAngle(double x, double y, double tx, double ty, bool leftWin);

  // The frame step: delta is the time since the previous frame, in ms.
  void update(double delta);
  void dispose() override;

  // Combat (exposed for their tests).
  void collisionDetect();
  void _soldierCollide(BattleSoldier& left, BattleSoldier& right);
  void _arcHitSoldiers(const Soldiers& soldiers);
  void _arcHitSoldier(BattleSoldier& soldier);
  void castleCollisionDetect();
  void _towerCollide(BattleSoldier& soldier, BattleTower& tower);
  void _updateBloodShow();

  // State entries.
  void changeToInit();
  void changeToComeIn();
  void changeToStand();
  void changeToCrit();
  void changeToArc();
  void changeToMarch();
  void changeToCastle();
  void changeToBlast();
  void changeToEnd();

 protected:
  void onInitialize() override;

 private:
  void receiveDataFromServer();
  void InitView();
  void onEnterFrame(gpu::Event& e);
  void updateSoldiers(double delta);
  void _addSkipAnim();
  void onClickSelf(gpu::Event& e);
  void blink();
  void onCritClipEnd();
  std::weak_ptr<BattleMovieRootView> weakSelf();
  void later(double seconds, std::function<void()> f);

  // Finishers.
  void playBlast1();
  void playBlast2();
  void playBlast34(int kind);
  void _blast2LargeScaleBomb(double sourceX, double sourceY);
  void _blastCollisionDetect();
  void breakLoserCastle();
  std::shared_ptr<BattleTower> winnerTower() const;
  std::shared_ptr<BattleTower> loserTower() const;
  Soldiers& loserSoldiers();

  bool _plays = false;
  bool _disposed = false;
  std::string _movieState;
  std::shared_ptr<BattleEffectLayer> _effectLayer;
  std::shared_ptr<BattleSoldierLayer> _soldierLayer;
  std::string _currentSceneState;
  Soldiers _leftSoldiers, _rightSoldiers;
  std::shared_ptr<BattleTower> _leftTower, _rightTower;
  int _leftBloodValue = 0, _rightBloodValue = 0;
  bool _leftWin = false;
  int _blastType = 0;
  int _leftBloodNum = 0, _rightBloodNum = 0;
  int _hasCrit = 0;
  bool _critPlayEnd = false;
  rt::Value _movieParams;
  double _lastTime = 0;
  bool _hasLastTime = false;
  int _leftnormalBombNum = 0, _rightnormalBombNum = 0;
  std::vector<std::shared_ptr<gpu::DisplayObject>> _blastArray;
  std::shared_ptr<tw::TimelineLite> _comeinTimeline;
  std::shared_ptr<fl::MovieClip> _skillMC;
  std::shared_ptr<gpu::DisplayObject> _skipHint;
  gpu::EventListener _onFrame = gpu::EventListener::bind(this, &BattleMovieRootView::onEnterFrame);
  gpu::EventListener _onTouch = gpu::EventListener::bind(this, &BattleMovieRootView::onClickSelf);
};
