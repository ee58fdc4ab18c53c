#pragma once

namespace platform {

// Makes signal `number` reach `handler` (which may be SIG_DFL) from now on, even if the process
// was started with it ignored or blocked.
void DeliverSignalTo(int number, void (*handler)(int));

}  // namespace platform
