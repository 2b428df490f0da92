// The part information file's reader and writer: values found as profile readers find them, and
// every byte that is not changed kept as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/automation_error.h"
#include "common/ini_file.h"
#include "support/temp_home.h"

namespace zephra::common {
namespace {

using testing::ReadAll;
using testing::TempDir;

const std::string kPart =
    "; part information\r\n"
    "[Part]\r\n"
    "Name=Bracket\r\n"
    "\r\n"
    "[slideshow]\r\n"
    "  file = \"/shows/a b.zep\" \r\n"
    "Other=1\r\n"
    "\r\n"
    "[Tail]\r\n"
    "X=y\r\n";

TEST(IniFileTest, FindsValuesWithoutRegardToCaseAndBlanks) {
  const IniFile f(kPart);
  EXPECT_EQ(f.Get("SlideShow", "File"), "/shows/a b.zep");
  EXPECT_EQ(f.Get("PART", "name"), "Bracket");
  EXPECT_EQ(f.Get("Part", "File"), std::nullopt);       // a key of another section
  EXPECT_EQ(f.Get("Nothing", "File"), std::nullopt);
  EXPECT_EQ(IniFile("[S]\n;File=x\nFile=\n").Get("S", "File"), "");  // comment skipped, empty value
  EXPECT_EQ(f.Bytes(), kPart);                          // reading alone changes nothing
}

TEST(IniFileTest, ChangingAValueKeepsEveryOtherByte) {
  IniFile f(kPart);
  f.Set("SlideShow", "File", "/shows/new.zep");
  std::string expected = kPart;
  expected.replace(expected.find("\"/shows/a b.zep\" "), 17, "/shows/new.zep");
  EXPECT_EQ(f.Bytes(), expected);
}

struct AddCase {
  const char* name;
  std::string before;
  std::string after;
};

class IniAddTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(IniAddTest, AddsTheKeyOrSectionInItsPlace) {
  IniFile f(GetParam().before);
  f.Set("SlideShow", "File", "/s.zep");
  EXPECT_EQ(f.Bytes(), GetParam().after);
  EXPECT_EQ(f.Get("SlideShow", "File"), "/s.zep");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniAddTest,
    ::testing::Values(
        AddCase{"EmptyFile", "", "[SlideShow]\r\nFile=/s.zep\r\n"},
        AddCase{"NoSection", "[Part]\r\nName=B\r\n", "[Part]\r\nName=B\r\n[SlideShow]\r\nFile=/s.zep\r\n"},
        AddCase{"LastLineWithoutEnd", "[Part]\nName=B", "[Part]\nName=B\n[SlideShow]\nFile=/s.zep\n"},
        AddCase{"KeyBeforeBlankLines", "[SlideShow]\r\nA=1\r\n\r\n[Next]\r\n",
                "[SlideShow]\r\nA=1\r\nFile=/s.zep\r\n\r\n[Next]\r\n"},
        AddCase{"EmptySectionAtEnd", "[slideshow]", "[slideshow]\r\nFile=/s.zep\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileTest, RefusesLineEndsInsideAValue) {
  IniFile f(kPart);
  for (const char* bad : {"a\nb", "a\r"}) {
    try {
      f.Set("SlideShow", "File", bad);
      FAIL() << "no error for a line end";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.Number(), err::InvalidCall);
    }
  }
  EXPECT_EQ(f.Bytes(), kPart);
}

TEST(IniFileTest, ProfileWritesCreateOrChangeTheFileWhole) {
  TempDir dir;
  const std::string missing = dir.File("new.pif");
  EXPECT_EQ(ReadProfileString(missing, "SlideShow", "File", "none"), "none");
  WriteProfileString(missing, "SlideShow", "File", "");
  EXPECT_EQ(ReadAll(missing), "[SlideShow]\r\nFile=\r\n");

  const std::string pif = dir.Write("part.pif", kPart);
  WriteProfileString(pif, "SlideShow", "File", "/x.zep");
  EXPECT_EQ(ReadProfileString(pif, "slideshow", "FILE", ""), "/x.zep");
  EXPECT_EQ(ReadProfileString(pif, "Tail", "X", ""), "y");
}

TEST(IniFileTest, AFailedWriteLeavesTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  const std::string pif = dir.Write("sub/part.pif", kPart);
  ::chmod(dir.File("sub").c_str(), 0555);
  EXPECT_THROW(WriteProfileString(pif, "SlideShow", "File", "/x.zep"), AutomationError);
  ::chmod(dir.File("sub").c_str(), 0755);
  EXPECT_EQ(ReadAll(pif), kPart);
}

TEST(IniFileTest, AFolderIsNoFile) {
  TempDir dir;
  EXPECT_THROW(ReadProfileString(dir.Path(), "SlideShow", "File", ""), AutomationError);
  EXPECT_THROW(WriteProfileString(dir.Path(), "SlideShow", "File", "x"), AutomationError);
}

}  // namespace
}  // namespace zephra::common
