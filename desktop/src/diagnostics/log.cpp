// --- Index ---
// Log file               log_line, log_timestamp
// Version block          log_version_line
// Crash report paths     log_crash_report_path
// Panics                 app_panic, app_panic_guard, log_panic_report, the terminate hook
// Native crashes         log_native_crash_report (async-signal-safe)
// Installation           log_install_crash_handlers
#include "diagnostics/log.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <cstdio>
#include <exception>
#include <fstream>

#include <fmt/format.h>

#include "base/result.h"
#include "diagnostics/identity.h"
#include "window/data_folder.h"
#include "platform/platform_clock.h"
#include "window/platform_crash.h"
#include "platform/platform_thread.h"
#include "window/renderer.h"

namespace telvar::desktop {

namespace {

#if defined(_WIN32)
constexpr const char* k_os = "windows";
#elif defined(__linux__)
constexpr const char* k_os = "linux";
#else
constexpr const char* k_os = "unknown";
#endif
#if defined(__x86_64__) || defined(_M_X64)
constexpr const char* k_arch = "x86_64";
#elif defined(__aarch64__)
constexpr const char* k_arch = "aarch64";
#else
constexpr const char* k_arch = "unknown";
#endif

constexpr std::size_t k_path_bytes = 4096;

// Texts the native-crash handler needs, made before any crash because it may not allocate.
struct CrashTexts {
  // An empty path means there is no place to write, and the crash code then skips that file.
  char log_path[k_path_bytes] = {};
  char report_stem[k_path_bytes] = {};  // "{data folder}/crash-"
  char renderer_path[k_path_bytes] = {};
  char version_head[512] = {};          // the version block's first line with its line end
};
// Filled by prepare_crash_texts before the native handler is installed, and only read after that.
CrashTexts g_crash_texts;
// Makes a second installation do nothing. run_panic_hook reads it too: before installation a panic
// goes to standard error only.
std::atomic<bool> g_hooks_installed{false};
// Set when a panic ends the process through std::terminate: the abort that follows is no GPU fault.
std::atomic<bool> g_panic_abort{false};

// "YYYY-MM-DD HH:MM:SS UTC" into `out` (k_stamp_bytes), allocation-free.
constexpr std::size_t k_stamp_bytes = platform::k_utc_text_size + 4;
// Gives the length without the ending zero. The five bytes copied are " UTC" and that zero, which
// fit because the time text leaves room for a zero of its own within k_utc_text_size.
std::size_t stamp_into(const platform::UtcTime& now, char* out) {
  std::size_t length = platform::utc_text_into(now, out, platform::k_utc_text_size);
  std::memcpy(out + length, " UTC", 5);
  return length + 4;
}

// The 14 digits of a time stamp: year, month, day, hour, minute, second.
void stamp_digits_into(const char* stamp, char* out) {
  // "2031-04-05 06:07:08 UTC" becomes "20310405060708". With the ending zero that takes 15 bytes,
  // so the callers' 16 are enough.
  std::size_t n = 0;
  for (std::size_t i = 0; i < platform::k_utc_text_size - 1; ++i)
    if (stamp[i] >= '0' && stamp[i] <= '9') out[n++] = stamp[i];
  out[n] = '\0';
}

std::string version_head() { return fmt::format("{} {} ({} {})\n", app_name(), k_version, k_os, k_arch); }

void copy_text(char* out, std::size_t size, const std::string& text) {
  SafeText(out, size).add(text.c_str(), text.size());
}

// Runs in ordinary code, where joining paths may allocate; the signal handler later finds finished
// buffers.
void prepare_crash_texts() {
  const std::filesystem::path& folder = data_folder();
  // Without a data folder the paths stay empty, but the version head is still prepared.
  if (!folder.empty()) {
    copy_text(g_crash_texts.log_path, k_path_bytes, (folder / "telvar.log").string());
    copy_text(g_crash_texts.report_stem, k_path_bytes, (folder / "crash-").string());
    copy_text(g_crash_texts.renderer_path, k_path_bytes, (folder / "renderer.txt").string());
  }
  copy_text(g_crash_texts.version_head, sizeof g_crash_texts.version_head, version_head());
}

// The log line of a signal handler: "{stamp} {message}\n" with plain system calls.
void safe_log_line(const char* message) {
  if (g_crash_texts.log_path[0] == '\0') return;
  char stamp[k_stamp_bytes];
  stamp_into(platform::utc_now(), stamp);
  char line[2048];
  SafeText text(line, sizeof line);
  text.add(stamp).add(" ").add(message).add("\n");
  safe_append_file(g_crash_texts.log_path, text.c_str(), text.length(), k_log_limit_bytes);
}

}  // namespace

// --- Log file ---

std::string log_timestamp() {
  char stamp[k_stamp_bytes];
  const std::size_t length = stamp_into(platform::utc_now(), stamp);
  return std::string(stamp, length);
}

void log_line(std::string_view message) {
  const std::filesystem::path& folder = data_folder();
  if (folder.empty()) return;
  const std::string path = (folder / "telvar.log").string();
  const std::string line = fmt::format("{} {}\n", log_timestamp(), message);
  safe_append_file(path.c_str(), line.data(), line.size(), k_log_limit_bytes);
}

// --- Version block ---

std::string log_version_line() {
  // Asked anew for each report, so one made before a renderer is in use says "none yet".
  const auto renderer = app_renderer_in_use();
  return fmt::format("{}renderer: {}\ntime: {}\n", version_head(), renderer ? renderer_name(*renderer) : "none yet",
                     log_timestamp());
}

// --- Crash report paths ---

std::filesystem::path log_crash_report_path() {
  char stamp[k_stamp_bytes];
  stamp_into(platform::utc_now(), stamp);
  char digits[16];
  stamp_digits_into(stamp, digits);
  return data_folder() / fmt::format("crash-{}.log", digits);
}

// --- Panics ---

namespace {

// What app_panic throws: a defect that knows where it was raised and the stack at that moment.
class Panic : public Defect {
 public:
  // The backtrace is taken before the throw, because the stack down to the throw is already
  // unwound when a guard catches the exception.
  Panic(std::string message, std::source_location where, std::string backtrace)
      : Defect(std::move(message)), where_(where), backtrace_(std::move(backtrace)) {}
  const std::source_location& where() const { return where_; }
  const std::string& backtrace() const { return backtrace_; }

