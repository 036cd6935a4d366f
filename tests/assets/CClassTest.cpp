/*
 * Checks how classes are fetched from library files. CClass looks a name up among the loaded
 * classes first and otherwise starts a CLoaderSwf for the named file, which registers a
 * CLoaderInfo under the full URL and then answers the waiting callbacks. Requests for a file that
 * is already loading join that load, and a failed load answers with null instead of leaving
 * callers waiting. The pools and the current domain are static, so the fixture empties them before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "fl/Display.h"
#include "fl/Loader.h"
#include "kernel/CPublicConfig.h"
#include "kernel/FPathUtils.h"
#include "kernel/GlobalErrorHandler.h"
#include "rt/Http.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"

using rt::Value;

namespace {
// The pools are keyed by this full URL, while callers of CClass pass the bare file name.
constexpr const char* kMsgbox = "app:/asset/swf/msgbox.swf";
}

class CClassTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    bundle.emplace();
    bundle->copySample("msgbox.swf");
    bundle->copySample("loading.swf");
    // a.swf and b.swf both define "shared", which lets a test tell whose definition is kept.
    bundle->writeLibrary("asset/swf/a.swf", LibraryBundle::spritesLibrary({"a.one", "shared"}));
    bundle->writeLibrary("asset/swf/b.swf", LibraryBundle::spritesLibrary({"b.one", "shared"}));
    // Three depths of damage: data that is not compressed, compressed text that is not JSON, and
    // JSON without the linkage entry.
    bundle->writeRaw("asset/swf/notzlib.swf", "not a library");
    bundle->writeCompressed("asset/swf/notjson.swf", "{linkage");
    bundle->writeCompressed("asset/swf/nolinkage.swf", "{}");
    forget();
  }
  void TearDown() override {
    // Libraries are forgotten while their files still exist, and the bundle is removed after that.
    forget();
    bundle.reset();
    rt::URLLoader::closeAll();
    LogCaptureTest::TearDown();
  }
  static void forget() { forgetLoadedLibraries(); }

  // Records the calls of an afterFunc: each call's arguments.
  struct Calls {
    std::vector<rt::ValueList> calls;
    // The callback holds a pointer to this object, so a Calls must stay in place until the load it
    // was given to has answered.
    CClass::AfterFunc fn() {
      return [this](const rt::ValueList& args) { calls.push_back(args); };
    }
    // at() throws for a call that never came, so a missing answer fails the test and is not read
    // out of bounds.
    std::shared_ptr<fl::SymbolClass> cls(size_t i = 0) const {
      return calls.at(i).at(0).as<fl::SymbolClass>();
    }
  };

  // Loads files the way a module does, and waits for them.
  void loadAll(const std::vector<std::string>& files) {
    bool done = false;
    // The flag is captured by reference; the wait below must finish the load before this function
    // returns.
    CClass::loadSwf(files, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    // A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_TRUE(done);
  }
  bool loggedWith(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  // Optional so that SetUp can build a new bundle and TearDown can remove it at a chosen moment.
  std::optional<LibraryBundle> bundle;
};

// ---------------------------------------------------------------- getClassDirect / getClassAsync

TEST_F(CClassTest, TwoSymbolsOfOneUnloadedFileLoadItOnce) {
  Calls first, second;
  int before = 0;
  CClass::getClassAsync(
      "messagebox.query", "msgbox.swf", [&] { ++before; }, first.fn());
  CClass::getClassAsync("messagebox.alert", "msgbox.swf", nullptr, second.fn());
  // The callback that runs before a load is called during the request itself, not on a later turn.
  EXPECT_EQ(before, 1);
  EXPECT_TRUE(first.calls.empty());
  ASSERT_EQ(CLoaderSwf::LOADERING_POOL.size(), 1u);  // the second request joins the first load
  EXPECT_EQ(CLoaderSwf::LOADERING_POOL.begin()->first, kMsgbox);

  advance(0);
  ASSERT_EQ(first.calls.size(), 1u);
  ASSERT_EQ(second.calls.size(), 1u);
  // No extra parameter was given, so the class is the sole argument.
  EXPECT_EQ(first.calls[0].size(), 1u);
  EXPECT_EQ(first.cls()->name(), "messagebox.query");
  EXPECT_EQ(second.cls()->name(), "messagebox.alert");
  EXPECT_TRUE(CLoaderSwf::LOADERING_POOL.empty());
  EXPECT_TRUE(CLoaderInfo::hasLoaderInfo(kMsgbox));
  // The classes land in the application's own domain, which is why later lookups by name find
  // them.
  EXPECT_EQ(CLoaderInfo::getLoaderInfo(kMsgbox)->applicationDomain(), fl::ApplicationDomain::currentDomain());

  // Loaded now: the class comes at once, and no load starts.
  EXPECT_EQ(CClass::getClassDirect("messagebox.rule", "msgbox.swf")->name(), "messagebox.rule");
  EXPECT_TRUE(CLoaderSwf::LOADERING_POOL.empty());
}

TEST_F(CClassTest, ADefinedClassAnswersBeforeReturningWithOrWithoutAfterParam) {
  loadAll({"msgbox.swf"});
  // Null and undefined mean that no parameter was given. Zero does not: it is falsy but must still
  // reach the callback as the second argument.
  struct Case {
    Value param;
    size_t args;
  } cases[] = {{Value(0), 2}, {Value("x"), 2}, {Value(nullptr), 1}, {Value(), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param.toString());
    Calls calls;
    CClass::getClassAsync("item.coin", "msgbox.swf", nullptr, calls.fn(), c.param);
    // No turn of the loop has passed, so the answer came from inside the call.
    ASSERT_EQ(calls.calls.size(), 1u);
    EXPECT_EQ(calls.calls[0].size(), c.args);
    EXPECT_EQ(calls.cls()->name(), "item.coin");
    if (c.args == 2) {
      EXPECT_TRUE(Value::strictEquals(calls.calls[0][1], c.param));
    }
  }
}

TEST_F(CClassTest, ASymbolOfLibraryAIsFoundWhenAskingWithFileB) {
  loadAll({"a.swf"});
  // The file name says where to load from if the name is unknown. "a.one" is known already, so
  // b.swf is not touched.
  auto cls = CClass::getClassDirect("a.one", "b.swf");
  ASSERT_TRUE(cls);
  EXPECT_EQ(cls->libraryUrl(), "app:/asset/swf/a.swf");
  EXPECT_TRUE(CLoaderSwf::LOADERING_POOL.empty());  // b.swf is not loaded
  EXPECT_FALSE(CLoaderInfo::hasLoaderInfo("app:/asset/swf/b.swf"));

  // Loading B too: a name both define keeps A's definition.
  loadAll({"b.swf"});
  // Both libraries share one domain, and the first definition of a name stays in force there.
  EXPECT_EQ(CClass::getClassDirect("shared", "b.swf")->libraryUrl(), "app:/asset/swf/a.swf");
  EXPECT_EQ(CClass::getClassDirect("b.one", "a.swf")->libraryUrl(), "app:/asset/swf/b.swf");
}

TEST_F(CClassTest, ASymbolALoadedLibraryLacksAnswersNull) {
  Calls loading, loaded;
  // The parameter comes back even when there is no class to go with it.
  CClass::getClassAsync("no.such", "msgbox.swf", nullptr, loading.fn(), Value(7));
  advance(0);
  ASSERT_EQ(loading.calls.size(), 1u);
  EXPECT_TRUE(loading.calls[0][0].isNull());
  EXPECT_EQ(loading.calls[0][1].toInt(), 7);

  EXPECT_EQ(CClass::getClassDirect("no.such", "msgbox.swf"), nullptr);
  // The file is loaded and lacks the name, so null comes back at once and the file is not loaded
  // again.
  CClass::getClassAsync("no.such", "msgbox.swf", nullptr, loaded.fn());
  ASSERT_EQ(loaded.calls.size(), 1u);
  EXPECT_TRUE(loaded.calls[0][0].isNull());
  // No file named: only the registry is asked.
  EXPECT_EQ(CClass::getClassDirect("no.such"), nullptr);
  EXPECT_TRUE(CLoaderSwf::LOADERING_POOL.empty());
}

// ---------------------------------------------------------------- loadSwf

TEST_F(CClassTest, AnEmptyBatchCompletesBeforeLoadSwfReturns) {
  struct Case {
    Value param;
    // Unlike getClassAsync there is no class in front: null gives no arguments, and 0 gives one.
    size_t args;
  } cases[] = {{Value(nullptr), 0}, {Value(0), 1}};
  for (const auto& c : cases) {
    Calls calls;
    CClass::loadSwf({}, nullptr, calls.fn(), c.param);
    ASSERT_EQ(calls.calls.size(), 1u);
    EXPECT_EQ(calls.calls[0].size(), c.args);
  }
  // Files loaded already make an empty batch too.
  loadAll({"loading.swf"});
  Calls calls;
  // Callers can therefore name their libraries each time; those already present cost no turn.
  CClass::loadSwf({"loading.swf"}, nullptr, calls.fn());
  EXPECT_EQ(calls.calls.size(), 1u);
}

TEST_F(CClassTest, ProgressCountsTheWholeListWithOneFileLoadedEarlier) {
  loadAll({"loading.swf"});
  std::vector<std::string> heard;
  CClass::loadSwf(
      {"msgbox.swf", "loading.swf", "a.swf"}, nullptr, [&](const rt::ValueList&) { heard.push_back("done"); },
      nullptr,
      [&](double f) {
        // With the count of libraries loaded at that moment.
        heard.push_back(std::to_string(f) + " " + std::to_string(CLoaderInfo::LOADERINFO_POOL.size()));
      });
  // The library that is already there is not reported at once; the callbacks wait for the first
  // real load.
  EXPECT_TRUE(heard.empty());
  ASSERT_EQ(CLoaderSwf::LOADERING_POOL.size(), 1u);  // one after the other
  EXPECT_EQ(CLoaderSwf::LOADERING_POOL.begin()->first, kMsgbox);
  advance(0);
  // loading.swf counts in the divisor but is not loaded again, so the two loads give 1/3 and 2/3,
  // and "done" follows without a 1.0. The pool sizes 2 and 3 show that a library is registered
  // before its progress is reported.
  EXPECT_EQ(heard, (std::vector<std::string>{std::to_string(1.0 / 3) + " 2", std::to_string(2.0 / 3) + " 3",
                                             "done"}));
}

TEST_F(CClassTest, TheListResendsLoadProgressAsAPercentageOfTheWhole) {
  auto list = std::make_shared<CLoaderSwf>();
  list->addLoaderList("app:/asset/swf/a.swf", CLoaderSwf::SAME_DOMAIN);
  list->addLoaderList("app:/asset/swf/b.swf", CLoaderSwf::SAME_DOMAIN);
  std::vector<std::pair<double, double>> progress;
  list->addEventListener("progress", rt::EventListener([&](rt::Event& e) {
                           // The cast relies on "progress" being sent with a ProgressEvent.
                           auto& p = static_cast<rt::ProgressEvent&>(e);
                           progress.emplace_back(p.bytesLoaded, p.bytesTotal);
                         }));
  bool complete = false;
  list->addEventListener("complete", rt::EventListener([&](rt::Event&) { complete = true; }));
  list->init();
  advance(0);
  advance(0);
  EXPECT_TRUE(complete);
  // The byte fields carry a percentage here: two files count for 50 each, whatever their size.
  EXPECT_EQ(progress, (std::vector<std::pair<double, double>>{{50, 100}, {100, 100}}));
}

// ---------------------------------------------------------------- paths and names

TEST_F(CClassTest, VersionSuffixesAreDroppedFromTheLoadedName) {
  // A hyphen with one digit right before a dot is dropped, wherever it stands: "a-1.b-9.swf"
  // becomes "a.b.swf". Two digits, a letter, or a name without a following dot leave the text
  // alone.
  struct Case {
    const char* url;
    const char* loads;
  } cases[] = {
      {"app:/asset/swf/msgbox-2.swf", "app:/asset/swf/msgbox.swf"},
      {"a-1.b-9.swf", "a.b.swf"},
      {"main-12.swf", "main-12.swf"},
      {"battle_normal.swf", "battle_normal.swf"},
      {"x-a.swf", "x-a.swf"},
      {"v-3.", "v."},
      {"end-3", "end-3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto list = std::make_shared<CLoaderSwf>();
    list->addLoaderList(c.url);
    ASSERT_EQ(list->loaderList().size(), 1u);
    EXPECT_EQ(list->loaderList()[0].url, c.loads);
    // Left empty when the caller names no domain; such an entry is later loaded like a child
    // domain.
    EXPECT_EQ(list->loaderList()[0].domain, "");
  }
  // A versioned name is loaded and known by the name without the suffix.
  Calls calls;
  CClass::getClassAsync("messagebox.query", "msgbox-3.swf", nullptr, calls.fn());
  advance(0);
  ASSERT_EQ(calls.calls.size(), 1u);
  EXPECT_EQ(calls.cls()->name(), "messagebox.query");
  EXPECT_TRUE(CLoaderInfo::hasLoaderInfo(kMsgbox));
}

TEST_F(CClassTest, LibrariesComeFromTheBundleOrTheUnpackagedFolder) {
  bundle->writeLibrary("assetNotPackage/swf/late.swf", LibraryBundle::spritesLibrary({"late.one"}));
  EXPECT_EQ(FPathUtils::o()->getAppPath("swf/msgbox.swf"), kMsgbox);
  EXPECT_EQ(FPathUtils::o()->getAppPath("swf/late.swf"), "app:/assetNotPackage/swf/late.swf");
  // A file found in neither folder also gets the unpackaged path, so its absence shows up at load
  // time.
  EXPECT_EQ(FPathUtils::o()->getAppPath("swf/none.swf"), "app:/assetNotPackage/swf/none.swf");
  Calls calls;
  CClass::getClassAsync("late.one", "late.swf", nullptr, calls.fn());
  advance(0);
  ASSERT_EQ(calls.calls.size(), 1u);
  EXPECT_EQ(calls.cls()->libraryUrl(), "app:/assetNotPackage/swf/late.swf");
}

TEST_F(CClassTest, LoadDomainsFollowTheEntryMode) {
  struct Case {
    // SAME_DOMAIN puts classes into the current domain, CHILD_DOMAIN into a new one below it, and
    // NEW_DOMAIN into one without that parent. An empty mode acts as a child.
    const char* domain;
    bool inCurrent;  // the classes land in the application's registry
    bool childOfCurrent;
  } cases[] = {
      {CLoaderSwf::SAME_DOMAIN, true, false},
      {CLoaderSwf::CHILD_DOMAIN, false, true},
      {CLoaderSwf::NEW_DOMAIN, false, false},
      {"", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.domain);
    // Without this, the classes that the first case put into the current domain would still be
    // found in the later ones.
    forget();
    auto list = std::make_shared<CLoaderSwf>();
    list->addLoaderList("app:/asset/swf/a.swf", c.domain);
    list->init();
    advance(0);
    auto info = CLoaderInfo::getLoaderInfo("app:/asset/swf/a.swf");
    ASSERT_TRUE(info);
    EXPECT_EQ(fl::ApplicationDomain::currentDomain()->hasDefinition("a.one"), c.inCurrent);
    EXPECT_EQ(info->applicationDomain()->parentDomain() == fl::ApplicationDomain::currentDomain(),
              c.childOfCurrent);
    // Asking by URL goes through that library's own domain, so it works in each mode, even where
    // the current domain does not know the name.
    EXPECT_EQ(CLoaderInfo::getClass("a.one", "app:/asset/swf/a.swf")->name(), "a.one");
    EXPECT_EQ(CLoaderInfo::getClass("b.one", "app:/asset/swf/a.swf"), nullptr);
    // b.swf was never loaded, so there is no domain to ask and the answer is null.
    EXPECT_EQ(CLoaderInfo::getClass("a.one", "app:/asset/swf/b.swf"), nullptr);
  }
}

// ---------------------------------------------------------------- failures

TEST_F(CClassTest, AMissingOrCorruptLibraryAnswersTheCallersAndLogs) {
  const char* files[] = {"missing.swf", "notzlib.swf", "notjson.swf", "nolinkage.swf"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    // The log is emptied so that a line from the previous file cannot satisfy the checks for this
    // one.
    lines.clear();
    std::string url = CClass::pathOf(file);
    Calls first, joined, batch;
    std::vector<double> progress;
    CClass::getClassAsync("a.one", file, nullptr, first.fn(), Value("p"));
    CClass::getClassAsync("b.one", file, nullptr, joined.fn());  // waits on the same load
    // The batch waits on the same failing load and must then go on to a.swf.
    CClass::loadSwf({file, "a.swf"}, nullptr, batch.fn(), nullptr, [&](double f) { progress.push_back(f); });
    advance(0);
    advance(0);
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(first.calls[0][0].isNull());
    EXPECT_EQ(first.calls[0][1].toString(), "p");
    ASSERT_EQ(joined.calls.size(), 1u);
    EXPECT_TRUE(joined.calls[0][0].isNull());
    EXPECT_EQ(batch.calls.size(), 1u);  // the batch steps over the failed file
    // The failed file counts as half of the list, so the progress still ends at 1.
    EXPECT_EQ(progress, (std::vector<double>{0.5, 1.0}));
    EXPECT_TRUE(CLoaderSwf::LOADERING_POOL.empty());
    EXPECT_FALSE(CLoaderInfo::hasLoaderInfo(url));
    EXPECT_TRUE(loggedWith("CLoaderSwf IO onError: ")) << file;
    EXPECT_TRUE(loggedWith(url)) << file;

    // Nothing hangs on the failed file: a later request tries it again and is answered again.
    Calls later;
    CClass::getClassAsync("a.one", file, nullptr, later.fn());
    EXPECT_EQ(later.calls.size(), 1u);  // a.swf is loaded now: its class is found by name
    Calls retry;
    // Neither library defines this name, so the request has to go to the file. The failure was not
    // remembered, and a new load starts.
    CClass::getClassAsync("x.none", file, nullptr, retry.fn());
    EXPECT_EQ(CLoaderSwf::LOADERING_POOL.count(url), 1u);
    advance(0);
    ASSERT_EQ(retry.calls.size(), 1u);
    EXPECT_TRUE(retry.calls[0][0].isNull());
    // Drops a.swf as well: if it stayed loaded, the next round would find "a.one" at once and
    // never meet its broken file.
    forget();
  }
  // Failures are logged and answered, not thrown into the loop.
  EXPECT_TRUE(uncaught.empty());
}

// ---------------------------------------------------------------- loaded libraries

TEST_F(CClassTest, UncaughtErrorsOfALoadedLibraryReachTheReporter) {
  rt::Settings::o().set("server.errorLogHost", "127.0.0.1");
  rt::Settings::o().set("server.errorLogPort", "9");
  // Done after the settings are written, so both objects start over with the reporter's address in
  // place.
  CPublicConfig::o()->_reset();
  GlobalErrorHandler::o()->_reset();
  loadAll({"msgbox.swf"});
  auto info = CLoaderInfo::getLoaderInfo(kMsgbox);
  ASSERT_TRUE(info);
  fl::UncaughtErrorEvent event(rt::Error("broken symbol"));
  // Sent by hand in place of a real fault inside the library; one event must lead to one report.
  info->uncaughtErrorEvents().dispatchEvent(event);
  EXPECT_EQ(GlobalErrorHandler::o()->errorSendTimes(), 1);
  // The report's request is closed and not waited for, since the count above is what matters.
  rt::URLLoader::closeAll();
  // Settings and both shared objects are put back, otherwise later tests would go on reporting.
  rt::Settings::o().clear();
  CPublicConfig::o()->_reset();
  GlobalErrorHandler::o()->_reset();
}

TEST_F(CClassTest, SymbolsFromTheSampleLibrariesBuildTheirViews) {
  loadAll({"msgbox.swf", "loading.swf"});
  auto query = CClass::getClassDirect("messagebox.query", "msgbox.swf")->createAs<fl::MovieClip>();
  ASSERT_TRUE(query);
  // Children are fetched by instance name and type, so a renamed or retyped child in the sample
  // shows up here.
  EXPECT_TRUE(query->getChild<fl::TextField>("msg"));
  EXPECT_TRUE(query->getChild<fl::SimpleButton>("confirmBtn"));
  EXPECT_TRUE(query->getChild<fl::SimpleButton>("cancelBtn"));
  EXPECT_TRUE(query->getChild<fl::MovieClip>("background"));
  auto waiting =
      CClass::getClassDirect("popup.load", "loading.swf")->createAs<fl::MovieClip>({Value(nullptr)});
  ASSERT_TRUE(waiting);
  // The frame count of the sample clip; it changes if the sample library does.
  EXPECT_EQ(waiting->totalFrames(), 8);
}
