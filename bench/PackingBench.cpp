// The rectangle packer's five rules on the same 200 rectangles (8 to 128 points a side, fixed seed),
// placed one by one into a 1024 x 1024 area until the first one that does not fit: prints, per rule,
// how many were placed and the used area over the whole area, then times a run of each rule. The 200
// take about 86% of the area, so every rule places them all; a second line goes on with more
// rectangles of the same stream until the first refusal, which tells the rules apart.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "artlib/MaxRectsBinPack.h"
#include "PackingBench.h"

namespace {

// The first count sizes of the stream.
std::vector<std::pair<int, int>> stream(int count) {
  std::vector<std::pair<int, int>> out;
  uint32_t seed = 20261217;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;  // a plain LCG: the same rectangles on every machine
    return int(8 + (seed >> 8) % 121);
  };
  for (int i = 0; i < count; ++i) {
    int w = next();
    out.emplace_back(w, next());
  }
  return out;
}

const std::vector<std::pair<int, int>>& sizes() {
  static const std::vector<std::pair<int, int>> s = stream(200);
  return s;
}

struct Outcome {
  int placed = 0;
  double used = 0;
};

Outcome packUntilRefused(int method, const std::vector<std::pair<int, int>>& rects = sizes()) {
  MaxRectsBinPack pack(1024, 1024);
  Outcome o;
  for (const auto& [w, h] : rects) {
    fl::Rectangle r = pack.insert(w, h, method);
    if (r.height == 0) break;
    ++o.placed;
    o.used += r.width * r.height;
  }
  return o;
}

const char* const kRules[] = {"BESTSHORTSIDEFIT", "BESTLONGSIDEFIT", "BESTAREAFIT", "BOTTOMLEFTRULE",
                              "CONTACTPOINTRULE"};

void BM_Pack(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(packUntilRefused(int(state.range(0))));
  state.SetLabel(kRules[state.range(0)]);
}
BENCHMARK(BM_Pack)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

void bench::printPacking() {
  for (int method = 0; method < 5; ++method) {
    Outcome o = packUntilRefused(method);
    std::printf("%-17s placed %3d of %zu, used area / atlas area = %.3f\n", kRules[method], o.placed,
                sizes().size(), o.used / (1024.0 * 1024.0));
  }
  static const auto longer = stream(1000);
  for (int method = 0; method < 5; ++method) {
    Outcome o = packUntilRefused(method, longer);
    std::printf("%-17s the stream until the first refusal: placed %3d, used area / atlas area = %.3f\n",
                kRules[method], o.placed, o.used / (1024.0 * 1024.0));
  }
}
