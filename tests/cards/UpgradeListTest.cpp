// The GPU half of the workshop screens over the sample "card_upgrade_item" art: its layout, the
// experience bars and texts, the list's data modes and scrolling, the face tap and the library reference;
// and the list row: stars, bar, looks, pictures kept across recycling, taps and the guide target.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FaceFixture.h"
#include "artlib/Button.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfScale9Image.h"
#include "artlib/SwfSprite.h"
#include "assets/VUXImageLoader.h"
#include "cards/CardViewStarling.h"
#include "data/Card.h"
#include "fl/Stage.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "rt/Json.h"
#include "ui/VUXList.h"
#include "upgrade/CardItemRendererStarling.h"
#include "upgrade/CardUpgradeViewStarling.h"

namespace {

// Puts either a whole upgrade view or a single list row on the root node, with the sample art
// loaded, and compares the display objects with the card records given to them. New data is
// followed by a frame before a row is inspected, and scrolling gets enough frames to come to rest.
// Taps go through the stage by coordinates: a tap on a row's selection area flips the record's
// isSelected and then calls its onSelect, while the portrait and the large face open the card
// detail. Views and rows must go before the libraries whose art they show.
std::shared_ptr<Card> rowCard(const std::string& extra = "") {
  auto card = cardOf(R"({"cardtype": 1001, "groupid": 1, "elementalid": 2, "rarity": 3, "level": 2,
      "cardmaxlevel": 4, "exp": 30, "needexp": 120, "awaken": 0, "leadership": 7, "power": 1200,
      "headpic": "card_head_101.png"})");
  // The extra JSON overrides or adds single fields and leaves the rest: {"level": 3} still has exp
  // 30 of 120. An empty text is not parsed at all.
  if (!extra.empty()) {
    rt::Value more = rt::JSON::parse(extra);
    for (const auto& [k, v] : more.entries()) card->set(k, v);
  }
  return card;
}

// Tells whether a tap has opened the card detail; the teardown also uses it to close a detail that
// a test left open.
bool enteredCardShow() {
  return CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardShow")->isEnter();
}

}  // namespace

class UpgradeListTest : public GpuFaceTest {
 protected:
  void SetUp() override {
    GpuFaceTest::SetUp();
    for (const char* lib : {CardUpgradeViewStarling::LIBRARY, CardViewStarling::LIBRARY}) {
      // The load ends in a later frame and reports through this flag, so frames are stepped until
      // it is set, at most 200 for each library.
      bool done = false;
      StarlingSwfManager::o()->loadStarlingSwf(lib, [&] { done = true; });
      for (int i = 0; i < 200 && !done; ++i) frame();
      ASSERT_TRUE(done) << lib;
    }
  }
  void TearDown() override {
    if (enteredCardShow()) CEngine::exitModule("CModuleCardShow");
    // Passing true disposes of the object as well as taking it off the stage. Both pointers are
    // then dropped, so that no fixture object still holds the art when the libraries go.
    if (view) view->removeFromParent(true);
    if (row) row->removeFromParent(true);
    view.reset();
    row.reset();
    for (const char* lib : {CardUpgradeViewStarling::LIBRARY, CardViewStarling::LIBRARY})
      StarlingSwfManager::o()->disposeStarlingSwf(lib, true);
    GpuFaceTest::TearDown();
  }
  std::shared_ptr<CardUpgradeViewStarling> builtView() {
    view = std::make_shared<CardUpgradeViewStarling>();
    VUXRootNode::o()->addChild(view);
    frame();
    return view;
  }
  std::shared_ptr<CardItemRendererStarling> builtRow(const std::shared_ptr<Card>& card) {
    row = std::make_shared<CardItemRendererStarling>();
    VUXRootNode::o()->addChild(row);
    row->setData(rt::Value(card));
    frame();
    return row;
  }
  // Takes stage coordinates. A frame runs between press and release, so that the two are handled
  // as separate steps.
  void tap(double x, double y) {
    fl::Stage::main()->mouseDown(x, y);
    frame();
    fl::Stage::main()->mouseUp(x, y);
    frame();
  }
  // The width of the texture stays the same whatever the bar shows, so it serves as the measure of
  // a full bar.
  static double textureWidth(const std::shared_ptr<gpu::Image>& image) { return image->texture()->width(); }

  std::shared_ptr<CardUpgradeViewStarling> view;
  std::shared_ptr<CardItemRendererStarling> row;
};

