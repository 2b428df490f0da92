#pragma once
// The background sender: a thread that delivers the outbox to the result store, oldest runs
// first and a batch at a time, and waits and tries again while the server cannot be reached.
// The operator's run only adds to the outbox and wakes it; it never waits for the server.

#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "published_run.h"

namespace zephra::store {

// "connect_timeout=5" added to a keyword/value connection string that sets none, so an
// unreachable server does not hold the sender for minutes.
std::string WithConnectTimeout(const std::string& conninfo);

// The connection string with its password (keyword "password", or the one of a URI) replaced by
// "***", for showing it.
std::string WithoutPassword(const std::string& conninfo);

struct SendResult {
  int delivered = 0;    // runs taken out of the outbox
  bool reached = true;  // false when the store could not be reached or refused a batch
  std::string error;
};

// The most runs one batch holds.
inline constexpr int kBatchRuns = 200;

// Delivers everything the outbox holds now, in batches, with its own connection. Records the
// outcome in the outbox's status.
SendResult SendOutbox(const std::string& outboxPath, const std::string& conninfo, int batch = kBatchRuns);

class OutboxSender {
 public:
  OutboxSender(std::string outboxPath, std::string conninfo);
  // Stops the thread; what waits stays in the outbox for the next start.
  ~OutboxSender();
  OutboxSender(const OutboxSender&) = delete;
  OutboxSender& operator=(const OutboxSender&) = delete;

  // A run was added: deliver once no further run has come for half a second (runs logged in
  // quick succession go together, and the sender keeps out of the way of the step that logs
  // the next one), at most ten seconds after the first; even while waiting after a failure.
  void Wake();
  // The same for a run this process has just written into the outbox, which the sender then
  // takes from memory instead of reading it back (as long as it holds it: the oldest are let go
  // beyond a bound).
  void Hand(WrittenRun run);
  // Deliver at once what waits (someone is waiting for it).
  void WakeNow();
  // Waits until the outbox is empty (true), or until an attempt begun after this call failed,
  // or the timeout passed (false).
  bool WaitIdle(std::chrono::milliseconds timeout);

 private:
  void Loop();
  static void KeepWithinBounds(std::map<int64_t, WrittenRun>& runs, size_t& values);
  // At most this many values of handed runs are kept in memory.
  static constexpr size_t kKeptValues = size_t{1} << 19;

  const std::string outboxPath_;
  const std::string conninfo_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool stop_ = false;
  bool pending_ = true;  // deliver what an earlier session left behind
  bool empty_ = false;
  bool hurry_ = false;
  std::map<int64_t, WrittenRun> handed_;  // handed over, not yet taken by the sender
  size_t handedValues_ = 0;
  // True while the sender waits for a run to arrive; only then does a new run wake it (during
  // its pause before a batch it looks at the time of the last run when the pause ends).
  bool listening_ = false;
  std::chrono::steady_clock::time_point lastWake_{};
  uint64_t started_ = 0;      // attempts begun
  uint64_t lastFailure_ = 0;  // the number of the last attempt that failed
  std::thread thread_;
};

}  // namespace zephra::store
