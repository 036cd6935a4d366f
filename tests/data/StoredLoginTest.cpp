/*
 * Checks the stored login and the choice of server. The uid, the token and the server id share one
 * CDataAuth record, which AuthManager and ServerManager both read and write. ServerManager also
 * caches the row of the current server, so a test that edits the record directly must drop that
 * cache before the edit can show. The gate and authentication addresses are put together from a
 * server row, with the settings taking precedence.
 */
#include <string>
#include <vector>

#include "DataFixture.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "rt/System.h"
#include "session/CDataAuth.h"

namespace {

// The ids and flags mix numbers, texts and booleans. "one" is the default for the quelt channel,
// "two" the default otherwise, and "three" has no flag but stands last, which matters for unknown
// ids.
constexpr const char* kServers = R"([
  {"serverid": 1, "servername": "one", "isdefault": 0, "queltDefault": 1, "quelt": 1},
  {"serverid": "2", "servername": "two", "isdefault": true},
  {"serverid": 3, "servername": "three"}
])";

class StoredLoginTest : public DataTest {
 protected:
  void configure() override {
    DataTest::configure();
    table("servers", kServers);
    // The managers work on this module's record, so it is entered before any test body runs.
    CEngine::enterDataModule("CDataAuth");
  }
  // Gives the live record, not a copy: the tests set members on the result and the managers see
  // the change at once, with no event.
  static rt::Value record() { return CEngine::getData("CDataAuth"); }
};

TEST_F(StoredLoginTest, AFreshInstallHasNoLoginAndSavesTheDefaultServerOnFirstUse) {
  EXPECT_EQ(rt::JSON::stringify(record()), "{}");
  // Without a login the uid reads as the text "0", while the token reads as null.
  EXPECT_EQ(AuthManager::getUid(), "0");
  EXPECT_TRUE(AuthManager::getToken().isNull());
  std::vector<std::string> announced;
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataAuth, [&](gpu::Event& e) {
    announced.push_back(rt::JSON::stringify(e.data()));
  });
  // With no id saved, asking for the current server picks the default and also writes its id, so
  // this getter changes the record and sends one event.
  rt::Value row = ServerManager::getCurrentServer();
  EXPECT_EQ(row["servername"].asString(), "two");
  EXPECT_EQ(record()["serverid"], rt::Value("2"));
  EXPECT_EQ(announced, std::vector<std::string>{R"({"serverid":"2"})"});
}

TEST_F(StoredLoginTest, TheLoginOutlivesARestart) {
  AuthManager::setUidAndToken("1234", "tok-secret");
  ServerManager::saveCurrentServer("3");
  restart();
  EXPECT_EQ(AuthManager::getUid(), "1234");
  EXPECT_EQ(AuthManager::getToken(), rt::Value("tok-secret"));
  EXPECT_EQ(ServerManager::getCurrentServer()["servername"].asString(), "three");
  // The login steps write log lines, and the token's text must not turn up in them.
  for (const auto& line : lines) EXPECT_EQ(line.find("tok-secret"), std::string::npos) << line;
}

TEST_F(StoredLoginTest, UidsThatAreFalsyReadAsZeroAndSetUidKeepsTheOldOneForAnEmptyText) {
  struct Case {
    rt::Value uid;
    std::string read;
  } cases[] = {{"", "0"}, {0, "0"}, {nullptr, "0"}, {77, "77"}, {"88", "88"}};
  for (const auto& c : cases) {
    // Written straight into the record, since setUid would ignore the empty text and the first
    // case could not be set up.
    record().set("uid", c.uid);
    EXPECT_EQ(AuthManager::getUid(), c.read) << rt::JSON::stringify(c.uid);
  }
  AuthManager::setUid("42");
  int announced = 0;
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataAuth, [&](gpu::Event&) { ++announced; });
  // The empty text leaves "42" in place, yet the call still announces once. Listeners therefore
  // cannot take an event as proof of a new uid.
  AuthManager::setUid("");
  EXPECT_EQ(AuthManager::getUid(), "42");
  EXPECT_EQ(announced, 1);
  // Unlike setUid with an empty text, this call does clear the login: the uid falls back to "0"
  // and the token to null.
  AuthManager::setUidAndToken(nullptr, nullptr);
  EXPECT_EQ(AuthManager::getUid(), "0");
  EXPECT_TRUE(AuthManager::getToken().isNull());
}

