// The shared cache of pictures (bitmap data) and ATF texture bytes by resource path: at most
// MAX_CACHE_LENGTH entries, the least recently used first out.
//
// After every call: each key occurs once in the use order, the use order holds at most 50 records, and
// each of its keys is in the table. addCache and a hit of getCache make the key the most recently used.
// Evicted values are not disposed: a view still showing one keeps it. Lives for the whole run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/ByteArray.h"

class CImageCache {
 public:
  // Nothing (not cached), a picture's bitmap data or an ATF file's bytes.
  using Value = std::variant<std::monostate, std::shared_ptr<fl::BitmapData>, std::shared_ptr<rt::ByteArray>>;
  static constexpr size_t MAX_CACHE_LENGTH = 50;

  static CImageCache* o();

  void addCache(const std::string& key, Value value);
  Value getCache(const std::string& key);

  // The typed looks of getCache (a hit of the other kind, or a miss, answers null).
  std::shared_ptr<fl::BitmapData> getBitmapData(const std::string& key);
  std::shared_ptr<rt::ByteArray> getBytes(const std::string& key);

  // The keys in use order, least recently used first.
  std::vector<std::string> keys() const;

 private:
  CImageCache() = default;
  struct Record {
    std::string key;
    Value value;
  };
  void moveToEnd(const std::string& key, const Value& value);

  std::map<std::string, Value> _cacheDic;
  std::vector<Record> _cacheArray;
};
