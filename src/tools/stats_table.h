#pragma once
// The statistics table of `zephra history --stats` and `zephra store stats`: one line per
// characteristic, aligned text or CSV, and the warnings of run files that were skipped.

#include "document/statistics.h"

namespace zephra::tools {

void PrintWarnings(const document::HistoryValues& values);
// Prints the table to stdout; returns the exit code (0).
int PrintStatistics(const document::HistoryValues& values, bool csv);

}  // namespace zephra::tools
