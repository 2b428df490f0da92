#pragma once
// Publishing the runs a live run logs to the plant's result store.

#include <functional>
#include <string>

#include "monitor/live/live_run.h"
#include "store/publisher.h"

namespace zephra::monitor {

// Every run LIVE logs to a history goes to PUBLISHER's outbox in the step that logs it, under
// the identifier of its place in the history (a later push of the folder adds it no more). A
// run the outbox cannot take is named on the error stream and the run goes on. PUBLISHED, when
// given, hears the part each run went under.
void PublishLoggedRuns(LiveRun& live, store::ResultPublisher& publisher,
                       std::function<void(const std::string& part)> published = nullptr);

}  // namespace zephra::monitor
