// zephra status-monitor PROGRAM: the status monitor following runs of a part program on the host
// stand-in, created and fed by the stand-in of its outside context, which prints everything the
// monitor posts to it.

#include <QApplication>
#include <QEventLoop>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "cli.h"
#include "stand_in.h"
#include "common/component_registry.h"
#include "common/dispatch.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/default_settings.h"
#include "gui_app.h"
#include "hostsim/monitor_context.h"
#include "monitor/status/frm_status_monitor.h"
#include "monitor/status/status_monitor.h"

namespace zephra::tools {
namespace {

using common::Args;
using common::AutomationError;
using common::Dispatch;
using common::Variant;
namespace h = common::host;

// Settings key of the monitor: passed to StartMonitor, used again to fetch the monitor the context
// created, and it appears in the events the monitor posts.
inline constexpr const char* kStatusKey = "USER_ZEP\\ShowMonitor1";

// Turns an event's data into the tail of a printed line, with each array element after a space;
// data that is not an array adds nothing. For example, the array {2, "USER_ZEP\ShowMonitor1"}
// gives " 2 USER_ZEP\ShowMonitor1".
std::string Line(const Variant& data) {
  std::string line;
  if (data.IsArray()) {
    for (const Variant& v : data.ToArray()) line += " " + v.ToString();
  }
  return line;
}

int RunStatusMonitor(Arguments& args) {
  // The monitor takes its language from the context; --lang becomes the context's Language.
  std::optional<int32_t> language;
  // Scanned before ApplyLanguageOption handles the option, and only where a value follows
  // "--lang". When the option appears twice, the last one that converts wins.
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--lang") {
      try {
        // A value that does not convert to a number leaves language unset, and the context gets no
        // Language property.
        language = Variant(args[i + 1]).ToLong();
      } catch (const AutomationError&) {
      }
    }
  }
  ApplyLanguageOption(args);
  const auto runsOption = TakeOption(args, "--runs");
  const auto paceOption = TakeOption(args, "--pace-ms");
  const auto shotOption = TakeOption(args, "--screenshot");
  const auto abortOption = TakeOption(args, "--abort-run");
  const bool clear = TakeFlag(args, "--clear-errors");
  RefuseUnknownOptions(args);
  if (args.size() != 1) throw UsageError("status-monitor takes one PROGRAM");
  const auto runs = static_cast<int32_t>(WholeNumberOption(runsOption, "--runs", 1, 0, INT32_MAX));
  const auto pace = static_cast<int32_t>(WholeNumberOption(paceOption, "--pace-ms", 0, 0, INT32_MAX));
  // Without --abort-run this is 0, and the run counter starts at 1, so Abort is never pressed.
  // Given, it must be at least 1.
  const auto abortRun = static_cast<int32_t>(WholeNumberOption(abortOption, "--abort-run", 0, 1, INT32_MAX));

  std::string shots;
  if (shotOption) {
    // Made absolute and normalized before use. create_directories accepts a folder that already
    // exists; any other failure becomes an AutomationError instead of a filesystem exception.
    shots = std::filesystem::absolute(*shotOption).lexically_normal().string();
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    if (ec) throw AutomationError(common::err::PathNotFound, "zephra status-monitor", "cannot create '" + shots + "'");
  }

  // The monitor has a window, so a GUI application must exist before it is created. Both
  // components are registered first, because the context creates the monitor by its ProgID in
  // StartMonitor.
  EnsureGuiApplication(true);
  monitor::RegisterStatusMonitorComponent();
  hostsim::RegisterMonitorContext();

  const OpenedProgram opened = OpenOnStandIn(args[0], pace);
  const auto& host = opened.host;
  const auto& program = opened.program;
  const std::string& machine = opened.machine;

  // The machine, the host and the optional language are put on the context before StartMonitor, so
  // the monitor gets them when it starts.
  auto context = common::CreateObject(hostsim::kMonitorContextProgId);
  context->PutByName("MachineKey", Variant(machine));
  context->PutByName("Host", Variant(host));
  if (language) context->PutByName("Language", Variant(*language));
  auto contextSink = std::make_shared<common::FunctionSink>([](Dispatch&, common::DispId event, Args& a) {
    switch (event) {
      case hostsim::context_event::EventPosted:
        std::cout << "event " << common::Arg(a, 0).ToString() << Line(common::Arg(a, 1)) << '\n';
        break;
      case hostsim::context_event::CommandPosted:
        std::cout << "command " << common::Arg(a, 0).ToString()
                  << (common::Arg(a, 1).ToBool() ? " accepted" : " refused") << '\n';
        break;
      case hostsim::context_event::AbortRequested:
        std::cout << "abort" << (common::Arg(a, 0).ToBool() ? "" : " (nothing runs)") << '\n';
        break;
      default: break;
    }
    // Flushed after every line, so the printed events stay in order with the rest of the tool's
    // output.
    std::cout.flush();
  });
  const int contextCookie = context->Connect(contextSink);
  if (!context->CallByName("StartMonitor", {Variant(monitor::kStatusMonitorProgId), Variant(kStatusKey)}).ToBool()) {
    throw AutomationError(common::err::CannotCreateComponent, "zephra status-monitor", "the status monitor did not start");
  }
  // Monitor(kStatusKey) returns what StartMonitor created. The dynamic cast gives null when that
  // is not a StatusMonitor, and then no buttons are pressed and no pictures are saved.
  auto status = std::dynamic_pointer_cast<monitor::StatusMonitor>(
      std::static_pointer_cast<hostsim::MonitorContext>(context)->Monitor(kStatusKey));

