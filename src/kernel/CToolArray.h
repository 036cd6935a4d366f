// Searches in lists of records by an attribute (loose equality: 5 equals "5", null a missing one).
// Null entries of a list are skipped.
#pragma once

#include <string>

#include "rt/Value.h"

class CToolArray {
 public:
  // Sort options of convertObject2Array (combinable).
  static constexpr int CASEINSENSITIVE = 1;
  static constexpr int DESCENDING = 2;
  static constexpr int UNIQUESORT = 4;
  static constexpr int RETURNINDEXEDARRAY = 8;
  static constexpr int NUMERIC = 16;

  // True when an element is strictly equal to data (same value and type, or the same object).
  static bool contains(const rt::Value& array, const rt::Value& data);
  static rt::Value findSingleByAttr(const rt::Value& array, const std::string& attr, const rt::Value& value);
  static rt::Value findMultiByAttr(const rt::Value& array, const std::string& attr, const rt::Value& value);
  static rt::Value findNotMultiByAttr(const rt::Value& array, const std::string& attr,
                                      const rt::Value& value);
  // The values of the object's properties in order; sorted on a field (or a list of fields) when
  // sortOn is set. With UNIQUESORT and two equal entries the list stays unsorted; with
  // RETURNINDEXEDARRAY the sorted positions are answered instead.
  static rt::Value convertObject2Array(const rt::Value& object, const rt::Value& sortOn = nullptr,
                                       int sortOptions = 0);
  // A new array of the elements sorted (stably) on several fields, each with its own options (an
  // array beside names; a single number serves every field): NUMERIC compares as numbers (a key that
  // is no number after every number), else as text ("10" before "9"); DESCENDING reverses that key.
  static rt::Value sortOn(const rt::Value& array, const rt::Value& names, const rt::Value& options = nullptr);
};

class CToolDic {
 public:
  // Copies every key of dic2 onto dic1 (shallow); a null dic2 copies nothing.
  static void merge2to1(const rt::Value& dic1, const rt::Value& dic2);
  // A deep copy of dic1 with dic2 merged in; dic1 is left as it was.
  static rt::Value mergeArray(const rt::Value& dic1, const rt::Value& dic2);
};
