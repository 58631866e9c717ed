// The program's log "telvar.log", the version block that heads crash reports, and the crash reports
// written for panics (exceptions that escape a guarded body) and for native crashes.
#pragma once

#include <filesystem>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace telvar::desktop {

struct NativeCrash;

// The log is deleted and begun again once it holds more than this.
inline constexpr long long k_log_limit_bytes = 262144;

// Appends "{time stamp} {message}" and a line end to the log. Any thread; never fails visibly.
void log_line(std::string_view message);

// "YYYY-MM-DD HH:MM:SS UTC", the current time.
std::string log_timestamp();

// Three lines: "{name} {version} ({os} {arch})", "renderer: {renderer or none yet}", "time: {stamp}".
std::string log_version_line();

// The data folder joined with "crash-{14 digits of the time stamp}.log". A report written in the same
// second as an earlier one gets "-2", "-3", … before ".log" so that both are kept.
std::filesystem::path log_crash_report_path();

// One panic: what escaped and where.
struct PanicInfo {
  std::string thread;   // the thread's name, "main" or "unnamed"
  std::string message;  // the exception's text, or "(no message)"
  std::string file;
  unsigned line = 0;
  unsigned column = 0;
  std::string backtrace;
};

// Writes the panic report (version block, then the panic part) and, only when that worked, the log
// line "panic in thread …; report {path}". Gives the report's path, empty when it was not written.
std::filesystem::path log_panic_report(const PanicInfo& panic);

// The native-crash report and its log line, then the renderer in use added to the avoid list.
// Async-signal-safe once log_install_crash_handlers has run (it runs from the signal handler).
void log_native_crash_report(const NativeCrash& crash);

// "{module file path} (offset 0x{offset})" or "unknown module".
std::string log_module_of_address(std::uintptr_t address);

// Installs the panic hook for exceptions that end a thread and the native-crash handler. Once, by main,
// on the way to the window.
void log_install_crash_handlers();

// A defect that reports where it was raised, with the backtrace of that moment.
[[noreturn]] void app_panic(std::string message, std::source_location where = std::source_location::current());

// Runs `body`; an exception escaping it is a panic: it is reported (crash report and log line, and the
// panic printed on standard error) and false is returned, so the caller's thread goes on. `where` is
// the location reported for an exception that carries none of its own.
bool app_panic_guard(const std::function<void()>& body,
                     std::source_location where = std::source_location::current());

// The calling thread's name as reports show it: its name, else "main" on the main thread, else "unnamed".
std::string panic_thread_name();

}  // namespace telvar::desktop
