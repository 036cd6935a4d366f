/*
 * Checks how the shared event bus handles aliased event names, removal and changes made during a
 * dispatch, then the configuration's defaults, overrides and cached values. The bus and the
 * configuration outlive a single test, so leftovers would reach the next one. The fixture
 * therefore strips the bus after each test, and the device-stage test resets the cached fields it
 * touches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLanguage.h"
#include "support/ManualLoop.h"

class CEventBusTest : public ManualLoopTest {
 protected:
  void TearDown() override {
    // The base-class call is qualified because the bus's own removeEventListeners() without a type
    // removes nothing. Listeners that captured a finished test's locals by reference would
    // otherwise stay on the shared bus.
    CEventBus::sharedBus()->gpu::EventDispatcher::removeEventListeners();
    ManualLoopTest::TearDown();
  }
};

TEST_F(CEventBusTest, AliasesShareOneEvent) {
  auto* bus = CEventBus::sharedBus();
  EXPECT_EQ(bus, CEventBus::sharedBus());
  std::vector<std::string> got;
  bus->addEventListener(CEventConsts::KBattleNetCommandComplete,
                        gpu::EventListener([&](gpu::Event& e) { got.push_back(e.data().toString()); }));
  // Sent under another constant than the one listened for: "movie" arrives because both constants
  // hold the same event text.
  bus->dispatchEventWith(CEventConsts::KBattleMovieComplete, false, "movie");
  bus->dispatchEventWith(CDataEventConsts::KDataUserInfo_RemoteData, false, "other");
  EXPECT_EQ(got, (std::vector<std::string>{"movie"}));
  EXPECT_STREQ(CDataEventConsts::KDataUserInfo_RemoteData, "KDataUserInfoRemoteData");
  EXPECT_STREQ(CEventConsts::KEVENT_IAP_TRANS_CANCEL, "KEvent_IAP_Trans_Finish_Cancel");
}

TEST_F(CEventBusTest, RemoveEventListenersNeedsATypeWithListeners) {
  auto* bus = CEventBus::sharedBus();
  int n = 0;
  bus->addEventListener("A", gpu::EventListener([&](gpu::Event&) { ++n; }));
  bus->removeEventListeners("B");
  bus->removeEventListeners();  // no type: removes nothing
  bus->dispatchEventWith("A");
  EXPECT_EQ(n, 1);
  bus->removeEventListeners("A");
  bus->dispatchEventWith("A");
  EXPECT_EQ(n, 1);
}

TEST_F(CEventBusTest, ChangesDuringADispatch) {
  auto* bus = CEventBus::sharedBus();
  std::vector<std::string> got;
  gpu::EventListener second([&](gpu::Event&) { got.push_back("second"); });
  gpu::EventListener added([&](gpu::Event&) { got.push_back("added"); });
  gpu::EventListener first([&](gpu::Event&) {
    got.push_back("first");
    bus->removeEventListener("E", second);
    bus->addEventListener("E", added);
  });
  bus->addEventListener("E", first);
  bus->addEventListener("E", second);
  // In the first dispatch, first removes second before its turn, and the listener it adds has to
  // wait, which gives "first" alone. The second dispatch gives "first", then "added".
  bus->dispatchEventWith("E");
  bus->dispatchEventWith("E");
  EXPECT_EQ(got, (std::vector<std::string>{"first", "first", "added"}));
}

TEST_F(CEventBusTest, ConfigurationDefaultsAndSettings) {
  auto* c = CApplicationConfig::o();
  EXPECT_EQ(c->STAGE_WIDTH, 960u);
  EXPECT_EQ(c->STAGE_HEIGHT, 640u);
  EXPECT_EQ(c->FONT_NAME, rt::Value("fzltdhk"));
  EXPECT_EQ(std::string(CApplicationConfig::CHANID()), "App Store");
  // 21 is the length of "/mobile/version/check", so the host in front of it is left open.
  EXPECT_EQ(c->UPDATE_SERVER.substr(c->UPDATE_SERVER.size() - 21), "/mobile/version/check");
  EXPECT_EQ(CGameConsts::SERVER_GATE_PORT, 6900);
  EXPECT_EQ(CGameConsts::SERVER_AUTH_PORT, 6911);
  rt::Settings::o().set("server.gateHost", "gate.example");
  EXPECT_EQ(CGameConsts::SERVER_AUTH_HOST(), "gate.example");  // follows the gate host by default
  rt::Settings::o().set("server.authHost", "auth.example");
  EXPECT_EQ(CGameConsts::SERVER_AUTH_HOST(), "auth.example");
  EXPECT_EQ(CGameConsts::UMENGAME_APPKEY_IOS().size(), 24u);
}

TEST_F(CEventBusTest, DeviceStageIsComputedOnceAndProductNameIsNotKeptWhenEmpty) {
  auto* c = CApplicationConfig::o();
  CApplicationConfig::_realStageWidth = CApplicationConfig::_realStageHeight = 0;
  // Static storage lets the lambdas read the current scale without a capture. At 1.5, the 960 by
  // 640 stage gives 1440 by 960.
  static double scale = 1.5;
  CApplicationConfig::rootScaleX = [] { return scale; };
  CApplicationConfig::rootScaleY = [] { return scale; };
  EXPECT_EQ(c->DeviceStageWitdh(), 1440u);
  EXPECT_EQ(c->DeviceStageHeight(), 960u);
  // A fresh computation would now give 960 * 2 = 1920.
  scale = 2;
  EXPECT_EQ(c->DeviceStageWitdh(), 1440u);  // the early value stays
  CApplicationConfig::rootScaleX = CApplicationConfig::rootScaleY = nullptr;
  CApplicationConfig::_realStageWidth = CApplicationConfig::_realStageHeight = 0;

  // The product name comes from the text table; an empty answer is not kept.
  CToolLanguage::resetInstance();
  c->_productName.clear();
  EXPECT_EQ(c->productName(), "");
  CEngine::assetManager()->addObject(
      "lang_cn",
      rt::Value::array({rt::Value::object({{"langid", "PRODUCT_NAME_KESTROVE"}, {"lang_cn", "卡牌"}})}));
  CToolLanguage::o()->init();
  EXPECT_EQ(c->productName(), "卡牌");
  CEngine::assetManager()->removeObject("lang_cn");
  // With the table and the language object's state gone, the name has to come from the
  // configuration's own copy.
  CToolLanguage::resetInstance();
  EXPECT_EQ(c->productName(), "卡牌");  // kept once read
  c->_productName.clear();
}
