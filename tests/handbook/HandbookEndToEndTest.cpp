// The handbook end to end against the local test server over real sockets: the seeded "collector"
// starts up to the game state, opens the handbook as the menu's gallery button does, pages and filters
// it, opens an owned card's detail, its skill tree, a form's full art and the share, then an unowned
// card, and closes, all by taps at stage points; the composed frames are checked by pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/VFlashImageLoader.h"
#include "bridges/CModuleShareWeibo.h"
#include "cards/FlashCardView.h"
#include "cards/SmallCardView.h"
#include "data/Card.h"
#include "detail/CModuleCardShow.h"
#include "detail/CardShowFullView.h"
#include "detail/CardShowSkillView.h"
#include "detail/CardShowView.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "handbook/CModuleHandbook.h"
#include "handbook/HandBookMainView.h"
#include "handbook/HandbookCard.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "session/CDataAuth.h"
#include "support/Pointer.h"
#include "support/ServerEndToEnd.h"
#include "support/RegisteredModules.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

class HandbookEndToEndTest : public ServerEndToEndTest, protected RegisteredModules {
 protected:
  HandbookEndToEndTest()
      : ServerEndToEndTest("handbook",
                           {"--scenario", TestServer::sourceDir() + "/testserver/scenarios/game-init.json"}) {}
  void SetUp() override {
    ServerEndToEndTest::SetUp();
    startEngine(true);
    if (HasFatalFailure()) return;
    startWithoutLoginScreen();
    server.session("tokens", rt::Value::object({{"tok-2009", "2009"}}));
    AuthManager::setUidAndToken("2009", "tok-2009");
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([] { return CRemoteCall::o()->isConnected(); }));
    ASSERT_TRUE(until([] { return state() == "CStateGaming"; }));
    settle();
    for (const char* name : {"cardbase", "cardLevelup", "group", "elemental"}) loadContentTable(name);
    CSystemEvent::init(VFlashRootNode::o());
    bool loaded = false;
    CClass::loadSwf({"card.swf", "cardshow.swf", "card_selector.swf", "guidepig.swf"}, nullptr,
                    [&](const rt::ValueList&) { loaded = true; });
    ASSERT_TRUE(until([&] { return loaded; }));
    CEngine::exitModule("CModuleNetworkLoading");
  }
  void TearDown() override {
    CSystemEvent::reset();
    ServerEndToEndTest::TearDown();
  }
  static std::shared_ptr<HandBookMainView> book() { return module<CModuleHandbook>("CModuleHandbook")->mainView(); }
  static std::shared_ptr<CModuleCardShow> detail() { return module<CModuleCardShow>("CModuleCardShow"); }
  void tapAt(double x, double y) {
    press(x, y);
    advance(50);
    release(x, y);
    advance(20);
  }
  void tapOn(const std::shared_ptr<fl::DisplayObject>& o) {
    auto r = o->getBounds(fl::Stage::main().get());
    tapAt(r.x + r.width / 2, r.y + r.height / 2);
  }
  // The composed frame's colour at a stage point.
  static uint32_t pixel(int x, int y) { return fl::Stage::main()->snapshot()->getPixel(x, y); }
  static std::shared_ptr<fl::DisplayObject> inBook(const std::string& name) {
    for (int i = 0; i < book()->numChildren(); ++i)
      if (auto art = std::dynamic_pointer_cast<fl::MovieClip>(book()->getChildAt(i)))
        return art->getChild<fl::DisplayObject>(name);
    return nullptr;
  }
  std::shared_ptr<HandbookCard> cellOf(bool owned) const {
    for (const auto& cell : book()->cells())
      if (cell->ui()->visible() && cell->data()["isOwn"].truthy() == owned) return cell;
    return nullptr;
  }
  // A point of a cell's head picture clear of the rarity badge and the label, once the picture has arrived.
  fl::Point headPoint(const std::shared_ptr<HandbookCard>& cell) {
    EXPECT_TRUE(until([&] { return cell->cardHead()->isLoaded(); }));
    auto r = cell->cardHead()->getBounds(fl::Stage::main().get());
    return {r.x + 10, r.y + r.height - 10};
  }
  std::shared_ptr<fl::DisplayObject> inDetail(const std::string& name) const {
    return detail()->view()->contentMovieClip()->getChild<fl::DisplayObject>(name);
  }
  static std::shared_ptr<fl::DisplayObjectContainer> above() {
    auto scene = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene());
    return scene ? scene->aboveLayer() : nullptr;
  }
  template <class V>
  static std::shared_ptr<V> topOf(const std::shared_ptr<fl::DisplayObjectContainer>& layer) {
    for (int i = layer->numChildren() - 1; i >= 0; --i)
      if (auto v = std::dynamic_pointer_cast<V>(layer->getChildAt(i))) return v;
    return nullptr;
  }
};

}  // namespace

