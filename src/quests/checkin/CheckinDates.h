// Dates of the check-in state: a number is milliseconds since 1970; a text is an ISO date
// ("2016-04-12", read as UTC midnight) or date and time ("2016-04-12T10:30", "...:05", "....250", read
// in local time, or with "Z" or "+08:00" as given). Anything else is no date.
#pragma once

#include <optional>

#include "rt/Value.h"

std::optional<double> checkinDateMs(const rt::Value& value);
