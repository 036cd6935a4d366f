// The big card face on the GPU layer over the sample "smallcard" art: cards, packs and the empty face,
// races kept while the pair is unchanged (and their loaders disposed when it changes), stars and the
// first grey star, the click layer, and a face without its library.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FaceFixture.h"
#include "artlib/Button.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CImageCache.h"
#include "assets/VUXImageLoader.h"
#include "cards/CardViewStarling.h"
#include "data/Card.h"
#include "fl/Filters.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "gpu/Touch.h"
#include "kernel/CToolLanguage.h"
#include "rt/Json.h"

// Checks the card face by giving it records or award strings and reading back its child images,
// texts, visibility and star positions. The art library has to be in place when the face is
// constructed, so tests call loadArt() before built(), and a face built without it logs the
// missing sprite and keeps nothing to fill. One face instance is refreshed several times within a
// test, which shows what carries over between a card, an award and the empty face and what is made
// anew.
class CardViewStarlingTest : public GpuFaceTest {
 protected:
  void TearDown() override {
    // The face is null when a test never called built(). It has to leave the root node before the
    // base fixture tears down.
    if (face) face->removeFromParent(true);
    GpuFaceTest::TearDown();
  }
  // Steps at most 200 frames while the library loads. A failed ASSERT here returns only from this
  // helper, so the calling test still runs on without art.
  void loadArt() {
    bool done = false;
    StarlingSwfManager::o()->loadStarlingSwf(CardViewStarling::LIBRARY, [&] { done = true; });
    for (int i = 0; i < 200 && !done; ++i) frame();
    ASSERT_TRUE(done);
  }
  // Replaces the face member, and TearDown removes only the latest one. A test that builds a
  // second face must take the first off the root itself.
  std::shared_ptr<CardViewStarling> built() {
    face = std::make_shared<CardViewStarling>();
    VUXRootNode::o()->addChild(face);
    return face;
  }
  // The names of the library images in a position ("" for anything else).
  std::vector<std::string> imagesIn(const char* pos) const {
    std::vector<std::string> names;
    auto p = face->position(pos);
    // An unknown position gives an empty list instead of a crash. Icons loaded from a file are
    // reported as "file " plus their path, so a test can tell them from library images.
    for (int i = 0; p && i < p->numChildren(); ++i) {
      auto child = p->getChildAt(i);
      auto loader = std::dynamic_pointer_cast<VUXImageLoader>(child);
      names.push_back(loader ? "file " + loader->path() : child->name());
    }
    return names;
  }
  // Positions are local to the star container and in child order, so index n is the star for level
  // n + 1.
  std::vector<std::pair<double, double>> stars() const {
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < face->starContainer()->numChildren(); ++i)
      out.emplace_back(face->starContainer()->getChildAt(i)->x(), face->starContainer()->getChildAt(i)->y());
    return out;
  }
  std::shared_ptr<CardViewStarling> face;
};

