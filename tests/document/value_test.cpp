// Values: classification against tolerances, warning limits by axis, display text and
// rounding, the tagged VALUE text, copying and sample sets.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/host_interface.h"
#include "document/dimension_offer.h"
#include "document/document_io.h"
#include "document/value.h"
#include "document_fixture.h"
#include "fake_dimension.h"

using namespace zephra;
using common::Variant;
using document::Value;
using zephra::testing::FakeDimension;

namespace dim = common::host::dimension;

namespace {

// A value bound to the dimension's key, so it takes it whatever its axis.
std::shared_ptr<FakeDimension> Dimension(const std::string& axis, double deviation, double plus, double minus) {
  // The second and third arguments are the measured and nominal values, so the measured value is
  // 10 plus the deviation; the measured column showing 10.9 for a deviation of 0.9 and the nominal
  // column showing 10.0 below confirm this.
  auto d = std::make_shared<FakeDimension>(axis, 10.0 + deviation, 10.0, plus, minus);
  // The last two numbers match the unique ID "7|42" that Bound sets, which binds a value to this
  // dimension whatever its axis letter; 1101 is the command type that the warning-limit cases
  // override.
  d->Named("F", 1101, 7, 42);
  return d;
}

Value Bound(int16_t percent = 80) {
  Value v(document::kMonitorMessages);
  v.SetUniqueID("7|42");
  v.SetPercentage(percent);
  return v;
}

}  // namespace

class ValueTest : public zephra::testing::DocumentTest {};

// With both tolerances 0.5 and 75 percent, the soft limits are 0.375, and each comparison is
// strict. 0.375 stays at state 1, 0.4 is 3 and -0.4 is 4 (past a soft limit). 0.5 is still only 3
// (exactly on the hard limit). 0.5001 is 6 and -0.5001 is 7 (past a hard limit).
TEST_F(ValueTest, DeviationsAreClassifiedStrictlyAgainstTheLimits) {
  const std::pair<double, int32_t> cases[] = {
      {0.375, 1}, {0.4, 3}, {-0.4, 4}, {0.5, 3}, {0.5001, 6}, {-0.5001, 7}, {0.0, 1}, {-0.375, 1}, {-0.5, 4},
  };
  // Each case gets a fresh value and dimension, so no state carries over from the case before.
  for (const auto& [deviation, state] : cases) {
    Value v = Bound(75);
    auto d = Dimension("X", deviation, 0.5, 0.5);
    // The deviation property is set explicitly, so classification reads it rather than computing
    // measured minus nominal.
    d->props[dim::Deviation] = Variant(deviation);
    ASSERT_TRUE(v.UpdateReport(d, "F"));
    EXPECT_DOUBLE_EQ(v.SoftPlusTol(), 0.375);
    EXPECT_DOUBLE_EQ(v.SoftMinusTol(), 0.375);
    EXPECT_EQ(v.TOLERANCE(), state) << deviation;
    EXPECT_TRUE(v.GotTols());
    // OutOfTolerance holds for every state from 2 up, so the soft-limit warnings 3 and 4 count as
    // out of tolerance too.
    EXPECT_EQ(v.OutOfTolerance(), state >= 2) << deviation;
  }
  // With no tolerance at all every deviation but zero is an error.
  EXPECT_EQ(Value::Classify(1e-9, 0, 0, 0, 0), 6);
  // All-zero limits and a zero deviation give state 1, the same state as a deviation inside its
  // limits.
  EXPECT_EQ(Value::Classify(0, 0, 0, 0, 0), 1);
}

