// A whole battle as the client plays one, its server played by the input. The battle is entered as a
// challenge enters it: a single duel asked of the server ("main.battleHandler.createSingleDuel"), whose
// success enters the battle module, or, when the input names "battle", the battle module entered with
// those parameters (the tower's challenge enters it with {"battleType": 5}; the skip button shows in
// place of the escape when the duel the server sends is of a type the player may skip). Its loading,
// gate, table, rounds, fights' movie (shown for inputs of even length, as the player's setting), end gate
// and result screen run on the headless engine of ReplyFuzz.h, frame by frame on the manual clock: no
// real time passes in the loop.
//
// An input is a battle log as the local server plays one (docs/battle-log.md): {"steps": [...]} (or the
// list of steps alone), each step in turn, after its "delay" (bounded):
//   answer  {"route", "n", "reply", "push"}: waits, a bounded number of frames, for the n-th request of the
//           route (by default the one after the last one a step of that route took), answers it with
//           "reply" ({} by default; "noReply" leaves it unanswered, "close" drops the session instead),
//           then sends "push"; a step whose request does not come is passed over
//   notify  {"route", "n", "notify": true, "push"}: waits for the n-th notification of the route, then
//           sends "push"
//   push    {"push": [{"route", "body", "delay"}] or one such object}: the pushes ("battle.onBattleCommand"
//           when no route is named)
//   close   {"close": true} or {"kick": true}: the session dropped, then connected again as the client's
//           reconnection does it (the reconnection announced)
//   tap     {"tap": [steps]}: the player's taps, written as ReplyFuzz.h's action steps
// "$request" and "$request.a.b" in a reply or a push stand for the anchoring request's body and its keys,
// "$now" for the clock, as in the local server's logs. A request no step takes (a battle log leaves
// "readyRound" so) gets {} on the next frame, as the local server answers it. While an answer step waits
// for a request of the player's (a card chosen, the skip, the escape) or a notify step for a chat, the
// player makes it: the cards tapped in turn until the fight button shows, soldiers added, the fight
// button; the skip or escape button and its question's confirm; the chat button and a phrase. Once
// the steps are played the battle runs on a while (its end gate, the result screen, whose return button
// is tapped), then every battle module is left, what still waits answered, the boxes cleared. Once the
// battle has left every module it enters (ended, escaped, refused), no step waits any more: nothing of
// the battle's would ask.
// Seeds: fuzz/make_seeds.py OUT's folder battle (the local server's battle logs and battles recorded on
// it); KESTROVE_FUZZ_TAPS=1 writes to standard error what became of each answer and notify step, and
// each tap. Set KESTROVE_SOURCE_DIR and KESTROVE_BUNDLE_DIR as for the reply targets:
//   KESTROVE_SOURCE_DIR=$PWD KESTROVE_BUNDLE_DIR=build/fuzz/bundle build/fuzz/fuzz/fuzz_battle -entropic=0 \
//     -rss_limit_mb=3072 -timeout=60 -max_total_time=300 OUT/battle
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ReplyFuzz.h"
#include "ReplyScreens.h"
#include "data/DataManagers.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/ShownObjects.h"
#include "rt/System.h"

