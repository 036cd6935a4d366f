// Wall clock, random source, platform identity and settings of the runtime. The injected clock and
// source and the settings belong to the current runtime (Runtime.h): a fresh runtime starts on the
// system clock, the default generator and no settings.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// ---- wall clock (local time zone) ----
struct LocalDate {
  int year = 1970;
  int month = 0;  // 0..11, as the runtime's Date
  int date = 1;   // day of the month
  int day = 4;    // day of the week, 0 = Sunday
  int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
};
// Milliseconds since 1970 UTC; injectable for tests.
double wallTimeMs();
void setWallClock(std::function<double()> clock);  // null: the system clock
LocalDate localDate(double ms);
LocalDate localNow();
// The same fields of a time value read in UTC.
LocalDate utcDate(double ms);
// Local date and time to milliseconds since 1970 UTC (month 0..11).
double localTimeMs(int year, int month, int date, int hours = 0, int minutes = 0, int seconds = 0,
                   int ms = 0);

// ---- random source ----
double random();                                       // [0, 1)
void setRandomSource(std::function<double()> source);  // null: the default generator

// ---- settings ----
// Defaults are given at the point of use; a settings file and the command line override them.
class Settings {
 public:
  // A settings file larger than this is refused.
  static constexpr size_t kMaxFileBytes = 64 * 1024;

  // The current runtime's settings.
  static Settings& o();
  std::string get(std::string_view key, std::string_view fallback = "") const;
  bool has(std::string_view key) const;
  void set(std::string_view key, std::string_view value);
  void unset(std::string_view key);
  void clear();
  // "key=value" lines; '#' starts a comment. Only a regular file of at most kMaxFileBytes is read.
  // Answers false when the file cannot be read, with the reason (naming the file) in error; lines that
  // are not settings are skipped, each with a note ("FILE:LINE: ...").
  bool loadFile(const std::string& path, std::string* error = nullptr,
                std::vector<std::string>* notes = nullptr);
  // One line for each setting whose value the client cannot use as given (an unknown platform, a
  // flag that is not "true" or "false", a port out of range, a store key or vector that is not hex text
  // of a usable length), with what is used instead. Values of secret settings are not repeated.
  std::vector<std::string> invalidValues() const;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

// ---- platform identity ----
// The runtime reports the game's target platform ("iOS") unless the setting "platform" says otherwise
// ("iOS", "Android", "Windows" or "Others").
namespace Capabilities {
std::string platform();
std::string manufacturer();  // e.g. "Adobe iOS", "Android Linux", "Adobe Windows", "Adobe Linux"
std::string os();            // the setting "os", else e.g. "iPhone OS 8.1 iPhone7,2"
bool isDebugger();           // setting "debugger" = "true"
}  // namespace Capabilities

}  // namespace rt
