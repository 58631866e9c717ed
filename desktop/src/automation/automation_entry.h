// The doors from main into the automation, the self-test and the course runner. Those subsystems are
// built later; until then each door says so and gives a failing status, never a silent success.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace telvar::desktop {

// The recording part of a script.
struct RecordSettings {
  std::string file;
  std::uint32_t fps = 30;
  float hold = 1.2f;  // seconds of video after each step
  bool pointer = true;
  bool frames = false;
};

// One step of a script: an action in its canonical text form, and how long to hold after it.
struct ScriptStep {
  std::string action;
  std::optional<float> hold;
};

// A script as main and the window start read it.
struct Script {
  std::vector<ScriptStep> steps;
  std::optional<std::pair<float, float>> size;
  std::optional<std::string> theme;
  std::optional<std::string> renderer;
  std::optional<float> scale;
  std::optional<RecordSettings> record;
};

// Runs the self-test without a window; gives the exit status.
int selftest_run();

// Runs a course without a window; gives the exit status.
int course_run(const std::filesystem::path& course, const std::filesystem::path& out_folder,
               const std::vector<std::string>& only, bool headless);

// Reads a script file's text; the error is a message main prints after "{file}: ".
Result<Script, std::string> script_parse(std::string_view text);

// Why a window that an automation drives cannot run in this build, or nothing when it can.
std::optional<std::string> automation_unavailable();

}  // namespace telvar::desktop
