// The binding index against the walk over every value: random shows are built twice alike,
// thousands of random dimensions are offered to one through the index and to the other by the
// walk, with random edits between the offers, and the complete state of both shows and the
// host reads of both dimensions are compared after every step. The same for pairing a run's
// values with an average show.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>

#include "common/automation_error.h"
#include "common/host_interface.h"
#include "document/dimension_offer.h"
#include "document/slide_show.h"
#include "document_fixture.h"
#include "fake_dimension.h"
#include "support/temp_home.h"

using namespace zephra;
using document::SlideShow;
using zephra::testing::FakeDimension;

namespace {

// A small vocabulary so that keys, axes and names collide often.
const char* const kFeatures[] = {"LOC1", "LOC2", "DIA1", "dia1", "TP1", "PLANE", "NEWICON"};
// The empty string is one of the axes, so values and dimensions without an axis letter occur as
// well.
const char* const kAxes[] = {"X", "Y", "Z", "D", "M", "TP", "R", "PA", "", "Q"};

// Builds a key "a|b" with a in 0..3 and b in 0..2, the same ranges RandomDimension draws id1 and
// id2 from, so value keys often equal a dimension's ids.
std::string Key(std::mt19937& rng) {
  return std::to_string(rng() % 4) + "|" + std::to_string(rng() % 3);
}

// Picks uniformly from a fixed array; the reference parameter lets N be deduced from the array.
template <size_t N>
const char* Pick(std::mt19937& rng, const char* const (&list)[N]) {
  return list[rng() % N];
}

// Sets every field from rng in a fixed order, so the same generator state always produces the same
// value. A third of the values get no unique id, so values with and without a key both occur.
void FillValue(document::Value& v, std::mt19937& rng) {
  v.SetAxisLetter(Pick(rng, kAxes));
  if (rng() % 3 != 0) v.SetUniqueID(Key(rng));
  v.SetColumn(static_cast<int16_t>(rng() % 7));
  v.SetFormat(static_cast<int16_t>(rng() % 6));
  v.SetPercentageFraction((rng() % 100) / 100.0);
  // (0..2000 - 1000) / 7919 gives deviations in about -0.126..0.126 that are not short decimals.
  v.SetDeviation(static_cast<double>(static_cast<int>(rng() % 2001) - 1000) / 7919.0);
  v.SetMeasured(10.0 + static_cast<double>(rng() % 1000) / 997.0);
  // One value in four also gets an explicit current value.
  if (rng() % 4 == 0) v.SetCurrentValue(common::Variant(static_cast<double>(rng() % 1000) / 3.0));
  // TOLERANCE ranges from -1 to 7.
  v.SetTOLERANCE(static_cast<int32_t>(rng() % 9) - 1);
}

// Adds one icon with a random feature name, 1..6 display digits and 0..4 values.
void AddIcon(document::Slide& slide, std::mt19937& rng) {
  auto icon = slide.Icons().Add();
  icon->SetFeatureName(Pick(rng, kFeatures));
  icon->SetDisplayDigits(static_cast<int16_t>(1 + rng() % 6));
  const int values = static_cast<int>(rng() % 5);
  for (int i = 0; i < values; ++i) FillValue(*icon->Values().Add(), rng);
}

// Builds 1..4 slides of 0..6 icons each from one local generator. Equal seeds therefore give
// identical shows, which is how the indexed and walked copies start alike.
std::unique_ptr<SlideShow> RandomShow(uint32_t seed) {
  std::mt19937 rng(seed);
  auto show = std::make_unique<SlideShow>(document::kMonitorMessages);
  const int slides = static_cast<int>(1 + rng() % 4);
  for (int s = 0; s < slides; ++s) {
    auto slide = show->Slides().Add();
    const int icons = static_cast<int>(rng() % 7);
    for (int i = 0; i < icons; ++i) AddIcon(*slide, rng);
  }
  return show;
}

// Prints a double both as %.17g and as its bit pattern, so the state text differs whenever two
// values differ in any bit, including 0 against -0.
std::string Number(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g/%016" PRIx64, d, bits);
  return buf;
}

// Everything a value, icon or slide holds, as text.
std::string StateOf(const SlideShow& show) {
  // Walks slides, icons and values in order and appends every readable property. Comparing two of
  // these strings therefore compares all the observable state, and a mismatch shows where the
  // shows first part.
  std::string out;
  for (const auto& slide : show.Slides()) {
    out += "slide " + slide->Name() + "\n";
    for (const auto& icon : slide->Icons()) {
      out += " icon " + icon->FeatureName() + "/" + icon->Name() + " v" + std::to_string(icon->Version()) + " d" +
             std::to_string(icon->DisplayDigits()) + "\n";
      for (const auto& v : icon->Values()) {
        const common::Variant& cv = v->CurrentValue();
        // A double current value is printed by its bits; any other type is printed through its
        // display text.
        out += "  " + v->ValueType() + "|" + v->UniqueID() + "|" + v->AxisLetter() + "|" + v->Feat1() + "|" +
               std::to_string(v->GeometricSymbol()) + "|" + std::to_string(v->Column()) + "|" +
               Number(v->PercentageFraction()) + "|cv" + std::to_string(static_cast<int>(cv.Type())) + ":" +
               (cv.Type() == common::VarType::Double ? Number(cv.ToDouble()) : v->DisplayText()) + "|" + v->DisplayText();
        for (double d : {v->Measured(), v->Nominal(), v->PlusTol(), v->MinusTol(), v->Deviation(), v->OutTol(),
                         v->Angle(), v->Bonus(), v->DevAngle(), v->Length(), v->Max(), v->Min(), v->SoftPlusTol(),
                         v->SoftMinusTol(), v->Summ()}) {
          out += "|" + Number(d);
        }
        out += "|f" + std::to_string(v->Format()) + "|t" + std::to_string(v->TOLERANCE()) + "|" +
               std::to_string(v->IsLimitTolerance()) + std::to_string(v->IsAverage()) + std::to_string(v->GotTols()) +
               "|" + std::to_string(v->SampleSize()) + "/" + std::to_string(v->SummCount());
        // Log and value lists are 1-based.
        for (int i = 1; i <= v->LogCount(); ++i) out += "|L" + v->LogItem(i);
        for (int i = 1; i <= v->ValueCount(); ++i) out += "|V" + v->ValueItem(i);
        out += "\n";
      }
    }
  }
  return out;
}

// Parameters for one fake host dimension. They are kept apart from the object so that two alike
// dimensions can be built, one for each show.
struct DimensionSpec {
  std::string axis, id;
  int32_t type = 1101, id1 = 0, id2 = 0;
  double measured = 0, plusTol = 0, minusTol = 0, bonus = 0;
  int group = 0;  // 0 none, 1 location, 2 true position
  std::string header;
  int32_t m26 = 0;
  // failOn names one dimension member whose read fails; commandFails makes the command's Identity
  // read fail instead.
  std::optional<common::DispId> failOn;
  bool commandFails = false;
};

// Draws from the same small vocabularies as the shows, so offers often meet existing values.
// Measured is 10 ± 0.1 in thousandths, each tolerance is 0..0.059, and bonus is 0, 0.01 or 0.02.
DimensionSpec RandomDimension(std::mt19937& rng) {
  DimensionSpec d;
  d.axis = Pick(rng, kAxes);
  d.id = Pick(rng, kFeatures);
  static const int32_t kTypes[] = {1101, 1106, 1105, 1118, 1111};
  d.type = kTypes[rng() % 5];
  d.id1 = static_cast<int32_t>(rng() % 4);
  d.id2 = static_cast<int32_t>(rng() % 3);
  d.measured = 10.0 + static_cast<double>(static_cast<int>(rng() % 201) - 100) / 1000.0;
  d.plusTol = static_cast<double>(rng() % 60) / 1000.0;
  d.minusTol = static_cast<double>(rng() % 60) / 1000.0;
  d.bonus = static_cast<double>(rng() % 3) / 100.0;
  d.m26 = static_cast<int32_t>(rng() % 2);
  // One dimension in four belongs to a location or true-position group, headed by a random feature
  // name.
  if (rng() % 4 == 0) {
    d.group = 1 + static_cast<int>(rng() % 2);
    d.header = Pick(rng, kFeatures);
  }
  // About one dimension in 25 fails on a member read and one in 40 on the command identity, so the
  // error paths are compared too.
  if (rng() % 25 == 0) {
    // A host that fails on one of the members the offer reads.
    namespace dim = common::host::dimension;
    static const common::DispId kMembers[] = {dim::AxisLetter, dim::Measured, dim::Feat1, dim::M26,
                                              dim::InTruePositionGroup, dim::InLocationGroup};
    d.failOn = kMembers[rng() % 6];
  }
  if (rng() % 40 == 0) d.commandFails = true;
  return d;
}

// Builds a fake with nominal 10 and the spec's tolerances, then applies bonus, M26, identity,
// group and failure settings. Calling it twice with one spec yields two separate but alike
// dimensions.
std::shared_ptr<FakeDimension> MakeDimension(const DimensionSpec& s) {
  auto d = std::make_shared<FakeDimension>(s.axis, s.measured, 10.0, s.plusTol, s.minusTol);
  namespace dim = common::host::dimension;
  d->props[dim::Bonus] = common::Variant(s.bonus);
  d->props[dim::M26] = common::Variant(s.m26);
  d->Named(s.id, s.type, s.id1, s.id2);
  if (s.group != 0) {
    d->InGroup(s.group == 1, s.header, s.group == 1 ? common::host::type::LocationStart
                                                     : common::host::type::TruePositionStart);
  }
  d->failOn = s.failOn;
  if (s.commandFails) d->command->failOn = common::host::command::Identity;
  return d;
}

// Offers one dimension both ways; both must fail alike or succeed alike and read the same.
void OfferBoth(SlideShow& indexed, SlideShow& walked, const DimensionSpec& spec) {
  // Each show gets its own dimension, so the read records of a and b stay separate and can be
  // compared.
  auto a = MakeDimension(spec);
  auto b = MakeDimension(spec);
  std::string errorA, errorB;
  // Errors are kept as their description: an offer that fails must fail with the same text on both
  // paths.
  try {
    document::DimensionOffer offer(a);
    indexed.UpdateReport(offer);
  } catch (const common::AutomationError& e) {
    errorA = e.Description();
  }
  try {
    document::DimensionOffer offer(b);
    walked.UpdateReportByWalk(offer);
  } catch (const common::AutomationError& e) {
    errorB = e.Description();
  }
  ASSERT_EQ(errorA, errorB);
  namespace dim = common::host::dimension;
  namespace cmd = common::host::command;
  // Beyond the outcome, the index must read each listed host member as the walk does, as recorded
  // by Reads.
  for (common::DispId id : {dim::AxisLetter, dim::Measured, dim::Command, dim::M26, dim::InTruePositionGroup,
                            dim::InLocationGroup, dim::Feat1}) {
    ASSERT_EQ(a->Reads(id), b->Reads(id)) << "dimension member " << id;
  }
  for (common::DispId id : {cmd::Identity, cmd::Id, cmd::Type, cmd::Previous, cmd::Next}) {
    ASSERT_EQ(a->command->Reads(id), b->command->Reads(id)) << "command member " << id;
  }
}

// One random edit, applied alike to both shows (the same random numbers pick the same nodes).
void EditBoth(SlideShow& x, SlideShow& y, std::mt19937& rng) {
  // kind chooses among 14 edits: 0 to 3 change slides, 4 to 12 change one icon or value, and 13
  // saves the show as text.
  const uint32_t kind = rng() % 14;
  // The random numbers are drawn once, outside the loop, and each show gets a fresh generator
  // seeded with r3, so both shows receive the identical edit.
  const uint32_t r1 = rng(), r2 = rng(), r3 = rng();
  for (SlideShow* show : {&x, &y}) {
    std::mt19937 local(r3);
    auto& slides = show->Slides();
    if (kind == 0) {
      // r1 % Count picks one existing slide, and + 1 makes the number 1-based.
      AddIcon(*slides.Item(static_cast<int32_t>(1 + r1 % slides.Count())), local);
      continue;
    }
    if (kind == 1) {
      // The insert position lies in 0..Count, and both shows use the same one.
      auto slide = slides.Add(static_cast<int32_t>(r1 % (slides.Count() + 1)));
      AddIcon(*slide, local);
      continue;
    }
    if (kind == 2) {
      // MoveDown needs a following slide, so only slides 1..Count-1 are picked, and a show with a
      // single slide is left alone.
      if (slides.Count() > 1) slides.MoveDown(static_cast<int32_t>(1 + r1 % (slides.Count() - 1)));
      continue;
    }
    if (kind == 3) {
      // The last remaining slide is never removed, so the icon edits below always find a slide.
      if (slides.Count() > 1) slides.Remove(static_cast<int32_t>(1 + r1 % slides.Count()));
      continue;
    }
    // Edits of one icon of one slide.
    auto& icons = slides.Item(static_cast<int32_t>(1 + r1 % slides.Count()))->Icons();
    // With no icon on the chosen slide this show skips the edit, and the other show, being
    // identical, skips it too.
    if (icons.Count() == 0) continue;
    auto& icon = *icons.Item(static_cast<int32_t>(1 + r2 % icons.Count()));
    auto& values = icon.Values();
    // value is null when the icon has no values, which is why edits 9, 10 and 12 check it.
    auto value = values.Count() > 0 ? values.Item(static_cast<int32_t>(1 + r3 % values.Count())) : nullptr;
    switch (kind) {
      case 4: icon.SetFeatureName(Pick(local, kFeatures)); break;
      case 5: icon.SetName(Pick(local, kFeatures)); break;
      // The next offer checks that the index no longer reaches the values of the removed icon.
      case 6: icons.Remove(icon); break;
      case 7: values.Remove(static_cast<int32_t>(1 + r3 % (values.Count() + 1))); break;
      // The position runs from 1 to Count+1, so a new value can also go at the end.
      case 8: FillValue(*values.Add(static_cast<int32_t>(1 + r3 % (values.Count() + 1))), local); break;
      case 9:
        // Half of the time the key is cleared to an empty id.
        if (value) value->SetUniqueID(local() % 2 ? Key(local) : std::string());
        break;
      case 10:
        if (value) value->SetAxisLetter(Pick(local, kAxes));
        break;
      // Changes the digits through the icon's format object, which is a second way to set them
      // besides SetDisplayDigits.
      case 11: icon.IconFormat()->SetDisplayDigits(static_cast<int16_t>(local() % 8)); break;
      case 12:
        if (value) {
          value->SetColumn(static_cast<int16_t>(local() % 7));
          // Changing the column and the digits alters what the value shows, which the next offer
          // and the state comparison both read.
          value->UpdateDigits(static_cast<int16_t>(local() % 9));
        }
        break;
      default: (void)show->ToText(); break;  // saving writes the shown columns' raw numbers
    }
  }
}

}  // namespace

