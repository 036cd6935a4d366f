/*
 * Drives the session client against a test server over a real local socket, while its timers run
 * on a clock that only the tests move. Each test connects, lets the server send scripted replies
 * or raw package bytes, and compares the recorded events, replies and log lines. Socket work and
 * time are kept apart: pumpUntil() or settle() lets bytes arrive, and only then does advance()
 * move the timers, so that a deadline can be checked to the millisecond. The second fixture puts
 * the CRemoteCall channel on top and records bus events and answers in one list, which shows their
 * order.
 */
#include "session/SessionClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Fixtures.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "support/LogCapture.h"
#include "support/TestServer.h"
#include "support/WaitScale.h"

namespace {

// Puts a four-byte header before the body: the type, then the body's length in three bytes,
// highest first. pack(3, "") gives "03000000" and pack(9, "010203") gives "09000003010203". The
// body must be whole bytes, two digits each.
std::string pack(int type, const std::string& bodyHex) {
  size_t n = bodyHex.size() / 2;
  uint8_t head[4] = {static_cast<uint8_t>(type), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                     static_cast<uint8_t>(n)};
  return hexOf(head, 4) + bodyHex;
}

std::string textHex(const std::string& s) { return hexOf(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

// JSON bodies travel compressed, so tests that write packages by hand must deflate the text first.
std::string deflatedHex(const std::string& text) {
  rt::ByteArray b = rt::ByteArray::fromString(text);
  b.deflate();
  return hexOf(b);
}

// A push on the route "onGood" (sent as text) with the JSON body {"n": n}.
std::string goodPush(int n) {
  // The neighbouring literals are joined by the compiler before the first + runs, so the body
  // starts with the bytes 06 06 and then the letters of the route.
  return pack(4, "06" "06" + textHex("onGood") + deflatedHex("{\"n\":" + std::to_string(n) + "}"));
}

// The manual loop (timers move only with advance()), the log captured, the test server running, and a
// fresh socket session client installed; socket I/O is pumped with pumpUntil().
class SessionClientTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    ASSERT_TRUE(server.running());
    client = session::SessionClient::installNew();
    // These events are recorded under their bare name, while listen() records a route together
    // with its message. The tests can then compare plain string lists.
    for (const char* type : {"close", "ioError", "kicked", "handshake"}) {
      listeners.emplace_back([this, type](rt::Event&) { events.push_back(type); });
      client->addEventListener(type, listeners.back());
    }
    listen("onGood");
  }
  void TearDown() override {
    client.reset();
    LogCaptureTest::TearDown();
  }

  // Records each push as "route:json", for example onGood:{"n":1}. An event of another class is
  // recorded with an empty value instead of being cast blindly.
  void listen(const std::string& route) {
    listeners.emplace_back([this, route](rt::Event& e) {
      auto* s = dynamic_cast<SessionEvent*>(&e);
      events.push_back(route + ":" + rt::JSON::stringify(s ? s->message : rt::Value()));
    });
    client->on(route, listeners.back());
  }
  // Runs socket I/O without moving the manual clock until done() or ten real seconds (times the wait scale).
  bool pumpUntil(const std::function<bool()>& done) {
    // The limit is real time, because the manual clock stands still in this loop and could never
    // end it.
    auto end = std::chrono::steady_clock::now() + scaledLimit(10000);
    while (!done() && std::chrono::steady_clock::now() < end) {
      rt::Loop::main().pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks once more, so a condition met by the last pump still counts when the limit has passed.
    // The condition is called many times and must bear that.
    return done();
  }
  // Pumps for a short real while (to show that nothing more comes).
  void settle() {
    // Thirty rounds of 2 ms give the socket at least 60 ms of real time. Tests call this before
    // they assert that something did not arrive.
    for (int i = 0; i < 30; ++i) {
      rt::Loop::main().pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  size_t count(const std::string& what) const { return static_cast<size_t>(std::count(events.begin(), events.end(), what)); }
  bool has(const std::string& what) const { return count(what) > 0; }
  // The recorded packages of one type ("handshake", "ack", "heartbeat", "data").
  std::vector<rt::Value> received(const std::string& type) {
    // Asks the server again on each call, so it can serve as a condition in pumpUntil(). The list
    // spans connections: packages sent before a reconnection are still in it.
    std::vector<rt::Value> out;
    rt::Value all = server.sessionReceived();
    for (const rt::Value& r : all.items())
      if (r["type"].asString() == type) out.push_back(r);
    return out;
  }
  // Connects with the given handshake settings of the server and waits for the reply.
  void connect(const rt::Value& handshake = rt::Value::object({{"code", 200}})) {
    // Must be set before init(), since the server answers with these settings as soon as the
    // client's handshake arrives.
    server.session("handshake", handshake);
    replies.clear();
    // The last argument is the time-out for the handshake on the loop's clock. That clock does not
    // move while pumpUntil() waits, so the attempt cannot time out here.
    client->init("127.0.0.1", server.sessionPort(), nullptr,
                 SessionClient::Callback([this](const rt::Value& r) { replies.push_back(r); }), 8000);
    // The callback also runs for a refused handshake, so this returns for code 500 too. A failed
    // assertion leaves only this helper, and the test goes on.
    ASSERT_TRUE(pumpUntil([&] { return !replies.empty(); }));
  }
  // The error mark and the text must stand in the same line; an ordinary line with the text does
  // not count.
  bool loggedError(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find("[ERROR]") != std::string::npos && l.find(part) != std::string::npos) return true;
    return false;
  }

  TestServer server;
  std::shared_ptr<session::SessionClient> client;
  std::vector<rt::EventListener> listeners;
  // What the listeners saw, in order of arrival. It is not cleared by connect(), so a test that
  // connects again also finds the events of the earlier connection.
  std::vector<std::string> events;
  std::vector<rt::Value> replies;
};

TEST_F(SessionClientTest, HandshakeSendsTheInformationAndAcknowledgesCode200) {
  // The code comes as text here. The client must accept it like the number 200 and still hand it
  // to the callback unchanged.
  connect(rt::JSON::parse(R"({"code": "200", "heartbeat": 0})"));
  auto hello = received("handshake");
  ASSERT_EQ(hello.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(hello[0]["body"]),
            R"({"sys":{"version":"0.1.5b","type":"kestrove-flash-tcp","session_version":"0.5.x"},"user":null})");
  // The callback running does not mean that the acknowledgement has reached the server, so that is
  // waited for separately.
  ASSERT_TRUE(pumpUntil([&] { return received("ack").size() == 1; }));
  EXPECT_EQ(events, std::vector<std::string>{"handshake"});
  EXPECT_EQ(replies[0]["code"].asString(), "200");
  EXPECT_TRUE(logged("[Session] connect success ..."));
}

TEST_F(SessionClientTest, ARefusedHandshakeGetsNoAcknowledgementButTheCallback) {
  connect(rt::JSON::parse(R"({"code": 500, "heartbeat": 7})"));
  // Gives a wrongly sent acknowledgement time to arrive; without this the empty list would prove
  // nothing.
  settle();
  EXPECT_TRUE(received("ack").empty());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(replies[0]["code"].toInt(), 500);
  EXPECT_EQ(client->heartbeat(), 0) << "a refused reply sets nothing";
}

TEST_F(SessionClientTest, HeartbeatIsAnsweredAfterOneIntervalAndSilenceCloses) {
  connect(rt::JSON::parse(R"({"code": 200, "heartbeat": 10})"));
  EXPECT_EQ(client->heartbeat(), 10);
  // The server beats first, right after the acknowledgement.
  ASSERT_TRUE(pumpUntil([&] { return received("ack").size() == 1; }));
  // Lets the client read the server's beat while the clock still stands at 0, so the interval of
  // 10 s ends at exactly 10 000 ms.
  settle();
  advance(9999);
  EXPECT_TRUE(received("heartbeat").empty());
  advance(1);
  ASSERT_TRUE(pumpUntil([&] { return received("heartbeat").size() == 1; }));
  // The last whole package came at 0: the drop timer closes at 40 000 ms.
  advance(40000 - 10000 - 1);
  // The clock is now at 9999 + 1 + 29 999 = 39 999 ms, one short of the drop. The client's own
  // answer at 10 000 did not put the drop off.
  EXPECT_FALSE(has("close"));
  advance(1);
  // The close event comes from the timer itself, so no socket work is pumped before it is checked.
  EXPECT_EQ(count("close"), 1u);
}

TEST_F(SessionClientTest, ASecondHeartbeatDoesNotPutOffTheAnswerToTheFirst) {
  // A heartbeat raises none of the recorded events, so the client's log line is what tells that
  // one was read. The space after the 3 keeps types such as 30 from matching.
  auto beatsRead = [&] {
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find("[Package] type: 3 ") != std::string::npos; });
  };
  connect(rt::JSON::parse(R"({"code": 200, "heartbeat": 10})"));
  ASSERT_TRUE(pumpUntil([&] { return beatsRead() == 1; }));  // the server beats after the acknowledgement
  // The second beat is read at 5000 ms. An answer counted from it would be due at 15 000, but the
  // one for the first is due at 10 000.
  advance(5000);
  server.session("raw", rt::Value::object({{"hex", pack(3, "")}}));
  ASSERT_TRUE(pumpUntil([&] { return beatsRead() == 2; }));
  // Brings the clock to 9999 ms, the last moment without an answer.
  advance(4999);
  settle();
  EXPECT_TRUE(received("heartbeat").empty());
  advance(1);
  ASSERT_TRUE(pumpUntil([&] { return received("heartbeat").size() == 1; }));
  // At 20 000 ms an answer of its own for the second beat would have been sent long ago.
  advance(10000);
  settle();
  EXPECT_EQ(received("heartbeat").size(), 1u) << "one answer for the two";
}

TEST_F(SessionClientTest, APackageLeftIncompleteClosesTheSessionAfterTheTimeOut) {
  // The time-out is the wall clock's: at a clock rate of 4 it takes four times the loop's time.
  struct Case {
    const char* setting;  // "" for the default of 30000 ms
    double ms;            // of the loop's clock
    // Two hex digits make a byte: the first 20 digits are the 4 header bytes and 6 of the body,
    // the first 4 digits are half a header.
    std::string hex;  // what arrives of the package
    // Waiting for this line makes sure that the client has read the piece, and so started its
    // timer, before the clock moves.
    std::string read;  // the log line once it was read
    double rate = 1;
  } cases[] = {
      // the header and part of the body
      {"", 30000, goodPush(1).substr(0, 20), "[Package] type: 4 length: " + std::to_string(goodPush(1).size() / 2 - 4)},
      {"5000", 5000, goodPush(1).substr(0, 4), "[Session] client received: 2"},  // half a header
      {"5000", 20000, goodPush(1).substr(0, 4), "[Session] client received: 2", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " at rate " + std::to_string(c.rate));
    // At rate 4 the 5000 ms of the setting take 20 000 ms of the loop's clock, hence the larger ms
    // in that case.
    rt::Loop::main().setClockRate(c.rate);
    rt::Settings::o().set("session.packageTimeoutMs", c.setting);
    events.clear();
    lines.clear();
    connect();
    server.session("raw", rt::Value::object({{"hex", c.hex}}));
    ASSERT_TRUE(pumpUntil([&] { return logged(c.read); }));
    // With the default, the extra package comes at 15 000 ms. The session must stay open at 29 999
    // and close at 30 000; a restarted timer would close it only at 45 000.
    advance(c.ms / 2);
    // Whole packages after it are read as its rest: they do not restart its time.
    server.session("raw", rt::Value::object({{"hex", pack(3, "")}}));
    // For the half header 0400 the bytes 03000000 complete it to 04000300, a package of 768 bytes,
    // which is still incomplete.
    settle();
    advance(c.ms / 2 - 1);
    EXPECT_FALSE(has("close"));
    advance(1);
    EXPECT_EQ(count("close"), 1u);
    EXPECT_TRUE(loggedError("still incomplete; closing the session"));
    // The next connection starts at a package header.
    connect();
    // This push carries 2, which tells it from the incomplete push with 1. Had the old bytes been
    // kept, it would be swallowed as their rest.
    server.session("raw", rt::Value::object({{"hex", goodPush(2)}}));
    ASSERT_TRUE(pumpUntil([&] { return has(R"(onGood:{"n":2})"); }));
  }
}

TEST_F(SessionClientTest, AReplyWithoutSysKeepsTheIntervalAndOneWithoutHeartbeatClearsIt) {
  connect(rt::JSON::parse(R"({"code": 200, "heartbeat": 10})"));
  EXPECT_EQ(client->heartbeat(), 10);
  // A null sys counts as no sys, so the 10 taken from the connection before stays in force.
  connect(rt::JSON::parse(R"({"code": 200, "sys": null})"));
  EXPECT_EQ(client->heartbeat(), 10);
  // An empty sys is present but names no heartbeat, which sets the interval to 0.
  connect(rt::JSON::parse(R"({"code": 200, "sys": {}})"));
  EXPECT_EQ(client->heartbeat(), 0);
  // Interval 0: heartbeats go unanswered and no drop timer runs.
  server.session("raw", rt::Value::object({{"hex", pack(3, "")}}));
  settle();
  // Ten minutes are far beyond the 40 s after which an interval of 10 closes the session.
  advance(600000);
  EXPECT_TRUE(received("heartbeat").empty());
  EXPECT_FALSE(has("close"));
}

TEST_F(SessionClientTest, NoHandshakeReplyWithinTheTimeOutEndsTheAttemptWithIoError) {
  server.session("handshake", rt::JSON::parse(R"({"noReply": true})"));
  client->init("127.0.0.1", server.sessionPort(), nullptr, nullptr, 3000);
  // Once the server has the handshake, the connection is known to stand, so the ioError below can
  // come only from the missing reply.
  ASSERT_TRUE(pumpUntil([&] { return received("handshake").size() == 1; }));
  // The clock goes to 2990 ms and then to 3010, on either side of the 3000 passed to init().
  advance(2990);
  EXPECT_TRUE(events.empty());
  advance(20);
  EXPECT_EQ(events, std::vector<std::string>{"ioError"});
  settle();
  EXPECT_EQ(events, std::vector<std::string>{"ioError"}) << "the closed socket announces nothing more";
}

TEST_F(SessionClientTest, ARefusedConnectionIsAnIoError) {
  int port;
  {
    // This server lives only inside the braces. It lends its port number and is gone before init()
    // runs, so nothing of it listens there.
    TestServer other;
    port = other.sessionPort();
  }
  client->init("127.0.0.1", port);
  ASSERT_TRUE(pumpUntil([&] { return has("ioError"); }));
  EXPECT_EQ(events, std::vector<std::string>{"ioError"});
}

// Ids are handed out in a circle from 1 to 127. The result 0 is no id: it marks a request without
// a route, a notify, or a call for which no id was free.
TEST_F(SessionClientTest, RequestIdsRunOneTo127AndSkipThoseStillPending) {
  // Not connected: requests stay pending (nothing is written).
  auto cb = SessionClient::Callback([](const rt::Value&) {});
  EXPECT_EQ(client->request("", rt::Value::object(), cb), 0);
  EXPECT_EQ(client->request("a.b", rt::Value::object(), nullptr), 0) << "no callback: a notify";
  // Fills every id. None is answered, as there is no connection, so the next request finds no gap.
  for (int i = 1; i <= 127; ++i) ASSERT_EQ(client->request("a.b", nullptr, cb), i);
  EXPECT_EQ(client->request("a.b", nullptr, cb), 0) << "every id is waiting";
  EXPECT_TRUE(loggedError("request ids are waiting"));
  client->removeRequest(5);
  // Only 5 is free, so the search has to pass over the other pending ids until it reaches it.
  EXPECT_EQ(client->request("a.b", nullptr, cb), 5);
  for (int i = 1; i <= 127; ++i) client->removeRequest(i);
  // With everything free the count still goes on after the last id given out, which was 5. It does
  // not fall back to 1.
  EXPECT_EQ(client->request("a.b", nullptr, cb), 6);
}

TEST_F(SessionClientTest, AfterId127ComesId1AgainOnceTheEarlierOnesAreAnswered) {
  auto cb = SessionClient::Callback([](const rt::Value&) {});
  for (int i = 1; i <= 127; ++i) {
    ASSERT_EQ(client->request("a.b", nullptr, cb), i);
    // Frees the id at once, so the step from 127 back to 1 is tested without any pending id in the
    // way.
    client->removeRequest(i);
  }
  EXPECT_EQ(client->request("a.b", nullptr, cb), 1);
}

TEST_F(SessionClientTest, ResponsesReachTheirCallbacksAndPushesTheirListeners) {
  rt::Value fixture = sessionFixture("protos.json");
  // The server hands its dictionary and message descriptions to the client in the handshake reply,
  // so they hold for the packages that follow.
  connect(rt::Value::object({{"code", 200}, {"dict", fixture["dict"]}, {"protos", fixture["protos"]}}));
  // The script has to be in place before the requests go out, as the server looks up the route
  // when one arrives.
  server.session("script", rt::JSON::parse(R"([
    {"route": "examples.single", "reply": {"id": 150}, "push": [{"route": "onGood", "body": {"n": 1}}]},
    {"route": "chat.send", "reply": {"ok": true}}])"));
  std::vector<std::string> answers;
  client->request("examples.single", rt::Value::object({{"id", 7}}),
                  SessionClient::Callback([&](const rt::Value& r) { answers.push_back(rt::JSON::stringify(r)); }));
  client->request("chat.send", rt::Value::object({{"t", "你好"}}),
                  SessionClient::Callback([&](const rt::Value& r) { answers.push_back(rt::JSON::stringify(r)); }));
  // A notify gets no answer, which is why the wait below expects two answers for three messages.
  client->notify("connector.entryHandler.enter", nullptr);
  ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2 && has(R"(onGood:{"n":1})"); }));
  // The answers come in the order of the requests, each to its own callback.
  EXPECT_EQ(answers, (std::vector<std::string>{R"({"id":150})", R"({"ok":true})"}));
  auto data = received("data");
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(rt::JSON::stringify(data[0]["msg"]), R"({"id":7})");
  EXPECT_EQ(data[1]["code"].toInt(), 0);
  EXPECT_EQ(rt::JSON::stringify(data[1]["msg"]), R"({"t":"你好"})");
  EXPECT_EQ(data[2]["kind"].asString(), "notify");
  EXPECT_EQ(data[2]["code"].toInt(), 258);
  // An answered request gives its id back.
  EXPECT_FALSE(client->isPending(1));
}

