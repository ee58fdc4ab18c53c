/*
 * Checks UserDatabase against real files: each test drives the store, then compares its answers
 * with what a separate SQLite connection, crypt(3) or the raw bytes of users.db show. The
 * fixture's store has no directory set, so its users.db lands in the test's own working directory.
 * An empty error message stands for success throughout. Permission checks run in a forked child,
 * whose exit status carries any failure back to the parent.
 */
#include "users/user_database.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "tests/support.h"

namespace tests {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;
using testing::MatchesRegex;
using users::UserDatabase;

constexpr uid_t NOBODY = 65534;
// The fixed 4 is the version digit. The digit from 89ab holds the variant, whose two top bits are
// 10.
constexpr const char* UUID_V4 =
    "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";

// Root ignores file permissions, so `checks` run in a child that has given it up.
void withoutPrivileges(const std::function<void()>& checks) {
  // Output still buffered at the fork would be copied into the child and printed twice.
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    // The group has to change first, because after setuid the process lacks the right to change
    // it. A run that is not root has nothing to drop.
    const bool dropped = geteuid() != 0 || (setgid(NOBODY) == 0 && setuid(NOBODY) == 0);
    EXPECT_TRUE(dropped);
    checks();
    std::fflush(stdout);
    // The child's test results are lost with its memory, so the exit status reports them. _exit
    // also keeps the child from running the parent's cleanup, and it flushes nothing, hence the
    // fflush before it.
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  // Stays -1 if fork or waitpid fails, so checks that never ran count as a failure.
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
}

// Works on a store of its own, leaving the fixture's connection as it was.
std::string initializeIn(const std::string& directory) {
  UserDatabase store;
  store.SetDirectory(directory);
  return store.Initialize().Message();
}

class UserDatabaseTest : public InTempDirectory {
 protected:
  // Adds an account that must be accepted, and returns its stored hash.
  std::string add(const std::string& username, const std::string& password = "secret") {
    const auto [id, err] = store.CreateUser(username, password, false);
    EXPECT_EQ(err.Message(), "");
    // Looks up by id, since a name may hold quotes or a NUL that would break the statement. at(0)
    // throws if the row is missing.
    return Sql("SELECT password FROM users WHERE id = '" + id + "'").at(0);
  }

  // A lookup error fails the test here, so false can be read as "no such account".
  bool exists(const std::string& username) {
    const auto [found, err] = store.UsernameExists(username);
    EXPECT_EQ(err.Message(), "");
    return found;
  }

