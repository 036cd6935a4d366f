/*
 * Plays a round's step records one after another on the battle table. Each enterFrame calls
 * _update(), which starts the step at _oppIndex through startAnimation(); that picks a trigger,
 * resolve, end or strength method by the record's "step". These methods hand their work to card
 * views, player panels, effects or the movie module and get control back through callbacks, which
 * lead to _onBattleSkillPlayEnd() and finishStep(). _skillState, _oppIndex, _stepSerial and
 * _hasListenedSkill tie this together: a late callback is dropped when the serial or the state no
 * longer fits. The movie and the crit replay work by moving _oppIndex, so any change to the index
 * must fit the increment in _update().
 */
#include "anim/SkillStepPlayer.h"

#include <cmath>

#include "anim/SBombCard.h"
#include "anim/SCrashCard.h"
#include "anim/SHitEffect.h"
#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "model/CDataModuleDuel.h"
#include "model/Duel.h"
#include "model/Round.h"
#include "model/SkillConsts.h"
#include "rt/Loop.h"
#include "tw/TweenLite.h"
#include "ui/VFlashNode.h"
#include "views/BattleCardView.h"
#include "views/BattleStarlingView.h"
#include "views/BattleView.h"
#include "views/PlayerPanel.h"
#include "views/SBattleCardView.h"
#include "views/SpriteController.h"
#include "views/TableArt.h"

namespace {

// Trigger types, matched against typeByValue(). The resolve types further down are a separate
// numbering, read from the same "type" field of records whose step is "resolve".
constexpr int kAttack = 28, kAttackCard = 37, kElementalBuff = 39, kCrit = 40;
// The wait is in milliseconds for after(), the move in seconds for TweenLite; both are divided by
// speed() where they are used.
constexpr double kCopyWaitMs = 266.6666666666667, kCopyMoveSeconds = 0.5666666666666667;
constexpr int kValueChange = 1, kContEffect = 2, kContEffectEnd = 3, kAddExp = 4;

// Durations are divided by this, so a speed of 2 halves them.
double speed() { return BattleParams::battleSpeed(); }

// Log lines carry the base class's name, so search the log for that and not for SkillStepPlayer.
void warn(const std::string& text) { CToolLog::o()->warn("SkillAnimationController: " + text); }


}  // namespace

// shared_from_this() needs a view that a shared_ptr already owns. A null view leaves the weak
// pointer empty, and start() then ends the player at once.
SkillStepPlayer::SkillStepPlayer(BattleView* battleView) : SkillAnimationController(battleView) {
  if (battleView) _battleView = std::static_pointer_cast<BattleView>(battleView->shared_from_this());
}

SkillStepPlayer::~SkillStepPlayer() = default;

// Needs a player that is itself held by a shared_ptr, so none of the callbacks can be made inside
// the constructor.
std::shared_ptr<SkillStepPlayer> SkillStepPlayer::self() {
  return std::static_pointer_cast<SkillStepPlayer>(shared_from_this());
}

