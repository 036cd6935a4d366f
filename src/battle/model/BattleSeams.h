// What the battle channel drives but does not own: the table view, the step player of a round's
// operations, the round animation, the opponent-card pop-up, the end gates and the versus gate. The views
// come later; until then each default finishes on the next turn of the loop as the real one would at
// its end, so a battle plays through with nothing shown. BattleSeams holds the factories (one set per
// game); tests and the view layers replace them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gpu/Event.h"
#include "model/Round.h"
#include "rt/Value.h"

class VUXLayer;

// The table view as the channel and entrusting see it.
class IBattleTable {
 public:
  virtual ~IBattleTable() = default;
  // Plays the round start, then calls callback once.
  virtual void playRoundStart(std::function<void()> callback) = 0;
  virtual void resetCardPosition() = 0;
  virtual bool isEntrusting() const = 0;
  // Sends the local player's choice ("battle.battleHandler.chooseCardFight").
  virtual void startFight(int soldierNum, int cardIndex, bool abuse, bool inspire) = 0;
  // The display node the animations of the table play on (null while none).
  virtual std::shared_ptr<gpu::EventDispatcher> animationNode() const { return nullptr; }
};

// Plays a round's step list; dispatches "battle_all_skill_end" on itself when it has played it all.
class SkillAnimationController : public gpu::EventDispatcher {
 public:
  explicit SkillAnimationController(IBattleTable* table) : _table(table) {}
  rt::Value operations() const { return _operations; }
  virtual void operations(const rt::Value& v) { _operations = v.isArray() ? v : rt::Value::array(); }
  // Default: done on the next turn.
  virtual void start();
  virtual void end();
  // The step player started last (null when none or when it is gone).
  static std::shared_ptr<SkillAnimationController> o();

 protected:
  // Sets (or, with null, clears) the player o() answers.
  static void instance(const std::shared_ptr<SkillAnimationController>& player);
  IBattleTable* _table;
  rt::Value _operations = rt::Value::array();
};

// Plays a round's end; at its end sends "KBattleNetCommandComplete", then "KBattleAllAnimEnd".
class BattleAnimationController : public rt::Object {
 public:
  explicit BattleAnimationController(IBattleTable* table) : _table(table) {}
  std::shared_ptr<Round> round() const { return _round; }
  virtual void round(std::shared_ptr<Round> v) { _round = std::move(v); }
  // Default: the two events on the next turn.
  virtual void start();

 protected:
  IBattleTable* _table;
  std::shared_ptr<Round> _round;
};

// The opponent's card pop-up: shows the card, calls the confirm callback once when it closes.
class SBattleOppoCardDialog : public rt::Object {
 public:
  // Default: closes on the next turn.
  virtual void popWithData(const rt::Value& card, std::function<void()> onConfirm);
  virtual void showSoldierNum(const rt::Value& choose) { _soldierShown = choose; }
  const rt::Value& soldierShown() const { return _soldierShown; }

 protected:
  rt::Value _soldierShown;
};

// The end gate (SBattleGateEndView) and the tutorial one (GuideGateEndView): made with a closing
// callback, added to a layer, filled by refreshData; the callback runs once when the gate has played.
class SBattleGateEndView : public rt::Object {
 public:
  explicit SBattleGateEndView(std::function<void()> onClose) : _onClose(std::move(onClose)) {}
  virtual bool isGuideGate() const { return false; }
  virtual void addTo(const std::shared_ptr<VUXLayer>& layer) { _layer = layer; }
  // Default: closes on the next turn.
  virtual void refreshData(const rt::Value& params);
  const std::shared_ptr<VUXLayer>& layer() const { return _layer; }

 protected:
  std::function<void()> _onClose;
  std::shared_ptr<VUXLayer> _layer;
};

class GuideGateEndView : public SBattleGateEndView {
 public:
  using SBattleGateEndView::SBattleGateEndView;
  bool isGuideGate() const override { return true; }
};

struct BattleSeams {
  std::function<std::shared_ptr<SkillAnimationController>(IBattleTable*)> skillAnimation;
  std::function<std::shared_ptr<BattleAnimationController>(IBattleTable*)> battleAnimation;
  std::function<std::shared_ptr<SBattleOppoCardDialog>()> oppoCardDialog;
  std::function<std::shared_ptr<SBattleGateEndView>(bool guide, std::function<void()> onClose)> endGate;
  // The layer an end gate goes on: the running combined scene's GPU above layer, else the running GPU
  // layer scene's, else the current GPU scene's; null when there is none.
  std::function<std::shared_ptr<VUXLayer>()> endGateLayer;
  // The common message box with a text.
  std::function<void(const std::string&)> message;
  // One use more for each owned-card id.
  std::function<void(const rt::Value&)> increaseCardUsedTimes;

  // The current game's set, with the defaults until replaced (the battle views replace the gates and
  // the pop-up when the battle module is made).
  static BattleSeams& o();
  // The stand-ins: each finishes on the next turn.
  static BattleSeams defaults();
};

// The versus gate and the duel start meet here. The gate says when it is up; the duel-start handler
// marks a start waiting when a gate is up (and completes at once otherwise); the gate, when its closing
// has played, completes only a waiting start.
class VersusGateHandOff {
 public:
  static void gateUp(bool up);
  static bool isGateUp();
  static void markStartWaiting();
  static bool isStartWaiting();
  // A gate gone before it finished: no start waits for it any longer.
  static void forgetWaitingStart();
  // Sends "KBattleNetCommandComplete" when a start waits (and forgets it); answers whether it did.
  static bool completeWaitingStart();
};
