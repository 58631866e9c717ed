// The signals that ask the program to stop (SIGTERM, SIGINT, SIGHUP): caught, so that a run can end its work
// as it would at its end (a recording stopped and its file finished, children ended), not cut off.
#pragma once

#include <functional>
#include <string>

#include "platform/platform_thread.h"

namespace telvar::platform {

// Catches SIGTERM, SIGINT and SIGHUP from now on; the first one is kept for stop_signal. A second one ends the
// program at once, as an uncaught one would, whatever it is waiting on. Idempotent.
void stop_signals_install();

// The stop signal caught so far (its number), or 0.
int stop_signal();

// A descriptor that becomes readable once a stop signal has been caught, for waits that poll; -1 before
// stop_signals_install.
int stop_signal_fd();

// Calls `on_signal` once, on a thread of its own, when a stop signal is caught while the watch lives (at
// once when one was caught before): for a wait that cannot poll stop_signal_fd itself, such as a window
// that sleeps until it is woken. Does nothing before stop_signals_install or when the thread cannot start.
class StopSignalWatch {
 public:
  explicit StopSignalWatch(std::function<void()> on_signal);
  // Ends the thread; on_signal is not called after.
  ~StopSignalWatch();
  StopSignalWatch(const StopSignalWatch&) = delete;
  StopSignalWatch& operator=(const StopSignalWatch&) = delete;

 private:
  int end_[2] = {-1, -1};
  Thread thread_;
};

// "SIGTERM", "SIGINT", "SIGHUP", or "a signal".
const char* stop_signal_name(int signal);
// "stopped by a signal (SIGTERM)": how every run that a stop signal ends says so.
std::string stop_signal_reason(int signal);

// For tests: forget the caught signal.
void stop_signal_reset();

}  // namespace telvar::platform
