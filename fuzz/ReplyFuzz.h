// The features' readers of server replies under libFuzzer: one headless engine for the whole run (the
// game's registrations, the display-list root and the GPU engine as start-up makes them, a plain layer
// scene running, every sample table of content/json and the texts, loaded once), a session that answers
// the feature's requests from the input, and the feature's module entered.
//
// An input is JSON text. An array gives the replies in turn (request k gets element k, the last one
// answers every later request); anything else answers every request. Per input: the module entered with
// its parameters, the requests answered as they come while the frames run, the input pushed on the
// feature's push routes (each element of an array on its own), the module left, what still waits
// answered, then the feature's actions tapped, the first one picked by the input's length and the others
// in turn after it (each action a row of taps: a name taps the centre of the topmost shown object of that
// name, "X,Y" that point of the stage, "type:TEXT" types TEXT into the focused field as a player types
// it; an action ends at the first tap with nothing to tap but for one written "?NAME", which is passed
// over; the replies they ask for answered from the input as they come),
// the module left (and, for a feature that asks, every module the input entered: leaveModulesEntered),
// what still waits answered, the boxes left on the screen closed (clearBoxes) and the views left on the
// normal layer taken off (removeAddedSince). Between
// the entry and the actions the feature's calls (what the game asks of the module from elsewhere) are
// made. Sample art is loaded from KESTROVE_BUNDLE_DIR (a packed bundle, e.g. build/test/bundle; its GPU
// art is iOS's) when set, so that the screens the replies fill are built; tables come from content/json
// under KESTROVE_SOURCE_DIR (default "."). Errors stay in the log (off but for errors); a crash or a
// sanitizer report is the finding. With KESTROVE_FUZZ_ROUTES set to a file, each route first asked (a
// request, or a notification) is added to it as a line (the routes a target answers, for the sweep table's "fuzz" entries:
// tests/sweep/sweep_table.py).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "OwnFolder.h"
#include "artlib/Swf.h"
#include "assets/CClass.h"
#include "ctl/TextInput.h"
#include "fl/Stage.h"
#include "game/Registrations.h"
#include "gpu/Starling.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/SessionClient.h"
#include "kernel/ShownObjects.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "rt/System.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDialogQueue.h"
#include "ui/VUXDirector.h"
#include "ui/VUXNode.h"

namespace replyfuzz {

// A session that keeps the requests and answers them when told.
class Session : public SessionClient {
 public:
  void init(const std::string&, int, const rt::Value&, Callback callback, int) override {
    handshake_ = callback;
    fresh_ = true;
  }
  int request(const std::string& route, const rt::Value& msg, Callback callback) override {
    if (route.empty() || !callback) return 0;
    noteRoute(route);
    int id = ++lastId_;
    pending_[id] = std::move(callback);
    waiting_[id] = {route, msg};
    return id;
  }
  void removeRequest(int id) override {
    pending_.erase(id);
    waiting_.erase(id);
  }
  // A notification is kept (the latest kKeptNotifies) for a harness that answers it with pushes.
  void notify(const std::string& route, const rt::Value& msg) override {
    if (route.empty()) return;
    noteRoute(route);
    notified_.emplace_back(route, msg);
    if (notified_.size() > kKeptNotifies) notified_.erase(notified_.begin());
  }
  void disconnect(bool dispatchCloseEvent) override {
    if (!dispatchCloseEvent) return;
    SessionEvent e(SessionEvent::CLOSE);
    dispatchEvent(e);
  }
  void handshake() {
    fresh_ = false;
    if (auto cb = handshake_) cb(rt::Value::object());
  }
  // Completes a connection asked for since the last handshake, if any.
  void handshakeNew() {
    if (fresh_) handshake();
  }
  // Answers the oldest waiting request; false when none waits.
  bool answerOldest(const rt::Value& reply) {
    if (pending_.empty()) return false;
    return answer(pending_.begin()->first, reply);
  }
  // Answers the waiting request of that id; false when none waits.
  bool answer(int id, const rt::Value& reply) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return false;
    Callback cb = std::move(it->second);
    pending_.erase(it);
    waiting_.erase(id);
    guard([&] { cb(reply); });
    return true;
  }
  // The waiting requests, oldest first: id -> (route, body).
  const std::map<int, std::pair<std::string, rt::Value>>& waiting() const { return waiting_; }
  // The notifications sent since the last call, oldest first.
  std::vector<std::pair<std::string, rt::Value>> takeNotified() { return std::exchange(notified_, {}); }
  void push(const std::string& route, const rt::Value& body) {
    guard([&] {
      SessionEvent e(route, body);
      dispatchEvent(e);
    });
  }

