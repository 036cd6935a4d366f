// The package cell: each drawing sets every part from the record alone (buttons, badge, faces, icon,
// the entry row's lock), and a tap announces the record to the shop that sells it, once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "assets/VFlashImageLoader.h"
#include "data/GuideService.h"
#include "kernel/CEventBus.h"
#include "shop/ShopPackageItem.h"
#include "guide/GuideManager.h"

namespace {

// Works on a single cell placed on the display root, without entering the main shop. Tests draw
// several records onto the same cell, so a part left over from an earlier record shows up as a
// failure.
class ShopPackageItemTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    bool done = false;
    CClass::loadSwf({"shop.swf", "guidepig.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    ASSERT_TRUE(until([&] { return done; }));
    // One listener serves both shops; the event type tells them apart.
    for (const char* shopName : {"CModuleShop", "CModuleShopB"})
      CEventBus::sharedBus()->addEventListener(ShopPackageItem::OPEN_EVENT + std::string(shopName), onOpen);
    // Made after the libraries are loaded, because its face comes from them.
    cell = std::make_shared<ShopPackageItem>();
    VFlashRootNode::o()->addChild(cell);
    ASSERT_NE(cell->ui(), nullptr);
  }
  void TearDown() override {
    // onOpen captures the fixture, so it has to leave the bus before the fixture is destroyed.
    for (const char* shopName : {"CModuleShop", "CModuleShopB"})
      CEventBus::sharedBus()->removeEventListener(ShopPackageItem::OPEN_EVENT + std::string(shopName),
                                                  onOpen);
    if (cell->parent()) cell->parent()->removeChild(cell);
    ShopTest::TearDown();
  }
  // Setting the record and refreshing together make one drawing.
  void draw(const std::string& json) {
    cell->setData(rt::JSON::parse(json));
    cell->refreshData();
  }
  // Looks on the first face; the parts of the free-package face are taken from ui2() directly.
  std::shared_ptr<fl::DisplayObject> part(const char* name) const { return cell->ui()->getChildByName(name); }
  // A part that does not exist counts as hidden, so a false result does not prove that the part is
  // there.
  bool shown(const char* name) const { return part(name) && part(name)->visible(); }
  std::string badge() const { return cell->discountMC()->getChild<fl::TextField>("txt2")->htmlText(); }
  // Sets the second shop's unlock levels in the configuration table.
  static void unlockLevels(const std::vector<int>& levels) {
    // Replaces the whole table. {20, 15, 30} gives package_10131_level = 20, package_10132_level =
    // 15 and package_10133_level = 30; an empty list leaves other_key alone, so no unlock level is
    // found.
    rt::Value table = rt::Value::object({{"other_key", 1}});
    int n = 1;
    for (int l : levels) table.set("package_1013" + std::to_string(n++) + "_level", l);
    CEngine::assetManager()->addObject("xdataDic", table);
  }

  std::shared_ptr<ShopPackageItem> cell;
  std::vector<std::string> opened;  // "shop numOpen id"
  // Cutting OPEN_EVENT off the event type leaves the shop's name, so a tap for ten is noted as
  // "CModuleShop 10 1002".
  gpu::EventListener onOpen = [this](gpu::Event& e) {
    const rt::Value r = e.data().get("data");
    opened.push_back(e.type().substr(std::string(ShopPackageItem::OPEN_EVENT).size()) + " " +
                     r.get("numOpen").toString() + " " + r.get("id").toString());
  };
};

TEST_F(ShopPackageItemTest, EachDrawingSetsThePartsFromItsRecord) {
  // descColor is decimal here: 8454143 is 0x80FFFF, the value the text colour is compared with
  // below.
  draw(R"({"id": 1002, "price": 50, "cost": "diamond", "desc": "d", "descColor": 8454143, "pic": "p.png",
           "discount": 0.85, "numOpen": 10})");
  EXPECT_TRUE(shown("tenbtn"));
  EXPECT_TRUE(shown("buyBtn2"));
  EXPECT_FALSE(shown("buyBtn"));
  EXPECT_FALSE(shown("buyBtn3"));
  EXPECT_TRUE(cell->discountMC()->visible());
  // The discount is the part of the price still paid, written in tenths: 0.85 becomes 8.5.
  EXPECT_NE(badge().find("8.5折"), std::string::npos);
  EXPECT_EQ(cell->ui()->getChild<fl::MovieClip>("moneyMC")->currentFrame(), 2);
  auto desc = cell->ui()->getChild<fl::TextField>("tipsTxt");
  EXPECT_EQ(desc->textColor(), 0x80FFFFu);
  // The description is placed by its lower edge, so a longer text grows upwards.
  EXPECT_DOUBLE_EQ(desc->y() + desc->height(), ShopPackageItem::DESC_BOTTOM);
  // The price and its icon centred together on buyBtn.
  auto icon = part("moneyMC"), price = part("moneyTxt"), buy = part("buyBtn");
  // Half of the room left over goes before the icon. On a button 200 wide with a price of 60 and
  // an icon of 40, the icon starts 50 in and the price 90 in. buyBtn is hidden for this record but
  // still gives the place.
  EXPECT_DOUBLE_EQ(icon->x(), buy->x() + (buy->width() - price->width() - icon->width()) / 2);
  EXPECT_DOUBLE_EQ(price->x(), icon->x() + icon->width());

