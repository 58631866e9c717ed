#include "platform_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <fmt/format.h>

#include "platform_internal.h"

extern char** environ;

// --- Descriptors and statuses ---
// --- Spawning ---
// --- Writing and reading ---
// --- Waiting ---

namespace telvar::platform {
namespace fs = std::filesystem;

namespace {

// --- Descriptors and statuses ---

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Moves a close-on-exec descriptor above the standard ones, so that setting up the child's 0, 1 and
// 2 can never overwrite a pipe end still to be used (this happens when this program started with a
// standard stream closed).
int above_standard(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int err = errno;
  ::close(fd);
  errno = err;
  return moved;
}

// A pipe whose ends are close-on-exec from the start, so that children spawned meanwhile by other
// threads never inherit them (a child holding another's stdin open would keep it from ending).
bool make_pipe(int ends[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  ends[0] = above_standard(ends[0]);
  ends[1] = above_standard(ends[1]);
  if (ends[0] >= 0 && ends[1] >= 0) return true;
  const int err = errno;
  close_fd(ends[0]);
  close_fd(ends[1]);
  errno = err;
  return false;
}

int exit_status(int wait_status) {
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return WEXITSTATUS(wait_status);
}

// What the spawn call needs, owned here so that every exit path releases it.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};

  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    for (auto& ends : pipes) {
      close_fd(ends[0]);
      close_fd(ends[1]);
    }
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Sets up one standard stream of the child (0, 1 or 2); gives 0 or an errno.
int set_up_stream(SpawnSetup& setup, int target, StreamMode mode) {
  const bool child_reads = target == 0;
  switch (mode) {
    case StreamMode::Inherit:
      return 0;
    case StreamMode::Null:
      return ::posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null", child_reads ? O_RDONLY : O_WRONLY,
                                                0);
    case StreamMode::Pipe: {
      int* ends = setup.pipes[target];
      if (!make_pipe(ends)) return errno;
      // dup2 onto 0/1/2 clears close-on-exec on the copy only; the originals close at exec.
      return ::posix_spawn_file_actions_adddup2(&setup.actions, ends[child_reads ? 0 : 1], target);
    }
  }
  return EINVAL;
}

// This program's environment with `extra` added, an extra entry replacing a variable of its name.
std::vector<std::string> merged_environment(const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const auto& e) { return e.first == name; });
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : extra) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace

// --- Spawning ---

std::string process_spawn_reason(const std::string& message, const fs::path& program) {
  const std::string prefix = fmt::format("cannot start {}: ", program.string());
  return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
}

Result<Child> process_spawn(const fs::path& program, const std::vector<std::string>& args, SpawnOptions options) {
  const std::string program_text = program.string();
  auto failure = [&](int err) {
    return detail::os_error(fmt::format("cannot start {}: {}", program_text, detail::errno_text(err)));
  };

  SpawnSetup setup;
  const StreamMode modes[3] = {options.stdin_mode, options.stdout_mode, options.stderr_mode};
  for (int target = 0; target < 3; ++target)
    if (int err = set_up_stream(setup, target, modes[target]); err != 0) return failure(err);
  if (!options.working_folder.empty())
    if (int err = ::posix_spawn_file_actions_addchdir_np(&setup.actions, options.working_folder.c_str()); err != 0)
      return failure(err);

  // Ignored signals stay ignored across exec and blocked ones stay blocked: give the child defaults.
  sigset_t defaults;
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGPIPE);
  sigset_t no_mask;
  ::sigemptyset(&no_mask);
  ::posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  ::posix_spawnattr_setsigmask(&setup.attr, &no_mask);
  ::posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program_text.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> env_entries;
  std::vector<char*> envp;
  char** env = environ;
  if (!options.extra_env.empty()) {
    env_entries = merged_environment(options.extra_env);
    envp.reserve(env_entries.size() + 1);
    for (std::string& entry : env_entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    env = envp.data();
  }

  // glibc's posix_spawn waits for the exec and reports its failure here, rather than as a child
  // that exits with 127.
  pid_t pid = -1;
  const bool search_path = program_text.find('/') == std::string::npos;
  const int err = search_path
                      ? ::posix_spawnp(&pid, program_text.c_str(), &setup.actions, &setup.attr, argv.data(), env)
                      : ::posix_spawn(&pid, program_text.c_str(), &setup.actions, &setup.attr, argv.data(), env);
  if (err != 0) return failure(err);

  Child child;
  child.program_ = program_text;
  child.pid_ = pid;
  // Keep this program's ends; the child's ends close with `setup`.
  std::swap(child.stdin_fd_, setup.pipes[0][1]);
  std::swap(child.stdout_fd_, setup.pipes[1][0]);
  std::swap(child.stderr_fd_, setup.pipes[2][0]);
  return child;
}

