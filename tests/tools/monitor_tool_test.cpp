// zephra monitor: both monitors following the sample part on the host stand-in, offscreen, with
// the events they post, their pictures, the history they keep and the pages they print.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <sstream>

#include "common/paths.h"
#include "run_tool.h"
#include "support/temp_home.h"

using zephra::testing::RunTool;
using zephra::testing::TempDir;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Samples() { return zephra::common::ResourceDirectory() + "/samples"; }

TEST(MonitorTool, FollowsRunsPrintsEventsPicturesAndPages) {
  TempDir home;
  ASSERT_EQ(RunTool({"reg", "set", "USER_ZEP", "DefaultSlideDirectory", Samples()}, home.Path()).exitCode, 0);
  std::filesystem::create_directories(home.File("hist"));
  const auto r = RunTool({"monitor", Samples() + "/bracket.prg", "--slideshow", Samples() + "/bracket-a.zep",
                          "--history", home.File("hist"), "--runs", "2", "--seed", "7", "--screenshot",
                          home.File("shots"), "--print"},
                         home.Path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "event 8 2 ShowMonitor0");
  EXPECT_EQ(lines.back(), "event 8 3 ShowMonitor0");
  // Every run ends twice (side A at the switch, side B at the end) with a part status each.
  size_t statuses = 0, prints = 0;
  for (const auto& l : lines) {
    statuses += l == "event 2 9" || l == "event 2 10" || l == "event 2 11";
    if (l.rfind("printed " + home.Path() + "/Prints/screen-", 0) == 0) ++prints;
  }
  EXPECT_EQ(statuses, 4u);
  EXPECT_EQ(prints, 2u);
  for (const char* name : {"live-1.png", "live-2.png", "report-1.png", "report-2.png", "history.png"}) {
    QImage picture(QString::fromStdString(home.File(std::string("shots/") + name)));
    EXPECT_FALSE(picture.isNull()) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(home.File("hist/Hst4.Log")));
}

TEST(MonitorTool, MissingShowIsAnError) {
  TempDir home;
  const auto r = RunTool({"monitor", Samples() + "/bracket.prg", "--slideshow", home.File("none.zep")}, home.Path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("error 53"), std::string::npos) << r.err;
}

}  // namespace
