/*
 * Prepares the battle table in stages: onEnter creates the command channel and starts the loads,
 * _loadUIComplete builds the views, and _onDuelStart puts them into the running scene. The start
 * can come from the "onDuelStart" event, the ready timer or a resumed battle, and all three meet
 * in _onDuelStart. The command queue is marked busy from entry until the views are linked to the
 * channel. Asynchronous steps carry the entry number, so they act only on the entry that began
 * them. _exit undoes the set-up and copes with one that stopped halfway.
 */
#include "flow/CModuleBattleReady.h"

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "assets/AssetGroupManager.h"
#include "assets/CClass.h"
#include "assets/VFlashImagePreload.h"
#include "data/GuideService.h"
#include "fl/SymbolLibrary.h"
#include "gpu/BitmapFont.h"
#include "gpu/TextField.h"
#include "gpu/Texture.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "model/BattleConsts.h"
#include "model/BattleMovieAssets.h"
#include "model/BattleNetController.h"
#include "model/BattleSeams.h"
#include "model/CDataModuleDuel.h"
#include "rt/Loop.h"
#include "ui/VUXDialogQueue.h"
#include "ui/VUXDirector.h"
#include "views/BattleGuideLevels.h"
#include "views/BattleStarlingView.h"
#include "views/BattleView.h"

namespace {
// An int from the server: a number without a fraction (else none).
bool intValue(const rt::Value& v, int& out) {
  if (!v.isNumber()) return false;
  double d = v.asNumber();
  // 3.0 passes as 3, while 2.5 is refused and leaves out untouched. The limit of 1e9 either way
  // keeps the result within a 32-bit int.
  if (d != double(int64_t(d)) || d < -1e9 || d > 1e9) return false;
  out = int(d);
  return true;
}
// A picture name from the server: a content key (else skipped, logged).
void addPicture(const rt::Value& list, const rt::Value& name, const char* what) {
  if (name.isNullish()) return;
  std::string text = name.toString();
  if (!FPathUtils::isValidKey(text)) {
    CToolLog::o()->debug(std::string("battle pictures: ") + what + " " + text +
                         " is not a content name, skipped");
    return;
  }
  list.push(text);
}
std::string animRow(const rt::Value& id, const char* key) {
  rt::Value row = CSoldierAnimManager::getSoldierAnimByID(id.isNullish() ? std::string() : id.toString());
  return CSoldierAnimManager::lookName(row, key);
}
}  // namespace

CModuleBattleReady::CModuleBattleReady(std::string name) : BattleModuleBase(std::move(name)) {}

CModuleBattleReady::~CModuleBattleReady() {
  if (_loadUITimeout) rt::clearTimeout(_loadUITimeout);
  if (_readyTimeout) rt::clearTimeout(_readyTimeout);
  // The listener is bound to this object, so it must leave the shared bus before the object is
  // gone.
  listenForStart(false);
}

void CModuleBattleReady::listenForStart(bool on) {
  // _listening records the registration, so repeated calls are harmless: both the duel start and
  // _exit switch the listener off.
  if (on == _listening) return;
  _listening = on;
  if (on)
    CEventBus::sharedBus()->addEventListener("onDuelStart", _onDuelStartListener);
  else
    CEventBus::sharedBus()->removeEventListener("onDuelStart", _onDuelStartListener);
}

void CModuleBattleReady::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Stays on for the whole battle; _exit switches it off again.
  VUXDialogQueue::o()->SetDoNotDisturbMode(true);
  listenForStart(true);
  _initBattleController(params);
  _uiLoaded = false;
  _loadUI();
}

void CModuleBattleReady::_initBattleController(const rt::Value&) {
  _battleNetController = std::make_shared<BattleNetController>();
  _battleNetController->initialize();
  // Marked busy because the views that the commands act on do not exist yet. _loadUIComplete
  // clears this and asks for the next command.
  _battleNetController->isQueueBusy(true);
}

