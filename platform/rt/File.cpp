#include "rt/File.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "rt/Error.h"
#include "rt/System.h"

namespace rt {

namespace fs = std::filesystem;

namespace {
// Joins base and rel and removes "." and ".." parts; answers false when ".." climbs above base.
bool normalise(const std::string& base, std::string_view rel, std::string& out) {
  std::vector<std::string> parts;
  auto take = [&](std::string_view s) {
    size_t i = 0;
    while (i <= s.size()) {
      size_t j = s.find('/', i);
      if (j == std::string_view::npos) j = s.size();
      std::string_view p = s.substr(i, j - i);
      if (p == "..") {
        if (parts.empty()) return false;
        parts.pop_back();
      } else if (!p.empty() && p != ".") {
        parts.emplace_back(p);
      }
      i = j + 1;
    }
    return true;
  };
  if (!take(base) || !take(rel)) return false;
  out.clear();
  for (const auto& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return true;
}

[[noreturn]] void ioError(const std::string& message) {
  throw Error("Error #3003: " + message, 3003, "IOError");
}

std::string defaultStorage() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/kestrove";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/kestrove";
  return "storage";
}
}  // namespace

File File::applicationDirectory() { return File(Root::Bundle, "", true); }

File File::applicationStorageDirectory() {
  File f(Root::Storage, "", true);
  std::error_code ec;
  fs::create_directories(f.rootFolder(), ec);
  return f;
}

File::File(std::string_view url) {
  std::string path;
  if (url.starts_with(kAppScheme)) {
    root_ = Root::Bundle;
    valid_ = normalise("", url.substr(kAppScheme.size()), path);
  } else if (url.starts_with(kStorageScheme)) {
    root_ = Root::Storage;
    valid_ = normalise("", url.substr(kStorageScheme.size()), path);
  } else {
    root_ = Root::Native;
    valid_ = url.starts_with("/") && normalise("", url, path);
    path = "/" + path;
  }
  path_ = valid_ ? path : std::string();
}

File File::resolvePath(std::string_view rel) const {
  if (!valid_) return *this;
  std::string path;
  if (root_ == Root::Native) {
    bool ok = normalise(rel.starts_with("/") ? std::string() : path_, rel, path);
    return File(root_, ok ? "/" + path : "", ok);
  }
  bool ok = normalise(path_, rel, path);
  return File(root_, ok ? path : "", ok);
}

File File::parent() const { return resolvePath(".."); }

std::string File::rootFolder() const {
  switch (root_) {
    case Root::Bundle:
      return Settings::o().get("bundle", "bundle");
    case Root::Storage:
      return Settings::o().get("storage", defaultStorage());
    case Root::Native:
      return "";
  }
  return "";
}

std::string File::url() const {
  switch (root_) {
    case Root::Bundle:
      return std::string(kAppScheme) + path_;
    case Root::Storage:
      return std::string(kStorageScheme) + path_;
    case Root::Native:
      return path_;
  }
  return path_;
}

std::string File::nativePath() const {
  if (!valid_) return "";
  if (root_ == Root::Native) return path_;
  std::string base = rootFolder();
  if (path_.empty()) return base;
  return base + "/" + path_;
}

std::string File::name() const {
  size_t slash = path_.rfind('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

bool File::exists() const {
  std::error_code ec;
  return valid_ && fs::exists(nativePath(), ec);
}

bool File::isDirectory() const {
  std::error_code ec;
  return valid_ && fs::is_directory(nativePath(), ec);
}

double File::size() const {
  std::error_code ec;
  if (!valid_) return 0;
  auto n = fs::file_size(nativePath(), ec);
  return ec ? 0 : static_cast<double>(n);
}

ByteArray File::readAll() const {
  if (!valid_) ioError("invalid path " + url());
  std::ifstream in(nativePath(), std::ios::binary);
  if (!in || isDirectory()) ioError("cannot open " + url() + " for reading");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) ioError("cannot read " + url());
  return ByteArray(std::move(bytes));
}

void File::checkWritable() const {
  if (!valid_) ioError("invalid path " + url());
  if (readOnly()) ioError("the application folder is read-only: " + url());
}

void File::write(const ByteArray& bytes, bool atomic) const {
  write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.length()), atomic);
}

void File::write(std::string_view bytes, bool atomic) const {
  checkWritable();
  if (root_ == Root::Storage) applicationStorageDirectory();
  std::error_code ec;
  std::string target = nativePath();
  fs::create_directories(fs::path(target).parent_path(), ec);
  std::string path = atomic ? target + ".tmp" : target;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) ioError("cannot open " + url() + " for writing");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      if (atomic) fs::remove(path, ec);
      ioError("cannot write " + url());
    }
  }
  if (atomic) {
    fs::rename(path, target, ec);
    if (ec) {
      fs::remove(path, ec);
      ioError("cannot replace " + url());
    }
  }
}

void File::deleteFile() const {
  checkWritable();
  std::error_code ec;
  if (!fs::remove(nativePath(), ec) || ec) ioError("cannot delete " + url());
}

void File::createDirectory() const {
  checkWritable();
  std::error_code ec;
  fs::create_directories(nativePath(), ec);
  if (ec) ioError("cannot create folder " + url());
}

}  // namespace rt
