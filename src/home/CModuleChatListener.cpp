/*
 * Feeds the chat log from two sources, live pushes and the history reply, and passes their
 * messages on to the chat window and the event bus. Both paths mark a message with "from" before
 * anyone else sees it, append it to the log and then refresh the window. A push that lands between
 * the request and its reply is wiped from the log when the history replaces the contents. The
 * window module is looked up again for each push or reply and may be absent.
 */
#include "home/CModuleChatListener.h"

#include <memory>
#include <string>

#include "home/HomeModules.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolDataStore.h"
#include "kernel/CToolLog.h"

namespace {
// The cast gives null when no such module is found or it has another type, so callers test the
// result before use.
std::shared_ptr<CModuleChat> chatWindow() {
  return std::dynamic_pointer_cast<CModuleChat>(CEngine::sharedEngine()->moduleManager()->getModule("CModuleChat"));
}

void saveLastChat(const rt::Value& m) {
  CToolDataStore::o()->saveData(rt::Value(m["nickname"].toString() + m["msgTxt"].toString()),
                                CModuleChatListener::LAST_CHAT_KEY);
}
}  // namespace

CModuleChatListener::CModuleChatListener() : CModuleBase("CModuleChatListener"), _chatLogArray(rt::Value::array()) {}

const char* CModuleChatListener::ownerOf(const rt::Value& message) {
  if (!message.has("uid")) return "other";
  rt::Value user = CEngine::getData("CDataUserInfo");
  return rt::Value::looseEquals(message["uid"], user["uid"]) ? "me" : "other";
}

// Shifts the newest entries to the front and then cuts the tail, so the array object stays the
// same for whoever holds it. With 23 entries drop is 3: index 0 takes entry 3, index 19 takes
// entry 22, and the resize removes the rest.
void CModuleChatListener::keepChatLogLength() {
  size_t n = _chatLogArray.size();
  if (n <= MAX_CHAT_LOG_LENGTH) return;
  size_t drop = n - MAX_CHAT_LOG_LENGTH;
  for (size_t i = 0; i < MAX_CHAT_LOG_LENGTH; ++i) _chatLogArray.setAt(i, _chatLogArray.at(i + drop));
  _chatLogArray.resize(MAX_CHAT_LOG_LENGTH);
}

void CModuleChatListener::onInit(const rt::Value& params) {
  CModuleBase::onInit(params);
  _chatLogArray = rt::Value::array();
  if (!_onPush) {
    std::weak_ptr<CModuleChatListener> me = std::static_pointer_cast<CModuleChatListener>(shared_from_this());
    _onPush = CRemoteCall::Action::bindWeak(me, &CModuleChatListener::_onRomoteChatMessageReceived);
  }
  // The flag outlives a repeated init, which would otherwise register the push twice and log each
  // message twice.
  if (!_listening) {
    CRemoteCall::o()->addEventListener(PUSH, _onPush);
    _listening = true;
  }
}

void CModuleChatListener::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  std::weak_ptr<CModuleChatListener> me = std::static_pointer_cast<CModuleChatListener>(shared_from_this());
  // The weak pointer keeps a pending request from holding the module alive; a reply after its end
  // does nothing.
  CRemoteCall::o()->request(HISTORY_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              if (auto self = me.lock()) self->onHistory(reply);
                            }));
}

void CModuleChatListener::onExit(const rt::Value& params) {
  _chatLogArray = rt::Value::array();
  CModuleBase::onExit(params);
}

void CModuleChatListener::_onRomoteChatMessageReceived(const rt::Value& m) {
  if (!m.isObject()) {
    CToolLog::o()->warn("CModuleChatListener: a chat push that is no message: ignored");
    return;
  }
  auto window = chatWindow();
  // ownerOf returns a C string, so the std::string wrapper is needed to compare the text and not
  // the pointers.
  if (std::string(ownerOf(m)) == "me") {
    m.set("from", rt::Value("me"));
    saveLastChat(m);
  } else {
    m.set("from", rt::Value("other"));
    // The mark must be set before this dispatch, because the home strip picks its wording by
    // "from". The log does not hold the message yet at this point.
    CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KEvent_NewChatMessage, false, m);
    if (window && window->isEnter()) saveLastChat(m);
  }
  _chatLogArray.push(m);
  keepChatLogLength();
  if (window) window->RefreshChatView();
}

void CModuleChatListener::onHistory(const rt::Value& reply) {
  if (reply.has("errcode")) {
    CToolLog::o()->info("CModuleChatListener: the chat history was refused (errcode " +
                        reply["errcode"].toString() + "): the log stays");
    return;
  }
  auto window = chatWindow();
  if (window) window->ClearOldChatInput();
  rt::Value list = reply["msg"];
  if (!list.isArray()) {
    if (!list.isNullish()) CToolLog::o()->warn("CModuleChatListener: the chat history's msg is no list: taken as empty");
    list = rt::Value::array();
  }
  size_t first = 0;
  // With 130 messages first is 30, so entries 30 to 129 are kept. The log may then hold more than
  // 20 until the next push: 100 plus one is trimmed to 20.
  if (list.size() > MAX_HISTORY) {
    first = list.size() - MAX_HISTORY;
    CToolLog::o()->warn("CModuleChatListener: a chat history of " + std::to_string(list.size()) +
                        " messages: the newest " + std::to_string(MAX_HISTORY) + " are kept");
  }
  // The history replaces what the log holds, in place: a re-entry without an exit (a reconnection)
  // must not show the messages twice.
  _chatLogArray.resize(0);
  // Stays undefined when the list is empty or holds no usable message, and then no bus event goes
  // out.
  rt::Value last;
  for (size_t i = first; i < list.size(); ++i) {
    rt::Value m = list.at(i);
    if (!m.isObject()) {
      CToolLog::o()->warn("CModuleChatListener: a history entry that is no message: skipped");
      continue;
    }
    m.set("from", rt::Value(ownerOf(m)));
    _chatLogArray.push(m);
    last = m;
  }
  if (window) window->RefreshChatView();
  if (!last.isUndefined()) CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KEvent_NewChatMessage, false, last);
}
