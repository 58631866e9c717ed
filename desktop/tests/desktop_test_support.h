// Shared by the desktop tests: a private data folder for this test process, running the built program
// in a child process, and a virtual display for the tests that open a window.
#pragma once

#include <gtest/gtest.h>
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

namespace telvar::desktop::testing {

namespace fs = std::filesystem;

// A fresh folder under the temp folder, removed by nobody (tests leave their files for inspection).
inline fs::path make_temp_folder(const char* prefix) {
  std::string pattern = (platform::temp_folder() / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return fs::path(pattern);
}

// LOCALAPPDATA of this test process, set before anything asks for the data folder, which is fixed for
// the process on its first use.
inline const fs::path& test_local_app_data() {
  static const fs::path root = [] {
    fs::path folder = make_temp_folder("telvar-desktop-tests-");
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

inline fs::path telvar_program() { return fs::path(TELVAR_BIN_DIR) / "telvar"; }

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the built program to its end with `env` added to this process's environment.
inline RunResult run_telvar(const std::vector<std::string>& args,
                            std::vector<std::pair<std::string, std::string>> env = {}) {
  platform::SpawnOptions options;
  options.extra_env = std::move(env);
  auto child = platform::process_spawn(telvar_program(), args, options);
  if (!child) return {-1, "", child.error().message};
  auto output = child->communicate("");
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

// An Xvfb server on a display number of its own, for as long as the object lives. Fails the test
// (never skips it) when the server cannot be started.
class VirtualDisplay {
 public:
  // `screen` is Xvfb's screen: width x height x depth.
  explicit VirtualDisplay(const std::string& screen = "1600x1000x24") {
    for (int number = 100 + ::getpid() % 300; number < 1000; ++number) {
      const fs::path lock = "/tmp/.X" + std::to_string(number) + "-lock";
      const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
      if (fs::exists(lock) || fs::exists(socket)) continue;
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
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < until && !fs::exists(socket)) {
        if (child->wait_for(std::chrono::milliseconds(50))) break;  // it ended: the number was taken
      }
      if (fs::exists(socket) && !child->wait_for(std::chrono::milliseconds(0))) {
        server_.emplace(std::move(*child));
        display_ = ":" + std::to_string(number);
        return;
      }
    }
    if (error_.empty()) error_ = "no display number could be taken";
  }
  ~VirtualDisplay() {
    if (server_) server_->kill();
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
