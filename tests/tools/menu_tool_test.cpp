/*
 * Runs the tool's menu cat and setup commands against temporary data homes. Besides reporting
 * problems and printing the menu in saved form, cat records each history folder it loads in the
 * store, and the tests read that list back with reg export. The setup tests check the folders,
 * store values and demo menu that a first start writes. They also check that a later start keeps a
 * menu already there, and that a failure to create the store or folders ends with code 1.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "run_tool.h"
#include "support/temp_home.h"

using zephra::testing::RunTool;

TEST(ToolMenu, CatWritesTheMenuAsSavedAndRegistersHistories) {
  zephra::testing::TempHome home;
  const std::string h = home.Path();
  // Lower-case keywords, indentation, spaces around "=" and plain LF endings are all accepted on
  // load.
  const std::string file = home.Write("Menu/Menu.cfg",
                                      "block menu\n"
                                      "  caption = Shop\n"
                                      "  BLOCK SUBMENU\n"
                                      "    SLIDESHOW=/s/early.zep\n"
                                      "    MENUTYPE=part program\n"
                                      "    GRAPHIC=bolt.bmp\n"
                                      "    HISTORY_DIR=/hist/bolt\n"
                                      "    HISTORY_TITLE=Bolt\n"
                                      "  END\n"
                                      "END\n");
  // In saved form keywords are upper-case, indentation is tabs and lines end in CR LF; each
  // submenu key appears in a fixed order, empty where the file set none, and MENUTYPE's value is
  // upper-cased.
  const std::string entry =
      "\tBLOCK SUBMENU\r\n\t\tCAPTION=\r\n\t\tGRAPHIC=%ROOT%/bolt.bmp\r\n\t\tPREVIEW=\r\n\t\tHELPFILE=\r\n"
      "\t\tHELPTOPIC=0\r\n\t\tMENUTYPE=PART PROGRAM\r\n\t\tPROGRAMID=\r\n\t\tSLIDESHOW=\r\n"
      "\t\tHISTORY_DIR=/hist/bolt\r\n\t\tHISTORY_TITLE=Bolt\r\n\tEND\r\n";
  // Fills the six-character %ROOT% placeholder with the folder GRAPHIC is resolved against, so one
  // template serves both roots.
  auto expected = [&](const std::string& root) {
    std::string e = entry;
    e.replace(e.find("%ROOT%"), 6, root);
    return "BLOCK MENU\r\n\tCAPTION=Shop\r\n\tGRAPHIC=\r\n" + e + "END\r\n";
  };
  // The file is found whatever the letter case of its name.
  const auto r = RunTool({"menu", "cat", h + "/Menu/menu.cfg"}, h);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Without --root, the relative picture resolves against the menu file's own folder, h/Menu.
  EXPECT_EQ(r.out, expected(h + "/Menu"));
  EXPECT_EQ(r.err, "");
  // --root replaces that folder; this loads the same file a second time.
  EXPECT_EQ(RunTool({"menu", "cat", file, "--root", "/pics"}, h).out, expected("/pics"));
  // Each load registers the history folder, but a folder already listed only once.
  const std::string listed = "[USER_ZEP\\Historys]\nDirectory1=/hist/bolt\nNumberOfHistorys=1\nTitle1=Bolt\n\n";
  // Directory and title go in as numbered values together with a count, and the second load added
  // no entry.
  EXPECT_EQ(RunTool({"reg", "export", "USER_ZEP\\Historys"}, h).out, listed);
  // The same folder written another way, as the history list compares folders.
  home.Write("other.cfg", "BLOCK MENU\nBLOCK SUBMENU\nHISTORY_DIR= /hist/bolt/ \nHISTORY_TITLE=Other\nEND\nEND\n");
  // Leading and trailing spaces and a trailing slash do not make it a different folder.
  EXPECT_EQ(RunTool({"menu", "cat", h + "/other.cfg"}, h).exitCode, 0);
  EXPECT_EQ(RunTool({"reg", "export", "USER_ZEP\\Historys"}, h).out, listed);
  // An upper-case B counts as a different folder; it becomes entry 2 and the count rises to 2.
  home.Write("third.cfg", "BLOCK MENU\nBLOCK SUBMENU\nHISTORY_DIR=/hist/Bolt\nEND\nEND\n");
  EXPECT_EQ(RunTool({"menu", "cat", h + "/third.cfg"}, h).exitCode, 0);
  EXPECT_NE(RunTool({"reg", "export", "USER_ZEP\\Historys"}, h).out.find("Directory2=/hist/Bolt\nNumberOfHistorys=2\n"),
            std::string::npos);
}

TEST(ToolMenu, CatReportsMissingAndMalformedFiles) {
  zephra::testing::TempHome home;
  const std::string h = home.Path();
  const auto missing = RunTool({"menu", "cat", h + "/none.cfg"}, h);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");
  // A missing menu file gives a warning on the error stream, yet the command exits with 1.
  EXPECT_EQ(missing.err, "warning: zephra-shell: The menu file " + h + "/none.cfg was not found.\n");

  const auto wrong = RunTool({"menu", "cat", home.Write("a.cfg", "BLOCK MENU\nBLOCK ICON\nEND\nEND\n")}, h);
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "error 5000: Line 2 of the menu file: a block of type ICON cannot stand in a menu. (MenuLoad)\n");
  // Text after the closing END is an error too, shown here in German.
  EXPECT_EQ(RunTool({"menu", "cat", "--lang", "1031", home.Write("b.cfg", "BLOCK MENU\nEND\nx=1\n")}, h).err,
            "error 5000: Zeile 3 der Menüdatei: Unerwarteter Text nach dem Ende des Menüs. (Menu)\n");
  EXPECT_EQ(RunTool({"menu", "cat"}, h).exitCode, 2);
  EXPECT_EQ(RunTool({"menu", "list"}, h).exitCode, 2);

  // Nesting past the limit is refused with the line where it goes too deep, whatever the depth.
  auto nested = [&](int levels) {
    // Writes a menu with levels nested submenus of two lines each, closed by matching ENDs.
    std::string text = "BLOCK MENU\n";
    for (int i = 0; i < levels; ++i) text += "BLOCK SUBMENU\nMENUTYPE=MENU\n";
    for (int i = 0; i < levels; ++i) text += "END\n";
    return home.Write("deep" + std::to_string(levels) + ".cfg", text + "END\n");
  };
  // One hundred levels below the menu still load.
  EXPECT_EQ(RunTool({"menu", "cat", nested(100)}, h).exitCode, 0);
  for (int levels : {101, 20000}) {
    const auto deep = RunTool({"menu", "cat", nested(levels)}, h);
    EXPECT_EQ(deep.exitCode, 1) << levels;
    EXPECT_EQ(deep.err, "error 5000: Line 202: blocks are nested more than 100 levels deep. (MenuLoad)\n") << levels;
  }
}

TEST(ToolSetup, FirstStartWritesTheFoldersAndTheSampleMenu) {
  zephra::testing::TempHome home;
  const std::string h = home.Path();
  const auto r = RunTool({"setup"}, h);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // setup lists each folder it settled on and the menu file, all below the data home by default.
  EXPECT_EQ(r.out,
            "menu folder: " + h + "/Menu\n"
            "slide-show folder: " + h + "/SlideShow\n"
            "picture folder: " + h + "/Bitmaps\n"
            "history folder: " + h + "/History\n"
            "machine: OFFLINE\n"
            "menu file: " + h + "/Menu/menu.cfg\n");
  // The store receives each folder and OFFLINE as the machine.
  EXPECT_EQ(RunTool({"reg", "export", "USER_ZEP"}, h).out,
            "[USER_ZEP]\nDefaultBitmapDirectory=" + h + "/Bitmaps\nDefaultSlideDirectory=" + h +
                "/SlideShow\nHistoryDirectory=" + h + "/History\nVRDMachine=OFFLINE\nVRDRoot=" + h + "/Menu\n\n");
  for (const char* folder : {"Menu", "SlideShow", "Bitmaps", "History"}) {
    EXPECT_TRUE(std::filesystem::is_directory(home.File(folder))) << folder;
  }
  // The folder it chose got the demo menu: a part on the main menu and one in each of two
  // submenus, each with its program, show, picture and history folder in the data home.
  const auto cat = RunTool({"menu", "cat", h + "/Menu/menu.cfg"}, h);
  EXPECT_EQ(cat.exitCode, 0);
  EXPECT_EQ(cat.out.find("CAPTION=Sample\r\n"), std::string::npos);
  // Parts directly in a submenu are indented two tabs, and the parts inside Shafts three.
  for (const char* line : {"\t\tCAPTION=Bracket BRACKET-7\r\n", "\t\tCAPTION=Shafts\r\n", "\t\tMENUTYPE=MENU\r\n",
                           "\t\t\tCAPTION=Shaft SHAFT-S20\r\n", "\t\t\tCAPTION=Housing HOUSING-H3\r\n"}) {
    EXPECT_NE(cat.out.find(line), std::string::npos) << line;
  }
  // Program and history paths point into the data home.
  EXPECT_NE(cat.out.find("\t\t\tPROGRAMID=" + h + "/Parts/housing.prg\r\n"), std::string::npos);
  EXPECT_NE(cat.out.find("\t\t\tHISTORY_DIR=" + h + "/History/SHAFT-S20\r\n"), std::string::npos);
  // The programs, shows, a picture and a history folder are copied into the data home.
  for (const char* file : {"Parts/bracket.prg", "Parts/shaft.prg", "Parts/housing.prg", "SlideShow/bracket-a.zep",
                           "SlideShow/bracket-b.zep", "SlideShow/shaft.zep", "SlideShow/housing.zep",
                           "SlideShow/pictures/housing-front.svg", "History/HOUSING-H3"}) {
    EXPECT_TRUE(std::filesystem::exists(home.File(file))) << file;
  }
  // A second set-up keeps the menu the first one wrote, and a menu the user changed.
  home.Write("Menu/menu.cfg", "BLOCK MENU\r\n\tCAPTION=Mine\r\nEND\r\n");
  // The second setup succeeds and leaves the changed menu file as it is.
  ASSERT_EQ(RunTool({"setup"}, h).exitCode, 0);
  EXPECT_NE(RunTool({"menu", "cat", h + "/Menu/menu.cfg"}, h).out.find("CAPTION=Mine"), std::string::npos);
}

TEST(ToolSetup, AMenuFolderThatWasSetGetsNoMenuFile) {
  zephra::testing::TempHome home;
  const std::string h = home.Path();
  std::filesystem::create_directories(h + "/Own");
  // A menu folder set in the store before setup is kept.
  ASSERT_EQ(RunTool({"reg", "set", "USER_ZEP", "VRDRoot", h + "/Own"}, h).exitCode, 0);
  const auto r = RunTool({"setup"}, h);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("menu folder: " + h + "/Own\n"), std::string::npos);
  EXPECT_NE(r.out.find("menu file: " + h + "/Own/menu.cfg\n"), std::string::npos);
  // setup names menu.cfg in that folder but writes none and makes no default Menu folder; the
  // other folders are still created.
  EXPECT_FALSE(std::filesystem::exists(h + "/Own/menu.cfg"));
  EXPECT_FALSE(std::filesystem::exists(h + "/Menu"));
  EXPECT_TRUE(std::filesystem::is_directory(h + "/SlideShow"));
}

TEST(ToolSetup, ASetUpThatCannotCreateItsStoreOrFoldersFails) {
  zephra::testing::TempDir dir;
  const std::string file = dir.Write("file", "x");
  struct Case {
    const char* name;
    std::string home;
    const char* error;
  };
  // A settings.db made of 4096 'x' bytes is no database the store can open.
  const std::string notADatabase = dir.Path() + "/broken";
  dir.Write("broken/settings.db", std::string(4096, 'x'));
  const std::string folderBlocked = dir.Path() + "/blocked";
  // The store is fine, but a file stands where the history folder goes.
  ASSERT_EQ(RunTool({"reg", "set", "USER_ZEP", "HistoryDirectory", file + "/History"}, folderBlocked).exitCode, 0);
  const Case cases[] = {
      {"data home below a file", file + "/home", "Path not found"},
      {"settings.db no database", notADatabase, "file is not a database"},
      {"a folder below a file", folderBlocked, "Path not found"},
  };
  // Each case fails with code 1, prints nothing on standard output and names its cause on the
  // error stream.
  for (const Case& c : cases) {
    const auto r = RunTool({"setup"}, c.home);
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
  }
}