  // The height of an ordinary picture, kept to measure the raised one against.
  const double picY = cell->packageImg()->y();
  // The next record: no discount, no multi-open, an unknown currency, the raised picture.
  draw(R"({"id": 1001, "price": 100, "cost": "gold", "desc": "c", "pic": "cardPackage5.png"})");
  EXPECT_FALSE(cell->discountMC()->visible());
  EXPECT_FALSE(shown("tenbtn"));
  EXPECT_TRUE(shown("buyBtn"));
  EXPECT_FALSE(shown("buyBtn2"));
  // A currency the cell does not know falls back to the first frame and to buyBtn.
  EXPECT_EQ(cell->ui()->getChild<fl::MovieClip>("moneyMC")->currentFrame(), 1);
  EXPECT_EQ(cell->packageImg()->source(), "media/cardPackage5.png");
  // This picture sits FACE_Y higher than an ordinary one. The last drawing below must be back at
  // picY, so the shift may not add up from record to record.
  EXPECT_DOUBLE_EQ(cell->packageImg()->y(), picY - ShopPackageItem::FACE_Y);
  // A picture name outside the media folder is refused.
  draw(R"({"id": 1002, "price": 50, "cost": "diamond", "pic": "../../secret.png"})");
  // The cell keeps the picture of the record before.
  EXPECT_EQ(cell->packageImg()->source(), "media/cardPackage5.png");
  EXPECT_TRUE(loggedWith("refused picture"));
  // A discount of 1 is the full price, so the badge stays hidden although the field is set.
  draw(R"({"id": 1003, "price": 1, "cost": "ticket", "discount": 1})");
  EXPECT_TRUE(shown("buyBtn3"));
  EXPECT_FALSE(cell->discountMC()->visible());
  EXPECT_EQ(cell->ui()->getChild<fl::MovieClip>("moneyMC")->currentFrame(), 3);
  EXPECT_DOUBLE_EQ(cell->packageImg()->y(), picY);
}

TEST_F(ShopPackageItemTest, DiscountBadgeNumber) {
  struct Case {
    double discount;
    const char* text;
  };
  // One decimal is kept even when it is zero: 0.8 gives "8.0", while 0.99 gives "9.9".
  for (const auto& c : {Case{0.85, "8.5"}, Case{0.8, "8.0"}, Case{0.5, "5.0"}, Case{0.99, "9.9"}})
    EXPECT_EQ(ShopPackageItem::discountText(c.discount), c.text) << c.discount;
}

TEST_F(ShopPackageItemTest, FreePackagesShowTheSecondFace) {
  // A price of 0 selects the second face, and isRecharged then chooses between getBtn and buyBtn
  // on it.
  draw(R"({"id": 1004, "price": 0, "isRecharged": true})");
  ASSERT_NE(cell->ui2(), nullptr);
  EXPECT_FALSE(cell->ui()->visible());
  EXPECT_TRUE(cell->ui2()->visible());
  EXPECT_TRUE(cell->ui2()->getChildByName("getBtn")->visible());
  EXPECT_FALSE(cell->ui2()->getChildByName("buyBtn")->visible());
  // Kept to show that a second drawing does not move the face again.
  const double y2 = cell->ui2()->y();
  draw(R"({"id": 1004, "price": 0, "isRecharged": false})");
  EXPECT_FALSE(cell->ui2()->getChildByName("getBtn")->visible());
  EXPECT_TRUE(cell->ui2()->getChildByName("buyBtn")->visible());
  EXPECT_EQ(cell->ui2()->y(), y2);
  click(cell->ui2()->getChildByName("buyBtn"));
  // The record has no numOpen, and the tap announces 1.
  EXPECT_EQ(opened, std::vector<std::string>{"CModuleShop 1 1004"});
  // A priced record on the same cell: the first face again.
  draw(R"({"id": 1002, "price": 50, "cost": "diamond"})");
  EXPECT_TRUE(cell->ui()->visible());
  EXPECT_FALSE(cell->ui2()->visible());
}

