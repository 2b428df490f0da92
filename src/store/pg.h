#pragma once
// A thin owner of a libpq connection: statements with text or binary parameters, results read
// as text, and COPY FROM STDIN for bulk rows. Every failure is a PgError with the server's message.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace zephra::store {

class PgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PgResult {
 public:
  PgResult() = default;
  explicit PgResult(pg_result* result);
  int Rows() const;
  int Columns() const;
  bool IsNull(int row, int column) const;
  std::string Text(int row, int column) const;
  long long Integer(int row, int column) const;
  double Number(int row, int column) const;

 private:
  std::shared_ptr<pg_result> result_;
};

// A parameter: text, or SQL NULL when empty.
using PgParam = std::optional<std::string>;

// A parameter in its binary form, of the type with the given OID.
struct PgBinaryParam {
  unsigned type;
  std::string_view bytes;
};

class PgConnection {
 public:
  // Connects with a libpq connection string ("host=/run/pg dbname=results user=station").
  // Raises PgError when the server cannot be reached or refuses.
  explicit PgConnection(const std::string& conninfo);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Runs one or more statements without parameters.
  PgResult Exec(const std::string& sql);
  // Runs one statement with $1.. parameters given as text.
  PgResult Exec(const std::string& sql, const std::vector<PgParam>& params);
  // Runs one statement with $1.. parameters given in their binary form (the result is text).
  PgResult ExecBinary(const std::string& sql, const std::vector<PgBinaryParam>& params);
  // COPY ... FROM STDIN: sends the rows in one go.
  void CopyIn(const std::string& copySql, std::string_view rows);
  // True while the connection is usable.
  bool Healthy() const;

 private:
  friend class PgCopy;
  pg_conn* conn_ = nullptr;
};

// COPY ... FROM STDIN fed piece by piece, so that a large load goes through one small buffer
// that stays in the processor's cache: Put each piece, then End. A copy left without End (an
// exception on the way) is abandoned, and the transaction it was in fails.
class PgCopy {
 public:
  PgCopy(PgConnection& c, const std::string& copySql);
  ~PgCopy();
  PgCopy(const PgCopy&) = delete;
  PgCopy& operator=(const PgCopy&) = delete;
  void Put(std::string_view bytes);
  // Ends the copy; raises PgError with the server's message when it refused the rows.
  void End();

 private:
  PgConnection& c_;
  bool open_ = true;
};

// Escapes a field of COPY's text format: backslash, tab, LF and CR.
void AppendCopyField(std::string& out, const std::string& text);

// RAII transaction: rolled back unless Commit() was called.
class PgTransaction {
 public:
  explicit PgTransaction(PgConnection& c) : c_(c) { c_.Exec("BEGIN"); }
  ~PgTransaction();
  void Commit() {
    c_.Exec("COMMIT");
    done_ = true;
  }

 private:
  PgConnection& c_;
  bool done_ = false;
};

}  // namespace zephra::store
