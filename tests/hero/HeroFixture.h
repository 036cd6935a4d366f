// Fixture of the hero card's tests: the game registrations, the GPU engine and the display root on the
// main stage with its stage hub, the card, group, hero and text tables, the packed sample art of the
// hero screens, the card faces, the guide pictures and the boxes, a plain layer scene running, an
// account record in "CDataUserInfo" and a connected request channel on the scripted session client.
// Bus events named in `watch` are counted in `events`.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "data/ButtonService.h"
#include "data/CAccountInfo.h"
#include "data/CDataCards.h"
#include "data/GuideService.h"
#include "data/HeroCardDataManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "gpu/Event.h"
#include "hero/CHeroCardInfo.h"
#include "hero/CModuleHeroCardEdit.h"
#include "hero/CardHeroEditView.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "rt/Http.h"
#include "rewards/CardFaces.h"
#include "rt/Json.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

// The hero record the test server's default hero sends, with the keys of `over` replaced.
inline rt::Value heroJson(const rt::Value& over = rt::Value::object()) {
  rt::Value hero = rt::JSON::parse(R"({"uid": 2001, "level": 3, "cardmaxlevel": 5, "leadership": 4, "maxleadership": 9,
      "power": 2, "maxpower": 9, "photo": 1, "rarity": 3, "groupid": 0, "elementalid": 6, "skilltype": 0,
      "skilleffectvalue_1": 0, "skilleffectvalue_2": 0, "skillcond_1": 0, "skillcond_2": 0,
      "skilleffecttype": 0, "skillTree": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]})");
  for (const auto& [key, value] : over.entries()) hero.set(key, value);
  return hero;
}

// The three entry replies of the hero editor: free resets, spent experience, hero.
struct EntryReplies {
  rt::Value freeReset = rt::Value::object({{"status", 200}, {"leftTimes", 2}});
  rt::Value costExp = rt::Value::object({{"costExp", rt::Value::object({{"attrcostexp", 1000}, {"skillcostexp", 500}})}});
  rt::Value hero = rt::Value::object({{"heroCard", heroJson()}});
};