TEST_F(SessionClientTest, TheLogShowsSecretsOfRepliesAndPushesCutToFourCharacters) {
  connect();
  server.session("script", rt::JSON::parse(R"([
    {"route": "main.dhmHandler.getSBM", "reply": {"errcode": 0, "sbm": "KS-7F3Q9Z2M"},
     "push": [{"route": "onGood", "body": {"n": 1, "list": [{"token": "tok-secret-1"}], "receipt": "rcpt.abcdef"}}]}])"));
  std::vector<std::string> answers;
  // The reply holds a secret at its top level, while the push hides one in an object inside a
  // list. The log must cut both.
  client->request("main.dhmHandler.getSBM", rt::Value::object(),
                  SessionClient::Callback([&](const rt::Value& r) { answers.push_back(rt::JSON::stringify(r)); }));
  ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1 && count("onGood:" + std::string(R"({"n":1,"list":[{"token":"tok-secret-1"}],"receipt":"rcpt.abcdef"})")) == 1; }));
  // The callers get the values whole.
  EXPECT_EQ(answers[0], R"({"errcode":0,"sbm":"KS-7F3Q9Z2M"})");
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  // The short entries are the first five characters of each secret. Finding one would mean that
  // the log shows more than four, as in "KS-7F" instead of "KS-7".
  for (const char* whole : {"KS-7F3Q9Z2M", "tok-secret-1", "rcpt.abcdef", "KS-7F", "tok-s", "rcpt."})
    EXPECT_EQ(all.find(whole), std::string::npos) << whole << " in\n" << all;
  for (const char* cut : {R"("sbm":"KS-7…")", R"("token":"tok-…")", R"("receipt":"rcpt…")"})
    EXPECT_NE(all.find(cut), std::string::npos) << cut << " in\n" << all;
}

