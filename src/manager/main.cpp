// zephra-manager: the administration program. It starts the measuring host, edits the operator
// menu and the suite's settings. One manager runs per user and data home.

#include <QApplication>
#include <cstring>
#include <iostream>
#include <string>

#include "common/gui/gui_font.h"
#include "common/gui/print_target.h"
#include "common/gui/qt_prompts.h"
#include "common/program.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "manager/manager_app.h"

namespace {
constexpr const char* kUsage =
    "usage: zephra-manager\n\n"
    "Starts the manager on the data home ($ZEPHRA_HOME): the operator menu as a tree of submenus\n"
    "and part entries, and the settings of the station (folders, machine, history limits,\n"
    "printer, access code). A second start brings the running manager to the front.\n";
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    std::cerr << "error: unknown argument " << arg << "\n" << kUsage;
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  using namespace zephra;
  common::SetCurrentProgram(common::ProgramKind::Manager);
  // Messages of the start-up, before the host tells the language.
  common::SetLanguage(common::UserDefaultLanguage());
  common::gui::InstallFontSubstitutions();
  common::SetPrompts(std::make_shared<common::gui::QtPrompts>());
  common::gui::InstallPrinterDialog();
  try {
    manager::RegisterManagerProgramComponents();
  } catch (const std::exception& e) {
    manager::ShowError(e);
    return 1;
  }
  manager::Manager().exitOnShutDown = true;
  if (!manager::Main()) {
    if (manager::StartedAsSecondInstance()) {
      std::cerr << "zephra-manager: another manager of this data home is running; it was asked to come to the front\n";
      return 0;
    }
    return 1;
  }
  return app.exec();
}
