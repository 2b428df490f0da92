/*
 * Tests number text and the Variant value type. FormatDouble and ParseNumber fix the text form of
 * doubles and decide which strings count as numbers. FormatFixed rounds on the decimal text, and
 * FixedNumber must equal that text parsed back, checked on listed cases and on 300,000 random
 * ones. The Variant tests cover integer rounding, overflow and conversion errors, boolean and
 * string conversions, and the parsing and writing of dates. Errors arrive as AutomationError
 * exceptions that carry a number, and ErrorOf turns that into a plain int for comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "common/automation_error.h"
#include "common/number_text.h"
#include "common/variant.h"

using namespace zephra::common;

namespace {

// Returns the number of the AutomationError that fn throws, or 0 if fn returns normally. Any other
// exception propagates and fails the test.
int ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const AutomationError& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace

TEST(NumberText, DoublesAreWrittenInTheSuitesForm) {
  // Values keep at most 15 significant digits, so 1/3 gives 0.333333333333333. Very small or very
  // large values switch to an exponent with a sign and two digits, and -0 prints as 0.
  const std::pair<double, const char*> cases[] = {
      {0.8, "0.8"},           {25.012, "25.012"},      {0.0001, "0.0001"},
      {1e-05, "1E-05"},       {1.5e20, "1.5E+20"},     {-2147483633.0, "-2147483633"},
      {0.0, "0"},             {-0.0, "0"},             {1.0 / 3.0, "0.333333333333333"},
      {123456789012345678.0, "1.23456789012346E+17"}, {100.0, "100"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatDouble(value), text) << value;
}

TEST(NumberText, ParsingAcceptsOnlyTheNumberForms) {
  // &HFFFF reads as -1 while &H10000 reads as 65536. C-style 0x, a comma decimal, a bare exponent
  // marker and inner spaces are all rejected.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {" 12 ", 12.0},     {"+1.5e3", 1500.0}, {"-.5", -0.5},     {"5.", 5.0},
      {"&HFF", 255.0},    {"&HFFFF", -1.0},   {"&H10000", 65536.0}, {"1E-05", 1e-05},
      {"", std::nullopt}, {".", std::nullopt}, {"1,5", std::nullopt}, {"1e", std::nullopt},
      {"abc", std::nullopt}, {"1 2", std::nullopt}, {"&H", std::nullopt}, {"0x10", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseNumber(text), expected) << text;
}

TEST(NumberText, FixedDecimalsRoundHalfAwayOnTheDecimalText) {
  // Rounding works on the decimal text, not on the binary value, so 0.00005 rounds up to 0.0001. A
  // negative value that rounds to zero prints without a sign.
  EXPECT_EQ(FormatFixed(25.01249, 3), "25.012");
  EXPECT_EQ(FormatFixed(0.00005, 4), "0.0001");
  EXPECT_EQ(FormatFixed(-0.00004, 4), "0.0000");
  EXPECT_EQ(FormatFixed(9.9996, 3), "10.000");
  EXPECT_EQ(FormatFixed(2.5, 0), "3");
  EXPECT_EQ(FormatFixed(-1.25, 1), "-1.3");
}

// The rounding worked out from the number must be the fixed text read back, bit for bit, for
// every kind of number it answers for: decimals, neighbours of halves, any bit pattern.
TEST(NumberText, FixedNumberIsTheFixedTextReadBack) {
  // Compares bit patterns, so 0.0 and -0.0 count as different, which value equality would hide.
  const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  struct Case {
    double value;
    int decimals;
    std::optional<double> expected;  // nullopt: it must decline
  };
  // The nullopt cases are ones FixedNumber declines: a half on the decimal text, 16 decimals of
  // 0.1, 5e15 with one decimal, and infinity. A negative decimal count acts like zero, so 12.7
  // with -1 gives 13.
  for (const Case& c : std::vector<Case>{{25.01249, 3, 25.012},
                                         {0.00005, 4, std::nullopt},  // a half on the decimal text
                                         {-0.00004, 4, 0.0},
                                         {9.9996, 3, 10.0},
                                         {-0.0, 2, 0.0},
                                         {12.7, -1, 13.0},
                                         {2.5, 0, std::nullopt},
                                         {-1.25, 1, std::nullopt},
                                         {0.1, 16, std::nullopt},
                                         {5e15, 1, std::nullopt},
                                         {INFINITY, 2, std::nullopt}}) {
    SCOPED_TRACE(std::to_string(c.value) + " / " + std::to_string(c.decimals));
    const std::optional<double> r = FixedNumber(c.value, c.decimals);
    ASSERT_EQ(r.has_value(), c.expected.has_value());
    if (r) EXPECT_TRUE(same(*r, *c.expected)) << *r;
  }
  // The fixed seed makes the 300,000 draws repeatable, and the failure message prints v as
  // hexfloat so the exact input can be rebuilt.
  std::mt19937_64 random(15);
  std::uniform_int_distribution<int> decimals(0, 16);
  std::uniform_int_distribution<int64_t> digits(-9'999'999'999, 9'999'999'999);
  std::uniform_real_distribution<double> unit(-1, 1);
  int answered[4] = {};
  for (int i = 0; i < 300'000; ++i) {
    const int d = decimals(random);
    double v = 0;
    // i % 4 rotates through four kinds: short decimals, values a few ulps from a half at d
    // decimals, values spread over many magnitudes, and arbitrary bit patterns, which include NaN
    // and infinities.
    switch (i % 4) {
      case 0: v = static_cast<double>(digits(random)) / std::pow(10.0, decimals(random)); break;  // a decimal
      case 1: {  // a few steps from a half
        // (k + 0.5) / 10^d lies on a half of the last kept digit. The nextafter loop then moves it
        // up to 39 ulps either way, by the sign of n.
        v = (static_cast<double>(digits(random) % 100'000) + 0.5) / std::pow(10.0, d);
        for (int64_t n = digits(random) % 40; n != 0; n += n > 0 ? -1 : 1) v = std::nextafter(v, n > 0 ? INFINITY : -INFINITY);
        break;
      }
      case 2: v = unit(random) * std::pow(10.0, decimals(random) - 8); break;
      default: {
        uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);
      }
    }
    // i % 8 == 1 holds only for kind 1. Those values get one more ulp, upward when i % 16 == 1 and
    // downward otherwise.
    if (i % 8 == 1) v = std::nextafter(v, i % 16 == 1 ? INFINITY : -INFINITY);
    const std::optional<double> r = FixedNumber(v, d);
    // Declined values are skipped; only answered ones must agree with the text.
    if (!r) continue;
    ++answered[i % 4];
    // The reference is FormatFixed's text read back by ParseNumber, and the answer must match it
    // bit for bit.
    const std::optional<double> read = ParseNumber(FormatFixed(v, d));
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(same(*r, *read)) << std::hexfloat << v << " with " << d << ": " << *r << " vs " << *read;
  }
  for (int n : answered) EXPECT_GT(n, 0);  // every kind of number was answered for somewhere
}

TEST(Variant, IntegersRoundHalfToEvenAndOverflow) {
  // Integer conversions round half to even, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Strings
  // are trimmed and parsed first, so "  41.5 " gives 42.
  EXPECT_EQ(Variant(2.5).ToLong(), 2);
  EXPECT_EQ(Variant(3.5).ToLong(), 4);
  EXPECT_EQ(Variant(-2.5).ToLong(), -2);
  EXPECT_EQ(Variant(2.6).ToInt(), 3);
  EXPECT_EQ(Variant("  41.5 ").ToInt(), 42);
  // True converts to -1.
  EXPECT_EQ(Variant(true).ToLong(), -1);
  // 32767.5 rounds to 32768, which is past the 16-bit range, so ToInt overflows. Likewise 256 is
  // past the byte range.
  EXPECT_EQ(ErrorOf([] { Variant(32767.5).ToInt(); }), err::Overflow);
  EXPECT_EQ(ErrorOf([] { Variant(2147483648.0).ToLong(); }), err::Overflow);
  EXPECT_EQ(ErrorOf([] { Variant(256.0).ToByte(); }), err::Overflow);
  EXPECT_EQ(ErrorOf([] { Variant("12a").ToLong(); }), err::TypeMismatch);
  // Null raises invalid use of null, while an Empty variant converts to 0.
  EXPECT_EQ(ErrorOf([] { Variant::Null().ToLong(); }), err::InvalidUseOfNull);
  EXPECT_EQ(Variant().ToLong(), 0);
}

TEST(Variant, TextAndBooleanConversions) {
  EXPECT_EQ(Variant(true).ToString(), "True");
  EXPECT_EQ(Variant(int16_t{-7}).ToString(), "-7");
  // 0.1f prints as 0.1, not as the digits of its widened double.
  EXPECT_EQ(Variant(0.1f).ToString(), "0.1");
  EXPECT_EQ(Variant().ToString(), "");
  // Text becomes a boolean from true or false in any letter case with spaces trimmed, or from
  // numeric text such as -1 and 0. A word like "yes" is a type mismatch.
  EXPECT_TRUE(Variant("true").ToBool());
  EXPECT_FALSE(Variant(" FALSE ").ToBool());
  EXPECT_TRUE(Variant("-1").ToBool());
  EXPECT_FALSE(Variant("0").ToBool());
  EXPECT_EQ(ErrorOf([] { Variant("yes").ToBool(); }), err::TypeMismatch);
  EXPECT_EQ(ErrorOf([] { Variant(std::vector<Variant>{}).ToString(); }), err::TypeMismatch);
  // The text True reads as -1 even when a double is asked for.
  EXPECT_EQ(Variant("True").ToDouble(), -1.0);
}

TEST(Variant, DatesReadBothFormsAndWriteIso) {
  // Dates are doubles counting days, where 1899-12-30 is 0 and 1900-01-01 is 2. Both ISO and M/D/Y
  // with AM/PM parse to the same value.
  const double d = *ParseDateTime("2026-12-11 10:06:16");
  EXPECT_EQ(FormatDateTime(d), "2026-12-11 10:06:16");
  EXPECT_EQ(*ParseDateTime("12/11/2026 10:06:16 AM"), d);
  EXPECT_EQ(FormatDateTime(*ParseDateTime("12/11/2026 10:06:16 PM")), "2026-12-11 22:06:16");
  // 12 AM is hour 0, and a time of exactly midnight is written as the date alone.
  EXPECT_EQ(FormatDateTime(*ParseDateTime("1/2/2026 12:00:00 AM")), "2026-01-02");
  EXPECT_EQ(*ParseDateTime("1899-12-30"), 0.0);
  EXPECT_EQ(*ParseDateTime("1900-01-01"), 2.0);
  EXPECT_EQ(Variant::Date(d).ToString(), "2026-12-11 10:06:16");
  EXPECT_EQ(Variant("2026-12-11T10:06:16").ToDate(), d);
  // Feb 30, month 13 in M/D/Y order and hour 25 are all rejected.
  EXPECT_FALSE(ParseDateTime("2026-02-30"));
  EXPECT_FALSE(ParseDateTime("13/01/2026"));
  EXPECT_FALSE(ParseDateTime("2026-12-11 25:00"));
  EXPECT_EQ(ErrorOf([] { Variant("soon").ToDate(); }), err::TypeMismatch);
}
