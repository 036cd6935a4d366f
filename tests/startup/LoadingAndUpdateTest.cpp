// The start-up from the splash through the loading screen, the version check's decision and the
// preload chain, in-process on the manual loop, on a copy of the packed bundle per test. The version
// check goes to a socket that takes the connection and never answers, so each test plays the reply.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "assets/JsonManager.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "fl/Bitmap.h"
#include "fl/Loader.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "game/Kestrove.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CUpdateManager.h"
#include "rt/Http.h"
#include "gpu/Image.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/Md5.h"
#include "rt/Zip.h"
#include "startup/CModuleLoadingAndUpdate.h"
#include "guide/CardPlaceHolder.h"
#include "support/BridgesFixture.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "ui/VFlashRootNode.h"

namespace {

namespace fs = std::filesystem;

// A loopback port that takes connections and never answers (listening), or refuses them (not).
class SilentPort {
 public:
  explicit SilentPort(bool listening = true) {
    // The port number stays zero in the address, so the system picks a free one and getsockname()
    // tells which. No connection is ever accepted: the system completes it from the listen queue,
    // so a client connects and then waits for its answer. Without listen() the port is held but
    // refuses. port_ stays 0 when any step fails.
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) == 0 && (!listening || ::listen(fd_, 16) == 0) &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
      port_ = ntohs(a.sin_port);
  }
  // The socket is held for the life of the object, so no other program can take the port and
  // answer in the meantime.
  ~SilentPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

std::string zipOf(const std::vector<std::pair<std::string, std::string>>& members) {
  return rt::Zip::write(members);
}

// Reads in binary, so the bytes go unchanged into an archive or a comparison. A file that can't be
// opened gives an empty string.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tables the start-up needs, as the content has them ("json/NAME.json"), then the extra members.
std::vector<std::pair<std::string, std::string>> neededTablesAnd(std::vector<std::pair<std::string, std::string>> extra) {
  // An archive that lacks a needed table is refused for that reason, so a test after some other
  // fault has to start from the complete set.
  std::vector<std::pair<std::string, std::string>> members;
  // Needs KESTROVE_SOURCE_DIR in the environment, as the tables come from the source tree and not
  // from the bundle.
  for (const auto& name : CModuleLoadingAndUpdate::neededTables())
    members.emplace_back("json/" + name + ".json",
                         readFile(fs::path(std::getenv("KESTROVE_SOURCE_DIR")) / "content/json" / (name + ".json")));
  // The extra members come last, so the needed tables have been counted already when a limit on
  // values is reached in one of the extras.
  members.insert(members.end(), extra.begin(), extra.end());
  return members;
}

// Every test starts the real application on its own bundle copy and its own storage and then steps
// it frame by frame. Since the version check gets no answer, the start-up waits at the loading
// screen until a test hands a reply to onCheckVersionCmp().
class LoadingAndUpdateTest : public BridgesTest {
 protected:
  // These settings have to be in place before the engine starts. The version check goes to the
  // silent port and hangs, while the resource server refuses, so an update without a server ends
  // quickly and doesn't stall.
  void beforeEngine() override {
    rt::Settings::o().set("server.updatePort", std::to_string(silent.port()));
    rt::Settings::o().set("app.version", version);
    rt::Settings::o().set("server.resourceBase", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/");
  }
  void SetUp() override {
    BridgesTest::SetUp();
    forget();
    bundle = dir / "bundle";
    // Works on a copy because some tests overwrite or delete files in it, and the built bundle is
    // shared by all tests.
    fs::copy(LibraryBundle::builtBundle(), bundle, fs::copy_options::recursive);
    rt::Settings::o().set("bundle", bundle.string());
  }
  void TearDown() override {
    forget();
    BridgesTest::TearDown();
  }
  static void forget() { forgetLoadedLibraries(); }
  // A frame at 30 per second lasts 33.33 ms. The extra half millisecond carries the clock past the
  // boundary, so each call lets one frame fall due.
  void frame() { advance(1000.0 / 30 + 0.5); }
  // Launches the application and runs frames until the loading screen is up.
  void launchToLoadingScreen() {
    Kestrove::launch();
    // Gives up after 100 frames, about 3.4 s of the loop's clock; the assertion below then reports
    // it.
    for (int i = 0; i < 100 && !(module() && module()->view()); ++i) frame();
    ASSERT_TRUE(module() && module()->view());
  }
  // Runs frames until the state is current (or a limit).
  void runUntilState(const std::string& state, int frames = 600) {
    // Reaching the limit is no failure here, so callers check the state afterwards. 600 frames are
    // about 20 s on the loop's clock.
    for (int i = 0; i < frames && CEngine::sharedEngine()->stateManager()->currentStateName() != state; ++i)
      frame();
  }
  static std::shared_ptr<CModuleLoadingAndUpdate> module() {
    return std::dynamic_pointer_cast<CModuleLoadingAndUpdate>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleLoadingAndUpdate"));
  }
  static std::string state() { return CEngine::sharedEngine()->stateManager()->currentStateName(); }
  static double barWidth() { return module()->view()->maskMC()->width(); }
  // How many pixels of obj's area the frame changes when obj is drawn (the stage drawn with it and
  // without it).
  static int pixelsDrawn(const std::shared_ptr<fl::DisplayObject>& obj) {
    // Takes one picture with the object and one without it and counts the pixels that differ, so
    // an object that is covered, empty or off the stage counts 0. The area is clamped to the
    // picture. The object is left visible in the end, even if it was hidden before, so a hidden
    // one shouldn't be passed.
    fl::Stage* stage = obj->stage();
    if (!stage) return 0;
    fl::Rectangle b = obj->getBounds(stage);
    auto with = stage->snapshot();
    obj->setVisible(false);
    auto without = stage->snapshot();
    obj->setVisible(true);
    int changed = 0;
    for (int y = std::max(0, int(b.y)); y < std::min(with->height(), int(b.y + b.height)); ++y)
      for (int x = std::max(0, int(b.x)); x < std::min(with->width(), int(b.x + b.width)); ++x)
        if (with->getPixel(x, y) != without->getPixel(x, y)) ++changed;
    return changed;
  }
  // Later children lie on top, so the last one is the box the player sees. Null when the layer is
  // empty.
  static std::shared_ptr<fl::DisplayObject> topBox() {
    auto top = VFlashRootNode::o()->aboveLayer();
    return top->numChildren() ? top->getChildAt(top->numChildren() - 1) : nullptr;
  }
  // The version check fails: the content update runs (its manifest request is refused).
  void goOn() {
    // Error 202 stands for a check without a usable result; the start-up then goes on with the
    // content update and asks the player nothing.
    module()->onCheckVersionCmp(rt::JSON::parse(R"({"errcode": 202})"));
    runUntilUpdated();
  }
  void runUntilUpdated(int frames = 300) {
    // Stops silently at the limit, so callers check updateComplete() themselves. Tests also use
    // this to show that the update does not complete.
    for (int i = 0; i < frames && !module()->updateComplete(); ++i) frame();
  }
  void writeStorage(const std::string& key, const std::string& bytes) {
    // The storage lies under asset in the test's directory, and its files are preferred to those
    // of the bundle. The stream is a temporary and closes at the end of the statement, so the file
    // is complete when the application looks for it.
    fs::create_directories((dir / "asset" / key).parent_path());
    std::ofstream(dir / "asset" / key, std::ios::binary) << bytes;
  }

  // Both ports are open from the fixture's construction on, since beforeEngine() reads their
  // numbers.
  SilentPort silent;
  SilentPort refusing{false};
  // The client version that every min-version and suggest-update below is compared with.
  std::string version = "1.9.0";
  fs::path bundle;
};

TEST_F(LoadingAndUpdateTest, TheSplashStaysUntilTheLoadingScreenReplacesItInTheSameStep) {
  Kestrove::launch();
  auto above = VFlashRootNode::o()->aboveLayer();
  ASSERT_EQ(above->numChildren(), 1);
  auto splash = std::dynamic_pointer_cast<fl::Bitmap>(above->getChildAt(0));
  ASSERT_TRUE(splash && splash->bitmapData());
  EXPECT_TRUE(splash->smoothing());
  EXPECT_EQ(splash->bitmapData()->width(), 960);
  // Looks at the screen before each frame: the splash may go only in the step in which the loading
  // view reaches the stage, or the player would see an empty frame.
  for (int i = 0; i < 100 && !(module() && module()->view()); ++i) {
    bool splashUp = above->numChildren() == 1;
    bool loadingUp = module() && module()->view() && module()->view()->stage();
    EXPECT_TRUE(splashUp || loadingUp) << "frame " << i << " shows neither";
    frame();
  }
  EXPECT_EQ(above->numChildren(), 0);
  EXPECT_TRUE(module()->view()->stage());
  EXPECT_FALSE(CEngine::sharedEngine()->moduleManager()->getModule("CModuleVUXPic")->isEnter());
  EXPECT_FALSE(CEngine::sharedEngine()->stateManager()->getState("CStateLogo")->isEnter());
  // Leaving the splash module again changes nothing.
  CEngine::exitModule("CModuleVUXPic");
  EXPECT_EQ(above->numChildren(), 0);
}

TEST_F(LoadingAndUpdateTest, VersionsCompareAsTextsOrAsNumbers) {
  // A text limit is compared character by character, so "1.10" is lower than "1.9" because 1 comes
  // before 9, and a text that is the beginning of the other is the lower one. A number as limit
  // compares numerically: "2" is below 3, but "1.9.0" is no number and so is never lower. Without
  // a limit nothing is lower.
  struct Case {
    const char* version;
    rt::Value limit;
    bool lower;
  } cases[] = {
      {"1.10", "1.9", true},     {"1.9", "1.10", false},
      {"1.9", "1.9", false},     {"1.9", "1.9.1", true},
      {"1.9.0", "1.9", false},   {"2", 3, true},
      {"3", 3, false},           {"1.9.0", 3, false},
      {"1.9.0", nullptr, false}, {"1.9.0", rt::Value(), false},
      {"", "0", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CModuleLoadingAndUpdate::isVersionLower(c.version, c.limit), c.lower)
        << c.version << " < " << rt::JSON::stringify(c.limit);
}

TEST_F(LoadingAndUpdateTest, TheReplyDecidesBetweenForcedUpdateOfferAndContentUpdate) {
  // The client is "1.9.0". A min-version above it forces the update, a suggest-update above it
  // offers one, and max-version only fills the message. A directUser entry counts only with a
  // download-url, and its force takes the cancel button away. The numeric min-version 2 forces
  // nothing, as "1.9.0" is no number.
  struct Case {
    const char* reply;
    const char* debugLine;  // "" for none
    bool box;
    bool cancelShown;
    bool contentUpdate;
    const char* message;
  } cases[] = {
      {R"({"errcode": 203})", "", false, false, true, ""},
      {R"({"data": {}})", "cannt find version config", false, false, true, ""},
      {R"({})", "cannt find version config", false, false, true, ""},
      {R"({"data": {"version": {"min-version": "2.0", "download-url": "http://d/x"}}})", "must update client",
       true, false, false, "您的游戏版本过低，需要更新！"},
      {R"({"data": {"version": {"min-version": "2", "too-lower-text": "too old"}}})", "must update client",
       true, false, false, "too old"},
      // Compared as texts, "1.9.0" is not lower than "1.10".
      {R"({"data": {"version": {"min-version": "1.10", "too-lower-text": "too old"}}})", "dont update client",
       false, false, true, ""},
      {R"({"data": {"version": {"min-version": "1.0", "suggest-update": "2.0", "max-version": "2.1"}}})",
       "can update client", true, true, false, "游戏有2.1版本了，需要更新吗？"},
      {R"({"data": {"version": {"min-version": "1.0", "suggest-update": "1.9.0"}}})", "dont update client",
       false, false, true, ""},
      {R"({"data": {"version": {"min-version": 2}}})", "dont update client", false, false, true, ""},
      {R"({"data": {"version": {}, "directUser": {"direct": 1, "update-text": "go", "download-url": "http://d/y"}}})",
       "", true, true, false, "go"},
      {R"({"data": {"version": {}, "directUser": {"direct": 1, "force": 1, "update-text": "now",
          "download-url": "http://d/z"}}})",
       "", true, false, false, "now"},
      {R"({"data": {"version": {}, "directUser": {"direct": 1, "update-text": "go"}}})", "dont update client",
       false, false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // Each reply needs a start of its own, because a decision can't be taken back. The fixture's
    // own SetUp() and TearDown() bracket the loop, so taking down first and setting up again keeps
    // them paired.
    TearDown();
    SetUp();
    launchToLoadingScreen();
    // Drops the lines of the launch, so that those found below come from the decision alone.
    lines.clear();
    module()->onCheckVersionCmp(rt::JSON::parse(c.reply));
    // A case that ends at a box gets 30 frames, enough for a wrong continuation to show, while an
    // update gets up to 300 to finish.
    runUntilUpdated(c.contentUpdate ? 300 : 30);
    // All four lines are tried in each case: the expected one must be there and the other three
    // must not. An empty debugLine expects none of them.
    for (const char* line :
         {"cannt find version config", "must update client", "can update client", "dont update client"})
      EXPECT_EQ(logged(line), std::string(c.debugLine) == line) << line;
    EXPECT_EQ(module()->updateComplete(), c.contentUpdate);
    auto box = std::dynamic_pointer_cast<UnHideQuestionBox>(topBox());
    ASSERT_EQ(bool(box), c.box);
    if (!box) continue;
    EXPECT_EQ(box->cancelBtn()->visible(), c.cancelShown);
    EXPECT_EQ(box->content()->getChild<fl::TextField>("msg")->text(), c.message);
    // The box is in the frame, not only on the list: its message and buttons draw.
    EXPECT_GT(pixelsDrawn(box->content()->getChild<fl::TextField>("msg")), 20);
    EXPECT_GT(pixelsDrawn(box->confirmBtn()), 20);
    if (c.cancelShown) {
      EXPECT_GT(pixelsDrawn(box->cancelBtn()), 20);
    }
    // Confirm opens the address and leaves the box up; cancel (when there is one) goes on.
    size_t opened = rt::navigatedURLs().size();
    fl::MouseEvent click(fl::MouseEvent::CLICK);
    box->confirmBtn()->dispatchEvent(click);
    EXPECT_EQ(rt::navigatedURLs().size(), opened + 1);
    EXPECT_FALSE(box->closed());
    if (c.cancelShown) {
      fl::MouseEvent cancel(fl::MouseEvent::CLICK);
      box->cancelBtn()->dispatchEvent(cancel);
      runUntilUpdated();
      EXPECT_TRUE(module()->updateComplete());
    } else {
      // Without a cancel button there is no way past the box: the frames run on, and neither the
      // update nor the login state may come.
      for (int i = 0; i < 30; ++i) frame();
      EXPECT_FALSE(module()->updateComplete());
      EXPECT_NE(state(), "CStateNotLogin");
    }
  }
}