// A value that is no whole number, or lies outside the int range, gives an empty result. That
// result is unequal to every type constant, so "type != kAttack" holds for it.
std::optional<int> SkillStepPlayer::typeByValue(const rt::Value& v) {
  auto n = tableart::wholeNumber(v);
  if (!n || *n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
  return static_cast<int>(*n);
}

// A name that is no string gives an undefined value; callers go on to as<...>() and treat a null
// view as a missing one.
rt::Value SkillStepPlayer::spriteByName(const rt::Value& name) {
  if (!name.isString()) return rt::Value();
  return SpriteController::o().getSpriteByName(name.asString());
}

// Lets callers loop without caring about the record's form: an array gives its elements, a single
// truthy value a list of one, and a missing or empty value an empty list.
std::vector<rt::Value> SkillStepPlayer::listOf(const rt::Value& v) {
  std::vector<rt::Value> out;
  if (v.isArray()) {
    for (size_t i = 0; i < v.size(); ++i) out.push_back(v[i]);
  } else if (v.truthy()) {
    out.push_back(v);
  }
  return out;
}

// The counter lives behind a shared_ptr because the returned function is copied to several views.
// With n = 2 the first call leaves 1, the second reaches 0 and runs done, and a third does
// nothing. For n = 0 done runs before this function returns, so whatever it uses must be ready by
// then.
std::function<void()> SkillStepPlayer::joinOf(size_t n, std::function<void()> done) {
  if (n == 0) {
    if (done) done();
    return [] {};
  }
  auto left = std::make_shared<size_t>(n);
  return [left, done = std::move(done)] {
    if (*left == 0) return;
    if (--*left == 0 && done) done();
  };
}

// The serial is taken when the callback is made, not when it runs, so make it while its own step
// is playing. The state test also blocks a second completion between finishStep() and the start of
// the next step, when the serial is still the same.
std::function<void()> SkillStepPlayer::stepCallback(std::function<void(SkillStepPlayer&)> f) {
  auto me = self();
  uint64_t serial = _stepSerial;
  return [me, serial, f = std::move(f)] {
    if (me->_ended || me->_stepSerial != serial || me->_skillState != STATE_RUNNING) return;
    f(*me);
  };
}

void SkillStepPlayer::after(double ms, std::function<void(SkillStepPlayer&)> f) {
  rt::setTimeout(stepCallback(std::move(f)), ms);
}

// ---------------------------------------------------------------- the frame cycle

void SkillStepPlayer::start() {
  _oppIndex = 0;
  skillState(STATE_START);
  _started = true;
  _ended = false;
  auto view = table();
  // Here end() sends All_Skill_End from inside start(), so a listener for it must be in place
  // before start() is called.
  if (!view) {
    warn("no table to play on");
    end();
    return;
  }
  _frameNode = view;
  view->addEventListener(rt::Event::ENTER_FRAME, rt::EventListener::bind(self(), &SkillStepPlayer::_onEnterFrame));
  // Held weakly, so the listener kept by the shared bus does not keep the player alive.
  std::weak_ptr<SkillStepPlayer> weak = self();
  _onReplay = gpu::EventListener([weak](gpu::Event& e) {
    if (auto me = weak.lock()) me->_onReplayCrit(e);
  });
  CEventBus::sharedBus()->addEventListener(CEventConsts::KEvent_Replay_Crit, _onReplay);
  instance(self());
}

// May be called more than once: the listeners are taken off if still there, and the completion
// event goes out the first time.
void SkillStepPlayer::end() {
  if (auto node = _frameNode.lock())
    node->removeEventListener(rt::Event::ENTER_FRAME, rt::EventListener::bind(this, &SkillStepPlayer::_onEnterFrame));
  _frameNode.reset();
  if (_onReplay) {
    CEventBus::sharedBus()->removeEventListener(CEventConsts::KEvent_Replay_Crit, _onReplay);
    _onReplay = nullptr;
  }
  // _ended is set before the event is sent, so a listener that calls end() again does not cause a
  // second announcement.
  bool first = !_ended;
  _ended = true;
  if (first) dispatchEventWith(BattleEvent::All_Skill_End);
  // A listener of the event above may already have started another player; the shared instance is
  // cleared only if it is still this one.
  if (o().get() == this) instance(nullptr);
}

void SkillStepPlayer::_onEnterFrame(rt::Event&) { _update(); }

// STATE_RUNNING does nothing here, so a step whose completion is lost stops the whole list. With
// one step: a frame starts step 0, its end sets STATE_END, the next frame moves the index to 1,
// and the one after finds 1 >= 1 and calls end().
void SkillStepPlayer::_update() {
  if (_ended) return;
  switch (_skillState) {
    case STATE_END:
      // Because of this increment, code that wants step i next must leave the index at i - 1, as
      // _onReplayCrit() does.
      ++_oppIndex;
      skillState(STATE_START);
      break;
    case STATE_START:
      if (_oppIndex >= static_cast<int>(_operations.size()))
        end();
      else
        startAnimation();
      break;
    default:
      break;
  }
}

// The state, the listener flag and the serial are set before anything is played, since a step may
// complete inside this call and its callbacks test these values.
void SkillStepPlayer::startAnimation() {
  skillState(STATE_RUNNING);
  _hasListenedSkill = false;
  ++_stepSerial;
  rt::Value op = _operations[_oppIndex];
  if (!op.isObject() || op.isArray()) {
    warn("step " + std::to_string(_oppIndex) + " is no record: " + op.toString());
    _onBattleSkillPlayEnd();
    return;
  }
  // A single name is wrapped into an array, so that whoever receives the record finds a list in
  // both fields.
  for (const char* key : {"source", "target"}) {
    rt::Value v = op[key];
    if (v.truthy() && !v.isArray()) op.set(key, rt::Value::array({v}));
  }
  rt::Value step = op["step"];
  std::string kind = step.isString() ? step.asString() : "";
  if (kind == "trigger")
    _showTriggerAnimation(op);
  else if (kind == "resolve")
    _showResolveAnimation(op);
  else if (kind == "end")
    _showEndAnimation(op);
  else if (kind == "calStrength")
    _showCalStrengthAnimation(op);
  else {
    warn("unknown step " + step.toString());
    _onBattleSkillPlayEnd();
  }
}

// Call this before starting the view's animation, so that an end event sent straight away is still
// heard. A value that is no display-list node leaves the flag unset, which lets the callers see
// that nothing will end the step.
void SkillStepPlayer::_addOneAnimEndListener(const rt::Value& targetView) {
  auto node = targetView.as<VFlashNode>();
  if (!node || _hasListenedSkill) return;
  _hasListenedSkill = true;
  auto end = stepCallback([](SkillStepPlayer& p) { p._onBattleSkillPlayEnd(); });
  node->addOnceListener(BattleEvent::One_Anim_End, rt::EventListener([end](rt::Event&) { end(); }));
}

// The record is looked up by _oppIndex, not passed in, so after the movie has moved the index the
// waiting time comes from the record it now stands on.
void SkillStepPlayer::_onBattleSkillPlayEnd() {
  if (_ended) return;
  rt::Value opp = _operations[_oppIndex];
  if (opp.isObject() && typeByValue(opp["type"]) == kAttackCard) {
    finishStep();
    return;
  }
  if (opp.isObject() && opp["step"] == rt::Value("end")) {
    // Infinite or NaN times also become 500, and a negative one becomes 0. A time of 1000 at speed
    // 2 waits 500 ms.
    double wait = tableart::numberOrZero(opp["time"]);
    if (!std::isfinite(wait) || wait == 0) wait = 500;
    if (wait < 0) wait = 0;
    // The state stays STATE_RUNNING during the wait, which keeps _update() from moving on and lets
    // the step callback pass its tests.
    after(wait / speed(), [](SkillStepPlayer& p) { p.finishStep(); });
    return;
  }
  finishStep();
}

// Merely sets the state; the frame cycle does the rest. From here on the step's remaining
// callbacks are dead.
void SkillStepPlayer::finishStep() {
  if (_ended) return;
  skillState(STATE_END);
}

// ---------------------------------------------------------------- end and strength steps

void SkillStepPlayer::_showEndAnimation(const rt::Value& opp) {
  after(100 / speed(), [opp](SkillStepPlayer& p) {
    auto type = typeByValue(opp["type"]);
    // Mirrors the rise test in _showTriggerAnimation(): sources of the two attack types were not
    // raised, so they are not lowered. An unreadable type counts as raised in both places.
    bool lower = type != kAttackCard && type != kAttack;
    std::vector<std::shared_ptr<BattleCardView>> cards;
    for (const auto& name : listOf(opp["source"]))
      if (auto card = spriteByName(name).as<BattleCardView>(); card && lower) cards.push_back(card);
    // With no card to lower, the join fires at once and the step ends without a further callback.
    auto done = joinOf(cards.size(), p.stepCallback([](SkillStepPlayer& q) { q._onBattleSkillPlayEnd(); }));
    for (const auto& card : cards) card->stopTriggerSkill(done);
  });
}

// The record is not used: the cards and their soldier numbers come from the current duel's round.
void SkillStepPlayer::_showCalStrengthAnimation(const rt::Value&) {
  auto duel = CDataModuleDuel::current();
  auto round = duel ? duel->getCurrentRound() : nullptr;
  auto mine = round ? round->myChoose() : nullptr;
  auto oppo = round ? round->oppoChoose() : nullptr;
  std::shared_ptr<BattleCardView> myCard, oppoCard;
  if (mine && oppo) {
    // The prefix follows the player's seat, not the side of the table. If the local player is not
    // "player1" and both chose index 3, the own card is "card2_3" and the opponent's "card1_3".
    bool first = round->myPlayerName() == rt::Value("player1");
    myCard = SpriteController::o()
                 .getSpriteByName((first ? "card1_" : "card2_") + std::to_string(mine->cardIndex()))
                 .as<BattleCardView>();
    oppoCard = SpriteController::o()
                   .getSpriteByName((first ? "card2_" : "card1_") + std::to_string(oppo->cardIndex()))
                   .as<BattleCardView>();
  }
  if (!myCard || !oppoCard) {
    warn("calStrength without a duel, a round, both choices or both card views: the step ends");
    _onBattleSkillPlayEnd();
    return;
  }
  myCard->soldierNum(mine->soldierNum());
  oppoCard->soldierNum(oppo->soldierNum());
  std::weak_ptr<BattleCardView> weakMine = myCard, weakOppo = oppoCard;
  auto both = stepCallback([weakMine, weakOppo](SkillStepPlayer& p) {
    auto a = weakMine.lock();
    auto b = weakOppo.lock();
    if (a && b)
      p._showCalStrengthAnimationPlayEnd(a, b);
    else
      p._onBattleSkillPlayEnd();
  });
  // The tips run in turn, own card first. If the opponent's view has gone by then, both() is
  // called directly, because otherwise the step would stay running.
  myCard->showStrengthTip([weakOppo, both] {
    if (auto b = weakOppo.lock())
      b->showStrengthTip(both);
    else
      both();
  });
}

// Lowers both cards after a pause, hides their expressions, pauses again and ends the step; at
// speed 2 the pauses are 150 and 250 ms. The first card's completion alone drives the sequence, so
// the second may be missing, while a missing first card ends the step.
void SkillStepPlayer::_showCalStrengthAnimationPlayEnd(const std::shared_ptr<BattleCardView>& cardView1,
                                                       const std::shared_ptr<BattleCardView>& cardView2) {
  std::weak_ptr<BattleCardView> weak1 = cardView1, weak2 = cardView2;
  after(300 / speed(), [weak1, weak2](SkillStepPlayer& p) {
    auto a = weak1.lock();
    if (!a) {
      p._onBattleSkillPlayEnd();
      return;
    }
    a->stopTriggerSkill(p.stepCallback([weak1, weak2](SkillStepPlayer& q) {
      if (auto x = weak1.lock()) x->hideStrengthExpression();
      if (auto y = weak2.lock()) y->hideStrengthExpression();
      q.after(500 / speed(), [](SkillStepPlayer& r) { r._onBattleSkillPlayEnd(); });
    }));
    if (auto b = weak2.lock()) b->stopTriggerSkill();
  });
}

// ---------------------------------------------------------------- trigger steps

void SkillStepPlayer::_showTriggerAnimation(const rt::Value& opp) {
  auto type = typeByValue(opp["type"]);
  if (type == kAttackCard || type == kCrit) {
    // While a replay flag is set the "animation" setting is not looked at, and the step plays on
    // the table. The attack clears both flags, so a later attack or crit can open the movie again.
    if (_isReplayCrit || _isReplayAttackCard) {
      // A replay after a skipped movie: the crit hands the flag on to the attack after it.
      if (type == kCrit && _isReplayCrit) {
        _isReplayCrit = false;
        _isReplayAttackCard = true;
      } else if (type == kAttackCard) {
        _isReplayCrit = false;
        _isReplayAttackCard = false;
      }
    } else {
      auto setting = CEngine::getData("CSystemSetting");
      if (setting.isObject() && setting["animation"].truthy()) {
        _enterBattleMovie(opp);
        return;
      }
    }
  }
  // Names without a card view are dropped here, so the joins below count just the cards that will
  // call back.
  std::vector<std::shared_ptr<BattleCardView>> sources;
  for (const auto& name : listOf(opp["source"]))
    if (auto card = spriteByName(name).as<BattleCardView>()) sources.push_back(card);
  // The stages are built in reverse, since each needs the next one: the cards rise, then "light"
  // runs, then "effect". All are step callbacks, so the chain breaks off if the step ends early.
  auto effect = stepCallback([opp, type](SkillStepPlayer& p) {
    auto end = p.stepCallback([](SkillStepPlayer& q) { q._onBattleSkillPlayEnd(); });
    // Tested before the type, so a record with copyMove set flies the clip even if its type is one
    // of the attacks.
    if (opp["copyMove"].truthy()) {
      p._showCopyMove(opp, end);
    } else if (type == kAttackCard) {
      p._showAttackCard(opp, end);
    } else if (type == kAttack) {
      p._showAttackPlayer(opp, end);
    } else {
      // Every target that is found shows its effect, but the first one listened to decides when
      // the step ends; the others may still be playing then.
      for (const auto& name : listOf(opp["target"])) {
        if (name == rt::Value("global")) {
          if (auto t = p.table()) {
            p._addOneAnimEndListener(rt::Value(std::static_pointer_cast<rt::Object>(t)));
            t->showSkillEffect(opp);
          }
        } else if (auto card = spriteByName(name).as<BattleCardView>()) {
          if (!type) continue;
          p._addOneAnimEndListener(rt::Value(std::static_pointer_cast<rt::Object>(card)));
          card->showSkillEffect(*type);
        } else if (auto panel = spriteByName(name).as<PlayerPanel>()) {
          p._addOneAnimEndListener(rt::Value(std::static_pointer_cast<rt::Object>(panel)));
          panel->showSkillEffect(opp);
        }
      }
      // No listener means that no end event can arrive, so the step has to be ended here.
      if (!p._hasListenedSkill) {
        warn("a trigger reaching no view: the step ends");
        p._onBattleSkillPlayEnd();
      }
    }
  });
  auto light = stepCallback([sources, type, effect](SkillStepPlayer&) {
    if (type != kElementalBuff) {
      effect();
      return;
    }
    // With no source cards the join calls effect() at once.
    auto done = joinOf(sources.size(), effect);
    for (const auto& card : sources) card->showElementalHightLight(done);
  });
  // The two attack types skip the rise: the join then has size 0 and runs "light" immediately,
  // inside this call.
  bool rise = type != kAttack && type != kAttackCard;
  auto risen = joinOf(rise ? sources.size() : 0, light);
  if (rise)
    for (const auto& card : sources) card->startTriggerSkill(risen, true);
}

void SkillStepPlayer::_showAttackCard(const rt::Value& opp, std::function<void()> callback) {
  // Only the first source and the first target take part; further names are ignored.
  auto sources = listOf(opp["source"]), targets = listOf(opp["target"]);
  auto attacker = sources.empty() ? nullptr : spriteByName(sources[0]).as<BattleCardView>();
  auto defender = targets.empty() ? nullptr : spriteByName(targets[0]).as<BattleCardView>();
  if (!attacker || !defender) {
    warn("attack on a card without its attacker's or target's view: the step ends");
    callback();
    return;
  }
  auto record = attacker->cardRecord();
  auto element = record ? tableart::wholeNumber(record->get("elementalid")) : std::nullopt;
  // Element ids 1 to 7 pass through; anything else, such as 0, 9 or a missing record, falls back
  // to 1.
  int id = element && *element >= 1 && *element <= 7 ? static_cast<int>(*element) : 1;
  makeHitEffect(id, table(), attacker, defender, std::move(callback))->showEffect();
}

void SkillStepPlayer::_showAttackPlayer(const rt::Value& opp, std::function<void()> callback) {
  auto sources = listOf(opp["source"]);
  // The target is only checked for being present. Which crash is played depends on whose card
  // attacks.
  auto attacker = sources.empty() || !opp["target"].truthy() ? nullptr : spriteByName(sources[0]).as<BattleCardView>();
  if (!attacker) {
    warn("attack on a player without its attacker's view or a target: the step ends");
    callback();
    return;
  }
  bool bigShake = opp["bigShake"].truthy();
  std::shared_ptr<SCrashCardBase> crash;
  if (attacker->isMyCard())
    crash = std::make_shared<SCrashCardMine>(table(), attacker, std::move(callback), bigShake);
  else
    crash = std::make_shared<SCrashCardOppo>(table(), attacker, std::move(callback), bigShake);
  crash->showEffect();
}

void SkillStepPlayer::_showCopyMove(const rt::Value& opp, std::function<void()> callback) {
  auto type = typeByValue(opp["type"]);
  // The integer type goes into the class name: type 12 asks battle_skill.swf for
  // "battle.skill_12". Without a type there is no class and so no clip.
  auto cls = type ? CClass::getClassDirect("battle.skill_" + std::to_string(*type), "battle_skill.swf") : nullptr;
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(cls ? cls->create() : nullptr);
  auto sources = listOf(opp["source"]), targets = listOf(opp["target"]);
  // A copy needs exactly one source, whereas extra targets are ignored.
  auto source = sources.size() == 1 ? spriteByName(sources[0]).as<BattleCardView>() : nullptr;
  auto target = targets.empty() ? nullptr : spriteByName(targets[0]).as<BattleCardView>();
  auto t = table();
  if (!clip || !source || !target || !t) {
    warn("copy move (" + opp["type"].toString() + ") without its clip, source, target or table: the step ends");
    callback();
    return;
  }
  source->_showUnselectedCard();
  target->_showUnselectedCard();
  // The clip starts over the target card; the container's offset is added because the clip is
  // placed on the table, not inside the card.
  clip->setX(target->x() + target->cardContainer()->x());
  clip->setY(target->y() + target->cardContainer()->y());
  t->addChild(clip);
  // Reading *type is valid here because a clip exists only if the type had a value.
  rt::Value sound = BattleManager::getSkillSoundName(std::to_string(*type));
  if (sound.isString() && !sound.asString().empty())
    CSoundManager::getInstance()->playSoundByName(sound.asString(), 1, 1, 0);
  // Undoes the changes above before calling back. It holds both cards and the clip strongly, so
  // they outlast the flight.
  auto finish = [source, target, clip, callback](SkillStepPlayer&) {
    source->_hideUnselectedCard();
    target->_hideUnselectedCard();
    clip->stop();
    if (auto* parent = clip->parent()) parent->removeChild(clip);
    callback();
  };
  // At speed 1 the clip waits about 267 ms, flies about 567 ms and waits 267 ms again, 1100 ms
  // together. The destination is read when the flight starts, so a source card that moved during
  // the first wait is still met.
  after(kCopyWaitMs / speed(), [source, clip, finish](SkillStepPlayer& p) {
    double x = source->x() + source->cardContainer()->x(), y = source->y() + source->cardContainer()->y();
    auto arrived = p.stepCallback([finish](SkillStepPlayer& q) { q.after(kCopyWaitMs / speed(), finish); });
    tw::TweenLite::to(clip, kCopyMoveSeconds / speed(), tw::Vars{{"x", x}, {"y", y}}.setOnComplete(arrived));
  });
}

// Fades a white quad in over the hidden table, enters the movie module once the quad is opaque,
// and goes on in _onMovieEnd() when the module calls back. The step stays STATE_RUNNING
// throughout, so the frame cycle waits.
void SkillStepPlayer::_enterBattleMovie(const rt::Value& opp) {
  auto t = table();
  auto overlay = t ? t->battleStarlingView() : nullptr;
  if (!overlay) {
    warn("battle movie without the table's overlay: the step ends");
    _onBattleSkillPlayEnd();
    return;
  }
  auto& config = *CApplicationConfig::o();
  auto quad = std::make_shared<gpu::Quad>(config.STAGE_WIDTH, config.STAGE_HEIGHT, 0xffffff);
  overlay->addChild(quad);
  t->setVisible(false);
  quad->setAlpha(0);
  rt::Value params = rt::Value::object();
  // Kept because the crit branch below moves the index, and giveUp must put it back.
  int before = _oppIndex;
  std::weak_ptr<BattleView> weakTable = t;
  // A movie that cannot be played: everything back as it was, the passed steps play.
  auto giveUp = [before, quad, weakTable](SkillStepPlayer& p, const std::string& why) {
    warn("battle movie " + why + ": the step ends");
    p._oppIndex = before;
    quad->removeFromParent(true);
    if (auto table = weakTable.lock()) table->setVisible(true);
    p._onBattleSkillPlayEnd();
  };
  rt::Value attack = opp;
  if (typeByValue(opp["type"]) == kCrit) {
    auto sources = listOf(opp["source"]);
    auto critCard = sources.empty() ? nullptr : spriteByName(sources[0]).as<BattleCardView>();
    if (!critCard) {
      giveUp(*this, "without the crit card's view");
      return;
    }
    // 1 stands for the local player's crit and 2 for the opponent's; without a crit the key is
    // absent.
    params.set("hasCrit", critCard->isMyCard() ? 1 : 2);
    int count = static_cast<int>(_operations.size());
    // Looks past the crit for the next attack on a card: with the crit at 2 and the attack at 5, i
    // stops at 5 and steps 3 and 4 are skipped.
    int i = _oppIndex + 1;
    while (i < count && !(_operations[i].isObject() && typeByValue(_operations[i]["type"]) == kAttackCard)) ++i;
    if (i >= count) {
      giveUp(*this, "after a crit without a later attack on a card");
      return;
    }
    // The serial is left alone, so the callbacks of this step stay valid although the index now
    // names another record.
    _oppIndex = i;
    attack = _operations[i];
    // The attack was reached by a jump and did not pass through startAnimation(), so its names are
    // wrapped into arrays here.
    for (const char* key : {"source", "target"}) {
      rt::Value v = attack[key];
      if (v.truthy() && !v.isArray()) attack.set(key, rt::Value::array({v}));
    }
  }
  // The round and the attacker are looked up after the fade, as either may have gone in the
  // meantime.
  auto shown = stepCallback([attack, params, quad, weakTable, giveUp](SkillStepPlayer& p) {
    auto duel = CDataModuleDuel::current();
    auto round = duel ? duel->getCurrentRound() : nullptr;
    auto sources = listOf(attack["source"]);
    auto attacker = sources.empty() ? nullptr : spriteByName(sources[0]).as<BattleCardView>();
    if (!round || !attacker) {
      giveUp(p, "without a duel, its current round or the attacker's view");
      return;
    }
    params.set("round", rt::Value(std::static_pointer_cast<rt::Object>(round)));
    // The attacker's side is taken as the winner.
    params.set("win", attacker->isMyCard());
    auto done = p.stepCallback([attack, quad, weakTable](SkillStepPlayer& q) {
      quad->removeFromParent(true);
      if (auto table = weakTable.lock()) table->setVisible(true);
      q._onMovieEnd(attack);
    });
    // The step callback's own tests would not stop a second call, because the step is still
    // running while the beaten card shatters. Without this flag _onMovieEnd() could then move the
    // index twice.
    auto once = std::make_shared<bool>(false);
    CEngine::enterModule("CModuleBattleMovie",
                         rt::Value::object({{"params", params}, {"callback", rt::Value::function([done, once](const rt::ValueList&) {
                                                                    if (*once) return rt::Value();
                                                                    *once = true;
                                                                    done();
                                                                    return rt::Value();
                                                                  })}}));
  });
  tw::TweenLite::to(quad, 1 / speed(), tw::Vars{{"alpha", 1}}.setOnComplete(shown));
}

// Moves the index and sets the flag but leaves the state alone; the movie's end finishes the step.
// The search starts at the front of the list. A crit at 0 gives an index of -1, which _update()
// raises to 0.
void SkillStepPlayer::_onReplayCrit(gpu::Event&) {
  if (_ended) return;
  int count = static_cast<int>(_operations.size());
  for (int i = 0; i < count; ++i) {
    const rt::Value& op = _operations[i];
    if (op.isObject() && typeByValue(op["type"]) == kCrit) {
      _oppIndex = i - 1;
      _isReplayCrit = true;
      return;
    }
  }
  warn("a crit replay asked in a round without a crit: nothing is replayed");
}

void SkillStepPlayer::_onMovieEnd(const rt::Value& opp) {
  // finishStep() is called directly because the index may be -1 here, or may stand on an "end"
  // record whose wait would be added.
  if (_isReplayCrit) {
    // The pointer stands just before the crit: the next step is the crit, played on the table.
    finishStep();
    return;
  }
  auto targets = listOf(opp["target"]);
  auto loser = targets.empty() ? nullptr : spriteByName(targets[0]).as<BattleCardView>();
  // Takes the record right after the attack as its end step. With the attack at 5 the index
  // becomes 6, that record's time is waited out, and the next step to start is 7. This must come
  // before the end callback runs.
  ++_oppIndex;
  auto end = stepCallback([](SkillStepPlayer& p) { p._onBattleSkillPlayEnd(); });
  auto shatter = [loser, end] { SBombCard().bomb(loser, end); };
  // The 0.3 seconds are not scaled by speed(). Without a running Starling there is no juggler to
  // call back, so the card is shattered at once.
  if (auto* engine = gpu::Starling::current())
    engine->juggler().delayCall(shatter, 0.3);
  else
    shatter();
}

// ---------------------------------------------------------------- resolve steps

void SkillStepPlayer::_showResolveAnimation(const rt::Value& opp) {
  rt::Value type = opp["type"];
  // Unlike trigger types, a resolve type must be a real number: the text "1" gives 0 and lands in
  // the default branch.
  int kind = type.isNumber() ? typeByValue(type).value_or(0) : 0;
  auto targets = listOf(opp["target"]);
  switch (kind) {
    case kValueChange:
      for (const auto& t : targets) _showEachValueChangeAnimation(t);
      break;
    case kContEffect:
      for (const auto& t : targets) _showEachContEffect(t);
      break;
    case kContEffectEnd:
      for (const auto& t : targets) _removeEachContEffect(t);
      break;
    case kAddExp:
      for (const auto& t : targets) _addEachExp(t);
      break;
    default:
      warn("unknown resolve type " + type.toString());
      _onBattleSkillPlayEnd();
      return;
  }
  // Reached with no listener when no target had a usable view; the step would otherwise not end.
  if (!_hasListenedSkill && _skillState == STATE_RUNNING) {
    // Experience steps may pass over cards on purpose, see _addEachExp(), so they end without a
    // warning.
    if (kind != kAddExp) warn("a resolve step reaching no view: the step ends");
    _onBattleSkillPlayEnd();
  }
}

// One record may change several values at once, and their animations start together. The fields
// are tested for presence, not for value, so a change to 0 is shown too. Repeated listener calls
// are harmless, as the first one counts.
void SkillStepPlayer::_showEachValueChangeAnimation(const rt::Value& target) {
  if (!target.isObject()) return;
  rt::Value view = spriteByName(target["name"]);
  int dir = target["dir"].toInt();
  auto card = view.as<BattleCardView>();
  auto panel = view.as<PlayerPanel>();
  if (card) {
    if (target.has("leadership")) {
      _addOneAnimEndListener(view);
      card->showLeadershipAnimation(target["leadership"], dir);
    }
    if (target.has("power")) {
      _addOneAnimEndListener(view);
      card->showPowerAnimation(target["power"], dir);
    }
    if (target.has("strength")) {
      _addOneAnimEndListener(view);
      card->showStrengthAnimation(target["strength"], dir);
    }
  }
  if (panel) {
    if (target.has("life")) {
      _addOneAnimEndListener(view);
      panel->showLifeAnimation(target["life"], dir);
    }
    if (target.has("soldier")) {
      _addOneAnimEndListener(view);
      panel->showSoldierAnimation(target["soldier"], dir);
    }
  }
}

void SkillStepPlayer::_showEachContEffect(const rt::Value& target) {
  if (!target.isObject()) return;
  rt::Value view = spriteByName(target["name"]);
  int type = target["contEffectType"].toInt();
  if (auto card = view.as<BattleCardView>()) {
    _addOneAnimEndListener(view);
    card->addContEffect(type);
  } else if (auto panel = view.as<PlayerPanel>()) {
    _addOneAnimEndListener(view);
    // A subtarget that is no string is passed on as an empty text.
    rt::Value sub = target["subtarget"];
    panel->addContEffect(type, sub.isString() ? sub.asString() : "");
  }
}

// Removal goes by type alone; a panel's subtarget plays no part here.
void SkillStepPlayer::_removeEachContEffect(const rt::Value& target) {
  if (!target.isObject()) return;
  rt::Value view = spriteByName(target["name"]);
  int type = target["contEffectType"].toInt();
  if (auto card = view.as<BattleCardView>()) {
    _addOneAnimEndListener(view);
    card->removeContEffect(type);
  } else if (auto panel = view.as<PlayerPanel>()) {
    _addOneAnimEndListener(view);
    panel->removeContEffect(type);
  }
}

void SkillStepPlayer::_addEachExp(const rt::Value& target) {
  if (!target.isObject()) return;
  rt::Value view = spriteByName(target["name"]);
  auto card = view.as<BattleCardView>();
  if (!card) return;
  auto record = card->cardRecord();
  if (!record) return;
  // A negative "needexp" leaves the card out of the animation. A value that reads as NaN is not
  // below 0, so that card still animates.
  if (record->get("needexp").toNumber() < 0) return;
  _addOneAnimEndListener(view);
  card->showAddExpAnimation(target["exp"]);
}
