// The runtime's TCP socket: a non-blocking POSIX socket polled by the main loop (no threads).
//
// Events come from the loop's poller, never from inside a call:
//   "connect"         the connection is open
//   "socketData"      bytes arrived (ProgressEvent; bytesLoaded is what arrived in this turn)
//   "outputProgress"  buffered output went out (ProgressEvent; bytesTotal is what is still pending)
//   "ioError"         the attempt failed: refused, unreachable, or not open within timeout() ms
//   "close"           an open connection ended: the peer closed it, or an I/O error broke it
//   "securityError"   never raised here (the platform has no socket policies)
// An attempt ends in exactly one of "ioError" and "close". Every byte received before the peer's close
// is announced with "socketData" before "close", and stays readable until the next connect. close()
// announces nothing; connect() on an open socket first closes it the same silent way. Writes are
// buffered until flush(); what the kernel does not take at once goes out on later turns. Writing to a
// connection the peer has closed raises no signal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rt/ByteArray.h"
#include "rt/Event.h"

namespace rt {

class WaitSet;

namespace SocketEvent {
inline constexpr const char* CONNECT = "connect";
inline constexpr const char* SOCKET_DATA = "socketData";
inline constexpr const char* OUTPUT_PROGRESS = "outputProgress";
inline constexpr const char* CLOSE = "close";
inline constexpr const char* IO_ERROR = "ioError";
inline constexpr const char* SECURITY_ERROR = "securityError";
}  // namespace SocketEvent

class Socket : public EventDispatcher, public IDataInput {
 public:
  Socket() = default;
  ~Socket() override;
  const ClassInfo& classInfo() const override { return cls(); }
  static const ClassInfo& cls();

  // How long an attempt may take to open, in ms (20000 by default).
  int timeout() const { return timeout_; }
  void setTimeout(int ms) { timeout_ = ms; }

  // Starts an attempt to host:port (a numeric address or a host name).
  void connect(const std::string& host, int port);
  bool connected() const { return state_ == State::Open; }
  // True while an attempt is under way.
  bool connecting() const { return state_ == State::Connecting; }
  // The local port of the connection or attempt (0 when there is none).
  int localPort() const;
  // Closes the connection (or the attempt) without announcing anything; unread input is dropped.
  void close();

  // Reading what arrived.
  size_t bytesAvailable() const override { return in_.bytesAvailable(); }
  uint8_t readUnsignedByte() override { return in_.readUnsignedByte(); }
  uint16_t readUnsignedShort() override { return in_.readUnsignedShort(); }
  uint32_t readUnsignedInt() override { return in_.readUnsignedInt(); }
  int32_t readInt() override { return in_.readInt(); }
  std::string readUTFBytes(size_t n) override { return in_.readUTFBytes(n); }
  void readBytes(ByteArray& dst, size_t offset = 0, size_t length = 0) override {
    in_.readBytes(dst, offset, length);
  }

  // Writing into the output buffer (big-endian numbers); flush() sends it.
  void writeByte(int v);
  void writeShort(int v);
  void writeInt(int32_t v);
  void writeUnsignedInt(uint32_t v);
  void writeUTFBytes(std::string_view s);
  void writeBytes(const ByteArray& src, size_t offset = 0, size_t length = 0);  // length 0: to the end
  void flush();
  // Bytes written or flushed but not yet taken by the system.
  size_t bytesPending() const { return out_.size() - outSent_ + unflushed_.size(); }

 private:
  enum class State { Idle, Connecting, Open };
  void poll();
  void waitFor(WaitSet& set) const;
  void pollConnecting();
  void pollOpen();
  void sendPending();
  void shut();
  void fail(const std::string& text);
  void compactInput();

  int fd_ = -1;
  State state_ = State::Idle;
  int timeout_ = 20000;
  double deadline_ = 0;
  uint64_t poller_ = 0;
  uint64_t waitSource_ = 0;
  uint64_t generation_ = 0;  // a new attempt or a local close ends whatever a turn was doing
  ByteArray in_;
  std::string unflushed_;
  std::string out_;  // flushed, partly sent
  size_t outSent_ = 0;
  size_t sentSinceTurn_ = 0;
};

}  // namespace rt
