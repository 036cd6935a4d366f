/*
 * Checks how the settings, the public configuration and the event log are read, changed and kept.
 * A test enters a data module, takes its record through CEngine::getData and hands changes back
 * through setData, which saves them and announces them on the event bus. Where saving matters, the
 * test calls restart and enters the module again, so that the values must come from the store.
 */
#include <string>
#include <vector>

#include "DataFixture.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CPublicConfig.h"

namespace {

class SettingsTest : public DataTest {};

TEST_F(SettingsTest, DefaultsComeFromTheTuningTableAndStayInMemoryUntilTheFirstChange) {
  table("xdataDic", R"({"battle_anim_open": 0})");
  CEngine::enterDataModule("CSystemSetting");
  // The table's 0 turns into the boolean false, and battleSpeed, which the table lacks, falls back
  // to 1. Comparing the JSON text also fixes the types and the order of the members.
  EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CSystemSetting")),
            R"({"sound":true,"music":true,"animation":false,"battleSpeed":1,"isFirstHelp":true})");
  // Nothing was changed before this restart, so no defaults were saved and the second table
  // decides. Had the first entry saved them, animation would still be false below.
  restart();
  table("xdataDic", R"({"battle_anim_open": 1, "battleSpeed": 2})");
  CEngine::enterDataModule("CSystemSetting");
  rt::Value copy = CEngine::getData("CSystemSetting");
  EXPECT_EQ(copy["animation"], rt::Value(true));
  EXPECT_EQ(copy["battleSpeed"], rt::Value(2));
}

TEST_F(SettingsTest, GetDataHandsOutACopyThatCountsOnlyOnceHandedBack) {
  table("xdataDic", "{}");
  CEngine::enterDataModule("CSystemSetting");
  std::vector<std::string> announced;
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataSystemSetting, [&](gpu::Event& e) {
    announced.push_back(rt::JSON::stringify(e.data()["music"]));
  });
  rt::Value copy = CEngine::getData("CSystemSetting");
  copy.set("music", false);
  // Changing the copy leaves the module's record alone until setData takes the copy back.
  EXPECT_EQ(CEngine::getData("CSystemSetting")["music"], rt::Value(true));
  CEngine::setData("CSystemSetting", copy);
  EXPECT_EQ(CEngine::getData("CSystemSetting")["music"], rt::Value(false));
  // A single entry shows that the change to the copy announced nothing and that setData announced
  // the new value once.
  EXPECT_EQ(announced, std::vector<std::string>{"false"});
  restart();
  CEngine::enterDataModule("CSystemSetting");
  EXPECT_EQ(CEngine::getData("CSystemSetting")["music"], rt::Value(false));
}

class PublicConfigTest : public DataTest {};

TEST_F(PublicConfigTest, StartsWithTheBuildsValuesAndSettingsAddresses) {
  // The setting is in place before the configuration is reset and its module entered, so the fresh
  // record can take it up.
  rt::Settings::o().set("server.resourceBase", "http://res.example/");
  CPublicConfig::o()->_reset();
  CEngine::enterDataModule("CDataPublicConfig");
  rt::Value c = CEngine::getData("CDataPublicConfig");
  EXPECT_EQ(c["RESOUNRCE_SERVER"].asString(), "http://res.example/");
  // An empty text and null are different starting values here, so the two checks must not be
  // merged into one test for emptiness.
  EXPECT_EQ(c["MD5_REMOTE"], rt::Value(""));
  EXPECT_TRUE(c["MD5_LOCAL"].isNull());
  EXPECT_EQ(c["ERROR_LOG_SERVER"].asString(), "http://127.0.0.1:5788/clientError");
  EXPECT_EQ(c["PHP_SERVER_BASE"].asString(), "http://127.0.0.1:10543/");
  EXPECT_EQ(CApplicationConfig::o()->UPDATE_SERVER, "http://127.0.0.1:10543/mobile/version/check");
}

TEST_F(PublicConfigTest, MembersOfAnyNameAreCopiedSavedAndBackAfterARestart) {
  CEngine::enterDataModule("CDataPublicConfig");
  int announced = 0;
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataPublicConfig, [&](gpu::Event&) { ++announced; });
  // "force" and "version" show that names without an accessor of their own are kept too. A name
  // such as "share-url" could not be a C++ member, so these are read through get.
  CEngine::setData("CDataPublicConfig",
                   rt::JSON::parse(R"({"RESOUNRCE_SERVER": "http://cdn/", "force": 1, "version": {"share-url": "u"}})"));
  // Three members in one call still make one event.
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(CPublicConfig::o()->get("force"), rt::Value(1));
  restart();
  CEngine::enterDataModule("CDataPublicConfig");
  EXPECT_EQ(CPublicConfig::o()->RESOUNRCE_SERVER(), rt::Value("http://cdn/"));
  EXPECT_EQ(CPublicConfig::o()->get("force"), rt::Value(1));
  EXPECT_EQ(CPublicConfig::o()->get("version")["share-url"], rt::Value("u"));
}

TEST_F(PublicConfigTest, NullUndefinedAndFalseChangeSaveAndSendNothing) {
  CEngine::enterDataModule("CDataPublicConfig");
  int announced = 0;
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataPublicConfig, [&](gpu::Event&) { ++announced; });
  // Taken as text, because a second handle to the same record would change along with it and prove
  // nothing.
  std::string before = rt::JSON::stringify(CPublicConfig::o()->record());
  for (const rt::Value& v : {rt::Value(nullptr), rt::Value(), rt::Value(false)}) CEngine::setData("CDataPublicConfig", v);
  EXPECT_EQ(announced, 0);
  EXPECT_EQ(rt::JSON::stringify(CPublicConfig::o()->record()), before);
  // Null from the store means that none of the three calls saved a record.
  EXPECT_TRUE(CToolDataStore::o()->loadData("KDataPublicConfig").isNull());
}

class EventLogTest : public DataTest {};

TEST_F(EventLogTest, AnEventRecordedOnceIsThereAtEveryLaterStart) {
  CEngine::enterDataModule("CDataEventLog");
  rt::Value log = CEngine::getData("CDataEventLog");
  // The flag has to go through setData, since after the restart it can come back from saved data
  // alone.
  log.set("EVENT_BEGIN_OPEN", true);
  CEngine::setData("CDataEventLog", log);
  restart();
  CEngine::enterDataModule("CDataEventLog");
  EXPECT_EQ(CEngine::getData("CDataEventLog")["EVENT_BEGIN_OPEN"], rt::Value(true));
}

}  // namespace
