// bench-libs: Qt6::Core SQLite::SQLite3
// The shell's start until its menu is first painted, beside a bare Qt window started and
// painted by a minimal program, both measured the same way in the same run: from starting the
// process to its "painted" line. The shell starts on a data home set up with the demo menu, so
// it loads the settings, the host, the menu file and the button pictures as an operator's does.
//
// Start-up times on a shared machine swing with the other work on it, so the two programs are
// started in turns (bare then shell, shell then bare, ...) after one start of each that warms
// the file cache, and each benchmark reports the median of its starts. A started program is
// killed once it has painted; the settings database is then closed cleanly on its behalf, so
// every shell starts on the data home an operator's previous shell leaves behind, not on the
// log of a crashed one that it would first have to replay. That data home also holds the
// rasters of the menu's pictures that the warm-up start drew (Cache/Pictures), as the previous
// day's shell leaves them; a start after a picture changed draws that picture afresh.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStarts = 31;  // of each program

QTemporaryDir& Home() {
  static QTemporaryDir dir;
  return dir;
}

QProcessEnvironment Environment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZEPHRA_HOME", Home().path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ZEPHRA_REPORT_FIRST_PAINT", "1");
  return env;
}

// What a program ending normally does to the settings database: the last connection to close
// writes its log back into the database and removes it.
void CloseSettingsCleanly() {
  sqlite3* db = nullptr;
  const QByteArray path = (Home().path() + QStringLiteral("/settings.db")).toLocal8Bit();
  if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}

// Milliseconds from starting the program to its "painted" line, or a negative number when it
// never said so; the process is ended afterwards, outside the measurement.
double StartUntilPainted(const char* program) {
  QProcess p;
  p.setProcessEnvironment(Environment());
  QElapsedTimer clock;
  clock.start();
  p.start(QString::fromLatin1(program), {});
  bool painted = false;
  while (!painted && p.waitForReadyRead(20000)) painted = p.readAllStandardOutput().contains("painted");
  const double ms = clock.nsecsElapsed() / 1e6;
  p.kill();
  p.waitForFinished(5000);
  CloseSettingsCleanly();
  return painted ? ms : -1;
}

struct Starts {
  std::vector<double> bare, shell;
  bool failed = false;
};

const Starts& Measured() {
  static const Starts starts = [] {
    Starts s;
    StartUntilPainted(ZEPHRA_BARE_WINDOW_BIN);
    StartUntilPainted(ZEPHRA_SHELL_BIN);
    for (int i = 0; i < kStarts && !s.failed; ++i) {
      const bool bareFirst = i % 2 == 0;
      const double first = StartUntilPainted(bareFirst ? ZEPHRA_BARE_WINDOW_BIN : ZEPHRA_SHELL_BIN);
      const double second = StartUntilPainted(bareFirst ? ZEPHRA_SHELL_BIN : ZEPHRA_BARE_WINDOW_BIN);
      s.failed = first < 0 || second < 0;
      s.bare.push_back(bareFirst ? first : second);
      s.shell.push_back(bareFirst ? second : first);
    }
    return s;
  }();
  return starts;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One iteration whose time is the median of the program's starts; the spread goes to counters.
void Report(benchmark::State& state, bool shell) {
  const Starts& s = Measured();
  const std::vector<double>& v = shell ? s.shell : s.bare;
  for (auto _ : state) {
    if (s.failed || v.empty()) {
      state.SkipWithError("a program never said it painted");
      break;
    }
    state.SetIterationTime(Median(v) / 1e3);
  }
  if (v.empty()) return;
  state.counters["starts"] = static_cast<double>(v.size());
  state.counters["fastest_ms"] = *std::min_element(v.begin(), v.end());
  state.counters["slowest_ms"] = *std::max_element(v.begin(), v.end());
}

void BM_BareQtWindow(benchmark::State& state) { Report(state, false); }
void BM_ShellMenu(benchmark::State& state) { Report(state, true); }

BENCHMARK(BM_BareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShellMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Prints the shell's median as a multiple of the bare window's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const double t = r.GetAdjustedRealTime();
      if (r.benchmark_name().find("Bare") != std::string::npos) bare_ = t;
      if (r.benchmark_name().find("Shell") != std::string::npos) shell_ = t;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (bare_ > 0 && shell_ > 0) {
      std::printf("shell start until menu painted: %.1f ms, bare Qt window: %.1f ms (medians of %d starts each, "
                  "taken in turns), ratio %.2fx (aim: at most 1.5x)\n",
                  shell_, bare_, kStarts, shell_ / bare_);
    }
  }

 private:
  double bare_ = 0;
  double shell_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The data home with the demo menu, as make run sets it up.
  QProcess setup;
  setup.setProcessEnvironment(Environment());
  setup.start(QString::fromLatin1(ZEPHRA_TOOL_BIN), {"setup"});
  setup.waitForFinished(30000);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
