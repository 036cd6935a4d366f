/*
 * Fills the typed fields of an account from a dynamic object, one key at a time, passing the
 * values of known fields through one of three conversions that other readers can call too. Keys
 * without a field land in a map, where extra finds them.
 */
#include "data/CAccountInfo.h"

#include <cmath>

double CAccountInfo::toNumber(const rt::Value& v) {
  if (v.isArray() || v.isObject() || v.isFunction() || v.isHandle()) return NAN;
  return v.toNumber();
}

// The detour through toNumber turns an array into NaN and then 0; 4294967297 wraps to 1.
uint32_t CAccountInfo::toUint32(const rt::Value& v) { return rt::Value(toNumber(v)).toUint(); }

rt::Value CAccountInfo::toText(const rt::Value& v) {
  // Undefined becomes null too, so callers have one unset value to test for.
  if (v.isNullish()) return nullptr;
  return rt::Value(v.toString());
}

rt::Value CAccountInfo::extra(const std::string& key) const {
  auto it = _extras.find(key);
  return it == _extras.end() ? rt::Value() : it->second;
}

void CAccountInfo::initWithData(const rt::Value& data) {
  if (!data.isObject()) return;
  for (const auto& [key, v] : data.entries()) {
    // If both spellings of actionLeft are present, the entry visited last wins.
    if (key == "uid") _uid = toText(v);
    else if (key == "coin") _coin = toNumber(v);
    else if (key == "diamond") _diamond = toNumber(v);
    else if (key == "level") _level = toNumber(v);
    else if (key == "exp") _exp = toNumber(v);
    else if (key == "battlewin") _battlewin = toNumber(v);
    else if (key == "battletotal") _battletotal = toNumber(v);
    else if (key == "titleid") _titleid = toNumber(v);
    else if (key == "gender") _gender = toNumber(v);
    else if (key == "actionleft" || key == "actionLeft") _actionLeft = toUint32(v);
    else if (key == "nickname") _nickname = toText(v);
    else if (key == "headpic") _headpic = toText(v);
    else if (key == "signature") _signature = toText(v);
    // Keys without a case of their own that name a fixed field fill it with that field's conversion.
    else if (key == "expPool") _expPool = toUint32(v);
    else if (key == "favoritecard") _favoritecard = toUint32(v);
    else _extras[key] = v;
  }
}
