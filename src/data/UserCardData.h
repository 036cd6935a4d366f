// The record of one card the player owns, built from a server card object (or from another record's
// generateCardData, which is what clone does).
//
// Reading the source: numbers as Number(x) (absent: NaN, null: 0, a decimal text: its value), 32-bit
// integers truncated (absent, null, NaN: 0), flags by truth, texts as given (absent, null: no text).
// A source that is not an object raises a TypeError to the caller.
//
// Filled here: the hero type (card type 101), whose values all come from the source and whose race skill
// comes from the "group" table, and a full server record (a source with its own "awaken"). A record of
// another type without "awaken" is completed from the card table; until that fill exists such a record
// stays not parsed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rt/Object.h"
#include "rt/Value.h"

class UserCardData : public rt::Object {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  explicit UserCardData(const rt::Value& userData, bool isNeedCardTypeArr = false, const rt::Value& dic = nullptr);

  // The record as a source object: uid, cardorderid, cardid, exp, level, groupid, groupid2, elementalid,
  // rarity, leadership, power, awaken, cardtypeArr (a copy), deckRowId, isHeroCard, vipcard, bossCard;
  // for the hero type also its maximum level, skills, race skill and pictures.
  rt::Value generateCardData(bool isNeedParsed = false);
  std::shared_ptr<UserCardData> clone();

  double uid() const { return _uid; }
  double cardOrderId() const { return _cardOrderId; }
  double cardId() const { return _cardId; }
  double cardType() const { return _cardType; }
  double exp() const { return _exp; }
  // Runs the fill again first while the record is not parsed.
  double level();
  double groupid() const { return _groupid; }
  double groupid2() const { return _groupid2; }
  double elementalid() const { return _elementalid; }
  double rarity() const { return _rarity; }
  double leadership() const { return _leadership; }
  double power() const { return _power; }
  double awaken() const { return _awaken; }
  double cardmaxlevel() const { return _cardmaxlevel; }
  const rt::Value& cardtypeArr() const { return _cardtypeArr; }
  const rt::Value& originpic() const { return _originpic; }
  const rt::Value& thumbnail() const { return _thumbnail; }
  const rt::Value& headpic() const { return _headpic; }
  bool isSelected() const { return _isSelected; }
  void isSelected(bool v) { _isSelected = v; }
  bool isParsed() const { return _isParsed; }
  void isParsed(bool v) { _isParsed = v; }

  bool isHeroCard = false;
  int32_t deckRowId = -1;
  bool vipcard = false;
  uint32_t sNum = 0;
  bool bossCard = false;

 private:
  bool fill(const rt::Value& carddata);

  double _uid, _cardOrderId, _cardId, _exp;
  bool _isSelected = false;
  double _level, _groupid, _groupid2, _elementalid, _rarity, _leadership, _power;
  bool _isParsed = false;
  double _cardType = 0;
  double _cardmaxlevel, _awaken;
  rt::Value _cardtypeArr = rt::Value::array();
  rt::Value _dic = nullptr;
  int32_t _skilleffecttype = 0, _skillcond_1 = 0, _skillcond_2 = 0, _skilleffectvalue_1 = 0, _skilleffectvalue_2 = 0;
  int32_t _gskilleffecttype = 0, _gskillcond_1 = 0, _gskillcond_2 = 0, _gskilleffectvalue_1 = 0,
          _gskilleffectvalue_2 = 0;
  rt::Value _originpic = nullptr, _thumbnail = nullptr, _headpic = nullptr;
};
