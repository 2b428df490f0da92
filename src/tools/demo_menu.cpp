/*
 * Sets up a demo menu from the resource folder's samples. WriteDemoMenu copies the pictures, the
 * extra shows and each part's program and slide show into the given folders, keeping files that
 * are already there. It then adds one part item per kParts entry to a shell::Menu, making each
 * named submenu the first time a part needs it, and saves the menu file into the menu folder.
 * MenuFolderHoldsOnlyTheSample accepts a folder only when its one entry is the menu file holding
 * exactly the default menu text.
 */
#include "demo_menu.h"

#include <filesystem>

#include "common/paths.h"
#include "shell/menu/menu.h"

namespace zephra::tools {

namespace fs = std::filesystem;

namespace {

// One demo part: the sample files to copy, the caption (also used as the history title), the
// submenu it goes in and the name of its history folder.
struct DemoPart {
  const char* caption;
  const char* submenu;  // nullptr: on the main menu
  const char* program;
  const char* show;
  const char* picture;
  const char* history;
};

const DemoPart kParts[] = {
    {"Bracket BRACKET-7", nullptr, "bracket.prg", "bracket-a.zep", "bracket-top.svg", "BRACKET-7"},
    {"Shaft SHAFT-S20", "Shafts", "shaft.prg", "shaft.zep", "shaft-side.svg", "SHAFT-S20"},
    {"Housing HOUSING-H3", "Housings", "housing.prg", "housing.zep", "housing-front.svg", "HOUSING-H3"},
};
// Shows that a part program switches to on its own.
const char* const kExtraShows[] = {"bracket-b.zep"};

// An existing destination is left untouched. Errors from the existence check and the directory
// creation are not reported themselves. A failed copy is thrown as filesystem_error naming both
// paths.
void CopyIfMissing(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (fs::exists(to, ec)) return;
  fs::create_directories(fs::path(to).parent_path(), ec);
  fs::copy_file(from, to, ec);
  if (ec) throw fs::filesystem_error("cannot copy the sample", from, to, ec);
}

}  // namespace

bool MenuFolderHoldsOnlyTheSample(const std::string& menuFolder) {
  std::error_code ec;
  if (!fs::is_directory(menuFolder, ec)) return false;
  bool sample = false;
  // Any entry other than the default menu file rejects the folder at once, a subfolder included.
  // An empty folder leaves sample false and is rejected too.
  for (const auto& entry : fs::directory_iterator(menuFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name == shell::kMenuFileName && entry.is_regular_file() &&
        common::ReadFileBytes(entry.path().string(), "zephra setup") == shell::DefaultMenuFileText()) {
      sample = true;
      continue;
    }
    return false;
  }
  // An iteration error leaves ec set, which also rejects the folder.
  return sample && !ec;
}

std::string WriteDemoMenu(const DemoFolders& folders) {
  const std::string samples = common::JoinPath(common::ResourceDirectory(), "samples");
  const std::string pictures = common::JoinPath(folders.slideShows, "pictures");
  // Every file in samples/pictures goes into a pictures folder below the slide-show folder. This
  // iterator has no error_code, so a missing sample folder throws.
  for (const auto& entry : fs::directory_iterator(common::JoinPath(samples, "pictures"))) {
    CopyIfMissing(entry.path().string(), common::JoinPath(pictures, entry.path().filename().string()));
  }
  for (const char* show : kExtraShows) {
    CopyIfMissing(common::JoinPath(samples, show), common::JoinPath(folders.slideShows, show));
  }
  common::MakeDirectories(folders.menu);
  shell::Menu menu(common::ProgramKind::Tool);
  menu.Initialize(folders.menu);
  for (const DemoPart& part : kParts) {
    shell::MenuNode* parent = &menu;
    if (part.submenu) {
      shell::MenuItem* sub = nullptr;
      // SubMenus is indexed from 1 through Count, and the last item with a matching caption wins.
      // A submenu is added only when none matches, so parts that share a submenu name share one
      // submenu.
      for (int i = 1; i <= menu.SubMenus().Count(); ++i) {
        if (menu.SubMenus().Item(i).Caption() == part.submenu) sub = &menu.SubMenus().Item(i);
      }
      if (!sub) sub = &menu.SubMenus().Add(part.submenu, shell::kMenuTypeMenu);
      parent = sub;
    }
    const std::string program = common::JoinPath(folders.parts, part.program);
    const std::string show = common::JoinPath(folders.slideShows, part.show);
    const std::string picture = common::JoinPath(pictures, part.picture);
    CopyIfMissing(common::JoinPath(samples, part.program), program);
    CopyIfMissing(common::JoinPath(samples, part.show), show);
    // The item's graphic and preview both name the copied picture, and its program and show name
    // the copied files, so the saved menu refers to destination paths only.
    shell::MenuItem& item = parent->SubMenus().Add(part.caption, shell::kMenuTypePart);
    item.SetGraphic(picture);
    item.SetPreview(picture);
    item.SetProgramID(program);
    item.SetSlideShow(show);
    // Each part gets its own history folder, created before the menu is saved.
    const std::string history = common::JoinPath(folders.histories, part.history);
    common::MakeDirectories(history);
    item.SetHistoryDir(history);
    item.SetHistoryTitle(part.caption);
  }
  const std::string path = common::JoinPath(folders.menu, shell::kMenuFileName);
  menu.SaveToFile(path);
  return path;
}

}  // namespace zephra::tools
