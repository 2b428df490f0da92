/*
 * Simulates a host application for automation clients. HostApplication keeps the open part
 * programs, with the last one opened being active, runs one program at a time and fires
 * application and part-program events to sinks; PartProgramCollection and PartProgram reach it
 * through weak references. A run is a state machine stepped by a single-shot QTimer whose interval
 * is the execution delay: Starting, then Commands, with WaitingForButton and Answered around each
 * prompt, until FinishRun. Dialogs are records with made-up handles that clients press through
 * PressDialogButton. generation_ changes whenever a run starts or ends or the host quits, and
 * steps stop after any event fire that Alive(gen) rejects, because a sink may end or restart the
 * run.
 */
#include "host_application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <filesystem>
#include <random>

#include "common/automation_error.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "common/text.h"
#include "host_messages.h"
#include "host_window.h"
#include "part_program.h"

namespace zephra::hostsim {

namespace {

using common::Args;
using common::AutomationError;
using common::DispatchTable;
using common::Variant;
namespace h = common::host;

// Registry-style key holding the Pace and Language settings that SimulatorSetting reads.
constexpr const char* kSimulatorKey = "USER_ZEP\\Simulator";
// Milliseconds between run steps, until the Pace setting or ExecutionDelay sets another value.
constexpr int32_t kDefaultPaceMs = 300;
// The platform's number for a call to a server that is no longer there.
constexpr int32_t kServerUnavailable = 462;

Variant Obj(std::shared_ptr<common::Dispatch> object) { return Variant(std::move(object)); }
// An empty object reference, returned when there is no active program.
Variant Nothing() { return Variant(std::shared_ptr<common::Dispatch>()); }

[[noreturn]] void RaiseHostGone() {
  throw AutomationError(kServerUnavailable, h::kProgId, common::FormatMessage(msg::HostGone));
}

// A value of the simulator's settings key, or empty.
std::string SimulatorSetting(const std::string& name) {
  // A missing key, or any AutomationError while reading, gives an empty string, which callers
  // treat as unset.
  try {
    common::RegEntry reg;
    if (!reg.TestKey(kSimulatorKey)) return "";
    reg.OpenKey(kSimulatorKey);
    return reg.GetString(name);
  } catch (const AutomationError&) {
    return "";
  }
}

// Windows are only created when the application object is a QApplication; under a bare
// QCoreApplication the visibility flags are still kept.
bool WidgetsAvailable() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Only the first line counts: the text up to the first CR or LF, decoded and trimmed. A missing or
// unreadable file gives an empty string.
std::string ReadStartupOptions(const std::string& folder) {
  const std::string path = common::JoinPath(folder, h::kStartupOptionFile);
  if (!common::FileExists(path)) return "";
  try {
    const std::string bytes = common::ReadFileBytes(path, h::kProgId);
    const size_t end = bytes.find_first_of("\r\n");
    return std::string(common::TrimWhite(common::DecodeText(bytes.substr(0, end))));
  } catch (const AutomationError&) {
    return "";
  }
}

// The file a part-program path names: absolute paths as they are, relative ones against the
// working folder when the file is there, else against the part-program folder.
std::string ResolveProgramPath(const std::string& path, const std::string& programFolder) {
  namespace fs = std::filesystem;
  std::string full = path;
  // An empty path, or one not starting with the separator, is relative; if the working folder
  // cannot be read, the part-program folder is used.
  if (path.empty() || path[0] != common::kPathSeparator) {
    std::error_code ec;
    const std::string inWorking = (fs::current_path(ec) / path).string();
    full = !ec && common::FileExists(inWorking) ? inWorking : common::JoinPath(programFolder, path);
  }
  // Normalised but not resolved through links: the suite compares these paths with the ones
  // it opened.
  return fs::path(full).lexically_normal().string();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the member tables

const DispatchTable<HostEvents>& HostEvents::Table() {
  // The event source has no callable members; it only fires events.
  static const DispatchTable<HostEvents> table;
  return table;
}

std::shared_ptr<HostApplication> HostApplication::Create(std::string installFolder, std::string partProgramFolder) {
  auto app = std::make_shared<HostApplication>(std::move(installFolder), std::move(partProgramFolder));
  // The collection is given the shared pointer, which exists only once make_shared has returned,
  // so this cannot happen inside the constructor.
  app->programs_ = std::make_shared<PartProgramCollection>(app);
  return app;
}

HostApplication::HostApplication(std::string installFolder, std::string partProgramFolder)
    : installFolder_(common::AddSeparator(installFolder)),
      partProgramFolder_(common::AddSeparator(partProgramFolder)),
      events_(std::make_shared<HostEvents>()),
      delay_(kDefaultPaceMs) {
  // Settings are read once here; a Pace that is not a number is ignored and the default pace
  // stays.
  startupOptions_ = ReadStartupOptions(installFolder_);
  const std::string pace = SimulatorSetting("Pace");
  if (!pace.empty()) {
    try {
      SetExecutionDelay(Variant(pace).ToLong());
    } catch (const AutomationError&) {
    }
  }
}

HostApplication::~HostApplication() {
  delete window_.data();
  delete readout_.data();
}

// Members are built once into a static table shared by every instance.
const DispatchTable<HostApplication>& HostApplication::Table() {
  static const DispatchTable<HostApplication> table = [] {
    DispatchTable<HostApplication> t;
    namespace m = h::app;
    t.Property(m::PartPrograms, "PartPrograms", [](HostApplication& a, Args&) { return Obj(a.programs_); });
    t.Property(m::ActivePartProgram, "ActivePartProgram", [](HostApplication& a, Args&) {
      auto active = a.ActiveProgram();
      return active ? Obj(active) : Nothing();
    });
    t.Property(m::Path, "Path", [](HostApplication& a, Args&) { return Variant(a.installFolder_); });
    t.Property(m::PartProgramFolder, "PartProgramFolder",
               [](HostApplication& a, Args&) { return Variant(a.partProgramFolder_); });
    // Always true, because Invoke raises before any member is reached once the host has quit.
    t.Property(m::Alive, "Alive", [](HostApplication&, Args&) { return Variant(true); });
    t.Property(
        m::Visible, "Visible", [](HostApplication& a, Args&) { return Variant(a.visible_); },
        [](HostApplication& a, Args&, const Variant& v) { a.SetVisible(v.ToBool()); });
    t.Property(
        m::QuitPending, "QuitPending", [](HostApplication& a, Args&) { return Variant(a.quitPending_); },
        [](HostApplication& a, Args&, const Variant& v) { a.quitPending_ = v.ToBool(); });
    // Returns true whether or not there was a visible window to raise.
    t.Method(m::BringToFront, "BringToFront", [](HostApplication& a, Args&) {
      if (a.window_ && a.window_->isVisible()) {
        a.window_->raise();
        a.window_->activateWindow();
      }
      return Variant(true);
    });
    t.Method(m::Quit, "Quit", &HostApplication::Quit);
    t.Property(m::EventSource, "EventSource", [](HostApplication& a, Args&) { return Obj(a.events_); });
    t.Property(
        m::Interactive, "Interactive", [](HostApplication& a, Args&) { return Variant(a.interactive_); },
        [](HostApplication& a, Args&, const Variant& v) { a.interactive_ = v.ToBool(); });
    t.Property(
        m::AutomationMode, "AutomationMode", [](HostApplication& a, Args&) { return Variant(a.automationMode_); },
        [](HostApplication& a, Args&, const Variant& v) { a.automationMode_ = v.ToBool(); });
    t.Property(m::LanguageId, "LanguageId", [](HostApplication& a, Args&) { return Variant(a.LanguageId()); });
    t.Method(app_member::PressDialogButton, h::app::PressDialogButton, [](HostApplication& a, Args& args) {
      const Variant& hwnd = common::Arg(args, 0);
      const Variant& button = common::Arg(args, 1);
      // Both the dialog handle and the button id are required.
      if (hwnd.IsMissing() || button.IsMissing()) {
        common::RaisePlatformError(common::err::ArgumentNotOptional, a.TypeName());
      }
      return Variant(a.PressDialogButton(hwnd.ToLong(), button.ToLong()));
    });
    t.Property(
        app_member::ExecutionDelay, "ExecutionDelay", [](HostApplication& a, Args&) { return Variant(a.delay_); },
        [](HostApplication& a, Args&, const Variant& v) { a.SetExecutionDelay(v.ToLong()); });
    t.Property(app_member::StartupOptions, "StartupOptions",
               [](HostApplication& a, Args&) { return Variant(a.startupOptions_); });
    t.Property(app_member::OpenDialogs, "OpenDialogs", [](HostApplication& a, Args&) {
      std::vector<Variant> handles;
      // Handles are listed in the order the dialogs were opened.
      for (const HostDialog& d : a.dialogs_) handles.emplace_back(d.hwnd);
      return Variant(std::move(handles));
    });
    t.Method(app_member::AbortRun, "AbortRun", [](HostApplication& a, Args&) { return Variant(a.AbortRun()); });
    t.Method(app_member::PostCommand, "PostCommand", [](HostApplication& a, Args& args) {
      const Variant& command = common::Arg(args, 0);
      if (command.IsMissing()) common::RaisePlatformError(common::err::ArgumentNotOptional, a.TypeName());
      return Variant(a.PostCommand(command.ToString()));
    });
    t.Property(app_member::MachineError, "MachineError",
               [](HostApplication& a, Args&) { return Variant(a.machineError_); });
    return t;
  }();
  return table;
}

common::Variant HostApplication::Invoke(common::DispId id, common::InvokeKind kind, common::Args& args) {
  // Checked before dispatch, so every member, Alive included, raises once Quit has run.
  if (quit_) RaiseHostGone();
  return DispatchObject<HostApplication>::Invoke(id, kind, args);
}

int32_t HostApplication::LanguageId() const {
  // Read from the settings on every call; missing or non-numeric text gives English.
  const std::string text = SimulatorSetting("Language");
  if (text.empty()) return common::kLanguageEnglish;
  try {
    return Variant(text).ToLong();
  } catch (const AutomationError&) {
    return common::kLanguageEnglish;
  }
}

// ---------------------------------------------------------------------------------------------
// Part programs

std::shared_ptr<PartProgram> HostApplication::Open(const std::string& path, const std::string& machine) {
  const std::string full = ResolveProgramPath(path, partProgramFolder_);
  // Paths are compared after ResolveProgramPath, so two spellings that normalise alike find the
  // same entry; a match is not reloaded.
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if ((*it)->FullPath() == full) {
      // Opening it again makes it the active program.
      auto program = *it;
      open_.erase(it);
      open_.push_back(program);
      Changed();
      return program;
    }
  }
  ProgramData data = LoadProgramFile(full);
  // The program's own seed makes its run repeatable. Otherwise 64 bits are drawn from two
  // random_device calls, with the first shifted into the upper half.
  uint64_t seed = 0;
  if (data.seed) {
    seed = *data.seed;
  } else {
    std::random_device device;
    seed = (static_cast<uint64_t>(device()) << 32) ^ device();
  }
  // Requires the application to be owned by a shared pointer, as Create ensures.
  auto self = std::static_pointer_cast<HostApplication>(shared_from_this());
  auto program = std::make_shared<PartProgram>(self, std::move(data), full, machine, seed);
  open_.push_back(program);
  Changed();
  return program;
}

std::shared_ptr<PartProgram> HostApplication::ActiveProgram() const {
  // The active program is the last in open_; Open moves a reopened program there.
  return open_.empty() ? nullptr : open_.back();
}

std::shared_ptr<PartProgram> HostApplication::ShownProgram() const {
  // During a run the running program is shown, even if another program was opened since.
  return run_.program ? run_.program : ActiveProgram();
}

void HostApplication::Close(const std::shared_ptr<PartProgram>& program) {
  // Null or already-closed programs are ignored, so closing twice fires only one event.
  if (!program || program->IsClosed()) return;
  // A running program is aborted first, so its end events come before the close event.
  if (run_.program == program) FinishRun(h::termination::Aborted);
  program->MarkClosed();
  std::erase(open_, program);
  Changed();
  FireApp(h::app_event::OnClosePartProgram, {Obj(program)});
}

// ---------------------------------------------------------------------------------------------
// Execution

bool HostApplication::Execute(const std::shared_ptr<PartProgram>& program) {
  // Returns false while a run is under way, after Quit, or for a closed program.
  if (quit_ || !program || program->IsClosed() || Running()) return false;
  // Steps need a timer and so an event loop; without an application object this raises instead.
  if (!QCoreApplication::instance()) {
    throw AutomationError(common::err::InvalidCall, h::kProgId, common::FormatMessage(msg::NoEventLoop));
  }
  // A fresh state and a new generation, so Alive checks captured during an earlier run fail.
  run_ = RunState();
  run_.program = program;
  run_.phase = Phase::Starting;
  ++generation_;
  ScheduleStep();
  Changed();
  return true;
}

long HostApplication::CurrentCommand() const {
  // Reports -1 until the first command step has run.
  if (!run_.program || run_.phase == Phase::Starting) return -1;
  return static_cast<long>(run_.position);
}

void HostApplication::ScheduleStep() {
  stepPending_ = true;
  // During a delivery the timer is left alone; Step arms it once the delivery ends, so a sink
  // never starts a nested step.
  if (!delivering_) ArmTimer();
}

void HostApplication::ArmTimer() {
  // Created on first use and owned here; each start resets the full interval.
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { OnTimer(); });
  }
  timer_->start(delay_);
}

