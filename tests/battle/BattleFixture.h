// Test fixture for the battle model: the game registrations, a connected request channel on the scripted
// session client, the duel module entered, the sample card tables, and fake seams that record what the
// channel asks of them. `trace` records, in order, the bus events of the battle, the requests sent and
// what the fakes were asked, as short texts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/Registrations.h"
#include "gpu/AssetManager.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "model/BattleConsts.h"
#include "model/BattleNetController.h"
#include "model/BattleSeams.h"
#include "model/CDataModuleDuel.h"
#include "rt/Json.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/LogCapture.h"

// Lets a test drive the battle channel step by step and read what it did from one ordered list of
// texts. The setup connects a scripted session and installs factories that hand the channel fakes
// in place of animations, dialogs and gates. These fakes write to the shared list and play
// nothing; where they are given a callback they keep it, and the battle waits until the test runs
// it. A test usually opens a channel, holds a duel, pushes commands as JSON, then compares the
// list or the requests sent.
class FakeTable : public IBattleTable {
 public:
  explicit FakeTable(std::vector<std::string>& trace) : trace(trace) {}
  // The callback is kept, not run, so the round's start stays pending until the test calls
  // pendingRoundStart.
  void playRoundStart(std::function<void()> callback) override {
    trace.push_back("table:playRoundStart");
    pendingRoundStart = std::move(callback);
  }
  void resetCardPosition() override { trace.push_back("table:resetCardPosition"); }
  bool isEntrusting() const override { return entrusting; }
  // The text puts the card index before the soldiers, the reverse of the arguments and of
  // `fights`: startFight(3, 1, false, true) records "table:startFight 1 3 boosted" and stores {3,
  // 1}. The text does not tell abuse from inspire.
  void startFight(int soldierNum, int cardIndex, bool abuse, bool inspire) override {
    fights.push_back({soldierNum, cardIndex});
    trace.push_back("table:startFight " + std::to_string(cardIndex) + " " + std::to_string(soldierNum) +
                    (abuse || inspire ? " boosted" : ""));
  }
  std::vector<std::string>& trace;
  std::function<void()> pendingRoundStart;
  // Set by the test to decide what the channel hears from isEntrusting.
  bool entrusting = false;
  std::vector<std::pair<int, int>> fights;  // (soldiers, card index)
};

class FakeSkillAnimation : public SkillAnimationController {
 public:
  FakeSkillAnimation(IBattleTable* table, std::vector<std::string>& trace)
      : SkillAnimationController(table), trace(trace) {}
  // Overrides the real start without calling it, so nothing is animated; the operations are
  // written out as JSON for the test to compare.
  void start() override { trace.push_back("skill:start " + rt::JSON::stringify(_operations)); }
  std::vector<std::string>& trace;
};

class FakeRoundAnimation : public BattleAnimationController {
 public:
  FakeRoundAnimation(IBattleTable* table, std::vector<std::string>& trace)
      : BattleAnimationController(table), trace(trace) {}
  // Records -1 when the animation is started without a round.
  void start() override { trace.push_back("anim:start " + std::to_string(_round ? _round->roundNum() : -1)); }
  std::vector<std::string>& trace;
};

class FakeOppoDialog : public SBattleOppoCardDialog {
 public:
  explicit FakeOppoDialog(std::vector<std::string>& trace) : trace(trace) {}
  // A value that holds no Card is recorded as "null" instead of failing. The dialog stays
  // unconfirmed until the test runs `confirm`.
  void popWithData(const rt::Value& card, std::function<void()> onConfirm) override {
    auto c = card.as<Card>();
    trace.push_back("dialog:pop " + (c ? c->get("cardid").toString() : std::string("null")));
    confirm = std::move(onConfirm);
  }
  void showSoldierNum(const rt::Value& choose) override {
    trace.push_back("dialog:soldiers " + choose["soldierNum"].toString());
  }
  std::vector<std::string>& trace;
  std::function<void()> confirm;
};

