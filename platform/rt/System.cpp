/*
 * Gives the runtime its clock, random numbers, settings and platform identity. The injected clock
 * and source and the settings are looked up in the current Runtime on each call, so changing the
 * current runtime changes what these functions answer. Settings are plain text: a file or a caller
 * stores them unchecked, invalidValues() reports the unusable ones separately, and Capabilities
 * reads them when asked. Without an injected source, random() falls back to one generator shared
 * by the whole process.
 */
#include "rt/System.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <random>

#include "rt/Aes.h"
#include "rt/Error.h"
#include "rt/File.h"
#include "rt/Runtime.h"

namespace rt {

namespace {
// Answers a reference into the runtime, which lets setWallClock assign through it; an empty
// function there means the system clock.
std::function<double()>& wallClock() { return Runtime::current().wallClock(); }
std::function<double()>& randomSource() { return Runtime::current().randomSource(); }
}  // namespace

double wallTimeMs() {
  if (wallClock()) return wallClock()();
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void setWallClock(std::function<double()> clock) { wallClock() = std::move(clock); }

LocalDate localDate(double ms) {
  // Floor rather than truncation keeps the milliseconds positive before 1970: for -1 ms secs is
  // -1, and the milliseconds come to -1 + 1000 = 999.
  double secs = std::floor(ms / 1000.0);
  time_t t = static_cast<time_t>(secs);
  struct tm tm {};
  localtime_r(&t, &tm);
  LocalDate d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon;
  d.date = tm.tm_mday;
  d.day = tm.tm_wday;
  d.hours = tm.tm_hour;
  d.minutes = tm.tm_min;
  d.seconds = tm.tm_sec;
  d.milliseconds = static_cast<int>(ms - secs * 1000.0);
  return d;
}

LocalDate localNow() { return localDate(wallTimeMs()); }

// The same split as localDate, with gmtime_r in place of localtime_r; a change to the field
// mapping belongs in both.
LocalDate utcDate(double ms) {
  double secs = std::floor(ms / 1000.0);
  time_t t = static_cast<time_t>(secs);
  struct tm tm {};
  gmtime_r(&t, &tm);
  LocalDate d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon;
  d.date = tm.tm_mday;
  d.day = tm.tm_wday;
  d.hours = tm.tm_hour;
  d.minutes = tm.tm_min;
  d.seconds = tm.tm_sec;
  d.milliseconds = static_cast<int>(ms - secs * 1000.0);
  return d;
}

double localTimeMs(int year, int month, int date, int hours, int minutes, int seconds, int ms) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  // mktime normalizes fields that are out of range, so month 12 of 2023 becomes January 2024.
  tm.tm_mon = month;
  tm.tm_mday = date;
  tm.tm_hour = hours;
  tm.tm_min = minutes;
  tm.tm_sec = seconds;
  // -1 lets mktime decide from the zone's rules whether daylight saving applies; 0 would shift
  // summer times by the saving.
  tm.tm_isdst = -1;
  // The milliseconds are added after the conversion since struct tm has no field for them.
  return static_cast<double>(mktime(&tm)) * 1000.0 + ms;
}

double random() {
  if (randomSource()) return randomSource()();
  // Seeded once, on the first call that finds no injected source; later calls continue the same
  // sequence.
  static std::mt19937_64 gen{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(gen);
}

void setRandomSource(std::function<double()> source) { randomSource() = std::move(source); }

Settings& Settings::o() { return Runtime::current().settings(); }

// A key that is present with empty text answers that text, not the fallback. The result is a copy,
// so later changes to the settings do not touch it.
std::string Settings::get(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(fallback) : it->second;
}

bool Settings::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void Settings::set(std::string_view key, std::string_view value) {
  values_[std::string(key)] = std::string(value);
}

void Settings::unset(std::string_view key) {
  // Looked up first because std::map has no erase by string_view in C++20; an absent key changes
  // nothing.
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void Settings::clear() { values_.clear(); }

bool Settings::loadFile(const std::string& path, std::string* error, std::vector<std::string>* notes) {
  std::string text;
  try {
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).string();
    // When no absolute path can be formed, the path is tried as given. An Error here ends the load
    // before any setting is changed.
    text = File(ec ? path : absolute).readAll(kMaxFileBytes).toString();
  } catch (const Error& e) {
    if (error) *error = "settings file " + path + " not read: " + e.message();
    return false;
  }
  auto strip = [](std::string_view s) {
    // Carriage returns count as blanks, so files with CRLF line ends give clean keys and values.
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
  };
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // After a last line without a line break this passes text.size(), which ends the loop.
    start = end + 1;
    ++number;
    // A '#' cuts the line wherever it stands, also inside a value: "a=b#c" sets a to "b".
    auto hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    if (strip(line).empty()) continue;
    // The first '=' separates, so "a=b=c" sets a to "b=c".
    auto eq = line.find('=');
    std::string k = eq == std::string::npos ? std::string() : strip(std::string_view(line).substr(0, eq));
    // Covers both a line without '=' and one with nothing before it; past this test eq is a valid
    // position.
    if (k.empty()) {
      if (notes)
        notes->push_back(path + ":" + std::to_string(number) + ": not a \"key=value\" line, skipped");
      continue;
    }
    set(k, strip(std::string_view(line).substr(eq + 1)));
  }
  return true;
}

namespace {

// What is wrong with a value, or "" when it is usable.
std::string flagProblem(const std::string& v, const char* used) {
  return v == "true" || v == "false" ? "" : std::string("neither true nor false; ") + used + " is used";
}
std::string portProblem(const std::string& v) {
  size_t end = 0;
  long n = -1;
  try {
    n = std::stol(v, &end);
  } catch (const std::exception&) {
    end = 0;
  }
  // end must reach the end of the text, so "80x" fails with end 2 of 3. Empty text has end equal
  // to its size, but n is still -1 and the range refuses it.
  return end == v.size() && n >= 1 && n <= 65535 ? "" : "not a port number from 1 to 65535";
}
std::string hexProblem(const std::string& v, bool key) {
  for (char c : v) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != ' ' && c != '\t' && c != ':') return "not hex text (its value is not logged)";
  }
  size_t n = Hex::toArray(v).size();
  // Lengths 8, 12, 16 and so on to 32 pass; 10 fails as a broken word, 36 as too long.
  if (key && (n % 4 != 0 || n < 8 || n > 32))
    return "gives " + std::to_string(n) + " bytes, not 8 to 32 in whole words (its value is not logged)";
  if (!key && n > 16)
    return "gives " + std::to_string(n) + " bytes; only the first 16 are used (its value is not logged)";
  return "";
}

}  // namespace

