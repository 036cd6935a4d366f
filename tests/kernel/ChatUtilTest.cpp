#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/CToolLog.h"
#include "kernel/ChatUtil.h"
#include "rt/System.h"
#include "support/ManualLoop.h"

namespace {

class ChatUtilTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    CToolLog::setSink([this](const std::string& line) { logs.push_back(line); });
  }
  std::vector<std::string> logs;
};

TEST_F(ChatUtilTest, EveryMatchBecomesTwoStarsAndTheFirstEntryWins) {
  ChatUtil::load("ab|abc|坏人|c.t|x");
  struct Case {
    const char* text;
    const char* filtered;
  } cases[] = {
      {"abcd", "**cd"},  // "ab" before "abc"
      {"你是坏人坏人吗", "你是****吗"},
      {"cat cut c.t", "** ** **"},  // entries act as patterns
      {"xxx", "******"},
      {"clean", "clean"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ChatUtil::filter(c.text), c.filtered) << c.text;
}

TEST_F(ChatUtilTest, ABrokenEntryFallsBackToLiteralEntries) {
  ChatUtil::load("bad(|a.b|ok||");
  EXPECT_EQ(logs.size(), 1u);
  EXPECT_EQ(ChatUtil::filter("bad( axb a.b ok"), "** axb ** **");
  EXPECT_EQ(ChatUtil::filter("no empty match"), "no empty match");
  EXPECT_EQ(logs.size(), 1u);  // compiled once
}

TEST_F(ChatUtilTest, ASearchTheMatcherGivesUpOnMasksTheRestOfTheText) {
  // "(a+)+$" backtracks without end on a run of "a" that is not at the end: the matcher gives up.
  ChatUtil::load("坏|(a+)+$");
  ASSERT_TRUE(logs.empty());
  std::string run(40, 'a');
  EXPECT_EQ(ChatUtil::filter("坏 " + run + "! 坏"), "****");  // the rest after the first word
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("chat filter"), std::string::npos) << logs[0];
  EXPECT_EQ(ChatUtil::filter("坏 aa 坏"), "** aa **");  // short runs still filter normally
  EXPECT_EQ(logs.size(), 1u);
}

TEST_F(ChatUtilTest, ReadsTheWordListOfTheBundle) {
  auto dir = std::filesystem::temp_directory_path() / ("kestrove_chat_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "asset" / "config");
  std::ofstream(dir / "asset" / "config" / "chatfilter.txt") << "坏|骗子\n";
  rt::Settings::o().set("bundle", dir.string());
  EXPECT_EQ(ChatUtil::filter("骗子好坏"), "**好**");
  std::filesystem::remove_all(dir);

  ChatUtil::reset();  // no list at all: texts pass, with one warning
  EXPECT_EQ(ChatUtil::filter("骗子"), "骗子");
  EXPECT_EQ(logs.size(), 1u);
}

TEST_F(ChatUtilTest, TheSampleListOfTheContentPackCompiles) {
  const char* source = std::getenv("KESTROVE_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  rt::Settings::o().set("bundle", std::string(source) + "/content/bundle");
  EXPECT_EQ(ChatUtil::filter("外挂"), "**");
  EXPECT_TRUE(logs.empty());
}

}  // namespace