// Each case starts from plus 0.5, minus 0.25 and a bonus of 0.25 at 50 percent. Two-sided axes
// keep 0.5/0.25 with soft limits 0.25/0.125. One-sided cases add the bonus to plus (0.75), set
// minus to 0 and halve to 0.375/0. "Q" and lowercase "d" keep their tolerances but never touch the
// soft limits, so the axis letter is compared case-sensitively.
TEST_F(ValueTest, WarningLimitsFollowTheAxisCode) {
  struct Case {
    const char* axis;
    int32_t commandType;
    int32_t m26;
    double plus, minus, soft_plus, soft_minus;
  };
  // Plus 0.5, minus 0.25, bonus 0.25, percentage 50; soft limits start at 9 to show "left alone".
  const Case cases[] = {
      {"D", 1101, 0, 0.5, 0.25, 0.25, 0.125},    {"RT", 1101, 0, 0.5, 0.25, 0.25, 0.125},
      {"X", 1101, 0, 0.5, 0.25, 0.25, 0.125},    {"PR", 1101, 0, 0.5, 0.25, 0.25, 0.125},
      {"TP", 1101, 0, 0.75, 0.0, 0.375, 0.0},    {"M", 1106, 0, 0.5, 0.25, 0.25, 0.125},
      {"M", 1118, 1, 0.5, 0.25, 0.25, 0.125},    {"M", 1118, 0, 0.75, 0.0, 0.375, 0.0},
      {"M", 1101, 1, 0.75, 0.0, 0.375, 0.0},     {"Q", 1101, 0, 0.5, 0.25, 9, 9},
      {"d", 1101, 0, 0.5, 0.25, 9, 9},
  };
  // For axis M, one-sidedness depends on the command type together with the M26 flag: 1106, or
  // 1118 with M26 set, stays two-sided. 1118 without it, or 1101 with it, becomes one-sided.
  for (const Case& c : cases) {
    Value v = Bound(50);
    // Presetting the soft limits to 9 makes an axis that never computes soft limits visible as 9
    // rather than as a default that could pass for a result.
    v.SetSoftPlusTol(9);
    v.SetSoftMinusTol(9);
    auto d = Dimension(c.axis, -0.001, 0.5, 0.25);
    d->props[dim::Bonus] = Variant(0.25);
    d->props[dim::M26] = Variant(c.m26);
    // The command type is read from the first entry of the dimension's command path, so only that
    // entry needs changing per case.
    d->command->path[0].type = c.commandType;
    ASSERT_TRUE(v.UpdateReport(d, "F"));
    const std::string what = std::string(c.axis) + " " + std::to_string(c.commandType);
    EXPECT_DOUBLE_EQ(v.PlusTol(), c.plus) << what;
    EXPECT_DOUBLE_EQ(v.MinusTol(), c.minus) << what;
    EXPECT_DOUBLE_EQ(v.SoftPlusTol(), c.soft_plus) << what;
    EXPECT_DOUBLE_EQ(v.SoftMinusTol(), c.soft_minus) << what;
  }
  // One-sided: a small negative deviation is already below the lower limit of 0.
  Value tp = Bound(50);
  // The minus tolerance of 0.3 given here does not widen the lower limit, because the
  // true-position axis is one-sided with a lower limit of 0.
  auto d = Dimension("TP", -0.001, 0.5, 0.3);
  d->props[dim::Bonus] = Variant(0.25);
  // The return value is not needed here; only the resulting state is checked.
  tp.UpdateReport(d, "F");
  EXPECT_EQ(tp.TOLERANCE(), 7);
}

