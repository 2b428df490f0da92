/*
 * Holds the shell's process-wide state and carries it through its life. Main claims the
 * one-instance lock first. StartShell then reads the user's settings, creates and configures the
 * host object, and builds the main menu and the context manager. ShutDown takes these down again
 * in a fixed order. The state becomes Running only at the end of a successful start, and Dead on
 * every shut-down or rejected start. ShowError turns any exception into a numbered message box,
 * and RegisterShellComponents makes the Application class creatable by its ProgID.
 */
#include "shell/shell_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include "common/component_registry.h"
#include "common/default_settings.h"
#include "common/gui/single_instance.h"
#include "common/gui/wait_cursor.h"
#include "common/host_interface.h"
#include "common/host_startup.h"
#include "common/paths.h"
#include "common/program.h"
#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "common/text.h"
#include "shell/shell_messages.h"
#include "shell/windows/form_main_menu.h"

namespace zephra::shell {

namespace h = common::host;
using common::Args;
using common::Variant;

namespace {
constexpr const char* kApplicationClassId = "{8C4F2A71-3D5E-4B90-9E17-6A2C0B5D9F31}";
// Set by Main when another shell holds the instance name; read by StartedAsSecondInstance and
// cleared again by Main and ResetShell.
bool secondInstance = false;

}  // namespace

// A function-local static: built on first use and alive to the end of the process, so every part
// of the shell reaches the same state through here.
ShellState& Shell() {
  static ShellState state;
  return state;
}

// Puts each field back to its starting value; exitOnShutDown is not touched, so a test's setting
// carries over to the next start.
void ResetShell() {
  ShellState& s = Shell();
  s.state = eSTATE::Starting;
  // Dropping these references calls neither Quit nor Close on the host or the program; only
  // ShutDown does that.
  s.host.reset();
  s.partPrograms.reset();
  s.activePartProgram.reset();
  s.machine.clear();
  s.quitAfterExecution = s.hostVisible = s.hideExecutionButtons = false;
  s.language = common::kLanguageEnglish;
  s.closing = false;
  s.mainMenu.clear();
  s.context.reset();
  s.instance.reset();
  secondInstance = false;
}

bool StartedAsSecondInstance() { return secondInstance; }

void ShowError(const common::AutomationError& error) {
  // Example: number 1009 with description "x" from source "ZEPShell" shows "1009: x" under the
  // title "Error at ZEPShell".
  common::CurrentPrompts().ShowMessage(std::to_string(error.Number()) + ": " + error.Description(),
                                       common::mb::OK | common::mb::Exclamation, "Error at " + error.Source());
}

void ShowError(const std::exception& error) {
  // Automation errors keep their own number and source; the dynamic_cast picks them out of the
  // general exceptions.
  if (const auto* automation = dynamic_cast<const common::AutomationError*>(&error)) {
    ShowError(*automation);
    return;
  }
  // Anything that is no automation error is reported like the platform's internal error.
  ShowError(common::AutomationError(51, kProductName, error.what()));
}

// A missing host, or a failing or non-numeric answer, falls back to English. The chosen id is
// stored in the state and also selects the message language and the shell's help file.
void SetHostLanguage() {
  ShellState& shell = Shell();
  int32_t language = common::kLanguageEnglish;
  try {
    if (shell.host) language = shell.host->Get(h::app::LanguageId).ToLong();
  } catch (const std::exception&) {
    language = common::kLanguageEnglish;
  }
  shell.language = language;
  common::SetLanguage(language);
  common::SelectHelpFile(language, common::HelpPrefix(common::ProgramKind::Shell));
}

bool StartShell() {
  ShellState& shell = Shell();
  shell.closing = false;
  // Optional, so the wait cursor starts only once the settings are read, and each error path can
  // restore it only if it was started.
  std::optional<common::gui::WaitCursor> busy;
  try {
    common::EnsureDefaultSettings();
    common::RegEntry reg;
    reg.OpenKey("USER_ZEP");
    shell.machine = common::ToUpperAscii(reg.GetString("VRDMachine"));
    // For the offline machine, the host's start-up options are ensured before the host is created.
    if (shell.machine == h::kOfflineMachine) common::EnsureHostStartupOptions(shell.machine);
    shell.quitAfterExecution = reg.GetBoolean("PartProgQuitAfterEx");
    shell.hostVisible = reg.GetBoolean("AppVisible");
    shell.hideExecutionButtons = reg.GetBoolean("ExecOptHideButtons");

    busy.emplace();
    // A creation error is treated like a null host, so both cases report StartupFailed below.
    try {
      shell.host = common::CreateObject(h::kProgId);
    } catch (const common::AutomationError&) {
      shell.host.reset();
    }
    if (!shell.host) throw common::AutomationError(msg::StartupFailed, kProductName, "");
    // The host is set up as visible per the user's setting, non-interactive and in automation mode
    // before its language is read.
    shell.host->Put(h::app::Visible, Variant(shell.hostVisible));
    shell.partPrograms = shell.host->Get(h::app::PartPrograms).ToObject();
    shell.host->Put(h::app::Interactive, Variant(false));
    shell.host->Put(h::app::AutomationMode, Variant(true));
    SetHostLanguage();
    shell.partPrograms = shell.host->Get(h::app::PartPrograms).ToObject();
    // The cursor returns to normal before the menu window is built, since building it can show
    // error boxes.
    busy->Restore();

    // The window deletes itself on close; mainMenu is a QPointer and clears itself when that
    // happens.
    auto* menu = new FormMainMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    shell.mainMenu = menu;
    if (!menu->Initialize()) {
      // The pointer is cleared before Unload, so the ShutDown that follows this failure does not
      // unload the window a second time.
      shell.mainMenu.clear();
      menu->Unload();
      return false;
    }
    // The hooks capture a QPointer rather than the raw window, so a hook called after the menu is
    // gone does nothing.
    QPointer<FormMainMenu> window(menu);
    ContextShell hooks;
    // The hooks read and write Shell() at call time, so they see whichever program is active then;
    // a non-object value passed to the setter leaves the active program unchanged.
    hooks.activePartProgram = [] { return Shell().activePartProgram ? Variant(Shell().activePartProgram) : Variant(); };
    hooks.setActivePartProgram = [](const Variant& v) {
      if (v.IsObject()) Shell().activePartProgram = v.ToObject();
    };
    hooks.showMainMenu = [window] {
      if (window) window->ShowMainMenu();
    };
    hooks.agentAbort = [window] {
      if (window) window->AgentAbort();
    };
    // Said once the run's start is over: a message box waiting inside it would let the event
    // loop end the run under the start's feet.
    hooks.creationFailed = [](const common::AutomationError& e) { QTimer::singleShot(0, [e] { ShowError(e); }); };
    shell.context = std::make_shared<CContextManager>(std::move(hooks));
    // Running is set only after every step above has succeeded.
    shell.state = eSTATE::Running;
    return true;
  } catch (const common::AutomationError& e) {
    if (busy) busy->Restore();
    // StartupFailed gets a fixed start-up message; other automation errors keep their number and
    // are shown with the start routine as their source.
    if (e.Number() == msg::StartupFailed) {
      common::CurrentPrompts().ShowMessage("Quarvex failed to start via Automation", common::mb::OK | common::mb::Exclamation,
                                           "Error at Startup");
    } else {
      ShowError(common::AutomationError(e.Number(), "ZEPShell Startup()", e.Description()));
    }
  } catch (const std::exception& e) {
    if (busy) busy->Restore();
    ShowError(common::AutomationError(51, "ZEPShell Startup()", e.what()));
  }
  // Every failed path ends here with false. Main then calls ShutDown again, which finds each
  // pointer already cleared.
  ShutDown();
  return false;
}

// The order is fixed: first the menu (its Unload also disconnects the host events), then the
// active program (Quit or Close per the setting), then the host (made visible, then told to quit),
// and last the context. Each pointer is moved out and cleared before its call, so a nested
// ShutDown started from inside that call finds nothing left to close.
void ShutDown() {
  ShellState& shell = Shell();
  shell.state = eSTATE::Dead;
  try {
    if (FormMainMenu* menu = shell.mainMenu) {
      shell.mainMenu.clear();
      menu->Unload();
    }
  } catch (...) {
  }
  try {
    if (shell.activePartProgram) {
      auto program = std::move(shell.activePartProgram);
      shell.activePartProgram.reset();
      program->Call(shell.quitAfterExecution ? h::part::Quit : h::part::Close);
    }
  } catch (...) {
  }
  shell.activePartProgram.reset();
  shell.partPrograms.reset();
  try {
    if (shell.host) {
      auto host = std::move(shell.host);
      shell.host.reset();
      host->Put(h::app::Visible, Variant(true));
      host->Call(h::app::Quit);
    }
  } catch (...) {
  }
  shell.host.reset();
  try {
    if (shell.context) {
      auto context = std::move(shell.context);
      shell.context.reset();
      context->Terminate();
    }
  } catch (...) {
  }
  shell.context.reset();
  // The process ends once the event loop is back; windows the host or monitors leave open do
  // not keep it alive.
  if (shell.exitOnShutDown && QCoreApplication::instance()) {
    // The exit waits for the event loop and checks the state again there; if a new start has moved
    // the state off Dead in the meantime, the process keeps running.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
      if (Shell().state == eSTATE::Dead) QCoreApplication::exit(0);
    });
  }
}