TEST_F(CardViewStarlingTest, ACardShowsLibraryIconsNameGlowValuesAndNewStars) {
  loadArt();
  built();
  EXPECT_EQ(face->contentSprite()->width(), CardViewStarling::kFaceWidth);
  auto card = cardOf(R"({"cardtype": 1001, "originpic": "card_big_102.jpg", "locked": true, "groupid": 1,
      "elementalid": 2, "rarity": 5, "level": 3, "cardmaxlevel": 5})");
  card->leadership(7);
  card->power(1200);
  face->refreshWithData(card);
  EXPECT_EQ(face->cardImage()->path(), "card_big_102.jpg");  // locked is not read
  EXPECT_EQ(imagesIn("cardBorderPos"), std::vector<std::string>{"img_bigCardBorder_5"});
  EXPECT_EQ(imagesIn("rarityImagePos"), std::vector<std::string>{"img_rarity_5"});
  EXPECT_EQ(imagesIn("cardAttrPos"), std::vector<std::string>{"img_elemental_2"});
  EXPECT_EQ(imagesIn("raceImagePos"), std::vector<std::string>{"img_group_1"});
  EXPECT_EQ(face->cardNameTF()->text(), CToolLanguage::o()->getLanguageString("CARD_NAME_1001"));
  auto glow = std::dynamic_pointer_cast<fl::GlowFilter>(face->cardNameTF()->nativeFilters().at(0));
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->color, 0xEA2200u);
  EXPECT_EQ(face->fightValueTF()->text(), "7");
  EXPECT_EQ(face->powerValueTF()->text(), "1200");
  EXPECT_TRUE(face->fightImage()->visible());
  EXPECT_FALSE(face->awardSprite()->visible());
  using Stars = std::vector<std::pair<double, double>>;
  // Five stars for cardmaxlevel 5. The three reached by level 3 stand 31 apart at y 0; the two
  // grey ones follow at x 93 and 119, 26 apart and 4 lower.
  EXPECT_EQ(stars(), (Stars{{0, 0}, {31, 0}, {62, 0}, {93, 4}, {119, 4}}));
  EXPECT_DOUBLE_EQ(face->starContainer()->x(), (415 - face->starContainer()->width()) / 2);
  EXPECT_EQ(face->starContainer()->y(), 60);
  // Holding the old star keeps its address from being reused, so the inequality after the refresh
  // really proves a new object.
  auto first = face->starContainer()->getChildAt(0);
  card->set("rarity", 2);
  card->set("level", 7);
  card->set("cardmaxlevel", 7);
  face->refreshWithData(card);
  EXPECT_NE(face->starContainer()->getChildAt(0), first);  // made anew, no pool
  EXPECT_EQ(stars().size(), 7u);
  EXPECT_EQ(imagesIn("cardBorderPos"), std::vector<std::string>{"img_bigCardBorder_1"});
  // The row stops at 20 stars; the requested 25 appears only in the log.
  card->set("cardmaxlevel", 25);
  face->refreshWithData(card);
  EXPECT_EQ(stars().size(), 20u);
  EXPECT_TRUE(loggedWith("25 stars asked"));
}

TEST_F(CardViewStarlingTest, TheEmptyFaceAndPacksThenACardRestoresTheValues) {
  loadArt();
  built();
  auto card = cardOf(R"({"cardtype": 1001, "groupid": 1, "elementalid": 1, "rarity": 3, "level": 1,
      "cardmaxlevel": 2})");
  card->leadership(4);
  face->refreshWithData(card);
  // A null record selects the empty face: placeholder picture, question marks for the name, and no
  // values or stars.
  face->refreshWithData(nullptr);
  EXPECT_EQ(face->cardImage()->path(), "card_big_awaken.jpg");
  EXPECT_EQ(imagesIn("cardBorderPos"), std::vector<std::string>{"img_bigCardBorder_1"});
  EXPECT_EQ(face->position("cardBorderPos")->getChildAt(0)->filter(), nullptr);
  EXPECT_EQ(face->cardNameTF()->text(), "????");
  EXPECT_EQ(face->cardNameTF()->color(), 0u);
  EXPECT_FALSE(face->fightImage()->visible());
  EXPECT_EQ(face->fightValueTF()->text(), "");
  for (const char* pos : {"cardAttrPos", "rarityImagePos", "raceImagePos"}) EXPECT_FALSE(face->position(pos)->visible());
  EXPECT_EQ(face->starContainer()->numChildren(), 0);
  struct Case {
    const char* award;
    int frame;
    std::string count;
    bool badge;
  } cases[] = {{"diamond:20", 1, "× 20 ", true}, {"coin:500", 0, "× 500 ", true}, {"fragment:1", 3, "× 1 ", false},
               {"ticket:5", 2, "× 0 ", true}};
  // Each award string is a kind and an amount. The kind picks the clip's frame, counted from 0 (a
  // coin is 0, a diamond 1), and a fragment hides the badge.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.award);
    face->refreshWithAwardData(c.award);
    auto clip = face->awardSprite()->getMovie("awardMC");
    EXPECT_TRUE(face->awardSprite()->visible());
    EXPECT_EQ(face->awardSprite()->scaleX(), 1);
    EXPECT_EQ(clip->currentFrame(), c.frame);
    EXPECT_EQ(clip->visible(), c.badge);
    EXPECT_EQ(face->awardValueTF()->text(), c.count);
    // Badge and amount are centred together on the 415 wide face: widths of 60 and 55 would give x
    // = 150. The badge's width counts even when it is hidden, as for a fragment.
    EXPECT_DOUBLE_EQ(face->awardSprite()->x(), (415 - clip->width() - face->awardValueTF()->width()) / 2);
    EXPECT_EQ(imagesIn("cardBorderPos"), std::vector<std::string>{"img_bigCardBorder_x"});
    EXPECT_FALSE(face->fightValueTF()->visible());
    EXPECT_FALSE(face->position("rarityImagePos")->visible());
  }
  // The award hid the value fields, so the card refresh has to show them again as well as fill
  // them in.
  face->refreshWithData(card);
  EXPECT_FALSE(face->awardSprite()->visible());
  EXPECT_TRUE(face->fightValueTF()->visible());
  EXPECT_EQ(face->fightValueTF()->text(), "4");
  EXPECT_EQ(stars().size(), 2u);
}

