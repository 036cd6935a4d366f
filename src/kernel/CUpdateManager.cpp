/*
 * Keeps downloaded content in step with the server by comparing the MD5s of three manifests: the
 * application's, the storage's and the remote one. The local manifests are loaded first, then the
 * remote one; loadDiffectFiles then selects and fetches what differs, and getLocalPath and
 * loadFileBytes use the same manifests to find the current copy of a file. The storage manifest is
 * the shared record of what was written and what was refused, and it is saved after each change.
 * Download callbacks hold a plain pointer to the manager, so it must outlive its requests.
 */
#include "kernel/CUpdateManager.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/CEngine.h"
#include "kernel/CPublicConfig.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "kernel/GameSlot.h"
#include "kernel/ManufacturerUtils.h"
#include "rt/Error.h"
#include "rt/File.h"
#include "rt/Http.h"
#include "rt/Json.h"
#include "rt/Md5.h"
#include "rt/System.h"

namespace {
// A flag counts as set when present and not false, 0, null or "".
bool flagSet(const rt::Value& v) { return v.truthy(); }

// A manifest text, or null when it is absent.
rt::Value textOrNull(const rt::Value& v) { return v.isNullish() ? rt::Value(nullptr) : rt::Value(v.toString()); }

std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 may be, hence the cast.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ok2xx(int status) { return status >= 200 && status < 300; }

// Loads url as bytes; exactly one of the two functions runs, on a later turn. maxBytes 0: the runtime's
// limit alone.
void fetch(const std::string& url, double stallMs, std::function<void(const std::string&)> onBytes,
           std::function<void(const std::string& why)> onError, size_t maxBytes = 0) {
  auto loader = std::make_shared<rt::URLLoader>();
  loader->dataFormat = rt::URLLoaderDataFormat::BINARY;
  loader->stallTimeoutMs = stallMs;
  loader->maxBytes = maxBytes;
  // The listener lives in the loader, so it holds a raw pointer; a shared one would make the
  // loader own itself and never be freed.
  rt::URLLoader* raw = loader.get();
  loader->addEventListener(rt::Event::COMPLETE, [raw, onBytes, onError](rt::Event&) {
    // A completed request may still carry an error page, so a status outside 200 to 299 goes to
    // onError and its body is never taken for content.
    if (!ok2xx(raw->status())) {
      onError("HTTP status " + std::to_string(raw->status()));
      return;
    }
    onBytes(raw->data());
  });
  loader->addEventListener(rt::ErrorEvent::IO_ERROR, [onError](rt::Event& e) {
    onError(static_cast<rt::ErrorEvent&>(e).text + " (" + e.data.toString() + ")");
  });
  loader->load(rt::URLRequest(url));
}
}  // namespace

CUpdateManager* CUpdateManager::o() {
  return &GameSlot::current().single<CUpdateManager>(
      [] { return std::shared_ptr<CUpdateManager>(new CUpdateManager()); });
}

std::string CUpdateManager::getApplicationVersionNumber() {
  return rt::Settings::o().get("app.version", "1.0.0");
}

// The parts are weighted from the right by 1, 10, 100 and so on: "1.2.3" gives 3 + 20 + 100 = 123.
// A part that is not a number adds nothing but keeps its place, so "1.x.3" gives 103.
double CUpdateManager::getVersionInt(const std::string& version) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t dot; (dot = version.find('.', start)) != std::string::npos; start = dot + 1)
    parts.push_back(version.substr(start, dot - start));
  parts.push_back(version.substr(start));
  double total = 0, weight = 1;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it, weight *= 10) {
    double part = rt::parseInt(*it, 10);
    if (std::isfinite(part)) total += part * weight;
  }
  return total;
}

// True for equal versions too: "1.2.0" against "1.1.9" compares 120 with 119.
bool CUpdateManager::compareVersion(const std::string& v1, const std::string& v2) {
  return getVersionInt(v1) >= getVersionInt(v2);
}