namespace {

constexpr const char* kCommandRoute = "battle.onBattleCommand";
constexpr size_t kMaxSteps = 256;
constexpr double kTurnMs = 100;
constexpr int kStepWait = 300;      // turns an answer or notify step waits for its request
constexpr int kInputTurns = 1800;   // turns an input may take in all (three minutes of the battle's clock)
constexpr double kMaxDelay = 5000;  // a step's or a push's delay, at most
constexpr int kSubstituteDepth = 64;

// The modules a battle enters, in the order they are left.
const char* const kBattleModules[] = {"CModuleBattleAccount", "CModuleBattleRule", "CModuleCardShow",
                                      "CModuleGetCard",       "CModuleBattle",     "CModuleBattleSingle",
                                      "CModuleNetworkLoading"};

// The centres of the own card row's four cards (the battle table's layout on the 960-point stage).
const char* const kOwnCards[] = {"129,467", "363,467", "597,467", "831,467"};

struct Step {
  enum Kind { kAnswer, kNotify, kPush, kClose, kTap } kind = kPush;
  std::string route;
  int n = 0;  // the request or notification of the route it takes (1 for the first)
  rt::Value raw;
};

// The value at a dotted path of a request's body ("a.b", "list.0"); null when missing.
rt::Value pathOf(const rt::Value& body, const std::string& path) {
  rt::Value at = body;
  size_t from = 0;
  while (from <= path.size()) {
    size_t dot = path.find('.', from);
    std::string key = path.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
    if (at.isArray()) {
      char* end = nullptr;
      unsigned long i = std::strtoul(key.c_str(), &end, 10);
      at = !key.empty() && end && !*end ? at.at(i) : rt::Value(nullptr);
    } else if (at.isObject() && at.has(key)) {
      at = at.get(key);
    } else {
      return nullptr;
    }
    if (dot == std::string::npos) break;
    from = dot + 1;
  }
  return at.isUndefined() ? rt::Value(nullptr) : at;
}

// A copy of v with "$request...", "$now" filled in from the anchoring request's body and the clock.
rt::Value substitute(const rt::Value& v, const rt::Value& request, int depth = 0) {
  if (v.isString()) {
    const std::string& s = v.asString();
    if (s == "$now") return rt::wallTimeMs();
    if (s == "$request") return request;
    if (s.rfind("$request.", 0) == 0) return pathOf(request, s.substr(9));
    return v;
  }
  if (depth >= kSubstituteDepth) return v;
  if (v.isArray()) {
    rt::ValueList items;
    for (const auto& item : v.items()) items.push_back(substitute(item, request, depth + 1));
    return rt::Value::array(std::move(items));
  }
  if (v.isObject()) {
    rt::Value out = rt::Value::object();
    for (const auto& [key, value] : v.entries()) out.set(key, substitute(value, request, depth + 1));
    return out;
  }
  return v;
}

// The steps of an input, each answer and notify numbered as the local server numbers them.
std::vector<Step> stepsOf(const rt::Value& input) {
  rt::Value list = input.isObject() ? input.get("steps") : input;
  std::vector<Step> steps;
  std::map<std::string, int> lastAnswer, lastNotify;
  if (!list.isArray()) return steps;
  for (const auto& s : list.items()) {
    if (steps.size() >= kMaxSteps) break;
    if (!s.isObject()) continue;
    Step step;
    step.raw = s;
    if (s.get("route").isString()) {
      step.route = s.get("route").asString();
      const bool notify = s.get("notify").truthy();
      step.kind = notify ? Step::kNotify : Step::kAnswer;
      int& last = (notify ? lastNotify : lastAnswer)[step.route];
      double n = s.get("n").toNumber();
      step.n = n >= 1 && n <= 10000 ? int(n) : last + 1;
      last = step.n;
    } else if (s.get("close").truthy() || s.get("kick").truthy()) {
      step.kind = Step::kClose;
    } else if (s.has("tap")) {
      step.kind = Step::kTap;
    } else if (s.has("push")) {
      step.kind = Step::kPush;
    } else {
      continue;
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

class BattleRun {
 public:
  BattleRun(replyfuzz::World& world, std::vector<Step> steps) : world_(world), steps_(std::move(steps)) {
    for (const auto& s : steps_)
      if (s.kind == Step::kAnswer) scripted_.insert({s.route, s.n});
  }

  void play() {
    for (size_t i = 0; i < steps_.size() && turns_ < kInputTurns; ++i) {
      const Step& step = steps_[i];
      double delay = step.raw.get("delay").toNumber();
      if (delay > 0) run(std::min(delay, kMaxDelay));
      switch (step.kind) {
        case Step::kAnswer:
          answer(step);
          break;
        case Step::kNotify:
          notified(step);
          break;
        case Step::kPush:
          pushAll(step.raw.get("push"), lastRequest_);
          break;
        case Step::kClose:
          dropSession();
          break;
        case Step::kTap:
          tapAll(step.raw.get("tap"));
          break;
      }
    }
    // The end gate and the result screen, whose return button ends the battle as the player ends it.
    for (int turn = 0; turn < 100 && turns_ < kInputTurns + 200 && !left(); ++turn) {
      turn_();
      if (turn % 5 == 4 && press("backToHallBtn")) break;
    }
  }

  // Answers the rest with {} and leaves every module the battle enters.
  void end() {
    for (const char* m : kBattleModules) CEngine::exitModule(m);
    for (int turn = 0; turn < 20; ++turn) {
      world_.advance(kTurnMs);
      while (world_.session().answerOldest(rt::Value::object())) {
      }
    }
    world_.session().takeNotified();
  }

 private:
  std::function<void(double)> advance() {
    return [this](double ms) { world_.advance(ms); };
  }

  // One turn: the frames, a connection the client asked for completed, the requests no step takes
  // answered, and their number kept.
  void turn_() {
    world_.advance(kTurnMs);
    ++turns_;
    if (!CRemoteCall::o()->isConnected()) reconnect();
    numberNew();
    std::vector<int> unscripted;
    for (const auto& [id, asked] : world_.session().waiting())
      if (!scripted_.count({asked.first, numbered_.at(id)})) unscripted.push_back(id);
    for (int id : unscripted) world_.session().answer(id, rt::Value::object());
    for (auto& note : world_.session().takeNotified()) notifies_.push_back(std::move(note));
  }
  void run(double ms) {
    for (double t = 0; t < ms && turns_ < kInputTurns; t += kTurnMs) turn_();
  }

  // Numbers the requests that came since the last look, each among its route's requests.
  void numberNew() {
    for (const auto& [id, asked] : world_.session().waiting())
      if (!numbered_.count(id)) numbered_[id] = ++requests_[asked.first];
  }
  // The waiting request that is the n-th of the route; 0 when it has not come.
  int waitingFor(const std::string& route, int n) {
    numberNew();
    for (const auto& [id, asked] : world_.session().waiting())
      if (asked.first == route && numbered_.at(id) == n) return id;
    return 0;
  }

  // Every module the battle enters left (the battle ended, escaped or refused): nothing of the battle's
  // asks any more, so a step's wait ends there.
  static bool left() {
    const auto modules = CEngine::sharedEngine()->moduleManager();
    for (const char* m : kBattleModules)
      if (auto module = modules->getModule(m); module && module->isEnter()) return false;
    return true;
  }

  void answer(const Step& step) {
    int id = 0;
    for (int wait = 0; wait < kStepWait && turns_ < kInputTurns && !(wait > 0 && left()); ++wait) {
      if ((id = waitingFor(step.route, step.n))) break;
      // A request of the player's comes from the player's taps: made again every second while it waits.
      if (wait % 10 == 0) act(step.route, step.n);
      turn_();
    }
    if (!id && !(id = waitingFor(step.route, step.n))) {
      // Passed over: its request, should it come later, is answered as one no step takes.
      scripted_.erase({step.route, step.n});
      note(step, "passed over");
      return;
    }
    note(step, "answered");
    rt::Value request = world_.session().waiting().at(id).second;
    lastRequest_ = request;
    if (step.raw.get("close").truthy()) {
      dropSession();
      return;
    }
    if (!step.raw.get("noReply").truthy() && !step.raw.has("raw")) {
      rt::Value reply = step.raw.has("reply") ? substitute(step.raw.get("reply"), request) : rt::Value::object();
      world_.session().answer(id, reply);
    }
    pushAll(step.raw.get("push"), request);
    if (step.raw.get("thenClose").truthy()) dropSession();
  }

  void notified(const Step& step) {
    for (int wait = 0; wait < kStepWait && turns_ < kInputTurns && !(wait > 0 && left()); ++wait) {
      int seen = 0;
      for (const auto& [route, body] : notifies_) {
        if (route != step.route || ++seen != step.n) continue;
        lastRequest_ = body;
        note(step, "notified");
        pushAll(step.raw.get("push"), body);
        return;
      }
      if (wait % 10 == 0) act(step.route, step.n);
      turn_();
    }
    note(step, "passed over");
  }

  // A tap as ReplyFuzz.h makes it (noted as its actions' taps are); false when nothing of that name shows.
  bool press(const std::string& target) {
    const bool tapped = replyfuzz::tap(target, advance());
    if (replyfuzz::tapsNoted()) std::fprintf(stderr, "tap %s: %s\n", target.c_str(), tapped ? "tapped" : "nothing shown");
    return tapped;
  }
  // With KESTROVE_FUZZ_TAPS set, what became of each step that waits (which steps a seed reaches).
  void note(const Step& step, const char* what) const {
    if (replyfuzz::tapsNoted())
      std::fprintf(stderr, "step %s #%d: %s (turn %d)\n", step.route.c_str(), step.n, what, turns_);
  }

  // The player's taps that send the route's request (nothing for the ones the client sends itself).
  void act(const std::string& route, int n) {
    if (route == "battle.battleHandler.chooseCardFight") {
      for (const char* card : kOwnCards) {
        if (shownBounds("startFightButton")) break;
        press(card);
        world_.advance(200);
      }
      if (!shownBounds("startFightButton")) return;
      for (int i = 0; i < (n - 1) % 4; ++i) press("plusButton");
      press("startFightButton");
    } else if (route == "battle.battleHandler.escapeDuel" || route == "battle.battleHandler.autoBattle") {
      const bool escape = route == "battle.battleHandler.escapeDuel";
      if (press(escape ? "escapeButton" : "skipButton")) {
        world_.advance(600);
        press("confirmBtn");
      }
    } else if (route == "battle.battleHandler.sendChat") {
      if (press("chatButton")) {
        world_.advance(300);
        press("chatChooseButton" + std::to_string((n - 1) % 6 + 1));
      }
    }
  }

  void pushAll(const rt::Value& pushes, const rt::Value& request) {
    const rt::Value list = pushes.isArray() ? pushes : pushes.isObject() ? rt::Value::array({pushes}) : rt::Value();
    size_t sent = 0;
    for (const auto& p : list.items()) {
      if (++sent > kMaxSteps || turns_ >= kInputTurns) break;
      if (!p.isObject()) continue;
      double delay = p.get("delay").toNumber();
      if (delay > 0) run(std::min(delay, kMaxDelay));
      std::string route = p.get("route").isString() ? p.get("route").asString() : std::string(kCommandRoute);
      world_.session().push(route, substitute(p.get("body"), request));
      turn_();
    }
  }

  void tapAll(const rt::Value& taps) {
    const rt::Value list = taps.isArray() ? taps : rt::Value::array({taps});
    size_t made = 0;
    for (const auto& t : list.items()) {
      if (++made > 32 || turns_ >= kInputTurns) break;
      if (!t.isString()) continue;
      press(t.asString());
      for (int turn = 0; turn < 3; ++turn) turn_();
    }
  }

  // The session closed under the client, then connected again (its requests fail as a drop fails them).
  void dropSession() {
    world_.session().disconnect(true);
    world_.advance(kTurnMs);
    reconnect();
  }
  void reconnect() {
    CRemoteCall::o()->init("127.0.0.1", 3010);
    world_.session().handshakeNew();
    CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KReconnectedToServer, false);
  }

  replyfuzz::World& world_;
  std::vector<Step> steps_;
  std::set<std::pair<std::string, int>> scripted_;
  std::map<int, int> numbered_;            // request id -> its number among its route's requests
  std::map<std::string, int> requests_;    // route -> the requests of it so far
  std::vector<std::pair<std::string, rt::Value>> notifies_;
  rt::Value lastRequest_ = rt::Value::object();
  int turns_ = 0;
};

const replyfuzz::Feature& feature() {
  static const replyfuzz::Feature f{
      .libraries = {"msgbox.swf", "loading.swf", "battle_normal.swf", "battle_skill.swf"},
      // The battle's GPU art and the records start-up makes before any battle: the settings (the battle's
      // speed at the fastest the player may choose, so that a battle takes half the frames) and the cards'
      // use counts.
      .setUp = [] {
        replyfuzz::loadStarlingLibraries({"battle_normal", "smallcard", "battle_gate"});
        CEngine::enterDataModule("CSystemSetting");
        CEngine::enterDataModule("CDataCardStatistics");
        CSystemSettingManager::setBattleSpeed(2);
      }};
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  replyfuzz::World& world = replyfuzz::World::of(feature());
  rt::Value input;
  if (!rt::JSON::tryParse(std::string(reinterpret_cast<const char*>(data), size), input)) return 0;
  // The fights' movie as the player set it, by the input's length: shown (it plays for some seconds
  // between a round's choices and its end) or not.
  rt::Value settings = CEngine::getData("CSystemSetting");
  if (settings.isObject()) {
    settings.set("animation", size % 2 == 0);
    CEngine::setData("CSystemSetting", settings);
  }
  BattleRun battle(world, stepsOf(input));
  rt::Value params = input.isObject() ? input.get("battle") : rt::Value();
  if (params.isObject())
    CEngine::enterModule("CModuleBattle", params);
  else
    CEngine::enterModule("CModuleBattleSingle");
  battle.play();
  battle.end();
  replyfuzz::clearBoxes([&](double ms) { world.advance(ms); });
  replyfuzz::releaseGpuLists();
  return 0;
}
