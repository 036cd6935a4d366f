/*
 * Builds the chat window and carries a typed message from the input field to the server. _initView
 * wires taps through listen and binds the list to the listener's log; _onSendMsgButtonClicked
 * filters and checks the text, sends it and locks further sending until a timer fires. The reply
 * either puts the message on the event bus and clears the input, or reaches onSendReply for a tip.
 * Closures hold the view by weak pointer, so they need it owned by a shared_ptr and leave a view
 * that is gone alone.
 */
#include "home/ChatView.h"

#include <utility>

#include "assets/CFontUtils.h"
#include "assets/JsonManager.h"
#include "data/ButtonService.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/TextField.h"
#include "home/CModuleChat.h"
#include "home/CModuleChatListener.h"
#include "home/ChatItemRenderer.h"
#include "home/ChatText.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolDataStore.h"
#include "kernel/CToolLanguage.h"
#include "kernel/NetWorkCheckUtil.h"
#include "kernel/CToolLog.h"
#include "kernel/ChatUtil.h"
#include "rt/Loop.h"
#include "ui/CReuseVerticalList.h"

namespace {

constexpr double kBackdropAlpha = 0.5;
constexpr int kListWidth = 738, kListHeight = 400, kListY = 90, kListLines = 6;
constexpr int kIntervalRowId = 7;

// Blank after trimming white space at both ends: only such characters, or none.
bool blankText(const std::string& s) {
  // Compared as whole strings, since the last four take two or three bytes in UTF-8, and i then
  // skips the full length. An empty text never enters the loop and counts as blank.
  static const char* const kSpaces[] = {" ",  "\t",     "\r",     "\n",     "\f",
                                        "\v", "\u00A0", "\u2028", "\u2029", "\u3000"};
  for (size_t i = 0; i < s.size();) {
    bool space = false;
    for (const char* w : kSpaces) {
      const std::string sp(w);
      if (s.compare(i, sp.size(), sp) == 0) {
        i += sp.size();
        space = true;
        break;
      }
    }
    if (!space) return false;
  }
  return true;
}

std::string accountText(const rt::Value& user, const char* key) {
  if (!user.isObject()) return "";
  const rt::Value v = user[key];
  return v.isString() ? v.asString() : v.isNumber() ? v.toString() : "";
}

std::string language(const std::string& key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}

std::shared_ptr<CModuleChatListener> chatListener() {
  return std::dynamic_pointer_cast<CModuleChatListener>(
      CEngine::sharedEngine()->moduleManager()->getModule("CModuleChatListener"));
}

}  // namespace

ChatView::ChatView(std::shared_ptr<fl::MovieClip> movieclip, std::string channel, std::string prevChatInput)
    : VFlashLayer("ChatView", nullptr),
      _movieClip(std::move(movieclip)),
      _channel(std::move(channel)),
      _prevChatInput(std::move(prevChatInput)) {}

ChatView::~ChatView() { cancelTimers(); }

void ChatView::cancelTimers() {
  // The id is set to 0 before the clear, so 0 stands for no pending timer and a second call, as
  // from the destructor after a close, does nothing.
  if (_tipTimerId) rt::clearTimeout(std::exchange(_tipTimerId, 0));
  if (_intervalTimerId) rt::clearTimeout(std::exchange(_intervalTimerId, 0));
}

void ChatView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
  // The send interval: the last "xdata" row of id 7 wins; without one it stays 0.
  const rt::Value rows = JsonManager::o()->getJson("xdata", true);
  if (rows.isArray()) {
    for (const auto& row : rows.items()) {
      if (!row.isObject() || !rt::Value::looseEquals(row["id"], rt::Value(kIntervalRowId))) continue;
      const double ms = row["chatInterval"].toNumber();
      // NaN fails the comparison and 4294967296 is the first whole number too big for uint32_t, so
      // such values give 0 rather than an undefined cast. A later matching row overwrites an
      // earlier one, even with 0.
      _chatInterval = ms > 0 && ms < 4294967296.0 ? static_cast<uint32_t>(ms) : 0;
    }
  }
}