rt::Value CModuleBattleReady::cardPictures() {
  rt::Value list = rt::Value::array();
  auto duel = CDataModuleDuel::current();
  if (!duel) return list;
  if (auto me = duel->myself()) {
    for (const auto& c : me->cardList().items()) {
      auto card = c.as<rt::DynamicObject>();
      if (!card) continue;
      // Both card pictures are added before the numbers are checked, so a card with a bad rarity
      // still contributes them and loses only its frame pictures.
      addPicture(list, card->get("thumbnail"), "thumbnail");
      addPicture(list, card->get("originpic"), "originpic");
      int group = 0, group2 = 0, element = 0, rarity = 0;
      bool ok = intValue(card->get("groupid"), group) && intValue(card->get("elementalid"), element) &&
                intValue(card->get("rarity"), rarity);
      rt::Value g2 = card->get("groupid2");
      // A second group is optional: a falsy groupid2 leaves group2 at 0 and adds no picture, but a
      // truthy value that is not an int rejects the card's frame pictures.
      if (g2.truthy() && !intValue(g2, group2)) ok = false;
      if (!ok) {
        CToolLog::o()->debug(
            "battle pictures: a card's groupid, groupid2, elementalid or rarity is not an int, skipped");
        continue;
      }
      list.push("group_" + std::to_string(group) + ".png");
      if (group2) list.push("group_" + std::to_string(group2) + ".png");
      list.push("elemental_" + std::to_string(element) + ".png");
      // Rarity 4 gives "bigCardBorder_4.png"; every rarity below 3 shares "bigCardBorder_1.png".
      list.push(rarity >= 3 ? "bigCardBorder_" + std::to_string(rarity) + ".png"
                            : std::string("bigCardBorder_1.png"));
    }
  }
  if (auto oppo = duel->opponent())
    for (const auto& c : oppo->cardList().items())
      if (auto card = c.as<rt::DynamicObject>()) addPicture(list, card->get("thumbnail"), "thumbnail");
  return list;
}

rt::Value CModuleBattleReady::movieAssets() {
  rt::Value list = rt::Value::array();
  auto duel = CDataModuleDuel::current();
  if (duel) {
    // The side picks the file: a soldier look "x" gives "B_s_x_1.xml" for the player's own card
    // and "B_s_x_2.xml" for the opponent's. A missing player is skipped without losing the other.
    for (auto [player, suffix] :
         {std::pair{duel->myself(), "_1.xml"}, std::pair{duel->opponent(), "_2.xml"}}) {
      if (!player) continue;
      for (const auto& c : player->cardList().items()) {
        auto card = c.as<rt::DynamicObject>();
        if (!card) continue;
        list.push("B_s_" + animRow(card->get("soldierid"), "animset") + suffix);
        list.push("B_h_" + animRow(card->get("heroid"), "heroanimset") + suffix);
      }
    }
  }
  rt::Value params = BattleParams::params();
  // The name was written by CModuleBattle's background choice, so "B_bg_5" there asks for
  // "B_bg_5.atf" here.
  if (params.isObject() && params["animBgName"].truthy()) list.push(params["animBgName"].toString() + ".atf");
  return list;
}

rt::Value CModuleBattleReady::guideSounds(const std::string& level) {
  static const std::pair<const char*, std::vector<int>> table[] = {{"1-1-1", {1, 2, 3, 4}},
                                                                   {"1-2-1", {5, 6, 7}},
                                                                   {"1-3-1", {8, 9, 10}},
                                                                   {"1-4-1", {11, 13, 14}},
                                                                   {"1-5-1", {15}}};
  rt::Value list = rt::Value::array();
  // Level "1-2-1" gives guide5.mp3 to guide7.mp3. A level outside the table gives an empty list,
  // and the sound task then finishes at once.
  for (const auto& [name, numbers] : table)
    if (level == name)
      for (int n : numbers) list.push("otherSound/guide/guide" + std::to_string(n) + ".mp3");
  return list;
}

