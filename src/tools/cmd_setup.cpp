// zephra setup: the manager's first-start set-up of the data home.

#include <iostream>

#include "cli.h"
#include "common/automation_error.h"
#include "common/default_settings.h"
#include "common/paths.h"
#include "common/program.h"
#include "common/reg_entry.h"
#include "common/settings_store.h"
#include "common/string_res.h"
#include "demo_menu.h"
#include "manager/settings/zep_registry.h"

namespace zephra::tools {
namespace {

int RunSetup(Arguments& args) {
  ApplyLanguageOption(args);
  if (!args.empty()) throw UsageError("setup takes no arguments");
  // The manager's own start-up carries on whatever fails; a set-up that could not set up must
  // say so. The store is opened (and its settings key created) first, so a data home that
  // cannot hold it fails with the store's or the file system's error.
  common::SettingsStore::Current();
  {
    common::RegEntry reg;
    if (!reg.TestKey(common::kUserKey)) reg.CreateKey(common::kUserKey);
  }
  manager::ZEPRegistry& settings = manager::ZEPRegistry::Instance();
  settings.Load();
  const std::pair<const char*, std::string> folders[] = {{"VRDRoot", settings.RootDir()},
                                                         {"DefaultSlideDirectory", settings.DefDir()},
                                                         {"DefaultBitmapDirectory", settings.BitmapDir()},
                                                         {"HistoryDirectory", settings.HistoryDir()}};
  common::RegEntry reg;
  reg.OpenKey(common::kUserKey);
  for (const auto& [name, folder] : folders) {
    if (reg.GetString(name) != folder) {
      throw common::AutomationError(common::regerr::SetFailed, "zephra setup",
                                    common::FormatMessage(common::MessageBase() + 3, {common::Variant(name)}));
    }
    // Raises the file system's error for a folder that could not be made.
    if (!common::DirectoryExists(folder)) common::MakeDirectories(folder);
  }
  // A menu folder without a menu of its own gets the demo menu and its sample parts.
  if (!settings.RootDir().empty() && MenuFolderHoldsOnlyTheSample(settings.RootDir())) {
    WriteDemoMenu({settings.RootDir(), settings.DefDir(), settings.HistoryDir(),
                   common::JoinPath(common::DataHome(), "Parts")});
  }
  std::cout << "menu folder: " << settings.RootDir() << "\n"
            << "slide-show folder: " << settings.DefDir() << "\n"
            << "picture folder: " << settings.BitmapDir() << "\n"
            << "history folder: " << settings.HistoryDir() << "\n"
            << "machine: " << settings.Machine() << "\n"
            << "menu file: " << settings.MenuFile() << "\n";
  return 0;
}

const CommandRegistrar registrar(
    "setup", "set up the data home as the manager does at its first start",
    "usage: zephra setup\n\n"
    "Loads the settings as the manager does when it starts: an empty menu, slide-show, picture\n"
    "or history folder setting gets its default folder in the data home ($ZEPHRA_HOME), written\n"
    "back and created, an empty machine becomes OFFLINE, and a menu folder chosen this way gets\n"
    "the sample menu file. A menu folder that holds nothing but that untouched sample menu file\n"
    "gets the demo menu instead: three sample parts with their part\n"
    "programs (copied to Parts/ in the data home), slide shows and pictures (copied to the\n"
    "slide-show folder) and history folders. Any other menu folder is left as it is. Then prints the\n"
    "folders, the machine and the menu file in use (the menu file is empty when the menu folder\n"
    "does not exist). A store or a folder that cannot be written fails with its error (exit 1).\n",
    RunSetup);

}  // namespace
}  // namespace zephra::tools
