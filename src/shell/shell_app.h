#pragma once
// The shell as a process: its start-up (settings, the host, the language, the main menu, the
// context manager), the one-instance rule, the ordered shut-down, and the small public class
// "ZEPShell.Application".

#include <QPointer>
#include <memory>
#include <string>

#include "common/automation_error.h"
#include "common/dispatch.h"
#include "shell/context_manager.h"

namespace zephra::common::gui {
class SingleInstance;
}

namespace zephra::shell {

class FormMainMenu;

inline constexpr const char* kProductName = "ZEPShell";
inline constexpr const char* kApplicationProgId = "ZEPShell.Application";
inline constexpr const char* kInstanceName = "zephra-shell";

// The process-wide state of the shell.
struct ShellState {
  eSTATE state = eSTATE::Starting;
  std::shared_ptr<common::Dispatch> host;
  std::shared_ptr<common::Dispatch> partPrograms;
  std::shared_ptr<common::Dispatch> activePartProgram;
  std::string machine;
  bool quitAfterExecution = false;
  bool hostVisible = false;
  bool hideExecutionButtons = false;
  int32_t language = 1033;
  bool closing = false;
  QPointer<FormMainMenu> mainMenu;
  std::shared_ptr<CContextManager> context;
  std::unique_ptr<common::gui::SingleInstance> instance;
  // The program leaves its event loop when the shell has shut down (not in tests).
  bool exitOnShutDown = false;
};

ShellState& Shell();

// The entry routine: starts the shell, shutting down again when the start fails. Returns
// whether the shell runs (its window is up). A later start, while another shell of this user
// and data home runs, asks that one to the front and returns false without touching the host.
bool Main();
bool StartShell();
// Idempotent: each step ignores its own errors.
void ShutDown();
void SetHostLanguage();
// number & ": " & description, titled "Error at " & source.
void ShowError(const common::AutomationError& error);
void ShowError(const std::exception& error);
// Whether a later start found another shell running (Main returned false for that reason).
bool StartedAsSecondInstance();

// Registers "ZEPShell.Application" with its class registration.
void RegisterShellComponents();
// Forgets the state of a shell that has shut down, so another can start in this process (tests).
void ResetShell();

// The public class "ZEPShell.Application".
class Application : public common::DispatchObject<Application> {
 public:
  enum : common::DispId { kName = 1, kRejectedStart, kGetCurrentContext, kShowSelf };
  std::string TypeName() const override { return "Application"; }
  static const common::DispatchTable<Application>& Table();
};

}  // namespace zephra::shell
