// zephra history --stats and --export over a history logged by the sample part: the table, its
// CSV form, the exported values they agree with, a damaged run file and mistakes in the options.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/number_text.h"
#include "common/paths.h"
#include "run_tool.h"
#include "support/temp_home.h"

using zephra::testing::ReadAll;
using zephra::testing::RunTool;
using zephra::testing::TempDir;

namespace {

// Splits text into lines, dropping a trailing CR so CR LF files and LF output compare alike; a
// final newline adds no empty last line, because getline stops there.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Splits one line into cells. With a space separator, the empty cells left by runs of spaces are
// skipped, so the aligned row "a   b" gives two cells. getline drops an empty last field, so with
// commas a trailing "," adds it back: "a,b," gives three cells.
std::vector<std::string> Cells(const std::string& line, char separator) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, separator)) {
    if (separator == ' ' && cell.empty()) continue;
    out.push_back(cell);
  }
  if (separator == ',' && !line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

// Text that does not parse becomes NaN, which compares unequal to everything, so a bad cell fails
// every check that uses it.
double Number(const std::string& text) { return zephra::common::ParseNumber(text).value_or(std::nan("")); }

std::string Samples() { return zephra::common::ResourceDirectory() + "/samples"; }

class ToolHistoryStats : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's store names the samples folder as the default slide folder before the part runs.
    ASSERT_EQ(RunTool({"reg", "set", "USER_ZEP", "DefaultSlideDirectory", Samples()}, home.Path()).exitCode, 0);
    // Three passes: six runs, side A and side B taking turns, so each side's characteristics
    // are missing from every other run.
    const auto r = RunTool({"run", Samples() + "/bracket.prg", "--slideshow", Samples() + "/bracket-a.zep",
                            "--history", history.Path(), "--runs", "3", "--max", "30", "--seed", "5"},
                           home.Path());
    // Every test reads this history, so the fixture stops at once if the runs fail.
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // home holds the store and the outputs; history holds the run files that the sample part logs.
  TempDir home, history;
};

}  // namespace

TEST_F(ToolHistoryStats, TheTableAndItsCsvAgreeWithTheExportedValues) {
  const auto table = RunTool({"history", history.Path(), "--stats"}, home.Path());
  ASSERT_EQ(table.exitCode, 0) << table.err;
  EXPECT_EQ(table.err, "");
  const auto csv = RunTool({"history", history.Path(), "--stats", "--csv"}, home.Path());
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  // The exported values are the reference from which each statistic below is recomputed.
  const auto exported = RunTool({"history", history.Path(), "--export", "csv", home.File("values.csv")}, home.Path());
  ASSERT_EQ(exported.exitCode, 0) << exported.err;

  // The measured values per characteristic, from the export.
  std::map<std::string, std::vector<double>> measured;
  const auto valueLines = Lines(ReadAll(home.File("values.csv")));
  ASSERT_GT(valueLines.size(), 1u);
  // Row 0 is the header. Each row has 10 cells: cells 2 and 3 joined by ":" give the name the
  // table uses, and cell 7 gives the value.
  for (size_t i = 1; i < valueLines.size(); ++i) {
    const auto c = Cells(valueLines[i], ',');
    ASSERT_EQ(c.size(), 10u) << valueLines[i];
    measured[c[2] + ":" + c[3]].push_back(Number(c[7]));
  }

  const auto tableLines = Lines(table.out);
  const auto csvLines = Lines(csv.out);
  // The table and its CSV hold the same rows in the same order, header first.
  ASSERT_EQ(tableLines.size(), csvLines.size());
  EXPECT_EQ(csvLines[0], "Characteristic,N,Mean,Sigma,Min,Max,Range,Out,Out%,LSL,USL,Cp,Cpk,MR,LCL,UCL,MRUCL");
  // The table's header also splits at spaces into 17 columns, so no column name there contains a
  // space.
  EXPECT_EQ(Cells(tableLines[0], ' ').size(), 17u);
  // There is one row for each characteristic that has values in the export.
  ASSERT_EQ(csvLines.size() - 1, measured.size());
  bool someMissing = false;
  for (size_t i = 1; i < csvLines.size(); ++i) {
    const auto row = Cells(csvLines[i], ',');
    const auto text = Cells(tableLines[i], ' ');
    ASSERT_EQ(row.size(), 17u) << csvLines[i];
    ASSERT_EQ(text.size(), 17u) << tableLines[i];
    SCOPED_TRACE(row[0]);
    EXPECT_EQ(text[0], row[0]);
    EXPECT_EQ(text[1], row[1]);
    const auto& values = measured[row[0]];
    ASSERT_EQ(Number(row[1]), static_cast<double>(values.size()));
    // Six runs were logged, so fewer than six values means the characteristic was missing from
    // some runs.
    if (values.size() < 6) someMissing = true;
    double sum = 0;
    for (double v : values) sum += v;
    // Mean and sample sigma with n-1: the values 1, 2, 3 give a mean of 2, a sum of squares of 2,
    // and a sigma of sqrt(2/2) = 1.
    const double mean = sum / static_cast<double>(values.size());
    double squares = 0;
    for (double v : values) squares += (v - mean) * (v - mean);
    EXPECT_NEAR(Number(row[2]), mean, 1e-9);
    // The table prints rounded numbers, so its mean is checked to a tolerance of 1e-6 times the
    // mean's size, and never less than 1e-6.
    EXPECT_NEAR(Number(text[2]), mean, 1e-6 * std::max(1.0, std::fabs(mean)));
    // Sigma needs at least two values; with only one, n-1 is zero.
    if (values.size() > 1) {
      EXPECT_NEAR(Number(row[3]), std::sqrt(squares / (values.size() - 1)), 1e-9);
    }
  }
  EXPECT_TRUE(someMissing) << "both sides' characteristics should be missing from some runs";
}

