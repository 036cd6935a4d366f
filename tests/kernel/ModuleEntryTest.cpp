/*
 * Checks that a handler made during one entry of a module runs only while that entry lasts. The
 * test module wraps its handlers with forThisEntry and calls newEntry on entering and on leaving,
 * which makes the handlers handed out before stale. Calling a stale handler, or one whose module
 * has been destroyed, does nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

namespace {

// A module that asks for answers and keeps the handlers it would hand to the channel.
class Asker : public CModuleBase {
 public:
  Asker() : CModuleBase("Asker") {}
  std::function<void(const rt::Value&)> ask() {
    // The lambda gets the module as self and captures nothing, so a stored handler need not keep
    // the module alive.
    return forThisEntry([](Asker& self, const rt::Value& answer) { self.answers.push_back(answer.toString()); });
  }
  // Handlers of other shapes: a notice with no answer, a load's argument list.
  std::function<void()> notice() {
    return forThisEntry([](Asker& self) { self.answers.push_back("notice"); });
  }
  std::function<void(const rt::ValueList&)> loaded() {
    return forThisEntry([](Asker& self, const rt::ValueList& args) {
      self.answers.push_back("loaded " + std::to_string(args.size()));
    });
  }
  std::vector<std::string> answers;

 protected:
  void onEnter(const rt::Value&) override { newEntry(); }
  // Leaving starts a new entry too, so a late answer is dropped at once and not only after the
  // next enter.
  void onExit(const rt::Value&) override { newEntry(); }
};

TEST(ModuleEntryTest, AnAnswerRunsOnlyInTheEntryThatAskedForIt) {
  auto module = std::make_shared<Asker>();
  module->enter();
  auto first = module->ask();
  first(rt::Value("first"));
  module->exit();
  first(rt::Value("after the exit"));
  module->enter();
  auto second = module->ask();
  // The module is entered again, but this handler belongs to the first entry and stays dead.
  first(rt::Value("in the next entry"));
  second(rt::Value("second"));
  EXPECT_EQ(module->answers, (std::vector<std::string>{"first", "second"}));
}

TEST(ModuleEntryTest, HandlersWithoutAnAnswerOrWithALoadsArgumentsKeepTheSameGuard) {
  auto module = std::make_shared<Asker>();
  module->enter();
  auto notice = module->notice();
  auto loaded = module->loaded();
  notice();
  loaded({rt::Value(1), rt::Value(2)});
  module->exit();
  notice();
  loaded({rt::Value(3)});
  module->enter();
  notice();
  loaded({});
  // Handlers made in the current entry run, while the old ones just called added nothing.
  module->notice()();
  module->loaded()({rt::Value(4)});
  EXPECT_EQ(module->answers, (std::vector<std::string>{"notice", "loaded 2", "notice", "loaded 1"}));
}

TEST(ModuleEntryTest, AnAnswerAfterTheModuleIsGoneIsDropped) {
  auto module = std::make_shared<Asker>();
  module->enter();
  auto handler = module->ask();
  std::weak_ptr<Asker> watch = module;
  module.reset();
  // The handler still exists here, so this shows that it holds no owning reference.
  ASSERT_TRUE(watch.expired());
  handler(rt::Value("late"));  // no module to run on: nothing happens
  SUCCEED();
}

}  // namespace
