// Fixture of the deck editor's tests: the cards fixture (tables, texts, scripted session) plus the
// display root on the main stage with its stage hub, the packed sample art of the editor, a plain scene
// below the editor's, the player's level and VIP records, and a card detail module that records what it
// was entered with. open() enters the editor and answers its two requests.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CardsFixture.h"
#include "assets/CClass.h"
#include "cards/CModuleCardEdit.h"
#include "cards/CardEditLists.h"
#include "cards/CardEditView.h"
#include "data/ButtonService.h"
#include "data/Card.h"
#include "data/DeckData.h"
#include "data/GuideService.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "kernel/CModuleManager.h"
#include "rt/Http.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/Pointer.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

// Stands in for the card detail: keeps the parameters of each entry.
class RecordingCardShow : public CModuleBase {
  KESTROVE_CLASS(RecordingCardShow, CModuleBase, "kestrove.tests")
 public:
  RecordingCardShow() : CModuleBase("CModuleCardShow") {}
  std::vector<rt::Value> entered;

 protected:
  void onEnter(const rt::Value& params) override { entered.push_back(params); }
};

class CardEditTest : public CardsTest {
 protected:
  // Stage points: the centre of owned cell i, of deck cell i (four a row), and of the buttons.
  static constexpr double kOwnedX = 66;
  static double ownedY(int i) { return 65 + 60 + i * 140; }
  static double deckX(int i) { return 190 + (i % 4) * 187 + 92; }
  static double deckY(int i) { return 100 + 100 + (i / 4) * 210; }

  void SetUp() override {
    CardsTest::SetUp();
    bundle.emplace();
    for (const char* f : {"card.swf", "card_edit.swf", "guidepig.swf", "card_selector.swf", "msgbox.swf"})
      bundle->copySample(f);
    forgetLoadedLibraries();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    CSystemEvent::init(VFlashRootNode::o());
    loadArt(true);
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value("CModuleCardShow"));
    manager->template register_<RecordingCardShow>();
    ButtonService::inst()->init();
    ButtonService::inst()->cardEightUnlocked(true);
    ButtonService::inst()->cardEditUnlocked(true);
    guideStep(guideStepAtStart);
    CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", 2}}));
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 15}}));
    CEngine::enterDataModule("CDataDeck");
    session->sent.clear();
  }
  void TearDown() override {
    if (CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardEdit")->isEnter())
      CEngine::exitModule("CModuleCardEdit");
    CSystemEvent::reset();
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    rt::URLLoader::closeAll();
    CardsTest::TearDown();
  }
  // Loads the sample art (the editor's own only when asked), forgetting what was loaded before.
  void loadArt(bool withEditorArt) {
    forgetLoadedLibraries();
    std::vector<std::string> files = {"card.swf", "guidepig.swf", "card_selector.swf", "msgbox.swf"};
    if (withEditorArt) files.push_back("card_edit.swf");
    bool done = false;
    CClass::loadSwf(files, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
  }
  // The deck tutorial's progress: step n recorded.
  static void guideStep(int n) {
    for (int i = 0; i < n; ++i) GuideService::inst()->updateGuide2(CardEditView::GUIDE);
  }

  static std::shared_ptr<CModuleCardEdit> module() {
    return std::static_pointer_cast<CModuleCardEdit>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardEdit"));
  }
  static std::shared_ptr<RecordingCardShow> cardShow() {
    return std::static_pointer_cast<RecordingCardShow>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardShow"));
  }
  static bool overlayUp() {
    return CEngine::sharedEngine()->moduleManager()->getModule("CModuleNetworkLoading")->isEnter();
  }
  std::shared_ptr<CardEditView> view() const { return module()->view(); }

  // n owned cards of order ids 1..n (card ids 10011, 10021, ... of distinct types), level 1 each.
  static rt::Value ownedCards(int n, double level = 1) {
    rt::Value out = rt::Value::array();
    for (int i = 1; i <= n; ++i)
      out.push(rt::Value::object({{"cardorderid", i}, {"cardid", 10001 + 10 * i}, {"level", level}, {"rarity", 1 + i % 5},
                                  {"leadership", i}, {"power", 100 + i}, {"groupid", 1 + i % 4},
                                  {"elementalid", 1 + i % 3}, {"awaken", 0}}));
    return out;
  }
  // A deck object as the server sends it.
  static rt::Value deck(int id, std::vector<int> ids, bool isDefault = false) {
    rt::Value content = rt::Value::array();
    for (int i : ids) content.push(i);
    return rt::Value::object({{"uid", 1}, {"deckid", id}, {"isdefault", isDefault ? 1 : 0}, {"deckcontent", content}});
  }
  // The decks into "CDataDeck" (as the deck module holds them) and as the reply of the deck request.
  void holdDecks(const rt::Value& decks) {
    rt::Value reply = rt::Value::object({{"alldecks", decks}});
    DeckParser parser;
    CEngine::setData("CDataDeck", parser.initWithData(reply));
    decksReply = reply;
  }
  // Enters the editor and answers both requests; the screen is built.
  void open(const rt::Value& params, const rt::Value& cards) {
    CEngine::enterModule("CModuleCardEdit", params);
    advance(10);
    answer(CModuleCardEdit::CARDS_ROUTE, rt::Value::object({{"allcards", cards}}));
    answer(CModuleCardEdit::DECKS_ROUTE, decksReply);
    advance(10);
    ASSERT_TRUE(view());
  }
  // Answers the last request sent on route.
  void answer(const std::string& route, const rt::Value& reply) {
    for (auto it = session->sent.rbegin(); it != session->sent.rend(); ++it)
      if (it->route == route) {
        session->reply(it->id, reply);
        return;
      }
    ADD_FAILURE() << "no request on " << route;
  }
  // The order ids of an array of records (markers as 0).
  static std::vector<double> ids(const rt::Value& arr) {
    std::vector<double> out;
    for (const auto& v : arr.items()) {
      auto c = v.as<UserCardData>();
      out.push_back(c ? c->cardOrderId() : 0);
    }
    return out;
  }
  std::vector<double> deckIds() const { return ids(view()->curDeck()->deckcontent()); }
  std::vector<double> ownedIds() const { return ids(view()->cardSelList()->scrollBox()->dataProvider); }
  // A tap: press, release in place.
  void tap(double x, double y) {
    press(x, y);
    advance(50);
    release(x, y);
  }
  void click(double x, double y) { tapAt(x, y); }
  std::string countText() const { return view()->cardNumsText()->text(); }
  uint32_t countColor() const { return view()->cardNumsText()->textColor(); }
  // Centre of a named button of the art, in stage coordinates.
  fl::Point centreOf(const std::string& name) const {
    auto b = view()->button(name);
    auto r = b->getBounds(fl::Stage::main().get());
    return {r.x + r.width / 2, r.y + r.height / 2};
  }

  // The deck tutorial's recorded step at the start (2: done, no tutorial).
  int guideStepAtStart = 2;
  std::optional<LibraryBundle> bundle;
  std::shared_ptr<VFlashLayerScene> base;
  rt::Value decksReply = rt::Value::object({{"alldecks", rt::Value::array()}});
};
