// Shared by the desktop tests: a private data folder for this test process, running the built program
// in a child process, and a virtual display for the tests that open a window.
#pragma once

#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform_env.h"
#include "platform/platform_fs.h"
#include "platform/platform_process.h"
#include "test_timing.h"
#include "test_paths.h"

namespace telvar::desktop::testing {

namespace fs = std::filesystem;

// A fresh folder under the temp folder. The test process's own folder is the temp folder (below), so it
// goes with that folder when the test passes and stays for inspection when it fails.
inline fs::path make_temp_folder(const char* prefix) {
  std::string pattern = (platform::temp_folder() / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return fs::path(pattern);
}

// The test process's own folder under the system's temp folder, made its working folder and its TMPDIR
// (inherited by the programs it starts). main removes it after tests that passed.
inline fs::path make_test_process_folder() {
  const fs::path own = make_temp_folder("telvar-desktop-tests-");
  platform::env_set("TMPDIR", own.string());
  fs::current_path(own);
  return own;
}

// LOCALAPPDATA of this test process, set before anything asks for the data folder, which is fixed for
// the process on its first use.
inline const fs::path& test_local_app_data() {
  static const fs::path root = [] {
    fs::path folder = make_temp_folder("telvar-local-app-data-");
    platform::env_set("LOCALAPPDATA", folder.string());
    return folder;
  }();
  return root;
}

inline fs::path test_data_folder() { return test_local_app_data() / "TELVAR"; }

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Holds an environment variable for one test, and puts it back.
class EnvPatch {
 public:
  EnvPatch(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvPatch() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  EnvPatch(const EnvPatch&) = delete;
  EnvPatch& operator=(const EnvPatch&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

inline fs::path telvar_program() { return fs::path(telvar::test::k_bin_dir) / "telvar"; }

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program to its end in `folder` (this process's when empty) with `env` added to this process's
// environment.
inline RunResult run_in(const fs::path& folder, const std::string& program, const std::vector<std::string>& args,
                        std::vector<std::pair<std::string, std::string>> env = {}) {
  platform::SpawnOptions options;
  options.working_folder = folder;
  options.extra_env = std::move(env);
  auto child = platform::process_spawn(program, args, options);
  if (!child) return {-1, "", child.error().message};
  auto output = child->communicate("");
  if (!output) return {-1, "", output.error().message};
  return {output->status, output->out, output->err};
}

// Runs the built program to its end with `env` added to this process's environment.
inline RunResult run_telvar(const std::vector<std::string>& args,
                            std::vector<std::pair<std::string, std::string>> env = {}) {
  return run_in({}, telvar_program(), args, std::move(env));
}

// How the built program is started in `folder` on the X display `display` (":N"): the glow renderer in
// software and a data folder of its own (folder/local).
inline platform::SpawnOptions display_spawn_options(const std::string& display, const fs::path& folder) {
  platform::SpawnOptions options;
  options.working_folder = folder;
  options.extra_env = {{"DISPLAY", display}, {"WAYLAND_DISPLAY", ""}, {"LOCALAPPDATA", (folder / "local").string()},
                       {"TELVAR_RENDERER", "glow"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}};
  return options;
}

// Runs the built program to its end as display_spawn_options start it, with `input` on its standard input.
inline RunResult run_telvar_on_display(const std::string& display, const fs::path& folder,
                                       const std::vector<std::string>& args, std::string input = "") {
  auto child = platform::process_spawn(telvar_program(), args, display_spawn_options(display, folder));
  if (!child) return {-1, "", child.error().message};
  auto output = child->communicate(std::move(input));
  if (!output) return {-1, "", output.error().message};
  return {output->status, output->out, output->err};
}

// Waits up to `seconds` for `path` to hold `needle`.
inline bool wait_for_text(const fs::path& path, const std::string& needle, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (read_file(path).find(needle) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The process id an X server's lock file names, or -1 when it names none.
inline pid_t x_lock_owner(const fs::path& lock) {
  const std::string text = read_file(lock);
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return -1;
  pid_t pid = 0;
  for (std::size_t i = start; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) pid = pid * 10 + (text[i] - '0');
  return pid > 0 ? pid : -1;
}

// Whether a display number is held by a running server. A lock left by a server that ended without
// cleaning up does not hold it: Xvfb takes such a number over.
inline bool x_display_held(const fs::path& lock) {
  if (!fs::exists(lock)) return false;
  const pid_t owner = x_lock_owner(lock);
  return owner <= 0 || ::kill(owner, 0) == 0 || errno == EPERM;
}

// An Xvfb server on a display number of its own, for as long as the object lives. Fails the test
// (never skips it) when the server cannot be started. The server is asked to end (SIGTERM) so that it
// removes its lock and socket: killed outright it leaves them, and enough of them take every number.
class VirtualDisplay {
 public:
  // `screen` is Xvfb's screen: width x height x depth.
  explicit VirtualDisplay(const std::string& screen = "1600x1000x24") {
    for (int number = 100 + ::getpid() % 300; number < 1000; ++number) {
      const fs::path lock = "/tmp/.X" + std::to_string(number) + "-lock";
      const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
      if (x_display_held(lock)) continue;
      platform::SpawnOptions options;
      options.stdin_mode = platform::StreamMode::Null;
      options.stdout_mode = platform::StreamMode::Null;
      options.stderr_mode = platform::StreamMode::Null;
      auto child = platform::process_spawn(
          "Xvfb", {":" + std::to_string(number), "-screen", "0", screen, "-nolisten", "tcp"}, options);
      if (!child) {
        error_ = child.error().message;
        return;
      }
      // Ready once the lock names this server and its socket is there (a stale socket may already be).
      const auto ready = [&] { return x_lock_owner(lock) == child->pid() && fs::exists(socket); };
      const auto until = std::chrono::steady_clock::now() + test::k_hang_time;
      while (std::chrono::steady_clock::now() < until && !ready()) {
        if (child->wait_for(std::chrono::milliseconds(50))) break;  // it ended: the number was taken
      }
      if (ready() && !child->wait_for(std::chrono::milliseconds(0))) {
        server_.emplace(std::move(*child));
        display_ = ":" + std::to_string(number);
        return;
      }
    }
    if (error_.empty()) error_ = "no display number could be taken";
  }
  ~VirtualDisplay() {
    if (!server_) return;
    ::kill(server_->pid(), SIGTERM);
    if (!server_->wait_for(std::chrono::seconds(5))) server_->kill();
  }
  // ":N", or empty when the server did not start (see error()).
  const std::string& display() const { return display_; }
  const std::string& error() const { return error_; }

 private:
  std::optional<platform::Child> server_;
  std::string display_;
  std::string error_;
};

}  // namespace telvar::desktop::testing
