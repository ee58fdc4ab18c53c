#pragma once

#include <string>

#include "platform/error.h"

namespace platform {

// Hashes every byte of `password`, NUL included, with a new random salt, and returns the standard
// 60-character "$2a$" text. Refuses more than 72 bytes, since bcrypt would ignore the rest.
Result<std::string> BcryptHash(const std::string& password, int cost);

}  // namespace platform
