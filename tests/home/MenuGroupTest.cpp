// The menu's moving parts: the button group's row and column, its list rules, and the switch.
#include <cmath>
#include <numbers>

#include "HomeFixture.h"
#include "gpu/Image.h"
#include "home/MenuButtons.h"

namespace {

// Half a turn: shortly after a press the icon must have turned by more than 0 but less than this.
constexpr double kPi = std::numbers::pi;

// The groups are fed with items built by hand, so the widths and heights behind the expected
// positions are known; the switch comes from MenuBtn::make().
class MenuGroupTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    loadLook();
  }
  // A menu item whose "main" is w x h (with a "light" when asked).
  static std::shared_ptr<BtnItem> item(double w, double h, bool light = false) {
    auto skin = std::make_shared<gpu::Sprite>();
    auto main = std::make_shared<gpu::Quad>(w, h);
    // BtnItem finds its parts by child name; without a "light" child its light() is null.
    main->setName("main");
    skin->addChild(main);
    if (light) {
      auto l = std::make_shared<gpu::Quad>(10, 10);
      l->setName("light");
      skin->addChild(l);
    }
    return BtnItem::make(skin);
  }
};

TEST_F(MenuGroupTest, ARowFliesLeftByWidthsAndGapsAColumnUp) {
  auto layer = onStage();
  BtnGroup row(80, 84, layer);
  std::vector<std::shared_ptr<BtnItem>> items = {item(100, 50), item(100, 50), item(100, 50)};
  for (const auto& b : items) ASSERT_TRUE(row.add(b));
  for (const auto& b : items) {
    EXPECT_EQ(b->x(), -20);  // 80 - 100
    EXPECT_EQ(b->y(), 34);
    EXPECT_EQ(b->alpha(), 0);
    EXPECT_EQ(b->parent(), layer.get());
  }
  // The first item moves 20 + 100 + 30 = 150 and each next one 100 + 30 further, hence 150, 280,
  // 410; the x values end at -170, -300 and -430.
  row.flyH();
  frames(600);
  const double flown[] = {150, 280, 410};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_NEAR(items[i]->x(), -20 - flown[i], 1e-6) << i;
    EXPECT_EQ(items[i]->alpha(), 1);
  }
  // back() returns the items to where add() placed them and fades them out: the third goes from
  // -430 to -20.
  row.back();
  frames(600);
  EXPECT_NEAR(items[2]->x(), -20, 1e-6);
  EXPECT_EQ(items[2]->alpha(), 0);

  BtnGroup column(80, 84, layer);
  auto tall = item(60, 80);
  column.add(tall);
  // A column leads with -20 instead of 20: the item starts at 84 - 80 = 4 and rises by -20 + 80 +
  // 30 = 90, while x stays at 80 - 60.
  column.flyV();
  frames(600);
  EXPECT_NEAR(tall->y(), 4 - 90, 1e-6);
  EXPECT_NEAR(tall->x(), 20, 1e-6);
}

TEST_F(MenuGroupTest, SizemcGivesTheWidthTheRestUsesMainsOwnSize) {
  auto skin = std::make_shared<gpu::Sprite>();
  auto main = std::make_shared<gpu::Sprite>();
  main->setName("main");
  main->addChild(std::make_shared<gpu::Quad>(120, 70));
  auto size = std::make_shared<gpu::Quad>(90, 10);
  size->setName("sizemc");
  main->addChild(size);
  skin->addChild(main);
  auto b = BtnItem::make(skin);
  EXPECT_EQ(b->getWidth(), 90);
  EXPECT_EQ(b->getHeight(), 70);
  // Placement subtracts main's real bounds, not getWidth(): 200 - 120 = 80, where sizemc's 90
  // would give 110.
  b->init(200, 100);
  EXPECT_EQ(b->posX(), 80);
  EXPECT_EQ(b->posY(), 30);
}

