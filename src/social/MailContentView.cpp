/*
 * Builds the mail reader from the artwork's named children, fills it from one mail record and lets
 * a long text be dragged inside a mask. initUI creates the members that initListeners attaches to,
 * so it has to run first. showContent stores the record that the button handlers read later and
 * calls setDateAndFromerPos, whose _needDrag result decides whether a press starts a drag.
 * Claiming and deleting go through MailController with weak references, since a reply can arrive
 * after the view is gone.
 */
#include "social/MailContentView.h"

#include <algorithm>

#include "assets/CFontUtils.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "social/MailController.h"
#include "social/MailMainView.h"
#include "ui/common/HeadImageLoader.h"
#include "ui/common/MessageBox.h"

namespace {
// A null or missing field shows as blank instead of as the word its toString would give.
std::string readerText(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

void readerBox(const char* key) {
  MessageBox::popWithData(rt::Value(CToolLanguage::o()->getLanguageString(key)));
}

void readerShown(const std::shared_ptr<fl::DisplayObject>& o, bool shown) {
  if (o) o->setVisible(shown);
}
}  // namespace

// shared_from_this needs the view to be owned by a shared_ptr already, so this cannot be used in a
// constructor. The result is weak so that a stored listener or a pending reply does not keep the
// view alive.
std::weak_ptr<MailContentView> MailContentView::weakSelf() {
  return std::static_pointer_cast<MailContentView>(shared_from_this());
}

void MailContentView::initUI() {
  MailBaseView::initUI();
  if (!_ui) return;
  // The art's field only lends its width and filters. It is blanked because the mail text is drawn
  // by a new field that can sit in the scrolling container.
  auto artText = _ui->getChild<fl::TextField>("contentTxt");
  if (artText) artText->setText("");
  _contentTxt = std::make_shared<fl::TextField>();
  fl::TextFormat format;
  format.size = 20;
  format.color = 0x231700;
  format.leading = 10;
  _contentTxt->setDefaultTextFormat(format);
  // Wrapped first, so that sizing to the text keeps the width and grows the height.
  _contentTxt->setWordWrap(true);
  if (artText) {
    _contentTxt->setWidth(artText->width());
    _contentTxt->setFilters(artText->filters());
  }
  // The height that results from auto-sizing is what setDateAndFromerPos measures to place the
  // lines below the text.
  _contentTxt->setAutoSize("left");
  _contentTxt->setSelectable(false);
  _contentTxt->setText("");
  CFontUtils::setEmbeddedFonts(_contentTxt);

  _fromerTxt = _ui->getChild<fl::TextField>("fromerTxt");
  _fromerTxt2 = _ui->getChild<fl::TextField>("fromerTxt2");
  _dateTxt = _ui->getChild<fl::TextField>("timeTxt");
  // _fromerTxt2 is not blanked, so it keeps the art's own text until showContent fills it.
  for (const auto& field : {_fromerTxt, _dateTxt})
    if (field) field->setText("");
  for (const auto& field : {_contentTxt, _fromerTxt, _fromerTxt2, _dateTxt})
    if (field) CFontUtils::setEmbeddedFonts(field);

  // The picture goes into _ui and not into the container, so it stays in place while the text is
  // dragged.
  _fromerHead = std::make_shared<HeadImageLoader>(118, 118, -1);
  _fromerHead->setX(804.65);
  _fromerHead->setY(28.15);
  _ui->addChild(_fromerHead);

  _awardBtn = _ui->getChild<fl::DisplayObject>("awardBtn");
  _deleteBtn = _ui->getChild<fl::DisplayObject>("deleteBtn");
  _replyBtn = _ui->getChild<fl::DisplayObject>("replyBtn");
  _awardGreyBtn = _ui->getChild<fl::DisplayObject>("recieveGrey");
  readerShown(_awardGreyBtn, false);

  _contentMask = _ui->getChild<fl::DisplayObject>("contentMask");
  _contentContainer = std::make_shared<fl::Sprite>();
  if (_contentMask) {
    _contentContainer->setX(_contentMask->x());
    _contentContainer->setY(_contentMask->y());
  } else {
    CToolLog::o()->error("MailContentView: the art has no contentMask; the text is not clipped");
  }
  _ui->addChild(_contentContainer);
  if (_contentMask) _contentContainer->setMask(_contentMask);
  // A display object has one parent, so the date and sender fields leave _ui here. Their positions
  // are then relative to the container, and they scroll along with the text.
  for (const auto& field : {_contentTxt, _dateTxt, _fromerTxt})
    if (field) _contentContainer->addChild(field);
}

void MailContentView::initListeners() {
  MailBaseView::initListeners();
  auto me = weakSelf();
  onClick(_awardBtn, rt::EventListener::bindWeak(me, &MailContentView::_onAwardBtnClick));
  onClick(_deleteBtn, rt::EventListener::bindWeak(me, &MailContentView::_onDeleteBtnClick));
  onClick(_replyBtn, rt::EventListener::bindWeak(me, &MailContentView::_onReplyBtnClick));
  onClick(_awardGreyBtn, rt::EventListener::bindWeak(me, &MailContentView::onAwardGetted));
  if (_contentContainer) {
    _contentContainer->addEventListener("mouseUp", rt::EventListener::bindWeak(me, &MailContentView::_onMouseUp));
    _contentContainer->addEventListener("mouseDown", rt::EventListener::bindWeak(me, &MailContentView::_onMouseDown));
  }
  // Both listeners are made once and kept because stopDrag must remove the same ones that
  // _onMouseDown added. They are attached only for the length of a drag.
  _moveListener = rt::EventListener::bindWeak(me, &MailContentView::_onMouseMove);
  _frameListener = rt::EventListener::bindWeak(me, &MailContentView::_onEnterFrame);
}

void MailContentView::onDispose() {
  // The drag listeners come off the container before the base class takes the view down.
  stopDrag();
  CToolLog::o()->debug(classInfo().name() + " dispose");
  MailBaseView::onDispose();
}

void MailContentView::showContent(const rt::Value& record) {
  _data = record;
  auto field = [&record](const char* key) { return record.isObject() ? record.get(key) : rt::Value(); };
  double fromerId = field("fromerId").toNumber();
  if (_fromerTxt2) {
    // FEEDBACK_ID and -1 are reserved sender ids that get a localized name; for other ids the name
    // in the record is used.
    if (fromerId == MailMainView::FEEDBACK_ID)
      _fromerTxt2->setText(CToolLanguage::o()->getLanguageString("MAIL_MSG_12"));
    else if (fromerId == -1)
      _fromerTxt2->setText(CToolLanguage::o()->getLanguageString("MAIL_MSG_11"));
    else
      _fromerTxt2->setText(readerText(field("fromer")));
  }
  readerShown(_replyBtn, true);
  bool common = field("type").toNumber() == MailData::TYPE_COMMON;
  // Any status other than STATUS_UNAWARD counts as claimed. A mail of type 1 with status 0 shows
  // the claim button, with status 1 the grey one, and a mail of type 0 shows neither.
  bool claimed = field("status_award").toNumber() != MailData::STATUS_UNAWARD;
  readerShown(_awardBtn, !common && !claimed);
  readerShown(_awardGreyBtn, !common && claimed);
  std::string content = readerText(field("content"));
  // The content of an award mail is JSON and is turned into readable text first. If it cannot be
  // parsed, the body stays blank.
  if (_contentTxt)
    _contentTxt->setText(field("type").toNumber() == MailData::TYPE_AWARD ? MailController::parseAwardStr(content)
                                                                         : content);
  if (_fromerTxt) {
    // The name has to be set before solidString runs, which shortens whatever text the field holds
    // at that time.
    _fromerTxt->setText(readerText(field("fromer")));
    MailController::solidString(*_fromerTxt, _fromerTxt->width());
  }
  if (_dateTxt) _dateTxt->setText(readerText(field("date")));
  // This must follow the setting of the mail text, since it measures the height of the filled
  // field.
  setDateAndFromerPos();
  // A previous mail may have been left scrolled, so the container goes back to its top position.
  if (_contentContainer) _contentContainer->setY(TOP_Y);
  if (_fromerHead) {
    _fromerHead->setVip(field("viplevel"));
    _fromerHead->setImageSource(readerText(field("sender_pic")));
  }
}

void MailContentView::setDateAndFromerPos() {
  double height = _contentTxt ? _contentTxt->height() : 0;
  // A text 297 high keeps the fixed lines at 323 and 360. One 400 high turns dragging on and puts
  // the date at 410 and the sender at 453.
  _needDrag = height > FIXED_TEXT_HEIGHT;
  double dateY = _needDrag ? height + 10 : 323;
  if (_dateTxt) _dateTxt->setY(dateY);
  if (_fromerTxt) _fromerTxt->setY(_needDrag ? dateY + 43 : 360);
}

// The main stage stands in while the view itself is not on a stage.
double MailContentView::stageMouseX() const { return (stage() ? stage() : fl::Stage::main().get())->mouseX(); }
double MailContentView::stageMouseY() const { return (stage() ? stage() : fl::Stage::main().get())->mouseY(); }

void MailContentView::_onMouseDown(rt::Event&) {
  if (!_needDrag || !_contentContainer) return;
  _contentContainer->addEventListener("mouseMove", _moveListener);
  _contentContainer->addEventListener("enterFrame", _frameListener);
  // Both points start at the press position, so the step is 0 until the mouse moves.
  _mouseLastX = _mouseNowX = stageMouseX();
  _mouseLastY = _mouseNowY = stageMouseY();
}

// This only records the last two positions; the container itself is moved by _onEnterFrame.
void MailContentView::_onMouseMove(rt::Event&) {
  _mouseLastX = _mouseNowX;
  _mouseLastY = _mouseNowY;
  _mouseNowX = stageMouseX();
  _mouseNowY = stageMouseY();
}

void MailContentView::_onEnterFrame(rt::Event&) {
  double step = _mouseNowY - _mouseLastY;
  CToolLog::o()->debug("dltY:" + rt::Value(step).toString());
  if (!_contentContainer || _contentContainer->height() <= DRAG_MIN_HEIGHT) return;
  _contentContainer->setY(_contentContainer->y() + step);
  _checkPos();
}

void MailContentView::_checkPos() {
  if (!_contentContainer) return;
  double maskHeight = _contentMask ? _contentMask->height() : DRAG_MIN_HEIGHT;
  double lowest = maskHeight - _contentContainer->height();
  // With a mask 415 high and a container 600 high, lowest is -185. A y of 50 is then pulled back
  // to 33.6 and a y of -200 to -185.
  _contentContainer->setY(std::max(lowest, std::min(TOP_Y, _contentContainer->y())));
}

void MailContentView::stopDrag() {
  if (!_contentContainer) return;
  // The listeners are empty until initListeners has run, so they are tested before removal.
  if (_moveListener) _contentContainer->removeEventListener("mouseMove", _moveListener);
  if (_frameListener) _contentContainer->removeEventListener("enterFrame", _frameListener);
}

void MailContentView::_onMouseUp(rt::Event&) { stopDrag(); }

void MailContentView::_onAwardBtnClick(rt::Event&) {
  if (!_data.isObject()) return;
  if (_data.get("status_award").toNumber() == MailData::STATUS_AWARD) {
    readerBox("MAIL_MSG_1");
    return;
  }
  auto me = weakSelf();
  // The view may have been destroyed or disposed while the request was under way, so both are
  // checked before it is touched.
  MailController::inst().getAwards(rt::Value::array({_data.get("mailId")}), [me](const rt::Value& reply, const rt::Value&) {
    auto self = me.lock();
    if (!self || self->isDisposed() || !rt::Value::looseEquals(reply.get("status"), 200)) return;
    readerShown(self->_awardBtn, false);
    readerShown(self->_awardGreyBtn, true);
    // This record has its own status key, apart from the mailStateAward that the controller marks
    // on its list. Once it is set, a further claim stops at the check above.
    if (self->_data.isObject()) self->_data.set("status_award", MailData::STATUS_AWARD);
  });
}

void MailContentView::onAwardGetted(rt::Event&) { readerBox("MAIL_MSG_1"); }

void MailContentView::_onReplyBtnClick(rt::Event&) {
  if (!_data.isObject()) return;
  // Negative sender ids, such as the -1 that showContent gives a fixed name, cannot be answered,
  // and the player gets a notice instead.
  if (_data.get("fromerId").toNumber() < 0) {
    readerBox("MAIL_MSG_10");
    return;
  }
  // The sender's id, name and picture travel as the event's data to whoever listens on the shared
  // bus.
  CEventBus::sharedBus()->dispatchEventWith(
      MailMainView::HIDE_FRIEND_LIST_VIEW, false,
      rt::Value::object({{"id", _data.get("fromerId")}, {"name", _data.get("fromer")}, {"headpic", _data.get("sender_pic")}}));
}

void MailContentView::_onDeleteBtnClick(rt::Event&) {
  if (!_data.isObject()) return;
  auto me = weakSelf();
  // The callback runs only after the server has returned its list of deleted mails, so a refused
  // deletion leaves the reader open.
  MailController::inst().deleteMails(rt::Value::array({_data.get("mailId")}), [me](const rt::Value&) {
    auto self = me.lock();
    if (!self || self->isDisposed()) return;
    // The close handler expects an event, so one is made here to close the view the way its close
    // button does.
    rt::Event close(CLOSE_EVENT);
    self->onCloseBtnClick(close);
  });
}
