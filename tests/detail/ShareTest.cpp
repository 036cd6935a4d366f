/*
 * Tests the share panel of the card detail, from the tap that opens it to the entry handed to
 * CModuleShareWeibo. The fixture opens the detail for card 10103 and sets an observer on the share
 * module, so that entries land in `shares` and a test can read their params after a tap. One test
 * follows the backdrop and its order against the panel, one compares pixels of the shared picture
 * with a snapshot taken beforehand, and one counts the files left in a picture directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "DetailFixture.h"
#include "assets/CImageCache.h"
#include "assets/CImageUtils.h"
#include "bridges/CModuleShareWeibo.h"
#include "fl/Bitmap.h"
#include "kernel/CApplicationConfig.h"
#include "rt/System.h"

class ShareTest : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    // A solid blue watermark at hand, so that snapshots answer at once.
    CImageCache::o()->addCache("media/watermark.png", std::make_shared<fl::BitmapData>(40, 20, true, 0xFF0000FF));
    share()->setEntryObserver([this](const rt::Value& params) { shares.push_back(params); });
    open(card(10103));
  }
  std::shared_ptr<fl::MovieClip> sharePanelOnView() const { return view()->getChild<fl::MovieClip>("sharePanel"); }
  std::shared_ptr<fl::DisplayObject> panelButton(const char* name) const {
    return sharePanelOnView()->getChild<fl::DisplayObject>(name);
  }
  // Returns what the callback delivered before the call came back, which the cached watermark
  // makes possible. Without an answer by then the result is null, so the caller asserts on it.
  std::shared_ptr<fl::BitmapData> snapshot() {
    std::shared_ptr<fl::BitmapData> out;
    CImageUtils::GetSnapShotBitmapData(view(), [&](const std::shared_ptr<fl::BitmapData>& d) { out = d; });
    return out;
  }
  static std::shared_ptr<CModuleShareWeibo> share() { return moduleOf<CModuleShareWeibo>("CModuleShareWeibo"); }
  std::vector<rt::Value> shares;  // the share module's entries
};

TEST_F(ShareTest, TheBackdropClosesThePanelWithTheCloseSoundAndEveryOpeningMakesANewOne) {
  tap(child("shareBtn"));
  auto backdrop = view()->sharePanelClicklayer();
  ASSERT_NE(backdrop, nullptr);
  ASSERT_NE(sharePanelOnView(), nullptr);
  EXPECT_TRUE(sharePanelOnView()->visible());
  EXPECT_GT(view()->getChildIndex(sharePanelOnView().get()), view()->getChildIndex(backdrop.get()));
  EXPECT_TRUE(module()->isEnter());
  // Drops the sounds of the opening tap, so the comparison below hears the closing alone.
  sounds->played.clear();
  fl::Stage::main()->click(5, 5);
  EXPECT_EQ(sounds->played, std::vector<std::string>{"s_close"});
  EXPECT_EQ(backdrop->parent(), nullptr);
  EXPECT_FALSE(sharePanelOnView()->visible());
  EXPECT_TRUE(module()->isEnter());  // the detail stays

  tap(child("shareBtn"));
  ASSERT_NE(view()->sharePanelClicklayer(), nullptr);
  // The local `backdrop` still owns the first layer, so its address cannot be reused and the
  // inequality proves a new object.
  EXPECT_NE(view()->sharePanelClicklayer(), backdrop);
  EXPECT_TRUE(sharePanelOnView()->visible());
  tap(panelButton("weiboBtn"));
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0]["platform"], rt::Value("weibo"));
}

TEST_F(ShareTest, TheMessengerGetsAPictureOfTheScreenWithoutThePanelAndWithTheWatermark) {
  auto before = snapshot();
  ASSERT_NE(before, nullptr);
  tap(child("shareBtn"));
  auto wx = panelButton("WXBtn");
  auto b = wx->getBounds(fl::Stage::main().get());
  // The button's centre in stage coordinates: a point the panel covers, so a panel left in the
  // picture would change this pixel against `before`.
  int x = static_cast<int>(b.x + b.width / 2), y = static_cast<int>(b.y + b.height / 2);
  tap(wx);
  advance(10);
  ASSERT_EQ(shares.size(), 1u);
  rt::Value params = shares[0];
  EXPECT_EQ(params["style"], rt::Value(2));
  EXPECT_EQ(params["platform"], rt::Value("wechat"));
  std::string expected = CToolLanguage::o()->getLanguageString(
      "WEIBO_SHARE_CARDSHOW_NEW", rt::Value::object({{"productName", CApplicationConfig::o()->productName()}}));
  EXPECT_EQ(params["defaultTxt"], rt::Value(expected));
  // Guards the comparison above: if the placeholder were not filled in, both sides would be
  // equally wrong and still match.
  EXPECT_NE(expected.find(CApplicationConfig::o()->productName()), std::string::npos);
  auto image = params["image"].as<fl::Bitmap>();
  ASSERT_NE(image, nullptr);
  const auto& data = image->bitmapData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->width(), 960);
  EXPECT_EQ(data->height(), 640);
  EXPECT_EQ(data->getPixel(x, y), before->getPixel(x, y));  // no panel in the picture
  EXPECT_NE(data->getPixel(x, y), 0x40B040u);
  // The watermark is 40 wide, so x 5 falls on it and x 45 just past its right edge. The second
  // pixel serves as the uncovered background for the first.
  uint32_t mark = data->getPixel(5, 635), plain = data->getPixel(45, 635);
  // With a background blue of 100 the blend gives (100 + 255) / 2 = 177.5, and a red of 100 drops
  // to 50. The tolerance of 2 absorbs rounding.
  EXPECT_NEAR(double(mark & 0xFF), ((plain & 0xFF) + 255) / 2.0, 2);  // blue at half alpha, bottom-left
  EXPECT_NEAR(double(mark >> 16), (plain >> 16) / 2.0, 2);
  EXPECT_EQ(view()->sharePanelClicklayer(), nullptr);
  EXPECT_TRUE(module()->isEnter());
}

TEST_F(ShareTest, AScriptedRunKeepsTheSharedPictureBesideItsScreenshots) {
  // The process id keeps parallel runs out of one another's directory, which would spoil the
  // count.
  auto dir = std::filesystem::temp_directory_path() / ("kestrove_share_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  rt::Settings::o().set("run.pictureDir", dir.string());
  tap(child("shareBtn"));
  tap(panelButton("WXBtn"));
  advance(10);
  rt::Settings::o().unset("run.pictureDir");
  size_t pictures = 0;
  // `rfind` with position 0 is a prefix test, and the resulting bool adds 0 or 1 to the count.
  for (const auto& f : std::filesystem::directory_iterator(dir))
    pictures += f.path().filename().string().rfind("share-", 0) == 0 && f.path().extension() == ".png";
  std::filesystem::remove_all(dir);
  EXPECT_EQ(pictures, 1u);
}
