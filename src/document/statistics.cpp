#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>

#include "common/automation_error.h"
#include "document_io.h"
#include "history.h"
#include "icon.h"
#include "message_profile.h"
#include "slide.h"
#include "slide_show.h"
#include "value.h"

namespace zephra::document {

HistoryValues CollectHistoryValues(const ZEPHistory& history, int32_t last) {
  HistoryValues result;
  const ZEPHistoryLogCollection& logs = history.HistoryLogs();
  const int32_t count = last > 0 ? std::min(last, logs.Count()) : logs.Count();

  std::unordered_map<std::string, size_t> byKey;
  // Samples are gathered newest first (the show order of the newest run wins) and turned
  // round at the end.
  for (int32_t i = 1; i <= count; ++i) {
    const ZEPHistoryLog& log = *logs.Item(i);
    const std::string file = log.RunFile(history.Directory());
    SlideShow show(kMonitorMessages);
    try {
      show.LoadFromFile(file);
    } catch (const common::AutomationError& e) {
      result.warnings.push_back({file, e.Description()});
      continue;
    } catch (const std::exception& e) {
      result.warnings.push_back({file, e.what()});
      continue;
    }
    if (result.runs.empty()) {
      result.showName = show.Name();
      result.showDescription = show.Description();
    }
    result.runs.push_back({log.ID(), log.Timestamp(), file});
    std::unordered_map<size_t, bool> taken;
    for (const auto& slide : show.Slides()) {
      for (const auto& icon : slide->Icons()) {
        for (const auto& value : icon->Values()) {
          if (value->TOLERANCE() == tolerance::Empty) continue;
          std::string key = icon->FeatureName();
          key += '\0';
          key += value->AxisLetter();
          auto [it, added] = byKey.try_emplace(std::move(key), result.characteristics.size());
          if (added) result.characteristics.push_back({icon->FeatureName(), value->AxisLetter(), {}});
          if (!taken.emplace(it->second, true).second) continue;
          result.characteristics[it->second].samples.push_back(
              {log.ID(), log.Timestamp(), value->Measured(), value->Nominal(), value->PlusTol(), value->MinusTol(),
               value->Deviation(), value->TOLERANCE()});
        }
      }
    }
  }
  std::reverse(result.runs.begin(), result.runs.end());
  for (auto& c : result.characteristics) std::reverse(c.samples.begin(), c.samples.end());
  return result;
}

CharacteristicStatistics ComputeStatistics(const Characteristic& characteristic) {
  CharacteristicStatistics s;
  const auto& samples = characteristic.samples;
  s.count = static_cast<int32_t>(samples.size());
  if (samples.empty()) return s;

  double sum = 0;
  s.minimum = samples.front().measured;
  s.maximum = samples.front().measured;
  for (const auto& sample : samples) {
    sum += sample.measured;
    s.minimum = std::min(s.minimum, sample.measured);
    s.maximum = std::max(s.maximum, sample.measured);
    if (sample.OutOfLimits()) ++s.outOfTolerance;
  }
  s.mean = sum / s.count;
  s.range = s.maximum - s.minimum;
  s.outShare = static_cast<double>(s.outOfTolerance) / s.count;
  const CharacteristicSample& newest = samples.back();
  s.nominal = newest.nominal;
  s.lower = newest.Lower();
  s.upper = newest.Upper();
  if (s.count < 2) return s;

  // Deviations from the mean, summed in a second pass: the values sit far from zero and close
  // together, where the one-pass formula loses the digits that matter.
  double squares = 0;
  double movingSum = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double d = samples[i].measured - s.mean;
    squares += d * d;
    if (i > 0) movingSum += std::fabs(samples[i].measured - samples[i - 1].measured);
  }
  s.sigma = std::sqrt(squares / (s.count - 1));
  s.movingRange = movingSum / (s.count - 1);
  s.lowerControl = s.mean - 2.66 * s.movingRange;
  s.upperControl = s.mean + 2.66 * s.movingRange;
  s.movingRangeUpper = 3.267 * s.movingRange;
  // Without spread or without a tolerance band the capability says nothing.
  if (s.sigma > 0 && s.upper > s.lower) {
    s.cp = (s.upper - s.lower) / (6 * s.sigma);
    s.cpk = std::min(s.upper - s.mean, s.mean - s.lower) / (3 * s.sigma);
  }
  return s;
}

}  // namespace zephra::document