// Only the deviation column gets a state. The measured column still copies its number into the
// current value, but it leaves the state at -1 and the tolerances unset.
TEST_F(ValueTest, OnlyTheDeviationColumnIsEvaluatedAndTruePositionCoordinatesAreNot) {
  Value measured = Bound();
  measured.SetColumn(Value::kColumnMeasured);
  measured.UpdateReport(Dimension("D", 0.9, 0.5, 0.5), "F");
  EXPECT_EQ(measured.TOLERANCE(), -1);
  EXPECT_FALSE(measured.GotTols());
  // The measured column shows the dimension's measured value, 10 + 0.9, not the deviation.
  EXPECT_EQ(measured.CurrentValue().ToDouble(), 10.9);

  // Member 31 (a true-position group) switches off the positional axes, member 30 (a location
  // group) does not; other axes of either group are evaluated.
  struct Case {
    const char* axis;
    common::DispId flag;
    int32_t state;
  };
  const Case cases[] = {
      {"X", dim::InTruePositionGroup, -1}, {"Y", dim::InTruePositionGroup, -1}, {"Z", dim::InTruePositionGroup, -1},
      {"PA", dim::InTruePositionGroup, -1}, {"PR", dim::InTruePositionGroup, -1}, {"D", dim::InTruePositionGroup, 6},
      {"X", dim::InLocationGroup, 6},       {"D", dim::InLocationGroup, 6},
  };
  for (const Case& c : cases) {
    auto d = Dimension(c.axis, 0.9, 0.5, 0.5);
    // Each case turns on exactly one group flag on top of an otherwise identical dimension.
    d->props[c.flag] = Variant(true);
    Value v = Bound();
    // The axis letter is set on the value as well, because the group rule is decided by the
    // value's own axis.
    v.SetAxisLetter(c.axis);
    v.UpdateReport(d, "F");
    EXPECT_EQ(v.TOLERANCE(), c.state) << c.axis << " " << c.flag;
  }
}

// The value has neither the unique ID nor the dimension's axis letter, so UpdateReport returns
// false and changes nothing: the ID stays empty, and the preset state and measured value survive.
TEST_F(ValueTest, AValueThatIsNotBoundAndHasAnotherAxisIsLeftAlone) {
  Value v(document::kMonitorMessages);
  v.SetAxisLetter("Y");
  v.SetTOLERANCE(3);
  v.SetMeasured(1.5);
  auto d = Dimension("X", 0.2, 0.1, 0.1);
  EXPECT_FALSE(v.UpdateReport(d, "F"));
  EXPECT_EQ(v.UniqueID(), "");
  EXPECT_EQ(v.TOLERANCE(), 3);
  EXPECT_EQ(v.Measured(), 1.5);
  EXPECT_TRUE(v.CurrentValue().IsEmpty());
}

// The format starts at 3 digits, so 0.123456 shows as 0.123, with the leading zero dropped in the
// text. UpdateDigits re-rounds from the stored deviation rather than from the shown number, which
// is why 5 digits gives 0.12346. 0.5555 rounds up to 0.556, and -0.0005 rounds away from zero to
// -.001.
TEST_F(ValueTest, TheShownNumberIsRoundedToTheFormat) {
  Value v = Bound();
  auto d = Dimension("D", 0.123456, 0.5, 0.5);
  d->props[dim::Deviation] = Variant(0.123456);
  v.UpdateReport(d, "F");
  EXPECT_EQ(v.CurrentValue().ToDouble(), 0.123);
  EXPECT_EQ(v.DisplayText(), ".123");
  v.UpdateDigits(5);
  EXPECT_EQ(v.CurrentValue().ToDouble(), 0.12346);
  v.SetDeviation(0.5555);
  v.UpdateDigits(5);
  EXPECT_EQ(v.CurrentValue().ToDouble(), 0.5555);
  v.UpdateDigits(3);
  EXPECT_EQ(v.CurrentValue().ToDouble(), 0.556);
  v.SetDeviation(-0.0005);
  v.UpdateDigits(3);
  EXPECT_EQ(v.DisplayText(), "-.001");
  // Switching to the nominal column makes UpdateDigits show the nominal value 10 with one digit.
  v.SetColumn(Value::kColumnNominal);
  v.UpdateDigits(1);
  EXPECT_EQ(v.DisplayText(), "10.0");
  // Column 7 is not a number column, so the nominal 10.0 from the step before stays as the current
  // value.
  v.SetColumn(7);
  v.UpdateDigits(3);  // no number column: nothing changes
  EXPECT_EQ(v.CurrentValue().ToDouble(), 10.0);
}

