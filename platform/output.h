#pragma once

#include <string_view>

#include "platform/error.h"

namespace platform {

// Hands all of `text` to standard output, unbuffered, or says why it could not. If the reader has
// gone, ends the process by SIGPIPE, even one that was started with that signal ignored or blocked.
Error WriteStdout(std::string_view text);

// Writes `text` to standard error, where a failure has nowhere left to be reported. Safe to call
// from a signal handler.
void WriteStderr(std::string_view text);

}  // namespace platform
