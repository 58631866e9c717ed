// Child processes started without a shell, their arguments as a list, talked to through pipes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"

namespace telvar::platform {

// The kinds of a wait's error that callers tell apart: the deadline passed, a stop signal came.
inline constexpr std::string_view k_timeout_kind = "TimeoutError";
inline constexpr std::string_view k_stop_signal_kind = "StopSignal";

// Where one of the child's standard streams goes.
enum class StreamMode {
  Pipe,     // a pipe to this program (read or written through the Child)
  Inherit,  // the same stream as this program's
  Null,     // /dev/null
};

struct SpawnOptions {
  StreamMode stdin_mode = StreamMode::Pipe;
  StreamMode stdout_mode = StreamMode::Pipe;
  StreamMode stderr_mode = StreamMode::Pipe;
  std::filesystem::path working_folder;  // empty: this program's working folder
  // Added to this program's environment; an entry replaces a variable of the same name.
  std::vector<std::pair<std::string, std::string>> extra_env;
  // The child is killed when the thread that started it ends (on Linux PR_SET_PDEATHSIG; the main
  // thread's end is the program's), so none is left running when this program exits or is killed.
  // Start such children from a thread that lives as long as they should.
  bool end_with_parent = true;
  // Of each piped output, only the last this many bytes are kept (a flood is drained, not stored).
  std::size_t output_limit = std::numeric_limits<std::size_t>::max();
  // A piped error output is also copied to this descriptor as it comes (this program's 2: passed through
  // while its tail is kept); -1 copies nothing.
  int stderr_copy = -1;
  // A wait with a deadline also ends when a stop signal is caught (platform_signals.h): the child is
  // then killed and the wait fails with kind "StopSignal".
  bool stop_on_signal = false;
};

// When a child must be done: a point in time and the budget it was given, for messages.
struct Deadline {
  std::chrono::steady_clock::time_point at;
  double seconds = 0;
};
// The deadline `seconds` from now.
Deadline deadline_in(double seconds);

// What communicate gathers: both outputs and the exit status (see Child::wait).
struct ChildOutput {
  std::string out;
  std::string err;
  int status = 0;
};

// A started child process, in a process group of its own. Move-only. Destroying a Child closes this side
// of its pipes and, if it has not been waited for, kills and reaps it, so no child outlives its handle or
// lingers as a zombie. A child is done when it exits: waits end then, though something it left running
// holds its pipes, and its group is ended with it (SIGKILL), as are the groups of all children still
// running when this program ends.
class Child {
 public:
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }

  // Writes all of `data` to the child's standard input (blocking while the pipe is full). A child
  // that has closed its input gives an error, provided SIGPIPE is ignored (platform_init).
  Result<std::monostate> write_stdin(std::string_view data);
  // As write_stdin, but drains the piped outputs while the pipe is full and gives up at `deadline`: the
  // child is then killed and the error's kind is "TimeoutError".
  Result<std::monostate> write_stdin(std::string_view data, const Deadline& deadline);
  // Closes the child's standard input so that it sees the end of its input.
  void close_stdin();
  // Read until the end of one output. Only safe when the child cannot fill the other output's pipe
  // meanwhile (redirected, or small); use communicate otherwise.
  Result<std::string> read_stdout_all();
  Result<std::string> read_stderr_all();
  // The next line of the standard output, with its line feed (a last line without one comes as it is),
  // as soon as the child has written it; nothing once the output has ended. For reports that must be
  // passed on while the child still runs. Do not mix with read_stdout_all.
  Result<std::optional<std::string>> read_stdout_line();
  bool stdout_piped() const { return stdout_fd_ >= 0 || stdout_ended_; }
  // As read_stdout_line, giving up at `deadline` (the child is then killed, kind "TimeoutError") and, with
  // stop_on_signal, when a stop signal comes (the child keeps running, kind "StopSignal").
  Result<std::optional<std::string>> read_stdout_line(const Deadline& deadline);
  // Writes `input` to the standard input and closes it while draining both outputs, without
  // deadlock whatever the sizes, then waits for the child. A child that stops reading early is not an
  // error: the rest of the input is dropped and its outputs are still gathered. With a deadline, a child
  // still running then is killed and reaped, and the error's kind is "TimeoutError".
  Result<ChildOutput> communicate(std::string input);
  Result<ChildOutput> communicate(std::string input, const Deadline& deadline);
  // Closes the standard input, drains the outputs to their end and waits for the child, all by
  // `deadline`; what was drained before (write_stdin with a deadline) is part of the output.
  Result<ChildOutput> finish(const Deadline& deadline);

  // Waits for the child to end and gives its exit status: the exit code, or 128 + the signal number
  // when a signal ended it. Later calls give the same status.
  int wait();
  // As wait, but gives nothing when the child is still running after `timeout`.
  std::optional<int> wait_for(std::chrono::milliseconds timeout);
  // Ends the child at once (SIGKILL); wait() then reaps it. Does nothing once it has been reaped.
  void kill();
  // Asks the child to stop (SIGTERM). Does nothing once it has been reaped.
  void terminate();
  // Whether waits with a deadline end at a stop signal (SpawnOptions::stop_on_signal).
  void watch_stop_signal(bool watch) { stop_on_signal_ = watch; }
  // The error output drained so far (its last output_limit bytes), taken out.
  std::string take_stderr() { return std::exchange(stderr_kept_, std::string()); }

 private:
  friend Result<Child> process_spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                                     SpawnOptions options);
  Child() = default;
  Result<std::string> read_all(int& fd, const char* stream);
  void close_all();
  // Moves data between the pipes until `done` holds, all outputs have ended, or the deadline passes.
  enum class Pump { Done, TimedOut, Stopped, Failed };
  // `done` is looked at before each wait; with `close_written` the input is closed once written.
  Pump pump(std::string_view& input, const Deadline* deadline, bool (*done)(const Child&, std::string_view),
            bool close_written, int& error);
  Error timed_out(const Deadline& deadline);
  // Once the child has ended: takes what its pipes hold now and closes them.
  void drain_outputs();
  // The child was reaped: its group is ended.
  void end_group();
  // The error of a pump that did not finish, none when it did: past the deadline the child is ended; a
  // failed pipe is told as "cannot <doing> <program>: <reason>".
  std::optional<Error> unfinished(Pump result, const Deadline& deadline, int error, std::string_view doing);
  void keep(std::string& into, std::size_t old_size);

  std::string program_;  // for messages
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  int pidfd_ = -1;  // readable once the child has ended
  std::string stdout_pending_;  // read by read_stdout_line, not yet given out
  std::string stderr_kept_;     // drained while writing or pumping, not yet given out
  std::size_t output_limit_ = std::numeric_limits<std::size_t>::max();
  int stderr_copy_ = -1;
  bool stop_on_signal_ = false;
  bool stdout_ended_ = false;   // read_stdout_line met the end of the output
  std::optional<int> status_;
};

// Starts `program` with the arguments `args` (argv[0] is `program` itself; `args` follow it as
// given, never through a shell). A program without a slash is searched in PATH. A program that
// cannot be started is an error "cannot start {program}: {reason}", not a child that exits at once.
// The child starts with SIGPIPE at its default and no signals blocked, whatever this program has set.
Result<Child> process_spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                            SpawnOptions options = {});
// The reason of such an error without its "cannot start {program}: ", for messages that name the
// program their own way; any other message as it is.
std::string process_spawn_reason(const std::string& message, const std::filesystem::path& program);

}  // namespace telvar::platform
