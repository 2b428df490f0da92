// Process statistics over a part history, checked against numbers computed beforehand by hand
// (outside this code) for a history of 25 runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "common/number_text.h"
#include "document/history.h"
#include "document/history_export.h"
#include "document/slide_show.h"
#include "document/statistics.h"
#include "document_fixture.h"
#include "fake_dimension.h"
#include "support/temp_home.h"

using namespace zephra;
using document::Characteristic;
using document::SlideShow;
using document::ZEPHistory;
using zephra::testing::FakeDimension;

namespace {

// The deviations of DIA1 in runs 1 to 25 (oldest first; run 20 is out of tolerance) and of
// POS1 X in runs 14 to 25, the runs after the show gained it.
constexpr double kDia[25] = {0.0041, 0.0025, -0.0022, -0.0027, 0.0019, 0.0052, 0.0027,  -0.0017, -0.0012,
                             0.0037, 0.0061, 0.0028,  -0.0011, 0.0004, 0.0054, 0.0069, 0.003,   -0.0003,
                             0.0021, 0.013,  0.0075,  0.0031,  0.0006, 0.0039, 0.0085};
// Indexed by run - 14, so kPos[0] belongs to run 14 and kPos[11] to run 25.
constexpr double kPos[12] = {0.0014, -0.0076, -0.0096, -0.0028, 0.0066, 0.0099,
                             0.0041, -0.0055, -0.01,   -0.0053, 0.0042, 0.0099};

// Run i of the part: a bore DIA1 (nominal 8, +-0.01) shown twice (deviation and size), and from
// run 14 on a position POS1 X (nominal 25, +0.05 -0.03).
void LogRun(ZEPHistory& h, int run) {
  // Each run builds a fresh show with the same name and description; the history takes these two
  // from its runs.
  SlideShow show(document::kMonitorMessages);
  show.SetName("Housing");
  show.SetDescription("Housing, machined side");
  auto slide = show.Slides().Add();
  auto bore = slide->Icons().Add();
  bore->SetFeatureName("DIA1");
  bore->Values().Add()->SetAxisLetter("D");
  auto size = bore->Values().Add();
  size->SetAxisLetter("D");
  // The second value of DIA1 shows the measured column for the same axis D, so the history holds
  // two values with one key.
  size->SetColumn(document::Value::kColumnMeasured);
  if (run >= 14) {
    auto pos = slide->Icons().Add();
    pos->SetFeatureName("POS1");
    pos->Values().Add()->SetAxisLetter("X");
  }
  show.MoveNext();
  // Measured is nominal plus the run's deviation: run 20 gives 8 + 0.013 = 8.013, above the upper
  // limit 8.01, so that run is out of tolerance.
  auto d = std::make_shared<FakeDimension>("D", 8.0 + kDia[run - 1], 8.0, 0.01, 0.01);
  d->Named("DIA1", 1111, 7, 42);
  show.UpdateReport(d);
  if (run >= 14) {
    // With +0.05 and -0.03 the band for POS1 X is 24.97 to 25.05, and all twelve positions fall
    // inside it.
    auto x = std::make_shared<FakeDimension>("X", 25.0 + kPos[run - 14], 25.0, 0.05, 0.03);
    x->Named("POS1", 1111, 8, 43);
    show.UpdateReport(x);
  }
  // The run is stored with the show's worst tolerance state as its own state.
  h.AppendRun(show, "Part OK", static_cast<int16_t>(show.WorstTolerance()));
}

}  // namespace

class Statistics : public zephra::testing::DocumentTest {
 protected:
  // One history object writes 25 runs, the file of run 7 is then overwritten with text that is no
  // run, and a second object is opened on the same folder, so the tests read what is on disk.
  void SetUp() override {
    DocumentTest::SetUp();
    ZEPHistory writer;
    int16_t max = 30;
    ASSERT_TRUE(writer.Initialize({}, dir.Path(), "", max));
    for (int run = 1; run <= 25; ++run) LogRun(writer, run);
    // Run 7's file is damaged on disk.
    dir.Write("Hst7.Log", "not a run file");
    // max is set to 30 again so the second Initialize starts from the same limit, whatever the
    // first call left in it.
    max = 30;
    ASSERT_TRUE(history.Initialize({}, dir.Path(), "", max));
  }
  zephra::testing::TempDir dir;
  ZEPHistory history;
};

