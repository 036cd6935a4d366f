// The table's quick chat and tips as data: which pushes "battle.onChat" the table takes, the voice a
// phrase plays, whose profile a panel tap opens, and the rule-tip frames of the first story stages.
#pragma once

#include <memory>
#include <string>

#include "rt/Value.h"

class Duel;

namespace battlechat {
// False when the push and the duel both carry a duel id and the two differ.
bool accepts(const rt::Value& push, const std::shared_ptr<Duel>& duel);
// The voice file of a phrase in "otherSound/chat/": "chat_nan_" + chatid for gender 0, else "chat_nv_" +
// chatid; "" (logged) unless chatid is a whole number 1 ... 6.
std::string voice(const rt::Value& gender, const rt::Value& chatid);
constexpr const char* VOICE_DIR = "otherSound/chat/";
// The push's text as plain text ("" for none).
std::string text(const rt::Value& push);
// A uid read as an int (0 for anything that is not a finite number in range).
int uid(const rt::Value& value);
// Whether a tap on the opponent's panel opens a profile: not for 0 or the computer (10000).
bool hasProfile(int uid);

enum class RuleTip { Normal, SoldierFirstRound, SoldierLaterRounds };
// The rule tip's frame for a story level ("1-1-1" ... "1-6-1"); 0 for any other level.
int ruleTipFrame(const rt::Value& level, RuleTip tip);
}  // namespace battlechat
