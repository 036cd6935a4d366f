/*
 * Checks that JsonManager hands out tables held by the engine's asset manager, as a deep copy by
 * default and as the shared value when the second argument is false.
 */
#include <gtest/gtest.h>

#include "assets/JsonManager.h"
#include "gpu/AssetManager.h"
#include "kernel/CEngine.h"
#include "rt/Json.h"

namespace {

class JsonManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CEngine::assetManager()->addObject("xdata", rt::JSON::parse(R"({"a": {"b": [1, 2]}, "c": "中"})"));
    CEngine::assetManager()->addObject("servers", rt::JSON::parse(R"([{"id": 1}])"));
  }
  // The asset manager outlives the test, so the tables are removed again to keep tests
  // independent.
  void TearDown() override {
    CEngine::assetManager()->removeObject("xdata");
    CEngine::assetManager()->removeObject("servers");
  }
};

TEST_F(JsonManagerTest, CopiesAreDeepAndPrivate) {
  rt::Value first = JsonManager::o()->getJson("xdata");
  rt::Value second = JsonManager::o()->getJson("xdata");
  EXPECT_FALSE(first.sameReference(second));
  EXPECT_EQ(rt::JSON::stringify(first), rt::JSON::stringify(second));
  // Changes an array two levels down as well as a top field; a shallow copy would share the array
  // and show the 3 in the other values.
  first["a"]["b"].push(3);
  first.set("c", "changed");
  EXPECT_EQ(rt::JSON::stringify(second), R"({"a":{"b":[1,2]},"c":"中"})");
  EXPECT_EQ(rt::JSON::stringify(CEngine::assetManager()->getObject("xdata")),
            R"({"a":{"b":[1,2]},"c":"中"})");
}

TEST_F(JsonManagerTest, SharedTableWithoutTheCopy) {
  // Without the copy a change by the caller would reach the stored table and its other readers.
  rt::Value a = JsonManager::o()->getJson("servers", false);
  EXPECT_TRUE(a.sameReference(JsonManager::o()->getJson("servers", false)));
  EXPECT_TRUE(a.sameReference(CEngine::assetManager()->getObject("servers")));
}

TEST_F(JsonManagerTest, UnknownNamesAndReplacedTables) {
  EXPECT_TRUE(JsonManager::o()->getJson("never").isNull());
  EXPECT_TRUE(JsonManager::o()->getJson("never", false).isNull());
  // Adding under a used name replaces the table, and getJson answers from the new one.
  CEngine::assetManager()->addObject("xdata", rt::JSON::parse(R"({"v": 2})"));
  EXPECT_EQ(JsonManager::o()->getJson("xdata")["v"], rt::Value(2));
}

}  // namespace
