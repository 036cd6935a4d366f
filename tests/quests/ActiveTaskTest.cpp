// The activity module and panel: entry and exit, the free-energy row, box and free-energy claims, the
// points bar and boxes, the tip, the rows' order and their go buttons.
#include <string>
#include <vector>

#include "TaskFixture.h"
#include "common/RewardBoxItem.h"
#include "fl/Filters.h"
#include "assets/CImageUtils.h"
#include "kernel/CEventBus.h"
#include "quests/ActiveTaskViews.h"
#include "ui/CReuseScrollGrid.h"

namespace {

constexpr const char* kList = "main.activeTaskHandler.getTasks";
constexpr const char* kAward = "main.activeTaskHandler.getAward";

class ActiveTaskTest : public TaskTest {
 protected:
  void SetUp() override {
    TaskTest::SetUp();
    // The panel's art is loaded below; hall.swf is only copied, for the go buttons that lead to a
    // hall lobby.
    bundle->copySample("activeTask.swf");
    bundle->copySample("hall.swf");
    loadContentTable("dailyActiveTask");
    bool done = false;
    CClass::loadSwf({"activeTask.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    install<CModuleActiveTask>(CModuleActiveTask::NAME);
    // The level decides which rows are locked, and the uid goes into the share code.
    CEngine::setData("CDataUserInfo", rt::Value::object({{"uid", 3001}, {"level", 6}}));
    // The order matters: the share module has to be last, as the go-button test takes it with
    // targets.back().
    for (const char* name : {"CModuleWorldMap", "CModuleHallFree", "CModuleHallLadder", "CModulFriend", "CModuleShop",
                             "CModuleShareWeibo"})
      targets.push_back(record(name));
    session->sent.clear();
  }
  void TearDown() override {
    if (entered(CModuleActiveTask::NAME)) CEngine::exitModule(CModuleActiveTask::NAME);
    TaskTest::TearDown();
  }
  static std::shared_ptr<CModuleActiveTask> active() { return module<CModuleActiveTask>(CModuleActiveTask::NAME); }
  // Enters (with params) and answers the list with json.
  std::shared_ptr<ActiveTaskMain> open(const std::string& json, const rt::Value& params = nullptr) {
    CEngine::enterModule(CModuleActiveTask::NAME, params);
    advance(10);
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. The first advance
    // lets the request go out, the second lets the panel be built; after a failed list the result
    // is null.
    EXPECT_TRUE(answer(kList, json.c_str()));
    advance(10);
    return active()->mainView();
  }
  // Both arguments are spliced in as JSON text, unquoted. The free energy here has nothing to
  // claim, so a row added for task 16 starts at progress 0 with its button off.
  static std::string list(const std::string& tasks, const std::string& info) {
    return R"({"errcode": 0, "tasks": )" + tasks +
           R"(, "freeEnergy": {"hasNoonChance": false, "hasNightChance": false, "recievedTime": 0}, "activeInfo": )" +
           info + "}";
  }
  // The grid's units come in their own order, so each data index is matched to the unit showing
  // it. Rows without a unit are left out: the result follows the data but can be shorter, and
  // rows(view).back() is the last shown row, not necessarily the last task.
  static std::vector<std::shared_ptr<ActiveTaskItem>> rows(const std::shared_ptr<ActiveTaskMain>& view) {
    std::vector<std::shared_ptr<ActiveTaskItem>> out;
    for (size_t i = 0; i < view->list()->dataProvider.size(); ++i)
      for (const auto& u : view->list()->units())
        if (auto r = std::dynamic_pointer_cast<ActiveTaskItem>(u); r && r->index() == static_cast<int>(i)) out.push_back(r);
    return out;
  }
  // The shown row of that task.
  static std::shared_ptr<ActiveTaskItem> rowOf(const std::shared_ptr<ActiveTaskMain>& view, int taskid) {
    // Compared loosely, since a taskid may be a number or text: 16 matches "16".
    for (const auto& r : rows(view))
      if (rt::Value::looseEquals(r->data().get("taskid"), taskid)) return r;
    ADD_FAILURE() << "no row of task " << taskid;
    return std::make_shared<ActiveTaskItem>();
  }
  // Reads the data and not the units, so it includes rows that no unit shows.
  static std::string order(const std::shared_ptr<ActiveTaskMain>& view) {
    std::string out;
    for (const rt::Value& t : view->list()->dataProvider.items()) out += (out.empty() ? "" : ",") + t.get("taskid").toString();
    return out;
  }
  static double barWidth(const std::shared_ptr<ActiveTaskMain>& view, const char* bar, const char* inner = nullptr) {
    auto clip = view->ui()->getChild<fl::MovieClip>(bar);
    if (inner) clip = clip->getChild<fl::MovieClip>(inner);
    return clip->getChildByName("maskMC")->width();
  }
  static void click(const std::shared_ptr<fl::DisplayObject>& target) {
    ASSERT_TRUE(target);
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    target->dispatchEvent(e);
  }
  std::vector<std::shared_ptr<RecordingModule>> targets;
};

TEST_F(ActiveTaskTest, EntryShowsThePanelAndLeavingCallsTheEntryCallbackAfterThePop) {
  // Counts over both rounds: 0 after the first, which passes no callback, and 1 after the second.
  int calls = 0;
  rt::Value cb = rt::Value::function([&](const rt::ValueList&) {
    ++calls;
    // Checked inside the callback: the panel's scene has to be popped before it is called.
    EXPECT_EQ(VUXDirector::o()->runningScene(), base);
    return rt::Value();
  });
  for (bool withCb : {false, true}) {
    auto view = open(list(R"([{"taskid": 3, "progress": 1}])", R"({"active": 10, "maxActive": 100, "awardFlag": ""})"),
                     withCb ? rt::Value::object({{"cb", cb}}) : rt::Value());
    ASSERT_TRUE(view) << withCb;
    EXPECT_TRUE(active()->enterParam().isObject());
    EXPECT_NE(VUXDirector::o()->runningScene(), base);
    EXPECT_EQ(order(view), "16,3") << "the free-energy row is added and sorted by its index";
    CEngine::exitModule(CModuleActiveTask::NAME);
    advance(1000);
    EXPECT_EQ(VUXDirector::o()->runningScene(), base);
    EXPECT_EQ(calls, withCb ? 1 : 0);
  }
}

TEST_F(ActiveTaskTest, AFailedListPushesNothingAndSaysWhy) {
  // The depth before any attempt; a failed list must neither push a scene nor leave one.
  size_t scenes = VUXDirector::o()->sceneStack().size();
  struct Case {
    const char* reply;
    std::string shown;
  } cases[] = {
      {R"({"errcode": 3, "msg": "<i>closed</i>"})", "<i>closed</i>"},
      {R"({"errcode": 203})", CToolLanguage::o()->getLanguageString("LOGIN_CONNECT_FAIL")},
      // No errcode 0, or no rows or points to show: a failure too.
      {"{}", "未知错误"},
      {R"({"errcode": 0, "activeInfo": {"active": 0, "maxActive": 100}})",
       "未知错误"},
      {R"({"errcode": 0, "tasks": 7, "freeEnergy": 7, "activeInfo": 7})",
       "未知错误"},
  };
  for (const auto& c : cases) {
    // Only this case's log counts, or an earlier warning would satisfy the check.
    lines.clear();
    EXPECT_FALSE(open(c.reply)) << c.reply;
    bool warned = false;
    for (const auto& l : lines) warned |= l.find("[WARN]") != std::string::npos && l.find(kList) != std::string::npos;
    EXPECT_TRUE(warned) << c.reply;
    advance(1000);
    EXPECT_FALSE(entered(CModuleActiveTask::NAME));
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), scenes);
    ASSERT_FALSE(boxes().empty());
    // The boxes of earlier cases are still open, so only the newest is compared.
    EXPECT_EQ(boxes().back(), c.shown);
  }
  EXPECT_FALSE(cases[1].shown.empty());
  // Left before the list came: the late list builds nothing.
  CEngine::enterModule(CModuleActiveTask::NAME);
  // The request has to be out before the module is left, so that its reply arrives late.
  advance(10);
  CEngine::exitModule(CModuleActiveTask::NAME);
  ASSERT_TRUE(answer(kList, list("[]", R"({"active": 0, "maxActive": 100})").c_str()));
  advance(1000);
  EXPECT_FALSE(overlay());
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), scenes);
  EXPECT_FALSE(active()->mainView());
}

