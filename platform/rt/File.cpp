/*
 * Maps app, storage and native addresses to paths under a root and does the file work on them. The
 * constructor and resolvePath() normalise the text once and record whether it was usable; later
 * operations test valid() before they build a native path. Reading, writing and deleting throw an
 * IOError on failure, while queries such as exists() and size() answer false or 0. An atomic write
 * goes through a temporary file beside its target, and removeTemporaryFiles() clears away any that
 * were left behind.
 */
#include "rt/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "rt/Error.h"
#include "rt/System.h"

namespace rt {

namespace fs = std::filesystem;

namespace {
// Joins base and rel and removes "." and ".." parts; answers false when ".." climbs above base.
bool normalise(const std::string& base, std::string_view rel, std::string& out) {
  // A stack shared by both take() calls, so ".." in rel can remove a part that came from base.
  // Base "a/b" with "../c" gives "a/c"; base "a" with "../../c" finds the stack empty and fails.
  // Empty parts are dropped, so the result has no leading, doubled or trailing slash.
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

// The system's reason for the last failed call, with its number.
std::string sysReason(int err) {
  return std::string(std::strerror(err)) + " (errno " + std::to_string(err) + ")";
}

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    // A negative number means nothing to close; code that closes by hand sets fd to -1 to disarm
    // this.
    if (fd >= 0) ::close(fd);
  }
};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // An interrupted write is repeated. A short one continues with the rest: if 4 of 10 bytes were
    // taken, the next pass sends 6.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempRandom = 6;  // the "XXXXXX" of mkostemp

std::string defaultStorage() {
  // An unset or empty variable moves on to the next choice; the last one is relative to the
  // working directory.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/kestrove";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/kestrove";
  return "storage";
}
}  // namespace

File File::applicationDirectory() { return File(Root::Bundle, "", true); }

File File::applicationStorageDirectory() {
  File f(Root::Storage, "", true);
  std::error_code ec;
  // With ec given, a failure does not throw here; it shows when something later uses the folder.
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
    // A native path must be absolute. normalise() strips the leading slash and the next line
    // restores it: "/a/./b" becomes "a/b", then "/a/b".
    valid_ = url.starts_with("/") && normalise("", url, path);
    path = "/" + path;
  }
  path_ = valid_ ? path : std::string();
}

File File::resolvePath(std::string_view rel) const {
  if (!valid_) return *this;
  std::string path;
  if (root_ == Root::Native) {
    // For native files an absolute rel starts again at the root. Under the other roots a leading
    // slash is just an empty part, so "/x" still resolves below the current path.
    bool ok = normalise(rel.starts_with("/") ? std::string() : path_, rel, path);
    return File(root_, ok ? "/" + path : "", ok);
  }
  bool ok = normalise(path_, rel, path);
  return File(root_, ok ? path : "", ok);
}

// At a root there is no part left to remove, so the answer is an invalid file.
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

bool File::contained() const {
  if (root_ != Root::Storage || !valid_) return true;
  // normalise() sees only text, so links are resolved here: one inside the storage folder that
  // leads out of it gives false. weakly_canonical() accepts a path whose last parts do not exist
  // yet, as with a new file. A path that cannot be resolved counts as outside.
  std::error_code ec;
  fs::path base = fs::weakly_canonical(rootFolder(), ec);
  if (ec) return false;
  fs::path real = fs::weakly_canonical(rawNativePath(), ec);
  if (ec) return false;
  // Compared part by part: "/data/store" does not contain "/data/storeX".
  auto b = base.begin(), r = real.begin();
  for (; b != base.end(); ++b, ++r) {
    if (b->empty() && std::next(b) == base.end()) break;  // a trailing separator
    if (r == real.end() || *b != *r) return false;
  }
  return true;
}

std::string File::nativePath() const {
  if (!valid()) return "";
  return rawNativePath();
}

std::string File::rawNativePath() const {
  // Tests only the stored flag, where nativePath() asks valid(); contained() builds on this form.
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
  return valid() && fs::exists(nativePath(), ec);
}

bool File::isDirectory() const {
  std::error_code ec;
  return valid() && fs::is_directory(nativePath(), ec);
}

double File::size() const {
  std::error_code ec;
  if (!valid()) return 0;
  auto n = fs::file_size(nativePath(), ec);
  // A missing file and an empty one both give 0.
  return ec ? 0 : static_cast<double>(n);
}

ByteArray File::readAll() const { return readAll(std::numeric_limits<size_t>::max()); }

