/*
 * Shows the menu as a scene of its own and answers its buttons. CModuleMenu loads the art
 * asynchronously, wraps it in a MenuView and pushes the scene; leaving pops that scene again.
 * Clicks enter other modules, open child views or log out. The settings need a reply first:
 * onSystemClick requests the binding states, and onBindInfo opens SystemView only when they are
 * usable.
 */
#include "profile/CModuleMenu.h"

#include <cmath>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "data/AchDataManager.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "profile/ProfileRules.h"
#include "profile/SystemView.h"
#include "profile/TutorialView.h"
#include "rt/Http.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "session/CDataAuth.h"
#include "ui/ShopServices.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/common/BreakFruitManager.h"

// ---- MenuView

MenuView::MenuView(std::shared_ptr<fl::MovieClip> mc) : VFlashLayer("MenuView"), _movieClip(std::move(mc)) {}
MenuView::~MenuView() = default;

void MenuView::onInitialize() {
  if (!_movieClip) return;
  addChild(_movieClip);
  std::weak_ptr<MenuView> me = std::static_pointer_cast<MenuView>(shared_from_this());
  // Hands the button back, or null when the art has none, so that the caller can hide it. The weak
  // binding keeps the art's listeners from holding the view.
  auto wire = [&](const char* name, void (MenuView::*handler)(rt::Event&)) {
    auto b = _movieClip->getChild<fl::DisplayObject>(name);
    if (b) b->addEventListener("click", rt::EventListener::bindWeak(me, handler), false, 0, true);
    return b;
  };
  wire("closeBtn", &MenuView::onCloseClick);
  wire("systemBtn", &MenuView::onSystemClick);
  wire("galleryBtn", &MenuView::onGalleryClick);
  wire("achievementBtn", &MenuView::onAchievementClick);
  refreshBadge();
  // The badge is refreshed whenever the view comes onto the stage again, for achievements gained
  // meanwhile. The listener is kept in a member because dispose needs the same one to remove it.
  _addedToStage = rt::EventListener::bindWeak(me, &MenuView::onAddToStage);
  addEventListener("addedToStage", _addedToStage);
  wire("tutorialBtn", &MenuView::onTutorialClick);
  auto dhm = wire("dhmBtn", &MenuView::onDhmClick);
  auto sbm = wire("sbmBtn", &MenuView::onSbmClick);
  if (auto more = wire("moreAppsBtn", &MenuView::onMoreAppsClick)) more->setVisible(false);
  wire("weiboBtn", &MenuView::onWeiboClick);
  wire("quitBtn", &MenuView::onQuitClick);
  if (!BreakFruitManager::isValid)
    for (const auto& b : {dhm, sbm})
      if (b) b->setVisible(false);
}

void MenuView::refreshBadge() {
  if (!_movieClip) return;
  if (auto badge = _movieClip->getChild<fl::DisplayObject>("achNewIcon")) badge->setVisible(AchDataManager::hasNewAch());
}

void MenuView::onAddToStage(rt::Event&) { refreshBadge(); }

void MenuView::onCloseClick(rt::Event&) { CEngine::exitModule(CModuleMenu::NAME); }

void MenuView::onSystemClick(rt::Event&) {
  CEngine::enterModule(profile::OVERLAY);
  std::weak_ptr<MenuView> me = std::static_pointer_cast<MenuView>(shared_from_this());
  CRemoteCall::o()->request(BIND_INFO_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              // Left before the weak pointer is tried, so the overlay also goes
                              // when the view died while the request was waiting.
                              CEngine::exitModule(profile::OVERLAY);
                              if (auto self = me.lock()) self->onBindInfo(reply);
                            }));
}

void MenuView::onBindInfo(const rt::Value& reply) {
  // A status is a count, as a number or as digits; a reply without both tells of a failure too.
  auto status = [&reply](const char* key) {
    rt::Value v = reply.isObject() ? reply.get(key) : rt::Value();
    if (v.isNumber()) return std::isfinite(v.asNumber());
    // "12" passes, while "", "-1" and "1.5" fail, so a text with a sign or a point does not reach
    // the toUint calls below.
    return v.isString() && !v.asString().empty() &&
           v.asString().find_first_not_of("0123456789") == std::string::npos;
  };
  // Stricter than checkObjectData: an errcode that is present at all counts as a failure here,
  // even 0. Both statuses must be usable, since SystemView is built from the two together.
  if (!reply.isObject() || !reply.get("errcode").isUndefined() || !status("weiboStatus") ||
      !status("qqStatus")) {
    CToolLog::o()->warn("MenuView: no binding states: " + rt::JSON::stringify(reply));
    // The settings stay closed; the player is told why the tap did nothing.
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
    return;
  }
  _systemView = std::make_shared<SystemView>(reply.get("weiboStatus").toUint(), reply.get("qqStatus").toUint(),
                                             profile::textOf(reply.get("weiboNickname")),
                                             profile::textOf(reply.get("qqNickname")));
  addChild(_systemView);
}

