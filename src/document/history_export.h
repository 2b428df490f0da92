#pragma once
// The measured values of a part history written for other programs: CSV (one row per run and
// characteristic) and the AQDEF text transfer format that SPC packages read (.dfq).

#include <string>

#include "statistics.h"

namespace zephra::document {

// RFC 4180: a header line, then one row per run (oldest first) and characteristic (in show
// order), CR LF line ends, numbers with "." and up to 15 significant digits. Columns:
// RunID, Timestamp (ISO 8601, local), Feature, Axis, Nominal, PlusTol, MinusTol, Measured,
// Deviation, State.
std::string HistoryCsv(const HistoryValues& values);

// AQDEF keyed lines ("K1001 text", "K2101/3 8.0"), CR LF line ends: the number of
// characteristics, the part from the show, one block per characteristic with its limits from
// the newest run that reported it, and then per run, oldest first, the value and the date and
// time of every characteristic the run reported.
std::string HistoryDfq(const HistoryValues& values);

// A field quoted as RFC 4180 asks when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

}  // namespace zephra::document
