#include "outbox.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/number_text.h"
#include "common/paths.h"

namespace zephra::store {

namespace {

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("outbox: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& Bind(int i, const std::string& v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, const std::string& v) {
    sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    return *this;
  }
  Statement& Bind(int i, double v) {
    sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  // True while a row is there.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("outbox: ") + sqlite3_errmsg(db_));
  }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::string Text(int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))) : std::string();
  }
  std::string Blob(int i) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))) : std::string();
  }
  double Double(int i) { return sqlite3_column_double(stmt_, i); }
  int64_t Int(int i) { return sqlite3_column_int64(stmt_, i); }
  bool Null(int i) { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A run's values as one blob, in show order: per value the feature and the axis (a 32-bit length
// and the bytes), the five numbers (IEEE doubles) and the state (32-bit), little-endian as the
// machine writes them: the outbox never leaves the station. One row per run keeps the step that
// logs a run short.
void PutBytes(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }

std::string EncodeValues(const std::vector<PublishedValue>& values) {
  std::string out;
  out.reserve(values.size() * 64);
  for (const auto& v : values) {
    for (const std::string* text : {&v.feature, &v.axis}) {
      const auto n = static_cast<uint32_t>(text->size());
      PutBytes(out, &n, sizeof n);
      out += *text;
    }
    for (double d : {v.nominal, v.plusTol, v.minusTol, v.measured, v.deviation}) PutBytes(out, &d, sizeof d);
    PutBytes(out, &v.state, sizeof v.state);
  }
  return out;
}

std::vector<PublishedValue> DecodeValues(const std::string& blob, int64_t count) {
  std::vector<PublishedValue> values;
  values.reserve(static_cast<size_t>(std::max<int64_t>(count, 0)));
  size_t at = 0;
  auto take = [&](void* p, size_t n) {
    if (blob.size() - at < n) throw std::runtime_error("outbox: a run's values are damaged");
    std::memcpy(p, blob.data() + at, n);
    at += n;
  };
  while (at < blob.size()) {
    PublishedValue v;
    for (std::string* text : {&v.feature, &v.axis}) {
      uint32_t n = 0;
      take(&n, sizeof n);
      text->resize(n);
      take(text->data(), n);
    }
    for (double* d : {&v.nominal, &v.plusTol, &v.minusTol, &v.measured, &v.deviation}) take(d, sizeof *d);
    take(&v.state, sizeof v.state);
    values.push_back(std::move(v));
  }
  if (static_cast<int64_t>(values.size()) != count) throw std::runtime_error("outbox: a run's values are damaged");
  return values;
}

}  // namespace

Outbox::Outbox(const std::string& path, Role role) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    const std::string text = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("outbox " + path + ": " + text);
  }
  sqlite3_busy_timeout(db_, 10000);
  // WAL lets the sender read while a run is added; NORMAL sync keeps a committed run through a
  // crash of the program (the history's own files are not synced either).
  Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
       "CREATE TABLE IF NOT EXISTS run (seq INTEGER PRIMARY KEY AUTOINCREMENT, run_uid TEXT NOT NULL UNIQUE,"
       " machine TEXT, host TEXT, part TEXT, show TEXT, started REAL, ended REAL, worst INTEGER, status TEXT,"
       " value_count INTEGER, run_values BLOB);"
       "CREATE TABLE IF NOT EXISTS state (key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
       "CREATE TABLE IF NOT EXISTS held (run_uid TEXT, machine TEXT, host TEXT, part TEXT, show TEXT, started REAL,"
       " ended REAL, worst INTEGER, status TEXT, value_count INTEGER, run_values BLOB, reason TEXT, held_at REAL);");
  if (role == Role::Logger) Exec("PRAGMA wal_autocheckpoint=0;");
}

void Outbox::Checkpoint() { sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr); }

Outbox::~Outbox() { sqlite3_close(db_); }

std::string Outbox::DefaultPath() { return common::JoinPath(common::DataHome(), kOutboxName); }

void Outbox::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw std::runtime_error("outbox: " + text);
  }
}

