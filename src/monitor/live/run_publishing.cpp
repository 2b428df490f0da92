/*
 * Installs a run-logged hook on the live run that hands each logged run to the publisher, names a
 * refused run on the error stream, and tells the optional callback which part the run went under.
 */
#include "monitor/live/run_publishing.h"

#include <iostream>

#include "document/history.h"
#include "document/slide_show.h"

namespace zephra::monitor {

void PublishLoggedRuns(LiveRun& live, store::ResultPublisher& publisher,
                       std::function<void(const std::string& part)> published) {
  // The publisher is captured by reference, so it must outlive the hook left on LIVE.
  live.SetRunLoggedHook([&publisher, published = std::move(published)](const LoggedRun& run) {
    const std::string& title = run.history.Title();
    // A run with a logged entry uses that entry's timestamp and ID; without one, the run's end
    // time and ID 0.
    const double ended = run.end.log ? run.end.log->Timestamp() : run.end.end;
    const int32_t logId = run.end.log ? run.end.log->ID() : 0;
    const auto error = publisher.PublishShow(run.show, title, run.partName, run.end.start, ended, run.end.worst,
                                             run.end.status, run.history.Directory(), logId);
    if (error) std::cerr << "warning: result store: " << *error << '\n';
    if (published) published(store::PartOfRun(title, run.partName, run.show.Name()));
  });
}

}  // namespace zephra::monitor
