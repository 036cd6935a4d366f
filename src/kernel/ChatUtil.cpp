/*
 * Masks listed words in a text with one compiled pattern kept per game slot. The first filter call
 * reads the bundled list and hands it to load, which leaves a usable pattern behind whatever the
 * list holds; later calls go straight to the replacement. A reset drops the pattern, so the next
 * filter call starts over.
 */
#include "kernel/ChatUtil.h"

#include <exception>
#include <optional>
#include <vector>

#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/File.h"

namespace {
// The loaded word list of the current runtime's game slot.
struct WordList {
  std::unique_ptr<rt::RegExp> reg;
};
}  // namespace

std::unique_ptr<rt::RegExp>& ChatUtil::reg() {
  return GameSlot::current().single<WordList>([] { return std::make_shared<WordList>(); }).reg;
}

void ChatUtil::reset() { reg().reset(); }

void ChatUtil::load(const std::string& wordList) {
  std::string list = wordList;
  while (!list.empty() && (list.back() == '\n' || list.back() == '\r')) list.pop_back();
  std::vector<std::string> entries;
  size_t from = 0;
  // The bound is inclusive so that the last entry, which has no bar after it, is still taken:
  // "a||b" gives "a" and "b", and then from passes the end. Empty entries must go, since an empty
  // alternative would match at every position.
  while (from <= list.size()) {
    size_t bar = list.find('|', from);
    if (bar == std::string::npos) bar = list.size();
    if (bar > from) entries.push_back(list.substr(from, bar - from));
    from = bar + 1;
  }
  auto join = [&](bool escaped) {
    std::string source;
    for (const auto& e : entries) {
      if (!source.empty()) source += '|';
      source += escaped ? rt::RegExp::escape(e) : e;
    }
    return source;
  };
  if (entries.empty()) {
    reg() = std::make_unique<rt::RegExp>("(?!)", "g");  // matches nothing
    return;
  }
  reg() = std::make_unique<rt::RegExp>(join(false), "g");
  if (!reg()->valid()) {
    CToolLog::o()->error("chat filter: the word list is not a valid pattern (" + reg()->error() +
                         "); every entry is taken literally");
    reg() = std::make_unique<rt::RegExp>(join(true), "g");
  }
}

std::string ChatUtil::filter(const std::string& param1) {
  if (!reg()) {
    std::string list;
    try {
      list = rt::File(WORD_LIST).readText();
    } catch (const std::exception& e) {
      CToolLog::o()->warn(std::string("chat filter: no word list, texts pass unfiltered: ") + e.what());
    }
    // A missing file leaves list empty, and load then installs the pattern that matches nothing,
    // so the file is not tried again until reset.
    load(list);
  }
  std::optional<rt::RegExpFailure> failure;
  std::string out = reg()->replace(param1, "**", &failure);
  if (failure) {
    // The matcher gave up part-way: what it did not search may hold a listed word, so it is masked.
    CToolLog::o()->error("chat filter: the word list could not be searched from byte " +
                         std::to_string(failure->index) + " of " + std::to_string(param1.size()) + " (" +
                         failure->why + "); the rest of the text is masked");
    // The unsearched tail stands unchanged at the end of out, so its length is cut off there: for
    // 10 bytes stopped at byte 6, the last 4 go.
    out.resize(out.size() - (param1.size() - failure->index));
    out += "**";
  }
  return out;
}
