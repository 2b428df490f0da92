/*
 * Helpers shared by the subcommands that run part programs. OpenOnStandIn registers and creates
 * the host component and opens the program on the configured machine. ExecuteOnce starts a run and
 * spins the caller's event loop until the caller's end-of-run handler sets the flag, and
 * CloseOnStandIn closes the program and then the host. AnswerPromptLater presses a dialog button
 * from the event loop after a host event returns. OpenHistoryFolder and SavePicture serve the
 * results.
 */
#include "stand_in.h"

#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <iostream>

#include "common/automation_error.h"
#include "common/component_registry.h"
#include "common/default_settings.h"
#include "common/host_interface.h"
#include "common/host_startup.h"
#include "hostsim/host_registration.h"

namespace zephra::tools {

namespace h = common::host;

std::shared_ptr<document::ZEPHistory> OpenHistoryFolder(const std::string& folder, int16_t max) {
  // A non-positive max falls back to the HistoryMaxParts setting. If that is non-positive too, the
  // built-in default is used.
  if (max <= 0) max = document::HistoryMaximumSetting(common::UserSetting("HistoryMaxParts"));
  if (max <= 0) max = document::kDefaultHistoryMax;
  auto history = std::make_shared<document::ZEPHistory>();
  // The folder is made absolute and normalised because the history index names run files by full
  // path. On failure the history's last error object is thrown.
  if (!history->Initialize({}, std::filesystem::absolute(folder).lexically_normal().string(), "", max)) {
    throw *history->LastError();
  }
  return history;
}

OpenedProgram OpenOnStandIn(const std::string& path, int32_t paceMs) {
  OpenedProgram opened;
  opened.machine = common::UserSetting("VRDMachine");
  // With no VRDMachine setting, the offline machine is used.
  if (opened.machine.empty()) opened.machine = h::kOfflineMachine;
  hostsim::RegisterHost();
  // Off-line, the host finds its start-up option file in its folder when it starts.
  common::EnsureHostStartupOptions(opened.machine);
  opened.host = common::CreateObject(h::kProgId);
  // The per-command pace in milliseconds is set on the host before the program is opened.
  opened.host->PutByName("ExecutionDelay", common::Variant(paceMs));
  auto programs = opened.host->Get(h::app::PartPrograms).ToObject();
  opened.program =
      programs->Call(h::programs::Open, {common::Variant(path), common::Variant(opened.machine)}).ToObject();
  return opened;
}

bool ExecuteOnce(common::Dispatch& program, QEventLoop& loop, bool& ended) {
  // ended is reset before Execute. A run that finishes and sets the flag during the call then
  // skips the loop, which would otherwise wait for an end that has already come.
  ended = false;
  if (!program.Call(h::part::Execute).ToBool()) {
    std::cerr << "error: the host is already running a part program\n";
    return false;
  }
  if (!ended) loop.exec();
  return true;
}

void CloseOnStandIn(const OpenedProgram& opened) {
  // Automation errors are swallowed, so a host that is already gone does not fail the caller. If
  // Close throws, Quit is not called.
  try {
    opened.program->Call(h::part::Close);
    opened.host->Call(h::app::Quit);
  } catch (const common::AutomationError&) {
  }
}

void AnswerPromptLater(const std::shared_ptr<common::Dispatch>& host, common::DispId event, const common::Args& args) {
  if (event != h::app_event::OnOpenRemotePanelDialog2) return;
  const int32_t number = common::Arg(args, 1).ToLong();
  const int32_t hwnd = common::Arg(args, 2).ToLong();
  const int32_t button = common::Arg(args, 4).ToLong();
  // The execution panel is left alone, and a prompt with no window handle or no button is ignored.
  if (number == h::dialog::ExecutionPanel || hwnd == 0 || button == 0) return;
  // A zero-delay timer defers the press until the event loop runs again, after the host's event
  // has returned. An error from a dialog that is already gone is swallowed.
  QTimer::singleShot(0, [host, hwnd, button] {
    try {
      host->CallByName(h::app::PressDialogButton, {common::Variant(hwnd), common::Variant(button)});
    } catch (const common::AutomationError&) {
    }
  });
}

bool SavePicture(QWidget* window, const std::string& path) {
  if (!window) return false;
  // Pending events run first, so the window is laid out and painted before it is grabbed.
  QApplication::processEvents();
  return window->grab().save(QString::fromStdString(path), "PNG");
}

}  // namespace zephra::tools
