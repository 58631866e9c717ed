// --- Index ---
// SafeText, file helpers      allocation-free texts and files for crash handlers
// Module of an address        /proc/self/maps read with plain system calls
// Signal handler              fatal signals on an alternate stack
#include "window/platform_crash.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace telvar::desktop {

// --- SafeText, file helpers ---

SafeText& SafeText::add(const char* text) { return add(text, std::strlen(text)); }

// Cuts the text off when the buffer is full, keeping the last byte for the terminator.
SafeText& SafeText::add(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length && length_ + 1 < size_; ++i) buffer_[length_++] = text[i];
  terminate();
  return *this;
}

// Collects the digits from the lowest up and then adds them in reverse. The loop body runs at
// least once, so 0 gives "0"; 0x1a3 with min_digits 4 gives "01a3". Sixteen digits hold any 64-bit
// value.
SafeText& SafeText::add_hex(std::uint64_t value, int min_digits, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[16];
  int count = 0;
  do {
    reversed[count++] = digits[value & 0xF];
    value >>= 4;
  } while (value != 0 && count < 16);
  while (count < min_digits && count < 16) reversed[count++] = '0';
  while (count > 0) add(&reversed[--count], 1);
  return *this;
}

// Gives a descriptor that the caller must close, or -1. `flags` adds to the fixed ones, such as
// O_APPEND or O_CREAT.
int safe_open_for_writing(const char* path, int flags) {
  // Non-blocking, so that a pipe at the name is never waited on; anything but a regular file is refused.
  const int fd = ::open(path, flags | O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return -1;
  struct stat info {};
  // Asked of the open descriptor and not of the path, so the file tested is the one that will be
  // written.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The limit is tested before writing, and a file above it is removed whole. With a limit of 1000,
// a file of 1000 bytes still takes 300 more, and the next call then starts a new one.
void safe_append_file(const char* path, const char* text, std::size_t length, long long limit_bytes) {
  struct stat info {};
  if (::stat(path, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > limit_bytes) ::unlink(path);
  const int fd = safe_open_for_writing(path, O_APPEND | O_CREAT);
  if (fd < 0) return;
  (void)safe_write_all(fd, text, length);
  ::close(fd);
}

// Tries stem.log, then stem-2.log up to stem-999.log. On success `path_out` holds the name that
// was taken, and the caller owns the descriptor.
int safe_create_numbered(const char* stem, char* path_out, std::size_t path_size) {
  for (unsigned number = 1; number < 1000; ++number) {
    SafeText path(path_out, path_size);
    path.add(stem);
    if (number > 1) {
      // Digits come out lowest first and are added in reverse; the number stays below 1000, so
      // three places suffice.
      char digits[4];
      int count = 0;
      for (unsigned n = number; n != 0; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
      path.add("-");
      while (count > 0) path.add(&digits[--count], 1);
    }
    path.add(".log");
    // O_EXCL makes the system refuse an existing name, so finding a free name and taking it are
    // one step, even between two processes.
    const int fd = ::open(path_out, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // Only a name already taken is worth another number. Any other error, such as a missing
    // folder, would repeat for each name and ends the search with -1.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool safe_write_all(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    // A signal may interrupt the call before anything was written; that is no failure. A short
    // write is continued from where it stopped.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

// Reads at most size - 1 bytes and always ends them with a zero byte when `size` is not 0. A file
// that cannot be opened gives the empty text and 0, the same as an empty file.
std::size_t safe_read_file(const char* path, char* out, std::size_t size) {
  if (size == 0) return 0;
  // Non-blocking, so that a pipe at the name is never waited on (a crashed program would hang there for
  // a writer); anything but a regular file reads as nothing.
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat info {};
  if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  std::size_t length = 0;
  if (fd >= 0) {
    while (length + 1 < size) {
      const ssize_t got = ::read(fd, out + length, size - 1 - length);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      length += static_cast<std::size_t>(got);
    }
    ::close(fd);
  }
  out[length] = '\0';
  return length;
}

// --- Module of an address ---

namespace {

// Leaves p at the first character that is no hex digit; false when there was no digit at all.
bool read_hex(const char*& p, const char* end, std::uint64_t& value) {
  value = 0;
  const char* start = p;
  for (; p < end; ++p) {
    const char c = *p;
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) break;
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  return p != start;
}

void skip_field(const char*& p, const char* end) {
  while (p < end && *p != ' ') ++p;
  while (p < end && *p == ' ') ++p;
}

// One line of /proc/self/maps: "start-end perms offset dev inode   path".
struct MapLine {
  std::uint64_t start = 0, end = 0, offset = 0;
  // Points into the buffer the line was parsed from and is not terminated, so it holds only until
  // that buffer changes.
  const char* path = nullptr;
  std::size_t path_length = 0;
};

// `end` is one past the line's last character. For "7000-9000 r-xp 00002000 08:01 42   /lib/a.so"
// it gives start 0x7000, end 0x9000, offset 0x2000 and the path. What follows the inode is taken
// whole, so a path may contain spaces, and a mapping without a name gets length 0.
bool parse_map_line(const char* p, const char* end, MapLine& line) {
  if (!read_hex(p, end, line.start) || p >= end || *p != '-') return false;
  ++p;
  if (!read_hex(p, end, line.end)) return false;
  while (p < end && *p == ' ') ++p;
  skip_field(p, end);  // permissions
  if (!read_hex(p, end, line.offset)) return false;
  while (p < end && *p == ' ') ++p;
  skip_field(p, end);  // device
  skip_field(p, end);  // inode
  line.path = p;
  line.path_length = static_cast<std::size_t>(end - p);
  return true;
}

}  // namespace

// Writes the path of the mapped file that holds the address, with the offset from where the file
// was loaded. If a file is mapped at 0x7000 with offset 0 and at 0x9000 with offset 0x2000, the
// address 0x9123 gives offset 0x2123. It uses only local buffers and plain system calls, so the
// heap is not needed.
std::size_t platform_module_of_address_into(std::uintptr_t address, char* out, std::size_t size) {
  SafeText text(out, size);
  // The first mapping of a file (offset 0) is where it was loaded; its path is kept to match later lines.
  char base_path[512];
  std::size_t base_path_length = 0;
  std::uint64_t base = 0;
  char chunk[8192];
  std::size_t held = 0;
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    for (;;) {
      const ssize_t got = ::read(fd, chunk + held, sizeof chunk - held);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      held += static_cast<std::size_t>(got);
      std::size_t line_start = 0;
      for (std::size_t i = 0; i < held; ++i) {
        if (chunk[i] != '\n') continue;
        MapLine line;
        // Names that do not begin with a slash, such as [stack], are no files and are passed over.
        if (parse_map_line(chunk + line_start, chunk + i, line) && line.path_length > 0 && line.path[0] == '/') {
          const bool same_as_base = line.path_length == base_path_length &&
                                    std::memcmp(line.path, base_path, base_path_length) == 0;
          // A path too long for `base_path` is not remembered; its mappings then use the fallback
          // below.
          if (line.offset == 0 && !same_as_base && line.path_length < sizeof base_path) {
            std::memcpy(base_path, line.path, line.path_length);
            base_path_length = line.path_length;
            base = line.start;
          }
          if (address >= line.start && address < line.end) {
            const bool known_base = line.path_length == base_path_length &&
                                    std::memcmp(line.path, base_path, base_path_length) == 0;
            // Without a remembered base the load address is worked out from this mapping alone:
            // start 0x9000 with offset 0x2000 gives 0x7000.
            const std::uint64_t load = known_base ? base : line.start - line.offset;
            text.add(line.path, line.path_length).add(" (offset 0x").add_hex(address - load, 1, false).add(")");
            ::close(fd);
            return text.length();
          }
        }
        line_start = i + 1;
      }
      // Keep the unfinished line; a line longer than the chunk is dropped.
      if (line_start == 0 && held == sizeof chunk) line_start = held;
      // The two ranges may overlap, which memmove allows and memcpy does not.
      std::memmove(chunk, chunk + line_start, held - line_start);
      held -= line_start;
    }
    ::close(fd);
  }
  // Reached when no file mapping holds the address, and also when the map could not be opened.
  text.add("unknown module");
  return text.length();
}

// Returns an allocated string, so it is for ordinary code; a crash handler needs the version that
// fills a buffer.
std::string platform_module_of_address(std::uintptr_t address) {
  char buffer[1024];
  const std::size_t length = platform_module_of_address_into(address, buffer, sizeof buffer);
  return std::string(buffer, length);
}

// --- Signal handler ---

namespace {

constexpr int k_fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// A fault this close to the stack pointer is taken for a stack overflow.
constexpr std::uintptr_t k_stack_overflow_reach = 64 * 1024;

void (*g_report)(const NativeCrash&) = nullptr;
std::atomic<bool> g_handling{false};

// The instruction address saved when the signal arrived. On other processors it is 0, as is the
// stack pointer below, which also turns the stack overflow test off.
std::uintptr_t code_address(const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return 0;
#endif
}

std::uintptr_t stack_pointer(const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#else
  (void)uc;
  return 0;
#endif
}

NativeCrash describe(int signal, const siginfo_t* info, const void* context) {
  NativeCrash crash;
  crash.address = context != nullptr ? code_address(context) : 0;
  switch (signal) {
    case SIGSEGV:
    case SIGBUS: {
      const auto fault = reinterpret_cast<std::uintptr_t>(info != nullptr ? info->si_addr : nullptr);
      const std::uintptr_t sp = context != nullptr ? stack_pointer(context) : 0;
      // The reach is added to the fault address instead of taken from sp, so a small sp cannot
      // wrap below 0. A fault 0x8000 under sp counts as near; one at address 0 is normally far
      // away.
      const bool near_stack = sp != 0 && fault + k_stack_overflow_reach >= sp && fault <= sp + k_stack_overflow_reach;
      if (signal == SIGSEGV && near_stack) {
        crash.code = 0xC00000FD;
        crash.name = "stack overflow";
      } else {
        crash.code = 0xC0000005;
        crash.name = "access violation";
      }
      break;
    }
    case SIGILL:
      crash.code = 0xC000001D;
      crash.name = "illegal instruction";
      break;
    case SIGABRT:
      crash.code = 0xC0000409;
      crash.name = "fast fail (stack buffer overrun or abort)";
      break;
    case SIGFPE:
      // Both kinds share one name; only the code tells an integer division by zero from other
      // arithmetic faults.
      crash.code = (info != nullptr && (info->si_code == FPE_INTDIV)) ? 0xC0000094 : 0xC0000090;
      crash.name = "exception";
      break;
    default:
      crash.code = 0xE0000000u | static_cast<std::uint32_t>(signal);
      crash.name = "exception";
  }
  return crash;
}

void on_fatal_signal(int signal, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  // The exchange sets the flag and reads its old value in one step, so of several threads crashing
  // together exactly one goes on to report.
  if (g_handling.exchange(true)) {
    // Another thread is writing its report and will end the process.
    for (;;) ::pause();
  }
  if (g_report != nullptr) g_report(describe(signal, info, context));
  // Hand the signal to its default action, which ends the process as the crash would have.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  // A signal is blocked while its own handler runs, so without this the raise below would stay
  // pending instead of ending the process here. The default action has to be in place before, or
  // the raise would enter this handler again.
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  errno = saved_errno;
  ::raise(signal);
}

}  // namespace

// An alternate stack belongs to a single thread, so each thread that should survive a stack
// overflow long enough to report it must call this itself. Calling it again in the same thread
// does nothing.
void platform_crash_prepare_thread() {
  // Big enough for the report's buffers and the system's own frame; kept for the thread's life.
  constexpr std::size_t k_alt_stack_bytes = 256 * 1024;
  static thread_local char* stack_memory = nullptr;
  if (stack_memory != nullptr) return;
  stack_memory = new char[k_alt_stack_bytes];
  stack_t alt {};
  alt.ss_sp = stack_memory;
  alt.ss_size = k_alt_stack_bytes;
  alt.ss_flags = 0;
  ::sigaltstack(&alt, nullptr);
}

void platform_install_native_crash_handler(void (*report)(const NativeCrash&)) {
  // Set before any handler is installed, so that a signal arriving in between does not find it
  // null.
  g_report = report;
  platform_crash_prepare_thread();
  for (int signal : k_fatal_signals) {
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    // SA_SIGINFO selects the handler with three arguments, which describe() needs for the fault
    // address and registers. SA_ONSTACK moves the handler to the alternate stack, since after an
    // overflow the normal one has no room left; a thread without an alternate stack stays on its
    // own.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace telvar::desktop
