// The player header: texts, energy bar, head picture (key check, late answers, freeing), VIP badge.
#include "HomeFixture.h"
#include "artlib/SwfMovieClip.h"
#include "ctl/Button.h"
#include "data/DataManagers.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolString.h"
#include "artlib/SwfSprite.h"
#include "gpu/TextField.h"
#include "home/MainSceneUserInfo.h"
#include "kernel/CEventBus.h"
#include "ui/ShopServices.h"
#include "ui/VUXTextureImage.h"
#include "ui/common/HeadImageLoader.h"

namespace {

// Builds the player header from the common library's symbol and checks what it shows as the
// account data changes. Data goes in through CEngine::setData(), mostly by setUser(), and the
// header on the stage follows it; the VIP data and the profile's head update are announced on the
// event bus. Head pictures may arrive some frames after they were asked for, so header() lets time
// pass before it returns. The tests then read texts, widths, clip frames, warnings and recorded
// module entries.
class HeaderTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    loadContentTable("vip");
    loadLook();
    CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", 0}}));
    setUser({});
  }
  // Writes a whole user object each time, defaults first and the changes over them. A field
  // changed by an earlier call therefore falls back to its default unless it is named again: after
  // setUser({{"energy", 62}}), a call with only "coin" puts the energy back to 25.
  void setUser(std::initializer_list<std::pair<std::string, rt::Value>> changes) {
    rt::Value user = rt::Value::object({{"nickname", "Kes"},
                                        {"level", 12},
                                        {"coin", 1500},
                                        {"diamond", 30},
                                        {"energy", 25},
                                        {"headpic", "head_home_1.png"}});
    for (const auto& [k, v] : changes) user.set(k, v);
    CEngine::setData("CDataUserInfo", user);
  }
  // Needs the common library that loadLook() brings in. The 300 ms of frames give the first head
  // picture time to arrive, which tests that read headImage() right away depend on.
  std::shared_ptr<MainSceneUserInfo> header() {
    auto swf = StarlingSwfManager::o()->getSwf(CModuleMainSceneStarling::commonAsset());
    auto h = std::make_shared<MainSceneUserInfo>(swf->createSprite(MainSceneUserInfo::SYMBOL));
    onStage()->addChild(h);
    frames(300);
    return h;
  }
  std::string textOf(const MainSceneUserInfo& h, const char* name) { return h.text(name)->text(); }
  // A tap on the head's touch area; answers how many profile entries it made.
  size_t tapHead(const MainSceneUserInfo& h) {
    // Counted as a difference, so that earlier taps in the same test do not matter.
    const size_t before = entries("CModulePlayerInfo");
    // The touch area is the last child, above the image, whether or not an image is there yet.
    h.headPos()->getChildAt(h.headPos()->numChildren() - 1)->dispatchEventWith(gpu::Event::TRIGGERED, true);
    return entries("CModulePlayerInfo") - before;
  }
};

TEST_F(HeaderTest, EnergyFillsTheBarWithinItsWidth) {
  auto h = header();
  // The bar is 198 wide at 50 energy and held between 0 and 198, while the text shows the raw
  // number: 25 gives 198 * 25 / 50 = 99, 62 stays at 198 but reads "62/50", and -3 gives 0 but
  // reads "-3/50".
  struct Case {
    double energy, width;
    const char* text;
  } cases[] = {{0, 0, "0/50"}, {-3, 0, "-3/50"}, {25, 99, "25/50"}, {50, 198, "50/50"}, {62, 198, "62/50"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.energy);
    setUser({{"energy", c.energy}});
    EXPECT_DOUBLE_EQ(h->energyBar()->width(), c.width);
    EXPECT_EQ(textOf(*h, "energyTxt"), c.text);
  }
}

