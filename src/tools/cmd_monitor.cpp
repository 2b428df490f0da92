// zephra monitor PROGRAM: the live monitor and the report monitor following runs of a part
// program on the host stand-in, with the shell's part played by the tool: it creates both
// monitors by ProgID, records and prints what they post to their context, names the slide show
// for every run and answers the host's prompts with their first button.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <climits>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "cli.h"
#include "stand_in.h"
#include "common/component_registry.h"
#include "common/default_settings.h"
#include "common/dispatch.h"
#include "common/event_def.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/text.h"
#include "document/history.h"
#include "document/icon_format.h"
#include "document/slide_show.h"
#include "graphics/graphics_components.h"
#include "gui_app.h"
#include "monitor/monitor.h"
#include "report/report_monitor.h"
#include "report/windows/frm_main.h"

namespace zephra::tools {
namespace {

using common::Args;
using common::AutomationError;
using common::Dispatch;
using common::Variant;
namespace h = common::host;
namespace ev = common::events;

// The context the shell's context manager would be: it prints every event posted to it and
// passes messages between the monitors.
class RecordingContext : public common::DispatchObject<RecordingContext> {
 public:
  // Built once, on first use, and shared by every RecordingContext. It maps dispatch ids 1 to 3 to
  // the names the monitors call through the context.
  static const common::DispatchTable<RecordingContext>& Table() {
    static const common::DispatchTable<RecordingContext> table = [] {
      common::DispatchTable<RecordingContext> t;
      t.Method(1, "MonitorEventPost", &RecordingContext::Record);
      // AgentAbort prints "abort" and asks the program to quit. The quit is skipped while the
      // program field is still null.
      t.Method(2, "AgentAbort", [](RecordingContext& c, Args&) {
        std::cout << "abort\n";
        if (c.program) c.program->Call(h::part::Quit);
        return Variant();
      });
      // Argument 0 names the target monitor, argument 1 is the message code, and argument 2 is
      // wrapped in a one-element array as the message data. A target that Find does not know is
      // dropped without a word.
      t.Method(3, "PostMonitorMessage", [](RecordingContext& c, Args& a) {
        const std::string target = common::Arg(a, 0).ToString();
        auto monitor = c.Find(target);
        if (monitor) {
          monitor->CallByName("ProcessMessage", {Variant(common::Arg(a, 1).ToInt()),
                                                 Variant(std::vector<Variant>{common::Arg(a, 2)})});
        }
        return Variant();
      });
      return t;
    }();
    return table;
  }
  std::string TypeName() const override { return "RecordingContext"; }

  // Prints "event CODE" followed by each element of an array payload, separated by spaces; code 2
  // with data {9} prints "event 2 9". A payload that is not an array adds nothing to the line.
  void Record(int16_t code, const Variant& data) {
    std::string line = "event " + std::to_string(code);
    if (data.IsArray()) {
      for (const Variant& v : data.ToArray()) line += " " + v.ToString();
    }
    std::cout << line << '\n';
    // Flushed on every event so each line shows up as it is posted, even when stdout is a pipe.
    std::cout.flush();
  }
  // Compares without regard to ASCII case against both the ProgID and the key of each monitor.
  // Anything else yields null, and so does a match whose pointer has not been set yet.
  std::shared_ptr<Dispatch> Find(const std::string& target) const {
    const std::string t = common::ToUpperAscii(target);
    if (t == common::ToUpperAscii(ev::kReportMonitorProgId) || t == common::ToUpperAscii(ev::kReportMonitorKey)) return report;
    if (t == common::ToUpperAscii(ev::kLiveMonitorProgId) || t == common::ToUpperAscii(ev::kLiveMonitorKey)) return live;
    return nullptr;
  }