size_t CUpdateManager::downloadMaxBytes() {
  constexpr size_t kDefault = size_t{32} << 20;
  std::string text = rt::Settings::o().get("download.maxBytes");
  // strtoull would accept leading spaces and a sign and turn "-1" into a huge number, so the first
  // character must be a digit.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return kDefault;
  char* end = nullptr;
  unsigned long long n = std::strtoull(text.c_str(), &end, 10);
  // Trailing text such as "10MB" gives the default. So does 0, because fetch reads a maxBytes of 0
  // as no limit of its own.
  if (*end != '\0' || n == 0 || n > SIZE_MAX) return kDefault;
  return static_cast<size_t>(n);
}

double CUpdateManager::stallTimeoutMs() {
  constexpr double kDefault = 30000;
  std::string text = rt::Settings::o().get("update.stallTimeoutMs");
  if (text.empty()) return kDefault;
  char* end = nullptr;
  double ms = std::strtod(text.c_str(), &end);
  // Written as !(ms > 0) so that "nan", which strtod accepts, is refused as well; "ms <= 0" would
  // let it through.
  if (*end != '\0' || !(ms > 0) || ms > 86400000) return kDefault;
  return ms;
}

// ---- manifests -------------------------------------------------------------------------------------------

rt::Value CUpdateManager::readManifest(const std::string& path) {
  // Each failure handled here ends as an empty object, which later comparisons read as nothing
  // recorded. A file that does not exist is normal and gives no warning.
  rt::File file(path);
  if (!file.exists()) return rt::Value::object();
  try {
    rt::Value v = rt::JSON::parse(file.readAll(kMaxManifestBytes).toString());
    if (v.isObject()) return v;
    CToolLog::o()->warn("CUpdateManager: the manifest " + path + " is not an object");
  } catch (const rt::Error& e) {
    CToolLog::o()->warn("CUpdateManager: cannot read the manifest " + path + ": " + e.message());
  } catch (const rt::JsonError& e) {
    CToolLog::o()->warn("CUpdateManager: the manifest " + path + " does not parse: " + e.what());
  }
  return rt::Value::object();
}

// Null stands for a missing manifest, entry or MD5 alike. An entry that holds just "refused" also
// gives null, so a refused file is not taken for a stored one.
rt::Value CUpdateManager::md5Of(const rt::Value& manifest, const std::string& key) {
  if (!manifest.isObject()) return nullptr;
  rt::Value entry = manifest.get(key);
  if (!entry.isObject()) return nullptr;
  return textOrNull(entry.get("md5"));
}

void CUpdateManager::loadAppCheckFile() {
  _fileMd5CheckApp = readManifest(FPathUtils::o()->getAppPath(fileMd5CheckName));
}

void CUpdateManager::loadStorageCheckFile() {
  _fileMd5CheckStorage = readManifest(FPathUtils::o()->getStoragePath(fileMd5CheckName));
}

void CUpdateManager::_loadStorageRemoteCheckFile() {
  _fileMd5CheckRemote = readManifest(FPathUtils::o()->getStoragePath(fileMd5CheckRemoteName));
}

void CUpdateManager::_saveFileMd5() {
  // Before the storage manifest is loaded there is nothing to save; writing then would replace the
  // records on disk.
  if (!_fileMd5CheckStorage.isObject()) return;
  std::string path = FPathUtils::o()->getStoragePath(fileMd5CheckName);
  FPathUtils::o()->WriteByteArrayToFile(rt::ByteArray::fromString(rt::JSON::stringify(_fileMd5CheckStorage)),
                                        path);
}

// ---- the remote manifest ---------------------------------------------------------------------------------

void CUpdateManager::loadRemoteCheckFile(Done finish) {
  auto* config = CPublicConfig::o();
  rt::Value remote = textOrNull(config->MD5_REMOTE());
  rt::Value local = textOrNull(config->MD5_LOCAL());
  // Equal values mean the stored manifest is already the announced one; two absent values count as
  // equal. On this path finish runs before the function returns, otherwise on a later turn.
  if (remote == local) {
    _loadStorageRemoteCheckFile();
    if (finish) finish();
    return;
  }
  // The version is part of the file name, so each manifest version has its own address; an absent
  // one is written as "null".
  std::string version = rt::URLVariables::escape(remote.isNull() ? "null" : remote.asString());
  std::string url = FPathUtils::o()->getRemotePath(std::string(fileMd5CheckRemoteName)) + "." + version + ".txt";
  fetch(
      url, stallTimeoutMs(),
      [this, finish](const std::string& bytes) {
        _remoteManifestArrived(bytes);
        if (finish) finish();
      },
      [this, finish, url](const std::string& why) {
        CToolLog::o()->error("CUpdateManager.loadRemoteCheckFile: " + url + " failed: " + why);
        // A failed request falls back to the stored manifest and still calls finish, so a start
        // without network goes on.
        _loadStorageRemoteCheckFile();
        if (finish) finish();
      });
}

