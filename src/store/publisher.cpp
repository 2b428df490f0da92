/*
 * Connects a station's logged runs to the outbox and the background sender. ResultPublisher stamps
 * each run with the station's machine and host and an identifier, then writes it into the outbox
 * through a chosen add step. It then hands the written copy to the sender in memory. The store's
 * connection string and the machine name come from user settings.
 */
#include "publisher.h"

#include "common/default_settings.h"
#include "common/host_interface.h"
#include "common/text.h"
#include "document/slide_show.h"
#include "outbox.h"

namespace zephra::store {

std::string ResultStoreSetting() { return std::string(common::TrimSpaces(common::UserSetting(kResultStoreSetting))); }

std::string StationMachine() {
  std::string machine = common::UserSetting("VRDMachine");
  return machine.empty() ? common::host::kOfflineMachine : machine;
}

std::string PartOfRun(const std::string& historyTitle, const std::string& partName, const std::string& showName) {
  return !historyTitle.empty() ? historyTitle : !partName.empty() ? partName : showName;
}

// A failure to open the outbox is recorded, not raised, so the station runs on and each Publish
// returns that message; the sender is made either way.
ResultPublisher::ResultPublisher(std::string conninfo, std::string outboxPath, std::string machine)
    : outboxPath_(std::move(outboxPath)), machine_(machine.empty() ? StationMachine() : std::move(machine)),
      host_(HostName()) {
  try {
    outbox_ = std::make_unique<Outbox>(outboxPath_, Outbox::Role::Logger);
  } catch (const std::exception& e) {
    outboxError_ = e.what();
  }
  sender_ = std::make_unique<OutboxSender>(outboxPath_, std::move(conninfo));
}

ResultPublisher::~ResultPublisher() = default;

std::unique_ptr<ResultPublisher> ResultPublisher::FromSettings() {
  const std::string conninfo = ResultStoreSetting();
  if (conninfo.empty()) return nullptr;
  return std::make_unique<ResultPublisher>(conninfo, Outbox::DefaultPath());
}

std::optional<std::string> ResultPublisher::Publish(PublishedRun run) {
  return Publish(std::move(run), [this](const PublishedRun& r, WrittenRun* w) { outbox_->Add(r, w); });
}

std::optional<std::string> ResultPublisher::Publish(PublishedRun run,
                                                    const std::function<void(const PublishedRun&, WrittenRun*)>& add) {
  if (!outbox_) return outboxError_;
  // A run that already has an identifier keeps it, so a repeated delivery names the same stored
  // run; machine and host are always overwritten with the publisher's.
  if (run.runUid.empty()) run.runUid = NewRunUid();
  run.machine = machine_;
  run.host = host_;
  // The run goes to the sender in memory as well, so it need not read it back.
  WrittenRun written;
  try {
    add(run, &written);
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  // Reached only after the add succeeded, so the sender is never handed a run that the outbox
  // lacks.
  sender_->Hand(std::move(written));
  return std::nullopt;
}

std::optional<std::string> ResultPublisher::PublishShow(const document::SlideShow& show, const std::string& historyTitle,
                                                        const std::string& partName, double started, double ended,
                                                        int32_t worst, const std::string& status,
                                                        const std::string& historyFolder, int32_t logId) {
  PublishedRun run;
  if (logId > 0) {
    // A station logs into the same folder run after run: its place is looked up once.
    if (historyFolder != placeOf_.first || placeOf_.second.empty()) placeOf_ = {historyFolder, HistoryPlace(historyFolder)};
    run.runUid = LoggedRunUidAt(machine_, host_, placeOf_.second, logId, ended);
  }
  run.part = PartOfRun(historyTitle, partName, show.Name());
  run.show = show.Name();
  run.started = started;
  run.ended = ended;
  run.worst = worst;
  run.status = status;
  // The values go from the show into the outbox as they are.
  return Publish(std::move(run),
                 [this, &show](const PublishedRun& r, WrittenRun* w) { outbox_->AddShow(r, show, w); });
}

bool ResultPublisher::Drain(std::chrono::milliseconds timeout) {
  // Woken first so that it starts on the outbox now rather than at its next wake.
  sender_->WakeNow();
  return sender_->WaitIdle(timeout);
}

}  // namespace zephra::store
