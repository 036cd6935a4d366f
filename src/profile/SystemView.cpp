/*
 * Adds the binding of a QQ and a microblog account to the battle settings view. Once the symbol
 * class has loaded, _initView finds the two buttons and their text fields and shows accounts
 * already bound as text instead of a button. A click opens a web login, its code goes to the
 * server, and the reply handler either swaps the button for the nickname or shows a message. The
 * callbacks hold the view weakly, so a pending login or request does not keep it alive.
 */
#include "profile/SystemView.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "profile/ProfileRules.h"
#include "rt/ExtensionContext.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "startup/WebLogin.h"
#include "ui/common/MessageBox.h"

namespace {
// A reply that is no object counts as refused, and so does one whose errcode is present with
// whatever value, even 0.
bool carriesErrcode(const rt::Value& reply) { return !reply.isObject() || !reply.get("errcode").isUndefined(); }

// Swaps a bind button for the line naming the bound account. Both pointers may be null, as the
// symbol need not contain either child.
void setRow(const std::shared_ptr<fl::DisplayObject>& button, const std::shared_ptr<fl::TextField>& field,
            const char* key, const std::string& nickname) {
  if (button) button->setVisible(false);
  if (field) {
    field->setText(profile::langText(key) + "\n" + nickname);
    field->setVisible(true);
  }
}
}  // namespace

SystemView::SystemView(unsigned weiboState, unsigned qqState, std::string weiboNickname, std::string qqNickname)
    : _weiboState(weiboState),
      _qqState(qqState),
      _weiboNickname(std::move(weiboNickname)),
      _qqNickname(std::move(qqNickname)) {}

SystemView::~SystemView() = default;

// shared_from_this needs an owning shared_ptr, so this must not be called from the constructor or
// the destructor.
std::weak_ptr<SystemView> SystemView::weakSelf() { return std::static_pointer_cast<SystemView>(shared_from_this()); }

void SystemView::onInitialize() {
  // Goes straight to VFlashLayer's initialisation and then loads this view's own symbol.
  VFlashLayer::onInitialize();
  auto me = weakSelf();
  CClass::getClassAsync(SYMBOL, LIBRARY, nullptr, [me](const rt::ValueList& args) {
    // An empty argument list passes a null class on to _initView; if the view is gone by then,
    // nothing happens.
    if (auto self = me.lock()) self->_initView(args.empty() ? nullptr : args[0].as<fl::SymbolClass>());
  });
}

void SystemView::_initView(const std::shared_ptr<fl::SymbolClass>& cls) {
  BattleSettingView::_initView(cls);
  // Without a clip there are no children to look up, so the button members stay null, which
  // dispose allows for.
  if (!_movieClip) return;
  auto me = weakSelf();
  _bindQQBtn = _movieClip->getChild<fl::DisplayObject>("bindQQBtn");
  // Kept in a member because dispose has to hand the same listener to removeEventListener.
  _qqClick = rt::EventListener::bindWeak(me, &SystemView::onBindQQButtonClicked);
  if (_bindQQBtn) _bindQQBtn->addEventListener("click", _qqClick, false, 0, true);
  _bindWeiboBtn = _movieClip->getChild<fl::DisplayObject>("bindWeiboBtn");
  _weiboClick = rt::EventListener::bindWeak(me, &SystemView::onBindWeiboButtonClicked);
  if (_bindWeiboBtn) _bindWeiboBtn->addEventListener("click", _weiboClick, false, 0, true);
  _weibotxt = _movieClip->getChild<fl::TextField>("weibotxt");
  _qqtxt = _movieClip->getChild<fl::TextField>("qqtxt");
  for (const auto& f : {_weibotxt, _qqtxt})
    if (f) CFontUtils::setEmbeddedFonts(f);
  // Only the self-bound state given to the constructor shows the nickname at once. In other states
  // the field is hidden and the button stays for binding.
  if (_weiboState == WEIBO_BOUND_SELF_MAPPED) setRow(_bindWeiboBtn, _weibotxt, "WEIBO_BIND_MSG_SELF_BIND", _weiboNickname);
  else if (_weibotxt) _weibotxt->setVisible(false);
  if (_qqState == QQ_BOUND_SELF_MAPPED) setRow(_bindQQBtn, _qqtxt, "QQ_BIND_MSG_SELF_BIND", _qqNickname);
  else if (_qqtxt) _qqtxt->setVisible(false);
}

