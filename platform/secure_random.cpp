#include "platform/secure_random.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/error.h"
#include "platform/output.h"
#include "platform/signals.h"

namespace platform {
namespace {

constexpr int EXIT_NO_RANDOMNESS = 2;
constexpr unsigned WARN_AFTER_SECONDS = 60;

void warnOfLongWait(int /*signal*/) {
  const int savedErrno = errno;
  WriteStderr("secure random source: still waiting for the kernel after 60 seconds\n");
  errno = savedErrno;
}

ssize_t readRandom(std::span<uint8_t> bytes, unsigned flags) {
  return TEMP_FAILURE_RETRY(getrandom(bytes.data(), bytes.size(), flags));
}

// Blocks rather than polls, because a blocked reader makes the kernel gather entropy actively.
// Once seeded it stays seeded, so only the first request of a run can come here.
ssize_t readRandomOnceSeeded(std::span<uint8_t> bytes) {
  DeliverSignalTo(SIGALRM, warnOfLongWait);
  alarm(WARN_AFTER_SECONDS);
  const ssize_t count = readRandom(bytes, 0);
  alarm(0);
  return count;
}

}  // namespace

void FillRandom(std::span<uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t count = readRandom(bytes, GRND_NONBLOCK);
    if (count < 0 && errno == EAGAIN) count = readRandomOnceSeeded(bytes);
    if (count < 0) {
      const Error err = SystemError(errno);
      WriteStderr("secure random source failed: " + err.Message() + "\n");
      std::exit(EXIT_NO_RANDOMNESS);
    }
    bytes = bytes.subspan(static_cast<size_t>(count));
  }
}

}  // namespace platform
