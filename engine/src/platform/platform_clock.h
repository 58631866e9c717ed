// Clocks: a monotonic one for measuring, and UTC wall time for log lines and crash reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace telvar::platform {

// Nanoseconds since an arbitrary fixed point; never goes back. For durations only.
std::uint64_t monotonic_ns();

struct UtcTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The current UTC time. Async-signal-safe: no allocation, no locks, no time-zone files.
UtcTime utc_now();

// "YYYY-MM-DD HH:MM:SS", as log lines show it.
std::string utc_text(const UtcTime& time);

// The same text as utc_text plus a terminating NUL, written into `out` without allocating, for use
// in a signal handler. Needs k_utc_text_size bytes; gives the length written without the NUL (19),
// or 0 and writes nothing when `size` is too small. Years outside 0..9999 are clamped to that range.
inline constexpr std::size_t k_utc_text_size = 20;
std::size_t utc_text_into(const UtcTime& time, char* out, std::size_t size);

}  // namespace telvar::platform
