// What the hero editor's parts share: the texts of the text table, the test of a confirmed edit
// ({status: "ok"}), the error text of a failed request, the skill tree's race-skill position, and the
// experience pool both the editor and the skill tree show.
#pragma once

#include <algorithm>
#include <string>

#include "data/CDataCards.h"
#include "kernel/CToolLanguage.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Value.h"

namespace heroedit {

inline constexpr int RACE_SKILL_INDEX = 15;

inline std::string lang(const std::string& key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}

// A confirmed edit: no error and the status text "ok".
inline bool isOk(const rt::Value& reply) {
  return reply.isObject() && reply["status"].isString() && reply["status"].toString() == "ok";
}

// The server's errmsg; the connection-failure text for a client-side error (201 to 203), else the
// general failure text.
inline std::string errorText(const rt::Value& reply) { return NetWorkCheckUtil::failureText(reply); }

// The spendable experience: the account's exp less both spent counters, signed.
inline double spendable(double exp) {
  return exp - static_cast<double>(CHeroCard::attriCostExp) - static_cast<double>(CHeroCard::skillCostExp);
}

// The pool as the screens show it: counters above the account's exp (a stale record) show 0, not a
// negative or wrapped amount.
inline double shownPool(double exp) { return std::max(0.0, spendable(exp)); }

}  // namespace heroedit
