/*
 * Checks how CFontUtils puts the embedded font fzltdhk on flash and GPU text fields, and how it
 * reports text that a font cannot show. The setters take an optional text and font name and fall
 * back to the field's own text and the embedded font. Font table, miss handler and font
 * registration are static, so the fixture sets them up before each test and puts them back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/CFontUtils.h"
#include "fl/TextField.h"
#include "support/ManualLoop.h"

// Gives each test a field whose default format names the authoring font at size 18, and collects
// reported misses as pairs of font and text.
class FontUtilsTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    // Dropping the table makes the next lookup read the registered fonts anew; without this a
    // table from an earlier test would be used.
    CFontUtils::fonts.reset();
    CFontUtils::missFunc = [this](const std::string& f, const std::string& t) { misses.emplace_back(f, t); };
    CFontUtils::registerEmbeddedFont();
    tf = std::make_shared<fl::TextField>();
    tf->setDefaultTextFormat(fl::TextFormat("FZLanTingHei-EB-GBK", 18.0));
  }
  void TearDown() override {
    CFontUtils::fonts.reset();
    // The recorder captures this fixture, so it must be replaced before the fixture is destroyed,
    // or a later miss would write into a dead object.
    CFontUtils::missFunc = [](const std::string& f, const std::string& t) { CFontUtils::_missFunc(f, t); };
    fl::Font::unregisterAll();
    ManualLoopTest::TearDown();
  }
  std::shared_ptr<fl::TextField> tf;
  std::vector<std::pair<std::string, std::string>> misses;
};

TEST_F(FontUtilsTest, AFieldAloneKeepsItsTextAndGetsTheEmbeddedFont) {
  tf->setText("对战开始");
  CFontUtils::setEmbeddedFonts(tf);
  EXPECT_EQ(tf->text(), "对战开始");
  EXPECT_TRUE(tf->embedFonts());
  EXPECT_EQ(tf->antiAliasType(), "advanced");
  EXPECT_EQ(tf->getTextFormat().font, "fzltdhk");
  EXPECT_EQ(tf->defaultTextFormat().font, "fzltdhk");
  EXPECT_TRUE(misses.empty());
}

TEST_F(FontUtilsTest, NullKeepsTheTextEmptyReplacesItAndAnEmptyFontIsTheDefault) {
  tf->setText("旧");
  // An empty text is a real value and clears the field, whereas an empty font name means fzltdhk.
  CFontUtils::setEmbeddedFonts(tf, "", "");
  EXPECT_EQ(tf->text(), "");
  EXPECT_EQ(tf->defaultTextFormat().font, "fzltdhk");
  CFontUtils::setEmbeddedFonts(tf, "新的", nullptr);
  EXPECT_EQ(tf->text(), "新的");
}

TEST_F(FontUtilsTest, SetFontSizeLeavesTheDefaultSize) {
  CFontUtils::setEmbeddedFonts(tf, "abc");
  // The size goes on the characters present now; the default format keeps 18, which the next text
  // then takes.
  CFontUtils::setFontSize(tf, 30);
  EXPECT_EQ(tf->getTextFormat(0, 3).size, 30.0);
  CFontUtils::setEmbeddedFonts(tf, "later");
  EXPECT_EQ(tf->getTextFormat(0, 5).size, 18.0);
}

TEST_F(FontUtilsTest, HtmlTextGetsTheFontInItsFirstAuthoringFaceOnly) {
  // Both runs name the same face, yet just the first is rewritten: characters 0 and 1 get fzltdhk,
  // 2 and 3 keep the authoring font. The sizes come from the markup in both.
  CFontUtils::setEmbeddedFontsForHtmlTxt(tf,
                                         "<font face='FZLanTingHei-EB-GBK' size='32'>限时</font>"
                                         "<font face='FZLanTingHei-EB-GBK' size='50'>活动</font>");
  EXPECT_EQ(tf->text(), "限时活动");
  EXPECT_TRUE(tf->embedFonts());
  EXPECT_EQ(tf->getTextFormat(0, 1).font, "fzltdhk");
  EXPECT_EQ(tf->getTextFormat(0, 1).size, 32.0);
  EXPECT_EQ(tf->getTextFormat(2, 3).font, "FZLanTingHei-EB-GBK");
  EXPECT_EQ(tf->getTextFormat(2, 3).size, 50.0);

  // Markup that already names the embedded font comes through with it unchanged.
  CFontUtils::setEmbeddedFontsForHtmlTxt(tf, "<font face='fzltdhk'>公告</font>");
  EXPECT_EQ(tf->text(), "公告");
  EXPECT_EQ(tf->getTextFormat(0, 2).font, "fzltdhk");
}

TEST_F(FontUtilsTest, MissesAreReportedAndTheFieldKeepsTheEmbeddedFont) {
  // Space, carriage return and line feed do not count as misses.
  EXPECT_TRUE(CFontUtils::fontCanDisplay("卡牌 对战\r\n", "fzltdhk"));
  EXPECT_TRUE(misses.empty());
  // These four UTF-8 bytes are one character that the font lacks. The answer is still true, so a
  // miss shows in the report and not in the return value.
  EXPECT_TRUE(CFontUtils::fontCanDisplay("\xF0\x9F\x82\xA1", "fzltdhk"));
  ASSERT_EQ(misses.size(), 1u);
  EXPECT_EQ(misses[0].first, "fzltdhk");
  // A font that is not registered gives one report for the whole text, not one for each letter.
  EXPECT_TRUE(CFontUtils::fontCanDisplay("abc", "unknownFont"));
  EXPECT_EQ(misses.size(), 2u);
}

TEST_F(FontUtilsTest, TheFontTableIsReadOnce) {
  // The first lookup now happens with no font registered and fixes an empty table.
  fl::Font::unregisterAll();
  CFontUtils::fontCanDisplay("abc", "fzltdhk");  // before the font is registered
  EXPECT_EQ(misses.size(), 1u);
  CFontUtils::registerEmbeddedFont();
  CFontUtils::fontCanDisplay("abc", "fzltdhk");
  EXPECT_EQ(misses.size(), 2u);  // still a miss: the table is not read again
}

TEST_F(FontUtilsTest, FixNewlinesRemovesCrLfPairs) {
  // A pair goes as a whole, so "a\r\nb" becomes "ab"; a lone \n or \r stays.
  EXPECT_EQ(CFontUtils::fixNewlines("a\r\nb\r\n\r\nc\nd\re"), "abc\nd\re");
  EXPECT_EQ(CFontUtils::fixNewlines(""), "");
}

TEST_F(FontUtilsTest, AGpuFieldGetsItsTextAndTheEmbeddedFontsName) {
  auto gtf = std::make_shared<gpu::TextField>(200, 40, "旧", "Verdana");
  CFontUtils::setStarlingEmbeddedFonts(gtf);
  EXPECT_EQ(gtf->text(), "旧");
  EXPECT_EQ(gtf->fontName(), "fzltdhk");
  // As with flash fields, an empty font name selects the embedded font.
  CFontUtils::setStarlingEmbeddedFonts(gtf, "新的", "");
  EXPECT_EQ(gtf->text(), "新的");
  EXPECT_EQ(gtf->fontName(), "fzltdhk");
  CFontUtils::setStarlingEmbeddedFonts(gtf, "<b>x</b>", "other");
  EXPECT_EQ(gtf->text(), "<b>x</b>");  // plain text, never markup
  EXPECT_EQ(gtf->fontName(), "other");
}

TEST_F(FontUtilsTest, AGpuFieldKeepsTheEmbeddedFontAfterAMiss) {
  // The check reports the miss and still answers true, so the device font is never chosen.
  auto gtf = std::make_shared<gpu::TextField>();
  CFontUtils::setStarlingEmbeddedFonts(gtf, "x", "unregistered");
  EXPECT_EQ(misses, (std::vector<std::pair<std::string, std::string>>{{"unregistered", "x"}}));
  EXPECT_EQ(gtf->fontName(), "unregistered");
}