TEST_F(ToolHistoryStats, ADamagedRunFileIsNamedAndLeftOut) {
  // The run file is overwritten with seven bytes that cannot be read as a run.
  std::ofstream(history.File("Hst2.Log"), std::ios::binary | std::ios::trunc) << "damaged";
  const auto r = RunTool({"history", history.Path(), "--stats", "--csv"}, home.Path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.rfind("warning: run file skipped: " + history.File("Hst2.Log") + ": ", 0), 0u) << r.err;
  // There is exactly one warning line, and the remaining runs still give the statistics with code
  // 0.
  EXPECT_EQ(Lines(r.err).size(), 1u);

  // The dfq export, limited to the last two runs, still writes its header lines naming side B,
  // plus at least one value line.
  const auto dfq = RunTool({"history", history.Path(), "--export", "dfq", home.File("out.dfq"), "--last", "2"},
                           home.Path());
  ASSERT_EQ(dfq.exitCode, 0) << dfq.err;
  const auto lines = Lines(ReadAll(home.File("out.dfq")));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("K0100 ", 0), 0u);
  EXPECT_EQ(lines[1], "K1001 BRACKET-7 side B");
  size_t values = 0;
  for (const auto& l : lines) values += l.rfind("K0001/", 0) == 0 ? 1 : 0;
  EXPECT_GT(values, 0u);
}

TEST_F(ToolHistoryStats, MistakesInTheOptionsAreUsageErrors) {
  // Each case is a usage mistake: an unknown export form, an export or chart with no output file,
  // --csv without --stats, --last 0, --last with neither --stats nor --export, and --average
  // together with --stats.
  const std::vector<std::vector<std::string>> cases = {
      {"history", history.Path(), "--export", "xml", home.File("x")},
      {"history", history.Path(), "--export", "csv"},
      {"history", history.Path(), "--csv"},
      {"history", history.Path(), "--stats", "--last", "0"},
      {"history", history.Path(), "--last", "3"},
      {"history", history.Path(), "--stats", "--average", "2"},
      {"history", history.Path(), "--chart", "DIA1:D"},
  };
  for (const auto& args : cases) {
    const auto r = RunTool(args, home.Path());
    // args[2] names the first option, for the failure message.
    EXPECT_EQ(r.exitCode, 2) << args[2] << " " << r.err;
    EXPECT_NE(r.err, "") << args[2];
  }
}

TEST_F(ToolHistoryStats, TheTrendChartIsWrittenForACharacteristicTheRunsHold) {
  const auto r = RunTool({"history", history.Path(), "--chart", "DIA1:D", home.File("dia1.png")}, home.Path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  QImage chart;
  ASSERT_TRUE(chart.load(QString::fromStdString(home.File("dia1.png")), "PNG"));
  // The chart is a PNG 1200 pixels wide and 600 high.
  EXPECT_EQ(chart.size(), QSize(1200, 600));
  // Not a blank picture: the nominal runs across the plot in green, the values in dark grey.
  int green = 0, dark = 0;
  for (int y = 0; y < chart.height(); ++y) {
    for (int x = 0; x < chart.width(); ++x) {
      const QColor c = chart.pixelColor(x, y);
      // A pixel counts as green when its green is over 100 and its red and blue are under 60, and
      // as dark when all three are under 80; the limits of 700 and 1000 ask for more than a few
      // stray pixels.
      if (c.green() > 100 && c.red() < 60 && c.blue() < 60) ++green;
      if (c.red() < 80 && c.green() < 80 && c.blue() < 80) ++dark;
    }
  }
  EXPECT_GT(green, 700);
  EXPECT_GT(dark, 1000);

  const auto missing = RunTool({"history", history.Path(), "--chart", "NOPE:X", home.File("nope.png")}, home.Path());
  // An unknown characteristic fails with code 1 and writes no file.
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "error: no characteristic NOPE:X in the runs read\n");
  EXPECT_FALSE(std::filesystem::exists(home.File("nope.png")));
}
