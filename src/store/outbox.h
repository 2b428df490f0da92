#pragma once
// The station's outbox: runs waiting for the result store, kept in an SQLite file in the data
// home, so a run logged while the server is away survives until it is delivered, a restart
// included. Each process opens its own handle; the logging process adds, the sender takes the
// oldest and removes what the store has confirmed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "published_run.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zephra::document {
class SlideShow;
}

namespace zephra::store {

inline constexpr const char* kOutboxName = "ResultOutbox.db";

struct OutboxStatus {
  int64_t waiting = 0;
  int64_t held = 0;                    // runs set aside because they could not be read back
  std::optional<double> lastDelivery;  // local date-time of the last run delivered
  int64_t delivered = 0;               // runs delivered from this outbox so far
  std::optional<double> lastErrorTime;
  std::string lastError;               // empty once a delivery succeeded after it
};

class Outbox {
 public:
  // Who opens the outbox: the step that logs runs only adds and leaves the upkeep of the file
  // (copying the write-ahead log back into it) to the sender, off the operator's way.
  enum class Role { Sender, Logger };
  // Opens (creating) the outbox file; raises std::runtime_error when it cannot.
  explicit Outbox(const std::string& path, Role role = Role::Sender);
  ~Outbox();
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  // The outbox of the data home.
  static std::string DefaultPath();

  // Adds the run with its values in one transaction. A run added again while it waits is
  // delivered twice, and the store keeps it once (an outbox made before this was so replaces it).
  // WRITTEN, when given, receives the run as written, for the sender of the same process.
  void Add(const PublishedRun& run, WrittenRun* written = nullptr);
  // The same for a run whose values are those the show reported (ReportedValues); run.values
  // is not used.
  void AddShow(const PublishedRun& run, const document::SlideShow& show, WrittenRun* written = nullptr);
  // The oldest waiting runs, at most limit, oldest first. A run whose values cannot be read back
  // is moved to the held runs instead, so it never stops the runs after it.
  std::vector<PublishedRun> Oldest(int limit);
  // The same into BATCH, which is cleared first; runs of one layout share it there. A run found
  // in KNOWN (by its place and identifier) is taken from there instead of read back, and
  // removed from it, as are the runs of KNOWN no longer in the outbox.
  void Oldest(int limit, RunBatch& batch, std::map<int64_t, WrittenRun>* known = nullptr);
  // Removes delivered runs and notes the delivery: runs named by their identifiers, or a batch
  // Oldest gave.
  void Delivered(const std::vector<std::string>& runUids);
  void Delivered(const RunBatch& batch);
  void RecordError(const std::string& text);
  int64_t Count();
  OutboxStatus Status();

 private:
  void Exec(const char* sql);
  // The statements of the frequent steps stay prepared for the outbox's life, found by their
  // text's address (each is a literal).
  sqlite3_stmt* Kept(const char* sql);
  void Run(const char* sql);
  struct DamagedRun {
    int64_t seq;
    std::string uid;
    std::string why;
  };
  // Moves runs that cannot be read back to the held runs.
  void Hold(const std::vector<DamagedRun>& runs);
  // Notes a delivery of RUNS in the open transaction; true when no run waits any more.
  bool NoteDelivery(int64_t runs);
  // Commits a delivery, then copies the write-ahead log back into the file once it has grown
  // long (see OnWalCommit), the outbox first rewritten small when nothing waits.
  void CommitDelivery(bool empty);
  static int OnWalCommit(void* outbox, sqlite3* db, const char* name, int frames);
  void Written(const PublishedRun& run, std::string measured, WrittenRun* written);
  bool HasColumn(const char* table, const char* column);
  // Writes the run's row with COUNT values encoded as MEASURED, in one transaction, against
  // LAYOUT while it is still there (0: none), else against a new layout of LAYOUTBYTES. Returns
  // the layout used.
  int64_t Write(const PublishedRun& run, int64_t count, const std::string& measured, int64_t layout,
                const std::function<std::string()>& layoutBytes);
  sqlite3* db_ = nullptr;
  std::vector<std::pair<const char*, sqlite3_stmt*>> kept_;
  int walFrames_ = 0;            // in the write-ahead log after the last commit seen
  bool holdCheckpoint_ = false;  // while a delivery commits: it sees to the copy itself
  // The layout this handle wrote last, and the values it was written for.
  int64_t lastLayout_ = 0;
  std::shared_ptr<const std::vector<PublishedValue>> lastLayoutValues_;
};

}  // namespace zephra::store