TEST_F(SessionClientTest, PackageCountsMatchTheServersForTheConnectionAndStartAgainWithTheNext) {
  // The handshake names no heartbeat, so no beats add to the package counts below.
  connect();
  server.session("script", rt::JSON::parse(R"({"route": "a.b", "reply": {}, "push": [{"route": "onGood", "body": {}}]})"));
  std::vector<uint32_t> sent;
  // The observer sees requests and notifies alike. A notify is reported with id 0, so the list
  // becomes the request's id and then 0.
  client->observeSends([&](uint32_t id, const std::string& route, const rt::Value&) {
    sent.push_back(id);
    EXPECT_EQ(route, "a.b");
  });
  int id = client->request("a.b", rt::Value::object(), SessionClient::Callback([](const rt::Value&) {}));
  client->notify("a.b", nullptr);
  // The push follows the response, so once it has been handled all three packages have been read.
  ASSERT_TRUE(pumpUntil([&] { return has("onGood:{}"); }));
  EXPECT_EQ(sent, (std::vector<uint32_t>{static_cast<uint32_t>(id), 0u}));
  // Written: handshake, ack, request, notify; read: handshake reply, response, push.
  EXPECT_EQ(client->packagesWritten(), 4u);
  EXPECT_EQ(client->packagesRead(), 3u);
  rt::Value counts = server.sessionCounts();
  ASSERT_EQ(counts["connections"].items().size(), 1u);
  // The local port ties the server's entry to this client's connection. What one side wrote must
  // equal what the other received: 4 one way, 3 the other.
  EXPECT_EQ(counts["connections"][0]["port"].toInt(), client->localPort());
  EXPECT_EQ(counts["connections"][0]["received"].toInt(), 4);
  EXPECT_EQ(counts["connections"][0]["sent"].toInt(), 3);
  connect();  // handshake and ack written, its reply read
  EXPECT_EQ(client->packagesWritten(), 2u);
  EXPECT_EQ(client->packagesRead(), 1u);
}

