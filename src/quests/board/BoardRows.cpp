/*
 * Builds and refills the list rows that BoardView puts into its scroll grids, plus the panel that
 * an announcement opens. A row creates its art once in onInitialize; refreshData then writes the
 * current item into it and may run again with another item, so a later reply must check which item
 * the row shows. Row clicks use listeners bound to a weak pointer and kept in a member, so that
 * destroy can remove the same listener. A missing art symbol is logged and leaves the row or panel
 * empty.
 */
#include "board/BoardRows.h"

#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "common/CustomWebView.h"
#include "data/AchDataManager.h"
#include "data/CardDataManager.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/SymbolLibrary.h"
#include "fl/TextField.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/ManufacturerUtils.h"
#include "ui/CVerticalScroller.h"
#include "ui/VFlashRootNode.h"

namespace {

constexpr const char* kRowsLibrary = "board.swf";

// Returns null when the class is not found or is not a movie clip, so callers must test the result
// before using it.
std::shared_ptr<fl::MovieClip> boardClip(const char* symbol) {
  auto cls = CClass::getClassDirect(symbol, kRowsLibrary);
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) CToolLog::o()->error(std::string("board: no symbol ") + symbol + " in board.swf; left empty");
  return clip;
}

void playClick() {
  if (auto* sound = CSoundManager::getInstance()) sound->playClickSound();
}

// Pads when given a leading zero: "0" + "7" stays "07", while "0" + "12" is "012" and is cut to
// "12".
std::string lastTwo(const std::string& s) { return s.size() <= 2 ? s : s.substr(s.size() - 2); }

bool webAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

// ---- AnnounceRenderer ----

std::string AnnounceRenderer::dateText(const rt::Value& year, const rt::Value& date) {
  // Splits at the first dot: year 2015 with "3.7" gives "2015-03-07". A null year or date counts
  // as empty text instead of being converted.
  std::string d = date.isNullish() ? std::string() : date.toString();
  size_t dot = d.find('.');
  std::string month = dot == std::string::npos ? d : d.substr(0, dot);
  std::string day;
  if (dot != std::string::npos) {
    // The day ends at a second dot if there is one, so "3.7.1" still gives day 7.
    size_t next = d.find('.', dot + 1);
    day = d.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
  }
  std::string y = year.isNullish() ? std::string() : year.toString();
  return y + "-" + lastTwo("0" + month) + "-" + lastTwo("0" + day);
}

void AnnounceRenderer::onInitialize() {
  CListItemRender::onInitialize();
  _itemMC = boardClip("board.system.item");
  if (_itemMC) {
    addChild(_itemMC);
    _dateField = _itemMC->getChild<fl::TextField>("date");
    _titleField = _itemMC->getChild<fl::TextField>("title");
    _newMsgMC = _itemMC->getChild<fl::DisplayObject>("newMsg");
    if (_dateField) CFontUtils::setEmbeddedFonts(_dateField);
    if (_titleField) {
      CFontUtils::setEmbeddedFonts(_titleField);
      _titleField->setAutoSize("left");
    }
  }
  // shared_from_this needs an object already owned by a shared_ptr, so the binding is done here
  // and cannot move to a constructor.
  std::weak_ptr<AnnounceRenderer> me = std::static_pointer_cast<AnnounceRenderer>(shared_from_this());
  _onClick = rt::EventListener::bindWeak(me, &AnnounceRenderer::onClick);
  addEventListener("click", _onClick);
}

// Each field is written on every call, and the mark is set both ways, because the row may still
// carry the look of an earlier item.
void AnnounceRenderer::refreshData() {
  if (!_itemMC || !data().isObject()) return;
  if (_dateField)
    CFontUtils::setEmbeddedFonts(_dateField, rt::Value(dateText(data().get("year"), data().get("date"))));
  if (_titleField) CFontUtils::setEmbeddedFonts(_titleField, rt::Value(data().get("title").toString()));
  if (_newMsgMC) _newMsgMC->setVisible(data().get("isNew").truthy());
}