TEST_F(HandbookEndToEndTest, TheCollectorBrowsesTheHandbookAndItsCards) {
  if (HasFatalFailure()) return;
  CEngine::enterModule("CModuleHandbook");
  ASSERT_TRUE(until([] { return book() && !book()->crtData().empty(); }));
  settle();
  EXPECT_EQ(book()->progressText()->text(), "7/14");
  auto mmc = std::dynamic_pointer_cast<fl::MovieClip>(inBook("pBar"))->getChild<fl::DisplayObject>("mmc");
  EXPECT_EQ(mmc->width(), 95);
  // Page 1: twelve cells; owned heads show their own picture, unowned the neutral one.
  int shown = 0;
  for (const auto& cell : book()->cells()) shown += cell->ui()->visible();
  EXPECT_EQ(shown, 12);
  auto owned = cellOf(true), unowned = cellOf(false);
  ASSERT_NE(owned, nullptr);
  ASSERT_NE(unowned, nullptr);
  auto ownedAt = headPoint(owned), unownedAt = headPoint(unowned);
  EXPECT_EQ(pixel(ownedAt.x, ownedAt.y) == 0x505860u, false);
  EXPECT_EQ(pixel(unownedAt.x, unownedAt.y), 0x505860u);

  // The next page holds the last two types; the race filter lists race 1 from page 1.
  tapOn(inBook("nextBtn"));
  EXPECT_EQ(book()->crtPage(), 1);
  shown = 0;
  for (const auto& cell : book()->cells()) shown += cell->ui()->visible();
  EXPECT_EQ(shown, 2);
  tapOn(inBook("filterBtn"));
  ASSERT_TRUE(book()->filterBar()->visible());
  tapOn(book()->filterBar()->getChild<fl::DisplayObject>("filterRaceBtn"));
  ASSERT_TRUE(until([] { return module<CModuleBase>("CModuleScrollSelector")->isEnter(); }));
  settle();
  tapAt(480, (640 - 5 * 60) / 2.0 + 60 + 30);  // the second of five rows: race 1
  ASSERT_TRUE(until([] { return book()->raceFilter() == 1; }));
  EXPECT_EQ(book()->crtPage(), 0);
  for (const auto& cell : book()->cells()) {
    if (cell->ui()->visible()) {
      EXPECT_TRUE(cell->data()["groupid"].toInt() == 1 || cell->data()["groupid2"].toInt() == 1);
    }
  }
  EXPECT_EQ(book()->progressText()->text(), "7/14");

  // An owned card of race 1 with an awakened form (type 1010): its detail over the handbook.
  std::shared_ptr<HandbookCard> dragon;
  for (const auto& cell : book()->cells())
    if (cell->ui()->visible() && cell->data()["cardtype"].toInt() == 1010) dragon = cell;
  ASSERT_NE(dragon, nullptr);
  ASSERT_TRUE(dragon->data()["isOwn"].truthy());
  auto at = headPoint(dragon);
  tapAt(at.x, at.y);
  ASSERT_TRUE(until([] { return detail()->view() && detail()->view()->stage(); }));
  EXPECT_EQ(detail()->cardInfo()->get("cardid").toInt(), 10103);
  EXPECT_FALSE(detail()->cardInfo()->get("locked").truthy());
  EXPECT_EQ(pixel(5, 5), 0x1E2430u);  // the detail's background covers the handbook

  // Skill tree, the first form, then right up to the awakened form, not attained yet.
  tapOn(inDetail("upgradeTreeButton"));
  auto panel = topOf<CardShowSkillView>(above());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(pixel(5, 5), 0x000000u);
  tapOn(panel->movieclip()->getChild<fl::DisplayObject>("level1"));
  auto full = topOf<CardShowFullView>(panel);
  ASSERT_NE(full, nullptr);
  for (int i = 0; i < 5; ++i) tapOn(full->rightBtn());
  EXPECT_EQ(full->currentIndex(), 5u);
  EXPECT_EQ(full->bigCard()->cardinfo()->get("originpic").toString(), CardShowFullView::AWAKEN_ART);
  EXPECT_FALSE(full->rightBtn()->visible());
  tapAt(5, 5);  // the full art's backdrop
  EXPECT_EQ(topOf<CardShowFullView>(panel), nullptr);
  tapAt(5, 5);  // the panel's backdrop
  EXPECT_EQ(panel->parent(), nullptr);
  EXPECT_TRUE(detail()->isEnter());

  // Share to the messenger: a picture of the detail without the panel.
  tapOn(inDetail("shareBtn"));
  auto wx = detail()->view()->getChild<fl::MovieClip>("sharePanel")->getChild<fl::DisplayObject>("WXBtn");
  auto r = wx->getBounds(fl::Stage::main().get());
  int wxX = static_cast<int>(r.x + r.width / 2), wxY = static_cast<int>(r.y + r.height / 2);
  EXPECT_EQ(pixel(wxX, wxY), 0x40B040u);
  auto share = module<CModuleShareWeibo>("CModuleShareWeibo");
  std::vector<rt::Value> shares;
  share->setEntryObserver([&shares](const rt::Value& p) { shares.push_back(p); });
  tapOn(wx);
  ASSERT_TRUE(until([&] { return !shares.empty(); }));
  rt::Value params = shares.back();
  share->setEntryObserver(nullptr);
  EXPECT_EQ(params["platform"], rt::Value("wechat"));
  EXPECT_EQ(params["style"], rt::Value(2));
  auto image = params["image"].as<fl::Bitmap>();
  ASSERT_NE(image, nullptr);
  EXPECT_NE(image->bitmapData()->getPixel(wxX, wxY), 0x40B040u);
  EXPECT_TRUE(detail()->isEnter());
  // The share dialog over the detail; its close button leaves it.
  ASSERT_TRUE(until([&] { return share->view() && share->view()->numChildren() > 0; }));
  settle();
  tapOn(std::dynamic_pointer_cast<fl::DisplayObjectContainer>(share->view()->getChildAt(0))->getChildByName("closeBtn"));
  EXPECT_FALSE(share->isEnter());

  // A tap on the face closes the detail.
  settle();
  tapOn(detail()->view()->bigCard());
  EXPECT_FALSE(detail()->isEnter());

  // Back to all races; an unowned card: the locked art, and placeholder faces in its skill tree.
  tapOn(inBook("filterBtn"));
  tapOn(book()->filterBar()->getChild<fl::DisplayObject>("filterRaceBtn"));
  ASSERT_TRUE(until([] { return module<CModuleBase>("CModuleScrollSelector")->isEnter(); }));
  settle();
  tapAt(480, (640 - 5 * 60) / 2.0 + 30);  // the first row: all races
  ASSERT_TRUE(until([] { return book()->raceFilter() == 0; }));
  auto stranger = cellOf(false);
  ASSERT_NE(stranger, nullptr);
  at = headPoint(stranger);
  tapAt(at.x, at.y);
  ASSERT_TRUE(until([] { return detail()->view() && detail()->view()->stage(); }));
  EXPECT_TRUE(detail()->cardInfo()->get("locked").truthy());
  EXPECT_EQ(detail()->view()->bigCard()->cardImage()->source(), "media/card_big_awaken.jpg");
  tapOn(inDetail("upgradeTreeButton"));
  panel = topOf<CardShowSkillView>(above());
  ASSERT_NE(panel, nullptr);
  auto slot1 = panel->movieclip()->getChild<fl::DisplayObjectContainer>("level1");
  std::shared_ptr<SmallCardView> face;
  for (int i = 0; i < slot1->numChildren() && !face; ++i) face = std::dynamic_pointer_cast<SmallCardView>(slot1->getChildAt(i));
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->cardinfo()->get("thumbnail").toString(), CardShowSkillView::LOCKED_THUMBNAIL);
  tapOn(slot1);
  EXPECT_EQ(topOf<CardShowFullView>(panel), nullptr);
  tapAt(5, 5);
  tapOn(detail()->view()->bigCard());
  EXPECT_FALSE(detail()->isEnter());

  // Close: the handbook's scene goes.
  auto scene = module<CModuleHandbook>("CModuleHandbook")->scene();
  tapOn(inBook("closeBtn"));
  ASSERT_TRUE(until([&] { return VUXDirector::o()->runningScene() != std::static_pointer_cast<IScene>(scene); }));
  EXPECT_FALSE(module<CModuleHandbook>("CModuleHandbook")->isEnter());
  EXPECT_EQ(requests(CModuleHandbook::ROUTE).size(), 1u);
  EXPECT_TRUE(uncaught.empty());
}
