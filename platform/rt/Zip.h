// ZIP archives read from bytes in memory and written to bytes, over libzip.
//
// A Zip reads the archive given to loadBytes and announces the outcome on a later turn of the loop:
// "complete" once every member is inflated, "parseError" when the bytes are no ZIP archive or break a
// bound, "ioError" when there were no bytes at all. Members keep the archive's order; their names are
// the archive's bytes taken as UTF-8. Nothing ever touches the disk.
//
// Bounds, checked while inflating (declared sizes are not trusted): at most kMaxMembers members, each
// at most kMaxMemberBytes inflated, kMaxTotalBytes in all. Breaking one fails the whole archive.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "rt/ByteArray.h"
#include "rt/Event.h"

namespace rt {

struct ZipFile {
  std::string filename;
  std::shared_ptr<ByteArray> content;
};

// The bounds of one archive read (the defaults are Zip's).
struct ZipLimits {
  size_t members = size_t(4096);
  size_t memberBytes = size_t(64) << 20;
  size_t totalBytes = size_t(256) << 20;
};

class Zip : public EventDispatcher {
 public:
  static constexpr const char* PARSE_ERROR = "parseError";
  using Limits = ZipLimits;
  static constexpr size_t kMaxMembers = ZipLimits().members;
  static constexpr size_t kMaxMemberBytes = ZipLimits().memberBytes;
  static constexpr size_t kMaxTotalBytes = ZipLimits().totalBytes;

  const ClassInfo& classInfo() const override { return cls(); }
  static const ClassInfo& cls();

  // Reads the archive now, within limits; the outcome event comes on a later turn. Null bytes: "ioError".
  void loadBytes(const std::shared_ptr<ByteArray>& bytes, const Limits& limits = Limits());
  size_t getFileCount() const { return files_.size(); }
  // The member at index, or null.
  const ZipFile* getFileAt(size_t index) const { return index < files_.size() ? &files_[index] : nullptr; }
  // Why the last load failed ("" after a success).
  const std::string& error() const { return error_; }

  // The members of an archive; false (and why) when it is no archive or breaks a bound.
  static bool read(const uint8_t* data, size_t size, std::vector<ZipFile>& out, std::string* why = nullptr,
                   const Limits& limits = Limits());
  // An archive of the members, in order, deflated; "" (and why) when libzip refuses.
  static std::string write(const std::vector<std::pair<std::string, std::string>>& members,
                           std::string* why = nullptr);

 private:
  std::vector<ZipFile> files_;
  std::string error_;
};

}  // namespace rt
