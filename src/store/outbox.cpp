#include "outbox.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string_view>

#include "common/number_text.h"
#include "common/paths.h"
#include "measured_parts.h"
#include "reported_values.h"

namespace zephra::store {

namespace {

class Statement {
 public:
  // A statement prepared for this use only.
  Statement(sqlite3* db, const char* sql) : db_(db), owned_(true) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("outbox: ") + sqlite3_errmsg(db));
    }
  }
  // A statement its owner keeps prepared: made ready for the next use when done.
  Statement(sqlite3* db, sqlite3_stmt* kept) : db_(db), stmt_(kept), owned_(false) {}
  ~Statement() {
    if (owned_) {
      sqlite3_finalize(stmt_);
    } else {
      Reset();
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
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
  // Valid until the next step.
  std::string_view BlobView(int i) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))) : std::string_view();
  }
  double Double(int i) { return sqlite3_column_double(stmt_, i); }
  int64_t Int(int i) { return sqlite3_column_int64(stmt_, i); }
  bool Null(int i) { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool owned_;
};

void PutBytes(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }

void PutText(std::string& out, const std::string& text) {
  const auto n = static_cast<uint32_t>(text.size());
  PutBytes(out, &n, sizeof n);
  out += text;
}

// The first form, kept readable for runs that waited in an outbox written before: per value
// the feature and the axis (a 32-bit length and the bytes), the five numbers (IEEE doubles)
// and the state (32-bit).
std::vector<PublishedValue> DecodeFirstForm(std::string_view blob, int64_t count) {
  std::vector<PublishedValue> values;
  values.reserve(static_cast<size_t>(std::max<int64_t>(count, 0)));
  Reader in = ReaderOf(blob);
  while (!in.AtEnd()) {
    PublishedValue v;
    in.Text(v.feature);
    in.Text(v.axis);
    for (double* d : {&v.nominal, &v.plusTol, &v.minusTol, &v.measured, &v.deviation}) *d = in.Get<double>();
    v.state = in.Get<int32_t>();
    values.push_back(std::move(v));
  }
  if (static_cast<int64_t>(values.size()) != count) throw std::runtime_error("outbox: a run's values are damaged");
  return values;
}

// What the runs of one show share is written once, as a layout: per value the feature and the
// axis, the nominal and the two tolerances. A run then holds per value only a state byte, the
// measured value, and the deviation where it is not the measured value less the nominal.
std::string EncodeLayout(const std::vector<PublishedValue>& values) {
  std::string out;
  out.reserve(values.size() * 40);
  for (const auto& v : values) {
    PutText(out, v.feature);
    PutText(out, v.axis);
    for (double d : {v.nominal, v.plusTol, v.minusTol}) PutBytes(out, &d, sizeof d);
  }
  return out;
}

std::vector<PublishedValue> DecodeLayout(std::string_view blob) {
  std::vector<PublishedValue> values;
  Reader in = ReaderOf(blob);
  while (!in.AtEnd()) {
    PublishedValue v;
    in.Text(v.feature);
    in.Text(v.axis);
    for (double* d : {&v.nominal, &v.plusTol, &v.minusTol}) *d = in.Get<double>();
    values.push_back(std::move(v));
  }
  return values;
}


}  // namespace

