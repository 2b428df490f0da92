// zephra run PROGRAM: one part run the way the suite follows it, without any window. The live
// monitor's road (the slide show loaded afresh at every start, results offered to it, slide-show
// switches by the program, the run logged to a history) and the report monitor's lines, printed
// at the end of every logged run.

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <climits>

#include "cli.h"
#include "stand_in.h"
#include "gui_app.h"
#include "common/component_registry.h"
#include "common/default_settings.h"
#include "common/dispatch.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "common/text.h"
#include "document/history.h"
#include "monitor/live/live_run.h"
#include "monitor/live/run_publishing.h"
#include "report/lines/report_lines.h"
#include "store/publisher.h"

namespace zephra::tools {
namespace {

using common::Args;
using common::AutomationError;
using common::Dispatch;
using common::Variant;
namespace h = common::host;

constexpr int32_t kMsgSwitchTargetMissing = 30903;  // %0% the show's name

// The name a ZEP_SLIDESHOW assignment switches to ("LN|name"), when the command is one.
std::optional<std::string> SwitchName(Dispatch& command) {
  try {
    if (command.Get(h::command::Type).ToLong() != h::type::Assignment) return std::nullopt;
    auto assignment = command.Get(h::command::AssignmentCommand).ToObject();
    if (!assignment) return std::nullopt;
    if (common::ToUpperAscii(assignment->Get(h::assignment::Name).ToString()) != monitor::kSlideShowVariable) {
      return std::nullopt;
    }
    const std::string value = assignment->Get(h::assignment::Value).ToString();
    if (common::ToUpperAscii(value).rfind("LN|", 0) != 0) return std::nullopt;
    return std::string(common::TrimSpaces(std::string_view(value).substr(3)));
  } catch (const AutomationError&) {
    return std::nullopt;
  }
}

// Prints the report at the end of every run and keeps the first error that must end the tool.
class RunPrinter : public monitor::LiveRunObserver {
 public:
  explicit RunPrinter(const report::ReportLines& report) : report_(report) {}

  void ShowEnded(const monitor::RunEnd& end) override {
    PrintReport();
    std::cout << "worst tolerance: " << end.worst << '\n';
    std::cout.flush();
    ++ends;
  }
  void PrintReport() {
    for (const std::string& line : report_.Lines()) std::cout << line << '\n';
    std::cout.flush();
  }
  // A show that cannot be read: the run goes on without it, as in the monitor, and the tool
  // exits 1 at the end.
  void ErrorBox(const AutomationError& e) override {
    std::cout.flush();
    monitor::LiveRunObserver::ErrorBox(e);
    showFailed = true;
  }
  void Warn(const std::string& text) {
    std::cout.flush();
    common::CurrentPrompts().ShowMessage(text, common::mb::OK | common::mb::Exclamation, "zephra run");
    showFailed = true;
  }
  void SignalError(int32_t number, const std::string& source, const std::string& text) override {
    Fail(AutomationError(number, source, text));
  }
  void Fail(const AutomationError& e) {
    if (!failure) failure = e;
  }

  std::optional<AutomationError> failure;
  bool showFailed = false;
  int ends = 0;