 private:
  void noteRoute(const std::string& route) {
    static const char* file = std::getenv("KESTROVE_FUZZ_ROUTES");
    if (!file || !*file || !asked_.insert(route).second) return;
    std::ofstream(file, std::ios::app) << route << "\n";
  }

  static constexpr size_t kKeptNotifies = 64;
  Callback handshake_;
  bool fresh_ = false;
  std::set<std::string> asked_;
  std::map<int, Callback> pending_;
  std::map<int, std::pair<std::string, rt::Value>> waiting_;
  std::vector<std::pair<std::string, rt::Value>> notified_;
  int lastId_ = 0;
};

struct Feature {
  std::string module = {};                  // entered per input ("" enters nothing)
  std::string params = "{}";                // its entry parameters, JSON
  std::vector<std::string> pushes = {};     // routes the input is pushed on
  std::vector<std::string> residents = {};  // modules entered once, for the whole run (listeners)
  std::vector<std::string> libraries = {"msgbox.swf", "loading.swf"};  // art loaded once
  std::function<void()> setUp = {};  // once, after the engine and tables (records the module reads)
  std::vector<std::vector<std::string>> actions = {};  // the taps of each action the screen offers
  std::vector<std::pair<std::string, std::string>> settings = {};  // set before the engine starts
  // What the game asks of the module from elsewhere (start-up, the guides, other screens' events): each
  // called per input with the input once the entry's replies are in, before the actions, its requests
  // answered from the input as they come.
  std::vector<std::function<void(const rt::Value& input)>> calls = {};
  // Whether the modules an input entered are left at its end (leaveModulesEntered): for a feature whose
  // actions open screens of other modules that would stay, each input's over the last one's (the world
  // map's chapters, the card library's upgrade screens). Not by default: a feature whose screens play on
  // over many inputs' frames, as the game initialisation's first guide plays its movie to its drama (480
  // frames), would no longer reach what comes after, and leaving costs the next entry its making again.
  bool leavesEntered = false;
};

// A press and, a frame later, a release at the centre of the topmost shown object of that name (or at
// the stage point "X,Y"); false when nothing of that name is shown. "X,Y>U,V" is a drag: a press at
// X,Y, moves a frame apart to U,V and the release there (the home's globe is turned so); "type:TEXT"
// is typing, not a tap (always true). The fuzz engine's GPU viewport is its stage: both trees' stage
// points are the native stage's.
inline bool tap(const std::string& target, const std::function<void(double)>& advance) {
  if (target.rfind("type:", 0) == 0) {
    // Typed as the client's scripted runs type: into the focused field of either tree.
    fl::Stage::main()->typeText(target.substr(5));
    ctl::TextInput::typeIntoFocus(target.substr(5));
    advance(20);
    return true;
  }
  double x = 0, y = 0, u = 0, v = 0;
  char extra = 0;
  if (std::sscanf(target.c_str(), "%lf,%lf>%lf,%lf%c", &x, &y, &u, &v, &extra) == 4) {
    fl::Stage::main()->mouseDown(x, y);
    advance(20);
    for (int k = 1; k <= 8; ++k) {
      fl::Stage::main()->mouseMove(x + (u - x) * k / 8, y + (v - y) * k / 8);
      advance(20);
    }
    fl::Stage::main()->mouseUp(u, v);
    advance(20);
    return true;
  }
  if (std::sscanf(target.c_str(), "%lf,%lf%c", &x, &y, &extra) != 2) {
    auto bounds = shownBounds(target);
    if (!bounds) return false;
    x = bounds->x + bounds->width / 2;
    y = bounds->y + bounds->height / 2;
  }
  fl::Stage::main()->mouseDown(x, y);
  advance(20);
  fl::Stage::main()->mouseUp(x, y);
  advance(20);
  return true;
}

class World {
 public:
  static World& of(const Feature& f) {
    static World* world = new World(f);  // the whole run's; never destroyed
    return *world;
  }

  void advance(double ms) { rt::Loop::main().advance(ms); }
  Session& session() { return *session_; }
  // `turns` turns of `ms`, each followed by answer(). A wait is not cut short when the engine looks idle
  // (no request, tween or timer waiting): cut so, the arena draw's and arena reward's targets no longer
  // asked their screens' state and reward routes over their seeds.
  template <class Answer>
  void settle(int turns, double ms, const Answer& answer) {
    for (int turn = 0; turn < turns; ++turn) {
      advance(ms);
      answer();
    }
  }

