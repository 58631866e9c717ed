/*
 * Reads the steady and real-time clocks and turns UTC into fixed-width text. A time from utc_now
 * goes to utc_text_into, which lays out its fields through put_digits in the caller's buffer;
 * utc_text wraps that in a string, and so may allocate. Milliseconds are left out of the text.
 */
#include "platform_clock.h"

#include <time.h>

#include <algorithm>
#include <chrono>

namespace telvar::platform {

std::uint64_t monotonic_ns() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

UtcTime utc_now() {
  using namespace std::chrono;
  // clock_gettime is async-signal-safe; gmtime_r is not (glibc takes the time-zone lock), so the
  // calendar date comes from chrono's pure arithmetic instead.
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // The cast truncates, so 999,999,999 ns gives 999 ms and never carries into the next second.
  const sys_time<milliseconds> stamp{seconds{now.tv_sec} + duration_cast<milliseconds>(nanoseconds{now.tv_nsec})};
  // Rounds down rather than toward zero, so stamp - day is never negative, even before 1970.
  const sys_days day = floor<days>(stamp);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> clock{stamp - day};
  UtcTime time;
  time.year = static_cast<int>(date.year());
  time.month = static_cast<int>(static_cast<unsigned>(date.month()));
  time.day = static_cast<int>(static_cast<unsigned>(date.day()));
  time.hour = static_cast<int>(clock.hours().count());
  time.minute = static_cast<int>(clock.minutes().count());
  time.second = static_cast<int>(clock.seconds().count());
  time.millisecond = static_cast<int>(clock.subseconds().count());
  return time;
}

namespace {

// Writes `value` as exactly `width` decimal digits (value is clamped to fit) and returns the end.
char* put_digits(char* out, int value, int width) {
  // For width 2 the limit is 100: 7 gives "07", 123 gives "99" and -5 gives "00". The limit must
  // fit an int, so width can be 9 at most.
  int limit = 1;
  for (int i = 0; i < width; ++i) limit *= 10;
  value = std::clamp(value, 0, limit - 1);
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + width;
}

}  // namespace

std::size_t utc_text_into(const UtcTime& time, char* out, std::size_t size) {
  // Checked once for every write below: 19 characters and the NUL.
  if (size < k_utc_text_size) return 0;
  char* p = out;
  p = put_digits(p, time.year, 4);
  *p++ = '-';
  p = put_digits(p, time.month, 2);
  *p++ = '-';
  p = put_digits(p, time.day, 2);
  *p++ = ' ';
  p = put_digits(p, time.hour, 2);
  *p++ = ':';
  p = put_digits(p, time.minute, 2);
  *p++ = ':';
  p = put_digits(p, time.second, 2);
  *p = '\0';
  return static_cast<std::size_t>(p - out);
}

std::string utc_text(const UtcTime& time) {
  char buffer[k_utc_text_size];
  const std::size_t length = utc_text_into(time, buffer, sizeof buffer);
  return std::string(buffer, length);
}

}  // namespace telvar::platform