TEST_F(CardViewStarlingTest, RacesAreRebuiltOnlyWhenThePairChangesAndEmptiedLoadersAreDisposed) {
  loadArt();
  built();
  // Race 4 is no library image: its file comes from memory at once.
  CImageCache::o()->addCache("media/group_4.png", std::make_shared<fl::BitmapData>(98, 98, true, 0xFF00FF00));
  // Reads the texture's reference count under either form of the path. A missing or null entry
  // counts as 0, so it does not matter whether the release drops the entry or leaves it at zero.
  auto count = [] {
    auto it = VUXImageLoader::_textureDic().find("media/group_4.png");
    if (it == VUXImageLoader::_textureDic().end()) it = VUXImageLoader::_textureDic().find("group_4.png");
    return it == VUXImageLoader::_textureDic().end() || !it->second ? 0 : it->second->count;
  };
  auto two = cardOf(R"({"cardtype": 1001, "groupid": 1, "groupid2": 4, "rarity": 5})");
  face->refreshWithData(two);
  auto pos = face->position("raceImagePos");
  ASSERT_EQ(pos->numChildren(), 2);
  auto left = pos->getChildAt(0), right = pos->getChildAt(1);
  EXPECT_EQ(left->name(), "img_group_1");
  // Two races share one icon's space: each 98 wide picture is cut to 49, the first keeping its
  // left half and the second its right half, placed at x 49.
  EXPECT_DOUBLE_EQ(left->width(), 49);  // the library image cut to its left half
  auto loader = std::dynamic_pointer_cast<VUXImageLoader>(right);
  ASSERT_TRUE(loader);
  EXPECT_EQ(loader->x(), 49);
  ASSERT_TRUE(loader->image());
  EXPECT_DOUBLE_EQ(loader->image()->width(), 49);  // the file cut to the right half of 98
  EXPECT_EQ(count(), 1);
  // Same pair, a pack, the empty face: nothing rebuilt.
  face->refreshWithData(cardOf(R"({"cardtype": 1002, "groupid": 1, "groupid2": 4, "rarity": 3})"));
  // An award and the empty face hide the race position but must not clear it, or the next card
  // with this pair would have to rebuild its icons.
  face->refreshWithAwardData("coin:5");
  face->refreshWithData(nullptr);
  face->refreshWithData(two);
  EXPECT_EQ(pos->getChildAt(0), left);
  EXPECT_EQ(pos->getChildAt(1), right);
  EXPECT_TRUE(pos->visible());
  // One race: only its icon; the file loader is disposed and lets its texture go.
  face->refreshWithData(cardOf(R"({"cardtype": 1001, "groupid": 1, "rarity": 5})"));
  EXPECT_EQ(imagesIn("raceImagePos"), std::vector<std::string>{"img_group_1"});
  // The test still holds this loader through right and loader, so a count of 0 shows that disposal
  // released the texture, not the loader's destruction.
  EXPECT_EQ(count(), 0);
  face->refreshWithData(cardOf(R"({"cardtype": 1001, "groupid": 4, "rarity": 5})"));
  EXPECT_EQ(imagesIn("raceImagePos"), std::vector<std::string>{"file group_4.png"});
  face->refreshWithData(two);
  EXPECT_EQ(pos->numChildren(), 2);
}