 private:
  const report::ReportLines& report_;
};

int RunRun(Arguments& args) {
  ApplyLanguageOption(args);
  const auto showOption = TakeOption(args, "--slideshow");
  const auto historyOption = TakeOption(args, "--history");
  const auto maxOption = TakeOption(args, "--max");
  const auto runsOption = TakeOption(args, "--runs");
  const auto seedOption = TakeOption(args, "--seed");
  const auto paceOption = TakeOption(args, "--pace-ms");
  RefuseUnknownOptions(args);
  if (args.size() != 1) throw UsageError("run takes one PROGRAM");
  const auto runs = static_cast<int32_t>(WholeNumberOption(runsOption, "--runs", 1, 0, INT32_MAX));
  const auto pace = static_cast<int32_t>(WholeNumberOption(paceOption, "--pace-ms", 0, 0, INT32_MAX));
  const auto maxRuns = static_cast<int32_t>(WholeNumberOption(maxOption, "--max", 0, 1, document::kLargestHistoryMax));
  const int64_t seed = WholeNumberOption(seedOption, "--seed", 0, 0, kLargestSeed);

  report::ReportLines report;
  RunPrinter printer(report);

  // A show named on the command line that is not there: the runs are followed without a show,
  // as the live monitor follows them, and the tool says so and exits 1 at the end.
  std::string show;
  if (showOption) {
    show = *showOption;
    if (!common::FileExists(show) || common::DirectoryExists(show)) {
      printer.Warn(common::PlatformErrorText(common::err::FileNotFound) + ": " + show);
    }
  }
  monitor::LiveRun live(&printer);
  std::unique_ptr<store::ResultPublisher> publisher;

  if (historyOption) {
    live.UseHistory(OpenHistoryFolder(*historyOption, static_cast<int16_t>(maxRuns)));
    // With a result store configured every logged run is published too: into the outbox in the
    // step that logs it, delivered by the sender in the background.
    publisher = store::ResultPublisher::FromSettings();
    if (publisher) monitor::PublishLoggedRuns(live, *publisher);
  }

  EnsureCoreApplication();

  const OpenedProgram opened = OpenOnStandIn(args[0], pace);
  const auto& host = opened.host;
  const auto& program = opened.program;
  if (seedOption) program->PutByName("Seed", Variant(static_cast<double>(seed)));
  live.SetPartProgram(program);

  QEventLoop loop;
  auto partSink = std::make_shared<common::FunctionSink>([&](Dispatch&, common::DispId event, Args& a) {
    try {
      switch (event) {
        case h::part_event::OnStartExecution:
          try {
            report.NewReport(*program);
          } catch (const AutomationError&) {
          }
          live.SetSlideShowFile(show);
          live.OnStartExecution();
          break;
        case h::part_event::OnObjectExecuted2: {
          auto command = a[0].ToObject();
          if (!command) break;
          const bool wasRunning = live.Running();
          const int endsBefore = printer.ends;
          live.OnObjectExecuted2(*command);
          // A switch the live monitor could not follow (its show is not there) keeps the run
          // going on its show, but the report starts anew on the same assignment: what it held
          // so far is printed first, and the missing show named.
          if (wasRunning && printer.ends == endsBefore) {
            if (const auto name = SwitchName(*command)) {
              printer.PrintReport();
              printer.Warn(common::FormatMessage(kMsgSwitchTargetMissing, {Variant(*name)}));
            }
          }
          // The report monitor hears the same command after the live monitor, so a switch
          // prints the report of the run it ends before the report starts anew.
          try {
            report.OnObjectExecuted(*command, *program);
          } catch (const AutomationError&) {
          }
          break;
        }
        case h::part_event::OnEndExecution:
          live.OnEndExecution(a[0].ToLong());
          loop.quit();
          break;
        default: break;
      }
    } catch (const AutomationError& e) {
      printer.Fail(e);
    }
    if (printer.failure) loop.quit();
  });
  // Operator prompts are answered with their first button, as an operator who reads them and
  // goes on would; the execution panel stays open for the whole run.
  auto appSink = std::make_shared<common::FunctionSink>([&](Dispatch&, common::DispId event, Args& a) {
    if (event != h::app_event::OnOpenRemotePanelDialog2) return;
    try {
      const int32_t number = a[1].ToLong();
      const int32_t hwnd = a[2].ToLong();
      if (number != h::dialog::ExecutionPanel && hwnd != 0) {
        host->CallByName(h::app::PressDialogButton, {Variant(hwnd), Variant(a[4].ToLong())});
      }
    } catch (const AutomationError& e) {
      printer.Fail(e);
      loop.quit();
    }
  });
  const int partCookie = program->Connect(partSink);
  auto events = host->Get(h::app::EventSource).ToObject();
  const int appCookie = events->Connect(appSink);

  for (int32_t run = 0; run < runs && !printer.failure; ++run) {
    if (!program->Call(h::part::Execute).ToBool()) {
      printer.Fail(AutomationError(common::err::InvalidCall, "zephra run", "the host is already running a part program"));
      break;
    }
    loop.exec();
  }

  events->Disconnect(appCookie);
  program->Disconnect(partCookie);
  CloseOnStandIn(opened);
  // What the sender has not delivered yet gets a few seconds; the rest waits in the outbox for
  // the next run or `zephra store send`.
  if (publisher && !publisher->Drain(std::chrono::seconds(5))) {
    std::cerr << "warning: result store: runs wait in the outbox, not delivered yet\n";
  }
  if (printer.failure) throw *printer.failure;
  return printer.showFailed ? 1 : 0;
}

const CommandRegistrar registrar(
    "run", "run a part program headless as the suite follows it, print its report and log it",
    "usage: zephra run [--lang LCID] PROGRAM [--slideshow SHOW] [--history DIR] [--max N]\n"
    "                  [--runs K] [--seed S] [--pace-ms M]\n\n"
    "Creates the measuring host (QVXHOST.Application), opens PROGRAM with the machine of the\n"
    "settings (VRDMachine, OFFLINE when empty) and executes it K times (default 1), following\n"
    "each run as the live monitor and the report monitor do:\n"
    "  - at every start of a run the slide show SHOW is loaded afresh (without --slideshow the\n"
    "    run starts without a show) and the report begins anew;\n"
    "  - every reported dimension is offered to the show's values and added to the report;\n"
    "    report comments are added to the report;\n"
    "  - an assignment of \"LN|name\" to the program variable ZEP_SLIDESHOW ends the run so far and\n"
    "    starts another on the show of that name in DefaultSlideDirectory (the data home when it\n"
    "    is empty), found without regard to letter case; \"RESET\" ends it and starts again on the\n"
    "    same show; either starts the report anew;\n"
    "  - operator prompts are answered with their first button.\n"
    "At the end of every run (so also at every switch) it prints the report lines and then\n"
    "'worst tolerance: N' (0 empty or no show, 1 OK, 2 warning, 5 error). With --history DIR\n"
    "(an existing folder) every run that had a show is logged there as the live monitor logs it:\n"
    "a run file Hst<ID>.Log and an entry in History.log, keeping at most N runs (--max N, else\n"
    "HistoryMaxParts when positive, else 20); with USER_ZEP\\ResultStore set each logged run is\n"
    "also published to the result store (`zephra store --help`), and the tool waits at most 5 s\n"
    "for the outbox before it exits. --seed S replaces the program's SEED; --pace-ms M\n"
    "waits M ms per command (default 0).\n"
    "A show that cannot be found or read (SHOW, or the target of a switch) is named in a warning;\n"
    "the runs go on as the live monitor follows them (without that show), their reports are\n"
    "printed, and the tool exits 1 at the end.\n",
    RunRun);

}  // namespace
}  // namespace zephra::tools
