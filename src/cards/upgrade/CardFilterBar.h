// The filter bar of the card list screens (the upgrade list, the event-card chooser, decomposition and
// fragments): the bar's selector items, and the bar shown over a stage-size transparent catcher. The
// screen's filter button opens and closes both; a click on the catcher, or a choice of filter, closes
// them. The screens keep their own buttons, labels and list rules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rt/Value.h"

namespace fl {
class DisplayObject;
class Sprite;
}  // namespace fl

namespace card_filter_bar {

// A selector item of a filter: {type, text, value, isSelected}.
rt::Value item(int32_t type, const std::string& text, int value, bool selected);
// A filter's items: the one for every card (value 0, chosen) with allText, then more's items.
rt::Value withAll(int32_t type, const std::string& allText, const rt::Value& more);
// The items of the values 1 to 5, each its language text "<prefix>N", none chosen.
rt::Value numbered(int32_t type, const std::string& prefix);

// The transparent catcher of the stage's size under the open bar, hidden.
std::shared_ptr<fl::Sprite> catcher();
// Opens the bar and its catcher when the bar is closed, closes both when it is open.
void toggle(const std::shared_ptr<fl::DisplayObject>& bar, const std::shared_ptr<fl::DisplayObject>& catcher);
void close(const std::shared_ptr<fl::DisplayObject>& bar, const std::shared_ptr<fl::DisplayObject>& catcher);

}  // namespace card_filter_bar
