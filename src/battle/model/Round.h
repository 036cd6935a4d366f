// One round of a duel and one player's choice in it: open records that take the server's round records
// key by key. Whose turn it is follows from `state` and `firstPlayerName` alone.
#pragma once

#include <memory>

#include "model/Player.h"
#include "rt/DynamicObject.h"

class RoundChoose : public rt::DynamicObject {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  int soldierNum() const { return _soldierNum; }
  void soldierNum(int v) { _soldierNum = v; }
  int cardIndex() const { return _cardIndex; }
  void cardIndex(int v) { _cardIndex = v; }
  std::shared_ptr<Player> player() const { return _player; }
  void player(std::shared_ptr<Player> v) { _player = std::move(v); }
  std::shared_ptr<Card> card() const { return _card; }
  void card(std::shared_ptr<Card> v) { _card = std::move(v); }

  // Sets player, then every key of data; "cardIndex" also picks the player's card at that index (null
  // for a hole, an index past the list or no player).
  void initWithData(const rt::Value& data, const std::shared_ptr<Player>& player);

 private:
  int _soldierNum = 0, _cardIndex = 0;
  std::shared_ptr<Player> _player;
  std::shared_ptr<Card> _card;
};

class Duel;

class Round : public rt::DynamicObject {
 public:
  enum STATE { INIT = 1, ONECHOOSED = 2, TOWCHOOSED = 3, END = 4 };
  // The same values by name: {INIT: 1, ONECHOOSED: 2, TOWCHOOSED: 3, END: 4}.
  static rt::Value STATE_TABLE();

  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  int roundNum() const { return _roundNum; }
  void roundNum(int v) { _roundNum = v; }
  int state() const { return _state; }
  void state(int v) { _state = v; }
  std::shared_ptr<RoundChoose> player1Choose() const { return _player1Choose; }
  void player1Choose(std::shared_ptr<RoundChoose> v) { _player1Choose = std::move(v); }
  std::shared_ptr<RoundChoose> player2Choose() const { return _player2Choose; }
  void player2Choose(std::shared_ptr<RoundChoose> v) { _player2Choose = std::move(v); }
  rt::Value result() const { return _result; }
  void result(const rt::Value& v) { _result = v; }
  // Always an array: anything else written is logged and leaves an empty list.
  rt::Value operations() const { return _operations; }
  void operations(const rt::Value& v);
  rt::Value myPlayerName() const { return _myPlayerName; }
  void myPlayerName(const rt::Value& v) { _myPlayerName = textOrNull(v); }
  rt::Value firstPlayerName() const { return _firstPlayerName; }
  void firstPlayerName(const rt::Value& v) { _firstPlayerName = textOrNull(v); }

  bool isMine() const { return _myPlayerName == rt::Value("player1"); }
  std::shared_ptr<RoundChoose> myChoose() const { return isMine() ? _player1Choose : _player2Choose; }
  void myChoose(std::shared_ptr<RoundChoose> v) {
    (isMine() ? _player1Choose : _player2Choose) = std::move(v);
  }
  std::shared_ptr<RoundChoose> oppoChoose() const { return isMine() ? _player2Choose : _player1Choose; }
  void oppoChoose(std::shared_ptr<RoundChoose> v) {
    (isMine() ? _player2Choose : _player1Choose) = std::move(v);
  }

  // Every key of data in its order; "player1Choose" and "player2Choose" become new choices of the
  // duel's players (no duel: choices without a player, logged).
  void refreshWithData(const rt::Value& data, const Duel* duel);

  bool isMyTurn() const;
  bool isOppoTurn() const;
  bool isMyPlayer(const rt::Value& playerName) const { return playerName == _myPlayerName; }

 private:
  int _roundNum = 0, _state = 0;
  std::shared_ptr<RoundChoose> _player1Choose, _player2Choose;
  rt::Value _result = nullptr, _operations = rt::Value::array(), _myPlayerName = nullptr,
            _firstPlayerName = nullptr;
};
