/*
 * Runs the built program as a child process and compares its exit status and both output streams
 * with what a test expects, then inspects users.db over a separate connection. The child first
 * sends its streams to files named after its pid, then applies the test's preparation and becomes
 * the program; the parent waits for it before reading those files. Every test starts in its own
 * temporary directory, so the relative file names cannot clash between tests. Faults are set up in
 * the child alone and leave the test process untouched.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <ostream>

#include "tests/support.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int Status;  // Negative for a signal.
  std::string Out;
  std::string Err;

  bool operator==(const Outcome&) const = default;
  friend std::ostream& operator<<(std::ostream& stream, const Outcome& outcome) {
    return stream << "status " << outcome.Status << ", stdout "
                  << testing::PrintToString(outcome.Out) << ", stderr "
                  << testing::PrintToString(outcome.Err);
  }
};

// Runs in the child, just before it becomes the program.
using Preparation = std::function<void()>;

// Parent and child both derive the name from the child's pid, so runs at the same time keep their
// output apart.
std::string captureFile(pid_t child, const char* stream) { return std::to_string(child) + stream; }

void redirect(int descriptor, const std::string& path) {
  // The duplicate does not inherit O_CLOEXEC, so the program keeps `descriptor` while the extra
  // one closes at exec.
  dup2(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600), descriptor);
}

pid_t start(const Preparation& prepare = {}) {
  const pid_t child = fork();
  if (child == 0) {
    redirect(STDOUT_FILENO, captureFile(getpid(), ".out"));
    redirect(STDERR_FILENO, captureFile(getpid(), ".err"));
    // Comes after the redirections so that it can replace standard output; the capture file still
    // exists then, and reads as empty.
    if (prepare) prepare();
    execl(PROGRAM, PROGRAM, "--help", "arguments are ignored", nullptr);
    // Reached only if exec fails. Unlike exit, _exit does not run the exit handlers or flush the
    // buffers copied from the test process.
    _exit(127);
  }
  return child;
}

Outcome finish(pid_t child) {
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  // A child killed by SIGPIPE, number 13 on Linux, gives -13, which no exit status can equal.
  return {WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status),
          ReadFile(captureFile(child, ".out")), ReadFile(captureFile(child, ".err"))};
}

Outcome run(const Preparation& prepare = {}) { return finish(start(prepare)); }

// The faults are listed in system_faults.cpp.
void injectFault(const char* fault, unsigned value) {
  // For FAIL_WRITE and FAIL_RANDOM the value is the number of the call that fails, counted from 1.
  setenv(fault, std::to_string(value).c_str(), 1);
  // LD_PRELOAD cannot hold a path with a blank in it.
  setenv("LD_LIBRARY_PATH", FAULTS_DIRECTORY, 1);
  setenv("LD_PRELOAD", FAULTS_LIBRARY, 1);
  // AddressSanitizer refuses to start when another library is loaded ahead of its runtime, as the
  // preloaded one is; this turns that check off.
  setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
}

// A blocked signal stays blocked across exec, so the program starts with this mask.
void blockSignal(int number) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, number);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
}

void loseTheReader() {
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) _exit(127);
  // The read end must be closed here, or the program would inherit it and count as its own reader.
  // Without one, writes fail with EPIPE.
  close(ends[0]);
  dup2(ends[1], STDOUT_FILENO);
}

std::string details(const std::string& password) {
  return "\nCreating default admin user:\nUsername: admin\nPassword: " + password + "\n\n";
}

// The password starts after 1 + 29 + 16 + 10 = 56 bytes: the empty line, the heading, the user
// name line and "Password: ". Shorter output gives "", where substr alone would throw.
std::string passwordIn(const Outcome& outcome) {
  return outcome.Out.size() > 56 ? outcome.Out.substr(56, 8) : "";
}

void expectCreatedAdmin(const Outcome& outcome, const std::string& warning = "") {
  // The password is random, so it is taken from the output itself. The comparison then checks the
  // text around it, the pattern its form, and the hash that it is the one stored.
  const std::string password = passwordIn(outcome);
  EXPECT_EQ(outcome, (Outcome{0, details(password), warning}));
  EXPECT_THAT(password, testing::MatchesRegex("[-_A-Za-z0-9]{8}"));
  const Rows hashes = Sql("SELECT password FROM users WHERE username = 'admin' AND is_admin = 1");
  ASSERT_EQ(hashes.size(), 1);
  EXPECT_TRUE(HashMatches(hashes[0], password));
}

// After a failure the owner must be able simply to run the program again.
void expectRecovery() {
  // An account left behind by the failed run would make this run print nothing, and the check
  // would fail.
  expectCreatedAdmin(run());
  fs::remove("users.db");
}

using CommandTest = InTempDirectory;

TEST_F(CommandTest, FirstRunPrintsThePasswordOnceAndStoresOnlyItsHash) {
  const Outcome first = run();
  expectCreatedAdmin(first);
  const std::string file = ReadFile("users.db");
  EXPECT_EQ(file.find(passwordIn(first)), std::string::npos);

  EXPECT_EQ(run(), (Outcome{0, "", ""}));
  // A run that finds the account must leave the file the same byte for byte.
  EXPECT_EQ(ReadFile("users.db"), file);

  // Deleting the row is how an owner gets a new password: the next run creates the account afresh.
  Sql("DELETE FROM users WHERE username = 'admin'");
  const Outcome reset = run();
  expectCreatedAdmin(reset);
  EXPECT_NE(passwordIn(reset), passwordIn(first));
}

TEST_F(CommandTest, OnlyTheExactNameDecidesWhetherAdminExists) {
  run();
  // A row without the admin flag or a password still counts as present, whereas "Admin" below
  // differs in case and does not.
  Sql("UPDATE users SET is_admin = 0, password = NULL");
  EXPECT_EQ(run(), (Outcome{0, "", ""}));
  Sql("UPDATE users SET is_admin = 1, username = 'Admin'");
  expectCreatedAdmin(run());
}

TEST_F(CommandTest, EachDatabaseFailureIsOneLineOnStandardOutput) {
  fs::create_directory("users.db");
  EXPECT_EQ(
      run(),
      (Outcome{1, "error creating users table: unable to open database file: is a directory\n",
               ""}));

  fs::remove("users.db");
  // The existing table lets initialization pass, so the lookup is the first to miss a column. Once
  // `username` is added, the lookup passes too and the insert fails, after the details are out.
  Sql("CREATE TABLE users (name)");
  EXPECT_EQ(run(), (Outcome{1, "no such column: username\n", ""}));

  Sql("ALTER TABLE users ADD COLUMN username");
  const Outcome insert = run();
  EXPECT_EQ(insert,
            (Outcome{1, details(passwordIn(insert)) + "table users has no column named id\n", ""}));
  EXPECT_EQ(Sql("SELECT * FROM users"), Rows{});
}

TEST_F(CommandTest, UnwritableOutputStoresNoAccount) {
  // /dev/full can be opened, but every write to it fails with ENOSPC.
  EXPECT_EQ(run([] { redirect(STDOUT_FILENO, "/dev/full"); }),
            (Outcome{1, "", "error writing account details: no space left on device\n"}));
  expectRecovery();

  // SQLite keeps its files off descriptors 0 to 2, so the freed number 1 cannot become the
  // database and swallow the details.
  EXPECT_EQ(run([] { close(STDOUT_FILENO); }),
            (Outcome{1, "", "error writing account details: bad file descriptor\n"}));
  expectRecovery();
}

TEST_F(CommandTest, DiscardedOutputIsNoFailure) {
  EXPECT_EQ(run([] { redirect(STDOUT_FILENO, "/dev/null"); }), (Outcome{0, "", ""}));
  EXPECT_EQ(Sql("SELECT username FROM users"), Rows{"admin"});
}

TEST_F(CommandTest, FailureOfAnyOfTheFiveWritesStoresNoAccount) {
  unsigned failingWrite = 0;
  // Bytes already out before each write: the lines are 1, 29, 16, 19 and 1 bytes long, so the
  // fourth begins at 1 + 29 + 16 = 46.
  for (const size_t bytesBefore : {0U, 1U, 30U, 46U, 65U}) {
    ++failingWrite;
    const Outcome outcome = run([&] { injectFault("FAIL_WRITE", failingWrite); });
    EXPECT_EQ(outcome, (Outcome{1, details(passwordIn(outcome)).substr(0, bytesBefore),
                                "error writing account details: input/output error\n"}));
    expectRecovery();
  }
}

TEST_F(CommandTest, GoneReaderEndsTheRunBySigpipeHoweverThatWasInherited) {
  const std::vector<Preparation> inheritances = {[] { std::signal(SIGPIPE, SIG_DFL); },
                                                 [] { std::signal(SIGPIPE, SIG_IGN); },
                                                 [] { blockSignal(SIGPIPE); }};
  for (const Preparation& inherit : inheritances) {
    const auto prepare = [&] {
      inherit();
      loseTheReader();
    };
    // The invalid file tests the write of an error line; the run without a file tests the write of
    // the account details.
    WriteFile("users.db", "not a database, so an error line is due");
    EXPECT_EQ(run(prepare), (Outcome{-SIGPIPE, "", ""}));
    fs::remove("users.db");
    EXPECT_EQ(run(prepare), (Outcome{-SIGPIPE, "", ""}));
    expectRecovery();
  }
}

TEST_F(CommandTest, ShortAndInterruptedCallsAreCompleted) {
  const Outcome outcome = run([] { injectFault("TRICKLE", 1); });
  expectCreatedAdmin(outcome);
  // The password is bytes ff to fa, the id f9 to ea, and the salt e9 to da.
  EXPECT_EQ(passwordIn(outcome), "__79_Pv6");
  // The falling values show that no random byte was lost or used twice. In the id, f3 became 43
  // for the version and f1 became b1 for the variant. The 29 characters are "$2a$10$" and 22 of
  // salt.
  EXPECT_EQ(Sql("SELECT id, substr(password, 1, 29) FROM users"),
            Rows{"f9f8f7f6-f5f4-43f2-b1f0-efeeedecebea|$2a$10$4chl3sVi28Jf2L9c1bxZ0e"});
}

TEST_F(CommandTest, RandomSourceFailureEndsWithStatusTwo) {
  // The password is drawn before the details are printed; the id and the salt after.
  for (const unsigned request : {1U, 2U, 3U}) {
    const Outcome outcome = run([&] { injectFault("FAIL_RANDOM", request); });
    EXPECT_EQ(outcome, (Outcome{2, request == 1 ? "" : details(passwordIn(outcome)),
                                "secure random source failed: function not implemented\n"}));
    expectRecovery();
  }
}

TEST_F(CommandTest, WaitsForTheRandomSourceAndWarnsOnceAfterAMinute) {
  const std::string warning =
      "secure random source: still waiting for the kernel after 60 seconds\n";
  // One wait just short of the alarm, one just past it, and one long enough to show that the
  // warning is not repeated.
  for (const unsigned seconds : {59U, 61U, 600U}) {
    const Outcome outcome = run([&] {
      // The program must unblock SIGALRM itself, or the warning would not appear.
      blockSignal(SIGALRM);
      injectFault("SEEDED_AFTER", seconds);
    });
    expectCreatedAdmin(outcome, seconds > 60 ? warning : "");
    fs::remove("users.db");
  }
}

TEST_F(CommandTest, SimultaneousFirstRunsLeaveOneAdminWithTheWinnersPassword) {
  std::array<pid_t, 8> children{};
  for (pid_t& child : children) child = start();

  std::vector<Outcome> winners;
  for (const pid_t child : children) {
    const Outcome outcome = finish(child);
    if (outcome == Outcome{0, "", ""}) continue;  // Came late and found the account.
    if (outcome.Status == 0) {
      winners.push_back(outcome);
    } else {
      // This run also found no admin and printed a password, but another one inserted the name
      // first.
      EXPECT_EQ(
          outcome,
          (Outcome{1, details(passwordIn(outcome)) + "UNIQUE constraint failed: users.username\n",
                   ""}));
    }
  }
  ASSERT_EQ(winners.size(), 1);
  expectCreatedAdmin(winners[0]);
}

}  // namespace
}  // namespace tests
