// The runtime's regular expressions, over PCRE2 (UTF-8 texts).
//
// Flags: "g" global, "i" ignore case, "m" multi-line, "s" dot matches newlines, "x" extended. As in the
// runtime, \w, \d and \s are ASCII classes, "$" without "m" matches only at the very end, and in an
// alternation the first alternative that matches wins (not the longest). Positions are byte offsets.
//
// A pattern that does not compile leaves the RegExp invalid: valid() answers false, error() tells why,
// exec() answers nothing and replace() answers the text unchanged.
//
// A search the matcher gives up on (its match, depth or heap limit reached: a pattern that backtracks
// without end on this text) answers no match, as the runtime does, and ends a global replace there.
// Callers that must not take it for a miss pass a RegExpFailure to learn about it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct RegExpMatch {
  size_t index = 0;  // byte offset of the whole match
  // groups[0] is the whole match; a group that took no part in the match is nullopt.
  std::vector<std::optional<std::string>> groups;
  const std::string& str() const { return *groups[0]; }
  // The text of group i, or "" when it did not take part.
  std::string group(size_t i) const { return i < groups.size() && groups[i] ? *groups[i] : std::string(); }
};

// A search the matcher gave up on: from byte offset index on, the text was not searched (a replace
// leaves it as it was); why is the matcher's own message.
struct RegExpFailure {
  size_t index = 0;
  std::string why;
};

class RegExp {
 public:
  RegExp(std::string_view source, std::string_view flags = "");
  ~RegExp();
  RegExp(const RegExp&) = delete;
  RegExp& operator=(const RegExp&) = delete;

  bool valid() const { return code_ != nullptr; }
  const std::string& error() const { return error_; }
  const std::string& source() const { return source_; }
  bool global() const { return global_; }
  bool multiline() const { return multiline_; }
  bool ignoreCase() const { return ignoreCase_; }

  // With "g", searching starts at lastIndex and moves it past the match (to 0 when none is found);
  // without "g", searching starts at 0 and lastIndex is left alone.
  size_t lastIndex = 0;

  std::optional<RegExpMatch> exec(std::string_view text);
  bool test(std::string_view text) { return exec(text).has_value(); }
  // Searches from a byte offset without touching lastIndex. A search given up answers nothing and, when
  // failure is given, fills it in (index = start).
  std::optional<RegExpMatch> matchAt(std::string_view text, size_t start,
                                     RegExpFailure* failure = nullptr) const;

  // The runtime's String.replace with a pattern: every match with "g", else the first. The replacement
  // understands $&, $1..$99, $`, $' and $$. When a search is given up, the rest of the text is kept as
  // it was and *failure (when given) says from where.
  std::string replace(std::string_view text, std::string_view replacement,
                      std::optional<RegExpFailure>* failure = nullptr) const;
  // The same with a function of the match.
  template <class F>
  std::string replaceWith(std::string_view text, F&& fn,
                          std::optional<RegExpFailure>* failure = nullptr) const {
    std::string out;
    size_t from = 0;
    auto given = forEachMatch(text, [&](const RegExpMatch& m) {
      out.append(text.substr(from, m.index - from));
      out += fn(m);
      from = m.index + m.str().size();
    });
    out.append(text.substr(from));
    if (failure) {
      if (given) given->index = from;
      *failure = std::move(given);
    }
    return out;
  }
  // Every match ("g") or the first one.
  std::vector<RegExpMatch> matchAll(std::string_view text) const;

  // A pattern that matches the text literally.
  static std::string escape(std::string_view text);

 private:
  // Calls fn for every match ("g") or the first one; answers the failure that ended the walk, if any.
  std::optional<RegExpFailure> forEachMatch(std::string_view text,
                                            const std::function<void(const RegExpMatch&)>& fn) const;

  std::string source_;
  std::string error_;
  bool global_ = false, multiline_ = false, ignoreCase_ = false;
  void* code_ = nullptr;  // pcre2_code_8
};

}  // namespace rt
