// Test helper: runs the local test server (testserver/kestrove_server.py) for the life of this object.
//
// The server listens on loopback on ports it picks itself and stops when this object goes (its standard
// input closes; it also stops if this process dies). The control calls (script, received, reset) are
// blocking HTTP calls made from the test thread, outside the runtime's loop, over one kept-alive
// connection: a lockstep run makes one a loop item (the server's clock), and a new connection each
// time cost the server a thread and both sides a third of the run's CPU time.
#pragma once

#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "rt/Json.h"
#include "rt/Value.h"
#include "support/WaitScale.h"

class TestServer {
 public:
  explicit TestServer(std::vector<std::string> extraArgs = {}) { start(std::move(extraArgs)); }
  ~TestServer() { stop(); }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  bool running() const { return pid_ > 0 && httpPort_ > 0; }
  int httpPort() const { return httpPort_; }
  int httpsPort() const { return httpsPort_; }
  // The session protocol's port (testserver/session_service.py).
  int sessionPort() const { return sessionPort_; }
  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(httpPort_) + std::string(path);
  }
  std::string httpsUrl(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(httpsPort_) + std::string(path);
  }
  // The certificate the HTTPS side presents (for the setting "http.caFile").
  static std::string caFile() { return sourceDir() + "/testserver/certs/cert.pem"; }

  // Sets a scripted reply (or a list of them); see testserver/http_service.py for the keys.
  void script(const rt::Value& replies) {
    std::string out;
    long status = call("POST", "/__script", rt::JSON::stringify(replies), out);
    EXPECT_EQ(status, 200) << out;
  }
  // The requests the server received, oldest first (only those of one path when given).
  rt::Value received(std::string_view path = "") {
    std::string out;
    std::string q = path.empty() ? "" : "?path=" + std::string(path);
    call("GET", "/__received" + q, "", out);
    rt::Value v;
    if (!rt::JSON::tryParse(out, v)) ADD_FAILURE() << "bad /__received reply: " << out;
    return v;
  }
  void reset() {
    std::string out;
    call("POST", "/__reset", "", out);
  }
  // Publishes a folder on the resource server: {"folder", "flags", "version", "scenario"} (see
  // testserver/resource_service.py).
  void resources(const rt::Value& body) {
    std::string out;
    long status = call("POST", "/__resources", rt::JSON::stringify(body), out);
    EXPECT_EQ(status, 200) << out;
  }

  // The session side's control routes ("handshake", "script", "push", "kick", "close", "raw", "reset");
  // see testserver/session_service.py.
  void session(const std::string& route, const rt::Value& body = rt::Value::object()) {
    std::string out;
    long status = call("POST", "/__session/" + route, rt::JSON::stringify(body), out);
    EXPECT_EQ(status, 200) << route << ": " << out;
  }
  // Another service's control route (POST, JSON body), e.g. "/__guides".
  void control(const std::string& path, const rt::Value& body) {
    std::string out;
    long status = call("POST", path, rt::JSON::stringify(body), out);
    EXPECT_EQ(status, 200) << path << ": " << out;
  }
  // A session control route (POST) and its JSON answer, e.g. "clock" with {"now": ms} (--lockstep).
  rt::Value sessionControl(const std::string& route, const rt::Value& body) {
    std::string out;
    long status = call("POST", "/__session/" + route, rt::JSON::stringify(body), out);
    EXPECT_EQ(status, 200) << route << ": " << out;
    rt::Value v;
    if (!rt::JSON::tryParse(out, v)) ADD_FAILURE() << "bad /__session/" << route << " reply: " << out;
    return v;
  }
  // The session side's package counts: {"received", "sent", "connections": [{"conn", "port", "open",
  // "received", "sent"}], "now", "nextDue" (lockstep, when a timer waits)}.
  rt::Value sessionCounts() {
    std::string out;
    call("GET", "/__session/received?counts", "", out);
    rt::Value v;
    if (!rt::JSON::tryParse(out, v)) ADD_FAILURE() << "bad /__session/received?counts reply: " << out;
    return v;
  }
  // The packages the session side received, oldest first.
  rt::Value sessionReceived() {
    std::string out;
    call("GET", "/__session/received", "", out);
    rt::Value v;
    if (!rt::JSON::tryParse(out, v)) ADD_FAILURE() << "bad /__session/received reply: " << out;
    return v;
  }
  // A control route's JSON answer to a GET, e.g. "/__iap".
  rt::Value getJson(const std::string& path) {
    std::string out;
    call("GET", path, "", out);
    rt::Value v;
    if (!rt::JSON::tryParse(out, v)) ADD_FAILURE() << "bad " << path << " reply: " << out;
    return v;
  }

  // KESTROVE_SOURCE_DIR (set for every ctest test), else the tree this header lies in.
  static std::string sourceDir() {
    if (const char* dir = std::getenv("KESTROVE_SOURCE_DIR")) return dir;
    std::string here = __FILE__;  // <source>/tests/support/TestServer.h
    for (int i = 0; i < 3; ++i)
      here = here.substr(0, here.find_last_of('/') == std::string::npos ? 0 : here.find_last_of('/'));
    return here.empty() ? "." : here;
  }

 private:
  void start(std::vector<std::string> extraArgs) {
    std::string script = sourceDir() + "/testserver/kestrove_server.py";
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    // -S: the server uses the standard library alone, and the site set-up (site-packages and their
    // .pth files) was more than half of the interpreter's start.
    std::vector<std::string> args = {"python3", "-S", script};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(1);
      dup2(in[0], 0);
      dup2(out[1], 1);
      execvp("python3", argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    if (pid_ < 0) {
      close(out[0]);
      ADD_FAILURE() << "fork failed";
      return;
    }
    // The server's first line: {"http": port, "https": port}.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + scaledLimit(20000);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char buf[256];
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    rt::Value ports;
    if (!rt::JSON::tryParse(line.substr(0, line.find('\n')), ports)) {
      ADD_FAILURE() << "the test server did not start (" << script << "): " << line;
      return;
    }
    httpPort_ = ports["http"].toInt();
    httpsPort_ = ports["https"].toInt();
    sessionPort_ = ports["session"].toInt();
  }

  void stop() {
    {
      std::lock_guard<std::mutex> kept(handleLock_);
      if (handle_) curl_easy_cleanup(handle_);
      handle_ = nullptr;
    }
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
    if (pid_ <= 0) return;
    // Closing its input ends the server; wait for it, and end it by its id if it does not go.
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  static size_t collect(char* p, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(p, size * n);
    return size * n;
  }

  long call(const char* method, const std::string& path, const std::string& body, std::string& out) {
    // One handle kept for the calls of one thread at a time, so that they go over one kept-alive
    // connection; a call made while another thread's is under way takes a handle of its own.
    std::unique_lock<std::mutex> kept(handleLock_, std::try_to_lock);
    CURL* c = nullptr;
    if (kept.owns_lock()) {
      if (!handle_) handle_ = curl_easy_init();
      else curl_easy_reset(handle_);
      c = handle_;
    } else {
      c = curl_easy_init();
    }
    if (!c) return 0;
    std::string u = url(path);
    curl_easy_setopt(c, CURLOPT_URL, u.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TestServer::collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
    if (std::string_view(method) == "POST") {
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
      curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
    long status = 0;
    CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (c != handle_) curl_easy_cleanup(c);
    EXPECT_EQ(rc, CURLE_OK) << "test server control call " << path << ": " << curl_easy_strerror(rc);
    return status;
  }

  CURL* handle_ = nullptr;
  std::mutex handleLock_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int httpPort_ = 0;
  int httpsPort_ = 0;
  int sessionPort_ = 0;
};
