/*
 * Runs a TCP connection from the main loop without blocking on reads or writes. connect()
 * registers a poller and a wait source; the poller calls poll(), which watches the attempt until
 * it settles and then moves data. Written bytes collect in unflushed_, flush() moves them to out_,
 * and sendPending() hands them to the kernel; received bytes gather in in_. Listeners may close or
 * reconnect the socket during an event, so generation_ changes with each shut() and is compared
 * after a dispatch before work goes on.
 */
#include "rt/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "rt/Loop.h"
#include "rt/Wait.h"

namespace rt {

namespace {
// At most this much is read in one turn, so that one busy connection cannot hold the loop.
constexpr size_t kReadPerTurn = size_t{1} << 20;
}  // namespace

const ClassInfo& Socket::cls() {
  static const ClassInfo c = ClassInfo::make<Socket>("flash.net.Socket", &EventDispatcher::cls());
  return c;
}

Socket::~Socket() {
  if (poller_) Loop::main().removePoller(poller_);
  poller_ = 0;
  if (waitSource_) removeWaitSource(waitSource_);
  waitSource_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Ends the connection and drops unsent output, but leaves in_ alone so that data received before a
// remote close can still be read. close() and fail() clear in_ themselves.
void Socket::shut() {
  ++generation_;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  state_ = State::Idle;
  unflushed_.clear();
  out_.clear();
  outSent_ = 0;
  sentSinceTurn_ = 0;
  if (poller_) Loop::main().removePoller(poller_);
  poller_ = 0;
  if (waitSource_) removeWaitSource(waitSource_);
  waitSource_ = 0;
}

void Socket::close() {
  shut();
  in_.clear();
}

// Starts from a clean state, so bytes written before this call are dropped. Bytes written while
// connecting stay in unflushed_ until a flush() after the connection opens.
void Socket::connect(const std::string& host, int port) {
  close();
  state_ = State::Connecting;
  // The time-out is wall-clock time, whatever the loop's clock rate.
  deadline_ = Loop::main().now() + Loop::main().fromWall(timeout_ > 0 ? timeout_ : 0);
  // The poller is made anew with each attempt: a loop that was reset has dropped the old one.
  poller_ = Loop::main().addPoller(Loop::Callback::guarded(weak_from_this(), [this] { poll(); }));
  // Both callbacks are guarded by a weak reference, so the loop does not keep the socket alive.
  waitSource_ = addWaitSource(
      WaitSource::guarded(weak_from_this(), [this](WaitSet& set) { waitFor(set); }));

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (port <= 0 || port > 65535 ||
      getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
    // Reported on the next turn, as every outcome of an attempt is.
    fd_ = -1;
    // With fd_ at -1 and the state still Connecting, the next pollConnecting() reports the
    // failure. Listeners added right after connect() therefore still hear it.
    deadline_ = Loop::main().now();
    return;
  }
  int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int rc = ::connect(fd, found->ai_addr, found->ai_addrlen);
    // EINPROGRESS is the normal answer of a non-blocking connect; the result is read later from
    // SO_ERROR.
    if (rc != 0 && errno != EINPROGRESS) {
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  fd_ = fd;
  if (fd_ < 0) deadline_ = Loop::main().now();
}

// The state is reset before the event goes out, so a listener can call connect() again from its
// handler.
void Socket::fail(const std::string& text) {
  shut();
  in_.clear();
  ErrorEvent e(SocketEvent::IO_ERROR, "Error #2031: Socket Error. " + text, 2031);
  dispatchEvent(e);
}

void Socket::poll() {
  auto keep = weak_from_this().lock();  // a listener may drop the last reference to this socket
  if (state_ == State::Connecting) {
    pollConnecting();
  } else if (state_ == State::Open) {
    pollOpen();
  }
}

// Tells the waiting loop what may end its sleep: the deadline or writability while connecting,
// incoming data once open.
void Socket::waitFor(WaitSet& set) const {
  if (state_ == State::Connecting) {
    // An attempt that failed at once is reported on the next turn; one in progress ends by its deadline.
    set.within(fd_ < 0 ? 0 : Loop::main().toWall(deadline_ - Loop::main().now()));
    if (fd_ >= 0) set.add(fd_, false, true);
  } else if (state_ == State::Open && fd_ >= 0) {
    // Writability is asked for only while output is left over; an idle socket is nearly always
    // writable and would wake the loop constantly.
    set.add(fd_, true, outSent_ < out_.size());
  }
}

// A connecting descriptor becomes writable when the attempt ends, well or badly, so SO_ERROR must
// be read to tell which.
void Socket::pollConnecting() {
  if (fd_ >= 0) {
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) > 0) {
      int err = 0;
      socklen_t n = sizeof err;
      if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &n) != 0) err = errno;
      if (err != 0) {
        fail(std::strerror(err));
        return;
      }
      state_ = State::Open;
      uint64_t gen = generation_;
      Event e(SocketEvent::CONNECT);
      dispatchEvent(e);
      // The listener may have closed or reconnected the socket; if not, data that has already
      // arrived is read in this same turn.
      if (gen == generation_) pollOpen();
      return;
    }
  }
  if (fd_ < 0 || Loop::main().now() >= deadline_) fail(fd_ < 0 ? "cannot connect" : "connect timed out");
}

