#include "platform_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform_internal.h"
#include "platform_signals.h"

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

// The pipes of one start, owned here so that every exit path releases what the child does not take.
struct SpawnSetup {
  int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};

  SpawnSetup() = default;
  ~SpawnSetup() {
    for (auto& ends : pipes) {
      close_fd(ends[0]);
      close_fd(ends[1]);
    }
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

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

// --- Process groups ---

namespace {

// Ends the children's groups when this program ends in a way none of its code sees (SIGKILL, a crash): a
// shell started once, which keeps the groups this program names on its input and kills them when that
// input ends, as the system makes it do when this program ends in any way. A child's PR_SET_PDEATHSIG
// ends only the child; what it started in its group would stay behind. A group that a descendant leaves
// (setsid) is beyond it.
class GroupWarden {
 public:
  GroupWarden() = default;
  GroupWarden(const GroupWarden&) = delete;
  GroupWarden& operator=(const GroupWarden&) = delete;
  // Its input stays open to this program's end: closing it is the order to kill.

  // "+" a group to end with this program, "-" one that ended.
  void tell(char change, pid_t group) {
    // A process forked from this one without an exec has a warden of its own: the one it shares input with
    // would outlive it.
    if (owner_ != ::getpid()) start();
    if (fd_ < 0) return;
    const std::string line = fmt::format("{} {}\n", change, group);
    // A warden that has gone (killed by someone) is no reason to end this program: no SIGPIPE.
    if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 private:
  void start() {
    if (fd_ >= 0) ::close(fd_);  // the copy of the parent's: its warden goes on for the parent
    fd_ = -1;
    owner_ = ::getpid();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    static const char* const k_script =
        "g=' '\n"
        "while read -r op id; do\n"
        "  case $op in\n"
        "    +) g=\"$g$id \" ;;\n"
        "    -) case $g in *\" $id \"*) g=\"${g%% $id *} ${g#* $id }\" ;; esac ;;\n"
        "  esac\n"
        "done\n"
        "for id in $g; do kill -s KILL -- \"-$id\" 2>/dev/null; done\n";
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    ::posix_spawnattr_init(&attributes);
    // A group of its own, away from a terminal's signals to this program's group, no signal blocked,
    // and no signal it might get ignored.
    sigset_t none, defaults;
    ::sigemptyset(&none);
    ::sigfillset(&defaults);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(k_script), nullptr};
    char* const envp[] = {nullptr};
    pid_t warden = -1;
    if (::posix_spawn(&warden, "/bin/sh", &actions, &attributes, argv, envp) == 0) {
      fd_ = ends[0];
      pid_ = warden;
    } else {
      ::close(ends[0]);
    }
    ::close(ends[1]);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
  }

  int fd_ = -1;
  pid_t owner_ = -1;  // the process this warden serves
  pid_t pid_ = -1;    // the warden's own

 public:
  pid_t pid() const { return owner_ == ::getpid() ? pid_ : -1; }
};

// The processes this program adopted: its children by `ppid` that it did not start (those are `live`,
// or the warden) and that left its own group, orphans of a child that ended, given to this program as
// their subreaper.
std::vector<pid_t> adopted_processes(const std::set<pid_t>& live, pid_t warden) {
  std::vector<pid_t> adopted;
  const pid_t self = ::getpid(), own_group = ::getpgrp(), own_session = ::getsid(0);
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    char text[512];
    const int fd = ::open((it->path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) continue;
    text[got] = '\0';
    // After the name in parentheses (which may hold anything): state, parent, group, session.
    const char* after = std::strrchr(text, ')');
    char state = 0;
    long parent = 0, group = 0, session = 0;
    if (after == nullptr || std::sscanf(after + 1, " %c %ld %ld %ld", &state, &parent, &group, &session) != 4) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (parent != self || pid == warden || live.contains(pid)) continue;
    if (group == own_group && session == own_session) continue;  // forked here by other means (popen)
    adopted.push_back(pid);
  }
  return adopted;
}

// The groups of the children not yet reaped, ended when this program ends (a static's end comes at exit
// and at the return from main; the warden's at a SIGKILL), so that no descendant outlives it.
class LiveGroups {
 public:
  // A descendant that leaves its child's group and session (setsid) is beyond the group's end: as the
  // subreaper of its children's descendants, this program is given such orphans, and ends them.
  LiveGroups() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~LiveGroups() {
    std::lock_guard lock(guard_);
    for (const pid_t group : groups_) ::kill(-group, SIGKILL);
    end_adopted_locked();
  }
  // Held from before a fork to the child's add, so that the end of adopted processes never takes a child
  // just forked for one.
  std::unique_lock<std::mutex> hold() { return std::unique_lock(guard_); }
  void add(pid_t group, const std::unique_lock<std::mutex>&) {
    groups_.insert(group);
    warden_.tell('+', group);
  }
  void remove(pid_t group) {
    std::lock_guard lock(guard_);
    if (groups_.erase(group) != 0) warden_.tell('-', group);
    end_adopted_locked();
  }

 private:
  // Kills and reaps what this program adopted; ending one may hand its own children over in turn.
  void end_adopted_locked() {
    constexpr int k_most_rounds = 16;
    for (int round = 0; round < k_most_rounds; ++round) {
      const std::vector<pid_t> adopted = adopted_processes(groups_, warden_.pid());
      if (adopted.empty()) return;
      for (const pid_t pid : adopted) ::kill(pid, SIGKILL);
      for (const pid_t pid : adopted)
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
  }

  std::mutex guard_;
  std::set<pid_t> groups_;
  GroupWarden warden_;
};

LiveGroups& live_groups() {
  static LiveGroups groups;
  return groups;
}

}  // namespace

// --- Spawning ---

std::string process_spawn_reason(const std::string& message, const fs::path& program) {
  const std::string prefix = fmt::format("cannot start {}: ", program.string());
  return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
}

namespace {

// What the forked child does before exec, prepared beforehand: between fork and exec only calls that are
// safe in a child of a threaded program (no allocation, no locks) may run.
struct ExecPlan {
  std::vector<std::string> candidates;  // the program's paths to try, in PATH order
  char** argv = nullptr;
  char** envp = nullptr;
  int streams[3] = {-1, -1, -1};        // what becomes 0, 1 and 2; -1 leaves it as inherited
  const char* working_folder = nullptr;
  bool end_with_parent = true;
  pid_t parent = 0;
  int report = -1;                      // close-on-exec pipe: the errno of a failure before exec
};

// The paths execvp would try for `program`, made before the fork.
std::vector<std::string> program_candidates(const std::string& program) {
  if (program.find('/') != std::string::npos) return {program};
  const char* path = std::getenv("PATH");
  const std::string_view dirs = path != nullptr && *path != '\0' ? path : "/bin:/usr/bin";
  std::vector<std::string> candidates;
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string_view::npos) end = dirs.size();
    const std::string_view dir = dirs.substr(start, end - start);
    candidates.push_back(dir.empty() ? program : std::string(dir) + "/" + program);
    start = end + 1;
  }
  return candidates;
}

[[noreturn]] void exec_failed(const ExecPlan& plan, int err) {
  [[maybe_unused]] const ssize_t ignored = ::write(plan.report, &err, sizeof err);
  ::_exit(127);
}

[[noreturn]] void exec_child(const ExecPlan& plan) {
  const auto fail = [&](int err) { exec_failed(plan, err); };
  // A group of its own, so that whatever it starts in turn can be ended with it.
  if (::setpgid(0, 0) != 0) fail(errno);
  if (plan.end_with_parent) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail(errno);
    if (::getppid() != plan.parent) ::_exit(127);  // the parent has gone already
  }
  // Ignored signals stay ignored across exec: give the child SIGPIPE at its default.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
  for (int target = 0; target < 3; ++target)
    if (plan.streams[target] >= 0 && ::dup2(plan.streams[target], target) < 0) fail(errno);
  if (plan.working_folder != nullptr && ::chdir(plan.working_folder) != 0) fail(errno);
  sigset_t no_mask;
  ::sigemptyset(&no_mask);
  ::sigprocmask(SIG_SETMASK, &no_mask, nullptr);
  int err = ENOENT;
  for (const std::string& candidate : plan.candidates) {
    ::execve(candidate.c_str(), plan.argv, plan.envp);
    // As execvp: a missing file tries the next folder, a refused one is remembered.
    if (errno == EACCES) err = EACCES;
    else if (errno != ENOENT && errno != ENOTDIR) { err = errno; break; }
  }
  exec_failed(plan, err);
}

}  // namespace

