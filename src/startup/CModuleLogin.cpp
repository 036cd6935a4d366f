/*
 * Builds the login screen and turns a tap on one of its login buttons into a stored uid and token,
 * after which the connect module takes over. CModuleLogin loads the libraries, makes the view from
 * the login art and owns the scene it stands on. The button logins meet in _requestToken, whose
 * reply _onTokenReply either stores through AuthManager or shows as a message. The current server
 * record, kept by ServerManager, decides the host asked, so the server chooser changes where the
 * next login goes. The network overlay goes up before the request; a failure takes it down here,
 * while a success enters the connect module with the overlay still up.
 */
#include "startup/CModuleLogin.h"

#include <chrono>
#include <cstdio>
#include <fstream>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "common/AlertBox.h"
#include "common/MessageBox.h"
#include "data/CDataEventLog.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CHttpRemoteCall.h"
#include "kernel/CToolDeviceIdentify.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CUpdateManager.h"
#include "rt/ExtensionContext.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "session/CDataAuth.h"
#include "startup/WebLogin.h"
#include "ui/VUXDirector.h"

namespace {
constexpr const char* kOverlay = "CModuleNetworkLoading";
constexpr const char* kConnect = "CModuleConnectServer";
// A stored address equal to this counts as none, so the device login asks CToolDeviceIdentify
// instead.
constexpr const char* kNoDevice = "02:00:00:00:00:00";
// How far the terms text may be dragged up from its starting y: with a start of 40 it moves
// between -276 and 40.
constexpr double kTermsScroll = 316;

// The text of a key. A text table without it gives the key itself: an empty text would show no box.
std::string textOf(const char* key) {
  auto* language = CToolLanguage::o();
  std::string text = language->hasLanguageString(key) ? language->getLanguageString(key) : std::string();
  // An entry that exists but is empty is handled like a missing one, since both leave the text
  // empty here.
  if (text.empty()) {
    CToolLog::o()->error(std::string("CModuleLogin: no text for ") + key);
    text = key;
  }
  return text;
}

// Undefined and null both become an empty text, so callers can test a missing field with empty().
std::string str(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// The resident memory of this process ("VmRSS" of /proc/self/status), or "?".
std::string residentMemory() {
  // Where this file does not exist the stream fails to open, the loop reads nothing and the result
  // is "?".
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) {
      // Starts after the six characters of "VmRSS:" and skips the blanks, so "VmRSS:   51200 kB"
      // gives "51200 kB".
      auto from = line.find_first_not_of(" \t", 6);
      return from == std::string::npos ? "?" : line.substr(from);
    }
  return "?";
}
}  // namespace

// ---------------------------------------------------------------- LoginView

LoginView::LoginView(std::shared_ptr<fl::MovieClip> content) : _contentMovieClip(std::move(content)) {
  // An empty clip stands in for missing art, so that _initView can dereference the pointer; the
  // parts it looks up there are null-checked one by one.
  if (!_contentMovieClip) _contentMovieClip = std::make_shared<fl::MovieClip>();
}

void LoginView::_listen(const std::shared_ptr<fl::DisplayObject>& target, const char* type,
                        rt::EventListener listener) {
  // A null target is passed over, so art that lacks a button loses that button and not the whole
  // screen.
  if (target) target->addEventListener(type, std::move(listener));
}

void LoginView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
  // Kept in a member because removal needs the same listener that was added.
  _firstFrame = rt::EventListener::bind(this, &LoginView::_onFirstFrame);
  addEventListener(rt::Event::ENTER_FRAME, _firstFrame);
}

void LoginView::onDispose() {
  // Covers a view that goes before its first frame; otherwise _onFirstFrame has taken the listener
  // off already.
  removeEventListener(rt::Event::ENTER_FRAME, _firstFrame);
  VFlashLayer::onDispose();
}

void LoginView::_onFirstFrame(rt::Event&) {
  removeEventListener(rt::Event::ENTER_FRAME, _firstFrame);
  // The flag outlasts the listener: if the view were initialised again, the listener would be
  // added again, yet the line is logged once per view.
  if (_firstFrameLogged) return;
  _firstFrameLogged = true;
  double epochMs =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Milliseconds since 1970 have 13 digits at present, so with the point and three decimals the
  // text takes 17 characters and fits easily.
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.3f", epochMs);
  CToolLog::o()->info(std::string("login screen first frame at ") + buf + " ms since 1970, VmRSS " +
                      residentMemory());
}