TEST_F(StoredLoginTest, TheCurrentServerFollowsTheSavedIdLooselyElseTheChannelsDefault) {
  struct Case {
    const char* channel;
    rt::Value saved;
    const char* table;
    const char* current;  // servername, or "" for none
    // The type matters as well as the value: a saved 2 that matches stays the number 2, while a
    // default chosen by the manager is saved as the text "2".
    rt::Value savedAfter;
  } cases[] = {
      {"App Store", "3", kServers, "three", "3"},  // saved, "3" against 3
      {"App Store", 2, kServers, "two", 2},        // 2 against "2"
      {"App Store", "99", kServers, "two", "2"},   // unknown: the default, saved
      {"App Store", "", kServers, "two", "2"},     // empty: the default
      {"quelt", nullptr, kServers, "one", "1"},    // partner: queltDefault decides, isdefault ignored
      {"App Store", nullptr, R"([{"serverid": 5, "servername": "five", "queltDefault": 1},
                                 {"serverid": 6, "servername": "six"}])",
       "six", "6"},                                  // none flagged for the channel: the last row
      {"App Store", nullptr, "[]", "", nullptr},     // no row: null, nothing saved
  };
  for (const auto& c : cases) {
    rt::Settings::o().set("channel", c.channel);
    table("servers", c.table);
    // The order counts: first an empty record, then the cache is dropped, and last the saved id
    // goes in directly. The next lookup must then search this case's table instead of returning
    // the row of the case before.
    CEngine::setData("CDataAuth", rt::Value::object());
    ServerManager::saveCurrentServer("");  // drops the cached row
    record().set("serverid", c.saved);
    rt::Value row = ServerManager::getCurrentServer();
    std::string what = std::string(c.channel) + " " + rt::JSON::stringify(c.saved) + " " + c.table;
    if (*c.current) {
      EXPECT_EQ(row["servername"].toString(), c.current) << what;
    } else {
      EXPECT_TRUE(row.isNull()) << what;
    }
    // Compared as JSON text, in which 2 and "2" differ, so an id that was rewritten in another
    // type is noticed.
    EXPECT_EQ(rt::JSON::stringify(record()["serverid"]), rt::JSON::stringify(c.savedAfter)) << what;
  }
  EXPECT_TRUE(logged("ServerManager.getCurrentServer: the table \"servers\" has no row"));
}

TEST_F(StoredLoginTest, ASavedChoiceReplacesTheCachedRowAndUnknownIdsNameTheLastRow) {
  EXPECT_EQ(ServerManager::getCurrentServer()["servername"].asString(), "two");
  // An edit that bypasses saveCurrentServer is not noticed while a row is cached.
  record().set("serverid", "3");
  EXPECT_EQ(ServerManager::getCurrentServer()["servername"].asString(), "two");  // cached
  ServerManager::saveCurrentServer("1");
  EXPECT_EQ(ServerManager::getCurrentServer()["servername"].asString(), "one");
  // This lookup goes by the id it is given and leaves the current choice aside. It matches "1" and
  // 1 alike, and an unknown id gives the last row, "three", not the default "two". An empty table
  // gives null.
  EXPECT_EQ(ServerManager::getCurrentServer2("3")["servername"].asString(), "three");
  EXPECT_EQ(ServerManager::getCurrentServer2(1)["servername"].asString(), "one");
  EXPECT_EQ(ServerManager::getCurrentServer2("nope")["servername"].asString(), "three");
  table("servers", "[]");
  EXPECT_TRUE(ServerManager::getCurrentServer2("1").isNull());
}

TEST_F(StoredLoginTest, TheGateAndAuthenticationAddressesTakeTheSettingsOverTheRow) {
  rt::Value row = rt::JSON::parse(
      R"({"gatehost": "g.example", "gateport": 7001, "authhost": "a.example", "authport": "7002"})");
  struct Case {
    std::vector<std::pair<const char*, const char*>> settings;
    const char* gate;
    const char* auth;
  };
  const Case cases[] = {
      {{}, "http://g.example:7001", "http://a.example:7002"},
      {{{"server.gatePort", "39001"}}, "http://g.example:39001", "http://a.example:7002"},
      {{{"server.authHost", "127.0.0.1"}, {"server.authPort", "39002"}}, "http://g.example:7001",
       "http://127.0.0.1:39002"},
      {{{"server.gateHost", "127.0.0.1"}}, "http://127.0.0.1:7001", "http://a.example:7002"},
  };
  for (const auto& c : cases) {
    // Settings outlast a case, so all four are cleared first. Otherwise the 39001 of the second
    // case would still show up in the third.
    for (const char* key : {"server.gateHost", "server.gatePort", "server.authHost", "server.authPort"})
      rt::Settings::o().unset(key);
    for (const auto& [key, value] : c.settings) rt::Settings::o().set(key, value);
    EXPECT_EQ(ServerManager::gateAddress(row), c.gate);
    EXPECT_EQ(ServerManager::authAddress(row), c.auth);
  }
}

}  // namespace