 private:
  explicit World(const Feature& f) : runtime_(std::make_shared<rt::ManualClock>()) {
    rt::setUncaughtErrorHandler([](const rt::Error&) {});
    rt::setWallClock([] { return rt::localTimeMs(2026, 4, 11, 10) + rt::Loop::main().now(); });
    rt::setRandomSource([] { return 0.5; });
    const char* bundle = std::getenv("KESTROVE_BUNDLE_DIR");
    if (bundle && *bundle) rt::Settings::o().set("bundle", bundle);
    auto storage = fuzzfolder::ownFolder("kestrove_fuzz_");  // removed at the run's exit
    rt::Settings::o().set("storage", storage.string());
    rt::Settings::o().set("platform", "iOS");  // the packed bundle's GPU art is iOS's
    for (const auto& [key, value] : f.settings) rt::Settings::o().set(key, value);
    installGameRegistrations();
    CEngine::sharedEngine();
    CToolLog::o()->loglevel(CToolLog::_ERRORFLAG);
    fl::Stage::main()->addChild(VFlashRootNode::o());
    // The GPU engine as start-up makes it: the GPU screens are built and shown too.
    auto starling =
        std::make_shared<gpu::Starling>(VUXRootNode::cls(), fl::Stage::main(), fl::Rectangle{0, 0, 960, 640});
    starling->stage()->setStageWidth(960);
    starling->stage()->setStageHeight(640);
    CEngine::sharedEngine()->setStarling(starling);
    starling->addEventListener(gpu::Event::ROOT_CREATED, [](gpu::Event& e) {
      auto root = e.data().as<VUXRootNode>();
      VUXRootNode::o(root);
      CEngine::sharedEngine()->setRootStarlingNode(root);
    });
    starling->start();
    advance(50);
    Swf::init(VUXRootNode::o());
    CSystemEvent::init(VFlashRootNode::o());
    const char* dir = std::getenv("KESTROVE_SOURCE_DIR");
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(dir ? dir : ".") + "/content/json", ec)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      rt::Value table;
      if (rt::JSON::tryParse(text.str(), table))
        CEngine::assetManager()->addObject(entry.path().stem().string(), table);
    }
    CToolLanguage::o()->init();
    CEngine::setData("CDataUserInfo", rt::Value::object({{"uid", 1001},
                                                         {"nickname", "Ayla"},
                                                         {"level", 35},
                                                         {"vip", 2},
                                                         {"coin", 100000},
                                                         {"diamond", 5000},
                                                         {"energy", 50},
                                                         {"maxenergy", 100}}));
    session_ = std::make_shared<Session>();
    SessionClient::install(session_);
    CRemoteCall::o()->init("127.0.0.1", 3010);
    session_->handshake();
    if (bundle && *bundle && !f.libraries.empty()) {
      bool done = false;
      CClass::loadSwf(f.libraries, nullptr, [&](const rt::ValueList&) { done = true; });
      for (int i = 0; i < 200 && !done; ++i) advance(10);
    }
    VUXDirector::o()->pushScene(std::make_shared<VFlashLayerScene>());
    advance(10);
    if (f.setUp) f.setUp();
    for (const auto& m : f.residents) CEngine::enterModule(m);
    advance(10);
  }

  rt::Runtime runtime_;
  std::shared_ptr<Session> session_;
};

// The boxes an input left on the screen, gone before the next input. A queued dialog is closed as a
// player closes it, by a tap on it (some, the new-task dialog among them, close on nothing else): taken
// off the above layer behind the queue's back, the queue would still hold it as the one on show, and
// every dialog queued after it (the task screens' new-task dialog, once an input) would wait there for
// good, its art and data kept, the run growing from input to input. What is left after (boxes outside
// the queue) is taken off the layer.
inline void clearBoxes(const std::function<void(double)>& advance) {
  auto* queue = VUXDialogQueue::o();
  std::shared_ptr<VUXDialogBase> last;
  int tries = 0;
  // A close whose callback queues the next dialog: the bound keeps a dialog that queues itself finite.
  for (int i = 0; i < 256 && queue->queueBusy(); ++i) {
    auto shown = queue->currentDialog();
    if (shown != last) tries = 0;
    last = shown;
    // A dialog off the stage, or one that a few taps over some seconds (its entry over) do not close.
    if (!shown || !shown->stage() || ++tries > 8) break;
    tap("480,320", advance);
    advance(600);  // a sliding exit takes 0.5 s
  }
  auto above = VFlashRootNode::o()->aboveLayer();
  while (above->numChildren() > 0) above->removeChildAt(0);
}

// Nothing draws the GPU stage here, and a display-list scene stops the GPU engine: the stage's weak
// lists (the objects changed since the last drawing, the frame listeners) would keep the storage of
// the GPU objects an input made and dropped, and grow from input to input. A drawing takes the changed
// ones, as each frame of the client's window does, and one step of the engine makes the frame
// listeners' list again, so that an input leaves behind what it found.
inline void releaseGpuLists() {
  const auto& starling = CEngine::sharedEngine()->starling();
  if (!starling) return;
  starling->stage()->takeDamage(gpu::Matrix{});
  if (starling->isStarted()) return;
  starling->start();
  rt::Loop::main().advance(50);
  starling->stop(false);
  starling->stage()->takeDamage(gpu::Matrix{});
}

