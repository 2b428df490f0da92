// The part history: the index History.log and the run files, IDs reused and trimming to the
// maximum, reading newest first, malformed and cut-short indexes, and the folders of the
// settings.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "common/default_settings.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "common/reg_entry.h"
#include "document/history.h"
#include "document/slide_show.h"
#include "document_fixture.h"
#include "support/temp_home.h"

using namespace zephra;
using document::SlideShow;
using document::ZEPHistory;
using document::ZEPHistoryCollection;
using zephra::testing::Crlf;
using zephra::testing::ReadAll;
using zephra::testing::TempDir;

namespace {

// Each run's show is named after the run, so CheckIndexAgainstFiles can tell from a loaded run
// file which run it holds.
std::unique_ptr<SlideShow> Show(const std::string& name) {
  auto show = std::make_unique<SlideShow>(document::kMonitorMessages);
  show->SetName(name);
  show->Slides().Add()->Icons().Add()->SetFeatureName("DIA1");
  return show;
}

// Gives the IDs in the order HistoryLogs lists them, which the tests expect to be newest first.
std::vector<int16_t> Ids(const ZEPHistory& h) {
  std::vector<int16_t> ids;
  for (const auto& log : h.HistoryLogs()) ids.push_back(log->ID());
  return ids;
}

std::vector<std::string> Names(const ZEPHistory& h) {
  std::vector<std::string> names;
  for (const auto& log : h.HistoryLogs()) names.push_back(log->Name());
  return names;
}

// A history of the folder as a reader finds it.
ZEPHistory Open(const std::string& dir, int16_t max = 3) {
  ZEPHistory h;
  // The reporter is empty, so a failure shows only through LastError, whose description is printed
  // if Initialize returns false.
  EXPECT_TRUE(h.Initialize({}, dir, "Bracket", max)) << (h.LastError() ? h.LastError()->Description() : "");
  return h;
}

// Every logged run gets the status Part OK and the given tolerance.
void Log(ZEPHistory& h, const std::string& name, int16_t tol = 1) {
  auto show = Show(name);
  h.AppendRun(*show, "Part OK", tol);
}

}  // namespace

class History : public zephra::testing::DocumentTest {
 protected:
  // Each test gets its own empty folder for the history.
  TempDir dir;
};

TEST_F(History, ANewRunReusesTheIdOfTheRunThatGaveWayAndGoesFirst) {
  // With a maximum of 3, the first three runs take IDs 1 to 3 and are listed newest first.
  ZEPHistory h = Open(dir.Path());
  EXPECT_EQ(h.Directory(), dir.Path() + "/");
  EXPECT_EQ(h.Title(), "Bracket");
  EXPECT_EQ(h.HistoryLogs().Count(), 0);  // no index yet: an empty history
  for (const char* name : {"run 1", "run 2", "run 3"}) Log(h, name);
  EXPECT_EQ(Ids(h), (std::vector<int16_t>{3, 2, 1}));

  // The fourth run makes the oldest run, ID 1, give way and takes over its ID, so the list becomes
  // 1, 3, 2.
  Log(h, "run 4");
  EXPECT_EQ(Ids(h), (std::vector<int16_t>{1, 3, 2}));
  EXPECT_EQ(Names(h), (std::vector<std::string>{"run 4", "run 3", "run 2"}));
  // Hst1.Log now holds the new run; no other run file is left.
  SlideShow back(document::kMonitorMessages);
  back.LoadFromFile(dir.File("Hst1.Log"));
  // Run files are written in the binary show form.
  EXPECT_TRUE(back.Binary());
  EXPECT_EQ(back.Name(), "run 4");
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  // Besides the lock file History.lck and the index, the folder holds only the three run files,
  // each named Hst<ID>.Log.
  EXPECT_EQ(files, (std::vector<std::string>{"History.lck", "History.log", "Hst1.Log", "Hst2.Log", "Hst3.Log"}));

  // The index, byte for byte, and a reader of the folder sees the same list.
  const auto& newest = *h.HistoryLogs().Item(1);
  // The newest run comes first in the index, with each key on its own line, tab indentation, CR LF
  // line ends and FILE holding the full path of the run file.
  const std::string expected = "BLOCK History\r\n\tBLOCK Log\r\n\t\tID=1\r\n\t\tNAME=run 4\r\n\t\tSTATUS=Part OK\r\n"
                               "\t\tFILE=" + dir.File("Hst1.Log") + "\r\n\t\tTOLERANCE=1\r\n\t\tTIMESTAMP=" +
                               common::FormatDateTime(newest.Timestamp()) + "\r\n\tEND\r\n";
  const std::string index = ReadAll(dir.File("History.log"));
  EXPECT_EQ(index.substr(0, expected.size()), expected);
  // The rest of the index is not compared byte for byte; the test only checks that the last Log
  // block and the History block are closed.
  EXPECT_TRUE(index.ends_with("\tEND\r\nEND\r\n"));
  // A fresh reader of the same folder sees the same order, so the order comes from the index and
  // not from memory.
  EXPECT_EQ(Ids(Open(dir.Path())), (std::vector<int16_t>{1, 3, 2}));
}

