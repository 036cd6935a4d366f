/*
 * Carries a server push to the player and the player's answer back to the event screen. The
 * module's handler prepares the record and passes it to popWithData, which puts a view in the
 * dialog queue; the view builds its clip in _initView and both buttons end in leave(). The static
 * _hasOpen links the two ends: it is set on queueing and cleared in leave(), and until then
 * further notices are refused.
 */
#include "events/SpecialEvtNotifyView.h"

#include "assets/CFontUtils.h"
#include "common/CommonSymbols.h"
#include "events/CModuleSpecialEvent.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLog.h"
#include "services/HomeNeighbours.h"
#include "services/SpecialEvents.h"
#include "ui/VUXDialogQueue.h"

namespace {
// A module that exists but has not been entered counts as null, so onOKClick then enters it
// instead of refreshing a screen that is not open.
std::shared_ptr<CModuleSpecialEvent> eventModule() {
  auto m = std::dynamic_pointer_cast<CModuleSpecialEvent>(
      CEngine::sharedEngine()->moduleManager()->getModule(CModuleSpecialEvent::NAME));
  return m && m->isEnter() ? m : nullptr;
}
// Lets callers read from a value that may not be a record: they get an empty Value instead.
rt::Value field(const rt::Value& o, const char* key) { return o.isObject() ? o.get(key) : rt::Value(); }
}  // namespace

SpecialEvtNotifyView::SpecialEvtNotifyView() = default;

bool SpecialEvtNotifyView::hasOpen() { return _hasOpen; }

std::shared_ptr<SpecialEvtNotifyView> SpecialEvtNotifyView::popWithData(const rt::Value& data) {
  // The first test asks the queue about this class, the second covers the whole time until a
  // button is pressed.
  if (VUXDialogQueue::o()->checkQueue(QUEUE_CLASS) || _hasOpen) return nullptr;
  auto view = std::make_shared<SpecialEvtNotifyView>();
  // The clip does not exist yet, so this only stores the record; _initView writes the text from
  // it. It must therefore come before the view is queued.
  view->setData(data);
  view->_setDialogStyle(STYLE_NO);
  VUXDialogQueue::o()->AddQueue(view);
  _hasOpen = true;
  return view;
}

void SpecialEvtNotifyView::_initView() {
  _msgboxMC = CommonSymbols::createClip(SYMBOL, LIBRARY);
  if (_msgboxMC) {
    addChild(_msgboxMC);
    if (auto t = _msgboxMC->getChild<fl::TextField>("contentTxt")) {
      CFontUtils::setEmbeddedFonts(t);
      t->setText(field(_data, "content").toString());
    }
    std::weak_ptr<SpecialEvtNotifyView> me = std::static_pointer_cast<SpecialEvtNotifyView>(shared_from_this());
    // Kept in members because leave() needs the same listener objects to take them off again.
    _ok = rt::EventListener::bindWeak(me, &SpecialEvtNotifyView::onOKClick);
    _cancel = rt::EventListener::bindWeak(me, &SpecialEvtNotifyView::onCancelClick);
    if (auto b = okBtn()) b->addEventListener("click", _ok);
    if (auto b = cancelBtn()) b->addEventListener("click", _cancel);
  } else {
    CToolLog::o()->error(std::string("SpecialEvtNotifyView: no ") + SYMBOL + " in " + LIBRARY);
  }
  VUXDialogBase::_initView();
}

std::shared_ptr<fl::DisplayObject> SpecialEvtNotifyView::okBtn() const {
  return _msgboxMC ? _msgboxMC->getChildByName("okBtn") : nullptr;
}
std::shared_ptr<fl::DisplayObject> SpecialEvtNotifyView::cancelBtn() const {
  return _msgboxMC ? _msgboxMC->getChildByName("cancelBtn") : nullptr;
}

void SpecialEvtNotifyView::setData(const rt::Value& data) {
  _data = data;
  if (_msgboxMC)
    if (auto t = _msgboxMC->getChild<fl::TextField>("contentTxt")) t->setText(field(data, "content").toString());
}

