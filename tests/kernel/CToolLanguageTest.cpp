/*
 * Checks how CToolLanguage turns rows of a text table into finished strings and how
 * CToolNumberChange shortens large numbers. The fixture stores a small table in the asset manager
 * and then calls init, which builds the lookup from it; texts asked for before that are empty.
 * Placeholders in braces are filled from the caller's parameters plus a few standard entries. The
 * debug flag decides whether an unknown key raises an error or gives an empty text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpu/AssetManager.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "rt/Error.h"
#include "rt/Json.h"

namespace {

class CToolLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wasDebug = CToolConst::o()->IS_DEBUG;
    // Debug is off so that an unknown key yields an empty text; the one test that expects an error
    // turns it on itself.
    CToolConst::o()->IS_DEBUG = false;
    CToolLog::setSink([this](const std::string& line) { logs.push_back(line); });
    CToolLanguage::resetInstance();
    // In this raw string the doubled backslash is a JSON escape, so the placeholder name is a
    // backslash followed by n, not a real line break.
    CEngine::assetManager()->addObject("lang_cn", rt::JSON::parse(R"([
      {"langid": "PLUS_BREAK", "lang_cn": "A{+}B{\\n}C"},
      {"langid": "ONLY_NULL", "lang_cn": "{null}"},
      {"langid": "TWICE", "lang_cn": "{value1}和{value1}"},
      {"langid": "UNKNOWN_HOLDER", "lang_cn": "剩余{value2}次"},
      {"langid": "UNIT_YI", "lang_cn": "亿"},
      {"langid": "UINT_WAN", "lang_cn": "万"},
      {"langid": "TUTORIAL_TEXT_1", "lang_cn": "一"},
      {"langid": "TUTORIAL_TEXT_2", "lang_cn": "二"},
      {"langid": "TUTORIAL_TEXT_SUB_1", "lang_cn": "子"},
      {"langid": "TWICE", "lang_cn": "{value1}又{value1}"}
    ])"));
    CToolLanguage::o()->init();
  }
  void TearDown() override {
    CEngine::assetManager()->removeObject("lang_cn");
    CToolLanguage::resetInstance();
    CToolLog::setSink(nullptr);
    CToolConst::o()->IS_DEBUG = wasDebug;
  }
  bool wasDebug = true;
  std::vector<std::string> logs;
};

TEST_F(CToolLanguageTest, PlaceholderTable) {
  struct Case {
    const char* id;
    rt::Value params;
    const char* text;
  } cases[] = {
      {"PLUS_BREAK", nullptr, "A,B\nC"},
      {"ONLY_NULL", nullptr, ""},
      {"TWICE", rt::Value::object({{"value1", 3}}), "3又3"},  // a later row of the same key wins
      {"UNKNOWN_HOLDER", rt::Value::object({{"value1", 3}}), "剩余{value2}次"},
      {"TWICE", rt::Value::object({{"value1", "{value1}"}}), "{value1}又{value1}"},  // no loop
      {"NO_SUCH_KEY", nullptr, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CToolLanguage::o()->getLanguageString(c.id, c.params), c.text) << c.id;
  EXPECT_TRUE(CToolLanguage::o()->hasLanguageString("TWICE"));
  EXPECT_FALSE(CToolLanguage::o()->hasLanguageString("NO_SUCH_KEY"));
}

TEST_F(CToolLanguageTest, TheCallersParamsObjectGetsTheStandardEntries) {
  rt::Value params = rt::Value::object({{"value1", 1}});
  CToolLanguage::o()->getLanguageString("TWICE", params);
  // The standard entries are written into the caller's own object, so a caller that reuses or
  // lists its parameters will find three more keys.
  EXPECT_EQ(rt::JSON::stringify(params), R"({"value1":1,"null":"","+":",","\\n":"\n"})");
}

TEST_F(CToolLanguageTest, UnknownKeyStopsADebugBuild) {
  CToolConst::o()->IS_DEBUG = true;
  try {
    CToolLanguage::o()->getLanguageString("NO_SUCH_KEY");
    // Reached only if nothing was raised; without it the test would pass silently.
    ADD_FAILURE() << "no assertion";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.message(), "找不到指定语言ID对应语言资源 ID[NO_SUCH_KEY]");
  }
}

TEST_F(CToolLanguageTest, FamiliesAndTheTablesOwnCopy) {
  // The key "TUTORIAL_TEXT_SUB_1" begins with the same prefix but must not be among the two rows,
  // so a plain prefix match would be too wide.
  rt::Value rows = CToolLanguage::o()->getLanguageStringArr("TUTORIAL_TEXT_");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["lang_cn"].asString(), "一");
  EXPECT_EQ(rows[1]["langid"].asString(), "TUTORIAL_TEXT_2");
  EXPECT_EQ(CToolLanguage::o()->getLanguageStringArr("TUTORIAL_TEXT_SUB_").size(), 1u);
  // The text table works on its own copy: the stored table is not shared.
  rt::Value stored = CEngine::assetManager()->getObject("lang_cn");
  // Row 6 of the stored table is TUTORIAL_TEXT_1, the first row of the family. Changing it
  // afterwards must not reach the texts already taken over.
  EXPECT_FALSE(stored[6].sameReference(rows[0]));
  stored[6].set("lang_cn", "changed");
  EXPECT_EQ(CToolLanguage::o()->getLanguageStringArr("TUTORIAL_TEXT_")[0]["lang_cn"].asString(), "一");
}

TEST_F(CToolLanguageTest, MissingTableLeavesEveryTextEmpty) {
  CToolLanguage::resetInstance();
  EXPECT_EQ(CToolLanguage::o()->getLanguageString("TWICE"), "");  // before init
  CEngine::assetManager()->addObject("lang_cn", rt::Value::object({{"not", "a list"}}));
  // Drop earlier lines so that the count below covers init alone, which logs the unusable table
  // instead of raising an error.
  logs.clear();
  CToolLanguage::o()->init();
  EXPECT_FALSE(CToolLanguage::o()->isInited());
  EXPECT_EQ(logs.size(), 1u);
  EXPECT_EQ(CToolLanguage::o()->getLanguageString("TWICE"), "");
  EXPECT_EQ(CToolLanguage::o()->getLanguageStringArr("TUTORIAL_TEXT_").size(), 0u);
}

TEST_F(CToolLanguageTest, NumberToStringBoundaries) {
  // Numbers below changeMin keep all their digits. Above it they are cut, not rounded: 999999999 /
  // 10000 = 99999.9 becomes 99999万, and at 1000000000 the larger unit gives 10亿. With a threshold
  // of 0, 9999 still stays as it is, because it does not fill one 万.
  struct Case {
    rt::Value num;
    int changeMin;
    const char* text;
  } cases[] = {
      {99999, 100000, "99999"},
      {100000, 100000, "10万"},
      {999999999, 100000, "99999万"},
      {1000000000, 100000, "10亿"},
      {"123.9", 100000, "123"},
      {"abc", 100000, "NaN"},
      {9999999, CToolNumberChange::COIN_CHANGE_MIN, "9999999"},
      {12345, 0, "1万"},
      {9999, 0, "9999"},  // below ten thousand with a low threshold
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CToolNumberChange::numberToString(c.num, c.changeMin), c.text) << c.num.toString();
  }
}

}  // namespace
