/*
 * Holds one owned card, filled from a source object or, where that object lacks the attributes,
 * from the card table. The constructor reads the ids and derives the type; fill then takes one of
 * three ways: hero values from the source, ordinary values from a source that has "awaken", or a
 * Card lookup. generateCardData writes the record out as an object the constructor can read, and
 * clone builds its copy that way. UserCardsParser makes a record of each object in a reply and
 * keeps those that were filled.
 */
#include "data/UserCardData.h"

#include <cmath>
#include <limits>

#include "assets/JsonManager.h"
#include "data/Card.h"
#include "kernel/CToolClone.h"
#include "kernel/CToolLog.h"
#include "rt/Error.h"
#include "rt/Fields.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The type that the constructor derives from card id 1011. Ids 1010 to 1019 all give 101, while
// isHeroCard is set for 1011 alone.
constexpr double kHeroType = 101;
using rt::field::int32;
using rt::field::number;
using rt::field::ownKey;
using rt::field::text;
using rt::field::truth;

void debug(const std::string& line) { CToolLog::o()->debug(rt::Value("UserCardData: " + line)); }

// A property over a getter and a setter of the record, both given as lambdas over UserCardData.
template <class G, class S>
rt::Property prop(G get, S set) {
  // The const_cast is needed because a property is read through a const object, while getters such
  // as level() may fill the record. The downcast holds only for UserCardData objects, so these
  // properties belong in this class's table alone.
  return {[get](const rt::Object& o) { return rt::Value(get(const_cast<UserCardData&>(static_cast<const UserCardData&>(o)))); },
          [set](rt::Object& o, const rt::Value& v) { set(static_cast<UserCardData&>(o), v); }};
}
// Expands to a raw(...) call, to be chained with a leading dot. Here field names a getter and
// setter pair, so reading "level" by name can trigger the fill.
#define KESTROVE_NUM(name, field)                                              \
  raw(name, prop([](UserCardData& c) { return c.field(); },                  \
                 [](UserCardData& c, const rt::Value& v) { c.field(v.toNumber()); }))
#define KESTROVE_INT(name, field)                                              \
  raw(name, prop([](UserCardData& c) { return c.field(); },                  \
                 [](UserCardData& c, const rt::Value& v) { c.field(v.toInt()); }))
// Null and undefined are both stored as null rather than as the text of either.
#define KESTROVE_TEXT(name, field)                                             \
  raw(name, prop([](UserCardData& c) { return c.field(); },                  \
                 [](UserCardData& c, const rt::Value& v) {                     \
                   c.field(v.isNullish() ? rt::Value(nullptr) : rt::Value(v.toString())); }))
// Unlike the macros above, this one reads and writes a data member directly, so field must not be
// an accessor.
#define KESTROVE_FLAG(name, field)                                             \
  raw(name, prop([](UserCardData& c) { return c.field; },                    \
                 [](UserCardData& c, const rt::Value& v) { c.field = v.truthy(); }))
}  // namespace

const rt::ClassInfo& UserCardData::cls() {
  // The ids and the type are registered under two spellings, and both reach the same accessor. A
  // change made through "cardid" is therefore seen through "cardId". The table is built on the
  // first call and shared afterwards.
  static const rt::ClassInfo c =
      rt::ClassInfo("vuxt.game.module.cardGroup.UserCardData", &rt::Object::cls())
          .KESTROVE_NUM("uid", uid)
          .KESTROVE_NUM("cardorderid", cardOrderId)
          .KESTROVE_NUM("cardOrderId", cardOrderId)
          .KESTROVE_NUM("cardid", cardId)
          .KESTROVE_NUM("cardId", cardId)
          .KESTROVE_NUM("cardtype", cardType)
          .KESTROVE_NUM("cardType", cardType)
          .KESTROVE_NUM("exp", exp)
          .KESTROVE_NUM("level", level)
          .KESTROVE_NUM("groupid", groupid)
          .KESTROVE_NUM("groupid2", groupid2)
          .KESTROVE_NUM("elementalid", elementalid)
          .KESTROVE_NUM("rarity", rarity)
          .KESTROVE_NUM("leadership", leadership)
          .KESTROVE_NUM("power", power)
          .KESTROVE_NUM("cardmaxlevel", cardmaxlevel)
          .KESTROVE_NUM("awaken", awaken)
          .KESTROVE_INT("skilleffecttype", skilleffecttype)
          .KESTROVE_INT("skillcond_1", skillcond_1)
          .KESTROVE_INT("skillcond_2", skillcond_2)
          .KESTROVE_INT("skilleffectvalue_1", skilleffectvalue_1)
          .KESTROVE_INT("skilleffectvalue_2", skilleffectvalue_2)
          .KESTROVE_INT("gskilleffecttype", gskilleffecttype)
          .KESTROVE_INT("gskillcond_1", gskillcond_1)
          .KESTROVE_INT("gskillcond_2", gskillcond_2)
          .KESTROVE_INT("gskilleffectvalue_1", gskilleffectvalue_1)
          .KESTROVE_INT("gskilleffectvalue_2", gskilleffectvalue_2)
          .KESTROVE_TEXT("originpic", originpic)
          .KESTROVE_TEXT("thumbnail", thumbnail)
          .KESTROVE_TEXT("headpic", headpic)
          .KESTROVE_FLAG("isHeroCard", isHeroCard)
          .KESTROVE_FLAG("vipcard", vipcard)
          .KESTROVE_FLAG("bossCard", bossCard)
          .raw("cardtypeArr", prop([](UserCardData& c) { return c.cardtypeArr(); },
                                   [](UserCardData& c, const rt::Value& v) { c.cardtypeArr(v); }))
          .raw("isSelected", prop([](UserCardData& c) { return c.isSelected(); },
                                  [](UserCardData& c, const rt::Value& v) { c.isSelected(v.truthy()); }))
          .raw("isParsed", prop([](UserCardData& c) { return c.isParsed(); },
                                [](UserCardData& c, const rt::Value& v) { c.isParsed(v.truthy()); }))
          .raw("deckRowId", prop([](UserCardData& c) { return c.deckRowId; },
                                 [](UserCardData& c, const rt::Value& v) { c.deckRowId = v.toInt(); }))
          .raw("sNum", prop([](UserCardData& c) { return c.sNum; },
                            [](UserCardData& c, const rt::Value& v) { c.sNum = v.toUint(); }));
  return c;
}