// What the display root's normal layer shows now.
inline std::set<const fl::DisplayObject*> normalLayerChildren() {
  std::set<const fl::DisplayObject*> shown;
  auto layer = VFlashRootNode::o()->normalLayer();
  for (int i = 0; i < layer->numChildren(); ++i) shown.insert(layer->getChildAt(i).get());
  return shown;
}

// The views an input's taps laid on the normal layer and left there (a board announcement opened from
// its row, which only its close button takes off) taken off, as clearBoxes takes the boxes.
inline void removeAddedSince(const std::set<const fl::DisplayObject*>& before) {
  auto layer = VFlashRootNode::o()->normalLayer();
  for (int i = layer->numChildren(); i-- > 0;)
    if (!before.count(layer->getChildAt(i).get())) layer->removeChildAt(i);
}

// The modules entered now.
inline std::set<std::string> enteredModules() {
  std::set<std::string> entered;
  const auto modules = CEngine::sharedEngine()->moduleManager();
  for (const auto& name : modules->moduleNames())
    if (auto m = modules->getModule(name); m && m->isEnter()) entered.insert(name);
  return entered;
}

// The modules an input entered and left entered (a chapter opened from the map, a card's upgrade
// screen) left as the player leaves them, the latest registered first, with the feature's module. Left
// entered, each input would add its screen, scene and listeners to the last one's, the run growing from
// input to input.
inline void leaveModulesEntered(const std::set<std::string>& before) {
  const auto now = enteredModules();
  const auto all = CEngine::sharedEngine()->moduleManager()->moduleNames();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (now.count(*it) && !before.count(*it)) CEngine::exitModule(*it);
}

// With KESTROVE_FUZZ_TAPS set, each step of an action is written to standard error with whether it found
// something to tap (which steps a target's seeds reach).
inline bool tapsNoted() {
  static const bool noted = [] {
    const char* v = std::getenv("KESTROVE_FUZZ_TAPS");
    return v && *v;
  }();
  return noted;
}

// Runs one input through the feature (see the top of this file).
inline int run(const Feature& f, const uint8_t* data, size_t size) {
  World& world = World::of(f);
  const auto enteredBefore = f.leavesEntered ? enteredModules() : std::set<std::string>{};
  const auto shownBefore = normalLayerChildren();
  rt::Value input;
  if (!rt::JSON::tryParse(std::string(reinterpret_cast<const char*>(data), size), input)) return 0;
  std::vector<rt::Value> replies;
  if (input.isArray() && input.size() > 0) {
    for (const auto& r : input.items()) replies.push_back(r);
  } else {
    replies.push_back(input);
  }
  size_t next = 0;
  auto answerAll = [&] {
    // A reply may make a request of its own: a bound keeps a module that asks again forever finite.
    for (int i = 0; i < 64; ++i) {
      const rt::Value& reply = replies[std::min(next, replies.size() - 1)];
      if (!world.session().answerOldest(reply)) return;
      ++next;
    }
  };
  if (!f.module.empty()) CEngine::enterModule(f.module, rt::JSON::parse(f.params));
  // The entry's replies, then the pushes, then what they start (a wait of 2.35 s).
  for (int turn = 0; turn < 5; ++turn) {
    world.advance(50);
    answerAll();
  }
  for (const auto& route : f.pushes) {
    for (const auto& body : replies) world.session().push(route, body);
    answerAll();
  }
  world.settle(7, 50, answerAll);
  world.settle(10, 200, answerAll);
  for (const auto& call : f.calls) {
    SessionClient::guard([&] { call(input); });
    world.settle(6, 200, answerAll);
  }
  auto advance = [&](double ms) { world.advance(ms); };
  for (size_t k = 0; k < f.actions.size(); ++k) {
    for (const auto& step : f.actions[(size + k) % f.actions.size()]) {
      // "?NAME" is tapped when shown and passed over when not (a close that ends an action either way).
      const bool optional = !step.empty() && step[0] == '?';
      const bool tapped = tap(optional ? step.substr(1) : step, advance);
      if (tapsNoted()) std::fprintf(stderr, "tap %s: %s\n", step.c_str(), tapped ? "tapped" : "nothing shown");
      if (!tapped && !optional) break;
      world.settle(6, 200, answerAll);
    }
  }
  if (!f.module.empty()) CEngine::exitModule(f.module);
  if (f.leavesEntered) leaveModulesEntered(enteredBefore);
  world.settle(5, 200, answerAll);
  world.settle(5, 200, [] {});
  clearBoxes(advance);
  removeAddedSince(shownBefore);
  releaseGpuLists();
  return 0;
}

}  // namespace replyfuzz