class HeroTest : public GpuEngineTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    CEngine::sharedEngine();
    GpuEngineTest::SetUp();
    session = FakeSessionClient::installNew();
    CRemoteCall::o()->init("127.0.0.1", 3010);
    session->handshake();
    bundle.emplace();
    for (const char* f : {"card.swf", "cardshow.swf", "msgbox.swf", "guidepig.swf", "card_hero_edit.swf",
                          "card_hero_photo_edit.swf", "card_hero_upgrade.swf", "card_selector.swf"})
      bundle->copySample(f);
    forgetLoadedLibraries();
    for (const char* name : {"cardbase", "cardLevelup", "group", "elemental", "lang_cn", "heroCardSkillActive",
                             "heroCardPower", "heroCardLeaderShip", "heroCardMaxLevel", "xdata"})
      loadContentTable(name);
    HeroCardDataManager::_reset();
    CToolLanguage::o()->init();
    CSystemEvent::init(VFlashRootNode::o());
    bool loaded = false;
    CClass::loadSwf({"card.swf", "cardshow.swf", "msgbox.swf", "guidepig.swf"}, nullptr,
                    [&](const rt::ValueList&) { loaded = true; });
    advance(10);
    ASSERT_TRUE(loaded);
    ButtonService::inst()->init();
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    CHeroCard::attriCostExp = CHeroCard::skillCostExp = 0;
    account(rt::Value::object({{"uid", "2001"}, {"level", 35}, {"exp", 5000}, {"diamond", 300}}));
    // The editor's first-visit guide is done unless a test says otherwise.
    if (guideDone) GuideService::inst()->updateGuide2(CardHeroEditView::GUIDE_NAME);
    session->sent.clear();
  }
  void TearDown() override {
    for (const auto& [type, listener] : _listeners) CEventBus::sharedBus()->removeEventListener(type, listener);
    _listeners.clear();
    for (const char* m : {"CModuleCardShow", "CModuleHeroCardEdit", "CModuleHeroCardUpgrade"})
      if (auto mod = CEngine::sharedEngine()->moduleManager()->getModule(m); mod && mod->isEnter()) CEngine::exitModule(m);
    advance(1000);
    CHeroCard::attriCostExp = CHeroCard::skillCostExp = 0;
    HeroCardDataManager::_reset();
    CSystemEvent::reset();
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    rt::URLLoader::closeAll();
    CToolLanguage::resetInstance();
    GpuEngineTest::TearDown();
  }
  static void account(const rt::Value& record) { CEngine::setData("CDataUserInfo", record); }
  static std::shared_ptr<CModuleHeroCardEdit> editor() {
    return std::static_pointer_cast<CModuleHeroCardEdit>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleHeroCardEdit"));
  }
  static std::shared_ptr<Card> heroCard() { return CEngine::getData("CHeroCard").as<Card>(); }
  // Counts the bus events of that type from now on.
  void watch(const std::string& type) {
    auto counts = _counts;
    gpu::EventListener l = [counts, type](gpu::Event&) { ++(*counts)[type]; };
    CEventBus::sharedBus()->addEventListener(type, l);
    _listeners.emplace_back(type, l);
  }
  int events(const std::string& type) const { return (*_counts)[type]; }
  // The requests sent to that route.
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const {
    std::vector<FakeSessionClient::Sent> out;
    for (const auto& s : session->sent)
      if (s.route == route) out.push_back(s);
    return out;
  }
  // Answers the latest request of that route; false when there is none pending.
  bool answer(const std::string& route, const rt::Value& reply) {
    auto all = sentTo(route);
    return !all.empty() && session->reply(all.back().id, reply);
  }
  // Opens the editor on that hero record.
  void openHero(const rt::Value& over = rt::Value::object(), int freeResets = 2) {
    EntryReplies r;
    r.hero = rt::Value::object({{"heroCard", heroJson(over)}});
    r.freeReset = rt::Value::object({{"status", 200}, {"leftTimes", freeResets}});
    openEditor(nullptr, r);
  }
  // Enters the editor with the parameter given and answers its three requests.
  void openEditor(const rt::Value& params = nullptr, const EntryReplies& r = EntryReplies()) {
    CEngine::enterModule("CModuleHeroCardEdit", params);
    ASSERT_TRUE(answer(CModuleHeroCardEdit::FREE_RESET_ROUTE, r.freeReset));
    ASSERT_TRUE(answer(CModuleHeroCardEdit::COST_EXP_ROUTE, r.costExp));
    ASSERT_TRUE(answer(CModuleHeroCardEdit::HERO_ROUTE, r.hero));
    advance(50);
  }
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

  // The open question boxes, newest last.
  static std::vector<std::shared_ptr<QuestionBox>> questionBoxes() {
    std::vector<std::shared_ptr<QuestionBox>> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i)); q && !q->closed()) out.push_back(q);
    return out;
  }
  static std::vector<std::string> questions() {
    std::vector<std::string> out;
    for (const auto& q : questionBoxes())
      if (auto t = q->content()->getChild<fl::TextField>("msg")) out.push_back(t->text());
    return out;
  }
  // Confirms (or cancels) the newest question.
  void answerQuestion(bool confirm) {
    auto all = questionBoxes();
    ASSERT_FALSE(all.empty());
    tap(confirm ? all.back()->confirmBtn() : all.back()->cancelBtn());
  }
  std::shared_ptr<CardHeroEditView> view() const { return editor()->view(); }
  std::shared_ptr<fl::DisplayObject> part(const std::string& name) const {
    return view()->contentMC()->getChild<fl::DisplayObject>(name);
  }
  std::shared_ptr<fl::TextField> textOf(const std::string& name) const {
    return view()->contentMC()->getChild<fl::TextField>(name);
  }
  static std::string lang(const std::string& key, const rt::Value& params = nullptr) {
    return CToolLanguage::o()->getLanguageString(key, params);
  }

  std::shared_ptr<FakeSessionClient> session;
  std::optional<LibraryBundle> bundle;
  std::shared_ptr<VFlashLayerScene> base;
  bool guideDone = true;

 private:
  std::shared_ptr<std::map<std::string, int>> _counts = std::make_shared<std::map<std::string, int>>();
  std::vector<std::pair<std::string, gpu::EventListener>> _listeners;
};