void MenuView::onGalleryClick(rt::Event&) {
  CEngine::enterModule("CModuleHandbook");
  UmengameManager::Event("EVENT_GALLERY_CLICK");
}

void MenuView::onAchievementClick(rt::Event&) {
  CEngine::enterModule("CModuleAchViewerStarling");
  UmengameManager::Event("EVENT_ACHIEVEMENT_CLICK");
}

void MenuView::onTutorialClick(rt::Event&) {
  _tutorialView = std::make_shared<TutorialView>();
  addChild(_tutorialView);
  UmengameManager::Event("EVENT_TUTORIAL_CLICK");
}

void MenuView::onDhmClick(rt::Event&) { GiftBoxes::service().popDHM(); }

void MenuView::onSbmClick(rt::Event&) { GiftBoxes::service().popSBM(); }

void MenuView::onWeiboClick(rt::Event&) {
  std::string url = rt::Settings::o().get(MAKER_PAGE_SETTING);
  if (url.empty()) {
    CToolLog::o()->info(std::string("MenuView: no maker's page (") + MAKER_PAGE_SETTING + " is unset); nothing opens");
    return;
  }
  rt::navigateToURL(rt::URLRequest(url));
}

void MenuView::onQuitClick(rt::Event&) {
  // The menu leaves first, then the connection is closed. The uid and token are cleared before the
  // state changes, so CStateNotLogin starts without the old login.
  CEngine::exitModule(CModuleMenu::NAME);
  CRemoteCall::o()->disconnect(false);
  AuthManager::setUidAndToken(nullptr, nullptr);
  CEngine::changeState("CStateNotLogin");
}

void MenuView::dispose() {
  // Taken out of the member while it is removed, so a second dispose finds null and skips this
  // step.
  if (_addedToStage) removeEventListener("addedToStage", std::exchange(_addedToStage, nullptr));
  _systemView = nullptr;
  _tutorialView = nullptr;
  VFlashLayer::dispose();
}

// ---- CModuleMenu

CModuleMenu::CModuleMenu() : CModuleBase(NAME) {}
CModuleMenu::~CModuleMenu() = default;

void CModuleMenu::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  // Copied into the callback, so the load reports the entry it was started for, not the one
  // current when it ends.
  unsigned entry = entryNumber();
  std::weak_ptr<CModuleMenu> me = std::static_pointer_cast<CModuleMenu>(shared_from_this());
  CClass::getClassAsync(SYMBOL, LIBRARY, nullptr, [me, entry](const rt::ValueList& args) {
    if (auto self = me.lock()) self->_loadUIComplete(entry, args.empty() ? rt::Value() : args[0]);
  });
}

void CModuleMenu::_loadUIComplete(unsigned entry, const rt::Value& cls) {
  if (!inEntry(entry) || _scene) return;  // left or replaced meanwhile, or shown already
  // A null value means that the load failed. Otherwise the class is looked up directly, which can
  // still give null, and the check below covers both cases.
  auto klass = cls.isNullish() ? nullptr : CClass::getClassDirect(SYMBOL, LIBRARY);
  _movieClip = klass ? klass->createAs<fl::MovieClip>() : nullptr;
  if (!_movieClip) {
    CToolLog::o()->error(std::string("CModuleMenu: no ") + SYMBOL + " in " + LIBRARY + "; no menu");
    return;
  }
  // _view, _scene and _movieClip are all kept by the module, and onExit releases each of them.
  _view = std::make_shared<MenuView>(_movieClip);
  _scene = std::make_shared<VFlashLayerScene>();
  _scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(_scene, nullptr, true);
}

void CModuleMenu::onExit(const rt::Value& params) {
  // A repeated exit stops here, so the scene is popped at most once for an entry.
  if (!isEnter()) return;
  // A load still under way now carries an outdated number, so it cannot push the menu after the
  // player has left.
  newEntry();
  // _scene is emptied whether or not the pop follows; a scene left in it would make
  // _loadUIComplete refuse the next entry.
  if (auto scene = std::exchange(_scene, nullptr)) {
    std::weak_ptr<CModuleMenu> me = std::static_pointer_cast<CModuleMenu>(shared_from_this());
    // popScene is not told which scene to take, so it is called only while this scene is the
    // running one; otherwise another screen would go in its place.
    if (VUXDirector::o()->runningScene() == std::static_pointer_cast<IScene>(scene)) {
      // The view is released in the director's callback and not at once, so the module holds it
      // until then. The weak pointer covers a module that has gone by that time.
      VUXDirector::o()->popScene([me] {
        if (auto self = me.lock()) self->_view = nullptr;
      });
    } else {
      CToolLog::o()->warn("CModuleMenu: its scene is not the running one; it is not popped");
      _view = nullptr;
    }
  }
  _movieClip = nullptr;
  CModuleBase::onExit(params);
}
