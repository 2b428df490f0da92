#include "manager/manager_app.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <optional>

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
#include "graphics/graphics_components.h"
#include "hostsim/host_registration.h"
#include "manager/manager_messages.h"
#include "manager/settings/zep_registry.h"
#include "manager/windows/form_main.h"
#ifdef ZEPHRA_HAVE_EDITOR
#include "editor/czep_editor.h"
#include "editor/editor_support.h"
#endif
#ifdef ZEPHRA_HAVE_PROPERTY_PAGE
#include "monitor/properties/property_page.h"
#endif

namespace zephra::manager {

namespace h = common::host;
using common::Variant;

namespace {
bool secondInstance = false;

// Creates and initialises the editor component; error 1010 when it gives no object or refuses
// the host. An editor that is not installed raises the registry's error 429.
std::shared_ptr<common::Dispatch> CreateEditor() {
  auto editor = common::CreateObject(kEditorProgId);
  if (!editor) {
    throw common::AutomationError(msg::StartupEditorFailed, kProductName, common::GetMessage(msg::EditorFailed));
  }
  common::Args args{Variant(Manager().host)};
  if (!editor->CallByName("Initialize", args).ToBool()) {
    throw common::AutomationError(msg::StartupEditorFailed, kProductName, common::GetMessage(msg::EditorFailed));
  }
  return editor;
}
// The default settings written at start-up name folders below the data home before anything
// creates them; the settings object creates only the folders it names itself. A fresh data home
// would then offer folders the options dialog refuses, so the defaults are made here. Folders an
// administrator named elsewhere are left alone.
void MakeDefaultFolders() {
  const ZEPRegistry& reg = ZEPRegistry::Instance();
  const std::pair<const std::string&, const char*> folders[] = {
      {reg.RootDir(), "Menu"}, {reg.DefDir(), "SlideShow"}, {reg.BitmapDir(), "Bitmaps"}, {reg.HistoryDir(), "History"}};
  for (const auto& [folder, name] : folders) {
    try {
      if (folder == common::JoinPath(common::DataHome(), name) && !common::FileExists(folder)) common::MakeDirectories(folder);
    } catch (const std::exception&) {
    }
  }
}
}  // namespace

ManagerState& Manager() {
  static ManagerState state;
  return state;
}

bool StartedAsSecondInstance() { return secondInstance; }

void ResetManager() {
  ManagerState& m = Manager();
  m.host.reset();
  m.partPrograms.reset();
  m.editor.reset();
  m.machine.clear();
  m.hostVisible = false;
  m.language = common::kLanguageEnglish;
  m.main.clear();
  m.instance.reset();
  m.running = false;
  secondInstance = false;
}

void ShowError(const common::AutomationError& error) {
  common::CurrentPrompts().ShowMessage(std::to_string(error.Number()) + ": " + error.Description(),
                                       common::mb::OK | common::mb::Exclamation, "Error at " + error.Source());
}

void ShowError(const std::exception& error) {
  if (const auto* automation = dynamic_cast<const common::AutomationError*>(&error)) {
    ShowError(*automation);
    return;
  }
  ShowError(common::AutomationError(51, kProductName, error.what()));
}

void RegisterManagerProgramComponents() {
  if (!common::ComponentRegistry::Instance().IsRegistered(h::kProgId)) hostsim::RegisterHost();
  graphics::RegisterGraphicsComponents();
#ifdef ZEPHRA_HAVE_EDITOR
  editor::RegisterEditorComponents();
#endif
#ifdef ZEPHRA_HAVE_PROPERTY_PAGE
  monitor::RegisterPropertyComponents();
#endif
}

std::shared_ptr<common::Dispatch> EditorComponent() {
  ManagerState& m = Manager();
  if (!m.editor) m.editor = CreateEditor();
  return m.editor;
}

bool StartManager() {
  ManagerState& m = Manager();
  std::optional<common::gui::WaitCursor> busy;
  try {
    common::EnsureDefaultSettings();
    common::RegEntry reg;
    reg.OpenKey(common::kUserKey);
    m.machine = common::ToUpperAscii(reg.GetString("VRDMachine"));
    if (m.machine == h::kOfflineMachine) common::EnsureHostStartupOptions(m.machine);
    m.hostVisible = reg.GetBoolean("AppVisible");

    busy.emplace();
    try {
      m.host = common::CreateObject(h::kProgId);
    } catch (const common::AutomationError&) {
      m.host.reset();
    }
    if (!m.host) throw common::AutomationError(msg::StartupHostFailed, kProductName, "");
    m.host->Put(h::app::Visible, Variant(m.hostVisible));
    m.partPrograms = m.host->Get(h::app::PartPrograms).ToObject();
    // An editor that is not installed leaves the manager usable for the menu and the settings;
    // Slide Show then reports the missing component when it is pressed. An installed editor
    // that fails is fatal, as it always was.
    if (common::ComponentRegistry::Instance().IsRegistered(kEditorProgId)) m.editor = CreateEditor();

    int32_t language = common::kLanguageEnglish;
    try {
      language = m.host->Get(h::app::LanguageId).ToLong();
    } catch (const std::exception&) {
      language = common::kLanguageEnglish;
    }
    m.language = language;
    common::SetLanguage(language);
    std::weak_ptr<common::Dispatch> host = m.host;
    common::SetHostDirectoryProvider([host]() -> std::string {
      try {
        if (auto h = host.lock()) return h->Get(h::app::Path).ToString();
      } catch (const std::exception&) {
      }
      return "";
    });
    common::SelectHelpFile(language, common::HelpPrefix(common::ProgramKind::Manager));
    ZEPRegistry::Instance().Load();
    MakeDefaultFolders();
    busy->Restore();

    auto* window = new FormMain();
    window->setAttribute(Qt::WA_DeleteOnClose);
    m.main = window;
    window->LoadWindow();
    window->show();
    m.running = true;
    return true;
  } catch (const common::AutomationError& e) {
    if (busy) busy->Restore();
    if (e.Number() == msg::StartupHostFailed) {
      common::CurrentPrompts().StandardMessage("Quarvex failed to start via Automation",
                                               common::mb::OK | common::mb::Exclamation, "Error at Startup");
    } else {
      ShowError(e);
    }
  } catch (const std::exception& e) {
    if (busy) busy->Restore();
    ShowError(e);
  }
  ShutDown();
  return false;
}

void CloseActivePartProgram() {
  ManagerState& m = Manager();
  try {
    if (!m.host) return;
    const Variant active = m.host->Get(h::app::ActivePartProgram);
    if (active.IsObject() && active.ToObject()) active.ToObject()->Call(h::part::Quit);
  } catch (const std::exception&) {
  }
}

void ReleaseEditorAndHost(const std::function<void(const std::string&)>& status) {
  ManagerState& m = Manager();
  status(common::FormatMessage(msg::Closing, {Variant("ZEP-Editor")}));
  m.editor.reset();
  status(common::FormatMessage(msg::Closing, {Variant("Quarvex Application")}));
  if (m.host) {
    CloseActivePartProgram();
    try {
      m.host->Put(h::app::Visible, Variant(true));
    } catch (const std::exception&) {
    }
    try {
      m.host->Put(h::app::QuitPending, Variant(true));
    } catch (const std::exception&) {
    }
  }
  m.partPrograms.reset();
  m.host.reset();
}

void ShutDown() {
  ManagerState& m = Manager();
  m.running = false;
  // The settings object lives for the whole run; a fresh start reads the settings again.
  ZEPRegistry::Instance() = ZEPRegistry();
  ReleaseEditorAndHost([](const std::string&) {});
#ifdef ZEPHRA_HAVE_EDITOR
  // The editor's server runs in this process and keeps the host for the process; it ends with
  // the manager, so its hold goes too (a fresh start gives it the new host again).
  editor::SetHostApplication(nullptr, nullptr);
#endif
  common::SetHostDirectoryProvider({});
  if (m.exitOnShutDown && QCoreApplication::instance()) {
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
      if (!Manager().running) QCoreApplication::exit(0);
    });
  }
}

bool Main() {
  ManagerState& m = Manager();
  secondInstance = false;
  // The one-instance rule comes first: a later start must not reach the host or the menu file
  // the running manager is editing.
  m.instance = std::make_unique<common::gui::SingleInstance>(QString::fromLatin1(kInstanceName));
  if (m.instance->AnotherIsRunning() || !m.instance->Listen()) {
    secondInstance = true;
    m.instance.reset();
    return false;
  }
  m.instance->SetActivateHandler([] {
    if (Manager().main) common::gui::BringWindowToFront(Manager().main);
  });
  return StartManager();
}

}  // namespace zephra::manager
