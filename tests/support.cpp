/*
 * Gives each test an empty working directory and its own view of users.db. SetUp makes that
 * directory current, so relative paths resolve inside it until TearDown leaves and deletes it.
 * Queries use a connection separate from the code under test, and so see only what that has
 * committed.
 */
#include "tests/support.h"

#include <crypt.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tests {

namespace fs = std::filesystem;

void InTempDirectory::SetUp() {
  previous = fs::current_path();
  // Not TMPDIR, which may be closed to the user that the permission tests become.
  std::string name = "/tmp/userdb-test-XXXXXX";
  ASSERT_NE(mkdtemp(name.data()), nullptr);
  directory = name;
  fs::current_path(directory);
}

void InTempDirectory::TearDown() {
  fs::current_path(previous);
  // A test may have taken away permissions that the removal needs.
  fs::permissions(directory, fs::perms::owner_all);
  fs::remove_all(directory);
}

OtherConnection::OtherConnection() : connection(nullptr, sqlite3_close) {
  sqlite3* handle = nullptr;
  EXPECT_EQ(sqlite3_open("users.db", &handle), SQLITE_OK);
  connection.reset(handle);
}

Rows OtherConnection::Run(const std::string& sql) {
  const auto addRow = [](void* rows, int count, char** values, char** /*names*/) {
    // One string per row, with columns joined by '|': an id and a NULL give "id|NULL".
    std::string& row = static_cast<Rows*>(rows)->emplace_back();
    for (int i = 0; i < count; ++i) {
      if (i > 0) row += '|';
      row += values[i] != nullptr ? values[i] : "NULL";
    }
    return 0;
  };
  Rows rows;
  EXPECT_EQ(sqlite3_exec(connection.get(), sql.c_str(), addRow, &rows, nullptr), SQLITE_OK)
      << sql << ": " << sqlite3_errmsg(connection.get());
  return rows;
}

// The temporary connection closes on return, which ends any transaction that `sql` left open.
Rows Sql(const std::string& sql) { return OtherConnection().Run(sql); }

std::string ReadFile(const fs::path& path) {
  std::ostringstream content;
  content << std::ifstream(path, std::ios::binary).rdbuf();
  return content.str();
}

void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

bool HashMatches(const std::string& hash, const std::string& password) {
  // crypt reads method, cost and salt from the front of `hash`, so the right password reproduces
  // it whole.
  const char* again = crypt(password.c_str(), hash.c_str());
  return again != nullptr && hash == again;
}

}  // namespace tests
