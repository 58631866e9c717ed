// What a forked child says: a limit set in the child (an address-space cap) leaves the test's own process
// alone. An exception the body throws is said as its text, so the child never runs the rest of the tests.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <functional>
#include <string>

namespace telvar::test {

// Caps this process's address space at what it holds now and `room` bytes more: for a forked child only.
inline bool limit_address_space_to_held_and(std::size_t room) {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  const std::size_t held = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  struct rlimit limit {held + room, held + room};
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

inline std::string said_by_child(const std::function<std::string()>& body) {
  int ends[2];
  if (::pipe(ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no child";
  if (child == 0) {
    ::close(ends[0]);
    std::string said;
    try {
      said = body();
    } catch (const std::exception& e) {
      said = e.what();
    }
    [[maybe_unused]] const ssize_t sent = ::write(ends[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(got));
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return said;
}

}  // namespace telvar::test