// A grey star is reported only for a level below maxlevel whose next star is drawn. The failing
// cases are a card at its maximum, one without maxlevel, and one whose cardmaxlevel of 2 draws no
// third star.
TEST_F(CardViewStarlingTest, TheFirstGreyStarIsOnTheStage) {
  loadArt();
  built();
  EXPECT_FALSE(face->GetFirstGreyStarPostion());  // before any card
  struct Case {
    const char* card;
    bool found;
  } cases[] = {
      {R"({"level": 5, "maxlevel": 5, "cardmaxlevel": 5, "rarity": 1, "cardtype": 1001})", false},
      {R"({"level": 2, "cardmaxlevel": 5, "rarity": 1, "cardtype": 1001})", false},
      {R"({"level": 2, "maxlevel": 9, "cardmaxlevel": 2, "rarity": 1, "cardtype": 1001})", false},
      {R"({"level": 2, "maxlevel": 5, "cardmaxlevel": 5, "rarity": 1, "cardtype": 1001})", true},
  };
  // An offset and half scale make stage coordinates differ from local ones, so a result left in
  // the face's own space would fail.
  face->setX(100);
  face->setY(50);
  face->setScaleX(0.5);
  face->setScaleY(0.5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    face->refreshWithData(cardOf(c.card));
    auto p = face->GetFirstGreyStarPostion();
    ASSERT_EQ(p.has_value(), c.found);
    if (!p) continue;
    EXPECT_DOUBLE_EQ(p->x, 100 + 0.5 * (face->starContainer()->x() + 62));
    // At level 2 the first grey star has index 2, at (62, 4) in a container whose y is 60, so its
    // stage y is 50 + 0.5 * 64 = 82.
    EXPECT_DOUBLE_EQ(p->y, 50 + 0.5 * (60 + 4));
  }
}

TEST_F(CardViewStarlingTest, TheClickLayerCoversTheFaceOnTopAndTriggers) {
  loadArt();
  built();
  auto layer = face->clickLayer;
  ASSERT_TRUE(layer);
  // The last child is drawn on top and is hit first, so no part of the face can take the touch
  // before the layer.
  EXPECT_EQ(face->getChildAt(face->numChildren() - 1), layer);
  EXPECT_DOUBLE_EQ(layer->skin()->width(), 1.05 * face->contentSprite()->width());
  EXPECT_DOUBLE_EQ(layer->skin()->height(), 1.05 * face->contentSprite()->height());
  int triggered = 0;
  layer->addEventListener(gpu::Event::TRIGGERED, [&](gpu::Event&) { ++triggered; });
  auto* hit = face->hitTest({200, 300}, true);
  ASSERT_TRUE(hit);
  // A click takes both phases, press and release, on the same target. They go to whatever hitTest
  // found, so the count of one also shows that the touch reached the click layer.
  for (auto phase : {gpu::Touch::BEGAN, gpu::Touch::ENDED}) {
    gpu::Touch t;
    t.phase = phase, t.globalX = 200, t.globalY = 300;
    t.target = hit->self();
    gpu::TouchEvent e({t});
    hit->dispatchEvent(e);
  }
  EXPECT_EQ(triggered, 1);
}

TEST_F(CardViewStarlingTest, WithoutTheLibraryTheFaceStaysEmptyAndMissingImagesAreLeftOut) {
  built();
  EXPECT_TRUE(loggedWith("no sprite spr_bigcard"));
  EXPECT_TRUE(face->clickLayer);
  // With no art to fill, both refreshes and the star query must return quietly; the card refresh
  // leaves a log line.
  face->refreshWithData(cardOf(R"({"groupid": 1, "rarity": 1, "cardtype": 1001})"));
  face->refreshWithAwardData("coin:1");
  EXPECT_FALSE(face->GetFirstGreyStarPostion());
  EXPECT_TRUE(loggedWith("refreshWithData without the face's art"));
  // built() is about to overwrite the member, so the artless face is removed while it can still be
  // reached.
  face->removeFromParent(true);
  loadArt();
  built();
  // Drops the lines logged by the first face, so the next log check can only match the second one.
  lines.clear();
  face->refreshWithData(cardOf(R"({"groupid": 1, "elementalid": 9, "rarity": 1, "cardtype": 1001})"));
  EXPECT_TRUE(face->position("cardAttrPos")->numChildren() == 0);
  EXPECT_TRUE(loggedWith("no image img_elemental_9"));
  // A groupid that is not a plain number adds no child at all, neither a library image nor a file
  // loader.
  face->refreshWithData(cardOf(R"({"groupid": "../x", "elementalid": 1, "rarity": 1, "cardtype": 1001})"));
  EXPECT_EQ(face->position("raceImagePos")->numChildren(), 0);
}