TEST_F(Statistics, EveryCharacteristicIsFollowedThroughTheRunsThatReportIt) {
  const auto values = document::CollectHistoryValues(history);
  // The damaged file is skipped with one warning naming it, not an error, so 24 of the 25 runs are
  // collected.
  ASSERT_EQ(values.warnings.size(), 1u);
  EXPECT_EQ(values.warnings[0].file, dir.File("Hst7.Log"));
  EXPECT_FALSE(values.warnings[0].reason.empty());
  EXPECT_EQ(values.showName, "Housing");
  EXPECT_EQ(values.showDescription, "Housing, machined side");
  ASSERT_EQ(values.runs.size(), 24u);
  EXPECT_EQ(values.runs.front().id, 1);
  EXPECT_EQ(values.runs.back().id, 25);

  ASSERT_EQ(values.characteristics.size(), 2u);
  const Characteristic& dia = values.characteristics[0];
  const Characteristic& pos = values.characteristics[1];
  EXPECT_EQ(dia.Key(), "DIA1:D");
  EXPECT_EQ(pos.Key(), "POS1:X");
  ASSERT_EQ(dia.samples.size(), 24u);  // the size column of the same bore is not a second sample
  ASSERT_EQ(pos.samples.size(), 12u);
  EXPECT_EQ(dia.samples[0].runId, 1);
  EXPECT_DOUBLE_EQ(dia.samples[0].measured, 8.0041);
  EXPECT_EQ(dia.samples[6].runId, 8);  // run 7 is skipped
  EXPECT_EQ(pos.samples[0].runId, 14);
  EXPECT_DOUBLE_EQ(pos.samples[0].nominal, 25.0);
  EXPECT_DOUBLE_EQ(pos.samples[0].plusTol, 0.05);
  EXPECT_DOUBLE_EQ(pos.samples[0].minusTol, 0.03);
  EXPECT_NEAR(pos.samples[0].deviation, 0.0014, 1e-12);
  EXPECT_EQ(dia.samples[18].runId, 20);
  EXPECT_EQ(dia.samples[18].state, 6);  // judged above the limit by its run

  // A limit of 10 keeps the newest ten runs, 16 to 25; run 7 is not among them, so there is no
  // warning, and POS1, present from run 14, has all ten.
  const auto last = document::CollectHistoryValues(history, 10);
  EXPECT_EQ(last.runs.size(), 10u);
  EXPECT_EQ(last.runs.front().id, 16);
  EXPECT_EQ(last.characteristics[0].samples.size(), 10u);
  EXPECT_EQ(last.characteristics[1].samples.size(), 10u);
  EXPECT_TRUE(last.warnings.empty());
}