TEST_F(History, AnIndexHoldingMoreRunsThanTheMaximumIsTrimmedByTheNextRun) {
  // An index of five runs is written under a maximum of 10 and then read under a maximum of 3.
  ZEPHistory big = Open(dir.Path(), 10);
  for (int i = 1; i <= 5; ++i) Log(big, "run " + std::to_string(i));  // IDs 5 4 3 2 1
  ZEPHistory h = Open(dir.Path(), 3);
  // Reading alone does not trim, so all five runs are listed.
  ASSERT_EQ(h.HistoryLogs().Count(), 5);
  // Appending trims to the maximum: the new run and the two newest old runs remain, and the run
  // files of the three that gave way are deleted.
  Log(h, "run 6");
  // Runs 5 and 4 stay; 3, 2 and 1 give way; the smallest free ID is 1.
  EXPECT_EQ(Ids(h), (std::vector<int16_t>{1, 5, 4}));
  EXPECT_TRUE(common::FileExists(dir.File("Hst1.Log")));
  EXPECT_FALSE(common::FileExists(dir.File("Hst2.Log")));
  EXPECT_FALSE(common::FileExists(dir.File("Hst3.Log")));
}

TEST_F(History, TrimmingDeletesOnlyTheFoldersOwnRunFiles) {
  // A folder copied from another history, and an index naming a file that is no run file:
  // trimming leaves both alone.
  TempDir other;
  // The original history's index lists run files that lie in the other folder.
  ZEPHistory original = Open(other.Path(), 2);
  Log(original, "run 1");
  Log(original, "run 2");
  std::filesystem::copy_file(other.File("History.log"), dir.File("History.log"));
  const std::string precious = dir.Write("notes.txt", "keep");
  std::string index = ReadAll(dir.File("History.log"));
  // One FILE entry is redirected to a file that is not a run file at all.
  index.replace(index.find(other.File("Hst2.Log")), other.File("Hst2.Log").size(), precious);
  dir.Write("History.log", index);
  // With a maximum of 1, both copied runs give way to the new one.
  ZEPHistory copy = Open(dir.Path(), 1);
  Log(copy, "run 3");
  EXPECT_EQ(copy.HistoryLogs().Count(), 1);
  // The other folder's run files and the redirected file all survive, so trimming removed only
  // this folder's own run files.
  EXPECT_TRUE(common::FileExists(other.File("Hst1.Log")));
  EXPECT_TRUE(common::FileExists(other.File("Hst2.Log")));
  EXPECT_EQ(ReadAll(precious), "keep");
}

