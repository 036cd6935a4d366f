/*
 * Runs the HTTP call helper against a local test server and compares what its callback receives,
 * turned back into JSON text. Most tests use the real loop and wait for the answer; the time-out
 * test drives a manual clock so that it can stop one millisecond short of the limit. A response
 * yields its parsed body, while a failed transfer yields an object with just an errcode. The last
 * test covers the rule that tells failed replies from good ones.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kernel/CHttpRemoteCall.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "support/ManualLoop.h"
#include "support/RealLoop.h"
#include "support/WaitScale.h"

namespace {

// Every answer a call gave, as JSON texts.
struct Answers {
  std::vector<std::string> got;
  // The callback keeps a pointer to this object, so an Answers has to outlive the call it was
  // handed to.
  CHttpRemoteCall::Callback callback() {
    return CHttpRemoteCall::Callback(
        [this](const rt::Value& reply) { got.push_back(rt::JSON::stringify(reply)); });
  }
};

}  // namespace

class CHttpRemoteCallTest : public RealLoopTest {};

TEST_F(CHttpRemoteCallTest, AnswersTheBodyParsedAsJsonWhateverTheStatus) {
  // A 500 with a JSON body still delivers that body, whereas text that is not JSON and an empty
  // body both arrive as null, not as an error code.
  struct Case {
    rt::Value reply;
    std::string expected;
  } cases[] = {
      {rt::Value::object({{"json", rt::Value::object({{"errcode", 0}, {"uid", 9}})}}),
       "{\"errcode\":0,\"uid\":9}"},
      {rt::Value::object(
           {{"status", 500}, {"json", rt::Value::object({{"errcode", 500}, {"errmsg", "坏了"}})}}),
       "{\"errcode\":500,\"errmsg\":\"坏了\"}"},
      {rt::Value::object({{"body", "<html>Bad Gateway</html>"}, {"status", 502}}), "null"},
      {rt::Value::object({{"body", ""}}), "null"},
  };
  for (auto& c : cases) {
    server.reset();
    c.reply.set("path", "/gate/queryEntry");
    server.script(c.reply);
    Answers a;
    CHttpRemoteCall::request(server.url("/gate/queryEntry"), rt::Value::object({{"uid", "1"}}), a.callback());
    ASSERT_TRUE(wait([&] { return !a.got.empty(); }));
    EXPECT_EQ(a.got, std::vector<std::string>{c.expected});
  }
}

TEST_F(CHttpRemoteCallTest, SendsTheParametersAsTheMethodSays) {
  // The same parameters travel in the body for POST and in the query for GET, percent-encoded as
  // UTF-8: the space in "a b" becomes %20, not a plus sign. Null parameters leave both parts
  // empty.
  struct Case {
    const char* method;
    rt::Value params;
    std::string query, body;
  } cases[] = {
      {"POST", rt::Value::object({{"token", "a b"}, {"uid", 42}, {"name", "小明"}}), "",
       "token=a%20b&uid=42&name=%E5%B0%8F%E6%98%8E"},
      {"GET", rt::Value::object({{"token", "a b"}, {"uid", 42}, {"name", "小明"}}),
       "token=a%20b&uid=42&name=%E5%B0%8F%E6%98%8E", ""},
      {"POST", nullptr, "", ""},
      {"GET", nullptr, "", ""},
  };
  for (const auto& c : cases) {
    // Clears the requests recorded for earlier cases; otherwise the count of 1 below would fail
    // from the second case on.
    server.reset();
    Answers a;
    CHttpRemoteCall::request(server.url("/auth/getTokenByMobile"), c.params, a.callback(), c.method);
    ASSERT_TRUE(wait([&] { return !a.got.empty(); }));
    auto got = server.received("/auth/getTokenByMobile");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["method"].toString(), c.method);
    EXPECT_EQ(got[0]["query"].toString(), c.query) << c.method;
    EXPECT_EQ(got[0]["body"].toString(), c.body) << c.method;
  }
}

TEST_F(CHttpRemoteCallTest, AnswersNetworkErrorWhenNoResponseComes) {
  server.script(rt::Value::object({{"path", "/drop"}, {"drop", true}}));
  // Two ways to get no response, a port where nothing listens and a path scripted to drop the
  // request, must end in the same errcode.
  for (const std::string& url :
       {"http://127.0.0.1:" + std::to_string(closedPort()) + "/mobile/version/check", server.url("/drop")}) {
    Answers a;
    CHttpRemoteCall::request(url, rt::Value::object(), a.callback());
    ASSERT_TRUE(wait([&] { return !a.got.empty(); })) << url;
    EXPECT_EQ(a.got, std::vector<std::string>{"{\"errcode\":202}"}) << url;
  }
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(CHttpRemoteCallTest, AnExceptionFromTheCallbackIsAnUncaughtError) {
  bool called = false;
  CHttpRemoteCall::request(server.url("/clientError"), nullptr,
                           CHttpRemoteCall::Callback([&](const rt::Value&) {
                             called = true;
                             throw rt::Error("callback failed");
                           }));
  // The flag is set before the throw, so this wait ends although the callback does not return
  // normally.
  ASSERT_TRUE(wait([&] { return called; }));
  EXPECT_EQ(uncaught, std::vector<std::string>{"callback failed"});
}

// The time-out on the manual clock, while the server holds the reply back.
class CHttpRemoteCallTimeoutTest : public ManualLoopTest {
 protected:
  void TearDown() override {
    // A check that fails early can leave the held-back transfer open, so it is closed before the
    // base class cleans up.
    rt::URLLoader::closeAll();
    ManualLoopTest::TearDown();
  }
  TestServer server;
};

TEST_F(CHttpRemoteCallTimeoutTest, ATimeOutClosesTheTransferAndAnswers203) {
  ASSERT_TRUE(server.running());
  server.script(rt::Value::object({{"path", "/iap/buyIAP"}, {"delay", 5000}, {"json", rt::Value::object()}}));
  Answers a;
  CHttpRemoteCall::request(server.url("/iap/buyIAP"), rt::Value::object({{"receipt", "r"}}), a.callback());
  // Let the request reach the server without moving the manual clock.
  auto deadline = std::chrono::steady_clock::now() + scaledLimit(10000);
  // The deadline runs on real time because the manual clock stands still here; if the request
  // never arrives, the loop ends and the next check reports it.
  while (server.received("/iap/buyIAP").empty() && std::chrono::steady_clock::now() < deadline)
    rt::Loop::main().runDue();
  ASSERT_EQ(server.received("/iap/buyIAP").size(), 1u);
  EXPECT_EQ(rt::URLLoader::activeTransfers(), 1u);
  // The limit is 15000 ms: nothing at 14999, errcode 203 one millisecond later.
  advance(14999);
  EXPECT_TRUE(a.got.empty());
  advance(1);
  EXPECT_EQ(a.got, std::vector<std::string>{"{\"errcode\":203}"});
  EXPECT_EQ(rt::URLLoader::activeTransfers(), 0u);
  advance(20000);
  EXPECT_EQ(a.got.size(), 1u);
}

// A missing, null or empty errcode is no failure, so {"status":500} alone passes. A text such as
// "E1" is a failure, and so is data that is null altogether.
TEST(NetWorkCheckUtilTest, AFailureIsAnErrcodeThatIsSetAndNotZero) {
  struct Case {
    rt::Value data;
    bool failure;
  } cases[] = {
      {rt::Value::object({{"errcode", 0}}), false},       {rt::Value::object({{"errcode", 203}}), true},
      {rt::Value::object({{"errcode", 2003}}), true},     {rt::Value::object({{"errcode", ""}}), false},
      {rt::Value::object({{"errcode", nullptr}}), false}, {rt::Value::object({{"status", 500}}), false},
      {rt::Value::object({{"errcode", "E1"}}), true},     {nullptr, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NetWorkCheckUtil::checkObjectData(c.data), c.failure) << rt::JSON::stringify(c.data);
}