TEST_F(UpgradeListTest, TheViewPlacesListFaceAndTapLayer) {
  builtView();
  auto list = view->list();
  EXPECT_EQ(list->x(), 272);
  EXPECT_EQ(list->y(), 88);
  EXPECT_EQ(list->width(), 807);
  EXPECT_EQ(list->height(), 458);
  EXPECT_EQ(list->layout().gap, 3);
  ASSERT_TRUE(view->part2Sprite());
  auto cardPos = view->part2Sprite()->getSprite("cardPos");
  ASSERT_TRUE(cardPos);
  EXPECT_EQ(view->cardView()->parent(), cardPos.get());
  EXPECT_DOUBLE_EQ(view->cardView()->scaleX(), 0.62);
  EXPECT_DOUBLE_EQ(view->cardView()->scaleY(), 0.62);
  // The tap layer has to be the last child, as a later child lies on top and gets the touch before
  // the face does.
  EXPECT_EQ(view->getChildAt(view->numChildren() - 1), view->clickLayer());
  EXPECT_EQ(view->clickLayer()->x(), cardPos->x());
  EXPECT_EQ(view->clickLayer()->y(), cardPos->y());
  // "leader" turns about its centre and keeps its place.
  auto leader = view->leaderTF();
  EXPECT_DOUBLE_EQ(leader->pivotX(), leader->width() / 2);
  EXPECT_DOUBLE_EQ(leader->pivotY(), leader->height() / 2);
  view->RefreshOldLeadership("12");
  view->RefreshNewPower("1500");
  EXPECT_EQ(leader->text(), "12");
  EXPECT_EQ(view->newPowerTF()->text(), "1500");
}

TEST_F(UpgradeListTest, ExperienceTextAndBarsFollowConfirmedAndPreviewedStates) {
  builtView();
  // 4294967295 is the largest unsigned 32-bit number; it must come out in full, neither negative
  // nor with an exponent.
  view->RefreshExpBarText(320, 4294967295.0);
  EXPECT_EQ(view->expTF()->text(), "经验值：320 / 4294967295");
  const double full = textureWidth(view->expBar());
  // The cases run in order on one view and build on each other: the preview of 0.75 expects the
  // first bar still at the 0.5 confirmed just before. A preview over two levels hides the
  // confirmed bar and shows only the 0.25 reached in the new level. A value that is no number
  // gives width 0, and 3 is cut to a full bar.
  struct Case {
    const char* what;
    double progress;
    bool confirmed;
    unsigned levels;
    double barWidth;   // -1: not checked
    bool barShown;
    double bar2Width;  // -1: not checked
    bool bar2Shown;
  } cases[] = {
      {"confirmed half", 0.5, true, 0, full * 0.5, true, -1, false},
      {"preview within the level", 0.75, false, 0, full * 0.5, true, full * 0.75, true},
      {"preview over two levels", 0.25, false, 2, -1, false, full * 0.25, true},
      {"a preview that is no number", std::nan(""), false, 0, -1, true, 0, true},
      {"confirmed past full", 3, true, 0, full, true, -1, false},
  };
  for (const auto& c : cases) {
    view->RefreshExpBar(c.progress, c.confirmed, c.levels);
    EXPECT_EQ(view->expBar()->visible(), c.barShown) << c.what;
    EXPECT_EQ(view->expBar2()->visible(), c.bar2Shown) << c.what;
    if (c.barWidth >= 0) {
      EXPECT_NEAR(view->expBar()->width(), c.barWidth, 1e-9) << c.what;
    }
    if (c.bar2Width >= 0) {
      EXPECT_NEAR(view->expBar2()->width(), c.bar2Width, 1e-9) << c.what;
    }
  }
}

