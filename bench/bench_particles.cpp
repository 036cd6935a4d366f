// Frame time of ten running particle emitters (about a thousand live particles) in a 960 x 640 frame
// through the GPU layer, against the same quads drawn with plain cairo. Prints the ratio (goal: the GPU
// layer at most 1.5 times plain cairo).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "FrameRatio.h"
#include "ParticlesBench.h"
#include "artlib/PDParticleSystem.h"

namespace {

bench::ParticlesScene& scene() {
  static std::unique_ptr<bench::ParticlesScene> s = bench::makeParticlesScene();
  return *s;
}

void BM_ParticlesGpu(benchmark::State& state) {
  auto& s = scene();
  bench::timeFrames(state, s.surface(), [&] { s.drawGpu(); });
  state.counters["particles"] = s.liveParticles();
}
BENCHMARK(BM_ParticlesGpu)->Unit(benchmark::kMillisecond);

void BM_ParticlesCairo(benchmark::State& state) {
  auto& s = scene();
  bench::timeFrames(state, s.surface(), [&] { s.drawCairo(); });
}
BENCHMARK(BM_ParticlesCairo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (const char* folder = bench::framesFolder()) {
    bench::writeFrame(scene().surface(), folder, "particles_gpu.png", [] { scene().drawGpu(); });
    bench::writeFrame(scene().surface(), folder, "particles_cairo.png", [] { scene().drawCairo(); });
  }
  bench::runAndPrintRatio("BM_ParticlesGpu", "BM_ParticlesCairo", "particles: GPU layer / plain cairo", 1.5);
  benchmark::Shutdown();
  return 0;
}