TEST_F(History, ARunFileThatCannotBeWrittenCostsNoOldRun) {
  ZEPHistory h = Open(dir.Path());
  for (const char* name : {"run 1", "run 2", "run 3"}) Log(h, name);
  // The file the new run would take over cannot be replaced: a folder stands in its place.
  std::filesystem::remove(dir.File("Hst1.Log"));
  std::filesystem::create_directory(dir.File("Hst1.Log"));
  std::filesystem::create_directory(dir.File("Hst1.Log/keep"));
  const std::string before = ReadAll(dir.File("History.log"));
  auto show = Show("run 4");
  // AppendRun throws, and the list in memory, the other run files and the index bytes all stay
  // unchanged, so no old run is lost.
  EXPECT_THROW(h.AppendRun(*show, "Part OK", 1), common::AutomationError);
  EXPECT_EQ(Ids(h), (std::vector<int16_t>{3, 2, 1}));
  EXPECT_TRUE(common::FileExists(dir.File("Hst2.Log")));
  EXPECT_TRUE(common::FileExists(dir.File("Hst3.Log")));
  EXPECT_EQ(ReadAll(dir.File("History.log")), before);
}

TEST_F(History, RunsAreReadBackNewestFirstWhateverTheirOrderInTheFile) {
  // The runs are written oldest first, and one timestamp uses a month/day/year form with AM/PM. ID
  // 4 shares the oldest run's timestamp.
  dir.Write("History.log",
            Crlf({"BLOCK History", "\tBLOCK Log", "\t\tID=1", "\t\tNAME=oldest", "\t\tTIMESTAMP=2026-01-01 10:00:00",
                  "\tEND", "\tBLOCK Log", "\t\tID=2", "\t\tNAME=middle", "\t\tTIMESTAMP=2026-01-02 10:00:00", "\tEND",
                  "\tBLOCK Log", "\t\tID=3", "\t\tNAME=newest", "\t\tSTATUS=Part rejected", "\t\tTOLERANCE=5",
                  "\t\tFILE=/elsewhere/Hst3.Log", "\t\tTIMESTAMP=1/3/2026 9:00:00 AM", "\tEND", "\tBLOCK Log",
                  "\t\tID=4", "\t\tNAME=same time as oldest, later in the file", "\t\tTIMESTAMP=2026-01-01 10:00:00",
                  "\tEND", "END"}));
  ZEPHistory h = Open(dir.Path());
  // Runs are sorted by timestamp, newest first. ID 4 ties with ID 1 and stays after it, keeping
  // the order the two have in the file.
  EXPECT_EQ(Ids(h), (std::vector<int16_t>{3, 2, 1, 4}));
  const auto& newest = *h.HistoryLogs().Item(1);
  EXPECT_EQ(newest.Status(), "Part rejected");
  EXPECT_EQ(newest.TOLERANCE(), 5);
  // FILE is read as written, even when it points outside the history folder.
  EXPECT_EQ(newest.Filename(), "/elsewhere/Hst3.Log");
  // The month/day/year timestamp is read into the same time value and formatted back in the
  // year-first form.
  EXPECT_EQ(common::FormatDateTime(newest.Timestamp()), "2026-01-03 09:00:00");
  // A well-formed index raises no prompts.
  EXPECT_TRUE(Prompts().Records().empty());
}

TEST_F(History, UnknownKeysAreReportedAndAnIndexCutShortKeepsWhatItHolds) {
  // The index has an unknown key at the History level and one inside a Log block, and it stops in
  // the middle of the second Log block with no closing ENDs.
  dir.Write("History.log", Crlf({"BLOCK History", "COLOR=red", "\tBLOCK Log", "\t\tID=1", "\t\tWHO=me",
                                 "\t\tTIMESTAMP=2026-01-01 10:00:00", "\tEND", "\tBLOCK Log", "\t\tID=2",
                                 "\t\tNAME=half", "\t\tTIMESTAMP=2026-01-02 10:00:00"}));
  ZEPHistory h = Open(dir.Path());
  // The unfinished block is still kept as a run, and it sorts first because its timestamp is
  // later.
  EXPECT_EQ(Ids(h), (std::vector<int16_t>{2, 1}));
  EXPECT_EQ(h.HistoryLogs().Item(1)->Name(), "half");
  // Each unknown key is reported once through the prompts, naming its section, and is then
  // ignored.
  ASSERT_EQ(Prompts().Records().size(), 2u);
  EXPECT_EQ(Prompts().Records()[0].text, "Unknown key in SlideShow: COLOR. The key is ignored.");
  EXPECT_EQ(Prompts().Records()[0].title, "Slide Show");
  EXPECT_EQ(Prompts().Records()[1].text, "Unknown key in HistoryLog Value: WHO. The key is ignored.");
}

