/*
 * Turns content keys into bundle, storage and server addresses, and reads and writes the files
 * behind them. The path builders only join strings, apart from the bundle lookup, which probes the
 * disk to choose between two folders. File errors are logged and come back as false or a null
 * buffer, so callers need no handler for them.
 */
#include "kernel/FPathUtils.h"

#include "kernel/CApplicationConfig.h"
#include "kernel/CPublicConfig.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Error.h"
#include "rt/File.h"
#include "rt/Http.h"

FPathUtils* FPathUtils::o() {
  return &GameSlot::current().single<FPathUtils>(
      [] { return std::shared_ptr<FPathUtils>(new FPathUtils()); });
}

bool FPathUtils::isValidKey(const std::string& key) {
  if (key.empty() || key.front() == '/') return false;
  // The bytes are taken as unsigned because, where char is signed, the bytes of UTF-8 names from
  // 0x80 up would be negative and fail the test against 0x20.
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7F || c == '\\' || c == ':') return false;
  size_t start = 0;
  // Running up to and including the size makes a trailing slash show up as an empty last part, so
  // "a/" is refused just as "a//b" is.
  while (start <= key.size()) {
    size_t slash = key.find('/', start);
    if (slash == std::string::npos) slash = key.size();
    std::string_view part(key.data() + start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

std::string FPathUtils::getAppPath(const std::string& filename) const {
  std::string packaged =
      std::string(rt::File::kAppScheme) + CApplicationConfig::o()->RESOURCE_PATH + filename;
  if (rt::File(packaged).exists()) return packaged;
  return std::string(rt::File::kAppScheme) + CApplicationConfig::o()->RESOURCE_PATH_NOT_PACKAGE + filename;
}

std::string FPathUtils::getStoragePath(const std::string& filename) const {
  return std::string(rt::File::kStorageScheme) + CApplicationConfig::o()->RESOURCE_PATH + filename;
}

std::string FPathUtils::getRemotePath(const std::string& filename) const {
  std::string escaped;
  size_t start = 0;
  // Each part is escaped by itself and the slashes are put back between them, so "a/b" keeps its
  // separator; start is 0 only for the first part, which gets no slash before it.
  while (start <= filename.size()) {
    size_t slash = filename.find('/', start);
    if (slash == std::string::npos) slash = filename.size();
    if (start > 0) escaped += '/';
    escaped += rt::URLVariables::escape(std::string_view(filename).substr(start, slash - start));
    start = slash + 1;
  }
  return CPublicConfig::o()->RESOUNRCE_SERVER().toString() + CApplicationConfig::o()->RESOURCE_PATH + escaped;
}

// Storage is asked first, so a downloaded copy hides the bundled one. This looks only at
// existence; no MD5 is compared here.
std::string FPathUtils::convertResourcePath(const std::string& filename) const {
  std::string storage = getStoragePath(filename);
  if (rt::File(storage).exists()) return storage;
  std::string app = getAppPath(filename);
  // The check is needed again because getAppPath returns its second folder without looking there.
  if (rt::File(app).exists()) return app;
  return "";
}

std::string FPathUtils::getPathExt(const std::string& path) {
  size_t dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

bool FPathUtils::readFileToByteArray(const std::string& filePath, rt::ByteArray& outBuffer) const {
  rt::File file(filePath);
  if (!file.exists()) return false;
  try {
    // The buffer is assigned only once the whole read has succeeded, so after a failure outBuffer
    // still holds what the caller had in it.
    outBuffer = file.readAll();
    return true;
  } catch (const rt::Error& e) {
    CToolLog::o()->warn("FPathUtils.readFileToByteArray: " + e.message());
    return false;
  }
}

bool FPathUtils::readFileToByteArrayAsyncUrl(const std::string& filePath, LoadComplete onLoaded) const {
  if (!rt::File(filePath).exists()) return false;
  auto loader = std::make_shared<rt::URLLoader>();
  loader->dataFormat = rt::URLLoaderDataFormat::BINARY;
  // The loader is kept alive by the runtime while it reads; the listeners reach it by address only, so
  // nothing holds it afterwards. Exactly one of the two events comes.
  rt::URLLoader* raw = loader.get();
  // Capturing the shared pointer here instead would make the loader own a listener that owns the
  // loader, and neither would ever be freed.
  loader->addEventListener(rt::Event::COMPLETE, [raw, onLoaded](rt::Event&) {
    auto bytes = std::make_shared<rt::ByteArray>(rt::ByteArray::fromString(raw->data()));
    if (onLoaded) onLoaded(bytes);
  });
  loader->addEventListener(rt::ErrorEvent::IO_ERROR, [filePath, onLoaded](rt::Event& e) {
    CToolLog::o()->error("readFileToByteArrayAsyncUrl资源读取失败! " + filePath + " (" + e.data.toString() +
                         ")");
    if (onLoaded) onLoaded(nullptr);
  });
  loader->load(rt::URLRequest(filePath));
  return true;
}

bool FPathUtils::WriteByteArrayToFile(const rt::ByteArray& bytes, const std::string& filePath) const {
  try {
    rt::File(filePath).write(bytes, true);
    return true;
  } catch (const rt::Error& e) {
    CToolLog::o()->error("FPathUtils.WriteByteArrayToFile: " + e.message());
    return false;
  }
}
