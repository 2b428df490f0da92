/*
 * Implements two scriptable configuration objects, each with one dispatch method that sets the
 * message language and opens a dialog. PropertyPage shows FrmProperties without waiting for it,
 * while EditPIF runs FrmAddOn modally. RegisterPropertyComponents registers both as in-process
 * classes of the same monitor library.
 */
#include "property_page.h"

#include "common/component_registry.h"
#include "common/paths.h"
#include "common/string_res.h"
#include "monitor/properties/frm_add_on.h"
#include "monitor/properties/frm_properties.h"

namespace zephra::monitor {

using common::Args;
using common::Variant;

const common::DispatchTable<PropertyPage>& PropertyPage::Table() {
  // Built once on first use. It maps dispatch id 1 to the method, reading argument 0 as text and
  // argument 1 as a long.
  static const common::DispatchTable<PropertyPage> table = [] {
    common::DispatchTable<PropertyPage> t;
    t.Method(1, "EditProperties", [](PropertyPage& p, Args& a) {
      p.EditProperties(common::Arg(a, 0).ToString(), common::Arg(a, 1).ToLong());
      return Variant();
    });
    return t;
  }();
  return table;
}

void PropertyPage::EditProperties(const std::string& monitorKey, int32_t language) {
  try {
    // The language is set before the page is constructed, because the constructor reads its
    // captions.
    common::SetLanguage(language);
    common::SelectHelpFile(language, "zep");
    auto* page = new FrmProperties();
    // The page deletes itself on close, and window_, being a QPointer, then becomes null.
    page->setAttribute(Qt::WA_DeleteOnClose);
    window_ = page;
    page->show();
    page->SetMonitor(monitorKey);
  } catch (const common::AutomationError&) {
  }
}

const common::DispatchTable<EditPIF>& EditPIF::Table() {
  static const common::DispatchTable<EditPIF> table = [] {
    common::DispatchTable<EditPIF> t;
    t.Method(1, "EditPIF", [](EditPIF& e, Args& a) {
      e.Edit(common::Arg(a, 0).ToString(), common::Arg(a, 1).ToString(), common::Arg(a, 2).ToLong());
      return Variant();
    });
    return t;
  }();
  return table;
}

void EditPIF::Edit(const std::string& dir, const std::string& pif, int32_t language) {
  dir_ = dir;
  common::SetLanguage(language);
  // Display blocks until the dialog closes, and the file then holds whatever OK wrote.
  FrmAddOn dialog;
  dialog.Display(dir, pif);
}

void RegisterPropertyComponents(bool writeClassHive) {
  auto& registry = common::ComponentRegistry::Instance();
  common::ComponentInfo page;
  page.progId = kPropertyPageProgId;
  page.classId = kPropertyPageClassId;
  page.serverPath = common::JoinPath(common::ProgramDirectory(), "libzephra_monitor");
  page.inProcess = true;
  registry.Register(page, [] { return std::make_shared<PropertyPage>(); }, writeClassHive);
  // Copied from page so EditPIF shares its server path and in-process flag; only the names differ.
  common::ComponentInfo pif = page;
  pif.progId = kEditPifProgId;
  pif.classId = kEditPifClassId;
  registry.Register(pif, [] { return std::make_shared<EditPIF>(); }, writeClassHive);
}

}  // namespace zephra::monitor
