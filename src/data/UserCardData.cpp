#include "data/UserCardData.h"

#include <cmath>
#include <limits>

#include "assets/JsonManager.h"
#include "kernel/CToolClone.h"
#include "kernel/CToolLog.h"
#include "rt/Error.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kHeroType = 101;

double num(const rt::Value& o, const char* key) { return o[key].toNumber(); }
int32_t int32(const rt::Value& o, const char* key) { return o[key].toInt(); }
rt::Value text(const rt::Value& o, const char* key) {
  rt::Value v = o[key];
  return v.isNullish() ? rt::Value(nullptr) : rt::Value(v.toString());
}
}  // namespace

const rt::ClassInfo& UserCardData::cls() {
  static const rt::ClassInfo c("vuxt.game.module.cardGroup.UserCardData", &rt::Object::cls());
  return c;
}

UserCardData::UserCardData(const rt::Value& userData, bool, const rt::Value& dic)
    : _uid(kNaN), _cardOrderId(kNaN), _cardId(kNaN), _exp(kNaN), _level(kNaN), _groupid(kNaN),
      _groupid2(kNaN), _elementalid(kNaN), _rarity(kNaN), _leadership(kNaN), _power(kNaN),
      _cardmaxlevel(kNaN), _awaken(kNaN) {
  if (!userData.isObject()) throw rt::Error("UserCardData: the card is not an object", 1009, "TypeError");
  _uid = num(userData, "uid");
  _cardOrderId = num(userData, "cardorderid");
  _cardId = num(userData, "cardid");
  _exp = num(userData, "exp");
  isHeroCard = _cardId == 1011;
  double type = _cardId / 10;
  _cardType = std::isfinite(type) ? static_cast<double>(rt::Value(std::trunc(type)).toInt()) : 0;
  _dic = dic;
  vipcard = userData["vipcard"].truthy();
  bossCard = userData["bossCard"].truthy();
  fill(userData);
}

bool UserCardData::fill(const rt::Value& carddata) {
  bool hasSource = carddata.isObject();
  if (hasSource) {
    if (carddata.has("deckRowId")) deckRowId = int32(carddata, "deckRowId");
    if (carddata.has("cardorderid")) _cardOrderId = num(carddata, "cardorderid");
  }
  if (_cardType == kHeroType) {
    if (!hasSource) return false;
    _cardmaxlevel = num(carddata, "cardmaxlevel");
    _level = num(carddata, "level");
    _groupid = num(carddata, "groupid");
    _elementalid = num(carddata, "elementalid");
    _rarity = num(carddata, "rarity");
    _leadership = num(carddata, "leadership");
    _power = num(carddata, "power");
    _skilleffecttype = int32(carddata, "skilleffecttype");
    _skillcond_1 = int32(carddata, "skillcond_1");
    _skillcond_2 = int32(carddata, "skillcond_2");
    _skilleffectvalue_1 = int32(carddata, "skilleffectvalue_1");
    _skilleffectvalue_2 = int32(carddata, "skilleffectvalue_2");
    if (_groupid == 0) {
      _gskilleffecttype = _gskillcond_1 = _gskillcond_2 = _gskilleffectvalue_1 = _gskilleffectvalue_2 = 0;
    } else if (!std::isnan(_groupid)) {
      rt::Value row;
      rt::Value groups = JsonManager::o()->getJson("group", true);
      if (groups.isArray())
        for (const auto& r : groups.items())
          if (r["groupid"].toNumber() == _groupid) {
            row = r;
            break;
          }
      if (row.isObject()) {
        _gskilleffecttype = int32(row, "gskilleffecttype");
        _gskillcond_1 = int32(row, "gskillcond_1");
        _gskillcond_2 = int32(row, "gskillcond_2");
        _gskilleffectvalue_1 = int32(row, "gskilleffectvalue_1");
        _gskilleffectvalue_2 = int32(row, "gskilleffectvalue_2");
      } else {
        // No row for the race: no race skill rather than the values of another card.
        CToolLog::o()->warn("UserCardData: no \"group\" row for the hero's race " + rt::Value(_groupid).toString());
        _gskilleffecttype = _gskillcond_1 = _gskillcond_2 = _gskilleffectvalue_1 = _gskilleffectvalue_2 = 0;
      }
    }
    _originpic = text(carddata, "originpic");
    _thumbnail = text(carddata, "thumbnail");
    _headpic = text(carddata, "headpic");
    _awaken = 0;
    _cardtypeArr = rt::Value::array();
    _isParsed = true;
    return true;
  }
  if (!hasSource || !carddata.has("awaken")) return false;  // completed from the card table later
  _level = num(carddata, "level");
  _groupid = num(carddata, "groupid");
  if (carddata["groupid2"].truthy()) _groupid2 = num(carddata, "groupid2");
  _elementalid = num(carddata, "elementalid");
  _rarity = num(carddata, "rarity");
  _leadership = num(carddata, "leadership");
  _power = num(carddata, "power");
  _awaken = num(carddata, "awaken");
  if (carddata.has("cardtypeArr")) {
    rt::Value list = carddata["cardtypeArr"];
    if (!list.isArray()) throw rt::Error("UserCardData: cardtypeArr is not an array", 1034, "TypeError");
    _cardtypeArr = CToolClone::clone(list);
  } else {
    _cardtypeArr = rt::Value::array();
  }
  _isParsed = true;
  return true;
}

double UserCardData::level() {
  if (!_isParsed) fill(rt::Value());
  return _level;
}

rt::Value UserCardData::generateCardData(bool) {
  rt::Value o = rt::Value::object();
  o.set("uid", _uid);
  o.set("cardorderid", _cardOrderId);
  o.set("cardid", _cardId);
  o.set("exp", _exp);
  o.set("level", level());
  o.set("groupid", _groupid);
  o.set("groupid2", _groupid2);
  o.set("elementalid", _elementalid);
  o.set("rarity", _rarity);
  o.set("leadership", _leadership);
  o.set("power", _power);
  o.set("awaken", _awaken);
  o.set("cardtypeArr", CToolClone::clone(_cardtypeArr));
  o.set("deckRowId", deckRowId);
  o.set("isHeroCard", false);
  o.set("vipcard", vipcard);
  o.set("bossCard", bossCard);
  if (_cardType == kHeroType) {
    o.set("isHeroCard", true);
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

std::shared_ptr<UserCardData> UserCardData::clone() { return std::make_shared<UserCardData>(generateCardData()); }
