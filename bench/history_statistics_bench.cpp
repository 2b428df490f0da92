// Statistics over a part history of 1,000 runs of a 500-value show, beside loading the same
// 1,000 run files and doing nothing with them: the statistics should cost little more than
// the reading they cannot avoid.
// bench-libs: zephra_document zephra_common

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "document/history.h"
#include "document/slide_show.h"
#include "document/statistics.h"
#include "measured_show.h"

namespace {

using zephra::document::SlideShow;
using zephra::document::ZEPHistory;

constexpr int kRuns = 1000;

// 5 slides x 25 icons x 4 values = 500 values, each with the results of run `run`.
std::unique_ptr<SlideShow> MakeRun(int run) { return zephra::bench::MeasuredShow(run); }

struct History {
  std::string dir;
  ZEPHistory history;
  History() {
    char pattern[] = "/tmp/zephra-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    int16_t max = kRuns;
    if (!history.Initialize({}, dir, "", max)) std::abort();
    for (int run = 0; run < kRuns; ++run) {
      auto show = MakeRun(run);
      history.AppendRun(*show, "Part OK", 1);
    }
  }
  ~History() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

History& Shared() {
  static History h;
  return h;
}

void BM_HistoryStatistics(benchmark::State& state) {
  const ZEPHistory& history = Shared().history;
  for (auto _ : state) {
    const auto values = zephra::document::CollectHistoryValues(history);
    double sum = 0;
    for (const auto& c : values.characteristics) sum += zephra::document::ComputeStatistics(c).cpk;
    benchmark::DoNotOptimize(sum);
    if (values.characteristics.size() != 500 || values.runs.size() != kRuns) state.SkipWithError("wrong history");
  }
}

void BM_HistoryStatistics_LoadRunFiles(benchmark::State& state) {
  const ZEPHistory& history = Shared().history;
  for (auto _ : state) {
    for (const auto& log : history.HistoryLogs()) {
      SlideShow show(zephra::document::kMonitorMessages);
      show.LoadFromFile(log->RunFile(history.Directory()));
      benchmark::DoNotOptimize(show.Slides().Count());
    }
  }
}

}  // namespace

BENCHMARK(BM_HistoryStatistics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryStatistics_LoadRunFiles)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
