#include "platform_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>

#include <fmt/format.h>

namespace telvar::platform {

namespace {

std::atomic<int> g_caught{0};
std::atomic<std::int64_t> g_caught_ns{0};
// A self-pipe: the handler writes one byte, so a poll that includes the read end wakes at once.
int g_pipe[2] = {-1, -1};

// The same signal again this soon is the same request: `timeout` and a terminal signal the program and
// then its process group, so one stop can arrive twice.
constexpr std::int64_t k_same_stop_ns = 500'000'000;

std::int64_t now_ns() {
  timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);  // safe in a handler, unlike the clocks of <chrono>
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void on_stop_signal(int signal) {
  const int saved = errno;
  const std::int64_t now = now_ns();
  int none = 0;
  if (g_caught.compare_exchange_strong(none, signal)) {
    g_caught_ns.store(now);
  } else if (none != signal || now - g_caught_ns.load() >= k_same_stop_ns) {
    // A second one: the run did not end at the first (a wait that cannot notice it). This one ends the
    // program at once, as if it were not caught; it is delivered when the handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  if (g_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(g_pipe[1], &byte, 1);  // full pipe: it is readable already
  }
  errno = saved;
}

}  // namespace

void stop_signals_install() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // A closed terminal or a dropped remote login: the run ends as it would at SIGTERM.
    ::sigaction(SIGHUP, &action, nullptr);
  });
}

int stop_signal() { return g_caught.load(); }

int stop_signal_fd() { return g_pipe[0]; }

StopSignalWatch::StopSignalWatch(std::function<void()> on_signal) {
  const int signal_fd = stop_signal_fd();
  if (signal_fd < 0 || ::pipe2(end_, O_CLOEXEC) != 0) {
    end_[0] = end_[1] = -1;
    return;
  }
  auto started = thread_start("stop-signal-watch", 0, [signal_fd, end = end_[0], on_signal = std::move(on_signal)] {
    pollfd fds[] = {{signal_fd, POLLIN, 0}, {end, POLLIN, 0}};
    int ready = 0;
    while ((ready = ::poll(fds, 2, -1)) < 0 && errno == EINTR) {
    }
    // The signal's byte is left in its pipe: the other waits that poll it must see it too.
    if (ready > 0 && fds[1].revents == 0 && (fds[0].revents & POLLIN) != 0) on_signal();
  });
  if (started) thread_ = std::move(*started);
}

StopSignalWatch::~StopSignalWatch() {
  if (end_[1] >= 0) {
    ::close(end_[1]);  // the watch's end reads as readable once its writing end is closed
    thread_.join();
    ::close(end_[0]);
  }
}

std::string stop_signal_reason(int signal) { return fmt::format("stopped by a signal ({})", stop_signal_name(signal)); }

const char* stop_signal_name(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

void stop_signal_reset() {
  g_caught.store(0);
  if (g_pipe[0] < 0) return;
  char drain[64];
  while (::read(g_pipe[0], drain, sizeof drain) > 0) {
  }
}

}  // namespace telvar::platform
