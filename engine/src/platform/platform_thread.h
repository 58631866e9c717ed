// Threads with a chosen stack size and a name that debuggers, logs and crash reports show.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace telvar::platform {

// A running thread started by thread_start. Move-only. Destroying or assigning over a Thread that is
// still joinable joins it (the body may use what its owner holds); detach() lets it run on alone.
class Thread {
 public:
  Thread() = default;
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread();

  bool joinable() const { return joinable_; }
  // Waits for the body to return. Does nothing on a Thread that is not joinable.
  void join();
  // Lets the thread run on its own; its resources are released when the body returns.
  void detach();

 private:
  friend Result<Thread> thread_start(std::string name, std::size_t stack_bytes, std::function<void()> body);
  pthread_t handle_{};
  bool joinable_ = false;
};

// Starts `body` on a new thread with a stack of `stack_bytes` (0: the system's default; rounded up
// to whole pages) and the name `name` (see set_current_thread_name). An exception escaping `body`
// ends the program: bodies that can fail run under the worker guard.
Result<Thread> thread_start(std::string name, std::size_t stack_bytes, std::function<void()> body);

// Whether the system would give `threads` threads of its default stack size and `bytes` more at this
// moment: the address space is reserved and given back at once. For calls into libraries that start
// threads of their own and end the program when one cannot start: they are left uncalled when it would
// not. Another thread may take the room in between; this only keeps the call from a limit already met.
bool memory_room_for(std::size_t threads, std::size_t bytes);

// Names the calling thread. The full name is kept for current_thread_name; the system copy, which
// debuggers show, is cut to 15 bytes at a character boundary.
void set_current_thread_name(std::string_view name);

// The name given to the calling thread, or "" when it was never named.
std::string current_thread_name();

}  // namespace telvar::platform
