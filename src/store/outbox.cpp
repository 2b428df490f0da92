#include "outbox.h"

#include <sqlite3.h>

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
  double Double(int i) { return sqlite3_column_double(stmt_, i); }
  int64_t Int(int i) { return sqlite3_column_int64(stmt_, i); }
  bool Null(int i) { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

Outbox::Outbox(const std::string& path) {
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
       " machine TEXT, host TEXT, part TEXT, show TEXT, started REAL, ended REAL, worst INTEGER, status TEXT);"
       "CREATE TABLE IF NOT EXISTS value (run_uid TEXT NOT NULL, position INTEGER NOT NULL, feature TEXT, axis TEXT,"
       " nominal REAL, plus_tol REAL, minus_tol REAL, measured REAL, deviation REAL, state INTEGER,"
       " PRIMARY KEY (run_uid, position)) WITHOUT ROWID;"
       "CREATE TABLE IF NOT EXISTS state (key TEXT PRIMARY KEY, value) WITHOUT ROWID;");
}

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
  Exec("BEGIN IMMEDIATE");
  Transaction t{db_};
  {
    Statement old(db_, "DELETE FROM value WHERE run_uid = ?1");
    old.Bind(1, run.runUid).Step();
    Statement r(db_,
                "INSERT OR REPLACE INTO run (run_uid, machine, host, part, show, started, ended, worst, status)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    r.Bind(1, run.runUid).Bind(2, run.machine).Bind(3, run.host).Bind(4, run.part).Bind(5, run.show);
    r.Bind(6, run.started).Bind(7, run.ended).Bind(8, static_cast<int64_t>(run.worst)).Bind(9, run.status);
    r.Step();
    Statement v(db_,
                "INSERT INTO value (run_uid, position, feature, axis, nominal, plus_tol, minus_tol, measured,"
                " deviation, state) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    int64_t position = 0;
    for (const auto& value : run.values) {
      v.Bind(1, run.runUid).Bind(2, position++).Bind(3, value.feature).Bind(4, value.axis);
      v.Bind(5, value.nominal).Bind(6, value.plusTol).Bind(7, value.minusTol).Bind(8, value.measured);
      v.Bind(9, value.deviation).Bind(10, static_cast<int64_t>(value.state));
      v.Step();
      v.Reset();
    }
  }
  Exec("COMMIT");
  t.done = true;
}

std::vector<PublishedRun> Outbox::Oldest(int limit) {
  std::vector<PublishedRun> runs;
  Exec("BEGIN");
  Transaction t{db_};
  {
    Statement r(db_,
                "SELECT run_uid, machine, host, part, show, started, ended, worst, status FROM run ORDER BY seq LIMIT ?1");
    r.Bind(1, static_cast<int64_t>(limit));
    while (r.Step()) {
      PublishedRun run;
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
    Statement v(db_,
                "SELECT feature, axis, nominal, plus_tol, minus_tol, measured, deviation, state FROM value"
                " WHERE run_uid = ?1 ORDER BY position");
    for (auto& run : runs) {
      v.Bind(1, run.runUid);
      while (v.Step()) {
        run.values.push_back({v.Text(0), v.Text(1), v.Double(2), v.Double(3), v.Double(4), v.Double(5), v.Double(6),
                              static_cast<int32_t>(v.Int(7))});
      }
      v.Reset();
    }
  }
  Exec("COMMIT");
  t.done = true;
  return runs;
}

void Outbox::Delivered(const std::vector<std::string>& runUids) {
  Exec("BEGIN IMMEDIATE");
  Transaction t{db_};
  {
    Statement r(db_, "DELETE FROM run WHERE run_uid = ?1");
    Statement v(db_, "DELETE FROM value WHERE run_uid = ?1");
    for (const auto& uid : runUids) {
      r.Bind(1, uid).Step();
      r.Reset();
      v.Bind(1, uid).Step();
      v.Reset();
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