TEST_F(ActiveTaskTest, TheFreeEnergyRowIsAlwaysThere) {
  // The first row of task 16 takes recievedTime as its progress and is clickable when either
  // chance is truthy. With no such row in the list one is appended: night chance 1 and
  // recievedTime 1 give progress 1 and true.
  struct Case {
    const char* tasks;
    const char* energy;
    const char* want;
  } cases[] = {
      {R"([{"taskid": 3}])", R"({"hasNoonChance": 0, "hasNightChance": 1, "recievedTime": 1})",
       R"([{"taskid":3},{"uid":"","progress":1,"taskid":16,"isEnableClick":true}])"},
      {R"([{"taskid": 16, "progress": 0}, {"taskid": 3}])", R"({"hasNoonChance": true, "recievedTime": 2})",
       R"([{"taskid":16,"progress":2,"isEnableClick":true},{"taskid":3}])"},
      {R"([{"taskid": 3}, {"taskid": "16"}, {"taskid": 16}])", R"({"hasNoonChance": false, "hasNightChance": null, "recievedTime": 0})",
       R"([{"taskid":3},{"taskid":"16","progress":0,"isEnableClick":false},{"taskid":16}])"},
  };
  for (const auto& c : cases) {
    rt::Value tasks = rt::JSON::parse(c.tasks);
    CModuleActiveTask::handlerFreeEnergyTask(tasks, rt::JSON::parse(c.energy));
    // Compared as text, so types and member order count: the taskid "16" stays text, the chance 1
    // becomes true, and the second row of task 16 is left as it was.
    EXPECT_EQ(rt::JSON::stringify(tasks), c.want) << c.tasks;
  }
}