void CUpdateManager::_remoteManifestArrived(const std::string& bytes) {
  rt::Value manifest;
  std::string why;
  // The size is tested before parsing, with the limit readManifest uses, so an accepted manifest
  // can be read back on the next start.
  if (bytes.size() > kMaxManifestBytes) {
    why = "larger than " + std::to_string(kMaxManifestBytes) + " bytes";
  } else if (!rt::JSON::tryParse(bytes, manifest, &why)) {
    why = "does not parse: " + why;
  } else if (!manifest.isObject()) {
    why = "is not an object";
  }
  // An empty text means all three checks passed. tryParse puts its reason in the same variable.
  if (!why.empty()) {
    // As an I/O error: the stored copy serves, and MD5_LOCAL stays so that the next start asks again.
    CToolLog::o()->error("CUpdateManager.loadRemoteCheckFile: the remote manifest " + why);
    _loadStorageRemoteCheckFile();
    return;
  }
  _fileMd5CheckRemote = manifest;
  if (!FPathUtils::o()->WriteByteArrayToFile(rt::ByteArray::fromString(bytes),
                                             FPathUtils::o()->getStoragePath(fileMd5CheckRemoteName))) {
    // Used for this run; without its stored copy the next start fetches it again.
    CToolLog::o()->error("CUpdateManager.loadRemoteCheckFile: the remote manifest could not be stored");
    return;
  }
  auto* config = CPublicConfig::o();
  // MD5_LOCAL moves on after the copy is stored, not before: once both values are equal,
  // loadRemoteCheckFile reads the stored copy without asking the server.
  config->set("MD5_LOCAL", config->MD5_REMOTE());
  CEngine::setData("CDataPublicConfig", config->record());
}

// ---- selection and downloads -----------------------------------------------------------------------------

rt::Value CUpdateManager::selectDiffectFiles() const {
  rt::Value selected = rt::Value::array();
  if (!_fileMd5CheckRemote.isObject()) return selected;
  std::string platform = ManufacturerUtils::getManufacturerType();
  for (const auto& key : _fileMd5CheckRemote.keys()) {
    rt::Value entry = _fileMd5CheckRemote.get(key);
    if (!entry.isObject()) continue;
    // An entry needs its update flag, except keys containing "alljson.zip", which are considered
    // without it.
    if (!flagSet(entry.get("update")) && key.find("alljson.zip") == std::string::npos) continue;
    if (key.starts_with("media/json")) continue;
    rt::Value p = entry.get("platform");
    // An entry without a platform applies everywhere; otherwise the text must equal the
    // manufacturer type exactly.
    if (!p.isNullish() && p.toString() != platform) continue;
    // Keys from the remote manifest become storage paths, so an invalid one is dropped here. It is
    // logged as JSON text, which escapes control characters and keeps the log entry on one line.
    if (!FPathUtils::isValidKey(key)) {
      CToolLog::o()->error("CUpdateManager: refused the content key " + rt::JSON::stringify(rt::Value(key)));
      continue;
    }
    rt::Value remote = textOrNull(entry.get("md5"));
    // A file is fetched when neither local manifest has the remote MD5: remote "b2" with
    // application "a1" and storage "b2" is skipped, with storage "a1" it is selected. An entry
    // without an MD5 equals a missing local entry, null with null, and is skipped too.
    if (remote != md5Of(_fileMd5CheckApp, key) && remote != md5Of(_fileMd5CheckStorage, key) && !isRefused(key))
      selected.push(key);
  }
  return selected;
}