// The format digits apply only to floating-point values. -12.5 with 0 digits rounds away from zero
// and keeps a trailing point ("-13."). Integers, strings and booleans ignore the format. An empty
// value shows nothing, and a null value shows "NULL".
TEST_F(ValueTest, TheDisplayTextShowsEachKindOfCurrentValue) {
  const std::tuple<Variant, int16_t, const char*> cases[] = {
      {Variant(0.25), 3, ".250"},       {Variant(-0.05), 3, "-.050"},    {Variant(12.3456), 3, "12.346"},
      {Variant(-12.5), 0, "-13."},      {Variant(2.0f), 2, "2.00"},      {Variant(), 3, ""},
      {Variant::Null(), 3, "NULL"},     {Variant(int32_t{17}), 3, "17"}, {Variant("text"), 3, "text"},
      {Variant(true), 3, "True"},
  };
  for (const auto& [current, format, text] : cases) {
    Value v(document::kMonitorMessages);
    // Column 8 is used here only so that DisplayText formats whatever current value is set.
    v.SetColumn(8);
    v.SetFormat(format);
    v.SetCurrentValue(current);
    EXPECT_EQ(v.DisplayText(), text);
  }
}

// Tagged text is "TYPE|value". The tag is read case-insensitively and written back in upper case.
// A missing value reads as 0, an empty string or False. A string stops at its next bar. Unknown
// tags, CURRENCY and an empty text all read as EMPTY.
TEST_F(ValueTest, TaggedValuesReadAndWriteTheirType) {
  const std::pair<const char*, const char*> reads[] = {
      // text in the file, text written back
      {"DOUBLE", "DOUBLE|0"},          {"DOUBLE|0.25", "DOUBLE|0.25"},  {"double|1E-05", "DOUBLE|1E-05"},
      {"STRING|a|b", "STRING|a"},      {"STRING", "STRING|"},           {"INTEGER|-7", "INTEGER|-7"},
      {"LONG|70000", "LONG|70000"},    {"SINGLE|0.1", "SINGLE|0.1"},    {"BOOLEAN", "BOOLEAN|False"},
      {"BOOLEAN|True", "BOOLEAN|True"}, {"BYTE|200", "BYTE|200"},       {"EMPTY", "EMPTY"},
      {"NULL", "NULL"},                {"UNSUPPORTED", "EMPTY"},        {"CURRENCY|5", "EMPTY"},
      {"", "EMPTY"},                   {"DATE|2026-12-11 10:06:16", "DATE|2026-12-11 10:06:16"},
  };
  for (const auto& [in, out] : reads) {
    // Each case is a round trip: read the tagged text into a variant and write it back out.
    EXPECT_EQ(Value::VariantToTagged(Value::TaggedToVariant(in)), out) << in;
  }
  // A DOUBLE tag without a value still gives a double, not an empty variant.
  EXPECT_EQ(Value::TaggedToVariant("DOUBLE").Type(), common::VarType::Double);
  // A variant type with no tag, such as an array, writes as UNSUPPORTED rather than failing.
  EXPECT_EQ(Value::VariantToTagged(Variant(std::vector<Variant>{})), "UNSUPPORTED");
  // INTEGER|40000 throws while LONG|70000 reads, so INTEGER has the narrower range and does not
  // wrap.
  EXPECT_THROW(Value::TaggedToVariant("INTEGER|40000"), common::AutomationError);
}

TEST_F(ValueTest, PercentageAndSymbolSetters) {
  // Fractions become whole percents, with halves going to the even number in these cases: 12.5
  // gives 12, 37.5 gives 38, 0.5 gives 0, and 1.5 gives 2.
  const std::pair<double, int16_t> fractions[] = {{0.125, 12}, {0.375, 38}, {0.8, 80}, {0.005, 0}, {0.015, 2}};
  for (const auto& [fraction, percent] : fractions) {
    Value v(document::kMonitorMessages);
    v.SetPercentageFraction(fraction);
    EXPECT_EQ(v.Percentage(), percent) << fraction;
  }
  Value v(document::kMonitorMessages);
  v.SetPercentage(75);
  EXPECT_DOUBLE_EQ(v.PercentageFraction(), 0.75);
  // 0, 49 and -1 are each refused and leave the default symbol 1, while 48 is taken.
  for (int32_t s : {0, 49, -1}) v.SetGeometricSymbol(s);
  EXPECT_EQ(v.GeometricSymbol(), 1);
  v.SetGeometricSymbol(48);
  EXPECT_EQ(v.GeometricSymbol(), 48);
}

