#pragma once
// One finished run as the result store receives it: where and when it was measured, how it
// ended, and every value the run reported.

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zephra::document {
class SlideShow;
}

namespace zephra::store {

struct PublishedValue {
  std::string feature;  // the icon's feature name
  std::string axis;
  double nominal = 0;
  double plusTol = 0;
  double minusTol = 0;
  double measured = 0;
  double deviation = 0;
  int32_t state = 0;
};

// Whether two doubles are the same bit for bit (a NaN is itself, 0 is not -0).
inline bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
// Whether two runs' values have the same layout: the same names, axes, nominals and tolerances,
// bit for bit, in the same order.
bool SameLayout(const std::vector<PublishedValue>& a, const std::vector<PublishedValue>& b);

struct PublishedRun {
  // Made at the station when the run is logged; the store keeps one run per identifier, so a
  // delivery that is repeated adds nothing.
  std::string runUid;
  std::string machine;  // VRDMachine
  std::string host;     // the station's host name
  std::string part;
  std::string show;
  double started = 0;   // local date-times of the suite (days since 1899-12-30)
  double ended = 0;
  int32_t worst = 0;
  std::string status;
  std::vector<PublishedValue> values;
};

// The run without its values.
PublishedRun HeadOf(const PublishedRun& run);

// What of a value is each run's own: the rest is its layout's.
struct MeasuredPart {
  double measured = 0;
  double deviation = 0;
  int32_t state = 0;
};

// Runs as the sender hands them to the store. The runs logged from one show share their
// values' names, nominals and tolerances (a layout); only the measured parts are each run's own.
// A batch is cleared and filled again for the next one, keeping its memory.
struct RunBatch {
  struct Run {
    PublishedRun head;  // everything but the values
    size_t layout = 0;  // its values' names and nominals: layouts[layout]
    size_t parts = 0;   // their measured parts as the outbox holds them: parts[parts]
    int64_t seq = 0;    // its place in the outbox it came from
  };
  // The measured parts of a layout's values are not used.
  std::vector<std::shared_ptr<const std::vector<PublishedValue>>> layouts;
  // The runs' measured parts, encoded (measured_parts.h); the first runs.size() are in use, the
  // rest kept with their memory for the next batch.
  std::vector<std::string> parts;
  std::vector<Run> runs;

  void Clear();
  // The place for the measured parts of the run about to be added (RUN.parts is set to it).
  std::string& PartsOf(Run& run);
  // Adds a run; it shares the last run's layout when that is the same.
  void Add(const PublishedRun& run);
  // The run with its values.
  PublishedRun Expand(size_t run) const;
  bool Empty() const { return runs.empty(); }
};

// A run as the logging step has just written it into the outbox at SEQ, kept in memory for the
// sender of the same process, which then need not read it back.
struct WrittenRun {
  int64_t seq = 0;
  PublishedRun head;  // everything but the values
  std::shared_ptr<const std::vector<PublishedValue>> layout;
  std::string measured;  // the measured parts as the outbox holds them
};

// A random identifier in the 8-4-4-4-12 hexadecimal form (version 4).
std::string NewRunUid();
// An identifier made from a key (version 8, this program's own kind): the same key gives the
// same identifier, so a run published again from the same source is recognised.
std::string RunUidFromKey(const std::string& key);
// The identifier of the run logged as ID at TIMESTAMP into the history folder FOLDER at the
// station (MACHINE on HOST): the same whether the run is published as it is logged or pushed
// from its folder later, so the store takes it once.
std::string LoggedRunUid(const std::string& machine, const std::string& host, const std::string& folder, int32_t id,
                         double timestamp);
// The same in two steps: the folder's place as the file system knows it (a folder that goes
// through a link named by its target), then the identifier of the run at that place.
std::string HistoryPlace(const std::string& folder);
std::string LoggedRunUidAt(const std::string& machine, const std::string& host, const std::string& place, int32_t id,
                           double timestamp);
// The station's host name.
std::string HostName();

// The values a show reported, in its order: every value its run judged or showed a number for
// (the values left empty were not measured and are not published).
std::vector<PublishedValue> ReportedValues(const document::SlideShow& show);

// The suite's local date-time as seconds since 1970 (UTC), and back.
double ToEpochSeconds(double localDate);
double FromEpochSeconds(double seconds);

}  // namespace zephra::store