void CUpdateManager::loadDiffectFiles(Progress onProgress, Done onComplete) {
  rt::Value selected = selectDiffectFiles();
  size_t total = selected.size();
  if (total == 0) {
    if (onComplete) onComplete();
    return;
  }
  // The counter is shared because the callbacks run after this function has returned.
  auto done = std::make_shared<size_t>(0);
  CToolAsync::eachLimit(
      selected, 5,
      [this, done, total, onProgress](const rt::Value& key, CToolAsync::Done next) {
        loadRemoteFile(key.toString(), [done, total, onProgress, next](const std::shared_ptr<rt::ByteArray>&) {
          // Failed files count as done too, so progress still ends at 1: the third of four answers
          // gives 0.75. next gets no arguments in either case, so a failure is not passed on to
          // eachLimit.
          ++*done;
          if (onProgress) onProgress(static_cast<double>(*done) / static_cast<double>(total));
          next({});
        });
      },
      [onComplete](const CToolAsync::Args&) {
        if (onComplete) onComplete();
      });
}

std::string CUpdateManager::getRemotePath(const std::string& fileName) const {
  // The MD5 becomes a suffix of the address, "a.png" with "1f" giving "a.png.1f", so a changed
  // file has a new address. Without an MD5 the plain name is used.
  rt::Value md5 = md5Of(_fileMd5CheckRemote, fileName);
  if (md5.isString() && !md5.asString().empty())
    return FPathUtils::o()->getRemotePath(fileName + "." + md5.asString());
  return FPathUtils::o()->getRemotePath(fileName);
}

void CUpdateManager::loadRemoteFile(const std::string& fileName, BytesCallback callback) {
  if (!FPathUtils::isValidKey(fileName)) {
    CToolLog::o()->error("CUpdateManager.loadRemoteFile: refused the content key " +
                         rt::JSON::stringify(rt::Value(fileName)));
    if (callback) callback(nullptr);
    return;
  }
  std::string url = getRemotePath(fileName);
  rt::Value md5 = md5Of(_fileMd5CheckRemote, fileName);
  // The MD5 is copied when the request starts, so a manifest replaced during the download does not
  // change what these bytes are compared with.
  std::string expected = md5.isString() ? md5.asString() : std::string();
  fetch(
      url, stallTimeoutMs(),
      [this, fileName, url, expected, callback](const std::string& bytes) {
        // Without an MD5 in the manifest there is nothing to compare; the file is then written but
        // not recorded.
        if (!expected.empty()) {
          std::string actual = rt::md5Hex(bytes);
          if (actual != lower(expected)) {
            CToolLog::o()->error("CUpdateManager.loadRemoteFile: " + url + " failed: MD5 " + actual +
                                 " where the manifest gives " + expected);
            if (callback) callback(nullptr);
            return;
          }
        }
        auto data = std::make_shared<rt::ByteArray>(rt::ByteArray::fromString(bytes));
        std::string path = FPathUtils::o()->getStoragePath(fileName);
        if (FPathUtils::o()->WriteByteArrayToFile(*data, path)) {
          CToolLog::o()->debug("writen " + path);
          // The record follows the successful write. A run that ends between the two leaves an
          // unrecorded file, which is fetched again, rather than a record of bytes that never
          // arrived.
          if (!expected.empty()) {
            // Loading the manifest first keeps the earlier records; otherwise the save below would
            // leave this one entry alone.
            if (!_fileMd5CheckStorage.isObject()) loadStorageCheckFile();
            // The MD5 is recorded in the manifest's own spelling, not lowered, because
            // getLocalPath and selectDiffectFiles compare it exactly with the remote text. The new
            // entry also replaces a "refused" one.
            _fileMd5CheckStorage.set(fileName, rt::Value::object({{"md5", expected}}));
            _saveFileMd5();
          }
        } else {
          CToolLog::o()->error("CUpdateManager.loadRemoteFile: " + path + " was not written; not recorded");
        }
        // A failed write still hands over the bytes, so this run can use them; null means a
        // refused key, a failed request or a wrong MD5.
        if (callback) callback(data);
      },
      [url, callback](const std::string& why) {
        CToolLog::o()->error("CUpdateManager.loadRemoteFile: " + url + " failed: " + why);
        if (callback) callback(nullptr);
      },
      downloadMaxBytes());
}

// ---- reading ---------------------------------------------------------------------------------------------

