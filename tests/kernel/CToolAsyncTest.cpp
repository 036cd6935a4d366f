/*
 * Checks the callback-driven control flow of CToolAsync: when items start, when the final callback
 * fires and what it receives. Tests either keep the done handles and call them later, which lets
 * them choose the order of completion, or call done inside the iterator to exercise the
 * synchronous path. A first argument that is absent, null, 0 or empty text lets the work go on,
 * while a text such as "boom" ends it. Final calls collect in the fixture, so their number shows
 * whether the callback ran exactly once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/CToolAsync.h"
#include "rt/Json.h"
#include "support/ManualLoop.h"

namespace {

using Args = CToolAsync::Args;
using Done = CToolAsync::Done;

class CToolAsyncTest : public ManualLoopTest {
 protected:
  // Records the final callback's arguments.
  CToolAsync::Callback record() {
    // Each final call appends one entry, so the size of finals counts the calls. Tests that run
    // several cases must clear it in between.
    return [this](const Args& args) { finals.push_back(args); };
  }
  std::vector<Args> finals;
};

std::string json(const rt::Value& v) { return rt::JSON::stringify(v); }

rt::Value list(int n) {
  rt::Value a = rt::Value::array();
  for (int i = 0; i < n; ++i) a.push(i);
  return a;
}

TEST_F(CToolAsyncTest, EmptyListsAndLimitZeroCallBackAtOnceWithoutArguments) {
  int calls = 0;
  auto iterator = [&](const rt::Value&, Done) { ++calls; };
  CToolAsync::each(rt::Value::array(), iterator, record());
  CToolAsync::eachSeries(rt::Value::array(), iterator, record());
  // A limit of 0 ends at once even though three items are waiting; the iterator must not see one
  // of them.
  CToolAsync::eachLimit(list(3), 0, iterator, record());
  CToolAsync::waterfall({}, record());
  ASSERT_EQ(finals.size(), 4u);
  for (const auto& f : finals) EXPECT_TRUE(f.empty());
  EXPECT_EQ(calls, 0);
  CToolAsync::each(rt::Value::array(), iterator);  // a null callback is allowed
}

TEST_F(CToolAsyncTest, EachLimitStartsInOrderAsCompletionsArrive) {
  std::vector<int> started;
  std::vector<Done> dones;
  CToolAsync::eachLimit(
      list(5), 2,
      [&](const rt::Value& item, Done done) {
        started.push_back(item.toInt());
        dones.push_back(done);
      },
      record());
  EXPECT_EQ(started, (std::vector<int>{0, 1}));
  // Handles are indexed by start order. Item 1 finishes before item 0, and that alone frees a slot
  // for item 2: a slot does not wait for the oldest item.
  dones[1]({nullptr});
  EXPECT_EQ(started, (std::vector<int>{0, 1, 2}));
  // An empty argument list counts as success, just like a null first argument.
  dones[0]({});
  EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3}));
  dones[3]({nullptr});
  dones[2]({nullptr});
  // Completing item 3 started item 4, the last one; completing item 2 then finds nothing left to
  // start. Item 4 is still running, so the final callback has to wait for it.
  EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(finals.empty());
  dones[4]({nullptr});
  ASSERT_EQ(finals.size(), 1u);
  EXPECT_TRUE(finals[0].empty());  // callback() without an argument
}

TEST_F(CToolAsyncTest, FirstErrorWinsAndLaterCompletionsAreIgnored) {
  struct Case {
    const char* name;
    // The generic lambdas give both functions one signature, with the list and the limit fixed
    // inside, so a single loop can drive them.
    std::function<void(CToolAsync::Iterator, CToolAsync::Callback)> run;
    int startedBeforeError;  // items running when item 1 fails
  } cases[] = {
      {"each", [](auto it, auto cb) { CToolAsync::each(list(3), it, cb); }, 3},
      {"eachLimit", [](auto it, auto cb) { CToolAsync::eachLimit(list(3), 2, it, cb); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    finals.clear();
    std::vector<Done> dones;
    c.run([&](const rt::Value&, Done done) { dones.push_back(done); }, record());
    ASSERT_EQ(static_cast<int>(dones.size()), c.startedBeforeError);
    dones[1]({"boom"});
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(finals[0], (Args{"boom"}));
    // After the error, a late success and a second error must both be swallowed. With limit 2 the
    // success also frees a slot, yet item 2 must not start in it.
    dones[0]({nullptr});
    // Only the case without a limit has a third handle; with limit 2 just two items were started.
    if (dones.size() > 2) dones[2]({"again"});
    EXPECT_EQ(finals.size(), 1u);
    EXPECT_EQ(static_cast<int>(dones.size()), c.startedBeforeError);  // nothing new starts
  }
}

TEST_F(CToolAsyncTest, EachSeriesRunsOneAfterAnotherAndStopsOnError) {
  std::vector<int> started;
  std::vector<Done> dones;
  CToolAsync::eachSeries(
      list(3),
      [&](const rt::Value& item, Done done) {
        started.push_back(item.toInt());
        dones.push_back(done);
      },
      record());
  EXPECT_EQ(started, (std::vector<int>{0}));
  dones[0]({nullptr});
  EXPECT_EQ(started, (std::vector<int>{0, 1}));
  dones[1]({0});  // 0 is not an error
  // Empty text is no error either, so the series runs to its end. Its final callback gets one null
  // argument, whereas eachLimit passes none.
  dones[2]({""});
  ASSERT_EQ(finals.size(), 1u);
  EXPECT_EQ(finals[0], (Args{nullptr}));

  finals.clear();
  started.clear();
  dones.clear();
  CToolAsync::eachSeries(
      list(3),
      [&](const rt::Value& item, Done done) { started.push_back(item.toInt()), dones.push_back(done); },
      record());
  dones[0]({"bad"});
  EXPECT_EQ(started, (std::vector<int>{0}));
  EXPECT_EQ(finals, (std::vector<Args>{{"bad"}}));
}

TEST_F(CToolAsyncTest, SynchronousSeriesCompletesLongLists) {
  int count = 0;
  // Calling done inside the iterator finishes each item before the iterator returns, so the whole
  // series has to complete within this one call.
  CToolAsync::eachSeries(
      list(2000), [&](const rt::Value&, Done done) { ++count, done({}); }, record());
  EXPECT_EQ(count, 2000);
  EXPECT_EQ(finals.size(), 1u);
}

TEST_F(CToolAsyncTest, AHundredThousandSynchronousItemsFinishInOrder) {
  // At this length, a step that called the next one recursively would nest a hundred thousand
  // levels deep and could exhaust the stack. The case passes only if synchronous completions are
  // worked off without such nesting.
  constexpr int kItems = 100000;
  struct Case {
    const char* name;
    std::function<void(const rt::Value&, CToolAsync::Iterator, CToolAsync::Callback)> run;
    Args final;
  } cases[] = {
      {"eachSeries", [](auto& a, auto it, auto cb) { CToolAsync::eachSeries(a, it, cb); }, {nullptr}},
      {"eachLimit 1", [](auto& a, auto it, auto cb) { CToolAsync::eachLimit(a, 1, it, cb); }, {}},
      {"eachLimit 3", [](auto& a, auto it, auto cb) { CToolAsync::eachLimit(a, 3, it, cb); }, {}},
  };
  rt::Value items = list(kItems);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    finals.clear();
    int next = 0;
    bool inOrder = true;
    c.run(
        items,
        [&](const rt::Value& item, Done done) {
          // The short circuit stops next from counting after the first item out of order, so the
          // count check below fails as well.
          inOrder = inOrder && item.toInt() == next++;
          // The extra value after the null is ignored here: the expected final arguments hold no
          // item.
          done({nullptr, item});
        },
        record());
    EXPECT_EQ(next, kItems);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(finals, std::vector<Args>{c.final});  // inside the call, as every step finished at once
  }
}

// series goes through mapSeries and eachSeries.
TEST_F(CToolAsyncTest, SeriesOfAHundredThousandSynchronousTasksFinishes) {
  constexpr int kTasks = 100000;
  int ran = 0;
  // The vector holds copies of one task that share the counter ran, so the task at position i
  // reports i as its result.
  std::vector<CToolAsync::Task> tasks(kTasks, [&](Done done) { done({nullptr, ran++}); });
  CToolAsync::series(tasks, record());
  EXPECT_EQ(ran, kTasks);
  ASSERT_EQ(finals.size(), 1u);
  // Index 0 of the final arguments is the error and index 1 the result list, whose last entry must
  // be 99999.
  EXPECT_EQ(finals[0][1][kTasks - 1].toInt(), kTasks - 1);
}

TEST_F(CToolAsyncTest, EachLimitStartsNothingAfterASynchronousFailure) {
  struct Case {
    int failing;  // the item that fails at once; the items before it succeed at once
    // With limit 3, a failure of item 0 must stop the first round of starts before items 1 and 2
    // take the free slots. When item 4 fails, items 0 to 3 have each given their slot back at
    // once, so five starts are expected.
    std::vector<int> started;
  } cases[] = {{0, {0}}, {1, {0, 1}}, {4, {0, 1, 2, 3, 4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    finals.clear();
    std::vector<int> started;
    CToolAsync::eachLimit(
        list(8), 3,
        [&](const rt::Value& item, Done done) {
          started.push_back(item.toInt());
          done({item.toInt() == c.failing ? rt::Value("boom") : rt::Value(nullptr)});
        },
        record());
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(finals, (std::vector<Args>{{"boom"}}));
  }
}

TEST_F(CToolAsyncTest, EachLimitKeepsItsOrderWhenSomeItemsFinishAtOnce) {
  // Even items finish at once, odd ones wait; at most two run, started in index order.
  std::vector<std::string> log;
  std::vector<Done> held;
  CToolAsync::eachLimit(
      list(6), 2,
      [&](const rt::Value& item, Done done) {
        int i = item.toInt();
        log.push_back("start " + std::to_string(i));
        if (i % 2 == 0) {
          done({nullptr});
        } else {
          held.push_back(done);
        }
      },
      record());
  // Item 0 ends at once, item 1 keeps a slot, item 2 ends at once and item 3 takes the second
  // slot. Both slots are now held, so item 4 waits.
  EXPECT_EQ(log, (std::vector<std::string>{"start 0", "start 1", "start 2", "start 3"}));
  // Releasing item 1 starts item 4, which ends at once and so lets item 5 start in the same call.
  held[0]({nullptr});
  EXPECT_EQ(log.back(), "start 5");
  EXPECT_TRUE(finals.empty());
  // held contains items 1, 3 and 5 in that order; the final callback needs the last two as well.
  held[1]({nullptr});
  held[2]({nullptr});
  EXPECT_EQ(finals, (std::vector<Args>{{}}));
}

TEST_F(CToolAsyncTest, MapKeepsItemOrderAndPartialResultsOnError) {
  std::vector<Done> dones;
  CToolAsync::map(
      list(3), [&](const rt::Value&, Done done) { dones.push_back(done); }, record());
  // Completions arrive as c, a, b, but each result is stored at its item's position, so the list
  // reads a, b, c.
  dones[2]({nullptr, "c"});
  dones[0]({nullptr, "a"});
  dones[1]({nullptr, "b"});
  ASSERT_EQ(finals.size(), 1u);
  EXPECT_TRUE(finals[0][0].isNull());
  EXPECT_EQ(json(finals[0][1]), R"(["a","b","c"])");

  finals.clear();
  dones.clear();
  CToolAsync::mapSeries(
      list(3), [&](const rt::Value&, Done done) { dones.push_back(done); }, record());
  dones[0]({nullptr, "a"});
  // The value passed along with the error is kept too: the partial list holds "a" and "b" and has
  // no entry for the third item.
  dones[1]({"bad", "b"});
  ASSERT_EQ(finals.size(), 1u);
  EXPECT_EQ(finals[0][0], rt::Value("bad"));
  EXPECT_EQ(finals[0][1].size(), 2u);
  EXPECT_EQ(finals[0][1][1], rt::Value("b"));
}

TEST_F(CToolAsyncTest, SeriesAndParallelResultShapes) {
  // The number of values after the error decides the shape of a result: two become an array, one
  // stays bare, and none gives undefined, which JSON writes as null.
  CToolAsync::Task t1 = [](Done done) { done({nullptr, 1, 2}); };
  CToolAsync::Task t2 = [](Done done) { done({nullptr, "s"}); };
  CToolAsync::Task t3 = [](Done done) { done({nullptr}); };
  CToolAsync::series(std::vector<CToolAsync::Task>{t1, t2, t3}, record());
  CToolAsync::parallel(std::vector<CToolAsync::Task>{t1, t2, t3}, record());
  CToolAsync::series(CToolAsync::NamedTasks{{"a", t1}, {"b", t2}}, record());
  // The tasks are named b first, then a, and the result object must keep that order instead of
  // sorting its keys.
  CToolAsync::parallel(CToolAsync::NamedTasks{{"b", t2}, {"a", t1}}, record());
  ASSERT_EQ(finals.size(), 4u);
  for (const auto& f : finals) EXPECT_TRUE(f[0].isNull());
  EXPECT_EQ(finals[0][1].size(), 3u);
  EXPECT_EQ(json(finals[0][1]), R"([[1,2],"s",null])");  // the third result is undefined
  EXPECT_TRUE(finals[0][1][2].isUndefined());
  EXPECT_EQ(json(finals[1][1]), R"([[1,2],"s",null])");
  EXPECT_EQ(json(finals[2][1]), R"({"a":[1,2],"b":"s"})");
  EXPECT_EQ(json(finals[3][1]), R"({"b":"s","a":[1,2]})");
}

TEST_F(CToolAsyncTest, ParallelReportsTheFirstErrorOnce) {
  std::vector<Done> dones;
  CToolAsync::Task held = [&](Done done) { dones.push_back(done); };
  CToolAsync::parallel(CToolAsync::NamedTasks{{"a", held}, {"b", held}}, record());
  // The error of b comes first and ends the run; the later success of a must not call back again.
  dones[1]({"late", 1});
  dones[0]({nullptr, 2});
  ASSERT_EQ(finals.size(), 1u);
  EXPECT_EQ(finals[0][0], rt::Value("late"));
}

TEST_F(CToolAsyncTest, WaterfallPassesResultsOnLaterTurns) {
  std::vector<std::string> log;
  CToolAsync::waterfall({[&](const Args& args, Done done) {
                           log.push_back("t1:" + std::to_string(args.size()));
                           done({nullptr, 5});
                         },
                         [&](const Args& args, Done done) {
                           log.push_back("t2:" + args[0].toString());
                           done({nullptr, 6});
                         }},
                        record());
  EXPECT_TRUE(log.empty());  // every task waits for a later turn
  // Moving on by 0 ms is enough for both tasks and the final callback. The first task gets no
  // arguments, and the second gets the 5 without the null before it.
  advance(0);
  EXPECT_EQ(log, (std::vector<std::string>{"t1:0", "t2:5"}));
  EXPECT_EQ(finals, (std::vector<Args>{{nullptr, 6}}));
}

TEST_F(CToolAsyncTest, WaterfallStopsAtTheFirstError) {
  bool secondRan = false;
  CToolAsync::waterfall({[](const Args&, Done done) {
                           // The arguments after the error travel with it to the final callback,
                           // and the second task is skipped.
                           done({"fail", "extra"});
                         },
                         [&](const Args&, Done done) {
                           secondRan = true;
                           done({nullptr});
                         }},
                        record());
  advance(10);
  EXPECT_FALSE(secondRan);
  EXPECT_EQ(finals, (std::vector<Args>{{"fail", "extra"}}));
}

TEST_F(CToolAsyncTest, IteratorStepsThroughTasks) {
  std::vector<std::string> log;
  auto step = CToolAsync::iterator({[&](const Args& a) { log.push_back("a" + a[0].toString()); },
                                    [&](const Args& a) { log.push_back("b" + a[0].toString()); }});
  // Each call runs one function and returns the step for the next. After the last function the
  // returned step is empty and tests false, which is how a caller knows to stop.
  auto second = step({1});
  auto none = second({2});
  EXPECT_FALSE(none);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b2"}));
  // Even without tasks a callable step comes back; calling it does nothing but return an empty
  // one.
  EXPECT_FALSE(CToolAsync::iterator({})({}));
}

}  // namespace
