#pragma once

#include <string>

namespace platform {

// Returns a random (version 4) UUID in its standard text form of 36 lower-case characters.
[[nodiscard]] std::string NewUuid();

}  // namespace platform
