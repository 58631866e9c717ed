// --- Index ---
// Argument readers       app_arg_value, app_has_flag, app_only_args, value readers
// Recording settings     app_record_settings
// Modes                  app_plan_launch
// Main                   app_main
#include "launch/command_line.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "base/unicode.h"
#include "diagnostics/identity.h"
#include "diagnostics/log.h"
#include "launch/window_start.h"

namespace telvar::desktop {

// --- Argument readers ---

std::optional<std::string> app_arg_value(const Args& args, std::string_view flag) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != flag) continue;
    if (i + 1 < args.size()) return args[i + 1];
    return std::nullopt;
  }
  return std::nullopt;
}

bool app_has_flag(const Args& args, std::string_view flag) {
  for (const std::string& arg : args)
    if (arg == flag) return true;
  return false;
}

std::vector<std::string> app_only_args(const Args& args) {
  std::vector<std::string> only;
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--only") only.push_back(args[i + 1]);
  return only;
}

namespace {

// The whole text as a decimal float, a leading sign allowed.
std::optional<float> read_float(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The whole text as an unsigned integer, a leading "+" allowed.
template <class T>
std::optional<T> read_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  T value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

constexpr std::uint32_t k_default_fps = 30;
constexpr std::uint32_t k_max_fps = 120;

std::uint32_t fps_of(const Args& args) {
  const auto fps = app_arg_value(args, "--fps");
  if (!fps) return k_default_fps;
  const auto value = read_unsigned<std::uint32_t>(*fps);
  return value && *value >= 1 && *value <= k_max_fps ? *value : k_default_fps;
}

}  // namespace

std::optional<std::pair<float, float>> app_parse_size(std::string_view text) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = read_float(unicode::trim_white_space(text.substr(0, x)));
  const auto height = read_float(unicode::trim_white_space(text.substr(x + 1)));
  if (!width || !height) return std::nullopt;
  return std::pair{*width, *height};
}

std::optional<float> app_parse_scale(std::string_view text) {
  const auto value = read_float(text);
  if (!value || !(*value >= 0.5f && *value <= 4.0f)) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> app_parse_index(std::string_view text) { return read_unsigned<std::uint64_t>(text); }

// --- Recording settings ---

RecordSettings app_record_settings(const Args& args, const std::string& video_file) {
  RecordSettings record;
  record.file = video_file;
  record.fps = fps_of(args);
  record.frames = app_has_flag(args, "--frames");
  return record;
}

Script app_screenshot_script(const std::string& picture_file) {
  Script script;
  script.steps.push_back(ScriptStep{act::Screenshot{picture_file}, std::nullopt});
  return script;
}

// --- Modes ---

namespace {

const char* const k_help_lines[] = {
    "usage: {0} [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] [--size WxH] "
    "[--renderer dx12|vulkan|gl|glow] [--screenshot file.png [--enlarge N]]",
    "       {0} --script tour.json [--out <folder>] [--headless] [--record video.mp4 [--fps N] [--frames]]",
    "       {0} --do \"open the BJT and set R1 to 120 ohm\" [--plan] [--open <model>/<capability>] [--headless]",
    "       {0} --control [--out <folder>] [--headless]",
    "       {0} --course course.json --out <folder> [--headless] [--only <lesson id>]",
    "       {0} --selftest | --version",
};

// Attaching to the parent's console is nothing on this platform: output goes to the inherited streams.
void attach_parent_console() {}

// The whole file in `text`; false with the reason in `error` when it cannot be read.
bool read_text_file(const std::string& file, std::string& text, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) {
    error = "read error";
    return false;
  }
  text = content.str();
  return true;
}

struct WindowArgs {
  std::optional<std::pair<float, float>> size;
  std::optional<std::string> theme;
  std::optional<float> scale;
  std::optional<std::string> renderer;
  std::string out_folder;
};

// A script file read and parsed, with --record replacing its recording and the command line's window
// options winning over its own; an exit status when the file cannot be read or parsed.
Result<AutomationStart, int> script_start(const Args& args, const std::string& file, const WindowArgs& window,
                                          const std::optional<std::string>& record_file) {
  std::string text, error;
  if (!read_text_file(file, text, error)) {
    std::fprintf(stderr, "could not read the script %s: %s\n", file.c_str(), error.c_str());
    return 2;
  }
  auto parsed = script_parse(text);
  if (!parsed) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), parsed.error().c_str());
    return 2;
  }
  Script script = std::move(*parsed);
  if (record_file) {
    RecordSettings record = app_record_settings(args, *record_file);
    if (script.record) {
      if (!app_has_flag(args, "--fps")) record.fps = script.record->fps;
      record.frames = record.frames || script.record->frames;
      record.hold = script.record->hold;
      record.pointer = script.record->pointer;
    }
    script.record = std::move(record);
  }
  if (window.size) script.size = window.size;
  if (window.scale) script.scale = window.scale;
  if (window.theme) script.theme = window.theme;
  if (window.renderer) script.renderer = window.renderer;
  return AutomationStart{std::move(script), window.out_folder, true};
}

}  // namespace

