/*
 * Exposes the editor as an automation object. A dispatch table maps the numbered Initialize and
 * Display calls to member functions, and every object is tied to the one main window that the
 * process keeps. Initialize stores the host application and its part-program collection through
 * SetHostApplication. Display acts only after Initialize has received a non-null host: it passes
 * the part-program name and working file to the window, applies the host's language and shows the
 * window. RegisterEditorComponents registers this class's factory together with the icon-format
 * component.
 */
#include "editor/czep_editor.h"

#include <QPointer>

#include "common/component_registry.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/program.h"
#include "common/string_res.h"
#include "document/icon_format.h"
#include "editor/editor_support.h"
#include "editor/form_main.h"

namespace zephra::editor {

using common::Variant;

const common::DispatchTable<CZEPEditor>& CZEPEditor::Table() {
  // The table is built once, on first use, as a function-local static. Initialize's argument 0
  // becomes null when it is not an object, and missing Display arguments become empty strings.
  static const common::DispatchTable<CZEPEditor> t = [] {
    common::DispatchTable<CZEPEditor> t;
    t.Method(kInitialize, "Initialize", [](CZEPEditor& self, common::Args& a) {
      return Variant(self.Initialize(common::Arg(a, 0).IsObject() ? common::Arg(a, 0).ToObject() : nullptr));
    });
    t.Method(kDisplay, "Display", [](CZEPEditor& self, common::Args& a) {
      self.Display(common::Arg(a, 0).IsMissing() ? std::string() : common::Arg(a, 0).ToString(),
                   common::Arg(a, 1).IsMissing() ? std::string() : common::Arg(a, 1).ToString());
      return Variant();
    });
    return t;
  }();
  return t;
}

namespace {
// The one main window of the process; every object reuses it.
QPointer<FormMain> gWindow;
}  // namespace

CZEPEditor::CZEPEditor() {
  // QPointer turns null if the window is destroyed, so a later object builds a new one. Each new
  // object clears the window's part-program name.
  if (!gWindow) gWindow = new FormMain;
  form_ = gWindow;
  form_->SetPPName("");
}

CZEPEditor::~CZEPEditor() = default;

bool CZEPEditor::Initialize(std::shared_ptr<common::Dispatch> oQVXApp) {
  // The flag follows the host alone. A host whose part-program collection cannot be read still
  // counts as initialized, even though Initialize returns false.
  initialized_ = oQVXApp != nullptr;
  if (!oQVXApp) {
    SetHostApplication(nullptr, nullptr);
    return false;
  }
  try {
    auto programs = oQVXApp->Get(common::host::app::PartPrograms).ToObject();
    SetHostApplication(oQVXApp, programs);
    return programs != nullptr;
  } catch (const common::AutomationError&) {
    SetHostApplication(oQVXApp, nullptr);
    return false;
  }
}

void CZEPEditor::Display(const std::string& PPName, const std::string& WorkingFile) {
  // Without a host from Initialize, or once the shared window has gone, Display does nothing at
  // all.
  if (!initialized_ || !form_) return;
  form_->SetPPName(PPName);
  form_->SetWorkingFile(WorkingFile);
  ApplyHostLanguage(HostApplication());
  form_->Invoke();
}

void ApplyHostLanguage(const std::shared_ptr<common::Dispatch>& host) {
  // Any automation error while reading the host's language falls back to English. The chosen
  // language also picks the help file, with the editor's own prefix.
  int32_t language = common::kLanguageEnglish;
  try {
    if (host) language = host->Get(common::host::app::LanguageId).ToLong();
  } catch (const common::AutomationError&) {
    language = common::kLanguageEnglish;
  }
  common::SetLanguage(language);
  common::SelectHelpFile(language, common::HelpPrefix(common::ProgramKind::Editor));
}

void RegisterEditorComponents(bool writeClassHive) {
  const std::string server = common::JoinPath(common::ProgramDirectory(), "zephra-editor");
  common::ComponentRegistry::Instance().Register({CZEPEditor::kProgId, CZEPEditor::kClassId, server, false},
                                                 [] { return std::make_shared<CZEPEditor>(); }, writeClassHive);
  document::RegisterIconFormatComponent(common::ProgramKind::Editor, writeClassHive);
}

}  // namespace zephra::editor
