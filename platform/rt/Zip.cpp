/*
 * Turns ZIP bytes in memory into a list of inflated members, and a list of members into ZIP bytes,
 * through libzip. Reading opens a read-only archive over the caller's buffer, inflates it block by
 * block against the limits, and gives either the whole list or an empty one. loadBytes runs that
 * read at once, keeps the members and error text in the object, and leaves only the event to a
 * zero-delay timer. Writing shares no state with this and builds its archive in a memory source.
 */
#include "rt/Zip.h"

#include <zip.h>

#include <memory>

#include "rt/Loop.h"

namespace rt {

const ClassInfo& Zip::cls() {
  static const ClassInfo c = ClassInfo::make<Zip>("deng.fzip.FZip", &EventDispatcher::cls());
  return c;
}

namespace {

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

zip_t* openFromMemory(const void* data, size_t size, std::string* why) {
  zip_error_t err;
  zip_error_init(&err);
  // The second 0 leaves ownership with the caller: libzip neither copies nor frees data, so it
  // must outlive the archive.
  zip_source_t* src = zip_source_buffer_create(data, size, 0, &err);
  if (!src) {
    if (why) *why = zip_error_strerror(&err);
    zip_error_fini(&err);
    return nullptr;
  }
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!z) {
    if (why) *why = zip_error_strerror(&err);
    // Only a successful open takes over the source; after a failed one it must still be freed
    // here.
    zip_source_free(src);
  }
  zip_error_fini(&err);
  return z;
}

}  // namespace

bool Zip::read(const uint8_t* data, size_t size, std::vector<ZipFile>& out, std::string* why,
               const Limits& limits) {
  auto fail = [why, &out](std::string text) {
    out.clear();
    if (why) *why = std::move(text);
    return false;
  };
  out.clear();
  if (!data || size == 0) return fail("no bytes");
  std::string openWhy;
  std::unique_ptr<zip_t, ArchiveCloser> z(openFromMemory(data, size, &openWhy));
  if (!z) return fail("not a ZIP archive: " + openWhy);
  zip_int64_t count = zip_get_num_entries(z.get(), 0);
  if (count < 0) return fail("not a ZIP archive");
  if (size_t(count) > limits.members)
    return fail("more than " + std::to_string(limits.members) + " members (" + std::to_string(count) + ")");
  size_t total = 0;
  std::vector<uint8_t> buf(65536);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
    if (!name) return fail("member " + std::to_string(i) + " has no name");
    // Declared after z, so on any return the member is closed before its archive is discarded.
    std::unique_ptr<zip_file_t, FileCloser> f(zip_fopen_index(z.get(), zip_uint64_t(i), 0));
    if (!f) return fail(std::string("member '") + name + "' cannot be read: " + zip_strerror(z.get()));
    std::string bytes;
    for (;;) {
      zip_int64_t n = zip_fread(f.get(), buf.data(), buf.size());
      if (n < 0) return fail(std::string("member '") + name + "' is damaged: " + zip_file_strerror(f.get()));
      if (n == 0) break;
      // Tested before the append, so bytes never outgrows the bound: at 64 MiB a member of
      // 67108864 bytes passes and one more byte fails.
      if (bytes.size() + size_t(n) > limits.memberBytes)
        return fail(std::string("member '") + name + "' inflates to more than " +
                    std::to_string(limits.memberBytes) + " bytes");
      // Runs on across members: given five of 60 MiB and a total of 256 MiB, four make 240 and the
      // fifth fails, though within its own bound.
      total += size_t(n);
      if (total > limits.totalBytes)
        return fail("the members inflate to more than " + std::to_string(limits.totalBytes) + " bytes");
      bytes.append(reinterpret_cast<const char*>(buf.data()), size_t(n));
    }
    auto content = std::make_shared<ByteArray>(ByteArray::fromString(bytes));
    out.push_back({name, std::move(content)});
  }
  return true;
}

std::string Zip::write(const std::vector<std::pair<std::string, std::string>>& members, std::string* why) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!buffer) {
    if (why) *why = zip_error_strerror(&err);
    zip_error_fini(&err);
    return "";
  }
  // Closing or discarding the archive gives up its reference to buffer; this extra one keeps the
  // finished bytes readable afterwards.
  zip_source_keep(buffer);
  zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
  zip_error_fini(&err);
  auto fail = [&](const std::string& text) {
    if (why) *why = text;
    if (z) zip_discard(z);
    zip_source_free(buffer);
    return std::string();
  };
  if (!z) return fail("cannot make an archive");
  for (const auto& [name, bytes] : members) {
    zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    if (!s) return fail("cannot add '" + name + "'");
    // Success hands s to the archive. The content is not copied but read in zip_close, so members
    // must stay unchanged until then.
    zip_int64_t index = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(s);
      return fail("cannot add '" + name + "': " + zip_strerror(z));
    }
    // An empty member is stored: there is nothing to deflate.
    if (bytes.empty()) zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
  }
  if (zip_close(z) < 0) return fail(std::string("cannot close the archive: ") + zip_strerror(z));
  // zip_close has freed the archive, and fail sees z by reference, so null keeps it from
  // discarding that archive again.
  z = nullptr;
  std::string out;
  zip_stat_t st;
  if (zip_source_stat(buffer, &st) < 0 || zip_source_open(buffer) < 0) return fail("cannot read the archive");
  out.resize(size_t(st.size));
  zip_int64_t n = zip_source_read(buffer, out.data(), st.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  if (n < 0 || zip_uint64_t(n) != st.size) {
    if (why) *why = "cannot read the archive";
    return "";
  }
  return out;
}

void Zip::loadBytes(const std::shared_ptr<ByteArray>& bytes, const Limits& limits) {
  files_.clear();
  error_.clear();
  std::string type = Event::COMPLETE;
  if (!bytes) {
    error_ = "no bytes";
    type = ErrorEvent::IO_ERROR;
  } else if (!read(bytes->data(), bytes->length(), files_, &error_, limits)) {
    files_.clear();
    type = PARSE_ERROR;
  }
  // If the Zip is gone before the timer fires, no event is sent. type and text travel as copies,
  // so a second load before that turn does not change what the first one reports, though files_
  // already holds the newer result.
  std::weak_ptr<Object> weak = weak_from_this();
  std::string text = error_;
  setTimeout(
      [weak, type, text] {
        auto me = std::static_pointer_cast<Zip>(weak.lock());
        if (!me) return;
        if (type == Event::COMPLETE) {
          Event e(type);
          me->dispatchEvent(e);
        } else {
          ErrorEvent e(type, text);
          me->dispatchEvent(e);
        }
      },
      0);
}

}  // namespace rt
