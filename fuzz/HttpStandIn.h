// A stand-in HTTP server inside a fuzz program: the runtime's URL loading connects to its local socket (an
// abstract name of this process's own, rt/Http.h's stand-in) in place of a host, and reads its replies as
// a host's (status line, headers, body). It answers from the frame loop's poller: no thread, no real time
// in the loop. Only plain HTTP requests for kHost:kPort are answered, each with the next of the bodies it
// was given (a body that starts with three digits and a newline, "503\n...", has that status; 200
// otherwise); any other request is closed unanswered, as where nothing listens. With KESTROVE_FUZZ_ROUTES
// set, each path asked is written to that file as "http:PATH".
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "rt/Http.h"
#include "rt/Loop.h"

namespace replyfuzz {

// The host the stand-in answers for (the one the settings name in their HTTP addresses).
constexpr const char* kHost = "127.0.0.1";
constexpr const char* kPort = "8090";

// Answers each HTTP request on its own connection with the next of the input's bodies, once the
// request is in (its head, and as much body as its Content-Length says), then closes its side.
class StandInServer {
 public:
  // Listens under a name of this process's own and serves on every turn of the runtime's loop (once,
  // when the world's runtime stands: the whole run's).
  void install() {
    const std::string name = "kestrove-fuzz-http-" + std::to_string(::getpid());
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path + 1, name.data(), name.size());  // sun_path[0] == 0: the abstract namespace
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), length) != 0 || ::listen(listen_, 64) != 0) {
      std::perror("the fuzz HTTP stand-in's socket");
      std::abort();
    }
    rt::setHttpStandIn(name);
    rt::Loop::main().addPoller([this] { serve(); });
  }
  // The next request gets bodies[first] (the last one when there are fewer), the one after it the next.
  void answerWith(std::vector<std::string> bodies, size_t first) {
    bodies_ = std::move(bodies);
    next_ = first;
  }

 private:
  struct Peer {
    int fd = -1;
    std::string in;  // the request, up to kMaxRequest bytes
    std::string out;
    size_t sent = 0;
    bool answered = false;
    bool shut = false;
  };
  static constexpr size_t kMaxRequest = size_t{1} << 20;

  void serve() {
    // Connections come only from transfers: with none running and none open, there is nothing to look at.
    if (peers_.empty() && rt::URLLoader::activeTransfers() == 0) return;
    for (int fd; (fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
      peers_.push_back(Peer{.fd = fd});
    for (auto it = peers_.begin(); it != peers_.end();) {
      if (step(*it)) {
        ++it;
      } else {
        ::close(it->fd);
        it = peers_.erase(it);
      }
    }
  }
  // Reads what the client sent, answers a request that is in, writes what the socket takes; false
  // once the client has closed its end, or when the request is not one to answer.
  bool step(Peer& p) {
    char buf[4096];
    ssize_t got;
    while ((got = ::recv(p.fd, buf, sizeof buf, 0)) > 0)
      if (p.in.size() < kMaxRequest) p.in.append(buf, std::min(size_t(got), kMaxRequest - p.in.size()));
    const bool closed = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    if (!p.answered && (closed || requestIn(p.in))) {
      if (!forThisHost(p.in)) return false;
      p.answered = true;
      p.out = reply(p.in);
    }
    while (p.sent < p.out.size()) {
      ssize_t n = ::send(p.fd, p.out.data() + p.sent, p.out.size() - p.sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      p.sent += size_t(n);
    }
    if (p.answered && p.sent == p.out.size() && !p.shut) {
      ::shutdown(p.fd, SHUT_WR);
      p.shut = true;
    }
    return !closed;
  }
  static std::string lowerHead(const std::string& in) {
    std::string lower;
    for (size_t i = 0; i < in.size() && i < kMaxRequest && in.compare(i, 4, "\r\n\r\n") != 0; ++i)
      lower += char(std::tolower(uint8_t(in[i])));
    return lower;
  }
  // Whether the request's head and as much body as its Content-Length says are in; bytes that do not
  // start as an HTTP request (a TLS hello) are taken as they stand.
  static bool requestIn(const std::string& in) {
    if (!in.empty() && !std::isupper(uint8_t(in[0]))) return true;
    size_t headEnd = in.find("\r\n\r\n");
    if (headEnd == std::string::npos) return in.size() >= kMaxRequest;
    std::string lower = lowerHead(in);
    auto at = lower.find("\r\ncontent-length:");
    size_t want = at == std::string::npos ? 0 : std::strtoul(lower.c_str() + at + 17, nullptr, 10);
    return in.size() >= std::min(headEnd + 4 + want, kMaxRequest);
  }
  // Whether the request is a plain HTTP one for the host the settings name.
  static bool forThisHost(const std::string& in) {
    if (in.empty() || !std::isupper(uint8_t(in[0]))) return false;
    const std::string host = std::string("\r\nhost: ") + kHost + ":" + kPort + "\r\n";
    return (lowerHead(in) + "\r\n").find(host) != std::string::npos;
  }
  std::string reply(const std::string& request) {
    std::string body;
    if (!bodies_.empty()) body = bodies_[std::min(next_, bodies_.size() - 1)];
    ++next_;
    notePath(request);
    int status = 200;
    if (body.size() >= 4 && std::isdigit(uint8_t(body[0])) && std::isdigit(uint8_t(body[1])) &&
        std::isdigit(uint8_t(body[2])) && body[3] == '\n') {
      status = std::stoi(body.substr(0, 3));
      body = body.substr(4);
    }
    return "HTTP/1.1 " + std::to_string(status) + " Fuzz\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }
  void notePath(const std::string& request) {
    static const char* file = std::getenv("KESTROVE_FUZZ_ROUTES");
    if (!file || !*file) return;
    auto start = request.find(' ');
    auto end = start == std::string::npos ? start : request.find_first_of(" ?", start + 1);
    if (end == std::string::npos) return;
    std::string path = request.substr(start + 1, end - start - 1);
    if (noted_.insert(path).second) std::ofstream(file, std::ios::app) << "http:" << path << "\n";
  }

  int listen_ = -1;
  std::list<Peer> peers_;
  std::vector<std::string> bodies_;
  size_t next_ = 0;
  std::set<std::string> noted_;
};

// The program's one stand-in (never destroyed: the loop polls it for the whole run).
inline StandInServer& httpStandIn() {
  static StandInServer* s = new StandInServer();
  return *s;
}

}  // namespace replyfuzz
