/*
 * Implements the report monitor component: the host creates it through the registered factory and
 * drives it through the dispatch table, while the part's events reach it through a sink.
 * Initialize must come first: it connects the sink, loads the language and the saved window
 * position, and creates or reuses frmMain. Terminate and the destructor disconnect the sink and
 * terminate the window. Event callbacks and messages do nothing while no window exists.
 */
#include "report_monitor.h"

#include <QGuiApplication>

#include "common/component_registry.h"
#include "common/default_settings.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "report/windows/frm_main.h"

namespace zephra::report {

namespace h = common::host;
namespace ev = common::events;
using common::Args;
using common::AutomationError;
using common::Dispatch;
using common::Variant;

namespace {

// Set by Initialize from the part's Application and read by LoadDefaultLanguage; shared by every
// monitor instance in the process.
std::shared_ptr<Dispatch> g_hostApplication;
int32_t g_language = common::kLanguageEnglish;

class ReportSink : public common::EventSink {
 public:
  // Holds the monitor weakly, so the part's connection does not keep it alive, and events arriving
  // after its destruction are dropped.
  explicit ReportSink(std::weak_ptr<ReportMonitor> monitor) : monitor_(std::move(monitor)) {}
  void OnEvent(Dispatch&, common::DispId event, Args& a) override {
    auto m = monitor_.lock();
    if (!m) return;
    switch (event) {
      case h::part_event::OnStartExecution: m->OnStartExecution(); break;
      case h::part_event::OnObjectExecuted2:
        // The executed command is argument 0; an event without an object there is ignored.
        if (auto command = common::Arg(a, 0).ToObject()) m->OnObjectExecuted2(*command);
        break;
      default: break;
    }
  }

