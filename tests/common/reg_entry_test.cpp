/*
 * Tests RegEntry, which opens, creates, reads, writes, copies and deletes keys in SettingsStore by
 * backslash paths below a base key, and the helpers built on it: defaults, '|' field lists, the
 * numbered history list, class registrations, and text export and import. Each test switches the
 * language to English, and its TempHome provides the home folder that the default folders are
 * built from. Errors carry fixed numbers: 5000 when a key cannot be created, 5001 when one cannot
 * be opened, 5002 when a value is too long. SettingsCommits reads SQLite's data version on a
 * second connection to tell whether a call committed anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/automation_error.h"
#include "common/component_registry.h"
#include "common/default_settings.h"
#include "common/paths.h"
#include "common/reg_entry.h"
#include "common/settings_store.h"
#include "common/settings_export.h"
#include "common/string_res.h"
#include "support/temp_home.h"

using namespace zephra::common;

class Registry : public ::testing::Test {
 protected:
  // Descriptions are compared with fixed English text, so the language must be English before any
  // message is formed.
  void SetUp() override { SetLanguage(kLanguageEnglish); }
  zephra::testing::TempHome home;
};

TEST_F(Registry, ValuesAreWrittenReadAndDeletedWithoutRegardToCase) {
  RegEntry reg(30000);
  reg.CreateKey("USER_ZEP");
  reg.SetString("VRDRoot", "/data/Menu");
  EXPECT_EQ(reg.GetString("vrdroot"), "/data/Menu");
  // A name given in another case updates the same value, and the name keeps the case of its first
  // write.
  reg.SetString("VRDROOT", "/other");
  std::vector<std::array<std::string, 2>> table;
  ASSERT_EQ(reg.QueryValues(table), 1);
  EXPECT_EQ(table[0][0], "VRDRoot");  // the case it was created with
  EXPECT_EQ(table[0][1], "/other");
  // Setting an empty string removes the value: GetString then gives "" and QueryValues finds none.
  reg.SetString("VRDRoot", "");
  EXPECT_EQ(reg.GetString("VRDRoot"), "");
  EXPECT_EQ(reg.QueryValues(table), 0);
  reg.DeleteValue("NotThere");
  EXPECT_TRUE(reg.TestKey("user_zep"));
}

// With no key open, every call does nothing or returns an empty result, false or 0; none of them
// throws.
TEST_F(Registry, NothingHappensWithoutAnOpenKey) {
  RegEntry reg;
  reg.SetString("A", "b");
  EXPECT_EQ(reg.GetString("A"), "");
  EXPECT_FALSE(reg.GetBoolean("A"));
  std::vector<std::string> names;
  EXPECT_EQ(reg.Query(names), 0);
  reg.DeleteKey("X");
  reg.Copy("Y");
  EXPECT_FALSE(reg.TestKey("Y"));
}

TEST_F(Registry, BooleansReadAsTheSuiteWritesThem) {
  RegEntry reg;
  reg.CreateKey("USER_ZEP");
  // Only "No", "false", "0" and the empty string read false, "No" in any case; every other text,
  // "x" included, reads true.
  const std::pair<const char*, bool> cases[] = {{"No", false}, {"false", false}, {"0", false}, {"", false},
                                                {"yes", true}, {"1", true},      {"true", true}, {"x", true}};
  for (const auto& [text, expected] : cases) {
    reg.SetString("Flag", text);
    EXPECT_EQ(reg.GetBoolean("Flag"), expected) << text;
  }
  reg.SetBoolean("Flag", false);
  // SetBoolean stores the word "false", which GetBoolean reads back as false.
  EXPECT_EQ(reg.GetString("Flag"), "false");
}

TEST_F(Registry, OpeningAMissingKeyRaises5001WithThePath) {
  RegEntry reg(31000);
  try {
    reg.OpenKey("USER_ZEP\\Nowhere");
    FAIL();
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), 5001);
    EXPECT_EQ(e.Source(), "RegEntry.OpenInternal");
    EXPECT_EQ(e.Description(),
              "The settings key SOFTWARE\\Brennick\\Quarvex\\USER_ZEP\\Nowhere cannot be opened.");
  }
  // A failed open leaves the entry with no key open.
  EXPECT_FALSE(reg.IsOpen());
}

// CreateKey makes every missing level and opens the last one, so the SetString below lands in
// ZEPMonitor; the second call, written in other cases, reopens the same key.
TEST_F(Registry, CreateKeyMakesEveryLevelAndReopensExistingOnes) {
  RegEntry reg;
  reg.CreateKey("USER_ZEP\\Layout\\ZEPMonitor");
  reg.SetString("Position", "0|6165|3900|2835");
  reg.CreateKey("user_zep\\LAYOUT\\zepmonitor");
  EXPECT_EQ(reg.GetString("Position"), "0|6165|3900|2835");
  EXPECT_TRUE(reg.TestKey("USER_ZEP\\Layout"));
  reg.OpenKey("USER_ZEP");
  std::vector<std::string> names{"existing"};
  EXPECT_EQ(reg.Query(names), 2);
  EXPECT_EQ(names[1], "Layout");
}

// DeleteKey names a subkey of the open key in any case and removes the subkeys below it too; a
// second delete finds nothing and raises 5001.
TEST_F(Registry, DeleteKeyRemovesTheWholeTree) {
  RegEntry reg;
  reg.CreateKey("USER_ZEP\\A\\B\\C");
  reg.SetString("V", "1");
  reg.OpenKey("USER_ZEP");
  reg.DeleteKey("a");
  EXPECT_FALSE(reg.TestKey("USER_ZEP\\A\\B\\C"));
  EXPECT_FALSE(reg.TestKey("USER_ZEP\\A"));
  EXPECT_TRUE(reg.TestKey("USER_ZEP"));
  try {
    reg.DeleteKey("A");
    FAIL();
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), 5001);
  }
}

// 255 characters is the longest value RegEntry stores; 256 raises 5002 and writes nothing.
TEST_F(Registry, TheReadLimitIsKeptAndLongerValuesAreRefused) {
  RegEntry reg;
  reg.CreateKey("USER_ZEP");
  reg.SetString("Exact", std::string(255, 'a'));
  EXPECT_EQ(reg.GetString("Exact").size(), 255u);
  try {
    reg.SetString("Long", std::string(256, 'a'));
    FAIL();
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), 5002);
    EXPECT_EQ(e.Source(), "RegEntry.SetValue");
  }
  // A value stored by other means beyond the limit reads as empty.
  SettingsStore& store = SettingsStore::Current();
  const KeyId key = *store.FindKey(SettingsBase(Hive::LocalMachine, false), "USER_ZEP");
  store.SetValue(key, "Stored", std::string(256, 'b'));
  EXPECT_EQ(reg.GetString("Stored"), "");
  store.SetValue(key, "Zero", std::string("abc\0", 4));
  EXPECT_EQ(reg.GetString("Zero"), "abc");
  store.SetValue(key, "Latin", "Gr\xF6\xDF" "e");
  EXPECT_EQ(reg.GetString("Latin"), "Gr\xC3\xB6\xC3\x9F" "e");
}

// Huge is written between First and After, and the copy stops at it: First arrives but After does
// not, while the Child subtree is still copied.
TEST_F(Registry, CopyStopsAtAnOversizeValueButCopiesSubkeys) {
  RegEntry reg;
  reg.CreateKey("Src\\Child\\Grandchild");
  reg.SetString("Deep", "d");
  reg.CreateKey("Src");
  reg.SetString("First", "1");
  SettingsStore& store = SettingsStore::Current();
  const KeyId src = *store.FindKey(SettingsBase(Hive::LocalMachine, false), "Src");
  store.SetValue(src, "Huge", std::string(300, 'x'));
  reg.SetString("After", "2");
  reg.Copy("Dst");
  reg.OpenKey("Dst");
  EXPECT_EQ(reg.GetString("First"), "1");
  EXPECT_EQ(reg.GetString("After"), "");
  reg.OpenKey("Dst\\Child\\Grandchild");
  EXPECT_EQ(reg.GetString("Deep"), "d");
  // Copying a key into its own subkey copies what was there once and ends.
  reg.OpenKey("Src");
  reg.Copy("Src\\Child\\Copy");
  EXPECT_TRUE(reg.TestKey("Src\\Child\\Copy\\Child\\Grandchild"));
  EXPECT_FALSE(reg.TestKey("Src\\Child\\Copy\\Child\\Copy"));
}

// For 1031 the value with the DEU suffix is found; for 1036 no suffixed value exists here, so the
// plain Caption is returned.
TEST_F(Registry, InternationalNamesFallBackToThePlainName) {
  RegEntry reg;
  reg.CreateKey("USER_ZEP\\ShowMonitor0");
  reg.SetString("Caption", "@30145");
  reg.SetString("CaptionDEU", "Monitor");
  EXPECT_EQ(reg.GetStringInternational("Caption", 1031), "Monitor");
  EXPECT_EQ(reg.GetStringInternational("Caption", 1036), "@30145");
}

// Defaults are built from the program folder and the home folder. Running EnsureDefaultSettings
// again keeps a changed value, and once that value is put back the export is identical, so nothing
// was added.
TEST_F(Registry, DefaultsAreWrittenOnceAndNeverChanged) {
  EnsureDefaultSettings();
  const std::string first = *ExportSettings(Hive::LocalMachine, "");
  const std::string h = home.Path();
  const std::string expected =
      "[]\n\n"
      "[USER_ZEP]\n"
      "CheckFile=" + JoinPath(ProgramDirectory(), "zephra-shell") + "\n"
      "DefaultBitmapDirectory=" + h + "/Bitmaps\n"
      "DefaultLanguage=1033\n"
      "HistoryDirectory=" + h + "/History\n"
      "VRDMachine=OFFLINE\n"
      "VRDRoot=" + h + "/Menu\n\n"
      "[USER_ZEP\\ShowMonitor0]\nCaption=@30145\nProgID=ZEPMonitor.Monitor\n\n"
      "[USER_ZEP\\ShowMonitor1]\nCaption=@30155\n\n"
      "[USER_ZEP\\ShowMonitor2]\nCaption=@30149\nProgID=ZEPReport.ReportMonitor\n\n"
      "[USER_ZEP\\ShowMonitor3]\n\n";
  EXPECT_EQ(first, expected);
  RegEntry reg;
  reg.OpenKey("USER_ZEP");
  reg.SetString("VRDMachine", "CMM-2");
  EnsureDefaultSettings();
  EXPECT_EQ(reg.GetString("VRDMachine"), "CMM-2");
  reg.SetString("VRDMachine", "OFFLINE");
  EXPECT_EQ(*ExportSettings(Hive::LocalMachine, ""), expected);
}

// Fields are split at '|' and counted from 0. An index past the end or an empty field gives the
// default, and 70000 does not parse as an integer field. Unlike GetBoolean, "yes" reads false here
// while "TRUE" reads true, and an empty field gives the default.
TEST_F(Registry, FieldLists) {
  EXPECT_EQ(GetField("10|20", 2, "7"), "7");
  EXPECT_EQ(GetField("10||30", 1, "d"), "d");
  EXPECT_EQ(GetField("10|20|30", 2, "d"), "30");
  EXPECT_EQ(GetIntegerField("a|b", 0, 5), 5);
  EXPECT_EQ(GetIntegerField("70000|b", 0, 5), 5);
  EXPECT_EQ(GetLongField("0|6165|3900", 1, 0), 6165);
  EXPECT_TRUE(GetBooleanField("", 0, true));
  EXPECT_FALSE(GetBooleanField("yes|true", 0, true));
  EXPECT_TRUE(GetBooleanField("yes|TRUE", 1, false));
}

// Entries are numbered from 1 as DirectoryN and TitleN, with the count in NumberOfHistorys. A
// folder is compared after trimming blanks and a closing slash, but with letter case, so "/h/A" is
// a third entry.
TEST_F(Registry, HistoryListAppendsNumberedPairsEachFolderOnce) {
  AppendHistoryList("/h/a", "Part A");
  AppendHistoryList("/h/b", "Part B");
  // Already listed, also written with blanks or a closing separator: nothing changes.
  for (const char* again : {"/h/a", " /h/a/ ", "/h/b/"}) AppendHistoryList(again, "Other");
  AppendHistoryList("/h/A", "Part A upper");  // folders compare with letter case
  RegEntry reg;
  reg.OpenKey("USER_ZEP\\Historys");
  EXPECT_EQ(reg.GetString("NumberOfHistorys"), "3");
  EXPECT_EQ(reg.GetString("Directory2"), "/h/b");
  EXPECT_EQ(reg.GetString("Title1"), "Part A");
  EXPECT_EQ(reg.GetString("Directory3"), "/h/A");
}

// Sees whether anybody committed a change to the settings file since it last looked: SQLite's
// data version moves with every commit of another connection that changed the file.
class SettingsCommits {
 public:
  // The first Changed call records the starting version, so later calls report only commits made
  // after construction.
  SettingsCommits() {
    sqlite3_open_v2(SettingsStore::Current().Path().c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    Changed();
  }
  ~SettingsCommits() { sqlite3_close(db_); }
  bool Changed() {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &st, nullptr);
    // A failed step gives -1, the same as last_ starts with.
    const int version = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    const bool changed = version != last_;
    last_ = version;
    return changed;
  }

 private:
  sqlite3* db_ = nullptr;
  int last_ = -1;
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The history list's values in creation order, or none at all without the key.
std::vector<std::array<std::string, 2>> HistoryValues() {
  std::vector<std::array<std::string, 2>> values;
  RegEntry reg;
  // Returning early avoids the 5001 that OpenKey raises for a missing key.
  if (!reg.TestKey(kHistoryListKey)) return values;
  reg.OpenKey(kHistoryListKey);
  reg.QueryValues(values);
  std::vector<std::string> subkeys;
  // Subkeys count as one extra pair, so a stray subkey makes two lists differ.
  if (reg.Query(subkeys) > 0) values.push_back({"subkeys", std::to_string(subkeys.size())});
  return values;
}

// Each case builds a "before" list, then checks that ReplaceHistoryList commits only when the
// result would differ and that it ends equal to appending every entry to no list.
TEST_F(Registry, ReplacingTheHistoryListWritesOnlyWhatChanged) {
  struct Case {
    const char* what;
    Pairs before;                    // appended one by one first
    const char* extraValue;          // then set in the list's key, when given
    const char* extraKey;            // then created below it, when given
    Pairs entries;
    bool written;
  };
  const Case cases[] = {
      {"no list, no entries", {}, nullptr, nullptr, {}, false},
      {"new list, a folder twice", {}, nullptr, nullptr, {{"/h/a", "A"}, {"/h/b", "B"}, {" /h/a/", "again"}}, true},
      {"the same list", {{"/h/a", "A"}, {"/h/b", "B"}}, nullptr, nullptr, {{"/h/a", "A"}, {"/h/b", "B"}}, false},
      {"the same list, a folder twice", {{"/h/a", "A"}}, nullptr, nullptr, {{"/h/a", "A"}, {"/h/a/", "x"}}, false},
      {"a folder gone", {{"/h/a", "A"}, {"/h/b", "B"}}, nullptr, nullptr, {{"/h/b", "B"}}, true},
      {"another order", {{"/h/a", "A"}, {"/h/b", "B"}}, nullptr, nullptr, {{"/h/b", "B"}, {"/h/a", "A"}}, true},
      {"another title", {{"/h/a", "A"}}, nullptr, nullptr, {{"/h/a", "A2"}}, true},
      {"a stray value", {{"/h/a", "A"}}, "Directory9", nullptr, {{"/h/a", "A"}}, true},
      {"a stray key", {{"/h/a", "A"}}, nullptr, "Old", {{"/h/a", "A"}}, true},
      {"no entries left", {{"/h/a", "A"}}, nullptr, nullptr, {}, true},
  };
  auto listFrom = [](const Pairs& appended, const char* extraValue, const char* extraKey) {
    RegEntry list;
    list.CreateKey(kUserKey);
    // CreateKey above opened kUserKey, so "Historys" is deleted relative to it, and every case
    // starts from no list.
    if (list.TestKey(kHistoryListKey)) list.DeleteKey("Historys");
    for (const auto& [directory, title] : appended) AppendHistoryList(directory, title);
    if (extraValue) {
      list.OpenKey(kHistoryListKey);
      list.SetString(extraValue, "/stray");
    }
    if (extraKey) list.CreateKey(std::string(kHistoryListKey) + "\\" + extraKey);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list must read as appending every entry to no list leaves it.
    listFrom(c.entries, nullptr, nullptr);
    auto expected = HistoryValues();
    listFrom(c.before, c.extraValue, c.extraKey);
    SettingsCommits commits;
    ReplaceHistoryList(c.entries);
    EXPECT_EQ(commits.Changed(), c.written);
    auto values = HistoryValues();
    // Both lists are sorted so that only which pairs exist is compared, not the order they come
    // back in.
    std::sort(values.begin(), values.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(values, expected);
  }
}

// A registration is three values: the ProgID's CLSID, and the class's LocalServer32 and ProgID. A
// call commits only when one of them differs or is missing.
TEST_F(Registry, AClassRegistrationIsWrittenOnlyWhenItDiffers) {
  ComponentInfo info;
  info.progId = "Test.Thing";
  info.classId = "{00000000-1111-2222-3333-444444444444}";
  info.serverPath = "/opt/zephra/thing";
  SettingsStore& store = SettingsStore::Current();
  const KeyId classes = SettingsStore::HiveRoot(Hive::ClassesRoot);
  auto read = [&](const std::string& path) {
    const auto key = store.FindKey(classes, path);
    return key ? store.GetValue(*key, "").value_or("(no value)") : std::string("(no key)");
  };
  WriteClassRegistration(info);
  // The first call writes the registration; commits is created after it, so the unchanged second
  // call must report no commit.
  SettingsCommits commits;
  WriteClassRegistration(info);
  EXPECT_FALSE(commits.Changed());
  info.serverPath = "/opt/zephra/moved";
  WriteClassRegistration(info);
  EXPECT_TRUE(commits.Changed());
  EXPECT_EQ(read("CLSID\\" + info.classId + "\\LocalServer32"), "/opt/zephra/moved");
  EXPECT_EQ(read("Test.Thing\\CLSID"), info.classId);
  EXPECT_EQ(read("CLSID\\" + info.classId + "\\ProgID"), "Test.Thing");
  // A value lost since is put back.
  store.DeleteValue(*store.FindKey(classes, "Test.Thing\\CLSID"), "");
  WriteClassRegistration(info);
  EXPECT_EQ(read("Test.Thing\\CLSID"), info.classId);
}

TEST_F(Registry, ExportAndImportRoundTripEscapes) {
  const std::string text =
      "[A]\n@=default\nLine=one\\r\\ntwo\\\\three\nname\\=x=y\n\n[A\\B]\n\n";
  ImportSettings(Hive::LocalMachine, text);
  EXPECT_EQ(*ExportSettings(Hive::LocalMachine, "a"), text);
  RegEntry reg;
  reg.OpenKey("A");
  EXPECT_EQ(reg.GetString("Line"), "one\r\ntwo\\three");
  EXPECT_EQ(reg.GetString("name=x"), "y");
  try {
    ImportSettings(Hive::LocalMachine, "[C]\nok=1\nbroken line\n");
    FAIL();
  } catch (const AutomationError& e) {
    EXPECT_NE(e.Description().find("line 3"), std::string::npos);
  }
  EXPECT_FALSE(reg.TestKey("C"));  // nothing of a failed import is kept
}

// Six processes each write 40 values and 40 history entries at the same time; a count of 240 shows
// that no append was lost when updates overlapped.
TEST_F(Registry, ConcurrentWritersLoseNothing) {
  constexpr int kProcesses = 6;
  constexpr int kValues = 40;
  // The current store is closed before fork, so no child carries the parent's SQLite connection,
  // which SQLite does not allow to be used across fork.
  SettingsStore::CloseCurrent();
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int rc = 0;
      try {
        for (int v = 0; v < kValues; ++v) {
          RegEntry reg;
          reg.CreateKey("USER_ZEP\\Load" + std::to_string(p));
          reg.SetString("V" + std::to_string(v), std::to_string(p * 1000 + v));
          AppendHistoryList("/h/" + std::to_string(p) + "/" + std::to_string(v), "t");
        }
      } catch (...) {
        rc = 1;
      }
      ::_exit(rc);
    }
    // Only the parent reaches this line, because each child leaves through _exit with 1 if any
    // call threw.
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegEntry reg;
  for (int p = 0; p < kProcesses; ++p) {
    reg.OpenKey("USER_ZEP\\Load" + std::to_string(p));
    for (int v = 0; v < kValues; ++v) {
      EXPECT_EQ(reg.GetString("V" + std::to_string(v)), std::to_string(p * 1000 + v));
    }
  }
  reg.OpenKey("USER_ZEP\\Historys");
  EXPECT_EQ(reg.GetString("NumberOfHistorys"), std::to_string(kProcesses * kValues));
}

// A 300-character level cannot be stored. The message names only the level that failed: "opened"
// when it is the last level, "created" when it is a level above.
TEST_F(Registry, CreateFailuresNameTheLevelThatFailed) {
  RegEntry reg(30000);
  const std::string longName(300, 'k');
  const std::pair<std::string, std::string> cases[] = {
      {"USER_ZEP\\" + longName, "The settings key " + longName + " cannot be opened."},   // base + 1, the leaf
      {longName + "\\Leaf", "The settings key " + longName + " cannot be created."},       // base + 2, a level above
  };
  for (const auto& [path, description] : cases) {
    try {
      reg.CreateKey(path);
      FAIL() << path;
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.Number(), 5000);
      EXPECT_EQ(e.Source(), "RegEntry.CreateInternal");
      EXPECT_EQ(e.Description(), description);
    }
  }
}

TEST_F(Registry, AKeyDeletedUnderAnOpenEntryIsNeverConfusedWithANewOne) {
  RegEntry stale;
  stale.CreateKey("USER_ZEP\\Old");
  RegEntry other;
  other.OpenKey("USER_ZEP");
  other.DeleteKey("Old");
  other.CreateKey("USER_ZEP\\New");
  EXPECT_THROW(stale.SetString("Lost", "x"), AutomationError);
  other.OpenKey("USER_ZEP\\New");
  EXPECT_EQ(other.GetString("Lost"), "");
}

// An import with a value over 255 characters or a key name of 256 characters throws and keeps
// nothing, so A never appears.
TEST_F(Registry, ImportRefusesWhatCouldNotBeReadBackAndNamesRoundTrip) {
  EXPECT_THROW(ImportSettings(Hive::LocalMachine, "[A]\nok=1\nLong=" + std::string(256, 'x') + "\n"), AutomationError);
  EXPECT_THROW(ImportSettings(Hive::LocalMachine, "[A\\" + std::string(256, 'k') + "]\n"), AutomationError);
  RegEntry reg;
  EXPECT_FALSE(reg.TestKey("A"));
  // Names that look like a key line or like the default value survive export and import.
  reg.CreateKey("B");
  reg.SetString("[q", "z]");
  reg.SetString("@", "at");
  reg.SetString("", "default");
  const std::string text = *ExportSettings(Hive::LocalMachine, "B");
  // The empty path opens the base key, so B can be deleted from it before being imported again.
  reg.OpenKey("");
  reg.DeleteKey("B");
  ImportSettings(Hive::LocalMachine, text);
  reg.OpenKey("B");
  EXPECT_EQ(reg.GetString("[q"), "z]");
  EXPECT_EQ(reg.GetString("@"), "at");
  EXPECT_EQ(reg.GetString(""), "default");
  // "[q" with value "z]" must be written so the export does not read back as a key line "[q=z]".
  EXPECT_FALSE(reg.TestKey("q=z"));
}