TEST_F(UpgradeListTest, ListDataModesAndScrollingToTheNextItemStopAtTheEnd) {
  builtView();
  auto records = [](int n) {
    rt::Value a = rt::Value::array();
    for (int i = 0; i < n; ++i) a.push(rt::Value(rowCard()));
    return a;
  };
  const rt::Value five = records(5);
  view->RefreshListViewWithData(five);
  frame();
  auto first = view->list()->dataProvider();
  // The provider must hold the very array it was given, and the row the very record, because a tap
  // changes the record in place and the caller has to see it.
  EXPECT_TRUE(first->data().sameReference(five));
  auto shown = view->GetItemRendererAtIndex(0);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->data().sameReference(five[0]));

  const rt::Value three = records(3);
  // With either flag false the provider stays and only its data is exchanged.
  view->RefreshListViewWithData(three, true, false);
  EXPECT_EQ(view->list()->dataProvider(), first);
  EXPECT_TRUE(first->data().sameReference(three));
  const rt::Value five2 = records(5);
  view->RefreshListViewWithData(five2, false);
  EXPECT_EQ(view->list()->dataProvider(), first);
  EXPECT_TRUE(first->data().sameReference(five2));
  // Without flags a new provider is put in, even though the array is the one already shown.
  view->RefreshListViewWithData(five2);
  EXPECT_NE(view->list()->dataProvider(), first);
  frame();

  // Five rows of 130 with gaps of 3: the list ends at 5 x 133 - 3 - 458 = 204.
  const double end = view->list()->maxScrollPosition();
  EXPECT_NEAR(end, 5 * 133 - 3 - 458, 1e-9);
  // One step is a row and its gap, 130 + 3 = 133. The second would reach 266 but stops at the end,
  // 204, and the third stays there.
  const double expected[] = {133, end, end};
  for (double to : expected) {
    view->ScrollToNextItem();
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_NEAR(view->list()->verticalScrollPosition(), to, 1e-6);
  }
  // Disabling the list does not stop scrolling by code: the jump back to index 0 must still
  // arrive.
  view->SetListScrollable(false);
  EXPECT_FALSE(view->list()->isEnabled());
  view->ScrollToDisplayIndex(0);
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_NEAR(view->list()->verticalScrollPosition(), 0, 1e-6);
}

TEST_F(UpgradeListTest, TheFaceOpensTheDetailOnlyWithARememberedCard) {
  builtView();
  const auto& layer = view->clickLayer();
  // The point is given inside the layer and converted to the stage, so the tap hits the face
  // wherever the layout puts it.
  const fl::Point centre = layer->localToGlobal({120, 180});
  // No card has been given to the view yet, so this tap must open nothing; the same tap opens the
  // detail once a card is remembered.
  tap(centre.x, centre.y);
  EXPECT_FALSE(enteredCardShow());
  auto card = rowCard();
  view->RefreshCardViewWithCardInfo(card);
  EXPECT_EQ(view->tempCardInfo(), card);
  tap(centre.x, centre.y);
  EXPECT_TRUE(enteredCardShow());
}

TEST_F(UpgradeListTest, DisposingTheViewReleasesOneLibraryReference) {
  StarlingSwfManager::o()->loadStarlingSwf(CardUpgradeViewStarling::LIBRARY);  // the host's reference
  frame();
  // Read before the view is built, so building and disposing together must lower the count by
  // exactly one: the view gives back the reference its host took.
  const double held = StarlingSwfManager::o()->count(CardUpgradeViewStarling::LIBRARY);
  builtView();
  view->removeFromParent(true);
  view->dispose();  // a second dispose releases nothing more
  view.reset();
  EXPECT_EQ(StarlingSwfManager::o()->count(CardUpgradeViewStarling::LIBRARY), held - 1);
}