TEST_F(SessionClientTest, DisconnectAnnouncesCloseOnlyWhenAsked) {
  connect();
  client->disconnect(false);
  settle();
  EXPECT_FALSE(has("close"));
  connect();
  client->disconnect(true);
  // Checked without pumping: disconnect(true) announces the close before it returns. The settle()
  // after it shows that the end of the socket adds no second event.
  EXPECT_EQ(count("close"), 1u);
  settle();
  EXPECT_EQ(count("close"), 1u);
}

TEST_F(SessionClientTest, TheMixedStreamSplitAtEveryByteIsHandledOnceInOrder) {
  rt::Value fixture = sessionFixture("protos.json");
  rt::Value stream = sessionFixture("cases.json")["stream"];
  listen("onTree");
  listen("onNotice");
  connect(rt::Value::object({{"code", 200}, {"dict", fixture["dict"]}, {"protos", fixture["protos"]}}));
  std::vector<std::string> expected;
  // The fixture writes its events in the "route:json" form that listen() records, so the lists
  // compare directly.
  for (const rt::Value& e : stream["events"].items()) expected.push_back(e.asString());
  std::string hex = stream["hex"].asString();
  size_t bytes = hex.size() / 2;
  // Removes the handshake event, which is not part of the expected list.
  events.clear();
  std::vector<std::string> all;
  // Sends the stream once for each cut, in two pieces: three bytes aabbcc with cut 1 go as aa and
  // bbcc. At cut 0 and at the full length one piece is empty and left out, so the stream goes
  // whole.
  for (size_t cut = 0; cut <= bytes; ++cut) {
    if (cut) server.session("raw", rt::Value::object({{"hex", hex.substr(0, 2 * cut)}}));
    // A few pumps give the first piece a chance to be read on its own before the rest is sent.
    for (int i = 0; i < 3; ++i) rt::Loop::main().pump();
    if (cut < bytes) server.session("raw", rt::Value::object({{"hex", hex.substr(2 * cut)}}));
    ASSERT_TRUE(pumpUntil([&] { return events.size() == expected.size(); })) << "cut at " << cut;
    EXPECT_EQ(events, expected) << "cut at " << cut;
    // All passes run on the same connection, so bytes left over from one cut would show up as
    // wrong events in the next.
    events.clear();
  }
  // The last pass sends one byte at a time, which splits every header and body at each possible
  // place.
  for (size_t i = 0; i < bytes; ++i) {
    server.session("raw", rt::Value::object({{"hex", hex.substr(2 * i, 2)}}));
    for (int k = 0; k < 3; ++k) rt::Loop::main().pump();
  }
  ASSERT_TRUE(pumpUntil([&] { return events.size() == expected.size(); }));
  EXPECT_EQ(events, expected);
}

