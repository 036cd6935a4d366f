// Test fixture for the workshop's display-list screens: small card tables (rarity 4 type 400 of race 1 at
// levels 1, 2, 9 and 10; rarity 5 type 500 of race 2; rarity 5 type 510 of races 1 and 3; rarity 6 type
// 600), the "decompose" and "fragment" tables (fragment rows -1, -2, 4001, 5001, 5101, 4002 with ids 1 to
// 6), "xdata" (S composing from level 20, renewal 50 diamonds), the sample texts, the art libraries loaded, stand-ins for the modules the
// screens enter, and helpers for the boxes they open.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "assets/JsonManager.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "data/CDataUserInfo.h"
#include "data/CardDataManager.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "services/FeatureServices.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "support/RegisteredModules.h"
#include "support/ScriptedSession.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDialogQueue.h"

#define WORKSHOP_STAND_IN(Cls, Name)                   \
  class Cls : public CModuleRecordingPlaceholder {     \
    KESTROVE_CLASS(Cls, CModuleBase, "kestrove.tests") \
   public:                                             \
    Cls() : CModuleRecordingPlaceholder(Name) {}       \
  };
WORKSHOP_STAND_IN(WorkshopShopStandIn, "CModuleShop")
WORKSHOP_STAND_IN(WorkshopCardShowStandIn, "CModuleCardShow")
WORKSHOP_STAND_IN(WorkshopSelectorStandIn, "CModuleScrollSelector")

inline rt::Value workshopRow(int id, int type, int level, int rarity, int group, int group2 = 0) {
  // Power and picture are derived from the arguments: level 10 gives power 100, and type 400 gives
  // card_head_400.png. A group2 of 0 means no second race; only 5101 in the tables passes one.
  return rt::Value::object({{"cardid", id},          {"cardtype", type},  {"level", level},   {"awaken", 0},
                            {"rarity", rarity},      {"groupid", group},  {"groupid2", group2}, {"elementalid", 1},
                            {"leadership", level},   {"power", level * 10}, {"headpic", "card_head_" + std::to_string(type) + ".png"}});
}