void CUpdateManager::forgetStorageCopy(const std::string& fileName) {
  if (!FPathUtils::isValidKey(fileName)) return;
  if (!_fileMd5CheckStorage.isObject()) loadStorageCheckFile();
  // The record goes before the file, so if the deletion fails, the file left behind is no longer
  // listed as current.
  if (_fileMd5CheckStorage.has(fileName)) {
    _fileMd5CheckStorage.remove(fileName);
    _saveFileMd5();
  }
  rt::File file(FPathUtils::o()->getStoragePath(fileName));
  try {
    if (file.exists()) file.deleteFile();
  } catch (const rt::Error& e) {
    CToolLog::o()->error("CUpdateManager: cannot delete the refused " + fileName + ": " + e.message());
  }
}

void CUpdateManager::refuseStorageCopy(const std::string& fileName) {
  if (!FPathUtils::isValidKey(fileName)) return;
  rt::Value md5 = md5Of(_fileMd5CheckRemote, fileName);
  // This must come before the entry is set below: it loads the storage manifest when needed and
  // removes the old record, which would otherwise take the new one with it.
  forgetStorageCopy(fileName);
  if (!md5.isString() || md5.asString().empty()) return;
  _fileMd5CheckStorage.set(fileName, rt::Value::object({{"refused", lower(md5.asString())}}));
  _saveFileMd5();
  CToolLog::o()->warn("CUpdateManager: " + fileName + " of MD5 " + md5.asString() +
                      " is refused; it is not downloaded again until the manifest names another");
}

// A refusal holds for one MD5, not for the name: {"refused": "ab12"} stops matching once the
// remote manifest gives "cd34". Both sides are lowered, so capitals do not matter.
bool CUpdateManager::isRefused(const std::string& fileName) const {
  rt::Value md5 = md5Of(_fileMd5CheckRemote, fileName);
  if (!md5.isString() || md5.asString().empty() || !_fileMd5CheckStorage.isObject()) return false;
  rt::Value entry = _fileMd5CheckStorage.get(fileName);
  return entry.isObject() && entry.get("refused").isString() &&
         entry.get("refused").asString() == lower(md5.asString());
}

std::string CUpdateManager::getLocalPath(const std::string& fileName) const {
  if (!FPathUtils::isValidKey(fileName)) return "";
  auto* paths = FPathUtils::o();
  rt::Value remote = md5Of(_fileMd5CheckRemote, fileName);
  std::string path;
  // Without a remote MD5 no copy can be told to be current, so convertResourcePath chooses the
  // path. Otherwise storage is asked before the application. If neither has the remote MD5, the
  // path stays empty and loadFileBytes downloads the file instead of using an outdated copy.
  if (remote.isNull() || remote.asString().empty()) {
    path = paths->convertResourcePath(fileName);
  } else if (remote == md5Of(_fileMd5CheckStorage, fileName)) {
    path = paths->getStoragePath(fileName);
  } else if (remote == md5Of(_fileMd5CheckApp, fileName)) {
    path = paths->getAppPath(fileName);
  }
  // A manifest may still list a file that is gone from disk; that counts as having no local copy.
  if (!path.empty() && rt::File(path).exists()) return path;
  return "";
}

void CUpdateManager::loadFileBytes(const std::string& fileName, BytesCallback callback, bool onlyFromLocal) {
  if (!FPathUtils::isValidKey(fileName)) {
    CToolLog::o()->error("CUpdateManager.loadFileBytes: refused the content key " +
                         rt::JSON::stringify(rt::Value(fileName)));
    if (callback) callback(nullptr);
    return;
  }
  std::string path = getLocalPath(fileName);
  if (!path.empty()) {
    // A file that vanished since it was found answers null too.
    if (!FPathUtils::o()->readFileToByteArrayAsyncUrl(path, callback)) {
      CToolLog::o()->error("CUpdateManager.loadFileBytes: " + path + " vanished");
      if (callback) callback(nullptr);
    }
    return;
  }
  if (!onlyFromLocal) {
    // A file without a current local copy is downloaded and stored, so a later call can find it
    // locally when its MD5 was recorded.
    loadRemoteFile(fileName, std::move(callback));
    return;
  }
  if (callback) callback(nullptr);
}
