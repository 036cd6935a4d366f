// The draft strip's cell over the recording small face: its size and scale, its card, and its taps.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "artlib/Button.h"
#include "ctl/List.h"
#include "data/Card.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "pvp/ArenaCardRenderer.h"
#include "rewards/GpuCardFaces.h"
#include "services/FeatureServices.h"
#include "support/GpuEngine.h"
#include "support/RegisteredModules.h"
#include "ui/VUXList.h"
#include "views/SmallCardFace.h"

namespace {

// Takes the place of the card show module and keeps what each tap passes to it.
class StripCardShowStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(StripCardShowStandIn, CModuleBase, "kestrove.tests")
 public:
  StripCardShowStandIn() : CModuleRecordingPlaceholder("CModuleCardShow") {}
};

// Builds a real horizontal list, so the cells are created, sized and placed by the list itself.
class ArenaCardRendererTest : public GpuEngineTest, protected RegisteredModules {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    GpuEngineTest::SetUp();
    CEngine::sharedEngine();
    // Has to be in place before the list makes its cells, because they take their small face from
    // whatever is installed then.
    GpuCardFaces::install(GpuCardFaces::Kind::Small, nullptr);
    install<StripCardShowStandIn>("CModuleCardShow");
    list = std::make_shared<VUXList>();
    // Twenty cells of 130 with gaps of 5 need 20 * 130 + 19 * 5 = 2695, far more than 940, so the
    // strip can scroll.
    list->setSize(940, 130);
    ctl::ListLayout layout;
    layout.direction = ctl::ListLayout::Direction::Horizontal;
    layout.gap = 5;
    list->setLayout(layout);
    list->setItemRendererFactory([] { return std::make_shared<ArenaCardRenderer>(); });
    rt::Value cards = rt::Value::array();
    for (int i = 0; i < 20; ++i) {
      auto card = std::make_shared<Card>();
      card->set("cardid", 100 + i);
      cards.push(rt::Value(card));
    }
    list->setDataProvider(std::make_shared<ctl::ListCollection>(cards));
    root->addChild(list);
    // The cells exist only after a frame has laid out the list.
    frame();
  }
  void TearDown() override {
    // The list goes before the engine does, and the normal small face is put back for tests that
    // run later.
    if (list) list->removeFromParent(true);
    list.reset();
    installSmallCardFace();
    GpuEngineTest::TearDown();
  }
  // Null when the index has no cell of this type at the moment.
  std::shared_ptr<ArenaCardRenderer> cell(int i) const {
    return std::dynamic_pointer_cast<ArenaCardRenderer>(list->getItemRendererAtIndex(i));
  }
  static std::vector<rt::Value> shows() {
    auto m = module<CModuleRecordingPlaceholder>("CModuleCardShow");
    return m ? m->entries() : std::vector<rt::Value>{};
  }

  std::shared_ptr<VUXList> list;
};

TEST_F(ArenaCardRendererTest, ACellShowsItsCardOnASmallFace) {
  auto c = cell(1);
  ASSERT_TRUE(c && c->smallCardView());
  EXPECT_EQ(c->width(), 130);
  EXPECT_EQ(c->height(), 130);
  EXPECT_DOUBLE_EQ(c->smallCardView()->view()->scaleX(), 0.63);
  EXPECT_DOUBLE_EQ(c->smallCardView()->view()->scaleY(), 0.63);
  // The face must hold the very card of the cell's data, not an equal copy.
  EXPECT_TRUE(rt::Value(c->smallCardView()->card()).sameReference(c->data()));
  // One cell of 130 and one gap of 5 put the second cell at 135.
  EXPECT_EQ(c->x(), 135);
}

// The same tap is sent twice, first at rest and then during a scroll.
TEST_F(ArenaCardRendererTest, ATapOpensTheCardUnlessTheStripScrolls) {
  auto c = cell(0);
  ASSERT_TRUE(c);
  c->smallCardView()->clickLayer()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  ASSERT_EQ(shows().size(), 1u);
  EXPECT_TRUE(shows()[0].sameReference(c->data()));

  list->scrollToDisplayIndex(10, 0.5);
  // One frame starts the half-second scroll without finishing it, which the next line confirms.
  frame();
  ASSERT_TRUE(list->isScrolling());
  c->smallCardView()->clickLayer()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  // Still the one entry from the first tap, so the tap during the scroll opened nothing.
  EXPECT_EQ(shows().size(), 1u);
}

}  // namespace
