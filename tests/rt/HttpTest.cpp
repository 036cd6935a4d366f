#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "rt/ExtensionContext.h"
#include "rt/Http.h"
#include "rt/Md5.h"
#include "rt/System.h"
#include "support/ManualLoop.h"
#include "support/RealLoop.h"
#include "support/WaitScale.h"

namespace {

// What a loader announced.
struct Outcome {
  // Events are kept in order of arrival, and tests compare the whole list, so a loader that
  // announced twice or announced both kinds would fail them.
  std::vector<std::string> events;
  std::string ioText;
  // ioText carries the general "Error #2032" text, while the particular reason, such as the limit
  // that was exceeded, is looked up in ioData.
  std::string ioData;
  bool ended() const { return !events.empty(); }
};

// The listeners hold a reference to out, so the Outcome must live until the transfer has ended or
// been closed. Tests declare it before the loader for that reason.
std::shared_ptr<rt::URLLoader> watch(Outcome& out) {
  auto loader = std::make_shared<rt::URLLoader>();
  loader->addEventListener(rt::Event::COMPLETE, [&out](rt::Event&) { out.events.push_back("complete"); });
  loader->addEventListener(rt::ErrorEvent::IO_ERROR, [&out](rt::Event& e) {
    out.events.push_back("ioError");
    // The cast is unchecked and relies on IO_ERROR being dispatched with an ErrorEvent.
    out.ioText = static_cast<rt::ErrorEvent&>(e).text;
    out.ioData = e.data.toString();
  });
  return loader;
}

rt::URLRequest request(const std::string& url, const char* method,
                       std::vector<std::pair<std::string, std::string>> vars) {
  rt::URLRequest r(url);
  r.method = method;
  // With no variables the request's data stays unset, which is different from an empty set of
  // variables.
  if (!vars.empty()) {
    auto v = std::make_shared<rt::URLVariables>();
    for (auto& [k, val] : vars) v->set(k, val);
    r.data = rt::Value(v);
  }
  return r;
}

// A loopback server that answers one request with a chunked body of `total` bytes (no length announced
// up front), sent as fast as the client takes it, then ends the reply properly.
class StreamingServer {
 public:
  // Port 0, left by the zeroed address, makes the kernel pick a free port, and getsockname then
  // reads back which one. The socket is already listening when the thread starts, so a client may
  // connect as soon as the constructor returns, even before accept is reached.
  explicit StreamingServer(size_t total) : total_(total) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 1);
    socklen_t n = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The join has to come before the close: the thread still uses fd_, and a closed descriptor's
  // number could be handed out again. Shutting down the listener does not end an accepted
  // connection, so the join also waits until serve() has sent everything or the client has gone.
  ~StreamingServer() {
    shutdown(fd_, SHUT_RDWR);  // ends a pending accept
    thread_.join();
    close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/stream"; }

 private:
  void serve() {
    int c = accept(fd_, nullptr, nullptr);
    // This is the way out when the server is destroyed without having had a client.
    if (c < 0) return;
    std::string request;
    char buf[4096];
    // The request head may arrive in several pieces, so reading goes on until the blank line that
    // ends it. A closed or failed connection ends the loop as well.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = recv(c, buf, sizeof buf, 0);
      if (got <= 0) break;
      request.append(buf, static_cast<size_t>(got));
    }
    // The socket blocks, so a short count or an error means that the client has gone. MSG_NOSIGNAL
    // turns the SIGPIPE, which would kill the whole test program, into an ordinary failed send.
    auto sendAll = [c](const std::string& s) {
      return send(c, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
    };
    bool open = sendAll("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n");
    // A chunk's size line is in hexadecimal: "10000" announces 0x10000, that is 65536 bytes. A
    // total of 16 * 1048576 takes 256 such chunks, and a total that is no multiple of 65536 is
    // rounded up to the next chunk.
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    for (size_t sent = 0; open && sent < total_; sent += 0x10000) open = sendAll(chunk);
    // The chunk of size zero tells the client that the body is complete. Without it the reply
    // would count as cut short.
    if (open) sendAll("0\r\n\r\n");
    close(c);
  }

  size_t total_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace

// ---- encodings (no network)
// --------------------------------------------------------------------------------

TEST(URLVariablesTest, EncodesAndDecodesTheStandardForm) {
  // Every row is checked in both directions. A space becomes %20 rather than "+", the separators &
  // and = are escaped inside a value, and text beyond ASCII is escaped byte by byte in UTF-8, so
  // the two characters of the third row give six escapes.
  struct Case {
    std::string name, value, encoded;
  } cases[] = {
      {"a", "1", "a=1"},
      {"text", "x y&z=1", "text=x%20y%26z%3D1"},
      {"errorStack", "中文", "errorStack=%E4%B8%AD%E6%96%87"},
      {"safe", "A-z_0.9~", "safe=A-z_0.9~"},
      {"empty", "", "empty="},
  };
  for (const auto& c : cases) {
    rt::URLVariables v;
    v.set(c.name, c.value);
    EXPECT_EQ(v.toString(), c.encoded);
    rt::URLVariables back(c.encoded);
    EXPECT_EQ(back.get(c.name), c.value) << c.encoded;
  }
  // Decoding is more lenient than encoding: "+" is read as a space, "b" without "=" is present,
  // the pair "=" with an empty name does not stop what follows, and "%zz", which is not
  // hexadecimal, stays as it is.
  rt::URLVariables plus("a=x+y&b&=&c=%zz");
  EXPECT_EQ(plus.get("a"), "x y");
  EXPECT_TRUE(plus.has("b"));
  EXPECT_EQ(plus.get("c"), "%zz");
}

TEST(URLVariablesTest, KeepsFirstOrderAndReplacesInPlace) {
  rt::URLVariables v;
  v.set("b", "1");
  v.set("a", "2");
  // Setting b again changes its value but keeps its place ahead of a.
  v.set("b", "3");
  EXPECT_EQ(v.toString(), "b=3&a=2");
}

TEST(URLRequestTest, PutsVariablesInTheQueryOfAGetAndTheBodyOfAPost) {
  // The rows cover each way of joining a query: "?" is added when there is none, "&" when there
  // already is a query, and nothing when the address ends in a bare "?". A fragment stays last,
  // behind the query. For a POST the address is untouched and the same text becomes the body.
  struct Case {
    std::string url;
    const char* method;
    std::string effective, body;
  } cases[] = {
      {"http://h/p", "GET", "http://h/p?a=1&b=x%20y", ""},
      {"http://h/p?z=0", "GET", "http://h/p?z=0&a=1&b=x%20y", ""},
      {"http://h/p?", "GET", "http://h/p?a=1&b=x%20y", ""},
      {"http://h/p#top", "GET", "http://h/p?a=1&b=x%20y#top", ""},
      {"http://h/p", "POST", "http://h/p", "a=1&b=x%20y"},
  };
  for (const auto& c : cases) {
    auto r = request(c.url, c.method, {{"a", "1"}, {"b", "x y"}});
    EXPECT_EQ(r.effectiveUrl(), c.effective) << c.url << " " << c.method;
    EXPECT_EQ(r.body(), c.body) << c.url << " " << c.method;
  }
  // Without variables no stray "?" is added.
  EXPECT_EQ(request("http://h/p", "GET", {}).effectiveUrl(), "http://h/p");
}

TEST_F(ManualLoopTest, NavigateToURLRecordsTheAddressAndOpensNothing) {
  rt::URLRequest plain("itms-apps://store.example/app?id=1");
  rt::navigateToURL(plain);
  rt::URLRequest withVariables("https://store.example/reviews");
  auto vars = std::make_shared<rt::URLVariables>();
  // The space, semicolon and slashes must come out as %20, %3B and %2F, so the value stays one
  // query parameter.
  vars->set("q", "a b; rm -rf /");
  withVariables.data = rt::Value(vars);
  rt::navigateToURL(withVariables);
  EXPECT_EQ(rt::navigatedURLs(),
            (std::vector<std::string>{"itms-apps://store.example/app?id=1",
                                      "https://store.example/reviews?q=a%20b%3B%20rm%20-rf%20%2F"}));
  EXPECT_EQ(rt::URLLoader::activeTransfers(), 0u);
}

TEST_F(ManualLoopTest, NavigateToURLKeepsTheLatestSixtyFourAddresses) {
  // Addresses 1 to 70 are opened and 64 are kept, so 1 to 6 fall out and 7 becomes the oldest.
  for (int i = 1; i <= 70; ++i) rt::navigateToURL(rt::URLRequest("itms-apps://store.example/app?id=" + std::to_string(i)));
  ASSERT_EQ(rt::navigatedURLs().size(), 64u);
  EXPECT_EQ(rt::navigatedURLs().front(), "itms-apps://store.example/app?id=7");
  EXPECT_EQ(rt::navigatedURLs().back(), "itms-apps://store.example/app?id=70");
}

TEST_F(ManualLoopTest, NavigateToURLOpensOnlyWebAddressesWithTheSystemOpener) {
  // A stand-in opener on the PATH writes each argument vector it gets as one line.
  auto dir = std::filesystem::temp_directory_path() / ("kestrove_opener_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto out = dir / "opened.txt";
  {
    std::ofstream script(dir / "xdg-open");
    // The script logs the number of arguments and the first of them. A line beginning "1|"
    // therefore shows that the address arrived as a single argument, with its space, ";" and
    // "$(id)" intact, which a shell would have split or expanded.
    script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << out.string() << "'\n";
  }
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  // The old value is copied into a string because the pointer from getenv may become invalid once
  // setenv changes the variable.
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
  rt::Settings::o().set("url.open", "system");
  // The three addresses that must not be opened come before the one that must, so they have
  // already been handled when the opener's line shows up.
  for (const char* url : {"file:///etc/passwd", "itms-apps://store.example/app", "javascript:alert(1)",
                          "https://a.example/p?q=x;y $(id)"})
    rt::navigateToURL(rt::URLRequest(url));
  std::string lines;
  // The opener runs as a process of its own, so its line appears some time after navigateToURL has
  // returned, and the file is polled until it has text or the time is up.
  for (const auto end = std::chrono::steady_clock::now() + scaledLimit(5000);
       lines.empty() && std::chrono::steady_clock::now() < end;) {
    std::ifstream in(out);
    // With '\0' as the delimiter getline takes the whole file, newlines included, so a second
    // logged line would spoil the comparison below.
    std::getline(in, lines, '\0');
    if (lines.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::setenv("PATH", oldPath.c_str(), 1);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(lines, "1|https://a.example/p?q=x;y $(id)\n");
  // All four addresses are recorded, although just one was opened.
  EXPECT_EQ(rt::navigatedURLs().size(), 4u);
}

TEST_F(ManualLoopTest, AMissingSystemOpenerIsAWarning) {
  // A PATH without any opener.
  auto dir = std::filesystem::temp_directory_path() / ("kestrove_no_opener_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::string> traces;
  // The sink refers to the local vector, so it is taken away again before the test ends.
  rt::setTraceSink([&](const std::string& level, const std::string& text) { traces.push_back(level + " " + text); });
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", dir.string().c_str(), 1);
  rt::Settings::o().set("url.open", "system");
  // No loop turn runs after this call, so the warning has to be traced before navigateToURL
  // returns.
  rt::navigateToURL(rt::URLRequest("https://maker.example/about"));
  ::setenv("PATH", oldPath.c_str(), 1);
  rt::setTraceSink(nullptr);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(traces.size(), 1u);
  // rfind with position 0 can match at the very start only, which makes this a test for a prefix.
  EXPECT_EQ(traces[0].rfind("WARN navigateToURL: xdg-open cannot be started", 0), 0u) << traces[0];
  EXPECT_NE(traces[0].find("https://maker.example/about is not opened"), std::string::npos) << traces[0];
}

TEST(Md5Test, DigestsBytesAsLowerCaseHex) {
  EXPECT_EQ(rt::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(rt::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // The digest is taken over the UTF-8 bytes of the text, not over its characters.
  EXPECT_EQ(rt::md5Hex("中文错误 at Main()"), "09c2935960a8ca30632249da5c9dbcf7");
  // The explicit length keeps the zero byte and the "b" behind it in the string. Just the form is
  // checked here: 16 bytes of digest written as 32 hexadecimal digits.
  EXPECT_EQ(rt::md5Hex(std::string("a\0b", 3)).size(), 32u);
}

// ---- against the local test server ---------------------------------------------------------------------

class URLLoaderTest : public RealLoopTest {};

TEST_F(URLLoaderTest, SendsGetAndPostAsTheServerReceivesThem) {
  for (const char* method : {"GET", "POST"}) {
    // Clears what the server recorded in the previous round, so the count of one below belongs to
    // this method alone.
    server.reset();
    Outcome out;
    auto loader = watch(out);
    loader->load(request(server.url("/echo"), method, {{"uid", "42"}, {"name", "小明 & co"}}));
    ASSERT_TRUE(wait([&] { return out.ended(); })) << method;
    auto got = server.received("/echo");
    ASSERT_EQ(got.size(), 1u) << method;
    auto r = got[0];
    EXPECT_EQ(r["method"].toString(), method);
    // The server lists query variables under "args" and body variables under "form", so looking in
    // the right one also shows where they travelled.
    rt::Value vars = std::string(method) == "GET" ? r["args"] : r["form"];
    EXPECT_EQ(vars["uid"].toString(), "42");
    EXPECT_EQ(vars["name"].toString(), "小明 & co");
    if (std::string(method) == "GET") {
      // The raw query is compared as well as the decoded value: the "&" inside the name must
      // travel as %26, or the server would split the value there.
      EXPECT_EQ(r["query"].toString(), "uid=42&name=%E5%B0%8F%E6%98%8E%20%26%20co");
      EXPECT_EQ(r["body"].toString(), "");
    } else {
      EXPECT_EQ(r["query"].toString(), "");
      EXPECT_EQ(r["headers"]["content-type"].toString(), "application/x-www-form-urlencoded");
    }
  }
}

TEST_F(URLLoaderTest, CompletesWithTheBodyWhateverTheStatus) {
  server.script(rt::Value::array({
      rt::Value::object({{"path", "/fail"}, {"status", 500}, {"json", rt::Value::object({{"errcode", 5}})}}),
      rt::Value::object({{"path", "/text"}, {"body", "plain words"}}),
  }));
  // A status such as 500 or 404 is still a response, so the loader completes and leaves it to the
  // caller to look at status(). ioError is kept for transfers that bring no usable reply.
  struct Case {
    std::string path;
    int status;
    std::string body;
  } cases[] = {{"/fail", 500, "{\"errcode\": 5}"}, {"/text", 200, "plain words"}, {"/nothing-here", 404, ""}};
  for (const auto& c : cases) {
    Outcome out;
    auto loader = watch(out);
    loader->load(rt::URLRequest(server.url(c.path)));
    ASSERT_TRUE(wait([&] { return out.ended(); })) << c.path;
    EXPECT_EQ(out.events, std::vector<std::string>{"complete"}) << c.path;
    EXPECT_EQ(loader->status(), c.status);
    // An empty body in the table means "not compared", as the text of the server's own 404 page
    // does not matter here.
    if (!c.body.empty()) {
      EXPECT_EQ(loader->data(), c.body);
    }
  }
}

TEST_F(URLLoaderTest, AnnouncesIoErrorWhenNoResponseComes) {
  server.script(rt::Value::object({{"path", "/drop"}, {"drop", true}}));
  // The four addresses fail at different stages: the connection is refused, the server hangs up
  // without a reply, the scheme is not supported, and the text is no URL at all. A caller sees the
  // same event for each.
  std::string cases[] = {
      "http://127.0.0.1:" + std::to_string(closedPort()) + "/refused",
      server.url("/drop"),
      "ftp://127.0.0.1/file",
      "not a url",
  };
  for (const auto& url : cases) {
    Outcome out;
    auto loader = watch(out);
    loader->load(rt::URLRequest(url));
    EXPECT_FALSE(out.ended()) << "never announced from inside load: " << url;
    ASSERT_TRUE(wait([&] { return out.ended(); })) << url;
    EXPECT_EQ(out.events, std::vector<std::string>{"ioError"}) << url;
    EXPECT_NE(out.ioText.find("Error #2032"), std::string::npos);
  }
  // A failed transfer must also leave the set of active ones, or the count would grow with each
  // error.
  EXPECT_EQ(rt::URLLoader::activeTransfers(), 0u);
}

TEST_F(URLLoaderTest, CloseAbortsWithoutAnEvent) {
  // The delay of 3000 ms keeps the reply outstanding while the loader is closed.
  server.script(rt::Value::object({{"path", "/slow"}, {"delay", 3000}, {"body", "late"}}));
  Outcome out;
  auto loader = watch(out);
  loader->load(rt::URLRequest(server.url("/slow")));
  // Waiting until the server has the request makes sure that close() cuts off a transfer under way
  // and not one that has yet to start.
  ASSERT_TRUE(wait([&] { return server.received("/slow").size() == 1; }));
  loader->close();
  EXPECT_FALSE(loader->loading());
  EXPECT_EQ(rt::URLLoader::activeTransfers(), 0u);
  // A second loader still completes; the closed one never speaks.
  Outcome other;
  auto next = watch(other);
  next->load(rt::URLRequest(server.url("/clientError")));
  ASSERT_TRUE(wait([&] { return other.ended(); }));
  EXPECT_TRUE(out.events.empty());
}

TEST_F(URLLoaderTest, ALoaderNobodyHoldsStillCompletes) {
  // The only shared pointer dies at the end of the block, before the loop has run, so the transfer
  // itself has to keep the loader and its listener alive until the event. The flag lives outside
  // the block because the listener writes to it later.
  bool completed = false;
  {
    auto loader = std::make_shared<rt::URLLoader>();
    loader->addEventListener(rt::Event::COMPLETE, [&](rt::Event&) { completed = true; });
    loader->load(rt::URLRequest(server.url("/clientError")));
  }
  EXPECT_TRUE(wait([&] { return completed; }));
}

TEST_F(URLLoaderTest, LoadsHttpsWithTheTrustedCertificateOnly) {
  Outcome untrusted;
  auto a = watch(untrusted);
  // The server's certificate is not yet trusted, as http.caFile is set only after this transfer
  // has failed.
  a->load(rt::URLRequest(server.httpsUrl("/clientError")));
  ASSERT_TRUE(wait([&] { return untrusted.ended(); }));
  EXPECT_EQ(untrusted.events, std::vector<std::string>{"ioError"});

  rt::Settings::o().set("http.caFile", TestServer::caFile());
  Outcome trusted;
  auto b = watch(trusted);
  b->load(request(server.httpsUrl("/clientError"), "POST", {{"k", "v"}}));
  ASSERT_TRUE(wait([&] { return trusted.ended(); }));
  EXPECT_EQ(trusted.events, std::vector<std::string>{"complete"});
  EXPECT_EQ(b->data(), "{\"errcode\": 0}");
  // Index 0 is the POST: the refused handshake before it never became a request. Had the first
  // load got through, its GET would stand here, without a form field k.
  EXPECT_EQ(server.received("/clientError")[0]["form"]["k"].toString(), "v");
}

TEST_F(URLLoaderTest, AReplyLargerThanTheLimitFailsAsAnyFailedTransfer) {
  // The limit is 1048576 bytes, or 1 MiB. The scripted reply is twice that size. The streamed one
  // gives no length in its headers, so the limit has to be applied to the bytes as they arrive.
  rt::Settings::o().set("http.maxReplyBytes", "1048576");
  server.script(rt::Value::object({{"path", "/big"}, {"body", std::string(2 * 1048576, 'y')}}));
  StreamingServer streaming(16 * 1048576);  // far more than the limit, with no length announced
  for (const auto& url : {server.url("/big"), streaming.url()}) {
    Outcome out;
    auto loader = watch(out);
    loader->load(rt::URLRequest(url));
    ASSERT_TRUE(wait([&] { return out.ended(); })) << url;
    EXPECT_EQ(out.events, std::vector<std::string>{"ioError"}) << url;
    EXPECT_NE(out.ioText.find("Error #2032"), std::string::npos);
    EXPECT_NE(out.ioData.find("http.maxReplyBytes (1048576 bytes)"), std::string::npos) << out.ioData;
    // What had arrived before the limit was hit is not handed out, so a caller cannot mistake part
    // of a body for the whole.
    EXPECT_TRUE(loader->data().empty());
  }
  // A reply within the limit still completes.
  server.script(rt::Value::object({{"path", "/fits"}, {"body", std::string(1048576, 'z')}}));
  // This body is exactly as long as the limit, which shows that the limit is inclusive.
  Outcome fits;
  auto loader = watch(fits);
  loader->load(rt::URLRequest(server.url("/fits")));
  ASSERT_TRUE(wait([&] { return fits.ended(); }));
  EXPECT_EQ(fits.events, std::vector<std::string>{"complete"});
  EXPECT_EQ(loader->data().size(), 1048576u);
}

TEST_F(URLLoaderTest, ALoadersOwnLimitClosesALargerBodyAndNeverRaisesTheRuntimes) {
  // The smaller of the two limits decides, and the error names that one. With 4000 for the
  // runtime, a loader's 1000 stops the body at 1000, while a loader's 1073741824 still leaves it
  // at 4000. The scripted body of 2000 bytes just fits a loader limit of 2000.
  rt::Settings::o().set("http.maxReplyBytes", "4000");
  server.script(rt::Value::object({{"path", "/body"}, {"body", std::string(2000, 'b')}}));
  struct Case {
    bool streamed;  // a body with no length announced, far larger than any limit here
    size_t maxBytes;
    std::string outcome;
    std::string named;
  } cases[] = {
      {false, 1000, "ioError", "the loader's limit (1000 bytes)"},
      {true, 1000, "ioError", "the loader's limit (1000 bytes)"},
      {false, 2000, "complete", ""},
      {true, size_t{1} << 30, "ioError", "http.maxReplyBytes (4000 bytes)"},
  };
  for (const auto& c : cases) {
    // The streaming server answers a single request, so each streamed case gets its own. Declared
    // ahead of the loader, it is also destroyed after it.
    std::unique_ptr<StreamingServer> streaming;
    if (c.streamed) streaming = std::make_unique<StreamingServer>(16 * 1048576);
    std::string url = c.streamed ? streaming->url() : server.url("/body");
    Outcome out;
    auto loader = watch(out);
    loader->maxBytes = c.maxBytes;
    loader->load(rt::URLRequest(url));
    ASSERT_TRUE(wait([&] { return out.ended(); })) << url;
    EXPECT_EQ(out.events, std::vector<std::string>{c.outcome}) << url << " " << c.maxBytes;
    if (!c.named.empty()) {
      EXPECT_NE(out.ioData.find(c.named), std::string::npos) << out.ioData;
    }
  }
}

// On the manual clock a transfer is still driven by the frame's poller.
class URLLoaderManualTest : public ManualLoopTest {
 protected:
  void TearDown() override {
    // A failed assertion can leave a transfer running whose listeners refer to locals of the
    // finished test. Closing all transfers first keeps a later loop turn from calling them.
    rt::URLLoader::closeAll();
    ManualLoopTest::TearDown();
  }
};

TEST_F(URLLoaderManualTest, AFailureIsAnnouncedOnALaterTurn) {
  Outcome out;
  auto loader = watch(out);
  loader->load(rt::URLRequest("gopher://127.0.0.1/"));
  // The scheme is refused without any network, yet the loader counts as loading until the event
  // has been announced, so callers see the same order as with a real transfer.
  EXPECT_TRUE(loader->loading());
  EXPECT_FALSE(out.ended());
  advance(100);
  EXPECT_EQ(out.events, std::vector<std::string>{"ioError"});
  EXPECT_FALSE(loader->loading());
}

TEST_F(URLLoaderManualTest, LocalFilesAnswerOnALaterTurn) {
  auto dir = std::filesystem::temp_directory_path() / ("kestrove_local_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "bundle" / "asset");
  { std::FILE* f = std::fopen((dir / "bundle" / "asset" / "a.bin").c_str(), "wb"); std::fputs("abc", f); std::fclose(f); }
  rt::Settings::o().set("bundle", (dir / "bundle").string());
  rt::Settings::o().set("storage", (dir / "storage").string());
  struct Case {
    const char* url;
    const char* event;
    const char* data;
  } cases[] = {{"app:/asset/a.bin", "complete", "abc"},
               {"app:/asset/missing.bin", "ioError", ""},
               {"app-storage:/nothing", "ioError", ""},
               {"app:/../escape", "ioError", ""}};
  // Local files keep the contract of network loads: the answer waits for a later turn even though
  // the file could be read at once. One millisecond of loop time is enough to bring it. A missing
  // file and a URL that leaves its root end in the same event, with empty data.
  for (const auto& c : cases) {
    Outcome out;
    auto loader = watch(out);
    loader->load(rt::URLRequest(c.url));
    EXPECT_TRUE(loader->loading()) << c.url;
    EXPECT_FALSE(out.ended()) << c.url;
    advance(1);
    EXPECT_EQ(out.events, std::vector<std::string>{c.event}) << c.url;
    EXPECT_EQ(loader->data(), c.data) << c.url;
    EXPECT_FALSE(loader->loading());
  }
  Outcome closed;
  auto loader = watch(closed);
  loader->load(rt::URLRequest("app:/asset/a.bin"));
  // The answer is already due on the next turn, so close() has to withdraw it. The 10 ms that
  // follow would otherwise deliver it.
  loader->close();
  advance(10);
  EXPECT_FALSE(closed.ended());
  std::filesystem::remove_all(dir);
}

// Runs the loop's pollers, without moving its time, until done() holds (within a generous limit of real
// time: a transfer over the network needs some).
bool pumpUntil(const std::function<bool()>& done) {
  // The deadline is taken from the real clock because the loop's own time stands still here and
  // could never reach it.
  const auto end = std::chrono::steady_clock::now() + scaledLimit(10000);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    rt::Loop::main().pump();
  }
  return true;
}

// The answering side of a stand-in network: a listener under a name of the test's own, each connection
// it takes kept here to read the request from and write the reply to.
class StandInPeers {
 public:
  // The address lies in Linux's abstract namespace: the first byte of sun_path stays zero, the
  // name starts at the second, and no file has to be removed afterwards. The length must be exact,
  // since further zero bytes would count as part of the name. For a process id of 123 the name has
  // 22 characters and the length is 2 + 1 + 22 = 25. The process id keeps parallel test runs
  // apart.
  StandInPeers() : name("kestrove-http-test-" + std::to_string(::getpid())) {
    // The test plays both ends on one thread, so the listener must not block: accept4 has to fail
    // when nobody is waiting, so that the loop's pollers get their turn.
    listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path + 1, name.data(), name.size());
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), length), 0);
    EXPECT_EQ(::listen(listener, 8), 0);
  }
  ~StandInPeers() {
    for (int end : ends) ::close(end);
    ::close(listener);
  }
  // Runs the loop's pollers (the loop's time standing) until the k-th connection has brought a request
  // that holds `until`; answers what it brought.
  std::string request(size_t k, const std::string& until) {
    // Each pass first takes all waiting connections and then drains the k-th one. ends and in grow
    // together, so the same index names a connection and the text it brought.
    pumpUntil([&] {
      for (int fd; (fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
        ends.push_back(fd);
        in.emplace_back();
      }
      // The k-th connection has not come yet, so the pumping goes on.
      if (k >= ends.size()) return false;
      char buf[4096];
      ssize_t got;
      while ((got = ::recv(ends[k], buf, sizeof buf, 0)) > 0) in[k].append(buf, size_t(got));
      return in[k].find(until) != std::string::npos;
    });
    // After a time-out this hands back whatever did arrive, possibly nothing, and the caller's own
    // expectation then reports it.
    return k < in.size() ? in[k] : "";
  }
  // The reply goes out in one send on a non-blocking socket, so it has to fit the socket's buffer.
  // Shutting down the sending side afterwards lets the client see the end of the stream, so a
  // reply shorter than announced fails at once instead of waiting for more. A failed ASSERT here
  // leaves this method but not the calling test.
  void answer(size_t k, const std::string& reply) {
    ASSERT_LT(k, ends.size());
    ASSERT_EQ(::send(ends[k], reply.data(), reply.size(), MSG_NOSIGNAL), ssize_t(reply.size()));
    ::shutdown(ends[k], SHUT_WR);
  }

  std::string name;
  int listener = -1;
  std::vector<int> ends;
  std::vector<std::string> in;
};

// A stand-in network's replies are read as any network reply: status line, headers, a chunked body,
// a cut-short or malformed reply; the request reaches it as it would reach the host.
TEST_F(URLLoaderManualTest, AStandInNetworkAnswersThroughTheReplyReader) {
  // In the first row the chunks "hello" and " world" are joined into one body. In the third, 10
  // bytes are announced and 5 come: the status 200 has been read, but the load fails and gives no
  // data. In the last no status line can be read, so the status stays 0.
  struct Case {
    const char* method;
    const char* reply;
    const char* event;
    int status;
    const char* data;
    const char* requestStart;
    // Also serves as the mark to wait for. For the POST it includes the body "k=v", because
    // waiting for the blank line alone could return before the body has come.
    const char* requestEnd;
  } cases[] = {
      {"GET", "HTTP/1.1 201 Created\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
       "complete", 201, "hello world", "GET /a?k=v HTTP/1.1\r\nHost: kestrove.example:8080\r\n", "\r\n\r\n"},
      {"POST", "HTTP/1.1 503 Down\r\nContent-Length: 4\r\nConnection: close\r\n\r\ndown", "complete", 503, "down",
       "POST /a HTTP/1.1\r\nHost: kestrove.example:8080\r\n", "\r\n\r\nk=v"},
      {"GET", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", "ioError", 200, "", "GET /a?k=v ", "\r\n\r\n"},
      {"GET", "no status line here\r\n\r\n", "ioError", 0, "", "GET /a?k=v ", "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    // A new listener is bound under the same name in each round, which works because the previous
    // one was closed when its round ended.
    StandInPeers peers;
    rt::setHttpStandIn(peers.name);
    Outcome out;
    auto loader = watch(out);
    loader->load(request("http://kestrove.example:8080/a", c.method, {{"k", "v"}}));
    std::string sent = peers.request(0, c.requestEnd);
    EXPECT_EQ(sent.substr(0, std::string(c.requestStart).size()), c.requestStart) << c.reply;
    EXPECT_TRUE(sent.ends_with(c.requestEnd)) << sent;
    peers.answer(0, c.reply);
    ASSERT_TRUE(pumpUntil([&] { return out.ended(); })) << c.reply;
    EXPECT_EQ(out.events, std::vector<std::string>{c.event}) << c.reply;
    EXPECT_EQ(loader->status(), c.status) << c.reply;
    EXPECT_EQ(loader->data(), c.data) << c.reply;
    EXPECT_EQ(peers.ends.size(), 1u) << c.reply;
  }
}

// A redirect to another host comes to the stand-in too; no listener under the name is a refused
// connection; with the stand-in taken away, transfers go to the network again.
TEST_F(URLLoaderManualTest, AStandInNetworkTakesEveryConnection) {
  StandInPeers peers;
  rt::setHttpStandIn(peers.name);
  Outcome moved;
  auto loader = watch(moved);
  loader->load(rt::URLRequest("http://kestrove.example/old"));
  // The Host header carries no port here, as 80 is the default for http. The redirect target below
  // uses port 81, so its header has to name it.
  EXPECT_NE(peers.request(0, "\r\n\r\n").find("GET /old HTTP/1.1\r\nHost: kestrove.example\r\n"), std::string::npos);
  peers.answer(0, "HTTP/1.1 302 Found\r\nLocation: http://elsewhere.example:81/new\r\nContent-Length: 0\r\n\r\n");
  // Following the redirect opens a second connection, hence index 1, although the host is a
  // different one.
  EXPECT_NE(peers.request(1, "\r\n\r\n").find("GET /new HTTP/1.1\r\nHost: elsewhere.example:81\r\n"),
            std::string::npos);
  peers.answer(1, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nmoved");
  ASSERT_TRUE(pumpUntil([&] { return moved.ended(); }));
  EXPECT_EQ(moved.events, std::vector<std::string>{"complete"});
  EXPECT_EQ(loader->data(), "moved");

  // Nobody listens under this name, so connecting to it fails just as a refused connection would.
  rt::setHttpStandIn(peers.name + "-none");
  Outcome refused;
  auto second = watch(refused);
  second->load(rt::URLRequest("http://kestrove.example/refused"));
  ASSERT_TRUE(pumpUntil([&] { return refused.ended(); }));
  EXPECT_EQ(refused.events, std::vector<std::string>{"ioError"});

  rt::setHttpStandIn("");
  Outcome network;
  auto third = watch(network);
  third->load(rt::URLRequest("http://127.0.0.1:" + std::to_string(closedPort()) + "/off"));
  ASSERT_TRUE(pumpUntil([&] { return network.ended(); }));
  EXPECT_EQ(network.events, std::vector<std::string>{"ioError"});
  EXPECT_EQ(peers.ends.size(), 2u);
}

TEST_F(URLLoaderTest, AStalledTransferFailsAfterItsStallTimeOut) {
  server.script(rt::Value::array({rt::Value::object({{"path", "/stall"}, {"delay", 5000}, {"body", "late"}}),
                                  rt::Value::object({{"path", "/quick"}, {"delay", 50}, {"body", "ok"}})}));
  Outcome out;
  auto loader = watch(out);
  // The reply is held back for 5000 ms and the test waits at most 4000, so an event within that
  // time comes from the 300 ms stall limit and not from the reply.
  loader->stallTimeoutMs = 300;
  loader->load(rt::URLRequest(server.url("/stall")));
  ASSERT_TRUE(wait([&] { return out.ended(); }, 4000));
  EXPECT_EQ(out.events, std::vector<std::string>{"ioError"});
  EXPECT_NE(out.ioData.find("no byte received for 300 ms"), std::string::npos) << out.ioData;

  Outcome quick;
  auto second = watch(quick);
  // A pause of 50 ms is well within 2000 ms, so a slow but living transfer is left alone.
  second->stallTimeoutMs = 2000;
  second->load(rt::URLRequest(server.url("/quick")));
  ASSERT_TRUE(wait([&] { return quick.ended(); }));
  EXPECT_EQ(quick.events, std::vector<std::string>{"complete"});
  EXPECT_EQ(second->data(), "ok");
}

// A POST whose kept-alive connection the server drops unanswered is not sent again by the transfer
// itself: the caller sees the failure and decides (a receipt posted twice could be credited twice).
TEST_F(URLLoaderTest, APostOnADroppedConnectionIsSentOnce) {
  // The script drops POSTs to this path without an answer, after the server has recorded them, so
  // received() counts each attempt.
  server.script(rt::Value::object({{"path", "/drop"}, {"method", "POST"}, {"drop", true}}));
  for (int round = 0; round < 2; ++round) {
    Outcome first;
    auto warm = watch(first);
    warm->load(rt::URLRequest(server.url("/clientError")));  // leaves a connection open for reuse
    ASSERT_TRUE(wait([&] { return first.ended(); }));
    Outcome out;
    auto loader = watch(out);
    loader->load(request(server.url("/drop"), "POST", {{"receipt", "r" + std::to_string(round)}}));
    ASSERT_TRUE(wait([&] { return out.ended(); }));
    EXPECT_EQ(out.events, std::vector<std::string>{"ioError"});
  }
  // One request for each of the two rounds. A resend by the transfer itself would raise the count
  // to 3 or 4.
  EXPECT_EQ(server.received("/drop").size(), 2u);
}

// The test server's scripted replies, as later tests rely on them.
class TestServerScriptTest : public RealLoopTest {
 protected:
  // Gives the status and body as one string, such as "200 first". It uses EXPECT because ASSERT
  // cannot be used in a function that returns a value, so after a time-out it still returns what
  // the loader holds.
  std::string get(const std::string& path, const char* method = "GET") {
    Outcome out;
    auto loader = watch(out);
    loader->load(request(server.url(path), method, {}));
    EXPECT_TRUE(wait([&] { return out.ended(); })) << path;
    return std::to_string(loader->status()) + " " + loader->data();
  }
};

TEST_F(TestServerScriptTest, RepliesTakeTurnsByCountAndMethod) {
  // The server takes the first scripted reply that matches and is not used up. "first" is good for
  // one request, the POST entry is passed over for a GET, and "rest" has no count, so it goes on
  // answering.
  server.script(rt::Value::array({
      rt::Value::object({{"path", "/seq"}, {"times", 1}, {"body", "first"}}),
      rt::Value::object({{"path", "/seq"}, {"method", "POST"}, {"status", 201}, {"body", "posted"}}),
      rt::Value::object({{"path", "/seq"}, {"body", "rest"}}),
  }));
  EXPECT_EQ(get("/seq"), "200 first");
  EXPECT_EQ(get("/seq"), "200 rest");
  EXPECT_EQ(get("/seq", "POST"), "201 posted");
  EXPECT_EQ(get("/seq"), "200 rest");
  // Three GETs and one POST were made to the path, and all of them are recorded whichever reply
  // they got.
  EXPECT_EQ(server.received("/seq").size(), 4u);
  server.reset();
  // Once reset, the script is gone and the path is unknown to the server. Only the status is
  // compared, as the text of the 404 page does not matter.
  EXPECT_EQ(get("/seq").substr(0, 3), "404");
}

TEST(TestServerScenarioTest, LoadsRepliesFromAScenarioFile) {
  std::string file = ::testing::TempDir() + "kestrove_scenario.json";
  {
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "{\"replies\": [{\"path\": \"/mobile/version/check\", \"json\": {\"errcode\": 0, \"v\": \"9\"}}]}",
        f);
    // The file must be closed, and so flushed, before the server is started with it.
    std::fclose(f);
  }
  TestServer server({"--scenario", file});
  ASSERT_TRUE(server.running());
  // This test has no loop fixture, so it puts the main loop on a real clock itself. That has to
  // happen before the load, which is then driven by that loop.
  rt::Loop::main().reset(std::make_shared<rt::SteadyClock>());
  Outcome out;
  auto loader = watch(out);
  loader->load(rt::URLRequest(server.url("/mobile/version/check")));
  ASSERT_TRUE(rt::Loop::main().runUntil([&] { return out.ended(); }, 10000));
  EXPECT_EQ(loader->data(), "{\"errcode\": 0, \"v\": \"9\"}");
  // Leaves the shared main loop on a manual clock again, so that later tests in the process do not
  // run on real time.
  rt::Loop::main().reset(std::make_shared<rt::ManualClock>());
  std::remove(file.c_str());
}
