// The card lists of the deck screens that sit beside the card feature: the editor's selection list and
// deck list (the card library's CardEditSelectList and CardEditDeckList) and the deck overview's list
// (CardGroupList). Each shows the very array it is given, in a recycling grid made on its first arrival
// on the stage; the editor's cells report touches on the event bus ("KUserCardItemSelect",
// "KUserDeckItemSelect"). The card library installs a factory at registration; until it does, a
// recording list (logged) keeps its array and makes no grid.
#pragma once

#include <functional>
#include <memory>

#include "rt/Value.h"

class CListBase;

namespace CardLists {

enum class Kind { Select, Deck, Group };
using Factory = std::function<std::shared_ptr<CListBase>(const rt::Value& records)>;

// The factory of one kind; null puts the recording default back.
void install(Kind kind, Factory factory);
std::shared_ptr<CListBase> newList(Kind kind, const rt::Value& records);

}  // namespace CardLists