// The unnamed flag has no effect. A card that cannot be filled does not raise: the result of fill
// is not looked at here, and initWithData checks isParsed instead. Only a userData that is no
// object raises.
UserCardData::UserCardData(const rt::Value& userData, bool, const rt::Value& dic)
    : _uid(kNaN), _cardOrderId(kNaN), _cardId(kNaN), _exp(kNaN), _level(kNaN), _groupid(kNaN),
      _groupid2(kNaN), _elementalid(kNaN), _rarity(kNaN), _leadership(kNaN), _power(kNaN),
      _cardmaxlevel(kNaN), _awaken(kNaN) {
  if (!userData.isObject()) throw rt::Error("UserCardData: the card is not an object", 1009, "TypeError");
  _uid = number(userData, "uid");
  _cardOrderId = number(userData, "cardorderid");
  _cardId = number(userData, "cardid");
  _exp = number(userData, "exp");
  isHeroCard = _cardId == 1011;
  double type = _cardId / 10;
  // The type is the card id without its last digit: 1011 / 10 is 101.1, cut to 101. A card id that
  // is NaN gives type 0, and so goes the way of an ordinary card.
  _cardType = std::isfinite(type) ? static_cast<double>(rt::toInt32(std::trunc(type))) : 0;
  _dic = dic;
  vipcard = truth(userData, "vipcard");
  bossCard = truth(userData, "bossCard");
  // Must come last, as fill chooses its way by _cardType and looks the card up by _cardId.
  fill(userData);
}

void UserCardData::readCardtypeArr(const rt::Value& carddata) {
  // Both a missing list and a value that is no list end as an empty array, so readers of
  // _cardtypeArr need not test for them. Only the second case is logged.
  if (!ownKey(carddata, "cardtypeArr")) {
    _cardtypeArr = rt::Value::array();
    return;
  }
  rt::Value list = carddata["cardtypeArr"];
  if (!list.isArray()) {
    debug(std::string("card ") + rt::Value(_cardOrderId).toString() + ": cardtypeArr is no list (" +
          list.typeName() + "), read as an empty one");
    _cardtypeArr = rt::Value::array();
    return;
  }
  // Cloned so that the record does not share its list with the source object.
  _cardtypeArr = CToolClone::clone(list);
}

void UserCardData::fillRaceSkill() {
  // Race 0 means no race. Clearing all five values matters when a record is filled again, because
  // the old race's skill would otherwise remain.
  if (_groupid == 0) {
    _gskilleffecttype = _gskillcond_1 = _gskillcond_2 = _gskilleffectvalue_1 = _gskilleffectvalue_2 = 0;
    return;
  }
  if (std::isnan(_groupid)) return;  // no race given: the race skill stays as it was
  rt::Value row;
  rt::Value groups = JsonManager::o()->getJson("group", true);
  if (groups.isArray())
    for (const auto& r : groups.items())
      if (rt::Value::looseEquals(r["groupid"], rt::Value(_groupid))) {
        row = r;
        break;
      }
  if (!row.isObject()) {
    // No row for the race: no race skill rather than the values of another card.
    debug("no \"group\" row for the hero's race " + rt::Value(_groupid).toString() + ": no race skill");
    _gskilleffecttype = _gskillcond_1 = _gskillcond_2 = _gskilleffectvalue_1 = _gskilleffectvalue_2 = 0;
    return;
  }
  _gskilleffecttype = int32(row, "gskilleffecttype");
  _gskillcond_1 = int32(row, "gskillcond_1");
  _gskillcond_2 = int32(row, "gskillcond_2");
  _gskilleffectvalue_1 = int32(row, "gskilleffectvalue_1");
  _gskilleffectvalue_2 = int32(row, "gskilleffectvalue_2");
}