class BindingIndexTest : public zephra::testing::DocumentTest {};

// Forty rounds, each with a fresh pair of shows and 100 offers and no edits. After every offer,
// both the full state and the saved text must match.
TEST_F(BindingIndexTest, RandomOffersLeaveEveryValueAsTheWalkDoes) {
  std::mt19937 rng(20261212);
  for (int round = 0; round < 40; ++round) {
    const uint32_t seed = rng();
    auto indexed = RandomShow(seed);
    auto walked = RandomShow(seed);
    // Built from one seed, the two shows must start alike, or every later comparison means
    // nothing.
    ASSERT_EQ(StateOf(*indexed), StateOf(*walked));
    for (int i = 0; i < 100; ++i) {
      OfferBoth(*indexed, *walked, RandomDimension(rng));
      ASSERT_EQ(StateOf(*indexed), StateOf(*walked)) << "round " << round << " offer " << i;
      ASSERT_EQ(indexed->ToText(), walked->ToText());
    }
  }
}

TEST_F(BindingIndexTest, EditsBetweenOffersKeepTheIndexCurrent) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const uint32_t seed = rng();
    auto indexed = RandomShow(seed);
    auto walked = RandomShow(seed);
    for (int i = 0; i < 100; ++i) {
      // Zero to two edits come before each offer, so the index is used both right after changes
      // and after none.
      const int edits = static_cast<int>(rng() % 3);
      for (int e = 0; e < edits; ++e) EditBoth(*indexed, *walked, rng);
      OfferBoth(*indexed, *walked, RandomDimension(rng));
      ASSERT_EQ(StateOf(*indexed), StateOf(*walked)) << "round " << round << " step " << i;
    }
  }
}

