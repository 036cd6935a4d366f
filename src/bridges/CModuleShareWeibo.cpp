/*
 * Carries a share from the module's entry to its exit. onEnter keeps the parameters and requests
 * the art; _loadUIComplete puts a shareWeiboView on the above layer, and the view acts on clicks,
 * or at once in express mode. A microblog share goes through the token check, a login if needed,
 * _sendWeiboWithImage and one of two end handlers; a messenger share is handed over and closes
 * directly. These ends meet in close(), which disposes of the view and leaves the module.
 * _disposed and _ended guard the view against late answers, and the entry number guards the module
 * against late art.
 */
#include "bridges/CModuleShareWeibo.h"

#include <utility>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "assets/VFlashImagePreload.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/Picture.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CPublicConfig.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/ManufacturerUtils.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "share/WeChatManager.h"
#include "startup/WebLogin.h"
#include "ui/VFlashRootNode.h"
#include "ui/common/MessageBox.h"
#include "ui/rewards/RewardBox.h"

namespace {

constexpr const char* kOverlay = "CModuleNetworkLoading";

// A null or undefined value becomes an empty string, so callers can test for missing fields with
// empty().
std::string textOf(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

bool onPhone() {
  std::string platform = ManufacturerUtils::getManufacturerType();
  return platform == ManufacturerUtils::TYPE_IOS || platform == ManufacturerUtils::TYPE_ANDROID;
}

// Gives an empty string when the configuration has no version object or no address in it; a post's
// text then ends with the separating space.
std::string shareUrl() {
  rt::Value version = CPublicConfig::o()->get("version");
  return version.isObject() ? textOf(version.get("share-url")) : std::string();
}

std::string lang(const char* id) { return CToolLanguage::o()->getLanguageString(id); }

// The microblog share reward: a box with the tickets, else the plain success message (closing itself).
void onWeiboReward(const rt::Value& reply) {
  if (reply.isObject() && reply.has("errcode")) {
    CToolLog::o()->warn("shareWeiboView: the share reward was refused: " + rt::JSON::stringify(reply));
    return;
  }
  // A reply that is no object leaves the status null and so gets the plain message. With status 0
  // and ticket 5 the reward box receives one item, "ticket" with the value 5.
  rt::Value status = reply.isObject() ? reply.get("status") : rt::Value();
  if (!status.isNullish() && rt::Value::looseEquals(status, 0)) {
    int ticket = reply.get("ticket").toInt();
    RewardBox::popWithData(rt::Value(lang("WEIBO_SHARE_REWARD")),
                           rt::Value::array({rt::Value::object({{"name", "ticket"}, {"value", ticket}})}));
  } else {
    MessageBox::popWithData(rt::Value(lang("WEIBO_WX_SHARE_SUCC")), nullptr, true);
  }
}

// In a scripted run (one that takes screenshots, "run.pictureDir" set), the picture to share is written
// there as "share-N.png", N counting from 1.
void keepPicture(const rt::Value& params) {
  std::string dir = rt::Settings::o().get("run.pictureDir");
  if (dir.empty() || !params.isObject()) return;
  auto image = params.get("image").as<fl::Bitmap>();
  if (!image || !image->bitmapData()) return;
  // The counter runs on across entries for the life of the process. Entries without a picture do
  // not advance it, but a failed write uses up its number.
  static int count = 0;
  std::string file = dir + "/share-" + std::to_string(++count) + ".png";
  if (image->bitmapData()->writePng(file))
    CToolLog::o()->info("share: the picture is written to " + file);
  else
    CToolLog::o()->warn("share: the picture cannot be written to " + file);
}

}  // namespace

// ---- shareWeiboView

shareWeiboView::shareWeiboView(std::shared_ptr<fl::MovieClip> mc, unsigned style, std::string defaultTxt,
                               std::string platform, std::shared_ptr<fl::Bitmap> image, const rt::Value& source,
                               bool express, std::string alternativeTxt)
    : VFlashLayer("shareWeiboView"),
      _movieClip(std::move(mc)),
      _style(style),
      _defaultTxt(std::move(defaultTxt)),
      _platform(std::move(platform)),
      _alternativeTxt(std::move(alternativeTxt)),
      _image(std::move(image)),
      _express(express) {
  // Without a source the type stays null and the chapter number 0, and both go to the reward
  // request as they are.
  if (source.isObject()) {
    if (source.has("type")) _sourceType = rt::Value(textOf(source.get("type")));
    if (source.has("cptnum")) _sourceChapterNum = source.get("cptnum").toUint();
  }
}

shareWeiboView::~shareWeiboView() { stopTimers(); }

// Needs a view already owned by a shared_ptr, so it cannot be used in the constructor. Timers,
// requests and listeners hold this weak pointer and therefore do not keep a closed dialog alive.
std::weak_ptr<shareWeiboView> shareWeiboView::weakSelf() {
  return std::static_pointer_cast<shareWeiboView>(shared_from_this());
}

void shareWeiboView::onInitialize() {
  // The art is not added in express mode, yet the view itself still sits on the layer, so close()
  // works the same way for both modes.
  if (_express) {
    _onShareButtonClicked(nullptr);
    return;
  }
  _initView();
}

// A child missing from the art is passed over without a message, so the rest of the dialog still
// gets its buttons.
void shareWeiboView::wire(const char* child, void (shareWeiboView::*handler)(rt::Event&)) {
  auto button = _movieClip ? _movieClip->getChild<fl::DisplayObject>(child) : nullptr;
  if (!button) return;
  button->setVisible(true);
  button->addEventListener("click", rt::EventListener::bindWeak(weakSelf(), handler), false, 0, true);
}

void shareWeiboView::showThumb() {
  auto thumb = _movieClip->getChild<fl::DisplayObjectContainer>("thumb");
  if (!thumb || !_image) return;
  // A picture 1000 pixels wide is shown 210 wide. The scale belongs to the display object; the
  // post encodes bitmapData, which keeps its full size.
  _image->setScaleX(THUMB_SCALE);
  _image->setScaleY(THUMB_SCALE);
  thumb->addChild(_image);
}

void shareWeiboView::_initView() {
  if (!_movieClip) return;
  addChild(_movieClip);
  if (_style < 1 || _style > 3) return;  // the art alone
  // The style is also the frame number. The jump comes before the lookups below because the frame
  // decides which children there are to find.
  _movieClip->gotoAndStop(rt::Value(_style));
  wire("closeBtn", &shareWeiboView::_onCancelButtonClicked);
  _shareTxt = _movieClip->getChild<fl::TextField>("text");
  // With an empty default text the field keeps what the art holds, and postText() reads it from
  // there.
  if (_shareTxt && !_defaultTxt.empty()) CFontUtils::setEmbeddedFonts(_shareTxt, rt::Value(_defaultTxt));
  if (_style == 1) {
    wire("sendWeiboBtn", &shareWeiboView::_onSendWeiboButtonClicked);
    wire("sendWXBtn", &shareWeiboView::_onSendWXButtonClicked);
    rt::Value account = CEngine::getData("CDataUserInfo");
    if (auto nickname = _movieClip->getChild<fl::TextField>("nickname"))
      CFontUtils::setEmbeddedFonts(nickname, rt::Value(account.isObject() ? textOf(account.get("nickname")) : ""));
    auto avatar = _movieClip->getChild<fl::DisplayObjectContainer>("avatar");
    std::string head = account.isObject() ? textOf(account.get("headpic")) : std::string();
    if (avatar && !head.empty()) {
      auto loader = std::make_shared<VFlashImageLoader>();
      avatar->addChild(loader);
      loader->setImageSource(head);
    }
  } else if (_style == 2) {
    showThumb();
    auto weibo = _movieClip->getChild<fl::DisplayObject>("shareWeiboBtn");
    auto wx = _movieClip->getChild<fl::DisplayObject>("shareWXBtn");
    // Stays null for a platform that is neither "weibo" nor "wechat"; both buttons are then hidden
    // and no listener is added.
    std::shared_ptr<fl::DisplayObject> button;
    if (_platform == "weibo") {
      button = weibo;
      if (wx) wx->setVisible(false);
    } else if (_platform == "wechat") {
      button = wx;
      if (weibo) weibo->setVisible(false);
    } else {
      if (weibo) weibo->setVisible(false);
      if (wx) wx->setVisible(false);
    }
    if (button) {
      button->setVisible(true);
      // wire() takes handlers with an rt::Event& parameter, while _onShareButtonClicked takes a
      // pointer so that it can also be called without an event; hence the lambda.
      std::weak_ptr<shareWeiboView> me = weakSelf();
      button->addEventListener("click", rt::EventListener([me](rt::Event& e) {
                                 if (auto self = me.lock()) self->_onShareButtonClicked(&e);
                               }),
                               false, 0, true);
    }
  } else {
    wire("sendWeiboBtn", &shareWeiboView::_onSendWeiboButton2Clicked);
    wire("sendWXBtn", &shareWeiboView::_onSendWXButton2Clicked);
    showThumb();
  }
}

void shareWeiboView::close() {
  // Disposal sets _disposed, so a second call stops here. The view goes first and the module after
  // it: onExit then finds no parent and does not remove the view again. That exit also drops the
  // module's reference to this view, so callers make close() their last step.
  if (_disposed) return;
  removeFromParent(true);
  CEngine::exitModule(CModuleShareWeibo::NAME);
}

void shareWeiboView::_onCancelButtonClicked(rt::Event&) { close(); }

// The two platforms end differently. A microblog share keeps the dialog open until the post is
// settled, while a messenger share closes it right after the handover, and also where there is no
// phone to share from.
void shareWeiboView::_onShareButtonClicked(rt::Event*) {
  if (_disposed) return;
  if (_platform == "weibo") {
    overlay(true);
    std::weak_ptr<shareWeiboView> me = weakSelf();
    CRemoteCall::o()->request(CHECK_ROUTE, rt::Value::object({}), CRemoteCall::Action([me](const rt::Value& reply) {
                                auto self = me.lock();
                                if (!self || self->_disposed) return;
                                // The overlay comes down before the reply is judged, because a
                                // refused check or an unknown state returns with the dialog still
                                // open.
                                self->overlay(false);
                                self->onExpiration(reply);
                              }));
  } else if (_platform == "wechat") {
    if (onPhone()) WeChatManager::instance()->shareImage(_image ? _image->bitmapData() : nullptr, "", 0);
    close();
  }
}

// A valid token is posted with at once. An expired one leads to the web login, and the post
// follows later from the callback with the renewed token.
void shareWeiboView::onExpiration(const rt::Value& reply) {
  if (!reply.isObject() || reply.has("errcode")) {
    CToolLog::o()->warn("shareWeiboView: the token check failed: " + rt::JSON::stringify(reply));
    return;
  }
  std::string state = textOf(reply.get("state"));
  if (state == TOKEN_OK) {
    makeWeibo();
    _sendWeiboWithImage(textOf(reply.get("accessToken")));
  } else if (state == TOKEN_EXPIRED) {
    std::weak_ptr<shareWeiboView> me = weakSelf();
    _showWeiboLoginView([me](const std::string& token) {
      auto self = me.lock();
      if (self && !self->_disposed) self->_sendWeiboWithImage(token);
    });
  } else {
    CToolLog::o()->warn("shareWeiboView: the token check answered the state \"" + state + "\"; nothing is posted");
  }
}

void shareWeiboView::makeWeibo() {
  auto& settings = rt::Settings::o();
  // Each share gets a new client. The listeners come off the old one first, so that a late result
  // of an earlier post cannot end this share.
  if (_weibo) {
    _weibo->removeEventListener(MicroBlogEvent::UPDATE_STATUS_RESULT, _onPosted);
    _weibo->removeEventListener(MicroBlogErrorEvent::UPDATE_STATUS_ERROR, _onPostFailed);
  }
  _weibo = std::make_shared<MicroBlog>();
  _weibo->consumerKey(settings.get("login.weiboAppKey"));
  _weibo->redirect_uri = settings.get("login.weiboRedirectUri");
  // The path has no leading slash, so the server base has to end with one.
  _weibo->proxyURI = textOf(CPublicConfig::o()->PHP_SERVER_BASE()) + PROXY_PATH;
}

// The callback runs after a successful renewal alone: the login yields a code, the server
// exchanges it for a token, and a refusal shows a message with the error code instead. The lambdas
// hold the callback and not the view, so the callback must check for itself that the view still
// lives.
void shareWeiboView::_showWeiboLoginView(std::function<void(const std::string&)> callback) {
  makeWeibo();
  _weibo->addEventListener(
      MicroBlogEvent::LOGIN_RESULT, rt::EventListener([callback](rt::Event& e) {
        auto* event = dynamic_cast<MicroBlogEvent*>(&e);
        std::string code = event && event->result.isObject() ? textOf(event->result.get("code")) : std::string();
        CToolLog::o()->info("shareWeiboView: renewing the microblog token with code " + rt::maskId(code));
        CRemoteCall::o()->request(TOKEN_ROUTE, rt::Value::object({{"code", code}}),
                                  CRemoteCall::Action([callback](const rt::Value& reply) {
                                    if (reply.isObject() && !reply.has("errcode")) {
                                      callback(textOf(reply.get("accessToken")));
                                      return;
                                    }
                                    rt::Value code = reply.isObject() ? reply.get("errcode") : rt::Value();
                                    CToolLog::o()->warn("shareWeiboView: the token renewal was refused");
                                    MessageBox::popWithData(rt::Value(lang("WEIBO_SEND_ERR") + textOf(code)));
                                  }));
      }));
  _weibo->webviewLogin(fl::Stage::main());
}

std::string shareWeiboView::postText() const {
  std::string text = _express ? _defaultTxt : (_shareTxt ? _shareTxt->text() : std::string());
  return text + " " + shareUrl();
}

void shareWeiboView::_sendWeiboWithImage(const std::string& accessToken) {
  // A non-zero _timeoutId marks a post under way. It is set before the delayed step below, so a
  // second click within those 30 ms is dropped too.
  if (_disposed || _timeoutId) return;  // one post at a time
  if (!_weibo) makeWeibo();
  overlay(true);
  std::weak_ptr<shareWeiboView> me = weakSelf();
  _timeoutId = rt::setTimeout(
      [me] {
        auto self = me.lock();
        if (!self) return;
        // This timer has already fired, so its id is cleared before onSendWeiboSuccess calls
        // stopTimers, which would otherwise clear a spent timer.
        self->_timeoutId = 0;
        CToolLog::o()->info("shareWeiboView: no answer to the post in time; it counts as sent");
        self->onSendWeiboSuccess(nullptr);
      },
      POST_TIMEOUT_MS);
  // The JPEG encoding runs synchronously in this callback; the short delay lets the overlay come
  // up before it. The time limit is already running meanwhile.
  _postDelay = rt::setTimeout(
      [me, accessToken] {
        auto self = me.lock();
        if (!self || self->_disposed || self->_ended) return;
        self->_postDelay = 0;
        self->_weibo->access_token(accessToken);
        self->_onPosted = rt::EventListener([me](rt::Event& e) {
          if (auto s = me.lock()) s->onSendWeiboSuccess(&e);
        });
        self->_onPostFailed = rt::EventListener([me](rt::Event& e) {
          if (auto s = me.lock()) s->onSendWeiboFailed(e);
        });
        // Both listeners must be on the client before updateStatus, or a quick answer would be
        // missed and the share would wait for the time limit.
        self->_weibo->addEventListener(MicroBlogEvent::UPDATE_STATUS_RESULT, self->_onPosted);
        self->_weibo->addEventListener(MicroBlogErrorEvent::UPDATE_STATUS_ERROR, self->_onPostFailed);
        std::string jpeg;
        if (self->_image && self->_image->bitmapData()) jpeg = fl::encodeJpegPicture(*self->_image->bitmapData(), 80);
        // With no picture or a failed encoding nothing is sent; calling the failure handler
        // directly takes the overlay down, stops the 30 s timer and closes the dialog.
        if (jpeg.empty()) {
          CToolLog::o()->warn("shareWeiboView: no picture to post");
          MicroBlogErrorEvent failed(MicroBlogErrorEvent::UPDATE_STATUS_ERROR);
          self->onSendWeiboFailed(failed);
          return;
        }
        self->_weibo->updateStatus(self->postText(), jpeg, "snapshot.png", "");
      },
      POST_DELAY_MS);
}

void shareWeiboView::onSendWeiboSuccess(rt::Event*) {
  // The first outcome wins: if the time limit at 30 s has counted the post as sent, an error at 31
  // s changes nothing and the reward is not asked for twice.
  if (_disposed || _ended) return;
  _ended = true;
  overlay(false);
  stopTimers();
  // onWeiboReward is a free function that touches no view, so its answer may arrive after the
  // dialog has closed.
  CRemoteCall::o()->request(
      REWARD_ROUTE, rt::Value::object({{"chn", "Weibo"}, {"type", _sourceType}, {"cptnum", _sourceChapterNum}}),
      CRemoteCall::Action(onWeiboReward));
  close();
}

void shareWeiboView::onSendWeiboFailed(rt::Event&) {
  if (_disposed || _ended) return;
  _ended = true;
  CToolLog::o()->warn("shareWeiboView: the post failed; the dialog closes");
  overlay(false);
  stopTimers();
  close();
}

// This button posts the stock picture. It loads asynchronously, so the dialog may be gone by the
// time it arrives; otherwise it replaces _image and the share goes on along the common path.
void shareWeiboView::_onSendWeiboButtonClicked(rt::Event&) {
  _platform = "weibo";
  std::weak_ptr<shareWeiboView> me = weakSelf();
  VFlashImagePreload::preload(STOCK_PICTURE, [me](const std::shared_ptr<fl::Bitmap>& picture) {
    auto self = me.lock();
    if (!self || self->_disposed) return;
    if (!picture) {
      CToolLog::o()->warn(std::string("shareWeiboView: no ") + STOCK_PICTURE + "; nothing is posted");
      return;
    }
    self->_image = picture;
    self->_onShareButtonClicked(nullptr);
  });
}

void shareWeiboView::_onSendWXButtonClicked(rt::Event&) {
  std::string description = _shareTxt ? _shareTxt->text() : std::string();
  // The search looks at the default text, not at what the player typed, so editing does not change
  // the choice. A marker counts only after some other text: in "AB推荐人代码" it is found at 2 and the
  // alternative text is used, while at position 0 the field's text stays.
  for (const char* marker : {"推荐人代码", "的全部考验"}) {
    size_t at = _defaultTxt.find(marker);
    if (at != std::string::npos && at > 0) {
      description = _alternativeTxt;
      break;
    }
  }
  // On other platforms the click ends here and the dialog stays open.
  if (!onPhone()) return;
  WeChatManager::instance()->shareLink(description, textOf(_sourceType), _sourceChapterNum);
  close();
}

void shareWeiboView::_onSendWeiboButton2Clicked(rt::Event&) {
  _platform = "weibo";
  _onShareButtonClicked(nullptr);
}

void shareWeiboView::_onSendWXButton2Clicked(rt::Event&) {
  _platform = "wechat";
  _onShareButtonClicked(nullptr);
}

void shareWeiboView::overlay(bool up) {
  // The flag pairs each enterModule with one exitModule. Repeated calls do nothing, so disposal
  // can lower the overlay without taking down one that this view did not raise.
  if (_overlayUp == up) return;
  _overlayUp = up;
  if (up)
    CEngine::enterModule(kOverlay);
  else
    CEngine::exitModule(kOverlay);
}

// Each id is set to 0 as it is cleared, so 0 means that no timer runs and further calls are
// harmless.
void shareWeiboView::stopTimers() {
  if (_timeoutId) rt::clearTimeout(std::exchange(_timeoutId, 0u));
  if (_postDelay) rt::clearTimeout(std::exchange(_postDelay, 0u));
}

void shareWeiboView::onDispose() {
  // Set first, because the pending answers test it before they touch the view. Lowering the
  // overlay here covers a dialog removed from outside in the middle of a post.
  _disposed = true;
  stopTimers();
  overlay(false);
  if (_weibo) {
    // The two listeners stay empty until the delayed step of a post has filled them, hence the
    // tests.
    if (_onPosted) _weibo->removeEventListener(MicroBlogEvent::UPDATE_STATUS_RESULT, _onPosted);
    if (_onPostFailed) _weibo->removeEventListener(MicroBlogErrorEvent::UPDATE_STATUS_ERROR, _onPostFailed);
  }
}

// ---- CModuleShareWeibo

CModuleShareWeibo::CModuleShareWeibo() : CModuleBase(NAME) {}
CModuleShareWeibo::~CModuleShareWeibo() = default;

void CModuleShareWeibo::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Each entry takes a new number and onExit takes another, so art requested by an earlier entry
  // fails the inEntry test in _loadUIComplete.
  newEntry();
  unsigned entry = entryNumber();
  if (_entryObserver) _entryObserver(params);
  keepPicture(params);
  // Parameters that are no object become an empty one, so the lookups here and in _loadUIComplete
  // need no test of their own.
  _params = params.isObject() ? params : rt::Value::object({});
  _callback = _params.get("callback");
  CToolLog::o()->info("share: " + textOf(_params.get("defaultTxt")));
  std::weak_ptr<CModuleShareWeibo> me = std::static_pointer_cast<CModuleShareWeibo>(shared_from_this());
  // Art already loaded answers inside getClassAsync, before the entry has ended: the dialog (and an
  // express share, which may leave the module at once) then starts on the next turn.
  auto entering = std::make_shared<bool>(true);
  CClass::getClassAsync(SYMBOL, LIBRARY, nullptr, [me, entry, entering](const rt::ValueList& args) {
    rt::Value cls = args.empty() ? rt::Value() : args[0];
    if (!*entering) {
      if (auto self = me.lock()) self->_loadUIComplete(entry, cls);
      return;
    }
    rt::setTimeout(
        [me, entry, cls] {
          if (auto self = me.lock()) self->_loadUIComplete(entry, cls);
        },
        0);
  });
  *entering = false;
}

