// Compact binary message bodies: the Protocol Buffers wire form, driven by descriptions that the server
// sends in the handshake ("sys.protos": {"client": {route: description}, "server": {...}}).
//
// A description is a JSON object: one member per field {"option", "type", "tag"}, "__tags" (tag text to
// field name, for the decoder) and "__messages" (nested type name to description). A nested type is
// looked up in the enclosing description's "__messages", else in the top-level table under
// "message " + type name. Two rules of our own: a repeated simple type is one key, an element count and
// the values; "int32" is zigzag like "sInt32". A nested body of length 0 decodes as false.
//
// Descriptions are compiled once per handshake into tag-indexed tables (ProtoSet). Errors are thrown
// as rt::Error: a value outside what the form can carry ("uInt32" 0 to 2^31 - 1, "int32"/"sInt32"
// -2^30 to 2^30 - 1), a "uInt64"/"sInt64" value, a nested type without description, an unknown tag, a
// length or count past the end, a varint longer than 10 bytes, nesting deeper than kMaxNesting.
// Encoding throws before anything leaves the codec.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rt/ByteArray.h"
#include "rt/Value.h"

namespace session {

struct ProtoMessage;

struct ProtoField {
  enum class Kind : uint8_t { UInt32, SInt32, Int32, Float, Double, String, UInt64, SInt64, Message };
  enum class Option : uint8_t { Single, Repeated, Other };

  std::string name;
  std::string typeName;
  Kind kind = Kind::Message;
  Option option = Option::Other;
  uint32_t key = 0;                      // (tag << 3) | wire type
  const ProtoMessage* nested = nullptr;  // Kind::Message: its description, null when there is none
  std::string problem;                   // why the field cannot be used (empty when it can)
};

struct ProtoMessage {
  std::vector<ProtoField> fields;
  std::unordered_map<std::string, uint32_t> byName;
  // Decoder: tag -> field index + 1 (0: the tag names no field); small tags in a table, others hashed.
  std::vector<uint32_t> byTagDense;
  std::unordered_map<uint32_t, uint32_t> byTagSparse;
  // Records decoded with their members in the same order share one key layout: the last one made.
  mutable std::vector<uint32_t> lastOrder;
  mutable std::shared_ptr<rt::ObjectShape> lastShape;

  const ProtoField* field(std::string_view name) const;
  const ProtoField* tagged(uint32_t tag) const;
};

// One direction's compiled descriptions: route -> message.
class ProtoSet {
 public:
  ProtoSet() = default;
  // Compiles the table {route: description} (anything else gives an empty set).
  explicit ProtoSet(const rt::Value& table);
  const ProtoMessage* find(std::string_view route) const;
  bool empty() const { return routes_.empty(); }

 private:
  const ProtoMessage* compile(const rt::Value& description);
  std::unordered_map<std::string, const ProtoMessage*> routes_;
  std::vector<std::unique_ptr<ProtoMessage>> owned_;
};

class Protobuf {
 public:
  // Wire types of the simple type names; any other name is a message type (2).
  static const std::map<std::string, int, std::less<>> TYPES;
  static int wireType(std::string_view type);
  static constexpr int kMaxNesting = 64;

  // The current game's descriptions, replaced by every handshake reply that carries "sys".
  static void init(const rt::Value& protos);
  // The encoded bytes, or false when there is no client description for the route.
  static bool encode(std::string_view route, const rt::Value& msg, std::vector<uint8_t>& out);
  // The decoded record, or undefined when there is no server description for the route.
  static rt::Value decode(std::string_view route, const uint8_t* data, size_t size);

  // The codec itself, on a compiled description.
  static void encodeMessage(const ProtoMessage& desc, const rt::Value& record, std::vector<uint8_t>& out,
                            int depth = 0);
  static rt::Value decodeMessage(const ProtoMessage& desc, const uint8_t* data, size_t size, int depth = 0);

  // The current descriptions of the bodies the client sends and of those it receives.
  static const ProtoSet& _clients();
  static const ProtoSet& _servers();
};

}  // namespace session
