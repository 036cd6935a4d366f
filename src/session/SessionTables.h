// What a handshake reply leaves behind for the codecs: the route dictionary and the compiled message
// descriptions. They belong to the current game (GameSlot.h) and outlive the connection: the next
// handshake reply that carries "sys" replaces them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "session/Protobuf.h"

namespace session {

struct SessionTables {
  static SessionTables& current();

  std::unordered_map<std::string, uint16_t> _names;  // route name -> code
  std::unordered_map<uint16_t, std::string> _ids;    // code -> route name
  std::shared_ptr<const ProtoSet> _clients = std::make_shared<ProtoSet>();
  std::shared_ptr<const ProtoSet> _servers = std::make_shared<ProtoSet>();
};

}  // namespace session
