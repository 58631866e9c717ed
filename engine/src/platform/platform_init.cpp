#include "platform_init.h"

#include <malloc.h>
#include <signal.h>

namespace telvar::platform {

void ignore_sigpipe() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

void keep_freed_memory() {
#ifdef __GLIBC__
  constexpr int k_trim_threshold = 256 << 20;
  constexpr int k_mmap_threshold = 32 << 20;  // the allocator's largest
  ::mallopt(M_TRIM_THRESHOLD, k_trim_threshold);
  ::mallopt(M_MMAP_THRESHOLD, k_mmap_threshold);
#endif
}

void platform_init() {
  ignore_sigpipe();
  keep_freed_memory();
}

}  // namespace telvar::platform