Deadline deadline_in(double seconds) {
  const auto span = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::clamp(seconds, 0.0, 1e9)));
  return Deadline{std::chrono::steady_clock::now() + span, seconds};
}

Result<Child> process_spawn(const fs::path& program, const std::vector<std::string>& args, SpawnOptions options) {
  const std::string program_text = program.string();
  auto failure = [&](int err) {
    return detail::os_error(fmt::format("cannot start {}: {}", program_text, detail::errno_text(err)));
  };

  SpawnSetup setup;
  const StreamMode modes[3] = {options.stdin_mode, options.stdout_mode, options.stderr_mode};
  ExecPlan plan;
  int null_fd = -1;
  struct NullCloser {
    int& fd;
    ~NullCloser() { close_fd(fd); }
  } null_closer{null_fd};
  for (int target = 0; target < 3; ++target) {
    const bool child_reads = target == 0;
    if (modes[target] == StreamMode::Pipe) {
      int* ends = setup.pipes[target];
      if (!make_pipe(ends)) return failure(errno);
      plan.streams[target] = ends[child_reads ? 0 : 1];
    } else if (modes[target] == StreamMode::Null) {
      if (null_fd < 0) null_fd = above_standard(::open("/dev/null", O_RDWR | O_CLOEXEC));
      if (null_fd < 0) return failure(errno);
      plan.streams[target] = null_fd;
    }
  }
  int report[2] = {-1, -1};
  if (!make_pipe(report)) return failure(errno);
  struct ReportCloser {
    int* ends;
    ~ReportCloser() {
      close_fd(ends[0]);
      close_fd(ends[1]);
    }
  } report_closer{report};

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program_text.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_entries = merged_environment(options.extra_env);
  std::vector<char*> envp;
  envp.reserve(env_entries.size() + 1);
  for (std::string& entry : env_entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const std::string folder = options.working_folder.string();
  plan.candidates = program_candidates(program_text);
  plan.argv = argv.data();
  plan.envp = envp.data();
  plan.working_folder = folder.empty() ? nullptr : folder.c_str();
  plan.end_with_parent = options.end_with_parent;
  plan.parent = ::getpid();
  plan.report = report[1];

  // No handler of this program may run in the child before its exec: every signal waits until then.
  sigset_t all, previous;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  LiveGroups& groups = live_groups();  // made before the fork: the child never builds it
  std::unique_lock<std::mutex> held = groups.hold();
  const pid_t pid = ::fork();
  if (pid == 0) exec_child(plan);
  const int fork_error = errno;
  if (pid > 0) {
    ::setpgid(pid, pid);  // as the child does, so that the group exists whichever runs first
    groups.add(pid, held);
  }
  held.unlock();
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (pid < 0) return failure(fork_error);
  close_fd(report[1]);
  int exec_error = 0;
  ssize_t got;
  do got = ::read(report[0], &exec_error, sizeof exec_error);
  while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof exec_error)) {  // the exec failed: the child has exited
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    groups.remove(pid);
    return failure(exec_error);
  }

  Child child;
  child.program_ = program_text;
  child.pid_ = pid;
  // Tells when the child has ended though descendants still hold its pipes; without it (old kernels) the
  // pipes' end is awaited.
  child.pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  child.output_limit_ = options.output_limit;
  child.stderr_copy_ = options.stderr_copy;
  child.stop_on_signal_ = options.stop_on_signal;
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
      pidfd_(std::exchange(other.pidfd_, -1)),
      stdout_pending_(std::move(other.stdout_pending_)),
      stderr_kept_(std::move(other.stderr_kept_)),
      output_limit_(other.output_limit_),
      stderr_copy_(other.stderr_copy_),
      stop_on_signal_(other.stop_on_signal_),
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
    pidfd_ = std::exchange(other.pidfd_, -1);
    stdout_pending_ = std::move(other.stdout_pending_);
    stderr_kept_ = std::move(other.stderr_kept_);
    output_limit_ = other.output_limit_;
    stderr_copy_ = other.stderr_copy_;
    stop_on_signal_ = other.stop_on_signal_;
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
  close_fd(pidfd_);
  if (pid_ > 0 && !status_) {
    kill();
    // Not wait(): a destructor must not throw, and there is no one left to report a failure to.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    end_group();
  }
  pid_ = -1;
  status_.reset();
}