// Base for the workshop screen tests. A derived fixture calls this SetUp first and this TearDown
// last, since its screens need the stage and the libraries while they are being removed.
class WorkshopScreenTest : public LogCaptureTest, protected RegisteredModules {
 protected:
  // Runs once per suite, while everything in SetUp is built anew for each test.
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    auto* assets = CEngine::assetManager();
    assets->addObject("cardbase",
                      rt::Value::array({workshopRow(4001, 400, 1, 4, 1), workshopRow(4002, 400, 2, 4, 1),
                                        workshopRow(4009, 400, 9, 4, 1), workshopRow(4010, 400, 10, 4, 1),
                                        workshopRow(5001, 500, 1, 5, 2), workshopRow(5101, 510, 1, 5, 1, 3),
                                        workshopRow(6001, 600, 1, 6, 2)}));
    assets->addObject("group", rt::Value::array({rt::Value::object({{"groupid", 1}}),
                                                 rt::Value::object({{"groupid", 2}}),
                                                 rt::Value::object({{"groupid", 3}})}));
    // A later row of a rarity wins: rarity 4 yields 10.
    assets->addObject("decompose", rt::Value::array({rt::Value::object({{"rarity", 4}, {"fragment", 7}, {"coin", 1}}),
                                                     rt::Value::object({{"rarity", 4}, {"fragment", 10}, {"coin", 100}}),
                                                     rt::Value::object({{"rarity", "5"}, {"fragment", "20"}, {"coin", 200}})}));
    // The row id and the card id are separate numbers: card 4001 sits in row 3, with 300 coins and
    // 20 fragments as its price.
    auto fragmentRow = [](int id, int cardid, int coin, int fragment) {
      return rt::Value::object({{"id", id}, {"cardid", cardid}, {"coin", coin}, {"fragment", fragment}});
    };
    assets->addObject("fragment", rt::Value::array({fragmentRow(1, -1, 500, 30), fragmentRow(2, -2, 200, 15),
                                                    fragmentRow(3, 4001, 300, 20), fragmentRow(4, 5001, 600, 40),
                                                    fragmentRow(5, 5101, 600, 40), fragmentRow(6, 4002, 300, 20)}));
    assets->addObject("xdata", rt::Value::array({rt::Value::object({{"id", "fragS"}, {"level", 20}}),
                                                 rt::Value::object({{"id", "fragDiamond"}, {"cost", 50}})}));
    // The sample texts are loaded first and the test names added to them, so the language table
    // has to be stored again afterwards.
    loadContentTable("lang_cn");
    rt::Value lang = JsonManager::o()->getJson("lang_cn", true);
    if (!lang.isArray()) lang = rt::Value::array();
    // Each key is its own text, so a test can expect the plain key wherever a card's name is
    // shown.
    for (const char* key : {"CARD_NAME_400", "CARD_NAME_500", "CARD_NAME_510", "CARD_NAME_600"})
      lang.push(rt::Value::object({{"langid", key}, {"lang_cn", key}}));
    assets->addObject("lang_cn", lang);
    // Both singletons may still hold data from an earlier test, so they are reset after the new
    // tables are in place and before anything reads cards or texts.
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
    // Message and question boxes open on a layer of this root node, which TearDown takes off the
    // stage again.
    fl::Stage::main()->addChild(VFlashRootNode::o());
    session = connectScriptedSession();
    bundle.emplace();
    for (const char* f : {"msgbox.swf", "card.swf", "card_lib.swf", "fragment.swf"}) bundle->copySample(f);
    // Libraries count as loaded across tests; forgetting them makes the load below read the files
    // just copied into the bundle.
    forgetLoadedLibraries();
    bool done = false;
    CClass::loadSwf({"msgbox.swf", "card.swf", "card_lib.swf", "fragment.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    // The load reports through a callback, so the clock has to move before its result can be
    // checked.
    advance(10);
    ASSERT_TRUE(done);
    install<WorkshopShopStandIn>("CModuleShop");
    install<WorkshopCardShowStandIn>("CModuleCardShow");
    install<WorkshopSelectorStandIn>("CModuleScrollSelector");
    CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", 100000}, {"diamond", 500}}));
    if (auto u = user()) u->fragment(0);
    // Comes last, so that requests sent during the set-up do not count in a test.
    session->sent.clear();
  }
  void TearDown() override {
    // Boxes go first and entered modules next, while the stage and the art they use still exist.
    // The loaded libraries are forgotten before the bundle with their files is released.
    closeBoxes();
    for (const char* m : {"CModuleShop", "CModuleCardShow", "CModuleScrollSelector", "CModuleNetworkLoading"})
      if (auto mod = module(m); mod && mod->isEnter()) CEngine::exitModule(m);
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
  static std::shared_ptr<CDataUserInfo> user() {
    // Gives null when the data module is missing or of another type.
    return std::dynamic_pointer_cast<CDataUserInfo>(
        CEngine::sharedEngine()->dataManager()->getDataModule("CDataUserInfo"));
  }
  static std::string text(const char* key) { return CToolLanguage::o()->getLanguageString(key); }
  static rt::Value owned(double orderId, double cardId, double exp = 0) {
    // Level, rarity, race and type are copied from the card table, so cardId has to be one of its
    // rows: 4010 gives level 10 and rarity 4.
    auto base = CardDataManager::getCardBaseInfoByCardID(static_cast<uint32_t>(cardId));
    return rt::Value(std::make_shared<UserCardData>(rt::Value::object(
        {{"cardorderid", orderId}, {"cardid", cardId}, {"level", base.get("level")}, {"exp", exp},
         {"rarity", base.get("rarity")}, {"groupid", base.get("groupid")}, {"cardtype", base.get("cardtype")}})));
  }
  static std::vector<rt::Value> entries(const std::string& name) {
    auto m = module<CModuleRecordingPlaceholder>(name);
    return m ? m->entries() : std::vector<rt::Value>{};
  }
  static bool overlayUp() { return module("CModuleNetworkLoading")->isEnter(); }
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_NE(o, nullptr);
    // Sends the event straight to the object, without hit testing, so position, cover and
    // visibility play no part. Tests about layers click the stage instead.
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  // The open question boxes, oldest first.
  static std::vector<std::shared_ptr<QuestionBox>> questions() {
    std::vector<std::shared_ptr<QuestionBox>> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    // A closed box can still be a child of the layer, so being present is not enough to count as
    // open.
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i)); q && !q->closed()) out.push_back(q);
    return out;
  }
  // The texts of the open message and question boxes, oldest first.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i) {
      auto child = layer->getChildAt(i);
      std::shared_ptr<fl::MovieClip> content;
      if (auto m = std::dynamic_pointer_cast<MessageBox>(child); m && !m->closed()) content = m->content();
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(child); q && !q->closed()) content = q->content();
      // Children that are neither kind of box, or already closed, leave content empty and are
      // passed over.
      if (content)
        if (auto t = content->getChild<fl::TextField>("msg")) out.push_back(t->text());
    }
    return out;
  }
  static void closeBoxes() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Walks from the top down, because closing a box may take it off the layer; the lower indexes
    // still to come remain valid.
    for (int i = layer->numChildren(); i-- > 0;) {
      auto child = layer->getChildAt(i);
      if (auto m = std::dynamic_pointer_cast<MessageBox>(child); m && !m->closed()) m->close();
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(child); q && !q->closed()) q->close();
    }
  }
  // Confirms the newest question box.
  static void confirm() {
    // The list runs from oldest to newest, so the last element is the question on top. The
    // assertion ends only this helper and not the calling test.
    auto open = questions();
    ASSERT_FALSE(open.empty());
    click(open.back()->confirmBtn());
  }
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const { return requestsTo(*session, route); }

  std::shared_ptr<FakeSessionClient> session;
  // Optional, so that the bundle is created in SetUp and released at a fixed point in TearDown,
  // not just when the fixture is destroyed.
  std::optional<LibraryBundle> bundle;
};
