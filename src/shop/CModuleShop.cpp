/*
 * Drives the shop from entry to exit: it loads the art, asks for the package list, builds and
 * pushes the scene, and fills the page once the push has called back. These steps run as a chain
 * of callbacks that hold a weak pointer and the entry number taken when they were set up; onEnter
 * and onExit both call newEntry, so an answer to an entry since left builds nothing. Package
 * openings and offer requests check only that the module still exists, and so may be answered
 * after the shop was left.
 */
#include "shop/CModuleShop.h"

#include <set>
#include <utility>

#include "artlib/StarlingSwfManager.h"
#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "assets/JsonManager.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/QuestionBox.h"
#include "data/CardCountsCheckService.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/RewardBox.h"
#include "rt/Json.h"
#include "rt/RegExp.h"
#include "shop/ShopAfterBuyStaringView.h"
#include "shop/ShopMainView.h"
#include "services/HomeNeighbours.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

namespace {

constexpr const char* LOADING = "CModuleNetworkLoading";
constexpr const char* ART_LIBRARY = "smallcard";

// Both sides are compared as text, so an id that came as the string "1001" matches as well as the
// number 1001.
bool sameId(const rt::Value& id, double n) { return id.toString() == rt::Value(n).toString(); }

// A failed request tells the player: the server's text under key, else the general failure text.
void popMessage(const rt::Value& reply, const char* key) {
  MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply, {key})));
}

}  // namespace

CModuleShop::CModuleShop(const std::string& name) : CModuleBase(name) {}

// shared_from_this needs a shared_ptr that already owns the module, so this must not be called
// from a constructor.
std::weak_ptr<CModuleShop> CModuleShop::weakSelf() {
  return std::static_pointer_cast<CModuleShop>(shared_from_this());
}

void CModuleShop::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // The new number has to be in place before moduleUI reads it; callbacks of an earlier entry then
  // fail their inEntry test.
  newEntry();
  // Parameters that are not an object become an empty one, so the later reads can call get without
  // testing the type.
  _enterParam = params.truthy() && params.isObject() ? params : rt::Value::object();
  CEngine::enterModule(LOADING);
  moduleUI();
}

void CModuleShop::moduleUI() {
  const unsigned entry = entryNumber();
  auto weak = weakSelf();
  // The load task gets its own copy of the list because it holds no pointer to the module, which
  // may be gone when the files arrive.
  std::vector<std::string> files = _uiList;
  std::vector<CToolAsync::Task> steps{
      [](CToolAsync::Done done) {
        StarlingSwfManager::o()->loadStarlingSwf(
            ART_LIBRARY,
            [done] {
              // The loader's callback carries no result, so success is judged by whether the
              // library can be found afterwards. Null as the first value means success; a text
              // becomes args[0] in the handler of series.
              const bool ok = StarlingSwfManager::o()->getSwf(ART_LIBRARY) != nullptr;
              done({ok ? rt::Value(nullptr) : rt::Value(std::string("no art library ") + ART_LIBRARY)});
            },
            30, StarlingSwfManager::FORMAT_DEFAULT);
      },
      [files](CToolAsync::Done done) {
        CClass::loadSwf(files, nullptr, [done, files](const rt::ValueList&) {
          // The first file without loader info ends the check, and the return there keeps done
          // from being called a second time.
          for (const auto& f : files)
            if (!CLoaderInfo::hasLoaderInfo(CClass::pathOf(f))) {
              done({rt::Value("no library " + f)});
              return;
            }
          done({rt::Value(nullptr)});
        });
      }};
  CToolAsync::series(steps, [weak, entry](const CToolAsync::Args& args) {
    auto self = weak.lock();
    if (!self || !self->inEntry(entry)) return;
    if (!args.empty() && args[0].truthy()) {
      // Nothing is built: the overlay comes down and the shop is left (on the next turn of the loop,
      // as the load may fail while the entry is still under way), so the player is not stuck.
      CToolLog::o()->debug(self->name() + ": " + args[0].toString());
      CToolLog::o()->error(self->name() + ": the shop's art did not load; the shop is left");
      CEngine::exitModule(LOADING);
      // The handle is kept in _leave so that onExit can cancel the pending exit. The tests are
      // repeated inside because the shop may have been left or entered again before the timer
      // fires.
      self->_leave = rt::TimerHandle::timeout(
          [weak, entry] {
            auto s = weak.lock();
            if (s && s->inEntry(entry) && s->isEnter()) CEngine::exitModule(s->name());
          },
          0);
      return;
    }
    self->onModuleUILoaded();
  });
}