void HostApplication::OnTimer() {
  if (delivering_) return;  // armed again when the delivery under way ends
  // A step left pending from a run that has since ended is dropped.
  if (!stepPending_ || !Running()) return;
  stepPending_ = false;
  // Keep the application alive while sinks run: one of them may drop the last reference.
  auto keep = shared_from_this();
  Step();
}

void HostApplication::Step() {
  // delivering_ stays true for the whole step, including every event fire inside it.
  delivering_ = true;
  switch (run_.phase) {
    case Phase::Starting: StepStart(); break;
    case Phase::Commands: StepCommand(); break;
    case Phase::Answered: StepAnswered(); break;
    // These phases wait for a button press or are idle, so no work happens.
    case Phase::WaitingForButton:
    case Phase::Ending:
    case Phase::Idle: break;
  }
  delivering_ = false;
  // Armed again only if the step, or a sink during it, scheduled another step.
  if (stepPending_ && Running() && !quit_) ArmTimer();
  Changed();
}

void HostApplication::StepStart() {
  // Each Alive(gen) check below stops the step when a sink has ended, restarted or quit the run.
  const uint64_t gen = generation_;
  auto program = run_.program;
  program->BeginRun();
  FireApp(h::app_event::OnStartExecution, {Obj(program)});
  if (!Alive(gen)) return;
  FirePart(program, h::part_event::OnStartExecution, {});
  if (!Alive(gen)) return;
  // Commands start at index 0; the panel opens only after both start events.
  run_.phase = Phase::Commands;
  run_.position = 0;
  const std::string name = common::FileNameOf(program->FullPath());
  run_.panelHwnd = OpenDialog(h::dialog::ExecutionPanel, common::FormatMessage(msg::PanelMessage, {Variant(name)}),
                              {{h::dialog::ButtonCancel, common::GetMessage(msg::CancelCaption)}});
  // Scheduled before the panel is announced, so a Cancel pressed from that announcement only sets
  // flags, and the next step ends the run.
  ScheduleStep();
  AnnounceDialog(dialogs_.back());
}