void LoginView::_initView() {
  auto& clip = *_contentMovieClip;
  addChild(_contentMovieClip);
  _privateCheckBox = clip.getChildByName("checkedMC");
  // With the mouse off the mark takes no clicks itself; the toggle hangs on checkBoxMC.
  if (auto mark = std::dynamic_pointer_cast<fl::InteractiveObject>(_privateCheckBox))
    mark->setMouseEnabled(false);
  _checkBoxMC = clip.getChildByName("checkBoxMC");
  _listen(_checkBoxMC, fl::MouseEvent::CLICK, rt::EventListener::bind(this, &LoginView::onC1heckBoxClick));

  _privateBox = clip.getChild<fl::DisplayObjectContainer>("alertBox");
  if (_privateBox) {
    _privateBox->setVisible(false);
    if (auto textBox = _privateBox->getChild<fl::DisplayObjectContainer>("textBox"))
      _privateTxt = textBox->getChild<fl::TextField>("descTxt");
  }
  if (_privateTxt) {
    std::string terms = textOf("PRIVATE_TXT");
    // Every double quote goes, not just a pair around the whole text.
    std::erase(terms, '"');
    // Read before any drag can move the text: showPrivateBox returns to this y and onMV takes its
    // limits from it.
    _privateTxtOrgY = _privateTxt->y();
    CFontUtils::setEmbeddedFonts(_privateTxt, terms);
    _privateTxt->setWordWrap(true);
    _privateTxt->setMultiline(true);
    _listen(_privateTxt, fl::MouseEvent::MOUSE_DOWN, rt::EventListener::bind(this, &LoginView::onMD));
    _listen(_privateTxt, fl::MouseEvent::MOUSE_UP, rt::EventListener::bind(this, &LoginView::onMU));
    _listen(_privateTxt, fl::MouseEvent::MOUSE_MOVE, rt::EventListener::bind(this, &LoginView::onMV));
  }
  if (_privateBox)
    _listen(_privateBox->getChildByName("closeBtn"), fl::MouseEvent::CLICK,
            rt::EventListener::bind(this, &LoginView::onClosePrivateBox));
  // This descTxt is a child of the clip itself and opens the terms; the one inside alertBox's
  // textBox holds the terms text.
  _listen(clip.getChildByName("descTxt"), fl::MouseEvent::CLICK,
          rt::EventListener::bind(this, &LoginView::showPrivateBox));

  _versionTxt = clip.getChild<fl::TextField>("versionTxt");
  if (_versionTxt)
    CFontUtils::setEmbeddedFonts(_versionTxt, "版本号:" + CUpdateManager::getApplicationVersionNumber());

  _listen(clip.getChildByName("loginInByMobileButton"), fl::MouseEvent::CLICK,
          rt::EventListener::bind(this, &LoginView::_onClickLoginByMacAddr));
  _listen(clip.getChildByName("loginInByWeiboButton"), fl::MouseEvent::CLICK,
          rt::EventListener::bind(this, &LoginView::_onClickLoginByWeiboBtn));
  _listen(clip.getChildByName("loginInByQQButton"), fl::MouseEvent::CLICK,
          rt::EventListener::bind(this, &LoginView::_onClickLoginByQQBtn));

  _serverNameText = clip.getChild<fl::TextField>("serverNameText");
  _showServerName();
  _listen(clip.getChildByName("changeServerButton"), fl::MouseEvent::CLICK,
          rt::EventListener::bind(this, &LoginView::_onClickChangeServer));

  _onClickLoginByLastBtn();
  // Clicks on the children bubble up to the view, which is how a tap outside the terms box gets to
  // close it.
  addEventListener(fl::MouseEvent::CLICK, rt::EventListener::bind(this, &LoginView::onBgClick));
}

void LoginView::addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) {
  // Leaves out the view itself, which has a click listener for closing the terms box but is no
  // button; other objects go to the base class.
  if (displayObject.get() == this) return;
  VFlashLayer::addButtonSound(displayObject);
}

void LoginView::_showServerName() {
  if (!_serverNameText) return;
  // Without a current server the field is set to an empty text rather than left with an earlier
  // name.
  rt::Value server = ServerManager::getCurrentServer();
  CFontUtils::setEmbeddedFonts(_serverNameText,
                               server.isObject() ? str(server.get("servername")) : std::string());
}

// ---- logins ----------------------------------------------------------------------------------------------

void LoginView::_onClickLoginByLastBtn() {
  rt::Value token = AuthManager::getToken();
  std::string uid = AuthManager::getUid();
  // Both parts are needed: a token that is no string or is empty, or an empty uid, leaves the
  // screen waiting for a tap.
  if (token.isString() && !token.asString().empty() && !uid.empty()) {
    CToolLog::o()->info("CModuleLogin: reusing the stored token " + rt::maskId(token.asString()));
    CEngine::enterModule(kConnect);
  }
}