void CModuleShop::onModuleUILoaded() {
  // With both flags set the list is not needed, so no request is sent. A made-up success with an
  // empty array takes its place: it passes the status and array tests below, and the after-buy
  // page opens by the same path as after a real answer.
  if (_enterParam.get("showAfter").truthy() && _enterParam.get("exitim").truthy()) {
    onModuleRequestComplete(rt::Value::object({{"status", 200}, {"data", rt::Value::array()}}));
    return;
  }
  const unsigned entry = entryNumber();
  auto weak = weakSelf();
  rt::Value params = isSecondShop() ? rt::Value::object({{"type", 2}}) : rt::Value::object();
  moduleRequest(params, [weak, entry](const rt::Value& reply) {
    auto self = weak.lock();
    if (!self) return;
    if (!self->inEntry(entry)) {
      CEngine::exitModule(LOADING);
      CToolLog::o()->warn(self->name() + ": a package list came after the shop was left; nothing built");
      return;
    }
    self->onModuleRequestComplete(reply);
  });
}

void CModuleShop::moduleRequest(const rt::Value& params, Callback done) {
  CRemoteCall::o()->request(_enterRequest, params,
                            CRemoteCall::Action([done](const rt::Value& reply) { done(reply); }));
}

// Also runs for a refused request: the views are built and the scene is pushed first, and the
// reply is judged only in the push callback, which leaves the shop again if there is no list to
// show.
void CModuleShop::onModuleRequestComplete(const rt::Value& reply) {
  CEngine::exitModule(LOADING);
  _starlingView = std::make_shared<ShopAfterBuyStaringView>();
  auto scene = std::make_shared<VFlashStarlingScene>();
  _starlingView->setY(STRIP_Y);
  scene->starlingScene->normalLayer()->addChild(_starlingView);
  rt::Value showBefore = _enterParam.get("showBefore");
  // Called once, before the main view is built, and then cleared from the parameters so that it is
  // not run again for this entry.
  if (showBefore.isFunction()) {
    showBefore.call();
    _enterParam.set("showBefore", nullptr);
  }
  auto cls = CClass::getClassDirect(CONTAINER, "shop.swf");
  auto art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!art) CToolLog::o()->error(name() + ": no " + CONTAINER + " in shop.swf");
  // When several flags are set the first test wins: showAfter with showVip gives AFTER_BUY. The
  // push callback below tests them in the same order, so the state given to the view and the page
  // opened agree; change both together.
  int state = ShopMainView::PACKAGES;
  if (_enterParam.get("showAfter").truthy())
    state = ShopMainView::AFTER_BUY;
  else if (_enterParam.get("showRecharge").truthy())
    state = ShopMainView::RECHARGE;
  else if (_enterParam.get("showVip").truthy())
    state = ShopMainView::VIP;
  _mainView = std::make_shared<ShopMainView>(art, _starlingView, state);
  _mainView->moduleName(name());
  scene->flashScene->normalLayer()->addChild(_mainView);
  auto weak = weakSelf();
  const unsigned entry = entryNumber();
  auto view = _mainView;
  _scene = scene;
  VUXDirector::o()->pushScene(scene, [weak, entry, view, reply] {
    auto self = weak.lock();
    // Comparing the view as well as the entry makes sure that only the view built for this push is
    // filled.
    if (!self || !self->inEntry(entry) || self->_mainView != view) return;
    const rt::Value status = reply.isObject() ? reply.get("status") : rt::Value();
    // A list of packages is what the shop shows: a success without one is a failure too.
    if (rt::Value::looseEquals(status, rt::Value(200)) && reply.get("data").isArray()) {
      rt::Value data = reply.get("data");
      if (self->isSecondShop()) {
        rt::Value user = CEngine::getData("CDataUserInfo");
        // Without a user record the level counts as 0, so each package with a positive unlock
        // level in the table is removed.
        const int level = user.isObject() ? static_cast<int>(user.get("level").toNumber()) : 0;
        removeLocked(data, JsonManager::o()->getJson("xdataDic", true), level);
      }
      view->setSellData(data);
      const rt::Value& p = self->_enterParam;
      if (p.get("showAfter").truthy())
        view->showAfterBuyView(p.get("showAfter"));
      else if (p.get("showRecharge").truthy())
        view->showRecharge();
      else if (p.get("showVip").truthy())
        view->showVIP();
      else
        view->showPackageView();
      return;
    }
    CToolLog::o()->warn(self->name() + ": " + self->_enterRequest + " gave no package list: " + rt::JSON::stringify(reply));
    CEngine::exitModule(self->name());
    popMessage(reply, "err_msg");
  });
}

