// JSON text to Value, side by side with the raw parser (rapidjson's DOM) on the same text.
// Prints MB/s for both and the ratio of their times (goal: at most 1.5), then the memory that each keeps
// for the parsed text (goal: at most 2 times the DOM's).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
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

// Heap bytes in use (what a parsed document keeps resident; rapidjson's pool allocates with malloc too).
size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

double msOf(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the process, so that neither parser's time depends on whether the other one
  // left the heap trimmed (fresh pages are costly to fault in on a virtual machine) or warm.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const std::string& text = tableText();
  auto ours = [&] { benchmark::DoNotOptimize(rt::JSON::parse(text)); };
  auto raw = [&] {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    benchmark::DoNotOptimize(d.IsObject());
  };
  // Best of 15 runs each, in blocks of three that take turns so that both parsers see the same load on
  // the machine.
  double bestOurs = 1e300, bestRaw = 1e300;
  for (int block = 0; block < 5; ++block) {
    for (int i = 0; i < 3; ++i) bestOurs = std::min(bestOurs, msOf(ours));
    for (int i = 0; i < 3; ++i) bestRaw = std::min(bestRaw, msOf(raw));
  }
  double mb = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  std::printf(
      "JSON to Value (our reader, iterative): %.1f MB/s; raw parser (rapidjson DOM, recursive, full "
      "precision): %.1f MB/s; ratio %.2f (goal <= 1.5)\n",
      mb / (bestOurs / 1000), mb / (bestRaw / 1000), bestOurs / bestRaw);

  // Memory the parsed table keeps.
  malloc_trim(0);
  size_t before = heapInUse();
  size_t oursBytes, rawBytes;
  {
    rt::Value v = rt::JSON::parse(text);
    oursBytes = heapInUse() - before;
  }
  malloc_trim(0);
  before = heapInUse();
  {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    rawBytes = heapInUse() - before;
  }
  std::printf(
      "Parsed %.1f MB table held in memory: Value %.1f MB; rapidjson DOM %.1f MB; ratio %.2f (goal <= 2)\n",
      mb, static_cast<double>(oursBytes) / (1024.0 * 1024.0),
      static_cast<double>(rawBytes) / (1024.0 * 1024.0),
      static_cast<double>(oursBytes) / static_cast<double>(rawBytes));
  benchmark::Shutdown();
  return 0;
}