// The visibility of the mark is itself the record of consent, so art without the mark reads as not
// accepted and each login button then just shows the alert.
bool LoginView::checkPrivateDeal() const { return _privateCheckBox && _privateCheckBox->visible(); }

void LoginView::privateAlert() {
  AlertBox::popWithData("如果您拒绝接受《Kestrove用户隐私条款》将无法继续注册或登录", 0);
}

void LoginView::_onClickLoginByMacAddr(rt::Event&) {
  if (!checkPrivateDeal()) {
    privateAlert();
    return;
  }
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_REG", rt::Value::object({{"type", "mobile"}}));
  rt::Value record = AuthManager::getUidAndToken();
  std::string mac = record.isObject() ? str(record.get("macAddr")) : std::string();
  // A usable stored address wins over the device's own, so later logins send the same identifier.
  if (mac.empty() || mac == kNoDevice) mac = CToolDeviceIdentify::o()->getMacAddr();
  if (mac.empty()) {
    CToolLog::o()->warn("CModuleLogin: no device identifier; no device login");
    return;
  }
  // An existing record keeps its other fields and just gains the address; without a record a new
  // object carries it.
  if (!record.isObject()) record = rt::Value::object();
  record.set("macAddr", mac);
  // Stored before the request goes out, so the address is kept even when the login fails.
  CEngine::setData("CDataAuth", record);
  // A missing or otherwise falsy value is sent as an empty text, so the form has the field either
  // way.
  rt::Value ifa = CEngine::getData("CDataDeviceInfo").get("ifa");
  _requestToken("/auth/getTokenByMobile",
                rt::Value::object({{"macaddr", mac},
                                   {"ifa", ifa.truthy() ? ifa.toString() : std::string()},
                                   {"version", CUpdateManager::getApplicationVersionNumber()}}));
}

void LoginView::_onClickLoginByQQBtn(rt::Event&) {
  if (!checkPrivateDeal()) {
    privateAlert();
    return;
  }
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_REG", rt::Value::object({{"type", "qq"}}));
  auto& settings = rt::Settings::o();
  // Held in a member because the authorisation ends long after this handler has returned; another
  // tap replaces it with a new one.
  _qq = std::make_shared<QQLoginView>(settings.get("login.qqClientId"), settings.get("login.qqRedirectUri"));
  std::weak_ptr<rt::Object> me = weak_from_this();
  _qq->addEventListener(
      QQLoginEvent::LOGIN_SUCCESSFUL, rt::EventListener::guarded(me, [this](rt::Event& e) {
        auto* event = dynamic_cast<QQLoginEvent*>(&e);
        std::string code = event ? str(event->result.get("code")) : std::string();
        // Without a code there is nothing to trade for a token, so no request goes out and no
        // overlay appears.
        if (code.empty()) return;
        _requestToken(
            "/auth/getTokenByQQ",
            rt::Value::object({{"code", code}, {"version", CUpdateManager::getApplicationVersionNumber()}}));
      }));
  // Opened last, so the listener is already in place when a result arrives.
  _qq->webviewLogin(fl::Stage::main());
}

void LoginView::_onClickLoginByWeiboBtn(rt::Event&) {
  if (!checkPrivateDeal()) {
    privateAlert();
    return;
  }
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_REG", rt::Value::object({{"type", "weibo"}}));
  auto& settings = rt::Settings::o();
  _weibo = std::make_shared<MicroBlog>();
  // Unlike the QQ login, the key and redirect address are set after construction; they have to be
  // in place before webviewLogin, which is given the stage alone.
  _weibo->consumerKey(settings.get("login.weiboAppKey"));
  _weibo->redirect_uri = settings.get("login.weiboRedirectUri");
  std::weak_ptr<rt::Object> me = weak_from_this();
  _weibo->addEventListener(
      MicroBlogEvent::LOGIN_RESULT, rt::EventListener::guarded(me, [this](rt::Event& e) {
        auto* event = dynamic_cast<MicroBlogEvent*>(&e);
        std::string code = event ? str(event->result.get("code")) : std::string();
        if (code.empty()) return;
        _requestToken(
            "/auth/getTokenByWeiboCode",
            rt::Value::object({{"code", code}, {"version", CUpdateManager::getApplicationVersionNumber()}}));
      }));
  _weibo->webviewLogin(fl::Stage::main());
}