void AnnounceRenderer::onClick(rt::Event&) {
  if (!data().isObject()) return;
  // The item is held by value for the request below, since the row may show another one by the
  // time the reply comes.
  rt::Value item = data();
  auto view = std::make_shared<AnnounceView>(item.get("title").toString(), item.get("text").toString());
  VFlashRootNode::o()->normalLayer()->addChild(view);
  playClick();
  // An item already read only opens its panel; no request is sent for it.
  if (!item.get("isNew").truthy()) return;
  std::weak_ptr<AnnounceRenderer> me = std::static_pointer_cast<AnnounceRenderer>(shared_from_this());
  CRemoteCall::o()->request(ROUTE_READ, rt::Value::object({{"id", item.get("id")}}),
                            CRemoteCall::Action([me, item](const rt::Value&) {
                              // The reply is not examined: any answer counts as read.
                              rt::Value it = item;
                              // The captured item is const inside this lambda, so the change is
                              // made through a local copy.
                              it.set("isNew", false);
                              auto self = me.lock();
                              // The mark is hidden only if the row still exists and still shows
                              // the item that was tapped; otherwise another announcement would
                              // lose its mark.
                              if (self && self->_newMsgMC && self->data() == item)
                                self->_newMsgMC->setVisible(false);
                            }));
}

void AnnounceRenderer::destroy() { removeEventListener("click", _onClick); }

// ---- AnnounceView ----

AnnounceView::AnnounceView(std::string title, std::string text)
    : VFlashLayer("AnnounceView"), _title(std::move(title)), _text(std::move(text)) {}

