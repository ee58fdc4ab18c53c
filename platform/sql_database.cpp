#include "platform/sql_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>

namespace platform {
namespace {

constexpr int OPEN_FLAGS =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI;

// The timeout comes first so that it already covers the first read of the file.
constexpr std::array PRAGMAS = {
    "PRAGMA busy_timeout = 5000;",
    "PRAGMA locking_mode = NORMAL;",
    "PRAGMA synchronous = NORMAL;",
};

// Describes the call on `connection` that has just failed with `code`.
Error databaseError(sqlite3* connection, int code) {
  std::string text = sqlite3_errmsg(connection);
  if (text.empty()) text = sqlite3_errstr(code);

  // Only these failures set SQLite's errno; after the others it may be stale.
  const bool systemFailed =
      code == SQLITE_CANTOPEN ||
      (code == SQLITE_IOERR && sqlite3_extended_errcode(connection) != SQLITE_IOERR_NOMEM);
  if (const int number = sqlite3_system_errno(connection); systemFailed && number != 0) {
    text += ": " + SystemError(number).Message();
  }
  return Error(std::move(text));
}

int bindValue(sqlite3_stmt* statement, int index, bool value) {
  return sqlite3_bind_int(statement, index, value ? 1 : 0);
}

int bindValue(sqlite3_stmt* statement, int index, const std::string& text) {
  // Clamped so that a huge text is refused as too big rather than cut short.
  const int size = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
  return sqlite3_bind_text(statement, index, text.data(), size, SQLITE_TRANSIENT);
}

}  // namespace

// SQLite would read a name that begins with "file:" as a URI, options and all.
SqlDatabase::SqlDatabase(const std::string& filePath)
    : path(filePath.starts_with("file:") ? "./" + filePath : filePath) {}

Error SqlDatabase::Execute(const char* sql, SqlArguments arguments) {
  auto [statement, prepareErr] = prepare(sql, arguments);
  if (prepareErr) return prepareErr;

  const int code = sqlite3_step(statement.get());
  if (code != SQLITE_DONE) return databaseError(connection.get(), code);
  return finalize(std::move(statement));
}

Result<bool> SqlDatabase::QueryBool(const char* sql, SqlArguments arguments) {
  auto [statement, prepareErr] = prepare(sql, arguments);
  if (prepareErr) return {false, prepareErr};

  const int code = sqlite3_step(statement.get());
  if (code == SQLITE_DONE) return {false, Error("query returned no row")};
  if (code != SQLITE_ROW) return {false, databaseError(connection.get(), code)};

  const bool isInteger = sqlite3_column_type(statement.get(), 0) == SQLITE_INTEGER;
  const sqlite3_int64 value = sqlite3_column_int64(statement.get(), 0);
  if (!isInteger || (value != 0 && value != 1)) return {false, Error("query returned no boolean")};

  if (const Error err = finalize(std::move(statement))) return {false, err};
  return {value == 1, {}};
}

Error SqlDatabase::Close() {
  closed = true;
  const int code = sqlite3_close_v2(connection.release());  // A null handle is a no-op.
  return code == SQLITE_OK ? Error() : Error(sqlite3_errstr(code));
}

Error SqlDatabase::connect() {
  if (closed) return Error("database is closed");
  if (connection) return {};
  if (sqlite3_threadsafe() == 0) {
    return Error("sqlite library was not compiled for thread-safe operation");
  }

  sqlite3* handle = nullptr;
  int code = sqlite3_open_v2(path.c_str(), &handle, OPEN_FLAGS, nullptr);
  Connection opened(handle);  // Even a failed open gives a handle to close.
  if (code != SQLITE_OK) return databaseError(handle, code);

  for (const char* pragma : PRAGMAS) {
    code = sqlite3_exec(handle, pragma, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return databaseError(handle, code);
  }
  connection = std::move(opened);
  return {};
}

Result<SqlDatabase::Statement> SqlDatabase::prepare(const char* sql, SqlArguments arguments) {
  if (const Error err = connect()) return {nullptr, err};

  sqlite3_stmt* handle = nullptr;
  int code = sqlite3_prepare_v2(connection.get(), sql, -1, &handle, nullptr);
  Statement statement(handle);
  if (code != SQLITE_OK) return {nullptr, databaseError(connection.get(), code)};

  int index = 0;
  for (const auto& argument : arguments) {
    ++index;
    code = std::visit([&](const auto& value) { return bindValue(handle, index, value); }, argument);
    if (code != SQLITE_OK) return {nullptr, databaseError(connection.get(), code)};
  }
  return {std::move(statement), {}};
}

Error SqlDatabase::finalize(Statement statement) {
  const int code = sqlite3_finalize(statement.release());
  return code == SQLITE_OK ? Error() : databaseError(connection.get(), code);
}

void SqlDatabase::Deleter::operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }

void SqlDatabase::Deleter::operator()(sqlite3_stmt* handle) const { sqlite3_finalize(handle); }

}  // namespace platform