void CModuleBattleReady::_loadUI() {
  _hasLoadedUI = false;
  uint64_t asked = entry();
  auto weak =
      std::weak_ptr<CModuleBattleReady>(std::static_pointer_cast<CModuleBattleReady>(shared_from_this()));
  // Every completion below reaches the build only for this entry of a module still alive.
  auto guard = [weak, asked](std::function<void(CModuleBattleReady&)> f) {
    return [weak, asked, f] {
      auto self = weak.lock();
      if (self && self->current(asked)) f(*self);
    };
  };
  // The cap builds the table with whatever has loaded by then. The id is zeroed first because this
  // timer has already fired and needs no clearing in _loadUIComplete.
  _loadUITimeout = rt::setTimeout(guard([](CModuleBattleReady& m) {
                                    m._loadUITimeout = 0;
                                    m._loadUIComplete(nullptr, nullptr);
                                  }),
                                  LOAD_CAP_MS);
  rt::Value params = BattleParams::params();
  std::vector<CToolAsync::Task> tasks;
  tasks.push_back([](CToolAsync::Done done) {
    CClass::loadSwf({"battle_normal.swf", "battle_skill.swf"}, nullptr,
                    [done](const rt::ValueList&) { done({}); });
  });
  tasks.push_back([](CToolAsync::Done done) {
    VFlashImagePreload::preloadList(
        cardPictures(), [done] { done({}); }, true);
  });
  tasks.push_back([](CToolAsync::Done done) {
    auto* movie = BattleMovieLoadController::o();
    movie->hasLoaded(false);
    // The list is set even when the animation setting is off; only the loading is skipped. Every
    // path must still call done, or the parallel group would wait for the cap.
    movie->assets(movieAssets());
    rt::Value settings = CEngine::getData("CSystemSetting");
    if (!settings.isObject() || !settings["animation"].truthy()) {
      done({});
      return;
    }
    movie->loadAssets([done] { done({}); });
  });
  tasks.push_back([](CToolAsync::Done done) {
    StarlingSwfManager::o()->loadMultiStarlingSwf(
        {"battle_normal", "smallcard"}, [done] { done({}); }, nullptr, 30, "default");
  });
  tasks.push_back([params](CToolAsync::Done done) {
    std::string bg = params.isObject() ? params["bgImageName"].toString() : std::string();
    // Without a usable background name the task counts as finished, so a bad name does not hold up
    // the table.
    if (bg.empty() || params["bgImageName"].isNullish() || !FPathUtils::isValidKey(bg)) {
      done({});
      return;
    }
    // The ending picks the loader: "battleground_1_0.atf" goes to the ATF preloader, any other
    // name to the image preloader.
    if (bg.size() > 4 && bg.compare(bg.size() - 4, 4, ".atf") == 0)
      VUXAtfPreload::preload(bg, [done](const std::shared_ptr<rt::ByteArray>&) { done({}); });
    else
      VFlashImagePreload::preload(bg, [done](const std::shared_ptr<fl::Bitmap>&) { done({}); });
  });
  tasks.push_back([params](CToolAsync::Done done) {
    rt::Value sounds = guideSounds(params.isObject() ? params["level"].toString() : std::string());
    if (sounds.empty()) {
      done({});
      return;
    }
    AssetGroupManager::o()->enqueueInGroup("soundGuide", sounds.items());
    // The progress callback can run many times. The shared flag lets only the first report of a
    // ratio of 1 or more finish the task, so done is called once.
    auto finished = std::make_shared<bool>(false);
    AssetGroupManager::o()->loadQueue([done, finished](double ratio) {
      if (ratio < 1 || *finished) return;
      *finished = true;
      done({});
    });
  });
  auto complete = guard([](CModuleBattleReady& m) { m._loadUIComplete(nullptr, nullptr); });
  CToolAsync::parallel(tasks, [complete](const CToolAsync::Args&) { complete(); });
}

void CModuleBattleReady::_loadUIComplete(const rt::Value&, const rt::Value&) {
  if (_loadUITimeout) {
    rt::clearTimeout(_loadUITimeout);
    _loadUITimeout = 0;
  }
  // Both the cap and the finished loads lead here. Whichever comes first builds the table, and
  // this flag turns the later one into a no-op, so the views are not built twice.
  if (_hasLoadedUI) return;
  _hasLoadedUI = true;
  _registerFont();
  auto cls = CClass::getClassDirect("battle.normal", "battle_normal.swf");
  auto clip = cls ? cls->create() : nullptr;
  if (!clip) {
    abandon("the table clip battle.normal is not loaded");
    return;
  }
  _initGuide(clip);
  // _initGuide has just set _view, either a guide level's view or the plain one, so it can be
  // linked to the channel here.
  _battleNetController->battleView(_view);
  _view->setVisible(false);
  _starlingView = std::make_shared<BattleStarlingView>();
  _view->battleStarlingView(_starlingView);
  _starlingView->battleView(_view);
  _uiLoaded = true;
  rt::Value params = BattleParams::params();
  if (!(params.isObject() && params["recovery"].truthy())) {
    _sendReady();
  } else {
    // A resumed battle does not wait for the start event: the table goes up first, then the
    // channel reconnects and readiness is reported. No ready timer is armed on this path.
    _onDuelStart();
    _battleNetController->reconnectServer();
    CRemoteCall::o()->request("battle.battleHandler.readyDuel", rt::Value::object(),
                              CRemoteCall::Action([](const rt::Value&) {}));
  }
  if (!_battleNetController) return;  // the start above may have left the battle
  // Released only now, when the channel has its view and both views know each other.
  _battleNetController->isQueueBusy(false);
  _battleNetController->nextCommand();
}

