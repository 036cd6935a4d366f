// Shared by the drawing benchmarks: times one way of drawing a frame, writes frames to look at, runs the
// registered benchmarks and prints how the first one's time per iteration compares with the second's.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// Each iteration draws one frame into surface and flushes it; reports frames per second.
template <class Draw>
void timeFrames(benchmark::State& state, cairo_surface_t* surface, Draw draw) {
  for (auto _ : state) {
    draw();
    cairo_surface_flush(surface);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The packed bundle: KESTROVE_BUNDLE_DIR, else <build>/bundle beside the program's folder.
inline std::filesystem::path bundleDir() {
  const char* dir = std::getenv("KESTROVE_BUNDLE_DIR");
  if (dir && *dir) return dir;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bundle";
}

// The folder named by KESTROVE_BENCH_PNG, where the benchmarks also write one frame of each way to
// compare them by eye; null when unset.
inline const char* framesFolder() { return std::getenv("KESTROVE_BENCH_PNG"); }

// Draws one frame into surface and writes it as folder/file.
template <class Draw>
void writeFrame(cairo_surface_t* surface, const std::string& folder, const char* file, Draw draw) {
  draw();
  cairo_surface_write_to_png(surface, (folder + "/" + file).c_str());
}

// Keeps the time per iteration of each run for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> perIteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.iterations > 0) perIteration[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
};

// Runs what the command line selects, then prints "<label>: <measured / reference>x (goal: at most
// <goal>x)" when both ran.
inline void runAndPrintRatio(const char* measured, const char* reference, const char* label, double goal) {
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto m = reporter.perIteration.find(measured), r = reporter.perIteration.find(reference);
  if (m != reporter.perIteration.end() && r != reporter.perIteration.end() && r->second > 0)
    std::printf("%s: %.2fx (goal: at most %.1fx)\n", label, m->second / r->second, goal);
}

// The one scene of a benchmark program: made on first use, dropped by compareFrames before main returns.
template <class Scene>
std::unique_ptr<Scene>& sceneSlot() {
  static std::unique_ptr<Scene> s;
  return s;
}
template <class Scene>
Scene& scene() {
  auto& s = sceneSlot<Scene>();
  if (!s) s = std::make_unique<Scene>();
  return *s;
}

// Times two ways of drawing the scene's frame into its surface as the benchmarks "<measured>" and
// "<reference>", then what registerMore registers (after them, so that nothing it does changes the
// frames timed), writes one frame of each to the frames
// folder as "<file>_client.png" and "<file>_plain_cairo.png" when it is set, and prints the ratio.
template <class Scene>
int compareFrames(int argc, char** argv, const char* file, const char* measured, void (Scene::*drawMeasured)(),
                  const char* reference, void (Scene::*drawReference)(), const char* label, double goal,
                  void (*registerMore)() = nullptr) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark(measured, [drawMeasured](benchmark::State& state) {
    Scene& s = scene<Scene>();
    timeFrames(state, s.surface, [&] { (s.*drawMeasured)(); });
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(reference, [drawReference](benchmark::State& state) {
    Scene& s = scene<Scene>();
    timeFrames(state, s.surface, [&] { (s.*drawReference)(); });
  })->Unit(benchmark::kMillisecond);
  if (registerMore) registerMore();
  if (const char* dir = framesFolder()) {
    Scene& s = scene<Scene>();
    writeFrame(s.surface, dir, (std::string(file) + "_client.png").c_str(), [&] { (s.*drawMeasured)(); });
    writeFrame(s.surface, dir, (std::string(file) + "_plain_cairo.png").c_str(), [&] { (s.*drawReference)(); });
  }
  runAndPrintRatio(measured, reference, label, goal);
  sceneSlot<Scene>().reset();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
