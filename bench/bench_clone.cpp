// Deep copies of a configuration-sized table: the serialising copy that the JSON table store hands
// out, beside the direct structural copy of Value, on the same table of about 1 MB of JSON text.
#include <benchmark/benchmark.h>

#include <string>

#include "kernel/CToolClone.h"
#include "rt/Json.h"

namespace {

const rt::Value& table() {
  static const rt::Value t = [] {
    std::string s = "[";
    for (int row = 0; s.size() < 1024 * 1024; ++row) {
      if (row) s += ",";
      s += "{\"id\":" + std::to_string(row) + ",\"cardid\":" + std::to_string(1000 + row % 300) +
           ",\"power\":" + std::to_string(row * 7 % 97) + ".5,\"name\":\"卡牌名称" +
           std::to_string(row % 50) + "\",\"desc\":\"造成伤害并恢复生命值\",\"skills\":[" +
           std::to_string(row % 11) + "," + std::to_string(row % 13) + "]}";
    }
    s += "]";
    return rt::JSON::parse(s);
  }();
  return t;
}

void BM_CloneThroughSerialisation(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CToolClone::clone(table()));
}
BENCHMARK(BM_CloneThroughSerialisation)->Unit(benchmark::kMillisecond);

void BM_StructuralClone(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(table().clone());
}
BENCHMARK(BM_StructuralClone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
