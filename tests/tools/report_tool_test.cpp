// zephra report over a run logged by the sample housing: the PDF's pages, the report lines it
// prints beside the ones the run printed, and the mistakes that write no file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "common/paths.h"
#include "document/message_profile.h"
#include "document/slide_show.h"
#include "report/run_report.h"
#include "run_tool.h"
#include "support/temp_home.h"

using zephra::testing::ReadAll;
using zephra::testing::RunTool;
using zephra::testing::TempDir;

namespace {

std::string Samples() { return zephra::common::ResourceDirectory() + "/samples"; }

class ToolReport : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto r = RunTool({"run", Samples() + "/housing.prg", "--slideshow", Samples() + "/housing.zep", "--history",
                            history.Path(), "--runs", "2", "--seed", "5"},
                           home.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    runOutput = r.out;
  }
  TempDir home, history;
  std::string runOutput;
};

TEST_F(ToolReport, WritesATitlePageEverySlideAndTheLinesOfTheLoggedRun) {
  const std::string pdf = home.File("run.pdf");
  const auto r = RunTool({"report", history.File("Hst2.Log"), pdf}, home.Path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  zephra::document::SlideShow show(zephra::document::MessageProfile::Monitor());
  show.LoadFromFile(history.File("Hst2.Log"));
  const std::vector<std::string> lines = zephra::report::RunReportLines(show);
  ASSERT_FALSE(lines.empty());
  // Title page, one page per slide, at least one page of report lines.
  const int slides = show.Slides().Count();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex(": ([0-9]+) pages"))) << r.out;
  const int pages = std::stoi(m[1]);
  EXPECT_GE(pages, 1 + slides + 1);
  const std::string bytes = ReadAll(pdf);
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  EXPECT_NE(bytes.find("/Count " + std::to_string(pages)), std::string::npos);
  // Every result line the run printed at its end (the second run's report) is among the lines
  // rebuilt from its logged show: the same axis, nominal, tolerances, measured and deviation.
  std::istringstream printed(runOutput);
  int checked = 0;
  const std::regex result("^[A-Z]+ +-?[0-9]+\\.[0-9]{4}( +-?[0-9]+\\.[0-9]{4}){4,5}$");
  std::vector<std::string> secondRun;
  for (std::string line; std::getline(printed, line);) {
    if (line == "DIM LOC1") secondRun.clear();  // a run's report begins
    if (std::regex_match(line, result)) secondRun.push_back(line);
  }
  for (const std::string& line : secondRun) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

TEST_F(ToolReport, AMissingRunFileOrAMissingOutputWritesNothing) {
  const std::string pdf = home.File("none.pdf");
  const auto missing = RunTool({"report", history.File("Hst9.Log"), pdf}, home.Path());
  EXPECT_EQ(missing.exitCode, 1) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(pdf));
  const auto usage = RunTool({"report", history.File("Hst1.Log")}, home.Path());
  EXPECT_EQ(usage.exitCode, 2) << usage.err;
  const auto over = RunTool({"report", history.File("Hst1.Log"), history.File("Hst1.Log")}, home.Path());
  EXPECT_NE(over.exitCode, 0);
  EXPECT_GT(ReadAll(history.File("Hst1.Log")).size(), 100u);
}

}  // namespace
