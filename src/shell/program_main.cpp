/*
 * Starts the operator shell: parses the command line, prepares an offscreen screen for --demo when
 * no display exists, sets up the Qt application, prompts and components, then runs the shell's
 * Main and the event loop. With --demo, a DemoRun is created before Main and begun only after Main
 * succeeds. Its Finish, not the loop's return code, then gives the exit code.
 */
#include "shell/program_main.h"

#include <QApplication>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <unistd.h>

#include "common/component_registry.h"
#include "common/gui/form_message_box.h"
#include "common/gui/gui_font.h"
#include "common/gui/qt_prompts.h"
#include "common/host_interface.h"
#include "common/program.h"
#include "common/prompts.h"
#include "graphics/graphics_components.h"
#include "hostsim/host_registration.h"
#include "shell/demo_run.h"
#include "shell/shell_app.h"
#include "shell/windows/form_main_menu.h"
#ifdef ZEPHRA_HAVE_MONITOR
#include "monitor/component_ids.h"
#include "report/component_ids.h"
#endif

namespace zephra::shell {

namespace {
constexpr const char* kUsage =
    "usage: zephra-shell [--demo [DIR]]\n\n"
    "Starts the operator shell on the data home ($ZEPHRA_HOME): the menu of picture buttons,\n"
    "the measuring host and, while a part runs, its monitors.\n\n"
    "  --demo [DIR]  walk one part run through the real windows without an operator: press the\n"
    "                first part entry of the menu, confirm the start, follow the run in the live\n"
    "                and report monitors, leave through Exit; a screenshot of each step goes to\n"
    "                DIR as PNG (default: demo/ in the data home); the report, the run's history\n"
    "                line and the screenshots' paths are printed. Uses the offscreen platform\n"
    "                when no display is set.\n";
}  // namespace

void RegisterShellProgramComponents() {
  // The stand-in serves wherever no other host is registered.
  if (!common::ComponentRegistry::Instance().IsRegistered(common::host::kProgId)) hostsim::RegisterHost();
  graphics::RegisterGraphicsComponents();
#ifdef ZEPHRA_HAVE_MONITOR
  // Registered with their class registrations, but loaded from their libraries only when the
  // first run creates them.
  common::RegisterProgramFolderLibraryComponent(monitor::kMonitorProgId, monitor::kMonitorClassId,
                                                monitor::kMonitorServer);
  common::RegisterProgramFolderLibraryComponent(report::kReportProgId, report::kReportClassId,
                                                report::kReportServer);
#endif
  RegisterShellComponents();
}

int ProgramMain(int argc, char** argv) {
  bool demo = false;
  std::string demoDir;
  // --help prints the usage and returns 0; an unknown argument prints it to standard error and
  // returns 2.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--demo") {
      demo = true;
      // DIR is optional: the next argument is taken unless it starts with "--", so "--demo out"
      // gives out, while "--demo --help" leaves DIR empty and still honours --help.
      if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) demoDir = argv[++i];
      continue;
    }
    std::cerr << "error: unknown argument " << arg << "\n" << kUsage;
    return 2;
  }
  // The walk-through needs no display; without one it draws offscreen, on a screen of a common
  // touch-panel size rather than the platform's small default.
  std::string screenFile;
  // Only when no platform and neither an X nor a Wayland display is set; a QT_QPA_PLATFORM already
  // set is left alone. The process id in the file name keeps concurrent demos apart.
  if (demo && !std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    screenFile = (std::filesystem::temp_directory_path() / ("zephra-shell-demo-" + std::to_string(::getpid()) + ".json")).string();
    std::ofstream(screenFile) << R"({"screens": [{"name": "demo", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
                                 R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screenFile).c_str(), 1);
  }
  // Declared before the QApplication, so it is destroyed after it, removing the screen file on
  // every return from here on; with no demo the path is empty and nothing is removed.
  struct RemoveFile {
    std::string path;
    ~RemoveFile() {
      if (!path.empty()) std::remove(path.c_str());
    }
  } removeScreenFile{screenFile};
  QApplication app(argc, argv);
  // Closing the last window does not end the event loop.
  QApplication::setQuitOnLastWindowClosed(false);
  common::SetCurrentProgram(common::ProgramKind::Shell);
  common::gui::InstallFontSubstitutions();
  common::SetPrompts(std::make_shared<common::gui::QtPrompts>());
  try {
    // A registration failure is shown and returns 1 before any window exists.
    RegisterShellProgramComponents();
  } catch (const common::AutomationError& e) {
    ShowError(e);
    return 1;
  }
  Shell().exitOnShutDown = true;
  std::unique_ptr<DemoRun> demoRun;
  // Created before Main, so it already exists when the shell comes up; its walk starts only after
  // Main succeeded.
  if (demo) demoRun = std::make_unique<DemoRun>(demoDir);
  if (!Main()) {
    // A second shell of the same data home counts as success and returns 0; any other failure of
    // Main returns 1.
    if (StartedAsSecondInstance()) {
      std::cerr << "zephra-shell: another shell of this data home is running; it was asked to come to the front\n";
      return 0;
    }
    return 1;
  }
  if (demoRun) demoRun->Begin();
  const int rc = app.exec();
  // In the demo the loop's own return code is dropped and the walk's result decides.
  if (demoRun) return demoRun->Finish();
  return rc;
}

}  // namespace zephra::shell
