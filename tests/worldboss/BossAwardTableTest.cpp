// The world boss's award table: the rows listed, the row pictures by prize kind and band, the award
// card, placement by the running scene's kind, and leaving.
#include <string>
#include <vector>

#include "BossFixture.h"
#include "worldboss/CModuleWorldBossRank.h"
#include "assets/JsonManager.h"
#include "data/Card.h"
#include "rewards/CardFaces.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/VUXScene.h"

namespace {

// Enters the real award module with JSON parameters and reads back the view it builds: its rows,
// its card and the layer it hangs on. SetUp loads the bossAward table and then the art, and stops
// the test if the art's callback has not run, since the row and card checks look into that art.
// table() fetches the view afresh and gives null once the module has dropped it. TearDown leaves
// the module before the base fixture is taken down.
class BossAwardTableTest : public BossTest {
 protected:
  void SetUp() override {
    BossTest::SetUp();
    loadContentTable("bossAward");
    bool loaded = false;
    bundle->copySample("card.swf");
    CClass::loadSwf({"boss.swf", "card.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    advance(10);
    ASSERT_TRUE(loaded);
  }
  void TearDown() override {
    CEngine::exitModule("CModuleWorldBossRank");
    BossTest::TearDown();
  }
  static std::shared_ptr<WorldBossRankView> table() {
    auto m = module<CModuleWorldBossRank>("CModuleWorldBossRank");
    return m ? m->view() : nullptr;
  }
  void enterTable(const char* params) {
    CEngine::enterModule("CModuleWorldBossRank", rt::JSON::parse(params));
    advance(1);
  }
};

TEST_F(BossAwardTableTest, FirstPlaceBandsAreNotListed) {
  enterTable(R"({"cardid":null})");
  ASSERT_TRUE(table());
  EXPECT_EQ(table()->parent(), base->normalLayer().get());
  std::vector<std::string> types;
  const rt::Value& rows = table()->list()->dataProvider;
  for (size_t i = 0; i < rows.size(); ++i) types.push_back(rows.at(i).get("type").toString());
  // Twelve of the table's fourteen rows remain, in this order. r1a is listed, so a row is not
  // dropped merely because its type begins with r1.
  EXPECT_EQ(types, (std::vector<std::string>{"r1a", "r2", "r3", "r4-6", "r7-10", "d100", "d5-100", "d25-50", "d10-25",
                                             "d1-10", "l", "x9"}));
  EXPECT_FALSE(table()->cardView()->visible());
  // The table is read anew: a row removed here stays in the table.
  EXPECT_EQ(JsonManager::o()->getJson("bossAward", false).size(), 14u);
}

TEST_F(BossAwardTableTest, RowPicturesByPrizeKindAndBand) {
  struct Case {
    const char* row;
    int icon, prize, rank, bg;
    std::string amount;
  } cases[] = {
      {R"({"type":"r7-10","prize":"coin:5000"})", 4, 3, 4, 3, "5000"},
      // An unknown band and kind keep the row's earlier pictures.
      {R"({"type":"r1a","prize":"medal:7"})", 4, 3, 4, 3, "7"},
      {R"({"type":"l","prize":"ldticket:2"})", 3, 4, 10, 3, "2"},
      {R"({"type":"r2","prize":"diamond:500"})", 2, 2, 1, 1, "500"},
      {R"({"type":"r3","prize":"fragment:30"})", 1, 1, 2, 2, "30"},
      {R"({"type":"d1-10","prize":"coin"})", 1, 1, 9, 3, ""},
      {R"({"type":"d100","prize":"diamond:1:2"})", 2, 2, 5, 3, "1:2"},
  };
  // One item serves all the cases, so their order matters: the second case expects 4, 3, 4 and 3
  // only because the first left those frames.
  auto item = std::make_shared<WorldBossRankItem>();
  fl::Stage::main()->addChild(item);
  ASSERT_TRUE(item->content());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    item->setData(rt::JSON::parse(c.row));
    item->doRefreshData();
    auto frame = [&](const char* n) { return item->content()->getChild<fl::MovieClip>(n)->currentFrame(); };
    EXPECT_EQ(frame("iconMC"), c.icon);
    EXPECT_EQ(frame("prizeMC"), c.prize);
    EXPECT_EQ(frame("rankMC"), c.rank);
    EXPECT_EQ(frame("bgMC"), c.bg);
    // The amount is all that follows the first colon: diamond:1:2 gives 1:2, and coin, which has
    // no colon, gives an empty text rather than the previous case's amount.
    EXPECT_EQ(item->content()->getChild<fl::TextField>("prizeTxt")->text(), c.amount);
  }
  item->removeFromParent(true);
}

TEST_F(BossAwardTableTest, AwardCardAndClose) {
  auto show = recordModule("CModuleCardShow");
  enterTable(R"({"cardid":"1011"})");
  ASSERT_TRUE(table()->cardView()->visible());
  EXPECT_EQ(table()->cardView()->scaleX(), WorldBossRankView::CARD_SCALE);
  tapOn(table()->cardView());
  ASSERT_EQ(show->entered.size(), 1u);
  auto card = show->entered[0].as<Card>();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->get("cardid").toInt(), 1011);
  // Held before the tap because table() gives null after closing; the shared pointer keeps the
  // view alive so that its missing parent can still be checked.
  auto view = table();
  tapOn(view->content()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_FALSE(module<CModuleWorldBossRank>("CModuleWorldBossRank")->isEnter());
  EXPECT_EQ(view->parent(), nullptr);
  EXPECT_FALSE(table());
}

TEST_F(BossAwardTableTest, PlacedByTheRunningScenesKind) {
  auto combined = std::make_shared<VFlashStarlingScene>();
  VUXDirector::o()->pushScene(combined);
  advance(10);
  enterTable(R"({"cardid":null})");
  ASSERT_TRUE(table());
  EXPECT_EQ(table()->parent(), combined->flashScene->aboveLayer().get());
  // Left before the next scene is pushed, so that the second entry places the table by the scene
  // then running.
  CEngine::exitModule("CModuleWorldBossRank");
  VUXDirector::o()->pushScene(std::make_shared<VUXLayerScene>());
  advance(10);
  enterTable(R"({"cardid":null})");
  ASSERT_TRUE(table());
  EXPECT_EQ(table()->parent(), nullptr);
  EXPECT_EQ(table()->list()->dataProvider.size(), 12u);  // built and filled all the same
}

}  // namespace
