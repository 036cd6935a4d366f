// Headless screenshots of the table's views on a manual clock: two rows of small faces on a bare
// overlay (one played and won: its face drawn grey; one selected), both player panels (life 4 in red),
// then the opponent-card pop-up darkening the stage to 35 %. The same steps twice give the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "data/Card.h"
#include "fl/Bitmap.h"
#include "fl/Sprite.h"
#include "gpu/TextField.h"
#include "model/Player.h"
#include "views/BattleCardView.h"
#include "views/PlayerPanel.h"
#include "views/SBattleOppoCardDialogSprite.h"

namespace {

class TableScreenshotTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    if (HasFatalFailure()) return;
    loadTableArt();
    if (HasFatalFailure()) return;
    loadContentTable("lang_cn");
    CEngine::enterDataModule("CSystemSetting");
    BattleParams::params(rt::Value::object({{"battleType", 2}}));
    savedLayer = BattleSeams::o().endGateLayer;
  }
  void TearDown() override {
    BattleSeams::o().endGateLayer = savedLayer;
    BattleParams::params(nullptr);
    FlowTest::TearDown();
  }
  static std::shared_ptr<Card> card(int i, bool used) {
    auto c = std::make_shared<Card>();
    rt::Value parsed = rt::JSON::parse(R"({"cardtype": 1001, "leadership": 8, "power": 6, "level": 2,
      "cardmaxlevel": 4, "needexp": 100, "exp": 50})");
    for (const auto& [k, v] : parsed.entries()) c->set(k, v);
    c->set("groupid", 1 + i % 2);
    c->set("elementalid", 1 + i % 4);
    c->set("rarity", 1 + i);
    if (used) {
      c->set("used", true);
      c->set("win", true);
    }
    return c;
  }
  struct Scene {
    std::shared_ptr<VUXLayer> overlay;
    std::shared_ptr<fl::Sprite> table;
    std::vector<std::shared_ptr<BattleCardView>> cards;
    std::vector<std::shared_ptr<PlayerPanel>> panels;
  };
  Scene build() {
    Scene s;
    s.overlay = std::make_shared<VUXLayer>();
    VUXRootNode::o()->addChild(s.overlay);
    s.table = std::make_shared<fl::Sprite>();
    VFlashRootNode::o()->addChild(s.table);
    for (int row = 0; row < 2; ++row)
      for (int i = 0; i < 4; ++i) {
        auto v = std::make_shared<BattleCardView>();
        v->isMyCard(row == 1);
        s.table->addChild(v);
        v->initStarlingView(s.overlay);
        v->setX(20 + 230 * i);
        v->setY(row == 1 ? 360 : 75.95);
        v->refreshWithData(card(i, row == 1 && i == 0));
        if (row == 1 && i == 2) v->selected(true);
        s.cards.push_back(v);
      }
    for (bool mine : {true, false}) {
      auto p = mine ? std::make_shared<PlayerPanel>("battle.playerpanel.myself", "spr_player_myself")
                    : std::make_shared<PlayerPanel>("battle.playerpanel.oppo", "spr_player_oppo");
      s.table->addChild(p);
      p->initStarlingView(s.overlay);
      p->setX(mine ? 0 : 714);
      p->setY(mine ? 578 : 0);
      auto player = std::make_shared<Player>();
      player->initWithData(rt::JSON::parse(mine ? R"({"life": 4, "remainSoldierNum": 12, "nickname": "me"})"
                                                : R"({"life": 15, "remainSoldierNum": 9, "nickname": "them"})"));
      p->refreshWithPlayerData(player);
      s.panels.push_back(p);
    }
    // Clips (the win label) play to their end, wherever the art libraries' tickers stand.
    frames(20);
    return s;
  }
  void tearDownScene(Scene& s) {
    for (auto& c : s.cards) c->dispose();
    for (auto& p : s.panels) p->dispose();
    s.table->parent()->removeChild(s.table);
    s.overlay->removeFromParent(true);
    frames(2);
  }
  std::string png(std::shared_ptr<fl::BitmapData>* image = nullptr) {
    auto path = std::filesystem::temp_directory_path() /
                ("kestrove_table_" + std::to_string(::getpid()) + "_" + std::to_string(shots++) + ".png");
    auto shot = starling->snapshot();
    EXPECT_TRUE(shot && shot->writePng(path.string()));
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (image) *image = fl::BitmapData::loadPng(path.string());
    std::filesystem::remove(path);
    return bytes.str();
  }
  // Both shots of one run: the table, then the table under the pop-up.
  std::vector<std::string> run(std::shared_ptr<fl::BitmapData>* table, std::shared_ptr<fl::BitmapData>* popped) {
    Scene s = build();
    std::vector<std::string> shots;
    shots.push_back(png(table));
    BattleSeams::o().endGateLayer = [&s] { return s.overlay; };
    auto dialog = SBattleOppoCardDialogSprite::popWithData(card(1, false), nullptr);
    frames(2);
    shots.push_back(png(popped));
    dialog->close();
    tearDownScene(s);
    return shots;
  }
  static bool greyish(uint32_t p) {
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return std::abs(r - g) < 12 && std::abs(g - b) < 12;
  }
  std::function<std::shared_ptr<VUXLayer>()> savedLayer;
  int shots = 0;
};

TEST_F(TableScreenshotTest, FacesPanelsAndThePopUpDrawTheSameTwice) {
  std::shared_ptr<fl::BitmapData> table, popped;
  auto first = run(&table, &popped);
  ASSERT_TRUE(table && popped);
  // The element icon (top right of a face): coloured on a card in play, grey on the played one.
  uint32_t played = table->getPixel(20 + 158 + 15, 360 + 4 + 15);
  uint32_t inPlay = table->getPixel(20 + 230 + 158 + 15, 360 + 4 + 15);
  EXPECT_TRUE(greyish(played)) << std::hex << played;
  EXPECT_FALSE(greyish(inPlay)) << std::hex << inPlay;
  // The pop-up darkens what it does not cover to 35 %.
  for (auto [x, y] : {std::pair{60, 300}, std::pair{900, 250}}) {
    uint32_t before = table->getPixel(x, y), after = popped->getPixel(x, y);
    for (int shift : {16, 8, 0}) {
      double b = (before >> shift) & 0xFF, a = (after >> shift) & 0xFF;
      EXPECT_NEAR(a, b * 0.35, 2) << x << "," << y;
    }
  }
  auto second = run(nullptr, nullptr);
  EXPECT_TRUE(first == second) << "the same steps give the same PNG bytes";
}

}  // namespace
