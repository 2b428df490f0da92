/*
 * Turns a run's values into one blob of measured parts and back, read against the layout. Decoding
 * checks the whole blob first, so a damaged blob raises before anything is appended to OUT.
 */
#include "measured_parts.h"

namespace zephra::store {

std::string EncodeMeasured(const std::vector<PublishedValue>& values) {
  std::string out;
  // Room for the worst case of every value; cut back below to what PutMeasured actually wrote.
  out.resize(values.size() * kMaxMeasuredBytes);
  char* at = out.data();
  for (const auto& v : values) at = PutMeasured(at, v.nominal, v.measured, v.deviation, v.state);
  out.resize(static_cast<size_t>(at - out.data()));
  return out;
}

void CheckMeasured(const std::vector<PublishedValue>& layout, std::string_view blob, int64_t count) {
  if (count != static_cast<int64_t>(layout.size())) throw std::runtime_error("outbox: a run's values are damaged");
  MeasuredReader in(blob);
  for (const auto& v : layout) in.Next(v.nominal);
  // Bytes left after the layout's last value mean the blob does not match the layout.
  if (!in.AtEnd()) throw std::runtime_error("outbox: a run's values are damaged");
}

void DecodeMeasured(const std::vector<PublishedValue>& layout, std::string_view blob, int64_t count,
                    std::vector<MeasuredPart>& out) {
  CheckMeasured(layout, blob, count);
  MeasuredReader in(blob);
  for (const auto& v : layout) out.push_back(in.Next(v.nominal));
}

}  // namespace zephra::store