void HostApplication::StepCommand() {
  const uint64_t gen = generation_;
  auto program = run_.program;
  // A requested abort is checked before anything else, so a Cancel ends the run at the next step
  // without running another command.
  if (run_.abortRequested) {
    FinishRun(h::termination::Aborted);
    return;
  }
  const auto& commands = program->Data().commands;
  // Past the last command the run completes; an empty program completes on its first command step.
  if (run_.position >= commands.size()) {
    FinishRun(h::termination::Completed);
    return;
  }
  const size_t index = run_.position;
  const CommandData& c = commands[index];
  switch (c.kind) {
    case BlockKind::Prompt:
      // The run waits for a button; the press schedules the next step.
      run_.phase = Phase::WaitingForButton;
      // The prompt returns without firing executed events or advancing; StepAnswered does both
      // once a button other than Cancel is pressed.
      run_.promptHwnd = OpenDialog(kPromptDialog, c.text.value_or(std::string()), c.buttons);
      AnnounceDialog(dialogs_.back());
      return;
    case BlockKind::Dimension:
      program->Measure(index);
      // Only axis and single dimensions become the readout's current item.
      if (c.role == DimensionRole::Axis || c.role == DimensionRole::Single) {
        readoutProgram_ = program;
        readoutIndex_ = static_cast<long>(index);
      }
      break;
    case BlockKind::Status: {
      const std::string text = c.text.value_or(std::string());
      // An error status also sets MachineError, which stays set until PostCommand clears it.
      if (c.isError) {
        machineError_ = text;
        Changed();
      }
      FireApp(h::app_event::OnUpdateStatusMessage, {Variant(text)});
      if (!Alive(gen)) return;
      FirePart(program,
               c.isError ? h::part_event::OnExecuteDialogErrorMsg : h::part_event::OnExecuteDialogStatusMsg,
               {Variant(text)});
      if (!Alive(gen)) return;
      break;
    }
    case BlockKind::Command:
      // OnAddObject fires only for commands flagged as added.
      if (c.added) {
        FireApp(h::app_event::OnAddObject, {Obj(program), Obj(std::make_shared<HostCommand>(program, index))});
        if (!Alive(gen)) return;
      }
      break;
    case BlockKind::Assignment:
    case BlockKind::Comment: break;
  }
  // Every kind except a prompt reaches this point, fires its executed events and advances one
  // position.
  FireExecuted(index);
  if (!Alive(gen)) return;
  ++run_.position;
  ScheduleStep();
}