TEST_F(LoadingAndUpdateTest, AForcedUpdateOnAndroidOpensNothing) {
  TearDown();
  // Set on both sides of SetUp(): before it for code that reads the platform while the engine
  // starts, and after it so that the value also holds at the click.
  rt::Settings::o().set("platform", "Android");
  SetUp();
  rt::Settings::o().set("platform", "Android");
  launchToLoadingScreen();
  module()->onCheckVersionCmp(
      rt::JSON::parse(R"({"data": {"version": {"min-version": "9", "download-url": "u"}}})"));
  auto box = std::dynamic_pointer_cast<UnHideQuestionBox>(topBox());
  ASSERT_TRUE(box);
  size_t opened = rt::navigatedURLs().size();
  fl::MouseEvent click(fl::MouseEvent::CLICK);
  box->confirmBtn()->dispatchEvent(click);
  // The same click opened the address in the test above; on this platform the count must not
  // change.
  EXPECT_EQ(rt::navigatedURLs().size(), opened);
}

TEST_F(LoadingAndUpdateTest, TheChainRunsItsStepsInTurnFromTheTipAndTheUpdateToTheNotLoggedInState) {
  launchToLoadingScreen();
  // Kept: the login screen takes the loading module down in the frame the state changes.
  auto view = module()->view();
  module()->onCheckVersionCmp(rt::JSON::parse(R"({"errcode": 202})"));
  // Each frame's step and bar, from the update on until the state changes (with every file in the
  // bundle the steps after the update may all end within one frame).
  std::vector<std::pair<int, double>> seen;
  for (int i = 0; i < 900 && state() != "CStateNotLogin"; ++i) {
    frame();
    // The step is no number until the chain has begun, so frames before that are left out of the
    // record.
    if (module()->step().isNumber())
      seen.push_back({int(module()->step().toNumber()), view->maskMC()->width()});
  }
  ASSERT_EQ(state(), "CStateNotLogin");
  EXPECT_TRUE(module()->updateComplete());
  EXPECT_TRUE(view->tipText->visible());
  EXPECT_FALSE(view->tipText->text().empty());
  // Steps never go back, and the bar never leaves its step's sixth.
  int last = 0;
  // The bar is 310 wide for six steps, about 51.67 each: during step 2 it must lie between 51.67
  // and 103.33. The small tolerance takes up rounding at the borders.
  for (const auto& [step, width] : seen) {
    EXPECT_GE(step, last);
    last = step;
    EXPECT_GE(width, (step - 1) * 310.0 / 6 - 1e-6) << step;
    EXPECT_LE(width, step * 310.0 / 6 + 1e-6) << step;
  }
  EXPECT_EQ(last, 6);
  EXPECT_NEAR(view->maskMC()->width(), 310, 1e-6);
  // Every table of the archive, every sound, the placeholders and the text table.
  for (const char* table : {"lang_cn", "story", "xdata", "xdataDic", "contentVersion"})
    EXPECT_FALSE(JsonManager::o()->getJson(table).isNullish()) << table;
  // The contentVersion table marks the bundle's archive. The tests below use it to tell which copy
  // was read.
  EXPECT_EQ(JsonManager::o()->getJson("contentVersion")["source"], rt::Value("bundle"));
  for (const char* sound : {"s_click", "bg_test_0", "sfx_op"})
    EXPECT_TRUE(CEngine::assetManager()->getSound(sound)) << sound;
  EXPECT_TRUE(CardPlaceHolder::bigBitmapData());
  EXPECT_TRUE(CardPlaceHolder::smallBitmapData());
  // Holders: new pictures over one pixel store, new GPU images over one texture.
  auto a = CardPlaceHolder::getBigHolder(), b = CardPlaceHolder::getBigHolder();
  EXPECT_NE(a, b);
  EXPECT_EQ(a->bitmapData(), b->bitmapData());
  // Runs the same check over the big and the small getter: two calls give two images, and both
  // share one texture.
  for (auto get : {&CardPlaceHolder::getBigStarlingHolder, &CardPlaceHolder::getSmallStarlingHolder}) {
    auto first = get(), second = get();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->texture(), second->texture());
  }
}

