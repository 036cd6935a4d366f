/*
 * Drives the remote-call channel through a fake session and a manual clock, and reads the outcome
 * from a log where bus events and answers appear in the order they happened. A request goes out
 * through the session with an id and ends by a reply, the 15-second time-out or a session failure;
 * without a connection it is answered on the spot. The central rule is that a request gets one
 * answer, whichever ending comes first. The answers made by the channel itself carry errcode 201
 * when nothing was sent, 202 when the session failed and 203 on a time-out. Later tests cover
 * notifications, push listeners and the warnings written for failed answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "support/RemoteCallFixture.h"

using Strings = std::vector<std::string>;

class CRemoteCallTest : public RemoteCallTest {};

TEST_F(CRemoteCallTest, AnswersNotConnectedAtOnceWhileDisconnectedOrConnecting) {
  channel().request("main.a.b", rt::Value::object({{"x", 1}}), record("disconnected"));
  channel().init("gate", 3010);
  EXPECT_EQ(channel().state(), "connecting");
  channel().request("main.a.b", nullptr, record("connecting"));
  // Both answers are in the log before the clock has moved, so the caller's action runs inside
  // request() itself and must be ready for that.
  EXPECT_EQ(log, (Strings{"disconnected:{\"errcode\":201}", "connecting:{\"errcode\":201}"}));
  EXPECT_TRUE(session->sent.empty());
  // Passes the 15-second limit to show that a refused request leaves no timer behind that would
  // answer it again.
  advance(20000);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(CRemoteCallTest, TheHandshakeConnectsThenRunsTheAction) {
  channel().init("gate", 3010, "policy", rt::Fn<void()>([this] { log.push_back("action"); }));
  EXPECT_EQ(session->host, "gate");
  EXPECT_EQ(session->port, 3010);
  EXPECT_EQ(session->timeout, 8000);
  // init() only starts the connection: neither the bus event nor the action may come before the
  // handshake. After it, the bus hears of the connection first, so its listeners have run by the
  // time the action does.
  EXPECT_TRUE(log.empty());
  session->handshake();
  EXPECT_EQ(log, (Strings{"bus:connected", "action"}));
  EXPECT_TRUE(channel().isConnected());
  EXPECT_EQ(channel().state(), "connected");
}

TEST_F(CRemoteCallTest, AReplyJustBeforeTheTimeOutIsDeliveredAndOneJustAfterIsDropped) {
  connect();
  // At a clock rate the loop's time runs faster than the wall clock the server answers in: the time-out
  // still comes after 15 s of the wall clock (60 s of the loop's at rate 4), never sooner.
  struct Case {
    double rate;
    double replyAt;
    Strings expected;
    bool delivered;
  } cases[] = {
      {1, 14999, {"r:{\"errcode\":0,\"gold\":5}"}, true},
      {1, 15001, {"r:{\"errcode\":203}"}, false},
      {4, 59999, {"r:{\"errcode\":0,\"gold\":5}"}, true},
      {4, 60001, {"r:{\"errcode\":203}"}, false},
  };
  for (const auto& c : cases) {
    log.clear();
    // The time-out is scaled by the rate in force when the request is made, so the rate has to be
    // set first. At rate 4 the limit is 15000 * 4 = 60000 ms of loop time, which is why 59999 is
    // still in time and 60001 is not.
    rt::Loop::main().setClockRate(c.rate);
    channel().request("main.shop.buy", rt::Value::object({{"id", 7}}), record("r"));
    int id = session->sent.back().id;
    EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), "{\"id\":7}");
    advance(c.replyAt);
    EXPECT_EQ(session->reply(id, rt::Value::object({{"errcode", 0}, {"gold", 5}})), c.delivered);
    // Moves past the limit for the replies that came in time as well: 14999 + 30000 is far beyond
    // 15000, so a timer left armed would add a second line to the log.
    advance(30000);
    EXPECT_EQ(log, c.expected) << c.replyAt << " at rate " << c.rate;
  }
  // The cases share one connection and use ids 1 to 4. The second and fourth time out, and their
  // ids are withdrawn from the session, which is why a late reply finds nothing to deliver to.
  EXPECT_EQ(session->removed, (std::vector<int>{2, 4}));
}

TEST_F(CRemoteCallTest, ASessionFailureAnnouncesFirstThenAnswersEveryWaitingRequestInOrder) {
  struct Case {
    std::function<void(FakeSessionClient&)> fail;
    std::string busEvent;
  } cases[] = {
      {[](FakeSessionClient& s) { s.close(); }, "bus:closed"},
      {[](FakeSessionClient& s) { s.ioError(); }, "bus:connect_error"},
      {[](FakeSessionClient& s) { s.securityError(); }, "bus:connect_error"},
  };
  for (const auto& c : cases) {
    // The log has to be empty when connect() returns, since the exact comparison below leaves no
    // room for a "bus:connected" line.
    connect();
    channel().request("r.a", nullptr, CRemoteCall::Action([this](const rt::Value& reply) {
                        log.push_back("1:" + rt::JSON::stringify(reply));
                        // Made from inside an answer while requests 2 and 3 still wait. The state
                        // is already "disconnect" by then, so the new request gets 201 at once and
                        // does not join the ones being failed, which would give it 202.
                        channel().request("r.again", nullptr, record("inner"));
                      }));
    channel().request("r.b", nullptr, record("2"));
    channel().request("r.c", nullptr, record("3"));
    c.fail(*session);
    EXPECT_EQ(log, (Strings{c.busEvent, "1:{\"errcode\":202}", "inner:{\"errcode\":201}",
                            "2:{\"errcode\":202}", "3:{\"errcode\":202}"}))
        << c.busEvent;
    EXPECT_EQ(channel().state(), "disconnect");
    EXPECT_EQ(session->pendingCount(), 0u);
    advance(20000);
    EXPECT_EQ(log.size(), 5u);
  }
}

// Each case plays several endings in a different order on one request. The first ending decides
// the answer, and the later ones must find nothing left to answer: with time-out, close, reply the
// log holds one 203, and neither a 202 nor the reply's 0 follows.
TEST_F(CRemoteCallTest, EveryRequestIsAnsweredExactlyOnceWhateverTheOrderOfItsEndings) {
  using Step = std::function<void(int id)>;
  Step reply = [this](int id) { session->reply(id, rt::Value::object({{"errcode", 0}})); };
  Step timeout = [this](int) { advance(15000); };
  Step close = [this](int) { session->close(); };
  Step ioError = [this](int) { session->ioError(); };
  struct Case {
    std::vector<Step> steps;
    std::string first;
  } cases[] = {
      {{reply, timeout, close, ioError}, "r:{\"errcode\":0}"},
      {{timeout, close, reply}, "r:{\"errcode\":203}"},
      {{close, ioError, reply, timeout}, "r:{\"errcode\":202}"},
      {{ioError, timeout, close, reply}, "r:{\"errcode\":202}"},
  };
  for (const auto& c : cases) {
    connect();
    channel().request("r.x", nullptr, record("r"));
    int id = session->sent.back().id;
    for (const auto& step : c.steps) step(id);
    advance(20000);
    // Closing and I/O errors also put bus events in the log, so the answers are picked out by
    // their "r:" prefix. Calling rfind with position 0 can match at the start of the line and
    // nowhere else.
    Strings answers;
    for (const auto& l : log)
      if (l.rfind("r:", 0) == 0) answers.push_back(l);
    EXPECT_EQ(answers, (Strings{c.first}));
  }
}

TEST_F(CRemoteCallTest, ARequestWithoutActionIsStillSentAndArmed) {
  connect();
  channel().request("main.log.note", rt::Value::object({{"k", "v"}}), nullptr);
  ASSERT_EQ(session->sent.size(), 1u);
  EXPECT_EQ(session->sent[0].route, "main.log.note");
  EXPECT_EQ(session->pendingCount(), 1u);
  // The id turning up in removed shows that the timer ran although there was no action to call; a
  // null action must not raise an error at that point.
  advance(15000);
  EXPECT_EQ(session->removed, (std::vector<int>{session->sent[0].id}));
  EXPECT_TRUE(uncaught.empty());
}

// Unlike a close, a kick changes the state but does not fail the waiting requests. The request
// stays open until its own time-out and so ends with 203 instead of 202.
TEST_F(CRemoteCallTest, AKickEndsNoRequestByItself) {
  connect();
  channel().request("r.x", nullptr, record("r"));
  session->kick();
  EXPECT_EQ(log, (Strings{"bus:kicked"}));
  EXPECT_EQ(channel().state(), "disconnect");
  advance(15000);
  EXPECT_EQ(log, (Strings{"bus:kicked", "r:{\"errcode\":203}"}));
}

// Without dispatch the disconnect is silent: no bus event, and the waiting request is not answered
// at that moment. With dispatch it looks like a closed session, the announcement first and then
// 202.
TEST_F(CRemoteCallTest, DisconnectLeavesTheStateDisconnected) {
  struct Case {
    bool dispatch;
    Strings expected;
  } cases[] = {
      {false, {}},
      {true, {"bus:closed", "r:{\"errcode\":202}"}},
  };
  for (const auto& c : cases) {
    connect();
    channel().request("r.x", nullptr, record("r"));
    channel().disconnect(c.dispatch);
    EXPECT_EQ(session->disconnects.back(), c.dispatch);
    EXPECT_EQ(channel().state(), "disconnect");
    EXPECT_EQ(log, c.expected) << c.dispatch;
    // A request after the disconnect is answered at once instead of waiting for a time-out.
    log.clear();
    channel().request("r.y", nullptr, record("after"));
    EXPECT_EQ(log, (Strings{"after:{\"errcode\":201}"}));
    // Runs past the time-out so that nothing left over from this case can write to the log of the
    // next one.
    advance(15000);
  }
}

TEST_F(CRemoteCallTest, NotificationsGoOutOnlyWhileConnected) {
  channel().notify("main.chat.say", rt::Value::object({{"t", "hi"}}));
  EXPECT_TRUE(session->sent.empty());
  connect();
  channel().notify("main.chat.say", rt::Value::object({{"t", "hi"}}));
  // A count of 1 shows that the notification made before the connection was dropped, not queued
  // for later. The id 0 marks a message that expects no reply; the requests above are numbered
  // from 1.
  ASSERT_EQ(session->sent.size(), 1u);
  EXPECT_EQ(session->sent[0].id, 0);
  EXPECT_EQ(rt::JSON::stringify(session->sent[0].msg), "{\"t\":\"hi\"}");
}

// The same action added twice is called twice, and one removal takes away one registration. For
// "onChat" the calls go from a, a, b to a, b and then to none, while the registration of a for
// "onMail" is untouched throughout.
TEST_F(CRemoteCallTest, PushListenersCountEachRegistration) {
  auto action = record("a");
  auto other = record("b");
  channel().addEventListener("onChat", action);
  channel().addEventListener("onChat", action);
  channel().addEventListener("onMail", action);
  channel().addEventListener("onChat", other);
  // Neither removal matches a registration: the first names an action that was never added, the
  // second a type without listeners. Both must leave the list as it is.
  channel().removeEventListener("onChat", record("never-added"));
  channel().removeEventListener("onNothing", action);

  session->push("onChat", rt::Value::object({{"n", 1}}));
  EXPECT_EQ(log, (Strings{"a:{\"n\":1}", "a:{\"n\":1}", "b:{\"n\":1}"}));

  log.clear();
  channel().removeEventListener("onChat", action);
  session->push("onChat", nullptr);
  session->push("onMail", rt::Value::object({{"m", 2}}));
  EXPECT_EQ(log, (Strings{"a:null", "b:null", "a:{\"m\":2}"}));

  log.clear();
  channel().removeEventListener("onChat", action);
  channel().removeEventListener("onChat", other);
  session->push("onChat", nullptr);
  session->push("onMail", nullptr);
  EXPECT_EQ(log, (Strings{"a:null"}));
}

TEST_F(CRemoteCallTest, PushListenersOutliveReconnections) {
  channel().addEventListener("onChat", record("a"));
  connect();
  session->close();
  connect();
  // The listener was added before the first connection and not again after the close, so the
  // channel has to hook it up to whatever session is current.
  session->push("onChat", rt::Value::object({{"n", 1}}));
  EXPECT_EQ(log, (Strings{"a:{\"n\":1}"}));
}

// The warnings of the log (their message parts, the reply's route suffix kept).
static Strings warnings(const std::vector<std::string>& lines) {
  Strings out;
  for (const auto& l : lines) {
    // The message starts 7 characters after the match, the length of "[WARN] " with its space.
    auto at = l.find("[WARN] ");
    if (at != std::string::npos) out.push_back(l.substr(at + 7));
  }
  return out;
}

// A reply counts as malformed when it is neither an object nor a list, as with 7 or null. An
// object without errcode and a list both pass as success and log nothing. The action is still
// called once in each case, whether or not a warning is written.
TEST_F(CRemoteCallTest, EveryFailedAnswerLogsOneWarningNamingItsRoute) {
  struct Case {
    const char* name;
    std::function<void()> end;  // ends the request on "main.shop.buy" that the case sends
    std::string warning;        // "" for none
  } cases[] = {
      {"a refusal", [this] { session->replyLast(rt::JSON::parse(R"({"errcode":500})")); },
       R"([CRemoteCall] main.shop.buy: refused: {"errcode":500})"},
      {"a refusal with the server's text",
       [this] { session->replyLast(rt::JSON::parse(R"({"errcode":7,"errmsg":"满了"})")); },
       R"([CRemoteCall] main.shop.buy: refused: {"errcode":7,"errmsg":"满了"})"},
      {"a reply that is no object", [this] { session->replyLast(rt::Value(7)); },
       "[CRemoteCall] main.shop.buy: malformed reply 7"},
      {"a null reply", [this] { session->replyLast(rt::Value(nullptr)); },
       "[CRemoteCall] main.shop.buy: malformed reply null"},
      {"the time-out", [this] { advance(15001); },
       "[CRemoteCall] main.shop.buy: no reply within 15000 ms (203)"},
      {"the session closed", [this] { session->close(); },
       "[CRemoteCall] main.shop.buy: the session failed while it waited (202)"},
      {"a success", [this] { session->replyLast(rt::JSON::parse(R"({"errcode":0,"gold":5})")); }, ""},
      {"a success without errcode", [this] { session->replyLast(rt::JSON::parse(R"({"gold":5})")); }, ""},
      {"a list", [this] { session->replyLast(rt::JSON::parse(R"([1,2])")); }, ""},
  };
  for (const auto& c : cases) {
    connect();
    // Cleared after connect() so that lines logged while connecting do not count as warnings of
    // this request.
    lines.clear();
    channel().request("main.shop.buy", nullptr, record("r"));
    c.end();
    Strings expected;
    if (!c.warning.empty()) expected.push_back(c.warning);
    EXPECT_EQ(warnings(lines), expected) << c.name;
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("r:", 0) == 0; }), 1)
        << c.name;
    advance(20000);
  }
  // No session at all: answered at once with 201, and said so.
  channel().disconnect();
  lines.clear();
  channel().request("main.mail.get", nullptr, record("r"));
  EXPECT_EQ(warnings(lines), (Strings{"[CRemoteCall] main.mail.get: not sent, no session (201)"}));
}

// The route is added to warnings and errors but not to info lines. The 201 warning for
// main.dig.again still carries main.dig.get, because it is written before the inner action starts;
// the error from within that action carries main.dig.again. Once the outer answer has returned,
// the suffix is gone.
TEST_F(CRemoteCallTest, AWarningLoggedWhileAnAnswerIsHandledNamesItsRoute) {
  connect();
  lines.clear();
  channel().request("main.dig.get", nullptr, CRemoteCall::Action([this](const rt::Value&) {
                      CToolLog::o()->warn("DigView: no dig record");
                      // An answer handled inside another names its own route; the outer one's again after.
                      channel().disconnect();
                      channel().request("main.dig.again", nullptr, CRemoteCall::Action([](const rt::Value&) {
                                          CToolLog::o()->error("DigView: still nothing");
                                        }));
                      CToolLog::o()->warn("DigView: given up");
                      CToolLog::o()->info("DigView: an info line");
                    }));
  session->replyLast(rt::JSON::parse(R"({"errcode":0})"));
  CToolLog::o()->warn("after the answer");
  Strings seen;
  for (const auto& l : lines) {
    for (const char* level : {"[WARN] ", "[ERROR] ", "[INFO] "}) {
      auto at = l.find(level);
      if (at != std::string::npos) seen.push_back(l.substr(at));
    }
  }
  EXPECT_EQ(
      seen,
      (Strings{"[WARN] DigView: no dig record (reply of main.dig.get)",
               "[WARN] [CRemoteCall] main.dig.again: not sent, no session (201) (reply of main.dig.get)",
               "[ERROR] DigView: still nothing (reply of main.dig.again)",
               "[WARN] DigView: given up (reply of main.dig.get)", "[INFO] DigView: an info line",
               "[WARN] after the answer"}));
}