void CModuleBattleReady::abandon(const std::string& why) {
  CToolLog::o()->warn("CModuleBattleReady: " + why + "; the battle is abandoned");
  CEngine::playBackgroundMusic(false);
  // CModuleBattle's exit also exits this module, so the timers, listener and channel are undone
  // through onExit and _exit.
  CEngine::exitModule("CModuleBattle", rt::Value::object({{"changeToNormalMusic", true}}));
}

void CModuleBattleReady::_registerFont() {
  // Set only after a successful registration, so a missing art library leaves it false and the
  // next build tries again.
  if (_registedFont) return;
  auto swf = StarlingSwfManager::o()->getSwf("battle_normal");
  if (!swf || !swf->assets()) {
    CToolLog::o()->debug("gateEndFont: the art library battle_normal is not loaded");
    return;
  }
  auto font = std::make_shared<gpu::BitmapFont>(swf->assets()->getTexture("battle_normal"));
  font->setSize(120);
  font->setLineHeight(120);
  // Character codes 48 to 57 are the ASCII digits: 7 maps to code 55 and the texture "img_num_7".
  // A digit without a texture is left out, and the others still register.
  for (int d = 0; d <= 9; ++d) {
    auto texture = swf->assets()->getTexture("img_num_" + std::to_string(d));
    if (texture)
      font->addChar(48 + d, std::make_shared<gpu::BitmapChar>(48 + d, texture, 0, 0, texture->width()));
  }
  gpu::TextField::registerBitmapFont(font, "gateEndFont");
  _registedFont = true;
}

std::string CModuleBattleReady::guidePackageFor(const rt::Value& params) {
  if (!params.isObject()) return "";
  std::string level = params["level"].truthy() ? params["level"].toString() : std::string();
  // A GuideLevel battle is matched only against its own levels: "0-3-0" gives
  // "beforeguide.level3", anything else gives the plain table. For other battle types "1-4-1"
  // gives "newLevelGuide.level4".
  if (rt::Value::looseEquals(params["battleType"], CBattleConsts::GuideLevel)) {
    for (int n = 1; n <= 6; ++n)
      if (level == "0-" + std::to_string(n) + "-0") return "beforeguide.level" + std::to_string(n);
    return "";
  }
  if (level.empty()) return "";
  for (int n = 1; n <= 5; ++n)
    if (level == "1-" + std::to_string(n) + "-1") return "newLevelGuide.level" + std::to_string(n);
  // This level depends on progress too: it gets its guide only while GuideService reports that
  // step as not done.
  if (level == "1-7-1" && !GuideService::inst()->isGuide("battle1-7-1", 1)) return "levelguide.level7";
  return "";
}

void CModuleBattleReady::_initGuide(const std::shared_ptr<fl::DisplayObject>& battleMC) {
  _guideController = nullptr;
  _view = nullptr;
  std::string package = guidePackageFor(BattleParams::params());
  if (const BattleGuideLevel* level = package.empty() ? nullptr : BattleGuideLevels::find(package)) {
    _view = level->view(battleMC);
    if (level->controller) _guideController = level->controller();
  }
  // Covers a level without a package, a package that is not found and a guide entry that returned
  // no view. The controller is initialized after this line because it needs the final view.
  if (!_view) _view = std::make_shared<BattleView>(battleMC);
  if (_guideController) {
    _guideController->initialize(_view);
    _guideController->start();
  }
}

