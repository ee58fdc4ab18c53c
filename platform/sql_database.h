#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <variant>

#include "platform/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The values of a statement's "?" parameters, in order.
using SqlArguments = std::initializer_list<std::variant<std::string, bool>>;

// An SQLite file, reached through one connection that the first statement opens. Each statement
// commits on its own, and waits up to five seconds for a lock that someone else holds.
class SqlDatabase {
 public:
  // Touches no file. `filePath` is a plain path without NUL bytes, never read as a URI.
  explicit SqlDatabase(const std::string& filePath);

  // Runs one statement that yields no rows.
  Error Execute(const char* sql, SqlArguments arguments = {});

  // Runs a query whose first row begins with the integer 1 or 0; any other outcome is an error.
  Result<bool> QueryBool(const char* sql, SqlArguments arguments = {});

  // Releases the connection, if there is one, and refuses all later statements.
  Error Close();

 private:
  struct Deleter {
    void operator()(sqlite3* handle) const;
    void operator()(sqlite3_stmt* handle) const;
  };
  using Connection = std::unique_ptr<sqlite3, Deleter>;
  using Statement = std::unique_ptr<sqlite3_stmt, Deleter>;

  Error connect();
  Result<Statement> prepare(const char* sql, SqlArguments arguments);
  Error finalize(Statement statement);

  std::string path;
  Connection connection;
  bool closed = false;
};

}  // namespace platform
