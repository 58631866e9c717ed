// Child processes started without a shell, their arguments as a list, talked to through pipes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"

namespace telvar::platform {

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
};

// What communicate gathers: both outputs and the exit status (see Child::wait).
struct ChildOutput {
  std::string out;
  std::string err;
  int status = 0;
};

// A started child process. Move-only. Destroying a Child closes this side of its pipes and, if it
// has not been waited for, kills and reaps it, so no child outlives its handle or lingers as a zombie.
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
  // Writes `input` to the standard input and closes it while draining both outputs, without
  // deadlock whatever the sizes, then waits for the child. A child that stops reading early is not an
  // error: the rest of the input is dropped and its outputs are still gathered.
  Result<ChildOutput> communicate(std::string input);

  // Waits for the child to end and gives its exit status: the exit code, or 128 + the signal number
  // when a signal ended it. Later calls give the same status.
  int wait();
  // As wait, but gives nothing when the child is still running after `timeout`.
  std::optional<int> wait_for(std::chrono::milliseconds timeout);
  // Ends the child at once (SIGKILL); wait() then reaps it. Does nothing once it has been reaped.
  void kill();

 private:
  friend Result<Child> process_spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                                     SpawnOptions options);
  Child() = default;
  Result<std::string> read_all(int& fd, const char* stream);
  void close_all();

  std::string program_;  // for messages
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  std::string stdout_pending_;  // read by read_stdout_line, not yet given out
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