 private:
  std::source_location where_;
  std::string backtrace_;
};

std::string capture_backtrace() {
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  // Gives one allocated block for all the texts, so a single free releases it. It is null when
  // memory runs out, and the raw addresses are printed instead.
  char** symbols = ::backtrace_symbols(frames, count);
  std::string text;
  for (int i = 0; i < count; ++i)
    text += fmt::format("{:4}: {}\n", i, symbols != nullptr ? symbols[i] : fmt::format("{}", frames[i]));
  std::free(symbols);
  return text;
}

// Starts with fallback values and lets the type of the rethrown exception replace them. Panic is
// caught first so that its own location and backtrace win over `where`; a thrown int, for example,
// keeps "(no message)".
PanicInfo panic_info_of(std::exception_ptr error, const std::source_location& where) {
  PanicInfo info;
  info.thread = panic_thread_name();
  info.message = "(no message)";
  info.file = where.file_name();
  info.line = where.line();
  info.column = where.column();
  try {
    std::rethrow_exception(error);
  } catch (const Panic& panic) {
    info.message = panic.what();
    info.file = panic.where().file_name();
    info.line = panic.where().line();
    info.column = panic.where().column();
    info.backtrace = panic.backtrace();
  } catch (const std::exception& other) {
    info.message = other.what();
  } catch (...) {
  }
  // For an exception other than Panic this is the stack of the hook. Under app_panic_guard it is
  // already unwound to the guard and no longer shows the throw.
  if (info.backtrace.empty()) info.backtrace = capture_backtrace();
  return info;
}

// The panic hook: the report when the handlers are installed, then the panic on standard error.
void run_panic_hook(const PanicInfo& info) {
  if (g_hooks_installed.load()) (void)log_panic_report(info);
  std::fprintf(stderr, "thread '%s' panicked at %s:%u:%u:\n%s\n", info.thread.c_str(), info.file.c_str(), info.line,
               info.column, info.message.c_str());
}

std::terminate_handler g_previous_terminate = nullptr;

void on_terminate() {
  // Null when std::terminate was called without an active exception; there is nothing to report
  // then, and only the steps below run.
  if (std::exception_ptr error = std::current_exception()) {
    // No catch was found, so the stack was not unwound: this backtrace still shows the throw.
    run_panic_hook(panic_info_of(error, std::source_location::current()));
    // Must be set before the calls below, since they end in an abort that may reach the
    // native-crash handler.
    g_panic_abort.store(true);
  }
  // A terminate handler must not return, so std::abort follows in case the earlier handler does or
  // there was none.
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

std::string panic_thread_name() {
  std::string name = platform::current_thread_name();
  if (!name.empty()) return name;
  // On Linux the main thread's id equals the process id, which tells it from other threads without
  // a name.
  return ::syscall(SYS_gettid) == ::getpid() ? "main" : "unnamed";
}

void app_panic(std::string message, std::source_location where) {
  throw Panic(std::move(message), where, capture_backtrace());
}

bool app_panic_guard(const std::function<void()>& body, std::source_location where) {
  try {
    body();
    return true;
  } catch (...) {
    // Must run inside the catch block: std::current_exception gives the exception only while it is
    // being handled.
    run_panic_hook(panic_info_of(std::current_exception(), where));
    return false;
  }
}

std::filesystem::path log_panic_report(const PanicInfo& panic) {
  // With an empty folder the report path would be relative and the file would land in the current
  // directory.
  if (data_folder().empty()) return {};
  const std::string location = fmt::format("{}:{}:{}", panic.file, panic.line, panic.column);
  const std::string body =
      fmt::format("{}kind: panic\nthread: {}\nmessage: {}\nat: {}\n\nbacktrace:\n{}\n", log_version_line(), panic.thread,
                  panic.message, location, panic.backtrace);
  const std::filesystem::path base = log_crash_report_path();
  std::string stem = base.string();
  stem.resize(stem.size() - 4);  // without ".log": the creator adds a number when the name is taken
  char path[k_path_bytes];
  const int fd = safe_create_numbered(stem.c_str(), path, sizeof path);
  if (fd < 0) return {};
  const bool written = safe_write_all(fd, body.data(), body.size());
  ::close(fd);
  // An empty result also covers a report written only in part, and no log line names that file.
  if (!written) return {};
  log_line(fmt::format("panic in thread {}: {} ({}); report {}", panic.thread, panic.message, location, path));
  return path;
}

// --- Native crashes ---

void log_native_crash_report(const NativeCrash& crash) {
  char module[1024];
  platform_module_of_address_into(crash.address, module, sizeof module);

  char stamp[k_stamp_bytes];
  stamp_into(platform::utc_now(), stamp);
  char digits[16];
  stamp_digits_into(stamp, digits);
  const auto renderer = app_renderer_in_use();

  char report[4096];
  SafeText body(report, sizeof report);
  body.add(g_crash_texts.version_head)
      .add("renderer: ")
      .add(renderer ? renderer_name(*renderer) : "none yet")
      .add("\ntime: ")
      .add(stamp)
      .add("\nkind: native crash\nexception: 0x")
      .add_hex(crash.code, 8, true)
      .add(" ")
      .add(crash.name)
      .add("\naddress: 0x")
      .add_hex(crash.address, 1, false)
      .add("\nmodule: ")
      .add(module)
      .add("\n");

  // Zeroed because the log line below prints it even when there is no folder for a report.
  char path[k_path_bytes] = {};
  if (g_crash_texts.report_stem[0] != '\0') {
    char stem[k_path_bytes];
    SafeText(stem, sizeof stem).add(g_crash_texts.report_stem).add(digits);
    const int fd = safe_create_numbered(stem, path, sizeof path);
    if (fd >= 0) {
      (void)safe_write_all(fd, body.c_str(), body.length());
      ::close(fd);
    }
  }

  char line[2048];
  SafeText message(line, sizeof line);
  message.add("native crash 0x").add_hex(crash.code, 8, true).add(" in ").add(module).add("; report ").add(path);
  safe_log_line(message.c_str());

  // A renderer that crashed the process is tried last next time; an abort after a panic is no GPU fault.
  if (!renderer || g_panic_abort.load() || g_crash_texts.renderer_path[0] == '\0') return;
  char old_text[1024];
  // Read before the file is opened with O_TRUNC below, which empties it; otherwise the earlier
  // entries would be lost.
  const std::size_t old_length = safe_read_file(g_crash_texts.renderer_path, old_text, sizeof old_text);
  char new_text[1200];
  SafeText avoid(new_text, sizeof new_text);
  // The old names are kept in their order and the crashed renderer is added at the end if it is
  // not among them. With a, b and c standing for known names, "avoid=a,b" stays as it is after a
  // crash in b and becomes "avoid=a,b,c" after one in c. Lines of another kind are not carried
  // over.
  avoid.add("avoid=");
  bool listed = false;
  bool first = true;
  // The same reading as log_read_avoid_renderers, without allocating.
  std::string_view rest(old_text, old_length);
  while (!rest.empty()) {
    // A last line without a line end gives npos: substr then takes all that is left, and the empty
    // rest ends the loop.
    const std::size_t end = rest.find('\n');
    std::string_view text_line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Accepts Windows line ends; the '\r' would otherwise become part of the last name.
    if (!text_line.empty() && text_line.back() == '\r') text_line.remove_suffix(1);
    if (!text_line.starts_with("avoid=")) continue;
    text_line.remove_prefix(6);
    for (;;) {
      const std::size_t comma = text_line.find(',');
      // A name that does not parse is dropped, so the new list holds only names the program knows.
      // Without a further comma, substr takes the whole remainder.
      if (auto named = app_renderer_parse(text_line.substr(0, comma))) {
        if (!first) avoid.add(",");
        avoid.add(renderer_name(*named));
        first = false;
        listed = listed || *named == *renderer;
      }
      if (comma == std::string_view::npos) break;
      text_line.remove_prefix(comma + 1);
    }
  }
  if (!listed) {
    // `first` is still true when no old name was kept, and then no comma may stand before this
    // one.
    if (!first) avoid.add(",");
    avoid.add(renderer_name(*renderer));
  }
  avoid.add("\n");
  const int fd = safe_open_for_writing(g_crash_texts.renderer_path, O_CREAT | O_TRUNC);
  if (fd >= 0) {
    (void)safe_write_all(fd, avoid.c_str(), avoid.length());
    ::close(fd);
  }
}

std::string log_module_of_address(std::uintptr_t address) { return platform_module_of_address(address); }

// --- Installation ---

void log_install_crash_handlers() {
  // exchange gives the former value, so only the first caller goes on, even when two threads
  // arrive together.
  if (g_hooks_installed.exchange(true)) return;
  // Must come before the handler is installed, as a crash right afterwards already needs these
  // texts.
  prepare_crash_texts();
  // The earlier handler is kept so that on_terminate can pass control on to it.
  g_previous_terminate = std::set_terminate(on_terminate);
  platform_install_native_crash_handler(log_native_crash_report);
}

}  // namespace telvar::desktop
