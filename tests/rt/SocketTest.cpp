/*
 * Drives the event-based client socket against real loopback connections. The test thread plays
 * both sides: it accepts, sends and reads with blocking calls on a Listener, and in between pumps
 * the loop, which is where the socket connects, moves bytes and dispatches events. The fixture's
 * listeners write event names and received text into shared members, and the tests judge order and
 * content from those. Nothing arrives unless the loop is pumped, so a test has to pump until the
 * event it needs has been seen before it goes on.
 */
#include "rt/Socket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "rt/ByteArray.h"
#include "support/ManualLoop.h"
#include "support/WaitScale.h"

namespace {

// A loopback listener on a port of its own, driven by the test thread with blocking calls.
struct Listener {
  // The address is bound with port 0, so the system picks a free port and getsockname() reads it
  // back. Once listen() has been called the system completes handshakes itself, so a client can
  // connect before accept() is called.
  explicit Listener(int backlog = 8) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, backlog);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
  }
  ~Listener() {
    for (int c : peers) ::close(c);
    ::close(fd);
  }
  // Gives -1 if nobody connects within five seconds. The descriptor stays owned by the peers list
  // and is closed by the destructor, so a test that closes it itself must also take it off the
  // list.
  int accept() {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return -1;
    int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    peers.push_back(c);
    return c;
  }
  // Collects up to the wanted number of bytes and returns fewer at end of stream, on an error or
  // after five seconds of silence. Asking for one byte and getting "" is how the tests notice that
  // the other side has closed.
  static std::string readSome(int c, size_t want) {
    std::string got;
    while (got.size() < want) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      char buf[65536];
      ssize_t n = ::recv(c, buf, std::min(sizeof buf, want - got.size()), 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  int fd;
  int port;
  std::vector<int> peers;
};

class SocketTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    socket = std::make_shared<rt::Socket>();
    for (const char* type : {"connect", "socketData", "close", "ioError", "securityError"}) {
      socket->addEventListener(type, rt::EventListener([this](rt::Event& e) {
                                 events.push_back(e.type());
                                 if (e.type() == "socketData") {
                                   // Takes everything available at each event, so the pieces add
                                   // up in order to the whole stream.
                                   received += socket->readUTFBytes(socket->bytesAvailable());
                                 }
                               }));
    }
  }
  // Runs socket I/O (without moving the manual clock) until done() or five real seconds (times the wait scale).
  bool pumpUntil(const std::function<bool()>& done) {
    // Real time is needed here because the kernel delivers in real time while the loop's manual
    // clock stands still.
    auto end = std::chrono::steady_clock::now() + scaledLimit(5000);
    while (!done() && std::chrono::steady_clock::now() < end) {
      rt::Loop::main().pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, so that a condition met by the very last pump still counts.
    return done();
  }
  bool saw(const std::string& type) const {
    return std::find(events.begin(), events.end(), type) != events.end();
  }

  std::shared_ptr<rt::Socket> socket;
  std::vector<std::string> events;
  std::string received;
};

TEST_F(SocketTest, ConnectsThenDeliversDataAndEveryByteBeforeThePeersClose) {
  Listener server;
  socket->connect("127.0.0.1", server.port);
  EXPECT_TRUE(events.empty()) << "nothing is announced inside connect()";
  int peer = server.accept();
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(pumpUntil([&] { return saw("connect"); }));
  EXPECT_TRUE(socket->connected());
  std::string big(300000, 'x');
  // The marker shows that the tail survives: the peer shuts down right after sending, and "close"
  // must wait until all 300,003 bytes have been handed over.
  big += "end";
  ASSERT_EQ(::send(peer, big.data(), big.size(), 0), static_cast<ssize_t>(big.size()));
  ::shutdown(peer, SHUT_RDWR);
  ASSERT_TRUE(pumpUntil([&] { return saw("close"); }));
  EXPECT_EQ(received, big);
  EXPECT_EQ(events.front(), "connect");
  EXPECT_EQ(events.back(), "close");
  EXPECT_FALSE(socket->connected());
  EXPECT_FALSE(saw("ioError"));
}

TEST_F(SocketTest, ARefusedAttemptEndsInIoErrorOnly) {
  int port;
  {
    // Gives a port number that was just free: the listener is destroyed at the end of the block,
    // so the attempt below finds nobody listening and is refused.
    Listener gone;
    port = gone.port;
  }
  socket->connect("127.0.0.1", port);
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(pumpUntil([&] { return saw("ioError"); }));
  EXPECT_EQ(events, std::vector<std::string>{"ioError"});
  EXPECT_FALSE(socket->connected());
}

TEST_F(SocketTest, AnAttemptNotOpenWithinTheTimeOutEndsInIoError) {
  // A listener whose one-place queue is taken leaves further attempts hanging.
  Listener full(0);
  // Non-blocking, because an attempt that cannot be queued would otherwise hold up the test
  // thread.
  int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(full.port));
  ::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int filler2 = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  ::connect(filler2, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // The time-out is the wall clock's: at a clock rate it takes that many times more of the loop's time.
  bool opened = false;
  for (double rate : {1.0, 4.0}) {
    events.clear();
    rt::Loop::main().setClockRate(rate);
    socket->setTimeout(3000);
    socket->connect("127.0.0.1", full.port);
    rt::Loop::main().pump();
    opened = opened || saw("connect");
    if (opened) break;
    // At rate 4 the 3000 ms limit takes 12000 ms of loop time: after 11600 nothing may have
    // happened, and after 800 more, at 12400, the attempt must have failed. At rate 1 the same two
    // steps end at 2900 and 3100.
    advance(2900 * rate);
    EXPECT_FALSE(saw("ioError")) << "rate " << rate;
    advance(200 * rate);
    EXPECT_EQ(events, std::vector<std::string>{"ioError"}) << "rate " << rate;
  }
  ::close(filler);
  ::close(filler2);
  // Comes last because the macro returns from the test, and the two descriptors above have to be
  // closed first.
  if (opened) GTEST_SKIP() << "the system accepted past the listen queue";
}

