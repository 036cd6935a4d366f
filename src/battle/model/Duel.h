// The state of one battle: an open record holding the two players and the rounds, filled from the
// server's duel records key by key. Players are rebuilt whenever a record carries them, so views read
// `player1`, `myself` and the rest again after each refresh and never keep an old Player.
#pragma once

#include <limits>
#include <memory>

#include "model/Player.h"
#include "model/Round.h"
#include "rt/DynamicObject.h"

class Duel : public rt::DynamicObject {
 public:
  // Round numbers outside 0..MAX_ROUND_NUM are refused (logged).
  static constexpr int MAX_ROUND_NUM = 63;

  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  std::shared_ptr<Player> player1() const { return _player1; }
  void player1(std::shared_ptr<Player> v) { _player1 = std::move(v); }
  std::shared_ptr<Player> player2() const { return _player2; }
  void player2(std::shared_ptr<Player> v) { _player2 = std::move(v); }
  rt::Value myPlayerName() const { return _myPlayerName; }
  void myPlayerName(const rt::Value& v) { _myPlayerName = textOrNull(v); }
  int currentRound() const { return _currentRound; }
  void currentRound(int v) { _currentRound = v; }
  // Rounds at their roundNum; the setter takes only an array (anything else is logged and ignored).
  rt::Value roundList() const { return _roundList; }
  void roundList(const rt::Value& v);
  rt::Value duelid() const { return _duelid; }
  void duelid(const rt::Value& v) { _duelid = textOrNull(v); }
  // Server clock minus the wall clock in ms; NaN until setServerTime.
  double serverTimeOffset() const { return _serverTimeOffset; }

  bool isPlayer1Mine() const { return _myPlayerName == rt::Value("player1"); }
  std::shared_ptr<Player> myself() const { return isPlayer1Mine() ? _player1 : _player2; }
  void myself(std::shared_ptr<Player> v) { (isPlayer1Mine() ? _player1 : _player2) = std::move(v); }
  std::shared_ptr<Player> opponent() const { return isPlayer1Mine() ? _player2 : _player1; }
  void opponent(std::shared_ptr<Player> v) { (isPlayer1Mine() ? _player2 : _player1) = std::move(v); }

  // Absorbs a server duel record, key by key in its order; "battleType" is mirrored into
  // BattleParams::params() (made an empty object first when null).
  void refreshWithData(const rt::Value& data);
  void setServerTime(double time);
  // The round at roundData.roundNum absorbs the record (a new Round when the slot holds none) and is
  // stored back. Null or undefined raises a TypeError; a roundNum out of range answers null (logged).
  std::shared_ptr<Round> setRoundData(const rt::Value& roundData);
  // The round at currentRound, or null outside [0, length) or for a slot without a Round.
  std::shared_ptr<Round> getCurrentRound() const;

 private:
  std::shared_ptr<Player> _player1, _player2;
  rt::Value _myPlayerName = nullptr, _roundList = rt::Value::array(), _duelid = nullptr;
  int _currentRound = 0;
  double _serverTimeOffset = std::numeric_limits<double>::quiet_NaN();
};