TEST_F(UpgradeListTest, TheStarRowTheBarAndTheLooksFollowTheRecord) {
  struct Case {
    const char* what;
    const char* record;
    // Index i stands for star i + 2. At level 3 of 4, stars 2 and 3 are lit, star 4 is grey and
    // star 5 is not shown; a top level above 5 still fills only these four places.
    std::vector<bool> lit, grey;  // stars 2..5
    // Used as a position counted from 1 among stars 2..5: 3 leads to index 2, which is star 4.
    double greyX0;                // x of the first grey star (-1: none)
    // The share of the bar's texture: exp 30 of 120 gives 0.25. The top level is full whatever its
    // exp, and 0 of 0 gives an empty bar.
    double barFraction;
  } cases[] = {
      {"level 3 of 4", R"({"level": 3, "cardmaxlevel": 4, "exp": 30, "needexp": 120})",
       {true, true, false, false}, {false, false, true, false}, 3, 0.25},
      {"top level", R"({"level": 4, "cardmaxlevel": 4, "exp": 30, "needexp": 120})",
       {true, true, true, false}, {false, false, false, false}, -1, 1},
      {"level 1 of 5 and more", R"({"level": 1, "cardmaxlevel": 7, "exp": 0, "needexp": 0})",
       {false, false, false, false}, {true, true, true, true}, 1, 0},
  };
  // One row serves all the cases, so each also checks that nothing of the record before it is left
  // showing.
  builtRow(rowCard());
  for (const auto& c : cases) {
    auto card = rowCard(c.record);
    row->setData(rt::Value(card));
    frame();
    std::vector<bool> lit, grey;
    for (const auto& s : row->lightStars()) lit.push_back(s->visible());
    for (const auto& s : row->greyStars()) grey.push_back(s->visible());
    EXPECT_EQ(lit, c.lit) << c.what;
    EXPECT_EQ(grey, c.grey) << c.what;
    if (c.greyX0 >= 0) {
      // The first grey star stands where lit star L + 1 stands; the next ones every 30.
      const size_t first = static_cast<size_t>(c.greyX0) - 1;
      const double x0 = row->lightStars()[first]->x();
      for (size_t i = first, j = 0; i < 4 && c.grey[i]; ++i, ++j)
        EXPECT_DOUBLE_EQ(row->greyStars()[i]->x(), x0 + 30.0 * j) << c.what;
    }
    EXPECT_NEAR(row->starBar()->width(), textureWidth(row->starBar()) * c.barFraction, 1e-9) << c.what;
    // The row must be flattened again after each redraw.
    EXPECT_TRUE(row->isFlattened()) << c.what;
  }

  // Awakening is recognised from the text "2", but the vip mark needs a real boolean: the text
  // "true" does not show it. Rarity 5 takes the S plate, 4 the A plate and 1 the shared BCD plate.
  struct Look {
    const char* record;
    bool awakened, vip;
    const char* plate;
  } looks[] = {{R"({"awaken": "2", "vipcard": true, "rarity": 5})", true, true, "S"},
               {R"({"awaken": 0, "vipcard": "true", "rarity": 4})", false, false, "A"},
               {R"({"rarity": 1})", false, false, "BCD"}};
  for (const auto& l : looks) {
    row->setData(rt::Value(rowCard(l.record)));
    frame();
    EXPECT_EQ(row->awakenIcon()->visible(), l.awakened) << l.record;
    // Exactly one of the two bars shows: an awakened card has the full one in place of the bar
    // that follows exp.
    EXPECT_EQ(row->starBarMax()->visible(), l.awakened) << l.record;
    EXPECT_EQ(row->starBar()->visible(), !l.awakened) << l.record;
    EXPECT_EQ(row->background()->visible(), !l.awakened) << l.record;
    EXPECT_EQ(row->valueLabel()->currentFrame(), l.awakened ? 1 : 0) << l.record;
    EXPECT_EQ(row->vipIcon()->visible(), l.vip) << l.record;
    const std::string plate = l.plate;
    EXPECT_EQ(row->nameS()->visible(), plate == "S") << l.record;
    EXPECT_EQ(row->nameA()->visible(), plate == "A") << l.record;
    EXPECT_EQ(row->nameBCD()->visible(), plate == "BCD") << l.record;
  }
}

TEST_F(UpgradeListTest, TextsRacesAndRecycledPictures) {
  // Expected texts are looked up by key in the same language tool, so the test does not depend on
  // their wording.
  auto lang = [](const std::string& key) { return CToolLanguage::o()->getLanguageString(key); };
  builtRow(rowCard(R"({"groupid2": 3})"));
  EXPECT_EQ(row->groupNameTF()->text(), lang("GROUP_NAME_1") + "、" + lang("GROUP_NAME_3"));
  EXPECT_EQ(row->groupNameTF()->width(), 300);
  EXPECT_EQ(row->cardNameField()->text(), lang("CARD_NAME_1001"));
  EXPECT_EQ(row->leadershipField()->text(), "7");
  EXPECT_EQ(row->powerField()->text(), "1200");
  EXPECT_EQ(row->avatarImg()->path(), "card_head_101.png");

  ASSERT_EQ(row->elementMC()->numChildren(), 1);
  // Kept to compare identity: a record with the same elementalid must leave this child in place,
  // and a different one must replace it and take it off its parent.
  auto element = row->elementMC()->getChildAt(0);
  row->setData(rt::Value(rowCard(R"({"groupid2": 0, "rarity": 4})")));
  frame();
  EXPECT_EQ(row->groupNameTF()->text(), lang("GROUP_NAME_1"));
  EXPECT_EQ(row->elementMC()->getChildAt(0), element);  // same element: kept
  row->setData(rt::Value(rowCard(R"({"elementalid": 3})")));
  frame();
  ASSERT_EQ(row->elementMC()->numChildren(), 1);
  EXPECT_NE(row->elementMC()->getChildAt(0), element);
  EXPECT_EQ(element->parent(), nullptr);
  // Fields that are no whole number name no picture; a portrait outside the content is not asked for.
  row->setData(rt::Value(rowCard(R"({"elementalid": "../x", "headpic": "../../etc/passwd"})")));
  frame();
  // The refused portrait leaves the path of the record before it in place.
  EXPECT_EQ(row->avatarImg()->path(), "card_head_101.png");
  EXPECT_TRUE(loggedWith("elementalid"));
}