void HostApplication::StepAnswered() {
  const uint64_t gen = generation_;
  // Fires the executed events for the prompt that was answered, then moves past it.
  FireExecuted(run_.position);
  if (!Alive(gen)) return;
  ++run_.position;
  run_.phase = Phase::Commands;
  ScheduleStep();
}

void HostApplication::FireExecuted(size_t index) {
  const uint64_t gen = generation_;
  auto program = run_.program;
  // Each event gets its own command object: a sink that steps one as a cursor moves no other.
  auto command = [&] { return Obj(std::make_shared<HostCommand>(program, index)); };
  FirePart(program, h::part_event::OnObjectExecuted, {command()});
  if (!Alive(gen)) return;
  // The second variants carry a constant 1 as their extra argument.
  FirePart(program, h::part_event::OnObjectExecuted2, {command(), Variant(static_cast<int32_t>(1))});
  if (!Alive(gen)) return;
  FireApp(h::app_event::OnObjectExecuted2, {Obj(program), command(), Variant(static_cast<int32_t>(1))});
}

void HostApplication::FinishRun(int32_t termination) {
  // Does nothing without a running program, so a second call is harmless.
  auto program = run_.program;
  if (!program) return;
  // Both dialogs are closed before the state reset forgets their handles.
  if (run_.panelHwnd) CloseDialog(run_.panelHwnd);
  if (run_.promptHwnd) CloseDialog(run_.promptHwnd);
  // The run is over before anyone hears of it, so an end handler may start the next one.
  run_ = RunState();
  ++generation_;
  stepPending_ = false;
  if (timer_) timer_->stop();
  Changed();
  // The application's end event comes first, then the program's, both carrying the termination
  // code.
  FireApp(h::app_event::OnEndExecution, {Obj(program), Variant(termination)});
  FirePart(program, h::part_event::OnEndExecution, {Variant(termination)});
}