namespace {
constexpr const char* kBegin = "BEGIN IMMEDIATE";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kDropLayouts = "DELETE FROM layout";
constexpr int64_t kLayoutsKept = 8;
// The write-ahead log is copied back into the file once it holds this many pages, and at the
// latest at kMostFrames while a delivery goes on.
constexpr int kCheckpointFrames = 1000;
constexpr int kMostFrames = 4 * kCheckpointFrames;
constexpr const char* kDropUnusedLayouts =
    "DELETE FROM layout WHERE NOT EXISTS (SELECT 1 FROM run WHERE run.layout_id = layout.id)";

// Rolls back an open transaction unless it was committed.
struct Transaction {
  sqlite3* db;
  bool done = false;
  ~Transaction() {
    if (!done) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
};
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
  // WAL lets the sender read while a run is added. NORMAL sync keeps a committed run through a
  // crash of the program; a power cut may lose the last runs of the outbox, which `zephra store
  // push` sends again from the history.
  Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
       "CREATE TABLE IF NOT EXISTS run (seq INTEGER PRIMARY KEY, run_uid TEXT NOT NULL,"
       " machine TEXT, host TEXT, part TEXT, show TEXT, started REAL, ended REAL, worst INTEGER, status TEXT,"
       " value_count INTEGER, run_values BLOB, layout_id INTEGER);"
       "CREATE TABLE IF NOT EXISTS layout (id INTEGER PRIMARY KEY, bytes BLOB NOT NULL);"
       "CREATE TABLE IF NOT EXISTS state (key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
       "CREATE TABLE IF NOT EXISTS held (run_uid TEXT, machine TEXT, host TEXT, part TEXT, show TEXT, started REAL,"
       " ended REAL, worst INTEGER, status TEXT, value_count INTEGER, run_values BLOB, reason TEXT, held_at REAL,"
       " layout BLOB);");
  // An outbox written before layouts existed gets their columns; its waiting runs stay readable.
  if (!HasColumn("run", "layout_id") || !HasColumn("held", "layout")) {
    Exec("BEGIN IMMEDIATE");
    Transaction t{db_};
    if (!HasColumn("run", "layout_id")) Exec("ALTER TABLE run ADD COLUMN layout_id INTEGER");
    if (!HasColumn("held", "layout")) Exec("ALTER TABLE held ADD COLUMN layout BLOB");
    Exec("COMMIT");
    t.done = true;
  }
  // The sender's handle copies the write-ahead log back into the file once it has grown to a
  // thousand pages, a flush to the disk every few hundred runs; the logger's handle never does,
  // so that work stays off the operator's way.
  if (role == Role::Logger) {
    Exec("PRAGMA wal_autocheckpoint=0;");
  } else {
    sqlite3_wal_hook(db_, &Outbox::OnWalCommit, this);
    // The rewrite after a delivery builds the new file in memory.
    Exec("PRAGMA temp_store=MEMORY;");
  }
}

int Outbox::OnWalCommit(void* outbox, sqlite3* db, const char* name, int frames) {
  auto* self = static_cast<Outbox*>(outbox);
  self->walFrames_ = frames;
  if (frames >= kCheckpointFrames && !self->holdCheckpoint_) sqlite3_wal_checkpoint(db, name);
  return SQLITE_OK;
}