ByteArray File::readAll(size_t maxBytes) const {
  if (!valid()) ioError("invalid path " + url());
  // Not blocking: opening a FIFO would wait for a writer. Only regular files are read.
  Fd f{::open(nativePath().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) ioError("cannot open " + url() + " for reading: " + sysReason(errno));
  struct stat st {};
  // Type and size are taken from the open descriptor, so they describe the very file being read
  // even if its name is replaced meanwhile.
  if (::fstat(f.fd, &st) != 0) ioError("cannot read " + url() + ": " + sysReason(errno));
  if (!S_ISREG(st.st_mode)) ioError("cannot read " + url() + ": not a regular file");
  if (static_cast<uint64_t>(st.st_size) > maxBytes)
    ioError("cannot read " + url() + ": larger than the limit of " + std::to_string(maxBytes) + " bytes");
  // The size is only a hint: a file that grows while it is read stops at the limit all the same.
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[65536];
  for (;;) {
    ssize_t n = ::read(f.fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ioError("cannot read " + url() + ": " + sysReason(errno));
    if (n == 0) break;
    // The bytes held never exceed maxBytes, so the subtraction cannot wrap. With a limit of 100
    // and 90 held, 10 more fit and a chunk of 11 throws.
    if (static_cast<size_t>(n) > maxBytes - bytes.size())
      ioError("cannot read " + url() + ": larger than the limit of " + std::to_string(maxBytes) + " bytes");
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return ByteArray(std::move(bytes));
}

void File::checkWritable() const {
  if (!valid()) ioError("invalid path " + url());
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
  fs::path folder = fs::path(target).parent_path();
  // An error is not tested here: if the folder is missing, creating the file below fails and
  // throws with the system's reason.
  fs::create_directories(folder, ec);
  if (!atomic) {
    // O_TRUNC empties an existing file at once, so a failure after this point does not bring the
    // old content back.
    Fd f{::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (f.fd < 0) ioError("cannot open " + url() + " for writing: " + sysReason(errno));
    if (!writeAll(f.fd, bytes)) ioError("cannot write " + url() + ": " + sysReason(errno));
    // close() can report a write error that was held back, so its result counts. Setting fd to -1
    // either way stops ~Fd from closing a number that may already belong to another file.
    if (::close(f.fd) != 0) {
      f.fd = -1;
      ioError("cannot write " + url() + ": " + sysReason(errno));
    }
    f.fd = -1;
    return;
  }
  // mkostemp creates the file with O_EXCL: an existing name, a planted link included, is never opened.
  // The name is appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string&&.
  std::string tempName = ".";
  tempName += name();
  tempName += kTempMark;
  tempName.append(kTempRandom, 'X');
  // Placed in the target's own folder because rename() cannot cross file systems. For "save.dat"
  // the template is ".save.dat.tmp-XXXXXX", and mkostemp() writes the final letters into temp.
  std::string temp = (folder / tempName).string();
  Fd f{::mkostemp(temp.data(), O_CLOEXEC)};
  if (f.fd < 0) ioError("cannot create a temporary file for " + url() + ": " + sysReason(errno));
  // Takes the error number as an argument, since unlink() may change errno before the message is
  // built.
  auto fail = [&](const std::string& what, int err) {
    ::unlink(temp.c_str());
    ioError(what + " " + url() + ": " + sysReason(err));
  };
  if (!writeAll(f.fd, bytes)) fail("cannot write", errno);
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // incomplete content.
  if (::fsync(f.fd) != 0) fail("cannot sync", errno);
  int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) fail("cannot write", errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) fail("cannot replace", errno);
  // The rename itself is made durable by syncing the folder.
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  // The target already has its new content here, so this error says only that the rename may not
  // survive a crash.
  if (dir.fd < 0 || ::fsync(dir.fd) != 0)
    ioError("cannot sync the folder of " + url() + ": " + sysReason(errno));
}

bool File::isTemporaryName(std::string_view n) {
  // The shortest match has 13 characters: a dot, one character of a name, the 5 of the mark and 6
  // random ones, as in ".a.tmp-Ab12Cd". The test also keeps the subtraction below from wrapping.
  if (n.size() < 1 + 1 + kTempMark.size() + kTempRandom || n.front() != '.') return false;
  std::string_view tail = n.substr(n.size() - kTempRandom - kTempMark.size());
  return tail.starts_with(kTempMark);
}

size_t File::removeTemporaryFiles() const {
  if (!valid()) return 0;
  std::error_code ec;
  size_t removed = 0;
  // The whole tree: links (to folders too) are never followed, a link itself may be removed.
  fs::recursive_directory_iterator it(nativePath(), fs::directory_options::skip_permission_denied, ec), end;
  // An error while walking ends the loop without throwing, and the count so far is returned.
  for (; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    std::error_code statEc;
    bool folder = it->symlink_status(statEc).type() == fs::file_type::directory;
    std::error_code removeEc;
    if (isTemporaryName(n) && !folder && fs::remove(it->path(), removeEc)) ++removed;
  }
  return removed;
}

void File::deleteFile() const {
  checkWritable();
  std::error_code ec;
  // fs::remove() answers false without an error when nothing is there, so deleting a missing file
  // throws too. A folder goes only when it is empty.
  if (!fs::remove(nativePath(), ec) || ec) ioError("cannot delete " + url());
}

void File::createDirectory() const {
  checkWritable();
  std::error_code ec;
  // A folder that already exists is no error, so calling this again succeeds.
  fs::create_directories(nativePath(), ec);
  if (ec) ioError("cannot create folder " + url());
}

}  // namespace rt