  UserDatabase store;
};

TEST_F(UserDatabaseTest, NewFileHasTheExactSchemaAndMode) {
  // With the common mask 022, a file created as 0666 would also end up 0644. A zero mask exposes
  // the mode really asked for.
  const mode_t mask = umask(0);
  EXPECT_EQ(store.Initialize().Message(), "");
  umask(mask);

  const std::string users =
      "CREATE TABLE users (\n        id TEXT PRIMARY KEY,\n        username TEXT UNIQUE,\n"
      "        password TEXT,\n        is_admin INTEGER\n    )";
  const std::string sessions =
      "CREATE TABLE sessions (\n        token TEXT PRIMARY KEY,\n        user_id INTEGER,\n"
      "        expiry_date TIMESTAMP,\n        FOREIGN KEY (user_id) REFERENCES users(id)\n    )";
  // Automatic indexes have no SQL text, so their names stand in. SQLite stores the statements
  // without IF NOT EXISTS.
  EXPECT_EQ(Sql("SELECT coalesce(sql, name) FROM sqlite_schema"),
            (Rows{users, "sqlite_autoindex_users_1", "sqlite_autoindex_users_2", sessions,
                  "sqlite_autoindex_sessions_1"}));
  EXPECT_EQ(fs::status("users.db").permissions(), fs::perms{0644});
  EXPECT_FALSE(fs::exists("users.db-journal"));
}

TEST_F(UserDatabaseTest, DirectoryIsAPlainPathCleanedLexically) {
  // Each pair holds the directory given and the one that must receive the file. "missing" never
  // exists, so its ".." must be removed as text. "file:" and "?" have a meaning in SQLite's URI
  // names but must count here as ordinary characters.
  const std::vector<std::pair<std::string, fs::path>> cases = {
      {".//a/./", "a"},
      {"missing/../b", "b"},
      {fs::absolute("c"), "c"},
      {"file:d", "file:d"},
      {"./file:e?mode=memory&x=", "file:e?mode=memory&x="},
      {"f?mode=ro", "f?mode=ro"}};
  for (const auto& [given, actual] : cases) {
    fs::create_directory(actual);
    EXPECT_EQ(initializeIn(given), "") << given;
    EXPECT_TRUE(fs::exists(actual / "users.db")) << given;
  }
}

TEST_F(UserDatabaseTest, UnusableDirectoryIsReportedAndNothingIsCreated) {
  EXPECT_EQ(initializeIn("missing"),
            "error creating users table: unable to open database file: no such file or directory");
  EXPECT_EQ(initializeIn("a\0b"s), "database directory contains a NUL byte");
  // As text this path reduces to the working directory and loses its NUL, so the check has to come
  // before the path is cleaned.
  EXPECT_EQ(initializeIn("a\0b/.."s), "database directory contains a NUL byte");
  EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(UserDatabaseTest, FileThatIsNoDatabaseIsLeftAlone) {
  WriteFile("users.db", "somebody's notes");
  EXPECT_EQ(store.Initialize().Message(), "error creating users table: file is not a database");
  EXPECT_EQ(store.Close().Message(), "");
  EXPECT_EQ(ReadFile("users.db"), "somebody's notes");
}

TEST_F(UserDatabaseTest, ForeignUsersTableIsKeptAndFailsLater) {
  Sql("CREATE TABLE users (name); INSERT INTO users VALUES ('admin')");
  // IF NOT EXISTS compares only the table's name, so the wrong columns go unnoticed until a
  // statement uses them.
  ASSERT_EQ(store.Initialize().Message(), "");
  EXPECT_EQ(store.UsernameExists("admin").Err.Message(), "no such column: username");
  EXPECT_EQ(store.CreateUser("admin", "secret", true).Err.Message(),
            "table users has no column named id");
  EXPECT_EQ(Sql("SELECT * FROM users; SELECT count(*) FROM sessions"), (Rows{"admin", "0"}));
}

TEST_F(UserDatabaseTest, CompleteFileIsNotWrittenAndWorksReadOnly) {
  ASSERT_EQ(store.Initialize().Message(), "");
  add("admin");
  const std::string before = ReadFile("users.db");
  ASSERT_EQ(store.Initialize().Message(), "");
  // Closed before the fork, because a SQLite connection must not be carried into a child process.
  ASSERT_EQ(store.Close().Message(), "");

  fs::permissions("users.db", fs::perms{0444});
  // Without write permission on the directory, no journal can be created beside the database
  // either.
  fs::permissions(".", fs::perms{0555});
  withoutPrivileges([&] {
    EXPECT_EQ(store.Initialize().Message(), "");
    EXPECT_TRUE(exists("admin"));
    EXPECT_EQ(store.CreateUser("other", "secret", false).Err.Message(),
              "attempt to write a readonly database");
  });
  EXPECT_EQ(ReadFile("users.db"), before);
}

TEST_F(UserDatabaseTest, MissingPermissionsAreReportedByTheStepThatNeedsThem) {
  struct Case {
    std::string Schema;
    fs::perms Mode;
    std::string Message;
  };
  // With no tables, the first CREATE needs to write and fails. With users present that step does
  // nothing, so sessions is the first to fail. With no permissions at all, even opening fails.
  const std::vector<Case> cases = {
      {"", fs::perms{0444}, "error creating users table: attempt to write a readonly database"},
      {"CREATE TABLE users (id)", fs::perms{0444},
       "error creating sessions table: attempt to write a readonly database"},
      {"", fs::perms::none,
       "error creating users table: unable to open database file: permission denied"}};
  // The unprivileged child must be able to enter the directory, but not write to it.
  fs::permissions(".", fs::perms{0755});
  for (const Case& c : cases) {
    Sql(c.Schema);
    const std::string before = ReadFile("users.db");
    fs::permissions("users.db", c.Mode);
    withoutPrivileges([&] { EXPECT_EQ(initializeIn("."), c.Message); });
    // Outside root, ReadFile could not open a file left with no permissions.
    fs::permissions("users.db", fs::perms{0644});
    EXPECT_EQ(ReadFile("users.db"), before);
    fs::remove("users.db");
  }
}

TEST_F(UserDatabaseTest, HeldLockFailsEachOperationAfterFiveSeconds) {
  ASSERT_EQ(store.Initialize().Message(), "");
  const std::string before = ReadFile("users.db");
  OtherConnection other;
  // An exclusive lock shuts out readers too, so even the lookup has to wait.
  other.Run("BEGIN EXCLUSIVE");

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(initializeIn("."), "error creating users table: database is locked");
  EXPECT_EQ(store.UsernameExists("admin").Err.Message(), "database is locked");
  EXPECT_EQ(store.CreateUser("admin", "secret", true).Err.Message(), "database is locked");
  // Three operations waiting five seconds each take at least 15 seconds in total.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3 * 5s);

  other.Run("ROLLBACK");
  EXPECT_EQ(ReadFile("users.db"), before);
  add("admin");
}

TEST_F(UserDatabaseTest, AccountsGetTheirOwnIdSaltAndFlag) {
  ASSERT_EQ(store.Initialize().Message(), "");
  const std::string ann = store.CreateUser("ann", "secret", true).Value;
  const std::string bob = store.CreateUser("bob", "secret", false).Value;

  EXPECT_THAT((Rows{ann, bob}), testing::Each(MatchesRegex(UUID_V4)));
  // quote() would show a flag stored as text as '1', with its quotes, and so tells it from the
  // integer 1.
  EXPECT_EQ(Sql("SELECT id, username, quote(is_admin) FROM users ORDER BY username"),
            (Rows{ann + "|ann|1", bob + "|bob|0"}));
  // Both accounts share a password, so two distinct hashes prove different salts. The 53
  // characters after the cost are 22 of salt and 31 of hash.
  EXPECT_THAT(Sql("SELECT DISTINCT password FROM users"),
              testing::AllOf(testing::SizeIs(2),
                             testing::Each(MatchesRegex(R"(\$2a\$10\$[./A-Za-z0-9]{53})"))));
}

TEST_F(UserDatabaseTest, NamesKeepEveryByte) {
  ASSERT_EQ(store.Initialize().Message(), "");
  // This row's username is NULL, which must not be taken for the empty name tried below.
  Sql("INSERT INTO users (id) VALUES ('nameless')");
  const std::vector<std::pair<std::string, std::string>> namesAndHex = {
      {"ab", "6162"}, {"Ab", "4162"}, {"ab ", "616220"},    {"ab\0c"s, "61620063"},
      {"", ""},       {"%", "25"},    {"';--", "273B2D2D"}, {"\xff", "FF"}};
  for (const auto& [name, hex] : namesAndHex) {
    // Earlier names are still in the table, so "Ab" and "ab " must each be told apart from "ab".
    EXPECT_FALSE(exists(name)) << hex;
    add(name);
    EXPECT_TRUE(exists(name)) << hex;
    EXPECT_EQ(Sql("SELECT typeof(username), hex(username) FROM users ORDER BY rowid DESC LIMIT 1"),
              Rows{"text|" + hex});
  }
}

TEST_F(UserDatabaseTest, HashesAgreeWithAnotherBcrypt) {
  ASSERT_EQ(store.Initialize().Message(), "");
  for (const std::string& password : {""s, " pässwörd "s, std::string(71, 'x') + "y"}) {
    // The password doubles as the username, which keeps the names unique.
    const std::string hash = add(password, password);
    EXPECT_TRUE(HashMatches(hash, password)) << password;
    // The 72-byte password differs from this one only in its last byte, so a hash that dropped
    // that byte would match.
    EXPECT_FALSE(HashMatches(hash, std::string(72, 'x'))) << password;
  }
}

// crypt(3) cannot be given a NUL. But bcrypt repeats its key with a NUL in between, so by its
// definition "abc\0abc" hashes like "abc", and any other tail does not.
TEST_F(UserDatabaseTest, PasswordBytesAfterANulCount) {
  ASSERT_EQ(store.Initialize().Message(), "");
  EXPECT_TRUE(HashMatches(add("ann", "abc\0abc"s), "abc"));
  // A hash that stopped at the NUL would match here.
  EXPECT_FALSE(HashMatches(add("bob", "abc\0def"s), "abc"));
}

TEST_F(UserDatabaseTest, RefusedAccountChangesNothingAndTheStoreGoesOn) {
  ASSERT_EQ(store.Initialize().Message(), "");
  add("admin");
  const std::string before = ReadFile("users.db");

  const auto taken = store.CreateUser("admin", "other", true);
  EXPECT_EQ(taken.Err.Message(), "UNIQUE constraint failed: users.username");
  // The id is made before the insert, so it accompanies the database's refusal. The long password
  // below fails before any insert and returns none.
  EXPECT_THAT(taken.Value, MatchesRegex(UUID_V4));

  const auto tooLong = store.CreateUser("ann", std::string(73, 'x'), true);
  EXPECT_EQ(tooLong.Err.Message(), "bcrypt: password length exceeds 72 bytes");
  EXPECT_EQ(tooLong.Value, "");

  EXPECT_EQ(ReadFile("users.db"), before);
  add("ann");
}

TEST_F(UserDatabaseTest, CallsOutOfOrderGiveErrors) {
  EXPECT_EQ(store.Close().Message(), "");
  EXPECT_EQ(store.UsernameExists("ann").Err.Message(), "user database is not initialized");
  EXPECT_EQ(store.CreateUser("ann", "", false).Err.Message(), "user database is not initialized");
  EXPECT_TRUE(fs::is_empty("."));

  ASSERT_EQ(store.Initialize().Message(), "");
  EXPECT_EQ(store.Close().Message(), "");
  EXPECT_EQ(store.Close().Message(), "");
  // Close keeps the connection object, so this error comes from the closed database and not from
  // the check for a missing one.
  EXPECT_EQ(store.UsernameExists("ann").Err.Message(), "database is closed");
  EXPECT_EQ(store.CreateUser("ann", "", false).Err.Message(), "database is closed");

  ASSERT_EQ(store.Initialize().Message(), "");
  EXPECT_FALSE(exists("ann"));
}

}  // namespace
}  // namespace tests