TEST_F(Statistics, MatchTheNumbersWorkedOutBeforehand) {
  const auto values = document::CollectHistoryValues(history);
  ASSERT_EQ(values.characteristics.size(), 2u);
  struct Expected {
    int count, out;
    double mean, sigma, min, max, lower, upper, cp, cpk, mr, lcl, ucl, mrUcl;
  };
  // Worked check for DIA1: cp = (8.01 - 7.99) / (6 × 0.0037891) = 0.8797, cpk = (8.01 - 8.0029792)
  // / (3 × 0.0037891) = 0.6176. The control limits are mean ± 2.66 × mean moving range (8.0029792
  // - 2.66 × 0.0037130 = 7.9931025), and the moving-range limit is 3.267 × 0.0037130 = 0.0121305.
  const Expected expected[] = {
      {24, 1, 8.002979166666668, 0.0037891124539138903, 7.9973, 8.013, 7.99, 8.01, 0.8797134880201721,
       0.6176321780473848, 0.0037130434782607887, 7.9931024710144944, 8.012855862318842, 0.012130513043477996},
      {12, 0, 24.99960833333333, 0.007325231406004173, 24.99, 25.0099, 24.97, 25.05, 1.8201927822245847,
       1.3473218656757366, 0.00639090909090873, 24.982608515151515, 25.016608151515147, 0.02087909999999882},
  };
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(values.characteristics[i].Key());
    const auto s = document::ComputeStatistics(values.characteristics[i]);
    const Expected& e = expected[i];
    EXPECT_EQ(s.count, e.count);
    EXPECT_EQ(s.outOfTolerance, e.out);
    EXPECT_NEAR(s.outShare, static_cast<double>(e.out) / e.count, 1e-15);
    EXPECT_NEAR(s.mean, e.mean, 1e-12);
    EXPECT_NEAR(s.sigma, e.sigma, 1e-12);
    EXPECT_NEAR(s.minimum, e.min, 1e-12);
    EXPECT_NEAR(s.maximum, e.max, 1e-12);
    EXPECT_NEAR(s.range, e.max - e.min, 1e-12);
    EXPECT_NEAR(s.lower, e.lower, 1e-12);
    EXPECT_NEAR(s.upper, e.upper, 1e-12);
    // cp and cpk are quotients of small numbers, so they are held to 1e-9 instead of 1e-12.
    EXPECT_NEAR(s.cp, e.cp, 1e-9);
    EXPECT_NEAR(s.cpk, e.cpk, 1e-9);
    EXPECT_NEAR(s.movingRange, e.mr, 1e-12);
    EXPECT_NEAR(s.lowerControl, e.lcl, 1e-12);
    EXPECT_NEAR(s.upperControl, e.ucl, 1e-12);
    EXPECT_NEAR(s.movingRangeUpper, e.mrUcl, 1e-12);
  }
}

// Each number needs a certain minimum of data: a mean needs one sample, a spread needs two, and
// capability needs both a non-zero spread and a tolerance band wider than zero; otherwise the
// result is NaN.
TEST(StatisticsEdges, NumbersThatNeedMoreSamplesOrASpreadAreLeftOut) {
  Characteristic c{"DIA1", "D", {}};
  auto none = document::ComputeStatistics(c);
  EXPECT_EQ(none.count, 0);
  EXPECT_TRUE(std::isnan(none.mean));

  // Fields in order: run id, timestamp, measured, nominal, plus tolerance, minus tolerance,
  // deviation, state.
  c.samples.push_back({1, 0, 8.001, 8.0, 0.01, 0.01, 0.001, 1});
  auto one = document::ComputeStatistics(c);
  EXPECT_EQ(one.count, 1);
  EXPECT_DOUBLE_EQ(one.mean, 8.001);
  EXPECT_TRUE(std::isnan(one.sigma));
  EXPECT_TRUE(std::isnan(one.cp));
  EXPECT_TRUE(std::isnan(one.upperControl));

  // No spread, and a band of zero width: no capability, but the control limits collapse.
  c.samples.push_back({2, 0, 8.001, 8.0, 0.01, 0.01, 0.001, 1});
  auto flat = document::ComputeStatistics(c);
  EXPECT_DOUBLE_EQ(flat.sigma, 0);
  EXPECT_TRUE(std::isnan(flat.cp));
  // With zero spread the moving range is 0, so both control limits equal the mean, 8.001.
  EXPECT_DOUBLE_EQ(flat.upperControl, 8.001);
  c.samples.push_back({3, 0, 8.002, 8.0, 0, 0, 0.002, 6});
  auto noBand = document::ComputeStatistics(c);
  EXPECT_GT(noBand.sigma, 0);
  EXPECT_TRUE(std::isnan(noBand.cp));
  EXPECT_TRUE(std::isnan(noBand.cpk));
  EXPECT_EQ(noBand.outOfTolerance, 1);  // only the newest run had no band; the others were inside theirs
}