TEST_F(SocketTest, LocalCloseAnnouncesNothingAndReconnectClosesTheOldConnectionSilently) {
  Listener server;
  socket->connect("127.0.0.1", server.port);
  int first = server.accept();
  ASSERT_TRUE(pumpUntil([&] { return saw("connect"); }));
  socket->connect("127.0.0.1", server.port);
  EXPECT_EQ(Listener::readSome(first, 1), "") << "the old connection was closed";
  int second = server.accept();
  ASSERT_GE(second, 0);
  ASSERT_TRUE(pumpUntil([&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"connect", "connect"}));
  socket->close();
  EXPECT_EQ(Listener::readSome(second, 1), "");
  // Gives a wrongly queued "close" several turns in which to show up before the count is checked.
  for (int i = 0; i < 20; ++i) rt::Loop::main().pump();
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(SocketTest, BufferedWritesGoOutOnFlushAndALargeOneFinishesOnLaterTurns) {
  Listener server;
  size_t progress = 0;
  socket->addEventListener("outputProgress", rt::EventListener([&](rt::Event& e) {
                             progress += static_cast<size_t>(static_cast<rt::ProgressEvent&>(e).bytesLoaded);
                           }));
  socket->connect("127.0.0.1", server.port);
  int peer = server.accept();
  ASSERT_TRUE(pumpUntil([&] { return saw("connect"); }));
  socket->writeByte(1);
  socket->writeShort(0x0203);
  socket->writeUnsignedInt(0x04050607);
  socket->writeUTFBytes("hi");
  // 1 + 2 + 4 + 2 bytes: the writes wait in the buffer until flush(). The bytes read below, 01 to
  // 07 in order, show that numbers go out most significant byte first.
  EXPECT_EQ(socket->bytesPending(), 9u);
  socket->flush();
  EXPECT_EQ(Listener::readSome(peer, 9), std::string("\x01\x02\x03\x04\x05\x06\x07hi", 9));

  // Eight mebibytes are meant to be more than the system takes in one go. The peer must be drained
  // while the loop is pumped, hence the reader on a second thread; with both on one thread, each
  // side would wait for the other.
  std::string big(8 << 20, 'z');
  socket->writeUTFBytes(big);
  socket->flush();
  std::string got;
  std::thread reader([&] { got = Listener::readSome(peer, big.size()); });
  pumpUntil([&] { return socket->bytesPending() == 0; });
  // Until the join, the other thread may still be writing to got.
  reader.join();
  EXPECT_EQ(got.size(), big.size());
  EXPECT_EQ(socket->bytesPending(), 0u);
  EXPECT_GT(progress, 0u);
}

TEST_F(SocketTest, WritingAfterThePeerWentRaisesNoSignalAndEndsInClose) {
  Listener server;
  socket->connect("127.0.0.1", server.port);
  int peer = server.accept();
  ASSERT_TRUE(pumpUntil([&] { return saw("connect"); }));
  ::close(peer);
  // The descriptor was closed by hand. Left in the list it would be closed again by the
  // destructor, and its number could by then belong to another open file.
  server.peers.clear();
  // The first write after the peer has gone can still succeed, as the system learns of the loss
  // only from the reply. A later one meets a broken connection, which by default raises SIGPIPE
  // and would end the whole test process.
  for (int i = 0; i < 50 && socket->connected(); ++i) {
    socket->writeUTFBytes(std::string(1000, 'a'));
    socket->flush();
    rt::Loop::main().pump();
  }
  ASSERT_TRUE(pumpUntil([&] { return saw("close"); }));
  EXPECT_EQ(std::count(events.begin(), events.end(), "close"), 1);
  EXPECT_FALSE(saw("ioError"));
}

// One reader over the shared read interface, run on a byte array and on a socket.
std::string readFrame(rt::IDataInput& in) {
  if (in.bytesAvailable() < 2) return "";
  uint16_t n = in.readUnsignedShort();
  return in.readUTFBytes(n);
}

TEST_F(SocketTest, TheSameReaderRunsOnAByteArrayAndOnASocket) {
  // The literal is split because a hex escape takes in all hex digits that follow, and "abc" would
  // be read as part of \x03. The explicit size 5 is needed since the text starts with a zero byte.
  rt::ByteArray bytes = rt::ByteArray::fromString(std::string("\x00\x03" "abc", 5));
  EXPECT_EQ(readFrame(bytes), "abc");

  Listener server;
  std::string frame;
  socket->addEventListener("socketData", rt::EventListener([&](rt::Event&) {}));
  auto reader = std::make_shared<rt::Socket>();
  reader->addEventListener("socketData", rt::EventListener([&](rt::Event&) {
                             // TCP may deliver a frame in parts, so the read waits for the whole
                             // of it: 2 bytes of length and 3 of text.
                             if (reader->bytesAvailable() >= 5) frame = readFrame(*reader);
                           }));
  reader->connect("127.0.0.1", server.port);
  int peer = server.accept();
  ::send(peer, "\x00\x03" "xyz", 5, 0);
  ASSERT_TRUE(pumpUntil([&] { return !frame.empty(); }));
  EXPECT_EQ(frame, "xyz");
}

}  // namespace
