#pragma once

#include <cstdint>
#include <span>

namespace platform {

// Fills `bytes` from the kernel's secure generator, waiting until that is seeded; a wait of 60
// seconds earns one warning on standard error. There is no safe fallback, so a failure ends the
// process with a message on standard error and exit status 2.
void FillRandom(std::span<uint8_t> bytes);

}  // namespace platform