// Checks that a value removed from the show together with its icon is cut off from the show's
// index, and that editing it after the show is gone does not reach the show.
TEST_F(BindingIndexTest, AValueKeptAfterItsIconLeftTheShowNoLongerReachesTheIndex) {
  auto show = RandomShow(1);
  auto slide = show->Slides().Add();
  auto icon = slide->Icons().Add();
  icon->SetFeatureName("DIA1");
  auto value = icon->Values().Add();
  value->SetAxisLetter("D");
  auto spec = DimensionSpec{};
  spec.axis = "D";
  spec.id = "DIA1";
  spec.id1 = 9;
  show->UpdateReport(MakeDimension(spec));  // builds the index and binds the value
  // The offer bound the value by setting its key to the dimension's id1 and id2, here 9 and 0.
  EXPECT_EQ(value->UniqueID(), "9|0");
  slide->Icons().Remove(*icon);
  value->SetUniqueID("1|1");  // must not touch the show's index
  value->SetAxisLetter("X");
  icon->SetFeatureName("LOC1");
  show.reset();  // the show goes first; the icon and value it held live on
  value->SetUniqueID("2|2");
  icon->IconFormat()->SetDisplayDigits(3);
  EXPECT_EQ(value->UniqueID(), "2|2");
}

// Five runs per round, some copies of the average show and some random, are collected by the index
// on one side and by the walk on the other. The average shows, the runs and the computed averages
// must all stay equal.
TEST_F(BindingIndexTest, PairingARunWithTheAverageMatchesPairingEveryIcon) {
  std::mt19937 rng(99);
  for (int round = 0; round < 60; ++round) {
    const uint32_t avgSeed = rng();
    auto indexed = RandomShow(avgSeed);
    auto walked = RandomShow(avgSeed);
    // The sample size is 2..4.
    const int16_t size = static_cast<int16_t>(2 + rng() % 3);
    indexed->InitializeSampleSet(size);
    walked->InitializeSampleSet(size);
    for (int run = 0; run < 5; ++run) {
      // Runs that are copies of the average show (as its own newest run is) and others.
      const uint32_t runSeed = run == 0 || rng() % 3 == 0 ? avgSeed : rng();
      const std::string name = "run" + std::to_string(run % 4);  // a run named twice adds nothing
      auto a = RandomShow(runSeed);
      auto b = RandomShow(runSeed);
      a->CollectSampleSet(*indexed, name);
      b->CollectSampleSetByWalk(*walked, name);
      ASSERT_EQ(StateOf(*indexed), StateOf(*walked)) << "round " << round << " run " << run;
      ASSERT_EQ(StateOf(*a), StateOf(*b)) << "round " << round << " run " << run;
    }
    indexed->CalculateAverage();
    walked->CalculateAverage();
    ASSERT_EQ(StateOf(*indexed), StateOf(*walked)) << "round " << round;
  }
}

