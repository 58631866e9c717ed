// Native crashes on this platform: handlers for the fatal signals, run on an alternate stack, and the
// allocation-free file and text helpers that a crash report may use from inside such a handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace telvar::desktop {

// What the handler learnt of one native crash, in the terms of the crash report: the exception code
// (access violation, stack overflow, illegal instruction, fast fail or other), its name and the code
// address that faulted.
struct NativeCrash {
  std::uint32_t code = 0;
  const char* name = "";
  std::uintptr_t address = 0;
};

// Installs `report` for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, with an alternate stack for the
// calling thread. `report` runs on the crashing thread and must be async-signal-safe; afterwards the
// signal's default action ends the process. A second thread that crashes meanwhile waits for the end.
void platform_install_native_crash_handler(void (*report)(const NativeCrash&));

// Gives the calling thread its own alternate signal stack, so that a stack overflow there can still be
// reported. Threads other than the installing one call it once at their start.
void platform_crash_prepare_thread();

// "{module path} (offset 0x{offset})" of the loaded file that contains `address`, or "unknown module".
// Async-signal-safe: reads /proc/self/maps with plain system calls into `out` (NUL-terminated, cut to
// `size`); gives the length written.
std::size_t platform_module_of_address_into(std::uintptr_t address, char* out, std::size_t size);
std::string platform_module_of_address(std::uintptr_t address);

// A fixed buffer that texts are appended to without allocating; what does not fit is dropped.
class SafeText {
 public:
  SafeText(char* buffer, std::size_t size) : buffer_(buffer), size_(size) { terminate(); }
  SafeText& add(const char* text);
  SafeText& add(const char* text, std::size_t length);
  SafeText& add_hex(std::uint64_t value, int min_digits, bool upper);
  const char* c_str() const { return buffer_; }
  std::size_t length() const { return length_; }

 private:
  void terminate() {
    if (size_ > 0) buffer_[length_ < size_ ? length_ : size_ - 1] = '\0';
  }
  char* buffer_;
  std::size_t size_;
  std::size_t length_ = 0;
};

// Appends `text` to the log file at `path` with one write, first deleting a file that has grown past
// `limit_bytes`. Async-signal-safe; failures are ignored.
void safe_append_file(const char* path, const char* text, std::size_t length, long long limit_bytes);
// Opens `path` to write with `flags` added (O_APPEND, O_CREAT, O_TRUNC); -1 for anything but a regular
// file (a pipe is never waited on) or a failure. Async-signal-safe.
int safe_open_for_writing(const char* path, int flags);

// Creates a new file "{stem}.log" for writing, or "{stem}-2.log", "{stem}-3.log", … when one of that name
// exists, so that two reports of the same second keep both. Writes the path used into `path_out`.
// Async-signal-safe; gives the file descriptor or -1.
int safe_create_numbered(const char* stem, char* path_out, std::size_t path_size);

// Writes all of `text` to `fd`; false on an error. Async-signal-safe.
bool safe_write_all(int fd, const char* text, std::size_t length);

// Reads up to `size` - 1 bytes of the file at `path` into `out` (NUL-terminated); gives the length read,
// 0 when it cannot be read or is no regular file (a pipe is never waited on). Async-signal-safe.
std::size_t safe_read_file(const char* path, char* out, std::size_t size);

}  // namespace telvar::desktop
