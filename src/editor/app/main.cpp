// zephra-editor [SHOW] [--program PRG]: the slide-show editor as a desktop user starts it. It
// starts the measuring host, creates the editor's automation object, hands it the host and shows
// SHOW (created when missing) with PRG's dimensions; without SHOW it opens with no document.
// One editor runs per user: a second start brings the first to the front and ends.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <string>

#include "common/component_registry.h"
#include "common/gui/gui_font.h"
#include "common/gui/print_target.h"
#include "common/gui/qt_prompts.h"
#include "common/gui/single_instance.h"
#include "common/host_interface.h"
#include "common/program.h"
#include "common/string_res.h"
#include "editor/czep_editor.h"
#include "editor/editor_support.h"
#include "editor/form_main.h"
#include "graphics/graphics_components.h"
#include "hostsim/host_registration.h"

using namespace zephra;
using common::Variant;

namespace {

// Prints the usage text to out and returns code, so each caller can end main in one statement:
// stdout with 0 for --help, stderr with 2 for a bad command line.
int Usage(FILE* out, int code) {
  std::fputs("usage: zephra-editor [SHOW] [--program PRG]\n\n"
             "Starts the slide-show editor on the data home ($ZEPHRA_HOME) with the measuring host:\n"
             "slides of pictures, texts and value boxes bound to a part program's dimensions, saved\n"
             "in the text (.zep) or binary (.zpx) form. A second start brings the running editor to\n"
             "the front.\n\n"
             "  SHOW           slide-show file to edit (created with one slide when missing)\n"
             "  --program PRG  part program whose dimensions the dimension window lists\n",
             out);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::string show, program;
  // Only one positional argument is taken as SHOW. --program consumes the argument after it. Any
  // other word starting with '-', or a second positional argument, ends with code 2. For example,
  // "a.zep b.zep" sets show to a.zep and then stops at b.zep.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return Usage(stdout, 0);
    if (a == "--program") {
      // A --program given as the last argument has no value to take.
      if (++i >= argc) return Usage(stderr, 2);
      program = argv[i];
    } else if (!a.empty() && a[0] == '-') {
      return Usage(stderr, 2);
    } else if (show.empty()) {
      show = a;
    } else {
      return Usage(stderr, 2);
    }
  }

  // The command line is parsed before the QApplication exists, so --help and usage errors end
  // before any of the setup below runs.
  QApplication app(argc, argv);
  app.setApplicationName("zephra-editor");
  common::SetCurrentProgram(common::ProgramKind::Editor);
  common::SetLanguage(common::UserDefaultLanguage());
  common::gui::InstallFontSubstitutions();

  // The instance check comes before any component is registered or the host is created, so a
  // second start ends with 0 without starting anything. Listen then lets later starts reach this
  // one.
  common::gui::SingleInstance instance("zephra-editor");
  if (instance.AnotherIsRunning()) return 0;
  instance.Listen();

  common::SetPrompts(std::make_shared<common::gui::QtPrompts>());
  common::gui::InstallPrinterDialog();
  // The graphics, host and editor components are registered here, before the CreateObject calls
  // below look them up by their prog ids.
  graphics::RegisterGraphicsComponents();
  hostsim::RegisterHost();
  editor::RegisterEditorComponents();
  editor::EditorProcessStart();

  std::shared_ptr<common::Dispatch> host;
  std::shared_ptr<common::Dispatch> object;
  try {
    host = common::CreateObject(common::host::kProgId);
    object = common::CreateObject(editor::CZEPEditor::kProgId);
    // If Initialize returns false, the program ends with 1 before any window is shown. An
    // automation error from creating either object or from Initialize also ends with 1, printed
    // with its number and description.
    if (!object->CallByName("Initialize", {Variant(host)}).ToBool()) {
      std::fputs("zephra-editor: the measuring host cannot be reached\n", stderr);
      return 1;
    }
  } catch (const common::AutomationError& e) {
    std::fprintf(stderr, "zephra-editor: %d: %s\n", e.Number(), e.Description().c_str());
    return 1;
  }
  // The static_cast relies on the object created from CZEPEditor's prog id being a CZEPEditor.
  auto* editorObject = static_cast<editor::CZEPEditor*>(object.get());
  editor::FormMain* window = editorObject->Window();
  // Later starts of the editor reach this handler through the instance, and it raises this window.
  instance.SetActivateHandler([window] { common::gui::BringWindowToFront(window); });

  if (!show.empty()) {
    // SHOW is made absolute against the current directory before Display receives it. If Display
    // fails, the error is reported and the event loop below still runs.
    show = QFileInfo(QString::fromStdString(show)).absoluteFilePath().toStdString();
    try {
      object->CallByName("Display", {Variant(program), Variant(show)});
    } catch (const common::AutomationError& e) {
      editor::ReportError(e);
    }
  } else {
    // Without a show, the window is set up here instead: the host's language is applied, the
    // program name is set, and the dimension window opens only when --program was given.
    editor::ApplyHostLanguage(host);
    window->SetPPName(program);
    window->show();
    if (!program.empty()) window->ViewDimBox();
  }
  // After the event loop ends, the host is told to quit. An automation error from that call is
  // swallowed, so the exit code stays the event loop's.
  const int code = app.exec();
  try {
    host->Call(common::host::app::Quit);
  } catch (const common::AutomationError&) {
  }
  return code;
}
