// The record of one card the player owns, built from a server card object, the hero-card object, or
// another record's generateCardData (which is what clone does).
//
// The source's keys are read with the fixed readings of rt/Fields.h. A source that is not an object
// raises a TypeError to the caller. The fill, in this order of paths:
//  - the hero type (card type 101) with a source: every value from the source, the race skill from the
//    first row of a copy of the "group" table whose groupid loosely equals the race (race 0, or no such
//    row: zero race skills, the latter logged);
//  - a source with its own key "awaken": the values it carries (no maximum level, pictures or skills);
//  - otherwise the card table, through a scratch Card (an unknown card id leaves the record not filled).
// "groupid2" is taken only when truthy; "deckRowId" and "cardorderid" only when the source has them as
// own keys. A "cardtypeArr" that is no array is logged and read as an empty list.
//
// Every value is reachable by name through the class's property table too (with the aliases
// cardorderid/cardOrderId, cardid/cardId, cardtype/cardType): the hero editor writes by setter.
// Records log at debug level only.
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
  // rarity, leadership, power, awaken, cardtypeArr (a copy), deckRowId, isHeroCard, vipcard, bossCard, in
  // that order; for the hero type then isHeroCard true, maxlevel, cardmaxlevel, the skills, the race
  // skill and the pictures. Never the selection mark nor sNum.
  rt::Value generateCardData(bool isNeedParsed = false);
  // A new record built from generateCardData().
  std::shared_ptr<UserCardData> clone();

  double uid() const { return _uid; }
  void uid(double v) { _uid = v; }
  double cardOrderId() const { return _cardOrderId; }
  void cardOrderId(double v) { _cardOrderId = v; }
  double cardId() const { return _cardId; }
  void cardId(double v) { _cardId = v; }
  double cardType() const { return _cardType; }
  void cardType(double v) { _cardType = v; }
  double exp() const { return _exp; }
  void exp(double v) { _exp = v; }
  // Runs the fill again (without a source) first while the record is not filled.
  double level();
  void level(double v) { _level = v; }
  double groupid() const { return _groupid; }
  void groupid(double v) { _groupid = v; }
  double groupid2() const { return _groupid2; }
  void groupid2(double v) { _groupid2 = v; }
  double elementalid() const { return _elementalid; }
  void elementalid(double v) { _elementalid = v; }
  double rarity() const { return _rarity; }
  void rarity(double v) { _rarity = v; }
  double leadership() const { return _leadership; }
  void leadership(double v) { _leadership = v; }
  double power() const { return _power; }
  void power(double v) { _power = v; }
  double awaken() const { return _awaken; }
  void awaken(double v) { _awaken = v; }
  double cardmaxlevel() const { return _cardmaxlevel; }
  void cardmaxlevel(double v) { _cardmaxlevel = v; }
  const rt::Value& cardtypeArr() const { return _cardtypeArr; }
  void cardtypeArr(const rt::Value& v) { _cardtypeArr = v; }
  int32_t skilleffecttype() const { return _skilleffecttype; }
  void skilleffecttype(int32_t v) { _skilleffecttype = v; }
  int32_t skillcond_1() const { return _skillcond_1; }
  void skillcond_1(int32_t v) { _skillcond_1 = v; }
  int32_t skillcond_2() const { return _skillcond_2; }
  void skillcond_2(int32_t v) { _skillcond_2 = v; }
  int32_t skilleffectvalue_1() const { return _skilleffectvalue_1; }
  void skilleffectvalue_1(int32_t v) { _skilleffectvalue_1 = v; }
  int32_t skilleffectvalue_2() const { return _skilleffectvalue_2; }
  void skilleffectvalue_2(int32_t v) { _skilleffectvalue_2 = v; }
  int32_t gskilleffecttype() const { return _gskilleffecttype; }
  void gskilleffecttype(int32_t v) { _gskilleffecttype = v; }
  int32_t gskillcond_1() const { return _gskillcond_1; }
  void gskillcond_1(int32_t v) { _gskillcond_1 = v; }
  int32_t gskillcond_2() const { return _gskillcond_2; }
  void gskillcond_2(int32_t v) { _gskillcond_2 = v; }
  int32_t gskilleffectvalue_1() const { return _gskilleffectvalue_1; }
  void gskilleffectvalue_1(int32_t v) { _gskilleffectvalue_1 = v; }
  int32_t gskilleffectvalue_2() const { return _gskilleffectvalue_2; }
  void gskilleffectvalue_2(int32_t v) { _gskilleffectvalue_2 = v; }
  // Texts, or null.
  const rt::Value& originpic() const { return _originpic; }
  void originpic(const rt::Value& v) { _originpic = v; }
  const rt::Value& thumbnail() const { return _thumbnail; }
  void thumbnail(const rt::Value& v) { _thumbnail = v; }
  const rt::Value& headpic() const { return _headpic; }
  void headpic(const rt::Value& v) { _headpic = v; }
  bool isSelected() const { return _isSelected; }
  void isSelected(bool v) { _isSelected = v; }
  bool isParsed() const { return _isParsed; }
  void isParsed(bool v) { _isParsed = v; }
  const rt::Value& dic() const { return _dic; }

  bool isHeroCard = false;
  int32_t deckRowId = -1;
  bool vipcard = false;
  uint32_t sNum = 0;
  bool bossCard = false;

 private:
  bool fill(const rt::Value& carddata);
  void fillHero(const rt::Value& carddata);
  void fillRaceSkill();
  void readCardtypeArr(const rt::Value& carddata);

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

// Turns the "allcards" of a card reply into records. The list is only ever appended to.
class UserCardsParser {
 public:
  // data must be an object (else a TypeError is raised); its "allcards" must be an array (else a
  // TypeError). Each element that is an object becomes a record (elements that are no object are
  // logged and skipped); filled records are appended, others dropped. Answers the list, or null while it
  // is empty.
  rt::Value initWithData(const rt::Value& data, bool isNeedCardTypeArr = false);
  // The first record with that card order id, or null.
  std::shared_ptr<UserCardData> selectUserCardDataByOrderId(double orderId) const;
  const rt::Value& userCardDataArr() const { return _userCardDataArr; }

 private:
  rt::Value _userCardDataArr = rt::Value::array();
  rt::Value _cardtypeDic = rt::Value::object();
};