TEST_F(HeaderTest, CoinsAndDiamondsShortenFromTheirOwnThresholds) {
  auto h = header();
  const std::string coinsFull = CToolNumberChange::numberToString(rt::Value(9999999), 10000000);
  const std::string coinsShort = CToolNumberChange::numberToString(rt::Value(10000000), 10000000);
  // Makes sure the helper does shorten at the threshold; otherwise the comparisons below would
  // pass with a header that never shortens.
  ASSERT_NE(coinsShort, "10000000");
  // One below each threshold, 10000000 for coins and 100000 for diamonds, both are written in
  // full; exactly at the threshold, further down, both are shortened.
  setUser({{"coin", 9999999}, {"diamond", 99999}});
  EXPECT_EQ(textOf(*h, "coinTxt"), "9999999");
  EXPECT_EQ(textOf(*h, "diamondTxt"), "99999");
  EXPECT_EQ(coinsFull, "9999999");
  setUser({{"coin", 10000000}, {"diamond", 100000}});
  EXPECT_EQ(textOf(*h, "coinTxt"), coinsShort);
  EXPECT_EQ(textOf(*h, "diamondTxt"), CToolNumberChange::numberToString(rt::Value(100000), 100000));
  EXPECT_NE(textOf(*h, "diamondTxt"), "100000");
  EXPECT_EQ(textOf(*h, "lvTxt"), "12");
  EXPECT_EQ(textOf(*h, "nameTxt"), "Kes");
}

TEST_F(HeaderTest, ALongNicknameIsCappedByCharacters) {
  auto h = header();
  std::string name;
  for (int i = 0; i < 40; ++i) name += "名";
  setUser({{"nickname", name}});
  // The character takes three bytes in UTF-8, so the 40 characters are 120 bytes and the 32 that
  // stay are the first 96. A cap of 32 bytes would cut the eleventh character apart.
  EXPECT_EQ(textOf(*h, "nameTxt"), name.substr(0, 32 * 3));
}

TEST_F(HeaderTest, TheNewestHeadWinsAndTheReplacedImageIsFreed) {
  auto h = header();
  ASSERT_TRUE(h->headImage());
  // The test holds the image and its texture itself, so that both can still be asked about after
  // the header has let them go.
  auto first = h->headImage();
  auto firstTexture = first->texture();
  ASSERT_TRUE(firstTexture);
  EXPECT_EQ(first->parent(), h->headPos().get());
  EXPECT_EQ(tapHead(*h), 1u);
  // An uncached picture asked first, then the cached one: the cached one answers at once, the first
  // one later, and the later answer changes nothing.
  setUser({{"headpic", "head_home_2.png"}});
  setUser({{"headpic", "head_home_1.png"}});
  auto second = h->headImage();
  EXPECT_NE(second, first);
  // No frame has run since the second picture was set: the old texture is freed at the switch
  // itself.
  EXPECT_TRUE(firstTexture->disposed());
  EXPECT_EQ(first->parent(), nullptr);
  frames(500);
  EXPECT_EQ(h->headImage(), second);
  EXPECT_FALSE(second->texture()->disposed());
  EXPECT_EQ(h->headPos()->numChildren(), 2);  // the image and its touch area
  EXPECT_EQ(tapHead(*h), 1u);
}

// What the header's head loader was last asked for, as a media name ("" when there is no loader).
std::string askedHead(const MainSceneUserInfo& h) {
  if (!h.headLoader()) return "";
  const std::string& source = h.headLoader()->source();
  // What follows the last slash, or the whole source when it has none: "a/b.png" gives "b.png".
  const auto slash = source.rfind('/');
  return slash == std::string::npos ? source : source.substr(slash + 1);
}