TEST_F(LoadingAndUpdateTest, EachTableMemberIsNamedOnItsOwn) {
  // Table names end at the first dot, so a.b.json becomes "a". A folder entry and an oddly named
  // member come before the last one, which shows that neither ends the reading of the archive.
  writeStorage("media/alljson.zip", zipOf(neededTablesAnd({{"a.b.json", "{\"two\": \"dots\"}"},
                                                           {"json/", ""},
                                                           {"%20.json", "{}"},
                                                           {"after space.json", "[2]"}})));
  launchToLoadingScreen();
  goOn();
  runUntilState("CStateNotLogin");
  ASSERT_EQ(state(), "CStateNotLogin");
  EXPECT_EQ(JsonManager::o()->getJson("a")["two"], rt::Value("dots"));
  EXPECT_EQ(JsonManager::o()->getJson("after space")[0], rt::Value(2));
  EXPECT_TRUE(JsonManager::o()->getJson("contentVersion").isNullish());  // the storage copy was read
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(LoadingAndUpdateTest, AnArchiveNotFromTheBundleThatFailsIsForgottenAndTheBundleCopyRead) {
  // Builds "0,0,...,0": 79999 characters with a comma at every odd index, which leaves 40000
  // zeros. In brackets this is 40001 values, counting the array itself.
  std::string zeros(2 * 40000 - 1, '0');
  for (size_t i = 1; i < zeros.size(); i += 2) zeros[i] = ',';
  // Each case breaks the archive in one way. A limit of 30000 values is passed by a single member
  // of 40001. A limit of 60000 for all members lets the first one in and is passed by the second.
  // The padded member is 32 MiB of spaces and two brackets, just over the 33554432 bytes allowed.
  struct Case {
    const char* what;
    std::string archive;        // the storage copy; "" for none
    std::string remoteMd5;      // the remote manifest's MD5 for it; "" for none
    const char* setting;        // "KEY=VALUE" or ""
    const char* why;            // part of the logged error
  } cases[] = {
      {"a download that fails", "", "0123456789abcdef0123456789abcdef", "", "(no bytes)"},
      {"a table missing", zipOf({{"json/story.json", "[]"}}), "", "", "it has no table \"servers\""},
      {"a member that does not parse", zipOf(neededTablesAnd({{"bad.json", "{not json"}})), "", "",
       "its member bad.json does not parse: Missing a name for object member. at offset 1"},
      {"a member of too many values", zipOf(neededTablesAnd({{"big.json", "[" + zeros + "]"}})), "",
       "json.maxValues=30000", "its member big.json does not parse: The document builds more values"},
      {"members of too many values together",
       zipOf(neededTablesAnd({{"big1.json", "[" + zeros + "]"}, {"big2.json", "[" + zeros + "]"}})), "",
       "tables.maxValues=60000", "its members build more than 60000 values (big2.json past them)"},
      {"too much to inflate", zipOf(neededTablesAnd({{"pad.json", "[" + std::string(32 << 20, ' ') + "]"}})), "",
       "", "the members inflate to more than 33554432 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new start per case, with empty storage, so no file or MD5 of the case before is left.
    TearDown();
    SetUp();
    // The limits are set after SetUp() and before the launch, so they hold when the archive is
    // read.
    if (*c.setting) {
      std::string kv = c.setting;
      rt::Settings::o().set(kv.substr(0, kv.find('=')), kv.substr(kv.find('=') + 1));
    }
    // The local record of what the storage holds. The entry x belongs to no case and must survive,
    // which shows that only the failed archive is forgotten.
    writeStorage("md5.json", R"({"media/alljson.zip": {"md5": "fedcba9876543210fedcba9876543210"}, "x": {"md5": "1"}})");
    // The remote list names an archive the storage doesn't have, so it is fetched, and the
    // refusing server gives no bytes.
    if (!c.remoteMd5.empty())
      writeStorage("md5_new.json", R"({"media/alljson.zip": {"md5": ")" + c.remoteMd5 + R"("}})");
    if (!c.archive.empty()) writeStorage("media/alljson.zip", c.archive);
    launchToLoadingScreen();
    goOn();
    runUntilState("CStateNotLogin");
    ASSERT_EQ(state(), "CStateNotLogin");
    EXPECT_EQ(JsonManager::o()->getJson("contentVersion")["source"], rt::Value("bundle"));
    bool logged = false;
    // One single line has to carry the error level, the archive's name and the reason; parts
    // spread over several lines don't count.
    for (const auto& l : lines)
      logged = logged || (l.find("[ERROR]") != l.npos && l.find("加载错误: alljson.zip") != l.npos &&
                          l.find(c.why) != l.npos);
    EXPECT_TRUE(logged) << c.why;
    // Record and file go together: an MD5 left behind would claim an archive that is no longer
    // there.
    EXPECT_EQ(readFile(dir / "asset" / "md5.json"), R"({"x":{"md5":"1"}})");
    EXPECT_FALSE(fs::exists(dir / "asset" / "media" / "alljson.zip"));
    // The settings are shared by the whole program, so the lowered limits are taken back, or the
    // next case would be refused for the wrong reason.
    rt::Settings::o().unset("json.maxValues");
    rt::Settings::o().unset("tables.maxValues");
  }
}

// Three members of 400,000 empty objects each: a 20 KB archive well inside the inflation bound that would
// hold some 150 MB of values for the whole session. It is refused on the count of its values, and its MD5
// is remembered: the next start reads the bundle's copy without fetching it again.
TEST_F(LoadingAndUpdateTest, AnArchiveOfTooManyValuesIsRefusedAndNotFetchedAgainAtTheNextStart) {
  std::string empties = "[";
  // Each member is an array of 400000 empty objects, 400001 values in all. Two of them make 800002
  // and stay below the limit of 1000000, so the third is the one named in the log.
  for (int i = 0; i < 400000; ++i) empties += i ? ",{}" : "{}";
  empties += "]";
  std::string archive =
      zipOf(neededTablesAnd({{"e1.json", empties}, {"e2.json", empties}, {"e3.json", empties}}));
  std::string md5 = rt::md5Hex(archive);
  // The local and the remote MD5 are equal and match the file, so the update has nothing to fetch
  // and the storage copy is the one read.
  writeStorage("md5.json", R"({"media/alljson.zip": {"md5": ")" + md5 + R"("}})");
  writeStorage("md5_new.json", R"({"media/alljson.zip": {"md5": ")" + md5 + R"("}})");
  writeStorage("media/alljson.zip", archive);
  launchToLoadingScreen();
  goOn();
  runUntilState("CStateNotLogin");
  ASSERT_EQ(state(), "CStateNotLogin");
  EXPECT_EQ(JsonManager::o()->getJson("contentVersion")["source"], rt::Value("bundle"));
  EXPECT_TRUE(JsonManager::o()->getJson("e1").isNullish());
  bool refused = false;
  for (const auto& l : lines)
    refused = refused || (l.find("[ERROR]") != l.npos &&
                          l.find("its members build more than 1000000 values (e3.json past them)") != l.npos);
  EXPECT_TRUE(refused) << allLines();
  // A refused archive isn't forgotten like a failed one: its MD5 stays on record as refused, and
  // this is what stops the next start from fetching the same bytes again.
  EXPECT_EQ(readFile(dir / "asset" / "md5.json"), R"({"media/alljson.zip":{"refused":")" + md5 + R"("}})");
  EXPECT_FALSE(fs::exists(dir / "asset" / "media" / "alljson.zip"));

  // The next start, on the same storage: the update selects nothing and nothing is fetched.
  restart();
  // The restarted engine needs the same steps as after SetUp(): no libraries kept, and the setting
  // pointing to the test's bundle.
  forget();
  rt::Settings::o().set("bundle", bundle.string());
  // The checks at the end look for lines that must be missing, so those of the first start have to
  // go.
  lines.clear();
  launchToLoadingScreen();
  goOn();
  EXPECT_EQ(rt::JSON::stringify(CUpdateManager::o()->selectDiffectFiles()), "[]");
  runUntilState("CStateNotLogin");
  ASSERT_EQ(state(), "CStateNotLogin");
  EXPECT_EQ(JsonManager::o()->getJson("contentVersion")["source"], rt::Value("bundle"));
  EXPECT_TRUE(logged("CModuleLoadingAndUpdate: the server's alljson.zip was refused before; reading the bundle's"))
      << allLines();
  EXPECT_EQ(allLines().find("loadRemoteFile"), std::string::npos) << allLines();
  EXPECT_EQ(allLines().find("加载错误"), std::string::npos) << allLines();
}

// The resource server takes the connection and never answers (each stall would last 30 s).
class StallingUpdateTest : public LoadingAndUpdateTest {
 protected:
  void beforeEngine() override {
    // The base class goes first, as it sets the refusing address that the next line replaces with
    // the silent one.
    LoadingAndUpdateTest::beforeEngine();
    rt::Settings::o().set("server.resourceBase", "http://127.0.0.1:" + std::to_string(silent.port()) + "/");
  }
  // Runs frames until a question box is up, for at most ms of the run's clock; answers the box or null.
  std::shared_ptr<QuestionBox> boxWithin(double ms) {
    // Time is measured on the loop's clock, which frame() moves forward, so 15 s here pass without
    // a real wait.
    double start = rt::Loop::main().now();
    std::shared_ptr<QuestionBox> box;
    while (!box && rt::Loop::main().now() - start <= ms) {
      frame();
      box = std::dynamic_pointer_cast<QuestionBox>(topBox());
      if (box && box->closed()) box = nullptr;  // one answered already, on its way out
    }
    return box;
  }
};

TEST_F(StallingUpdateTest, WithinFifteenSecondsThePlayerSeesTheUpdateAndMayTryAgainOrGoOn) {
  // The remote list names an archive the storage doesn't have, so the update has something to
  // fetch and gets stuck on it.
  writeStorage("md5_new.json", R"({"media/alljson.zip": {"md5": "0123456789abcdef0123456789abcdef"}})");
  launchToLoadingScreen();
  // Called directly and not through goOn(), which would run up to 300 frames, about 10 s, before
  // the test began to measure.
  module()->onCheckVersionCmp(rt::JSON::parse(R"({"errcode": 202})"));
  frame();
  EXPECT_FALSE(module()->view()->loadingText()->text().empty());
  EXPECT_TRUE(module()->view()->loadingText()->visible());
  auto box = boxWithin(15000);
  ASSERT_TRUE(box) << "no question within 15 s";
  EXPECT_EQ(box->content()->getChild<fl::TextField>("msg")->text(), CModuleLoadingAndUpdate::kSlowUpdate);
  EXPECT_TRUE(box->cancelBtn()->visible());
  EXPECT_GT(pixelsDrawn(box->content()->getChild<fl::TextField>("msg")), 20);
  EXPECT_FALSE(module()->updateComplete());

  // Trying again starts the update over, and asks again while it still has no end.
  fl::MouseEvent again(fl::MouseEvent::CLICK);
  box->confirmBtn()->dispatchEvent(again);
  EXPECT_TRUE(box->closed());
  auto second = boxWithin(15000);
  ASSERT_TRUE(second) << "no second question within 15 s";
  // The second question must be a new box, not the answered one still on the layer.
  EXPECT_NE(second, box);

  // Going on reads the bundle's tables and reaches the login state without waiting for the server.
  fl::MouseEvent goOnClick(fl::MouseEvent::CLICK);
  second->cancelBtn()->dispatchEvent(goOnClick);
  // Checked without a frame in between: the click itself completes the update, whatever the open
  // request does.
  EXPECT_TRUE(module()->updateComplete());
  runUntilState("CStateNotLogin");
  ASSERT_EQ(state(), "CStateNotLogin");
  EXPECT_EQ(JsonManager::o()->getJson("contentVersion")["source"], rt::Value("bundle"));
  EXPECT_TRUE(logged("CModuleLoadingAndUpdate: the player goes on without the content update"));
}

TEST_F(LoadingAndUpdateTest, AnUnreadableStorageArchiveFallsBackOnceToTheBundleCopy) {
  // The bytes begin like a zip archive but hold no readable member, so the fault shows only on
  // opening. The space after \x04 also ends the escape; a hex digit in its place would be read as
  // part of it.
  writeStorage("media/alljson.zip", "PK\x03\x04 broken");
  launchToLoadingScreen();
  goOn();
  runUntilState("CStateNotLogin");
  ASSERT_EQ(state(), "CStateNotLogin");
  EXPECT_EQ(JsonManager::o()->getJson("contentVersion")["source"], rt::Value("bundle"));
  EXPECT_TRUE(logged("CModuleLoadingAndUpdate: reading the bundle's alljson.zip instead"));
}

TEST_F(LoadingAndUpdateTest, WithoutAnyReadableTableArchiveTheStartUpStopsAtAMessage) {
  // Spoils the bundle's own copy while the storage has none, so there is nothing left to fall back
  // to.
  std::ofstream(bundle / "asset" / "media" / "alljson.zip", std::ios::binary) << "not an archive";
  launchToLoadingScreen();
  goOn();
  for (int i = 0; i < 300 && !module()->stopped(); ++i) frame();
  EXPECT_TRUE(module()->stopped());
  // Two more seconds, to show that the chain stays stopped at step 2 and doesn't pick itself up
  // again.
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_NE(state(), "CStateNotLogin");
  EXPECT_EQ(module()->step().toNumber(), 2);
  EXPECT_TRUE(logged("CModuleLoadingAndUpdate: the start-up stops: no readable alljson.zip"));
  auto box = std::dynamic_pointer_cast<MessageBox>(topBox());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->content()->getChild<fl::TextField>("msg")->text(), "加载错误");
}

TEST_F(LoadingAndUpdateTest, ABadSoundArchiveIsLoggedAndTheChainGoesOn) {
  // Unlike the tables, sounds aren't needed to go on: the chain reaches the login state, and the
  // sound is simply missing.
  std::ofstream(bundle / "asset" / "media" / "allsound.zip", std::ios::binary) << "not an archive";
  launchToLoadingScreen();
  goOn();
  runUntilState("CStateNotLogin");
  EXPECT_EQ(state(), "CStateNotLogin");
  EXPECT_FALSE(CEngine::assetManager()->getSound("s_click"));
}

TEST_F(LoadingAndUpdateTest, AMissingPlaceholderPictureStillLetsTheChainGoOn) {
  // Only the big picture is removed. The small one must still load, so the failure of one may not
  // end the step for both.
  fs::remove(bundle / "asset" / "media" / "card_big_placeholder.jpg");
  launchToLoadingScreen();
  goOn();
  runUntilState("CStateNotLogin");
  EXPECT_EQ(state(), "CStateNotLogin");
  EXPECT_FALSE(CardPlaceHolder::bigBitmapData());
  EXPECT_TRUE(CardPlaceHolder::smallBitmapData());
}

TEST_F(LoadingAndUpdateTest, AnEmptyTipsTableShowsNoTipAndStillOpensTheGate) {
  std::ofstream(bundle / "asset" / "media" / "starttips.json") << "[]";
  launchToLoadingScreen();
  // The view is kept because the loading module is taken down when the state changes, and the tip
  // is checked after that.
  auto view = module()->view();
  goOn();
  runUntilState("CStateNotLogin");
  EXPECT_EQ(state(), "CStateNotLogin");
  // With no tip to show the text stays hidden, and the chain must not wait for one.
  EXPECT_FALSE(view->tipText->visible());
}

TEST_F(LoadingAndUpdateTest, TheHomeArtFollowsTheTimeOfDay) {
  struct Case {
    int hour, minute;
    // The pairs lie on both sides of the two borders: the day library holds from 06:00 up to
    // 17:59, the other one from 18:00 through the night.
    const char* library;
  } cases[] = {{17, 59, "mainSceneStarling_day"},
               {18, 0, "mainSceneStarling"},
               {5, 59, "mainSceneStarling"},
               {6, 0, "mainSceneStarling_day"}};
  for (const auto& c : cases) {
    setLocalTime(2026, 4, 11, c.hour, c.minute, 0);
    EXPECT_EQ(CModuleLoadingAndUpdate::mainSceneLibrary(), c.library) << c.hour << ":" << c.minute;
  }
}

TEST_F(LoadingAndUpdateTest, AProgressOfHalfPutsTheMaskAtHalfTheBar) {
  launchToLoadingScreen();
  module()->view()->setPercent(0.5);
  EXPECT_NEAR(barWidth(), 155, 1e-6);
  // Goes back to 0 and then to one half again. The width must come from the full 310 each time:
  // scaled from the current width, the bar would stay at 0 once it had been there.
  module()->view()->setPercent(0);
  module()->view()->setPercent(0.5);
  EXPECT_NEAR(barWidth(), 155, 1e-6);
}

}  // namespace