  // Filled in by RunMonitor after the objects are created. program is what AgentAbort quits; live
  // and report are what Find hands out.
  std::shared_ptr<Dispatch> live;
  std::shared_ptr<Dispatch> report;
  std::shared_ptr<Dispatch> program;
};

int RunMonitor(Arguments& args) {
  ApplyLanguageOption(args);
  const auto showOption = TakeOption(args, "--slideshow");
  const auto historyOption = TakeOption(args, "--history");
  const auto runsOption = TakeOption(args, "--runs");
  const auto seedOption = TakeOption(args, "--seed");
  const auto paceOption = TakeOption(args, "--pace-ms");
  const auto shotOption = TakeOption(args, "--screenshot");
  const bool print = TakeFlag(args, "--print");
  RefuseUnknownOptions(args);
  // Every option has been taken out by now, so what is left must be exactly the one PROGRAM
  // argument.
  if (args.size() != 1) throw UsageError("monitor takes one PROGRAM");
  // --runs defaults to 1 and may be 0. With 0 the run loop is skipped, but the program and
  // monitors are still opened and closed.
  const auto runs = static_cast<int32_t>(WholeNumberOption(runsOption, "--runs", 1, 0, INT32_MAX));
  const auto pace = static_cast<int32_t>(WholeNumberOption(paceOption, "--pace-ms", 0, 0, INT32_MAX));
  // The seed is range-checked even when absent, but it is only written to the program when --seed
  // was given.
  const int64_t seed = WholeNumberOption(seedOption, "--seed", 0, 0, kLargestSeed);

  std::string show;
  if (showOption) {
    // Made absolute and normalized before it is passed to the monitor on each run. Without
    // --slideshow the empty string is sent instead.
    show = std::filesystem::absolute(*showOption).lexically_normal().string();
    // A directory is refused as well as a missing path. The error quotes the path as typed, not
    // the normalized one.
    if (!common::FileExists(show) || common::DirectoryExists(show)) {
      throw AutomationError(common::err::FileNotFound, "zephra monitor",
                            common::PlatformErrorText(common::err::FileNotFound) + " '" + *showOption + "'");
    }
  }
  std::string shots;
  if (shotOption) {
    shots = std::filesystem::absolute(*shotOption).lexically_normal().string();
    std::error_code ec;
    // Creates missing parents too; a folder that already exists is accepted.
    std::filesystem::create_directories(shots, ec);
    if (ec) throw AutomationError(common::err::PathNotFound, "zephra monitor", "cannot create '" + shots + "'");
  }
  std::shared_ptr<document::ZEPHistory> history;
  if (historyOption) {
    history = OpenHistoryFolder(*historyOption);
  }

  // The GUI application and the component registrations must come before CreateObject below, which
  // looks the monitors up by ProgID.
  EnsureGuiApplication(true);
  graphics::RegisterGraphicsComponents();
  document::RegisterIconFormatComponent(common::ProgramKind::Monitor);
  monitor::RegisterMonitorComponent();
  report::RegisterReportComponent();

  const OpenedProgram opened = OpenOnStandIn(args[0], pace);
  const auto& host = opened.host;
  const auto& program = opened.program;
  // The program's Seed property takes a double, so the whole number is converted.
  if (seedOption) program->PutByName("Seed", Variant(static_cast<double>(seed)));

  // The context is created before the monitors because each monitor's Initialize receives it. Its
  // fields are filled in as the objects appear.
  auto context = std::make_shared<RecordingContext>();
  context->program = program;
  auto live = common::CreateObject(ev::kLiveMonitorProgId);
  auto report = common::CreateObject(ev::kReportMonitorProgId);
  context->live = live;
  context->report = report;
  // The live monitor is initialized before the report monitor. If either one returns false, the
  // command stops with CannotCreateComponent.
  if (!live->CallByName("Initialize", {Variant(program), Variant(context), Variant(ev::kLiveMonitorKey)}).ToBool()) {
    throw AutomationError(common::err::CannotCreateComponent, "zephra monitor", "the live monitor did not start");
  }
  if (!report->CallByName("Initialize", {Variant(program), Variant(context), Variant(ev::kReportMonitorKey)}).ToBool()) {
    throw AutomationError(common::err::CannotCreateComponent, "zephra monitor", "the report monitor did not start");
  }
  // Either cast may give null. Every later use of liveMonitor, reportMonitor or the controller
  // checks for that first.
  auto liveMonitor = std::dynamic_pointer_cast<monitor::Monitor>(live);
  auto reportMonitor = std::dynamic_pointer_cast<report::ReportMonitor>(report);
  // Only the live monitor's controller is given the opened history folder. Without --history
  // nothing is handed over.
  if (history && liveMonitor && liveMonitor->Controller()) liveMonitor->Controller()->UseHistory(history);

  // The part sink captures the loop and the ended flag by reference; it sets the flag and quits
  // the loop when execution ends. ExecuteOnce is given the same two.
  QEventLoop loop;
  bool ended = false;
  // Connected after the monitors, so it hears the end of a run after they have handled it.
  auto partSink = std::make_shared<common::FunctionSink>([&](Dispatch&, common::DispId event, Args&) {
    if (event == h::part_event::OnEndExecution) {
      ended = true;
      loop.quit();
    }
  });
  // Every event from the host's event source is passed on, together with the host, to
  // AnswerPromptLater.
  auto appSink = std::make_shared<common::FunctionSink>([&](Dispatch&, common::DispId event, Args& a) {
    AnswerPromptLater(host, event, a);
  });
  // The cookies are kept so both sinks can be disconnected before the locals they capture go away.
  const int partCookie = program->Connect(partSink);
  auto events = host->Get(h::app::EventSource).ToObject();
  const int appCookie = events->Connect(appSink);

  int exitCode = 0;
  for (int32_t run = 1; run <= runs; ++run) {
    // The slide show is named again before every run, not only before the first.
    live->CallByName("ProcessMessage", {Variant(ev::MsgSetSlideShow), Variant(std::vector<Variant>{Variant(show)})});
    // A failed run sets exit code 1 and skips the runs that remain.
    if (!ExecuteOnce(*program, loop, ended)) {
      exitCode = 1;
      break;
    }
    monitor::CommonMonitor* controller = liveMonitor ? liveMonitor->Controller() : nullptr;
    // With --print, Next is clicked until the last slide is showing, so the printout is of the
    // last slide. A print target is only reported when one was recorded.
    if (print && controller) {
      if (document::SlideShow* s = controller->ShowOfView()) {
        while (!s->IsLastSlide()) controller->ButtonClick("Next");
      }
      controller->PrintScreen();
      if (!controller->LastPrintTarget().empty()) std::cout << "printed " << controller->LastPrintTarget() << '\n';
    }
    if (!shots.empty()) {
      // Run 3 gives live-3.png and report-3.png. Each picture is saved only when its window's
      // owner exists.
      if (controller) SavePicture(controller->Window(), common::JoinPath(shots, "live-" + std::to_string(run) + ".png"));
      if (reportMonitor) {
        SavePicture(reportMonitor->Window(), common::JoinPath(shots, "report-" + std::to_string(run) + ".png"));
      }
    }
  }
  // After all runs, the history dialog is filled from the current history and rendered off screen.
  // WA_DontShowOnScreen lets show() lay it out without a visible window. The dialog is destroyed
  // at the end of this block.
  if (!shots.empty() && liveMonitor && liveMonitor->Controller()) {
    auto current = liveMonitor->Controller()->Live().CurrentHistory();
    if (current) {
      monitor::FormHistory dialog(liveMonitor->Controller()->Window());
      dialog.Prepare(current);
      dialog.setAttribute(Qt::WA_DontShowOnScreen);
      dialog.show();
      SavePicture(&dialog, common::JoinPath(shots, "history.png"));
      dialog.hide();
    }
  }

  // Teardown order: the sinks are disconnected first, then the monitors are terminated. Then
  // pending events and deferred deletions are flushed before the program is closed and the
  // application released.
  events->Disconnect(appCookie);
  program->Disconnect(partCookie);
  live->CallByName("Terminate");
  report->CallByName("Terminate");
  // The windows unloaded themselves; let them go before the application does.
  QApplication::processEvents();
  // Explicitly delivers the DeferredDelete events, so objects scheduled with deleteLater are
  // destroyed here rather than after the application is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CloseOnStandIn(opened);
  std::cout.flush();
  ReleaseApplication();
  // Zero unless a run failed.
  return exitCode;
}

// Registers the command name, its summary line and its help text, with RunMonitor as the handler.
const CommandRegistrar registrar(
    "monitor", "follow runs of a part program with the live monitor and the report monitor",
    "usage: zephra monitor [--lang LCID] PROGRAM [--slideshow SHOW] [--history DIR] [--runs K]\n"
    "                      [--seed S] [--pace-ms M] [--screenshot DIR] [--print]\n\n"
    "Plays the shell's part without the shell: creates the measuring host (QVXHOST.Application),\n"
    "opens PROGRAM, creates the live monitor (ZEPMonitor.Monitor, key ShowMonitor0) and the report\n"
    "monitor (ZEPReport.ReportMonitor, key ShowMonitor2) with a context that records what they\n"
    "post, names SHOW as the slide show of every run (MsgSetSlideShow) and executes PROGRAM K times\n"
    "(default 1), answering the host's prompts with their first button.\n"
    "Every event posted to the context is printed as 'event CODE DATA...' (for example 'event 8 2\n"
    "ShowMonitor0' when the live window was shown, 'event 2 9' for a good part).\n"
    "--history DIR logs the runs to that existing folder (else the settings' history folders);\n"
    "--seed S replaces the program's SEED; --pace-ms M waits M ms per command (default 0).\n"
    "--screenshot DIR saves live-N.png and report-N.png after run N and history.png of the run\n"
    "history at the end; --print prints the last slide of each run as the Print button does and\n"
    "says where ('printed PATH'; a PDF under Prints/ in the data home when no printer is\n"
    "installed). Works without a display; with one, the windows are shown while they run.\n",
    RunMonitor);

}  // namespace
}  // namespace zephra::tools
