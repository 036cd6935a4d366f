/*
 * Sends an HTTP request whose scripted reply is larger than the configured limit, then checks both
 * what the caller gets and what the log says. The callback still runs, with an error code in place
 * of the reply body.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/CHttpRemoteCall.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "support/RealLoop.h"

namespace {

class HttpReplyLimitTest : public RealLoopTest {
 protected:
  void SetUp() override {
    RealLoopTest::SetUp();
    CToolLog::setSink([this](const std::string& line) { logs.push_back(line); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it must be gone before the fixture is destroyed.
    CToolLog::setSink(nullptr);
    RealLoopTest::TearDown();
  }
  std::vector<std::string> logs;
};

TEST_F(HttpReplyLimitTest, AReplyPastTheLimitFailsTheRequestWithALogLineNamingTheLimit) {
  rt::Settings::o().set("http.maxReplyBytes", "1000");
  // 2022 bytes against a limit of 1000. The body carries errcode 0, so the 202 below cannot have
  // come from it.
  std::string json = "{\"errcode\":0,\"pad\":\"" + std::string(2000, 'x') + "\"}";
  server.script(rt::Value::object({{"path", "/gate/queryEntry"}, {"body", json}}));
  std::vector<std::string> answers;
  CHttpRemoteCall::request(server.url("/gate/queryEntry"), rt::Value::object(),
                           CHttpRemoteCall::Callback([&](const rt::Value& reply) {
                             answers.push_back(rt::JSON::stringify(reply));
                           }));
  ASSERT_TRUE(wait([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, std::vector<std::string>{"{\"errcode\":202}"});  // as any failed transfer
  bool named = false;
  for (const auto& line : logs)
    named = named || line.find("http.maxReplyBytes (1000 bytes)") != std::string::npos;
  EXPECT_TRUE(named) << testing::PrintToString(logs);
}

}  // namespace