void HostApplication::FireApp(common::DispId event, common::Args args) {
  if (quit_) return;
  // A failing client handler must not stop the host.
  try {
    events_->Fire(event, args);
  } catch (const std::exception&) {
  }
}

void HostApplication::FirePart(const std::shared_ptr<PartProgram>& program, common::DispId event, common::Args args) {
  if (quit_) return;
  try {
    program->Fire(event, args);
  } catch (const std::exception&) {
  }
}

// ---------------------------------------------------------------------------------------------
// Dialogs

int32_t HostApplication::OpenDialog(int32_t number, std::string message, std::vector<DialogButton> buttons) {
  HostDialog d;
  // Handles start from nextHwnd_ and go up by 2, so dialogs opened one after another never share a
  // handle.
  d.hwnd = nextHwnd_;
  nextHwnd_ += 2;
  d.number = number;
  d.message = std::move(message);
  d.buttons = std::move(buttons);
  // The first button is the default; a dialog without buttons has 0.
  d.defaultButton = d.buttons.empty() ? 0 : d.buttons.front().id;
  dialogs_.push_back(std::move(d));
  Changed();
  return dialogs_.back().hwnd;
}

void HostApplication::AnnounceDialog(const HostDialog& dialog) {
  Args args{Obj(run_.program), Variant(dialog.number), Variant(dialog.hwnd), Variant(dialog.message)};
  // Always exactly five button slots: missing buttons are sent as 0 and any beyond the fifth are
  // left out, giving ten arguments in all.
  for (size_t i = 0; i < 5; ++i) args.emplace_back(i < dialog.buttons.size() ? dialog.buttons[i].id : 0);
  args.emplace_back(dialog.defaultButton);
  FireApp(h::app_event::OnOpenRemotePanelDialog2, std::move(args));
}