void Child::end_group() {
  // What the child left running in its group ends with it.
  ::kill(-pid_, SIGKILL);
  live_groups().remove(pid_);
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

// --- Pumping with a deadline ---

void Child::keep(std::string& into, std::size_t old_size) {
  if (&into == &stderr_kept_ && stderr_copy_ >= 0 && into.size() > old_size)
    // A copy that cannot be written is given up.
    if (detail::write_all(stderr_copy_, std::string_view(into).substr(old_size)) != 0) stderr_copy_ = -1;
  // A flood is drained but only its tail is kept; trimming in halves keeps the cost linear.
  if (into.size() <= old_size || into.size() <= output_limit_ || into.size() < 2 * output_limit_) return;
  into.erase(0, into.size() - output_limit_);
}

Child::Pump Child::pump(std::string_view& input, const Deadline* deadline,
                        bool (*done)(const Child&, std::string_view), bool close_written, int& error) {
  if (stdin_fd_ >= 0) ::fcntl(stdin_fd_, F_SETFL, ::fcntl(stdin_fd_, F_GETFL) | O_NONBLOCK);
  const int signal_fd = stop_on_signal_ ? stop_signal_fd() : -1;
  for (;;) {
    if (close_written && input.empty()) close_stdin();
    if (done(*this, input)) return Pump::Done;
    const bool writing = stdin_fd_ >= 0 && !input.empty();
    if (!writing && stdout_fd_ < 0 && stderr_fd_ < 0) return Pump::Done;
    if (stop_on_signal_ && stop_signal() != 0) return Pump::Stopped;
    int timeout = -1;
    if (deadline != nullptr) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline->at - std::chrono::steady_clock::now());
      if (left.count() <= 0) return Pump::TimedOut;
      timeout = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
    }
    struct pollfd fds[5] = {{writing ? stdin_fd_ : -1, POLLOUT, 0},
                            {stdout_fd_, POLLIN, 0},
                            {stderr_fd_, POLLIN, 0},
                            {signal_fd, POLLIN, 0},
                            {pidfd_, POLLIN, 0}};
    const int ready = ::poll(fds, 5, timeout);  // negative descriptors are skipped by poll
    if (ready < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return Pump::Failed;
    }
    if (fds[4].revents != 0) {
      // The child has ended: what it wrote is all in the pipes now. Descendants that still hold them
      // open end with its group, and are not waited for.
      close_fd(pidfd_);
      wait();
      drain_outputs();
      continue;
    }
    if (fds[0].revents != 0) {
      const ssize_t written = ::write(stdin_fd_, input.data(), input.size());
      if (written > 0) input.remove_prefix(static_cast<std::size_t>(written));
      if (written < 0 && errno != EINTR && errno != EAGAIN) {
        error = -errno;  // negative: a failed write, which callers may forgive
        return Pump::Failed;
      }
    }
    int* outputs[2] = {&stdout_fd_, &stderr_fd_};
    std::string* texts[2] = {&stdout_pending_, &stderr_kept_};
    for (int i = 0; i < 2; ++i) {
      if (fds[i + 1].revents == 0) continue;
      const std::size_t old_size = texts[i]->size();
      const ssize_t got = read_some(*outputs[i], *texts[i]);
      if (got > 0) {
        keep(*texts[i], old_size);
        continue;
      }
      close_fd(*outputs[i]);
      if (i == 0) stdout_ended_ = true;
      if (got < 0) {
        error = static_cast<int>(-got);
        return Pump::Failed;
      }
    }
  }
}

