/*
 * Looks up the parts of one container clip, wraps four of them in panel objects and switches
 * between these by show and hide calls. onInitialize must run first: it builds the panels, then
 * wires them, then runs afterInit. Requests from a panel's own buttons arrive as events on that
 * panel, while an opened mail or a picked friend arrives on the shared bus with its data, which is
 * handed on to the reader or the writer.
 */
#include "social/MailMainView.h"

#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "social/MailContentView.h"
#include "social/MailController.h"
#include "social/MailViews.h"
#include "social/MailWriteView.h"

namespace {
// A missing clip is logged and passed on as null, so the panel object is still built and the
// handlers can call it without a null check.
std::shared_ptr<fl::MovieClip> mailPanelArt(const std::shared_ptr<fl::MovieClip>& ui, const char* name) {
  auto art = ui ? ui->getChild<fl::MovieClip>(name) : nullptr;
  if (!art) CToolLog::o()->error(std::string("MailMainView: the art has no panel ") + name);
  return art;
}

void shownIf(const std::shared_ptr<fl::DisplayObject>& o, bool shown) {
  if (o) o->setVisible(shown);
}
}  // namespace

MailMainView::MailMainView(std::shared_ptr<fl::MovieClip> ui) : VFlashLayer("CMailView"), _ui(std::move(ui)) {
  if (_ui) addChild(_ui);
}

void MailMainView::onInitialize() {
  VFlashLayer::onInitialize();
  // Looked up before the panels, because the writer's constructor takes _bottomBarMc and the
  // friend picker's takes _girlMC.
  _bottomBarMc = _ui ? _ui->getChild<fl::DisplayObject>("bottomBarMC") : nullptr;
  _girlMC = _ui ? _ui->getChild<fl::DisplayObject>("girlMC") : nullptr;
  _mailListView = std::make_shared<MailListView>(mailPanelArt(_ui, "mailListView"));
  addChild(_mailListView);
  _mailListView->hide();
  _mailContentView = std::make_shared<MailContentView>(mailPanelArt(_ui, "mailContentView"));
  addChild(_mailContentView);
  _mailContentView->hide();
  _mailWriteView = std::make_shared<MailWriteView>(mailPanelArt(_ui, "sendMailView"), _bottomBarMc);
  addChild(_mailWriteView);
  _mailWriteView->hide();
  _mailFriendListView = std::make_shared<MailFriendListView>(mailPanelArt(_ui, "mailFriendList"), _girlMC);
  addChild(_mailFriendListView);
  _mailFriendListView->hide();
  // Comes after all four panels exist, since initListeners dereferences them unchecked. afterInit
  // comes last: a callback that called setRecieverInfo any earlier would hit its null check and do
  // nothing.
  initListeners();
  if (afterInit) afterInit(afterParma);
}

void MailMainView::initListeners() {
  // The screen owns the panels, so their listeners hold it weakly; a strong pointer would keep
  // both alive. The lambdas dereference me.lock() unchecked and count on guarded to skip the call
  // once the screen is gone.
  std::weak_ptr<MailMainView> me = std::static_pointer_cast<MailMainView>(shared_from_this());
  auto on = [me](const std::shared_ptr<rt::EventDispatcher>& panel, const char* type, void (MailMainView::*handler)()) {
    panel->addEventListener(type, rt::EventListener::guarded(me, [me, handler](rt::Event&) { ((*me.lock()).*handler)(); }),
                            false, 0, true);
  };
  _mailListView->addEventListener(
      CLOSE_EVENT, rt::EventListener::guarded(me, [](rt::Event&) { CEngine::exitModule(MailController::MODULE_NAME); }),
      false, 0, true);
  on(_mailListView, SHOW_WRITE_VIEW, &MailMainView::showWriteView);
  on(_mailListView, FEEDBACK, &MailMainView::feedback);
  // Several panels send the same "mail_close", but each is its own dispatcher, so every close
  // reaches the handler registered on that panel.
  on(_mailContentView, CLOSE_EVENT, &MailMainView::onContentClose);
  on(_mailWriteView, CLOSE_EVENT, &MailMainView::onSentClose);
  on(_mailWriteView, SHOW_FRIEND_LIST_VIEW, &MailMainView::_onShowFriendListView);
  on(_mailFriendListView, CLOSE_EVENT, &MailMainView::onFriendListClose);
  // Kept in fields because onDispose has to hand the bus the same listener objects to remove them.
  _onContentBus = gpu::EventListener::guarded(me, [me](gpu::Event& e) { me.lock()->showMailContent(e.data()); });
  _onPickedBus = gpu::EventListener::guarded(me, [me](gpu::Event& e) { me.lock()->_onHideMailFirendListView(e.data()); });
  auto bus = CEventBus::sharedBus();
  bus->addEventListener(SHOW_MAIL_CONTENT, _onContentBus);
  bus->addEventListener(HIDE_FRIEND_LIST_VIEW, _onPickedBus);
}