// The marker is four characters: brace, backslash, n, brace. Text between markers is copied
// unchanged and the search resumes after each marker, so "a{\n}b" becomes two lines. Text without
// a marker comes back as it was.
std::string AnnounceView::bodyText(const std::string& text) {
  static constexpr std::string_view kMarker = "{\\n}";
  std::string out;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(kMarker, from);
    if (at == std::string::npos) break;
    out.append(text, from, at - from);
    out += '\n';
    from = at + kMarker.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

void AnnounceView::onInitialize() {
  VFlashLayer::onInitialize();
  _movieClip = boardClip("board.system.details");
  if (!_movieClip) return;
  addChild(_movieClip);
  if (auto title = _movieClip->getChild<fl::TextField>("title"))
    CFontUtils::setEmbeddedFonts(title, rt::Value(_title));
  if (auto body = _movieClip->getChild<fl::TextField>("text")) {
    // The art's height must be read before auto-size is turned on, because from then on the
    // field's height follows its text.
    double boxHeight = body->height();
    body->setMouseEnabled(false);
    body->setAutoSize("left");
    CFontUtils::setEmbeddedFonts(body, rt::Value(bodyText(_text)));
    if (body->height() > boxHeight) {
      // The body is placed at the top because the scroller takes it as its content; the position
      // it had in the art no longer applies. The scroller is added to this layer, not to the clip,
      // so its coordinates are the layer's.
      body->setY(0);
      _scroller = std::make_shared<CVerticalScroller>(body, static_cast<int>(body->width() + 100),
                                                      static_cast<int>(boxHeight), 0, 0);
      _scroller->setX(10);
      _scroller->setY(200);
      addChild(_scroller);
    }
  }
  if (auto close = _movieClip->getChild<fl::DisplayObject>("closeButton")) {
    std::weak_ptr<AnnounceView> me = std::static_pointer_cast<AnnounceView>(shared_from_this());
    close->addEventListener("click", rt::EventListener::bindWeak(me, &AnnounceView::onClose), false, 0, true);
  }
}

void AnnounceView::onClose(rt::Event&) { removeFromParent(true); }

void AnnounceView::onDispose() {
  _movieClip = nullptr;
  VFlashLayer::onDispose();
}

// ---- ActivityRenderer ----

void ActivityRenderer::onInitialize() {
  CListItemRender::onInitialize();
  _itemMC = boardClip("board.activity.item");
  // The loader is created even when the frame symbol is missing, which is why refreshData tests
  // the loader and not the clip. It is added first so that the frame is drawn over the picture.
  _actImg = std::make_shared<VFlashImageLoader>();
  addChild(_actImg);
  if (_itemMC) addChild(_itemMC);
  _actImg->setX(16);
  _actImg->setY(5);
  std::weak_ptr<ActivityRenderer> me = std::static_pointer_cast<ActivityRenderer>(shared_from_this());
  _onClick = rt::EventListener::bindWeak(me, &ActivityRenderer::onClick);
  _onClose = rt::EventListener::bindWeak(me, &ActivityRenderer::onWebViewClose);
  addEventListener("click", _onClick);
}

void ActivityRenderer::refreshData() {
  if (!_actImg || !data().isObject()) return;
  // A new placeholder is made for each call, since a display object can have only one parent at a
  // time.
  auto placeholder = boardClip("board.loading");
  _actImg->setImageSource(data().get("name").toString(), placeholder);
}

// The sound comes before the checks, so a tap is heard even where no page opens.
void ActivityRenderer::onClick(rt::Event&) {
  playClick();
  if (ManufacturerUtils::getManufacturerType() == ManufacturerUtils::TYPE_ANDROID) return;
  if (!data().isObject()) return;
  std::string url = data().get("url").toString();
  if (!webAddress(url)) {
    CToolLog::o()->warn("ActivityRenderer: the activity's address is not http or https; nothing opened");
    return;
  }
  _webView = std::make_shared<CustomWebView>(fl::Stage::main());
  _webView->addEventListener(CustomWebViewEvent::WEB_VIEW_CLOSE, _onClose);
  _webView->loadUrl(url);
}

// Works on the view that sent the event, not on _webView, because a second tap may have replaced
// that member in the meantime.
void ActivityRenderer::onWebViewClose(rt::Event& e) {
  auto* view = dynamic_cast<CustomWebView*>(e.currentTarget());
  if (!view) return;
  view->removeEventListener(CustomWebViewEvent::WEB_VIEW_CLOSE, _onClose);
  view->dispose();
  // Cleared last, because this may release the final reference to the view used above.
  if (_webView.get() == view) _webView = nullptr;
}

void ActivityRenderer::destroy() { removeEventListener("click", _onClick); }

// ---- CheckinRenderer ----

void CheckinRenderer::onInitialize() {
  CListItemRender::onInitialize();
  _itemMC = boardClip("board.checkin.item");
  if (!_itemMC) return;
  addChild(_itemMC);
  for (const char* name : {"details", "value"})
    if (auto field = _itemMC->getChild<fl::TextField>(name)) CFontUtils::setEmbeddedFonts(field);
}

void CheckinRenderer::refreshData() {
  if (!_itemMC || !data().isObject()) return;
  const rt::Value& row = data();
  // The three arrays run in parallel: the reward field, its clip and its icon share an index. Only
  // the last pair of names differs, "cardid" in the row against "card" in the art.
  static const char* const kinds[] = {"coin", "diamond", "ticket", "cardid"};
  static const char* const clips[] = {"coin", "diamond", "ticket", "card"};
  static const char* const icons[] = {"iconCoin", "iconDiamond", "iconTicket", "iconCard"};
  int shown = -1;
  // The first positive amount wins. With coin 0, diamond 5 and cardid 7, shown is 1 and the text
  // is "× 5". A value that is not a number fails the comparison and is skipped.
  for (int i = 0; i < 4 && shown < 0; ++i)
    if (row.get(kinds[i]).toNumber() > 0) shown = i;
  auto value = _itemMC->getChild<fl::TextField>("value");
  if (shown >= 0) {
    for (int i = 0; i < 4; ++i) {
      if (auto c = _itemMC->getChild<fl::DisplayObject>(clips[i])) c->setVisible(i == shown);
      if (auto c = _itemMC->getChild<fl::DisplayObject>(icons[i])) c->setVisible(i == shown);
    }
    std::string text;
    if (shown < 3) {
      text = "× " + row.get(kinds[shown]).toString();
    } else {
      // A card shows its name instead of an amount; the language key is built from the card type
      // in the base data.
      rt::Value base =
          CardDataManager::getCardBaseInfoByCardID(static_cast<uint32_t>(row.get("cardid").toNumber()));
      text = CToolLanguage::o()->getLanguageString(
          "CARD_NAME_" + (base.isObject() ? base.get("cardtype").toString() : std::string()));
    }
    if (value) CFontUtils::setEmbeddedFonts(value, rt::Value(text));
  }
  double parsed = rt::parseInt(CheckinDataManager::GetDay(row.get("date").toString()));
  // Converting NaN to int is undefined in C++, so a date without a readable day becomes 0 first.
  int day = std::isnan(parsed) ? 0 : static_cast<int>(parsed);
  if (auto details = _itemMC->getChild<fl::TextField>("details")) {
    CToolLanguage* lang = CToolLanguage::o();
    CFontUtils::setEmbeddedFonts(details,
                                 rt::Value(lang->getLanguageString("CHECKIN_CONTINUE") + std::to_string(day) +
                                           lang->getLanguageString("TIME_DAY")));
  }
  // The isChecked field is not part of the reward data; BoardCheckinRows::prepare adds it.
  if (auto mark = _itemMC->getChild<fl::DisplayObject>("iconChecked"))
    mark->setVisible(row.get("isChecked").truthy());
}