TEST_F(ActiveTaskTest, BoxClaimsShowOneRewardBoxPerKindAndAlwaysCallBack) {
  // The boxes stand at 30, 50, 70 and 100 points, so box(1) is the one for 50. The flag lists
  // those already claimed.
  auto view = open(list("[]", R"({"active": 80, "maxActive": 100, "awardFlag": "30"})"));
  ASSERT_TRUE(view);
  int events = 0;
  // Holds a reference to the local counter, so it has to come off the shared bus before the test
  // returns.
  gpu::EventListener heard([&](gpu::Event&) { ++events; });
  CEventBus::sharedBus()->addEventListener("event_check_award", heard);
  int calls = 0;
  active()->getAward(50, [&] { ++calls; });
  ASSERT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"luck":50})");
  // Coin and card give one dialog each, the zero diamond none: one is showing and one waits.
  ASSERT_TRUE(answer(kAward, R"({"errcode": 0, "AwardFlag": "30,50", "award": {"coin": 100, "diamond": 0, "card": 1001}})"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(view->box(1)->getState(), ActiveAwardBox::STATE_OPEN);
  auto first = std::dynamic_pointer_cast<RewardBoxItem>(VUXDialogQueue::o()->currentDialog());
  EXPECT_TRUE(first) << "the coin box first";
  EXPECT_EQ(VUXDialogQueue::o()->waiting(), 1u) << "then the card";
  // Only zeros: no box, but the boxes redraw and the event goes out.
  active()->getAward(70, nullptr);
  ASSERT_TRUE(answer(kAward, R"({"errcode": 0, "AwardFlag": "30,50,70", "award": {"coin": 0, "ticket": 0}})"));
  EXPECT_EQ(events, 2);
  EXPECT_EQ(view->box(2)->getState(), ActiveAwardBox::STATE_OPEN);
  EXPECT_EQ(VUXDialogQueue::o()->waiting(), 1u);
  // A failure still calls back; a failed free-energy claim does not.
  active()->getAward(100, [&] { ++calls; });
  ASSERT_TRUE(answer(kAward, R"({"errcode": 7, "msg": "no"})"));
  EXPECT_EQ(calls, 2);
  active()->getFreeEnergy([&] { ++calls; });
  ASSERT_TRUE(answer("main.activeTaskHandler.getFreeEnergy", R"({"errcode": 202})"));
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(overlay());
  CEventBus::sharedBus()->removeEventListener("event_check_award", heard);
}

TEST_F(ActiveTaskTest, AClaimWhoseReplyLacksWhatItAnswersOpensNothingAndSaysSo) {
  auto view = open(list("[]", R"({"active": 80, "maxActive": 100, "awardFlag": "30"})"));
  ASSERT_TRUE(view);
  // Kept to compare with: 80 points reach the box for 50 and the flag does not list it, so it is
  // still unclaimed.
  const int before = view->box(1)->getState();
  EXPECT_NE(before, ActiveAwardBox::STATE_OPEN);
  // The replies fall short in different ways: no errcode, an award that is no object, a flag that
  // is no text.
  struct Case {
    const char* route;
    const char* reply;
  } cases[] = {
      {kAward, "{}"},
      {kAward, R"({"errcode": 0, "AwardFlag": "x30,50", "award": 7})"},
      {kAward, R"({"errcode": 0, "AwardFlag": 7, "award": {"coin": 100}})"},
      {"main.activeTaskHandler.getFreeEnergy", "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    lines.clear();
    int calls = 0;
    // A comparison of addresses, not of text. It works because the table holds kAward itself; a
    // literal with the same words might not match.
    if (c.route == kAward)
      active()->getAward(50, [&] { ++calls; });
    else
      active()->getFreeEnergy([&] { ++calls; });
    ASSERT_TRUE(answer(c.route, c.reply));
    EXPECT_FALSE(overlay());
    EXPECT_EQ(view->box(1)->getState(), before);
    EXPECT_EQ(VUXDialogQueue::o()->currentDialog(), nullptr) << "no reward";
    EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
    EXPECT_TRUE(warnedNaming(c.route));
    // A box claim calls back whatever came; an energy claim only on success.
    EXPECT_EQ(calls, c.route == kAward ? 1 : 0);
    // Takes this case's message box off, so that the next list of boxes has one entry again.
    VFlashRootNode::o()->aboveLayer()->removeChildren();
  }
}

TEST_F(ActiveTaskTest, InitialisationCallsBackOnceWhateverTheReply) {
  for (const char* reply : {R"({"errcode": 0})", R"({"errcode": 500, "err": "x"})", R"({"errcode": 203})"}) {
    int calls = 0;
    active()->initActiveTask([&] { ++calls; });
    ASSERT_TRUE(answer("main.activeTaskHandler.initTasks", reply));
    EXPECT_EQ(calls, 1) << reply;
  }
  EXPECT_TRUE(logged("初始化活跃任务失败. err:x"));
}

TEST_F(ActiveTaskTest, TheBarAndBoxesFollowThePoints) {
  // The bar is 574 wide. The fill is 574 * active / maxActive, capped at 574: 45 of 100 gives
  // 258.3. A box stands at 574 * threshold / maxActive: 30 of 70 gives 246. Boxes whose threshold
  // is above the maximum are hidden, so 70 shows three and 50 two. A lone box is shifted right by
  // 150. A maximum of 0 leaves the bar empty with the boxes at its end; a missing one puts them at
  // 0.
  struct Case {
    const char* info;
    std::vector<bool> shown;
    std::vector<double> xs;
    double fill;
  } cases[] = {
      {R"({"active": 45, "maxActive": 100})", {true, true, true, true}, {172.2, 287, 401.8, 574}, 258.3},
      {R"({"active": 120, "maxActive": 100})", {true, true, true, true}, {172.2, 287, 401.8, 574}, 574},
      {R"({"active": 10, "maxActive": "50"})", {true, true, false, false}, {344.4, 574}, 114.8},
      {R"({"active": 10, "maxActive": 70})", {true, true, true, false}, {246, 410, 574}, 82},
      {R"({"active": 10, "maxActive": 30})", {true, false, false, false}, {150 + 574}, 191.33333333333334},
      {R"({"active": 0, "maxActive": 0})", {true, true, true, true}, {574, 574, 574, 574}, 0},
      {R"({"active": 10})", {true, true, true, true}, {0, 0, 0, 0}, 0},
  };
  auto view = open(list("[]", R"({"active": 0, "maxActive": 100})"));
  ASSERT_TRUE(view);
  for (const auto& c : cases) {
    // The same panel takes each case in turn, so boxes hidden by one must come back for the next:
    // a maximum of 30 hides three, and the 0 after it shows four.
    view->setActiveInfo(rt::JSON::parse(c.info));
    std::vector<bool> shown;
    std::vector<double> xs;
    for (int i = 0; i < 4; ++i) {
      shown.push_back(view->box(i)->visible());
      if (view->box(i)->visible()) xs.push_back(view->box(i)->x());
    }
    EXPECT_EQ(shown, c.shown) << c.info;
    ASSERT_EQ(xs.size(), c.xs.size()) << c.info;
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 0.01) << c.info;
    EXPECT_NEAR(barWidth(view, "progressBar", "progressBarMC"), c.fill, 0.01) << c.info;
  }
}

TEST_F(ActiveTaskTest, BoxesShowTheirStateAndTheClaimButtonOpensTheFirstActive) {
  // 55 points with 30 claimed: the box for 30 is open, 50 is reached and claimable, 70 and 100 are
  // still closed.
  auto view = open(list("[]", R"({"active": 55, "maxActive": 100, "awardFlag": "30"})"));
  ASSERT_TRUE(view);
  advance(10);
  std::vector<int> states, frames;
  for (int i = 0; i < 4; ++i) {
    states.push_back(view->box(i)->getState());
    frames.push_back(view->box(i)->msgMc()->currentFrame());
  }
  EXPECT_EQ(states, (std::vector<int>{ActiveAwardBox::STATE_OPEN, ActiveAwardBox::STATE_ACTIVE, ActiveAwardBox::STATE_CLOSE,
                                      ActiveAwardBox::STATE_CLOSE}));
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 3}));
  EXPECT_EQ(view->box(0)->box()->currentFrame(), 2);
  EXPECT_EQ(view->box(0)->box()->filters().size(), 1u);
  EXPECT_TRUE(view->box(2)->box()->filters().empty());
  EXPECT_EQ(view->box(2)->msgMc()->getChild<fl::TextField>("msg")->text(), "70活跃度\r可兑换");
  EXPECT_TRUE(view->box(1)->box()->getChild<fl::MovieClip>("boxMC")->isPlaying());
  click(view->ui()->getChildByName("getBtn"));
  ASSERT_FALSE(sentTo(kAward).empty());
  EXPECT_EQ(rt::JSON::stringify(sentTo(kAward).back().msg), R"({"luck":50})");
  // Marks 50 as claimed, which leaves no active box, as 70 and 100 are beyond the 55 points. The
  // next click therefore brings the message below.
  ASSERT_TRUE(answer(kAward, R"({"errcode": 0, "AwardFlag": "30,50", "award": {}})"));
  click(view->ui()->getChildByName("getBtn"));
  EXPECT_EQ(boxes(), (std::vector<std::string>{"没有宝箱可以领取"}));
}

