/*
 * Turns the values of a part history into export text for other programs, either CSV rows or AQDEF
 * keyed lines. Both writers go through ForEachRunSample. It walks the runs oldest first and pairs
 * each run with the samples its characteristics hold for it, so a characteristic a run did not
 * report yields no row or line for that run. Text fields are guarded on the way out: CsvField
 * quotes them for CSV, and OneLine turns control characters into spaces for AQDEF.
 */
#include "history_export.h"

#include <cstdio>

#include "common/number_text.h"

namespace zephra::document {

namespace {

// A line break or a control character inside a text field would end the field or the line in
// the file's readers; both become a space.
std::string OneLine(std::string text) {
  for (char& c : text) {
    // Tabs are below 0x20 as well, so they also become spaces.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return text;
}

// Walks the runs oldest first and hands every characteristic sample of each run over in show
// order; every characteristic's samples are oldest first, so one cursor each suffices.
template <typename Fn>
void ForEachRunSample(const HistoryValues& values, Fn fn) {
  // One cursor per characteristic. A run without a sample for a characteristic leaves that cursor
  // in place: with runs 3, 5 and 7 and a characteristic sampled only in 5 and 7, run 3 finds runId
  // 5 at the cursor and passes it by.
  std::vector<size_t> next(values.characteristics.size(), 0);
  for (const HistoryRun& run : values.runs) {
    for (size_t c = 0; c < values.characteristics.size(); ++c) {
      const auto& samples = values.characteristics[c].samples;
      if (next[c] < samples.size() && samples[next[c]].runId == run.id) {
        fn(run, c, samples[next[c]]);
        ++next[c];
      }
    }
  }
}

// AQDEF dates: day.month.year/hour:minute:second.
std::string DfqDateTime(double timestamp) {
  const common::DateParts p = common::DateToParts(timestamp);
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d/%02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute,
                p.second);
  return text;
}

}  // namespace

std::string CsvField(const std::string& text) {
  // A field holding none of these comes back as it is. a"b,c becomes "a""b,c", quoted whole with
  // its inner quote doubled.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string HistoryCsv(const HistoryValues& values) {
  std::string out = "RunID,Timestamp,Feature,Axis,Nominal,PlusTol,MinusTol,Measured,Deviation,State\r\n";
  ForEachRunSample(values, [&](const HistoryRun& run, size_t c, const CharacteristicSample& s) {
    const Characteristic& ch = values.characteristics[c];
    out += std::to_string(run.id) + ',' + common::FormatDateTime(run.timestamp) + ',' + CsvField(ch.feature) + ',' +
           CsvField(ch.axis) + ',' + common::FormatDouble(s.nominal) + ',' + common::FormatDouble(s.plusTol) + ',' +
           common::FormatDouble(s.minusTol) + ',' + common::FormatDouble(s.measured) + ',' +
           common::FormatDouble(s.deviation) + ',' + std::to_string(s.state) + "\r\n";
  });
  return out;
}

std::string HistoryDfq(const HistoryValues& values) {
  std::string out;
  auto line = [&out](const std::string& key, const std::string& value) { out += key + ' ' + value + "\r\n"; };
  // keyOf("K2101", 2) gives "K2101/3", because characteristics are numbered from 1 in the keys.
  auto keyOf = [](const char* field, size_t c) { return std::string(field) + '/' + std::to_string(c + 1); };
  line("K0100", std::to_string(values.characteristics.size()));
  line("K1001", OneLine(values.showName));
  line("K1002", OneLine(values.showDescription));
  for (size_t c = 0; c < values.characteristics.size(); ++c) {
    const Characteristic& ch = values.characteristics[c];
    // The limits come from the last sample, which is the newest run that reported this
    // characteristic.
    const CharacteristicSample& newest = ch.samples.back();
    line(keyOf("K2001", c), std::to_string(c + 1));
    line(keyOf("K2002", c), OneLine(ch.Key()));
    line(keyOf("K2101", c), common::FormatDouble(newest.nominal));
    line(keyOf("K2110", c), common::FormatDouble(newest.Lower()));
    line(keyOf("K2111", c), common::FormatDouble(newest.Upper()));
  }
  ForEachRunSample(values, [&](const HistoryRun& run, size_t c, const CharacteristicSample& s) {
    line(keyOf("K0001", c), common::FormatDouble(s.measured));
    line(keyOf("K0004", c), DfqDateTime(run.timestamp));
  });
  return out;
}

}  // namespace zephra::document