std::vector<std::string> Settings::invalidValues() const {
  struct Check {
    const char* key;
    std::string (*problem)(const std::string&);
  };
  static const Check checks[] = {
      {"platform",
       [](const std::string& v) -> std::string {
         return v == "iOS" || v == "Android" || v == "Windows" || v == "Others"
                    ? ""
                    : "not iOS, Android, Windows or Others; Others is used";
       }},
      {"debug", [](const std::string& v) { return flagProblem(v, "false"); }},
      {"debugger", [](const std::string& v) { return flagProblem(v, "false"); }},
      {"headless", [](const std::string& v) { return flagProblem(v, "false"); }},
      {"bundle", [](const std::string& v) -> std::string { return v.empty() ? "empty" : ""; }},
      {"storage", [](const std::string& v) -> std::string { return v.empty() ? "empty" : ""; }},
      {"server.updatePort", portProblem},
      {"session.maxPackageBytes",
       [](const std::string& v) -> std::string {
         // At most eight digits keeps stol from overflowing even a 32-bit long. Other text becomes
         // 0, which the range below refuses.
         bool digits = !v.empty() && v.size() <= 8 && v.find_first_not_of("0123456789") == std::string::npos;
         long n = digits ? std::stol(v) : 0;
         return n >= 1 && n <= 16777215 ? "" : "not a length from 1 to 16777215; 4194304 is used";
       }},
      {"server.errorLogPort", portProblem},
      {"dataStoreKey", [](const std::string& v) { return hexProblem(v, true); }},
      {"dataStoreIv", [](const std::string& v) { return hexProblem(v, false); }},
  };
  std::vector<std::string> out;
  for (const auto& c : checks) {
    auto it = values_.find(std::string_view(c.key));
    if (it == values_.end()) continue;
    std::string problem = c.problem(it->second);
    if (problem.empty()) continue;
    // The prefix decides that the value is left out of the message; a new secret setting needs
    // this prefix or its own test here.
    bool secret = std::string_view(c.key).starts_with("dataStore");
    out.push_back("setting " + std::string(c.key) + (secret ? "" : " = \"" + it->second + "\"") + ": " +
                  problem);
  }
  return out;
}

namespace Capabilities {
// Unknown names become "Others", so manufacturer() and os() can treat their last return as that
// case.
std::string platform() {
  std::string p = Settings::o().get("platform", "iOS");
  if (p == "iOS" || p == "Android" || p == "Windows") return p;
  return "Others";
}
std::string manufacturer() {
  std::string p = platform();
  if (p == "iOS") return "Adobe iOS";
  if (p == "Android") return "Android Linux";
  if (p == "Windows") return "Adobe Windows";
  return "Adobe Linux";
}
std::string os() {
  // Tests presence rather than content, so a setting "os" with empty text still overrides the
  // built-in names.
  if (Settings::o().has("os")) return Settings::o().get("os");
  std::string p = platform();
  if (p == "iOS") return "iPhone OS 8.1 iPhone7,2";
  if (p == "Android") return "Android 4.4";
  if (p == "Windows") return "Windows 7";
  return "Linux";
}
bool isDebugger() { return Settings::o().get("debugger") == "true"; }
}  // namespace Capabilities

}  // namespace rt