void ChatView::listen(const std::shared_ptr<fl::DisplayObject>& target, void (ChatView::*method)()) {
  if (!target) return;
  // shared_from_this works only once a shared_ptr owns the view, so listen can't be called from
  // the constructor. The listener keeps a weak pointer, as a strong one would make the view and
  // its children hold each other alive.
  std::weak_ptr<ChatView> me = std::static_pointer_cast<ChatView>(shared_from_this());
  target->addEventListener(fl::MouseEvent::CLICK, rt::EventListener::guarded(me, [me, method](rt::Event&) {
                             if (auto self = me.lock()) ((*self).*method)();
                           }));
}

void ChatView::_initView() {
  if (!_movieClip) _movieClip = std::make_shared<fl::MovieClip>();
  auto& art = *_movieClip;
  // 1. The half-dark backdrop over the whole stage, then the art.
  const auto* config = CApplicationConfig::o();
  _backdrop = std::make_shared<fl::Sprite>();
  _backdrop->addChild(std::make_shared<fl::Bitmap>(std::make_shared<fl::BitmapData>(
      int(config->STAGE_WIDTH), int(config->STAGE_HEIGHT), false, 0xFF000000)));
  _backdrop->setAlpha(kBackdropAlpha);
  listen(_backdrop, &ChatView::_onCloseButtonClicked);
  addChild(_backdrop);
  addChild(_movieClip);
  // 2. Tabs and the close button.
  _tabButtons[TAB1_INDEX] = art.getChildByName("tabButton1");
  _tabButtons[TAB2_INDEX] = art.getChildByName("tabButton2");
  _tabCovers[TAB1_INDEX] = art.getChildByName("tabCover1");
  _tabCovers[TAB2_INDEX] = art.getChildByName("tabCover2");
  listen(_tabButtons[TAB1_INDEX], &ChatView::_onTabButton1Clicked);
  listen(_tabButtons[TAB2_INDEX], &ChatView::_onTabButton2Clicked);
  listen(art.getChildByName("closeBtn"), &ChatView::_onCloseButtonClicked);
  _tip = art.getChild<fl::DisplayObjectContainer>("tip");
  if (_tip) _tip->setVisible(false);
  // 3. The list, bound to the log itself.
  _scrollGrid = std::make_shared<CReuseVerticalList>(kListWidth, kListHeight, 0, 0, 0);
  _scrollGrid->setX(0);
  _scrollGrid->setY(kListY);
  _scrollGrid->itemRendererFactory = [] { return std::make_shared<ChatItemRenderer>(); };
  _scrollGrid->initReuseItem(kListLines);
  rt::Value log = rt::Value::array();
  if (auto listener = chatListener()) log = listener->chatlog();
  _scrollGrid->setDataProvider(log);
  // 4. The newest message counts as seen.
  if (log.isArray() && !log.empty()) {
    // Nickname and text are joined without a separator; code that compares against the value under
    // this key must build its text the same way.
    const rt::Value last = log[log.size() - 1];
    CToolDataStore::o()->saveData(rt::Value(last["nickname"].toString() + last["msgTxt"].toString()),
                                  CModuleChatListener::LAST_CHAT_KEY);
  }
  // 5. The list above the art.
  addChild(_scrollGrid);
  // 6. The channel's tab.
  if (_channel == "world") {
    _onTabButton1Clicked();
  } else if (_channel == "private") {
    _onTabButton2Clicked();
  }
  // 7. The kept text; the send button.
  _inputField = art.getChild<fl::TextField>("inputField");
  if (_inputField) {
    _inputField->setType("input");
    CFontUtils::setEmbeddedFonts(_inputField, rt::Value(_prevChatInput));
  } else {
    CToolLog::o()->error("ChatView: the window art has no inputField");
  }
  listen(art.getChildByName("sendBtn"), &ChatView::_onSendMsgButtonClicked);
  // 8. The second tab is never shown.
  if (_tabButtons[TAB2_INDEX]) _tabButtons[TAB2_INDEX]->setVisible(false);
  if (_tabCovers[TAB2_INDEX]) _tabCovers[TAB2_INDEX]->setVisible(false);
}

