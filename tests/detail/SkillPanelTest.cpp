/*
 * Tests the panel that shows the forms of a card's type with their skill, and the full-size art it
 * opens. A card id and a locked flag decide which slots are visible, which faces show the locked
 * thumbnail and where the two markers stand. Tapping a slot leads to a CardShowFullView, which
 * gets an index and a list of ids, a negative id standing for a form not attained yet. Most checks
 * build the views directly on the scene's upper layer; the last test goes through the detail's own
 * button.
 */
#include <gtest/gtest.h>

#include "DetailFixture.h"
#include "cards/FlashCardView.h"
#include "cards/SmallCardView.h"
#include "detail/CardShowFullView.h"
#include "detail/CardShowSkillView.h"

namespace {
std::string text(const std::string& key) { return CToolLanguage::o()->getLanguageString(key); }
}  // namespace

class SkillPanelTest : public DetailTest {
 protected:
  // Puts the panel straight on the scene's upper layer, without opening the detail. The returned
  // pointer keeps the panel alive after it closes, which the later checks of `parent()` depend on.
  std::shared_ptr<CardShowSkillView> panel(uint32_t id, bool locked = false) {
    auto p = std::make_shared<CardShowSkillView>(id, locked);
    base->aboveLayer()->addChild(p);
    return p;
  }
  // Slots count from 1, following the clip names "level1" to "level6", while the index of
  // CardShowFullView counts from 0.
  static std::shared_ptr<fl::MovieClip> slot(const std::shared_ptr<CardShowSkillView>& p, int n) {
    return p->movieclip()->getChild<fl::MovieClip>("level" + std::to_string(n));
  }
  // Finds the face by its type, since it shares the slot with other children; null when the slot
  // holds none.
  static std::shared_ptr<SmallCardView> face(const std::shared_ptr<CardShowSkillView>& p, int n) {
    auto s = slot(p, n);
    for (int i = 0; i < s->numChildren(); ++i)
      if (auto f = std::dynamic_pointer_cast<SmallCardView>(s->getChildAt(i))) return f;
    return nullptr;
  }
  static std::shared_ptr<fl::DisplayObject> part(const std::shared_ptr<CardShowSkillView>& p, const std::string& name) {
    return p->movieclip()->getChild<fl::DisplayObject>(name);
  }
  // Searches from the topmost child down. Null means that no art is open, so the tests also use
  // this to check for opening and closing.
  static std::shared_ptr<CardShowFullView> fullView(const std::shared_ptr<CardShowSkillView>& p) {
    for (int i = p->numChildren() - 1; i >= 0; --i)
      if (auto f = std::dynamic_pointer_cast<CardShowFullView>(p->getChildAt(i))) return f;
    return nullptr;
  }
  // A missing face or missing card info gives an empty name instead of a null dereference.
  static std::string thumbnail(const std::shared_ptr<SmallCardView>& f) {
    return f && f->cardinfo() ? f->cardinfo()->get("thumbnail").toString() : "";
  }
};