TEST_F(ActiveTaskTest, TheTipSaysWhatIsMissingForTwoSeconds) {
  // With 40 points box(2) lacks 70 - 40 = 30 and box(3) lacks 100 - 40 = 60, the numbers in the
  // two tips.
  auto view = open(list("[]", R"({"active": 40, "maxActive": 100, "awardFlag": ""})"));
  ASSERT_TRUE(view);
  auto tip = view->tip();
  click(view->box(2));
  EXPECT_TRUE(tip->visible());
  EXPECT_EQ(tip->getChild<fl::TextField>("tipTxt")->text(), "开启宝箱还差30活跃度");
  EXPECT_DOUBLE_EQ(tip->x(), view->box(2)->x());
  EXPECT_FALSE(tip->mouseEnabled());
  advance(1500);
  click(view->box(3));  // restarts the time-out
  EXPECT_EQ(tip->getChild<fl::TextField>("tipTxt")->text(), "开启宝箱还差60活跃度");
  // 3000 ms after the first click but 1500 after the second: the tip is still up only if the
  // second click restarted the two seconds. The next 600 ms make it 2100.
  advance(1500);
  EXPECT_TRUE(tip->visible());
  advance(600);
  EXPECT_FALSE(tip->visible());
  click(view->box(0));  // reached: no tip (and it is active: a claim)
  EXPECT_FALSE(tip->visible());
  EXPECT_EQ(sentTo(kAward).size(), 1u);
}