void ChatView::_setTabFocused(uint32_t index, bool focused) {
  // index is unsigned, so this one test bounds both arrays. Of a tab, either the button or the
  // cover is shown, not both.
  if (index > TAB2_INDEX) return;
  if (_tabButtons[index]) _tabButtons[index]->setVisible(!focused);
  if (_tabCovers[index]) _tabCovers[index]->setVisible(focused);
}

void ChatView::_onTabButton1Clicked() {
  _setTabFocused(TAB1_INDEX, true);
  _setTabFocused(TAB2_INDEX, false);
  RefreshScroller();
}

void ChatView::_onTabButton2Clicked() {
  _setTabFocused(TAB2_INDEX, true);
  _setTabFocused(TAB1_INDEX, false);
  if (_scrollGrid) {
    // Disposed while still attached, then dropped; the null pointer makes RefreshScroller return
    // at once from here on.
    _scrollGrid->dispose();
    _scrollGrid->removeFromParent();
    _scrollGrid = nullptr;
  }
}

void ChatView::_onCloseButtonClicked() {
  if (_tipTimerId) rt::clearTimeout(std::exchange(_tipTimerId, 0));
  CEngine::exitModule("CModuleChat");
}

void ChatView::RefreshScroller() {
  if (!_scrollGrid) return;
  _scrollGrid->reload();
  _scrollGrid->scrollToEnd();
}

std::string ChatView::GetCurrentChatInput() const { return _inputField ? _inputField->text() : ""; }

std::string ChatView::tipText() const {
  auto label = _tip ? _tip->getChild<fl::TextField>("label") : nullptr;
  return label ? label->text() : "";
}

void ChatView::showTip(const std::string& text) {
  if (!_tip) {
    CToolLog::o()->warn("ChatView: no tip in the window art for: " + text);
    return;
  }
  _tip->setVisible(true);
  if (auto label = _tip->getChild<fl::TextField>("label"))
    CFontUtils::setEmbeddedFonts(label, rt::Value(text));
  // Adding it again moves the tip to the top of this view; inside the art it would lie under the
  // list, which was added later.
  addChild(_tip);
  // A running time-out would hide the new text early: with tips at 0 and 2000 ms the old timer
  // would fire at 3000, while the restarted one fires at 5000.
  if (_tipTimerId) rt::clearTimeout(_tipTimerId);
  std::weak_ptr<ChatView> me = std::static_pointer_cast<ChatView>(shared_from_this());
  _tipTimerId = rt::setTimeout(rt::Loop::Callback::guarded(me,
                                                           [me] {
                                                             auto self = me.lock();
                                                             if (!self) return;
                                                             // The timer is spent; a kept id would later be
                                                             // cleared as if still pending.
                                                             self->_tipTimerId = 0;
                                                             if (self->_tip) self->_tip->setVisible(false);
                                                           }),
                               TIP_MS);
}

