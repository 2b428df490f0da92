/*
 * Keeps a tree of named keys, each holding named byte values, in two SQLite tables. Names are
 * matched through an ASCII upper-cased copy (uname), so lookups ignore case while the stored name
 * keeps it. Each operation gets its SQL through Prepare, then binds, steps and resets that cached
 * statement under a ResetGuard. Operations that read a whole walk or write run inside Read or
 * Write, whose Transaction objects share the store's depth_ counter, so only the outermost one
 * issues BEGIN and COMMIT. Current keeps one store per process for the data home and reopens it
 * whenever that path changes.
 */
#include "settings_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include "paths.h"
#include "text.h"

namespace zephra::common {

// Owns one prepared statement. It is made only by Prepare and finalized when the store clears its
// statement cache.
class SettingsStore::Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw StoreError(std::string("settings store: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }

  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as the result of
    // ToUpperAscii may be destroyed right after binding.
    sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, std::string_view bytes) {
    sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while a row is available.
  bool Step() {
    // Any other code is an error. The message is read before Reset issues further calls on the
    // connection, and the reset leaves the cached statement ready for its next use.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const std::string msg = sqlite3_errmsg(db_);
    Reset();
    throw StoreError("settings store: " + msg);
  }
  int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
  bool Null(int col) { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::string Text(int col) {
    // Read through the blob accessor with an explicit length, so zero bytes inside a value
    // survive. A NULL column gives an empty string.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
  }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

namespace {

// Holds the store that Current returns. It is empty until the first call and after CloseCurrent.
std::unique_ptr<SettingsStore>& CurrentSlot() {
  static std::unique_ptr<SettingsStore> store;
  return store;
}

// Resets a statement when the scope ends, also on exceptions.
template <class S>
struct ResetGuard {
  S& s;
  ~ResetGuard() { s.Reset(); }
};

// Splits on backslashes and drops empty pieces, so A, two backslashes, B and a trailing backslash
// give just A and B, and an empty path gives no elements. The views point into path, which must
// outlive the result.
std::vector<std::string_view> PathElements(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  // The <= lets the last piece, which ends at path.size(), be taken before start moves past the
  // end.
  while (start <= path.size()) {
    size_t pos = path.find('\\', start);
    if (pos == std::string_view::npos) pos = path.size();
    if (pos > start) out.push_back(path.substr(start, pos - start));
    start = pos + 1;
  }
  return out;
}

}  // namespace

SettingsStore& SettingsStore::Current() {
  auto& slot = CurrentSlot();
  // The path is rebuilt on every call so that a changed data home is noticed.
  const std::string path = JoinPath(DataHome(), "settings.db");
  if (!slot || slot->Path() != path) {
    // The old store is released first, so if opening the new one throws, the slot stays empty and
    // the next call tries again.
    slot.reset();
    slot = std::make_unique<SettingsStore>(path);
  }
  return *slot;
}

void SettingsStore::CloseCurrent() { CurrentSlot().reset(); }

SettingsStore::SettingsStore(const std::string& dbPath) : path_(dbPath) {
  const std::string dir = ParentDirectory(dbPath);
  if (!dir.empty() && !DirectoryExists(dir)) MakeDirectories(dir);
  if (sqlite3_open_v2(dbPath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // On failure SQLite may still hand back a connection, which carries the message and must be
    // closed.
    const std::string msg = db_ ? sqlite3_errmsg(db_) : "cannot open";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("settings store " + dbPath + ": " + msg);
  }
  // Waits up to 30 seconds on another connection's lock before a call reports busy.
  sqlite3_busy_timeout(db_, 30000);
  // A store the user may only read is opened for reading: its tables exist already, and the
  // journal mode is the file's own.
  readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
  if (readOnly_) return;
  // Switching to WAL takes a brief exclusive lock; several processes starting together retry.
  for (int attempt = 0;; ++attempt) {
    // Extended result codes are masked to their primary code below, so every busy or locked
    // variant counts as a lock. Attempts 0 to 201 give about two seconds of 10 ms waits before
    // Fail.
    const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) break;
    // Only a lock is worth waiting for; a file that is no database fails at once.
    if (attempt > 200 || ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED)) Fail("journal mode");
    ::usleep(10000);
  }
  // In WAL mode NORMAL syncs at checkpoints rather than at every commit. Read-only stores never
  // reach this line.
  Exec("PRAGMA synchronous=NORMAL");
  // Schema and hive roots are made in one write transaction. IF NOT EXISTS and OR IGNORE leave a
  // file that already has them unchanged.
  Write([&] {
    // AUTOINCREMENT keeps the ids of deleted keys from being handed out again. UNIQUE(parent,
    // uname) forbids two siblings whose names differ only in ASCII case.
    Exec(
        "CREATE TABLE IF NOT EXISTS keys("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER, name TEXT NOT NULL, uname TEXT NOT NULL,"
        " UNIQUE(parent, uname))");
    Exec(
        "CREATE TABLE IF NOT EXISTS vals("
        " id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name TEXT NOT NULL, uname TEXT NOT NULL,"
        " data BLOB NOT NULL, UNIQUE(key, uname))");
    // The roots take the fixed ids 1 and 2, matching the Hive values that HiveRoot casts. Their
    // NULL parent is what makes KeyDepth report 0 for them.
    Exec("INSERT OR IGNORE INTO keys(id, parent, name, uname) VALUES (1, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE')");
    Exec("INSERT OR IGNORE INTO keys(id, parent, name, uname) VALUES (2, NULL, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT')");
  });
}

SettingsStore::~SettingsStore() {
  // Cached statements are finalized before the connection closes, because sqlite3_close refuses a
  // connection that still has live statements.
  statements_.clear();
  if (db_) sqlite3_close(db_);
}

void SettingsStore::Exec(const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string text = msg ? msg : "error";
    sqlite3_free(msg);
    throw StoreError("settings store: " + text);
  }
}

void SettingsStore::Fail(const char* what) {
  throw StoreError(std::string("settings store: ") + what + ": " + sqlite3_errmsg(db_));
}

// Statements are matched by the address of sql, not by its text, so each call site must pass the
// same lasting string, as the literals here do. A new address prepares and caches another
// statement.
SettingsStore::Statement& SettingsStore::Prepare(const char* sql) {
  for (auto& [text, stmt] : statements_) {
    if (text == sql) return *stmt;
  }
  statements_.emplace_back(sql, std::make_unique<Statement>(db_, sql));
  return *statements_.back().second;
}

SettingsStore::Transaction::Transaction(SettingsStore& store, bool write) : store_(store) {
  if (store_.depth_ == 0) {
    // Counted only once BEGIN succeeded, so a failed start leaves later calls their own
    // transactions.
    store_.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    outer_ = true;
  }
  // A nested transaction only raises the depth; its Commit merely marks it done.
  ++store_.depth_;
}

void SettingsStore::Transaction::Commit() {
  // Only the outermost transaction commits. If COMMIT throws, done_ stays false and the destructor
  // rolls back.
  if (outer_ && !done_) {
    store_.Exec("COMMIT");
  }
  done_ = true;
}

SettingsStore::Transaction::~Transaction() {
  --store_.depth_;
  // The ROLLBACK result is ignored. An inner transaction left without Commit rolls nothing back;
  // the outer one decides.
  if (outer_ && !done_) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::optional<KeyId> SettingsStore::FindChild(KeyId parent, std::string_view name) {
  // uname holds ToUpperAscii of the name, so only ASCII letters compare without case.
  Statement& s = Prepare("SELECT id FROM keys WHERE parent = ?1 AND uname = ?2");
  ResetGuard<Statement> g{s};
  s.Bind(1, parent).Bind(2, ToUpperAscii(name));
  if (s.Step()) return s.Int(0);
  return std::nullopt;
}

std::optional<KeyId> SettingsStore::FindKey(KeyId parent, std::string_view path) {
  return Read([&]() -> std::optional<KeyId> {
    // A missing parent gives nullopt, and an empty path returns parent itself.
    if (!KeyExists(parent)) return std::nullopt;
    KeyId current = parent;
    for (std::string_view element : PathElements(path)) {
      auto child = FindChild(current, element);
      if (!child) return std::nullopt;
      current = *child;
    }
    return current;
  });
}

KeyId SettingsStore::CreateKey(KeyId parent, std::string_view path) {
  return Write([&]() -> KeyId {
    if (!KeyExists(parent)) throw StoreError("settings store: parent key is gone");
    KeyId current = parent;
    const std::vector<std::string_view> elements = PathElements(path);
    const int parentDepth = KeyDepth(parent);
    for (size_t i = 0; i < elements.size(); ++i) {
      const std::string_view element = elements[i];
      // Length is checked in bytes before any lookup, so even an existing over-long name is
      // refused.
      if (element.size() > 255) {
        throw StoreError("settings store: key name too long", std::string(element), i + 1 == elements.size());
      }
      // Example: under a parent at depth 511, the path A backslash B puts A at 512, which is
      // allowed, and B at 513, which is refused with B as the element, last true and tooDeep set.
      // Existing children are checked too.
      if (parentDepth + static_cast<int>(i) + 1 > kMaxKeyDepth) {
        throw StoreError("settings store: keys nest at most " + std::to_string(kMaxKeyDepth) + " levels deep",
                         std::string(element), i + 1 == elements.size(), true);
      }
      if (auto child = FindChild(current, element)) {
        current = *child;
        continue;
      }
      Statement& s = Prepare("INSERT INTO keys(parent, name, uname) VALUES (?1, ?2, ?3)");
      ResetGuard<Statement> g{s};
      s.Bind(1, current).Bind(2, element).Bind(3, ToUpperAscii(element));
      // An insert failure is rethrown with the element and whether it was the last one.
      try {
        s.Step();
      } catch (const StoreError& e) {
        throw StoreError(e.what(), std::string(element), i + 1 == elements.size());
      }
      current = sqlite3_last_insert_rowid(db_);
    }
    return current;
  });
}

int SettingsStore::KeyDepth(KeyId key) {
  return Read([&] {
    Statement& s = Prepare("SELECT parent FROM keys WHERE id = ?1");
    int depth = 0;
    // Bounded, so a loop in a damaged file cannot hold us.
    for (KeyId current = key; depth <= kMaxKeyDepth + 1; ++depth) {
      ResetGuard<Statement> g{s};
      s.Bind(1, current);
      // A missing row or a NULL parent ends the walk. A hive root and a missing key both give 0,
      // and a cycle stops after kMaxKeyDepth + 2 steps.
      if (!s.Step() || s.Null(0)) break;
      current = s.Int(0);
    }
    return depth;
  });
}

bool SettingsStore::KeyExists(KeyId key) {
  // Opens no transaction of its own, so it joins an open one or runs alone.
  Statement& s = Prepare("SELECT 1 FROM keys WHERE id = ?1");
  ResetGuard<Statement> g{s};
  s.Bind(1, key);
  return s.Step();
}

std::string SettingsStore::KeyName(KeyId key) {
  Statement& s = Prepare("SELECT name FROM keys WHERE id = ?1");
  ResetGuard<Statement> g{s};
  s.Bind(1, key);
  // An unknown key gives an empty name.
  return s.Step() ? s.Text(0) : std::string();
}

std::optional<std::string> SettingsStore::GetValue(KeyId key, std::string_view name) {
  Statement& s = Prepare("SELECT data FROM vals WHERE key = ?1 AND uname = ?2");
  ResetGuard<Statement> g{s};
  s.Bind(1, key).Bind(2, ToUpperAscii(name));
  if (s.Step()) return s.Text(0);
  return std::nullopt;
}

bool SettingsStore::SetValue(KeyId key, std::string_view name, std::string_view data) {
  return Write([&] {
    // A key deleted since it was found gives false, so no value is stored for a key that is gone.
    if (!KeyExists(key)) return false;
    // On a clash only data changes, so the stored name keeps the case it was first written with.
    // Setting Color and then COLOR leaves the name Color with the new bytes, and the row keeps its
    // id.
    Statement& s = Prepare(
        "INSERT INTO vals(key, name, uname, data) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT(key, uname) DO UPDATE SET data = excluded.data");
    ResetGuard<Statement> g{s};
    s.Bind(1, key).Bind(2, name).Bind(3, ToUpperAscii(name)).BindBlob(4, data);
    s.Step();
    return true;
  });
}

bool SettingsStore::DeleteValue(KeyId key, std::string_view name) {
  return Write([&] {
    Statement& s = Prepare("DELETE FROM vals WHERE key = ?1 AND uname = ?2");
    ResetGuard<Statement> g{s};
    s.Bind(1, key).Bind(2, ToUpperAscii(name));
    s.Step();
    // sqlite3_changes counts the rows this DELETE removed, so a missing value or key gives false.
    return sqlite3_changes(db_) > 0;
  });
}

bool SettingsStore::DeleteTree(KeyId key) {
  // Hive roots are never deleted.
  if (key == HiveRoot(Hive::LocalMachine) || key == HiveRoot(Hive::ClassesRoot)) return false;
  return Write([&] {
    if (!KeyExists(key)) return false;
    Statement& tree = Prepare(
        "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent = t.id)"
        " SELECT id FROM t");
    std::vector<KeyId> ids;
    {
      ResetGuard<Statement> g{tree};
      tree.Bind(1, key);
      while (tree.Step()) ids.push_back(tree.Int(0));
    }
    Statement& dv = Prepare("DELETE FROM vals WHERE key = ?1");
    Statement& dk = Prepare("DELETE FROM keys WHERE id = ?1");
    // The tables declare no foreign keys, so each id's values and row can go in any order.
    for (KeyId id : ids) {
      {
        ResetGuard<Statement> g{dv};
        dv.Bind(1, id);
        dv.Step();
      }
      ResetGuard<Statement> g{dk};
      dk.Bind(1, id);
      dk.Step();
    }
    return true;
  });
}

std::vector<std::pair<std::string, std::string>> SettingsStore::Values(KeyId key) {
  return Read([&] {
    std::vector<std::pair<std::string, std::string>> out;
    // Ordering by id gives creation order, since an update through SetValue keeps the row's id.
    Statement& s = Prepare("SELECT name, data FROM vals WHERE key = ?1 ORDER BY id");
    ResetGuard<Statement> g{s};
    s.Bind(1, key);
    while (s.Step()) out.emplace_back(s.Text(0), s.Text(1));
    return out;
  });
}

std::vector<std::pair<KeyId, std::string>> SettingsStore::Subkeys(KeyId key) {
  return Read([&] {
    std::vector<std::pair<KeyId, std::string>> out;
    // Sorting on uname orders names without regard to ASCII case.
    Statement& s = Prepare("SELECT id, name FROM keys WHERE parent = ?1 ORDER BY uname");
    ResetGuard<Statement> g{s};
    s.Bind(1, key);
    while (s.Step()) out.emplace_back(s.Int(0), s.Text(1));
    return out;
  });
}

}  // namespace zephra::common