TEST_F(History, AMalformedIndexMakesTheHistoryUnavailable) {
  struct Case {
    std::vector<const char*> lines;
    int32_t number;
    const char* source;
    const char* description;
  };
  // Errors of structure give 1001. Text after the closing END, a first line that is not a block, a
  // top block other than History, or a block other than Log inside it are reported from
  // History.Initialize. A block nested inside a Log block is reported from History.LoadFromFile. A
  // value that cannot be read gives 13 for an ID or timestamp, and 6 for a tolerance past the
  // 16-bit range.
  const Case cases[] = {
      {{"BLOCK History", "END", "ID=1"}, 1001, "History.Initialize", "Line 3: unexpected text after the final END."},
      {{"BLOCK History", "END", "BLOCK History", "END"},
       1001, "History.Initialize", "Line 3: unexpected text after the final END."},
      {{"ID=1", "BLOCK History", "END"}, 1001, "History.Initialize", "Line 1: the file does not start with a block."},
      {{"BLOCK SlideShow", "END"}, 1001, "History.Initialize", "Line 1: BLOCK HISTORY expected, BLOCK SLIDESHOW found."},
      {{"BLOCK History", "\tBLOCK Run", "\tEND", "END"},
       1001, "History.Initialize", "Line 2: BLOCK LOG expected, BLOCK RUN found."},
      {{"BLOCK History", "\tBLOCK Log", "\t\tBLOCK Value", "END"},
       1001, "History.LoadFromFile", "Line 3: BLOCK none expected, BLOCK VALUE found."},
      {{"BLOCK History", "\tBLOCK Log", "\t\tID=seven", "\tEND", "END"}, 13, "History.LoadFromFile", nullptr},
      {{"BLOCK History", "\tBLOCK Log", "\t\tTOLERANCE=70000", "\tEND", "END"}, 6, "History.LoadFromFile", nullptr},
      {{"BLOCK History", "\tBLOCK Log", "\t\tTIMESTAMP=yesterday", "\tEND", "END"}, 13, "History.LoadFromFile", nullptr},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const char* l : c.lines) text += std::string(l) + "\r\n";
    dir.Write("History.log", text);
    ZEPHistory h;
    int16_t max = 3;
    int reported = 0;
    // Each case writes the index anew and initialises a fresh history with a reporter that counts
    // its calls.
    EXPECT_FALSE(h.Initialize([&](int32_t, const std::string&, const std::string&) { ++reported; }, dir.Path(), "", max))
        << text;
    // The failure is kept in LastError rather than passed to the reporter.
    ASSERT_TRUE(h.LastError()) << text;
    EXPECT_EQ(h.LastError()->Number(), c.number) << text;
    EXPECT_EQ(h.LastError()->Source(), c.source) << text;
    if (c.description) {
      EXPECT_EQ(h.LastError()->Description(), c.description) << text;
    }
    EXPECT_EQ(reported, 0) << text;  // nothing is shown for a malformed index
  }
}