void LoginView::_requestToken(const std::string& path, rt::Value form) {
  rt::Value server = ServerManager::getCurrentServer();
  // Checked before the overlay goes up, so this early return has none to take down.
  if (!server.isObject()) {
    CToolLog::o()->error("CModuleLogin: no current server record; " + path + " is not sent");
    MessageBox::popWithData(textOf("LOGIN_CONNECT_FAIL"));
    return;
  }
  CEngine::enterModule(kOverlay);
  std::string url = ServerManager::authAddress(server) + path;
  CToolLog::o()->info("CModuleLogin: asking " + url + " for a token");
  // The lambda uses the raw this pointer, so the callback is tied to the view's lifetime through
  // this weak pointer.
  std::weak_ptr<rt::Object> me = weak_from_this();
  CHttpRemoteCall::request(
      url, form,
      CHttpRemoteCall::Callback::guarded(me, [this](const rt::Value& reply) { _onTokenReply(reply); }),
      "POST");
}

void LoginView::_onTokenReply(const rt::Value& reply) {
  // A reply that is no JSON object tells nothing: it counts as an I/O error.
  if (!reply.isObject()) {
    CToolLog::o()->warn("CModuleLogin: the token reply is no JSON object; counted as a connection failure");
    CEngine::exitModule(kOverlay);
    MessageBox::popWithData(textOf("LOGIN_CONNECT_FAIL"));
    return;
  }
  // The presence of the key decides, not its value: an errcode of 0 counts as a refusal too.
  if (reply.has("errcode")) {
    rt::Value code = reply.get("errcode");
    CToolLog::o()->warn("CModuleLogin: the token request failed with errcode " + str(code));
    CEngine::exitModule(kOverlay);
    // Just the number 202 takes the connection text; any other code shows the server's own message
    // if there is one.
    if (code.isNumber() && code.asNumber() == 202) {
      MessageBox::popWithData(textOf("LOGIN_CONNECT_FAIL"));
    } else {
      std::string message = str(reply.get("errmsg"));
      MessageBox::popWithData(message.empty() ? textOf("LOGIN_USER_NOTEXIST") : message);
    }
    return;
  }
  std::string uid = str(reply.get("uid"));
  std::string token = str(reply.get("token"));
  CToolLog::o()->info("CModuleLogin: logged in as " + uid + " with token " + rt::maskId(token));
  // Stored before the connect module is entered; the same pair is what _onClickLoginByLastBtn
  // finds the next time the screen is built.
  AuthManager::setUidAndToken(uid, token);
  CEngine::enterModule(kConnect);
}

// ---- the server chooser ----------------------------------------------------------------------------------

void LoginView::_onClickChangeServer(rt::Event&) {
  rt::Value all = ServerManager::getAllServers();
  bool partner = CApplicationConfig::CHANID() == "quelt";
  rt::Value current = ServerManager::getCurrentServer();
  rt::Value currentId = current.isObject() ? current.get("serverid") : rt::Value();
  rt::Value items = rt::Value::array();
  if (all.isArray())
    for (const auto& row : all.items()) {
      if (!row.isObject()) continue;
      // On this channel a row needs its own flag; the comparison is loose, so 1 passes as well as
      // true.
      if (partner && !rt::Value::looseEquals(row.get("quelt"), true)) continue;
      rt::Value item =
          rt::Value::object({{"text", row.get("servername")}, {"serverid", row.get("serverid")}});
      // An undefined id must not reach the comparison: a row without a serverid would loosely
      // equal it and be marked as selected.
      if (!currentId.isUndefined() && rt::Value::looseEquals(row.get("serverid"), currentId))
        item.set("isSelected", true);
      items.push(item);
    }
  std::weak_ptr<rt::Object> me = weak_from_this();
  // The picker gets a plain function value, so the weak hold is done by hand. A call without
  // arguments passes an undefined item, which the handler ignores.
  rt::Value callback = rt::Value::function([me](const rt::ValueList& args) -> rt::Value {
    auto self = std::static_pointer_cast<LoginView>(me.lock());
    if (self) self->_onPickerSelectHandler(args.empty() ? rt::Value() : args[0]);
    return rt::Value();
  });
  CEngine::enterModule("CModuleScrollSelector", rt::Value::object({{"data", items}, {"callback", callback}}));
}

void LoginView::_onPickerSelectHandler(const rt::Value& item) {
  if (!item.isObject()) return;
  // The id is the one put into the item when the list was built; once it is saved, the next
  // _requestToken goes to that server's host.
  ServerManager::saveCurrentServer(str(item.get("serverid")));
  _showServerName();
}

// ---- the terms box ---------------------------------------------------------------------------------------

void LoginView::onC1heckBoxClick(rt::Event&) {
  if (_privateCheckBox) _privateCheckBox->setVisible(!_privateCheckBox->visible());
}

