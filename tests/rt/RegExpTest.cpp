/*
 * Checks matching, replacing and escaping, and what happens when a pattern does not compile or a
 * search is given up. A global pattern carries its position from one exec to the next in
 * lastIndex. A search given up looks like a plain miss unless the caller passes somewhere to store
 * the failure.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rt/RegExp.h"

namespace {

TEST(RegExpTest, ExecGivesGroupsAndUnmatchedGroups) {
  rt::RegExp re("^(\\d{4})-(\\d{2})(x)?");
  auto m = re.exec("2015-03 rest");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->index, 0u);
  EXPECT_EQ(m->str(), "2015-03");
  EXPECT_EQ(m->group(1), "2015");
  EXPECT_EQ(m->group(2), "03");
  // The whole match is group 0, so three groups make four entries. The optional one that took no
  // part has no value, which is not the same as an empty text.
  ASSERT_EQ(m->groups.size(), 4u);
  EXPECT_FALSE(m->groups[3].has_value());
  EXPECT_FALSE(re.exec("15-03"));
}

// The first match ends at 2 and the second starts at 5. The miss after it sets the position back
// to 0, so the next exec would start over.
TEST(RegExpTest, GlobalExecWalksWithLastIndex) {
  rt::RegExp re("a(\\d)", "g");
  std::string text = "a1 b a2";
  auto m1 = re.exec(text);
  ASSERT_TRUE(m1);
  EXPECT_EQ(re.lastIndex, 2u);
  auto m2 = re.exec(text);
  ASSERT_TRUE(m2);
  EXPECT_EQ(m2->index, 5u);
  EXPECT_FALSE(re.exec(text));
  EXPECT_EQ(re.lastIndex, 0u);
}

// For "b" in "abc" the markers give the text before, the match, the text after and a plain "$". An
// empty match must still move on: "x*" matches at 0, 1 and 2 of "ab", and invalid UTF-8 is passed
// one byte at a time.
TEST(RegExpTest, ReplaceTable) {
  struct Case {
    const char* pattern;
    const char* flags;
    const char* text;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"o", "", "foo boo", "0", "f0o boo"},
      {"o", "g", "foo boo", "0", "f00 b00"},
      {"(\\w+)@(\\w+)", "g", "a@b c@d", "$2@$1", "b@a d@c"},
      {"b", "", "abc", "[$`|$&|$'|$$]", "a[a|b|c|$]c"},
      {"x*", "g", "ab", "-", "-a-b-"},
      {"你", "g", "你好你", "**", "**好**"},
      {"(", "g", "abc", "-", "abc"},  // does not compile: unchanged
      {"a|", "g",
       "\xff\xfe"
       "a",
       "*", "*\xff*\xfe**"},  // invalid UTF-8 in the text
  };
  for (const auto& c : cases) {
    rt::RegExp re(c.pattern, c.flags);
    EXPECT_EQ(re.replace(c.text, c.replacement), c.expected) << c.pattern;
  }
}

TEST(RegExpTest, ASearchGivenUpIsNoMatchUnlessTheCallerAsks) {
  // "(a+)+$" backtracks without end on a run of "a" that is not at the end: the matcher gives up.
  std::string run(40, 'a');
  rt::RegExp re("b|(a+)+$", "g");
  EXPECT_FALSE(re.test(run + "!"));  // no match, as the runtime answers
  rt::RegExpFailure failure;
  EXPECT_FALSE(re.matchAt("b" + run + "!", 1, &failure));
  EXPECT_EQ(failure.index, 1u);
  EXPECT_FALSE(failure.why.empty());

  std::optional<rt::RegExpFailure> given;
  EXPECT_EQ(re.replace("b " + run + "!", "-", &given), "- " + run + "!");  // the rest stays as it was
  ASSERT_TRUE(given);
  // The index is where the abandoned search began, just after the "b", and not where the run of
  // "a" starts at 2.
  EXPECT_EQ(given->index, 1u);
  // The same variable is passed again on purpose: a replace that finishes must clear the earlier
  // failure.
  EXPECT_EQ(re.replace("bcb", "-", &given), "-c-");
  EXPECT_FALSE(given);  // a plain miss is no failure
}

TEST(RegExpTest, AsciiClassesMultiLineAndFirstAlternative) {
  EXPECT_FALSE(rt::RegExp("^\\w+$").test("中文"));
  EXPECT_TRUE(rt::RegExp("^\\w+$").test("abc_9"));
  EXPECT_FALSE(rt::RegExp("\\s").test("\xE3\x80\x80"));  // ideographic space is not \s
  EXPECT_TRUE(rt::RegExp("\\s").test("a\tb"));
  EXPECT_TRUE(rt::RegExp(":[0-9]+]$", "m").test("at a:12]\nat b"));
  EXPECT_FALSE(rt::RegExp(":[0-9]+]$").test("at a:12]\nat b"));
  EXPECT_FALSE(rt::RegExp("a$").test("a\n"));  // "$" is the very end without "m"
  auto m = rt::RegExp("ab|abc").exec("abcd");
  ASSERT_TRUE(m);
  // The first alternative that fits wins, not the longest one.
  EXPECT_EQ(m->str(), "ab");
}

TEST(RegExpTest, InvalidPatternAndEscape) {
  rt::RegExp bad("a[");
  EXPECT_FALSE(bad.valid());
  EXPECT_FALSE(bad.error().empty());
  // A pattern that does not compile matches nothing, not even its own text.
  EXPECT_FALSE(bad.exec("a["));
  rt::RegExp literal(rt::RegExp::escape("a.b*(c)[d]\\"));
  ASSERT_TRUE(literal.valid());
  EXPECT_TRUE(literal.test("xa.b*(c)[d]\\y"));
  // An unescaped dot would have matched the X.
  EXPECT_FALSE(literal.test("aXb*(c)[d]\\"));
}

}  // namespace
