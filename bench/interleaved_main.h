#pragma once
// The main of a benchmark program whose figures compare medians of repetitions: the repetitions
// of all its benchmarks run interleaved at random, so a drift of the machine during the run
// falls on subject and reference alike. A flag given on the command line still wins.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace zephra::bench {

inline int RunInterleaved(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace zephra::bench