void CModuleShareWeibo::_loadUIComplete(unsigned entry, const rt::Value& cls) {
  if (!inEntry(entry)) return;  // the module was left or entered again meanwhile
  // The delivered value tells only whether the load succeeded; the class to build from is looked
  // up again by name. On failure the module is left in the usual way, so the caller still gets its
  // callback.
  auto klass = cls.isNullish() ? nullptr : CClass::getClassDirect(SYMBOL, LIBRARY);
  auto mc = klass ? klass->createAs<fl::MovieClip>() : nullptr;
  if (!mc) {
    CToolLog::o()->error(std::string("CModuleShareWeibo: no ") + SYMBOL + " in " + LIBRARY + "; the share is left");
    CEngine::exitModule(NAME);
    return;
  }
  const rt::Value& p = _params;
  bool express = p.has("express") && p.get("express").truthy();
  // A missing platform arrives as an empty string, not as the constructor's default "weibo", and
  // in style 2 it hides both share buttons.
  auto view = std::make_shared<shareWeiboView>(mc, p.get("style").toUint(), textOf(p.get("defaultTxt")),
                                               textOf(p.get("platform")), p.get("image").as<fl::Bitmap>(),
                                               p.get("source"), express, textOf(p.get("alternativeTxt")));
  // Stored before addChild, since an express share can leave the module during that call. onExit
  // then clears the member; stored afterwards, it would hold a view that is already closed. The
  // local pointer keeps the view alive until the call returns.
  _weiboView = view;
  VFlashRootNode::o()->aboveLayer()->addChild(view);
}

void CModuleShareWeibo::onExit(const rt::Value& params) {
  // An exit without an entry does nothing, so the callback is not called again.
  if (!isEnter()) return;
  newEntry();
  // Left from outside the dialog: the dialog goes too.
  if (auto view = std::exchange(_weiboView, nullptr); view && view->parent()) view->removeFromParent(true);
  // Taken out of the member before the call, so an exit started from inside the callback finds
  // nothing left to call.
  rt::Value callback = std::exchange(_callback, rt::Value());
  _params = rt::Value::object({});  // the entry's parameters (its picture too) go with it
  if (callback.isFunction()) callback.call();
  CModuleBase::onExit(params);
}
