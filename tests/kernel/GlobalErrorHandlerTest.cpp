/*
 * Drives the global error handler against a local HTTP server and reads back the reports that
 * arrive there. Errors reach the handler directly through sendErr, or through the runtime's
 * uncaught-error hook once listenUncaughtErrors has been called. Each attempt raises a counter
 * that stops at three, whether or not a report goes out. Transfers run on a real loop, so a test
 * has to wait for them to end before it counts reports.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fl/Loader.h"
#include "kernel/CPublicConfig.h"
#include "kernel/CRemoteCall.h"
#include "kernel/GlobalErrorHandler.h"
#include "rt/Md5.h"
#include "support/FakeSessionClient.h"
#include "support/RealLoop.h"

class GlobalErrorHandlerTest : public RealLoopTest {
 protected:
  void SetUp() override {
    RealLoopTest::SetUp();
    // Host and port settings form the default report address, so reports land on this test's
    // server.
    rt::Settings::o().set("server.errorLogHost", "127.0.0.1");
    rt::Settings::o().set("server.errorLogPort", std::to_string(server.httpPort()));
    rt::Settings::o().set("app.version", "2.3.4");
  }
  // Waits until every report has been delivered; answers the reports the server got at path.
  rt::Value reports(const std::string& path = "/clientError") {
    // Counting earlier could miss a report still on its way, and a test that expects none would
    // pass too soon.
    wait([] { return rt::URLLoader::activeTransfers() == 0; });
    return server.received(path);
  }
};

TEST_F(GlobalErrorHandlerTest, ReportsTheStackWithVersionAndMd5) {
  rt::Error error("卡牌数据错误");
  error.setWhere("CModuleCardShow.onEnter");
  GlobalErrorHandler::o()->sendErr(&error);
  auto got = reports();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["method"].toString(), "GET");
  auto args = got[0]["args"];
  EXPECT_EQ(args["clientVersion"].toString(), "2.3.4");
  EXPECT_EQ(args["errorStack"].toString(), "Error: 卡牌数据错误\n\tat CModuleCardShow.onEnter");
  EXPECT_EQ(args["md5"].toString(), "9db650b87a11b23c0320e12f69249145");
  // The digest is taken over the errorStack text as sent, with its "Error: " prefix and the "at"
  // line.
  EXPECT_EQ(args["md5"].toString(), rt::md5Hex(args["errorStack"].toString()));
  EXPECT_EQ(args.keys(), (std::vector<std::string>{"clientVersion", "errorStack", "md5"}));
}

TEST_F(GlobalErrorHandlerTest, AtMostThreeAttemptsARun) {
  struct Case {
    bool withValue[4];
    size_t reports;
  } cases[] = {
      {{true, true, true, true}, 3},
      {{false, true, true, true}, 2},
  };
  for (const auto& c : cases) {
    server.reset();
    // The counter outlives a case, so without this reset the second one would start at three and
    // send nothing.
    GlobalErrorHandler::o()->_reset();
    for (int i = 0; i < 4; ++i) {
      rt::Error e("error " + std::to_string(i));
      // A null error uses up an attempt but sends nothing: in the second case one null and two
      // sends make three, and the fourth call is ignored, which leaves 2 reports.
      GlobalErrorHandler::o()->sendErr(c.withValue[i] ? &e : nullptr);
    }
    EXPECT_EQ(GlobalErrorHandler::o()->errorSendTimes(), 3);
    EXPECT_EQ(reports().size(), c.reports);
  }
}

TEST_F(GlobalErrorHandlerTest, GoesToTheConfiguredAddress) {
  rt::Error e("boom");
  GlobalErrorHandler::o()->sendErr(&e);
  EXPECT_EQ(reports("/clientError").size(), 1u);
  // The public configuration from the version check replaces the default address.
  CPublicConfig::o()->set("ERROR_LOG_SERVER", server.url("/report/elsewhere"));
  // The address is looked up for each send, so a change made after the first report already counts
  // for this one.
  GlobalErrorHandler::o()->sendErr(&e);
  EXPECT_EQ(reports("/report/elsewhere").size(), 1u);
  EXPECT_EQ(reports("/clientError").size(), 1u);
}

TEST_F(GlobalErrorHandlerTest, HearsUncaughtErrorsOfTheRuntime) {
  GlobalErrorHandler::listenUncaughtErrors();
  bool thrown = false;
  rt::setTimeout(
      [&] {
        thrown = true;
        throw rt::Error("timer failed");
      },
      0);
  ASSERT_TRUE(wait([&] { return thrown; }));
  auto got = reports();
  ASSERT_EQ(got.size(), 1u);
  // The error names no place of its own; the "at timer" line tells where the runtime caught it.
  EXPECT_EQ(got[0]["args"]["errorStack"].toString(), "Error: timer failed\n\tat timer");
}

TEST_F(GlobalErrorHandlerTest, AnErrorEventNobodyHeardCountsButIsNotSent) {
  GlobalErrorHandler::listenUncaughtErrors();
  auto loader = std::make_shared<fl::Loader>();  // no "ioError" listener
  loader->load("app:/asset/swf/no_such_library.swf");
  // The load fails on a later turn, so the count has to be waited for.
  ASSERT_TRUE(wait([] { return GlobalErrorHandler::o()->errorSendTimes() == 1; }));
  EXPECT_EQ(reports().size(), 0u);
  // It took one of the three: two error objects are sent, the one after them is not.
  for (int i = 0; i < 3; ++i) {
    rt::Error e("error " + std::to_string(i));
    GlobalErrorHandler::o()->sendErr(&e);
  }
  auto got = reports();
  ASSERT_EQ(got.size(), 2u);
  // Both reports travel at once: the server may hear them in either order.
  std::set<std::string> stacks{got[0]["args"]["errorStack"].toString(),
                               got[1]["args"]["errorStack"].toString()};
  EXPECT_EQ(stacks, (std::set<std::string>{"Error: error 0", "Error: error 1"}));
  EXPECT_EQ(GlobalErrorHandler::o()->errorSendTimes(), 3);
}

TEST_F(GlobalErrorHandlerTest, AReplyActionThatThrowsIsReportedOnTheNextTurn) {
  auto session = FakeSessionClient::installNew();
  CRemoteCall::_reset();
  CRemoteCall::o()->init("127.0.0.1", 3010);
  session->handshake();
  CRemoteCall::o()->request("main.userHandler.get", nullptr, CRemoteCall::Action([](const rt::Value&) {
                              throw rt::Error("reply handler failed");
                            }));
  EXPECT_TRUE(session->replyLast(rt::Value::object({{"errcode", 0}})));
  // The throw does not come out of replyLast, and nothing is counted yet: the error waits for the
  // loop's next turn.
  EXPECT_EQ(GlobalErrorHandler::o()->errorSendTimes(), 0);
  ASSERT_TRUE(wait([] { return GlobalErrorHandler::o()->errorSendTimes() == 1; }));
  auto got = reports();
  ASSERT_EQ(got.size(), 1u);
  // Only the start is compared, since the lines after the message depend on where the error was
  // caught.
  EXPECT_EQ(got[0]["args"]["errorStack"].toString().rfind("Error: reply handler failed", 0), 0u);
  EXPECT_TRUE(uncaught.empty());
}