void Child::drain_outputs() {
  close_stdin();
  int* outputs[2] = {&stdout_fd_, &stderr_fd_};
  std::string* texts[2] = {&stdout_pending_, &stderr_kept_};
  for (int i = 0; i < 2; ++i) {
    while (*outputs[i] >= 0) {
      struct pollfd ready = {*outputs[i], POLLIN, 0};
      if (::poll(&ready, 1, 0) <= 0) break;
      const std::size_t old_size = texts[i]->size();
      if (read_some(*outputs[i], *texts[i]) <= 0) break;
      keep(*texts[i], old_size);
    }
    close_fd(*outputs[i]);
    if (i == 0) stdout_ended_ = true;
  }
}

Error Child::timed_out(const Deadline& deadline) {
  kill();
  wait();
  return Error{std::string(k_timeout_kind), fmt::format("{} ran past its deadline of {:g} s and was ended", program_, deadline.seconds)};
}

namespace {

Error stopped_by_signal() {
  return Error{std::string(k_stop_signal_kind), stop_signal_reason(stop_signal())};
}

bool never(const Child&, std::string_view) { return false; }

}  // namespace

std::optional<Error> Child::unfinished(Pump result, const Deadline& deadline, int error, std::string_view doing) {
  switch (result) {
    case Pump::Done:
      return std::nullopt;
    case Pump::TimedOut:
      return timed_out(deadline);
    case Pump::Stopped:
      return stopped_by_signal();
    case Pump::Failed:
      break;
  }
  return detail::os_error(fmt::format("cannot {} {}: {}", doing, program_, detail::errno_text(std::abs(error))));
}

