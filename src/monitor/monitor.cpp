/*
 * Implements the monitor component behind a dispatch table. Initialize connects two event sinks,
 * one to the part program and one to the host application's event source, reads the user and
 * layout settings, and builds the CommonMonitor controller whose live run follows the part
 * program. The sinks forward host events to the handlers here, which drive that live run and show
 * or raise windows, while reports go out to the context through Post. Until Initialize has built
 * the controller, and again after Terminate or FormClosing drop it, every event handler returns at
 * once.
 */
#include "monitor.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "common/component_registry.h"
#include "common/default_settings.h"
#include "common/gui/handle_table.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "monitor/windows/monitor_form.h"

namespace zephra::monitor {

namespace h = common::host;
namespace ev = common::events;
using common::Args;
using common::AutomationError;
using common::Dispatch;
using common::Variant;

namespace {

// Process-wide: the host application of the last Initialize, and its language.
std::shared_ptr<Dispatch> g_hostApplication;
// Shared by every Monitor in the process; each Initialize overwrites it.
int32_t g_language = common::kLanguageEnglish;

const char* const kColorNames[8] = {"OKColor",           "EmptyColor", "WarningColor", "WarningPlusColor",
                                    "WarningMinusColor", "ErrorColor", "ErrorPlusColor", "ErrorMinusColor"};
// Paired index by index with kColorNames; a colour setting that is absent or unreadable falls back
// to its entry here.
const int32_t kColorDefaults[8] = {65280, 16776960, 65535, 65535, 65535, 255, 255, 255};

// Forwards the host's events to a monitor that may have gone.
class MonitorSink : public common::EventSink {
 public:
  // The weak pointer keeps the sink from holding the monitor alive; partEvents picks which of the
  // two event sets this sink handles.
  MonitorSink(std::weak_ptr<Monitor> monitor, bool partEvents) : monitor_(std::move(monitor)), part_(partEvents) {}
  void OnEvent(Dispatch&, common::DispId event, Args& a) override {
    // Once the monitor is gone, events are dropped.
    auto m = monitor_.lock();
    if (!m) return;
    try {
      if (part_) {
        switch (event) {
          case h::part_event::OnStartExecution: m->OnStartExecution(); break;
          case h::part_event::OnEndExecution: m->OnEndExecution(common::Arg(a, 0).ToLong()); break;
          case h::part_event::OnObjectExecuted2: {
            auto command = common::Arg(a, 0).ToObject();
            const Variant& arm = common::Arg(a, 1);
            // A missing arm argument counts as 0, and a null command is skipped.
            if (command) m->OnObjectExecuted2(*command, arm.IsMissing() ? 0 : arm.ToLong());
            break;
          }
          default: break;  // status and error texts of the execution dialog: nothing
        }
      } else if (event == h::app_event::OnOpenRemotePanelDialog2) {
        // Arguments 1 and 2 carry the dialog ID and the window handle; argument 0 is not used.
        m->OnOpenRemotePanelDialog2(common::Arg(a, 1).ToLong(), common::Arg(a, 2).ToLong());
      }
    } catch (const AutomationError& e) {
      // The error goes back to the host as the contract says; the host does not show it, so
      // the context hears of it too (a run that could not be logged must not pass unnoticed).
      m->SignalError(e.Number(), e.Source(), e.Description());
      throw;
    }
  }

