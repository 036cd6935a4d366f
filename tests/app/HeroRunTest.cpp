// The hero editor end to end: the kestrove program run headless as the seeded "hero-fresh" (level 35,
// exp 5000, nothing spent, power 1) against the local test server over real sockets. From home, the
// globe turned to it, the hero button opens the editor; one power upgrade is confirmed (200 exp, row 2 of the
// sample "heroCardPower"); the skill-tree button opens the tree. Checked on the screenshots (the power bar's
// frames, the experience bars) and on the server's record of the player.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class HeroRunTest : public ClientRunTest {
 protected:
  // The first column at or right of x0 on row y whose pixel is not that colour (x1 when none is).
  static int endOf(const fl::BitmapData& shot, uint32_t colour, int x0, int x1, int y) {
    int x = x0;
    while (x < x1 && shot.getPixel(x, y) == colour) ++x;
    return x;
  }
  // The sample art's colours: the power bar's first two frames, the experience fill and its ground, the
  // editor's and the skill tree's backgrounds.
  static constexpr uint32_t kPower1 = 0xC03044, kPower2 = 0xC03058, kExpFill = 0x40C0E0,
                            kExpGround = 0x303840, kEditorBg = 0x202830, kTreeBg = 0x1C2228;
};

TEST_F(HeroRunTest, FromHomeTheEditorRaisesPowerOnceAndTheSkillTreeShowsTheSamePool) {
  startServer("herorun", "home.json");
  ASSERT_EQ(
      runAs(
          "hero-fresh",
          "--screenshot on:MainSceneStarling:" +
          shot("home") +
          // The hero button lies left of the task button: the globe is dragged right, held
          // still and let go, and the button's part clear of the header is tapped.
          " --at +3000:press:450,250 --at +50:move:500,250 --at +50:move:600,250 --at +50:move:700,250"
          " --at +50:move:800,250 --at +50:move:900,250 --at +300:move:900,250 --at +300:release:900,250"
          " --screenshot +2000:" +
          shot("turned") + " --at +100:tap:300,195" + " --screenshot on:upgradePowerBtn:" + shot("opened") +
          " --screenshot +1500:" + shot("editor") +
          " --at +100:tap:upgradePowerBtn --at +1000:tap:confirmBtn --screenshot +2000:" + shot("raised") +
          " --at +100:tap:upgradeBtn --screenshot on:close_btn:" + shot("tree0") +
          " --screenshot +1500:" + shot("tree") + " --at +100:close"),
      0)
      << err << out;
  auto [editor, raised, tree] = loadShots("editor", "raised", "tree");
  EXPECT_NE(out.find("进入模块 CModuleHeroCardEdit"), std::string::npos) << out;
  EXPECT_NE(out.find("进入模块 CModuleHeroCardUpgrade"), std::string::npos) << out;

  // The editor over its background: power 1 is the bar's first frame, 20 columns at 520 inside a border
  // of 2.
  EXPECT_EQ(editor->getPixel(20, 600), kEditorBg) << std::hex << editor->getPixel(20, 600);
  EXPECT_EQ(endOf(*editor, kPower1, 522, 700, 234), 538);
  // The whole pool (5000 of 5000): the experience bar (382 at 440, 430) is full.
  EXPECT_EQ(endOf(*editor, kExpFill, 446, 830, 439), 822);

  // Raised: power 2 is the second frame, 40 columns; the pool is 4800 of 5000, 366.72 of the 382 columns, the
  // rest the bar's ground.
  EXPECT_EQ(endOf(*raised, kPower2, 522, 700, 234), 558);
  const int fill = endOf(*raised, kExpFill, 446, 830, 439);
  EXPECT_GE(fill, 806);
  EXPECT_LE(fill, 807);
  EXPECT_EQ(raised->getPixel(812, 439), kExpGround) << std::hex << raised->getPixel(812, 439);

  // The skill tree over its background reads the same pool on its bar (382 at 40, 30).
  EXPECT_EQ(tree->getPixel(20, 600), kTreeBg) << std::hex << tree->getPixel(20, 600);
  const int treeFill = endOf(*tree, kExpFill, 46, 422, 39);
  EXPECT_GE(treeFill, 406);
  EXPECT_LE(treeFill, 407);

  // The server's record: one power upgrade, paid 200 exp.
  size_t upgrades = 0;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items())
    upgrades += p["route"].toString() == "main.heroCardHandler.upgradeHeroCardPower";
  EXPECT_EQ(upgrades, 1u);
  const rt::Value players = rt::JSON::parse(read(dir / "players.json"));
  const rt::Value hero = players["players"]["2451"]["hero"];
  EXPECT_EQ(hero["attrcostexp"].toInt(), 200) << rt::JSON::stringify(hero);
  EXPECT_EQ(hero["skillcostexp"].toInt(), 0);
  EXPECT_EQ(hero["card"]["power"].toInt(), 2);
}

}  // namespace
