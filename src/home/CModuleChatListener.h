// The resident world-chat listener: keeps the chat log (oldest first) that the chat window lists and
// the home chat entry sums up, for as long as the player is in the game.
//
// The log is one array changed in place: the window's list holds the very object. The push
// "onRomoteChatMessage" (heard from init on, never removed) marks a message "me" or "other" by loose
// uid equality with the account record ("12" equals 12; no uid: "other"), appends it and trims the log
// to the newest 20. An own message saves "lastChat" (nickname + text) and sends no bus event; another's
// first goes out as "KEvent_NewChatMessage" and saves "lastChat" only while the window is open.
//
// Each entry asks "main.chatHandler.queryOldMsg" {}. A reply with an "errcode" key (any value) changes
// nothing. Otherwise the window's unsent text is cleared and the history replaces the log's contents in
// place (a re-entry after a reconnection shows each message once), untrimmed but bounded to the newest
// MAX_HISTORY messages; the last message goes out on the bus. Exit starts a new array.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/CModuleBase.h"
#include "kernel/CRemoteCall.h"

class CModuleChatListener : public CModuleBase {
  KESTROVE_CLASS(CModuleChatListener, CModuleBase, "kestrove.home")
 public:
  static constexpr uint32_t MAX_CHAT_LOG_LENGTH = 20;
  static constexpr size_t MAX_HISTORY = 100;
  static constexpr const char* PUSH = "onRomoteChatMessage";
  static constexpr const char* HISTORY_ROUTE = "main.chatHandler.queryOldMsg";
  static constexpr const char* LAST_CHAT_KEY = "lastChat";

  CModuleChatListener();

  // The log itself (not a copy).
  const rt::Value& chatlog() const { return _chatLogArray; }
  void keepChatLogLength();
  // "me" when message has a uid loosely equal to the player's, else "other".
  static const char* ownerOf(const rt::Value& message);

  void _onRomoteChatMessageReceived(const rt::Value& message);

 protected:
  void onInit(const rt::Value& params) override;
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void onHistory(const rt::Value& reply);

  rt::Value _chatLogArray;
  bool _listening = false;
  CRemoteCall::Action _onPush;
};