TEST_F(SessionClientTest, BadInputIsLoggedAndDroppedAndTheNextPackageIsHandled) {
  rt::Value fixture = sessionFixture("protos.json");
  connect(rt::Value::object({{"code", 200}, {"dict", fixture["dict"]}, {"protos", fixture["protos"]}}));
  struct Case {
    const char* name;
    std::string hex;
    // A part of the error line that the bad package must cause.
    const char* logged;
  } table[] = {
      {"unknown package type, skipped by its length", pack(9, "010203"), "unknown type 9"},
      {"truncated message", pack(4, "0700"), "ends early"},
      {"unknown tag", pack(4, "070003" "1801"), "unknown tag 3"},
      {"bad varint", pack(4, "070003" "0a0c08ffffffffffffffffffff01"), "longer than 10 bytes"},
      {"body that does not fit its description", pack(4, "070003" "0a05"), "past the end"},
      {"bad deflate", pack(4, "070004" "ffff"), "not a deflate stream"},
      {"bad JSON", pack(4, "070004" + deflatedHex("{nope")), "not JSON"},
      {"push on an unknown route code", pack(4, "070009"), "unknown route code"},
      {"response for no pending id", pack(4, "0405" + deflatedHex("{}")), "not pending"},
  };
  // Each case has its own number in the good push. The events are not cleared between cases, so a
  // repeated number would let the wait end on an earlier push.
  int n = 0;
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    ++n;
    lines.clear();
    // Bad package and good push go out as one piece. The push can be read only if the client skips
    // exactly the length given in the bad package's header.
    server.session("raw", rt::Value::object({{"hex", c.hex + goodPush(n)}}));
    ASSERT_TRUE(pumpUntil([&] { return has("onGood:{\"n\":" + std::to_string(n) + "}"); }));
    EXPECT_TRUE(loggedError(c.logged));
  }
  // Bad content costs only its own package. A package that is too long or stays incomplete ends
  // the session, as other tests show.
  EXPECT_FALSE(has("close"));
  advance(10);  // the error reports go out on the next turn
}

