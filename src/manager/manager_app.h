#pragma once
// The manager as a process: its start-up (settings, the host, the editor component, the
// language, the settings object, the main window), the one-instance rule and the ordered
// shut-down.

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "common/automation_error.h"
#include "common/dispatch.h"

namespace zephra::common::gui {
class SingleInstance;
}

namespace zephra::manager {

class FormMain;

inline constexpr const char* kProductName = "ZEPManager";
inline constexpr const char* kInstanceName = "zephra-manager";
inline constexpr const char* kEditorProgId = "VRDEditor.CZEPEditor";
inline constexpr const char* kPropertyPageProgId = "ZEPMonitor.PropertyPage";

// The process-wide state of the manager.
struct ManagerState {
  std::shared_ptr<common::Dispatch> host;
  std::shared_ptr<common::Dispatch> partPrograms;
  std::shared_ptr<common::Dispatch> editor;
  std::string machine;
  bool hostVisible = false;
  int32_t language = 1033;
  QPointer<FormMain> main;
  std::unique_ptr<common::gui::SingleInstance> instance;
  // The program leaves its event loop when the manager has shut down (not in tests).
  bool exitOnShutDown = false;
  bool running = false;
};

ManagerState& Manager();

// The entry routine: the one-instance rule, then the start-up. Returns whether the main window
// is up. A later start, while another manager of this user and data home runs, asks that one to
// the front and returns false without touching the host.
bool Main();
// Steps 1 to 11 of the start-up; a failure is reported and the shut-down sequence runs.
bool StartManager();
// Releases the settings object, the editor component and the host; each step ignores its own
// errors.
void ShutDown();
bool StartedAsSecondInstance();
// Forgets the state of a manager that has shut down, so another can start in this process.
void ResetManager();

// The editor component: the one made at start-up, or, when the editor was not installed then,
// a new attempt (which raises error 429 while it still is not).
std::shared_ptr<common::Dispatch> EditorComponent();

// number & ": " & description, titled "Error at " & source, exclamation icon.
void ShowError(const common::AutomationError& error);
void ShowError(const std::exception& error);

// Registers what the manager creates by name: the host stand-in where no host is registered,
// the picture library, and the editor and monitor components built with it.
void RegisterManagerProgramComponents();

// Closes the host's active part program (member 2, then its method 20), ignoring errors.
void CloseActivePartProgram();
// Releases the editor component and then the host, showing what closes in the status text.
void ReleaseEditorAndHost(const std::function<void(const std::string&)>& status);

}  // namespace zephra::manager
