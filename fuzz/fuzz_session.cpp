// Session protocol input from the server: a byte stream through the package reader, each whole data
// package through the message decoder, and the bytes through every compact body description (nested,
// repeated, a type that names itself). Nothing may crash or hang, and memory stays bounded by the input.
//   build/fuzz/fuzz/fuzz_session -rss_limit_mb=512 -timeout=5 -max_total_time=300 CORPUS
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "kernel/CToolLog.h"
#include "rt/ByteArray.h"
#include "rt/Json.h"
#include "session/Codecs.h"
#include "session/Protobuf.h"

namespace {

const char* kProtos = R"({
  "client": {},
  "server": {
    "card": {"cards": {"option": "repeated", "type": "Card", "tag": 1},
             "total": {"option": "optional", "type": "uInt32", "tag": 2},
             "__tags": {"1": "cards", "2": "total"},
             "__messages": {"Card": {"id": {"option": "required", "type": "uInt32", "tag": 1},
                                     "name": {"option": "optional", "type": "string", "tag": 2},
                                     "power": {"option": "optional", "type": "sInt32", "tag": 3},
                                     "rate": {"option": "optional", "type": "float", "tag": 4},
                                     "skills": {"option": "repeated", "type": "uInt32", "tag": 5},
                                     "weight": {"option": "optional", "type": "double", "tag": 6},
                                     "rates": {"option": "repeated", "type": "double", "tag": 7},
                                     "__tags": {"1": "id", "2": "name", "3": "power", "4": "rate", "5": "skills",
                                                "6": "weight", "7": "rates"}}}},
    "tree": {"root": {"option": "optional", "type": "Node", "tag": 1}, "__tags": {"1": "root"}, "__messages": {}},
    "message Node": {"value": {"option": "optional", "type": "int32", "tag": 1},
                     "children": {"option": "repeated", "type": "Node", "tag": 2},
                     "names": {"option": "repeated", "type": "string", "tag": 3},
                     "__tags": {"1": "value", "2": "children", "3": "names"}, "__messages": {}},
    "wide": {"a": {"option": "optional", "type": "uInt64", "tag": 1},
             "b": {"option": "optional", "type": "Missing", "tag": 2}, "__tags": {"1": "a", "2": "b"}}
  }
})";
const char* kRoutes[] = {"card", "tree", "wide", "nothing"};

void once() {
  static bool done = false;
  if (done) return;
  done = true;
  CToolLog::o()->loglevel(100);
  session::Routedic::init(rt::JSON::parse(R"({"card": 1, "tree": 2, "wide": 3})"));
  session::Protobuf::init(rt::JSON::parse(kProtos));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  once();
  // Every body description on the whole input.
  for (const char* route : kRoutes) {
    try {
      (void)session::Protobuf::decode(route, data, size);
    } catch (const std::exception&) {
    }
  }
  // The stream: packages, and the messages in the data packages; a response takes a route by its id.
  session::Package package;
  package.setMaxLength(1 << 20);
  session::Message message([](uint32_t id) -> std::optional<std::string> {
    if (id % 5 == 4) return std::nullopt;
    return std::string(kRoutes[id % 4]);
  }, 1 << 20);
  rt::ByteArray stream(std::vector<uint8_t>(data, data + size));
  try {
    while (stream.bytesAvailable() >= 4) {
      session::PackageRecord p = package.decode(stream);
      if (!p.body) break;
      if (p.type != session::Package::TYPE_DATA) continue;
      try {
        session::MessageRecord m = message.decode(*p.body);
        (void)rt::JSON::stringify(m.body);
      } catch (const std::exception&) {
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