TEST_F(SessionClientTest, APackageOverTheLimitEndsTheSession) {
  // Set before connect(), so the limit is in place for the new connection.
  rt::Settings::o().set("session.maxPackageBytes", "100");
  connect();
  EXPECT_EQ(client->maxPackageBytes(), 100u);
  // 202 digits are 101 bytes, one more than allowed. The header already tells this length.
  server.session("raw", rt::Value::object({{"hex", pack(4, std::string(202, 'a'))}}));
  ASSERT_TRUE(pumpUntil([&] { return has("close"); }));
  EXPECT_TRUE(loggedError("longer than the 100 accepted"));
  // A new connection starts afresh.
  connect();
  server.session("raw", rt::Value::object({{"hex", goodPush(1)}}));
  ASSERT_TRUE(pumpUntil([&] { return has(R"(onGood:{"n":1})"); }));
}

// The values the server's JSON bodies build are bounded per second over the session: a flood of small
// pushes that unpack into many values ends the session, logged; the next second has its own bound.
TEST_F(SessionClientTest, BodiesBuildingMoreValuesInASecondThanTheBoundEndTheSession) {
  rt::Settings::o().set("session.maxValuesPerSecond", "1000");
  connect();
  // A push on "onGood" whose body is an array of 600 zeros (601 values).
  std::string zeros = "[0";
  // Starts at 1 because the opening text already holds the first zero.
  for (int i = 1; i < 600; ++i) zeros += ",0";
  zeros += "]";
  const std::string big = pack(4, "06" "06" + textHex("onGood") + deflatedHex(zeros));
  const std::string shown = "onGood:" + zeros;
  server.session("raw", rt::Value::object({{"hex", big}}));
  ASSERT_TRUE(pumpUntil([&] { return count(shown) == 1; }));
  // One push of 601 values fits the bound of 1000, but two in the same second make 1202. Moving
  // the clock by a second lets the second push pass.
  advance(1000);  // a second later the bound is whole again
  server.session("raw", rt::Value::object({{"hex", big}}));
  ASSERT_TRUE(pumpUntil([&] { return count(shown) == 2; }));
  // Within the same second: the third push is past the bound. The session ends, logged, and what came
  // after it on the connection is not read.
  server.session("raw", rt::Value::object({{"hex", big + goodPush(1)}}));
  ASSERT_TRUE(pumpUntil([&] { return has("close"); }));
  EXPECT_EQ(count(shown), 2u);
  EXPECT_FALSE(has(R"(onGood:{"n":1})"));
  EXPECT_TRUE(loggedError("built more than 1000 values within a second; closing the session"));
  // Lifts the test's bound before the new connection, which then runs on the default.
  rt::Settings::o().unset("session.maxValuesPerSecond");
  // A new connection starts afresh.
  connect();
  server.session("raw", rt::Value::object({{"hex", big}}));
  ASSERT_TRUE(pumpUntil([&] { return count(shown) == 3; }));
}

