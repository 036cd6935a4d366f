// Text helpers: named and positional placeholders, line trimming, and short number texts.
#pragma once

#include <string>

#include "rt/Value.h"

class CToolString {
 public:
  // Replaces "{0}", "{1}", ... by the values in order.
  static std::string replaceStringByOrder(const std::string& sourceString, const rt::ValueList& values);
  template <class... A>
  static std::string replaceStringByOrder(const std::string& sourceString, const A&... values) {
    return replaceStringByOrder(sourceString, rt::ValueList{rt::Value(values)...});
  }
  // Replaces every "{" + key + "}" by the text of params[key], key after key in the object's order,
  // each over the text as the keys before left it. Inserted texts are not searched again for the
  // same key. A null params leaves the text as it is.
  static std::string replaceStringByKey(const std::string& sourceString, const rt::Value& params = nullptr);
  // The text without white space at the start and end of each line.
  static std::string trim(const std::string& s);
};

class CToolNumberChange {
 public:
  static constexpr int EXP_CHANGE_MIN = 10000000;
  static constexpr int COIN_CHANGE_MIN = 10000000;
  static constexpr int DIAMOND_CHANGE_MIN = 100000;

  // The whole number read from the start of num's text; from changeMin on it is shortened to units of
  // a hundred million ("UNIT_YI", from 1000000000 on) or ten thousand ("UINT_WAN").
  static std::string numberToString(const rt::Value& num, int changeMin = 100000);
};
