/*
 * Holds the editor's process-wide state in file-local globals: the host application, its
 * part-program collection and the machine name. The same file provides the helpers that report
 * errors through the prompts. The machine name is read lazily: MachineName runs EditorProcessStart
 * on its first call. ResetEditorProcessState clears everything, so the next call reads the
 * registry again.
 */
#include "editor/editor_support.h"

#include <QApplication>
#include <QCursor>

#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "common/host_interface.h"

namespace zephra::editor {

namespace {
std::shared_ptr<common::Dispatch> gApp;
std::shared_ptr<common::Dispatch> gPrograms;
std::string gMachine;
bool gMachineRead = false;
}  // namespace

QString Text(int32_t number) { return QString::fromStdString(common::GetMessage(number)); }

void ReportError(const common::AutomationError& e) {
  common::CurrentPrompts().StandardMessage(std::to_string(e.Number()) + ": " + e.Description(),
                                           common::mb::Exclamation, "Error at " + e.Source());
}

void ReportCurrentException() {
  // This must run inside a catch block, because the bare throw rethrows the exception being
  // handled. Exceptions that are neither AutomationError nor std::exception are not caught here
  // and propagate to the caller.
  try {
    throw;
  } catch (const common::AutomationError& e) {
    ReportError(e);
  } catch (const std::exception& e) {
    ReportError(common::AutomationError(common::err::InvalidCall, common::GetMessage(31192), e.what()));
  }
}

void SetHostApplication(std::shared_ptr<common::Dispatch> app, std::shared_ptr<common::Dispatch> programs) {
  gApp = std::move(app);
  gPrograms = std::move(programs);
}
std::shared_ptr<common::Dispatch> HostApplication() { return gApp; }
std::shared_ptr<common::Dispatch> PartPrograms() { return gPrograms; }

void EditorProcessStart() {
  // The flag is set before the read, so a failing registry still counts as read and later calls
  // reuse the fallback name. An empty value is replaced by the offline machine name and written
  // back. If that write throws, the name already set is kept.
  gMachineRead = true;
  gMachine.clear();
  try {
    common::RegEntry reg;
    reg.CreateKey("USER_ZEP");
    gMachine = reg.GetString("VRDMachine");
    if (gMachine.empty()) {
      gMachine = common::host::kOfflineMachine;
      reg.SetString("VRDMachine", gMachine);
    }
  } catch (const common::AutomationError&) {
    if (gMachine.empty()) gMachine = common::host::kOfflineMachine;
  }
}

std::string MachineName() {
  if (!gMachineRead) EditorProcessStart();
  return gMachine;
}

void ResetEditorProcessState() {
  gApp.reset();
  gPrograms.reset();
  gMachine.clear();
  gMachineRead = false;
}

}  // namespace zephra::editor