// Works in two passes: it gathers the ids whose unlock level is above the player's, then rebuilds
// the array without them. With "package_10132_level" at 20, a level 12 player loses the record
// with id 10132; at level 20 it stays, as the comparison is strict. A package with no level in the
// table stays too.
void CModuleShop::removeLocked(rt::Value& data, const rt::Value& table, int level) {
  if (!data.isArray() || !table.isObject()) return;
  static const rt::RegExp key("(package_(1013\\d)+_)level");
  std::set<std::string> locked;
  for (const auto& [k, v] : table.entries()) {
    auto m = key.matchAt(k, 0);
    // The second group is the bare package id, "10132" in "package_10132_level", the same text
    // that the records' id gives below.
    if (!m) continue;
    if (level < v.toNumber()) locked.insert(m->group(2));
  }
  if (locked.empty()) return;
  // The survivors are collected first, in their old order, and put back afterwards, so data is not
  // changed while it is being walked.
  rt::ValueList kept;
  for (const auto& p : data.items())
    if (!(p.isObject() && locked.count(p.get("id").toString()))) kept.push_back(p);
  data.clear();
  for (auto& p : kept) data.push(p);
}

void CModuleShop::onExit(const rt::Value& params) {
  // A second exit does nothing, so the scene is not popped twice.
  if (!isEnter()) return;
  // Outdates the loads and requests still under way, and gives drop a number of its own: if the
  // shop is entered again before the pop ends, the numbers differ and the new views are kept.
  newEntry();
  _leave.cancel();
  CModuleBase::onExit(params);
  auto weak = weakSelf();
  const unsigned entry = entryNumber();
  auto drop = [weak, entry] {
    // A new entry that built its views before the pop ended keeps them.
    auto self = weak.lock();
    if (!self || !self->inEntry(entry)) return;
    self->_mainView = nullptr;
    self->_starlingView = nullptr;
  };
  // The scene is taken out of the member at once, not in drop, so an entry made during the pop can
  // store its own scene there.
  auto scene = std::exchange(_scene, nullptr);
  auto* director = VUXDirector::o();
  if (!scene) {
    // Left while loading: no scene of the shop's was pushed.
    drop();
  } else if (director->runningScene() == std::static_pointer_cast<IScene>(scene)) {
    director->popScene(drop);
  } else {
    // Another scene is on top, and a pop would take that one away, so the shop's scene is removed
    // by name of its pointer instead.
    CToolLog::o()->warn(name() + ": the shop's scene is not running; it is removed");
    director->removeScene(scene, drop);
  }
}

void CModuleShop::openCardPackage(const rt::Value& packType, Callback callback, int numOpen) {
  CEngine::enterModule(LOADING);
  // The block is set before the request goes out. The refusal branch and the branch without cards
  // lift it again; after a success this handler leaves it set.
  CardCountsCheckService::toBlock(true);
  auto weak = weakSelf();
  CRemoteCall::o()->request(
      OPEN_ROUTE, rt::Value::object({{"packType", packType}, {"numOpen", numOpen}}),
      CRemoteCall::Action([weak, packType, callback](const rt::Value& reply) {
        CEngine::exitModule(LOADING);
        auto self = weak.lock();
        if (!self) return;
        // A reply that is no object is treated as error 201, which has no dialog of its own here
        // and so ends in the general message. A missing or zero errcode counts as success.
        const rt::Value errcode = reply.isObject() ? reply.get("errcode") : rt::Value(201);
        if (errcode.truthy()) {
          CardCountsCheckService::toBlock(false);
          const double code = errcode.toNumber();
          if (code == 2002) {
            self->noMoney(packType);
          } else if (code == 11002) {
            QuestionBox::popWithData(
                RECHARGE_QUESTION,
                [weak] {
                  if (auto s = weak.lock()) s->yesRecharge();
                },
                [weak] {
                  if (auto s = weak.lock()) s->noRecharge();
                });
          } else {
            popMessage(reply, "errmsg");
          }
          return;
        }
        if (!reply.get("data").isArray()) {
          // An opening without its cards shows nothing as won: told like a failure.
          CardCountsCheckService::toBlock(false);
          CToolLog::o()->warn(self->name() + ": " + OPEN_ROUTE + " gave no cards: " + rt::JSON::stringify(reply));
          popMessage(reply, "errmsg");
          return;
        }
        // Set before the callback runs, so the callback can already read the value that belongs to
        // this opening.
        CModuleShop::showLuck = reply.get("showLuck").truthy();
        CToolLog::o()->debug(rt::JSON::stringify(reply.get("data")));
        if (sameId(packType, 1001) && !GuideService::inst()->isGuide("guide_first_buy_coin_package", 1))
          GuideService::inst()->nextGuide("guide_first_buy_coin_package");
        const double coin = reply.get("coin").toNumber();
        // With coins won, the reward box comes first and the callback waits for it. Without a coin
        // field the comparison is false and the callback runs at once.
        if (coin > 0) {
          RewardBox::popWithData("",
                                 rt::Value::array({rt::Value::object({{"name", "coin"}, {"value", coin}})}),
                                 [callback, reply] {
                                   if (callback) callback(reply);
                                 });
        } else if (callback) {
          callback(reply);
        }
        if (reply.get("packtype").toString() == "1004") {
          // The opening may have been asked for with no shop shown, and the callback above may
          // have changed the screen, so the view is tested here.
          if (self->_mainView) self->_mainView->deletePackage("1004");
          auto home = CEngine::sharedEngine()->moduleManager()->getModule("CModuleMainSceneStarling");
          // The cast gives null both for a module that was not found and for one that is no home
          // screen, so one branch covers both.
          if (auto* screen = dynamic_cast<IHomeScreen*>(home.get()))
            screen->hideFirstChargeBtn();
          else
            CToolLog::o()->warn(self->name() + ": no home screen to hide the first-recharge button on");
        }
      }));
}

