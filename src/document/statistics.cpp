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
  // The characteristic of each reported value's position in the last run read, and the last
  // run that reported each characteristic (the first of several values of it counts).
  std::vector<size_t> lastOrder;
  std::vector<int32_t> lastTaken;
  // Where each characteristic was last seen: the run (counted in reading order) and the
  // position in it, which give the order of the list at the end.
  std::vector<std::pair<int32_t, size_t>> lastSeen;
  // Oldest first, so every sample is appended in time order.
  for (int32_t i = count; i >= 1; --i) {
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
    result.showName = show.Name();
    result.showDescription = show.Description();
    result.runs.push_back({log.ID(), log.Timestamp(), file});
    size_t position = 0;
    for (const auto& slide : show.Slides()) {
      for (const auto& icon : slide->Icons()) {
        for (const auto& value : icon->Values()) {
          if (value->TOLERANCE() == tolerance::Empty) continue;
          // Runs of one part mostly hold the same show, so the characteristic at this position
          // in the last run read is tried before the name is looked up.
          size_t index;
          if (position < lastOrder.size() && result.characteristics[lastOrder[position]].feature == icon->FeatureName() &&
              result.characteristics[lastOrder[position]].axis == value->AxisLetter()) {
            index = lastOrder[position];
          } else {
            std::string key = icon->FeatureName();
            key += '\0';
            key += value->AxisLetter();
            auto [it, added] = byKey.try_emplace(std::move(key), result.characteristics.size());
            if (added) {
              result.characteristics.push_back({icon->FeatureName(), value->AxisLetter(), {}});
              result.characteristics.back().samples.reserve(static_cast<size_t>(i));
              lastTaken.push_back(-1);
              lastSeen.emplace_back();
            }
            index = it->second;
            if (position < lastOrder.size()) {
              lastOrder[position] = index;
            } else {
              lastOrder.push_back(index);
            }
          }
          if (lastTaken[index] == i) {
            ++position;
            continue;
          }
          lastTaken[index] = i;
          lastSeen[index] = {i, position++};
          result.characteristics[index].samples.push_back({log.ID(), log.Timestamp(), value->Measured(), value->Nominal(),
                                                           value->PlusTol(), value->MinusTol(), value->Deviation(),
                                                           value->TOLERANCE()});
        }
      }
    }
  }
  // The order of the newest show that holds them; older ones after, newer shows first. A
  // smaller i is a newer run.
  std::vector<size_t> order(result.characteristics.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lastSeen[a] < lastSeen[b]; });
  std::vector<Characteristic> sorted;
  sorted.reserve(order.size());
  for (size_t k : order) sorted.push_back(std::move(result.characteristics[k]));
  result.characteristics = std::move(sorted);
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
