// What the deck editor tells the player when a request fails: a message box with the server's errmsg,
// else the connection-failure text for the client-made errors 201 to 203 (no session, closed, timed out)
// and the general failure text for any other reply.
#pragma once

#include <string>

#include "rt/Value.h"

class CardEditFailure {
 public:
  // Logs context with the reply and shows the server's text, else the general failure text, in a
  // message box.
  static void show(const std::string& context, const rt::Value& reply);
};