// Picks the dialog by the currency the package is grouped under: 1003 tickets, 1002, 1010 and 1011
// diamonds, 1001 and 1012 coins. The second shop adds its own ids to the diamond group; an id
// outside the groups opens no dialog.
void CModuleShop::noMoney(const rt::Value& packType) const {
  // At least one digit must follow 1013: "10134" matches, "1013" alone does not.
  static const rt::RegExp secondShopId("^1013\\d+");
  if (sameId(packType, 1003)) {
    NoMoneyDialog::popNoTicketDialog();
  } else if (sameId(packType, 1002) || sameId(packType, 1010) || sameId(packType, 1011) ||
             (isSecondShop() && secondShopId.matchAt(packType.toString(), 0))) {
    NoMoneyDialog::popNoDiamondDialog();
  } else if (sameId(packType, 1001) || sameId(packType, 1012)) {
    NoMoneyDialog::popNoCoinDialog();
  }
}

void CModuleShop::yesRecharge() {
  if (isEnter()) {
    if (_mainView) _mainView->showRecharge();
    return;
  }
  // The flag is read back in onModuleRequestComplete, so the recharge page opens once loading is
  // done.
  CEngine::enterModule(name(), rt::Value::object({{"showRecharge", true}}));
}

void CModuleShop::getRechargePackage(Callback callback) {
  fetchList(RECHARGE_ROUTE, true, std::move(callback));
}

void CModuleShop::getVipPackage(Callback callback) { fetchList(VIP_ROUTE, false, std::move(callback)); }

// Shared by both offer requests. The callback gets only the data array, and only while the shop's
// main view still exists; a refusal or a missing list is told to the player and the callback is
// not run.
void CModuleShop::fetchList(const std::string& route, bool rebateTip, Callback callback) {
  CEngine::enterModule(LOADING);
  auto weak = weakSelf();
  CRemoteCall::o()->request(
      route, rt::Value::object(),
      CRemoteCall::Action([weak, rebateTip, callback, route](const rt::Value& reply) {
        CEngine::exitModule(LOADING);
        auto self = weak.lock();
        if (!self) return;
        if (!reply.isObject() || reply.get("errcode").truthy()) {
          popMessage(reply, "errmsg");
          return;
        }
        // The page that asked is gone with its view: nothing to fill.
        if (!self->_mainView) {
          CToolLog::o()->warn(self->name() + ": " + route + " answered with no shop shown");
          return;
        }
        if (!reply.get("data").isArray()) {
          // No list to show: the page stays as it was and the player is told.
          CToolLog::o()->warn(self->name() + ": " + route + " gave no list: " + rt::JSON::stringify(reply));
          popMessage(reply, "errmsg");
          return;
        }
        // The reply's flags are applied before the callback, so the page is filled with them
        // already in place. A reply without "valid" counts as false.
        self->_mainView->enableAliPayInApp(reply.get("valid").truthy());
        if (rebateTip) self->_mainView->refreshRebateTip(reply);
        if (callback) callback(reply.get("data"));
      }));
}
