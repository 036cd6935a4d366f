/*
 * Searches lists of records by attribute, turns an object into a list, sorts, and merges
 * dictionaries. Both sorts rest on compareField, which orders two keys as -1, 0 or 1; the callers
 * go through the fields until one differs and apply DESCENDING themselves. convertObject2Array
 * sorts positions with one set of options for its fields, while sortOn sorts a copied list with
 * options per key. mergeArray clones its first argument and lets merge2to1 write into the copy.
 */
#include "kernel/CToolArray.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>

#include "kernel/CToolClone.h"

namespace {
template <class F>
void eachRecord(const rt::Value& array, F f) {
  for (const auto& item : array.items()) {
    if (item.isNullish()) continue;
    f(item);
  }
}

std::string lower(std::string s) {
  // tolower is undefined for negative values, so each byte goes in as unsigned char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// -1, 0 or 1 for a and b on one field, with the sort options.
int compareField(const rt::Value& a, const rt::Value& b, int options) {
  // NUMERIC is tested first, so CASEINSENSITIVE has no effect beside it.
  if (options & CToolArray::NUMERIC) {
    double x = a.toNumber(), y = b.toNumber();
    // A key that is no number goes after every number and equals another such key, so the order
    // stays a strict weak one.
    const bool nx = std::isnan(x), ny = std::isnan(y);
    if (nx || ny) return nx == ny ? 0 : (nx ? 1 : -1);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  std::string x = a.toString(), y = b.toString();
  if (options & CToolArray::CASEINSENSITIVE) x = lower(x), y = lower(y);
  return x < y ? -1 : (x > y ? 1 : 0);
}
}  // namespace

bool CToolArray::contains(const rt::Value& array, const rt::Value& data) {
  for (const auto& item : array.items())
    if (rt::Value::strictEquals(item, data)) return true;
  return false;
}

rt::Value CToolArray::findSingleByAttr(const rt::Value& array, const std::string& attr,
                                       const rt::Value& value) {
  for (const auto& item : array.items()) {
    // The null test comes first, so no field is read from a null entry; the first match in list
    // order wins.
    if (!item.isNullish() && rt::Value::looseEquals(item[attr], value)) return item;
  }
  return nullptr;
}

rt::Value CToolArray::findMultiByAttr(const rt::Value& array, const std::string& attr,
                                      const rt::Value& value) {
  rt::Value out = rt::Value::array();
  eachRecord(array, [&](const rt::Value& item) {
    if (rt::Value::looseEquals(item[attr], value)) out.push(item);
  });
  return out;
}

rt::Value CToolArray::findNotMultiByAttr(const rt::Value& array, const std::string& attr,
                                         const rt::Value& value) {
  rt::Value out = rt::Value::array();
  eachRecord(array, [&](const rt::Value& item) {
    if (!rt::Value::looseEquals(item[attr], value)) out.push(item);
  });
  return out;
}

rt::Value CToolArray::convertObject2Array(const rt::Value& object, const rt::Value& sortOn, int sortOptions) {
  rt::ValueList values;
  for (const auto& [key, v] : object.entries()) values.push_back(v);
  if (sortOn.isNullish()) return rt::Value::array(std::move(values));
  std::vector<std::string> fields;
  if (sortOn.isArray()) {
    for (const auto& f : sortOn.items()) fields.push_back(f.toString());
  } else {
    fields.push_back(sortOn.toString());
  }
  auto compare = [&](const rt::Value& a, const rt::Value& b) {
    for (const auto& f : fields) {
      int c = compareField(a[f], b[f], sortOptions);
      // Changing the sign turns this field round; a tie goes on to the next field.
      if (c != 0) return (sortOptions & DESCENDING) ? -c : c;
    }
    return 0;
  };
  // Positions are sorted, not the values, so the original order and the indexes both stay at hand:
  // keys 30, 10, 20 under NUMERIC give order 1, 2, 0.
  std::vector<size_t> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return compare(values[a], values[b]) < 0; });
  if (sortOptions & UNIQUESORT) {
    // Equal entries are neighbours after the sort, so comparing each with the one before finds any
    // duplicate.
    for (size_t i = 1; i < order.size(); ++i)
      if (compare(values[order[i - 1]], values[order[i]]) == 0) return rt::Value::array(std::move(values));
  }
  rt::ValueList out;
  for (size_t i : order) out.push_back((sortOptions & RETURNINDEXEDARRAY) ? rt::Value(i) : values[i]);
  return rt::Value::array(std::move(out));
}

rt::Value CToolArray::sortOn(const rt::Value& array, const rt::Value& names, const rt::Value& options) {
  rt::ValueList values;
  if (array.isArray())
    for (const auto& v : array.items()) values.push_back(v);
  std::vector<std::pair<std::string, int>> keys;
  if (names.isArray()) {
    for (size_t i = 0; i < names.size(); ++i) {
      const rt::Value option = options.isArray() ? options[i] : options;
      // An option that is no number counts as 0: ascending, case-sensitive text order.
      keys.emplace_back(names[i].toString(), option.isNumber() ? static_cast<int>(option.toNumber()) : 0);
    }
  } else if (!names.isNullish()) {
    keys.emplace_back(names.toString(), options.isNumber() ? static_cast<int>(options.toNumber()) : 0);
  }
  auto before = [&](const rt::Value& a, const rt::Value& b) {
    for (const auto& [name, option] : keys) {
      const rt::Value x = a.isNullish() ? rt::Value() : a[name];
      const rt::Value y = b.isNullish() ? rt::Value() : b[name];
      int c = compareField(x, y, option);
      // DESCENDING turns the whole key round, so under NUMERIC the keys that are no number then
      // come first.
      if (c != 0) return (option & DESCENDING) ? c > 0 : c < 0;
    }
    // Equal records answer false both ways, as a strict weak order needs, and stable_sort keeps
    // their order.
    return false;
  };
  std::stable_sort(values.begin(), values.end(), before);
  return rt::Value::array(std::move(values));
}

void CToolDic::merge2to1(const rt::Value& dic1, const rt::Value& dic2) {
  if (!dic2.isObject()) return;
  for (const auto& [key, v] : dic2.entries()) dic1.set(key, v);
}

rt::Value CToolDic::mergeArray(const rt::Value& dic1, const rt::Value& dic2) {
  rt::Value copy = CToolClone::clone(dic1);
  // clone gives null for a null or uncopyable dic1; an empty object takes its place so that the
  // keys of dic2 can still be set.
  if (!copy.isObject()) copy = rt::Value::object();
  merge2to1(copy, dic2);
  return copy;
}
