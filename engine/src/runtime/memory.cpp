/*
 * Works out each thread's byte bound and answers the checks that the inline test could not. The
 * process-wide bound is parsed from the environment once, and a thread copies it into its meter at
 * first need.
 */
#include "runtime/memory.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/platform_env.h"

namespace telvar {

constinit thread_local PyMemMeter t_py_mem;

std::uint64_t py_mem_limit_from_text(std::optional<std::string_view> text) {
  if (!text) return k_py_mem_default_limit;
  std::string_view s = *text;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  std::uint64_t bytes = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), bytes);
  // from_chars takes no minus sign and stops at the first non-digit, so "-5" and "12k" give the
  // default, as does a number past 64 bits.
  if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size()) return k_py_mem_default_limit;
  // The meter counts in signed 64 bits.
  return std::min<std::uint64_t>(bytes, INT64_MAX);
}

namespace {

std::uint64_t process_limit() {
  static const std::uint64_t limit = [] {
    const std::optional<std::string> text = platform::env_get(k_py_mem_limit_env);
    return py_mem_limit_from_text(text ? std::optional<std::string_view>(*text) : std::nullopt);
  }();
  return limit;
}

}  // namespace

std::uint64_t py_mem_limit() {
  if (t_py_mem.limit < 0) t_py_mem.limit = static_cast<std::int64_t>(process_limit());
  return static_cast<std::uint64_t>(t_py_mem.limit);
}

void py_mem_set_limit(std::uint64_t bytes) {
  // A negative bound would read as not yet set, hence the clamp.
  t_py_mem.limit = static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, INT64_MAX));
}

bool py_mem_fits_slow(std::size_t bytes) {
  const auto limit = static_cast<std::int64_t>(py_mem_limit());
  const std::int64_t room = limit - t_py_mem.live;
  // With a bound of 100 and 150 live, room is -50; cast to unsigned without the first test, it
  // would let nearly anything fit.
  return room >= 0 && bytes <= static_cast<std::uint64_t>(room);
}

}  // namespace telvar
