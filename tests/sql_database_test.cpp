/*
 * Exercises the database class on files in a fresh temporary directory. The tests cover when the
 * file is opened, how long the one connection lives, how errors are worded and which results pass
 * as booleans. An empty message stands for success.
 */
#include "platform/sql_database.h"

#include <gtest/gtest.h>

#include "tests/support.h"

namespace tests {
namespace {

using SqlDatabaseTest = InTempDirectory;

TEST_F(SqlDatabaseTest, OpensAtTheFirstStatementWithItsSettings) {
  platform::SqlDatabase database("some.db");
  EXPECT_TRUE(std::filesystem::is_empty("."));

  // Each query does its own comparison, since QueryBool accepts only 1 or 0. The last two cover
  // settings that the class leaves alone.
  for (const char* setting : {"SELECT timeout = 5000 FROM pragma_busy_timeout",
                              "SELECT locking_mode = 'normal' FROM pragma_locking_mode",
                              "SELECT synchronous = 1 FROM pragma_synchronous",
                              "SELECT journal_mode = 'delete' FROM pragma_journal_mode",
                              "SELECT foreign_keys = 0 FROM pragma_foreign_keys"}) {
    EXPECT_TRUE(database.QueryBool(setting).Value) << setting;
  }
  EXPECT_TRUE(std::filesystem::exists("some.db"));
}

TEST_F(SqlDatabaseTest, OneConnectionServesEveryStatementUntilClose) {
  platform::SqlDatabase database("users.db");
  EXPECT_EQ(database.Execute("CREATE TEMP TABLE mine (x)").Message(), "");
  EXPECT_EQ(database.Execute("BEGIN EXCLUSIVE").Message(), "");
  // A temporary table is visible only to the connection that created it, so this fails if a second
  // one was opened.
  EXPECT_EQ(database.Execute("INSERT INTO mine VALUES (1)").Message(), "");
  EXPECT_EQ(database.Close().Message(), "");
  Sql("BEGIN EXCLUSIVE");  // Fails if the lock is still held.
}

TEST_F(SqlDatabaseTest, SystemDescriptionFollowsOnlyTheFailureItBelongsTo) {
  platform::SqlDatabase database("some.db");
  ASSERT_EQ(database.Execute("CREATE TABLE t (x)").Message(), "");
  // A directory in the journal's place keeps SQLite from creating its rollback journal.
  std::filesystem::create_directory("some.db-journal");
  EXPECT_EQ(database.Execute("DROP TABLE t").Message(), "disk I/O error: is a directory");
  std::filesystem::remove("some.db-journal");
  // The earlier "is a directory" must not be appended to this error, which has no system cause.
  EXPECT_EQ(database.Execute("DROP TABLE u").Message(), "no such table: u");
}

TEST_F(SqlDatabaseTest, OnlyOneAndZeroAreBooleans) {
  platform::SqlDatabase database("some.db");
  for (const char* query : {"SELECT 2", "SELECT NULL", "SELECT 'yes'", "SELECT 1 WHERE 0"}) {
    const auto [value, err] = database.QueryBool(query);
    EXPECT_TRUE(err) << query;
    EXPECT_FALSE(value) << query;
  }
}

}  // namespace
}  // namespace tests
