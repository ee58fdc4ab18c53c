#include "platform/output.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/signals.h"

namespace platform {
namespace {

// Returns 0, or the errno value of the write that failed.
int writeAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(write(descriptor, text.data(), text.size()));
    if (count < 0) return errno;
    text.remove_prefix(static_cast<size_t>(count));
  }
  return 0;
}

}  // namespace

Error WriteStdout(std::string_view text) {
  const int failure = writeAll(STDOUT_FILENO, text);
  if (failure == EPIPE) {
    DeliverSignalTo(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);  // A container's process 1 survives this, and gets the error instead.
  }
  return failure == 0 ? Error() : SystemError(failure);
}

void WriteStderr(std::string_view text) { writeAll(STDERR_FILENO, text); }

}  // namespace platform
