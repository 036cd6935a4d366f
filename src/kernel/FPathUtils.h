// Where a content file lives (the bundle's "asset/" or "assetNotPackage/", storage's "asset/", the
// resource server) and the small file operations of the content update.
//
// A content key is a relative "/" path: no empty, "." or ".." part, no leading "/", and no "\", ":",
// NUL or control character. Keys are checked by their users (isValidKey); the path builders take the
// key as given, and the remote address escapes every byte of it but "/".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "rt/ByteArray.h"

class FPathUtils {
 public:
  // bytes: null when the file could not be read.
  using LoadComplete = std::function<void(const std::shared_ptr<rt::ByteArray>& bytes)>;

  static FPathUtils* o();

  static bool isValidKey(const std::string& key);

  // "app:/asset/" + filename when that file is in the bundle, else "app:/assetNotPackage/" + filename
  // (the second path is not checked).
  std::string getAppPath(const std::string& filename) const;
  // "app-storage:/asset/" + filename.
  std::string getStoragePath(const std::string& filename) const;
  // The public configuration's RESOUNRCE_SERVER + "asset/" + filename (escaped but for "/").
  std::string getRemotePath(const std::string& filename) const;
  // The storage path when that file exists, else the bundle path when that file exists, else "".
  std::string convertResourcePath(const std::string& filename) const;
  // The text after the last "." ("" when there is none).
  static std::string getPathExt(const std::string& path);

  // The whole file into outBuffer; false when it does not exist or cannot be read.
  bool readFileToByteArray(const std::string& filePath, rt::ByteArray& outBuffer) const;
  // False when the file does not exist (nothing is called). Otherwise true at once, and LoadComplete
  // runs once on a later turn: with the bytes, or with null after a read error (logged as
  // "readFileToByteArrayAsyncUrl资源读取失败!{0} " followed by the path).
  bool readFileToByteArrayAsyncUrl(const std::string& filePath, LoadComplete onLoaded) const;
  // Creates or replaces the file (atomically: a temporary file renamed over it); false on an error.
  bool WriteByteArrayToFile(const rt::ByteArray& bytes, const std::string& filePath) const;

 private:
  FPathUtils() = default;
};