TEST_F(ActiveTaskTest, RowsOrderOpenBeforeLockedAndCountTheCompleted) {
  // Replaces the table with one whose order, levels and counts are known. The player is at level
  // 6, so task 2, which needs level 10, is the locked one.
  CEngine::assetManager()->addObject("dailyActiveTask", rt::JSON::parse(R"([
      {"taskid": "1", "index": 3, "requirelevel": 1, "completetime": 1, "luck": 5, "desc": "a"},
      {"taskid": "2", "index": 1, "requirelevel": 10, "completetime": 1, "luck": 5, "desc": "b"},
      {"taskid": "3", "index": 2, "requirelevel": 5, "completetime": 2, "luck": 5, "desc": "c"},
      {"taskid": "4", "index": 4, "requirelevel": 1, "completetime": 3, "luck": 5, "desc": "d"},
      {"taskid": "5", "index": 5, "requirelevel": 1, "completetime": 1, "luck": 5, "desc": "e"},
      {"taskid": "16", "index": 6, "requirelevel": 1, "completetime": 2, "luck": 20, "desc": "f"}])"));
  // Task 16 is missing from the reply and gets added; task 99 is not in the table and gets
  // dropped.
  auto view = open(list(R"([{"taskid": 1, "progress": 1}, {"taskid": 2, "progress": 0}, {"taskid": 3, "progress": 2},
                            {"taskid": 4, "progress": 0}, {"taskid": 5, "progress": 0}, {"taskid": 99}])",
                        R"({"active": 0, "maxActive": 100})"));
  ASSERT_TRUE(view);
  // Unlocked rows by index, 2 to 6, then the locked task 2 although its index is 1.
  EXPECT_EQ(order(view), "3,1,4,5,16,2");
  // Tasks 1 (1 of 1) and 3 (2 of 2) are complete, out of six rows; the second bar is filled to the
  // same third.
  EXPECT_EQ(view->ui()->getChild<fl::TextField>("progressTxt")->text(), "2 / 6");
  EXPECT_NEAR(barWidth(view, "progressBar2"), 86.67, 0.01);
  auto all = rows(view);
  ASSERT_GE(all.size(), 1u);
  // The locked row is below the visible ones: a row of its own shows it.
  auto locked = std::make_shared<ActiveTaskItem>();
  // The last place in the order above is task 2. This row belongs to no grid, so the test
  // refreshes it itself.
  locked->setData(view->list()->dataProvider.at(5));
  locked->doRefreshData();
  EXPECT_TRUE(locked->ui()->getChildByName("lockMC")->visible());
  EXPECT_EQ(locked->ui()->getChild<fl::MovieClip>("lockMC")->getChild<fl::TextField>("levelTxt")->text(), "10");
  click(locked->ui()->getChildByName("lockMC"));
  EXPECT_EQ(boxes(), (std::vector<std::string>{"该任务在10级解锁"}));
  auto done = all[0];
  EXPECT_TRUE(done->ui()->getChildByName("completeMC")->visible());
  EXPECT_FALSE(done->ui()->getChildByName("goBtn")->visible());
  EXPECT_EQ(done->ui()->getChild<fl::TextField>("progressTxt")->text(), "(2/2)");
  EXPECT_EQ(done->ui()->getChild<fl::TextField>("awardTxt")->text(), "x5");
  EXPECT_EQ(done->ui()->getChild<fl::MovieClip>("taskIconMC")->currentFrame(), 3);
}

