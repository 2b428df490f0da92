/*
 * Wraps libpq so that every failure becomes a PgError carrying the server's or library's message.
 * PgResult shares one libpq result among its copies. PgCopy starts COPY FROM STDIN through Exec,
 * streams pieces with Put and must reach End to read the server's verdict; if End is never
 * reached, its destructor cancels the copy. PgTransaction sends BEGIN when made and ROLLBACK when
 * destroyed unless Commit ran.
 */
#include "pg.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace zephra::store {

namespace {

// libpq hands back no connection object only when it cannot allocate one, hence the fixed text;
// trailing newlines and spaces are cut so the message fits on one line.
std::string ErrorOf(pg_conn* conn) {
  std::string text = conn ? PQerrorMessage(conn) : "out of memory";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

// PQclear frees the result when the last copy is gone; a default-made result holds none, and Rows
// and Columns then give 0.
PgResult::PgResult(pg_result* result) : result_(result, PQclear) {}
int PgResult::Rows() const { return result_ ? PQntuples(result_.get()) : 0; }
int PgResult::Columns() const { return result_ ? PQnfields(result_.get()) : 0; }
bool PgResult::IsNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
std::string PgResult::Text(int row, int column) const {
  return std::string(PQgetvalue(result_.get(), row, column), static_cast<size_t>(PQgetlength(result_.get(), row, column)));
}
// libpq gives SQL NULL as an empty string, so Integer and Number read it as 0; check IsNull when
// that matters.
long long PgResult::Integer(int row, int column) const { return std::strtoll(PQgetvalue(result_.get(), row, column), nullptr, 10); }
double PgResult::Number(int row, int column) const { return std::strtod(PQgetvalue(result_.get(), row, column), nullptr); }

PgConnection::PgConnection(const std::string& conninfo) {
  conn_ = PQconnectdb(conninfo.c_str());
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    // The message is read before PQfinish frees the connection that holds it.
    const std::string text = ErrorOf(conn_);
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    throw PgError(text);
  }
  // Numbers travel as text: every digit of a double must survive the trip.
  Exec("SET extra_float_digits = 3; SET client_encoding = 'UTF8'");
}

PgConnection::~PgConnection() {
  if (conn_) PQfinish(conn_);
}

bool PgConnection::Healthy() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

PgResult PgConnection::Exec(const std::string& sql) {
  // PQexec runs a batch of statements; the first failure stops it and its result is the one
  // returned.
  pg_result* raw = PQexec(conn_, sql.c_str());
  const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
  // COPY_IN is accepted so that a COPY ... FROM STDIN started here leaves the connection waiting
  // for PgCopy's data.
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_COPY_IN) {
    std::string text = raw ? PQresultErrorMessage(raw) : ErrorOf(conn_);
    if (raw) PQclear(raw);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    throw PgError(text.empty() ? ErrorOf(conn_) : text);
  }
  return PgResult(raw);
}

namespace {

// The result of a statement with parameters; raises with the server's message when it failed.
PgResult ResultOf(pg_conn* conn, pg_result* raw) {
  const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    std::string text = raw ? PQresultErrorMessage(raw) : ErrorOf(conn);
    if (raw) PQclear(raw);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    throw PgError(text.empty() ? ErrorOf(conn) : text);
  }
  return PgResult(raw);
}

}  // namespace

PgResult PgConnection::Exec(const std::string& sql, const std::vector<PgParam>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  // An empty PgParam becomes a null pointer, which libpq sends as SQL NULL; no types are given, so
  // the server infers each one from the statement.
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  return ResultOf(conn_, PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                      nullptr, nullptr, 0));
}

PgResult PgConnection::ExecBinary(const std::string& sql, const std::vector<PgBinaryParam>& params) {
  std::vector<Oid> types;
  std::vector<const char*> values;
  std::vector<int> lengths;
  // Each parameter goes in binary format (1) with its own length and type; the vectors must live
  // until PQexecParams returns.
  const std::vector<int> formats(params.size(), 1);
  for (const auto& p : params) {
    types.push_back(p.type);
    values.push_back(p.bytes.data() ? p.bytes.data() : "");  // no pointer would mean NULL
    lengths.push_back(static_cast<int>(p.bytes.size()));
  }
  return ResultOf(conn_, PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), types.data(), values.data(),
                                      lengths.data(), formats.data(), 0));
}

void PgConnection::CopyIn(const std::string& copySql, std::string_view rows) {
  PgCopy copy(*this, copySql);
  copy.Put(rows);
  copy.End();
}

// The COPY_IN result is dropped; from here the connection takes only copy data until End or the
// destructor closes the copy.
PgCopy::PgCopy(PgConnection& c, const std::string& copySql) : c_(c) { c_.Exec(copySql); }

PgCopy::~PgCopy() {
  if (!open_) return;
  // Tells the server the copy failed, and takes its answer, so the connection can go on.
  if (PQputCopyEnd(c_.conn_, "abandoned by the client") == 1) {
    while (pg_result* raw = PQgetResult(c_.conn_)) PQclear(raw);
  }
}

void PgCopy::Put(std::string_view bytes) {
  // PQputCopyData returns 1 when the data was queued; any other answer raises.
  if (!bytes.empty() && PQputCopyData(c_.conn_, bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw PgError(ErrorOf(c_.conn_));
  }
}

void PgCopy::End() {
  // Cleared first, so the destructor never sends a second end, even when End itself raises.
  open_ = false;
  if (PQputCopyEnd(c_.conn_, nullptr) != 1) throw PgError(ErrorOf(c_.conn_));
  std::string failure;
  // Every pending result must be read before the connection takes another command; only the first
  // failure's message is kept.
  while (pg_result* raw = PQgetResult(c_.conn_)) {
    if (PQresultStatus(raw) != PGRES_COMMAND_OK && failure.empty()) failure = PQresultErrorMessage(raw);
    PQclear(raw);
  }
  if (!failure.empty()) {
    while (!failure.empty() && failure.back() == '\n') failure.pop_back();
    throw PgError(failure);
  }
}

// Appends only the escaped text: the caller adds the tab between fields and the newline after a
// row. A tab inside a name becomes backslash-t, so it is not read as a field break.
void AppendCopyField(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

PgTransaction::~PgTransaction() {
  if (done_) return;
  // Rolls back only on a usable connection, and swallows PgError, because a destructor that throws
  // during unwinding ends the program.
  try {
    if (c_.Healthy()) c_.Exec("ROLLBACK");
  } catch (const PgError&) {
  }
}

}  // namespace zephra::store
