#include "platform_init.h"

#include <signal.h>

namespace telvar::platform {

void ignore_sigpipe() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

void platform_init() { ignore_sigpipe(); }

}  // namespace telvar::platform
