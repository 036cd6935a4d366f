/*
 * Shows the newest chat message in one line on the home screen and opens the chat window on a tap.
 * Messages come from the event bus, or once from the listener's log while the view is being built,
 * and both ways end in onNewChatMessageReceived. The art's children are looked up by name and may
 * be missing, so each use tests them first.
 */
#include "home/ChatEntery.h"

#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "gpu/TextField.h"
#include "home/BgButton.h"
#include "home/CModuleChatListener.h"
#include "home/CModuleMainSceneStarling.h"
#include "home/ChatText.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"

namespace {

// A message field as text: a text as it is, a number or truth value written out, anything else empty.
std::string fieldText(const rt::Value& m, const char* key) {
  if (!m.isObject()) return "";
  const rt::Value v = m[key];
  // Nulls, lists and objects end as empty text, so their written form never reaches the strip.
  if (v.isString()) return v.asString();
  if (v.isNumber() || v.isBool()) return v.toString();
  return "";
}

std::shared_ptr<CModuleBase> module(const char* name) {
  return CEngine::sharedEngine()->moduleManager()->getModule(name);
}

}  // namespace

ChatEntery::ChatEntery() = default;

// The bus listener is bound to the raw this pointer, so it must be removed before the object goes.
// After a dispose the flag makes this call do nothing.
ChatEntery::~ChatEntery() { stopListening(); }

void ChatEntery::initialize() {
  ctl::FeathersControl::initialize();
  _initView();
  _initListeners();
}

void ChatEntery::_initView() {
  _ui = CModuleMainSceneStarling::commonSprite(SYMBOL, "chat entry");
  addChild(_ui);
  setY(Y);
  _btn = std::make_shared<TransparentButton>(TAP_WIDTH, _ui->height());
  _btn->addEventListener(gpu::Event::TRIGGERED, _onTap);
  // Added after the sprite, so the button lies on top of the art and receives the tap.
  addChild(_btn);
  _bg = _ui->getChildByName("img_ms_chat2");
  if (_bg) _bg->setVisible(false);
  _paopao = std::dynamic_pointer_cast<SwfMovieClip>(_ui->getChildByName("mc_ms_chat1"));
  // Frames count from 0, so the last one is totalFrames() - 1.
  if (_paopao) _paopao->gotoAndStop(_paopao->totalFrames() - 1, true);
  _content = std::dynamic_pointer_cast<gpu::TextField>(_ui->getChildByName("content"));
  if (_content) CFontUtils::setStarlingEmbeddedFonts(_content, rt::Value(""));
  if (!_bg || !_paopao || !_content) CToolLog::o()->error("chat entry: the strip art lacks a child");
  // Must stay after the lookups above: the handler fills the background, bubble and text found
  // there, and would skip them while they are null.
  if (auto listener = std::dynamic_pointer_cast<CModuleChatListener>(module("CModuleChatListener"))) {
    const rt::Value& log = listener->chatlog();
    if (log.isArray() && !log.empty()) onNewChatMessageReceived(log[log.size() - 1]);
  }
}

void ChatEntery::_initListeners() {
  if (_listening) return;
  _listening = true;
  CEventBus::sharedBus()->addEventListener(CEventConsts::KEvent_NewChatMessage, _onBus);
}

void ChatEntery::stopListening() {
  if (!_listening) return;
  _listening = false;
  CEventBus::sharedBus()->removeEventListener(CEventConsts::KEvent_NewChatMessage, _onBus);
}

void ChatEntery::onBus(gpu::Event& e) { onNewChatMessageReceived(e.data()); }

std::string ChatEntery::lineOf(const rt::Value& m) {
  const std::string text = chattext::cap(fieldText(m, "msgTxt"), TEXT_MAX, "chat entry: msgTxt");
  // Relies on the "from" mark set by the chat listener. A message without it is shown as another
  // player's, with an empty name if "nickname" is missing too.
  if (fieldText(m, "from") == "me") return "我:" + text;
  return "【" + chattext::cap(fieldText(m, "nickname"), NICKNAME_MAX, "chat entry: nickname") + "】：" + text;
}

void ChatEntery::onNewChatMessageReceived(const rt::Value& m) {
  auto chat = module("CModuleChat");
  // A chat module that cannot be found counts as closed, so the bubble plays. The background and
  // text are updated whether or not the window is open.
  if (_paopao && !(chat && chat->isEnter())) _paopao->gotoAndPlay(0, true);
  if (_bg) _bg->setVisible(true);
  if (_content) _content->setText(lineOf(m));
}

void ChatEntery::_onClick(gpu::Event&) {
  if (_paopao) _paopao->gotoAndPlay(_paopao->totalFrames() - 1, true);
  if (auto* sound = CSoundManager::getInstance()) sound->playOpenPanelSound();
  CEngine::enterModule("CModuleChat", rt::Value::object({{"channel", "world"}}));
}

void ChatEntery::dispose() {
  ctl::FeathersControl::dispose();
  stopListening();
}
