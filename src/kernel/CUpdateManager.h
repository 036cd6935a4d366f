// The content update: three manifests ({key: {"md5", "update", "platform"}}) - the bundle's "md5.json",
// storage's "md5.json" (what was downloaded) and the resource server's "md5_new.json" (its last fetched
// copy kept in storage) - the start-up download of changed files, five at a time, and loadFileBytes,
// the one way to read a content file: the storage or bundle copy whose MD5 matches the remote manifest,
// else a download on first use.
//
// Every download is checked: a status other than 2xx, a cut-off body, a body over "download.maxBytes"
// (33554432, 32 MiB, by default), a stall of "update.stallTimeoutMs" (30000 by default) or bytes whose MD5 differs from the remote manifest's are I/O errors, and nothing
// is written then. A file goes to a temporary file renamed over it, and only then is its MD5 recorded and
// the storage manifest saved (atomically), so an interrupted update resumes with what was finished.
// Keys that are not valid content keys (FPathUtils::isValidKey) are refused and logged: never selected,
// read, written or requested.
//
// Main thread only; callbacks come on later turns except where noted.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "rt/ByteArray.h"
#include "rt/Value.h"

class CUpdateManager {
 public:
  using BytesCallback = std::function<void(const std::shared_ptr<rt::ByteArray>& bytes)>;
  using Progress = std::function<void(double ratio)>;
  using Done = std::function<void()>;

  static constexpr const char* fileMd5CheckName = "md5.json";
  static constexpr const char* fileMd5CheckRemoteName = "md5_new.json";
  // The largest manifest read or fetched.
  static constexpr size_t kMaxManifestBytes = 16 * 1024 * 1024;

  static CUpdateManager* o();
  // The version number of the application (setting "app.version", "1.0.0" by default).
  static std::string getApplicationVersionNumber();
  // A version's number: the dot-separated parts, read as decimal whole numbers (anything else 0), each
  // weighted by ten to the power of its place from the right ("2.2.0" gives 220, "2.10.0" gives 300).
  static double getVersionInt(const std::string& version);
  // Whether version v1 is v2 or later, by their numbers.
  static bool compareVersion(const std::string& v1, const std::string& v2);

  // The bundle and storage manifests, read synchronously (missing or unreadable: an empty object).
  void loadAppCheckFile();
  void loadStorageCheckFile();
  // Brings the remote manifest up to date (a fetch when MD5_REMOTE differs from MD5_LOCAL, else the
  // stored copy), then calls finish when given.
  void loadRemoteCheckFile(Done finish = nullptr);
  // Selects the changed files of the start-up update and downloads them; onProgress gets done / total
  // after each file (in completion order), onComplete comes at the end (at once for an empty selection).
  void loadDiffectFiles(Progress onProgress = nullptr, Done onComplete = nullptr);
  // The bytes of the freshest copy of a content file, or null (once). With onlyFromLocal, a file without a
  // current local copy answers null at once instead of being downloaded.
  void loadFileBytes(const std::string& fileName, BytesCallback callback, bool onlyFromLocal = false);
  // Downloads one file into storage; the callback gets its bytes, or null on failure.
  void loadRemoteFile(const std::string& fileName, BytesCallback callback);
  // The local path to read the file from, or "" when neither local copy is current.
  std::string getLocalPath(const std::string& fileName) const;
  // Forgets the storage copy of a file whose content was refused: its entry leaves the storage manifest
  // (saved) and the file is deleted, so that the next read takes the bundle copy or downloads it again.
  void forgetStorageCopy(const std::string& fileName);
  // As forgetStorageCopy, and the remote manifest's MD5 of the file is remembered as refused (in the
  // storage manifest, {"refused": MD5}): while the remote manifest names that MD5 the file is neither
  // selected for the start-up update nor downloaded again (isRefused), at this start and the next.
  void refuseStorageCopy(const std::string& fileName);
  // Whether the remote manifest's copy of the file is one refused before.
  bool isRefused(const std::string& fileName) const;
  // The download address: with "." + MD5 appended when the remote manifest has one for the key.
  std::string getRemotePath(const std::string& fileName) const;
  // The keys the start-up update would download now, in manifest order.
  rt::Value selectDiffectFiles() const;

  const rt::Value& fileMd5CheckApp() const { return _fileMd5CheckApp; }
  const rt::Value& fileMd5CheckStorage() const { return _fileMd5CheckStorage; }
  const rt::Value& fileMd5CheckRemote() const { return _fileMd5CheckRemote; }

 private:
  CUpdateManager() = default;
  void _loadStorageRemoteCheckFile();
  void _saveFileMd5();
  void _remoteManifestArrived(const std::string& bytes);
  static rt::Value readManifest(const std::string& path);
  static rt::Value md5Of(const rt::Value& manifest, const std::string& key);
  static double stallTimeoutMs();
  // The largest content file downloaded: setting "download.maxBytes", 32 MiB when unset or unreadable.
  static size_t downloadMaxBytes();

  rt::Value _fileMd5CheckApp = nullptr;
  rt::Value _fileMd5CheckStorage = nullptr;
  rt::Value _fileMd5CheckRemote = rt::Value::object();
};
