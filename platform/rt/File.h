// Files under the two roots of the application: the bundle ("app:/", the packed content, read-only;
// its folder is the setting "bundle") and application storage ("app-storage:/", the per-user data
// folder; the setting "storage", created on first use). A File may also name an absolute native path.
//
// Paths are '/'-separated and resolved within their root: a path that would climb out of it ("..")
// gives an invalid File, and so does a storage path whose real location (links followed, checked at each
// use) lies outside the storage folder. Reading and writing are synchronous; failures throw an rt::Error named
// "IOError" whose message names the file by its URL and, for a failed system call, the system's reason.
// Only regular files are read (a FIFO or a device is refused, never waited on).
#pragma once

#include <string>
#include <string_view>

#include "rt/ByteArray.h"

namespace rt {

class File {
 public:
  enum class Root { Bundle, Storage, Native };
  static constexpr std::string_view kAppScheme = "app:/";
  static constexpr std::string_view kStorageScheme = "app-storage:/";

  static File applicationDirectory();
  static File applicationStorageDirectory();  // creates the folder when it is missing

  // "app:/a/b", "app-storage:/a", or an absolute native path.
  explicit File(std::string_view url);

  File resolvePath(std::string_view path) const;
  File parent() const;

  bool valid() const { return valid_ && contained(); }
  Root root() const { return root_; }
  std::string url() const;
  std::string nativePath() const;  // empty for an invalid File
  std::string name() const;        // the last part of the path
  bool exists() const;
  bool isDirectory() const;
  bool readOnly() const { return root_ == Root::Bundle; }
  double size() const;  // bytes, 0 when missing

  // The whole file. With a limit, a file longer than maxBytes (or one that grows past it while it is
  // read) is refused with an error that names the limit.
  ByteArray readAll() const;
  ByteArray readAll(size_t maxBytes) const;
  std::string readText() const { return readAll().toString(); }
  // Creates or truncates the file (and its folders). With atomic, the bytes go to a new temporary file
  // beside it (made exclusively, under a unique name, never through a link), which is synced and then
  // renamed over the file, and the folder is synced; a failed write leaves the old file as it was. A file
  // written atomically is readable and writable by its owner only (mode 0600).
  void write(const ByteArray& bytes, bool atomic = false) const;
  void write(std::string_view bytes, bool atomic = false) const;
  // Removes the temporary files that interrupted atomic writes left in this folder and every folder
  // below it (links are not followed); answers how many.
  size_t removeTemporaryFiles() const;
  // Whether a file name is one of those temporary files: "." + the target's name + ".tmp-" + 6 characters.
  static bool isTemporaryName(std::string_view name);
  void deleteFile() const;
  void createDirectory() const;

 private:
  File(Root root, std::string path, bool valid) : root_(root), path_(std::move(path)), valid_(valid) {}
  std::string rootFolder() const;
  // Storage only: whether the real location of the path (links followed) is inside the real storage
  // folder. Always true for the other roots.
  bool contained() const;
  std::string rawNativePath() const;
  void checkWritable() const;

  Root root_ = Root::Native;
  std::string path_;  // normalised, relative to the root ("" for the root itself); absolute for Native
  bool valid_ = true;
};

}  // namespace rt
