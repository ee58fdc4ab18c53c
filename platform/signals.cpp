/*
 * Installs the handler before unblocking, so that a signal already pending meets the new handler
 * and not the old one.
 */
#include "platform/signals.h"

#include <csignal>

namespace platform {

void DeliverSignalTo(int number, void (*handler)(int)) {
  std::signal(number, handler);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, number);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

}  // namespace platform
