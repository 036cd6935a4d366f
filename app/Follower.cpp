#include "Follower.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Driver.h"
#include "FollowerRewards.h"
#include "FollowerSteps.h"
#include "ScreenDump.h"
#include "StageVeil.h"
#include "data/ButtonService.h"
#include "data/GuideService.h"
#include "fl/DisplayObject.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "gpu/DisplayObject.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "guide/GestureView.h"
#include "guide/GuideAlert.h"
#include "guide/GuideManager.h"
#include "guide/LockButtonView.h"
#include "guide/TextIntroduceView.h"
#include "home/BgButton.h"
#include "home/BgItem.h"
#include "home/CModuleMainSceneStarling.h"
#include "home/MainSceneBg.h"
#include "home/MainSceneStarling.h"
#include "home/MenuButtons.h"
#include "home/MenuContainer.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "story/ChooseHardView.h"
#include "story/WorldMapChapterFrontView.h"
#include "story/WorldMapChapterView.h"
#include "story/WorldMapView.h"
#include "tw/TweenLite.h"

namespace app {

namespace {

// The guides a player meets from the first start to level 10, as the server names them.
const std::vector<std::string>& roadGuides() {
  static const std::vector<std::string> names = {
      "guide0", "first_in", "guide_prelude_0_0", "guide_prelude_1_1", "guide_prelude_2_1", "guide_prelude_3_1",
      "guide_prelude_4_1", "guide_prelude_5_1", "guide_prelude_6_1", "guide_prelude_7_0", "battle0-1", "battle0-2",
      "guide2", "guide3", "chapt_intro_1", "battle1-1-1", "battle1-2-1", "battle1-3-1", "battle1-4-1",
      "battle1-7-1", "guide5", "guide7_a", "guide7_b", "guide7_c", "guide_home_fight_btn", "guide_home_frag_btn",
      "guide_home_shop_btn", "gudie_shop", "guide_first_in_shop", "guide_first_buy_coin_package", "guide_tower",
      "guide_home_card_btn", "gcard_deck_edit", "gcard_upgrade", "gudie_card_up_unlock", "guide_card", "guide_dig",
      "digspeak", "guide_free_fight", "guide_card_up_first_in", "guide_card_edit_unlock", "guide_first_card",
      "guide_eight_unlocked", "guide_ladder_fight"};
  return names;
}

// Home's feature buttons the road enters once each, as they open: the menu's, then the globe's, each with
// the module its press enters. The globe's story entry is the road's own way back to the story; the
// world boss's button opens at level 30, past the road.
struct HomeFeature {
  const char* name;
  const char* module;
  std::shared_ptr<BgButton> (*button)(const MainSceneStarling& home);
  // Whether the game's flags have opened it (a feature the game shows but keeps locked is not pressed).
  bool (*open)(const ButtonService& flags);
};

// Whether each guide has reached its step. A button whose press steps its own guides on (the cards', the
// shop's) waits until those are through: pressed earlier it would skip the steps the guides still show.
bool guidesThrough(std::initializer_list<std::pair<const char*, int>> steps) {
  auto* guides = GuideService::inst();
  if (!guides) return false;
  for (const auto& [name, step] : steps)
    if (!guides->isGuide(name, step)) return false;
  return true;
}

const std::vector<HomeFeature>& homeFeatures() {
  using Home = const MainSceneStarling&;
  using Flags = const ButtonService&;
  static const std::vector<HomeFeature> features = {
      {"mail", CModules::MAIL, [](Home h) -> std::shared_ptr<BgButton> { return h.menuContainer()->mailBtn(); },
       [](Flags) { return true; }},
      {"system", "CModuleMenu", [](Home h) -> std::shared_ptr<BgButton> { return h.menuContainer()->sysBtn(); },
       [](Flags) { return true; }},
      {"active tasks", CModules::ACTIVE_TASK,
       [](Home h) -> std::shared_ptr<BgButton> { return h.menuContainer()->taskBtn(); },
       [](Flags f) { return f.taskUnlock(); }},
      {"cards", "CModuleCardGroup", [](Home h) -> std::shared_ptr<BgButton> { return h.menuContainer()->cardBtn(); },
       [](Flags f) { return f.cardUnlocked() && guidesThrough({{"guide_eight_unlocked", 2}}); }},
      {"friends", CModules::FRIEND, [](Home h) { return h.bgContainer()->bgEarth()->friendBtn(); },
       [](Flags f) { return f.mailUnlocked(); }},
      {"hero", "CModuleHeroCardEdit", [](Home h) { return h.bgContainer()->bgEarth()->heroBtn(); },
       [](Flags f) { return f.roleTrainUnlocked(); }},
      {"shop", CModules::SHOP, [](Home h) { return h.bgContainer()->bgEarth()->shopBtn(); },
       [](Flags f) {
         return f.shopUnlocked() && guidesThrough({{"gudie_shop", 2}, {"guide_first_buy_coin_package", 1}});
       }},
      {"tasks", CModules::TASK, [](Home h) { return h.bgContainer()->bgEarth()->taskBtn(); },
       [](Flags f) { return f.taskUnlock(); }},
      {"battle hall", "CModuleHall", [](Home h) { return h.bgContainer()->bgEarth()->fightBtn(); },
       [](Flags f) { return f.fightBtnUnlocked() && f.freeFightUnlocked(); }},
      {"fragments", "CModuleFragment", [](Home h) { return h.bgContainer()->bgEarth()->fragmentBtn(); },
       [](Flags f) { return f.cardFragmentA(); }},
  };
  return features;
}

// A raw placeholder ("title5", "name5", "desc5": a table row that is missing) or a value that never
// arrived ("undefined", "NaN", "null").
bool rawText(const std::string& text) {
  for (const char* stem : {"title", "name", "desc"}) {
    const size_t n = std::char_traits<char>::length(stem);
    if (text.size() > n && text.compare(0, n, stem) == 0 &&
        text.find_first_not_of("0123456789", n) == std::string::npos)
      return true;
  }
  auto word = [&](const std::string& w) {
    for (size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + 1)) {
      const bool before = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
      const bool after = at + w.size() == text.size() || !std::isalnum(static_cast<unsigned char>(text[at + w.size()]));
      if (before && after) return true;
    }
    return false;
  };
  return word("undefined") || word("NaN") || text == "null";
}

fl::Rectangle stageBounds(const fl::DisplayObject& o) { return o.getBounds(fl::Stage::main().get()); }

bool overlaps(const fl::Rectangle& a, const fl::Rectangle& b) { return !a.intersection(b).isEmpty(); }

// A hand pointing at an object, not at a bare rectangle (its weak pointer was ever set, live or not).
bool pointsAtObject(const std::weak_ptr<fl::DisplayObject>& target) {
  const std::weak_ptr<fl::DisplayObject> none;
  return target.owner_before(none) || none.owner_before(target);
}

// The rectangle a hand points at, on the stage (a bare rectangle is in the hand view's own coordinates).
fl::Rectangle pointedOnStage(const GestureView& hand) {
  const fl::Rectangle& r = hand.pointed();
  const fl::Point a = hand.localToGlobal({r.x, r.y});
  const fl::Point b = hand.localToGlobal({r.right(), r.bottom()});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Where a press on a guide picture goes on: the topmost shown child that listens for presses (a clip
// pressed through a hit child: a press on its middle lands on the art and only clicks), else the
// picture itself (a tip that is its own button). Every picture listens for its own clicks (the click
// sound), so the picture's listening says nothing.
std::shared_ptr<fl::DisplayObject> pressedPart(const std::shared_ptr<fl::DisplayObject>& picture) {
  auto listens = [](const fl::DisplayObject& o) {
    return o.hasEventListener(fl::MouseEvent::CLICK) || o.hasEventListener(fl::MouseEvent::MOUSE_DOWN) ||
           o.hasEventListener(fl::MouseEvent::MOUSE_UP);
  };
  std::function<std::shared_ptr<fl::DisplayObject>(const std::shared_ptr<fl::DisplayObject>&)> find =
      [&](const std::shared_ptr<fl::DisplayObject>& o) -> std::shared_ptr<fl::DisplayObject> {
    auto box = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(o);
    if (!box || !box->mouseChildren()) return nullptr;
    const auto& kids = box->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      const auto& kid = *it;
      if (!kid || !kid->visible()) continue;
      auto pressable = std::dynamic_pointer_cast<fl::InteractiveObject>(kid);
      if (pressable && pressable->mouseEnabled() && listens(*kid) && !stageBounds(*kid).isEmpty()) return kid;
      if (auto below = find(kid)) return below;
    }
    return nullptr;
  };
  auto part = picture ? find(picture) : nullptr;
  return part ? part : picture;
}

// Whether a is drawn over b: a lies inside b (a container's own drawing is under its children), or
// the branch holding a comes after b's in their nearest common container.
bool drawnOver(const fl::DisplayObject* a, const fl::DisplayObject* b) {
  std::vector<const fl::DisplayObject*> pathA, pathB;  // from the root down to the object
  for (const fl::DisplayObject* o = a; o; o = o->parent()) pathA.insert(pathA.begin(), o);
  for (const fl::DisplayObject* o = b; o; o = o->parent()) pathB.insert(pathB.begin(), o);
  size_t k = 0;
  while (k < pathA.size() && k < pathB.size() && pathA[k] == pathB[k]) ++k;
  if (k == 0) return false;                     // on different trees
  if (k == pathB.size()) return k < pathA.size();  // b holds a
  if (k == pathA.size()) return false;             // a holds b
  const auto* common = dynamic_cast<const fl::DisplayObjectContainer*>(pathA[k - 1]);
  return common && common->getChildIndex(pathA[k]) > common->getChildIndex(pathB[k]);
}

// Whether a press at the stage point, by the runtime's touch targeting (the topmost object there that
// takes presses), goes to `shown` or under it: the object taking it is `shown`, inside it or drawn under
// it, or no display object takes it (the GPU tree's turn). False when something drawn over `shown`
// takes it (a dialogue line over a guide's pointer).
bool pressReaches(double x, double y, const fl::DisplayObject* shown) {
  const auto& stage = fl::Stage::main();
  const auto hit = stage->hitTarget(x, y);
  if (!hit || hit.get() == stage.get() || !shown) return true;
  for (const fl::DisplayObject* o = hit.get(); o; o = o->parent())
    if (o == shown) return true;
  return !drawnOver(hit.get(), shown);
}

bool pressGoesTo(const fl::DisplayObject& shown) { return app::pressGoesTo(*fl::Stage::main(), shown); }

std::vector<std::shared_ptr<fl::DisplayObject>> shownNamed(const std::string& name) {
  return app::shownNamed(*fl::Stage::main(), name);
}

fl::Rectangle grown(const fl::Rectangle& r, double by) {
  return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

std::string describe(const fl::Rectangle& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.0f,%.0f %.0fx%.0f)", r.x, r.y, r.width, r.height);
  return buf;
}

// A digest of where everything shown lies: each shown object of both trees with its place, size,
// turn and opacity, the frame of each stopped clip and the running tweens. It stays the same while
// nothing moves. A playing clip counts with its own place only: its frames (a looping sparkle, a
// hand's wave) are no motion of the screen.
size_t motionDigest() {
  size_t h = 1469598103934665603ull;
  auto mix = [&h](double v) {
    const long long q = std::llround(v * 16);
    h = (h ^ static_cast<size_t>(q)) * 1099511628211ull;
  };
  auto place = [&](const auto& o) {
    mix(static_cast<double>(reinterpret_cast<uintptr_t>(&o) & 0xffffffff));
    mix(o.x()), mix(o.y()), mix(o.scaleX()), mix(o.scaleY()), mix(o.rotation()), mix(o.alpha());
  };
  std::function<void(const fl::DisplayObject&)> flash = [&](const fl::DisplayObject& o) {
    if (!o.visible()) return;
    place(o);
    if (auto clip = dynamic_cast<const fl::MovieClip*>(&o)) {
      if (clip->isPlaying()) return;
      mix(clip->currentFrame());
    }
    if (const auto* kids = o.childList())
      for (const auto& kid : *kids)
        if (kid) flash(*kid);
  };
  flash(*fl::Stage::main());
  std::function<void(const gpu::DisplayObject&)> tree = [&](const gpu::DisplayObject& o) {
    if (!o.visible()) return;
    place(o);
    if (const auto* kids = o.childList())
      for (const auto& kid : *kids)
        if (kid) tree(*kid);
  };
  if (const auto& starling = CEngine::sharedEngine()->starling()) tree(*starling->stage());
  mix(static_cast<double>(tw::TweenLite::activeCount()));
  return h;
}

class Follower {
 public:
  explicit Follower(std::function<void(int)> end) : _end(std::move(end)) {
    auto& settings = rt::Settings::o();
    _name = settings.get("follow.name", "墨白");
    _until = settings.get("follow.until", "level:10");
    _shots = settings.get("follow.shots", "");
    // follow.stallMs is wall-clock time: at a faster clock (run.clockRate) the loop's own span for it
    // grows, so a faster run waits as long as a person would before it calls a stall.
    _stallWallMs = std::atof(settings.get("follow.stallMs", "20000").c_str());
    if (_stallWallMs <= 0) _stallWallMs = 20000;
    _stallMs = rt::Loop::main().fromWall(_stallWallMs);
    if (!_shots.empty()) std::filesystem::create_directories(_shots);
    // Every warning or error logged while a reply is handled names the reply: a failed answer.
    CToolLog::setSink([this](const std::string& line) {
      std::fputs(line.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
      if (line.rfind("follow: ", 0) != std::string::npos) return;
      if ((line.find("[WARN]") != std::string::npos || line.find("[ERROR]") != std::string::npos) &&
          line.find("(reply of ") != std::string::npos)
        _refused.push_back(line);
      _answered += line.find("route: ") != std::string::npos;
    });
    _lastProgress = rt::Loop::main().getTimer();
    // A new level's unlocks (home's buttons and their guides) are known once its box is closed.
    _levelUp = gpu::EventListener([this](gpu::Event&) { _unlockedLevel = level(); });
    CEventBus::sharedBus()->addEventListener(CEventConsts::KEvent_LevelUp, _levelUp);
  }

  void frame() {
    if (_done) return;
    // The screen is still when nothing shown has moved for a few frames (counted every frame, so a
    // faster clock changes nothing: a frame is a frame).
    const size_t motion = motionDigest();
    _stillFrames = motion == _motion ? _stillFrames + 1 : 0;
    _motion = motion;
    if (tapInProgress()) return;
    // A gesture under way (a drag of the map): one finger event a frame, as a finger moves.
    if (!_gesture.empty()) {
      perform(_gesture.front(), nullptr);
      _gesture.erase(_gesture.begin());
      _actedFrame = _frames;
      _waitingForRest = true;
      return;
    }
    const bool still = _stillFrames >= kStillFrames && _frames - _actedFrame >= kStillFrames;
    _still = still;
    // Every fourth frame, or at once when the screen has come to rest after a step.
    if (++_frames % 4 && !(still && _waitingForRest)) return;
    const double now = rt::Loop::main().getTimer();
    noteProgress(now);
    check();
    if (_done) return;
    if (reached()) {
      finish(0, "reached " + _until);
      return;
    }
    if (now - _lastProgress > _stallMs) {
      stall("no progress for " + std::to_string(int(_stallWallMs / 1000)) + " s (" + _where + ")");
      finish(1, "stopped");
      return;
    }
    // The next step comes once the screen is still after the last one, and at the latest after 400 ms
    // (a screen that never rests: a looping tween).
    if (now < _nextActionAt && !(still && _waitingForRest)) return;
    if (act()) {
      // A step whose effect is read before the next one (the soldiers' count) needs no pause.
      _nextActionAt = _quickNext ? now : now + 400;
      _waitingForRest = !_quickNext;
      _quickNext = false;
      _actedFrame = _frames;
      return;
    }
    _waitingForRest = false;
    // Behind a bare lock a tap to go on reaches nothing: the follower waits for the guide's next step.
    if (bareLock()) {
      const std::string why = "waiting: the guide's lock leaves only " +
                              describe(GameSlot::current().find<GuideManager>()->lockButtonView()->targetRect()) +
                              " open and nothing points there (" + _where + ")";
      if (why != _waitNoted) CToolLog::o()->info("follow: " + (_waitNoted = why));
      return;
    }
    _waitNoted.clear();
    // Nothing asked: a scene that waits for a tap anywhere (a title card, a comic's page, a closing
    // line), or a page that waits to be left. Once the screen is still and has shown nothing new for a
    // moment; on a screen that never rests, after 3 s of nothing. After a step that changed nothing the
    // next waits the 3 s.
    const bool settled = still && now - _lastProgress >= kSettleMs && _lastProgress > _lastIdleTap;
    if (settled || (now - _lastProgress > kIdleTapMs && now - _lastIdleTap > kIdleTapMs)) {
      _lastIdleTap = now;
      _actedFrame = _frames;
      idleStep(settled);
    }
  }

  void finish(int code, const std::string& why) {
    if (_done) return;
    _done = true;
    if (!_heldShot.empty()) shoot(_heldShot);
    for (const auto& finding : _rewards.finish(CEngine::getData("CDataUserInfo"))) stall(finding);
    CToolLog::o()->info("follow: " + why);
    int done = 0;
    if (auto guides = GameSlot::current().find<GuideService>())
      for (const auto& g : roadGuides()) done += guides->isGuide(g, 1);
    std::string entered;
    for (const auto& name : _homeEnteredOrder) entered += (entered.empty() ? "" : ", ") + name;
    CToolLog::o()->info("follow: home features entered: " + (entered.empty() ? std::string("none") : entered));
    CToolLog::o()->info("follow: level " + std::to_string(level()) + " reached, " + std::to_string(done) + " of " +
                        std::to_string(roadGuides().size()) + " guides completed, " + std::to_string(_stalls) +
                        " stalls");
    _end(code);
  }

 private:
  static double experience() {
    rt::Value info = CEngine::getData("CDataUserInfo");
    return info.isObject() ? info["exp"].toNumber() : 0;
  }

  static int level() {
    rt::Value info = CEngine::getData("CDataUserInfo");
    return info.isObject() ? info["level"].toInt() : 0;
  }

  bool levelReached() const {
    return _until.rfind("level:", 0) == 0 && level() >= std::atoi(_until.c_str() + 6) && level() > 0;
  }

  bool reached() {
    if (_until.rfind("level:", 0) == 0)
      return levelReached() && _unlockedLevel >= level() && !homeGuidePending() && !homeFeatureTripDue() &&
             !_homeVisit;
    return present(_until);
  }

  void stall(const std::string& what) {
    ++_stalls;
    CToolLog::o()->error("follow: stall: " + what);
    // What the screen showed at the stall, beside the modules' screenshots.
    if (!_shots.empty()) {
      const std::string file = _shots + "/" + std::to_string(++_shotCount) + "-stall.png";
      if (writeScreenshot(file) && rt::Settings::o().get("run.screenDump", "false") == "true") writeScreenDump(file);
    }
  }

  // A stall said once per distinct finding (a fault stays on screen for many frames).
  void fault(const std::string& what) {
    if (_faults.insert(what).second) stall(what);
  }

  // The modules entered, the shown texts, the requests answered: any change is progress.
  void noteProgress(double now) {
    if (!_heldShot.empty() && ((!homeSettling() && !veiled()) || now - _heldShotAt > rt::Loop::main().fromWall(5000)))
      shoot(_heldShot);
    std::string sig;
    CEngine* engine = CEngine::sharedEngine();
    std::string modules;
    if (auto m = engine->moduleManager())
      for (const auto& name : m->registeredNames())
        if (auto module = m->getModule(name); module && module->isEnter()) modules += name + ",";
    if (auto states = engine->stateManager())
      for (const auto& name : states->registeredNames())
        if (auto state = states->getState(name); state && state->isEnter()) modules += name + ",";
    sig += modules + "|";
    eachShownText([&](const std::string& name, const std::string& text) { sig += name + "=" + text + ";"; });
    sig += "|" + std::to_string(_answered);
    if (auto g = GameSlot::current().find<GuideManager>()) {
      const auto& lock = *g->lockButtonView();
      sig += "|" + describe(lock.targetRect()) + (lock.bg()->graphics().empty() ? "-" : "+");
    }
    if (sig != _signature) {
      _signature = sig;
      _lastProgress = now;
      _pictureTaps.clear();
    }
    if (!_stageTapped.empty() && ("," + modules).find(",CModuleBattle,") != std::string::npos)
      _foughtSinceTap = true;
    if (modules != _modules) {
      CToolLog::o()->info("follow: modules " + modules);
      if (!_shots.empty()) {
        // A screenshot named after each module or state newly entered.
        std::string entered;
        for (size_t from = 0, comma; (comma = modules.find(',', from)) != std::string::npos; from = comma + 1) {
          const std::string name = modules.substr(from, comma - from);
          if (("," + _modules).find("," + name + ",") == std::string::npos) entered += (entered.empty() ? "" : "+") + name;
        }
        if (!entered.empty()) {
          if (!_heldShot.empty()) shoot(_heldShot);
          // Over home while its buttons do not take presses yet (its menu flying in), the shot waits for
          // home to take presses; under a white fade in, for the fade to pass (5 s at most).
          if (homeSettling() || veiled()) {
            _heldShot = entered;
            _heldShotAt = now;
          } else {
            shoot(entered);
          }
        }
      }
      // A home feature's module entered from home (its button pressed, by the road or a guide), not one a
      // guide opens over the maps (home stays entered under them).
      const bool fromHome = _homePressed && ("," + _modules).find(",CModuleWorldMap") == std::string::npos;
      for (const auto& feature : homeFeatures()) {
        const std::string module = std::string(feature.module) + ",";
        if (!fromHome || ("," + modules).find("," + module) == std::string::npos ||
            ("," + _modules).find("," + module) != std::string::npos)
          continue;
        if (_featurePressed == feature.name) _featurePressed.clear();
        if (_homeEntered.insert(feature.name).second) {
          _homeEnteredOrder.push_back(feature.name);
          CToolLog::o()->info(std::string("follow: entered the home feature ") + feature.name + " (" + feature.module + ")");
        }
      }
      // A module entered over the chapter map that is none of the battle's, the story's or a wait
      // overlay is a feature screen (the dig, a lobby, the tower), left by its close when nothing guides.
      if (("," + _modules).find(",CModuleWorldMapChapter,") != std::string::npos || _homePressed)
        for (size_t from = 0, comma; (comma = modules.find(',', from)) != std::string::npos; from = comma + 1) {
          const std::string name = modules.substr(from, comma - from);
          if (("," + _modules).find("," + name + ",") != std::string::npos) continue;
          bool road = false;
          for (const char* stem : {"CModuleBattle", "CModuleWorldMap", "CModuleDifficultChoose", "CModuleDRAMA",
                                   "CModuleNetworkLoading", "CModuleBlankLoading", "CModuleCardShow", "CState"})
            road = road || name.rfind(stem, 0) == 0;
          if (!road) _features.insert(name);
        }
      _modules = modules;
      _where = modules;
      _goOnTapsHere = 0;
    }
  }

  void check() {
    // Raw placeholders and undefined values in shown texts.
    eachShownText([&](const std::string& name, const std::string& text) {
      if (rawText(text)) fault("raw text shown in " + name + ": \"" + text + "\"");
    });
    for (const auto& line : _refused) fault("a request failed: " + line);
    _refused.clear();
    auto& loop = rt::Loop::main();
    for (const auto& finding : _rewards.look(shownRewards(fl::Stage::main()), CEngine::getData("CDataUserInfo"),
                                             loop.toWall(loop.getTimer())))
      stall(finding);
    _rewards.askWorld(CEngine::getData("CDataUserInfo"), loop.toWall(loop.getTimer()));
    for (const auto& line : _rewards.takeCredited()) CToolLog::o()->info("follow: " + line);
    auto g = GameSlot::current().find<GuideManager>();
    if (!g) return;
    const auto& lock = *g->lockButtonView();
    const bool locked = !lock.bg()->graphics().empty();
    const fl::Rectangle stage{0, 0, LockButtonView::STAGE_W, LockButtonView::STAGE_H};
    if (locked) {
      const fl::Rectangle r = lock.targetRect();
      if (r.isEmpty() || !overlaps(r, stage) || (r.x == 0 && r.y == 0 && r.width < stage.width))
        fault("the lock's opening " + describe(r) + " is not on a target (" + _where + ")");
    }
    // Two bubbles over each other.
    const auto& own = *lock.guideAlert();
    const auto& bubble = *g->guideAlert();
    if (shownOnStage(&own) && shownOnStage(&bubble) && own.ui() && bubble.ui() &&
        overlaps(stageBounds(*own.ui()), stageBounds(*bubble.ui())))
      fault("two tips over each other: \"" + (own.contentTxt() ? own.contentTxt()->text() : "") + "\" and \"" +
            (bubble.contentTxt() ? bubble.contentTxt()->text() : "") + "\"");
    // The hand points at its target: live, shown, and where the hand is.
    const auto& hand = *g->gestureView();
    if (shownOnStage(&hand) && !pointsAtObject(hand.target())) {
      if (!overlaps(pointedOnStage(hand), stage))
        fault("the hand points at " + describe(pointedOnStage(hand)) + ", off the stage (" + _where + ")");
    } else if (shownOnStage(&hand)) {
      auto target = hand.target().lock();
      if (!target) {
        fault("the hand points at a target that is gone (" + _where + ")");
      } else if (!shownOnStage(target.get())) {
        fault("the hand points at a hidden " + target->name() + " (" + _where + ")");
      } else if (hand.gesture() && !overlaps(grown(stageBounds(*target), 120), stageBounds(*hand.gesture()))) {
        fault("the hand at " + describe(stageBounds(*hand.gesture())) + " is not at its target " + target->name() +
              " " + describe(stageBounds(*target)));
      }
    }
  }

  // A tap at a stage point: made in the run, or with follow.input=x11 a real click of the X server on
  // the window (xdotool), which reaches the game as the mouse's press and release.
  void tapAt(double x, double y, const std::string& why) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "tap:%.0f,%.0f", x, y);
    CToolLog::o()->info(std::string("follow: ") + why + " " + buf);
    const std::string window = rt::Settings::o().get("run.x11Window", "");
    if (rt::Settings::o().get("follow.input", "") == "x11" && !window.empty()) {
      char command[160];
      std::snprintf(command, sizeof command, "xdotool mousemove --window %s %.0f %.0f click 1 >/dev/null 2>&1",
                    window.c_str(), x, y);
      if (std::system(command) != 0) CToolLog::o()->warn("follow: xdotool failed: " + std::string(command));
      return;
    }
    perform(buf, nullptr);
  }
  bool tapNamed(const std::string& name, const std::string& why) {
    auto r = shownBounds(name);
    if (!r) return false;
    tapAt(r->x + r->width / 2, r->y + r->height / 2, why + " " + name);
    return true;
  }

  // One step of the road: a guide first, else the screen's own step. False when nothing was done.
  bool act() {
    if (auto g = GameSlot::current().find<GuideManager>()) {
      const auto& lock = *g->lockButtonView();
      if (!lock.bg()->graphics().empty() || showsTheWay(*g) || shownOnStage(g->textIntroduceView().get()))
        _guideSeenAt = rt::Loop::main().getTimer();
      if (!lock.bg()->graphics().empty()) {
        const fl::Rectangle r = lock.targetRect();
        // The opening is tapped while the guide shows the way to it. A bare opening (the guided battles
        // keep one open between their steps) points at nothing: it is not tapped.
        if (showsTheWay(*g)) {
          tapAt(r.x + r.width / 2, r.y + r.height / 2, "the lock's opening");
          return true;
        }
      }
      const auto& bubble = *g->guideAlert();
      if (shownOnStage(&bubble)) {
        tapAt(480, 320, "the tip");
        return true;
      }
      const auto& intro = *g->textIntroduceView();
      if (shownOnStage(&intro)) {
        tapAt(480, 500, "the introduction");
        return true;
      }
      // A guide picture on the stage (a tip that is its own button, or one pressed through the child
      // that listens for presses: a press there goes on). One that
      // does not go on after two taps only shows the way: the screen's own step follows. A picture that
      // takes no presses (a pointing frame: a press goes through to whatever lies under it) is not
      // tapped: the screen's own step takes what it points at.
      for (const auto& [name, picture] : g->madeGuideAssets())
        if (auto pressable = std::dynamic_pointer_cast<fl::InteractiveObject>(picture);
            pressable && pressable->mouseEnabled() && shownOnStage(picture.get()) && _pictureTaps[name] < 2) {
          ++_pictureTaps[name];
          const auto part = pressedPart(picture);
          const fl::Rectangle r = stageBounds(*part);
          if (r.isEmpty() || !pressReaches(r.x + r.width / 2, r.y + r.height / 2, part.get())) continue;
          tapAt(r.x + r.width / 2, r.y + r.height / 2,
                "the guide picture " + name + (part == picture ? "" : "'s pressed child " + part->name()));
          return true;
        }
      // A hand is tapped only where the press goes under it (to what it points at): a screen drawn
      // over the hand (a dialogue line) takes its own step first.
      for (int which : {1, 2}) {
        const auto& hand = which == 1 ? *g->gestureView() : *g->gestureView2();
        if (!shownOnStage(&hand)) continue;
        if (which == 1 && pointsAtObject(hand.target())) {
          if (auto target = hand.target().lock(); target && shownOnStage(target.get())) {
            const fl::Rectangle r = stageBounds(*target);
            if (!pressReaches(r.x + r.width / 2, r.y + r.height / 2, &hand)) continue;
            tapAt(r.x + r.width / 2, r.y + r.height / 2, "the hand's target");
            return true;
          }
        } else if (which == 1 && !hand.pointed().isEmpty()) {
          // A hand on a bare rectangle: the press goes to whatever the stage shows there.
          const fl::Rectangle r = pointedOnStage(hand);
          if (!pressReaches(r.x + r.width / 2, r.y + r.height / 2, &hand)) continue;
          tapAt(r.x + r.width / 2, r.y + r.height / 2, "the hand's rectangle");
          return true;
        }
        if (!hand.circle()->graphics().empty()) {
          const fl::Rectangle r = stageBounds(*hand.circle());
          if (!pressReaches(r.x + r.width / 2, r.y + r.height / 2, &hand)) continue;
          tapAt(r.x + r.width / 2, r.y + r.height / 2, "the hand's ring");
          return true;
        }
      }
    }
    return road();
  }

  // A screenshot named after the modules or states entered (and the record of its frame).
  void shoot(std::string entered) {
    _heldShot.clear();
    const std::string file = _shots + "/" + std::to_string(++_shotCount) + "-" + entered + ".png";
    if (writeScreenshot(file) && rt::Settings::o().get("run.screenDump", "false") == "true") writeScreenDump(file);
  }

  // A white fade over (nearly) the whole GPU stage, not yet faded out: a movie's or the table's
  // transition in, which a shot taken now would show as a white page or a washed-out scene.
  static bool veiled() {
    const auto& starling = CEngine::sharedEngine()->starling();
    if (!starling || !starling->stage()) return false;
    const gpu::DisplayObject* stage = starling->stage().get();
    const fl::Rectangle whole{0, 0, double(starling->stage()->stageWidth()),
                              double(starling->stage()->stageHeight())};
    std::function<bool(const gpu::DisplayObject&, double)> walk = [&](const gpu::DisplayObject& o, double alpha) {
      alpha *= o.alpha();
      if (!o.visible() || alpha <= 0) return false;
      if (auto quad = dynamic_cast<const gpu::Quad*>(&o);
          quad && quad->color() == 0xFFFFFF && stageVeil(o, o.getBounds(stage), whole))
        return true;
      if (auto box = dynamic_cast<const gpu::DisplayObjectContainer*>(&o))
        for (const auto& kid : box->children())
          if (kid && walk(*kid, alpha)) return true;
      return false;
    };
    return walk(*stage, 1);
  }

  // Home's view, while home is entered.
  static std::shared_ptr<MainSceneStarling> homeView() {
    auto modules = CEngine::sharedEngine()->moduleManager();
    auto home = modules ? std::dynamic_pointer_cast<CModuleMainSceneStarling>(
                              modules->getModule(CModuleMainSceneStarling::NAME))
                        : nullptr;
    return home && home->isEnter() ? home->starlingView() : nullptr;
  }
  // Home shown while its buttons do not take presses yet (the menu flying in, the globe turning, a
  // waiting overlay over it).
  static bool homeSettling() {
    auto view = homeView();
    return view && view->visible() && view->stage() && !view->takesPresses();
  }

  // Whether the guide shows the way: the lock's own hand or tip, a press awaited in its opening, a hand,
  // the speech bubble or a guide picture (a tip beside what it names) on the stage.
  static bool showsTheWay(const GuideManager& g) {
    const auto& lock = *g.lockButtonView();
    if (shownOnStage(lock.gesture().get()) || shownOnStage(lock.guideAlert().get()) || lock.armed() ||
        shownOnStage(g.gestureView().get()) || shownOnStage(g.gestureView2().get()) ||
        shownOnStage(g.guideAlert().get()))
      return true;
    for (const auto& [name, picture] : g.madeGuideAssets())
      if (shownOnStage(picture.get())) return true;
    return false;
  }
  // A guide lock up while nothing of the guide shows the way (its opening points at nothing).
  static bool bareLock() {
    auto g = GameSlot::current().find<GuideManager>();
    return g && !g->lockButtonView()->bg()->graphics().empty() && !showsTheWay(*g);
  }

  // The step taken when nothing asks for one: a tap to go on; when the last such tap changed nothing
  // on a result page whose go-on button would start again (the shop's package result: its 继续 opens
  // another package), the page's own way out, its close button, where a press on it reaches it. Other
  // screens (the chapter map, the world map) are never closed this way.
  void idleStep(bool settled) {
    const bool triedGoingOn = _goOnTapped && _lastProgress <= _goOnTapAt;
    if (triedGoingOn && shownBounds("continueBtn"))
      if (auto r = shownBounds("closeBtn")) {
        const double x = r->x + r->width / 2, y = r->y + r->height / 2;
        // The press goes to the button (or to the GPU tree, where no display object takes it).
        const auto& stage = fl::Stage::main();
        const auto hit = stage->hitTarget(x, y);
        bool reaches = !hit || hit.get() == stage.get();
        for (const fl::DisplayObject* o = hit.get(); o && !reaches; o = o->parent()) reaches = o->name() == "closeBtn";
        if (reaches) {
          _goOnTapped = false;
          tapAt(x, y, "a go-on tap changed nothing: the page's close");
          return;
        }
      }
    // A feature screen entered once is left by its close once a go-on tap changed nothing there, or
    // after two that went on nowhere (no screen entered or left: a press that only repeats a request).
    if (triedGoingOn || _goOnTapsHere >= 2)
      if (auto close = featureClose()) {
        _goOnTapped = false;
        _goOnTapsHere = 0;
        const fl::Rectangle r = stageBounds(*close);
        tapAt(r.x + r.width / 2, r.y + r.height / 2, "a go-on tap changed nothing: the feature's close");
        return;
      }
    _goOnTapped = true;
    ++_goOnTapsHere;
    _goOnTapAt = rt::Loop::main().getTimer();
    tapAt(480, 600, settled ? "nothing asked, the screen still: a tap to go on"
                            : "nothing asked for " + std::to_string(int(kIdleTapMs / 1000)) + " s: a tap to go on");
  }

  // A speaker's line that goes on by a press on itself (the dig's diggers introducing themselves): the
  // panel holding a shown "introText" that listens for its own clicks, where a press reaches it.
  static std::shared_ptr<fl::DisplayObject> speakersLine() {
    for (const auto& text : shownNamed("introText")) {
      fl::DisplayObject* panel = text->parent();
      if (panel && panel->hasEventListener(fl::MouseEvent::CLICK) && pressGoesTo(*panel)) return panel->self();
    }
    return nullptr;
  }

  // Whether o belongs to the story's own screens (the maps, the difficulty chooser): the road's steps
  // there are the story's, never their close.
  static bool onAMap(const fl::DisplayObject& o) {
    for (const fl::DisplayObject* at = &o; at; at = at->parent())
      if (dynamic_cast<const WorldMapChapterFrontView*>(at) || dynamic_cast<const WorldMapChapterView*>(at) ||
          dynamic_cast<const WorldMapView*>(at) || dynamic_cast<const ChooseHardView*>(at))
        return true;
    return false;
  }

  // The close of a feature screen entered from the chapter map (the dig, a lobby): the topmost shown
  // close button a press reaches. None while only the maps are up: they are never closed this way.
  std::shared_ptr<fl::DisplayObject> featureClose() const {
    bool open = false;
    for (const auto& name : _features) open = open || present(name);
    if (!open || present("CModuleBattle")) return nullptr;
    std::shared_ptr<fl::DisplayObject> top;
    for (const char* name : {"closeButton", "closeBtn", "close_btn"})
      for (const auto& button : shownNamed(name))
        if (!onAMap(*button) && pressGoesTo(*button) && (!top || drawnOver(button.get(), top.get()))) top = button;
    return top;
  }

  bool dialogueShown() const {
    for (const char* dialogue : {"DramaDialogView1", "DramaDialogView2", "DramaDialogView3", "DramaDialogView4",
                                 "DramaDialogView5", "DramaDialogView6"})
      if (shownBounds(dialogue)) return true;
    return false;
  }

  bool road() {
    if (tapNamed("loginInByMobileButton", "log in")) return true;
    // The role: first its gender (the name step's close goes back to it), then the name the server
    // offers rubbed out and the chosen one typed, and start.
    if (shownBounds("nameTxt") && shownBounds("startBtn")) {
      if (_nameStep == 0 && shownBounds("closeBtn")) {
        _nameStep = 1;
        return tapNamed("closeBtn", "the role's gender step");
      }
      if (_nameStep < 2) return false;
      if (!present("text@nameTxt")) return false;  // the offered name has not arrived
      if (_nameStep == 2) {
        ++_nameStep;
        return tapNamed("nameTxt", "the name field");
      }
      if (_nameStep == 3) {
        ++_nameStep;
        for (int i = 0; i < 16; ++i) typeText("\b");  // one key press each, as a keyboard types them
        typeText(_name);
        CToolLog::o()->info("follow: typed the name " + _name);
        return true;
      }
      // The keys may still be on their way (a window's input comes through the display server).
      if (!present("text@nameTxt=" + _name)) return false;
      return tapNamed("startBtn", "the role");
    }
    if (shownBounds("girlBtn") && shownBounds("okBtn") && _nameStep < 2) {
      _nameStep = 2;
      return tapNamed("girlBtn", "the gender");
    }
    if (tapNamed("okBtn", "confirm")) return true;
    if (dialogueShown()) {
      tapAt(480, 600, "the line");
      return true;
    }
    if (auto line = speakersLine()) {
      const fl::Rectangle r = stageBounds(*line);
      tapAt(r.x + r.width / 2, r.y + r.height / 2, "the speaker's line");
      return true;
    }
    if (shownBounds("sendWXBtn") && tapNamed("closeBtn", "the share")) return true;
    if (tapNamed("backToHallBtn", "go on")) {
      _round = 0;  // the battle is over
      return true;
    }
    for (const char* next : {"confirmBtn", "fightBtn"})
      if (tapNamed(next, "go on")) return true;
    // A battle's choosing period with nothing guiding: a card of the player's row (the lowest row of
    // cards, read from their strength labels), all the soldiers, the fight.
    // The count shown beside the buttons ("chosen/available") says when all are in; the next tap
    // waits for the count to change (a guided round may refuse the button: ten taps at most).
    if (shownBounds("startFightButton") && shownBounds("plusButton")) {
      std::string count;
      eachShownText([&](const std::string& name, const std::string& text) {
        if (name == "chooseNumLabel") count = text;
      });
      int chosen = -1, available = -1;
      const bool read = std::sscanf(count.c_str(), "%d/%d", &chosen, &available) == 2;
      if (_plusTaps < 10 && !(read && chosen >= available)) {
        const double now = rt::Loop::main().getTimer();
        if (_plusTaps > 0 && count == _countAtTap && now - _plusTapAt < 400) {  // not yet counted
          _quickNext = true;
          return true;
        }
        ++_plusTaps;
        _countAtTap = count;
        _plusTapAt = now;
        _quickNext = true;
        return tapNamed("plusButton", "a soldier more");
      }
      _plusTaps = 0;
      _cardTaken = false;
      return tapNamed("startFightButton", "the fight");
    }
    // A card's detail over the battle (a tap on a card that cannot be chosen now, a played one, opens
    // it; a tap anywhere closes it): closed first, or the next card's tap would only close it and a
    // row whose one playable card always got that tap would be tried for ever.
    if (present("CModuleBattle") && present("CModuleCardShow")) {
      _cardTaken = false;
      tapAt(480, 600, "the card's detail (a tap closes it)");
      return true;
    }
    if (!_cardTaken) {
      bool choosing = false;
      eachShownText([&](const std::string& name, const std::string& text) {
        choosing = choosing || (name == "timerTipLabel" && text.find("我方出牌") != std::string::npos);
      });
      if (choosing) {
        std::vector<fl::Rectangle> labels = allShownBounds("powerLabel");
        if (!labels.empty()) {
          double lowest = 0;
          for (const auto& r : labels) lowest = std::max(lowest, r.y);
          std::vector<fl::Rectangle> row;
          for (const auto& r : labels)
            if (r.y >= lowest - 20) row.push_back(r);
          std::sort(row.begin(), row.end(), [](const fl::Rectangle& a, const fl::Rectangle& b) { return a.x < b.x; });
          // A card's tap point: up and left of its strength label.
          auto tapX = [](const fl::Rectangle& r) { return r.x - 60; };
          // The card a guide picture points at (a pointing frame lies over its card's width, just above
          // it), unless this period already tried it; else the next card of the row, left to right (a
          // played card stays played), skipping those a guide refused in this period.
          int pick = -1;
          if (auto g = GameSlot::current().find<GuideManager>())
            for (const auto& [name, picture] : g->madeGuideAssets()) {
              if (!picture || !shownOnStage(picture.get())) continue;
              const fl::Rectangle p = stageBounds(*picture);
              const double middle = p.x + p.width / 2;
              for (int i = 0; i < int(row.size()); ++i) {
                const double x = tapX(row[size_t(i)]);
                if (x < p.x || x > p.x + p.width || _triedCards.count(i)) continue;
                if (pick < 0 || std::fabs(x - middle) < std::fabs(tapX(row[size_t(pick)]) - middle)) pick = i;
              }
            }
          const bool pointed = pick >= 0;
          for (int k = 0; pick < 0 && k < int(row.size()); ++k) {
            const int i = (_round + k) % int(row.size());
            if (!_triedCards.count(i)) {
              pick = i;
              _round = i + 1;
            }
          }
          if (pick < 0) {  // every card refused once: round the row again
            _triedCards.clear();
            pick = _round++ % int(row.size());
          }
          _triedCards.insert(pick);
          _cardTaken = true;
          _cardTakenAt = rt::Loop::main().getTimer();
          const fl::Rectangle& r = row[size_t(pick)];
          tapAt(tapX(r), r.y - 80, pointed ? "the card the guide points at" : "a card of the player's row");
          return true;
        }
      }
    } else if (!shownBounds("timerTipLabel")) {
      _cardTaken = false;
      _triedCards.clear();
    } else if (!shownBounds("plusButton") && !dialogueShown() && rt::Loop::main().getTimer() - _cardTakenAt > 2000) {
      // The card was refused (its panel did not open): another one.
      _cardTaken = false;
    }
    if (leaveGuidedScreen()) return true;
    if (homeStep()) return true;
    return storyStep();
  }

  // A screen a guide led into and nothing guides on in it. While a battle's or the free hall's screen
  // loads over the chapter map (a stage's fight, the free-battle guide's clip) nothing is tapped: the
  // map's nodes lie under it. The deck overview that the eight-card guide opens from the chapter map
  // (the guide's last step) is left at once by the feature close (featureClose) once it rests; until
  // its close shows (its cards are still asked for) nothing is tapped. Earlier on the road the
  // overview's own tutorials lead out of it.
  bool leaveGuidedScreen() {
    if (present("CModuleBattleLoading") || present("CModuleBlankLoading")) return true;
    if (!present("CModuleCardGroup")) return false;
    auto guides = GameSlot::current().find<GuideService>();
    if (!guides || !guides->isGuide("guide_eight_unlocked", 2)) return false;
    if (shownNamed("close_btn").empty()) return true;
    if (!_still) return false;
    const auto close = featureClose();
    if (!close) return false;
    const fl::Rectangle r = stageBounds(*close);
    tapAt(r.x + r.width / 2, r.y + r.height / 2, "the deck overview a guide opened, its close " + close->name());
    return true;
  }


  // A guide of home's globe buttons that waits: the level or the step that opens its button reached,
  // the guide not done (the fight button's once free battles are open, the fragment button's once the
  // A fragments are).
  static bool homeGuidePending() {
    auto guides = GameSlot::current().find<GuideService>();
    auto* flags = ButtonService::inst();
    if (!guides || !flags) return false;
    return (flags->freeFightUnlocked() && !guides->isGuide("guide_home_fight_btn", 1)) ||
           (flags->cardFragmentA() && !guides->isGuide("guide_home_frag_btn", 1));
  }

  // Home's globe, when home is up.
  static std::shared_ptr<BgEarth> homeGlobe() {
    auto view = homeView();
    return view && view->bgContainer() ? view->bgContainer()->bgEarth() : nullptr;
  }

  // A press at the middle of a globe button, once the globe rests (a press while it turns misses it).
  bool pressGlobeButton(const std::shared_ptr<BgButton>& button, const std::string& why) {
    auto skin = button ? button->getSkin() : nullptr;
    if (!skin || !skin->visible() || !skin->stage()) return false;
    // Home's buttons take presses once its menu has flown in and its globe rests.
    if (homeSettling()) return false;
    const fl::Rectangle r = skin->getBounds(skin->stage());
    if (r.isEmpty()) return false;
    // Nothing of the display list over it takes the press (the GPU tree's turn).
    const double x = r.x + r.width / 2, y = r.y + r.height / 2;
    const auto hit = fl::Stage::main()->hitTarget(x, y);
    if (hit && hit.get() != fl::Stage::main().get()) return false;
    _homePressed = true;
    tapAt(x, y, why);
    return true;
  }

  // The way to a home guide from the story: the chapter map left by its close, the world map by its
  // own, and at home, once everything rests, the button the waiting guide marks pressed (the fight
  // button into the battle hall; the fragment button, then the chooser's fragments into the fragment
  // screen); the feature entered is left by its close, and with no guide waiting the globe's story
  // entry leads back to the newest chapter's map.
  bool homeStep() {
    if (!_still) return false;
    // The chooser the fragment button opens (a box of where to go, over home): its fragments once, then
    // its close, whether or not the road came home for it (a player who starts at home). It comes before
    // a feature's close: its own close is one of those, and a press on it would leave the fragment screen
    // never entered.
    if (auto button = chooserStep(*fl::Stage::main(), "fragmentBtn", _chooserTapped)) {
      const bool fragments = !_chooserTapped;
      _chooserTapped = true;
      const fl::Rectangle r = stageBounds(*button);
      tapAt(r.x + r.width / 2, r.y + r.height / 2,
            fragments ? "the fragment chooser's fragments fragmentBtn" : "the fragment chooser's close");
      return true;
    }
    auto view = homeView();
    const bool homeUp = view && view->visible() && view->takesPresses() && !present("CModuleWorldMap") &&
                        !present("CModuleWorldMapChapter");
    if (!_homeVisit && !_backToStory && !homeGuidePending() && !homeFeatureTripDue() && !homeUp) return false;
    if (present("CModuleBattle") || present("CModuleNetworkLoading") || present("CModuleBlankLoading") ||
        present("CModuleDifficultChoose"))
      return false;
    auto mapClose = [&](auto isView) -> std::shared_ptr<fl::DisplayObject> {
      for (const auto& button : shownNamed("closeBtn")) {
        bool inView = false;
        for (const fl::DisplayObject* at = button.get(); at && !inView; at = at->parent()) inView = isView(at);
        if (inView && pressGoesTo(*button)) return button;
      }
      return nullptr;
    };
    if (auto close = featureClose(); close && _homeVisit) {
      const fl::Rectangle r = stageBounds(*close);
      tapAt(r.x + r.width / 2, r.y + r.height / 2, "the feature a home guide led into, its close " + close->name());
      return true;
    }
    if (present("CModuleWorldMapChapter")) {
      if (!homeGuidePending() && !homeFeatureTripDue()) {
        _homeVisit = _backToStory = _homePressed = false;
        return false;
      }
      auto close = mapClose([](const fl::DisplayObject* o) { return dynamic_cast<const WorldMapChapterFrontView*>(o); });
      if (!close) return false;
      _homeVisit = true;
      const fl::Rectangle r = stageBounds(*close);
      tapAt(r.x + r.width / 2, r.y + r.height / 2,
            homeGuidePending() ? "a home guide waits: the chapter map's close"
                               : "a home feature has opened: the chapter map's close");
      return true;
    }
    if (present("CModuleWorldMap")) {
      if (homeGuidePending() || homeFeatureTripDue()) {
        auto close = mapClose([](const fl::DisplayObject* o) { return dynamic_cast<const WorldMapView*>(o); });
        if (!close) return false;
        const fl::Rectangle r = stageBounds(*close);
        tapAt(r.x + r.width / 2, r.y + r.height / 2,
              homeGuidePending() ? "a home guide waits: the world map's close"
                                 : "a home feature has opened: the world map's close");
        return true;
      }
      // Back to the story: the newest chapter's marker whose press reaches it.
      for (int chapter = 12; chapter >= 1; --chapter)
        for (const auto& marker : shownNamed("stageMC" + std::to_string(chapter)))
          if (pressGoesTo(*marker)) {
            const fl::Rectangle r = stageBounds(*marker);
            tapAt(r.x + r.width / 2, r.y + r.height / 2, "back to the story: chapter " + std::to_string(chapter));
            return true;
          }
      return false;
    }
    auto globe = homeGlobe();
    if (!globe) return false;
    auto guides = GameSlot::current().find<GuideService>();
    auto* flags = ButtonService::inst();
    if (flags->freeFightUnlocked() && !guides->isGuide("guide_home_fight_btn", 1))
      return pressGlobeButton(globe->fightBtn(), "home's guide: the fight button");
    if (flags->cardFragmentA() && !guides->isGuide("guide_home_frag_btn", 1))
      return pressGlobeButton(globe->fragmentBtn(), "home's guide: the fragment button");
    if (view) switch (homeFeatureStep(*view)) {
        case HomeTurn::pressed:
        case HomeTurn::waiting:
          return true;
        case HomeTurn::none:
          break;
      }
    if (!_homeVisit) return false;
    _homeVisit = false;
    if (!levelReached()) {
      _backToStory = true;
      return pressGlobeButton(globe->activityBtn(), "back to the story: the globe's story entry");
    }
    return false;
  }

  // A home feature the game's flags have opened that this road has neither entered nor given up.
  bool homeFeatureOpen() const {
    auto* flags = ButtonService::inst();
    if (!flags) return false;
    for (const auto& feature : homeFeatures())
      if (feature.open(*flags) && !_homeEntered.count(feature.name) && !_homeGivenUp.count(feature.name)) return true;
    return false;
  }
  // A visit home for its features is due: one is open and not entered, and home has not been at rest with
  // nothing left to press since the player's level last rose (a feature home does not show then waits for
  // the next level, not a visit every time the map rests).
  bool homeFeatureTripDue() const { return level() > _quietHomeLevel && homeFeatureOpen(); }

  // Whether a home button shows where a press at its middle takes it: it and everything it hangs on
  // visible and opaque (a menu button folded away is transparent), its middle on the screen, and the GPU
  // tree's touch targeting there lands on it.
  static bool homeButtonShown(const std::shared_ptr<BgButton>& button) {
    auto skin = button ? button->getSkin() : nullptr;
    auto* stage = skin ? skin->stage() : nullptr;
    if (!stage || !button->visible()) return false;
    for (const gpu::DisplayObject* o = skin.get(); o; o = o->parent())
      if (!o->visible() || o->alpha() < 0.99) return false;
    const fl::Rectangle r = skin->getBounds(stage);
    if (r.isEmpty()) return false;
    const double x = r.x + r.width / 2, y = r.y + r.height / 2;
    if (x < 0 || y < 0 || x >= LockButtonView::STAGE_W || y >= LockButtonView::STAGE_H) return false;
    for (const gpu::DisplayObject* o = stage->hitTest({x, y}, true); o; o = o->parent())
      if (o == button.get() || o == skin.get()) return true;
    return false;
  }

  // At home at rest with nothing guiding for a moment: the first feature button shown whose feature the
  // game has opened and this road has not entered is pressed (its module is then left by its close, and
  // the visit goes back to the story). A press that entered nothing is tried once more, then given up.
  // Waiting while home or a guide may still move; none when nothing is left to press here.
  enum class HomeTurn { none, pressed, waiting };
  HomeTurn homeFeatureStep(MainSceneStarling& view) {
    if (!view.visible() || !view.menuContainer() || !view.bgContainer() || !view.bgContainer()->bgEarth())
      return HomeTurn::none;
    for (const auto& feature : homeFeatures())
      if (present(feature.module)) return HomeTurn::none;
    if (!homeFeatureOpen()) return HomeTurn::none;
    auto& loop = rt::Loop::main();
    const double now = loop.getTimer();
    if (homeSettling() || !view.takesPresses() || now - _guideSeenAt < loop.fromWall(kGuideQuietWallMs) ||
        bareLock())
      return HomeTurn::waiting;
    if (!_featurePressed.empty()) {
      if (now - _featurePressedAt < loop.fromWall(kFeatureOpenWallMs)) return HomeTurn::waiting;
      if (++_featureTries[_featurePressed] >= 2) {
        _homeGivenUp.insert(_featurePressed);
        CToolLog::o()->warn("follow: the home feature " + _featurePressed + " opened nothing after two presses");
      }
      _featurePressed.clear();
    }
    auto* flags = ButtonService::inst();
    for (const auto& feature : homeFeatures()) {
      if (_homeEntered.count(feature.name) || _homeGivenUp.count(feature.name) || !feature.open(*flags)) continue;
      auto button = feature.button(view);
      if (!homeButtonShown(button)) continue;
      if (!pressGlobeButton(button, std::string("home's feature ") + feature.name)) continue;
      _featurePressed = feature.name;
      _featurePressedAt = now;
      _homeVisit = true;
      return HomeTurn::pressed;
    }
    _quietHomeLevel = level();
    return HomeTurn::none;
  }

  // The story's own step where nothing guides, once the screen rests: in the difficulty chooser the
  // first difficulty whose press reaches it (a closed one takes no presses); on a chapter map the newest
  // stage shown, the highest "c-s" whose press reaches its node (while the hero walks the nodes take no
  // presses, and a box over the map takes the press itself).
  bool storyStep() {
    if (!_still) return false;
    // Nothing of the map is pressed while a screen over it is open or coming (a feature's screen with its
    // close, a wait overlay). A feature's module may stay entered with its screen gone (the free lobby).
    if (featureClose()) return false;
    if (present("CModuleNetworkLoading") || present("CModuleBlankLoading")) return false;
    if (present("CModuleDifficultChoose")) {
      for (const auto& button : shownNamed("challengeBtn"))
        if (pressGoesTo(*button)) {
          const fl::Rectangle r = stageBounds(*button);
          tapAt(r.x + r.width / 2, r.y + r.height / 2, "the first open difficulty");
          return true;
        }
      return false;
    }
    if (!present("CModuleWorldMapChapter")) return false;
    // A battle over the map and its result keep the map from any press.
    if (present("CModuleBattle") || present("CModuleBattleAccount")) return false;
    // A stage fought since the last press on the map: lost (or drawn) when it brought no experience.
    // A lost newest stage is tried again once the player has risen a level, by the newest stage before
    // it won again for its experience (its cards may be a level above the player's; each win brings
    // half a level, each level more life).
    if (_foughtSinceTap) {
      _foughtSinceTap = false;
      if (experience() == _expAtTap && _stageTapped != _lostStage) {
        _lostStage = _stageTapped;
        _levelAtLoss = level();
        CToolLog::o()->info("follow: stage " + _lostStage +
                            " lost: the newest stage before it is played until a level is gained");
      }
    }
    if (!_lostStage.empty() && level() > _levelAtLoss) _lostStage.clear();
    // The newest open stage wherever the map's scroll has put it (a guide that showed the tower scrolls
    // the map back): off the screen, a finger's drag of the map brings it to the middle first.
    StageChoice newest = newestStage(*fl::Stage::main());
    if (!newest.node) return false;
    if (newest.label == _lostStage)
      if (StageChoice won = newestStage(*fl::Stage::main(), _lostStage); won.node) newest = won;
    if (newest.reachable) {
      _mapDrags = 0;
      _stageTapped = newest.label;
      _expAtTap = experience();
      const fl::Rectangle& r = newest.bounds;
      tapAt(r.x + r.width / 2, r.y + r.height / 2,
            _lostStage.empty() || newest.label == _lostStage
                ? "the newest stage " + newest.label
                : "the newest stage before the lost " + _lostStage + ": " + newest.label);
      return true;
    }
    if (!newest.offScreen || _mapDrags >= 3) return false;
    ++_mapDrags;
    dragMap(LockButtonView::STAGE_W / 2 - (newest.bounds.x + newest.bounds.width / 2), newest.label);
    return true;
  }

  // A finger's drag across the map by dx, at the height of the screen's middle: a press, moves of at
  // most 100 a frame, a release where the finger stopped (the map follows it and comes to rest).
  void dragMap(double dx, const std::string& why) {
    const double width = LockButtonView::STAGE_W, y = LockButtonView::STAGE_H / 2;
    dx = std::clamp(dx, -(width - 200), width - 200);
    const double from = dx < 0 ? width - 100 : 100, to = from + dx;
    char buf[96];
    std::snprintf(buf, sizeof buf, "press:%.0f,%.0f", from, y);
    CToolLog::o()->info("follow: the newest stage " + why + " lies off the screen: a drag of the map " + buf);
    _gesture.push_back(buf);
    const int moves = std::max(1, int(std::ceil(std::fabs(dx) / 100)));
    for (int i = 1; i <= moves; ++i) {
      std::snprintf(buf, sizeof buf, "move:%.0f,%.0f", from + dx * i / moves, y);
      _gesture.push_back(buf);
    }
    std::snprintf(buf, sizeof buf, "release:%.0f,%.0f", to, y);
    _gesture.push_back(buf);
  }

  std::function<void(int)> _end;
  std::string _name, _until, _shots, _signature, _modules, _where = "start", _waitNoted, _heldShot;
  double _heldShotAt = 0;
  static constexpr double kIdleTapMs = 3000, kSettleMs = 300;
  static constexpr uint64_t kStillFrames = 4;
  size_t _motion = 0;
  uint64_t _stillFrames = 0, _actedFrame = 0;
  bool _waitingForRest = false, _goOnTapped = false, _still = false;
  double _goOnTapAt = 0;
  double _stallWallMs = 20000, _stallMs = 20000, _lastProgress = 0, _nextActionAt = 0, _lastIdleTap = 0;
  uint64_t _frames = 0;
  int _stalls = 0, _shotCount = 0;
  long _answered = 0;
  bool _done = false;
  int _nameStep = 0, _plusTaps = 0, _round = 0, _goOnTapsHere = 0;
  bool _cardTaken = false;
  double _cardTakenAt = 0, _plusTapAt = 0;
  std::string _countAtTap;
  bool _quickNext = false;
  // A visit home for a guide of the globe's buttons: under way, a button pressed, on the way back.
  bool _homeVisit = false, _homePressed = false, _backToStory = false, _chooserTapped = false;
  std::set<int> _triedCards;
  // The finger events of a gesture still to come, and the drags of the map made for one stage.
  std::vector<std::string> _gesture;
  int _mapDrags = 0;
  // The stage last pressed on the map, the experience then, whether it was fought since, and a newest
  // stage lost with the level then (tried again at a higher level).
  std::string _stageTapped, _lostStage;
  double _expAtTap = 0;
  int _levelAtLoss = 0;
  bool _foughtSinceTap = false;
  std::set<std::string> _faults, _features;
  std::map<std::string, int> _pictureTaps;
  std::vector<std::string> _refused;
  RewardCheck _rewards;
  gpu::EventListener _levelUp;
  int _unlockedLevel = 0;
  // Home's features: entered (and in that order), given up (a press that opened nothing, twice), the one
  // pressed last whose module has not come yet, and the level home was last left with nothing to press
  // (the road's first level counts as such: its own guides lead home).
  static constexpr double kGuideQuietWallMs = 1000, kFeatureOpenWallMs = 3000;
  std::set<std::string> _homeEntered, _homeGivenUp;
  std::vector<std::string> _homeEnteredOrder;
  std::map<std::string, int> _featureTries;
  std::string _featurePressed;
  double _featurePressedAt = 0, _guideSeenAt = 0;
  int _quietHomeLevel = 1;
};

std::unique_ptr<Follower>& follower() {
  static std::unique_ptr<Follower> f;
  return f;
}

}  // namespace

void startFollowing(const std::function<void(int)>& end) {
  auto& follower = app::follower();
  follower = std::make_unique<Follower>(end);
  rt::Loop::main().addFrameHandler([] { app::follower()->frame(); });
  CToolLog::o()->info("follow: started");
}

void stopFollowing() {
  if (auto& f = follower()) f->finish(1, "the run ended first");
}

}  // namespace app
