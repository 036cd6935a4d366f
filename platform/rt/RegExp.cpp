// Compiles a pattern once with PCRE2 and runs searches, walks and replacements on it. matchAt() is
// the one place that calls the matcher: exec() adds the lastIndex bookkeeping, and forEachMatch()
// repeats it for matchAll() and, through replaceWith(), for replace(). Offsets count bytes
// throughout, so code that moves a search position has to land on the start of a UTF-8 character.
// The compiled code belongs to the object and is freed in its destructor.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "rt/RegExp.h"

#include <pcre2.h>

namespace rt {

namespace {
pcre2_code* code(void* p) { return static_cast<pcre2_code*>(p); }

// Byte length of the UTF-8 sequence that starts with b (1 for stray bytes).
size_t utf8Step(unsigned char b) {
  if (b < 0xC0) return 1;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  if (b < 0xF8) return 4;
  return 1;
}
}  // namespace

// Unknown flag letters are ignored. A failed compile leaves code_ null and fills error_ instead of
// throwing.
RegExp::RegExp(std::string_view source, std::string_view flags) : source_(source) {
  // PCRE2_MATCH_INVALID_UTF lets a text with broken UTF-8 be searched rather than refused with an
  // error.
  uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX;
  for (char f : flags) {
    switch (f) {
      case 'g':
        global_ = true;
        break;
      case 'i':
        ignoreCase_ = true, options |= PCRE2_CASELESS;
        break;
      case 'm':
        multiline_ = true, options |= PCRE2_MULTILINE;
        break;
      case 's':
        options |= PCRE2_DOTALL;
        break;
      case 'x':
        options |= PCRE2_EXTENDED;
        break;
      default:
        break;
    }
  }
  // Without this option PCRE2 would also let "$" match just before a final newline, so "a$" would
  // match in "a\n".
  if (!multiline_) options |= PCRE2_DOLLAR_ENDONLY;
  pcre2_compile_context* ctx = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(ctx, PCRE2_NEWLINE_ANYCRLF);
  pcre2_set_compile_extra_options(ctx, PCRE2_EXTRA_ALT_BSUX);
  int err = 0;
  PCRE2_SIZE offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source_.data()), source_.size(), options, &err, &offset,
                        ctx);
  pcre2_compile_context_free(ctx);
  if (!code_) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(err, buf, sizeof buf);
    error_ = std::string(reinterpret_cast<const char*>(buf)) + " at offset " + std::to_string(offset);
  }
}

RegExp::~RegExp() {
  if (code_) pcre2_code_free(code(code_));
}

std::optional<RegExpMatch> RegExp::matchAt(std::string_view text, size_t start,
                                           RegExpFailure* failure) const {
  // A start equal to the text's size is allowed, since an empty match can still be found at the
  // very end.
  if (!code_ || start > text.size()) return std::nullopt;
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(code(code_), nullptr);
  int rc =
      pcre2_match(code(code_), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, 0, md, nullptr);
  std::optional<RegExpMatch> result;
  if (rc > 0) {
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    uint32_t groups = pcre2_get_ovector_count(md);
    uint32_t captures = 0;
    pcre2_pattern_info(code(code_), PCRE2_INFO_CAPTURECOUNT, &captures);
    RegExpMatch m;
    m.index = ov[0];
    for (uint32_t i = 0; i <= captures && i < groups; ++i) {
      // rc is one more than the highest group that was set, so later groups count as unset. For
      // "(a)|(b)" on "a", rc is 2: group 1 is "a" and group 2 becomes nullopt.
      if (static_cast<int>(i) >= rc || ov[2 * i] == PCRE2_UNSET) {
        m.groups.emplace_back(std::nullopt);
      } else {
        m.groups.emplace_back(std::string(text.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i])));
      }
    }
    result = std::move(m);
  } else if (rc != PCRE2_ERROR_NOMATCH && failure) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(rc, buf, sizeof buf);
    failure->index = start;
    failure->why = reinterpret_cast<const char*>(buf);
  }
  pcre2_match_data_free(md);
  return result;
}

std::optional<RegExpMatch> RegExp::exec(std::string_view text) {
  size_t start = global_ ? lastIndex : 0;
  auto m = matchAt(text, start);
  // A miss resets lastIndex to 0, and so does a lastIndex beyond the end of a shorter text,
  // because matchAt() answers nothing there.
  if (global_) lastIndex = m ? m->index + m->str().size() : 0;
  return m;
}

std::optional<RegExpFailure> RegExp::forEachMatch(std::string_view text,
                                                  const std::function<void(const RegExpMatch&)>& fn) const {
  size_t start = 0;
  while (start <= text.size()) {
    // Made anew for each search; a non-empty why is the sign that this search was given up.
    RegExpFailure failure;
    auto m = matchAt(text, start, &failure);
    if (!failure.why.empty()) return failure;
    if (!m) break;
    fn(*m);
    if (!global_) break;
    size_t end = m->index + m->str().size();
    // An empty match would be found again at the same place, so the search moves on by one whole
    // character. "x*" on the two-byte "é" matches at 0, steps to 2, matches at the end and stops.
    // A truncated last character may push start past the text, which ends the loop.
    if (end == m->index) {
      if (end >= text.size()) break;
      end += utf8Step(static_cast<unsigned char>(text[end]));
    }
    start = end;
  }
  return std::nullopt;
}

std::vector<RegExpMatch> RegExp::matchAll(std::string_view text) const {
  std::vector<RegExpMatch> out;
  forEachMatch(text, [&](const RegExpMatch& m) { out.push_back(m); });
  return out;
}

std::string RegExp::replace(std::string_view text, std::string_view replacement,
                            std::optional<RegExpFailure>* failure) const {
  // Expands the replacement for one match; $` and $' take their text from the original subject,
  // not from the output built so far.
  auto substitute = [&](const RegExpMatch& m) {
    std::string out;
    for (size_t i = 0; i < replacement.size(); ++i) {
      char c = replacement[i];
      if (c != '$' || i + 1 >= replacement.size()) {
        out += c;
        continue;
      }
      char n = replacement[i + 1];
      if (n == '$') {
        out += '$', ++i;
      } else if (n == '&') {
        out += m.str(), ++i;
      } else if (n == '`') {
        out.append(text.substr(0, m.index)), ++i;
      } else if (n == '\'') {
        out.append(text.substr(m.index + m.str().size())), ++i;
      } else if (n >= '0' && n <= '9') {
        size_t groups = m.groups.size() - 1;
        size_t one = static_cast<size_t>(n - '0');
        size_t two = i + 2 < replacement.size() && replacement[i + 2] >= '0' && replacement[i + 2] <= '9'
                         ? one * 10 + static_cast<size_t>(replacement[i + 2] - '0')
                         : 0;
        // Two digits are preferred when such a group exists, else one digit is taken. With 3
        // groups "$12" gives group 1 followed by "2"; with 12 groups it gives group 12.
        if (two >= 1 && two <= groups) {
          out += m.group(two), i += 2;
        } else if (one >= 1 && one <= groups) {
          out += m.group(one), ++i;
        } else {
          // No such group: the "$" is kept and the digits follow as plain text on the next rounds,
          // so "$0" stays "$0".
          out += c;
        }
      } else {
        out += c;
      }
    }
    return out;
  };
  return replaceWith(text, substitute, failure);
}

std::string RegExp::escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    // The listed characters are ASCII, so the bytes of a multi-byte character pass through
    // unchanged.
    if (std::string_view("\\^$.|?*+()[]{}/-").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace rt