 private:
  std::weak_ptr<ReportMonitor> monitor_;
};

}  // namespace

const common::DispatchTable<ReportMonitor>& ReportMonitor::Table() {
  // Built once on first use, mapping each member DispId to its method; Initialize needs a lambda
  // to convert its three arguments.
  static const common::DispatchTable<ReportMonitor> table = [] {
    common::DispatchTable<ReportMonitor> t;
    t.Method(member::LoadDefaultLanguage, "LoadDefaultLanguage", &ReportMonitor::LoadDefaultLanguage);
    t.Method(member::Initialize, "Initialize", [](ReportMonitor& m, Args& a) {
      return Variant(m.Initialize(common::Arg(a, 0).ToObject(), common::Arg(a, 1).ToObject(),
                                  common::Arg(a, 2).ToString()));
    });
    t.Method(member::Terminate, "Terminate", &ReportMonitor::Terminate);
    t.Method(member::FormClosing, "FormClosing", &ReportMonitor::FormClosing);
    t.Method(member::HideDisplay, "HideDisplay", &ReportMonitor::HideDisplay);
    t.Method(member::ProcessEvent, "ProcessEvent", &ReportMonitor::ProcessEvent);
    t.Method(member::ProcessMessage, "ProcessMessage", &ReportMonitor::ProcessMessage);
    return t;
  }();
  return table;
}

ReportMonitor::ReportMonitor() = default;

ReportMonitor::~ReportMonitor() {
  Disconnect();
  // window_ is a QPointer, so a window already deleted reads null and is skipped.
  if (window_) {
    window_->Terminate();
  }
}

void ReportMonitor::Disconnect() {
  // A cookie of 0 means not connected; resetting it makes a second call do nothing.
  if (part_ && partCookie_) part_->Disconnect(partCookie_);
  partCookie_ = 0;
}

void ReportMonitor::LoadDefaultLanguage() {
  g_language = common::kLanguageEnglish;
  try {
    // English stays when there is no host application or reading its language raises an
    // AutomationError.
    if (g_hostApplication) g_language = g_hostApplication->Get(h::app::LanguageId).ToLong();
  } catch (const AutomationError&) {
    g_language = common::kLanguageEnglish;
  }
  common::SetLanguage(g_language);
}

bool ReportMonitor::Initialize(std::shared_ptr<Dispatch> part, std::shared_ptr<Dispatch> context,
                               const std::string& monitorKey) {
  try {
    // Drops any sink from an earlier Initialize, so re-initializing never leaves two sinks
    // connected.
    Disconnect();
    part_ = std::move(part);
    if (!part_) common::RaisePlatformError(common::err::ObjectVariableNotSet, "ReportMonitor.Initialize");
    g_hostApplication = part_->Get(h::part::Application).ToObject();
    // shared_from_this requires the monitor to be owned by a shared_ptr, as the registered
    // factory's make_shared provides.
    partCookie_ = part_->Connect(
        std::make_shared<ReportSink>(std::static_pointer_cast<ReportMonitor>(shared_from_this())));
    context_ = std::move(context);
    key_ = monitorKey;
    LoadDefaultLanguage();
    common::SelectHelpFile(g_language, "zep");
    common::RegEntry reg;
    reg.CreateKey(kReportLayoutKey);
    reg.OpenKey(kReportLayoutKey);
    const std::string position = reg.GetString("Position");
    // Position holds "left|top|width|height" as FormClosing writes it; a missing field takes its
    // default, so an empty string gives 0, 6165, 3900, 2835.
    left_ = common::GetIntegerField(position, 0, 0);
    top_ = common::GetIntegerField(position, 1, 6165);
    width_ = common::GetIntegerField(position, 2, 3900);
    height_ = common::GetIntegerField(position, 3, 2835);
    visible_ = common::GetIntegerField(reg.GetString("Visible"), 0, 0) != 0;
    // Reused across Initialize calls; a new window is made only when none exists or the old one
    // was deleted.
    if (!window_) window_ = new FrmMain();
    window_->Initialize(this, left_, top_, width_, height_);
    return true;
  } catch (const AutomationError&) {
    return false;
  }
}

void ReportMonitor::Terminate() {
  // The window is terminated and forgotten, then the sink disconnected and the part released, so
  // nothing from this run remains for a later Initialize.
  if (window_) window_->Terminate();
  window_ = nullptr;
  Disconnect();
  part_.reset();
}

void ReportMonitor::FormClosing(int16_t& left, int16_t& top, int16_t& width, int16_t& height) {
  // The geometry is kept in memory even if saving fails; registry errors are swallowed, so closing
  // is never interrupted.
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  try {
    common::RegEntry reg;
    reg.CreateKey(kReportLayoutKey);
    reg.OpenKey(kReportLayoutKey);
    reg.SetString("Position", std::to_string(left) + "|" + std::to_string(top) + "|" + std::to_string(width) + "|" +
                                  std::to_string(height));
  } catch (const AutomationError&) {
  }
}

void ReportMonitor::HideDisplay(bool) {
  // The flag argument is ignored; hiding always clears visible_.
  if (window_) window_->hide();
  visible_ = false;
  try {
    if (context_) {
      // Tells the shell's context that the monitor with this key was hidden; a failing post is
      // ignored.
      context_->CallByName("MonitorEventPost",
                           {Variant(ev::EventMonitorWindow),
                            Variant(std::vector<Variant>{Variant(ev::WindowHidden), Variant(key_)})});
    }
  } catch (const AutomationError&) {
  }
}

void ReportMonitor::Show() {
  if (!window_) return;
  window_->show();
  // Without a window system (offscreen) there is no stacking order to change.
  if (QGuiApplication::platformName() != "offscreen") {
    window_->raise();
    window_->activateWindow();
  }
}

void ReportMonitor::ProcessMessage(int16_t event, const Variant&) {
  if (!window_) return;
  switch (event) {
    case ev::MsgShow: Show(); break;
    case ev::MsgHide: window_->hide(); break;
    case ev::MsgToggle:
      // Toggle follows the window's actual visibility and shows through Show, so the window is
      // also raised.
      if (window_->isVisible()) {
        window_->hide();
      } else {
        Show();
      }
      break;
    default: break;
  }
}

void ReportMonitor::OnStartExecution() {
  // Both callbacks need a window and a part; before Initialize or after Terminate host events are
  // ignored.
  if (window_ && part_) window_->NewReport(*part_);
}

void ReportMonitor::OnObjectExecuted2(Dispatch& command) {
  if (window_ && part_) window_->OnObjectExecuted(command, *part_);
}

void RegisterReportComponent(bool writeClassHive) {
  // Registered as a program-folder component whose factory makes a shared_ptr-owned monitor;
  // writeClassHive is passed through, false when called from the component library's entry point.
  common::RegisterProgramFolderComponent(
      kReportProgId, kReportClassId, kReportServer, true, [] { return std::make_shared<ReportMonitor>(); },
      writeClassHive);
}

}  // namespace zephra::report