TEST_F(UpgradeListTest, TapsFlipTheRecordAndReportAfterwardsButNotAfterAScrollOrARedraw) {
  std::vector<std::pair<bool, bool>> reports;  // (state given, record's flag then)
  rt::Value records = rt::Value::array();
  for (int i = 0; i < 8; ++i) {
    auto card = rowCard();
    // The record holds the callback, so a strong pointer back to the record would make a cycle and
    // neither would ever be freed.
    std::weak_ptr<Card> weak = card;
    card->set("onSelect", rt::Value::function([&reports, weak](const rt::ValueList& args) {
      auto c = weak.lock();
      reports.emplace_back(args.at(0).asBool(), c && c->get("isSelected").asBool());
      // The second argument has to be the record itself, not a copy of it.
      EXPECT_EQ(args.at(1).as<Card>(), c);
      return rt::Value();
    }));
    // Chosen before the list is drawn, to tell showing a selection apart from making one: the row
    // must look selected without calling onSelect.
    if (i == 1) card->set("isSelected", true);
    records.push(rt::Value(card));
  }
  builtView();
  view->RefreshListViewWithData(records);
  frame();
  // The redraw showed the chosen record chosen and reported nothing.
  auto second = std::dynamic_pointer_cast<CardItemRendererStarling>(view->GetItemRendererAtIndex(1));
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->selectedBg()->visible());
  EXPECT_TRUE(reports.empty());

  // 300 across lies within the selection area, which spans 140 to 690 of a row, and 60 down lies
  // within the first row's 130.
  const double x = 272 + 300, y = 88 + 60;
  tap(x, y);
  tap(x, y);
  EXPECT_EQ(reports, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));

  // A drag that scrolls the list, the finger staying on the row it pressed, ends without a report.
  auto* stage = fl::Stage::main().get();
  stage->mouseDown(x, 88 + 120);
  frame();
  // Four moves of 20 carry the finger up from 208 to 128 on the stage. The list follows it, so the
  // release falls on the row that was pressed, and only the scrolling keeps it from being a tap.
  for (int i = 1; i <= 4; ++i) {
    stage->mouseMove(x, 88 + 120 - 20 * i);
    frame();
  }
  stage->mouseUp(x, 88 + 40);
  frame();
  EXPECT_GT(view->list()->verticalScrollPosition(), 0);
  EXPECT_EQ(reports.size(), 2u);
  // Lets any movement left from the drag run out before the list is put back to the top.
  for (int i = 0; i < 60; ++i) frame();

  // The portrait opens the detail with the record.
  view->list()->scrollToPosition(0, 0);
  frame();
  // 60 across lies left of the selection area, which begins at 140, so the tap falls on the
  // portrait and must not change or report the selection.
  tap(272 + 60, 88 + 60);
  EXPECT_TRUE(enteredCardShow());
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(UpgradeListTest, TheGuideTargetCoversTheSelectionAreaOfTheTopRow) {
  builtRow(rowCard());
  // A row drawn on the stage: the target lies over its selection area where it is drawn (here the row
  // stands at the stage's origin).
  auto target = row->GetClickLayer();
  // With the row at the stage's origin, the numbers are those of the selection area inside the
  // row.
  EXPECT_EQ(target->x(), 140);
  EXPECT_EQ(target->y(), 0);
  EXPECT_EQ(target->width(), 550);
  EXPECT_EQ(target->height(), 130);
  // A row on no stage yet: where the top row of the list stands (the list at 272, 88).
  row->removeFromParent(false);
  target = row->GetClickLayer();
  // A row without a stage cannot be measured where it is drawn, so the list's own position is
  // added: 140 + 272 = 412 across and 0 + 88 = 88 down.
  EXPECT_EQ(target->x(), 140 + 272);
  EXPECT_EQ(target->y(), 88);
  EXPECT_EQ(target->width(), 550);
  EXPECT_EQ(target->height(), 130);
}

TEST_F(UpgradeListTest, ADisposedRowIgnoresTapsAndItsPicture) {
  builtRow(rowCard());
  int calls = 0;
  auto card = rowCard();
  card->set("onSelect", rt::Value::function([&calls](const rt::ValueList&) {
    ++calls;
    return rt::Value();
  }));
  row->setData(rt::Value(card));
  frame();
  // A pointer of its own keeps the layer alive after the row is disposed of, so that an event can
  // still be sent to it.
  auto layer = row->clickLayer();
  row->removeFromParent(true);
  // Sent straight to the layer, since a row that is off the stage can no longer be hit by a touch.
  layer->dispatchEventWith(gpu::Event::TRIGGERED, true);
  frame();
  EXPECT_EQ(calls, 0);
}
