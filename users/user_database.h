#pragma once

#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/sql_database.h"

namespace users {

// The accounts in one directory's users.db. Call SetDirectory, Initialize, any number of lookups
// and creations, then Close; a lookup or creation before Initialize or after Close is an error.
class UserDatabase {
 public:
  // Names the directory of users.db, as a plain path. Empty means the working directory.
  void SetDirectory(std::string directory);

  // Opens users.db, creating the file and whichever of its tables are missing. A complete file is
  // not written to. Calling it again drops the earlier connection.
  platform::Error Initialize();

  // Tells whether an account has exactly this name, byte for byte.
  platform::Result<bool> UsernameExists(const std::string& username);

  // Adds an account, keeping only a bcrypt hash of `password`, and returns its new id. The id also
  // accompanies an error of the database, but is empty when the password was refused.
  platform::Result<std::string> CreateUser(const std::string& username, const std::string& password,
                                           bool isAdmin);

  // Releases the file. Harmless when repeated, or when nothing was opened.
  platform::Error Close();

  // Empty until Initialize; Close leaves it in place.
  std::unique_ptr<platform::SqlDatabase> Connection;

 private:
  std::string databaseDirectory;
};

}  // namespace users
