// A bounded buffer of the newest items: once more than maxSize have come, it is cut back to the newest
// fixSize in one go.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

template <class T>
class CFixArray {
 public:
  explicit CFixArray(int fixSize = 5, int maxSize = 1000) : _fixLen(std::max(fixSize, 0)), _maxLen(maxSize) {}

  void push(const T& item) {
    _array.push_back(item);
    ++_nowLength;
    if (_nowLength > _maxLen && _nowLength > _fixLen) {
      _array.erase(_array.begin(), _array.end() - _fixLen);
      _nowLength = _fixLen;
    }
  }
  int length() const { return _nowLength; }
  // The item min(index, length - 1) from the oldest; none when empty.
  std::optional<T> getAt(int index) const {
    if (_nowLength == 0) return std::nullopt;
    return _array[std::clamp(index, 0, _nowLength - 1)];
  }
  // The item min(index, length - 1) back from the newest (0: the newest); none when empty.
  std::optional<T> getAtTail(int index) const {
    if (_nowLength == 0) return std::nullopt;
    return _array[_nowLength - 1 - std::clamp(index, 0, _nowLength - 1)];
  }

 private:
  int _fixLen;
  int _maxLen;
  std::vector<T> _array;
  int _nowLength = 0;
};
