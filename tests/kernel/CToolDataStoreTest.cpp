/*
 * Exercises CToolDataStore against real files in a temporary directory, with a manual clock
 * driving its timer. Saves go into a pending table that answers loads until a flush by timer, by
 * call or before exit writes encrypted files; after that, loads read the files. The failure cases
 * use damaged files, special files and a file size limit, and look for a null result, a log line
 * or a raised error depending on the debug flag. Replacing the store instance forces a load to
 * come from disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/CToolDataStore.h"
#include "kernel/CToolLog.h"
#include "rt/Aes.h"
#include "rt/ByteArray.h"
#include "rt/Error.h"
#include "rt/File.h"
#include "support/FileSizeLimit.h"
#include "support/ManualLoop.h"

namespace {

namespace fs = std::filesystem;

class CToolDataStoreTest : public ManualLoopTest {
 protected:
  // The storage setting and the log sink must be in place before the new store is created, since a
  // starting store already works on the directory. The process id and test name in the path keep
  // parallel runs apart.
  void SetUp() override {
    ManualLoopTest::SetUp();
    dir = fs::temp_directory_path() / ("kestrove_store_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    rt::Settings::o().set("storage", dir.string());
    wasDebug = CToolConst::o()->IS_DEBUG;
    CToolConst::o()->IS_DEBUG = false;
    CToolLog::setSink([this](const std::string& line) { logs.push_back(line); });
    CToolDataStore::resetInstance();
    store = CToolDataStore::instance();
  }
  // The sink captures this fixture, so it must be cleared before the fixture goes away. The store
  // is reset while its directory still exists.
  void TearDown() override {
    CToolDataStore::resetInstance();
    CToolLog::setSink(nullptr);
    CToolConst::o()->IS_DEBUG = wasDebug;
    fs::remove_all(dir);
    ManualLoopTest::TearDown();
  }
  fs::path file(const std::string& key) const { return dir / CToolDataStore::fileNameOf(key); }
  // A fresh store reads from the files only.
  rt::Value loadFromFile(const std::string& key) {
    // The reset replaces the instance, so the old pointer must not be used again; the new store
    // has an empty pending table and has to read the file.
    CToolDataStore::resetInstance();
    store = CToolDataStore::instance();
    return store->loadData(key);
  }
  // Puts bytes on disk without going through the store's encryption. The directory may not exist
  // yet, as no flush has run.
  void writeRaw(const std::string& key, const std::string& bytes) {
    fs::create_directories(dir);
    std::ofstream(file(key), std::ios::binary) << bytes;
  }

  fs::path dir;
  bool wasDebug = true;
  std::vector<std::string> logs;
  CToolDataStore* store = nullptr;
};

TEST_F(CToolDataStoreTest, LoadBeforeTheFlushAnswersTheSameObject) {
  rt::Value data = rt::Value::object({{"uid", 7}});
  store->saveData(data, "KDataAuth");
  EXPECT_TRUE(store->loadData("KDataAuth").sameReference(data));
  EXPECT_FALSE(fs::exists(file("KDataAuth")));
  EXPECT_TRUE(store->loadData("never").isNull());
  store->saveData(false, "flag");  // a pending false is answered too, not an older file
  EXPECT_EQ(store->loadData("flag"), rt::Value(false));
}

TEST_F(CToolDataStoreTest, TimerFlushesEvery3000Ms) {
  store->saveData(rt::Value::object({{"n", 1}}), "k");
  advance(2999);
  EXPECT_FALSE(fs::exists(file("k")));
  advance(1);
  EXPECT_TRUE(fs::exists(file("k")));
  // Saving again after the first flush shows that the timer fires more than once.
  store->saveData(rt::Value::object({{"n", 2}}), "k");
  advance(3000);
  rt::Value back = store->loadData("k");
  EXPECT_EQ(back["n"], rt::Value(2));
}

TEST_F(CToolDataStoreTest, TwoSavesBeforeAFlushWriteTheSecond) {
  rt::Value second = rt::Value::object({{"v", "第二"}, {"list", rt::Value::array({1, 2.5})}});
  store->saveData(rt::Value::object({{"v", "first"}}), "k");
  store->saveData(second, "k");
  store->flushData();
  EXPECT_TRUE(fs::exists(file("k")));
  rt::Value back = store->loadData("k");  // the pending table is empty now: read from the file
  // Reading the file builds a new object; the same reference would mean the answer still came from
  // memory.
  EXPECT_FALSE(back.sameReference(second));
  EXPECT_EQ(back["v"].asString(), "第二");
  EXPECT_EQ(back["list"][1], rt::Value(2.5));
  EXPECT_EQ(loadFromFile("k")["v"].asString(), "第二");
}

TEST_F(CToolDataStoreTest, FileIsTheCiphertextOfTheSerialisedObject) {
  store->saveData(nullptr, "n");
  store->saveData(rt::Value::object({{"a", 1}}), "o");
  store->flushData();
  EXPECT_EQ(fs::file_size(file("n")), 16u);  // a null is one byte, one block
  // Decrypting by hand shows the file layout without relying on loadData, which could hide an
  // error made the same way in both directions.
  rt::ByteArray bytes = rt::File("app-storage:/data_o").readAll();
  ASSERT_EQ(bytes.length() % 16, 0u);
  rt::AesCbc(rt::Hex::toArray("5f3a9c0e7b21d48"), rt::Hex::toArray("a19e3c7d05b6f24")).decrypt(bytes);
  // Go back to the start so that the object is read from its first byte.
  bytes.setPosition(0);
  EXPECT_EQ(bytes.readObject()["a"], rt::Value(1));
  EXPECT_TRUE(loadFromFile("n").isNull());
}

TEST_F(CToolDataStoreTest, DamagedFilesLoadAsNullWithALogLine) {
  struct Case {
    const char* key;
    std::string bytes;
  } cases[] = {
      {"short", std::string(17, 'x')},  // not whole blocks
      {"empty", ""},
      {"noise", std::string(32, '\x5a')},
  };
  // Reading behaves alike in both modes: a damaged file gives null and one log line even in a
  // debug run, where a failed write raises an error.
  for (bool debug : {false, true}) {
    CToolConst::o()->IS_DEBUG = debug;
    for (const auto& c : cases) {
      writeRaw(c.key, c.bytes);
      logs.clear();
      EXPECT_TRUE(store->loadData(c.key).isNull()) << c.key;
      EXPECT_EQ(logs.size(), 1u) << c.key;
    }
  }
}

TEST_F(CToolDataStoreTest, AFailedWriteKeepsTheOldFileAndDoesNotBlockOthers) {
  store->saveData(rt::Value::object({{"v", "old"}}), "a");
  store->flushData();
  rt::Value big =
      rt::Value::object({{"v", std::string(4000, 'n')}});  // "a" cannot be written past 1000 bytes
  {
    // The limit holds for this scope, so both saves are flushed under it and the loads below run
    // without it. The object for "b" fits in 1000 bytes and must be written although "a" failed
    // before it.
    FileSizeLimit limit(1000);
    store->saveData(big, "a");
    store->saveData(rt::Value::object({{"v", "b"}}), "b");
    store->flushData();
  }
  // The old content must still be readable, so a failed write may not truncate or half replace the
  // existing file.
  EXPECT_EQ(store->loadData("a")["v"].asString(), "old");
  EXPECT_EQ(store->loadData("b")["v"].asString(), "b");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("\"a\" not written"), std::string::npos) << logs[0];
  EXPECT_NE(logs[0].find("errno " + std::to_string(EFBIG)), std::string::npos) << logs[0];
  logs.clear();
  store->flushData();  // the failed entry was dropped
  EXPECT_TRUE(logs.empty());

  CToolConst::o()->IS_DEBUG = true;  // a debug build stops after writing the others
  {
    FileSizeLimit limit(1000);
    store->saveData(big, "a");
    store->saveData(rt::Value::object({{"v", "c"}}), "c");
    // The error may be raised only after the remaining entries are written, which the load of "c"
    // below confirms.
    EXPECT_THROW(store->flushData(), rt::Error);
  }
  EXPECT_EQ(store->loadData("c")["v"].asString(), "c");
  EXPECT_EQ(store->loadData("a")["v"].asString(), "old");
}

TEST_F(CToolDataStoreTest, AFailedWriteBeforeExitIsLoggedNotRaisedEvenInADebugRun) {
  CToolConst::o()->IS_DEBUG = true;
  store->saveData(rt::Value::object({{"v", std::string(4000, 'n')}}), "a");
  store->saveData(rt::Value::object({{"v", "b"}}), "b");
  bool written = true;
  {
    FileSizeLimit limit(1000);
    // In a debug run flushData raises on a failed write; here the failure must come back as false,
    // so that an exit is not interrupted.
    EXPECT_NO_THROW(written = store->flushBeforeExit());
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(loadFromFile("b")["v"].asString(), "b");
  // The failed write logs one line, and a second names the keys that were lost.
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[1].find("not written before exit: \"a\""), std::string::npos) << logs[1];
  // The failed entry is no longer pending, so a second call has nothing to write and reports
  // success.
  EXPECT_TRUE(store->flushBeforeExit());
}

TEST_F(CToolDataStoreTest, FilesThatAreNotRegularOrOverTheLimitLoadAsNullNamingTheReason) {
  fs::create_directories(dir);
  // Opening a FIFO for reading normally blocks until a writer appears, so a load that simply
  // opened it would hang this test.
  ASSERT_EQ(::mkfifo(file("fifo").c_str(), 0600), 0);
  // A link inside storage is followed; one that leads outside it is no storage path at all.
  fs::create_symlink(file("fifo"), file("zero"));
  fs::create_symlink("/dev/zero", file("outside"));
  std::ofstream(file("huge")).close();
  // The extra 16 bytes keep the length a multiple of the cipher block, so only the size can be the
  // reason for refusal.
  fs::resize_file(file("huge"), CToolDataStore::MAX_FILE_BYTES + 16);  // sparse: nothing is written
  struct Case {
    const char* key;
    const char* reason;
  } cases[] = {
      {"fifo", "not a regular file"},
      {"zero", "not a regular file"},
      {"huge", "larger than the limit of 16777216 bytes"},
  };
  for (const auto& c : cases) {
    logs.clear();
    EXPECT_TRUE(store->loadData(c.key).isNull()) << c.key;
    ASSERT_EQ(logs.size(), 1u) << c.key;
    EXPECT_NE(logs[0].find(c.reason), std::string::npos) << logs[0];
  }
  // Only the null result is fixed for this link; no reason text is expected.
  EXPECT_TRUE(store->loadData("outside").isNull());
}

TEST_F(CToolDataStoreTest, AnObjectOverTheLimitIsNotWritten) {
  // The text alone is as long as the limit, so the serialised object around it must exceed it.
  store->saveData(rt::Value::object({{"v", std::string(CToolDataStore::MAX_FILE_BYTES, 'x')}}), "big");
  store->flushData();
  EXPECT_FALSE(fs::exists(file("big")));
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("over the limit of 16777216 bytes"), std::string::npos) << logs[0];
}

TEST_F(CToolDataStoreTest, StrayTemporaryFilesAreRemovedWhenTheStoreStarts) {
  fs::create_directories(dir);
  // The stray name begins with a dot and carries ".tmp-" plus a suffix, while the key "k.tmp"
  // becomes "data_k.tmp". The cleanup must tell the two apart, or it would delete saved data.
  std::ofstream(dir / ".data_k.tmp-q1W2e3") << "half";
  store->saveData(rt::Value::object({{"v", 1}}), "k.tmp");  // a key of its own, not a temporary file
  store->flushData();
  EXPECT_EQ(loadFromFile("k.tmp")["v"], rt::Value(1));  // a new store starts
  EXPECT_FALSE(fs::exists(dir / ".data_k.tmp-q1W2e3"));
  EXPECT_TRUE(fs::exists(dir / "data_k.tmp"));
}

TEST_F(CToolDataStoreTest, NoCacheWritesAtOnceAndDropsThePendingObject) {
  store->saveData(rt::Value::object({{"v", 1}}), "k");
  // With the third argument true the file exists before any timer runs.
  store->saveData(rt::Value::object({{"v", 2}}), "k", true);
  EXPECT_TRUE(fs::exists(file("k")));
  // Had the older object stayed pending, this flush would overwrite version 2 with version 1.
  advance(3000);
  EXPECT_EQ(loadFromFile("k")["v"], rt::Value(2));
}

TEST_F(CToolDataStoreTest, KeysBecomeSafeFileNames) {
  // Characters such as the slash, space and percent sign are escaped as % and two hex digits per
  // UTF-8 byte, so one Chinese character gives three groups. Dots stay, but "../x" becomes the
  // single name "data_..%2Fx" and cannot climb out of the directory.
  struct Case {
    const char* key;
    const char* name;
  } cases[] = {
      {"KDataAuth", "data_KDataAuth"}, {"10086beVipBtnClick", "data_10086beVipBtnClick"},
      {"a-b_c.d", "data_a-b_c.d"},     {"../x", "data_..%2Fx"},
      {"a b%", "data_a%20b%25"},       {"中", "data_%E4%B8%AD"},
  };
  for (const auto& c : cases) EXPECT_EQ(CToolDataStore::fileNameOf(c.key), c.name);
  store->saveData(rt::Value::object({{"v", 1}}), "../escape");
  store->flushData();
  EXPECT_TRUE(fs::exists(dir / "data_..%2Fescape"));
  EXPECT_EQ(loadFromFile("../escape")["v"], rt::Value(1));
}

TEST_F(CToolDataStoreTest, KeyAndVectorAreSettingsAndNeverLogged) {
  rt::Settings::o().set(CToolDataStore::KEY_SETTING, "0123456789abcde");
  rt::Settings::o().set(CToolDataStore::IV_SETTING, "edcba9876543210");
  store->saveData(rt::Value::object({{"v", 1}}), "k");
  store->flushData();
  EXPECT_EQ(loadFromFile("k")["v"], rt::Value(1));
  rt::Settings::o().unset(CToolDataStore::KEY_SETTING);  // the default key cannot read it
  EXPECT_TRUE(loadFromFile("k").isNull());
  rt::Settings::o().set(CToolDataStore::KEY_SETTING, "0");  // a key the cipher refuses
  store->saveData(rt::Value::object({{"v", 1}}), "k2");
  store->flushData();
  // The load with the wrong key and the refused key must have left at least one line, or the loop
  // below would check nothing.
  ASSERT_FALSE(logs.empty());
  for (const auto& line : logs) {
    EXPECT_EQ(line.find("0123456789abcde"), std::string::npos) << line;
    EXPECT_EQ(line.find("edcba9876543210"), std::string::npos) << line;
  }
}

}  // namespace