void HostApplication::CloseDialog(int32_t hwnd) {
  // An unknown handle removes nothing.
  std::erase_if(dialogs_, [hwnd](const HostDialog& d) { return d.hwnd == hwnd; });
  Changed();
}

bool HostApplication::AbortRun() {
  // Works like pressing Cancel on the panel, so it fails while the run is still Starting and has
  // no panel yet.
  if (!Running() || !run_.panelHwnd) return false;
  return PressDialogButton(run_.panelHwnd, h::dialog::ButtonCancel);
}

bool HostApplication::PostCommand(const std::string& command) {
  // Only the clear-errors command is understood; any other text returns false.
  if (command != kClearErrorsCommand) return false;
  machineError_.clear();
  Changed();
  return true;
}

bool HostApplication::PressDialogButton(int32_t hwnd, int32_t buttonId) {
  auto dialog = std::find_if(dialogs_.begin(), dialogs_.end(), [hwnd](const HostDialog& d) { return d.hwnd == hwnd; });
  // Also fails for a button the dialog lacks, or when no run is under way.
  if (dialog == dialogs_.end()) return false;
  const bool hasButton = std::any_of(dialog->buttons.begin(), dialog->buttons.end(),
                                     [buttonId](const DialogButton& b) { return b.id == buttonId; });
  if (!hasButton || !Running()) return false;
  // Any button on the prompt answers it, but on the panel only Cancel acts. Any other accepted
  // press returns true and leaves the run as it is.
  if (hwnd == run_.promptHwnd) {
    CloseDialog(hwnd);
    run_.promptHwnd = 0;
    // Cancel on a prompt returns to Commands with the abort flag set, so the next step ends the
    // run as Aborted and the prompt gets no executed event.
    if (buttonId == h::dialog::ButtonCancel) {
      run_.abortRequested = true;
      run_.phase = Phase::Commands;
    } else {
      run_.phase = Phase::Answered;
    }
    ScheduleStep();
  } else if (hwnd == run_.panelHwnd && buttonId == h::dialog::ButtonCancel) {
    run_.abortRequested = true;
    if (run_.promptHwnd) {
      CloseDialog(run_.promptHwnd);
      run_.promptHwnd = 0;
    }
    // Waiting for a prompt or not: the next step ends the run.
    if (run_.phase == Phase::WaitingForButton || run_.phase == Phase::Answered) run_.phase = Phase::Commands;
    ScheduleStep();
  }
  Changed();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Windows and shut-down

void HostApplication::SetVisible(bool visible) {
  // Stored before the widget check, so the Visible property reads back what was set even without
  // widgets.
  visible_ = visible;
  if (!WidgetsAvailable()) return;
  if (visible) {
    // The window is created on first show and is only hidden afterwards.
    if (!window_) window_ = new HostWindow(this);
    window_->Refresh();
    window_->show();
  } else if (window_) {
    window_->hide();
  }
}

void HostApplication::ShowReadout(bool show) {
  readoutShown_ = show;
  if (!WidgetsAvailable()) return;
  if (show) {
    if (!readout_) readout_ = new ReadoutView(this);
    readout_->Refresh();
    readout_->show();
  } else if (readout_) {
    readout_->hide();
  }
}

void HostApplication::Quit() {
  if (quit_) return;
  // A host that goes away says nothing more: no end of run, no closing events.
  run_ = RunState();
  ++generation_;
  stepPending_ = false;
  if (timer_) timer_->stop();
  dialogs_.clear();
  // Programs are marked closed but get no close event.
  for (auto& program : open_) program->MarkClosed();
  open_.clear();
  delete window_.data();
  delete readout_.data();
  visible_ = false;
  readoutShown_ = false;
  quit_ = true;
}

void HostApplication::Changed() {
  // Only windows that exist are refreshed.
  if (window_) window_->Refresh();
  if (readout_) readout_->Refresh();
}

void CheckHostAlive(const std::weak_ptr<HostApplication>& app) {
  // Raises both when the application object is gone and when it has quit.
  auto host = app.lock();
  if (!host || host->HasQuit()) RaiseHostGone();
}

common::Variant PartProgram::Invoke(common::DispId id, common::InvokeKind kind, common::Args& args) {
  // Every program call checks the host first.
  CheckHostAlive(app_);
  return DispatchObject<PartProgram>::Invoke(id, kind, args);
}

// ---------------------------------------------------------------------------------------------
// PartProgramCollection

HostApplication& PartProgramCollection::App() const {
  // Locks the weak reference on each table call, raising when the host is gone or has quit.
  auto app = app_.lock();
  if (!app || app->HasQuit()) RaiseHostGone();
  return *app;
}

common::Variant PartProgramCollection::Invoke(common::DispId id, common::InvokeKind kind, common::Args& args) {
  auto app = app_.lock();
  if (!app || app->HasQuit()) RaiseHostGone();
  return DispatchObject<PartProgramCollection>::Invoke(id, kind, args);
}

const DispatchTable<PartProgramCollection>& PartProgramCollection::Table() {
  static const DispatchTable<PartProgramCollection> table = [] {
    DispatchTable<PartProgramCollection> t;
    t.Property(h::programs::Count, "Count", [](PartProgramCollection& c, Args&) { return Variant(c.App().OpenCount()); });
    t.Method(h::programs::Open, "Open", [](PartProgramCollection& c, Args& args) {
      const Variant& path = common::Arg(args, 0);
      if (path.IsMissing()) common::RaisePlatformError(common::err::ArgumentNotOptional, c.TypeName());
      const Variant& machine = common::Arg(args, 1);
      // A missing machine name is passed as an empty string.
      return Obj(c.App().Open(path.ToString(), machine.IsMissing() ? std::string() : machine.ToString()));
    });
    return t;
  }();
  return table;
}

}  // namespace zephra::hostsim