TEST_F(SkillPanelTest, TheFormsMarkersAndSkillFollowTheCardsPlaceInItsType) {
  struct Case {
    const char* what;
    uint32_t id;
    bool locked;
    int slots;            // slots shown
    int current;          // slot of the current marker (1-based)
    double awakenDrop;    // the awakening marker's offset below its slot (-1: hidden)
    int ownPictures;      // faces with their own picture, from the first
    uint32_t skillOf;     // the card whose skill is shown
  };
  // Card 10103 stands at level 3, so its marker is on slot 3; faces 1 to 5 show their own pictures
  // and the unattained sixth the locked one. The skill text is nevertheless that of the awakened
  // form, 10106. Locking the same card changes the faces alone: none keeps its own picture.
  const Case cases[] = {
      {"level 3 of a five-level type with an awakened form", 10103, false, 6, 3, 0, 5, 10106},
      {"the awakened form itself", 10106, false, 6, 6, 100, 6, 10106},
      {"a type without an awakened form", 10123, false, 5, 3, -1, 5, 10123},
      {"not owned", 10103, true, 6, 3, 0, 0, 10106},
  };
  for (const auto& c : cases) {
    auto p = panel(c.id, c.locked);
    for (int n = 1; n <= 6; ++n) {
      EXPECT_EQ(slot(p, n)->visible(), n <= c.slots) << c.what << " slot " << n;
      // A hidden slot is checked for its visibility and nothing more; its face does not matter.
      if (n > c.slots) continue;
      auto f = face(p, n);
      ASSERT_NE(f, nullptr) << c.what << " slot " << n;
      EXPECT_NEAR(f->scaleX(), 0.88, 1e-9);
      // Checks both directions at once: with 5 own pictures, slot 6 must show the locked thumbnail
      // and slots 1 to 5 must not.
      EXPECT_EQ(thumbnail(f) == CardShowSkillView::LOCKED_THUMBNAIL, n > c.ownPictures) << c.what << " slot " << n;
    }
    auto current = part(p, "currentLogo"), awaken = part(p, "awakenLogo");
    EXPECT_EQ(current->x(), slot(p, c.current)->x()) << c.what;
    EXPECT_EQ(current->y(), slot(p, c.current)->y()) << c.what;
    EXPECT_EQ(awaken->visible(), c.awakenDrop >= 0) << c.what;
    // On the awakened form both markers belong to slot 6, so the awakening marker moves 100 down
    // to clear the current one. For 10103 they are on different slots and the offset is 0.
    if (c.awakenDrop >= 0) {
      EXPECT_EQ(awaken->x(), slot(p, 6)->x()) << c.what;
      EXPECT_EQ(awaken->y(), slot(p, 6)->y() + c.awakenDrop) << c.what;
    }
    auto skill = CardDataManager::getCardSkillText(card(c.skillOf));
    EXPECT_EQ(p->movieclip()->getChild<fl::TextField>("skillShort")->text(),
              text("CARD_AWAKEN_SKILL") + skill["short"].toString()) << c.what;
    // The origin is that of the card the panel was opened for, unlike the skill, which may come
    // from another form.
    EXPECT_EQ(p->movieclip()->getChild<fl::TextField>("cardfrom")->text(),
              text("CARD_FROM_TEXT") + text("CARD_FROM_" + card(c.id)->get("cardfrom").toString()));
    // A tap on a form opens its art, unless the card is not owned.
    tap(slot(p, 2));
    EXPECT_EQ(fullView(p) != nullptr, !c.locked) << c.what;
    if (auto full = fullView(p)) {
      // Slot 2 holds the second form of the type: 10102 for the 1010 cards. Integer division turns
      // 10123 into 1012, which adds 20 and gives 10122.
      EXPECT_EQ(full->bigCard()->cardinfo()->get("cardid").toInt(), 10102 + (c.id / 10 == 1012 ? 20 : 0));
      tap(full->bigCard());  // the face is no backdrop: the art stays
      EXPECT_EQ(fullView(p), full);
      fl::Stage::main()->click(5, 5);  // the backdrop closes the art, silently
      EXPECT_EQ(fullView(p), nullptr);
    }
    // Forgets what the taps on the art may have played, so that the panel's own closing is heard
    // alone.
    sounds->played.clear();
    fl::Stage::main()->click(5, 5);
    EXPECT_EQ(p->parent(), nullptr) << c.what;
    EXPECT_EQ(sounds->played, std::vector<std::string>{"s_close"});
  }
  // The skill board lies in the click layer: a tap on it closes the panel too.
  auto p = panel(10103);
  // `part` looks inside the movie clip, where the board is no longer found because it has gone to
  // the click layer.
  EXPECT_EQ(part(p, "skillBoard"), nullptr);
  ASSERT_GE(p->clickLayer()->numChildren(), 1);
  // Confirms that the point really hits the board; otherwise the click below could close the panel
  // through the bare backdrop and prove nothing.
  EXPECT_EQ(fl::Stage::main()->hitTarget(40, 522)->name(), "skillBoard");
  fl::Stage::main()->click(40, 522);  // on the board, below its texts
  EXPECT_EQ(p->parent(), nullptr);
}

TEST_F(SkillPanelTest, AThreeLevelTypeKeepsItsAwakenedFormInTheFourthSlot) {
  auto p = panel(10132);
  // The list holds the levels in order and then the awakened form, negated while it is not
  // attained. Slots follow the position in this list, so a type with three levels has its awakened
  // form in slot 4.
  EXPECT_EQ(p->cardIdArray(), (std::vector<int32_t>{10131, 10132, 10133, -10134}));
  EXPECT_TRUE(slot(p, 4)->visible());
  EXPECT_FALSE(slot(p, 5)->visible());
  EXPECT_EQ(thumbnail(face(p, 4)), CardShowSkillView::LOCKED_THUMBNAIL);
  tap(slot(p, 4));
  auto full = fullView(p);
  ASSERT_NE(full, nullptr);
  // The view drops the sign to find the card, and shows the awakening art in place of the card's
  // own picture.
  EXPECT_EQ(full->bigCard()->cardinfo()->get("cardid").toInt(), 10134);
  EXPECT_EQ(full->bigCard()->cardinfo()->get("originpic").toString(), CardShowFullView::AWAKEN_ART);
  // Index 3 is the last of four entries, so there is a way left and none right.
  EXPECT_FALSE(full->rightBtn()->visible());
  EXPECT_TRUE(full->leftBtn()->visible());
}

