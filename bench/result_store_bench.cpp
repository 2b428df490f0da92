// The result store: publishing 1,000 runs of 500 values the station's way (each run into the
// outbox, then delivered by the sender) beside bulk-loading the same runs and values into the
// same tables with COPY on the same server; and one logged run at the station with the store switched on
// (history, outbox, the sender delivering in the background) beside the store switched off
// (history only). The benchmark starts its own throw-away server, as the tests do; without one
// it says so and measures nothing.
// bench-libs: zephra_store zephra_document zephra_common

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/history.h"
#include "document/slide_show.h"
#include "store/outbox.h"
#include "store/pg.h"
#include "store/publisher.h"
#include "store/schema.h"
#include "store/sender.h"
#include "store/store_writer.h"
#include "support/pg_cluster.h"
#include "interleaved_main.h"
#include "measured_show.h"

namespace {

using zephra::document::SlideShow;
namespace store = zephra::store;

constexpr int kRuns = 1000;

// 5 slides x 25 icons x 4 values = 500 values.
std::unique_ptr<SlideShow> MakeShow(int run) { return zephra::bench::MeasuredShow(run); }

struct Server {
  zephra::testing::PgCluster cluster;
  bool up = false;
  std::string folder;  // outboxes and histories
  Server(bool durable, const std::string& parent, bool lowPriority) {
    up = cluster.Create(durable, parent, lowPriority);
    if (!up) {
      std::cerr << "result store benchmarks skipped: " << cluster.Error() << '\n';
      return;
    }
    char pattern[] = "/tmp/zephra-bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    store::PgConnection c(cluster.Conninfo());
    store::MigrateSchema(c);
  }
  ~Server() {
    cluster.Destroy();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
};

// A durable server (fsync on), as a plant runs it: publishing and COPY are measured on it.
Server& Shared() {
  static Server s(true, "", false);
  return s;
}

// For the station's cost the server stands in for one on its own machine: it keeps its files
// in memory where there is a memory file system, does not flush them, and runs at the lowest
// priority. On the station's disk and processors its work would be charged to the station.
Server& Remote() {
  static Server s(false, std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "", true);
  return s;
}

std::vector<store::PublishedRun> Runs() {
  std::vector<store::PublishedRun> runs;
  for (int r = 0; r < kRuns; ++r) {
    const auto show = MakeShow(r);
    store::PublishedRun run;
    run.machine = "BENCH";
    run.host = "bench";
    run.part = "BENCH";
    run.show = "Bench";
    run.started = run.ended = 46000.5 + r / 86400.0;
    run.worst = 1;
    run.status = "Part OK";
    run.values = store::ReportedValues(*show);
    runs.push_back(std::move(run));
  }
  return runs;
}

// Every run into the outbox, then the outbox delivered to the store.
void BM_PublishRuns(benchmark::State& state) {
  Server& server = Shared();
  if (!server.up) return state.SkipWithError("no PostgreSQL server");
  auto runs = Runs();
  int round = 0;
  for (auto _ : state) {
    const std::string path = server.folder + "/outbox" + std::to_string(round++) + ".db";
    {
      store::Outbox outbox(path);
      for (auto& run : runs) {
        run.runUid = store::NewRunUid();
        outbox.Add(run);
      }
    }
    const auto result = store::SendOutbox(path, server.cluster.Conninfo());
    if (!result.reached || result.delivered != kRuns) return state.SkipWithError(result.error.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kRuns * 500);
}
BENCHMARK(BM_PublishRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The same rows bulk-loaded into the same tables with their keys, indexes and constraints: the
// 1,000 runs with one COPY, then their 500,000 values with another.
void BM_CopyRows(benchmark::State& state) {
  Server& server = Shared();
  if (!server.up) return state.SkipWithError("no PostgreSQL server");
  const auto runs = Runs();
  store::PgConnection c(server.cluster.Conninfo());
  // The lookup rows the values refer to, made once by a delivery of one run.
  {
    auto first = runs.front();
    first.runUid = store::NewRunUid();
    store::StoreWriter(c).Deliver({first});
  }
  const long long station = c.Exec("SELECT id FROM station WHERE machine = 'BENCH'").Integer(0, 0);
  const long long part = c.Exec("SELECT id FROM part WHERE name = 'BENCH'").Integer(0, 0);
  std::map<std::pair<std::string, std::string>, long long> characteristic;
  const auto ids = c.Exec("SELECT id, feature, axis FROM characteristic WHERE part_id = " + std::to_string(part));
  for (int i = 0; i < ids.Rows(); ++i) characteristic[{ids.Text(i, 1), ids.Text(i, 2)}] = ids.Integer(i, 0);
  constexpr long long kFirstId = 1000000000;
  for (auto _ : state) {
    state.PauseTiming();
    c.Exec("DELETE FROM run WHERE id >= " + std::to_string(kFirstId));
    state.ResumeTiming();
    std::string runRows;
    std::string valueRows;
    char number[40];
    for (size_t r = 0; r < runs.size(); ++r) {
      const std::string id = std::to_string(kFirstId + static_cast<long long>(r));
      runRows += id + '\t' + store::NewRunUid() + '\t' + std::to_string(station) + '\t' + std::to_string(part) +
                 "\tBench\t2026-01-01 10:00:00\t2026-01-01 10:00:30\t1\tPart OK\n";
      for (size_t i = 0; i < runs[r].values.size(); ++i) {
        const auto& v = runs[r].values[i];
        valueRows += id + '\t' + std::to_string(i) + '\t' + std::to_string(characteristic.at({v.feature, v.axis}));
        for (double d : {v.nominal, v.plusTol, v.minusTol, v.measured, v.deviation}) {
          valueRows += '\t';
          valueRows.append(number, std::to_chars(number, number + sizeof number, d).ptr);
        }
        valueRows += '\t' + std::to_string(v.state) + '\n';
      }
    }
    c.Exec("BEGIN");
    c.CopyIn("COPY run (id, run_uid, station_id, part_id, show_name, started, ended, worst, status) FROM STDIN",
             runRows);
    c.CopyIn("COPY run_value (run_id, position, characteristic_id, nominal, plus_tol, minus_tol, measured,"
             " deviation, state) FROM STDIN",
             valueRows);
    c.Exec("COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * kRuns * 500);
}
BENCHMARK(BM_CopyRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The pause before each logged run, standing in for the measuring of the next part.
constexpr auto kBetweenRuns = std::chrono::milliseconds(2);

double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One logged run of 500 values in a history of 20: the store off, then on. Every run ends the
// history's file writes with a flush, and each replaced file frees an inode; on a file system
// that skips recently freed inodes, creating a file grows slower the more files were replaced
// in the last minutes. Whichever variant ran later would pay for the other's runs, so the two
// run in turns (repetitions interleaved at random) and the medians are compared.
//
// On the floor a part is measured between two logged runs, and the logging step never finds
// the processor's caches as the last one left them. Logged back to back, the history's step
// would run on caches its previous run had warmed, except where the outbox's step came in
// between: then it is 0.05 to 0.1 ms slower, which is no cost a station ever pays. So the
// logging thread waits a little before each run, outside the measurement.
void LoggedRun(benchmark::State& state, bool storeOn) {
  Server& server = Remote();
  if (!server.up) return state.SkipWithError("no PostgreSQL server");
  static int round = 0;
  const std::string dir =
      server.folder + (storeOn ? "/history-on-" : "/history-off-") + std::to_string(++round);
  std::filesystem::create_directories(dir);
  zephra::document::ZEPHistory history;
  int16_t max = 20;
  if (!history.Initialize({}, dir, "", max)) return state.SkipWithError("no history");
  // A station keeps one outbox in its data home for good; each repetition is a session of the
  // monitor, with a publisher and sender of its own, on that outbox.
  std::unique_ptr<store::ResultPublisher> publisher;
  if (storeOn) {
    publisher = std::make_unique<store::ResultPublisher>(server.cluster.Conninfo(), server.folder + "/outbox.db", "BENCH");
  }
  const auto show = MakeShow(1);
  benchmark::IterationCount done = 0;
  double appendCpu = 0, publishCpu = 0;  // the logging thread's own CPU seconds per step
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(kBetweenRuns);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double before = ThreadCpuSeconds();
    auto log = history.AppendRun(*show, "Part OK", 1);
    const double appended = ThreadCpuSeconds();
    appendCpu += appended - before;
    if (publisher) {
      // Runs here follow each other faster than the history's clock ticks and its numbers come
      // round again; a second apart, each is a run of its own for the store, as on the floor.
      const double ended = log->Timestamp() + static_cast<double>(done) / 86400.0;
      if (auto error = publisher->PublishShow(*show, "", "BENCH", ended, ended, 1, "Part OK", history.Directory(),
                                              log->ID())) {
        return state.SkipWithError(error->c_str());
      }
    }
    if (publisher) publishCpu += ThreadCpuSeconds() - appended;
    // The clock shows what the operator waits for: the run logged and handed to the outbox.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The last run waits until the sender has delivered every run, so the CPU time of all its
    // work is charged to the runs it delivered (its pause before a batch costs no CPU).
    if (publisher && ++done == state.max_iterations && !publisher->Drain(std::chrono::seconds(60))) {
      return state.SkipWithError("the outbox was not delivered");
    }
  }
  // Where the time goes: the history's step and the outbox's step on the logging thread (the
  // rest of the process's CPU time is the sender's).
  state.counters["history_us"] = benchmark::Counter(appendCpu * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["outbox_us"] = benchmark::Counter(publishCpu * 1e6, benchmark::Counter::kAvgIterations);
}
void BM_LoggedRun_StoreOff(benchmark::State& state) { LoggedRun(state, false); }
void BM_LoggedRun_StoreOn(benchmark::State& state) { LoggedRun(state, true); }
// The station's cost: the CPU time of the whole process, the sender's thread included; the clock
// time beside it is the time each run keeps the operator waiting.
void LoggedRunSettings(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond)
      ->MeasureProcessCPUTime()
      ->UseManualTime()
      ->Iterations(300)
      ->Repetitions(45)
      ->ReportAggregatesOnly(true);
}
BENCHMARK(BM_LoggedRun_StoreOff)->Apply(LoggedRunSettings);
BENCHMARK(BM_LoggedRun_StoreOn)->Apply(LoggedRunSettings);

}  // namespace

// The logged-run figures need their repetitions interleaved.
int main(int argc, char** argv) { return zephra::bench::RunInterleaved(argc, argv); }
