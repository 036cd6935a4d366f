// Fixture of the handbook's tests: the game registrations, the GPU engine and the display root on the
// main stage with its stage hub, the card and text tables, the packed sample art of the handbook, the
// card faces, the detail and the boxes, a plain layer scene running, and a connected request channel on
// the scripted session client. open() enters the handbook and answers its request with the owned ids.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "data/CardDataManager.h"
#include "data/HandBookData.h"
#include "detail/CModuleCardShow.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "handbook/CModuleHandbook.h"
#include "handbook/HandBookMainView.h"
#include "handbook/HandbookCard.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "rt/Http.h"
#include "rt/Json.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/ScriptedSession.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

class HandbookTest : public GpuEngineTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    CEngine::sharedEngine();
    GpuEngineTest::SetUp();
    session = connectScriptedSession();
    bundle.emplace();
    for (const char* f : {"card.swf", "cardshow.swf", "handbook.swf", "msgbox.swf", "card_selector.swf"})
      bundle->copySample(f);
    forgetLoadedLibraries();
    for (const char* name : {"cardbase", "cardLevelup", "group", "elemental", "lang_cn"}) loadContentTable(name);
    CToolLanguage::o()->init();
    CSystemEvent::init(VFlashRootNode::o());
    bool done = false;
    CClass::loadSwf({"card.swf", "cardshow.swf", "msgbox.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    session->sent.clear();
  }
  void TearDown() override {
    for (const char* m : {"CModuleCardShow", "CModuleHandbook"})
      if (CEngine::sharedEngine()->moduleManager()->getModule(m)->isEnter()) CEngine::exitModule(m);
    advance(1000);
    CSystemEvent::reset();
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    rt::URLLoader::closeAll();
    CToolLanguage::resetInstance();
    HandBookData::_reset();
    GpuEngineTest::TearDown();
  }
  static std::shared_ptr<CModuleHandbook> module() {
    return std::static_pointer_cast<CModuleHandbook>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleHandbook"));
  }
  std::shared_ptr<HandBookMainView> view() const { return module()->mainView(); }
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const {
    return requestsTo(*session, route);
  }
  // Enters the handbook, lets the art load and answers the request with the reply given.
  void openWith(const rt::Value& reply) {
    CEngine::enterModule("CModuleHandbook");
    advance(50);
    ASSERT_NE(view(), nullptr);
    ASSERT_TRUE(session->replyLast(reply));
    advance(1000);  // the scene's push completes
  }
  // Enters the handbook with these owned card ids by type.
  void open(const rt::Value& owned = rt::Value::object()) {
    openWith(rt::Value::object({{"errcode", 0}, {"cards", rt::JSON::stringify(owned)}}));
  }
  // Every listed type of the sample tables with its smallest card id, in table order.
  static std::vector<std::pair<int, int>> listedTypes() {
    std::vector<std::pair<int, int>> out;
    for (int32_t type : CardDataManager::getAllType()) {
      int32_t id = HandBookData::getSmallCardIdInOneType(std::to_string(type));
      rt::Value row = CardDataManager::getCardBaseInfoByCardID(id);
      if (id == 1011 || row["showinbook"].toNumber() == 0) continue;
      out.emplace_back(type, id);
    }
    return out;
  }
  // The cells shown, by their card ids.
  std::vector<int> shownIds() const {
    std::vector<int> out;
    for (const auto& cell : view()->cells())
      if (cell && cell->ui()->visible()) out.push_back(cell->data()["cardid"].toInt());
    return out;
  }
  double barWidth() const { return art()->getChild<fl::MovieClip>("pBar")->getChild<fl::DisplayObject>("mmc")->width(); }
  std::shared_ptr<fl::MovieClip> art() const {
    for (int i = 0; i < view()->numChildren(); ++i)
      if (auto clip = std::dynamic_pointer_cast<fl::MovieClip>(view()->getChildAt(i))) return clip;
    return nullptr;
  }
  std::shared_ptr<fl::DisplayObject> part(const std::string& name) const { return art()->getChild<fl::DisplayObject>(name); }
  void tap(const std::shared_ptr<fl::DisplayObject>& o) {
    auto b = o->getBounds(fl::Stage::main().get());
    fl::Stage::main()->click(b.x + b.width / 2, b.y + b.height / 2);
  }
  // The texts of the open message boxes.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed())
        if (auto t = m->content()->getChild<fl::TextField>("msg")) out.push_back(t->text());
    return out;
  }

  std::shared_ptr<FakeSessionClient> session;
  std::optional<LibraryBundle> bundle;
  std::shared_ptr<VFlashLayerScene> base;
};