TEST_F(SessionClientTest, APackageCutOffByTheConnectionsEndIsDropped) {
  connect();
  // 12 digits are 6 bytes: the header and the first 2 bytes of the body.
  server.session("raw", rt::Value::object({{"hex", goodPush(1).substr(0, 12)}}));
  // Lets the client read the piece before the server closes, so that it really holds an incomplete
  // package at that moment.
  settle();
  server.session("close");
  ASSERT_TRUE(pumpUntil([&] { return has("close"); }));
  connect();
  server.session("raw", rt::Value::object({{"hex", goodPush(2)}}));
  ASSERT_TRUE(pumpUntil([&] { return has(R"(onGood:{"n":2})"); }));
  EXPECT_FALSE(has(R"(onGood:{"n":1})"));
}

TEST_F(SessionClientTest, AFailingHandshakeCallbackIsReportedAndBufferedPackagesAreStillRead) {
  // The server stays silent, so the test can send the handshake reply by hand with a push right
  // behind it in the same piece.
  server.session("handshake", rt::JSON::parse(R"({"noReply": true})"));
  bool called = false;
  client->init("127.0.0.1", server.sessionPort(), nullptr, SessionClient::Callback([&](const rt::Value&) {
                 called = true;
                 throw std::runtime_error("handshake callback broke");
               }));
  ASSERT_TRUE(pumpUntil([&] { return received("handshake").size() == 1; }));
  // The callback throws while the push is already waiting in the buffer. Reading must go on after
  // the error has been reported.
  server.session("raw", rt::Value::object({{"hex", pack(1, textHex(R"({"code":200})")) + goodPush(1)}}));
  ASSERT_TRUE(pumpUntil([&] { return has(R"(onGood:{"n":1})"); }));
  EXPECT_TRUE(called);
  EXPECT_TRUE(loggedError("handshake callback broke"));
  advance(10);
}

TEST_F(SessionClientTest, KickDispatchesKickedWithoutMessage) {
  // Starts as a text, so the null at the end proves that the listener ran and was given no
  // message.
  rt::Value message = "unset";
  listeners.emplace_back([&](rt::Event& e) { message = static_cast<SessionEvent&>(e).message; });
  client->addEventListener("kicked", listeners.back());
  connect();
  server.session("kick");
  ASSERT_TRUE(pumpUntil([&] { return has("kicked"); }));
  EXPECT_TRUE(message.isNull());
}

// ---- the request channel over the real client ----

class RemoteCallOverSessionTest : public SessionClientTest {
 protected:
  void SetUp() override {
    SessionClientTest::SetUp();
    // Bus events go into the same list as the answers from record(), marked with "bus:", so a test
    // can check which came first.
    for (const char* name : {"connected", "closed", "kicked", "connect_error"}) {
      busListeners.emplace_back([this, name](gpu::Event&) { log.push_back(std::string("bus:") + name); });
      CEventBus::sharedBus()->addEventListener(name, busListeners.back());
    }
  }
  void connectChannel(const rt::Value& handshake = rt::Value::object({{"code", 200}})) {
    server.session("handshake", handshake);
    CRemoteCall::o()->init("127.0.0.1", server.sessionPort());
    ASSERT_TRUE(pumpUntil([&] { return CRemoteCall::o()->isConnected(); }));
    // Drops the entries made while connecting, so each test's list starts with what it causes
    // itself.
    log.clear();
  }
  CRemoteCall::Action record(const std::string& tag) {
    return CRemoteCall::Action([this, tag](const rt::Value& r) { log.push_back(tag + ":" + rt::JSON::stringify(r)); });
  }
  std::vector<gpu::EventListener> busListeners;
  std::vector<std::string> log;
};

