// The signals that ask the program to stop (SIGTERM, SIGINT, SIGHUP): caught, so that a run can end its work
// as it would at its end (a recording stopped and its file finished, children ended), not cut off.
#pragma once

#include <string>

namespace telvar::platform {

// Catches SIGTERM, SIGINT and SIGHUP from now on; the first one is kept for stop_signal. A second one ends the
// program at once, as an uncaught one would, whatever it is waiting on. Idempotent.
void stop_signals_install();

// The stop signal caught so far (its number), or 0.
int stop_signal();

// A descriptor that becomes readable once a stop signal has been caught, for waits that poll; -1 before
// stop_signals_install.
int stop_signal_fd();

// "SIGTERM", "SIGINT", "SIGHUP", or "a signal".
const char* stop_signal_name(int signal);
// "stopped by a signal (SIGTERM)": how every run that a stop signal ends says so.
std::string stop_signal_reason(int signal);

// For tests: forget the caught signal.
void stop_signal_reset();

}  // namespace telvar::platform
