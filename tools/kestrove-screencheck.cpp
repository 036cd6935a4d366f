// kestrove-screencheck: the tests' screen check (support/ScreenCheck.h) over screenshots a run wrote
// with "run.screenDump" on.
//
//   kestrove-screencheck PATH...
//
// A PATH is a screenshot (FILE.png, its frame recorded beside it) or a folder, whose screenshots are all
// checked (FILE.screen.png, a record's own picture, is none). Prints each report, one a line, after the
// screenshot's name, and last "N screenshots checked, R reports"; exits with 1 when there is any report
// (a screenshot without its record counts as one) and with 2 on a path that is neither.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ScreenCheck.h"

namespace {

bool isShot(const std::filesystem::path& p) {
  const std::string name = p.filename().string();
  auto ends = [&](const std::string& tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return ends(".png") && !ends(".screen.png");
}

// The number a follower's shot begins with ("12-CModuleDRAMA.png": 12), so that a folder is read in the
// order it was written; names without one sort after, by name.
long leadingNumber(const std::filesystem::path& p) {
  const std::string name = p.filename().string();
  size_t digits = 0;
  while (digits < name.size() && digits < 9 && name[digits] >= '0' && name[digits] <= '9') ++digits;
  return digits ? std::stol(name.substr(0, digits)) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kestrove-screencheck PATH...\n");
    return 2;
  }
  std::vector<std::filesystem::path> shots;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      std::vector<std::filesystem::path> found;
      for (const auto& entry : std::filesystem::directory_iterator(path, ec))
        if (entry.is_regular_file() && isShot(entry.path())) found.push_back(entry.path());
      std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const long na = leadingNumber(a), nb = leadingNumber(b);
        if ((na < 0) != (nb < 0)) return nb < 0;
        return na != nb ? na < nb : a.filename() < b.filename();
      });
      shots.insert(shots.end(), found.begin(), found.end());
    } else if (std::filesystem::is_regular_file(path, ec) && isShot(path)) {
      shots.push_back(path);
    } else {
      std::fprintf(stderr, "kestrove-screencheck: %s is neither a screenshot nor a folder\n", argv[i]);
      return 2;
    }
  }
  size_t reports = 0;
  for (const auto& shot : shots) {
    const auto frame = loadScreenFrame(shot.string());
    if (!frame) {
      std::printf("%s: no screen record\n", shot.filename().string().c_str());
      ++reports;
      continue;
    }
    for (const ScreenReport& r : checkScreen(*frame)) {
      std::printf("%s: %s\n", shot.filename().string().c_str(), r.describe().c_str());
      ++reports;
    }
  }
  std::printf("%zu screenshots checked, %zu reports\n", shots.size(), reports);
  return reports ? 1 : 0;
}
