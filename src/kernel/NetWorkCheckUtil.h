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
  // What a failed request tells the player: the server's text, else the connection-failure text
  // ("LOGIN_CONNECT_FAIL"), which is also what the channel's own codes 201 to 203 get.
  static std::string failureText(const rt::Value& reply,
                                 std::initializer_list<const char*> keys = {"errmsg"});

  // Tells the player that a request failed: failureText(reply) in a message box. Without a reply, the
  // connection-failure text.
  static void showErrorTip(const rt::Value& reply = nullptr);

  // How the text reaches the player: the game installs the message box (the kernel has none); with
  // none installed, the text is only logged.
  using Teller = std::function<void(const std::string& text)>;
  static void setTeller(Teller teller);
};
