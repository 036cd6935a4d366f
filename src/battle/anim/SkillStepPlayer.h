// The table's player of a round's step list. The table's display-list "enterFrame" drives it: a frame
// in STATE_END moves the index on, a frame in STATE_START starts the step at the index (or ends the
// player past the last one), so a step boundary costs two frames and a step never starts from inside
// the previous one's completion.
//
// A step ends through the first display-list view it listened to ("battle_skill_step_end", one
// listener per step), or directly. Listeners of a step go when it ends, so a view finishing late never
// ends a later step (a listener that missed its step stays on its view until the view ends or goes, and
// then does nothing). The step end reads the record at the index when it runs: an attack on a card
// (type 37, "37" too) is finished at once, an "end" step waits its `time` (missing, 0 or "": 500 ms)
// over the speed.
//
// Records come from the server: one that is no object plays as an unknown step; a missing `source`,
// `target` or `operations` counts as empty; every step that would reach no view ends at once (logged).
// Attacks on a card play the attacker's elemental hit, attacks on a player its crash, copies fly a
// skill clip from the target to the source; each ends the step through its callback, at once (logged)
// without the views or the clip it needs. With the "animation" setting on, attacks on a card and crits
// play the battle movie behind a white quad (a crit takes the next attack on a card with it and skips
// what lies between); then the beaten card shatters and the attack's own end step is passed. A movie
// that lacks its crit card, a later attack, the duel, its round or the attacker puts everything back
// and ends the step (logged), so the passed steps play. A type is read as an integer before it names
// anything.
//
// While it plays, the player listens on the bus for "KEvent_Replay_Crit" (a movie left before its
// critical hit had played out): the step pointer goes just before the round's first crit and the crit
// replay flag is set, so the movie's end passes on at once, and the crit and the attack on a card after
// it play again with the ordinary table animations (the attack replay flag carries the second); with
// neither flag set, the movie plays as before.
//
// The player holds itself only through its pending callbacks and listeners, and the table and views
// weakly: a table gone ends nothing and touches nothing; end() (also from the table set-up's exit)
// still announces completion.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "model/BattleSeams.h"
#include "rt/Event.h"
#include "rt/Value.h"

namespace fl {
class DisplayObject;
}
class BattleView;
class BattleCardView;

class SkillStepPlayer : public SkillAnimationController {
 public:
  static constexpr int STATE_START = 1, STATE_RUNNING = 2, STATE_END = 3;

  explicit SkillStepPlayer(BattleView* battleView);
  ~SkillStepPlayer() override;

  void start() override;
  void end() override;

  virtual int skillState() const { return _skillState; }
  virtual void skillState(int v) { _skillState = v; }
  int oppIndex() const { return _oppIndex; }
  bool ended() const { return _ended; }

  virtual void _onEnterFrame(rt::Event& e);
  virtual void _update();
  virtual void startAnimation();
  // Listens for the current step's end on a display-list view (once per step).
  virtual void _addOneAnimEndListener(const rt::Value& targetView);
  virtual void _showCalStrengthAnimation(const rt::Value& opp);
  virtual void _showCalStrengthAnimationPlayEnd(const std::shared_ptr<BattleCardView>& cardView1,
                                                const std::shared_ptr<BattleCardView>& cardView2);
  virtual void _showEndAnimation(const rt::Value& opp);
  virtual void _showTriggerAnimation(const rt::Value& opp);
  virtual void _showAttackCard(const rt::Value& opp, std::function<void()> callback);
  virtual void _showAttackPlayer(const rt::Value& opp, std::function<void()> callback);
  virtual void _showCopyMove(const rt::Value& opp, std::function<void()> callback);
  virtual void _showResolveAnimation(const rt::Value& opp);
  virtual void _showEachValueChangeAnimation(const rt::Value& target);
  virtual void _showEachContEffect(const rt::Value& target);
  virtual void _removeEachContEffect(const rt::Value& target);
  virtual void _addEachExp(const rt::Value& target);
  virtual void _onBattleSkillPlayEnd();
  virtual void _enterBattleMovie(const rt::Value& opp);
  virtual void _onMovieEnd(const rt::Value& opp);
  virtual void _onReplayCrit(gpu::Event& e);

  // A trigger or end type compared by value: a number, or a text of a whole number.
  static std::optional<int> typeByValue(const rt::Value& v);

 protected:
  std::shared_ptr<SkillStepPlayer> self();
  std::shared_ptr<BattleView> table() const { return _battleView.lock(); }
  // The view registered under name (undefined when none).
  static rt::Value spriteByName(const rt::Value& name);
  static std::vector<rt::Value> listOf(const rt::Value& v);
  // Finishes the current step (the next two frames move on).
  void finishStep();
  // A callback for the step now playing: it holds the player and acts only while that step is current.
  std::function<void()> stepCallback(std::function<void(SkillStepPlayer&)> f);
  // Calls f after ms, as a step callback.
  void after(double ms, std::function<void(SkillStepPlayer&)> f);
  // A callback that runs done once every one of n parts called it (at once for n = 0).
  static std::function<void()> joinOf(size_t n, std::function<void()> done);

  int _skillState = 0;
  int _oppIndex = 0;
  bool _hasListenedSkill = false;
  std::weak_ptr<BattleView> _battleView;
  // Counts steps started, so late callbacks of an earlier step are told apart.
  uint64_t _stepSerial = 0;
  bool _started = false, _ended = false;
  // The replay flags: the crit plays again without the movie, then the attack on a card after it.
  bool _isReplayCrit = false, _isReplayAttackCard = false;
  gpu::EventListener _onReplay;
  std::weak_ptr<fl::DisplayObject> _frameNode;
};