TEST_F(RemoteCallOverSessionTest, AKickIsFollowedByTheServersClose) {
  connectChannel();
  server.session("kick");
  // The test only asks for the kick; the close comes from the server on its own and must be
  // reported second.
  ASSERT_TRUE(pumpUntil([&] { return log.size() == 2; }));
  EXPECT_EQ(log, (std::vector<std::string>{"bus:kicked", "bus:closed"}));
  EXPECT_FALSE(CRemoteCall::o()->isConnected());
}

TEST_F(RemoteCallOverSessionTest, AReconnectionTakesTheNewDictionary) {
  connectChannel(rt::JSON::parse(R"({"code": 200, "dict": {"a.b": 5}})"));
  server.session("script", rt::JSON::parse(R"({"route": "a.b", "reply": {"v": 1}})"));
  CRemoteCall::o()->request("a.b", rt::Value::object(), record("first"));
  ASSERT_TRUE(pumpUntil([&] { return log.size() == 1; }));
  CRemoteCall::o()->disconnect();
  // connectChannel() empties the log, so the next wait for one entry sees the second answer and
  // not the first.
  connectChannel(rt::JSON::parse(R"({"code": 200, "dict": {"a.b": 6}})"));
  CRemoteCall::o()->request("a.b", rt::Value::object(), record("second"));
  ASSERT_TRUE(pumpUntil([&] { return log.size() == 1; }));
  EXPECT_EQ(log, std::vector<std::string>{R"(second:{"v":1})"});
  auto data = received("data");
  ASSERT_EQ(data.size(), 2u);
  // The server's record spans both connections. The same route goes out as 5 and then as 6; a
  // dictionary kept from before would show 5 twice.
  EXPECT_EQ(data[0]["code"].toInt(), 5);
  EXPECT_EQ(data[1]["code"].toInt(), 6);
}

TEST_F(RemoteCallOverSessionTest, RequestsWaitingWhenTheServerClosesAreAnsweredOnceWith202) {
  connectChannel();
  server.session("script", rt::JSON::parse(R"({"route": "slow.x", "noReply": true})"));
  for (const char* tag : {"r1", "r2", "r3"}) CRemoteCall::o()->request("slow.x", rt::Value::object(), record(tag));
  // All three must have reached the server before it closes, otherwise they would not be waiting
  // for a reply.
  ASSERT_TRUE(pumpUntil([&] { return received("data").size() == 3; }));
  server.session("close");
  ASSERT_TRUE(pumpUntil([&] { return log.size() == 4; }));
  // The bus hears of the close first, then each action gets its 202 in the order of the requests.
  EXPECT_EQ(log, (std::vector<std::string>{"bus:closed", R"(r1:{"errcode":202})", R"(r2:{"errcode":202})",
                                           R"(r3:{"errcode":202})"}));
  // Passes the 15 000 ms after which an unanswered request gets 203, so a timer left running would
  // add a second answer.
  advance(20000);
  settle();
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(RemoteCallOverSessionTest, AReplyReadWithTheCloseIsDelivered) {
  connectChannel();
  // The server closes right after the reply. The reply must win: no 202 replaces it, and the close
  // is announced after it.
  server.session("script", rt::JSON::parse(R"({"route": "last.x", "reply": {"bye": 1}, "thenClose": true})"));
  CRemoteCall::o()->request("last.x", rt::Value::object(), record("r"));
  ASSERT_TRUE(pumpUntil([&] { return log.size() == 2; }));
  EXPECT_EQ(log, (std::vector<std::string>{R"(r:{"bye":1})", "bus:closed"}));
}

TEST_F(RemoteCallOverSessionTest, AValueTheBodyCannotCarryRaisesBeforeAnythingIsSentAndTheActionIsAnsweredOnce) {
  rt::Value fixture = sessionFixture("protos.json");
  connectChannel(rt::Value::object({{"code", 200}, {"dict", fixture["dict"]}, {"protos", fixture["protos"]}}));
  // The description of this route cannot carry -1, so encoding raises before an id is taken or a
  // byte is written.
  EXPECT_THROW(CRemoteCall::o()->request("examples.single", rt::Value::object({{"id", -1}}), record("r")), rt::Error);
  EXPECT_FALSE(client->isPending(1));
  settle();
  EXPECT_TRUE(received("data").empty());
  // The channel keeps the action although the call raised, and its time-out answers it with 203.
  // The further 20 000 ms show that no second answer follows.
  advance(15000);
  EXPECT_EQ(log, std::vector<std::string>{R"(r:{"errcode":203})"});
  advance(20000);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(RemoteCallOverSessionTest, AConnectionFailureIsAConnectError) {
  int port;
  {
    // As above, the port is taken from a server that is gone again before init() runs.
    TestServer other;
    port = other.sessionPort();
  }
  CRemoteCall::o()->init("127.0.0.1", port);
  ASSERT_TRUE(pumpUntil([&] { return !log.empty(); }));
  EXPECT_EQ(log, std::vector<std::string>{"bus:connect_error"});
  EXPECT_FALSE(CRemoteCall::o()->isConnected());
}

}  // namespace
