#pragma once
// Reading the result store back: the runs of a part across every station (or one), gathered
// into the same shape the part history gives, so the statistics and the exports of a history
// serve the store unchanged.

#include <string>

#include "document/statistics.h"

namespace zephra::store {

class PgConnection;

// The runs of PART, the `last` newest (every run when last is 0 or less), optionally only of one
// station (its machine, its host, or "MACHINE@HOST"). Run IDs are the store's run numbers;
// the run's file names "STATION/RUN-UID". Of several values of one feature and axis in a run
// the first is taken; characteristics follow the newest run that holds them.
document::HistoryValues ReadPartValues(PgConnection& c, const std::string& part, int last = 0,
                                       const std::string& station = "");

}  // namespace zephra::store
