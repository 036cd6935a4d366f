/*
 * Drives a horizontal list with a minimal renderer and checks which items get renderers, where
 * they are placed and how selection travels. Data goes in through setDataProvider and shows after
 * a frame, when the data view port's rendererMap holds a renderer for each item in view under the
 * key keyOf gives. Selection needs no frame: a renderer's CHANGE event updates the list at once,
 * and the list then sends its own CHANGE. The view is 250 wide with items of 100 and a gap of 25,
 * unless a test sets another layout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ctl/List.h"
#include "fl/Stage.h"
#include "gpu/Starling.h"
#include "support/ManualLoop.h"

namespace {

// The smallest renderer: a 100 x 40 control that reports a change of its selection.
class Cell : public ctl::FeathersControl, public ctl::IListItemRenderer {
 public:
  Cell() { setSize(100, 40); }
  const rt::Value& data() const override { return data_; }
  void setData(const rt::Value& v) override { data_ = v; }
  int index() const override { return index_; }
  void setIndex(int v) override { index_ = v; }
  std::shared_ptr<ctl::List> owner() const override { return owner_.lock(); }
  void setOwner(const std::shared_ptr<ctl::List>& v) override { owner_ = v; }
  bool isSelected() const override { return selected_; }
  // Only a real change is announced. The list sets this flag too, so without the early return a
  // value it merely repeats would come back to it as another CHANGE.
  void setIsSelected(bool v) override {
    if (v == selected_) return;
    selected_ = v;
    dispatchEventWith(gpu::Event::CHANGE);
  }

 private:
  rt::Value data_;
  int index_ = -1;
  // Weak, because the list holds its renderers and a strong pointer back would keep both alive.
  // owner() gives null once the list is gone.
  std::weak_ptr<ctl::List> owner_;
  bool selected_ = false;
};

}  // namespace

class ListTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    engine = std::make_shared<gpu::Starling>(gpu::Sprite::cls(), fl::Stage::main(), fl::Rectangle{0, 0, 960, 640});
    engine->start();
    frame();
    list = std::make_shared<ctl::List>();
    list->setSize(250, 40);
    list->setLayout({ctl::ListLayout::Direction::Horizontal, 25});
    list->setItemRendererFactory([] { return std::make_shared<Cell>(); });
    std::static_pointer_cast<gpu::Sprite>(engine->root())->addChild(list);
  }
  // The list is let go before the engine whose root it was added to.
  void TearDown() override {
    list.reset();
    engine.reset();
    ManualLoopTest::TearDown();
  }
  void frame() { advance(1000.0 / 30 + 0.5); }
  std::shared_ptr<gpu::Starling> engine;
  std::shared_ptr<ctl::List> list;
};

TEST_F(ListTest, TextsAndNumbersAreMappedByValueObjectsByReference) {
  const rt::Value obj = rt::Value::object({{"a", 1}});
  list->setDataProvider(std::make_shared<ctl::ListCollection>(rt::Value::array({"one", 2, obj, "four"})));
  frame();
  // Pitch 125 across a view of 250: items 0 and 1 only.
  const auto& map = list->dataViewPort()->rendererMap;
  EXPECT_EQ(map.size(), 2u);
  EXPECT_TRUE(map.count(ctl::ListDataViewPort::keyOf(rt::Value("one"))));
  EXPECT_TRUE(map.count(ctl::ListDataViewPort::keyOf(rt::Value(2))));
  // Two pitches of 125: the third item, at 250, comes to x 0 and the fourth, at 375, to x 125,
  // since x is counted from the left edge of the view. The map is held by reference and so shows
  // the new renderers.
  list->setHorizontalScrollPosition(250);
  frame();
  EXPECT_TRUE(map.count(ctl::ListDataViewPort::keyOf(obj)));
  // An object with the same content but made anew has another key, whereas the texts and numbers
  // above are found through fresh values.
  EXPECT_FALSE(map.count(ctl::ListDataViewPort::keyOf(rt::Value::object({{"a", 1}}))));
  EXPECT_EQ(map.at(ctl::ListDataViewPort::keyOf(obj))->x(), 0);
  EXPECT_EQ(map.at(ctl::ListDataViewPort::keyOf(rt::Value("four")))->x(), 125);
}

TEST_F(ListTest, ARenderersChangeSelectsItsItem) {
  list->setDataProvider(std::make_shared<ctl::ListCollection>(rt::Value::array({"a", "b"})));
  frame();
  int changes = 0;
  list->addEventListener(gpu::Event::CHANGE, [&](gpu::Event&) { ++changes; });
  // Raw pointers into renderers the map owns, so they are used only until the data provider is
  // replaced.
  auto* a = dynamic_cast<Cell*>(list->dataViewPort()->rendererMap.at(ctl::ListDataViewPort::keyOf(rt::Value("a"))).get());
  auto* b = dynamic_cast<Cell*>(list->dataViewPort()->rendererMap.at(ctl::ListDataViewPort::keyOf(rt::Value("b"))).get());
  b->setIsSelected(true);
  EXPECT_EQ(list->selectedIndex(), 1);
  EXPECT_EQ(list->selectedItem(), rt::Value("b"));
  // Selecting a makes the list unselect b, whose own CHANGE event is sent during the switch. The
  // list must still report one change for it, hence 2 in all and not 3.
  a->setIsSelected(true);
  EXPECT_EQ(list->selectedIndex(), 0);
  EXPECT_FALSE(b->isSelected());
  EXPECT_EQ(changes, 2);
  // New data drops the selection straight away, with no frame in between, and that counts as the
  // third change.
  list->setDataProvider(std::make_shared<ctl::ListCollection>(rt::Value::array({"c"})));
  EXPECT_EQ(list->selectedIndex(), -1);
  EXPECT_EQ(changes, 3);
}

TEST_F(ListTest, NoDataOrNoFactoryShowsNothing) {
  // Three ways to have nothing to show: no provider at all, a provider whose value is not an
  // array, and good data with a null factory. Each must leave the list empty without failing.
  frame();
  EXPECT_TRUE(list->activeRenderers().empty());
  EXPECT_EQ(list->maxScrollPosition(), 0);
  list->setDataProvider(std::make_shared<ctl::ListCollection>(rt::Value::object({{"not", "an array"}})));
  frame();
  EXPECT_TRUE(list->activeRenderers().empty());
  list->setItemRendererFactory(nullptr);
  list->setDataProvider(std::make_shared<ctl::ListCollection>(rt::Value::array({1, 2})));
  frame();
  EXPECT_TRUE(list->activeRenderers().empty());
}

TEST_F(ListTest, PaddingAndVerticalAlignmentPlaceTheItems) {
  list->setSize(250, 100);
  list->setDataProvider(std::make_shared<ctl::ListCollection>(rt::Value::array({"a", "b", "c"})));
  struct Case {
    const char* align;
    double y, height;
  };
  // Padding of 15 leaves 70 of the height of 100. An item of 40 stands at 15 for "top", at 15 +
  // (70 - 40) / 2 = 30 for "middle" and at 100 - 15 - 40 = 45 for "bottom"; "justify" stretches it
  // to 70.
  const Case cases[] = {{"top", 15, 40}, {"middle", 30, 40}, {"bottom", 45, 40}, {"justify", 15, 70}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.align);
    ctl::ListLayout layout{ctl::ListLayout::Direction::Horizontal, 20};
    layout.paddingTop = layout.paddingRight = layout.paddingBottom = layout.paddingLeft = 15;
    layout.verticalAlign = c.align;
    list->setLayout(layout);
    list->setHorizontalScrollPosition(0);
    frame();
    const auto& map = list->dataViewPort()->rendererMap;
    const auto& a = map.at(ctl::ListDataViewPort::keyOf(rt::Value("a")));
    const auto& b = map.at(ctl::ListDataViewPort::keyOf(rt::Value("b")));
    EXPECT_EQ(a->x(), 15);
    // 15 of padding, one item of 100 and a gap of 20.
    EXPECT_EQ(b->x(), 135);
    EXPECT_EQ(a->y(), c.y);
    EXPECT_EQ(a->height(), c.height);
    // The padding after the last item belongs to the scroll range: 15 + 3 x 100 + 2 x 20 + 15 - 250.
    EXPECT_EQ(list->maxScrollPosition(), 120);
  }
}
