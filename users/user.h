#pragma once

#include <string>

namespace users {

// A user account.
struct User {
  std::string ID;
  std::string Username;
  std::string Password;  // In plain text; only its hash is ever stored.
  bool IsAdmin = false;
};

}  // namespace users