void Outbox::CommitDelivery(bool empty) {
  {
    struct CheckpointHeld {
      bool& held;
      explicit CheckpointHeld(bool& h) : held(h) { held = true; }
      ~CheckpointHeld() { held = false; }
    } hold{holdCheckpoint_};
    Run(kCommit);
  }
  if (walFrames_ < kCheckpointFrames) return;
  // The log holds every delivered run's pages, which copied back would write each run into the
  // file a second time, to no use. Once nothing waits, the file is first rewritten to what is
  // left, a few pages (its commit then copies the log back, and the copy leaves out every page
  // beyond the file's new end); a run logged meanwhile is simply rewritten with it. While runs
  // still wait, the next batch usually follows at once, and the copy waits for it, up to a limit.
  if (empty) {
    if (sqlite3_exec(db_, "VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK) return;
  } else if (walFrames_ < kMostFrames) {
    return;
  }
  sqlite3_wal_checkpoint(db_, nullptr);
}

bool Outbox::HasColumn(const char* table, const char* column) {
  Statement s(db_, (std::string("SELECT count(*) FROM pragma_table_info('") + table + "') WHERE name = ?1").c_str());
  s.Bind(1, std::string(column)).Step();
  return s.Int(0) > 0;
}

Outbox::~Outbox() {
  for (const auto& [sql, stmt] : kept_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

sqlite3_stmt* Outbox::Kept(const char* sql) {
  for (const auto& [text, stmt] : kept_) {
    if (text == sql) return stmt;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string("outbox: ") + sqlite3_errmsg(db_));
  }
  kept_.emplace_back(sql, stmt);
  return stmt;
}

void Outbox::Run(const char* sql) { Statement(db_, Kept(sql)).Step(); }

std::string Outbox::DefaultPath() { return common::JoinPath(common::DataHome(), kOutboxName); }

void Outbox::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw std::runtime_error("outbox: " + text);
  }
}


void Outbox::Add(const PublishedRun& run, WrittenRun* written) {
  const bool same = lastLayout_ != 0 && SameLayout(run.values, *lastLayoutValues_);
  std::string measured = EncodeMeasured(run.values);
  const int64_t used = Write(run, static_cast<int64_t>(run.values.size()), measured, same ? lastLayout_ : 0,
                             [&run] { return EncodeLayout(run.values); });
  if (used != lastLayout_) {
    lastLayout_ = used;
    lastLayoutValues_ = std::make_shared<const std::vector<PublishedValue>>(run.values);
  }
  if (written) Written(run, std::move(measured), written);
}

void Outbox::AddShow(const PublishedRun& run, const document::SlideShow& show, WrittenRun* written) {
  // A show is nearly always logged again and again with the layout this handle wrote last: then
  // its measured values are written straight from the show, in one pass and without copies.
  if (lastLayout_ != 0) {
    const std::vector<PublishedValue>& layout = *lastLayoutValues_;
    std::string measured;
    measured.resize(layout.size() * kMaxMeasuredBytes);
    char* at = measured.data();
    size_t n = 0;
    bool same = true;
    ForEachReportedValue(show, [&](const document::Icon& icon, const document::Value& value) {
      if (n == layout.size()) return same = false;
      const PublishedValue& l = layout[n++];
      same = SameBits(value.Nominal(), l.nominal) && SameBits(value.PlusTol(), l.plusTol) &&
             SameBits(value.MinusTol(), l.minusTol) && icon.FeatureName() == l.feature && value.AxisLetter() == l.axis;
      if (same) at = PutMeasured(at, value.Nominal(), value.Measured(), value.Deviation(), value.TOLERANCE());
      return same;
    });
    if (same && n == layout.size()) {
      measured.resize(static_cast<size_t>(at - measured.data()));
      lastLayout_ = Write(run, static_cast<int64_t>(n), measured, lastLayout_, [&layout] { return EncodeLayout(layout); });
      if (written) Written(run, std::move(measured), written);
      return;
    }
  }
  PublishedRun full = run;
  full.values = ReportedValues(show);
  Add(full, written);
}

void Outbox::Written(const PublishedRun& run, std::string measured, WrittenRun* written) {
  written->seq = sqlite3_last_insert_rowid(db_);
  written->measured = std::move(measured);
  written->head = HeadOf(run);
  written->layout = lastLayoutValues_;
}

int64_t Outbox::Write(const PublishedRun& run, int64_t count, const std::string& measured, int64_t layout,
                      const std::function<std::string()>& layoutBytes) {
  auto bind = [&](Statement& r, int64_t layoutId) {
    r.Bind(1, run.runUid).Bind(2, run.machine).Bind(3, run.host).Bind(4, run.part).Bind(5, run.show);
    r.Bind(6, run.started).Bind(7, run.ended).Bind(8, static_cast<int64_t>(run.worst)).Bind(9, run.status);
    r.Bind(10, count).BindBlob(11, measured).Bind(12, layoutId);
  };
  // Nearly always the run goes in against the layout this handle wrote last, in one statement
  // that is its own transaction, and only while the sender has left that layout there.
  if (layout != 0) {
    {
      Statement r(db_, Kept("INSERT OR REPLACE INTO run (run_uid, machine, host, part, show, started, ended, worst,"
                            " status, value_count, run_values, layout_id)"
                            " SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12"
                            " WHERE EXISTS (SELECT 1 FROM layout WHERE id = ?12)"));
      bind(r, layout);
      r.Step();
    }
    if (sqlite3_changes(db_) == 1) return layout;
  }
  Run(kBegin);
  Transaction t{db_};
  // A layout's number is never given again, not even once every layout is gone: another
  // handle may still hold the number it wrote last and must not find a stranger's layout there.
  {
    Statement next(db_, Kept("SELECT max(coalesce((SELECT value FROM state WHERE key = 'layout_last'), 0),"
                             " coalesce((SELECT max(id) FROM layout), 0)) + 1"));
    next.Step();
    layout = next.Int(0);
  }
  const std::string bytes = layoutBytes();
  Statement(db_, Kept("INSERT INTO layout (id, bytes) VALUES (?1, ?2)")).Bind(1, layout).BindBlob(2, bytes).Step();
  Statement(db_, Kept("INSERT OR REPLACE INTO state (key, value) VALUES ('layout_last', ?1)")).Bind(1, layout).Step();
  {
    Statement r(db_, Kept("INSERT OR REPLACE INTO run (run_uid, machine, host, part, show, started, ended, worst,"
                          " status, value_count, run_values, layout_id)"
                          " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"));
    bind(r, layout);
    r.Step();
  }
  Run(kCommit);
  t.done = true;
  return layout;
}

std::vector<PublishedRun> Outbox::Oldest(int limit) {
  RunBatch batch;
  Oldest(limit, batch);
  std::vector<PublishedRun> runs;
  runs.reserve(batch.runs.size());
  for (size_t i = 0; i < batch.runs.size(); ++i) runs.push_back(batch.Expand(i));
  return runs;
}

namespace {
// Takes the run at SEQ out of KNOWN into RUN and BATCH when it is the run with UID; it leaves
// KNOWN either way (another run may have its place now, and is then read from the outbox). Its
// measured parts were encoded against its layout by this process and are not checked again:
// should a delivery still fail on them, the next attempt reads the run from the outbox, where
// a damaged one is set aside.
bool TakeKnown(std::map<int64_t, WrittenRun>& known, int64_t seq, const std::string& uid, RunBatch::Run& run,
               RunBatch& batch, std::map<const void*, size_t>& knownLayouts) {
  const auto k = known.find(seq);
  if (k == known.end()) return false;
  WrittenRun w = std::move(k->second);
  known.erase(k);
  if (w.head.runUid != uid || !w.layout) return false;
  std::swap(batch.PartsOf(run), w.measured);
  auto [at, added] = knownLayouts.try_emplace(w.layout.get(), batch.layouts.size());
  if (added) batch.layouts.push_back(w.layout);
  run.layout = at->second;
  run.head = std::move(w.head);
  return true;
}
}  // namespace

void Outbox::Oldest(int limit, RunBatch& batch, std::map<int64_t, WrittenRun>* known) {
  batch.Clear();
  std::map<int64_t, size_t> layouts;  // a layout's id: where it is in the batch, read once
  std::map<const void*, size_t> knownLayouts;  // the same for layouts of runs known in memory
  for (;;) {
    std::vector<DamagedRun> damaged;
    // The oldest runs by their place and identifier, which are in the row itself: a run known
    // in memory is taken from there, every other one read in full.
    std::vector<std::pair<int64_t, std::string>> oldest;
    {
      Statement r(db_, Kept("SELECT seq, run_uid FROM run ORDER BY seq LIMIT ?1"));
      r.Bind(1, static_cast<int64_t>(limit));
      while (r.Step()) oldest.emplace_back(r.Int(0), r.Text(1));
    }
    // Runs known in memory that are gone from the outbox were delivered by another process.
    if (known && !oldest.empty()) known->erase(known->begin(), known->lower_bound(oldest.front().first));
    for (const auto& [seq, uid] : oldest) {
      RunBatch::Run run;
      run.seq = seq;
      if (known && TakeKnown(*known, seq, uid, run, batch, knownLayouts)) {
        batch.runs.push_back(std::move(run));
        continue;
      }
      Statement r(db_, Kept("SELECT run_uid, machine, host, part, show, started, ended, worst, status, value_count,"
                            " run_values, layout_id FROM run WHERE seq = ?1"));
      if (!r.Bind(1, seq).Step()) continue;
      try {
        if (r.Null(11)) {
          auto values = DecodeFirstForm(r.BlobView(10), r.Int(9));
          batch.PartsOf(run) = EncodeMeasured(values);
          run.layout = batch.layouts.size();
          batch.layouts.push_back(std::make_shared<const std::vector<PublishedValue>>(std::move(values)));
        } else {
          auto found = layouts.find(r.Int(11));
          if (found == layouts.end()) {
            Statement l(db_, Kept("SELECT bytes FROM layout WHERE id = ?1"));
            if (!l.Bind(1, r.Int(11)).Step()) throw std::runtime_error("outbox: the layout of a run's values is missing");
            batch.layouts.push_back(std::make_shared<const std::vector<PublishedValue>>(DecodeLayout(l.BlobView(0))));
            found = layouts.emplace(r.Int(11), batch.layouts.size() - 1).first;
          }
          run.layout = found->second;
          const std::string_view blob = r.BlobView(10);
          CheckMeasured(*batch.layouts[run.layout], blob, r.Int(9));
          batch.PartsOf(run).assign(blob);
        }
      } catch (const std::runtime_error& e) {
        damaged.push_back({seq, uid, e.what()});
        continue;
      }
      PublishedRun& head = run.head;
      head.runUid = r.Text(0);
      head.machine = r.Text(1);
      head.host = r.Text(2);
      head.part = r.Text(3);
      head.show = r.Text(4);
      head.started = r.Double(5);
      head.ended = r.Double(6);
      head.worst = static_cast<int32_t>(r.Int(7));
      head.status = r.Text(8);
      batch.runs.push_back(std::move(run));
    }
    if (damaged.empty()) return;
    // A run that cannot be read back must not hold up every run after it: it is set aside, kept
    // as it was for whoever looks into it, and the runs after it go on.
    Hold(damaged);
    if (!batch.runs.empty()) return;
  }
}

void Outbox::Hold(const std::vector<DamagedRun>& runs) {
  Exec("BEGIN IMMEDIATE");
  Transaction t{db_};
  {
    // By place and identifier, as a delivery removes runs: the place may be another run's now.
    Statement keep(db_,
                   "INSERT INTO held SELECT run_uid, machine, host, part, show, started, ended, worst, status,"
                   " value_count, run_values, ?3, ?4, (SELECT bytes FROM layout WHERE id = layout_id)"
                   " FROM run WHERE seq = ?1 AND run_uid = ?2");
    Statement drop(db_, "DELETE FROM run WHERE seq = ?1 AND run_uid = ?2");
    for (const auto& run : runs) {
      keep.Bind(1, run.seq).Bind(2, run.uid).Bind(3, run.why).Bind(4, common::Now()).Step();
      keep.Reset();
      drop.Bind(1, run.seq).Bind(2, run.uid).Step();
      drop.Reset();
    }
  }
  Exec("COMMIT");
  t.done = true;
}

void Outbox::Delivered(const std::vector<std::string>& runUids) {
  Run(kBegin);
  Transaction t{db_};
  {
    Statement r(db_, Kept("DELETE FROM run WHERE run_uid = ?1"));
    for (const auto& uid : runUids) {
      r.Bind(1, uid).Step();
      r.Reset();
    }
  }
  const bool empty = NoteDelivery(static_cast<int64_t>(runUids.size()));
  CommitDelivery(empty);  // raises only before the commit is made
  t.done = true;
}

void Outbox::Delivered(const RunBatch& batch) {
  Run(kBegin);
  Transaction t{db_};
  {
    // By place and identifier: another process may have delivered a run of the batch already,
    // and a run logged since may have been given its place.
    Statement r(db_, Kept("DELETE FROM run WHERE seq = ?1 AND run_uid = ?2"));
    for (const auto& run : batch.runs) {
      r.Bind(1, run.seq).Bind(2, run.head.runUid).Step();
      r.Reset();
    }
  }
  const bool empty = NoteDelivery(static_cast<int64_t>(batch.runs.size()));
  CommitDelivery(empty);  // raises only before the commit is made
  t.done = true;
}

bool Outbox::NoteDelivery(int64_t runs) {
  Statement(db_, Kept("INSERT OR REPLACE INTO state (key, value) VALUES ('last_delivery', ?1)")).Bind(1, common::Now()).Step();
  Statement(db_, Kept("INSERT INTO state (key, value) VALUES ('delivered', ?1)"
                      " ON CONFLICT (key) DO UPDATE SET value = value + ?1")).Bind(1, runs).Step();
  Run("DELETE FROM state WHERE key IN ('last_error', 'last_error_time')");
  // Finding the layouts no waiting run uses reads every waiting run to its end, so it is done
  // only when layouts have piled up; once nothing waits, every layout goes.
  int64_t waiting = 0, layouts = 0;
  {
    Statement count(db_, Kept("SELECT EXISTS (SELECT 1 FROM run), (SELECT count(*) FROM layout)"));
    count.Step();
    waiting = count.Int(0);
    layouts = count.Int(1);
  }
  if (waiting == 0) {
    Run(kDropLayouts);
  } else if (layouts > kLayoutsKept) {
    Run(kDropUnusedLayouts);
  }
  return waiting == 0;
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
  Statement s(db_, Kept("SELECT count(*) FROM run"));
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