// Every descriptive and result field is set to a distinct value so the copy can be checked field
// by field. State, format and GotTols are set too, to show that Copy does not take them.
TEST_F(ValueTest, CopyTakesTheDescriptionAndResultsButNotTheStateOrFormat) {
  Value a(document::kMonitorMessages);
  a.SetValueType("XY");
  a.SetColumn(0);
  a.SetGeometricSymbol(23);
  a.SetPercentageFraction(0.333);
  a.SetCurrentValue(Variant(4.5));
  a.SetUniqueID("1|2");
  a.SetAxisLetter("TP");
  a.SetFeat1("f");
  a.SetMeasured(1);
  a.SetNominal(2);
  a.SetPlusTol(3);
  a.SetMinusTol(4);
  a.SetDeviation(5);
  a.SetOutTol(6);
  a.SetSoftPlusTol(7);
  a.SetSoftMinusTol(8);
  a.SetMax(9);
  a.SetTOLERANCE(6);
  a.SetFormat(1);
  a.SetGotTols(true);
  a.SetIsAverage(true);
  Value b(document::kMonitorMessages);
  // Copy writes from a into b; b starts as a fresh value.
  a.Copy(b);
  EXPECT_EQ(b.ValueType(), "XY");
  EXPECT_EQ(b.Column(), 0);
  EXPECT_EQ(b.GeometricSymbol(), 23);
  // 0.333 is stored as the whole percent 33, so the copy reads back 0.33.
  EXPECT_DOUBLE_EQ(b.PercentageFraction(), 0.33);  // through the whole percent
  EXPECT_EQ(b.CurrentValue().ToDouble(), 4.5);
  EXPECT_EQ(b.UniqueID(), "1|2");
  EXPECT_EQ(b.AxisLetter(), "TP");
  EXPECT_EQ(b.Feat1(), "f");
  // The six results 1 to 6 sum to 21, and the soft limits and maximum 7, 8 and 9 sum to 24; the
  // sums check that all of them arrived.
  EXPECT_EQ(b.Measured() + b.Nominal() + b.PlusTol() + b.MinusTol() + b.Deviation() + b.OutTol(), 21);
  EXPECT_EQ(b.SoftPlusTol() + b.SoftMinusTol() + b.Max(), 24);
  EXPECT_TRUE(b.IsAverage());
  // The copy keeps its own default state 0 and format 3 instead of a's 6 and 1.
  EXPECT_EQ(b.TOLERANCE(), 0);
  EXPECT_EQ(b.Format(), 3);
  EXPECT_FALSE(b.GotTols());
}

