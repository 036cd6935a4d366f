// JSON text to Value, side by side with the raw parser (rapidjson's DOM) on the same text.
// Prints MB/s for both and the ratio of their times (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <chrono>
#include <cstdio>
#include <string>

#include "rt/Json.h"

namespace {

// About 5 MB shaped like the game's configuration tables: an object of tables, each a list of rows
// with numbers, short texts and Chinese texts.
const std::string& tableText() {
  static const std::string text = [] {
    std::string s = "{";
    const char* names[] = {"card", "level", "story", "vip", "lang_cn", "xdata"};
    int row = 0;
    for (int t = 0; s.size() < 5 * 1024 * 1024; ++t) {
      if (t) s += ",";
      s += "\"" + std::string(names[t % 6]) + std::to_string(t) + "\":[";
      for (int r = 0; r < 200; ++r, ++row) {
        if (r) s += ",";
        s += "{\"id\":" + std::to_string(row) + ",\"cardid\":" + std::to_string(1000 + row % 300) +
             ",\"rarity\":" + std::to_string(row % 5 + 1) + ",\"power\":" + std::to_string(row * 7 % 97) +
             ".5,\"name\":\"卡牌名称" + std::to_string(row % 50) +
             "\",\"desc\":\"造成伤害并恢复生命值\",\"headpic\":\"media/card/" + std::to_string(row % 300) +
             ".png\",\"skills\":[" + std::to_string(row % 11) + "," + std::to_string(row % 13) +
             "],\"hero\":" + (row % 9 ? "false" : "true") + ",\"extra\":null}";
      }
      s += "]";
    }
    s += "}";
    return s;
  }();
  return text;
}

void BM_ValueParse(benchmark::State& state) {
  const std::string& text = tableText();
  for (auto _ : state) benchmark::DoNotOptimize(rt::JSON::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ValueParse)->Unit(benchmark::kMillisecond);

void BM_RawParserDom(benchmark::State& state) {
  const std::string& text = tableText();
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    benchmark::DoNotOptimize(d.IsObject());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RawParserDom)->Unit(benchmark::kMillisecond);

template <class F>
double bestOf(int n, F f) {
  double best = 1e300;
  for (int i = 0; i < n; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms < best) best = ms;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const std::string& text = tableText();
  double ours = bestOf(10, [&] { benchmark::DoNotOptimize(rt::JSON::parse(text)); });
  double raw = bestOf(10, [&] {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    benchmark::DoNotOptimize(d.IsObject());
  });
  double mb = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  std::printf("JSON to Value: %.1f MB/s; raw parser: %.1f MB/s; ratio %.2f (goal <= 1.5)\n",
              mb / (ours / 1000), mb / (raw / 1000), ours / raw);
  benchmark::Shutdown();
  return 0;
}
