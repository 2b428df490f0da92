/*
 * Covers the tool's smaller commands: the block tokenizer, message lookup, the settings store with
 * its user and class hives, and how option mistakes are reported. Each test runs the tool as a
 * separate process, most against a fresh temporary data home, then checks exit codes, both output
 * streams and what the store holds afterwards. Exit code 1 marks a command that failed on its
 * input; 2 marks a usage mistake or a key that does not exist.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "common/paths.h"
#include "run_tool.h"
#include "support/temp_home.h"

using zephra::testing::RunTool;

TEST(ToolTokens, ListsEveryTokenWithItsPhysicalLineAndStopsAtTheFirstError) {
  zephra::testing::TempDir dir;
  const std::string file = dir.Write("edge.txt",
                                     "; comment\r\n"
                                     "block   slide   Front View\r\n"
                                     "  key name   =   some value = 2  \r\n"
                                     "=abc\r\n"
                                     "abc=\r\n"
                                     "\r\n"
                                     "BLOCK\r\n"
                                     "End\r\n"
                                     "END now\r\n"
                                     "x=never\r\n");
  const auto r = RunTool({"tokens", file});
  EXPECT_EQ(r.exitCode, 1);
  // Each token prints as its line number, a tab and its kind, then its fields. Keywords, block
  // types and keys are upper-cased, and a block keeps only the first word of its name, Front. A
  // value keeps everything after the first "=" with the trailing spaces gone, giving "some value =
  // 2". "=abc" gives an empty key, "abc=" an empty value, a bare BLOCK an empty type and name, and
  // "End" matches END.
  EXPECT_EQ(r.out,
            "2\tBLOCK\tSLIDE\tFront\n"
            "3\tKV\tKEY NAME\tsome value = 2\n"
            "4\tKV\t\tabc\n"
            "5\tKV\tABC\t\n"
            "7\tBLOCK\t\t\n"
            "8\tEND\n");
  EXPECT_EQ(r.err, "error 5000: Syntax error in line 9. (BlockParse.GetToken)\n");

  const auto ok = RunTool({"tokens", dir.Write("ok.txt", "a=1\n")});
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_EQ(ok.out, "1\tKV\tA\t1\n1\tEOF\n");
  EXPECT_EQ(RunTool({"tokens", dir.File("none.txt")}).exitCode, 1);
}

TEST(ToolMsg, PrintsMessagesInTheLanguageAsked) {
  // The same message number yields a different text for each --lang value given.
  EXPECT_EQ(RunTool({"msg", "--lang", "1031", "30145"}).out, "Diashow-Monitor\n");
  EXPECT_EQ(RunTool({"msg", "--lang", "1036", "30145"}).out, "Error: Resource File Not Found\n");
  EXPECT_EQ(RunTool({"msg", "--lang", "-1", "30145"}).out, "\xC2\xBBSlide Show Monitor\xC2\xAB\n");
  // A number with no message prints a sentence saying so on standard output, in the language
  // asked, as the German case below shows.
  EXPECT_EQ(RunTool({"msg", "30998"}).out, "Message 30998 is missing from the message catalogue.\n");
  // A further argument fills the message's placeholder, here with the line number 17.
  EXPECT_EQ(RunTool({"msg", "30045", "17"}).out, "Syntax error in line 17.\n");
  EXPECT_EQ(RunTool({"msg", "--lang", "1031", "30999"}).out, "Die Meldung 30999 fehlt im Meldungskatalog.\n");
  EXPECT_EQ(RunTool({"msg", "banana"}).exitCode, 2);
}

TEST(ToolReg, DefaultsExportExactlyAndASecondRunChangesNothing) {
  zephra::testing::TempHome home;
  const std::string h = home.Path();
  // ensure-defaults fills the store; the export must match it exactly, and a second run must leave
  // it unchanged.
  ASSERT_EQ(RunTool({"reg", "ensure-defaults"}, h).exitCode, 0);
  const auto first = RunTool({"reg", "export"}, h);
  ASSERT_EQ(first.exitCode, 0);
  // CheckFile names zephra-shell in the folder that holds ZEPHRA_TOOL.
  const std::string checkFile = zephra::common::JoinPath(
      zephra::common::ParentDirectory(ZEPHRA_TOOL), "zephra-shell");
  // The export starts with the empty root section, then prints each key as a bracketed section
  // with its values, followed by one blank line.
  EXPECT_EQ(first.out,
            "[]\n\n"
            "[USER_ZEP]\n"
            "CheckFile=" + checkFile + "\n"
            "DefaultBitmapDirectory=" + h + "/Bitmaps\n"
            "DefaultLanguage=1033\n"
            "HistoryDirectory=" + h + "/History\n"
            "VRDMachine=OFFLINE\n"
            "VRDRoot=" + h + "/Menu\n\n"
            "[USER_ZEP\\ShowMonitor0]\nCaption=@30145\nProgID=ZEPMonitor.Monitor\n\n"
            "[USER_ZEP\\ShowMonitor1]\nCaption=@30155\n\n"
            "[USER_ZEP\\ShowMonitor2]\nCaption=@30149\nProgID=ZEPReport.ReportMonitor\n\n"
            "[USER_ZEP\\ShowMonitor3]\n\n");
  ASSERT_EQ(RunTool({"reg", "ensure-defaults"}, h).exitCode, 0);
  EXPECT_EQ(RunTool({"reg", "export"}, h).out, first.out);
  // Key and value names match regardless of letter case.
  EXPECT_EQ(RunTool({"reg", "get", "user_zep", "vrdmachine"}, h).out, "OFFLINE\n");
  // A missing value prints an empty line with code 0, while a missing key exits 2.
  EXPECT_EQ(RunTool({"reg", "get", "USER_ZEP", "Nothing"}, h).out, "\n");
  EXPECT_EQ(RunTool({"reg", "get", "NoKey", "x"}, h).exitCode, 2);
}

TEST(ToolReg, SetDeleteImportAndTheClassHive) {
  zephra::testing::TempHome home;
  const std::string h = home.Path();
  // Setting a value below keys that do not exist creates them all; the export lists the empty
  // Layout key between them.
  EXPECT_EQ(RunTool({"reg", "set", "USER_ZEP\\Layout\\ZEPMonitor", "Position", "0|6165|3900|2835"}, h).exitCode, 0);
  // "@" names the key's default value.
  EXPECT_EQ(RunTool({"reg", "set", "USER_ZEP", "@", "default"}, h).exitCode, 0);
  EXPECT_EQ(RunTool({"reg", "export", "user_zep"}, h).out,
            "[USER_ZEP]\n@=default\n\n[USER_ZEP\\Layout]\n\n[USER_ZEP\\Layout\\ZEPMonitor]\nPosition=0|6165|3900|2835\n\n");
  // A 256-character value is refused with error 5002.
  const auto tooLong = RunTool({"reg", "set", "USER_ZEP", "Long", std::string(256, 'x')}, h);
  EXPECT_EQ(tooLong.exitCode, 1);
  EXPECT_EQ(tooLong.err.rfind("error 5002: ", 0), 0u);
  // Deleting a key removes everything below it too, as the export afterwards shows; a second
  // delete finds nothing and exits 2.
  EXPECT_EQ(RunTool({"reg", "delete", "USER_ZEP\\Layout"}, h).exitCode, 0);
  EXPECT_EQ(RunTool({"reg", "delete", "USER_ZEP\\Layout"}, h).exitCode, 2);
  EXPECT_EQ(RunTool({"reg", "delete", "USER_ZEP", "@"}, h).exitCode, 0);
  EXPECT_EQ(RunTool({"reg", "export", "USER_ZEP"}, h).out, "[USER_ZEP]\n\n");

  zephra::testing::TempDir dir;
  // The .reg text sets default values with "@="; --classes puts them in the class hive.
  const std::string file = dir.Write("in.reg", "[QVXHOST.Application\\CLSID]\n@={1}\n\n[CLSID\\{1}\\LocalServer32]\n@=/opt/host/qvxhost --automation\n");
  EXPECT_EQ(RunTool({"reg", "--classes", "import", file}, h).exitCode, 0);
  EXPECT_EQ(RunTool({"reg", "--classes", "get", "qvxhost.application\\clsid", "@"}, h).out, "{1}\n");
  // Without --classes the lookup goes to the user hive, where the import put nothing.
  EXPECT_EQ(RunTool({"reg", "get", "QVXHOST.Application\\CLSID", "@"}, h).exitCode, 2);
  // A value line before any section fails the import with code 1.
  EXPECT_EQ(RunTool({"reg", "import", dir.Write("bad.reg", "x=1\n")}, h).exitCode, 1);
}

TEST(ToolReg, TheRootAndKeysPastTheDepthLimitAreRefusedAndTheStoreStaysWhole) {
  zephra::testing::TempHome home;
  const std::string h = home.Path();
  ASSERT_EQ(RunTool({"reg", "set", "USER_ZEP", "Kept", "yes"}, h).exitCode, 0);
  // The empty name and one or two backslashes all name the root; in both hives each of the six
  // deletes is refused with error 5.
  for (const char* root : {"", "\\", "\\\\"}) {
    for (bool classes : {false, true}) {
      std::vector<std::string> args{"reg"};
      if (classes) args.push_back("--classes");
      args.insert(args.end(), {"delete", root});
      const auto r = RunTool(args, h);
      EXPECT_EQ(r.exitCode, 1) << root;
      EXPECT_EQ(r.err, "error 5: The settings root cannot be deleted; name a key below it. (reg)\n") << root;
    }
  }
  // The value set before the refused deletes is still there.
  EXPECT_EQ(RunTool({"reg", "get", "USER_ZEP", "Kept"}, h).out, "yes\n");

  // 509 levels below the settings root (itself 3 deep) is the deepest key there can be.
  std::string deepest;
  // Each "k\\" adds one level and leaves deepest ending in a backslash. The store takes these 509
  // levels, 512 counting the root's 3; one more k makes 513, which is refused.
  for (int i = 0; i < 509; ++i) deepest += "k\\";
  EXPECT_EQ(RunTool({"reg", "set", deepest, "v", "1"}, h).exitCode, 0);
  const auto tooDeep = RunTool({"reg", "set", deepest + "k", "v", "1"}, h);
  EXPECT_EQ(tooDeep.exitCode, 1);
  EXPECT_NE(tooDeep.err.find("keys nest at most 512 levels deep"), std::string::npos) << tooDeep.err;
  zephra::testing::TempDir dir;
  // Import checks the same limit and names the line of the section that breaks it.
  const auto import = RunTool({"reg", "import", dir.Write("deep.reg", "[" + deepest + "k]\nv=1\n")}, h);
  EXPECT_EQ(import.exitCode, 1);
  EXPECT_EQ(import.err, "error 5000: line 1: keys nest at most 512 levels deep (reg import)\n");
  const auto exported = RunTool({"reg", "export"}, h);
  EXPECT_EQ(exported.exitCode, 0);
  // Export writes the key without its trailing backslash, so one character comes off deepest.
  EXPECT_NE(exported.out.find("[" + deepest.substr(0, deepest.size() - 1) + "]\nv=1\n"), std::string::npos);

  // A missing key of 100,000 bytes is named, but not in full.
  const auto huge = RunTool({"reg", "get", std::string(100000, 'x'), "v"}, h);
  EXPECT_EQ(huge.exitCode, 2);
  EXPECT_LT(huge.err.size(), 1000u);
  EXPECT_NE(huge.err.find("xxx... (100000 bytes)"), std::string::npos) << huge.err;
}

TEST(ToolReg, AStoreTheUserMayOnlyReadIsStillRead) {
  zephra::testing::TempHome home;
  const std::string h = home.Path();
  ASSERT_EQ(RunTool({"reg", "set", "USER_ZEP", "Kept", "yes"}, h).exitCode, 0);
  const std::string db = home.File("settings.db");
  // Read permission only. A user who can still write despite that cannot show the case, so the
  // test is skipped for them.
  ASSERT_EQ(::chmod(db.c_str(), 0444), 0);
  if (::access(db.c_str(), W_OK) == 0) GTEST_SKIP() << "running as a user who may write anything";
  EXPECT_EQ(RunTool({"reg", "get", "USER_ZEP", "Kept"}, h).out, "yes\n");
  EXPECT_EQ(RunTool({"reg", "export", "USER_ZEP"}, h).out, "[USER_ZEP]\nKept=yes\n\n");
  // Reads still work, while a write fails with a message naming the store readonly.
  const auto write = RunTool({"reg", "set", "USER_ZEP", "Kept", "no"}, h);
  EXPECT_EQ(write.exitCode, 1);
  EXPECT_NE(write.err.find("readonly"), std::string::npos) << write.err;
  ::chmod(db.c_str(), 0644);
}

TEST(ToolOptions, MistakesAreNamedForWhatTheyAre) {
  zephra::testing::TempHome home;
  const std::string h = home.Path();
  const std::string prg = zephra::common::ResourceDirectory() + "/samples/bracket.prg";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string errStart;
  };
  // Each case holds the arguments, the expected exit code and the start of the error text; only
  // that prefix is compared. A number written with a decimal point or in exponent form, such as
  // 1e3, is refused even when its value is whole. The folder case exits 1 rather than 2, because
  // its options are valid.
  const Case cases[] = {
      {{"doc", "cat", "--bogus", "x.zep"}, 2, "error: unknown option --bogus\n"},
      {{"archive", "info", "--all", "a.exp"}, 2, "error: unknown option --all\n"},
      {{"menu", "cat", "x.cfg", "--root=/r", "--deep"}, 2, "error: unknown option --deep\n"},
      {{"history", h, "--average", "2.5"}, 2, "error: --average needs a whole number, not '2.5'\n"},
      {{"host", "run", prg, "--runs", "1e3"}, 2, "error: --runs needs a whole number, not '1e3'\n"},
      {{"host", "run", prg, "--pace-ms", "99999999999"}, 2, "error: --pace-ms must be between 0 and 2147483647\n"},
      {{"host", "run", prg, "--seed", "-5"}, 2, "error: --seed must be between 0 and 9007199254740992\n"},
      // A folder is there; it just is no part program.
      {{"host", "run", h}, 1, "error 75: Path/File access error: " + h + " ("},
  };
  for (const Case& c : cases) {
    const auto r = RunTool(c.args, h);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << " " << r.err;
    EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << r.err;
  }
  // What follows a lone "--" is taken as it stands.
  EXPECT_EQ(RunTool({"reg", "set", "USER_ZEP", "Name", "--", "--text"}, h).exitCode, 0);
  // "--text" was stored as the value instead of being read as an option.
  EXPECT_EQ(RunTool({"reg", "get", "USER_ZEP", "Name"}, h).out, "--text\n");
}
