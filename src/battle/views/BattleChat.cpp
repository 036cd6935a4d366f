/*
 * Stateless helpers that turn loosely typed chat and level values into plain results, with a
 * harmless default where a value cannot be used.
 */
#include "views/BattleChat.h"

#include <cmath>

#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "model/Duel.h"

namespace battlechat {

bool accepts(const rt::Value& push, const std::shared_ptr<Duel>& duel) {
  rt::Value pushed = push.isObject() ? push["duelid"] : rt::Value();
  rt::Value current = duel ? duel->duelid() : rt::Value();
  // A missing id cannot prove a mismatch, so the push passes.
  if (!pushed.truthy() || !current.truthy()) return true;
  return pushed.toString() == current.toString();
}

std::string voice(const rt::Value& gender, const rt::Value& chatid) {
  // NAN fails the range test below, so other types get no voice; the string "3" counts as 3, while
  // 2.5 is refused.
  double n = chatid.isNumber() ? chatid.asNumber() : chatid.isString() ? chatid.toNumber() : NAN;
  if (!(n >= 1 && n <= 6 && n == std::floor(n))) {
    CToolLog::o()->debug("battle chat: phrase " + chatid.toString() + " has no voice");
    return "";
  }
  bool male = (gender.isNumber() && gender.asNumber() == 0) || (gender.isString() && gender.toString() == "0");
  return std::string(male ? "chat_nan_" : "chat_nv_") + std::to_string(int(n));
}

std::string text(const rt::Value& push) {
  rt::Value t = push.isObject() ? push["text"] : rt::Value();
  return t.isNullish() ? std::string() : t.toString();
}

int uid(const rt::Value& value) {
  double n = value.toNumber();
  // The range is checked before the cast, because converting an out-of-range double to int is
  // undefined.
  return std::isfinite(n) && std::fabs(n) < 2147483648.0 ? int(n) : 0;
}

bool hasProfile(int uid) { return uid != 0 && uid != CBattleConsts::COMPUTER_UID; }

int ruleTipFrame(const rt::Value& level, RuleTip tip) {
  static const struct {
    const char* level;
    int frames[3];
  } kTips[] = {{"1-1-1", {14, 15, 17}}, {"1-2-1", {21, 22, 24}}, {"1-3-1", {27, 28, 30}},
               {"1-4-1", {34, 35, 37}}, {"1-5-1", {40, 41, 43}}, {"1-6-1", {48, 49, 51}}};
  if (!level.isString()) return 0;
  for (const auto& t : kTips)
    if (level.toString() == t.level) return t.frames[int(tip)];
  return 0;
}

}  // namespace battlechat