Result<std::monostate> Child::write_stdin(std::string_view data, const Deadline& deadline) {
  if (stdin_fd_ < 0)
    return detail::os_error(fmt::format("cannot write to {}: its standard input is not open", program_));
  int error = 0;
  const auto written = [](const Child&, std::string_view rest) { return rest.empty(); };
  const Pump result = pump(data, &deadline, written, false, error);
  if (auto failed = unfinished(result, deadline, error, "write to")) return *failed;
  if (!data.empty())
    return detail::os_error(fmt::format("cannot write to {}: its standard input is not open", program_));
  return std::monostate{};
}

Result<std::optional<std::string>> Child::read_stdout_line(const Deadline& deadline) {
  if (stdout_fd_ < 0 && !stdout_ended_)
    return detail::os_error(fmt::format("cannot read from {}: its standard output is not a pipe", program_));
  std::string_view nothing;
  int error = 0;
  const auto has_line = [](const Child& c, std::string_view) {
    return c.stdout_pending_.find('\n') != std::string::npos || c.stdout_fd_ < 0;
  };
  const Pump result = pump(nothing, &deadline, has_line, false, error);
  if (result == Pump::Failed) {
    close_fd(stdout_fd_);
    stdout_ended_ = true;
  }
  if (auto failed = unfinished(result, deadline, error, "read from")) return *failed;
  return read_stdout_line();
}

Result<ChildOutput> Child::finish(const Deadline& deadline) {
  std::string_view nothing;
  close_stdin();
  int error = 0;
  const Pump result = pump(nothing, &deadline, never, true, error);
  if (result == Pump::Stopped) {
    kill();
    wait();
  }
  if (auto failed = unfinished(result, deadline, error, "read from")) return *failed;
  std::optional<int> status;
  if (deadline.at == std::chrono::steady_clock::time_point::max()) {
    status = wait();
  } else {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline.at - std::chrono::steady_clock::now());
    status = wait_for(std::max(left, std::chrono::milliseconds(0)));
  }
  if (!status) return timed_out(deadline);
  ChildOutput output;
  output.out = std::exchange(stdout_pending_, std::string());
  output.err = std::exchange(stderr_kept_, std::string());
  output.status = *status;
  return output;
}

Result<ChildOutput> Child::communicate(std::string input, const Deadline& deadline) {
  if (!input.empty() && stdin_fd_ < 0)
    return detail::os_error(fmt::format("cannot write to {}: its standard input is not open", program_));
  std::string_view pending = input;
  int error = 0;
  for (;;) {
    const Pump result = pump(pending, &deadline, never, true, error);
    // A child that closed its input (EPIPE) gets no more; its outputs still count.
    if (result == Pump::Failed && error < 0) {
      pending = {};
      close_stdin();
      continue;
    }
    if (result == Pump::Stopped) {
      kill();
      wait();
    }
    if (auto failed = unfinished(result, deadline, error, "talk to")) return *failed;
    break;
  }
  return finish(deadline);
}

Result<ChildOutput> Child::communicate(std::string input) {
  // Without a deadline: one far enough away never to come.
  return communicate(std::move(input), Deadline{std::chrono::steady_clock::time_point::max(), 0});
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
  end_group();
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
    end_group();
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
  if (pid_ > 0 && !status_) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);  // in case it could not take a group of its own
  }
}

void Child::terminate() {
  if (pid_ > 0 && !status_) ::kill(pid_, SIGTERM);
}

}  // namespace telvar::platform
