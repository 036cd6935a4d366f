// The typed copy of one player's account object (the record "CDataUserInfo" keeps, or one entry of a
// profile reply's accountInfo). Fifteen fixed fields with fixed conversions; every other key is kept by
// its own name with its value unchanged. initWithData applies what an object carries and leaves the rest,
// so a partial object is a partial update.
//
// Conversions: number: a number as is, text parsed (empty 0, unparsable NaN), booleans 1/0, null 0,
// arrays and objects NaN; unsigned: the number truncated and taken modulo 2^32 (NaN and infinities 0);
// text: text as is, a number in its shortest decimal form, booleans "true"/"false", null stays null.
// A key spelled as a fixed field ("expPool", "favoritecard", "actionLeft") fills that field through the
// generic path; a key that differs only in letter case is just an extra.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "rt/Value.h"

class CAccountInfo {
 public:
  CAccountInfo() = default;

  void initWithData(const rt::Value& data);

  // Texts are null (unset) or a text.
  const rt::Value& uid() const { return _uid; }
  void uid(const rt::Value& v) { _uid = v; }
  double coin() const { return _coin; }
  void coin(double v) { _coin = v; }
  double diamond() const { return _diamond; }
  void diamond(double v) { _diamond = v; }
  double level() const { return _level; }
  void level(double v) { _level = v; }
  double exp() const { return _exp; }
  void exp(double v) { _exp = v; }
  double battlewin() const { return _battlewin; }
  void battlewin(double v) { _battlewin = v; }
  double battletotal() const { return _battletotal; }
  void battletotal(double v) { _battletotal = v; }
  double titleid() const { return _titleid; }
  void titleid(double v) { _titleid = v; }
  uint32_t actionLeft() const { return _actionLeft; }
  void actionLeft(uint32_t v) { _actionLeft = v; }
  uint32_t expPool() const { return _expPool; }
  void expPool(uint32_t v) { _expPool = v; }
  const rt::Value& nickname() const { return _nickname; }
  void nickname(const rt::Value& v) { _nickname = v; }
  double gender() const { return _gender; }
  void gender(double v) { _gender = v; }
  const rt::Value& headpic() const { return _headpic; }
  void headpic(const rt::Value& v) { _headpic = v; }
  const rt::Value& signature() const { return _signature; }
  void signature(const rt::Value& v) { _signature = v; }
  uint32_t favoritecard() const { return _favoritecard; }
  void favoritecard(uint32_t v) { _favoritecard = v; }

  // An extra property by name: undefined when never filled.
  rt::Value extra(const std::string& key) const;
  void extra(const std::string& key, const rt::Value& v) { _extras[key] = v; }
  size_t extraCount() const { return _extras.size(); }

  // The readings, for other record readers.
  static double toNumber(const rt::Value& v);
  static uint32_t toUint32(const rt::Value& v);
  static rt::Value toText(const rt::Value& v);

 private:
  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  rt::Value _uid = nullptr;
  double _coin = kNaN, _diamond = kNaN, _level = kNaN, _exp = kNaN;
  double _battlewin = kNaN, _battletotal = kNaN, _titleid = kNaN;
  uint32_t _actionLeft = 0, _expPool = 0;
  rt::Value _nickname = nullptr;
  double _gender = kNaN;
  rt::Value _headpic = nullptr, _signature = nullptr;
  uint32_t _favoritecard = 0;
  std::map<std::string, rt::Value> _extras;
};
