/*
 * Turns each pushed system message into an alert while the module is entered. A message passes
 * through three steps: the delay is written into its text, the timeout is brought into range, and
 * the capped text goes to the alert box. Entry and exit add and remove the same stored action, and
 * the flag keeps the two calls paired.
 */
#include "home/CModuleSysMsgListener.h"

#include <cmath>
#include <memory>

#include "home/ChatText.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "ui/common/AlertBox.h"

namespace {
// A count read from outside: NaN and negatives are 0, beyond uint32 the largest value.
uint32_t nonNegative(double n) {
  // Written as a negated test because each comparison with NaN is false, so NaN lands here too.
  // The bounds must come before the cast, which is undefined for values outside the type's range.
  if (!(n > 0)) return 0;
  if (n >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(n);
}
// Math.round: halves upwards.
double roundHalfUp(double x) { return std::floor(x + 0.5); }
}  // namespace

std::string CModuleSysMsgListener::delayText(const rt::Value& dtime) {
  double ms = dtime.toNumber();
  if (std::isfinite(ms) && ms < 0) CToolLog::o()->warn("CModuleSysMsgListener: a negative dtime: read as 0");
  // Rounding comes before the choice of unit: 59400 ms gives 59 and stays in seconds, while 59500
  // ms gives 60 and becomes 1 minute. Minutes are rounded from the whole seconds, so 90 s gives 2.
  uint32_t s = nonNegative(roundHalfUp(nonNegative(ms) / 1000.0));
  if (s <= 59) return std::to_string(s) + CToolLanguage::o()->getLanguageString("TIME_SEC");
  uint32_t minutes = nonNegative(roundHalfUp(s / 60.0));
  return std::to_string(minutes) + CToolLanguage::o()->getLanguageString("TIME_MIN");
}

void CModuleSysMsgListener::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  if (!_onPush) {
    std::weak_ptr<CModuleSysMsgListener> me = std::static_pointer_cast<CModuleSysMsgListener>(shared_from_this());
    _onPush = CRemoteCall::Action::bindWeak(me, &CModuleSysMsgListener::_onRemoteSystemMessage);
  }
  if (!_listening) {
    CRemoteCall::o()->addEventListener(PUSH, _onPush);
    _listening = true;
  }
}

void CModuleSysMsgListener::onExit(const rt::Value& params) {
  if (_listening) {
    CRemoteCall::o()->removeEventListener(PUSH, _onPush);
    _listening = false;
  }
  CModuleBase::onExit(params);
}

void CModuleSysMsgListener::_onRemoteSystemMessage(const rt::Value& m) {
  if (!m.isObject()) {
    CToolLog::o()->warn("CModuleSysMsgListener: a system message that is no object: ignored");
    return;
  }
  rt::Value msg = m["msg"];
  if (msg.isNullish() || msg.toString().empty()) return;
  rt::Value dtime = m["dtime"];
  if (!dtime.isNullish() && !(dtime.toNumber() == 0)) {
    std::string text = msg.toString();
    std::string delay = delayText(dtime);
    std::string out;
    // Searches the original text and builds a separate result, so inserted text is never searched
    // again. For "wait {0}!" the hit is at 5, the search goes on at 8 and "!" is added as the
    // tail.
    for (size_t at = 0;;) {
      size_t hit = text.find("{0}", at);
      if (hit == std::string::npos) {
        out += text.substr(at);
        break;
      }
      out += text.substr(at, hit - at) + delay;
      at = hit + 3;
    }
    m.set("msg", rt::Value(out));
  }
  rt::Value timeout = m["timeout"];
  uint32_t ms = timeout.toUint();
  // Tests the number itself, since the unsigned reading above can no longer show a sign.
  if (timeout.toNumber() < 0) {
    CToolLog::o()->warn("CModuleSysMsgListener: a negative timeout: read as 0");
    ms = 0;
  }
  // Reads "msg" from the message again to get the text with the delay filled in.
  AlertBox::popWithData(rt::Value(chattext::cap(m["msg"].toString(), MAX_TEXT, "CModuleSysMsgListener")), ms);
}