void LoginView::showPrivateBox(rt::Event& e) {
  // The click has to stop here: bubbling on to the view it would reach onBgClick, which finds the
  // target outside the box and would hide the box at once.
  e.stopPropagation();
  // An earlier drag may have left the text scrolled, so the terms open at their beginning again.
  if (_privateTxt) _privateTxt->setY(_privateTxtOrgY);
  if (_privateBox) _privateBox->setVisible(true);
}

void LoginView::onClosePrivateBox(rt::Event&) {
  if (_privateBox) _privateBox->setVisible(false);
}

void LoginView::onBgClick(rt::Event& e) {
  // Walks from the clicked object up through its parents; meeting the box on the way means the tap
  // was inside it, and the box stays open.
  for (auto* o = dynamic_cast<fl::DisplayObject*>(e.target()); o; o = o->parent())
    if (o == _privateBox.get()) return;
  if (_privateBox && _privateBox->visible()) _privateBox->setVisible(false);
}

void LoginView::onMD(rt::Event& e) {
  e.stopPropagation();
  // Stage coordinates are used because the text itself moves during a drag, and positions measured
  // inside it would shift along.
  if (auto* m = dynamic_cast<fl::MouseEvent*>(&e)) _lastY = m->stageY;
}

void LoginView::onMV(rt::Event& e) {
  e.stopPropagation();
  auto* m = dynamic_cast<fl::MouseEvent*>(&e);
  if (!m || !_privateTxt) return;
  _dltY = m->stageY - _lastY;
  // Updated even while the limits hold the text still, so that turning back moves it at once.
  _lastY = m->stageY;
  // With an origin of 40, the text at 40 and a move from stage y 300 to 270, the step is -30 and
  // the text goes to 10. It cannot sink below its origin or rise more than kTermsScroll above it.
  double y = std::clamp(_privateTxt->y() + _dltY, _privateTxtOrgY - kTermsScroll, _privateTxtOrgY);
  _privateTxt->setY(y);
}

void LoginView::onMU(rt::Event&) {}

// ---------------------------------------------------------------- CModuleLogin

void CModuleLogin::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_MENU");
  // Comes before forThisEntry, so that the callback is tied to this entry and not to the one
  // before.
  newEntry();
  // Libraries that arrive after this entry was left build nothing. When every library is loaded
  // already this runs inside onEnter, before the module counts as entered: the entry number alone
  // tells (leaving changes it).
  CClass::loadSwf({"login.swf", "loading.swf", "msgbox.swf", "guide.swf"}, nullptr,
                  forThisEntry([](CModuleLogin& self, const rt::ValueList&) { self._completeHandler(); }));
}

void CModuleLogin::_completeHandler() {
  std::shared_ptr<fl::MovieClip> clip;
  if (auto cls = CClass::getClassDirect("login.login", "login.swf")) clip = cls->createAs<fl::MovieClip>();
  // The start-up does not stop here: the view makes itself an empty clip and the scene is still
  // pushed.
  if (!clip) CToolLog::o()->error("CModuleLogin: the symbol login.login of login.swf is missing");
  _view = std::make_shared<LoginView>(clip);
  // Leaves before the new scene is pushed, so the loading scene is not buried under it when that
  // module pops it.
  CEngine::exitModule("CModuleLoadingAndUpdate");
  _scene = std::make_shared<VFlashLayerScene>();
  _scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(_scene, nullptr, false);
}

void CModuleLogin::onExit(const rt::Value& params) {
  // An exit without an entry, or a second one, does nothing.
  if (!isEnter()) return;
  CToolLog::o()->debug("退出登录界面，");
  // Changes the entry number, so libraries still loading cannot build the screen after the exit.
  newEntry();
  CModuleBase::onExit(params);
  if (!_scene) return;
  std::weak_ptr<rt::Object> me = weak_from_this();
  // Emptied first, so the member no longer names the scene whatever runs during the removal; the
  // local pointer keeps it alive for the calls below.
  auto scene = std::exchange(_scene, nullptr);
  // Popping takes the top scene, so a login scene covered by another has to be removed by name
  // instead.
  if (VUXDirector::o()->runningScene() == scene) {
    VUXDirector::o()->popScene([me, this] {
      // The view is let go once the director has finished with the scene. The callback may come
      // after the module itself is gone, hence the check before the member is touched.
      if (me.lock()) _view = nullptr;
    });
  } else {
    VUXDirector::o()->removeScene(scene, [me, this] {
      if (me.lock()) _view = nullptr;
    });
  }
}
