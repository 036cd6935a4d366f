// The two framing layers of the session protocol and their helpers.
//
// Package: every unit on the socket, both ways: type (1 byte), body length (3 bytes, big-endian), body.
// Message: the body of a data package: flag (bit 0 route compressed, bits 1-3 type), the request id
// (requests and responses; base-128, most significant group first), the route (a two-byte code from the
// dictionary, or a length byte and the text; none for a response, which takes its request's route),
// then the body: compact binary when the route has a description (Protobuf.h), else JSON text: plain
// UTF-8 from the client, raw deflate from the server.
//
// Errors are thrown as rt::Error; the session client catches them, reports them and drops the package.
// JSON bodies that together build more values within one second (of the loop's clock) than the
// message codec's bound throw PastValueBound, which ends the session.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/ByteArray.h"
#include "rt/Error.h"
#include "rt/Value.h"

namespace session {

// ---- UTF-8 text ----
struct Protocol {
  static rt::ByteArray strencode(std::string_view text);
  // The text from the buffer's position to its end.
  static std::string strdecode(rt::ByteArray& bytes);
};

// ---- route dictionary (the current game's; a handshake reply with "sys" replaces it) ----
struct Routedic {
  // dict: {route name: code}; anything else empties the dictionary. A code of 0, or one that does not
  // fit two bytes, counts as no code.
  static void init(const rt::Value& dict);
  static uint16_t getID(std::string_view name);                 // 0 when absent
  static std::optional<std::string> getName(uint16_t code);     // nothing when absent
};

// ---- packages ----
struct PackageRecord {
  int type = 0;
  uint32_t length = 0;
  // Exactly length bytes; nothing while the body has not fully arrived.
  std::optional<rt::ByteArray> body;
};

class IPackage {
 public:
  virtual ~IPackage() = default;
  virtual rt::ByteArray encode(int type, const rt::ByteArray* body = nullptr) = 0;
  // Reads a header (the caller makes sure four bytes are there) and the body when it is all there.
  virtual PackageRecord decode(rt::IDataInput& input) = 0;
  // A header announcing a longer body makes decode throw a RangeError before any of the body is read.
  virtual void setMaxLength(size_t n) = 0;
};

class Package : public IPackage {
 public:
  static constexpr int TYPE_HANDSHAKE = 1;
  static constexpr int TYPE_HANDSHAKE_ACK = 2;
  static constexpr int TYPE_HEARTBEAT = 3;
  static constexpr int TYPE_DATA = 4;
  static constexpr int TYPE_KICK = 5;
  static constexpr uint32_t kMaxLength = 0xffffff;

  rt::ByteArray encode(int type, const rt::ByteArray* body = nullptr) override;
  PackageRecord decode(rt::IDataInput& input) override;
  void setMaxLength(size_t n) override { maxLength_ = n; }

 private:
  size_t maxLength_ = kMaxLength;
};

// ---- messages ----
struct MessageRecord {
  uint32_t id = 0;
  int type = 0;
  rt::Value route;  // text, or null when a push carried a code the dictionary lacks
  rt::Value body;
};

struct PastValueBound : rt::Error {
  using rt::Error::Error;
};

class IMessage {
 public:
  virtual ~IMessage() = default;
  // id 0 makes a notify, any other a request.
  virtual rt::ByteArray encode(uint32_t id, const std::string& route, const rt::Value& msg) = 0;
  // Reads from the buffer's position to its end.
  virtual MessageRecord decode(rt::ByteArray& buffer) = 0;
};

class Message : public IMessage {
 public:
  static constexpr int MSG_FLAG_BYTES = 1;
  static constexpr int MSG_ROUTE_CODE_BYTES = 2;
  static constexpr int MSG_ID_MAX_BYTES = 5;
  static constexpr int MSG_ROUTE_LEN_BYTES = 1;
  static constexpr int MSG_ROUTE_CODE_MAX = 65535;
  static constexpr int MSG_COMPRESS_ROUTE_MASK = 1;
  static constexpr int MSG_TYPE_MASK = 7;
  static constexpr int TYPE_REQUEST = 0;
  static constexpr int TYPE_NOTIFY = 1;
  static constexpr int TYPE_RESPONSE = 2;
  static constexpr int TYPE_PUSH = 3;

  // The route of the pending request with an id (nothing when none is pending).
  using PendingRoute = std::function<std::optional<std::string>(uint32_t id)>;
  // maxInflated bounds an inflated JSON body.
  explicit Message(PendingRoute pendingRoute, size_t maxInflated = size_t{64} << 20)
      : pendingRoute_(std::move(pendingRoute)), maxInflated_(maxInflated) {}

  rt::ByteArray encode(uint32_t id, const std::string& route, const rt::Value& msg) override;
  MessageRecord decode(rt::ByteArray& buffer) override;
  void setMaxInflated(size_t n) { maxInflated_ = n; }
  // Bounds the values the JSON bodies of one second build together, from now on.
  void setMaxValuesPerSecond(size_t n);

 private:
  PendingRoute pendingRoute_;
  size_t maxInflated_;
  size_t maxValuesPerSecond_ = SIZE_MAX;
  size_t valuesLeft_ = SIZE_MAX;  // in the second that began at secondStart_
  double secondStart_ = 0;
};

}  // namespace session
