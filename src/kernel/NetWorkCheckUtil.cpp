#include "kernel/NetWorkCheckUtil.h"

#include <cmath>
#include <utility>

#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"

namespace {
NetWorkCheckUtil::Teller& teller() {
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
  for (const char* key : keys) {
    rt::Value v = reply.get(key);
    if (v.isString() && !v.asString().empty()) return v.asString();
    // A code the server sends as a number is still its text.
    if (v.isNumber() && std::isfinite(v.asNumber())) return v.toString();
  }
  return "";
}

std::string NetWorkCheckUtil::failureText(const rt::Value& reply, std::initializer_list<const char*> keys) {
  std::string text = errmsgOf(reply, keys);
  return text.empty() ? CToolLanguage::o()->checkedText("NetWorkCheckUtil", "LOGIN_CONNECT_FAIL") : text;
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
