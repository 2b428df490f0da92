// The average of the 50 newest runs of a show of 2 000 values, beside loading those 50 run
// files alone, the least any average must do.
// bench-libs: zephra_document zephra_common

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "common/prompts.h"
#include "common/string_res.h"
#include "document/average.h"
#include "document/history.h"
#include "document/slide_show.h"
#include "interleaved_main.h"
#include "measured_show.h"

namespace {

using zephra::document::SlideShow;
using zephra::document::ZEPHistory;

constexpr int kRuns = 50;

// 20 slides x 25 icons x 4 values with unique keys; every run measured them a little differently.
std::unique_ptr<SlideShow> RunShow(int run) {
  return zephra::bench::MeasuredShow(run, {20, 0.01, true, 1, "Average bench"});
}

struct World {
  std::string dir;
  ZEPHistory history;
  World() {
    char pattern[] = "/tmp/zephra-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    ::setenv("ZEPHRA_HOME", dir.c_str(), 1);
    zephra::common::SetLanguage(zephra::common::kLanguageEnglish);
    zephra::common::SetPrompts(std::make_shared<zephra::common::ScriptedPrompts>());
    int16_t max = kRuns;
    history.Initialize({}, dir, "", max);
    for (int r = 0; r < kRuns; ++r) {
      auto show = RunShow(r);
      history.AppendRun(*show, "Part OK", static_cast<int16_t>(show->WorstTolerance()));
    }
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_AverageOfNewestRuns(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    auto avg = zephra::document::ComputeAverage(w.history, kRuns);
    if (!avg) state.SkipWithError(avg.reason.c_str());
    benchmark::DoNotOptimize(avg.state);
  }
  state.counters["runs"] = kRuns;
  state.counters["values"] = 2000;
}

// Reference: loading the same run files, each once.
void BM_AverageOfNewestRuns_LoadRuns(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    for (const auto& log : w.history.HistoryLogs()) {
      SlideShow run(zephra::document::kMonitorMessages);
      run.LoadFromFile(log->Filename());
      benchmark::DoNotOptimize(run.Slides().Count());
    }
  }
  state.counters["runs"] = kRuns;
}

}  // namespace

// Whichever of the two runs first after the history is written is sometimes slowed by what the
// system still does with those files, so the two run in turns (repetitions interleaved at
// random) and their medians are compared.
BENCHMARK(BM_AverageOfNewestRuns)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AverageOfNewestRuns_LoadRuns)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return zephra::bench::RunInterleaved(argc, argv); }
