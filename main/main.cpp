// userdb-init: prepares ./users.db and makes sure that it holds an "admin" account.

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "platform/error.h"
#include "platform/output.h"
#include "platform/secure_random.h"
#include "users/user.h"
#include "users/user_database.h"

namespace {

using platform::Error;
using platform::Result;

constexpr const char* ADMIN_USERNAME = "admin";
constexpr int64_t MIN_PASSWORD_LENGTH = 8;

// Returns exactly `length` random characters of the URL-safe base64 alphabet.
Result<std::string> generateRandomPassword(int64_t length) {
  if (length < 0 || length > std::numeric_limits<int64_t>::max() / 3) {
    return {"", Error("password length is out of range")};
  }
  // Three bytes give four characters. Rounding down gives enough for every length but 4n + 1.
  const int64_t numBytes = length * 3 / 4 + (length % 4 == 1 ? 1 : 0);
  std::vector<uint8_t> randomBytes(static_cast<size_t>(numBytes));
  platform::FillRandom(randomBytes);
  return {platform::EncodeBase64Url(randomBytes).substr(0, static_cast<size_t>(length)), {}};
}

Error printAccountDetails(const std::string& username, const std::string& password) {
  const std::vector<std::string> lines = {
      "", "Creating default admin user:", "Username: " + username, "Password: " + password, ""};
  for (const std::string& line : lines) {
    if (Error err = platform::WriteStdout(line + "\n")) return err;
  }
  return {};
}

[[noreturn]] void fail(const Error& err) {
  // Should this line be lost too, the status still tells.
  static_cast<void>(platform::WriteStdout(err.Message() + "\n"));
  std::exit(EXIT_FAILURE);
}

}  // namespace

int main() {
  users::UserDatabase userDatabase;
  userDatabase.SetDirectory(".");
  if (const Error err = userDatabase.Initialize()) fail(err);

  const auto [exists, lookupErr] = userDatabase.UsernameExists(ADMIN_USERNAME);
  if (lookupErr) fail(lookupErr);

  if (!exists) {
    const auto [password, passwordErr] = generateRandomPassword(MIN_PASSWORD_LENGTH);
    if (passwordErr) fail(passwordErr);

    // This is the only copy of the password, so it must be out before the account exists. Otherwise
    // a failed write or a kill would leave an account that nobody can log in to.
    if (const Error err = printAccountDetails(ADMIN_USERNAME, password)) {
      platform::WriteStderr("error writing account details: " + err.Message() + "\n");
      std::exit(EXIT_FAILURE);
    }

    const users::User admin{
        .ID = "", .Username = ADMIN_USERNAME, .Password = password, .IsAdmin = true};
    const auto created = userDatabase.CreateUser(admin.Username, admin.Password, admin.IsAdmin);
    if (created.Err) fail(created.Err);
  }

  // Everything is committed by now, so a failure to close loses nothing.
  static_cast<void>(userDatabase.Close());
  return EXIT_SUCCESS;
}
