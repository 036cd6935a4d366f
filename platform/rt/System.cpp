#include "rt/System.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <random>

namespace rt {

namespace {
std::function<double()>& wallClock() {
  static std::function<double()> c;
  return c;
}
std::function<double()>& randomSource() {
  static std::function<double()> r;
  return r;
}
}  // namespace

double wallTimeMs() {
  if (wallClock()) return wallClock()();
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void setWallClock(std::function<double()> clock) { wallClock() = std::move(clock); }

LocalDate localDate(double ms) {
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

double localTimeMs(int year, int month, int date, int hours, int minutes, int seconds, int ms) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month;
  tm.tm_mday = date;
  tm.tm_hour = hours;
  tm.tm_min = minutes;
  tm.tm_sec = seconds;
  tm.tm_isdst = -1;
  return static_cast<double>(mktime(&tm)) * 1000.0 + ms;
}

double random() {
  if (randomSource()) return randomSource()();
  static std::mt19937_64 gen{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(gen);
}

void setRandomSource(std::function<double()> source) { randomSource() = std::move(source); }

Settings& Settings::o() {
  static Settings s;
  return s;
}

std::string Settings::get(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(fallback) : it->second;
}

bool Settings::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void Settings::set(std::string_view key, std::string_view value) {
  values_[std::string(key)] = std::string(value);
}

void Settings::unset(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void Settings::clear() { values_.clear(); }

bool Settings::loadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    auto hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    auto strip = [](std::string s) {
      size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
      return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    std::string k = strip(line.substr(0, eq));
    if (!k.empty()) set(k, strip(line.substr(eq + 1)));
  }
  return true;
}

namespace Capabilities {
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
  std::string p = platform();
  if (p == "iOS") return "iPhone OS 8.1 iPhone7,2";
  if (p == "Android") return "Android 4.4";
  if (p == "Windows") return "Windows 7";
  return "Linux";
}
bool isDebugger() { return Settings::o().get("debugger") == "true"; }
}  // namespace Capabilities

}  // namespace rt
