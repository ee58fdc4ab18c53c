// Preloaded into the real program to make the system misbehave, as one of these variables says:
//   FAIL_WRITE=N       the Nth write to standard output fails with EIO
//   FAIL_RANDOM=N      the Nth getrandom fails with ENOSYS
//   SEEDED_AFTER=N     the kernel's generator is seeded only after a simulated wait of N seconds
//   TRICKLE=1          both calls are interrupted every other time and otherwise move one byte;
//                      the "random" bytes count down from 0xff

#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

unsigned setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? static_cast<unsigned>(std::atoi(value)) : 0;
}

ssize_t failWith(int number) {
  errno = number;
  return -1;
}

}  // namespace

extern "C" ssize_t write(int descriptor, const void* buffer, size_t size) {
  static unsigned calls = 0;
  if (descriptor == STDOUT_FILENO) {
    if (++calls == setting("FAIL_WRITE")) return failWith(EIO);
    if (setting("TRICKLE") != 0) {
      if (calls % 2 == 1) return failWith(EINTR);
      size = 1;
    }
  }
  return syscall(SYS_write, descriptor, buffer, size);
}

extern "C" ssize_t getrandom(void* buffer, size_t size, unsigned flags) {
  static unsigned calls = 0;
  if ((flags & GRND_INSECURE) != 0) std::abort();  // Never a way around a failure or a wait.
  if (++calls == setting("FAIL_RANDOM")) return failWith(ENOSYS);

  if (setting("TRICKLE") != 0) {
    static unsigned char next = 0xff;
    if (calls % 2 == 1) return failWith(EINTR);
    *static_cast<unsigned char*>(buffer) = next--;
    return 1;
  }

  static unsigned secondsToWait = setting("SEEDED_AFTER");
  if (secondsToWait > 0) {
    if ((flags & GRND_NONBLOCK) != 0) return failWith(EAGAIN);
    // Skip ahead in time: to the alarm if that is due first, else to the end of the wait.
    const unsigned due = alarm(0);
    if (due > 0 && due < secondsToWait) {
      secondsToWait -= due;
      std::raise(SIGALRM);
      return failWith(EINTR);
    }
    secondsToWait = 0;
  }
  return syscall(SYS_getrandom, buffer, size, flags);
}
