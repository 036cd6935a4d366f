// The profile's pure rules: which head pictures the chooser offers, the texts of the experience line and
// the win rate, the order of the title list, and the nickname checks. Kept apart from the views so the
// tables of cases reach them directly.
#pragma once

#include <string>
#include <vector>

#include "rt/Value.h"

namespace profile {

constexpr const char* OVERLAY = "CModuleNetworkLoading";

// int(): the number truncated toward zero within 32 bits; NaN and the infinities 0.
int intOf(const rt::Value& v);
// Null and undefined give "", anything else its text.
std::string textOf(const rt::Value& v);

// A head picture name the loaders may take: "card_head_" and word characters, ending ".png"; nothing
// that could climb out of the media folder.
bool isHeadPicName(const std::string& name);

// The default portrait by gender (0 → "card_head_1011.png", anything else → "card_head_1031.png"), then
// the portrait of every card type whose top form the handbook records. cardsText is the handbook reply's
// `cards`: JSON text of {type: [card ids]}; unparsable or non-object text offers the default alone.
std::vector<std::string> offeredHeads(const rt::Value& gender, const rt::Value& cardsText);

// The names grouped in rows of four.
rt::Value headRows(const std::vector<std::string>& names);

// "距下级:" and the experience still needed, and the bar's width of 204, for a level and experience. A
// level without a row gives "" and 0; a missing previous row counts as 0; a span of 0 or less is full.
struct ExpLine {
  std::string text;
  double barWidth = 0;
};
ExpLine expLine(double level, double exp);
constexpr double EXP_BAR_WIDTH = 204;

// floor(win / total × 100) + "%", "0%" without battles.
std::string winRate(double win, double total);

// The title ids of the selector: the current first, then 0 unless current, then the server's in order
// (its first element equal to the current taken out).
std::vector<rt::Value> titleOrder(const rt::Value& titles, const rt::Value& current);

// The text-table text of key, or "" (logged) when the table lacks it: unknown keys never reach the
// table's assertion.
std::string langText(const std::string& key, const rt::Value& params = nullptr);

// Blanks trimmed at both ends (ASCII white space and the ideographic space).
std::string trimBlanks(const std::string& s);
// The length in UTF-16 code units.
size_t utf16Length(const std::string& s);
constexpr size_t NICKNAME_MAX = 6;

}  // namespace profile