bool Main() {
  ShellState& shell = Shell();
  shell.state = eSTATE::Starting;
  secondInstance = false;
  // The one-instance rule comes first: a later start must not reach the host, which belongs to
  // the running shell.
  shell.instance = std::make_unique<common::gui::SingleInstance>(QString::fromLatin1(kInstanceName));
  // Either another shell answers, or this one cannot take the name to listen on; both cases count
  // as a second instance, and the host is not touched.
  if (shell.instance->AnotherIsRunning() || !shell.instance->Listen()) {
    secondInstance = true;
    shell.instance.reset();
    shell.state = eSTATE::Dead;
    return false;
  }
  // A later start's request to come forward shows this shell's main menu, if it still has one.
  shell.instance->SetActivateHandler([] {
    if (Shell().mainMenu) Shell().mainMenu->ShowMainMenu();
  });
  if (StartShell()) return true;
  ShutDown();
  return false;
}

// Built once, on the first call. RejectedStart always reads true, and its setter converts the
// value to a boolean and discards it. GetCurrentContext and ShowSelf return an empty value.
const common::DispatchTable<Application>& Application::Table() {
  static const auto table = [] {
    common::DispatchTable<Application> t;
    t.Property(kName, "Name", [](Application&, Args&) { return Variant("ZephraConsole"); });
    t.Property(kRejectedStart, "RejectedStart", [](Application&, Args&) { return Variant(true); },
               [](Application&, Args&, const Variant& v) { (void)v.ToBool(); });
    t.Method(kGetCurrentContext, "GetCurrentContext", [](Application&, Args&) { return Variant(); });
    t.Method(kShowSelf, "ShowSelf", [](Application&, Args&) { return Variant(); });
    return t;
  }();
  return table;
}

// The server path names the zephra-shell program in the program directory; each creation request
// makes a new Application.
void RegisterShellComponents() {
  common::ComponentInfo info;
  info.progId = kApplicationProgId;
  info.classId = kApplicationClassId;
  info.serverPath = common::JoinPath(common::ProgramDirectory(), "zephra-shell");
  common::ComponentRegistry::Instance().Register(info, [] { return std::make_shared<Application>(); });
}

}  // namespace zephra::shell