// Builds two icons, one with 0 display digits and one with 2, each holding the five values below.
// Run files in binary form are paired while being read on one side, and loaded and then walked on
// the other.
TEST_F(BindingIndexTest, WhatARunsValueShowsIsPairedWhileReadingAsWhenLoaded) {
  // A number rounded to no decimals or to some, a text that reads as a number, one that does
  // not (left out of the average) and a number in a column that is not rounded.
  struct Case {
    const char* axis;
    int16_t column;
    common::Variant shown;
  };
  const Case cases[] = {{"X", document::Value::kColumnMeasured, {}},
                        {"Y", document::Value::kColumnDeviation, {}},
                        {"Z", 6, common::Variant("1.25")},
                        {"D", 6, common::Variant("abc")},
                        {"M", 6, common::Variant(2.5)}};
  // shift makes the two runs differ: measured 10.375 or 10.875 and deviation 0.125 or 0.625. These
  // have three decimals, so rounding to 0 or 2 digits changes them.
  const auto makeShow = [&](double shift) {
    auto show = std::make_unique<SlideShow>(document::kMonitorMessages);
    auto slide = show->Slides().Add();
    for (int16_t digits : {0, 2}) {
      auto icon = slide->Icons().Add();
      icon->SetFeatureName(digits == 0 ? "LOC1" : "DIA1");
      icon->SetDisplayDigits(digits);
      for (const Case& c : cases) {
        auto v = icon->Values().Add();
        v->SetAxisLetter(c.axis);
        v->SetColumn(c.column);
        v->SetMeasured(10.375 + shift);
        v->SetDeviation(0.125 + shift);
        if (c.shown.Type() != common::VarType::Empty) v->SetCurrentValue(c.shown);
        v->SetTOLERANCE(1);
      }
    }
    return show;
  };
  zephra::testing::TempDir dir;
  auto streamed = makeShow(0);
  auto walked = makeShow(0);
  streamed->InitializeSampleSet(2);
  walked->InitializeSampleSet(2);
  std::string buffer;
  // Each shifted run is written to its own file. The streamed side reads it through the shared
  // buffer, while the walk side loads a whole SlideShow first.
  for (double shift : {0.0, 0.5}) {
    const std::string path = dir.Write("run" + std::to_string(shift), makeShow(shift)->ToBinaryBytes());
    streamed->CollectRunSampleSet(path, nullptr, &buffer);
    SlideShow loaded(document::kMonitorMessages);
    loaded.LoadFromFile(path);
    loaded.CollectSampleSetByWalk(*walked, path);
    ASSERT_EQ(StateOf(*streamed), StateOf(*walked)) << shift;
  }
  streamed->CalculateAverage();
  walked->CalculateAverage();
  EXPECT_EQ(StateOf(*streamed), StateOf(*walked));
  for (const auto& icon : streamed->Slides().Item(1)->Icons()) {
    for (const auto& v : icon->Values()) {
      const bool text = v->AxisLetter() == "D";
      // The text abc is left out of the average, so the D values collect no samples while every
      // other value collects both runs.
      EXPECT_EQ(v->SummCount(), text ? 0 : 2) << v->AxisLetter();
      if (v->AxisLetter() == "Z") {
        // Z showed the text 1.25 in both runs, and its second logged value keeps that text as
        // written.
        EXPECT_EQ(v->ValueItem(2), "1.25");
      }
    }
  }
}