  QEventLoop loop;
  // State shared by reference with the sinks. ended and loop pair the end of a run with
  // ExecuteOnce. run tells appSink which run is current. The three flags make each click, and the
  // running picture, count only once.
  bool ended = false;
  int32_t run = 0;
  bool runningShot = false;
  bool abortClicked = false;
  bool clearClicked = false;
  // Connected after the context, so the monitor has heard of each event before the tool acts.
  auto partSink = std::make_shared<common::FunctionSink>([&](Dispatch&, common::DispId event, Args&) {
    // Ends the wait in ExecuteOnce for the current run.
    if (event == h::part_event::OnEndExecution) {
      ended = true;
      loop.quit();
    }
  });
  auto appSink = std::make_shared<common::FunctionSink>([&](Dispatch&, common::DispId event, Args& a) {
    monitor::FrmStatusMonitor* window = status ? status->Window() : nullptr;
    // Command events are handled here and returned from, so they never reach AnswerPromptLater.
    // Every other host event goes there.
    if (event == h::app_event::OnObjectExecuted2 && window) {
      // Taken again at every command of the last run: the last one shows the time elapsed.
      if (run == runs && !shots.empty()) {
        // The OR keeps the flag true once any picture of the last run has been saved, even if a
        // later save fails.
        runningShot = SavePicture(window, common::JoinPath(shots, "status-running.png")) || runningShot;
      }
      // Pressed at the first command of the last run only. With runs 3, that is the first command
      // while run is 3.
      if (clear && run == runs && !clearClicked) {
        clearClicked = true;
        window->cmdClear->click();
      }
      if (run == abortRun && !abortClicked) {
        abortClicked = true;
        window->cmdAbort->click();
      }
      return;
    }
    // Prompts are answered later and not inside the event, as the help text describes: with their
    // first button.
    AnswerPromptLater(host, event, a);
  });
  const int partCookie = program->Connect(partSink);
  auto events = host->Get(h::app::EventSource).ToObject();
  const int appCookie = events->Connect(appSink);

  int exitCode = 0;
  // Runs count from 1 so they match abortRun and runs. A run that ExecuteOnce reports as failed
  // sets exit code 1 and skips the remaining runs. With --runs 0 the loop body never runs.
  for (run = 1; run <= runs; ++run) {
    if (!ExecuteOnce(*program, loop, ended)) {
      exitCode = 1;
      break;
    }
  }
  if (!shots.empty() && status && status->Window()) {
    // When the last run produced no command events, for example with --runs 0, the running picture
    // is taken here, so both files exist.
    if (!runningShot) SavePicture(status->Window(), common::JoinPath(shots, "status-running.png"));
    SavePicture(status->Window(), common::JoinPath(shots, "status-ended.png"));
  }

  // The tool's sinks are disconnected first, and its own reference to the monitor is dropped
  // before TerminateMonitors. The context sink is disconnected only after that, so what the
  // monitor posts while it is being terminated is still printed.
  events->Disconnect(appCookie);
  program->Disconnect(partCookie);
  status.reset();
  context->CallByName("TerminateMonitors");
  context->Disconnect(contextCookie);
  context->CallByName("Close");
  // Pending events and deferred deletions are processed so that Qt objects released by the monitor
  // are destroyed before the host closes and the application is released.
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CloseOnStandIn(opened);
  std::cout.flush();
  ReleaseApplication();
  return exitCode;
}

const CommandRegistrar registrar(
    "status-monitor", "follow runs of a part program with the status monitor",
    "usage: zephra status-monitor [--lang LCID] PROGRAM [--runs K] [--pace-ms M] [--screenshot DIR]\n"
    "                             [--abort-run N] [--clear-errors]\n\n"
    "Creates the measuring host (QVXHOST.Application), opens PROGRAM and lets the stand-in of the\n"
    "status monitor's outside context (HostSim.MonitorContext) create the status monitor\n"
    "(ZEPMonitor.StatusMonitor, settings key USER_ZEP\\ShowMonitor1). PROGRAM runs K times (default\n"
    "1); the context turns the start and end of each run into part-status events for the monitor\n"
    "and prints every event the monitor posts as 'event CODE DATA...' (for example 'event 8 2\n"
    "USER_ZEP\\ShowMonitor1' when its window was shown). Prompts are answered with their first\n"
    "button; --pace-ms M waits M ms per command (default 0). --lang LCID is the language the\n"
    "context gives the monitor (else the host's).\n"
    "--abort-run N presses the monitor's Abort button at the first command of run N ('abort');\n"
    "--clear-errors presses Clear at the first command of the last run ('command %&C accepted').\n"
    "--screenshot DIR saves status-running.png (at the last command of the last run) and status-ended.png.\n"
    "Works without a display; with one, the window is shown while it runs.\n",
    RunStatusMonitor);

}  // namespace
}  // namespace zephra::tools
