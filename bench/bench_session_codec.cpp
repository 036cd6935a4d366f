// The session's compact binary bodies: our codec (descriptions compiled at run time, records as Value)
// against libprotobuf on the same messages: its dynamic messages over a descriptor built at run time
// (the same situation: the descriptions arrive in the handshake), and protoc's generated classes (the
// compiled limit). Two messages: a reply of 50 card records (nested repeated, Chinese texts, sInt32,
// float, a repeated uInt32, packed in the .proto) and a three-member request. Each side decodes the
// bytes it writes (a repeated uInt32 is keyed by its wire type 0 and counted in ours, keyed by wire
// type 2 and measured in libprotobuf's packed form; the sizes are the same here).
//
// Prints each pair's ratio, libprotobuf's time over ours (goal: at least 1 against the dynamic
// messages, each way; at least 0.5 against the generated classes).
#include <benchmark/benchmark.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rt/Json.h"
#include "rt/Value.h"
#include "session/Protobuf.h"
#include "session_bench.pb.h"

namespace {

const char* kDescriptions = R"({
  "reply": {
    "cards": {"option": "repeated", "type": "Card", "tag": 1},
    "total": {"option": "optional", "type": "uInt32", "tag": 2},
    "__tags": {"1": "cards", "2": "total"},
    "__messages": {"Card": {
      "id": {"option": "required", "type": "uInt32", "tag": 1},
      "name": {"option": "optional", "type": "string", "tag": 2},
      "power": {"option": "optional", "type": "sInt32", "tag": 3},
      "rate": {"option": "optional", "type": "float", "tag": 4},
      "skills": {"option": "repeated", "type": "uInt32", "tag": 5},
      "__tags": {"1": "id", "2": "name", "3": "power", "4": "rate", "5": "skills"}}}
  },
  "request": {
    "id": {"option": "required", "type": "uInt32", "tag": 1},
    "name": {"option": "optional", "type": "string", "tag": 2},
    "delta": {"option": "optional", "type": "sInt32", "tag": 3},
    "__tags": {"1": "id", "2": "name", "3": "delta"}
  }
})";

const char* kNames[] = {"烈焰巨龙", "冰霜女巫", "暗影刺客", "圣光骑士", "雷霆战神", "森林守护者", "深渊魔王"};

struct Fixture {
  Fixture() : set(rt::JSON::parse(kDescriptions)) {
    reply = rt::Value::object();
    rt::Value cards = rt::Value::array();
    for (int i = 0; i < 50; ++i) {
      rt::Value skills = rt::Value::array({3 + i % 7, 17, 42 + i % 11, 101});
      cards.push(rt::Value::object({{"id", 100000 + i * 37},
                                    {"name", std::string(kNames[i % 7]) + "·" + std::to_string(i)},
                                    {"power", (i % 2 ? -1 : 1) * (1500 + i * 13)},
                                    {"rate", 0.5 + i * 0.25},
                                    {"skills", skills}}));
    }
    reply.set("cards", cards);
    reply.set("total", 50);
    request = rt::Value::object({{"id", 123456}, {"name", "烈焰巨龙"}, {"delta", -42}});
    session::Protobuf::encodeMessage(*set.find("reply"), reply, replyBytes);
    session::Protobuf::encodeMessage(*set.find("request"), request, requestBytes);

    // libprotobuf's dynamic messages over a pool built at run time from the file's description.
    google::protobuf::FileDescriptorProto file;
    kbench::CardReply::descriptor()->file()->CopyTo(&file);
    pool = std::make_unique<google::protobuf::DescriptorPool>();
    const google::protobuf::FileDescriptor* built = pool->BuildFile(file);
    factory = std::make_unique<google::protobuf::DynamicMessageFactory>(pool.get());
    replyType = factory->GetPrototype(built->FindMessageTypeByName("CardReply"));
    requestType = factory->GetPrototype(built->FindMessageTypeByName("QueryRequest"));
    // The same records for libprotobuf.
    for (const rt::Value& c : reply["cards"].items()) {
      kbench::Card* card = genReply.add_cards();
      card->set_id(c["id"].toUint());
      card->set_name(c["name"].asString());
      card->set_power(c["power"].toInt());
      card->set_rate(static_cast<float>(c["rate"].toNumber()));
      for (const rt::Value& k : c["skills"].items()) card->add_skills(k.toUint());
    }
    genReply.set_total(50);
    genRequest.set_id(123456);
    genRequest.set_name("烈焰巨龙");
    genRequest.set_delta(-42);
    pbReplyBytes = genReply.SerializeAsString();
    pbRequestBytes = genRequest.SerializeAsString();
    dynReply.reset(replyType->New());
    dynReply->ParseFromString(pbReplyBytes);
    dynRequest.reset(requestType->New());
    dynRequest->ParseFromString(pbRequestBytes);
    // The same content on both sides: equal sizes, and our bytes read back as our records.
    rt::Value back = session::Protobuf::decodeMessage(*set.find("reply"), replyBytes.data(), replyBytes.size());
    if (pbReplyBytes.size() != replyBytes.size() || pbRequestBytes.size() != requestBytes.size() ||
        rt::JSON::stringify(back) != rt::JSON::stringify(reply) || dynReply->ByteSizeLong() != pbReplyBytes.size()) {
      std::fprintf(stderr, "the two codecs do not carry the same messages\n");
      std::abort();
    }
  }