void SystemView::onBindQQButtonClicked(rt::Event&) {
  auto& settings = rt::Settings::o();
  // Held in a member so that the login view lives on after this handler returns; another click
  // replaces it.
  _qqLoginView = std::make_shared<QQLoginView>(settings.get("login.qqClientId"), settings.get("login.qqRedirectUri"));
  auto me = weakSelf();
  // The listener is attached before webviewLogin starts, so an early result is not missed.
  _qqLoginView->addEventListener(QQLoginEvent::LOGIN_SUCCESSFUL, rt::EventListener([me](rt::Event& e) {
                                   auto* event = dynamic_cast<QQLoginEvent*>(&e);
                                   rt::Value code = event ? event->result.get("code") : rt::Value();
                                   // The log gets the code only through maskId, while the request
                                   // carries it in full.
                                   CToolLog::o()->info("SystemView: binding QQ with code " +
                                                       rt::maskId(profile::textOf(code)));
                                   // The request does not depend on the view still existing; only
                                   // the handling of its reply does.
                                   CRemoteCall::o()->request(BIND_QQ_ROUTE, rt::Value::object({{"code", code}}),
                                                             CRemoteCall::Action([me](const rt::Value& reply) {
                                                               if (auto self = me.lock()) self->onQQReply(reply);
                                                             }));
                                 }));
  _qqLoginView->webviewLogin(fl::Stage::main());
}

void SystemView::onQQReply(const rt::Value& reply) {
  if (carriesErrcode(reply)) {
    CToolLog::o()->warn("SystemView: the QQ binding was refused: " + rt::JSON::stringify(reply));
    return;
  }
  // A state that is no finite number reads as 0 through intOf. One that matches neither constant
  // changes nothing and shows no message.
  unsigned state = static_cast<unsigned>(profile::intOf(reply.get("state")));
  if (state == QQ_BOUND_SELF_MAPPED) {
    MessageBox::popWithData(rt::Value(profile::langText("WEIBO_BIND_MSG_OK")));
    setRow(_bindQQBtn, _qqtxt, "QQ_BIND_MSG_SELF_BIND", profile::textOf(reply.get("nickname")));
  } else if (state == QQ_BOUND_OTHER_MAPPED) {
    // The button is left in place here, so the player can try again with another account.
    MessageBox::popWithData(rt::Value(profile::langText("QQ_BIND_MSG_OTHER_BIND")));
  }
}

void SystemView::onBindWeiboButtonClicked(rt::Event&) {
  auto& settings = rt::Settings::o();
  _weibo = std::make_shared<MicroBlog>();
  // Key and redirect address must be set before webviewLogin below uses this object.
  _weibo->consumerKey(settings.get("login.weiboAppKey"));
  _weibo->redirect_uri = settings.get("login.weiboRedirectUri");
  auto me = weakSelf();
  _weibo->addEventListener(MicroBlogEvent::LOGIN_RESULT, rt::EventListener([me](rt::Event& e) {
                             auto* event = dynamic_cast<MicroBlogEvent*>(&e);
                             // An event of another class or a null code gives "", and the request
                             // is sent with that.
                             std::string code = event ? profile::textOf(event->result.get("code")) : std::string();
                             CToolLog::o()->info("SystemView: binding the microblog with code " + rt::maskId(code));
                             // The loading overlay covers only the server request, not the web
                             // login before it.
                             CEngine::enterModule(profile::OVERLAY);
                             CRemoteCall::o()->request(BIND_WEIBO_ROUTE, rt::Value::object({{"code", code}}),
                                                       CRemoteCall::Action([me](const rt::Value& reply) {
                                                         // Comes before the lock on purpose: the overlay is
                                                         // not part of this view and has to go even when the
                                                         // view has been destroyed in the meantime.
                                                         CEngine::exitModule(profile::OVERLAY);
                                                         if (auto self = me.lock()) self->onWeiboReply(reply);
                                                       }));
                           }));
  _weibo->webviewLogin(fl::Stage::main());
}

void SystemView::onWeiboReply(const rt::Value& reply) {
  // A refusal is only logged; the button stays visible and the text field is left as it was.
  if (carriesErrcode(reply)) {
    CToolLog::o()->warn("SystemView: the microblog binding was refused: " + rt::JSON::stringify(reply));
    return;
  }
  unsigned state = static_cast<unsigned>(profile::intOf(reply.get("state")));
  if (state == WEIBO_BOUND_SELF_MAPPED) {
    MessageBox::popWithData(rt::Value(profile::langText("WEIBO_BIND_MSG_OK")));
    // The nickname shown comes from this reply; _weiboNickname keeps the value given to the
    // constructor.
    setRow(_bindWeiboBtn, _weibotxt, "WEIBO_BIND_MSG_SELF_BIND", profile::textOf(reply.get("nickname")));
  } else if (state == WEIBO_BOUND_OTHER_MAPPED) {
    MessageBox::popWithData(rt::Value(profile::langText("WEIBO_BIND_MSG_OTHER_BIND")));
  }
}

void SystemView::dispose() {
  _weibo = nullptr;
  _qqLoginView = nullptr;
  // Button and listener are both checked because dispose may run before the symbol has loaded. The
  // listeners come off before the base class does its own clean-up.
  if (_bindQQBtn && _qqClick) _bindQQBtn->removeEventListener("click", _qqClick);
  if (_bindWeiboBtn && _weiboClick) _bindWeiboBtn->removeEventListener("click", _weiboClick);
  BattleSettingView::dispose();
}
