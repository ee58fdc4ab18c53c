/*
 * Keeps accounts in a SQLite file through one connection, which Initialize replaces and the other
 * operations share. Creating an account goes from a fresh id through hashing to a single insert,
 * so a refused password never reaches the database. Before Initialize the connection is null,
 * which each operation checks; after Close it still exists and reports the error itself.
 */
#include "users/user_database.h"

#include <filesystem>
#include <utility>

#include "platform/bcrypt.h"
#include "platform/uuid.h"

namespace users {
namespace {

using platform::Error;
using platform::Result;

// Each hash records its cost, so a new value affects only accounts created afterwards.
constexpr int BCRYPT_COST = 10;
constexpr const char* NOT_INITIALIZED = "user database is not initialized";

// SQLite stores these texts in the file, blanks and line breaks included: do not reformat them.
constexpr const char* CREATE_USERS = R"(CREATE TABLE IF NOT EXISTS users (
        id TEXT PRIMARY KEY,
        username TEXT UNIQUE,
        password TEXT,
        is_admin INTEGER
    ))";
constexpr const char* CREATE_SESSIONS = R"(CREATE TABLE IF NOT EXISTS sessions (
        token TEXT PRIMARY KEY,
        user_id INTEGER,
        expiry_date TIMESTAMP,
        FOREIGN KEY (user_id) REFERENCES users(id)
    ))";

Result<std::string> hashPassword(const std::string& password) {
  return platform::BcryptHash(password, BCRYPT_COST);
}

}  // namespace

void UserDatabase::SetDirectory(std::string directory) { databaseDirectory = std::move(directory); }

Error UserDatabase::Initialize() {
  // Dropped first, so a refused directory leaves the store uninitialized and not attached to the
  // earlier file.
  Connection.reset();
  // The path would end at the NUL and name some other file.
  if (databaseDirectory.find('\0') != std::string::npos) {
    return Error("database directory contains a NUL byte");
  }
  // Works on the text alone: "missing/../b" gives "b/users.db", and an empty directory gives
  // "users.db".
  const auto path = (std::filesystem::path(databaseDirectory) / "users.db").lexically_normal();
  Connection = std::make_unique<platform::SqlDatabase>(path.string());

  if (const Error err = Connection->Execute(CREATE_USERS)) {
    return Error("error creating users table: " + err.Message());
  }
  if (const Error err = Connection->Execute(CREATE_SESSIONS)) {
    return Error("error creating sessions table: " + err.Message());
  }
  return {};
}

Result<bool> UserDatabase::UsernameExists(const std::string& username) {
  if (!Connection) return {false, Error(NOT_INITIALIZED)};
  // EXISTS yields one row, 0 or 1, even when nothing matches.
  return Connection->QueryBool("SELECT EXISTS(SELECT 1 FROM users WHERE username = ?)", {username});
}

Result<std::string> UserDatabase::CreateUser(const std::string& username,
                                             const std::string& password, bool isAdmin) {
  if (!Connection) return {"", Error(NOT_INITIALIZED)};

  const std::string userID = platform::NewUuid();
  const auto [hashedPassword, err] = hashPassword(password);
  if (err) return {"", err};

  // The UNIQUE constraint rejects a taken name within the insert, leaving no gap between check and
  // write.
  return {userID, Connection->Execute(
                      "INSERT INTO users (id, username, password, is_admin) VALUES (?, ?, ?, ?)",
                      {userID, username, hashedPassword, isAdmin})};
}

Error UserDatabase::Close() { return Connection ? Connection->Close() : Error(); }

}  // namespace users