TEST_F(History, AFolderThatDoesNotExistIsReportedAndAMaximumBelowOneBecomesTwenty) {
  ZEPHistory h;
  int16_t max = 0;
  std::vector<std::string> reports;
  auto sink = [&](int32_t n, const std::string& source, const std::string& text) {
    reports.push_back(std::to_string(n) + " " + source + ": " + text);
  };
  // A missing folder is reported once through the sink, with number 5000, source Part History and
  // the folder named with a trailing slash.
  EXPECT_FALSE(h.Initialize(sink, dir.File("gone"), "", max));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "5000 Part History: The history folder " + dir.File("gone") + "/ does not exist.");
  // Spaces around the folder and the title are trimmed. A maximum below one is replaced by 20,
  // both in the caller's variable and in the history.
  EXPECT_TRUE(h.Initialize(sink, "  " + dir.Path() + "  ", "  Title  ", max));
  EXPECT_EQ(max, 20);
  EXPECT_EQ(h.Maximum(), 20);
  EXPECT_EQ(h.Title(), "Title");
  // Path is the index file History.log inside the folder.
  EXPECT_EQ(h.Path(), dir.File("History.log"));
}

namespace {

// Checks that every run the folder's index lists has its file, holding that run (the run's show
// is named after the run). Gives the listed names, newest first.
std::vector<std::string> CheckIndexAgainstFiles(const std::string& dir) {
  ZEPHistory h = Open(dir, 1000);
  std::vector<std::string> names;
  std::set<int16_t> ids;
  // Each listed run must have a unique ID and a run file that loads and holds a show named like
  // the run. A file that fails to load is recorded as a failure without ending the check.
  for (const auto& log : h.HistoryLogs()) {
    EXPECT_TRUE(ids.insert(log->ID()).second) << "ID " << log->ID() << " listed twice";
    SlideShow run(document::kMonitorMessages);
    try {
      run.LoadFromFile(log->RunFile(h.Directory()));
      EXPECT_EQ(run.Name(), log->Name()) << "Hst" << log->ID() << ".Log holds another run";
    } catch (const common::AutomationError& e) {
      ADD_FAILURE() << "Hst" << log->ID() << ".Log: " << e.Description();
    }
    names.push_back(log->Name());
  }
  return names;
}

}  // namespace