void SpecialEvtNotifyView::close(const rt::Value&) {}

void SpecialEvtNotifyView::closeDialog() {
  // Leaving the parent may drop the last reference to this view, and the base call below still
  // needs it.
  auto keep = shared_from_this();
  removeFromParent();
  VUXDialogBase::closeDialog();
}

// Shared end of both buttons. The queue is told first, then the flag is cleared so a new notice
// can be queued, and the listeners come off before the view is removed.
void SpecialEvtNotifyView::leave() {
  auto keep = shared_from_this();
  VUXDialogQueue::o()->OnDialogClosed(this);
  _hasOpen = false;
  if (auto b = okBtn(); b && _ok) b->removeEventListener("click", _ok);
  if (auto b = cancelBtn(); b && _cancel) b->removeEventListener("click", _cancel);
  // The parent is tested because the view may already be out of the tree at this point.
  if (parent()) removeFromParent(true);
}

void SpecialEvtNotifyView::onOKClick(rt::Event&) {
  // The reference held inside leave() ends when it returns, but _data is still read afterwards.
  auto keep = shared_from_this();
  leave();
  rt::Value order = field(_data, "event_order_id");
  if (auto events = eventModule()) {
    events->refreshList(order);
    return;
  }
  rt::Value params = rt::Value::object();
  rt::Value cfg = SpecialEvtHelper::getCFGById(field(_data, "event_id"));
  // The drama is passed on only when the event's configuration names one; the order id is always
  // set.
  if (cfg.isObject() && cfg.has("dramaid")) params.set("dramaid", cfg.get("dramaid"));
  params.set("event_order_id", order);
  CEngine::enterModule(CModuleSpecialEvent::NAME, params);
}

void SpecialEvtNotifyView::onCancelClick(rt::Event&) { leave(); }

void CModuleSpecialEventNotify::onInit(const rt::Value& params) {
  CModuleBase::onInit(params);
  std::weak_ptr<CModuleSpecialEventNotify> me =
      std::static_pointer_cast<CModuleSpecialEventNotify>(shared_from_this());
  // The weak pointer keeps the listener on the shared remote-call object from holding the module
  // alive.
  _onPush = CRemoteCall::Action([me](const rt::Value& msg) {
    if (auto self = me.lock()) self->onSpecialEvtHappened(msg);
  });
  CRemoteCall::o()->addEventListener(PUSH, _onPush);
}

void CModuleSpecialEventNotify::onDestroy(const rt::Value& params) {
  CModuleBase::onDestroy(params);
  // The exchange empties the member, so a second onDestroy finds nothing to remove.
  if (_onPush) CRemoteCall::o()->removeEventListener(PUSH, std::exchange(_onPush, nullptr));
}

void CModuleSpecialEventNotify::onSpecialEvtHappened(const rt::Value& msg) {
  CToolLog::o()->debug("你有新的特殊事件");
  rt::Value data = field(msg, "data");
  if (!data.isObject()) {
    CToolLog::o()->warn("CModuleSpecialEventNotify: a push without an event record; ignored");
    return;
  }
  rt::Value me = CEngine::getData("CDataUserInfo");
  const bool own = rt::Value::looseEquals(field(data, "user_id"), field(me, "uid"));
  // Must be written before popWithData, since the view takes its text from this field.
  data.set("content", own ? OWN_TEXT : FRIEND_TEXT);
  // This and the home entrance below happen for each valid push, even when popWithData refuses a
  // further notice.
  if (auto events = eventModule()) events->refreshList(field(data, "event_order_id"));
  if (auto home = std::dynamic_pointer_cast<IHomeScreen>(
          CEngine::sharedEngine()->moduleManager()->getModule("CModuleMainSceneStarling")))
    home->showSpEnter(nullptr);
  SpecialEvtNotifyView::popWithData(data);
}
