// bench-libs: Qt6::Core
// The shell's start until its menu is first painted, beside a bare Qt window started and
// painted by a minimal program, both measured the same way in the same run: from starting the
// process to its "painted" line. The shell starts on a data home set up with the demo menu, so
// it loads the settings, the host, the menu file and the button pictures as an operator's does.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>

namespace {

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

// Seconds from starting the program to its "painted" line; the process is ended afterwards,
// outside the measurement.
void StartUntilPainted(benchmark::State& state, const char* program) {
  for (auto _ : state) {
    QProcess p;
    p.setProcessEnvironment(Environment());
    QElapsedTimer clock;
    clock.start();
    p.start(QString::fromLatin1(program), {});
    bool painted = false;
    while (!painted && p.waitForReadyRead(20000)) painted = p.readAllStandardOutput().contains("painted");
    const double seconds = clock.nsecsElapsed() / 1e9;
    state.SetIterationTime(seconds);
    if (!painted) state.SkipWithError("the program never said it painted");
    state.PauseTiming();
    p.kill();
    p.waitForFinished(5000);
    state.ResumeTiming();
  }
}

void BM_BareQtWindow(benchmark::State& state) { StartUntilPainted(state, ZEPHRA_BARE_WINDOW_BIN); }
void BM_ShellMenu(benchmark::State& state) { StartUntilPainted(state, ZEPHRA_SHELL_BIN); }

BENCHMARK(BM_BareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ShellMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// Prints the shell's figure as a multiple of the bare window's.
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
      std::printf("shell start until menu painted: %.1f ms, bare Qt window: %.1f ms, ratio %.2fx (aim: at most 1.5x)\n",
                  shell_, bare_, shell_ / bare_);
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