void UserCardData::fillHero(const rt::Value& carddata) {
  _cardmaxlevel = number(carddata, "cardmaxlevel");
  _level = number(carddata, "level");
  _groupid = number(carddata, "groupid");
  _elementalid = number(carddata, "elementalid");
  _rarity = number(carddata, "rarity");
  _leadership = number(carddata, "leadership");
  _power = number(carddata, "power");
  _skilleffecttype = int32(carddata, "skilleffecttype");
  _skillcond_1 = int32(carddata, "skillcond_1");
  _skillcond_2 = int32(carddata, "skillcond_2");
  _skilleffectvalue_1 = int32(carddata, "skilleffectvalue_1");
  _skilleffectvalue_2 = int32(carddata, "skilleffectvalue_2");
  // Needs _groupid, which is set above, to find the row in the "group" table. Any gskill values in
  // the source are not read.
  fillRaceSkill();
  _originpic = text(carddata, "originpic");
  _thumbnail = text(carddata, "thumbnail");
  _headpic = text(carddata, "headpic");
  // A hero's awaken and card type list are fixed here, whatever the source holds for them.
  _awaken = 0;
  _cardtypeArr = rt::Value::array();
}

// Answers whether the record was filled. A carddata that is no object is allowed for ordinary
// cards, whose values then come from the card table; level() relies on this.
bool UserCardData::fill(const rt::Value& carddata) {
  bool hasSource = carddata.isObject();
  if (hasSource) {
    // Taken only when the source has the key, so filling again from a source without it keeps the
    // current value.
    if (ownKey(carddata, "deckRowId")) deckRowId = int32(carddata, "deckRowId");
    if (ownKey(carddata, "cardorderid")) _cardOrderId = number(carddata, "cardorderid");
  }
  // This test must stay ahead of the one for "awaken", because generateCardData writes that key
  // for heroes too. In the other order a cloned hero would be filled as an ordinary card, without
  // its skills and level cap.
  if (_cardType == kHeroType) {
    if (!hasSource) return false;  // a hero record is only ever filled from a source
    fillHero(carddata);
    _isParsed = true;
    return true;
  }
  // The presence of "awaken" marks a source that brings its own attributes, as the objects of
  // generateCardData do. Its values are used as they are and the card table is not consulted. The
  // value itself does not matter for the choice: an awaken of 0 also selects this way.
  if (hasSource && ownKey(carddata, "awaken")) {
    _level = number(carddata, "level");
    _groupid = number(carddata, "groupid");
    // A groupid2 that is missing or 0 leaves the field as it was, which is NaN in a new record.
    // The card table way below follows the same rule.
    if (truth(carddata, "groupid2")) _groupid2 = number(carddata, "groupid2");
    _elementalid = number(carddata, "elementalid");
    _rarity = number(carddata, "rarity");
    _leadership = number(carddata, "leadership");
    _power = number(carddata, "power");
    _awaken = number(carddata, "awaken");
  } else {
    Card scratch;
    // An unknown card id returns before any attribute is written, so isParsed is not set. A
    // deckRowId or order id taken from the source above stays in place.
    if (!scratch.initWithCardid(rt::toInt32(_cardId))) {
      debug("card id " + rt::Value(_cardId).toString() + " is not in the card table: not filled");
      return false;
    }
    _level = scratch.get("level").toNumber();
    _groupid = scratch.get("groupid").toNumber();
    if (scratch.get("groupid2").truthy()) _groupid2 = scratch.get("groupid2").toNumber();
    _elementalid = scratch.get("elementalid").toNumber();
    _rarity = scratch.get("rarity").toNumber();
    _leadership = scratch.leadership();
    _power = scratch.power();
    _awaken = scratch.get("awaken").toNumber();
    _cardmaxlevel = scratch.get("cardmaxlevel").toNumber();
    // Wrapped in an object so that text() reads these three values by the same rules as a hero's
    // source.
    rt::Value row = rt::Value::object({{"originpic", scratch.get("originpic")},
                                       {"thumbnail", scratch.get("thumbnail")},
                                       {"headpic", scratch.get("headpic")}});
    _originpic = text(row, "originpic");
    _thumbnail = text(row, "thumbnail");
    _headpic = text(row, "headpic");
  }
  // Only ordinary cards get this far; a hero has already returned with an empty list.
  if (hasSource)
    readCardtypeArr(carddata);
  else
    _cardtypeArr = rt::Value::array();
  _isParsed = true;
  return true;
}

