#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace tests {

// Runs each test in an empty working directory of its own.
class InTempDirectory : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  std::filesystem::path previous;
  std::filesystem::path directory;
};

using Rows = std::vector<std::string>;

// Another program's view of ./users.db: plain SQLite, with none of the code under test.
class OtherConnection {
 public:
  OtherConnection();

  // Runs statements that must succeed, and returns their rows with "|" between the columns.
  Rows Run(const std::string& sql);

 private:
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection;
};

// Runs `sql` on a connection that lasts for just this call.
Rows Sql(const std::string& sql);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

// Checks `hash` with crypt(3), a bcrypt that is not the one under test.
bool HashMatches(const std::string& hash, const std::string& password);

}  // namespace tests
