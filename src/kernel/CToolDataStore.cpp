/*
 * Keeps values by key in a memory table and writes them encrypted, one file per key, into the
 * application storage folder. saveData only fills the table unless noCache is set; the timer,
 * flushData and flushBeforeExit write the table out and empty it. loadData asks the table first
 * and the file second, so a value not yet written is already visible. encodeFile and decodeFile
 * mirror each other and must change together.
 */
#include "kernel/CToolDataStore.h"

#include <exception>

#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Aes.h"
#include "rt/ByteArray.h"
#include "rt/Error.h"
#include "rt/File.h"
#include "rt/System.h"

namespace {

rt::AesCbc cipher() {
  // Built-in defaults; a configuration overrides them. Never printed.
  std::string key = rt::Settings::o().get(CToolDataStore::KEY_SETTING, "5f3a9c0e7b21d48");
  std::string iv = rt::Settings::o().get(CToolDataStore::IV_SETTING, "a19e3c7d05b6f24");
  return rt::AesCbc(rt::Hex::toArray(key), rt::Hex::toArray(iv));
}

rt::File fileOf(const std::string& key) {
  return rt::File::applicationStorageDirectory().resolvePath(CToolDataStore::fileNameOf(key));
}

// An rt::Error gives its name too, so the size error of encodeFile is logged with "RangeError: "
// in front.
std::string reason(const std::exception& e) {
  if (auto* err = dynamic_cast<const rt::Error*>(&e)) return err->name() + ": " + err->message();
  return e.what();
}

}  // namespace

// The store belongs to the game slot: it goes before the loop its write timer runs on.
CToolDataStore* CToolDataStore::instance() {
  return &GameSlot::current().single<CToolDataStore>(
      [] { return std::shared_ptr<CToolDataStore>(new CToolDataStore()); });
}

void CToolDataStore::resetInstance() { GameSlot::current().replace<CToolDataStore>(nullptr); }

CToolDataStore::CToolDataStore()
    : _dataDic(rt::Value::object()), _timer(std::make_shared<rt::Timer>(DELAY_TIME, 0)) {
  _timer->addEventListener(rt::Timer::TIMER, rt::EventListener([this](rt::Event&) { timerhandler(); }));
  _timer->start();
  size_t stray = rt::File::applicationStorageDirectory().removeTemporaryFiles();
  if (stray)
    CToolLog::o()->warn("local data store: removed " + std::to_string(stray) + " unfinished temporary files");
}

// The timer's listener holds a bare this, so the timer must not fire once the store is gone.
CToolDataStore::~CToolDataStore() { _timer->stop(); }

// Bytes outside the plain set become % and two hex digits: "a/b" gives "data_a%2Fb". As % itself
// is escaped (%25), two different keys never give the same name.
std::string CToolDataStore::fileNameOf(const std::string& key) {
  static const char* hex = "0123456789ABCDEF";
  std::string name = "data_";
  for (unsigned char c : key) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '.' || c == '-';
    if (plain) {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += hex[c >> 4];
      name += hex[c & 15];
    }
  }
  return name;
}

void CToolDataStore::saveData(const rt::Value& data, const std::string& key, bool noCache) {
  if (!noCache) {
    _dataDic.set(key, data);
    return;
  }
  // An older value still waiting in the table would otherwise be answered by loadData and
  // overwrite this file at the next flush.
  _dataDic.remove(key);
  if (!_saveDataToHard(data, key))
    CToolAssert::assert_(false, "local data store: cannot write \"" + key + "\"");
}

rt::Value CToolDataStore::loadData(const std::string& key) {
  // has is asked rather than testing the value, so a null waiting in the table hides the older
  // file.
  if (_dataDic.has(key)) return _dataDic.get(key);
  return _loadDataFromHard(key);
}

void CToolDataStore::flushData() {
  std::string failed = _saveToHard();
  if (!failed.empty()) CToolAssert::assert_(false, "local data store: cannot write " + failed);
}

// Logs and answers false where flushData asserts, leaving the caller to decide about the exit.
bool CToolDataStore::flushBeforeExit() {
  std::string failed = _saveToHard();
  if (!failed.empty()) CToolLog::o()->error("local data store: not written before exit: " + failed);
  return failed.empty();
}

void CToolDataStore::timerhandler() { flushData(); }

std::string CToolDataStore::_saveToHard() {
  // The table is taken first: every entry is tried once and then dropped, whatever its outcome.
  rt::Value pending = _dataDic;
  _dataDic = rt::Value::object();
  std::string failed;
  for (const auto& [key, data] : pending.entries()) {
    // Builds a quoted list for the message: failed keys a and b give "a", "b".
    if (!_saveDataToHard(data, key)) failed += (failed.empty() ? "\"" : ", \"") + key + "\"";
  }
  return failed;
}

rt::ByteArray CToolDataStore::encodeFile(const rt::Value& data) {
  rt::ByteArray bytes;
  bytes.writeObject(data);
  // The limit applies to the serialised size before encryption.
  if (bytes.length() > MAX_FILE_BYTES)
    throw rt::Error("the object takes " + std::to_string(bytes.length()) + " bytes, over the limit of " +
                        std::to_string(MAX_FILE_BYTES) + " bytes",
                    0, "RangeError");
  cipher().encrypt(bytes);
  return bytes;
}

rt::Value CToolDataStore::decodeFile(rt::ByteArray bytes) {
  cipher().decrypt(bytes);
  bytes.setPosition(0);
  return bytes.readObject();
}

bool CToolDataStore::_saveDataToHard(const rt::Value& data, const std::string& key) {
  try {
    // encodeFile runs before write is called, so a value that is too large or cannot be serialised
    // leaves an existing file untouched.
    fileOf(key).write(encodeFile(data), true);
    return true;
  } catch (const std::exception& e) {
    CToolLog::o()->error("local data store: \"" + key + "\" not written: " + reason(e));
    return false;
  }
}

rt::Value CToolDataStore::_loadDataFromHard(const std::string& key) {
  rt::File file = fileOf(key);
  // A missing file is the normal case of a key never saved: null without a log entry, unlike an
  // unreadable one.
  if (!file.exists()) return nullptr;
  try {
    return decodeFile(file.readAll(MAX_FILE_BYTES));
  } catch (const std::exception& e) {
    CToolLog::o()->error("local data store: \"" + key + "\" unreadable, answered as null: " + reason(e));
    return nullptr;
  }
}