Child::Child(Child&& other) noexcept
    : program_(std::move(other.program_)),
      pid_(std::exchange(other.pid_, -1)),
      stdin_fd_(std::exchange(other.stdin_fd_, -1)),
      stdout_fd_(std::exchange(other.stdout_fd_, -1)),
      stderr_fd_(std::exchange(other.stderr_fd_, -1)),
      stdout_pending_(std::move(other.stdout_pending_)),
      stdout_ended_(std::exchange(other.stdout_ended_, false)),
      status_(std::exchange(other.status_, std::nullopt)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    close_all();
    program_ = std::move(other.program_);
    pid_ = std::exchange(other.pid_, -1);
    stdin_fd_ = std::exchange(other.stdin_fd_, -1);
    stdout_fd_ = std::exchange(other.stdout_fd_, -1);
    stderr_fd_ = std::exchange(other.stderr_fd_, -1);
    stdout_pending_ = std::move(other.stdout_pending_);
    stdout_ended_ = std::exchange(other.stdout_ended_, false);
    status_ = std::exchange(other.status_, std::nullopt);
  }
  return *this;
}

Child::~Child() { close_all(); }

void Child::close_all() {
  close_fd(stdin_fd_);
  close_fd(stdout_fd_);
  close_fd(stderr_fd_);
  if (pid_ > 0 && !status_) {
    kill();
    // Not wait(): a destructor must not throw, and there is no one left to report a failure to.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  status_.reset();
}

// --- Writing and reading ---

Result<std::monostate> Child::write_stdin(std::string_view data) {
  if (stdin_fd_ < 0)
    return detail::os_error(fmt::format("cannot write to {}: its standard input is not open", program_));
  while (!data.empty()) {
    const ssize_t written = ::write(stdin_fd_, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {  // left non-blocking by communicate
        struct pollfd ready = {stdin_fd_, POLLOUT, 0};
        ::poll(&ready, 1, -1);
        continue;
      }
      return detail::os_error(fmt::format("cannot write to {}: {}", program_, detail::errno_text(errno)));
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::monostate{};
}

void Child::close_stdin() { close_fd(stdin_fd_); }

namespace {

constexpr std::size_t k_read_chunk = 64 * 1024;

// Reads what is available into the end of `into`: the count read, 0 at the end, or minus the errno.
ssize_t read_some(int fd, std::string& into) {
  const std::size_t old_size = into.size();
  into.resize(old_size + k_read_chunk);
  ssize_t got;
  do got = ::read(fd, into.data() + old_size, k_read_chunk);
  while (got < 0 && errno == EINTR);
  if (got < 0) got = -errno;
  into.resize(old_size + static_cast<std::size_t>(got > 0 ? got : 0));
  return got;
}

}  // namespace

Result<std::string> Child::read_all(int& fd, const char* stream) {
  if (fd < 0) return detail::os_error(fmt::format("cannot read from {}: its {} is not a pipe", program_, stream));
  std::string text;
  for (;;) {
    const ssize_t got = read_some(fd, text);
    if (got == 0) break;
    if (got < 0) {
      close_fd(fd);
      return detail::os_error(fmt::format("cannot read from {}: {}", program_, detail::errno_text(static_cast<int>(-got))));
    }
  }
  close_fd(fd);
  return text;
}

Result<std::string> Child::read_stdout_all() { return read_all(stdout_fd_, "standard output"); }

Result<std::string> Child::read_stderr_all() { return read_all(stderr_fd_, "standard error"); }

Result<std::optional<std::string>> Child::read_stdout_line() {
  for (;;) {
    const std::size_t end = stdout_pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = stdout_pending_.substr(0, end + 1);
      stdout_pending_.erase(0, end + 1);
      return std::optional<std::string>(std::move(line));
    }
    if (stdout_fd_ < 0) {
      if (!stdout_ended_)
        return detail::os_error(fmt::format("cannot read from {}: its standard output is not a pipe", program_));
      if (stdout_pending_.empty()) return std::optional<std::string>();
      return std::optional<std::string>(std::exchange(stdout_pending_, std::string()));
    }
    const ssize_t got = read_some(stdout_fd_, stdout_pending_);
    if (got == 0) {
      close_fd(stdout_fd_);
      stdout_ended_ = true;
    } else if (got < 0) {
      close_fd(stdout_fd_);
      stdout_ended_ = true;
      return detail::os_error(
          fmt::format("cannot read from {}: {}", program_, detail::errno_text(static_cast<int>(-got))));
    }
  }
}

Result<ChildOutput> Child::communicate(std::string input) {
  if (!input.empty() && stdin_fd_ < 0)
    return detail::os_error(fmt::format("cannot write to {}: its standard input is not open", program_));
  if (input.empty()) close_stdin();
  // Non-blocking, so that a write never waits on a full pipe while the outputs need draining.
  if (stdin_fd_ >= 0) ::fcntl(stdin_fd_, F_SETFL, ::fcntl(stdin_fd_, F_GETFL) | O_NONBLOCK);

  ChildOutput output;
  std::string_view pending = input;
  while (stdin_fd_ >= 0 || stdout_fd_ >= 0 || stderr_fd_ >= 0) {
    struct pollfd fds[3] = {{stdin_fd_, POLLOUT, 0}, {stdout_fd_, POLLIN, 0}, {stderr_fd_, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {  // negative descriptors are skipped by poll
      if (errno == EINTR) continue;
      return detail::os_error(fmt::format("cannot talk to {}: {}", program_, detail::errno_text(errno)));
    }
    if (fds[0].revents != 0) {
      const ssize_t written = ::write(stdin_fd_, pending.data(), pending.size());
      if (written > 0) pending.remove_prefix(static_cast<std::size_t>(written));
      // A child that closed its input (EPIPE) gets no more; its outputs still count.
      const bool failed = written < 0 && errno != EINTR && errno != EAGAIN;
      if (pending.empty() || failed) close_stdin();
    }
    int* outputs[2] = {&stdout_fd_, &stderr_fd_};
    std::string* texts[2] = {&output.out, &output.err};
    for (int i = 0; i < 2; ++i) {
      if (fds[i + 1].revents == 0) continue;
      const ssize_t got = read_some(*outputs[i], *texts[i]);
      if (got > 0) continue;
      close_fd(*outputs[i]);
      if (got < 0)
        return detail::os_error(
            fmt::format("cannot read from {}: {}", program_, detail::errno_text(static_cast<int>(-got))));
    }
  }
  output.status = wait();
  return output;
}

// --- Waiting ---

int Child::wait() {
  if (status_) return *status_;
  if (pid_ <= 0) throw Defect("wait on a child that was never started");
  int wait_status = 0;
  pid_t done;
  do done = ::waitpid(pid_, &wait_status, 0);
  while (done < 0 && errno == EINTR);
  if (done < 0) throw Defect(fmt::format("waitpid on {} failed: {}", program_, detail::errno_text(errno)));
  status_ = exit_status(wait_status);
  return *status_;
}

std::optional<int> Child::wait_for(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  if (pid_ <= 0) throw Defect("wait on a child that was never started");
  auto reaped = [&]() -> bool {
    int wait_status = 0;
    pid_t done;
    do done = ::waitpid(pid_, &wait_status, WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done < 0) throw Defect(fmt::format("waitpid on {} failed: {}", program_, detail::errno_text(errno)));
    if (done == 0) return false;
    status_ = exit_status(wait_status);
    return true;
  };
  if (reaped()) return status_;

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto remaining_ms = [&] {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max<long long>(0, left.count());
  };
  // A process descriptor becomes readable when the child ends: no polling loop. Kernels or sandboxes
  // without pidfd_open fall back to short sleeps.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd >= 0) {
    for (;;) {
      struct pollfd ended = {pidfd, POLLIN, 0};
      const long long wait_ms = std::min<long long>(remaining_ms(), 1 << 30);
      const int ready = ::poll(&ended, 1, static_cast<int>(wait_ms));
      if (ready < 0 && errno == EINTR) continue;
      ::close(pidfd);
      if (reaped()) return status_;
      return std::nullopt;
    }
  }
  std::chrono::milliseconds nap{1};
  while (remaining_ms() > 0) {
    std::this_thread::sleep_for(std::min(nap, std::chrono::milliseconds(remaining_ms())));
    if (reaped()) return status_;
    nap = std::min(nap * 2, std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

void Child::kill() {
  if (pid_ > 0 && !status_) ::kill(pid_, SIGKILL);
}

}  // namespace telvar::platform
