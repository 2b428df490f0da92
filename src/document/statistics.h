#pragma once
// Process statistics over a part history: every characteristic (a value named by its icon's
// feature name and its axis) followed through the logged runs, with its spread, its capability
// against the tolerance limits and the limits of an individuals / moving-range control chart.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zephra::document {

class ZEPHistory;

// What one run reported for one characteristic.
struct CharacteristicSample {
  int32_t runId = 0;
  double timestamp = 0;
  double measured = 0;
  double nominal = 0;
  double plusTol = 0;   // above the nominal
  double minusTol = 0;  // below the nominal, as a positive number
  double deviation = 0;
  int32_t state = 0;    // the value's tolerance state as the run judged it
  double Lower() const { return nominal - minusTol; }
  double Upper() const { return nominal + plusTol; }
  // Outside the tolerance limits; a value on a limit is inside.
  bool OutOfLimits() const { return measured < Lower() || measured > Upper(); }
};

struct Characteristic {
  std::string feature;  // the icon's feature name
  std::string axis;
  // The runs that reported it, oldest first.
  std::vector<CharacteristicSample> samples;
  std::string Key() const { return feature + ":" + axis; }
};

struct HistoryRun {
  int32_t id = 0;
  double timestamp = 0;
  std::string file;
};

struct RunFileWarning {
  std::string file;
  std::string reason;
};

// The measured values of the newest runs of a history.
struct HistoryValues {
  // The newest readable run's show.
  std::string showName;
  std::string showDescription;
  // The runs that were read, oldest first.
  std::vector<HistoryRun> runs;
  // In the order of the newest show that holds them; characteristics only older shows hold
  // follow in the order they are met going back in time.
  std::vector<Characteristic> characteristics;
  // Every run file that could not be read; its run is left out.
  std::vector<RunFileWarning> warnings;
};

// Reads the run files of the `last` newest runs (every run when last is 0 or less). A value
// counts as reported by a run when the run judged it or showed a number for it (its state is
// not empty); of several values of one feature and axis in a show the first one reported is
// taken.
HistoryValues CollectHistoryValues(const ZEPHistory& history, int32_t last = 0);

inline constexpr double kNoStatistic = std::numeric_limits<double>::quiet_NaN();

// Numbers that need more samples than there are (a deviation of one sample, a capability
// without spread or without limits) are kNoStatistic.
struct CharacteristicStatistics {
  int32_t count = 0;
  double mean = kNoStatistic;
  double sigma = kNoStatistic;  // sample standard deviation (n - 1)
  double minimum = kNoStatistic;
  double maximum = kNoStatistic;
  double range = kNoStatistic;
  // Samples outside the limits their own run had, and their share of the count (0 to 1).
  int32_t outOfTolerance = 0;
  double outShare = kNoStatistic;
  // The limits of the newest sample, which Cp and Cpk are taken against.
  double nominal = kNoStatistic;
  double lower = kNoStatistic;
  double upper = kNoStatistic;
  double cp = kNoStatistic;
  double cpk = kNoStatistic;
  // Individuals chart: mean +- 2.66 mean moving range; moving-range chart upper limit
  // 3.267 mean moving range. Moving ranges are taken between consecutive samples in time.
  double movingRange = kNoStatistic;
  double lowerControl = kNoStatistic;
  double upperControl = kNoStatistic;
  double movingRangeUpper = kNoStatistic;
};

CharacteristicStatistics ComputeStatistics(const Characteristic& characteristic);

}  // namespace zephra::document