 private:
  std::weak_ptr<Monitor> monitor_;
  bool part_;
};

}  // namespace

const common::DispatchTable<Monitor>& Monitor::Table() {
  // Built once, on the first call, and shared by every Monitor.
  static const common::DispatchTable<Monitor> table = [] {
    common::DispatchTable<Monitor> t;
    t.Property(member::Context, "Context", [](Monitor& m, Args&) { return Variant(m.Context()); });
    t.Method(member::Initialize, "Initialize", [](Monitor& m, Args& a) {
      return Variant(m.Initialize(common::Arg(a, 0).ToObject(), common::Arg(a, 1).ToObject(),
                                  common::Arg(a, 2).ToString()));
    });
    t.Method(member::ShowShell, "ShowShell", &Monitor::ShowShell);
    t.Method(member::SaveVisibleFlag, "SaveVisibleFlag", &Monitor::SaveVisibleFlag);
    t.Method(member::CancelPartProg, "CancelPartProg", &Monitor::CancelPartProg);
    t.Method(member::FormClosing, "FormClosing", &Monitor::FormClosing);
    t.Method(member::HideDisplay, "HideDisplay", &Monitor::HideDisplay);
    t.Method(member::ProcessMessage, "ProcessMessage", &Monitor::ProcessMessage);
    t.Method(member::Terminate, "Terminate", &Monitor::Terminate);
    t.Method(member::SetQuarvexActive, "SetQuarvexActive", [](Monitor& m, Args&) { return Variant(m.SetQuarvexActive()); });
    t.Method(member::SignalError, "SignalError", [](Monitor& m, Args& a) {
      m.SignalError(common::Arg(a, 0).ToLong(), common::Arg(a, 1).ToString(), common::Arg(a, 2).ToString());
      return Variant();
    });
    return t;
  }();
  return table;
}

Monitor::Monitor() = default;

// The sinks are disconnected before the controller is terminated, so no host event reaches a
// controller that is shutting down.
Monitor::~Monitor() {
  Disconnect();
  if (controller_) controller_->Terminate();
}

void Monitor::Disconnect() {
  // A cookie of 0 means that sink is not connected.
  if (part_ && partCookie_) part_->Disconnect(partCookie_);
  if (appEvents_ && appCookie_) appEvents_->Disconnect(appCookie_);
  partCookie_ = appCookie_ = 0;
}

bool Monitor::Initialize(std::shared_ptr<Dispatch> part, std::shared_ptr<Dispatch> context,
                         const std::string& monitorKey) {
  try {
    Disconnect();
    part_ = std::move(part);
    // This throws; the catch below reports the error and Initialize returns false.
    if (!part_) common::RaisePlatformError(common::err::ObjectVariableNotSet, "Monitor.Initialize");
    g_hostApplication = part_->Get(h::part::Application).ToObject();
    appEvents_ = g_hostApplication ? g_hostApplication->Get(h::app::EventSource).ToObject() : nullptr;
    // shared_from_this needs the Monitor to be owned by a shared_ptr, as the registered factory's
    // make_shared provides.
    auto self = std::static_pointer_cast<Monitor>(shared_from_this());
    partCookie_ = part_->Connect(std::make_shared<MonitorSink>(self, true));
    if (appEvents_) appCookie_ = appEvents_->Connect(std::make_shared<MonitorSink>(self, false));
    context_ = std::move(context);
    key_ = monitorKey;

    g_language = common::kLanguageEnglish;
    // A host that cannot tell its language leaves English in force.
    try {
      if (g_hostApplication) g_language = g_hostApplication->Get(h::app::LanguageId).ToLong();
    } catch (const AutomationError&) {
      g_language = common::kLanguageEnglish;
    }
    common::SetLanguage(g_language);
    common::SelectHelpFile(g_language, "zep");

    common::RegEntry reg;
    std::string historyDir, historyTitle;
    int16_t sampleSize = 0;
    // Without the user key, the history folder stays empty, the title takes the default message
    // and averaging is off.
    if (reg.TestKey(common::kUserKey)) {
      reg.OpenKey(common::kUserKey);
      historyDir = reg.GetString("HistoryDirectory");
      if (!historyDir.empty()) historyDir = common::AddSeparator(historyDir);
      historyTitle = reg.GetString("HistoryTitle");
      sampleSize = common::GetIntegerField(reg.GetString("SampleSize"), 0, 0);
    }
    if (historyTitle.empty()) historyTitle = common::GetMessage(msg::DefaultHistoryTitle);
    // Same rule as LiveRun::SetSampleSize: a sample size of 0 or 1 turns averaging off.
    if (sampleSize < 2) sampleSize = 0;

    const std::string monitorPath = std::string(common::kUserKey) + "\\" + key_;
    bool fullScreen = false, okPrint = false;
    int32_t colours[8];
    std::copy(std::begin(kColorDefaults), std::end(kColorDefaults), colours);
    if (reg.TestKey(monitorPath)) {
      reg.OpenKey(monitorPath);
      displayName_ = reg.GetString("Name");
      fullScreen = reg.GetBoolean("FullScreen");
      for (int i = 0; i < 8; ++i) colours[i] = common::GetLongField(reg.GetString(kColorNames[i]), 0, kColorDefaults[i]);
      okPrint = reg.GetBoolean("OkPrintSlides");
    }
    // The key is created first so that the open and the reads below find it even on a first start.
    reg.CreateKey(kLayoutKey);
    reg.OpenKey(kLayoutKey);
    const std::string position = reg.GetString("Position");
    // Position holds "left|top|width|height" as FormClosing writes it; each field takes the
    // default given here when it cannot be read, so "100|200" gives 100, 200, 3900, 2835.
    left_ = common::GetIntegerField(position, 0, 0);
    top_ = common::GetIntegerField(position, 1, 6165);
    width_ = common::GetIntegerField(position, 2, 3900);
    height_ = common::GetIntegerField(position, 3, 2835);
    visible_ = common::GetIntegerField(reg.GetString("Visible"), 0, 0) != 0;

    controller_ = std::make_shared<CommonMonitor>();
    // The part program is handed over before the controller's Initialize, so the live run already
    // knows it then.
    controller_->Live().SetPartProgram(part_);
    controller_->Initialize(this, key_, displayName_, historyDir, historyTitle, sampleSize, left_, top_, width_, height_,
                            fullScreen, okPrint);
    controller_->Settings(displayName_, colours[0], colours[1], colours[2], colours[3], colours[4], colours[5],
                          colours[6], colours[7]);
    if (visible_) {
      visible_ = false;  // shown afresh, with its event
      ShowWindow();
    }
    return true;
  } catch (const AutomationError& e) {
    SignalError(e.Number(), e.Source(), e.Description());
    return false;
  }
}

// With no context nothing is sent; an error raised by the context is swallowed, so reporting never
// fails the caller.
void Monitor::Post(int16_t event, std::vector<Variant> data) {
  try {
    if (context_) context_->CallByName("MonitorEventPost", {Variant(event), Variant(std::move(data))});
  } catch (const AutomationError&) {
  }
}

void Monitor::ShowShell() { Post(ev::EventMonitorWindow, {Variant(ev::ShowShellRequest), Variant(kMonitorProgId)}); }

// Written as "1" or "0", which Initialize reads back as field 0 of Visible.
void Monitor::SaveVisibleFlag(bool save) {
  try {
    common::RegEntry reg;
    reg.CreateKey(kLayoutKey);
    reg.OpenKey(kLayoutKey);
    reg.SetString("Visible", save ? "1" : "0");
  } catch (const AutomationError&) {
  }
}

void Monitor::ShowWindow() {
  if (!controller_) return;
  try {
    // An already visible window is only brought up again: no WindowShown event and no saved flag.
    if (controller_->Visible()) {
      controller_->ShowDisplay();
      return;
    }
  } catch (const AutomationError&) {
  }
  // Each step is tried on its own, so a failure in one does not skip the others.
  try {
    controller_->SetVisible(true);
  } catch (const AutomationError&) {
  }
  try {
    controller_->ShowDisplay();
  } catch (const AutomationError&) {
  }
  visible_ = true;
  Post(ev::EventMonitorWindow, {Variant(ev::WindowShown), Variant(key_)});
  SaveVisibleFlag(true);
}

// Terminate passes false, so the saved Visible flag keeps its value for the next Initialize.
void Monitor::HideDisplay(bool saveVisible) {
  try {
    if (controller_) controller_->SetVisible(false);
  } catch (const AutomationError&) {
  }
  visible_ = false;
  Post(ev::EventMonitorWindow, {Variant(ev::WindowHidden), Variant(key_)});
  if (saveVisible) SaveVisibleFlag(false);
}

void Monitor::ProcessMessage(int16_t event, const Variant& data) {
  try {
    switch (event) {
      case ev::MsgShow: ShowWindow(); break;
      case ev::MsgHide: HideDisplay(true); break;
      case ev::MsgToggle:
        if (controller_ && controller_->Visible()) {
          HideDisplay(true);
        } else {
          ShowWindow();
        }
        break;
      case ev::MsgSetSlideShow: {
        std::string file;
        // An array gives its first element; a missing or empty value leaves the name empty, which
        // clears the live run's slide show.
        if (data.IsArray()) {
          if (!data.ToArray().empty()) file = data.ToArray()[0].ToString();
        } else if (!data.IsMissing() && !data.IsEmpty()) {
          file = data.ToString();
        }
        if (controller_) controller_->Live().SetSlideShowFile(file);
        break;
      }
      default: break;
    }
  } catch (const AutomationError&) {
  }
}

void Monitor::FormClosing(int16_t& left, int16_t& top, int16_t& width, int16_t& height) {
  // The arguments are only read; they become the placement the next Initialize starts from.
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  try {
    common::RegEntry reg;
    reg.CreateKey(kLayoutKey);
    reg.OpenKey(kLayoutKey);
    reg.SetString("Position", std::to_string(left) + "|" + std::to_string(top) + "|" + std::to_string(width) + "|" +
                                  std::to_string(height));
  } catch (const AutomationError&) {
  }
  // The controller is in the middle of unloading its window: it goes once that is done.
  if (controller_) {
    // After the move controller_ is null, so later events return early; the lambda's copy holds
    // the controller until the queued call has run on the event loop.
    auto keep = std::move(controller_);
    QTimer::singleShot(0, QCoreApplication::instance(), [keep] {});
  }
}

void Monitor::Terminate() {
  HideDisplay(false);
  if (controller_) {
    // The local copy keeps the controller alive through its own Terminate, even if a call back
    // into this monitor, such as FormClosing, empties controller_ meanwhile.
    auto keep = controller_;
    try {
      keep->Terminate();
    } catch (const AutomationError&) {
    }
    controller_.reset();
  }
  // The message catalogues stay loaded: the shell and the other monitors of this process use
  // them too.
  g_hostApplication.reset();
  // Disconnect last; the hide above still posts to the context first.
  Disconnect();
}

// The pointer is process-wide, so the last Initialize or Terminate of any Monitor decides the
// answer.
bool Monitor::HasHostApplication() const { return g_hostApplication != nullptr; }

void Monitor::PostPartStatus(int32_t subCode) { Post(ev::EventPartStatus, {Variant(subCode)}); }

void Monitor::SignalError(int32_t number, const std::string& source, const std::string& text) {
  Post(ev::EventMonitorError, {Variant(number), Variant(source), Variant(text)});
}

// --- the host's events ---

void Monitor::OnStartExecution() {
  if (!controller_) return;
  // The live run starts before prompts and status are activated, and the window is shown once the
  // run is set up.
  controller_->Live().OnStartExecution();
  controller_->SetPromptActive(true);
  controller_->SetStatusActive(true);
  ShowWindow();
}

void Monitor::OnEndExecution(int32_t terminationType) {
  if (!controller_) return;
  // An end event that finds no run in progress leaves the live run untouched; prompts and status
  // are turned off in any case.
  if (controller_->Live().Running()) controller_->Live().OnEndExecution(terminationType);
  controller_->SetPromptActive(false);
  controller_->SetStatusActive(false);
  controller_->SetActive();
}

void Monitor::CancelPartProg() {
  // The context is asked to abort even when no controller exists.
  if (context_) context_->CallByName("AgentAbort");
  if (!controller_) return;
  controller_->Live().CancelRun();
  controller_->SetPromptActive(false);
  controller_->SetActive();
}

void Monitor::OnObjectExecuted2(Dispatch& command, int32_t) {
  if (!controller_) return;
  // StartCount changes when executing the command restarted the live show, for example on a
  // slide-show switch; only then is the window shown.
  const int before = controller_->StartCount();
  // Host errors are dropped inside: the command is then not shown.
  controller_->Live().OnObjectExecuted2(command);
  // controller_ is checked again because the call may have led to it being dropped.
  if (controller_ && controller_->StartCount() != before) ShowWindow();
}

void Monitor::OnOpenRemotePanelDialog2(int32_t dialogId, int32_t hwnd) {
  // A nonzero ID or handle only records the window: the execution panel is kept in panel_, other
  // dialogs are raised at once. Both zero brings the host and the recorded windows to the front.
  if (dialogId != 0 || hwnd != 0) {
    lastDialog_ = hwnd;
    if (dialogId == h::dialog::ExecutionPanel) {
      panel_ = hwnd;
    } else {
      RaiseWindow(hwnd);
    }
    return;
  }
  SetQuarvexActive();
}

bool Monitor::RaiseWindow(int32_t handle) {
  // Handle 0 means no window has been recorded, so nothing is raised.
  if (handle == 0) return false;
  if (QWidget* w = common::gui::HandleTable::Instance().Widget(handle)) {
    monitor::RaiseWindow(w);
    return true;
  }
  // The host's own dialogs live in the host: it is enough that the dialog is still open there,
  // the host being in front already.
  try {
    if (!g_hostApplication) return false;
    const Variant open = g_hostApplication->GetByName("OpenDialogs");
    if (!open.IsArray()) return false;
    // A handle found among the host's open dialogs counts as raised.
    for (const Variant& v : open.ToArray()) {
      if (v.ToLong() == handle) return true;
    }
  } catch (const AutomationError&) {
  }
  return false;
}

bool Monitor::SetQuarvexActive() {
  if (!g_hostApplication) return false;
  bool ok = true;
  try {
    ok = g_hostApplication->Call(h::app::BringToFront).ToBool();
  } catch (const AutomationError&) {
    ok = false;
  }
  // Both windows are raised whatever the first call gave.
  const bool panel = RaiseWindow(panel_);
  const bool dialog = RaiseWindow(lastDialog_);
  // True only when all three calls succeeded, so with panel_ still 0 the result is false even when
  // the host came to the front.
  return ok && panel && dialog;
}

void RegisterMonitorComponent(bool writeClassHive) {
  // The factory creates the Monitor with make_shared, which Initialize relies on for
  // shared_from_this.
  common::RegisterProgramFolderComponent(
      kMonitorProgId, kMonitorClassId, kMonitorServer, true, [] { return std::make_shared<Monitor>(); },
      writeClassHive);
}

}  // namespace zephra::monitor