namespace {
// Rolls back an open transaction unless it was committed.
struct Transaction {
  sqlite3* db;
  bool done = false;
  ~Transaction() {
    if (!done) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
};
}  // namespace

void Outbox::Add(const PublishedRun& run) {
  const std::string values = EncodeValues(run.values);
  Exec("BEGIN IMMEDIATE");
  Transaction t{db_};
  {
    Statement r(db_,
                "INSERT OR REPLACE INTO run (run_uid, machine, host, part, show, started, ended, worst, status,"
                " value_count, run_values) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    r.Bind(1, run.runUid).Bind(2, run.machine).Bind(3, run.host).Bind(4, run.part).Bind(5, run.show);
    r.Bind(6, run.started).Bind(7, run.ended).Bind(8, static_cast<int64_t>(run.worst)).Bind(9, run.status);
    r.Bind(10, static_cast<int64_t>(run.values.size())).BindBlob(11, values);
    r.Step();
  }
  Exec("COMMIT");
  t.done = true;
}

std::vector<PublishedRun> Outbox::Oldest(int limit) {
  std::vector<PublishedRun> runs;
  for (;;) {
    std::vector<std::pair<int64_t, std::string>> damaged;  // seq, why
    {
      Statement r(db_,
                  "SELECT run_uid, machine, host, part, show, started, ended, worst, status, value_count, run_values,"
                  " seq FROM run ORDER BY seq LIMIT ?1");
      r.Bind(1, static_cast<int64_t>(limit));
      while (r.Step()) {
        PublishedRun run;
        try {
          run.values = DecodeValues(r.Blob(10), r.Int(9));
        } catch (const std::runtime_error& e) {
          damaged.emplace_back(r.Int(11), e.what());
          continue;
        }
        run.runUid = r.Text(0);
        run.machine = r.Text(1);
        run.host = r.Text(2);
        run.part = r.Text(3);
        run.show = r.Text(4);
        run.started = r.Double(5);
        run.ended = r.Double(6);
        run.worst = static_cast<int32_t>(r.Int(7));
        run.status = r.Text(8);
        runs.push_back(std::move(run));
      }
    }
    if (damaged.empty()) return runs;
    // A run that cannot be read back must not hold up every run after it: it is set aside, kept
    // as it was for whoever looks into it, and the runs after it go on.
    Hold(damaged);
    if (!runs.empty()) return runs;
  }
}

void Outbox::Hold(const std::vector<std::pair<int64_t, std::string>>& runs) {
  Exec("BEGIN IMMEDIATE");
  Transaction t{db_};
  {
    Statement keep(db_,
                   "INSERT INTO held SELECT run_uid, machine, host, part, show, started, ended, worst, status,"
                   " value_count, run_values, ?2, ?3 FROM run WHERE seq = ?1");
    Statement drop(db_, "DELETE FROM run WHERE seq = ?1");
    for (const auto& [seq, why] : runs) {
      keep.Bind(1, seq).Bind(2, why).Bind(3, common::Now()).Step();
      keep.Reset();
      drop.Bind(1, seq).Step();
      drop.Reset();
    }
  }
  Exec("COMMIT");
  t.done = true;
}

void Outbox::Delivered(const std::vector<std::string>& runUids) {
  Exec("BEGIN IMMEDIATE");
  Transaction t{db_};
  {
    Statement r(db_, "DELETE FROM run WHERE run_uid = ?1");
    for (const auto& uid : runUids) {
      r.Bind(1, uid).Step();
      r.Reset();
    }
    Statement s(db_, "INSERT OR REPLACE INTO state (key, value) VALUES (?1, ?2)");
    s.Bind(1, std::string("last_delivery")).Bind(2, common::Now()).Step();
    s.Reset();
    Statement n(db_,
                "INSERT INTO state (key, value) VALUES ('delivered', ?1)"
                " ON CONFLICT (key) DO UPDATE SET value = value + ?1");
    n.Bind(1, static_cast<int64_t>(runUids.size())).Step();
    Exec("DELETE FROM state WHERE key IN ('last_error', 'last_error_time')");
  }
  Exec("COMMIT");
  t.done = true;
}

void Outbox::RecordError(const std::string& text) {
  Exec("BEGIN IMMEDIATE");
  Transaction t{db_};
  {
    Statement s(db_, "INSERT OR REPLACE INTO state (key, value) VALUES (?1, ?2)");
    s.Bind(1, std::string("last_error")).Bind(2, text).Step();
    s.Reset();
    s.Bind(1, std::string("last_error_time")).Bind(2, common::Now()).Step();
  }
  Exec("COMMIT");
  t.done = true;
}

int64_t Outbox::Count() {
  Statement s(db_, "SELECT count(*) FROM run");
  s.Step();
  return s.Int(0);
}

OutboxStatus Outbox::Status() {
  OutboxStatus status;
  status.waiting = Count();
  {
    Statement h(db_, "SELECT count(*) FROM held");
    h.Step();
    status.held = h.Int(0);
  }
  Statement s(db_, "SELECT key, value FROM state");
  while (s.Step()) {
    const std::string key = s.Text(0);
    if (key == "last_delivery") status.lastDelivery = s.Double(1);
    if (key == "delivered") status.delivered = s.Int(1);
    if (key == "last_error") status.lastError = s.Text(1);
    if (key == "last_error_time") status.lastErrorTime = s.Double(1);
  }
  return status;
}

}  // namespace zephra::store