class FakeGate : public SBattleGateEndView {
 public:
  FakeGate(bool guide, std::function<void()> onClose, std::vector<std::string>& trace)
      : SBattleGateEndView(std::move(onClose)), guide(guide), trace(trace) {}
  bool isGuideGate() const override { return guide; }
  // The text carries only the win flag; the whole parameters are kept in shownParams for closer
  // checks.
  void refreshData(const rt::Value& params) override {
    shownParams = params;
    trace.push_back(std::string(guide ? "guidegate" : "gate") +
                    ":refreshData win=" + params["win"].toString());
  }
  rt::Value shownParams;  // what the last refresh handed on to the result
  // Plays the closing of the gate. Without a callback it does nothing; the callback is not
  // cleared, so a second call runs it again.
  void close() {
    if (_onClose) _onClose();
  }
  bool guide;
  std::vector<std::string>& trace;
};

class BattleTest : public LogCaptureTest {
 protected:
  // Runs once before the suite's first test, not before each one.
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    // Module entries and exits join the trace as "enter:<name>" and "exit:<name>".
    CToolLog::setSink([this](const std::string& line) {
      // This sink also keeps the plain log lines, so tests can still check `lines` besides the
      // trace.
      lines.push_back(line);
      for (auto [mark, tag] : {std::pair{"进入模块 ", "enter:"}, std::pair{"退出模块 ", "exit:"}}) {
        // The text after the mark becomes the entry: a line ending in "进入模块 CModuleBattleAccount"
        // gives "enter:CModuleBattleAccount". Both find and size count bytes, so the cut falls
        // right after the mark.
        auto at = line.find(mark);
        if (at != std::string::npos) trace.push_back(tag + line.substr(at + std::string(mark).size()));
      }
    });
    CEngine::sharedEngine();
    // The fake client is installed before the request channel is made anew and initialised, and
    // the handshake then completes the connection, so tests start out connected.
    session = FakeSessionClient::installNew();
    CRemoteCall::_reset();
    CRemoteCall::o()->init("127.0.0.1", 3010);
    session->handshake();
    // Loaded before CToolLanguage is initialised below, the language table being among them.
    for (const char* name : {"cardbase", "lang_cn", "cardLevelup", "group", "elemental"})
      loadContentTable(name);
    CToolLanguage::o()->init();
    CEngine::enterDataModule(CDataModuleDuel::NAME);
    // The model's tests end at the result module's entry: a plain module stands in for it (the real one
    // would start loading its art).
    auto modules = CEngine::sharedEngine()->moduleManager();
    // The real module's registration is removed first, so the plain one takes over its name.
    modules->unregister("CModuleBattleAccount");
    modules->register_(rt::Value(std::make_shared<CModuleBase>("CModuleBattleAccount")));
    installFakes();
    for (const char* name : {"KDataDuel", "KBattleNetCommandComplete", "KBattlePlayerStartChoose",
                             "onDuelStart", "KBattleAllAnimEnd", "KEvent_Battle_End_Error"}) {
      listeners.emplace_back([this, name](gpu::Event&) { trace.push_back(name); });
      CEventBus::sharedBus()->addEventListener(name, listeners.back());
    }
    // Drops whatever the setup itself recorded, so a test's trace starts empty.
    trace.clear();
  }
  // A test may never have opened a channel, hence the check. The channel is disposed while the
  // fakes and the trace it reports to still exist.
  void TearDown() override {
    if (channel) channel->dispose();
    channel.reset();
    LogCaptureTest::TearDown();
  }
  // The seams are one shared object, so each test's setup points them at its own fixture. A
  // factory makes a new fake per call and also stores it, so the newest is at the back of its
  // vector.
  void installFakes() {
    BattleSeams& s = BattleSeams::o();
    s.skillAnimation = [this](IBattleTable* t) {
      auto p = std::make_shared<FakeSkillAnimation>(t, trace);
      skills.push_back(p);
      return p;
    };
    s.battleAnimation = [this](IBattleTable* t) {
      auto p = std::make_shared<FakeRoundAnimation>(t, trace);
      animations.push_back(p);
      return p;
    };
    s.oppoCardDialog = [this] {
      auto p = std::make_shared<FakeOppoDialog>(trace);
      dialogs.push_back(p);
      return p;
    };
    s.endGate = [this](bool guide, std::function<void()> onClose) {
      auto g = std::make_shared<FakeGate>(guide, std::move(onClose), trace);
      gates.push_back(g);
      return g;
    };
    // Reads the member when asked, so a test can set gateLayer after the setup; until then the
    // layer is null.
    s.endGateLayer = [this] { return gateLayer; };
    s.message = [this](const std::string& text) { trace.push_back("message:" + text); };
    s.increaseCardUsedTimes = [this](const rt::Value& ids) {
      trace.push_back("statistics:" + rt::JSON::stringify(ids));
    };
  }
  // A channel initialised and running (not busy), with a fake table.
  void openChannel(bool withTable = true) {
    channel = std::make_shared<BattleNetController>();
    channel->initialize();
    // Without a table the channel runs with no battle view, and `table` stays null.
    if (withTable) {
      table = std::make_shared<FakeTable>(trace);
      channel->battleView(table);
    }
  }
  static std::shared_ptr<Duel> duel() { return CDataModuleDuel::current(); }
  // A duel record: player1 is mine, four cards each, round 1 current.
  static rt::Value duelRecord(const std::string& me = "player1") {
    // The name is pasted into the JSON as it is, so it must need no escaping. Passing "player2"
    // changes only whose side is mine; the hands stay the same.
    return rt::JSON::parse(R"({"duelid": "d1", "myPlayerName": ")" + me + R"(", "currentRound": 1,
      "player1": {"name": "player1", "remainSoldierNum": 10, "cardList": [
        {"cardid": 1011, "cardorderid": 55}, {"cardid": 10011, "cardorderid": 0},
        {"cardid": 10021, "cardorderid": 56}, {"cardid": 10031, "cardorderid": 57}]},
      "player2": {"name": "player2", "remainSoldierNum": 10, "cardList": [
        {"cardid": 10041}, {"cardid": 10051}, {"cardid": 10061}, {"cardid": 1012}]}})");
  }
  // Makes the held duel from duelRecord (its announcement left out of the trace).
  void holdDuel(const std::string& me = "player1") {
    CEngine::setData(CDataModuleDuel::NAME, duelRecord(me));
    // Clears the whole trace, not only the announcement, so call this before the steps whose
    // entries matter.
    trace.clear();
  }
  void push(const std::string& json) {
    // Sent on the channel's own push route, so the JSON reaches it the way a server command would.
    session->push(BattleNetController::PUSH_ROUTE, rt::JSON::parse(json));
  }
  // Requests sent on a route, in order.
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const {
    std::vector<FakeSessionClient::Sent> out;
    for (const auto& s : session->sent)
      if (s.route == route) out.push_back(s);
    return out;
  }
  // Counts entries equal to the whole text; a prefix such as "message:" alone matches nothing
  // longer.
  size_t count(const std::string& entry) const {
    size_t n = 0;
    for (const auto& t : trace) n += t == entry;
    return n;
  }
  // Gives the trace as one string for a single comparison, for example "KDataDuel,
  // table:resetCardPosition"; an empty trace gives an empty string.
  std::string joined() const {
    std::string out;
    for (const auto& t : trace) out += (out.empty() ? "" : ", ") + t;
    return out;
  }

  std::shared_ptr<FakeSessionClient> session;
  std::shared_ptr<BattleNetController> channel;
  std::shared_ptr<FakeTable> table;
  std::shared_ptr<VUXLayer> gateLayer;
  std::vector<gpu::EventListener> listeners;
  // The fakes hold references to this list, so it must stay the same object for as long as they
  // are in use.
  std::vector<std::string> trace;
  // This and the vectors below share ownership, so a fake can still be examined after the channel
  // has let go of it.
  std::vector<std::shared_ptr<FakeSkillAnimation>> skills;
  std::vector<std::shared_ptr<FakeRoundAnimation>> animations;
  std::vector<std::shared_ptr<FakeOppoDialog>> dialogs;
  std::vector<std::shared_ptr<FakeGate>> gates;
};
