/*
 * Tests two event dispatchers: the rt one, with capture, target and bubble phases, priorities and
 * comparable listener handles, and the gpu one, which bubbles on request and carries data. Small
 * node classes supply the parent chain that a dispatch climbs. Listeners append to local logs, so
 * the order of calls is what gets compared. Much of the rest concerns changes in mid-dispatch:
 * listeners added or removed, owners that are gone, exceptions, and an event sent on while its
 * first dispatch still runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "support/ManualLoop.h"

namespace {

// A small tree for the propagation tests.
class Node : public rt::EventDispatcher {
 public:
  // The parent is a plain pointer that the node does not own, so the test must keep parents alive
  // for as long as their children dispatch.
  explicit Node(std::string n, Node* parent = nullptr) : name(std::move(n)), parent_(parent) {}
  // The dispatcher climbs through this to find the path; null ends it.
  EventDispatcher* propagationParent() const override { return parent_; }
  std::string name;

 private:
  Node* parent_;
};

// Gives bind and bindWeak an object and a method to pair.
struct Recorder {
  std::vector<std::string> log;
  void on(rt::Event& e) { log.push_back(e.type()); }
};

}  // namespace

class EventTest : public ManualLoopTest {};

TEST_F(EventTest, CaptureTargetAndBubblePhasesInOrder) {
  auto root = std::make_shared<Node>("root");
  auto mid = std::make_shared<Node>("mid", root.get());
  auto leaf = std::make_shared<Node>("leaf", mid.get());
  std::vector<std::string> log;
  // An entry reads tag, phase, node, where phase 1 is capture, 2 target and 3 bubble. The cast
  // holds because the dispatchers in this test are Nodes.
  auto rec = [&](const std::string& tag) {
    return rt::EventListener([&log, tag](rt::Event& e) {
      log.push_back(tag + ":" + std::to_string(static_cast<int>(e.eventPhase())) + ":" +
                    static_cast<Node*>(e.currentTarget())->name);
    });
  };
  root->addEventListener("x", rec("cap"), true);
  mid->addEventListener("x", rec("cap"), true);
  leaf->addEventListener("x", rec("cap-on-target"), true);  // never at the target phase
  leaf->addEventListener("x", rec("t"));
  mid->addEventListener("x", rec("b"));
  root->addEventListener("x", rec("b"));

  rt::Event bubbling("x", true);
  leaf->dispatchEvent(bubbling);
  EXPECT_EQ(log, (std::vector<std::string>{"cap:1:root", "cap:1:mid", "t:2:leaf", "b:3:mid", "b:3:root"}));

  log.clear();
  // Without bubbling the capture phase still runs; only the way back up is left out.
  rt::Event flat("x", false);
  leaf->dispatchEvent(flat);
  EXPECT_EQ(log, (std::vector<std::string>{"cap:1:root", "cap:1:mid", "t:2:leaf"}));
}

TEST_F(EventTest, PrioritiesAndStopping) {
  auto root = std::make_shared<Node>("root");
  auto leaf = std::make_shared<Node>("leaf", root.get());
  std::vector<int> order;
  // Added in the order 0, 10, 5 but run by falling priority. The 99 on the root would show up only
  // if bubbling went on after the stop.
  leaf->addEventListener("x", rt::EventListener([&](rt::Event&) { order.push_back(0); }));
  leaf->addEventListener("x", rt::EventListener([&](rt::Event& e) {
                           order.push_back(10);
                           e.stopPropagation();  // the rest of this node still runs
                         }),
                         false, 10);
  leaf->addEventListener("x", rt::EventListener([&](rt::Event&) { order.push_back(5); }), false, 5);
  root->addEventListener("x", rt::EventListener([&](rt::Event&) { order.push_back(99); }));
  rt::Event e("x", true);
  leaf->dispatchEvent(e);
  EXPECT_EQ(order, (std::vector<int>{10, 5, 0}));

  order.clear();
  leaf->addEventListener("y", rt::EventListener([&](rt::Event& ev) {
                           order.push_back(1);
                           // Unlike stopPropagation, this also skips the remaining listeners of
                           // the same node.
                           ev.stopImmediatePropagation();
                         }));
  leaf->addEventListener("y", rt::EventListener([&](rt::Event&) { order.push_back(2); }));
  rt::Event y("y", true);
  leaf->dispatchEvent(y);
  EXPECT_EQ(order, (std::vector<int>{1}));
}

TEST_F(EventTest, ListenersAddedOrRemovedDuringADispatch) {
  auto node = std::make_shared<Node>("n");
  std::vector<std::string> log;
  rt::EventListener late([&](rt::Event&) { log.push_back("late"); });
  rt::EventListener second([&](rt::Event&) { log.push_back("second"); });
  // Declared last because its body names the other two handles.
  rt::EventListener first([&](rt::Event&) {
    log.push_back("first");
    node->addEventListener("x", late);       // does not run in this dispatch
    node->removeEventListener("x", second);  // does not run after its removal
  });
  node->addEventListener("x", first);
  node->addEventListener("x", second);
  rt::Event e("x");
  node->dispatchEvent(e);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  log.clear();
  rt::Event again("x");
  // The first listener adds the same late handle again and removes one that is already gone;
  // neither disturbs this dispatch, and late runs once.
  node->dispatchEvent(again);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST_F(EventTest, IdentityOfHandlesAndBoundMethods) {
  auto node = std::make_shared<Node>("n");
  Recorder r;
  // A bound listener is identified by its object and method, so separately made bindings of the
  // same pair count as equal.
  node->addEventListener("x", rt::EventListener::bind(&r, &Recorder::on));
  node->addEventListener("x", rt::EventListener::bind(&r, &Recorder::on));  // the same pair: kept once
  rt::Event e("x");
  node->dispatchEvent(e);
  EXPECT_EQ(r.log.size(), 1u);
  node->removeEventListener("x", rt::EventListener::bind(&r, &Recorder::on));  // a fresh binding removes it
  EXPECT_FALSE(node->hasEventListener("x"));

  int calls = 0;
  rt::EventListener h([&](rt::Event&) { ++calls; });
  // A handle around a lambda has no such pair to compare. Copies share the identity of the handle
  // they came from, while a second handle with the same body is a different listener.
  rt::EventListener copy = h;
  rt::EventListener other([&](rt::Event&) { ++calls; });
  node->addEventListener("y", h);
  node->removeEventListener("y", other);  // a different handle: nothing removed
  EXPECT_TRUE(node->hasEventListener("y"));
  node->removeEventListener("y", copy);
  EXPECT_FALSE(node->hasEventListener("y"));
}

TEST_F(EventTest, WeakListenerIsNeverCalledAfterItsOwnerIsGone) {
  auto node = std::make_shared<Node>("n");
  auto owner = std::make_shared<Recorder>();
  std::weak_ptr<Recorder> watch = owner;
  // The binding holds a weak pointer and the last argument asks for a weak registration, so
  // neither may extend the owner's life.
  node->addEventListener("x", rt::EventListener::bindWeak(watch, &Recorder::on), false, 0, true);
  EXPECT_TRUE(node->hasEventListener("x"));
  owner.reset();
  EXPECT_TRUE(watch.expired());  // the dispatcher did not keep it alive
  // A listener whose owner has gone no longer counts, even though nobody removed it.
  EXPECT_FALSE(node->hasEventListener("x"));
  rt::Event e("x");
  node->dispatchEvent(e);  // must not touch the dead owner (ASan would tell)
}

TEST_F(EventTest, ExceptionInAListenerIsReportedAndTheOthersRun) {
  auto node = std::make_shared<Node>("n");
  int after = 0;
  node->addEventListener("x", rt::EventListener([](rt::Event&) { throw rt::Error("boom"); }));
  node->addEventListener("x", rt::EventListener([&](rt::Event&) { ++after; }));
  rt::Event e("x");
  node->dispatchEvent(e);
  EXPECT_EQ(after, 1);
  // The error ends up in the fixture's list and does not leave dispatchEvent, which is why the
  // second listener could still run.
  EXPECT_EQ(uncaught, (std::vector<std::string>{"boom"}));
}

TEST_F(EventTest, ReDispatchingAnEventSendsACopyAndLeavesTheFirstDispatchAlone) {
  auto root = std::make_shared<Node>("root");
  auto leaf = std::make_shared<Node>("leaf", root.get());
  auto other = std::make_shared<Node>("other");
  auto nameOf = [](rt::EventDispatcher* d) { return d ? static_cast<Node*>(d)->name : std::string("-"); };
  std::vector<std::string> log;
  // Kept for comparing addresses only and not dereferenced, since the copy need not outlive its
  // dispatch.
  const rt::Event* seen = nullptr;
  leaf->addEventListener("x", rt::EventListener([&](rt::Event& e) {
                           // The nested dispatch runs to its end first, so "other" is logged
                           // before "leaf". The outer event must then still name leaf as its
                           // target and go on to root, although the copy was stopped.
                           other->dispatchEvent(e);  // forwarded while its own dispatch runs
                           log.push_back("leaf: " + nameOf(e.target()) + " " + nameOf(e.currentTarget()));
                         }));
  root->addEventListener("x", rt::EventListener([&](rt::Event& e) {
                           log.push_back("root: " + nameOf(e.target()) + " " + nameOf(e.currentTarget()));
                         }));
  other->addEventListener("x", rt::EventListener([&](rt::Event& e) {
                            seen = &e;
                            log.push_back("other: " + nameOf(e.target()));
                            e.stopImmediatePropagation();  // stops the copy only
                          }));
  rt::Event e("x", true);
  leaf->dispatchEvent(e);
  EXPECT_EQ(log, (std::vector<std::string>{"other: other", "leaf: leaf leaf", "root: leaf root"}));
  EXPECT_NE(seen, &e);

  // Once its dispatch is over the event keeps its target; sending it again sends a copy with the
  // fields of its kind.
  rt::ErrorEvent failed("x", "disk full", 7);
  leaf->dispatchEvent(failed);
  std::string text;
  // Priority 1 puts this ahead of the listener added to the same node earlier, which stops the
  // copy at once; at priority 0 it would not be reached and the text would stay empty.
  other->addEventListener("x", rt::EventListener([&](rt::Event& ev) {
                            // The cast succeeds only if the copy keeps the class of the original.
                            // A copy cut down to the base event would lose the text.
                            if (auto* err = dynamic_cast<rt::ErrorEvent*>(&ev)) text = err->text;
                          }),
                          false, 1);
  other->dispatchEvent(failed);
  EXPECT_EQ(failed.target(), leaf.get());
  EXPECT_EQ(text, "disk full");
}

namespace {
class GNode : public gpu::EventDispatcher {
 public:
  explicit GNode(GNode* parent = nullptr) : parent_(parent) {}
  // This flavour asks for the bubbling path through a method of its own; null ends it here too.
  gpu::EventDispatcher* bubbleParent() const override { return parent_; }

 private:
  GNode* parent_;
};
}  // namespace

TEST_F(EventTest, GpuFlavourBubblesOnlyWhenAskedAndCarriesData) {
  auto parent = std::make_shared<GNode>();
  auto child = std::make_shared<GNode>(parent.get());
  std::vector<std::string> log;
  parent->addEventListener(
      "t", gpu::EventListener([&](gpu::Event& e) { log.push_back("p" + e.data().toString()); }));
  child->addEventListener(
      "t", gpu::EventListener([&](gpu::Event& e) { log.push_back("c" + e.data().toString()); }));
  // The second argument asks for bubbling and the third is the data. The first event therefore
  // stays at the child and the second reaches the parent as well.
  child->dispatchEventWith("t", false, 1);
  child->dispatchEventWith("t", true, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"c1", "c2", "p2"}));

  parent->removeEventListeners("other");  // unknown type: nothing removed
  EXPECT_TRUE(parent->hasEventListener("t"));
  // Without a type, the listeners of all types go.
  parent->removeEventListeners();
  EXPECT_FALSE(parent->hasEventListener("t"));
}