TEST_F(ShopPackageItemTest, TapsAnnounceTheRecordOnceToItsShop) {
  draw(R"({"id": 1002, "price": 50, "cost": "diamond", "numOpen": 10})");
  // tenbtn announces the record's ten, while buyBtn2 and a tap on the cell itself announce one.
  // Four taps in all must give four entries, so a tap is not reported twice.
  click(part("tenbtn"));
  click(part("buyBtn2"));
  click(cell);
  // This id belongs to the second shop and comes as a string; the event has to carry that shop's
  // name.
  draw(R"({"id": "10132", "price": 80, "cost": "diamond", "numOpen": 1})");
  click(cell);
  EXPECT_EQ(opened, (std::vector<std::string>{"CModuleShop 10 1002", "CModuleShop 1 1002",
                                              "CModuleShop 1 1002", "CModuleShopB 1 10132"}));
  EXPECT_EQ(cell->data().get("numOpen").toNumber(), 1);
}

TEST_F(ShopPackageItemTest, EntryRowLocksBelowTheLowestUnlockLevel) {
  struct Case {
    int level;
    std::vector<int> unlocks;
    bool locked;
  };
  // The lowest of 20, 15 and 30 counts, wherever it stands in the list: level 12 is below 15 and
  // locked, level 15 has reached it and is open. With no unlock levels the row is open even at
  // level 1.
  const Case cases[] = {{12, {20, 15, 30}, true}, {15, {20, 15, 30}, false}, {1, {}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    level(c.level);
    unlockLevels(c.unlocks);
    opened.clear();
    // Drawn twice on purpose: a repeated drawing must not add or shift the lock again.
    for (int twice = 0; twice < 2; ++twice) draw(R"({"id": 1013, "price": 1, "cost": "diamond"})");
    EXPECT_EQ(part("moneyTxt")->visible(), true);
    EXPECT_EQ(cell->ui()->getChild<fl::TextField>("moneyTxt")->text(), "点击进入");
    EXPECT_FALSE(part("moneyMC")->visible());
    EXPECT_DOUBLE_EQ(part("moneyTxt")->x(), part("buyBtn")->x() + 25);
    // The panel may still exist from an earlier row while no longer on the cell, so its parent
    // decides.
    const bool hasPanel = cell->lockPanel() && cell->lockPanel()->parent() == cell.get();
    EXPECT_EQ(hasPanel, c.locked);
    // While locked, the children take no mouse input, so the buttons under the panel cannot be
    // tapped.
    EXPECT_EQ(cell->mouseChildren(), !c.locked);
    if (c.locked) {
      EXPECT_EQ(cell->lockPanel()->getChild<fl::TextField>("labelTxt")->text(), "15级解锁");
      // The last child is drawn on top, so the panel covers the other parts.
      EXPECT_EQ(cell->getChildAt(cell->numChildren() - 1),
                std::static_pointer_cast<fl::DisplayObject>(cell->lockPanel()));
      EXPECT_DOUBLE_EQ(cell->lockPanel()->y(), ShopPackageItem::FACE_Y);  // drawn twice, placed once
    } else {
      // On the entry row a buy enters the second shop instead of announcing a package, so opened
      // stays empty.
      cell->realBuy(1);
      ASSERT_NE(shop("CModuleShopB"), nullptr);
      EXPECT_TRUE(shop("CModuleShopB")->isEnter());
      EXPECT_TRUE(opened.empty());
      // Left again so that the second shop does not stay entered after this row.
      CEngine::exitModule("CModuleShopB");
    }
  }
}

TEST_F(ShopPackageItemTest, TutorialStepTakesTheGuideArtOnce) {
  GuideService::inst()->updateGuide2("first_in");  // a progress list without the shop tutorial
  draw(R"({"id": 1001, "price": 100, "cost": "coin"})");
  cell->addGuideMC();
  auto art = GuideManager::inst()->getGuideAsset("guide5");
  ASSERT_NE(art, nullptr);
  EXPECT_EQ(art->parent(), cell.get());
  // With step 1 recorded, the tap takes the art off the cell and moves the progress on to step 2.
  GuideService::inst()->updateGuide2("guide_first_in_shop");  // step 1 done
  click(cell);
  EXPECT_EQ(art->parent(), nullptr);
  EXPECT_TRUE(GuideService::inst()->isGuide("guide_first_in_shop", 2));
  // Step 2 done: the art stays and the progress too.
  cell->addGuideMC();
  click(cell);
  EXPECT_EQ(art->parent(), cell.get());
  EXPECT_FALSE(GuideService::inst()->isGuide("guide_first_in_shop", 3));
  // Both taps still announced the package; the tutorial does not swallow them.
  EXPECT_EQ(opened.size(), 2u);
  // The art comes from GuideManager and is not the cell's own, so it is taken off before the cell
  // goes.
  cell->removeChild(art);
}

}  // namespace
