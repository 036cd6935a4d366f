/*
 * Holds the logic behind a player's choice in a round, apart from any drawing. SoldierChoice keeps
 * the soldier count within what its two mutually exclusive options leave over and converts between
 * count and slider position. ChooseTimer turns the round's times into a bar fill: start sets the
 * values that each later frame call reads. The two remaining functions record the chosen card in
 * the round and decide whether an option is open.
 */
#include "views/BattleChoose.h"

#include <algorithm>
#include <cmath>

#include "data/Card.h"
#include "model/Duel.h"
#include "model/Player.h"
#include "model/Round.h"
#include "kernel/CToolLog.h"

int SoldierChoice::available() const {
  if (_abuse) return std::max(0, _remain - AbuseSoldierNum);
  if (_inspire) return std::max(0, _remain - InspireSoldierNum);
  return _remain;
}

void SoldierChoice::setChosen(int v) {
  // This clamp uses the whole remainder; refresh then lowers the count to what an active option
  // leaves, before onChanged reports it.
  int clamped = std::clamp(v, 0, _remain);
  if (clamped == _chosen) return;
  _chosen = clamped;
  refresh();
  if (onChanged) onChanged(_chosen);
}

bool SoldierChoice::toggleInspire() {
  if (_remain < InspireSoldierNum) return false;
  _inspire = !_inspire;
  if (_inspire) _abuse = false;
  refresh();
  return true;
}

bool SoldierChoice::toggleAbuse() {
  if (_remain < AbuseSoldierNum) return false;
  _abuse = !_abuse;
  if (_abuse) _inspire = false;
  refresh();
  return true;
}

// The count is only ever lowered here: switching an option off does not bring the former count
// back.
void SoldierChoice::refresh() { _chosen = std::min(_chosen, available()); }

std::string SoldierChoice::label() const { return std::to_string(_chosen) + "/" + std::to_string(available()); }

// Rounds to the nearest count: with 10 available, a knob at 0.26 of the track gives 3.
int SoldierChoice::countAt(double knobX) const {
  return int(std::lround(available() * (knobX - SLIDER_MIN_X) / (SLIDER_MAX_X - SLIDER_MIN_X)));
}

double SoldierChoice::knobFor(int count) const {
  int a = available();
  return a == 0 ? SLIDER_MIN_X : SLIDER_MIN_X + double(count) / a * (SLIDER_MAX_X - SLIDER_MIN_X);
}

double SoldierChoice::knobAfterRefresh(double knobX, bool forceGrid) const {
  if (available() == 0) return SLIDER_MIN_X;
  // The knob may rest between two grid positions while it still rounds to the chosen count, so a
  // refresh does not make it jump.
  if (forceGrid || countAt(knobX) != _chosen) return knobFor(_chosen);
  return knobX;
}

double SoldierChoice::dragTo(double x) {
  double knob = std::clamp(x, SLIDER_MIN_X, SLIDER_MAX_X);
  setChosen(countAt(knob));
  return knob;
}

void SoldierChoice::reset() {
  _abuse = _inspire = false;
  setChosen(0);
}

int SoldierChoice::strength(int soldiers, const std::shared_ptr<Card>& card) {
  if (!card) return 0;
  int leadership = card->leadership();
  if (card->has("leadership_actual")) leadership = card->get("leadership_actual").toInt();
  return (soldiers + 1) * leadership;
}

ChooseTimer::Label ChooseTimer::start(const std::shared_ptr<Duel>& duel, const std::shared_ptr<Round>& round,
                                      const rt::Value& battleType, double now) {
  Label label;
  if (!round) {
    _stopTimer = true;
    return label;
  }
  rt::Value startTime = round->get("chooseStartTime"), totalTime = round->get("chooseTotalTime");
  bool hasTimes = startTime.truthy() && totalTime.truthy();
  if (round->isMyTurn()) {
    label = {"BATTLE_MYTURN", round->roundNum()};
  } else if (round->isOppoTurn()) {
    double type = battleType.toNumber();
    bool waits = !hasTimes && (type == 2 || type == 3 || type == 4);
    label = {waits ? "BATTLE_WAITANIM" : "BATTLE_OPPOTURN", round->roundNum()};
  }
  double offset = duel ? duel->serverTimeOffset() : 0;
  _chooseStartTime = now;
  // Time left at the moment of the call: start 1000, total 30, now 1010 and offset 0 leave 20, and
  // frame counts from there.
  _choosetotalTime = startTime.toNumber() + totalTime.toNumber() - now - offset;
  _stopTimer = round->state() == Round::END || !hasTimes;
  _timedOut = false;
  _fill = 1;
  return label;
}

double ChooseTimer::frame(double now, bool myTurn) {
  if (_stopTimer) return _fill;
  double elapsed = now - _chooseStartTime;
  // A zero or NAN span cannot be divided by, so the bar stays full.
  if (_choosetotalTime == 0 || std::isnan(_choosetotalTime)) {
    _fill = 1;
  } else if (_choosetotalTime > elapsed) {
    _fill = (_choosetotalTime - elapsed) / _choosetotalTime;
  } else {
    _fill = 0;
    // _timedOut lets onTimeUp fire once per start, though frame keeps coming.
    if (myTurn && !_timedOut) {
      _timedOut = true;
      if (onTimeUp) onTimeUp();
    }
  }
  return _fill;
}

bool recordLocalChoice(const std::shared_ptr<Duel>& duel, int cardIndex) {
  auto round = duel ? duel->getCurrentRound() : nullptr;
  if (!round) return false;
  // The first choice moves INIT to ONECHOOSED and the second moves on to TOWCHOOSED; other states
  // stay, and the card is recorded all the same.
  if (round->state() == Round::INIT) {
    round->state(Round::ONECHOOSED);
  } else if (round->state() == Round::ONECHOOSED) {
    round->state(Round::TOWCHOOSED);
  }
  auto choose = std::make_shared<RoundChoose>();
  choose->initWithData(rt::Value::object({{"cardIndex", cardIndex}}), duel->myself());
  round->myChoose(choose);
  return true;
}

OptionUnlocks::Answer OptionUnlocks::check(int level, const rt::Value& xdata, size_t row) {
  rt::Value record = xdata.isArray() && row < xdata.size() ? xdata[row] : rt::Value();
  double unlock = record.isObject() ? record["level"].toNumber() : NAN;
  if (!std::isfinite(unlock)) {
    CToolLog::o()->debug("battle options: no unlock level in xdata row " + std::to_string(row) +
                         "; the option stays, without a guide");
    return {true, false};
  }
  bool open = level >= unlock;
  return {open, open};
}
