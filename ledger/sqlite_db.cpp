/*
 * Wraps SQLite's C calls so that handles are freed by destructors and failed calls become IoErrors
 * through SqliteDb::check. A Statement is used in a circle: bind the values, step through the rows
 * and read their columns, then reset before binding again, because SQLite refuses new values while
 * a statement is part way through. A Statement points at its SqliteDb, which must outlive it and
 * stay where it is.
 */
#include "ledger/sqlite_db.h"

#include <sqlite3.h>

#include "base/error.h"
#include "base/utf8_path.h"

namespace vorn::ledger {

namespace {

class SqliteCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "sqlite"; }
  std::string message(int code) const override { return sqlite3_errstr(code); }
};

}  // namespace

const std::error_category& sqliteCategory() {
  static const SqliteCategory category;
  return category;
}

bool isDamagedDatabase(std::error_code reason) {
  // An extended code keeps its primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is
  // 11, SQLITE_CORRUPT.
  const int primary = reason.value() & 0xff;
  return reason.category() == sqliteCategory() && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB);
}

SqliteDb::SqliteDb(const std::filesystem::path& file) : file_(file) {
  // A connection is used by one thread at a time (the batch's, or the
  // report's reader), so SQLite need not lock it around every call: a
  // year's report reads millions of columns.
  const int code = sqlite3_open_v2(pathUtf8(file).c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite may hand out a connection even when opening fails. It is closed here because the
  // destructor does not run for a constructor that throws.
  if (code != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw IoError(IoError::Kind::CreateOutput, file, "cannot open the trip ledger", {code, sqliteCategory()});
  }
  sqlite3_extended_result_codes(db_, 1);
  // Another process holds the database only in the moment between our lock's
  // release and its own; a short wait covers that.
  sqlite3_busy_timeout(db_, 5000);
}

SqliteDb::~SqliteDb() { sqlite3_close(db_); }

void SqliteDb::check(int code, std::string_view what) const {
  if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
  // The connection's own extended code says more than `code` and is preferred; `code` serves when
  // the connection has recorded no error.
  throw IoError(IoError::Kind::WriteOutput, file_, std::string(what) + " in the trip ledger",
                {sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : code, sqliteCategory()});
}

void SqliteDb::exec(std::string_view sql) {
  // sqlite3_exec needs a terminated string, hence the copy. It runs all the statements in the
  // text, so a whole schema step goes in one call, and drops any rows.
  check(sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr), "cannot run a statement");
}

Statement SqliteDb::prepare(std::string_view sql) { return Statement(*this, sql); }

std::int64_t SqliteDb::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

Statement::Statement(SqliteDb& db, std::string_view sql) : db_(&db) {
  // The persistent flag tells SQLite that the statement will be kept and used many times.
  db.check(sqlite3_prepare_v3(db.db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                              nullptr),
           "cannot prepare a statement");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The source gives up its handle, so its destructor finalizes a null pointer, which does nothing.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement& Statement::bind(int index, std::int64_t value) {
  db_->check(sqlite3_bind_int64(stmt_, index, value), "cannot bind a value");
  return *this;
}

Statement& Statement::bindReal(int index, double value) {
  db_->check(sqlite3_bind_double(stmt_, index, value), "cannot bind a value");
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so a caller may bind a temporary string
  // that is gone before step().
  db_->check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT),
             "cannot bind a value");
  return *this;
}

Statement& Statement::bindOptional(int index, const std::optional<std::string>& text) {
  return text ? bind(index, std::string_view(*text)) : bindNull(index);
}

Statement& Statement::bindNull(int index) {
  db_->check(sqlite3_bind_null(stmt_, index), "cannot bind a value");
  return *this;
}

bool Statement::step() {
  const int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  const int primary = code & 0xff;
  // Resetting before the throw leaves the statement ready to be bound again if the caller goes on
  // after the error.
  sqlite3_reset(stmt_);
  db_->check(primary == SQLITE_OK ? SQLITE_ERROR : code, "cannot read or write");
  return false;
}

void Statement::run() {
  while (step()) {
  }
  reset();
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  // A reset alone keeps the old values; clearing them makes each parameter NULL until it is bound
  // again.
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string_view Statement::textView(int column) const {
  // The text is fetched before its length, since fetching may convert the value and the length
  // must be that of the converted text. NULL gives an empty view, as empty text does; isNull()
  // tells them apart.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string_view();
}

std::string Statement::text(int column) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// IMMEDIATE takes the write lock now, so a busy database fails here and not at the first write.
Transaction::Transaction(SqliteDb& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!open_) return;
  try {
    db_.exec("ROLLBACK");
  } catch (const IoError&) {
    // the connection is going anyway; the journal rolls it back on the next open
  }
}

void Transaction::commit() {
  db_.exec("COMMIT");
  // Reached only when COMMIT succeeded; if it throws, the destructor still rolls back.
  open_ = false;
}

}  // namespace vorn::ledger
