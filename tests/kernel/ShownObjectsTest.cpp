#include "kernel/ShownObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fl/Sprite.h"
#include "gpu/DisplayObject.h"

namespace {

// One tree of each kind, built the same way: parent index (-1: the top), name, visible.
struct Node {
  int parent;
  const char* name;
  bool visible = true;
};

template <class Object, class Container, class Leaf>
std::vector<std::shared_ptr<Object>> build(const std::vector<Node>& nodes) {
  std::vector<std::shared_ptr<Object>> made;
  for (const auto& n : nodes) {
    // A node that holds others is a container; the rest are leaves (no children to search).
    bool holds = false;
    for (const auto& m : nodes) holds = holds || (m.parent >= 0 && &nodes[size_t(m.parent)] == &n);
    std::shared_ptr<Object> o;
    if (holds || n.parent < 0)
      o = std::make_shared<Container>();
    else
      o = std::make_shared<Leaf>();
    o->setName(n.name);
    o->setVisible(n.visible);
    if (n.parent >= 0) std::static_pointer_cast<Container>(made[size_t(n.parent)])->addChild(o);
    made.push_back(o);
  }
  return made;
}

}  // namespace

// The topmost shown object of a name: the last in drawing order, looked for through nested containers,
// hidden objects and whatever lies in them passed over; the same on both trees.
TEST(ShownObjectsTest, TopmostNamedIsTheLastShownInDrawingOrder) {
  struct Case {
    const char* what;
    std::vector<Node> tree;
    const char* name;
    int found;  // index into the tree; -1: none
  } cases[] = {
      {"a leaf deep in containers", {{-1, "top"}, {0, "a"}, {1, "b"}, {2, "c"}, {3, "x"}}, "x", 4},
      {"the later of two", {{-1, "top"}, {0, "x"}, {0, "box"}, {2, "x"}}, "x", 3},
      {"a later sibling over a deeper one", {{-1, "top"}, {0, "box"}, {1, "x"}, {0, "x"}}, "x", 3},
      {"one in a hidden container is passed over", {{-1, "top"}, {0, "x"}, {0, "box", false}, {2, "x"}}, "x", 1},
      {"a hidden one is passed over", {{-1, "top"}, {0, "x"}, {0, "x", false}}, "x", 1},
      {"a container itself", {{-1, "top"}, {0, "x"}, {1, "y"}}, "x", 1},
      {"none of the name", {{-1, "top"}, {0, "a"}, {1, "b"}}, "x", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto flat = build<fl::DisplayObject, fl::Sprite, fl::Shape>(c.tree);
    auto flatHit = topmostNamed<fl::DisplayObject, fl::DisplayObjectContainer>(flat[0], c.name);
    EXPECT_EQ(flatHit, c.found < 0 ? nullptr : flat[size_t(c.found)]);
    auto scene = build<gpu::DisplayObject, gpu::Sprite, gpu::DisplayObject>(c.tree);
    auto sceneHit = topmostNamed<gpu::DisplayObject, gpu::DisplayObjectContainer>(scene[0], c.name);
    EXPECT_EQ(sceneHit, c.found < 0 ? nullptr : scene[size_t(c.found)]);
  }
}