  session::ProtoSet set;
  rt::Value reply, request;
  std::vector<uint8_t> replyBytes, requestBytes;
  std::string pbReplyBytes, pbRequestBytes;
  std::unique_ptr<google::protobuf::DescriptorPool> pool;
  std::unique_ptr<google::protobuf::DynamicMessageFactory> factory;
  const google::protobuf::Message* replyType = nullptr;
  const google::protobuf::Message* requestType = nullptr;
  std::unique_ptr<google::protobuf::Message> dynReply, dynRequest;
  kbench::CardReply genReply;
  kbench::QueryRequest genRequest;
};

Fixture& fx() {
  static Fixture f;
  return f;
}

// One operation per kind and message; each makes a fresh result, as a caller would.
struct Op {
  const char* name;
  std::function<void()> ours, dynamic, generated;
};

std::vector<Op> ops() {
  Fixture& f = fx();
  auto decodeOurs = [&f](const char* route, const std::vector<uint8_t>& bytes) {
    return [&f, route, &bytes] {
      benchmark::DoNotOptimize(session::Protobuf::decodeMessage(*f.set.find(route), bytes.data(), bytes.size()));
    };
  };
  auto encodeOurs = [&f](const char* route, const rt::Value& v) {
    return [&f, route, v] {
      std::vector<uint8_t> out;
      session::Protobuf::encodeMessage(*f.set.find(route), v, out);
      benchmark::DoNotOptimize(out.data());
    };
  };
  auto decodeDyn = [](const google::protobuf::Message* type, const std::string& bytes) {
    return [type, &bytes] {
      std::unique_ptr<google::protobuf::Message> m(type->New());
      benchmark::DoNotOptimize(m->ParseFromString(bytes));
    };
  };
  auto encode = [](const google::protobuf::Message* m) {
    return [m] {
      std::string out;
      m->SerializeToString(&out);
      benchmark::DoNotOptimize(out.data());
    };
  };
  return {
      {"decode reply (50 cards)", decodeOurs("reply", f.replyBytes), decodeDyn(f.replyType, f.pbReplyBytes),
       [&f] {
         kbench::CardReply r;
         benchmark::DoNotOptimize(r.ParseFromString(f.pbReplyBytes));
       }},
      {"encode reply (50 cards)", encodeOurs("reply", f.reply), encode(f.dynReply.get()), encode(&f.genReply)},
      {"decode request (3 members)", decodeOurs("request", f.requestBytes), decodeDyn(f.requestType, f.pbRequestBytes),
       [&f] {
         kbench::QueryRequest r;
         benchmark::DoNotOptimize(r.ParseFromString(f.pbRequestBytes));
       }},
      {"encode request (3 members)", encodeOurs("request", f.request), encode(f.dynRequest.get()),
       encode(&f.genRequest)},
  };
}

void registerAll() {
  for (const Op& op : ops()) {
    for (auto [who, fn] : {std::pair<const char*, std::function<void()>>{"ours", op.ours},
                           {"libprotobuf dynamic", op.dynamic},
                           {"libprotobuf generated", op.generated}}) {
      benchmark::RegisterBenchmark((std::string(op.name) + " / " + who).c_str(), [fn](benchmark::State& s) {
        for (auto _ : s) fn();
      });
    }
  }
}

// Best time of one call, from blocks of many calls that take turns with the other side's.
double perCall(const std::function<void()>& fn, int calls) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) fn();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / calls;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  for (const Op& op : ops()) {
    double ours = 1e300, dyn = 1e300, gen = 1e300;
    for (int block = 0; block < 7; ++block) {
      ours = std::min(ours, perCall(op.ours, 2000));
      dyn = std::min(dyn, perCall(op.dynamic, 2000));
      gen = std::min(gen, perCall(op.generated, 2000));
    }
    std::printf(
        "%-28s ours %8.2f us; libprotobuf dynamic %8.2f us, ratio %.2f (goal >= 1); generated %8.2f us, "
        "ratio %.2f (aim >= 0.5)\n",
        op.name, ours, dyn, dyn / ours, gen, gen / ours);
  }
  benchmark::Shutdown();
  return 0;
}
