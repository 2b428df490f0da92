#pragma once
// A station's publishing: every logged run goes into the outbox of the data home in the same
// step as the history, and the background sender takes it to the result store.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "published_run.h"
#include "sender.h"

namespace zephra::document {
class SlideShow;
}

namespace zephra::store {

class Outbox;

// The settings value holding the store's connection string; empty means no store.
inline constexpr const char* kResultStoreSetting = "ResultStore";

// USER_ZEP\ResultStore, trimmed; empty when unset or unreadable.
std::string ResultStoreSetting();
// USER_ZEP\VRDMachine, else the off-line machine's name.
std::string StationMachine();

// The part a run is published under: the history's title, else the part program's part name,
// else the show's name.
std::string PartOfRun(const std::string& historyTitle, const std::string& partName, const std::string& showName);

class ResultPublisher {
 public:
  // machine empty: the station's machine of the settings.
  ResultPublisher(std::string conninfo, std::string outboxPath, std::string machine = "");
  ~ResultPublisher();

  // The publisher of the settings, or none when no store is configured.
  static std::unique_ptr<ResultPublisher> FromSettings();

  // Stamps the run with the station (and a new identifier when it has none), adds it to the outbox and wakes the
  // sender. Never raises: what went wrong is returned, and the run goes on without it.
  std::optional<std::string> Publish(PublishedRun run);
  // A run logged as LOGID into the history folder HISTORYFOLDER (LOGID 0: not logged; it gets a
  // random identifier): the part is PartOfRun's; every value the run reported goes with it.
  std::optional<std::string> PublishShow(const document::SlideShow& show, const std::string& historyTitle,
                                         const std::string& partName, double started, double ended, int32_t worst,
                                         const std::string& status, const std::string& historyFolder = "",
                                         int32_t logId = 0);
  // Gives the sender up to timeout to empty the outbox; true when it did.
  bool Drain(std::chrono::milliseconds timeout);

  const std::string& OutboxPath() const { return outboxPath_; }

 private:
  // Stamps the run and has ADD put it into the outbox.
  std::optional<std::string> Publish(PublishedRun run, const std::function<void(const PublishedRun&, WrittenRun*)>& add);

  std::string outboxPath_;
  std::string machine_;
  std::string host_;
  std::pair<std::string, std::string> placeOf_;  // the history folder logged into last, and its place
  std::optional<std::string> outboxError_;
  std::unique_ptr<Outbox> outbox_;
  std::unique_ptr<OutboxSender> sender_;
};

}  // namespace zephra::store
