/*
 * Exposes the status-monitor component to its host through a dispatch table that maps dispatch
 * numbers to the member functions below. Initialize keeps the context, reads the machine key,
 * connects a shared-data object, applies the language, reads the display name and stored layout,
 * registers for part-status events and creates the window. Later calls (ProcessEvent,
 * ProcessMessage, HideDisplay, FormClosing) act through window_, a QPointer that FormClosing
 * clears when the window closes, so a null window_ means the next ShowWindow builds a new one.
 * Terminate saves the visible flag, hides and unloads the window and drops the context. Most later
 * methods swallow AutomationError so one failing step does not stop the rest.
 */
#include "status_monitor.h"

#include "common/component_registry.h"
#include "common/event_def.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "monitor/status/frm_status_monitor.h"

namespace zephra::monitor {

namespace ev = common::events;
using common::Args;
using common::AutomationError;
using common::Dispatch;
using common::Variant;

namespace {

// The 16-bit by-reference arguments of FormClosing.
int16_t ShortArg(const Args& a, size_t i) { return common::Arg(a, i).ToInt(); }

}  // namespace

// The table is built once, on the first call, by the function-local static. Initialize's wrapper
// passes a null context when argument 1 is not an object, so Initialize then raises
// ObjectVariableNotSet and returns false through its catch.
const common::DispatchTable<StatusMonitor>& StatusMonitor::Table() {
  namespace m = status_member;
  static const common::DispatchTable<StatusMonitor> table = [] {
    common::DispatchTable<StatusMonitor> t;
    t.Method(m::Initialize, "Initialize", [](StatusMonitor& s, Args& a) {
      return Variant(s.Initialize(common::Arg(a, 0).ToString(),
                                  common::Arg(a, 1).IsObject() ? common::Arg(a, 1).ToObject() : nullptr));
    });
    t.Method(m::ShowShell, "ShowShell", &StatusMonitor::ShowShell);
    t.Method(m::SaveVisibleFlag, "SaveVisibleFlag", &StatusMonitor::SaveVisibleFlag);
    t.Method(m::FormClosing, "FormClosing", [](StatusMonitor& s, Args& a) {
      // All four arguments must be present; with fewer, the error is raised before any is read.
      // Width and height are converted but FormClosing ignores them.
      if (a.size() < 4) common::RaisePlatformError(common::err::ArgumentNotOptional, "StatusMonitor");
      s.FormClosing(ShortArg(a, 0), ShortArg(a, 1), ShortArg(a, 2), ShortArg(a, 3));
      return Variant();
    });
    t.Method(m::HideDisplay, "HideDisplay", &StatusMonitor::HideDisplay);
    t.Property(m::Context, "Context", [](StatusMonitor& s, Args&) { return Variant(s.Context()); });
    t.Method(m::ProcessEvent, "ProcessEvent", &StatusMonitor::ProcessEvent);
    t.Method(m::ProcessMessage, "ProcessMessage", &StatusMonitor::ProcessMessage);
    t.Method(m::Terminate, "Terminate", &StatusMonitor::Terminate);
    t.Method(m::ClearErrors, "ClearErrors", &StatusMonitor::ClearErrors);
    t.Method(m::AbortPart, "AbortPart", &StatusMonitor::AbortPart);
    return t;
  }();
  return table;
}

StatusMonitor::StatusMonitor() = default;

// The window's owner pointer is cleared first, so the window no longer refers to this object once
// it is gone.
StatusMonitor::~StatusMonitor() {
  if (window_) {
    window_->Disconnect();
    delete window_.data();
  }
}

bool StatusMonitor::Initialize(const std::string& monitorInfVal, std::shared_ptr<Dispatch> context) {
  try {
    context_ = std::move(context);
    key_ = monitorInfVal;
    if (!context_) common::RaisePlatformError(common::err::ObjectVariableNotSet, "StatusMonitor.Initialize");
    machineKey_ = context_->GetByName("MachineKey").ToString();

    sharedData_ = common::CreateObject(kSharedDataProgId);
    const Variant process = context_->GetByName("CommonDataProcess");
    const Variant handle = context_->GetByName("CommonDataHandle");
    // A false reply ends Initialize with no window created and no events registered, though
    // context_ and key_ stay set.
    if (!sharedData_->CallByName("Initialize", {process, handle}).ToBool()) return false;

    const int32_t language = context_->GetByName("Language").ToLong();
    common::SetLanguage(language);
    common::SelectHelpFile(language, "zep");

    displayName_ = ReadDisplayName();

    layoutKey_ = context_->GetByName("UserKey").ToString() + kStatusLayoutSubkey;
    common::RegEntry reg;
    // The key is created if missing, so OpenKey succeeds on a first run. Position holds the
    // left|top pair that FormClosing writes, read back as fields 0 and 1.
    if (!reg.TestKey(layoutKey_)) reg.CreateKey(layoutKey_);
    reg.OpenKey(layoutKey_);
    const std::string position = reg.GetString("Position");
    left_ = common::GetIntegerField(position, 0, 0);
    top_ = common::GetIntegerField(position, 1, 6165);
    visible_ = common::GetIntegerField(reg.GetString("Visible"), 0, 1) != 0;

    context_->CallByName("MonitorRegisterEvents",
                         {Variant(key_), Variant(std::vector<Variant>{Variant(ev::EventPartStatus)})});

    // The window is created on every successful Initialize; it is shown only when the stored
    // Visible field is nonzero.
    CreateWindow();
    if (visible_) ShowWindow();
    return true;
  } catch (const AutomationError& e) {
    // Any AutomationError above is shown to the user in an OK message box, and Initialize returns
    // false.
    common::CurrentPrompts().StandardMessage(e.Description(), common::mb::OK, "");
    return false;
  }
}

std::string StatusMonitor::ReadDisplayName() const {
  common::RegEntry reg;
  // An unknown key gives an empty name. Only a name starting with '@' goes through ResolveText.
  if (!reg.TestKey(key_)) return "";
  reg.OpenKey(key_);
  const std::string name = reg.GetString("Name");
  // Only references are resolved: a name written out stays as it is.
  return !name.empty() && name[0] == '@' ? common::ResolveText(name) : name;
}

void StatusMonitor::WriteLayout(const std::string& name, const std::string& value) const {
  common::RegEntry reg;
  if (!reg.TestKey(layoutKey_)) reg.CreateKey(layoutKey_);
  reg.OpenKey(layoutKey_);
  reg.SetString(name, value);
}

// Does nothing before Initialize sets a context or after Terminate resets it.
void StatusMonitor::Post(int16_t event, std::vector<Variant> data) {
  if (!context_) return;
  context_->CallByName("MonitorEventPost", {Variant(event), Variant(std::move(data))});
}

// Does not free an existing window; ShowWindow calls it only when window_ is null.
void StatusMonitor::CreateWindow() {
  window_ = new FrmStatusMonitor();
  window_->DisplayMonitor(this, key_, displayName_, left_, top_);
}

// visible_ becomes true in all three cases. A new window also records Visible=1. An already
// visible window is only brought to the front, and the function returns without rereading the name
// or posting WindowShown.
void StatusMonitor::ShowWindow() {
  visible_ = true;
  try {
    if (!window_) {
      CreateWindow();
      window_->show();
      WriteLayout("Visible", "1");
    } else if (window_->isVisible()) {
      window_->raise();
      window_->activateWindow();
      return;
    } else {
      window_->show();
      window_->raise();
      window_->activateWindow();
    }
  } catch (const AutomationError&) {
  }
  try {
    displayName_ = ReadDisplayName();
  } catch (const AutomationError&) {
  }
  try {
    Post(ev::EventMonitorWindow, {Variant(ev::WindowShown), Variant(key_)});
  } catch (const AutomationError&) {
  }
}

void StatusMonitor::ShowShell() { Post(ev::EventMonitorWindow, {Variant(ev::ShowShellRequest), Variant(key_)}); }

void StatusMonitor::SaveVisibleFlag(bool visible) { WriteLayout("Visible", visible ? "1" : "0"); }

void StatusMonitor::FormClosing(int16_t left, int16_t top, int16_t, int16_t) {
  if (!window_) return;
  try {
    left_ = left;
    top_ = top;
    WriteLayout("Position", std::to_string(left_) + "|" + std::to_string(top_));
  } catch (const AutomationError&) {
  }
  // window_ is cleared even if the position write failed, so the next ShowWindow or part-status
  // event builds a new window.
  window_ = nullptr;
}

void StatusMonitor::HideDisplay(bool saveVisible) {
  if (!window_) return;
  visible_ = false;
  window_->hide();
  try {
    Post(ev::EventMonitorWindow, {Variant(ev::WindowHidden), Variant(key_)});
  } catch (const AutomationError&) {
  }
  // Terminate passes false so that the flag it has just saved is not overwritten with 0, since
  // this method clears visible_.
  if (saveVisible) {
    try {
      WriteLayout("Visible", "0");
    } catch (const AutomationError&) {
    }
  }
}

void StatusMonitor::ProcessEvent(int16_t event, const Variant& data) {
  if (event != ev::EventPartStatus) return;
  try {
    // A part-status event with no window opens one, which also sets visible_.
    if (!window_) ShowWindow();
    if (!window_ || !data.IsArray() || data.ToArray().empty()) return;
    const auto& items = data.ToArray();
    // Item 0 is the code. For {0, x, "P1"} the window starts "P1", and a start with fewer than
    // three items gets an empty name. {1} or {2} ends the run.
    switch (items[0].ToLong()) {
      case 0: window_->ProgramStart(items.size() > 2 ? items[2].ToString() : std::string()); break;
      case 1:
      case 2: window_->ProgramEnd(); break;
      default: break;  // the live monitor's result codes and others: nothing
    }
  } catch (const AutomationError&) {
  }
}

void StatusMonitor::ProcessMessage(int16_t event, const Variant&) {
  try {
    switch (event) {
      case ev::MsgReload: displayName_ = ReadDisplayName(); break;
      case ev::MsgShow: ShowWindow(); break;
      case ev::MsgHide: HideDisplay(true); break;
      case ev::MsgToggle:
        // Toggle shows when there is no window or it is hidden; otherwise it hides and stores
        // Visible=0.
        if (!window_ || !window_->isVisible()) {
          ShowWindow();
        } else {
          HideDisplay(true);
        }
        break;
      default: break;
    }
  } catch (const AutomationError&) {
  }
}

void StatusMonitor::Terminate() {
  try {
    // The flag is saved before HideDisplay clears visible_, so a monitor that was showing reopens
    // shown next time.
    SaveVisibleFlag(visible_);
  } catch (const AutomationError&) {
  }
  try {
    HideDisplay(false);
  } catch (const AutomationError&) {
  }
  if (window_) {
    // Unload sends FormClosing, which clears window_, so the call goes through a local copy; the
    // assignment after it covers the case where window_ was not cleared.
    QPointer<FrmStatusMonitor> w = window_;
    w->Unload();
    window_ = nullptr;
  }
  context_.reset();
  sharedData_.reset();
}

void StatusMonitor::ClearErrors() {
  if (context_) context_->CallByName("CommandPostPriority", {Variant(std::string(kClearErrorsCommand))});
}

void StatusMonitor::AbortPart() {
  if (context_) context_->CallByName("AgentAbort");
}

void RegisterStatusMonitorComponent(bool writeClassHive) {
  // Each creation through the registry gets a fresh shared StatusMonitor.
  common::RegisterProgramFolderComponent(
      kStatusMonitorProgId, kStatusMonitorClassId, "libzephra_monitor", true,
      [] { return std::make_shared<StatusMonitor>(); }, writeClassHive);
}

}  // namespace zephra::monitor
