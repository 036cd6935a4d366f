// Pieces the upgrade and awakening screens share: open records, the sort of the candidate list, and the
// way out that reloads the player's cards first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rt/Value.h"

namespace workshop {

// A key of a plain object or of an open record (a list entry is a Card).
rt::Value openField(const rt::Value& record, std::string_view key);
void setField(const rt::Value& record, std::string_view key, const rt::Value& value);

// The entries sorted on their fields (a list entry is a Card: leadership and power are its own members).
rt::Value sortEntries(const rt::Value& entries, const rt::Value& names, const rt::Value& options);

// Reloads the player's cards (an unreadable list is logged under `who` and the stored one stays), then
// leaves the workshop.
void reloadCardsAndLeave(const std::string& who);

// A count or id of a server reply: a number (or a text of one) that is whole, not negative and within
// 32 bits. False for anything else (null, "abc", 1.5, -1).
bool wholeCount(const rt::Value& value, uint32_t& out);

}  // namespace workshop