double UserCardData::level() {
  // An unfilled record tries the card table on each read until that succeeds. A hero cannot be
  // filled this way, as fill answers false without a source, so its level is returned as it
  // stands.
  if (!_isParsed) fill(rt::Value());
  return _level;
}

rt::Value UserCardData::generateCardData(bool) {
  rt::Value o = rt::Value::object();
  o.set("uid", _uid);
  o.set("cardorderid", _cardOrderId);
  o.set("cardid", _cardId);
  o.set("exp", _exp);
  // Calling level() rather than reading _level may fill the record. The attributes written below
  // depend on this: placed above this line, they would be the values from before the fill.
  o.set("level", level());
  o.set("groupid", _groupid);
  o.set("groupid2", _groupid2);
  o.set("elementalid", _elementalid);
  o.set("rarity", _rarity);
  o.set("leadership", _leadership);
  o.set("power", _power);
  // This key also steers fill when the object is read back: with it the values here are used,
  // without it an ordinary card would be looked up in the card table again.
  o.set("awaken", _awaken);
  o.set("cardtypeArr", CToolClone::clone(_cardtypeArr));
  o.set("deckRowId", deckRowId);
  // A default that the hero part below overrides. The answer follows the card type, not the
  // isHeroCard member.
  o.set("isHeroCard", false);
  o.set("vipcard", vipcard);
  o.set("bossCard", bossCard);
  if (_cardType == kHeroType) {
    o.set("isHeroCard", true);
    // The cap is written under two names; fillHero reads it back from "cardmaxlevel".
    o.set("maxlevel", _cardmaxlevel);
    o.set("cardmaxlevel", _cardmaxlevel);
    o.set("skilleffecttype", _skilleffecttype);
    o.set("skilleffectvalue_1", _skilleffectvalue_1);
    o.set("skilleffectvalue_2", _skilleffectvalue_2);
    o.set("skillcond_1", _skillcond_1);
    o.set("skillcond_2", _skillcond_2);
    o.set("gskilleffecttype", _gskilleffecttype);
    o.set("gskillcond_1", _gskillcond_1);
    o.set("gskillcond_2", _gskillcond_2);
    o.set("gskilleffectvalue_1", _gskilleffectvalue_1);
    o.set("gskilleffectvalue_2", _gskilleffectvalue_2);
    o.set("originpic", _originpic);
    o.set("thumbnail", _thumbnail);
    o.set("headpic", _headpic);
  }
  return o;
}

// The copy holds only what generateCardData writes and the constructor reads back. isSelected and
// sNum are not written, so the copy does not take them over, and neither is the dictionary passed
// on. A new field that clones must keep has to be added on both sides.
std::shared_ptr<UserCardData> UserCardData::clone() { return std::make_shared<UserCardData>(generateCardData()); }

// ---- UserCardsParser ----

rt::Value UserCardsParser::initWithData(const rt::Value& data, bool isNeedCardTypeArr) {
  if (!data.isObject()) throw rt::Error("UserCardsParser: the reply is not an object", 1009, "TypeError");
  rt::Value list = data["allcards"];
  if (!list.isArray()) throw rt::Error("UserCardsParser: allcards is not an array", 1009, "TypeError");
  size_t index = 0;
  for (const auto& element : list.items()) {
    if (!element.isObject()) {
      CToolLog::o()->debug(rt::Value("UserCardsParser: allcards[" + std::to_string(index) + "] is no object (" +
                                     element.typeName() + "): skipped"));
    } else {
      auto record = std::make_shared<UserCardData>(element, isNeedCardTypeArr, _cardtypeDic);
      // Records that could not be filled are left out without an error, so the list can be shorter
      // than allcards and positions in the two need not match.
      if (record->isParsed()) _userCardDataArr.push(rt::Value(record));
    }
    // Skipped elements count too, so the log names the place in the reply: for an object, a null
    // and an object it reports allcards[1].
    ++index;
  }
  // Records from earlier calls remain in the list, so null means that no call so far has yielded a
  // card.
  return _userCardDataArr.empty() ? rt::Value(nullptr) : _userCardDataArr;
}

std::shared_ptr<UserCardData> UserCardsParser::selectUserCardDataByOrderId(double orderId) const {
  for (const auto& v : _userCardDataArr.items()) {
    auto card = v.as<UserCardData>();
    // Answers the parser's own record and not a clone, so changes made to it are seen by later
    // lookups. A NaN order id matches nothing.
    if (card && card->cardOrderId() == orderId) return card;
  }
  return nullptr;
}
