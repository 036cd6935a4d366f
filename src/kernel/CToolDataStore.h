// The encrypted local data store: small objects kept between runs, one file "data_" + key in
// application storage (AMF3, then AES-CBC with the store's key and vector).
//
// Saves are buffered in a pending table and written by a repeating 3000 ms timer that starts with the
// store, or at once by flushData (on deactivate and before exit). A load answers the pending object
// itself while it waits. The key and vector texts are the settings "dataStoreKey" and "dataStoreIv";
// they are never logged.
//
// A store file is a regular file of at most MAX_FILE_BYTES: a larger object is not written and a larger
// file (or a FIFO, a device) loads as null, each with a log line naming the limit. Writes replace the
// file atomically; the temporary files of writes that a crash interrupted, anywhere in the storage tree
// (downloaded content included), are removed when the store starts.
#pragma once

#include <memory>
#include <string>

#include "rt/ByteArray.h"
#include "rt/Loop.h"
#include "rt/Value.h"

class CToolDataStore {
 public:
  static constexpr unsigned DELAY_TIME = 3000;
  static constexpr const char* KEY_SETTING = "dataStoreKey";
  static constexpr const char* IV_SETTING = "dataStoreIv";
  static constexpr size_t MAX_FILE_BYTES = 16 * 1024 * 1024;

  // The single store; the first call creates it and starts its timer.
  static CToolDataStore* instance();
  static CToolDataStore* o() { return instance(); }
  // Drops the single store without writing its pending objects (tests; a new main loop).
  static void resetInstance();

  // Queues the object under key (replacing a pending one); with noCache, writes it at once and drops
  // a pending object of the same key.
  void saveData(const rt::Value& data, const std::string& key, bool noCache = false);
  // The pending object itself, else the stored one, else null.
  rt::Value loadData(const std::string& key);
  // Writes every pending object now.
  void flushData();
  // The last flush of a run: as flushData, but a failed write is only logged, even in a debug run.
  // Answers false when an object was not written.
  bool flushBeforeExit();

  // The content of a file: the serialised object, encrypted with the key and vector of the settings.
  // Both throw an rt::Error (a key the cipher refuses, an object or file over MAX_FILE_BYTES, a damaged
  // file).
  static rt::ByteArray encodeFile(const rt::Value& data);
  static rt::Value decodeFile(rt::ByteArray bytes);

  // The file name of a key: "data_" + the key, with every byte outside [A-Za-z0-9_.-] written as
  // "%" and two hex digits, so keys made from server data stay plain file names.
  static std::string fileNameOf(const std::string& key);

  ~CToolDataStore();

 private:
  CToolDataStore();
  void timerhandler();
  // Answers the keys that were not written, as a quoted list ("" when all were).
  std::string _saveToHard();
  bool _saveDataToHard(const rt::Value& data, const std::string& key);
  rt::Value _loadDataFromHard(const std::string& key);

  rt::Value _dataDic;
  std::shared_ptr<rt::Timer> _timer;
};
