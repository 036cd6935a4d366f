// Shared by the drawing benchmarks: runs the registered benchmarks and prints how the first one's
// time per iteration compares with the second's.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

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

}  // namespace bench
