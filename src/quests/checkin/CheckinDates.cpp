/*
 * Turns a check-in date value into milliseconds since 1970, or into nothing when it cannot be
 * read. Numbers are only range-checked; texts go through a strict left-to-right parser in which
 * small helpers advance one shared position, and leftover characters make the text fail.
 */
#include "checkin/CheckinDates.h"

#include <cctype>
#include <cmath>
#include <string>

#include "rt/System.h"

namespace {

// Reads exactly n digits at pos.
bool digits(const std::string& s, size_t& pos, size_t n, int& out) {
  // On failure pos stays where it was, though out may already hold part of the number.
  if (pos + n > s.size()) return false;
  out = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = s[pos + i];
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = out * 10 + (c - '0');
  }
  pos += n;
  return true;
}

bool expect(const std::string& s, size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
double daysFromCivil(int y, int m, int d) {
  // January and February count as months of the year before, which puts the leap day at the end of
  // the counted year.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the year becomes 1969, era 4 and yoe 369; doy is 306 and doe 135080, so 584388
  // + 135080 - 719468 gives 0.
  return static_cast<double>(era) * 146097 + doe - 719468;
}

std::optional<double> isoDate(const std::string& s) {
  size_t pos = 0;
  int year = 0, month = 0, day = 0;
  if (!digits(s, pos, 4, year) || !expect(s, pos, '-') || !digits(s, pos, 2, month) || !expect(s, pos, '-') ||
      !digits(s, pos, 2, day))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  const double utcDay = daysFromCivil(year, month, day) * 86400000.0;
  if (pos == s.size()) return utcDay;
  int hours = 0, minutes = 0, seconds = 0, millis = 0;
  if (!expect(s, pos, 'T') || !digits(s, pos, 2, hours) || !expect(s, pos, ':') || !digits(s, pos, 2, minutes))
    return std::nullopt;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!digits(s, pos, 2, seconds)) return std::nullopt;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      if (!digits(s, pos, 3, millis)) return std::nullopt;
    }
  }
  if (hours > 24 || minutes > 59 || seconds > 59) return std::nullopt;
  const double time = ((hours * 60.0 + minutes) * 60 + seconds) * 1000 + millis;
  // Without a zone the fields are local time, so the platform converts them instead of utcDay; its
  // month counts from 0.
  if (pos == s.size()) return rt::localTimeMs(year, month - 1, day, hours, minutes, seconds, millis);
  if (s[pos] == 'Z' && pos + 1 == s.size()) return utcDay + time;
  if (s[pos] != '+' && s[pos] != '-') return std::nullopt;
  const int sign = s[pos] == '+' ? 1 : -1;
  ++pos;
  int offH = 0, offM = 0;
  if (!digits(s, pos, 2, offH) || !expect(s, pos, ':') || !digits(s, pos, 2, offM) || pos != s.size() || offH > 23 ||
      offM > 59)
    return std::nullopt;
  // An offset ahead of UTC is subtracted: 10:30+08:00 becomes 02:30 UTC.
  return utcDay + time - sign * (offH * 60.0 + offM) * 60000;
}

}  // namespace

std::optional<double> checkinDateMs(const rt::Value& value) {
  if (value.isNumber()) {
    const double ms = value.asNumber();
    // The limit is 100 million days either side of 1970, the range of an ECMAScript date.
    if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15) return std::nullopt;
    return ms;
  }
  if (!value.isString()) return std::nullopt;
  return isoDate(value.asString());
}