TEST_F(ValueTest, SampleSetsAverageTheRunsCollectedOnce) {
  // Each run is a deviation-axis value with tolerance 0.1 and soft limits 0.08. Its shown value
  // equals its deviation.
  auto run = [](double deviation, int32_t state) {
    Value v(document::kMonitorMessages);
    v.SetAxisLetter("D");
    v.SetDeviation(deviation);
    v.SetCurrentValue(Variant(deviation));
    v.SetTOLERANCE(state);
    v.SetPlusTol(0.1);
    v.SetMinusTol(0.1);
    v.SetSoftPlusTol(0.08);
    v.SetSoftMinusTol(0.08);
    v.SetGotTols(true);
    return v;
  };
  Value avg(document::kMonitorMessages);
  avg.SetAxisLetter("D");
  // The set takes at most three samples. A run is skipped if its log name is already in the set,
  // its state is 0, its axis differs, or it has no shown value.
  avg.InitializeSampleSet(3);
  run(0.05, 1).CollectSampleSet(avg, "Hst1.Log");
  run(0.05, 1).CollectSampleSet(avg, "Hst1.Log");  // the same run again: ignored
  run(0.09, 3).CollectSampleSet(avg, "Hst2.Log");
  run(0.5, 0).CollectSampleSet(avg, "Hst3.Log");   // no result in that run
  Value other = run(0.5, 6);
  other.SetAxisLetter("X");
  other.CollectSampleSet(avg, "Hst4.Log");          // another axis
  Value empty = run(0.5, 6);
  empty.SetCurrentValue(Variant());
  empty.CollectSampleSet(avg, "Hst5.Log");          // nothing shown: left out silently
  // Only Hst1 and Hst2 were taken: Hst1's repeat, the stateless Hst3, the X-axis Hst4 and the
  // empty Hst5 were all dropped.
  EXPECT_EQ(avg.SummCount(), 2);
  EXPECT_EQ(avg.LogCount(), 2);
  EXPECT_EQ(avg.LogItem(2), "Hst2.Log");
  // Samples are kept as the run's display text, and items are numbered from 1.
  EXPECT_EQ(avg.ValueItem(1), ".050");
  EXPECT_TRUE(avg.IsLogCol("Hst1.Log"));
  // Log names are matched case-sensitively.
  EXPECT_FALSE(avg.IsLogCol("hst1.log"));
  EXPECT_TRUE(avg.GotTols());
  // The tolerances come from the collected runs.
  EXPECT_DOUBLE_EQ(avg.PlusTol(), 0.1);

  avg.CalculateAverage();
  // (0.05 + 0.09) / 2 = 0.07.
  EXPECT_DOUBLE_EQ(avg.CurrentValue().ToDouble(), 0.07);
  EXPECT_EQ(avg.TOLERANCE(), 0);  // two of three runs: still empty

  // This third sample fills the set, so the next run is dropped although its log name is new.
  run(0.1, 1).CollectSampleSet(avg, "Hst6.Log");
  run(0.1, 1).CollectSampleSet(avg, "Hst7.Log");  // the set is full
  EXPECT_EQ(avg.SummCount(), 3);
  avg.CalculateAverage();
  // (0.05 + 0.09 + 0.1) / 3 = 0.08. That average sits exactly on the soft limit 0.08, so the
  // strict comparison gives state 1.
  EXPECT_DOUBLE_EQ(avg.CurrentValue().ToDouble(), 0.08);
  EXPECT_EQ(avg.TOLERANCE(), 1);
  EXPECT_TRUE(avg.IsAverage());
  // Only three logs are held, so item 4 throws.
  EXPECT_THROW(avg.LogItem(4), common::AutomationError);
}

