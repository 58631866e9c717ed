/*
 * Wraps pthreads in a move-only owner that carries a name and a chosen stack size. thread_start
 * packs the name and body into a heap block and hands it to run_thread, which names the new thread
 * before it runs the body. The joinable flag, cleared by join, detach and moving from, keeps a
 * handle from being joined or detached twice.
 */
#include "platform_thread.h"

#include <limits.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <utility>

#include <fmt/format.h>

#include "platform_internal.h"

namespace telvar::platform {

namespace {

thread_local std::string t_thread_name;

// The kernel keeps 16 bytes of a thread's name, the terminating NUL included.
constexpr std::size_t k_system_name_bytes = 15;

struct Launch {
  std::string name;
  std::function<void()> body;
};

// Being noexcept, it turns an exception from the body into std::terminate. The block and the
// body's captures are destroyed before the thread ends, so before a join returns.
void* run_thread(void* arg) noexcept {
  const std::unique_ptr<Launch> launch(static_cast<Launch*>(arg));
  set_current_thread_name(launch->name);
  launch->body();
  return nullptr;
}

std::size_t stack_size_for(std::size_t requested) {
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::size_t page_bytes = page > 0 ? static_cast<std::size_t>(page) : 4096;
  const std::size_t least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
  const std::size_t bytes = requested < least ? least : requested;
  // With 4096-byte pages and a smaller minimum, 20000 becomes 24095 / 4096 = 5 pages, 20480 bytes.
  return (bytes + page_bytes - 1) / page_bytes * page_bytes;
}

}  // namespace

Thread::Thread(Thread&& other) noexcept
    : handle_(other.handle_), joinable_(std::exchange(other.joinable_, false)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    // Overwriting a joinable handle would lose the means to join it, so this may block.
    join();
    handle_ = other.handle_;
    joinable_ = std::exchange(other.joinable_, false);
  }
  return *this;
}

Thread::~Thread() { join(); }

void Thread::join() {
  if (!joinable_) return;
  ::pthread_join(handle_, nullptr);
  joinable_ = false;
}

void Thread::detach() {
  if (!joinable_) return;
  ::pthread_detach(handle_);
  joinable_ = false;
}

bool memory_room_for(std::size_t threads, std::size_t bytes) {
  std::size_t stack = 0;
  pthread_attr_t attr;
  if (::pthread_getattr_default_np(&attr) == 0) {
    ::pthread_attr_getstacksize(&attr, &stack);
    ::pthread_attr_destroy(&attr);
  }
  constexpr std::size_t k_guard = 64 * 1024;  // a guard page and the thread's own records
  const std::size_t total = threads * (stack_size_for(stack) + k_guard) + bytes;
  // mmap refuses a length of zero, which would read as no room.
  if (total == 0) return true;
  void* room = ::mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return false;
  ::munmap(room, total);
  return true;
}

Result<Thread> thread_start(std::string name, std::size_t stack_bytes, std::function<void()> body) {
  pthread_attr_t attr;
  if (int err = ::pthread_attr_init(&attr); err != 0)
    return detail::os_error(fmt::format("cannot start thread {}: {}", name, detail::errno_text(err)));
  int err = 0;
  if (stack_bytes != 0) err = ::pthread_attr_setstacksize(&attr, stack_size_for(stack_bytes));
  // The name is copied, not moved, because the error message below still needs it.
  auto launch = std::make_unique<Launch>(Launch{name, std::move(body)});
  Thread thread;
  if (err == 0) err = ::pthread_create(&thread.handle_, &attr, run_thread, launch.get());
  ::pthread_attr_destroy(&attr);
  if (err != 0) return detail::os_error(fmt::format("cannot start thread {}: {}", name, detail::errno_text(err)));
  launch.release();  // the new thread owns it now
  // Set only after success: on the error path the destructor must not join an unset handle.
  thread.joinable_ = true;
  return thread;
}

void set_current_thread_name(std::string_view name) {
  t_thread_name.assign(name);
  // Fourteen ASCII bytes and then a two-byte character are cut at 14, not 15.
  std::size_t cut = name.size() < k_system_name_bytes ? name.size() : k_system_name_bytes;
  // Back up over UTF-8 continuation bytes so the cut never splits a character.
  if (cut < name.size())
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  const std::string system_name(name.substr(0, cut));
  ::pthread_setname_np(::pthread_self(), system_name.c_str());
}

std::string current_thread_name() { return t_thread_name; }

}  // namespace telvar::platform
