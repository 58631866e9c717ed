// The doors from main into the automation, the self-test and the course runner. What is not built yet
// says so and gives a failing status, never a silent success.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/action.h"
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

// One step of a script: its action, the seconds of video held after it, and whether the window settles
// before the step is reported.
struct ScriptStep {
  Action action;
  std::optional<float> hold;
  bool wait = true;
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

struct AutomationStart;

// Why a window that `start` drives cannot run in this build, or nothing when it can: the step runner
// takes interface actions and screenshots; the control stream and do and plan steps are not built.
std::optional<std::string> automation_unavailable(const AutomationStart& start);

}  // namespace telvar::desktop
