/*
 * Keeps cached values in a map for lookup and in a vector for the order of use. Adding and hitting
 * both rebuild that order, and eviction takes keys from the front of the vector and erases them
 * from the map, so the two must change together.
 */
#include "assets/CImageCache.h"

#include "kernel/GameSlot.h"

CImageCache* CImageCache::o() {
  return &GameSlot::current().single<CImageCache>([] { return std::shared_ptr<CImageCache>(new CImageCache()); });
}

void CImageCache::addCache(const std::string& key, Value value) {
  _cacheDic[key] = value;
  moveToEnd(key, value);
  // Checked after the move, so re-adding a known key evicts nothing. A 51st key gives n = 1 and
  // drops the record at index 0.
  if (_cacheArray.size() > MAX_CACHE_LENGTH) {
    size_t n = _cacheArray.size() - MAX_CACHE_LENGTH;
    for (size_t i = 0; i < n; ++i) _cacheDic.erase(_cacheArray[i].key);
    _cacheArray.erase(_cacheArray.begin(), _cacheArray.begin() + std::ptrdiff_t(n));
  }
}

CImageCache::Value CImageCache::getCache(const std::string& key) {
  auto it = _cacheDic.find(key);
  // A stored empty value counts as a miss and does not move up in the order.
  if (it == _cacheDic.end() || std::holds_alternative<std::monostate>(it->second)) return {};
  Value value = it->second;
  moveToEnd(key, value);
  return value;
}

// A hit of the other kind returns null but still refreshes the key's place.
std::shared_ptr<fl::BitmapData> CImageCache::getBitmapData(const std::string& key) {
  Value v = getCache(key);
  auto* data = std::get_if<std::shared_ptr<fl::BitmapData>>(&v);
  return data ? *data : nullptr;
}

std::shared_ptr<rt::ByteArray> CImageCache::getBytes(const std::string& key) {
  Value v = getCache(key);
  auto* bytes = std::get_if<std::shared_ptr<rt::ByteArray>>(&v);
  return bytes ? *bytes : nullptr;
}

std::vector<std::string> CImageCache::keys() const {
  std::vector<std::string> out;
  for (const auto& r : _cacheArray) out.push_back(r.key);
  return out;
}

void CImageCache::moveToEnd(const std::string& key, const Value& value) {
  std::vector<Record> next;
  next.reserve(_cacheArray.size() + 1);
  for (auto& r : _cacheArray)
    if (r.key != key) next.push_back(std::move(r));
  next.push_back({key, value});
  _cacheArray = std::move(next);
}