void MailMainView::onDispose() {
  auto bus = CEventBus::sharedBus();
  // std::exchange empties the field while passing the old listener on, so a second dispose finds
  // nothing to remove.
  if (_onContentBus) bus->removeEventListener(SHOW_MAIL_CONTENT, std::exchange(_onContentBus, nullptr));
  if (_onPickedBus) bus->removeEventListener(HIDE_FRIEND_LIST_VIEW, std::exchange(_onPickedBus, nullptr));
  CToolLog::o()->debug(classInfo().name() + " dispose");
  VFlashLayer::onDispose();
  _disposed = true;
}

// Before onInitialize this does nothing, and the request is not remembered. Showing the list also
// reloads it from the controller.
void MailMainView::showMailList() {
  if (!_mailListView) return;
  shownIf(_girlMC, true);
  _mailListView->show();
  _mailContentView->hide();
  _mailWriteView->hide();
}

// Does not touch _girlMC or the list panel: feedback hides both first, and on the afterInit route
// the list is still hidden from onInitialize.
void MailMainView::setRecieverInfo(const rt::Value& params) {
  if (!_mailWriteView) return;
  _mailFriendListView->hide();
  _mailContentView->hide();
  _mailWriteView->show();
  shownIf(_bottomBarMc, true);
  _mailWriteView->setRecieveInfo(params.isObject() ? params.get("data") : rt::Value());
}

void MailMainView::showWriteView() {
  shownIf(_girlMC, false);
  _mailListView->hide();
  _mailContentView->hide();
  _mailWriteView->show();
}

void MailMainView::feedback() {
  shownIf(_girlMC, false);
  _mailListView->hide();
  _mailContentView->hide();
  // Wrapped under "data" because setRecieverInfo unpacks that key; the writer gets the inner
  // object, with id -2.
  rt::Value desk = rt::Value::object({{"id", FEEDBACK_ID},
                                      {"name", CToolLanguage::o()->getLanguageString("MAIL_MSG_15")},
                                      {"noSerachBtn", true},
                                      {"headpic", "card_head_sys.png"}});
  setRecieverInfo(rt::Value::object({{"data", desk}}));
}

// The record is the one MailListItem::_showContent builds when a row is clicked.
void MailMainView::showMailContent(const rt::Value& record) {
  shownIf(_girlMC, false);
  _mailListView->hide();
  _mailContentView->show();
  _mailContentView->showContent(record);
  _mailWriteView->hide();
}

void MailMainView::onContentClose() {
  shownIf(_girlMC, true);
  // show() reloads the grid, which is when the mail just read gets its read frame.
  _mailListView->show();
  _mailContentView->hide();
}

void MailMainView::onSentClose() {
  shownIf(_girlMC, true);
  _mailListView->show();
  _mailWriteView->hide();
}

// The bottom bar goes away while the picker is open; both ways out, a pick and a plain close, must
// bring it back.
void MailMainView::_onShowFriendListView() {
  shownIf(_girlMC, false);
  _mailWriteView->onlyVisible();
  _mailFriendListView->show();
  shownIf(_bottomBarMc, false);
}

void MailMainView::_onHideMailFirendListView(const rt::Value& recipient) {
  _mailContentView->hide();
  _mailWriteView->show();
  _mailWriteView->setRecieveInfo(recipient);
  _mailFriendListView->hide();
  shownIf(_bottomBarMc, true);
}

// Unlike a pick, closing skips setRecieveInfo, so the writer is given no new recipient.
void MailMainView::onFriendListClose() {
  _mailContentView->hide();
  _mailWriteView->show();
  _mailFriendListView->hide();
  shownIf(_bottomBarMc, true);
}