TEST_F(History, ARunInterruptedAtAnyStepLeavesTheIndexAndItsFilesConsistent) {
  struct Case {
    int16_t max;  // 3 runs are logged first; with a maximum of 3 the new run takes over run 1's ID
    const char* step;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> before{"run 3", "run 2", "run 1"};
  const std::vector<std::string> trimmed{"run 3", "run 2"};
  const std::vector<std::string> full{"run 4", "run 3", "run 2"};
  const std::vector<std::string> grown{"run 4", "run 3", "run 2", "run 1"};
  // With a maximum of 3, the steps are these: the index is rewritten without the run that gives
  // way, the new run file is written, the index is written with the new run, and then old run
  // files are removed. So a stop after either of the first two steps leaves only runs 3 and 2.
  // With a maximum of 5 nothing gives way, so a stop before the index is written leaves the three
  // old runs.
  const Case cases[] = {
      {3, "index trimmed", trimmed},      {3, "run file written", trimmed}, {3, "index written", full},
      {3, "old runs removed", full},      {5, "run file written", before},  {5, "index written", grown},
  };
  for (const Case& c : cases) {
    TempDir folder;
    ZEPHistory h = Open(folder.Path(), c.max);
    for (const char* name : {"run 1", "run 2", "run 3"}) Log(h, name);
    // The run is appended in a child process, so it can be stopped at a chosen step while the
    // parent inspects the folder afterwards.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Killed the moment the step has reached the disk.
      document::SetHistoryStepHook([&](const char* step) {
        // _exit ends the copied process at once, without running destructors or test framework
        // cleanup.
        if (std::string(step) == c.step) ::_exit(0);
      });
      // Exit code 2 means the append threw, and 1 means it finished without passing the step; the
      // parent accepts only 0.
      try {
        Log(h, "run 4");
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(1);  // the step never came
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << c.step;
    EXPECT_EQ(CheckIndexAgainstFiles(folder.Path()), c.expected) << c.max << " " << c.step;
    // The next run finds the folder usable and logs normally.
    ZEPHistory next = Open(folder.Path(), c.max);
    Log(next, "run 5");
    EXPECT_EQ(CheckIndexAgainstFiles(folder.Path()).front(), "run 5") << c.step;
  }
}

TEST_F(History, TwoProcessesLoggingToOneFolderLoseNoRun) {
  // Two children each log 40 runs into the same folder under a maximum of 1000, so nothing is
  // trimmed and all 80 runs must appear.
  constexpr int kRuns = 40;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = ::fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      // Each station read the folder once, before the other logged anything.
      ZEPHistory h;
      int16_t max = 1000;
      // Exit code 3 marks a failed Initialize.
      if (!h.Initialize({}, dir.Path(), "", max)) ::_exit(3);
      try {
        for (int i = 0; i < kRuns; ++i) Log(h, "station " + std::to_string(p) + " run " + std::to_string(i));
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // All 80 names must be listed, each once and with a matching run file, even though each
  // station's list in memory was read before the other station logged anything.
  const std::vector<std::string> names = CheckIndexAgainstFiles(dir.Path());
  EXPECT_EQ(names.size(), 2u * kRuns);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 2u * kRuns);
}

class HistoryCollection : public zephra::testing::DocumentTest {
 protected:
  // Creates the registry key when it is missing and then sets the string value, so tests can write
  // to keys that do not exist yet.
  void Set(const std::string& key, const std::string& name, const std::string& value) {
    common::RegEntry reg;
    if (!reg.TestKey(key)) reg.CreateKey(key);
    reg.OpenKey(key);
    reg.SetString(name, value);
  }
  zephra::testing::TempHome home;
  TempDir a, b;
};

TEST_F(HistoryCollection, AMaximumPastTheLargestIsClampedWithAWarningAndCostsNoRun) {
  struct Case {
    const char* setting;
    int16_t maximum;
    bool warned;
  };
  const Case cases[] = {
      {"32768", 32767, true}, {"99999999999", 32767, true}, {"40", 40, false}, {"many", 20, false}, {"-70000", 20, false},
  };
  // Only the default folder is set, so Item(1) is the history in folder a.
  Set(common::kUserKey, "HistoryDirectory", a.Path());
  for (const Case& c : cases) {
    // Prompts are cleared for each case, so each case counts only its own warning.
    ClearPrompts();
    Set(common::kUserKey, "HistoryMaxParts", c.setting);
    ZEPHistoryCollection histories;
    ASSERT_TRUE(histories.Initialize({})) << c.setting;
    EXPECT_EQ(histories.Item(1)->Maximum(), c.maximum) << c.setting;
    ASSERT_EQ(Prompts().Records().size(), c.warned ? 1u : 0u) << c.setting;
    if (c.warned) {
      EXPECT_EQ(Prompts().Records()[0].text, "The setting HistoryMaxParts (" + std::string(c.setting) +
                                                 ") asks for more runs than a history can keep; the largest number, "
                                                 "32767, is kept.");
    }
  }
  // 25 runs logged under a maximum of 30 all stay when the setting goes out of range.
  Set(common::kUserKey, "HistoryMaxParts", "30");
  ZEPHistoryCollection histories;
  ASSERT_TRUE(histories.Initialize({}));
  for (int i = 0; i < 25; ++i) Log(*histories.Item(1), "run " + std::to_string(i));
  Set(common::kUserKey, "HistoryMaxParts", "32768");
  // The same collection is initialised again under the out-of-range setting, and the next run is
  // logged through its first history.
  ASSERT_TRUE(histories.Initialize({}));
  Log(*histories.Item(1), "run 25");
  // Reading back with a maximum of 100 shows that none of the 26 runs was trimmed.
  EXPECT_EQ(Open(a.Path(), 100).HistoryLogs().Count(), 26);
}

TEST_F(HistoryCollection, TheDefaultFolderComesFirstAndEachListedFolderOnce) {
  Set(common::kUserKey, "HistoryDirectory", a.Path());
  // A negative HistoryMaxParts gives the default maximum of 20.
  Set(common::kUserKey, "HistoryMaxParts", "-4");
  Set(common::kHistoryListKey, "NumberOfHistorys", "4");
  // The list names b twice (once with a trailing slash), a folder that does not exist, and the
  // default folder again.
  Set(common::kHistoryListKey, "Directory1", b.Path());
  Set(common::kHistoryListKey, "Title1", "Bracket");
  Set(common::kHistoryListKey, "Directory2", b.Path() + "/");  // the same folder again
  Set(common::kHistoryListKey, "Title2", "Bracket again");
  Set(common::kHistoryListKey, "Directory3", a.File("gone"));
  Set(common::kHistoryListKey, "Directory4", a.Path());  // the default folder once more
  ZEPHistoryCollection histories;
  int reported = 0;
  ASSERT_TRUE(histories.Initialize([&](int32_t n, const std::string&, const std::string&) {
    EXPECT_EQ(n, 5000);
    ++reported;
  }));
  EXPECT_EQ(reported, 1);  // the folder that is gone
  // Only the default folder and b remain. The second b entry and the default folder count as
  // duplicates once trailing slashes are set aside and are dropped. The missing folder is reported
  // and skipped.
  ASSERT_EQ(histories.Count(), 2);
  EXPECT_EQ(histories.Item(1)->Directory(), a.Path() + "/");
  EXPECT_EQ(histories.Item(1)->Title(), "Part History");  // no HistoryTitle set
  EXPECT_EQ(histories.Item(1)->Maximum(), 20);           // a negative maximum
  // The first listing of b is the one kept, so its title is Bracket.
  EXPECT_EQ(histories.Item(2)->Title(), "Bracket");

  // An empty title matches a history in the folder, and the folder is found with or without its
  // trailing slash. A title other than the kept one gives nullptr.
  EXPECT_EQ(histories.FindHistory(b.Path(), ""), histories.Item(2));
  EXPECT_EQ(histories.FindHistory(b.Path() + "/", "Bracket"), histories.Item(2));
  EXPECT_EQ(histories.FindHistory(b.Path(), "Bracket again"), nullptr);
  std::string upper = b.Path();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(histories.FindHistory(upper, ""), nullptr);  // folders compare exactly
}

TEST_F(HistoryCollection, HistoriesAreOffWithoutAUsableDefaultFolder) {
  struct Case {
    const char* name;
    std::string directory;
    const char* max;
    const char* count;
    bool expected;
    int reports;
  };
  // No default folder or a maximum of 0 turns histories off without a report. A default folder
  // that is gone is reported twice. A list count that is not a number also turns them off, and a
  // usable default folder with no list turns them on.
  const Case cases[] = {
      {"no default folder", "", "20", nullptr, false, 0},
      {"HistoryMaxParts 0", a.Path(), "0", nullptr, false, 0},
      {"default folder gone", a.File("gone"), "20", nullptr, false, 2},
      {"a list count that is not a number", a.Path(), "20", "many", false, 0},
      {"no list", a.Path(), "5", nullptr, true, 0},
  };
  for (const Case& c : cases) {
    common::RegEntry reg;
    // When a list key exists, the Historys key under the user key is deleted, so each case starts
    // without the list of the case before.
    if (reg.TestKey(common::kHistoryListKey)) {
      reg.OpenKey(common::kUserKey);
      reg.DeleteKey("Historys");
    }
    Set(common::kUserKey, "HistoryDirectory", c.directory);
    Set(common::kUserKey, "HistoryMaxParts", c.max);
    // A list count is written only for the case that tests it.
    if (c.count) Set(common::kHistoryListKey, "NumberOfHistorys", c.count);
    ZEPHistoryCollection histories;
    int reports = 0;
    EXPECT_EQ(histories.Initialize([&](int32_t, const std::string&, const std::string&) { ++reports; }), c.expected)
        << c.name;
    EXPECT_EQ(reports, c.reports) << c.name;
  }
}
