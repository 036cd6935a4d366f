/*
 * Checks two static flags that a login reply sets through the role state and that code can also
 * assign directly. Each login enters the state, answers the request it sent and leaves the state
 * again.
 */
#include <gtest/gtest.h>

#include "kernel/CEngine.h"
#include "common/BreakFruitManager.h"
#include "support/BridgesFixture.h"

namespace {

class BreakFruitManagerTest : public BridgesTest {
 protected:
  void TearDown() override {
    // The flags are static and outlive the fixture, so without this reset the test of the initial
    // values would depend on test order.
    BreakFruitManager::isValid = false;
    BreakFruitManager::hasCommented = false;
    BridgesTest::TearDown();
  }
  // One login's offer reply, through the role state.
  void login(const rt::Value& reply) {
    CEngine::changeState("CStateInitRole");
    ASSERT_TRUE(session->replyLast(reply));
    CEngine::exitState("CStateInitRole");
  }
};

TEST_F(BreakFruitManagerTest, BothFlagsAreFalseBeforeAnyLogin) {
  EXPECT_FALSE(BreakFruitManager::isValid);
  EXPECT_FALSE(BreakFruitManager::hasCommented);
}

TEST_F(BreakFruitManagerTest, ACommentHoldsUntilTheNextLoginReply) {
  connect();
  login(rt::Value::object({{"valid", true}, {"hasCommented", false}}));
  EXPECT_TRUE(BreakFruitManager::isValid);
  EXPECT_FALSE(BreakFruitManager::hasCommented);
  BreakFruitManager::hasCommented = true;  // the comment request was answered
  EXPECT_TRUE(BreakFruitManager::hasCommented);
  EXPECT_TRUE(BreakFruitManager::isValid);
  // This reply leaves out hasCommented, and the missing key reads as false, which drops the true
  // set by hand above.
  login(rt::Value::object({{"valid", true}}));
  EXPECT_FALSE(BreakFruitManager::hasCommented);
}

TEST_F(BreakFruitManagerTest, AccessorsReadAndWriteLikeBooleans) {
  BreakFruitManager::isValid = BreakFruitManager::hasCommented = true;
  EXPECT_TRUE(BreakFruitManager::isValid.get());
  BreakFruitManager::isValid = false;
  EXPECT_TRUE(BreakFruitManager::hasCommented);
  EXPECT_FALSE(BreakFruitManager::isValid);
}

}  // namespace
