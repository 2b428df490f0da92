/*
 * Makes the identifiers, value lists and times that a run carries to the result store, and packs
 * runs into batches. An identifier is either random or a hash of where and when the run was
 * logged; FormatUid prints both kinds. RunBatch keeps each run's head, an index into its shared
 * layouts and an index into its encoded measured parts. Add fills these, and Expand joins them
 * back into a whole run. The time functions convert the suite's local day numbers to epoch seconds
 * and back, through the C library's local zone.
 */
#include "published_run.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <cmath>
#include <ctime>
#include <random>

#include "common/number_text.h"
#include "measured_parts.h"
#include "reported_values.h"

namespace zephra::store {

namespace {

std::string FormatUid(uint64_t hi, uint64_t lo, unsigned version) {
  // The version goes into bits 12 to 15 of hi, printed as the first digit of the third group. The
  // top two bits of lo become 10, so the fourth group starts with 8, 9, a or b. The buffer holds
  // 32 digits, 4 hyphens and the terminator.
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | (static_cast<uint64_t>(version) << 12);
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return text;
}

}  // namespace

void RunBatch::Clear() {
  layouts.clear();
  runs.clear();
}

std::string& RunBatch::PartsOf(Run& run) {
  run.parts = runs.size();
  // Called before the run is pushed, so runs.size() is the new run's index. A string kept from an
  // earlier batch is reused there and overwritten by the caller.
  if (parts.size() <= run.parts) parts.resize(run.parts + 1);
  return parts[run.parts];
}

PublishedRun HeadOf(const PublishedRun& run) {
  PublishedRun head;
  head.runUid = run.runUid;
  head.machine = run.machine;
  head.host = run.host;
  head.part = run.part;
  head.show = run.show;
  head.started = run.started;
  head.ended = run.ended;
  head.worst = run.worst;
  head.status = run.status;
  return head;
}

bool SameLayout(const std::vector<PublishedValue>& a, const std::vector<PublishedValue>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
           // Compared by bits, so NaN nominals match each other while 0 and -0 differ; measured
           // parts play no part.
           return SameBits(x.nominal, y.nominal) && SameBits(x.plusTol, y.plusTol) && SameBits(x.minusTol, y.minusTol) &&
                  x.feature == y.feature && x.axis == y.axis;
         });
}

void RunBatch::Add(const PublishedRun& run) {
  Run r;
  r.head = HeadOf(run);
  // Runs of one show in a row share their layout, as they do coming from the outbox.
  if (layouts.empty() || !SameLayout(*layouts.back(), run.values)) {
    layouts.push_back(std::make_shared<const std::vector<PublishedValue>>(run.values));
  }
  r.layout = layouts.size() - 1;
  PartsOf(r) = EncodeMeasured(run.values);
  runs.push_back(std::move(r));
}

PublishedRun RunBatch::Expand(size_t run) const {
  const Run& r = runs.at(run);
  PublishedRun out = r.head;
  out.values = *layouts.at(r.layout);
  std::vector<MeasuredPart> measured;
  // Decodes as many measured parts as the layout has values and copies them, in order, over the
  // layout's unused measured fields.
  DecodeMeasured(out.values, parts.at(r.parts), static_cast<int64_t>(out.values.size()), measured);
  for (size_t i = 0; i < out.values.size(); ++i) {
    out.values[i].measured = measured[i].measured;
    out.values[i].deviation = measured[i].deviation;
    out.values[i].state = measured[i].state;
  }
  return out;
}

std::string RunUidFromKey(const std::string& key) {
  // Two FNV-1a hashes of the key, the second seeded by the first.
  auto fnv = [&](uint64_t h) {
    for (unsigned char c : key) {
      h ^= c;
      h *= 1099511628211ull;
    }
    return h;
  };
  const uint64_t hi = fnv(14695981039346656037ull);
  // Version 8 marks the identifier as made from a key; equal keys give equal identifiers.
  return FormatUid(hi, fnv(hi ^ 0x9E3779B97F4A7C15ull), 8);
}