void ChatView::_onSendMsgButtonClicked() {
  const std::string text = ChatUtil::filter(GetCurrentChatInput());
  const rt::Value user = CEngine::getData("CDataUserInfo");
  std::string tip;
  bool refused = false;
  // Each check runs even after an earlier one failed and overwrites its tip: a blank text sent
  // during the interval shows CHAT_TOO_BUSY, not CHAT_EMPTY.
  if (!ButtonService::inst()->cardUpUnlocked()) refused = true, tip = LOCKED_TEXT;
  // Counted on the filtered text in UTF-16 units, so 20 four-byte characters make 40 and pass,
  // while 21 make 42 and fail.
  if (chattext::units(text) > MAX_CHAT_CHAR_LENGTH)
    refused = true,
    tip = language("CHAT_TOO_LONG", rt::Value::object({{"value1", int(MAX_CHAT_CHAR_LENGTH)}}));
  if (blankText(text)) refused = true, tip = language("CHAT_EMPTY");
  if (!_canSendChatMsg) refused = true, tip = language("CHAT_TOO_BUSY");
  if (refused) {
    showTip(tip);
    return;
  }
  if (_tip) _tip->setVisible(false);
  // The raw input, not the filtered text, since the reply compares it with what the field or the
  // kept draft then holds; text typed meanwhile is left alone.
  const std::string typed = GetCurrentChatInput();
  const std::string headpic = accountText(user, "headpic"), nickname = accountText(user, "nickname");
  const rt::Value own =
      rt::Value::object({{"from", "me"}, {"headpic", headpic}, {"nickname", nickname}, {"msgTxt", text}});
  std::weak_ptr<ChatView> me = std::static_pointer_cast<ChatView>(shared_from_this());
  // The line goes to the home strip and the input is emptied only once the server has taken the message:
  // a refused one keeps the strip as it was and the typed text in the input.
  CRemoteCall::o()->request(
      SEND_ROUTE, rt::Value::object({{"headpic", headpic}, {"nickname", nickname}, {"msgTxt", text}}),
      CRemoteCall::Action([me, own, typed](const rt::Value& reply) {
        auto self = me.lock();
        // The tests run in this order so that errcode is looked up only in an object that has one;
        // a reply that is no object counts as taken.
        if (!reply.isObject() || !reply.has("errcode") ||
            rt::Value::looseEquals(reply["errcode"], rt::Value(0))) {
          // Goes out even when the view is gone, as own was copied into the closure.
          CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KEvent_NewChatMessage, false, own);
          if (self && self->GetCurrentChatInput() == typed && self->_inputField) self->_inputField->setText("");
          // Sent while the window closed: its kept draft is the sent text.
          if (auto chat = std::dynamic_pointer_cast<CModuleChat>(
                  CEngine::sharedEngine()->moduleManager()->getModule("CModuleChat"));
              chat && chat->prevChatInput() == typed)
            chat->ClearOldChatInput();
          return;
        }
        const std::string errmsg = reply["errmsg"].isString() ? reply["errmsg"].asString() : "";
        CToolLog::o()->warn("ChatView: the message was refused (errcode " + reply["errcode"].toString() +
                            "): " + chattext::cap(errmsg, ERRMSG_MAX, "ChatView: errmsg"));
        if (self) self->onSendReply(reply);
      }));
  // The lock counts from the sending, not from the reply, so a refused message also waits out the
  // interval. With an interval of 0 it lasts until the zero time-out fires.
  _canSendChatMsg = false;
  if (_intervalTimerId) rt::clearTimeout(_intervalTimerId);
  _intervalTimerId = rt::setTimeout(rt::Loop::Callback::guarded(me,
                                                                [me] {
                                                                  auto self = me.lock();
                                                                  if (!self) return;
                                                                  self->_intervalTimerId = 0;
                                                                  self->_canSendChatMsg = true;
                                                                }),
                                    _chatInterval);
}

void ChatView::onSendReply(const rt::Value& reply) {
  // Shown only while the window is open (on the stage).
  if (!stage()) return;
  // The view may still be held while it is off the stage, so the caller's live pointer alone does
  // not mean the window is open.
  const std::string errmsg = reply["errmsg"].isString() ? reply["errmsg"].asString() : "";
  showTip(errmsg.empty() ? NetWorkCheckUtil::failureText(reply)
                         : chattext::cap(errmsg, ERRMSG_MAX, "ChatView: errmsg"));
}
