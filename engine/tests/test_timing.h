// Timing in tests that holds on any machine, however slow or busy (speed aims belong in bench/, not in a
// test). A test bounds its own wall time only against a hang, at k_hang_seconds; a deadline is shown
// by what it causes (the child ended and named, the call's error). Work that must grow linearly, or
// not at all, is shown by counting it where the code counts, else by timing two sizes in one run: the
// CPU time of the thread that does the work, which the scheduler's waits on a busy machine do not add
// to, the least of a few runs of each size, at sizes that stay in the processor's caches (the misses
// of a busy machine's shared cache would add to the larger one).
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <thread>

namespace telvar::test {

// Longer than any of the tests' waits takes on a loaded machine (a recording stopped by a signal took
// over 30 s at a load of 45 on eight cores): only a hang passes it.
inline constexpr std::chrono::seconds k_hang_time{120};
inline constexpr double k_hang_seconds = static_cast<double>(k_hang_time.count());

// Waits, up to the hang guard, for the process `pid` to end: gone, or a zombie that whoever reaps it has
// not reaped yet. Whether it ended.
inline bool process_ends(std::string_view pid) {
  const auto alive = [path = "/proc/" + std::string(pid) + "/stat"] {
    std::ifstream file(path);
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t name_end = stat.rfind(')');  // the name in parentheses may hold anything
    return name_end != std::string::npos && stat.compare(name_end, 4, ") Z ") != 0;
  };
  const auto until = std::chrono::steady_clock::now() + k_hang_time;
  while (alive()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Ten times the input in less than this many times the time: linear growth (quadratic would be 100).
inline constexpr double k_linear_growth = 30;

// The CPU time this thread has used, in seconds.
inline double thread_cpu_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The least CPU time of this thread that `work` took over `runs` runs.
template <class Work>
double least_cpu_seconds(Work&& work, int runs = 5) {
  double least = std::numeric_limits<double>::infinity();
  for (int run = 0; run < runs; ++run) {
    const double start = thread_cpu_seconds();
    work();
    least = std::min(least, thread_cpu_seconds() - start);
  }
  return least;
}

// How many times the CPU time of `small` the CPU time of `large` is, each the least of `runs` runs; the
// small one counts as a microsecond at least, so that the clock's grain cannot make the ratio large.
template <class Small, class Large>
double cpu_time_ratio(Small&& small, Large&& large, int runs = 5) {
  const double a = least_cpu_seconds(small, runs);
  const double b = least_cpu_seconds(large, runs);
  return b / std::max(a, 1e-6);
}

}  // namespace telvar::test