TEST_F(ActiveTaskTest, AFreeEnergyClaimCountsUpAndCompletingItAddsThePoints) {
  // With an empty task list, the free-energy row is the only one, at progress 1 and claimable
  // through the noon chance.
  std::string reply = R"({"errcode": 0, "tasks": [], "freeEnergy": {"hasNoonChance": true, "recievedTime": 1},
                          "activeInfo": {"active": 55, "maxActive": 100, "awardFlag": "30"}})";
  auto view = open(reply);
  ASSERT_TRUE(view);
  auto row = rows(view).back();
  auto get = row->ui()->getChildByName("getBtn");
  ASSERT_TRUE(get->visible());
  EXPECT_TRUE(get->filters().empty());
  int hidden = 0;
  gpu::EventListener heard([&](gpu::Event&) { ++hidden; });
  CEventBus::sharedBus()->addEventListener("hide_new_actask", heard);
  click(get);
  ASSERT_TRUE(answer("main.activeTaskHandler.getFreeEnergy", R"({"errcode": 0})"));
  EXPECT_EQ(hidden, 1);
  // 55 + 20 = 75, added on the client, as the reply holds no points. That passes 70, so box(2)
  // turns active.
  EXPECT_EQ(view->activeInfo().get("active").toNumber(), 75);
  EXPECT_EQ(view->box(2)->getState(), ActiveAwardBox::STATE_ACTIVE);
  // Fetched again, as the changed data may be shown by another unit.
  row = rows(view).back();
  EXPECT_EQ(row->data().get("progress").toNumber(), 2);
  EXPECT_FALSE(row->data().get("isEnableClick").truthy());
  EXPECT_TRUE(row->ui()->getChildByName("completeMC")->visible());
  EXPECT_FALSE(row->ui()->getChildByName("getBtn")->visible());
  EXPECT_EQ(view->ui()->getChild<fl::TextField>("progressTxt")->text(), "1 / 1");
  CEventBus::sharedBus()->removeEventListener("hide_new_actask", heard);
  // Not claimable: grey and deaf.
  view->setActiveTask(rt::JSON::parse(R"([{"taskid": 16, "progress": 0, "isEnableClick": false}])"));
  row = rows(view).back();
  EXPECT_EQ(row->ui()->getChildByName("getBtn")->filters().size(), CImageUtils::GetGreyFilter(0).size());
  EXPECT_FALSE(std::dynamic_pointer_cast<fl::InteractiveObject>(row->ui()->getChildByName("getBtn"))->mouseEnabled());
}