void CModuleBattleReady::_sendReady() {
  uint64_t asked = entry();
  auto weak =
      std::weak_ptr<CModuleBattleReady>(std::static_pointer_cast<CModuleBattleReady>(shared_from_this()));
  // The timer is armed before the request goes out, and the reply is ignored. What ends the wait
  // is the start event or this timer.
  _readyTimeout = rt::setTimeout(
      [weak, asked] {
        auto self = weak.lock();
        if (!self || !self->current(asked)) return;
        self->_onReadyTimeout();
      },
      READY_TIMEOUT_MS);
  CRemoteCall::o()->request("battle.battleHandler.readyDuel", rt::Value::object(),
                            CRemoteCall::Action([](const rt::Value&) {}));
}

void CModuleBattleReady::_onReadyTimeout() {
  if (_readyTimeout) {
    rt::clearTimeout(_readyTimeout);
    _readyTimeout = 0;
  }
  // The table is started before the session is dropped, so it is already in place when the
  // disconnection happens. The view is checked because _onDuelStart may have found no table.
  _onDuelStart();
  if (_view) _view->resetCardPosition();
  CRemoteCall::o()->disconnect(true);
}

void CModuleBattleReady::_onDuelStart() {
  // Switched off before anything else, so a second start event does not add the views and start
  // the music again.
  listenForStart(false);
  if (!_view || !_starlingView) {
    CToolLog::o()->debug("CModuleBattleReady: a duel start without a table is ignored");
    return;
  }
  // The gate is closed through its module before the running scene is read; that scene then takes
  // both halves of the table, the Starling view and the display-list view.
  _exitLoadingModule();
  if (auto scene = std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene())) {
    scene->starlingScene->normalLayer()->addChild(_starlingView);
    scene->flashScene->normalLayer()->addChild(_view);
  } else {
    CToolLog::o()->debug("CModuleBattleReady: the running scene is not the gate's; the table is not shown");
  }
  if (auto* assets = CEngine::assetManager()) CEngine::playMusic(assets->getSound("battle"), 2147483647, 2);
  // A start by event cancels the ready timer; otherwise it would fire later, run the start again
  // and drop a working session.
  if (_readyTimeout) {
    rt::clearTimeout(_readyTimeout);
    _readyTimeout = 0;
  }
}

void CModuleBattleReady::_exitLoadingModule() { CEngine::exitModule("CModuleBattleLoading"); }

void CModuleBattleReady::onExit(const rt::Value& params) {
  if (!_isEnter) return;
  // With notPop another scene has already replaced this one, so popping would remove the wrong
  // scene. Otherwise _exit waits for the pop callback, and the weak pointer skips it if the module
  // has been destroyed by then.
  if (params.truthy() && params["notPop"].truthy()) {
    _exit();
  } else {
    auto weak =
        std::weak_ptr<CModuleBattleReady>(std::static_pointer_cast<CModuleBattleReady>(shared_from_this()));
    VUXDirector::o()->popScene([weak] {
      if (auto self = weak.lock()) self->_exit();
    });
  }
  CModuleBase::onExit(params);
}

void CModuleBattleReady::_exit() {
  if (_loadUITimeout) {
    rt::clearTimeout(_loadUITimeout);
    _loadUITimeout = 0;
  }
  if (_readyTimeout) {
    rt::clearTimeout(_readyTimeout);
    _readyTimeout = 0;
  }
  listenForStart(false);
  // The null checks matter because an exit can come during the loads, before any view exists. Each
  // view is detached before its reference is dropped.
  if (_view) _view->detach();
  _view = nullptr;
  if (_starlingView) _starlingView->detach();
  _starlingView = nullptr;
  if (_battleNetController) {
    _battleNetController->dispose();
    // Clearing the pointer also tells a _loadUIComplete still running that its start has left the
    // battle, so it stops before touching the queue.
    _battleNetController = nullptr;
  }
  if (auto skill = SkillAnimationController::o()) skill->end();
  _disposeGuideController();
  VUXDialogQueue::o()->SetDoNotDisturbMode(false);
  BattleMovieLoadController::o()->disposeAssets();
  AssetGroupManager::o()->disposeAssetsByGroup("soundGuide");
}

void CModuleBattleReady::_disposeGuideController() {
  if (!_guideController) return;
  _guideController->dispose();
  _guideController = nullptr;
}
