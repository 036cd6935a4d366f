/*
 * Runs the panel for writing a mail and the friend picker that supplies its recipient.
 * setRecieveInfo stores the recipient in _recieveInfo, toSendMail checks it and the text and hands
 * them to MailController, and the reply comes back through onSendMail or onSendFailed, which end
 * the _isSending state. A search click dispatches SHOW_FRIEND_LIST_VIEW; the picker fetches the
 * friends at every show, and a row's select button puts the chosen friend on the shared bus with
 * HIDE_FRIEND_LIST_VIEW. Request callbacks hold weak pointers, so a pending reply does not keep a
 * view alive.
 */
#include "social/MailWriteView.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "social/CModuleFriend.h"
#include "social/FriendItemBaseData.h"
#include "social/MailController.h"
#include "social/MailMainView.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/common/HeadImageLoader.h"
#include "ui/common/MessageBox.h"

namespace {
// A missing value becomes an empty string, so a field stays blank instead of showing the text form
// of null.
std::string writerText(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

void writerShown(const std::shared_ptr<fl::DisplayObject>& o, bool shown) {
  if (o) o->setVisible(shown);
}

void writerBox(const char* key) { MessageBox::popWithData(rt::Value(CToolLanguage::o()->getLanguageString(key))); }

// Without a user record the result is an empty value, which writerText turns into "".
rt::Value ownRecord(const char* key) {
  rt::Value user = CEngine::getData("CDataUserInfo");
  return user.isObject() ? user.get(key) : rt::Value();
}

// Spaces, tabs, carriage returns, line feeds and form feeds at both ends.
bool blankText(const std::string& s) { return s.find_first_not_of(" \t\r\n\f") == std::string::npos; }
}  // namespace

// ---- MailWriteView

MailWriteView::MailWriteView(std::shared_ptr<fl::MovieClip> ui, std::shared_ptr<fl::DisplayObject> bottomBar)
    : MailBaseView(std::move(ui)), _bottomBar(std::move(bottomBar)) {}

// shared_from_this needs a shared_ptr that already owns the view, so this cannot be called from
// the constructor.
std::weak_ptr<MailWriteView> MailWriteView::weakSelf() {
  return std::static_pointer_cast<MailWriteView>(shared_from_this());
}

void MailWriteView::initUI() {
  MailBaseView::initUI();
  if (!_ui) return;
  _writeNameTxt = _ui->getChild<fl::TextField>("writeNameTxt");
  _searchFriendBtn = _ui->getChild<fl::DisplayObject>("searchFriendBtn");
  _writeContentTxt = _ui->getChild<fl::TextField>("mailContentTxt");
  _sendMailBtn = _ui->getChild<fl::DisplayObject>("sendBtn");
  _fromNameTxt = _ui->getChild<fl::TextField>("fromName");
  _noContentTxt = _ui->getChild<fl::TextField>("noContentTxt");
  if (_writeContentTxt) {
    _writeContentTxt->setType("input");
    _writeContentTxt->setSelectable(false);
    _writeContentTxt->setWordWrap(true);
    _writeContentTxt->setMultiline(true);
  }
  if (_noContentTxt) _noContentTxt->setMouseEnabled(false);
  for (const auto& field : {_writeNameTxt, _fromNameTxt, _writeContentTxt, _noContentTxt})
    if (field) CFontUtils::setEmbeddedFonts(field);
  // Both heads share size and x; the recipient's sits 247 below the own one (264.45 - 17.45).
  _fromHeadPic = std::make_shared<HeadImageLoader>(118, 118, -1);
  _fromHeadPic->setX(28.2);
  _fromHeadPic->setY(17.45);
  _ui->addChild(_fromHeadPic);
  _toHeadPic = std::make_shared<HeadImageLoader>(118, 118, -1);
  _toHeadPic->setX(28.2);
  _toHeadPic->setY(264.45);
  _ui->addChild(_toHeadPic);
}

void MailWriteView::initListeners() {
  MailBaseView::initListeners();
  auto me = weakSelf();
  // The lambda uses me.lock() without a test, so it relies on guarded() to run it only while the
  // view exists.
  onClick(_sendMailBtn, rt::EventListener::guarded(me, [me](rt::Event&) { me.lock()->toSendMail(); }));
  onClick(_searchFriendBtn, rt::EventListener::bindWeak(me, &MailWriteView::_onSearchBtnClick));
  // The recipient's head opens the picker too, and it stays clickable when the search button is
  // hidden; _onSearchBtnClick therefore checks noSerachBtn itself.
  onClick(_toHeadPic, rt::EventListener::bindWeak(me, &MailWriteView::_onSearchBtnClick));
  if (_writeContentTxt) {
    _writeContentTxt->addEventListener("focusIn", rt::EventListener::bindWeak(me, &MailWriteView::_onFocusIn));
    _writeContentTxt->addEventListener("focusOut", rt::EventListener::bindWeak(me, &MailWriteView::_onFocusOut));
  }
}

void MailWriteView::onDispose() {
  _isSending = false;
  MailBaseView::onDispose();
}

void MailWriteView::setOwnHead() {
  if (!_fromHeadPic) return;
  rt::Value vip = CEngine::getData("CDataUserVipInfo");
  _fromHeadPic->setVip(vip.isObject() ? vip.get("viplevel") : rt::Value());
  std::string head = writerText(ownRecord("headpic"));
  // The name is checked together with the media path, as one key. An empty or refused name is
  // replaced by DEFAULT_HEAD before it reaches the loader.
  if (head.empty() || !FPathUtils::isValidKey(CApplicationConfig::o()->RESOURCE_PATH_MEDIA + head)) {
    CToolLog::o()->warn("MailWriteView: refused own head picture \"" + head + "\"; the default head is shown");
    head = DEFAULT_HEAD;
  }
  _fromHeadPic->setImageSource(head);
}

// Makes the search button visible whatever the recipient, so a fixed recipient's button stays
// hidden only if setRecieveInfo runs after this.
void MailWriteView::show() {
  MailBaseView::show();
  if (_fromNameTxt) _fromNameTxt->setText(writerText(ownRecord("nickname")));
  writerShown(_writeContentTxt, true);
  writerShown(_searchFriendBtn, true);
  setOwnHead();
  if (_toHeadPic) {
    // After hide() the recipient is null and the default head appears; after onlyVisible() it is
    // still set and its own picture is loaded again.
    rt::Value pic = _recieveInfo.isObject() ? _recieveInfo.get("headpic") : rt::Value();
    _toHeadPic->setImageSource(pic.isNullish() ? DEFAULT_HEAD : pic.toString());
  }
}

// Drops the draft and the recipient, unlike onlyVisible(). Until setRecieveInfo is called again,
// toSendMail stops at its recipient check.
void MailWriteView::hide() {
  MailBaseView::hide();
  if (_writeNameTxt) _writeNameTxt->setText(NO_RECIPIENT);
  if (_writeContentTxt) _writeContentTxt->setText("");
  writerShown(_noContentTxt, true);
  _recieveInfo = nullptr;
  writerShown(_writeContentTxt, false);
}

void MailWriteView::setRecieveInfo(const rt::Value& recipient) {
  // Anything but an object is ignored, and the previous recipient stays in place.
  if (!recipient.isObject()) return;
  _recieveInfo = recipient;
  if (_writeNameTxt) _writeNameTxt->setText(writerText(recipient.get("name")));
  if (_toHeadPic) {
    _toHeadPic->setVip(recipient.get("viplevel"));
    _toHeadPic->setImageSource(writerText(recipient.get("headpic")));
  }
  setOwnHead();
  bool fixed = recipient.get("noSerachBtn").truthy();
  // Example: noSerachBtn true with id 12 hides the button and sets _afterClose to leave the mail
  // module. With noSerachBtn true and id 0 the button is hidden as well, by the last line, but
  // _afterClose is left as it was.
  if (fixed && recipient.get("id").toNumber() > 0) {
    writerShown(_searchFriendBtn, false);
    _afterClose = [] { CEngine::exitModule(MailController::MODULE_NAME); };
    return;
  }
  writerShown(_searchFriendBtn, !fixed);
}

void MailWriteView::_onSearchBtnClick(rt::Event&) {
  if (_recieveInfo.isObject() && _recieveInfo.get("noSerachBtn").truthy()) return;
  rt::Event show(MailMainView::SHOW_FRIEND_LIST_VIEW);
  dispatchEvent(show);
}

void MailWriteView::onlyVisible() {
  writerShown(_ui, false);
  writerShown(_writeContentTxt, false);
}

void MailWriteView::_onFocusIn(rt::Event&) { writerShown(_noContentTxt, false); }

// The hint returns only if the field was left empty; a single space counts as text here, although
// toSendMail refuses it as blank.
void MailWriteView::_onFocusOut(rt::Event&) {
  if (_writeContentTxt && _writeContentTxt->text().empty()) writerShown(_noContentTxt, true);
}

// Checks run in order: a send in progress, then the recipient, then the text. Each refusal returns
// before _isSending is set, so the player can correct the mail and click again.
void MailWriteView::toSendMail() {
  if (_isSending) return;
  rt::Value id = _recieveInfo.isObject() ? _recieveInfo.get("id") : rt::Value();
  if (id.isNullish() || rt::Value::looseEquals(id, "")) {
    writerBox("MAIL_MSG_4");
    return;
  }
  std::string content = _writeContentTxt ? _writeContentTxt->text() : "";
  // blankText only tests the text. " \n " is refused, while " hi " is sent with its spaces.
  if (blankText(content)) {
    writerBox("MAIL_MSG_5");
    return;
  }
  // Set before the request goes out, so a second click is ignored until one of the two callbacks
  // clears it, and a callback that ran at once would not have its reset overwritten.
  _isSending = true;
  auto me = weakSelf();
  // Both tests are needed: the view may be gone, or it may be disposed while some other owner
  // still holds it.
  auto sent = [me](const rt::Value& reply) {
    auto self = me.lock();
    if (self && !self->isDisposed()) self->onSendMail(reply);
  };
  auto refused = [me] {
    auto self = me.lock();
    if (self && !self->isDisposed()) self->onSendFailed();
  };
  // Feedback has no player as its target, so it carries the sender's nickname in place of a
  // recipient id; any other id is passed on as text.
  if (id.toNumber() == MailMainView::FEEDBACK_ID)
    MailController::inst().feedback(writerText(ownRecord("nickname")), content, sent, refused);
  else
    MailController::inst().writeMail(id.toString(), content, sent, refused);
}

// The hint is shown by hand because clearing the text in code is not a focusOut. _recieveInfo is
// kept, so another mail to the same player can follow.
void MailWriteView::onSendMail(const rt::Value&) {
  _isSending = false;
  writerShown(_noContentTxt, true);
  if (_writeContentTxt) _writeContentTxt->setText("");
  writerBox("MAIL_MSG_6");
}

void MailWriteView::onSendFailed() { _isSending = false; }

// ---- MailFriendListItem

void MailFriendListItem::initUI() {
  FriendItemBaseView::initUI();
  auto cls = CClass::getClassDirect(SELECT_SYMBOL, "mail.swf");
  // If the symbol is missing the row still works as a friend row, only without a select button;
  // initListeners tests for that.
  _selectBtn = cls ? cls->createAs<fl::DisplayObject>() : nullptr;
  if (!_selectBtn) {
    CToolLog::o()->error("MailFriendListItem: no symbol vux.game.view.mail.SelectFriendBtn in mail.swf");
    return;
  }
  _selectBtn->setX(570);
  _selectBtn->setY(31);
  if (ui()) ui()->addChild(_selectBtn);
}

void MailFriendListItem::initListeners() {
  FriendItemBaseView::initListeners();
  if (!_selectBtn) return;
  std::weak_ptr<MailFriendListItem> me = std::static_pointer_cast<MailFriendListItem>(shared_from_this());
  _selectBtn->addEventListener("click", rt::EventListener::bindWeak(me, &MailFriendListItem::_onSelectBtnClick), false,
                               0, true);
}

void MailFriendListItem::_onSelectBtnClick(rt::Event&) {
  auto r = record();
  if (!r) return;
  // The uid and nickname are renamed to id and name, the keys MailWriteView::setRecieveInfo reads.
  // Without noSerachBtn the recipient is not fixed, so the writer keeps its search button.
  CEventBus::sharedBus()->dispatchEventWith(MailMainView::HIDE_FRIEND_LIST_VIEW, false,
                                            rt::Value::object({{"id", r->get("uid")},
                                                               {"name", r->get("nickname")},
                                                               {"headpic", r->get("headpic")},
                                                               {"viplevel", r->get("viplevel")}}));
}

// ---- MailFriendListView

MailFriendListView::MailFriendListView(std::shared_ptr<fl::MovieClip> ui, std::shared_ptr<fl::DisplayObject> girl)
    : MailBaseView(std::move(ui)), _girlMC(std::move(girl)) {}

void MailFriendListView::initUI() {
  MailBaseView::initUI();
  if (!_ui) return;
  _noFriendTxt = _ui->getChild<fl::DisplayObject>("noFriendTxt");
  _noFirendBtn = _ui->getChild<fl::DisplayObject>("addFriendBtn");
  writerShown(_noFriendTxt, false);
  writerShown(_noFirendBtn, false);
  _listContainer = std::make_shared<fl::Sprite>();
  // The holder only marks a place in the art. The container takes its position and its child
  // index, which must be read before the holder is removed, so that the list keeps the same depth
  // among its siblings.
  if (auto holder = _ui->getChild<fl::DisplayObject>("listContainer")) {
    _listContainer->setX(holder->x());
    _listContainer->setY(holder->y());
    _ui->addChildAt(_listContainer, _ui->getChildIndex(holder.get()));
    _ui->removeChild(holder);
  } else {
    CToolLog::o()->error("MailFriendListView: the art has no listContainer; the list is placed at the panel's corner");
    _ui->addChild(_listContainer);
  }
  _friendList = std::make_shared<CReuseScrollGrid>(920, 548, 2, 1, 916, 128, 1, 1, true);
  _listContainer->addChild(_friendList);
  _friendList->itemRendererFactory = [] { return std::make_shared<MailFriendListItem>(); };
  _friendList->initReuseItem(8);
  // An empty array gives the grid something valid to load until _loadList brings the friends.
  _friendList->dataProvider = rt::Value::array();
  _friendList->reload();
}

void MailFriendListView::initListeners() {
  MailBaseView::initListeners();
  std::weak_ptr<MailFriendListView> me = std::static_pointer_cast<MailFriendListView>(shared_from_this());
  onClick(_noFirendBtn, rt::EventListener::bindWeak(me, &MailFriendListView::toAddFriend));
}

void MailFriendListView::show() {
  MailBaseView::show();
  std::weak_ptr<MailFriendListView> me = std::static_pointer_cast<MailFriendListView>(shared_from_this());
  // The reply may arrive after the picker was closed, hence the weak pointer and the isDisposed
  // test.
  MailController::inst().getFriendList([me](const rt::Value& list) {
    auto self = me.lock();
    if (self && !self->isDisposed()) self->_loadList(list);
  });
}

// A reply that is not an array counts as an empty list. For null, rows is [], so the figure, the
// label and the add-friend button appear and the grid is emptied; with three friends all of them
// are hidden and the grid gets three rows.
void MailFriendListView::_loadList(const rt::Value& list) {
  rt::Value rows = list.isArray() ? list : rt::Value::array();
  bool none = rows.empty();
  writerShown(_girlMC, none);
  writerShown(_noFriendTxt, none);
  writerShown(_noFirendBtn, none);
  if (!_friendList) return;
  _friendList->dataProvider = rows;
  _friendList->reload();
}

void MailFriendListView::toAddFriend(rt::Event&) {
  CEngine::enterModule(CModuleFriend::NAME, rt::Value::object({{"showAddFriendView", true}}));
}