std::string HistoryPlace(const std::string& folder) {
  // The folder as the file system knows it, without a closing separator: the monitor names it
  // with one, a command line without, and either may go through a link.
  std::error_code ec;
  // On an error the folder is used as given; closing slashes are still cut, but a lone / is kept.
  std::string place = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec).string();
  if (ec) place = folder;
  while (place.size() > 1 && place.back() == '/') place.pop_back();
  return place;
}

std::string LoggedRunUidAt(const std::string& machine, const std::string& host, const std::string& place, int32_t id,
                           double timestamp) {
  // Newlines separate the fields, so machine ab on host c gives a different key from machine a on
  // host bc.
  return RunUidFromKey(machine + '\n' + host + '\n' + place + '\n' + std::to_string(id) + '\n' +
                       common::FormatDouble(timestamp));
}

std::string LoggedRunUid(const std::string& machine, const std::string& host, const std::string& folder, int32_t id,
                         double timestamp) {
  return LoggedRunUidAt(machine, host, HistoryPlace(folder), id, timestamp);
}

std::string NewRunUid() {
  // Each thread has its own engine, seeded once from eight random_device words, so threads share
  // no generator state.
  static thread_local std::mt19937_64 engine([] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }());
  const uint64_t hi = engine();
  return FormatUid(hi, engine(), 4);
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // One byte is held back so the name stays terminated even if gethostname truncates it.
  if (gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

std::vector<PublishedValue> ReportedValues(const document::SlideShow& show) {
  std::vector<PublishedValue> values;
  // Counts empty values too, so the reserve may exceed what is kept.
  size_t count = 0;
  for (const auto& slide : show.Slides()) {
    for (const auto& icon : slide->Icons()) count += static_cast<size_t>(icon->Values().Count());
  }
  values.reserve(count);
  ForEachReportedValue(show, [&values](const document::Icon& icon, const document::Value& value) {
    values.emplace_back(icon.FeatureName(), value.AxisLetter(), value.Nominal(), value.PlusTol(), value.MinusTol(),
                        value.Measured(), value.Deviation(), value.TOLERANCE());
    return true;
  });
  return values;
}

double ToEpochSeconds(double localDate) {
  // Whole seconds through the calendar (mktime knows the local zone and its summer time), the
  // fraction of the second added after.
  const double days = std::floor(localDate);
  const double secondsOfDay = (localDate - days) * 86400.0;
  // A day fraction of 0.75 may multiply to just under 64800 seconds; the 1e-6 keeps it at
  // 18:00:00, and the max below clamps the then-negative fraction to 0.
  const double wholeSeconds = std::floor(secondsOfDay + 1e-6);
  const common::DateParts p = common::DateToParts(days + wholeSeconds / 86400.0);
  std::tm tm{};
  tm.tm_year = p.year - 1900;
  tm.tm_mon = p.month - 1;
  tm.tm_mday = p.day;
  tm.tm_hour = p.hour;
  tm.tm_min = p.minute;
  tm.tm_sec = p.second;
  // -1 lets mktime decide whether summer time applied on that date.
  tm.tm_isdst = -1;
  return static_cast<double>(std::mktime(&tm)) + std::max(0.0, secondsOfDay - wholeSeconds);
}

double FromEpochSeconds(double seconds) {
  const auto whole = static_cast<std::time_t>(std::floor(seconds));
  std::tm tm{};
  localtime_r(&whole, &tm);
  common::DateParts p;
  p.year = tm.tm_year + 1900;
  p.month = tm.tm_mon + 1;
  p.day = tm.tm_mday;
  p.hour = tm.tm_hour;
  p.minute = tm.tm_min;
  p.second = tm.tm_sec;
  // The part of a second floored away for localtime_r is added back as a fraction of a day.
  return common::DateFromParts(p) + (seconds - static_cast<double>(whole)) / 86400.0;
}

}  // namespace zephra::store
