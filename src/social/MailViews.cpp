/*
 * Drives the mail list from clip lookup to server replies. A panel's onInitialize runs initUI,
 * which fills the child fields, then initListeners, which uses them. loadMails hands the grid an
 * array of mail records; rows draw themselves from their record in refreshData and write ticks and
 * read marks straight back into it, so the button handlers find their mails by scanning that
 * array. Opened mails and unticks travel over the shared bus, while deletions and claims go
 * through the controller, whose callbacks update the panel and reload the grid.
 */
#include "social/MailViews.h"

#include <algorithm>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "data/CardDataManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolDate.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "social/MailController.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/common/MessageBox.h"

namespace {
// A null clip gives a null child, so missing art ends up as null fields, which goFrame, listShown,
// fitText and onClick ignore.
template <class T = fl::DisplayObject>
std::shared_ptr<T> mailArt(const std::shared_ptr<fl::MovieClip>& ui, const char* name) {
  return ui ? ui->getChild<T>(name) : nullptr;
}

// Frames count from 1. A frame past the end stops on the last one: 3 on a two-frame clip shows 2.
// The inner max keeps the upper bound at 1 or more, since std::clamp is undefined when its bounds
// cross.
void goFrame(const std::shared_ptr<fl::MovieClip>& clip, int frame) {
  if (clip) clip->gotoAndStop(std::clamp(frame, 1, std::max(1, clip->totalFrames())));
}

void listShown(const std::shared_ptr<fl::DisplayObject>& o, bool shown) {
  if (o) o->setVisible(shown);
}

// Keeps a missing field from showing up as the word for null in a label.
std::string textOf(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

std::string languageText(const char* key) { return CToolLanguage::o()->getLanguageString(key); }

// The text fitted to the field's width less cut.
void fitText(const std::shared_ptr<fl::TextField>& field, const std::string& text, double cut = 0) {
  if (!field) return;
  field->setText(text);
  // Runs after setText, because solidString is given only the field and a width. With a field 300
  // wide and a cut of 60, that width is 240.
  MailController::solidString(*field, field->width() - cut);
}
}  // namespace

// ---- MailBaseView

MailBaseView::MailBaseView(std::shared_ptr<fl::MovieClip> ui) : VFlashNode(""), _ui(std::move(ui)) {
  if (_ui) addChild(_ui);
}

// Switches the clip, not the panel node. An override has to call this too, as MailListView::show
// does before loading its mails.
void MailBaseView::show() { listShown(_ui, true); }
void MailBaseView::hide() { listShown(_ui, false); }

void MailBaseView::onInitialize() {
  VFlashNode::onInitialize();
  // Both steps are virtual and run here, not in the constructor, so that a derived panel's
  // overrides are reached and shared_from_this() works.
  initUI();
  initListeners();
}

void MailBaseView::onDispose() {
  // Set before the base teardown; the callbacks of pending delete and claim requests test it
  // before they touch the panel.
  _disposed = true;
  VFlashNode::onDispose();
}

void MailBaseView::initUI() { _closeBtn = mailArt(_ui, "closeBtn"); }

void MailBaseView::onClick(const std::shared_ptr<fl::DisplayObject>& target, rt::EventListener listener) {
  if (target) target->addEventListener("click", std::move(listener), false, 0, true);
}

void MailBaseView::initListeners() {
  // Held weakly because the panel owns the button, and the button holds the listener.
  std::weak_ptr<MailBaseView> me = std::static_pointer_cast<MailBaseView>(shared_from_this());
  onClick(_closeBtn, rt::EventListener::bindWeak(me, &MailBaseView::onCloseBtnClick));
}

void MailBaseView::onCloseBtnClick(rt::Event&) {
  rt::Event closed(CLOSE_EVENT);
  // The listeners have already run when _afterClose is called, so the screen has switched panels
  // by then.
  dispatchEvent(closed);
  if (_afterClose) _afterClose();
}

// ---- award icons

AwardIConMC::AwardIConMC(std::shared_ptr<fl::MovieClip> ui) : _ui(std::move(ui)) {
  _iconMC = mailArt<fl::MovieClip>(_ui, "awardMC");
  _countTxt = mailArt<fl::TextField>(_ui, "awardTxt");
  if (_countTxt) CFontUtils::setEmbeddedFonts(_countTxt);
}

void AwardIConMC::show() { listShown(_ui, true); }
void AwardIConMC::hide() { listShown(_ui, false); }

void AwardIConMC::setData(const rt::Value& award) {
  _data = award;
  if (!award.isObject()) return;
  // The numbers are frames of "awardMC", and the order decides which kind wins when several are
  // set: coin 50 with diamond 5 shows frame 1 and the coin amount.
  const std::pair<const char*, int> kinds[] = {{"coin", 1}, {"fragment", 5}, {"diamond", 2}, {"ldticket", 3}, {"card", 4}};
  for (const auto& [key, frame] : kinds) {
    rt::Value value = award.get(key);
    // Written as a negation so that NaN is skipped too; it fails every comparison.
    if (!(value.toNumber() > 0)) continue;
    goFrame(_iconMC, frame);
    if (_countTxt) _countTxt->setText("X" + value.toString());
    return;
  }
}

AwardIconContainer::AwardIconContainer(std::shared_ptr<fl::MovieClip> ui) : _ui(std::move(ui)) {
  // Each name gets an icon object even if its clip is missing, so _mcArr has four entries and
  // showAward can index its slots unchecked.
  for (const char* name : {"mc1", "mc2", "mc3", "mc4"})
    _mcArr.push_back(std::make_shared<AwardIConMC>(mailArt<fl::MovieClip>(_ui, name)));
}

void AwardIconContainer::show() { listShown(_ui, true); }
void AwardIconContainer::hide() { listShown(_ui, false); }

void AwardIconContainer::showAward(const std::string& awardStr) {
  // Rows are reused for other mails, so the old icons go first; a text that fails to parse then
  // leaves none behind.
  for (auto& icon : _mcArr) icon->hide();
  _data = awardStr;
  rt::Value award;
  std::string why;
  if (!rt::JSON::tryParse(awardStr, award, &why) || !award.isObject()) {
    // A text that parses but is no object leaves no parse error, so the log shows its first 80
    // characters instead.
    CToolLog::o()->warn("AwardIconContainer: not an award text: " + (why.empty() ? awardStr.substr(0, 80) : why));
    return;
  }
  auto amount = [&award](const char* key) { return award.get(key).toInt(); };
  // Summed as a double, so large counts cannot overflow an int.
  double cardTotal = 0;
  bool cardsKnown = true;
  rt::Value cards = award.get("card");
  // "card" maps card ids to counts. One unknown id voids the whole total, even copies already
  // added: 2 of a known card followed by an unknown id gives 0, not 2.
  if (cards.isObject()) {
    for (const auto& [id, count] : cards.entries()) {
      if (!CardDataManager::getCardBaseInfoByCardID(rt::Value(id).toUint()).isObject()) {
        CToolLog::o()->warn("AwardIconContainer: card " + id + " is not in the card table; no card icon");
        cardsKnown = false;
        break;
      }
      if (count.toInt() >= 1) cardTotal += count.toInt();
    }
  }
  struct Kind {
    const char* key;
    double value;
  };
  // The order is the priority for the two slots. With
  // {"card":{"101":2,"102":1},"diamond":5,"coin":50}, both cards known, the total of 3 cards and
  // the diamonds are shown and the coins are left out.
  const Kind kinds[] = {{"card", cardsKnown ? cardTotal : 0},
                        {"diamond", static_cast<double>(amount("diamond"))},
                        {"ldticket", static_cast<double>(amount("ldticket"))},
                        {"coin", static_cast<double>(amount("coin"))},
                        {"fragment", static_cast<double>(amount("fragment"))}};
  size_t slot = 0;
  for (const auto& kind : kinds) {
    // A kind below 1 is passed over without using up a slot.
    if (kind.value < 1) continue;
    if (slot >= 2) break;
    _mcArr[slot]->show();
    // Passes a single key, so the different order of kinds in setData has no effect here.
    _mcArr[slot]->setData(rt::Value::object({{kind.key, kind.value}}));
    ++slot;
  }
}

// ---- MailListItem

void MailListItem::onInitialize() {
  CListItemRender::onInitialize();
  initView();
  initListeners();
}

void MailListItem::initView() {
  auto cls = CClass::getClassDirect(SYMBOL, "mail.swf");
  _ui = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  // Leaves awardContainer null as well; refreshData checks _ui before it uses either.
  if (!_ui) {
    CToolLog::o()->error("MailListItem: no symbol vux.game.view.mail.MailItem in mail.swf");
    return;
  }
  addChild(_ui);
  mailCheckBoxMC = mailArt<fl::MovieClip>(_ui, "mailCheckBoxMC");
  mailBgMC = mailArt<fl::MovieClip>(_ui, "mailBGMC");
  mailStateMC = mailArt<fl::MovieClip>(_ui, "mailStateMC");
  mailTitleTxt = mailArt<fl::TextField>(_ui, "titleTxt");
  mailFromerTxt = mailArt<fl::TextField>(_ui, "mailTypeTxt");
  mailDateTxt = mailArt<fl::TextField>(_ui, "mailDateTxt");
  for (const auto& field : {mailTitleTxt, mailFromerTxt, mailDateTxt})
    if (field) CFontUtils::setEmbeddedFonts(field);
  awardContainer = std::make_shared<AwardIconContainer>(mailArt<fl::MovieClip>(_ui, "awardContainer"));
  // Frame 2 is the unticked box, as in refreshData. Both clips are parked here until the row gets
  // a mail.
  goFrame(mailCheckBoxMC, 2);
  goFrame(mailStateMC, MC_STATE_READ);
}

void MailListItem::initListeners() {
  std::weak_ptr<MailListItem> me = std::static_pointer_cast<MailListItem>(shared_from_this());
  if (mailCheckBoxMC)
    mailCheckBoxMC->addEventListener("click", rt::EventListener::bindWeak(me, &MailListItem::toggleCheck), false, 0,
                                     true);
  addEventListener("click", rt::EventListener::bindWeak(me, &MailListItem::_showContent), false, 0, true);
}

void MailListItem::onDispose() {
  CToolLog::o()->debug(classInfo().name() + " dispose");
  CListItemRender::onDispose();
}

std::string MailListItem::formatDate(const rt::Value& date) {
  if (!date.isNumber()) {
    CToolLog::o()->warn("MailListItem.formatDate: no date to show (" + rt::JSON::stringify(date) + ")");
    return "";
  }
  double ms = date.asNumber();
  rt::LocalDate now = rt::localNow();
  rt::LocalDate day = rt::localDate(ms);
  if (day.year == now.year && day.month == now.month && day.date == now.date) return languageText("MAIL_MSG_13");
  // Months count from 0, hence the + 1 in the label below. If today is 10 March, 9 March 15:00
  // falls in the 24 hours before midnight, and 8 March 2024 gives "2024-3-8" without padding. A
  // date after today also gets the year-month-day form.
  double midnight = rt::localTimeMs(now.year, now.month, now.date);
  if (ms > midnight - 86400000.0 && ms < midnight) return languageText("MAIL_MSG_14");
  return std::to_string(day.year) + "-" + std::to_string(day.month + 1) + "-" + std::to_string(day.date);
}

// Redraws the whole row from its record. Rows are reused, so each branch must set both what it
// shows and what it hides, or parts of the previous mail would stay.
void MailListItem::refreshData() {
  auto mail = MailData::of(data());
  if (!_ui || !mail) return;
  goFrame(mailBgMC, index() % 2 != 0 ? MC_BG_LIGHT : MC_BG_DARK);
  goFrame(mailCheckBoxMC, mail->checked() ? 1 : 2);
  bool award = mail->type() == MailData::TYPE_AWARD;
  // Turns a status counted from 0 into a frame counted from 1: 0 gives MC_STATE_UNREAD, 1 gives
  // MC_STATE_READ. Only an award mail that is read but unclaimed moves to the award frame; an
  // unread one still shows as unread.
  int state = mail->mailStateRead() + 1;
  if (award && mail->mailStateRead() == MailData::STATUS_READ && mail->mailStateAward() == MailData::STATUS_UNAWARD)
    state = MC_STATE_AWARD;
  goFrame(mailStateMC, state);
  // For an award mail this is the JSON text of the award, so the title comes from "title". For
  // other mails it is the message itself, which doubles as the title line.
  std::string content = textOf(mail->get("mailContent"));
  if (award) {
    listShown(mailFromerTxt, false);
    awardContainer->showAward(content);
    awardContainer->show();
    fitText(mailTitleTxt, textOf(mail->get("title")), 60);
  } else {
    listShown(mailFromerTxt, true);
    fitText(mailTitleTxt, content);
    awardContainer->hide();
  }
  // The prefix means "Sender:". The text is set for award rows too, although their field is
  // hidden.
  fitText(mailFromerTxt, "发件人：" + textOf(mail->get("mailFromPlayerName")));
  if (mailDateTxt) mailDateTxt->setText(formatDate(CToolDate::dateFromJsonString(mail->get("mailDate"))));
}

void MailListItem::toggleCheck(rt::Event& e) {
  // The box lies inside the row, so without this the click would bubble up to _showContent and
  // open the mail.
  e.stopPropagation();
  auto mail = MailData::of(data());
  if (!mail) return;
  mail->set("checked", !mail->checked());
  // Only an untick is announced: it makes "all selected" untrue, and MailListView::onNotSelect
  // clears its flag. Ticking the last open box by hand does not set that flag.
  if (!mail->checked()) CEventBus::sharedBus()->dispatchEventWith(NOT_SELECT_ALL, false);
  refreshData();
}

void MailListItem::_showContent(rt::Event&) {
  auto mail = MailData::of(data());
  if (!mail) return;
  // A new object with the reader's own key names and the date already turned into its label, so
  // the reader needs no lookup in the list.
  rt::Value record = rt::Value::object({
      {"mailId", mail->mailOrderId()},
      {"content", mail->get("mailContent")},
      {"date", formatDate(CToolDate::dateFromJsonString(mail->get("mailDate")))},
      {"fromer", mail->get("mailFromPlayerName")},
      {"type", mail->type()},
      {"fromerId", mail->get("senderUID")},
      {"status_award", mail->mailStateAward()},
      {"sender_pic", mail->get("sender_pic")},
      {"viplevel", mail->get("viplevel")},
  });
  // Marks the shared record only; the row is not redrawn here but at the next reload. The event
  // name below must stay equal to MailMainView::SHOW_MAIL_CONTENT.
  mail->set("mailStateRead", MailData::STATUS_READ);
  CEventBus::sharedBus()->dispatchEventWith("mail_content", false, record);
}

// ---- MailListView

std::weak_ptr<MailListView> MailListView::weakSelf() {
  return std::static_pointer_cast<MailListView>(shared_from_this());
}

void MailListView::initUI() {
  MailBaseView::initUI();
  writeMailBtn = mailArt(_ui, "writeMailBtn");
  selectAllBtn = mailArt(_ui, "selectAllBtn");
  deleteBtn = mailArt(_ui, "deleteBtn");
  getAwardBtn = mailArt(_ui, "getAwardBtn");
  awardGettedBtn = mailArt(_ui, "recieveGrey");
  awardFlagMC = mailArt<fl::MovieClip>(_ui, "awardFlagMc");
  noMailText = mailArt(_ui, "noMailTxt");
  feedbackBtn = mailArt(_ui, "shensuBtn");
  listShown(awardGettedBtn, false);
  listShown(noMailText, false);
  goFrame(awardFlagMC, 1);
  _mailListContainer = std::make_shared<fl::Sprite>();
  // The art's holder only marks a place: the new sprite takes over its position and its child
  // index, which keeps the stacking order. The index has to be read before the holder is removed.
  if (auto holder = mailArt(_ui, "mailListContainer")) {
    _mailListContainer->setX(holder->x());
    _mailListContainer->setY(holder->y());
    _ui->addChildAt(_mailListContainer, _ui->getChildIndex(holder.get()));
    _ui->removeChild(holder);
  } else {
    CToolLog::o()->error("MailListView: the art has no mailListContainer; the list is placed at the panel's corner");
    if (_ui) _ui->addChild(_mailListContainer);
  }
  _mailList = std::make_shared<CReuseScrollGrid>(950, 455, 2, 1, 946, 111, 4, 10, true);
  _mailListContainer->addChild(_mailList);
  _mailList->itemRendererFactory = [] { return std::make_shared<MailListItem>(); };
  _mailList->initReuseItem(8);
  // Starts on an empty array of its own; loadMails later swaps in the controller's.
  _mailList->dataProvider = rt::Value::array();
  _mailList->reload();
}

void MailListView::initListeners() {
  // The base call wires the close button; without it the panel could not be closed.
  MailBaseView::initListeners();
  auto me = weakSelf();
  onClick(selectAllBtn, rt::EventListener::bindWeak(me, &MailListView::onSelectAllBtnClick));
  onClick(deleteBtn, rt::EventListener::bindWeak(me, &MailListView::onDeleteBtnClick));
  onClick(getAwardBtn, rt::EventListener::bindWeak(me, &MailListView::_onGetAwardBtnClick));
  onClick(awardGettedBtn, rt::EventListener::bindWeak(me, &MailListView::_onAwardGettedBtnClick));
  onClick(writeMailBtn, rt::EventListener::guarded(me, [me](rt::Event&) {
            rt::Event e(SHOW_WRITE_VIEW);
            me.lock()->dispatchEvent(e);
          }));
  onClick(feedbackBtn, rt::EventListener::guarded(me, [me](rt::Event&) {
            rt::Event e(FEEDBACK);
            me.lock()->dispatchEvent(e);
          }));
  // Kept in a field so that onDispose can remove this same listener from the shared bus.
  _onNotSelectBus = gpu::EventListener::bindWeak(me, &MailListView::onNotSelect);
  CEventBus::sharedBus()->addEventListener(MailListItem::NOT_SELECT_ALL, _onNotSelectBus);
}

void MailListView::onDispose() {
  if (_onNotSelectBus)
    CEventBus::sharedBus()->removeEventListener(MailListItem::NOT_SELECT_ALL, std::exchange(_onNotSelectBus, nullptr));
  MailBaseView::onDispose();
}

// Every show reloads, which is how read marks set while the reader was open reach the rows. Ticks
// live in the records, so they survive hiding the panel.
void MailListView::show() {
  MailBaseView::show();
  const rt::Value& list = MailController::inst().mailList();
  loadMails(list.isArray() ? list : rt::Value::array());
}

void MailListView::loadMails(const rt::Value& list) {
  if (!_mailList) return;
  _mailList->dataProvider = list;
  listShown(noMailText, list.empty());
  bool toClaim = false, newAward = false;
  // The loop runs to the end because an unread award may follow a read one. One read, unclaimed
  // award shows the claim button with flag frame 2; an unread one as well makes it frame 1. The
  // claim button and its grey twin are never both visible.
  for (const auto& element : list.items()) {
    auto mail = MailData::of(element);
    if (!mail || !mail->unclaimedAward()) continue;
    toClaim = true;
    if (mail->mailStateRead() == MailData::STATUS_UNREAD) newAward = true;
  }
  listShown(getAwardBtn, toClaim);
  listShown(awardGettedBtn, !toClaim);
  goFrame(awardFlagMC, newAward ? 1 : 2);
  _mailList->reload();
}

void MailListView::onNotSelect(gpu::Event&) { _selectAll = false; }

void MailListView::onSelectAllBtnClick(rt::Event&) {
  if (!_mailList) return;
  for (const auto& element : _mailList->dataProvider.items())
    if (auto mail = MailData::of(element)) mail->set("checked", !_selectAll);
  _selectAll = !_selectAll;
  _mailList->reload();
}

rt::Value MailListView::_getCheckedMails() const {
  rt::Value ids = rt::Value::array();
  if (_mailList)
    for (const auto& element : _mailList->dataProvider.items())
      if (auto mail = MailData::of(element); mail && mail->checked()) ids.push(mail->mailOrderId());
  return ids;
}

// Ignores the ticks: read or unread, every unclaimed award counts.
rt::Value MailListView::_getAllAwardMails() const {
  rt::Value ids = rt::Value::array();
  if (_mailList)
    for (const auto& element : _mailList->dataProvider.items())
      if (auto mail = MailData::of(element); mail && mail->unclaimedAward()) ids.push(mail->mailOrderId());
  return ids;
}

void MailListView::onDeleteBtnClick(rt::Event&) {
  rt::Value ids = _getCheckedMails();
  // With nothing ticked no request is sent.
  if (ids.empty()) return;
  auto me = weakSelf();
  MailController::inst().deleteMails(ids, [me](const rt::Value& reply) {
    auto self = me.lock();
    // Locking alone is not enough: a disposed panel may still be held by someone else, so the flag
    // is checked too.
    if (self && !self->isDisposed()) self->onMailDeleted(reply);
  });
}

void MailListView::onMailDeleted(const rt::Value& reply) {
  // The loose comparison is meant to take the status as a number or as text. Any other reply
  // leaves the panel as it is.
  if (!reply.isObject() || !rt::Value::looseEquals(reply.get("status"), 200) || !_mailList) return;
  // The controller has taken the mails the server deleted out of this very list; ticked mails the server
  // kept stay, still ticked.
  listShown(noMailText, _mailList->dataProvider.empty());
  _mailList->reload();
  _mailList->scrollToIndex(0, 0, 100);
}

void MailListView::_onGetAwardBtnClick(rt::Event&) {
  auto me = weakSelf();
  // The ids come back with the reply, so the marks follow what the controller reports, not a fresh
  // scan.
  MailController::inst().getAwards(_getAllAwardMails(), [me](const rt::Value&, const rt::Value& ids) {
    auto self = me.lock();
    if (self && !self->isDisposed()) self->_onGetAwards(ids);
  });
}

void MailListView::_onGetAwards(const rt::Value& orderLists) {
  // Walks the controller's list, whose records the rows draw from, so the marks show after the
  // reload below. Ids are compared loosely, as in onMailDeleted.
  for (const auto& element : MailController::inst().mailList().items())
    if (auto mail = MailData::of(element))
      for (const auto& id : orderLists.items())
        if (rt::Value::looseEquals(id, mail->mailOrderId())) mail->set("mailStateAward", MailData::STATUS_AWARD);
  goFrame(awardFlagMC, 2);
  // Set directly, without a recount; the next loadMails works both buttons out from the list
  // again.
  listShown(getAwardBtn, false);
  listShown(awardGettedBtn, true);
  if (_mailList) _mailList->reload();
}

// Shown in place of the claim button when there is nothing to claim; a click only pops a message
// and sends no request.
void MailListView::_onAwardGettedBtnClick(rt::Event&) { MessageBox::popWithData(rt::Value(languageText("MAIL_MSG_1"))); }