TEST_F(SkillPanelTest, ATypeAboveFiveLevelsShowsFiveLevelSlots) {
  rt::Value rows = CEngine::assetManager()->getObject("cardbase");
  // Adds six ordinary levels, 10991 to 10996, with no awakened form, so the sixth row cannot claim
  // slot 6 as an awakening.
  for (int l = 1; l <= 6; ++l)
    rows.push(rt::Value::object({{"cardid", 10990 + l}, {"cardtype", 1099}, {"level", l}, {"awaken", 0}, {"rarity", 2},
                                 {"groupid", 1}, {"groupid2", 0}, {"elementalid", 1}, {"skilleffecttype", 1},
                                 {"skilleffectvalue_1", l}, {"showinbook", 1}, {"thumbnail", "card_thumb_10011.png"}}));
  CEngine::assetManager()->addObject("cardbase", rows);
  rt::Value texts = CEngine::assetManager()->getObject("lang_cn");
  texts.push(rt::Value::object({{"langid", "CARD_NAME_1099"}, {"lang_cn", "六阶卡"}}));
  CEngine::assetManager()->addObject("lang_cn", texts);
  // The language tool and the card manager are reset after both tables are in place, so that the
  // panel's lookups see the added rows.
  CToolLanguage::resetInstance();
  CToolLanguage::o()->init();
  CardDataManager::_reset();
  auto p = panel(10996);
  for (int n = 1; n <= 5; ++n) EXPECT_TRUE(slot(p, n)->visible()) << n;
  EXPECT_FALSE(slot(p, 6)->visible());
  // The hidden sixth slot still has a position in the art, and the marker takes it from there.
  EXPECT_EQ(part(p, "currentLogo")->x(), slot(p, 6)->x());  // the card's own level, past the slots shown
  EXPECT_TRUE(loggedWith("has 6 levels; the art shows 5"));
}

TEST_F(SkillPanelTest, TheArrowsStepThroughTheFormsAndStopAtBothEnds) {
  struct Case {
    unsigned index;
    std::vector<int32_t> ids;
    bool left, right;
  };
  // The index counts from 0: the first form has no left arrow, the last no right arrow, and a type
  // with a single form has neither.
  const Case cases[] = {{0, {10101, 10102, 10103}, false, true},
                        {2, {10101, 10102, 10103}, true, false},
                        {0, {10151}, false, false},
                        {1, {10101, 10102, 10103}, true, true}};
  for (const auto& c : cases) {
    auto full = std::make_shared<CardShowFullView>(c.index, c.ids);
    base->aboveLayer()->addChild(full);
    EXPECT_EQ(full->leftBtn()->visible(), c.left) << c.index << " of " << c.ids.size();
    EXPECT_EQ(full->rightBtn()->visible(), c.right) << c.index << " of " << c.ids.size();
    EXPECT_EQ(full->bigCard()->cardinfo()->get("cardid").toInt(), c.ids[c.index]);
    // Takes the view away before the next case, so that views do not pile up on the layer.
    full->removeFromParent(true);
  }
  // Right from the second-to-last form onto a form not attained yet.
  auto full = std::make_shared<CardShowFullView>(4, std::vector<int32_t>{10101, 10102, 10103, 10104, 10105, -10106});
  base->aboveLayer()->addChild(full);
  tap(full->rightBtn());
  EXPECT_EQ(full->currentIndex(), 5u);
  EXPECT_FALSE(full->rightBtn()->visible());
  EXPECT_TRUE(full->leftBtn()->visible());
  // The last id is -10106; the card shown is 10106, and the sign is visible only in the choice of
  // art.
  EXPECT_EQ(full->bigCard()->cardinfo()->get("cardid").toInt(), 10106);
  EXPECT_EQ(full->bigCard()->cardinfo()->get("originpic").toString(), CardShowFullView::AWAKEN_ART);
  tap(full->leftBtn());
  EXPECT_EQ(full->bigCard()->cardinfo()->get("originpic").toString(), "card_10105.png");
  EXPECT_TRUE(full->rightBtn()->visible());
}

TEST_F(SkillPanelTest, TheDetailsSkillTreeButtonOpensThePanelOverTheScene) {
  auto c = card(10103);
  // The flag has to be on the card before the detail opens, since the panel is made from what the
  // detail holds. Slot 1 proves that it arrived: an owned level 3 card would show its own picture
  // there.
  c->set("locked", true);
  open(c);
  tap(child("upgradeTreeButton"));
  // The newest child lies on top. If something else had opened there, the cast would give null and
  // the assertion would stop the test.
  auto p = std::dynamic_pointer_cast<CardShowSkillView>(base->aboveLayer()->getChildAt(base->aboveLayer()->numChildren() - 1));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(module()->isEnter());
  EXPECT_EQ(thumbnail(face(p, 1)), CardShowSkillView::LOCKED_THUMBNAIL);
  // The hero card has no skill tree.
  open(card(1011));
  EXPECT_FALSE(shown("upgradeTreeButton"));
}
