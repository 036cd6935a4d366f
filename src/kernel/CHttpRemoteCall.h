// One HTTP request with form variables, answered exactly once: with the reply text parsed as JSON (null
// when it is not JSON, whatever the HTTP status), {errcode: 202} when no response came (network or I/O
// failure), or {errcode: 203} when none came within 15000 ms (the transfer is then aborted).
#pragma once

#include <string>

#include "rt/Fn.h"
#include "rt/Value.h"

class CHttpRemoteCall {
 public:
  using Callback = rt::Fn<void(const rt::Value&)>;
  static constexpr double TIMEOUT_MS = 15000;

  // params: every key becomes a variable (in the object's order), sent as the query string of a GET or
  // the form body of a POST.
  static void request(const std::string& url, const rt::Value& params, Callback callback,
                      const std::string& method = "POST");
};
