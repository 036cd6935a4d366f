// One side of a duel: an open record that takes the server's player record key by key. `life` and
// `remainSoldierNum` never go below 0, `level` reads 1 while 0, `nickname` reads "" and `headpic` the
// default head while empty. `cardList` keeps the server's indexes: a missing entry stays a hole.
#pragma once

#include <memory>

#include "data/Card.h"
#include "rt/DynamicObject.h"

class Player : public rt::DynamicObject {
 public:
  static constexpr const char* DEFAULT_HEADPIC = "card_head_1021.png";
  // More cards than this in one record are refused (logged): a duel brings a handful.
  static constexpr size_t MAX_CARDS = 16;

  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  int life() const { return _life; }
  void life(int v) { _life = v < 0 ? 0 : v; }
  int remainSoldierNum() const { return _remainSoldierNum; }
  void remainSoldierNum(int v) { _remainSoldierNum = v < 0 ? 0 : v; }
  int exp() const { return _exp; }
  void exp(int v) { _exp = v; }
  int level() const { return _level == 0 ? 1 : _level; }
  void level(int v) { _level = v; }
  rt::Value name() const { return _name; }
  void name(const rt::Value& v);
  // The card array (null until a record brings one).
  rt::Value cardList() const { return _cardList; }
  void cardList(const rt::Value& v) { _cardList = v; }
  std::string nickname() const;
  void nickname(const rt::Value& v);
  std::string headpic() const;
  void headpic(const rt::Value& v);

  // The card at index, or null for a hole, an index past the list or a list that is missing.
  std::shared_ptr<Card> cardAt(int index) const;

  // Stores every key of data; "cardList" becomes a new list of new cards.
  void initWithData(const rt::Value& data);

 private:
  int _life = 0, _remainSoldierNum = 0, _exp = 0, _level = 0;
  rt::Value _name = nullptr, _cardList = nullptr, _nickname = nullptr, _headpic = nullptr;
};

// A text field that is null until written: null and undefined stay null, anything else becomes its text.
inline rt::Value textOrNull(const rt::Value& v) {
  return v.isNullish() ? rt::Value(nullptr) : rt::Value(v.toString());
}