// A run's sample keeps the text the run showed when it was collected, whatever it showed and
// whatever changes afterwards.
TEST_F(ValueTest, CollectedSamplesKeepTheTextTheRunShowed) {
  struct Case {
    Variant shown;
    int16_t format;
    // Cases with an empty shown value get their text by rounding this deviation with UpdateDigits
    // at the case's format.
    double deviation;  // rounded into the shown value when shown is empty
  };
  const std::vector<Case> cases = {
      {Variant(0.25), 3, 0},         {Variant(-0.05), 3, 0},          {Variant(12.3456), 2, 0},
      {Variant(7.0), 0, 0},          {Variant(-0.0004), 3, 0},        {Variant(1234567.891), 1, 0},
      {Variant(0.1f), 4, 0},         {Variant(0.5), -2, 0},           {Variant(1e-20), 20, 0},
      {Variant("1.5"), 3, 0},        {Variant(int32_t{3}), 3, 0},     {Variant(true), 3, 0},
      {Variant(), 4, 0.123456},      {Variant(), 2, -9.995},          {Variant(), 0, 2.5}};
  Value avg(document::kMonitorMessages);
  avg.SetAxisLetter("D");
  avg.InitializeSampleSet(100);
  std::vector<std::string> shown;
  for (size_t i = 0; i < cases.size(); ++i) {
    Value run(document::kMonitorMessages);
    run.SetAxisLetter("D");
    run.SetTOLERANCE(1);
    run.SetFormat(cases[i].format);
    // An empty shown value means the text comes from rounding the deviation, as the last three
    // cases do.
    if (cases[i].shown.IsEmpty()) {
      run.SetDeviation(cases[i].deviation);
      run.UpdateDigits(cases[i].format);
    } else {
      run.SetCurrentValue(cases[i].shown);
    }
    // The text is taken before collecting, to be compared with what the set kept.
    shown.push_back(run.DisplayText());
    run.CollectSampleSet(avg, "Hst" + std::to_string(i) + ".Log");
    // Re-rounding the run after collecting must not change the text already in the set.
    run.UpdateDigits(6);
  }
  // Changing the average's own format afterwards must not change the collected texts either.
  avg.SetFormat(1);
  ASSERT_EQ(avg.ValueCount(), static_cast<int32_t>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(avg.ValueItem(static_cast<int32_t>(i + 1)), shown[i]) << i;
  // Items are numbered from 1, so item 0 throws.
  EXPECT_THROW(avg.ValueItem(0), common::AutomationError);
}

// WorstTolerance is the highest state among the items, and -1 does not raise it above the empty
// collection's 0. Add with a position inserts before that item. Remove ignores positions 0 and 5,
// which are outside the collection.
TEST_F(ValueTest, ValueCollectionAddsRemovesAndAggregates) {
  document::ValueCollection values(document::kMonitorMessages);
  EXPECT_EQ(values.WorstTolerance(), 0);
  values.Add()->SetTOLERANCE(-1);
  EXPECT_EQ(values.WorstTolerance(), 0);
  values.Add(1)->SetTOLERANCE(4);  // before the first
  EXPECT_EQ(values.Item(1)->TOLERANCE(), 4);
  // The -1 item and the 4 item are not combined: the worst is simply 4.
  EXPECT_EQ(values.WorstTolerance(), 4);  // not folded here
  EXPECT_TRUE(values.IsOutOfTolerance());
  values.Remove(5);
  values.Remove(0);
  EXPECT_EQ(values.Count(), 2);
  // Removing item 1 takes the state-4 item, leaving only the -1 item, which is not out of
  // tolerance.
  values.Remove(1);
  EXPECT_FALSE(values.IsOutOfTolerance());
  document::ValueCollection copy(document::kMonitorMessages);
  copy.Add();
  copy.Add();
  copy.Add();
  // Copy replaces the target's three items with the source's one. The copied item is a separate
  // object, not the same pointer.
  values.Copy(copy);
  EXPECT_EQ(copy.Count(), 1);
  EXPECT_NE(copy.Item(1), values.Item(1));
  values.RemoveAll();
  EXPECT_EQ(values.Count(), 0);
  // Item on an empty collection throws instead of returning null.
  EXPECT_THROW(values.Item(1), common::AutomationError);
}

// Setting the fraction 400.0 succeeds. Reading it back as a whole percent, 40000, does not fit the
// 16-bit result, so Percentage throws Overflow instead of returning a wrapped number.
TEST_F(ValueTest, APercentageThatDoesNotFitOverflowsInsteadOfWrapping) {
  Value v(document::kMonitorMessages);
  v.SetPercentageFraction(0.8);
  EXPECT_EQ(v.Percentage(), 80);
  v.SetPercentageFraction(400.0);  // PERCENTAGE=400 in a file is 40000 percent
  try {
    v.Percentage();
    FAIL();
  } catch (const common::AutomationError& e) {
    EXPECT_EQ(e.Number(), common::err::Overflow);
  }
}
