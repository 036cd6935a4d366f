// The reply test used on request replies.
#pragma once

#include "rt/Value.h"

class NetWorkCheckUtil {
 public:
  // True when the reply is a failure: its errcode is set and not 0. No reply at all (null, as an HTTP
  // reply that was not JSON) is a failure too.
  static bool checkObjectData(const rt::Value& data);
  // Shows nothing.
  static void showErrorTip() {}
};