TEST_F(MenuGroupTest, ListRules) {
  auto layer = onStage();
  BtnGroup g(80, 84, layer);
  auto a = item(10, 10), b = item(20, 10), c = item(30, 10), d = item(40, 10), e = item(50, 10);
  EXPECT_TRUE(g.add(a));
  // add() had put it at 80 - 10 = 70; moving it to 5 makes a second placement visible.
  a->setX(5);
  EXPECT_FALSE(g.add(a));
  EXPECT_EQ(a->x(), 5);  // not placed again
  EXPECT_EQ(g.length(), 1);
  EXPECT_TRUE(g.remove(a));
  EXPECT_FALSE(g.remove(a));
  EXPECT_EQ(a->parent(), layer.get());  // stays in the container
  g.add(a);
  g.add(b);
  g.addAt(c, 1);  // inside: a, c, b
  g.addAt(d, 9);  // past the end: appended
  g.addAt(e, -1);  // negative: first, added and placed
  EXPECT_EQ(g.buttons(), (std::vector<std::shared_ptr<BtnItem>>{e, a, c, b, d}));
  EXPECT_EQ(e->parent(), layer.get());
  EXPECT_EQ(e->x(), 30);
  g.removeAt(a, 1);
  EXPECT_EQ(g.length(), 5);
}

TEST_F(MenuGroupTest, TheLightShowsAndHidesWhenThereIsOne) {
  auto lit = item(10, 10, true), plain = item(10, 10);
  ASSERT_TRUE(lit->light());
  EXPECT_FALSE(lit->light()->visible());
  lit->showAninLight();
  EXPECT_TRUE(lit->light()->visible());
  lit->hideAninLight();
  EXPECT_FALSE(lit->light()->visible());
  plain->showAninLight();  // nothing to show
  EXPECT_FALSE(plain->light());
}

TEST_F(MenuGroupTest, TheSwitchSpinsOneTurnPerPressAndFlipsItsState) {
  auto sw = MenuBtn::make();
  ASSERT_TRUE(sw->icon());
  EXPECT_EQ(sw->getSkin()->name(), "spr_ms_menu");
  EXPECT_FALSE(sw->light()->visible());
  sw->setX(100);
  sw->setY(100);
  onStage()->addChild(sw);
  int clicks = 0;
  sw->addEventListener(MenuBtn::MENU_CLICK, [&](gpu::Event& e) {
    EXPECT_FALSE(e.bubbles());
    ++clicks;
  });
  frame();
  const double w = sw->width();
  // The switch stands at (100, 100), so this lands 30 right of and 40 below its origin.
  auto tap = [&] {
    press(130, 140);
    release(130, 140);
  };
  // Two quick presses: forwards, then back from wherever it stands; the state is the first one.
  tap();
  EXPECT_TRUE(sw->openMenu());
  EXPECT_FALSE(sw->light()->visible());
  const double forwards = sw->icon()->rotation();
  EXPECT_LT(forwards, 0);
  EXPECT_GT(forwards, -kPi);
  // The state flips with the press, not at the end of the spin, so this closes the menu while the
  // icon is still turning.
  tap();
  EXPECT_GT(sw->icon()->rotation(), forwards);
  EXPECT_FALSE(sw->openMenu());
  EXPECT_TRUE(sw->light()->visible());  // shown while the menu is closed
  EXPECT_EQ(clicks, 2);
  frames(600);
  EXPECT_NEAR(sw->icon()->rotation(), 0, 1e-9);
  EXPECT_EQ(sw->width(), w);  // never shrinks
  EXPECT_EQ(sw->getSkin()->scaleX(), 1);
  // The next spin is one turn from 0.
  tap();
  EXPECT_LT(sw->icon()->rotation(), 0);
  EXPECT_GT(sw->icon()->rotation(), -kPi);
  frames(600);
  EXPECT_NEAR(sw->icon()->rotation(), 0, 1e-9);
  // The third press has already opened the menu; this call sets the state rather than flipping it,
  // so it stays open.
  sw->setMenuOpen();
  EXPECT_TRUE(sw->openMenu());
  EXPECT_FALSE(sw->light()->visible());
}

}  // namespace
