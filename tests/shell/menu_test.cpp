/*
 * Tests the menu model: reading a menu file of nested BLOCK and END lines with KEY=value lines
 * (CRLF line ends) into a Menu tree of MenuItem entries, and writing it back. The tests cover the
 * rules each entry property follows, the exact layout written by saving, the path-style IDs, and
 * the error raised for each kind of bad file in the Shell and Manager message sets. Loading also
 * fills the history list, which the HistoryList helper reads back through RegEntry. The MenuModel
 * fixture sets English texts, the current program and scripted prompts for each test, and restores
 * the prompts in TearDown. A TempHome supplies the folder that files are written into.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/automation_error.h"
#include "common/default_settings.h"
#include "common/paths.h"
#include "common/program.h"
#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "shell/menu/menu.h"
#include "support/temp_home.h"

using namespace zephra;
using common::AutomationError;
using common::ProgramKind;
using shell::Menu;
using shell::MenuItem;

namespace {

// One entry block at depth 1 with the keys given, in the order given.
std::string Entry(const std::string& keys, const std::string& children = "") {
  // Each entry block is indented one tab, and its keys must arrive already indented two tabs.
  // Nested blocks passed as children land inside the entry, before its END.
  return "\tBLOCK SUBMENU\r\n" + keys + children + "\tEND\r\n";
}

std::string MenuText(const std::string& entries) {
  return "BLOCK MENU\r\n\tCAPTION=Main\r\n\tGRAPHIC=logo.bmp\r\n" + entries + "END\r\n";
}

// The history list as (directory, title) pairs in list order.
std::vector<std::pair<std::string, std::string>> HistoryList() {
  std::vector<std::pair<std::string, std::string>> out;
  common::RegEntry reg;
  // A missing key gives an empty list. Otherwise NumberOfHistorys gives the count, and entries 1
  // to n are read from Directory<i> and Title<i>.
  if (!reg.TestKey(common::kHistoryListKey)) return out;
  reg.OpenKey(common::kHistoryListKey);
  const int n = common::GetLongField(reg.GetString("NumberOfHistorys"), 0, 0);
  for (int i = 1; i <= n; ++i) {
    out.emplace_back(reg.GetString("Directory" + std::to_string(i)), reg.GetString("Title" + std::to_string(i)));
  }
  return out;
}

class MenuModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // English is set so the texts compared below are the English messages. The scripted prompts
    // record messages instead of showing them, and the previous prompts are kept so TearDown can
    // put them back.
    common::SetLanguage(common::kLanguageEnglish);
    common::SetCurrentProgram(ProgramKind::Shell);
    prompts = std::make_shared<common::ScriptedPrompts>();
    previous = common::SetPrompts(prompts);
  }
  void TearDown() override {
    common::SetPrompts(previous);
    common::SetCurrentProgram(ProgramKind::Tool);
  }

  std::unique_ptr<Menu> Load(const std::string& text, ProgramKind program = ProgramKind::Shell) {
    auto menu = std::make_unique<Menu>(program);
    // Initialize runs before loading, so relative picture names are joined to the Menu folder in
    // the temporary home.
    menu->Initialize(root);
    menu->LoadFromFile(home.Write("Menu/menu.cfg", text));
    return menu;
  }

  // The error a load raises.
  AutomationError LoadError(const std::string& text, ProgramKind program = ProgramKind::Shell) {
    try {
      Load(text, program);
    } catch (const AutomationError& e) {
      return e;
    }
    ADD_FAILURE() << "the load did not fail";
    return AutomationError(0, "", "");
  }

  // home is declared before root, so it already exists when root is built from it; members are
  // initialised in declaration order.
  zephra::testing::TempHome home;
  const std::string root = home.File("Menu");
  std::shared_ptr<common::ScriptedPrompts> prompts;
  std::shared_ptr<common::Prompts> previous;
};

// The keys are matched regardless of letter case, and MENUTYPE is stored upper-cased. SLIDESHOW
// counts only on a part entry whose type came first. A bare picture name is joined to the root,
// while a value starting with "/" is kept. A value ending in "/" comes back empty, and an unknown
// key is ignored.
TEST_F(MenuModel, EntryKeysFollowThePropertyRules) {
  auto menu = Load(MenuText(
      Entry("\t\tSLIDESHOW=/shows/early.zep\r\n\t\tMENUTYPE=part program\r\n") +
      Entry("\t\tmenutype=Part Program\r\n\t\tSLIDESHOW=/shows/a.zep\r\n\t\tGRAPHIC=bolt.bmp\r\n"
            "\t\tPREVIEW=/pics/\r\n\t\tHELPFILE=help/parts.chm\r\n\t\tHELPTOPIC=12\r\n\t\tUNKNOWN=x\r\n") +
      Entry("\t\tMENUTYPE=menu\r\n\t\tSLIDESHOW=/shows/b.zep\r\n\t\tGRAPHIC=/pics/sub.emf\r\n"
            "\t\tPREVIEW=pre.bmp\r\n\t\tHELPFILE=/help/\r\n\t\tHELPTOPIC=twelve\r\n")));
  EXPECT_EQ(menu->Caption(), "Main");
  EXPECT_EQ(menu->Graphic(), "logo.bmp");  // the root's picture is kept as written
  ASSERT_EQ(menu->SubMenus().Count(), 3);

  const MenuItem& early = menu->SubMenus().Item(1);
  EXPECT_EQ(early.MenuType(), "PART PROGRAM");
  EXPECT_EQ(early.SlideShow(), "");  // SLIDESHOW came before MENUTYPE

  const MenuItem& part = menu->SubMenus().Item(2);
  EXPECT_EQ(part.MenuType(), "PART PROGRAM");
  EXPECT_EQ(part.SlideShow(), "/shows/a.zep");
  // "bolt.bmp" has no folder, so it becomes root + "/bolt.bmp".
  EXPECT_EQ(part.Graphic(), root + "/bolt.bmp");
  // "/pics/" ends in a slash, so the preview is empty.
  EXPECT_EQ(part.Preview(), "");
  EXPECT_EQ(part.HelpFile(), "help/parts.chm");
  EXPECT_EQ(part.HelpTopic(), 12);

  const MenuItem& sub = menu->SubMenus().Item(3);
  EXPECT_EQ(sub.MenuType(), "MENU");
  EXPECT_EQ(sub.SlideShow(), "");
  EXPECT_EQ(sub.Graphic(), "/pics/sub.emf");
  EXPECT_EQ(sub.Preview(), root + "/pre.bmp");
  EXPECT_EQ(sub.HelpFile(), "");
  EXPECT_EQ(sub.HelpTopic(), 0);  // a topic that is no number is ignored
}

// The same rules hold when properties are set in code. The entry's type at the time of the call
// decides whether a slide show is shown. A help topic that does not convert to a number leaves the
// old one in place.
TEST_F(MenuModel, PropertyWritesOutsideTheFile) {
  Menu menu;
  menu.Initialize("/data/Menu");
  MenuItem& item = menu.SubMenus().Add("Bracket", "menu");
  EXPECT_EQ(item.MenuType(), "MENU");
  item.SetSlideShow("/shows/x.zep");
  EXPECT_EQ(item.SlideShow(), "");
  item.SetMenuType("Part Program");
  item.SetSlideShow("/shows/x.zep");
  EXPECT_EQ(item.SlideShow(), "/shows/x.zep");
  item.SetMenuType("MENU");
  EXPECT_EQ(item.SlideShow(), "");  // kept, but only a part entry shows it
  item.SetHelpTopic(common::Variant(7));
  item.SetHelpTopic(common::Variant("abc"));
  EXPECT_EQ(item.HelpTopic(), 7);
  item.SetHelpTopic(common::Variant("99999999999"));
  EXPECT_EQ(item.HelpTopic(), 7);  // out of range: ignored like any other value that does not convert
  item.SetGraphic("./bolt.bmp");
  // A name with a "./" folder part is kept as given; only a bare name is joined to the root.
  EXPECT_EQ(item.Graphic(), "./bolt.bmp");
  item.SetGraphic("bolt.bmp");
  EXPECT_EQ(item.Graphic(), "/data/Menu/bolt.bmp");
  item.SetGraphic("");
  EXPECT_EQ(item.Graphic(), "");
}

// Saving writes every key of every entry in a fixed order, even when empty, with one more tab per
// level. The root gets only CAPTION and GRAPHIC. The CRLF inside a caption is written as two
// spaces, the type upper-cased, and the picture as its full path.
TEST_F(MenuModel, SavingWritesTheExactLayoutAndReloadingKeepsTheTree) {
  Menu menu;
  menu.Initialize(root);
  menu.SetCaption("Shop floor");
  MenuItem& housings = menu.SubMenus().Add("Housings", "MENU");
  MenuItem& cover = housings.SubMenus().Add("Cover\r\nleft", "PART PROGRAM");
  cover.SetProgramID("/parts/cover.prg");
  cover.SetSlideShow("/shows/cover.zep");
  cover.SetGraphic("cover.bmp");
  cover.SetHelpTopic(5);
  cover.SetHistoryDir("/hist/cover");
  cover.SetHistoryTitle("Cover");
  housings.SubMenus().Add("Lid", "part program");
  menu.SubMenus().Add("Bracket", "PART PROGRAM");

  const std::string path = home.File("Menu/menu.cfg");
  // The folder must exist before saving: saving into a missing folder throws.
  std::filesystem::create_directories(root);
  menu.SaveToFile(path);
  const std::string expected =
      "BLOCK MENU\r\n\tCAPTION=Shop floor\r\n\tGRAPHIC=\r\n"
      "\tBLOCK SUBMENU\r\n"
      "\t\tCAPTION=Housings\r\n\t\tGRAPHIC=\r\n\t\tPREVIEW=\r\n\t\tHELPFILE=\r\n\t\tHELPTOPIC=0\r\n"
      "\t\tMENUTYPE=MENU\r\n\t\tPROGRAMID=\r\n\t\tSLIDESHOW=\r\n\t\tHISTORY_DIR=\r\n\t\tHISTORY_TITLE=\r\n"
      "\t\tBLOCK SUBMENU\r\n"
      "\t\t\tCAPTION=Cover  left\r\n\t\t\tGRAPHIC=" + root + "/cover.bmp\r\n\t\t\tPREVIEW=\r\n"
      "\t\t\tHELPFILE=\r\n\t\t\tHELPTOPIC=5\r\n\t\t\tMENUTYPE=PART PROGRAM\r\n"
      "\t\t\tPROGRAMID=/parts/cover.prg\r\n\t\t\tSLIDESHOW=/shows/cover.zep\r\n"
      "\t\t\tHISTORY_DIR=/hist/cover\r\n\t\t\tHISTORY_TITLE=Cover\r\n"
      "\t\tEND\r\n"
      "\t\tBLOCK SUBMENU\r\n"
      "\t\t\tCAPTION=Lid\r\n\t\t\tGRAPHIC=\r\n\t\t\tPREVIEW=\r\n\t\t\tHELPFILE=\r\n\t\t\tHELPTOPIC=0\r\n"
      "\t\t\tMENUTYPE=PART PROGRAM\r\n\t\t\tPROGRAMID=\r\n\t\t\tSLIDESHOW=\r\n\t\t\tHISTORY_DIR=\r\n"
      "\t\t\tHISTORY_TITLE=\r\n"
      "\t\tEND\r\n"
      "\tEND\r\n"
      "\tBLOCK SUBMENU\r\n"
      "\t\tCAPTION=Bracket\r\n\t\tGRAPHIC=\r\n\t\tPREVIEW=\r\n\t\tHELPFILE=\r\n\t\tHELPTOPIC=0\r\n"
      "\t\tMENUTYPE=PART PROGRAM\r\n\t\tPROGRAMID=\r\n\t\tSLIDESHOW=\r\n\t\tHISTORY_DIR=\r\n"
      "\t\tHISTORY_TITLE=\r\n"
      "\tEND\r\n"
      "END\r\n";
  EXPECT_EQ(zephra::testing::ReadAll(path), expected);

  Menu again;
  again.Initialize("/elsewhere");
  again.LoadFromFile(path);
  // Full paths are written back unchanged, so loading under another root gives the same text.
  EXPECT_EQ(again.SaveToText(), expected);  // full paths stay full under another root
  ASSERT_EQ(again.SubMenus().Count(), 2);
  const MenuItem& h = again.SubMenus().Item(1);
  // IDs follow the tree: "R" for the root and ".i" added for each 1-based position. Find returns
  // the matching node, or nullptr.
  EXPECT_EQ(h.ID(), "R.1");
  ASSERT_EQ(h.SubMenus().Count(), 2);
  EXPECT_EQ(h.SubMenus().Item(1).ID(), "R.1.1");
  EXPECT_EQ(h.SubMenus().Item(2).ID(), "R.1.2");
  EXPECT_EQ(h.SubMenus().Item(2).Caption(), "Lid");
  EXPECT_EQ(again.SubMenus().Item(2).ID(), "R.2");
  EXPECT_EQ(again.Find("R.1.1"), &h.SubMenus().Item(1));
  EXPECT_EQ(again.Find("R"), &again);
  EXPECT_EQ(again.Find("R.3"), nullptr);
  // Only the cover entry has a HISTORY_DIR, so after the load it is the only folder listed.
  EXPECT_EQ(HistoryList(), (std::vector<std::pair<std::string, std::string>>{{"/hist/cover", "Cover"}}));
}

TEST_F(MenuModel, LoadErrorsNameTheFileOrLineInTheProgramsMessages) {
  struct Case {
    std::string text;
    int32_t shellMessage;
    int32_t managerMessage;
    const char* source;
    std::vector<common::Variant> args;  // the path is added for 30041
  };
  const Case cases[] = {
      {"BLOCK SLIDESHOW\r\nEND\r\n", 30041, 32009, "MenuLoad", {}},
      {"CAPTION=x\r\n", 30041, 32009, "MenuLoad", {}},
      {"", 30041, 32009, "MenuLoad", {}},
      {MenuText("\tBLOCK ICON\r\n\tEND\r\n"), 30042, 32010, "MenuLoad", {4, "ICON"}},
      {MenuText(Entry("\t\tCAPTION=a\r\n", "\t\tBLOCK SLIDE x\r\n")), 30042, 32010, "MenuLoad", {6, "SLIDE"}},
      {MenuText("") + "BLOCK MENU\r\nEND\r\n", 30043, 32011, "Menu", {5}},
      {MenuText("") + "CAPTION=late\r\n", 30043, 32011, "Menu", {5}},
      {MenuText("") + "not a line\r\n", 30045, 32013, "BlockParse.GetToken", {5}},
  };
  for (const Case& c : cases) {
    const std::string path = home.File("Menu/menu.cfg");
    for (ProgramKind program : {ProgramKind::Shell, ProgramKind::Manager}) {
      const int32_t message = program == ProgramKind::Manager ? c.managerMessage : c.shellMessage;
      std::vector<common::Variant> args = c.args;
      // Cases with no arguments are about the whole file, so their message takes the file path.
      if (args.empty()) args.push_back(path);
      const AutomationError e = LoadError(c.text, program);
      EXPECT_EQ(e.Number(), 5000) << c.text;
      EXPECT_EQ(e.Source(), c.source) << c.text;
      EXPECT_EQ(e.Description(), common::FormatMessage(message, args)) << c.text;
    }
  }
  // The default profile is the program's own.
  common::SetCurrentProgram(ProgramKind::Manager);
  // A Menu built without a program kind takes the current program's message set, here Manager's.
  Menu manager;
  EXPECT_EQ(manager.Messages().wrongBlock, 32010);
  EXPECT_EQ(LoadError("BLOCK MENU\r\nEND\r\nEND\r\n", common::CurrentProgram()).Description(),
            "Line 3 of the menu file: unexpected text after the end of the menu.");
}

// A missing file does not throw. It shows one prompt with the Manager program's title and leaves
// the entries already in the tree.
TEST_F(MenuModel, AMissingFileIsReportedAndLeavesTheTreeAsItWas) {
  Menu menu(ProgramKind::Manager);
  menu.Initialize(root);
  menu.SubMenus().Add("Kept", "MENU");
  menu.LoadFromFile(home.File("Menu/none.cfg"));
  ASSERT_EQ(prompts->Records().size(), 1u);
  EXPECT_EQ(prompts->Records()[0].text, "The menu file " + home.File("Menu/none.cfg") + " was not found.");
  EXPECT_EQ(prompts->Records()[0].title, "zephra-manager");
  EXPECT_EQ(menu.SubMenus().Count(), 1);
}

// The third entry and the root are never closed. The load still keeps "Cut" with its fields and
// shows no prompt. Its folder is missing from the history list because folders are listed only
// when an entry's block ends.
TEST_F(MenuModel, AnEntryCutOffByTheEndOfTheFileEndsTheLoadQuietlyUnregistered) {
  auto menu = Load("BLOCK MENU\r\n" +
                   Entry("\t\tCAPTION=Whole\r\n\t\tHISTORY_DIR=/hist/whole\r\n\t\tHISTORY_TITLE=W\r\n") +
                   Entry("\t\tCAPTION=Also\r\n\t\tHISTORY_DIR=/hist/also\r\n") +
                   "\tBLOCK SUBMENU\r\n\t\tCAPTION=Cut\r\n\t\tHISTORY_DIR=/hist/cut\r\n");
  ASSERT_EQ(menu->SubMenus().Count(), 3);
  EXPECT_EQ(menu->SubMenus().Item(3).Caption(), "Cut");
  EXPECT_EQ(menu->SubMenus().Item(3).HistoryDir(), "/hist/cut");
  EXPECT_EQ(HistoryList(),
            (std::vector<std::pair<std::string, std::string>>{{"/hist/whole", "W"}, {"/hist/also", ""}}));
  EXPECT_TRUE(prompts->Records().empty());
}

TEST_F(MenuModel, ReplacingTheHistoryListKeepsOnlyTheFoldersOfTheEntriesRead) {
  // These entries exist before each load. "/hist/stale" must vanish, and the title of
  // "/hist/nested" must be replaced by the one in the file.
  common::AppendHistoryList("/hist/stale", "Gone");
  common::AppendHistoryList("/hist/nested", "Old title");
  const std::string nested = Entry("\t\t\tCAPTION=Inner\r\n\t\t\tHISTORY_DIR=/hist/nested\r\n\t\t\tHISTORY_TITLE=N\r\n");
  const std::string outer =
      Entry("\t\tCAPTION=Outer\r\n\t\tHISTORY_DIR=/hist/outer\r\n", nested);
  using List = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    std::string text;
    bool fails;
    List list;
  };
  const Case cases[] = {
      // An entry's folder is listed when its block ends, so after those of its own entries.
      {"whole file", MenuText(outer), false, {{"/hist/nested", "N"}, {"/hist/outer", ""}}},
      {"stopped by a wrong block", MenuText(outer + "\tBLOCK ICON\r\n\tEND\r\n"), true,
       {{"/hist/nested", "N"}, {"/hist/outer", ""}}},
      {"no folders", MenuText(""), false, {}},
  };
  // Each case replaces the list with the folders read before the load ended. This holds even when
  // a wrong block throws part-way, and it gives an empty list for a file without folders.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu menu(ProgramKind::Shell);
    menu.Initialize(root);
    bool failed = false;
    try {
      menu.LoadFromFileReplacingHistory(home.Write("Menu/menu.cfg", c.text));
    } catch (const AutomationError&) {
      failed = true;
    }
    EXPECT_EQ(failed, c.fails);
    EXPECT_EQ(HistoryList(), c.list);
    // The stale folder is put back so that the next case again proves it is removed.
    common::AppendHistoryList("/hist/stale", "Gone");
  }
}

TEST_F(MenuModel, MovingRemovingAndIdentifiers) {
  Menu menu;
  MenuItem& a = menu.SubMenus().Add("A", "MENU");
  MenuItem& b = menu.SubMenus().Add("B", "MENU");
  MenuItem& c = menu.SubMenus().Add("C", "MENU");
  auto order = [&] {
    std::string s;
    for (int i = 1; i <= menu.SubMenus().Count(); ++i) s += menu.SubMenus().Item(i).Caption();
    return s;
  };
  // MoveUp on the first entry and MoveDown on the last return false and change nothing.
  EXPECT_FALSE(a.MoveUp());
  EXPECT_FALSE(c.MoveDown());
  EXPECT_EQ(order(), "ABC");
  EXPECT_TRUE(c.MoveUp());
  EXPECT_EQ(order(), "ACB");
  EXPECT_TRUE(a.MoveDown());
  EXPECT_EQ(order(), "CAB");
  EXPECT_FALSE(b.MoveDown());

  Menu other;
  MenuItem& stranger = other.SubMenus().Add("X", "MENU");
  // An item from another menu is not found in this collection, so moving it returns false and
  // removing it does nothing.
  EXPECT_FALSE(menu.SubMenus().MoveUp(stranger));
  menu.SubMenus().RemoveItem(stranger);  // not in this collection: nothing happens
  EXPECT_EQ(order(), "CAB");
  menu.SubMenus().RemoveItem(a);
  EXPECT_EQ(order(), "CB");
  // Only two entries remain, yet the new one gets R.4 because IDs come from a running count.
  EXPECT_EQ(menu.SubMenus().Add("D", "MENU").ID(), "R.4");  // numbers are not reused
  EXPECT_EQ(b.SubMenus().Add("E", "MENU").ID(), "R.2.1");
  EXPECT_EQ(b.SubMenus().Item(1).ParentMenu(), &b);
  // Item is 1-based, and positions outside 1 to Count throw AutomationError.
  EXPECT_THROW(menu.SubMenus().Item(4), AutomationError);
  EXPECT_THROW(menu.SubMenus().Item(0), AutomationError);
}

TEST_F(MenuModel, TheMenuFileIsFoundWithoutRegardToLetterCase) {
  std::filesystem::create_directories(root);
  // No file yet: the sample one is written as menu.cfg and loads as one part entry.
  EXPECT_EQ(shell::MenuFilePath(root), root + "/menu.cfg");
  EXPECT_EQ(shell::EnsureMenuFile(root), root + "/menu.cfg");
  Menu sample;
  sample.Initialize(root);
  sample.LoadFromFile(root + "/Menu.cfg");
  EXPECT_EQ(sample.Caption(), "Main Menu");
  ASSERT_EQ(sample.SubMenus().Count(), 1);
  EXPECT_EQ(sample.SubMenus().Item(1).Caption(), "Sample");
  EXPECT_EQ(sample.SubMenus().Item(1).MenuType(), "PART PROGRAM");
  EXPECT_TRUE(prompts->Records().empty());

  // A file written elsewhere as Menu.cfg is the menu file of both programs, and saving
  // replaces it instead of adding a twin.
  std::filesystem::rename(root + "/menu.cfg", root + "/Menu.cfg");
  EXPECT_EQ(shell::MenuFilePath(root), root + "/Menu.cfg");
  EXPECT_EQ(shell::EnsureMenuFile(root), root + "/Menu.cfg");
  sample.SetCaption("Renamed");
  sample.SaveToFile(root + "/menu.cfg");
  // Saving to menu.cfg goes into the existing Menu.cfg, so no second file appears. Reading
  // menu.cfg afterwards shows the new caption, and the folder holds exactly one file.
  EXPECT_FALSE(std::filesystem::exists(root + "/menu.cfg"));
  Menu reread;
  reread.LoadFromFile(root + "/menu.cfg");
  EXPECT_EQ(reread.Caption(), "Renamed");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()), 1);
}

TEST_F(MenuModel, SavingIntoAMissingFolderFailsWithoutLeavingAFile) {
  Menu menu;
  // The save throws, and the missing folder is not created either.
  EXPECT_THROW(menu.SaveToFile(home.File("nowhere/menu.cfg")), AutomationError);
  EXPECT_FALSE(std::filesystem::exists(home.File("nowhere")));
}

}  // namespace
