/*
 * Sorts request replies into success and failure and turns a failure into text for the player.
 * failureText asks errmsgOf first and nothingCameBack second, so a text in the reply wins over the
 * connection text. showErrorTip hands the result to the one callback kept for the whole program,
 * set through setTeller, or logs it while none is set.
 */
#include "kernel/NetWorkCheckUtil.h"

#include <cmath>
#include <utility>

#include "kernel/CToolLanguage.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"

namespace {
NetWorkCheckUtil::Teller& teller() {
  // Built on the first call, so setTeller works even when it runs during another file's static
  // initialisation.
  static NetWorkCheckUtil::Teller t;
  return t;
}
}  // namespace

bool NetWorkCheckUtil::checkObjectData(const rt::Value& data) {
  if (data.isNullish()) {
    CToolLog::o()->warn("[NetWorkCheckUtil] no reply object");
    return true;
  }
  return data.get("errcode").truthy();
}

std::string NetWorkCheckUtil::errmsgOf(const rt::Value& reply, std::initializer_list<const char*> keys) {
  if (!reply.isObject()) return "";
  // The order of keys is their priority: an empty text, a list or a NaN under one key only moves
  // the search on to the next.
  for (const char* key : keys) {
    rt::Value v = reply.get(key);
    if (v.isString() && !v.asString().empty()) return v.asString();
    // A code the server sends as a number is still its text.
    if (v.isNumber() && std::isfinite(v.asNumber())) return v.toString();
  }
  return "";
}

bool NetWorkCheckUtil::nothingCameBack(const rt::Value& reply) {
  if (!reply.isObject()) return false;
  const rt::Value code = reply.get("errcode");
  if (!code.isNumber()) return false;
  const double c = code.asNumber();
  return c == CRemoteCall::ERROR_NOTCONNECT || c == CRemoteCall::ERROR_NETWORKERROR || c == CRemoteCall::ERROR_TIMEOUT;
}

std::string NetWorkCheckUtil::failureText(const rt::Value& reply, std::initializer_list<const char*> keys) {
  std::string text = errmsgOf(reply, keys);
  if (!text.empty()) return text;
  if (nothingCameBack(reply)) return CToolLanguage::o()->checkedText("NetWorkCheckUtil", "LOGIN_CONNECT_FAIL");
  return GENERAL_FAILURE_TEXT;
}

void NetWorkCheckUtil::showErrorTip(const rt::Value& reply) {
  std::string text = failureText(reply);
  if (text.empty()) return;
  if (teller()) {
    teller()(text);
  } else {
    CToolLog::o()->info("[NetWorkCheckUtil] nothing installed to show: " + text);
  }
}

void NetWorkCheckUtil::setTeller(Teller t) { teller() = std::move(t); }
