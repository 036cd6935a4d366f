// The tutorial list and pages over the sample menu art and the sample text table (titles 1-7, 8 empty,
// 9 present; text 4 longer than its box, text 7 missing).
#include "profile/TutorialView.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/CVerticalScroller.h"
#include "ProfileFixture.h"

namespace {

// Checks the tutorial list and its pages on the sample menu art. The fixture loads the art first
// and then puts a list on the scene's above layer, while pages live on the display root's normal
// layer. A tap on a row creates a page there, so list and page close independently. Pages can also
// be opened directly with any text to measure when a scroller appears.
class TutorialViewerTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    bundle->copySample("menu.swf");
    bool done = false;
    // The list needs this art, so the load is driven to its end and asserted before the list is
    // made.
    CClass::loadSwf({"menu.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    list = std::make_shared<TutorialView>();
    base->aboveLayer()->addChild(list);
    advance(10);
  }
  // The open pages on the display root's normal layer.
  static std::vector<std::shared_ptr<TutorialDetailsView>> pages() {
    std::vector<std::shared_ptr<TutorialDetailsView>> out;
    auto layer = VFlashRootNode::o()->normalLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto p = std::dynamic_pointer_cast<TutorialDetailsView>(layer->getChildAt(i))) out.push_back(p);
    return out;
  }
  std::shared_ptr<TutorialDetailsView> openPage(const std::string& title, const std::string& text) {
    auto page = std::make_shared<TutorialDetailsView>(title, text);
    VFlashRootNode::o()->normalLayer()->addChild(page);
    advance(10);
    return page;
  }
  std::shared_ptr<TutorialView> list;
};

TEST_F(TutorialViewerTest, TheListEndsAtTheFirstEmptyTitle) {
  rt::Value items = list->scrollGrid()->dataProvider;
  // Title 8 is empty and ends the list, so title 9 is not reached although it exists.
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items.at(0).get("title").toString(), text("TUTORIAL_TITLE_1"));
  EXPECT_EQ(items.at(6).get("text").toString(), "");  // no text 7: an empty page
  EXPECT_EQ(list->scrollGrid()->x(), 0);
  EXPECT_EQ(list->scrollGrid()->y(), 95);
  // Child order is drawing order: the background lies at the bottom and einstein on top.
  EXPECT_EQ(list->getChildAt(0)->name(), "bg");
  EXPECT_EQ(list->getChildAt(list->numChildren() - 1)->name(), "einstein");
  const auto logged = messages();
  for (const auto& m : logged) EXPECT_EQ(m.find("TUTORIAL_TITLE_8"), std::string::npos) << m;
}

TEST_F(TutorialViewerTest, ATapAnywhereOnARowOpensItsPageWhichOutlivesTheList) {
  // Units count from 0, so unit 1 carries title 2.
  auto row = std::dynamic_pointer_cast<TutorialRenderer>(list->scrollGrid()->units().at(1));
  ASSERT_TRUE(row && row->itemMC());
  EXPECT_EQ(row->itemMC()->getChild<fl::TextField>("title")->text(), text("TUTORIAL_TITLE_2"));
  // The click goes to the text field inside the row, not to the row itself.
  click(row->itemMC()->getChild<fl::DisplayObject>("title"));
  ASSERT_EQ(pages().size(), 1u);
  advance(10);
  EXPECT_EQ(pages()[0]->movieClip()->getChild<fl::TextField>("title")->text(), text("TUTORIAL_TITLE_2"));
  click(list->movieClip()->getChild<fl::DisplayObject>("closeBtn"));
  // The fixture still holds the list, so its parent can be asked after closing.
  EXPECT_EQ(list->parent(), nullptr);
  EXPECT_EQ(pages().size(), 1u);
  click(pages()[0]->movieClip()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_TRUE(pages().empty());
}

TEST_F(TutorialViewerTest, OnlyATextTallerThanItsBoxScrolls) {
  auto fits = openPage("t", text("TUTORIAL_TEXT_1"));
  // A text that fits gets no scroller at all, so the pointer is null.
  EXPECT_FALSE(fits->scroller());
  auto tall = openPage("t", text("TUTORIAL_TEXT_4"));
  ASSERT_TRUE(tall->scroller());
  EXPECT_EQ(tall->scroller()->x(), 10);
  EXPECT_EQ(tall->scroller()->y(), 120);
  EXPECT_EQ(tall->scroller()->maskRect.height, 300);
  EXPECT_EQ(tall->scroller()->display->y(), 0);
  // One line more than fits is enough.
  auto field = fits->movieClip()->getChild<fl::TextField>("text");
  std::string lines;
  int n = 0;
  // The bound ends the loop even if the measured height does not grow.
  while (n < 100) {
    lines += (n ? "\n" : "") + std::string("一行");
    field->setText(lines);
    if (field->textHeight() > 300) break;
    ++n;
  }
  auto oneMore = openPage("t", lines);
  EXPECT_TRUE(oneMore->scroller());
}

}  // namespace