LaunchPlan app_plan_launch(const Args& args) {
  LaunchPlan plan;
  // The version, then the help: printed, and nothing else runs.
  if (app_has_flag(args, "--version") || app_has_flag(args, "-V")) {
    attach_parent_console();
    std::printf("%s %s (model %s)\n", app_name().c_str(), k_version, k_model_id);
    plan.exit_status = 0;
    return plan;
  }
  if (app_has_flag(args, "--help") || app_has_flag(args, "-h")) {
    attach_parent_console();
    const std::string id = app_id_text();
    for (const char* line : k_help_lines) std::fputs((fmt::format(fmt::runtime(line), id) + "\n").c_str(), stdout);
    plan.exit_status = 0;
    return plan;
  }
  // The self-test and the course run without a window and end the program.
  if (app_has_flag(args, "--selftest")) {
    attach_parent_console();
    plan.exit_status = selftest_run();
    return plan;
  }
  if (const auto course = app_arg_value(args, "--course")) {
    attach_parent_console();
    const std::string out = app_arg_value(args, "--out").value_or("course");
    plan.exit_status = course_run(*course, out, app_only_args(args), app_has_flag(args, "--headless"));
    return plan;
  }
  // The automation options; when any is given, output goes to the console that started the program.
  const auto script_file = app_arg_value(args, "--script");
  const bool control = app_has_flag(args, "--control");
  const auto screenshot = app_arg_value(args, "--screenshot");
  const auto sentence = app_arg_value(args, "--do");
  const bool plan_only = app_has_flag(args, "--plan");
  const auto record_file = app_arg_value(args, "--record");
  if (script_file || control || screenshot || sentence) attach_parent_console();

  // The window options; an invalid size or scale counts as absent.
  WindowArgs window;
  if (const auto size = app_arg_value(args, "--size")) window.size = app_parse_size(*size);
  window.theme = app_arg_value(args, "--theme");
  if (const auto scale = app_arg_value(args, "--scale")) window.scale = app_parse_scale(*scale);
  window.renderer = app_arg_value(args, "--renderer");
  window.out_folder = app_arg_value(args, "--out").value_or(".");

  LaunchOptions& options = plan.options;
  options.size = window.size;
  options.theme = window.theme;
  options.scale = window.scale;
  options.renderer = window.renderer;

  // The automation: a script file, else the control channel, else a sentence, else a screenshot.
  if (script_file) {
    auto start = script_start(args, *script_file, window, record_file);
    if (!start) {
      plan.exit_status = start.error();
      return plan;
    }
    const Script& script = *start->script;
    options.size = script.size;
    options.scale = script.scale;
    options.theme = script.theme;
    options.renderer = script.renderer;
    options.automation = std::move(*start);
  } else if (control) {
    options.automation = AutomationStart{std::nullopt, window.out_folder, true};
  } else if (sentence) {
    Script script;
    script.steps.push_back(ScriptStep{act::Intent{*sentence, !plan_only}, std::nullopt});
    if (!plan_only) {
      if (screenshot) script.steps.push_back(ScriptStep{act::Screenshot{*screenshot}, std::nullopt});
      if (record_file) script.record = app_record_settings(args, *record_file);
    }
    options.automation = AutomationStart{std::move(script), window.out_folder, true};
  } else if (screenshot) {
    options.automation = AutomationStart{app_screenshot_script(*screenshot), ".", false};
  }

  // What the window opens with.
  options.open = app_arg_value(args, "--open");
  options.ask = app_arg_value(args, "--ask");
  if (const auto enlarge = app_arg_value(args, "--enlarge")) options.enlarge = app_parse_index(*enlarge);
  return plan;
}

// --- Main ---

int app_main(const Args& args) {
  // Only the window path gets the crash handlers; the modes before it return first. Installing them
  // before the script is read means a fault while reading it is reported too.
  const bool printing = app_has_flag(args, "--version") || app_has_flag(args, "-V") || app_has_flag(args, "--help") ||
                        app_has_flag(args, "-h") || app_has_flag(args, "--selftest") ||
                        app_arg_value(args, "--course").has_value();
  if (!printing) log_install_crash_handlers();
  LaunchPlan plan = app_plan_launch(args);
  if (plan.exit_status) return *plan.exit_status;

  if (plan.options.automation) {
    if (auto missing = automation_unavailable(*plan.options.automation)) {
      std::fprintf(stderr, "%s: %s\n", app_id_text().c_str(), missing->c_str());
      return 1;
    }
  }
  auto ran = app_run_window(std::move(plan.options));
  if (ran) return app_exit_status.load();
  log_line(fmt::format("the window could not open: {}", ran.error()));
  std::fprintf(stderr, "%s could not open its window: %s\n", k_maker, ran.error().c_str());
  return 1;
}

}  // namespace telvar::desktop
