// The program's entry: its command line, its modes and what main hands to the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_options.h"
#include "automation/automation_entry.h"

namespace telvar::desktop {

using Args = std::vector<std::string>;

// What main hands to the window start: the application state's options and the window's own.
struct LaunchOptions : AppOptions {
  std::optional<std::string> renderer;
  std::optional<AutomationStart> automation;
  std::optional<std::pair<float, float>> size;
};

// The argument after the first one equal to `flag`; nothing when there is none or it is the last.
std::optional<std::string> app_arg_value(const Args& args, std::string_view flag);
bool app_has_flag(const Args& args, std::string_view flag);
// The values of every "--only", in order.
std::vector<std::string> app_only_args(const Args& args);
RecordSettings app_record_settings(const Args& args, const std::string& video_file);
// The command line `args` under a virtual display (xvfb-run) whose screen holds a window of `size`.
std::string app_virtual_display_command(const Args& args, std::optional<std::pair<float, float>> size);

// "WxH" (split at the first x or X, halves trimmed); nothing when it does not read.
std::optional<std::pair<float, float>> app_parse_size(std::string_view text);
// A decimal float from 0.5 to 4 inclusive, read untrimmed; nothing otherwise.
std::optional<float> app_parse_scale(std::string_view text);
// An unsigned 64-bit integer, a leading "+" allowed.
std::optional<std::uint64_t> app_parse_index(std::string_view text);

// The first argument that is not an option of this program, an option whose value is missing, or a
// value the option does not take, as one line naming it ("--size banana: not a window size ...");
// nothing when every argument reads. Options that print (--version, --help) are checked by no one:
// they win over every fault.
std::optional<std::string> app_command_line_fault(const Args& args);
// On a command line that reads: an option the run chosen would take and do nothing with (two runs at
// once, --record without a script or sentence, --only without --course...), as one line saying what it
// goes with; nothing when every option is used.
std::optional<std::string> app_option_pair_fault(const Args& args);

// A script whose only step is a screenshot to `picture_file`.
Script app_screenshot_script(const std::string& picture_file);

// What main decided before the window: a status to exit with at once, or the options of the window.
struct LaunchPlan {
  std::optional<int> exit_status;
  LaunchOptions options;
};

// Everything main decides before the window: prints what the printing modes print, refuses a faulty
// command line with its one line on standard error and status 2, runs the modes without a window, reads
// the window options and chooses the automation. Installs no crash handlers: app_main does that on the
// way to the window.
LaunchPlan app_plan_launch(const Args& args);

// The program's main: the plan, then the window. Gives the process's exit status.
int app_main(const Args& args);

}  // namespace telvar::desktop
