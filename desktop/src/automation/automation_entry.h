// The doors from main into the automation, the self-test and the course runner.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "action/action_parse.h"
#include "base/json.h"
#include "base/result.h"
#include "record/narration_settings.h"

namespace telvar::desktop {

// The recording part of a script.
struct RecordSettings {
  std::string file;
  std::uint32_t fps = 30;
  float hold = 1.2f;  // seconds of video after each step
  bool pointer = true;
  bool frames = false;
};

// A script as main and the window start read it.
struct Script {
  std::vector<ScriptStep> steps;
  std::optional<std::pair<float, float>> size;
  std::optional<std::string> theme;
  std::optional<std::string> renderer;
  std::optional<float> scale;
  std::optional<RecordSettings> record;
  std::optional<Json> narration_value;  // the "narration" member as written; the narration reads it
  NarrationSettings narration;           // read from narration_value when the run starts
};

// What the automation runs in the window.
struct AutomationStart {
  std::optional<Script> script;  // absent: the --control stream drives the window
  std::string out_folder = ".";  // relative output paths are resolved against it
  bool automated = true;         // false for the screenshot-only mode
  std::FILE* control_input = nullptr;  // where a control run's lines come from; none: standard input
};

// Runs the self-test without a window; gives the exit status.
int selftest_run();

// Runs a course without a window; gives the exit status (defined with the course run). When lessons find
// no display, `virtual_display_command` (the command the user typed, under a virtual display) is shown once.
int course_run(const std::filesystem::path& course, const std::filesystem::path& out_folder,
               const std::vector<std::string>& only, bool headless, const std::string& virtual_display_command);

// Set in the environment of a course's lessons: a lesson whose window finds no display says so in its
// closing line only, and the course gives the hint once with the user's own command.
inline constexpr const char* k_course_lesson_env = "TELVAR_COURSE_LESSON";

// Reads a script file's text; the error is a message main prints after "{file}: ".
Result<Script, std::string> script_parse(std::string_view text);

}  // namespace telvar::desktop
