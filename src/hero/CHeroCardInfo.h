// The player's hero card as the server sends it ("heroCard" of the hero-card replies): fifteen typed
// fields (Numbers, not-a-number until set; the skill tree an array) and every other key of the server
// object kept by name in the order it arrived. convertToCard builds the hero's battle card from it (not
// from the card table): art names from the portrait number, the race row of "group" over it, and the
// record's own skill-tree array, so that a node level changed through the card is the record's too.
#pragma once

#include <memory>

#include "rt/DynamicObject.h"

class Card;

class CHeroCardInfo : public rt::DynamicObject {
 public:
  static constexpr int HERO_CARD_ID = 1011;
  static constexpr int HERO_CARD_TYPE = 101;
  // Keys of the race skill, cleared on the battle card of a hero without a race.
  static constexpr const char* RACE_SKILL_KEYS[] = {"gskillcond_1", "gskillcond_2", "gskilleffecttype",
                                                     "gskilleffectvalue_1", "gskilleffectvalue_2"};
  // Keys of the chosen skill that the record keeps as extra values and the battle card copies.
  static constexpr const char* SKILL_KEYS[] = {"skillcond_1", "skillcond_2", "skilleffecttype",
                                               "skilleffectvalue_1", "skilleffectvalue_2"};

  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // Walks every key of the server object once; absent keys leave their fields as they are. A value that
  // is not an object fills nothing (logged).
  void initWithData(const rt::Value& data);
  std::shared_ptr<Card> convertToCard() const;
  // The battle card of a fresh hero for that player level (level and rarity min(5, level / 10)).
  static std::shared_ptr<Card> makeInitCardData(int playerLv);

  double uid() const { return _uid; }
  void uid(double v) { _uid = v; }
  double level() const { return _level; }
  void level(double v) { _level = v; }
  double maxLevel() const { return _maxLevel; }
  void maxLevel(double v) { _maxLevel = v; }
  double leadership() const { return _leadership; }
  void leadership(double v) { _leadership = v; }
  double maxleadership() const { return _maxleadership; }
  void maxleadership(double v) { _maxleadership = v; }
  double power() const { return _power; }
  void power(double v) { _power = v; }
  double maxpower() const { return _maxpower; }
  void maxpower(double v) { _maxpower = v; }
  double photo() const { return _photo; }
  void photo(double v) { _photo = v; }
  double rarity() const { return _rarity; }
  void rarity(double v) { _rarity = v; }
  double groupid() const { return _groupid; }
  void groupid(double v) { _groupid = v; }
  double elementalid() const { return _elementalid; }
  void elementalid(double v) { _elementalid = v; }
  const rt::Value& skillTree() const { return _skillTree; }
  void skillTree(const rt::Value& v) { _skillTree = v; }
  double skilltype() const { return _skilltype; }
  void skilltype(double v) { _skilltype = v; }
  double skillvalue1() const { return _skillvalue1; }
  void skillvalue1(double v) { _skillvalue1 = v; }
  double skillvalue2() const { return _skillvalue2; }
  void skillvalue2(double v) { _skillvalue2 = v; }

 private:
  static constexpr double kNaN = __builtin_nan("");
  double _uid = kNaN, _level = kNaN, _maxLevel = kNaN, _leadership = kNaN, _maxleadership = kNaN;
  double _power = kNaN, _maxpower = kNaN, _photo = kNaN, _rarity = kNaN, _groupid = kNaN;
  double _elementalid = kNaN, _skilltype = kNaN, _skillvalue1 = kNaN, _skillvalue2 = kNaN;
  rt::Value _skillTree;
};