TEST_F(HeaderTest, TheHeadPictureByTheAccountsNameAndTheDefaultPortraitWithoutOne) {
  // A new player has no head picture yet: the default portrait of the gender, and no warning (a warning
  // while a reply is handled counts as a failed request). A malformed name warns, naming its source.
  struct Case {
    const char* label;
    rt::Value headpic, gender;
    const char* shown;
    const char* warning;  // nullptr: no head warning at all
  } cases[] = {
      {"no picture yet", "", 0, "card_head_1011.png", nullptr},
      {"no picture yet, gender 1", "", 1, "card_head_1031.png", nullptr},
      {"no headpic at all", rt::Value(), 0, "card_head_1011.png", nullptr},
      {"a valid picture", "head_home_2.png", 0, "head_home_2.png", nullptr},
      {"climbs out of the media folder", "../x", 0, "card_head_1011.png",
       "refused head picture \"../x\" of the account's headpic"},
      {"an absolute path", "/etc/passwd", 1, "card_head_1031.png",
       "refused head picture \"/etc/passwd\" of the account's headpic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Drops what earlier cases logged, so that a warning, or its absence, is judged for this case
    // alone.
    lines.clear();
    // Set before the header is built, so the name is the one it reads at its start, not a later
    // change.
    setUser({{"headpic", c.headpic}, {"gender", c.gender}});
    auto h = header();
    EXPECT_EQ(askedHead(*h), c.shown);
    if (c.warning) {
      EXPECT_TRUE(loggedWith(c.warning));
    } else {
      EXPECT_FALSE(loggedWith("refused head picture"));
      EXPECT_FALSE(loggedWith("without a head picture"));
    }
    // The picture is shown: composed into the head's place under its touch area.
    for (int i = 0; i < 300 && !h->headImage(); ++i) frame();
    ASSERT_TRUE(h->headImage());
    EXPECT_EQ(h->headImage()->parent(), h->headPos().get());
    EXPECT_EQ(h->headPos()->numChildren(), 2);
    // Off the stage and disposed, so that this header does not answer the next case's setUser()
    // and log a warning of its own.
    h->removeFromParent();
    h->dispose();
  }
}

TEST_F(HeaderTest, AHeadUpdateWithAMalformedNameWarnsAndKeepsTheDefaultPortrait) {
  setUser({{"headpic", "head_home_1.png"}, {"gender", 0}});
  auto h = header();
  EXPECT_EQ(askedHead(*h), "head_home_1.png");
  // The refused name does not leave the account's valid picture standing: the header goes to the
  // default portrait of gender 0. A valid name afterwards is taken as usual.
  CEventBus::sharedBus()->dispatchEventWith(MainSceneUserInfo::HEAD_UPDATE, false,
                                            rt::Value::object({{"pic", "/etc/passwd"}}));
  EXPECT_TRUE(loggedWith("refused head picture \"/etc/passwd\" of the profile's head update"));
  EXPECT_EQ(askedHead(*h), "card_head_1011.png");
  CEventBus::sharedBus()->dispatchEventWith(MainSceneUserInfo::HEAD_UPDATE, false,
                                            rt::Value::object({{"pic", "head_home_2.png"}}));
  EXPECT_EQ(askedHead(*h), "head_home_2.png");
}

TEST_F(HeaderTest, VipBadgeByLevelAndTheGoldenFrame) {
  auto h = header();
  // The badge's frame is the level itself, also when the level comes as the string "7"; text that
  // is no number counts as level 0 and is warned about. The golden frame is asked of
  // VipDataManager, so the table decides it and not the test.
  struct Case {
    rt::Value level;
    int frame, kuang;
  } cases[] = {{0, 0, 0}, {3, 3, VipDataManager::hasUserGodenFrame(3) ? 1 : 0}, {"7", 7, VipDataManager::hasUserGodenFrame(7) ? 1 : 0},
               {"abc", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level.toString());
    // The data has to be in place before the event, since the event tells the header to look at
    // it.
    CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", c.level}}));
    CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataVipInfo);
    EXPECT_EQ(h->vipMC()->currentFrame(), c.frame);
    EXPECT_EQ(h->vipKuang()->currentFrame(), c.kuang);
  }
  EXPECT_TRUE(loggedWith("viplevel \"abc\" is no number"));
  EXPECT_EQ(h->vipMC()->totalFrames(), 16);
  EXPECT_EQ(h->vipKuang()->totalFrames(), 2);
}

TEST_F(HeaderTest, ButtonsEnterTheirScreens) {
  auto h = header();
  h->vipContainer()->getChildAt(1)->dispatchEventWith(gpu::Event::TRIGGERED, true);
  EXPECT_EQ(entries("CModuleVip"), 1u);
  CEngine::exitModule("CModuleVip");
  advance(50);  // the screen's art load ends
  h->addDiamondBtn()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  EXPECT_EQ(entries("CModuleShop"), 1u);
  // With nothing installed the press must still leave a recorder behind, and the test reads the
  // call from it.
  CEnergyManager::install(nullptr);
  h->addEnergyBtn()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  ASSERT_TRUE(CEnergyManager::recorder());
  EXPECT_EQ(CEnergyManager::recorder()->calls, (std::vector<std::string>{"popBuyEnergy "}));
  EXPECT_GE(h->addEnergyBtn()->minTouchWidth(), 60);
}

TEST_F(HeaderTest, DisposeStopsListening) {
  auto h = header();
  h->removeFromParent(true);
  setUser({{"energy", 50}});
  // 99 is the width for the default energy of 25. A header that still listened would have gone to
  // 198.
  EXPECT_DOUBLE_EQ(h->energyBar()->width(), 99);
}

}  // namespace