TEST_F(ActiveTaskTest, GoButtonsLeaveThePanelAndGoWhereTheTaskIsDone) {
  struct Case {
    int taskid;
    const char* target;  // null: nowhere
  } cases[] = {
      {4, "CModuleWorldMap"}, {2, CModuleTask::NAME}, {3, "CModuleShop"}, {6, "CModulFriend"},  // "5" as text
      {8, nullptr},           {9, nullptr},           {1, "CModuleHallFree"}, {5, "CModuleHallLadder"},
  };
  // Raised from 6, so that tasks which open at higher levels can be followed too.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"uid", 3001}, {"level", 20}}));
  // Recorded apart from targets, so that the share module stays last there.
  auto taskModule = record(CModuleTask::NAME);
  for (const auto& c : cases) {
    auto view = open(list("[{\"taskid\": " + std::to_string(c.taskid) + "}]", R"({"active": 0, "maxActive": 100})"));
    ASSERT_TRUE(view);
    auto row = rowOf(view, c.taskid);
    // The recorders keep their entries, so a visit shows as a count that grew since this snapshot.
    std::vector<size_t> before;
    for (const auto& t : targets) before.push_back(t->entered.size());
    size_t tasksBefore = taskModule->entered.size();
    click(row->ui()->getChildByName("goBtn"));
    EXPECT_FALSE(entered(CModuleActiveTask::NAME)) << c.taskid;
    // Names the module entered since the click, or nothing. It may be called twice in a case, so
    // it compares the counts afresh each time.
    auto wentTo = [&] {
      std::string went;
      for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i]->entered.size() > before[i]) went = targets[i]->name();
      if (taskModule->entered.size() > tasksBefore) went = CModuleTask::NAME;
      return went;
    };
    bool hall = c.target && std::string(c.target).rfind("CModuleHall", 0) == 0;
    if (hall && c.taskid == 1) {
      EXPECT_EQ(wentTo(), "") << "waits for hall.freeIntro";
    }
    advance(1000);
    EXPECT_EQ(wentTo(), c.target ? c.target : "") << c.taskid;
  }
  // The share: the text with the product's name and the code of the uid.
  auto view = open(list(R"([{"taskid": 7}])", R"({"active": 0, "maxActive": 100})"));
  click(rowOf(view, 7)->ui()->getChildByName("goBtn"));
  // The last recorder is CModuleShareWeibo. No case above leads to it, so one entry in total is
  // expected.
  auto share = targets.back();
  ASSERT_EQ(share->entered.size(), 1u);
  std::string text = share->entered[0].get("defaultTxt").toString();
  // I5261 is what activeShareCode returns for uid 3001, the uid set above, so the two have to be
  // changed together.
  EXPECT_NE(text.find("I5261"), std::string::npos) << text;
  EXPECT_NE(text.find(CToolLanguage::o()->getLanguageString("PRODUCT_NAME_KESTROVE")), std::string::npos) << text;
  EXPECT_EQ(share->entered[0].get("alternativeTxt").toString(), text);
  EXPECT_EQ(share->entered[0].get("style").toNumber(), 1);
  EXPECT_EQ(activeShareCode(3001), "I5261");
}

}  // namespace
