// Process statistics over a part history, checked against numbers computed beforehand by hand
// (outside this code) for a history of 25 runs.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "document/history.h"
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
constexpr double kPos[12] = {0.0014, -0.0076, -0.0096, -0.0028, 0.0066, 0.0099,
                             0.0041, -0.0055, -0.01,   -0.0053, 0.0042, 0.0099};

// Run i of the part: a bore DIA1 (nominal 8, +-0.01) shown twice (deviation and size), and from
// run 14 on a position POS1 X (nominal 25, +0.05 -0.03).
void LogRun(ZEPHistory& h, int run) {
  SlideShow show(document::kMonitorMessages);
  show.SetName("Housing");
  show.SetDescription("Housing, machined side");
  auto slide = show.Slides().Add();
  auto bore = slide->Icons().Add();
  bore->SetFeatureName("DIA1");
  bore->Values().Add()->SetAxisLetter("D");
  auto size = bore->Values().Add();
  size->SetAxisLetter("D");
  size->SetColumn(document::Value::kColumnMeasured);
  if (run >= 14) {
    auto pos = slide->Icons().Add();
    pos->SetFeatureName("POS1");
    pos->Values().Add()->SetAxisLetter("X");
  }
  show.MoveNext();
  auto d = std::make_shared<FakeDimension>("D", 8.0 + kDia[run - 1], 8.0, 0.01, 0.01);
  d->Named("DIA1", 1111, 7, 42);
  show.UpdateReport(d);
  if (run >= 14) {
    auto x = std::make_shared<FakeDimension>("X", 25.0 + kPos[run - 14], 25.0, 0.05, 0.03);
    x->Named("POS1", 1111, 8, 43);
    show.UpdateReport(x);
  }
  h.AppendRun(show, "Part OK", static_cast<int16_t>(show.WorstTolerance()));
}

}  // namespace

class Statistics : public zephra::testing::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ZEPHistory writer;
    int16_t max = 30;
    ASSERT_TRUE(writer.Initialize({}, dir.Path(), "", max));
    for (int run = 1; run <= 25; ++run) LogRun(writer, run);
    // Run 7's file is damaged on disk.
    dir.Write("Hst7.Log", "not a run file");
    max = 30;
    ASSERT_TRUE(history.Initialize({}, dir.Path(), "", max));
  }
  zephra::testing::TempDir dir;
  ZEPHistory history;
};

TEST_F(Statistics, EveryCharacteristicIsFollowedThroughTheRunsThatReportIt) {
  const auto values = document::CollectHistoryValues(history);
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
    EXPECT_NEAR(s.cp, e.cp, 1e-9);
    EXPECT_NEAR(s.cpk, e.cpk, 1e-9);
    EXPECT_NEAR(s.movingRange, e.mr, 1e-12);
    EXPECT_NEAR(s.lowerControl, e.lcl, 1e-12);
    EXPECT_NEAR(s.upperControl, e.ucl, 1e-12);
    EXPECT_NEAR(s.movingRangeUpper, e.mrUcl, 1e-12);
  }
}

TEST(StatisticsEdges, NumbersThatNeedMoreSamplesOrASpreadAreLeftOut) {
  Characteristic c{"DIA1", "D", {}};
  auto none = document::ComputeStatistics(c);
  EXPECT_EQ(none.count, 0);
  EXPECT_TRUE(std::isnan(none.mean));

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
  EXPECT_DOUBLE_EQ(flat.upperControl, 8.001);
  c.samples.push_back({3, 0, 8.002, 8.0, 0, 0, 0.002, 6});
  auto noBand = document::ComputeStatistics(c);
  EXPECT_GT(noBand.sigma, 0);
  EXPECT_TRUE(std::isnan(noBand.cp));
  EXPECT_TRUE(std::isnan(noBand.cpk));
  EXPECT_EQ(noBand.outOfTolerance, 1);  // only the newest run had no band; the others were inside theirs
}