// Drops consumed input. Copying waits until the read part exceeds both 64 KiB and half the buffer,
// so the cost stays small against what was read: at position 70000 of 100000 the last 30000 bytes
// are kept, at 70000 of 200000 nothing moves.
void Socket::compactInput() {
  if (in_.bytesAvailable() == 0) {
    in_.clear();
  } else if (in_.position() > 65536 && in_.position() > in_.length() / 2) {
    ByteArray rest(std::vector<uint8_t>(in_.data() + in_.position(), in_.data() + in_.length()));
    in_ = std::move(rest);
  }
}

// Output goes first, then input, then the end of the connection, so listeners get the last data
// before the close event.
void Socket::pollOpen() {
  uint64_t gen = generation_;
  sendPending();
  if (sentSinceTurn_ > 0) {
    ProgressEvent e(SocketEvent::OUTPUT_PROGRESS, static_cast<double>(sentSinceTurn_),
                    static_cast<double>(bytesPending()));
    // Cleared before the dispatch, so that bytes a listener flushes from its handler are counted
    // for the next progress event.
    sentSinceTurn_ = 0;
    dispatchEvent(e);
    if (gen != generation_) return;
  }
  compactInput();
  size_t got = 0;
  bool ended = false;
  std::string why;
  char buf[65536];
  while (got < kReadPerTurn) {
    ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      // Appending has to happen at the end, while the reader's own position must survive it.
      size_t pos = in_.position();
      in_.setPosition(in_.length());
      in_.writeRaw(buf, static_cast<size_t>(n));
      in_.setPosition(pos);
      got += static_cast<size_t>(n);
      continue;
    }
    // Zero bytes means the peer closed in order, leaving why empty; other errors end the
    // connection with their text in the event's data. EAGAIN merely means there is nothing more
    // for now.
    if (n == 0) {
      ended = true;
    } else if (errno == EINTR) {
      continue;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      ended = true;
      why = std::strerror(errno);
    }
    break;
  }
  if (got > 0) {
    ProgressEvent e(SocketEvent::SOCKET_DATA, static_cast<double>(got), 0);
    dispatchEvent(e);
    if (gen != generation_) return;
  }
  if (ended) {
    // What arrived stays readable; the connection is over.
    shut();
    Event e(SocketEvent::CLOSE);
    if (!why.empty()) e.data = why;
    dispatchEvent(e);
  }
}

// Called by flush() and by each open turn. A partial send advances outSent_ rather than shifting
// the buffer, which is emptied once everything has gone.
void Socket::sendPending() {
  while (fd_ >= 0 && outSent_ < out_.size()) {
    // MSG_NOSIGNAL makes a broken connection an error return instead of a SIGPIPE that could end
    // the process.
    ssize_t n = ::send(fd_, out_.data() + outSent_, out_.size() - outSent_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      outSent_ += static_cast<size_t>(n);
      sentSinceTurn_ += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN: the rest goes on a later turn; a broken connection shows itself to the reader.
    break;
  }
  if (outSent_ == out_.size()) {
    out_.clear();
    outSent_ = 0;
  }
}

void Socket::writeByte(int v) { unflushed_.push_back(static_cast<char>(v & 0xff)); }

// High byte first, as in network order: 0x1234 is sent as 0x12, 0x34. writeByte() masks off the
// higher bits.
void Socket::writeShort(int v) {
  writeByte(v >> 8);
  writeByte(v);
}

void Socket::writeInt(int32_t v) { writeUnsignedInt(static_cast<uint32_t>(v)); }

void Socket::writeUnsignedInt(uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) writeByte(static_cast<int>(v >> shift));
}

void Socket::writeUTFBytes(std::string_view s) { unflushed_.append(s); }

// A length of 0 means everything from offset on. A longer length is cut to what src holds, and an
// offset at or past the end writes nothing.
void Socket::writeBytes(const ByteArray& src, size_t offset, size_t length) {
  if (offset >= src.length()) return;
  size_t n = length == 0 ? src.length() - offset : std::min(length, src.length() - offset);
  unflushed_.append(reinterpret_cast<const char*>(src.data()) + offset, n);
}

// Answers 0 when there is no descriptor or its address cannot be read.
int Socket::localPort() const {
  if (fd_ < 0) return 0;
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0) return 0;
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  return 0;
}

// Before the connection is open this does nothing and the bytes stay queued. What the kernel does
// not take now is sent by later turns.
void Socket::flush() {
  if (state_ != State::Open) return;
  out_.append(unflushed_);
  unflushed_.clear();
  sendPending();
}

}  // namespace rt