// Sixty rounds of up to six runs. Each run is saved as text, as whole binary, as truncated binary
// or as binary with one marker changed, and is passed either as bytes or as a path, with or
// without the shared buffer.
TEST_F(BindingIndexTest, PairingARunWhileReadingItMatchesLoadingAndPairingIt) {
  // Runs in the binary form (whole, cut short, read as the first format) and in the text form,
  // handed over as bytes or as a file (read anew or into a buffer the runs share): the average
  // takes the same samples as from the loaded run paired by the walk, and a run that cannot be
  // read fails with the same error.
  zephra::testing::TempDir dir;
  std::mt19937 rng(2024);
  // A separate generator decides buffer use, so those draws do not shift the rng sequence that
  // shapes the shows and files.
  std::mt19937 buffered(7);
  int failures = 0;
  int paired = 0;
  for (int round = 0; round < 60; ++round) {
    const uint32_t avgSeed = rng();
    auto streamed = RandomShow(avgSeed);
    auto walked = RandomShow(avgSeed);
    const int16_t size = static_cast<int16_t>(2 + rng() % 3);
    streamed->InitializeSampleSet(size);
    walked->InitializeSampleSet(size);
    bool failed = false;
    std::string buffer;
    for (int run = 0; run < 6 && !failed; ++run) {
      const uint32_t runSeed = run == 0 || rng() % 3 == 0 ? avgSeed : rng();
      auto source = RandomShow(runSeed);
      std::string bytes;
      const unsigned kind = rng() % 6;
      if (kind == 0) {
        bytes = source->ToText();
      } else {
        bytes = source->ToBinaryBytes();
        // Truncating to a random length below the full size gives runs that end early.
        if (kind == 1) bytes.resize(rng() % bytes.size());
        if (kind == 2) bytes.replace(bytes.find("| 1 |"), 5, "| 0 |");  // same records, read without tolerances
      }
      // Only four file names are used, so later runs overwrite earlier files and repeat names.
      const std::string path = dir.Write("run" + std::to_string(run % 4), bytes);
      const bool fromBytes = rng() % 2 == 0;
      std::string streamedError;
      std::string walkedError;
      try {
        // CollectRunSampleSet takes a non-const pointer, so it gets a copy, and the original bytes
        // stay for the walked side.
        std::string copy = bytes;
        streamed->CollectRunSampleSet(path, fromBytes ? &copy : nullptr, buffered() % 2 == 0 ? &buffer : nullptr);
      } catch (const common::AutomationError& e) {
        // Both the error number and the description must agree.
        streamedError = std::to_string(e.Number()) + " " + e.Description();
      }
      try {
        SlideShow loaded(document::kMonitorMessages);
        if (fromBytes) {
          loaded.LoadFromMemory(bytes);
        } else {
          loaded.LoadFromFile(path);
        }
        loaded.CollectSampleSetByWalk(*walked, path);
      } catch (const common::AutomationError& e) {
        walkedError = std::to_string(e.Number()) + " " + e.Description();
      }
      ASSERT_EQ(streamedError, walkedError) << "round " << round << " run " << run;
      // After a failure the average is dropped (it may hold part of the run).
      if (!streamedError.empty()) {
        ++failures;
        failed = true;
        continue;
      }
      ++paired;
      ASSERT_EQ(StateOf(*streamed), StateOf(*walked)) << "round " << round << " run " << run;
    }
    // A round with a failed run skips the average.
    if (failed) continue;
    streamed->CalculateAverage();
    walked->CalculateAverage();
    ASSERT_EQ(StateOf(*streamed), StateOf(*walked)) << "round " << round;
  }
  // Both paths must have been exercised enough across all rounds: more than 10 failing runs and
  // more than 100 paired ones.
  EXPECT_GT(failures, 10);
  EXPECT_GT(paired, 100);
}
