#include "platform_init.h"

#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace telvar::platform {

void ignore_write_signals() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
  ::sigaction(SIGXFSZ, &action, nullptr);
}

void keep_freed_memory() {
#ifdef __GLIBC__
  constexpr int k_trim_threshold = 256 << 20;
  constexpr int k_mmap_threshold = 32 << 20;  // the allocator's largest
  ::mallopt(M_TRIM_THRESHOLD, k_trim_threshold);
  ::mallopt(M_MMAP_THRESHOLD, k_mmap_threshold);
#endif
}

#if defined(__SANITIZE_ADDRESS__)
#define TELVAR_HEAP_OWNED_BY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TELVAR_HEAP_OWNED_BY_SANITIZER 1
#endif
#endif

void heap_in_large_pages() {
#if defined(__GLIBC__) && !defined(TELVAR_HEAP_OWNED_BY_SANITIZER)
  constexpr std::size_t k_large_page = std::size_t{2} << 20;
  constexpr int k_reserve = 64 << 20;  // address space only: pages are made when first touched
  // A block past what the heap holds makes it grow by the reserve at once; freed, the reserve stays, as
  // the trim threshold lies above it.
  keep_freed_memory();
  ::mallopt(M_TOP_PAD, k_reserve);
  void* volatile block = std::malloc(k_large_page);  // volatile: a pair the compiler may not drop
  std::free(block);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  const std::uintptr_t start = end - ::mallinfo2().arena;
  const std::uintptr_t first = (start + k_large_page - 1) / k_large_page * k_large_page;
  const std::uintptr_t last = end / k_large_page * k_large_page;
  if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // advice only
#endif
}

void unwinding_linked() {
  // glibc finds the unwinder for its own frames (pthread_once under std::call_once) by loading it the
  // first time an exception passes one; when that first time is a refused allocation the load fails too
  // and glibc ends the program. One exception through call_once now has it loaded while there is room.
  std::once_flag flag;
  try {
    std::call_once(flag, [] { throw 0; });
  } catch (int) {
  }
}

void platform_init() {
  ignore_write_signals();
  keep_freed_memory();
  unwinding_linked();
}

}  // namespace telvar::platform