// ---- The same history exported as CSV and as AQDEF, read back.

namespace {

// Every line must end in CR LF; a tail without one fails the test and is dropped instead of being
// returned as a line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "line without CR LF at " << start;
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Splits on every comma and does not understand quotes, which is enough here because no CSV row of
// this history has a comma inside a field.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> cells(1);
  for (char c : line) {
    if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// Text that is not a number fails the test and gives NaN, so the comparison that uses it fails as
// well.
double Number(const std::string& text) {
  const auto n = common::ParseNumber(text);
  EXPECT_TRUE(n) << "not a number: '" << text << "'";
  return n.value_or(std::nan(""));
}

// The K-fields docs/FORMATS.md lists for the export ("| `K2110/i` | ...").
std::set<std::string> DocumentedFields() {
  std::ifstream in(ZEPHRA_FORMATS_DOC);
  std::set<std::string> fields;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("| `K", 0) == 0) fields.insert(line.substr(3, 5));
  }
  return fields;
}

}  // namespace

TEST_F(Statistics, CsvAndDfqReadBackGiveTheSameNumbers) {
  const auto values = document::CollectHistoryValues(history);
  const auto& chars = values.characteristics;
  ASSERT_EQ(chars.size(), 2u);

  // CSV: one row per run and reported characteristic, oldest run first.
  const auto csv = SplitLines(document::HistoryCsv(values));
  // One header line, then 24 DIA1 rows and 12 POS1 rows.
  ASSERT_EQ(csv.size(), 1u + 24u + 12u);
  EXPECT_EQ(csv[0], "RunID,Timestamp,Feature,Axis,Nominal,PlusTol,MinusTol,Measured,Deviation,State");
  std::map<std::string, std::vector<std::vector<std::string>>> csvRows;  // by FEATURE:AXIS
  for (size_t i = 1; i < csv.size(); ++i) {
    auto cells = SplitCsv(csv[i]);
    ASSERT_EQ(cells.size(), 10u) << csv[i];
    csvRows[cells[2] + ":" + cells[3]].push_back(cells);
  }
  EXPECT_EQ(SplitCsv(csv[1])[0], "1");
  EXPECT_EQ(SplitCsv(csv[csv.size() - 1])[0], "25");

  // DFQ: keyed lines.
  std::map<std::string, std::vector<std::string>> dfq;  // "K0001/2" -> values in file order
  for (const auto& line : SplitLines(document::HistoryDfq(values))) {
    const size_t space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    dfq[line.substr(0, space)].push_back(line.substr(space + 1));
  }
  EXPECT_EQ(dfq["K0100"], std::vector<std::string>{"2"});
  EXPECT_EQ(dfq["K1001"], std::vector<std::string>{"Housing"});
  EXPECT_EQ(dfq["K1002"], std::vector<std::string>{"Housing, machined side"});

  const double lower[] = {7.99, 24.97}, upper[] = {8.01, 25.05}, nominal[] = {8.0, 25.0};
  for (size_t c = 0; c < chars.size(); ++c) {
    SCOPED_TRACE(chars[c].Key());
    // Characteristics are numbered from 1 in collection order, so DIA1:D takes the suffix "/1" and
    // POS1:X "/2".
    const std::string n = "/" + std::to_string(c + 1);
    EXPECT_EQ(dfq["K2001" + n], std::vector<std::string>{std::to_string(c + 1)});
    EXPECT_EQ(dfq["K2002" + n], std::vector<std::string>{chars[c].Key()});
    ASSERT_EQ(dfq["K2101" + n].size(), 1u);
    EXPECT_NEAR(Number(dfq["K2101" + n][0]), nominal[c], 1e-12);
    EXPECT_NEAR(Number(dfq["K2110" + n].at(0)), lower[c], 1e-12);
    EXPECT_NEAR(Number(dfq["K2111" + n].at(0)), upper[c], 1e-12);

    const auto& rows = csvRows[chars[c].Key()];
    const auto& dfqValues = dfq["K0001" + n];
    const auto& dfqDates = dfq["K0004" + n];
    const auto& samples = chars[c].samples;
    ASSERT_EQ(rows.size(), samples.size());
    ASSERT_EQ(dfqValues.size(), samples.size());
    ASSERT_EQ(dfqDates.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
      const auto& s = samples[i];
      const auto& row = rows[i];
      EXPECT_EQ(row[0], std::to_string(s.runId));
      EXPECT_EQ(row[1], common::FormatDateTime(s.timestamp));
      EXPECT_NEAR(Number(row[4]), s.nominal, 1e-12);
      EXPECT_NEAR(Number(row[5]), s.plusTol, 1e-12);
      EXPECT_NEAR(Number(row[6]), s.minusTol, 1e-12);
      EXPECT_NEAR(Number(row[7]), s.measured, 1e-12);
      EXPECT_NEAR(Number(row[8]), s.deviation, 1e-12);
      EXPECT_EQ(row[9], std::to_string(s.state));
      // The same measured value in both files, and the same run time.
      EXPECT_NEAR(Number(dfqValues[i]), Number(row[7]), 1e-12);
      const auto p = common::DateToParts(s.timestamp);
      char date[32];
      // The DFQ date is day.month.year/hour:minute:second, built here from the sample's own
      // timestamp parts.
      std::snprintf(date, sizeof date, "%02d.%02d.%04d/%02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute,
                    p.second);
      EXPECT_EQ(dfqDates[i], date);
      // The CSV timestamp starts with year-month-day, taken from the DFQ date at offsets 6, 3 and
      // 0.
      EXPECT_EQ(row[1].substr(0, 10), std::string(date + 6, 4) + "-" + std::string(date + 3, 2) + "-" +
                                          std::string(date, 2));
    }
  }

  // Every field the format description lists is in the file.
  const auto documented = DocumentedFields();
  // Ten fields are listed; each must start at least one key of the file, so "K2110" matches
  // "K2110/1".
  EXPECT_EQ(documented.size(), 10u);
  for (const auto& field : documented) {
    // A prefix match is used because the keys in the file carry a "/n" suffix that the listed
    // fields do not.
    const bool found = std::any_of(dfq.begin(), dfq.end(), [&](const auto& kv) { return kv.first.rfind(field, 0) == 0; });
    EXPECT_TRUE(found) << field;
  }
}

