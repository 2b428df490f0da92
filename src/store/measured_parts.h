#pragma once
// A run's measured parts as the outbox keeps them: per value a head byte, the measured value, and
// the deviation where it is not the measured value less the nominal. The names, nominals and
// tolerances are the layout's (see outbox.h); a run's blob is read against its layout.

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "published_run.h"

namespace zephra::store {

// Reads a blob front to back. Checked, a read past its end means the blob is damaged; unchecked,
// the caller has made sure the bytes are there.
template <bool kChecked>
struct Cursor {
  const char* at;
  const char* end;
  void Need(size_t n) const {
    if constexpr (kChecked) {
      if (static_cast<size_t>(end - at) < n) throw std::runtime_error("outbox: a run's values are damaged");
    }
  }
  template <typename T>
  T Get() {
    Need(sizeof(T));
    T v;
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
    return v;
  }
  void Text(std::string& text) {
    const auto n = Get<uint32_t>();
    Need(n);
    text.assign(at, n);
    at += n;
  }
  bool AtEnd() const { return at == end; }
};
using Reader = Cursor<true>;

inline Reader ReaderOf(std::string_view blob) { return {blob.data(), blob.data() + blob.size()}; }

// The head byte: the state itself below kStateEscape (else the 32-bit state follows), and
// kOwnDeviation when the deviation is not the measured value less the nominal. Then such a
// deviation's bits differ from that difference's mostly in the last bits of the mantissa: it is
// written as their exclusive or, seven bits a byte from the lowest, the high bit of a byte saying
// that another follows (a deviation rounded apart by one step takes a byte or two, not eight).
// Blobs are little-endian as the machine writes them: the outbox never leaves the station.
constexpr uint8_t kOwnDeviation = 0x80;
constexpr uint8_t kStateEscape = 0x7F;

// The most bytes one value takes in a run's blob.
constexpr size_t kMaxMeasuredBytes = 1 + 4 + 8 + 10;

// Writes one value at AT (room for kMaxMeasuredBytes) and returns the end of what it wrote.
inline char* PutMeasured(char* at, double nominal, double measured, double deviation, int32_t state) {
  uint64_t difference = std::bit_cast<uint64_t>(deviation) ^ std::bit_cast<uint64_t>(measured - nominal);
  const bool smallState = state >= 0 && state < kStateEscape;
  *at++ = static_cast<char>((smallState ? state : kStateEscape) | (difference ? kOwnDeviation : 0));
  if (!smallState) {
    std::memcpy(at, &state, sizeof state);
    at += sizeof state;
  }
  std::memcpy(at, &measured, sizeof measured);
  at += sizeof measured;
  while (difference) {
    *at++ = static_cast<char>((difference & 0x7F) | (difference > 0x7F ? 0x80 : 0));
    difference >>= 7;
  }
  return at;
}
std::string EncodeMeasured(const std::vector<PublishedValue>& values);

template <bool kChecked>
inline MeasuredPart DecodeOne(Cursor<kChecked>& in, double nominal) {
  MeasuredPart m;
  const auto head = in.template Get<uint8_t>();
  m.state = (head & kStateEscape) == kStateEscape ? in.template Get<int32_t>() : (head & kStateEscape);
  m.measured = in.template Get<double>();
  uint64_t difference = 0;
  if (head & kOwnDeviation) {
    for (int shift = 0;; shift += 7) {
      const auto byte = in.template Get<uint8_t>();
      if (shift > 63) throw std::runtime_error("outbox: a run's values are damaged");
      difference |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) break;
    }
  }
  m.deviation = std::bit_cast<double>(std::bit_cast<uint64_t>(m.measured - nominal) ^ difference);
  return m;
}

// Raises unless BLOB holds exactly COUNT measured parts, one for each value of LAYOUT.
void CheckMeasured(const std::vector<PublishedValue>& layout, std::string_view blob, int64_t count);
// Appends a run's measured parts to OUT, one for each value of LAYOUT; raises as CheckMeasured
// (OUT is then as it was).
void DecodeMeasured(const std::vector<PublishedValue>& layout, std::string_view blob, int64_t count,
                    std::vector<MeasuredPart>& out);

// Reads the measured parts of a blob CheckMeasured has passed, value after value, straight into
// the rows that go to the store. While a whole value's most bytes are left nothing is checked on
// the way; the rest is.
class MeasuredReader {
 public:
  explicit MeasuredReader(std::string_view blob) : fast_{blob.data(), blob.data() + blob.size()} {}
  MeasuredPart Next(double nominal) {
    if (static_cast<size_t>(fast_.end - fast_.at) >= kMaxMeasuredBytes) return DecodeOne(fast_, nominal);
    Reader checked{fast_.at, fast_.end};
    const MeasuredPart m = DecodeOne(checked, nominal);
    fast_.at = checked.at;
    return m;
  }
  bool AtEnd() const { return fast_.AtEnd(); }

 private:
  Cursor<false> fast_;
};

}  // namespace zephra::store
