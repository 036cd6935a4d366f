/*
 * Fills placeholders, trims texts and shortens large numbers. The positional form turns its values
 * into an object with the keys "0", "1" and so on and uses the named form. Unit texts come from
 * CToolLanguage, which in turn calls replaceStringByKey.
 */
#include "kernel/CToolString.h"

#include <cmath>

#include "kernel/CToolLanguage.h"
#include "rt/RegExp.h"

std::string CToolString::replaceStringByOrder(const std::string& sourceString, const rt::ValueList& values) {
  rt::Value params = rt::Value::object();
  for (size_t i = 0; i < values.size(); ++i) params.set(std::to_string(i), values[i]);
  return replaceStringByKey(sourceString, params);
}

std::string CToolString::replaceStringByKey(const std::string& sourceString, const rt::Value& params) {
  if (!params.isObject() && !params.isArray()) return sourceString;
  std::string text = sourceString;
  for (const auto& key : params.keys()) {
    std::string placeholder = "{" + key + "}";
    std::string value = params.get(key).toString();
    std::string out;
    // The result grows in a separate string while the search goes on in the old one, so a value
    // that contains its own placeholder cannot loop forever. A later key does see it: "{a}" filled
    // with "{b}" is filled again when b follows.
    size_t from = 0;
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
      out.append(text, from, at - from);
      out += value;
      from = at + placeholder.size();
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
  }
  return text;
}

std::string CToolString::trim(const std::string& s) {
  static const rt::RegExp edges("^\\s+|\\s+$", "gm");
  return edges.replace(s, "");
}

std::string CToolNumberChange::numberToString(const rt::Value& num, int changeMin) {
  double n = rt::parseInt(num.toString());
  if (std::isnan(n)) return "NaN";
  if (n < changeMin) return rt::numberToText(n);
  // With the default changeMin, 1234567890 gives 12 and the larger unit, 123456789 gives 12345 and
  // the smaller one; the remainder is cut off, not rounded.
  if (n >= 1000000000)
    return rt::numberToText(std::floor(n / 100000000)) + CToolLanguage::o()->getLanguageString("UNIT_YI");
  if (n >= 10000)
    return rt::numberToText(std::floor(n / 10000)) + CToolLanguage::o()->getLanguageString("UINT_WAN");
  return rt::numberToText(n);
}