TEST(HistoryExport, CsvFieldsAreQuotedAndDfqTextStaysOnItsLine) {
  // A field is quoted only when it holds a comma or a quote, and an inner quote is doubled.
  EXPECT_EQ(document::CsvField("DIA1"), "DIA1");
  EXPECT_EQ(document::CsvField("A,B"), "\"A,B\"");
  EXPECT_EQ(document::CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  document::HistoryValues v;
  v.showName = "Bracket\r\nside A";
  v.showDescription = "a, b";
  v.runs.push_back({1, 46000.5, "Hst1.Log"});
  v.characteristics.push_back({"HOLE,1", "D", {{1, 46000.5, 8.0, 8.0, 0.01, 0.01, 0.0, 1}}});
  const std::string dfq = document::HistoryDfq(v);
  // The CR LF in the show name becomes two spaces, so the K1001 text stays on one line.
  EXPECT_NE(dfq.find("K1001 Bracket  side A\r\n"), std::string::npos) << dfq;
  EXPECT_NE(dfq.find("K0004/1 09.12.2025/12:00:00\r\n"), std::string::npos) << dfq;
  const std::string csv = document::HistoryCsv(v);
  // The feature "HOLE,1" is quoted in its row, and the nominal 8.0 is written as "8".
  EXPECT_NE(csv.find("\r\n1,2025-12-09 12:00:00,\"HOLE,1\",D,8,"), std::string::npos) << csv;
}
