/*
 * Takes a small module through enter and exit and checks which scenes stay on the director's
 * stack, which callbacks run and which answers still arrive. On enter the module opens an entry
 * and may push its scene; on exit it closes the entry and hands two callbacks to the pop or remove
 * call, one for the scene going and one for letting go of what the entry showed. The tests read
 * the module's counters beside the director's scene stack.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/GpuEngine.h"
#include "ui/CModuleScene.h"
#include "ui/VUXDirector.h"

namespace {

// A module with a screen of its own: it pushes its scene as it enters (when asked to) and, as it leaves,
// pops or removes the scene it pushed.
class SceneHolder : public CModuleScene {
 public:
  SceneHolder(bool pushes, bool removes) : CModuleScene("SceneHolder"), _pushes(pushes), _removes(removes) {}

  std::shared_ptr<VFlashLayerScene> scene = std::make_shared<VFlashLayerScene>();
  int leaves = 0, gone = 0, drops = 0;
  // Runs as the scene goes (before the entry's drop).
  std::function<void()> onGone;
  std::vector<std::string> answers;

  // The recorder is bound to the entry open at the time of this call; run after that entry has
  // closed, it adds nothing to answers.
  std::function<void(const rt::Value&)> ask() {
    return forThisEntry(
        [](SceneHolder& self, const rt::Value& answer) { self.answers.push_back(answer.toString()); });
  }
  unsigned openedEntry() const { return _opened; }
  bool stillCurrent(unsigned entry) const { return current(entry); }

 protected:
  void onEnter(const rt::Value&) override {
    _opened = openEntry();
    if (_pushes) pushOwnScene(scene);
  }
  void onExit(const rt::Value&) override {
    // With no entry open closeEntry() returns false, so a second exit changes no counter and takes
    // no scene away.
    if (!closeEntry()) return;
    ++leaves;
    auto counted = [this] {
      ++gone;
      if (onGone) onGone();
    };
    // Expected even when no scene was pushed, but skipped when a new entry opens while the scene
    // is going.
    auto dropped = [this] { ++drops; };
    if (_removes)
      removeOwnScene(counted, dropped);
    else
      popOwnScene(counted, dropped);
  }

 private:
  bool _pushes, _removes;
  unsigned _opened = 0;
};

class SceneModuleTest : public GpuEngineTest {
 protected:
  VUXDirector* director() { return VUXDirector::o(); }
};

TEST_F(SceneModuleTest, LeavingTakesAwayOnlyTheSceneTheModulePushed) {
  struct Case {
    const char* name;
    bool pushes, removes, coveredByAnother;
    // The stack after the leave, as the scenes' names: "base", "own", "other".
    std::vector<std::string> stackAfter;
    int gone;
  };
  const Case cases[] = {
      {"pushed, popped", true, false, false, {"base"}, 1},
      {"pushed, removed", true, true, false, {"base"}, 1},
      {"pushed and covered, removed from under the cover", true, true, true, {"base", "other"}, 1},
      {"nothing pushed, pop", false, false, true, {"base", "other"}, 0},
      {"nothing pushed, remove", false, true, true, {"base", "other"}, 0},
  };
  // The director's stack carries over from case to case, so the loop ends by popping down to the
  // base scene.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* d = director();
    auto base = d->sceneStack().at(0);
    auto other = std::make_shared<VFlashLayerScene>();
    auto module = std::make_shared<SceneHolder>(c.pushes, c.removes);
    module->enter();
    EXPECT_EQ(module->scenePushed(), c.pushes);
    // With nothing pushed and this cover on top, a pop that took whatever is topmost would leave
    // only base; the expected stack still holds other.
    if (c.coveredByAnother) d->pushScene(other);
    module->exit();
    // A second leave finds no entry open: nothing more goes.
    module->exit();
    std::vector<std::string> names;
    for (const auto& s : d->sceneStack())
      names.push_back(s == base ? "base" : s == module->scene ? "own" : s == other ? "other" : "?");
    EXPECT_EQ(names, c.stackAfter);
    EXPECT_EQ(module->gone, c.gone);
    EXPECT_EQ(module->leaves, 1);
    // What the entry showed is let go of in every case: once the scene went, or at once.
    EXPECT_EQ(module->drops, 1);
    EXPECT_FALSE(module->scenePushed());
    while (d->sceneStack().size() > 1) d->popScene();
  }
}

// The second enter happens inside the first exit, from the gone callback. The scene that went is
// counted, but the drop belongs to the closed entry and must not touch what the new one shows.
TEST_F(SceneModuleTest, AModuleEnteredAgainWhileItsSceneGoesKeepsWhatTheNewEntryShows) {
  for (bool removes : {false, true}) {
    SCOPED_TRACE(removes ? "removed" : "popped");
    auto module = std::make_shared<SceneHolder>(true, removes);
    module->enter();
    bool again = true;
    // A raw pointer, because a shared_ptr captured in the module's own onGone would keep the
    // module alive for good.
    SceneHolder* raw = module.get();
    module->onGone = [raw, &again] {
      // The exchange lets only the first departure enter again, so the second exit really leaves
      // and ends with gone at 2 and drops at 1.
      if (std::exchange(again, false)) raw->enter();
    };
    module->exit();
    EXPECT_EQ(module->gone, 1);
    EXPECT_EQ(module->drops, 0);
    EXPECT_TRUE(module->stillCurrent(module->openedEntry()));
    EXPECT_TRUE(module->scenePushed());
    module->exit();
    EXPECT_EQ(module->gone, 2);
    EXPECT_EQ(module->drops, 1);
    EXPECT_EQ(director()->sceneStack().size(), 1u);
  }
}

// Of the four answers sent, only "first" and "second" are kept, as each came while the entry that
// asked for it was open.
TEST_F(SceneModuleTest, AnAnswerOfAnEarlierEntryIsDropped) {
  auto module = std::make_shared<SceneHolder>(true, false);
  module->enter();
  const unsigned first = module->openedEntry();
  auto asked = module->ask();
  asked(rt::Value("first"));
  EXPECT_TRUE(module->stillCurrent(first));
  module->exit();
  asked(rt::Value("after the leave"));
  EXPECT_FALSE(module->stillCurrent(first));
  module->enter();
  auto again = module->ask();
  // An entry is open again here, but not the one that asked, so the answer is still dropped.
  asked(rt::Value("in the next entry"));
  again(rt::Value("second"));
  EXPECT_FALSE(module->stillCurrent(first));
  EXPECT_TRUE(module->stillCurrent(module->openedEntry()));
  module->exit();
  EXPECT_FALSE(module->stillCurrent(module->openedEntry()));
  EXPECT_EQ(module->answers, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
