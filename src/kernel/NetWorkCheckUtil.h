// The reply test used on request replies, and what a failed request tells the player.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "rt/Value.h"

class NetWorkCheckUtil {
 public:
  // True when the reply is a failure: its errcode is set and not 0. No reply at all (null, as an HTTP
  // reply that was not JSON) is a failure too.
  static bool checkObjectData(const rt::Value& data);

  // The server's own text in a reply: the first of keys that holds a non-empty text or a number; "" when
  // none does (missing, null, empty, or a list or object where the text belongs).
  static std::string errmsgOf(const rt::Value& reply, std::initializer_list<const char*> keys = {"errmsg"});
  // True for the channel's own answers when nothing came back: {errcode: 201, 202 or 203} (no session, the
  // session failed while the request waited, no reply in time).
  static bool nothingCameBack(const rt::Value& reply);
  // The game's general failure text, for a failure that came with no text of its own.
  static constexpr const char* GENERAL_FAILURE_TEXT = "未知错误";
  // What a failed request tells the player: the server's text; else, when nothing came back, the
  // connection-failure text ("LOGIN_CONNECT_FAIL"); else (a refusal without a text, a reply the screen
  // cannot read, a failure that is no reply at all such as art that did not load) the general failure text.
  static std::string failureText(const rt::Value& reply,
                                 std::initializer_list<const char*> keys = {"errmsg"});

  // Tells the player that a request failed: failureText(reply) in a message box. Without a reply (a
  // failure of the client's own, such as art that did not load), the general failure text.
  static void showErrorTip(const rt::Value& reply = nullptr);

  // How the text reaches the player: the game installs the message box (the kernel has none); with
  // none installed, the text is only logged.
  using Teller = std::function<void(const std::string& text)>;
  static void setTeller(Teller teller);
};
