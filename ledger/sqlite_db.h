#pragma once
// A thin hold on an SQLite database: one connection, statements prepared
// with their values bound, errors thrown with the database's path. Only the
// ledger layer speaks SQL.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vorn::ledger {

// SQLite's result codes as error codes: a failed call is thrown as an
// IoError (base/error.h) naming the database file, with SQLite's text of
// the code as the reason.
const std::error_category& sqliteCategory();
// True for the codes of a file that is no database or a damaged one.
bool isDamagedDatabase(std::error_code reason);

class Statement;

class SqliteDb {
 public:
  // Opens (or creates) the database file; throws IoError.
  explicit SqliteDb(const std::filesystem::path& file);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  void exec(std::string_view sql);
  Statement prepare(std::string_view sql);
  std::int64_t lastInsertId() const;
  const std::filesystem::path& file() const { return file_; }
  // Throws IoError for a call's result code `code` when it failed.
  void check(int code, std::string_view what) const;

 private:
  friend class Statement;
  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
};

class Statement {
 public:
  Statement(SqliteDb& db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, as in SQL's "?1".
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view text);
  Statement& bindOptional(int index, const std::optional<std::string>& text);
  Statement& bindNull(int index);
  Statement& bindReal(int index, double value);

  // Runs a step: true while a row is there to read.
  bool step();
  // Runs to the end and makes the statement ready for new values.
  void run();
  void reset();

  std::int64_t integer(int column) const;
  std::string text(int column) const;
  // The column's text, valid until the next step or reset.
  std::string_view textView(int column) const;
  double real(int column) const;
  bool isNull(int column) const;

 private:
  SqliteDb* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A transaction that is rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(SqliteDb& db);
  ~Transaction();
  void commit();

 private:
  SqliteDb& db_;
  bool open_ = true;
};

}  // namespace vorn::ledger
