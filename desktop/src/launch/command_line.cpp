// --- Index ---
// Argument readers       app_arg_value, app_has_flag, app_only_args, value readers
// Recording settings     app_record_settings
// Checks                 the options and their values, app_command_line_fault
// Help                   the help text
// Modes                  app_plan_launch
// Main                   app_main
#include "launch/command_line.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstring>
#include <cstdio>

#include <fmt/format.h>

#include "action/action_readers.h"
#include "app/action_names.h"
#include "base/unicode.h"
#include "data/model_index.h"
#include "diagnostics/identity.h"
#include "diagnostics/log.h"
#include "figures/document.h"
#include "automation/step_report.h"
#include "launch/window_start.h"
#include "platform/platform_env.h"
#include "platform/platform_fs.h"
#include "window/platform_window.h"
#include "record/narration_side_files.h"
#include "window/renderer.h"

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

// A frame rate from 1 to k_max_fps; nothing otherwise.
std::optional<std::uint32_t> parse_fps(std::string_view text) {
  const auto value = read_unsigned<std::uint32_t>(text);
  if (!value || *value < 1 || *value > k_max_fps) return std::nullopt;
  return value;
}

std::uint32_t fps_of(const Args& args) {
  const auto fps = app_arg_value(args, "--fps");
  return fps ? parse_fps(*fps).value_or(k_default_fps) : k_default_fps;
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

// --- Checks ---

namespace {

// The program's name as a person types it (the executable, without Windows' ".exe").
constexpr const char* k_program = "telvar";


// A value as a message shows it: on one line, cut like any echoed input, "" when empty.
std::string shown(std::string_view text) {
  if (text.empty()) return "\"\"";
  std::string out;
  for (const char c : unicode::echo_cut(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f)
      out += fmt::format("\\x{:02x}", byte);
    else
      out += c;
  }
  return out;
}

// Why a value does not do for its option; nothing when it does.
using ValueFault = std::optional<std::string> (*)(std::string_view value);

std::optional<std::string> size_fault(std::string_view value) {
  const auto size = app_parse_size(value);
  if (size && size->first >= k_window_least_width && size->first <= k_window_most_width &&
      size->second >= k_window_least_height && size->second <= k_window_most_height)
    return std::nullopt;
  return fmt::format("not a window size from {}x{} to {}x{} (WxH, e.g. 1600x1200)", k_window_least_width,
                     k_window_least_height, k_window_most_width, k_window_most_height);
}

std::optional<std::string> scale_fault(std::string_view value) {
  if (app_parse_scale(value)) return std::nullopt;
  return std::string("not a scale from 0.5 to 4");
}

// Exactly these two: the window takes any other text for its default theme.
std::optional<std::string> theme_fault(std::string_view value) {
  if (value == "dark" || value == "light") return std::nullopt;
  return std::string("not a theme (dark or light)");
}

std::optional<std::string> renderer_fault(std::string_view value) {
  if (renderer_of_system(value)) return std::nullopt;
  return fmt::format("not a renderer of this system ({})", renderer_system_names(", "));
}

// The model alone, the model and a "/" (its page), or the model and one of its capabilities, each read
// as the open action reads it.
std::optional<std::string> open_fault(std::string_view value) {
  const std::size_t slash = value.find('/');
  const std::string_view model_name = value.substr(0, slash);
  const std::string_view cap_name = slash == std::string_view::npos ? std::string_view() : value.substr(slash + 1);
  const auto model = action_find_model(model_name);
  if (!model) return fmt::format("{} (the model is {})", model.error(), k_model_id);
  if (unicode::trim_white_space(cap_name).empty()) return std::nullopt;
  const auto cap = action_find_capability(*model, cap_name);
  if (!cap) return fmt::format("{}; its page lists them all: {} --open {}", cap.error(), k_program, k_model_id);
  return std::nullopt;
}

// A sentence or a question is read as UTF-8, as a control line is: bytes that are not would be read as
// noise and the rest done ("set lat \xff 5" set lat 5).
std::optional<std::string> text_fault(std::string_view value) {
  if (auto decoded = unicode::utf8_decode(value); !decoded) return fmt::format("the text is not UTF-8: {}", decoded.error().message);
  return std::nullopt;
}

std::optional<std::string> picture_fault(std::string_view value) {
  if (action_picture_name_fault(value)) return std::string("a picture is written as PNG, so its name ends in .png");
  return std::nullopt;
}

std::optional<std::string> enlarge_fault(std::string_view value) {
  const auto index = app_parse_index(value);
  if (index && *index < k_answer_figures_max) return std::nullopt;
  return fmt::format("not a figure number from 0 to {}", k_answer_figures_max - 1);
}

std::optional<std::string> fps_fault(std::string_view value) {
  if (parse_fps(value)) return std::nullopt;
  return fmt::format("not a frame rate from 1 to {}", k_max_fps);
}

// The options that stand alone.
constexpr std::string_view k_flags[] = {"--version", "-V",         "--help", "-h",       "--selftest",
                                        "--headless", "--frames", "--plan", "--control"};

// An option with a value: the value as a message names it, and why a value does not do (nullptr: any
// text does).
struct ValueOption {
  std::string_view name;
  const char* value;
  ValueFault fault;
};

constexpr ValueOption k_value_options[] = {
    {"--course", "a course file", nullptr},
    {"--only", "a lesson id", nullptr},
    {"--out", "a folder", nullptr},
    {"--script", "a script file", nullptr},
    {"--record", "a video file", nullptr},
    {"--do", "a sentence", text_fault},
    {"--screenshot", "a picture file", picture_fault},
    {"--ask", "a question", text_fault},
    {"--open", "a model or a model/capability", open_fault},
    {"--enlarge", "a figure number", enlarge_fault},
    {"--size", "a size WxH", size_fault},
    {"--scale", "a scale from 0.5 to 4", scale_fault},
    {"--theme", "dark or light", theme_fault},
    {"--renderer", "a renderer", renderer_fault},
    {"--fps", "a frame rate", fps_fault},
};

bool is_flag(std::string_view arg) {
  return std::find(std::begin(k_flags), std::end(k_flags), arg) != std::end(k_flags);
}

const ValueOption* value_option(std::string_view arg) {
  for (const ValueOption& option : k_value_options)
    if (option.name == arg) return &option;
  return nullptr;
}

bool is_option(std::string_view arg) { return is_flag(arg) || value_option(arg) != nullptr; }

bool asks_for_work(std::string_view arg) {
  constexpr std::string_view k_work[] = {"--do", "--ask", "--screenshot", "--script", "--course", "--record"};
  return std::find(std::begin(k_work), std::end(k_work), arg) != std::end(k_work);
}

}  // namespace

std::optional<std::string> app_option_pair_fault(const Args& args) {
  const auto has = [&](std::string_view option) { return app_has_flag(args, option); };
  // What the program runs: one of them, else the window (with a screenshot when one is asked for).
  constexpr std::string_view k_runs[] = {"--selftest", "--course", "--script", "--control", "--do"};
  std::optional<std::string_view> runs;
  for (std::string_view run : k_runs) {
    if (!has(run)) continue;
    if (runs) return fmt::format("{} and {} each choose what runs: give one of them", *runs, run);
    runs = run;
  }
  if (runs == "--course") {
    for (const std::string& arg : args)
      if (is_option(arg) && arg != "--course" && arg != "--out" && arg != "--only" && arg != "--headless")
        return fmt::format("{} does nothing with --course, which takes --out, --only and --headless (the course "
                           "file's \"defaults\" set its lessons' window and recording)",
                           arg);
  }
  if (has("--only") && runs != "--course") return std::string("--only goes with --course: it names a lesson to record");
  if (has("--plan") && runs != "--do") return std::string("--plan goes with --do: it prints a sentence's plan");
  if (has("--screenshot") && (runs == "--script" || runs == "--control"))
    return fmt::format("--screenshot does nothing with {}: its screenshot steps save the pictures", *runs);
  if (has("--record") && runs != "--script" && runs != "--do")
    return std::string("--record records the run of a --script or a --do sentence");
  for (std::string_view option : {"--fps", "--frames"})
    if (has(option) && !has("--record")) return fmt::format("{} goes with --record", option);
  return std::nullopt;
}

std::optional<std::string> app_command_line_fault(const Args& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (is_flag(arg)) continue;
    const ValueOption* option = value_option(arg);
    if (option == nullptr) {
      const char* what = arg.starts_with('-') ? "unknown option" : "unexpected argument";
      return fmt::format("{} {} (see {} --help)", what, shown(arg), k_program);
    }
    // An option in the value's place means the value was left out: "--screenshot --open x" names no file.
    if (i + 1 == args.size() || is_option(args[i + 1])) return fmt::format("{} needs {}", arg, option->value);
    // An option that asks for work, given again, would have its second value dropped while the run
    // reports ok: a second sentence, question, picture, script, course or video.
    const auto later = args.begin() + static_cast<std::ptrdiff_t>(i) + 2;
    if (asks_for_work(arg) && std::find(later, args.end(), arg) != args.end())
      return fmt::format("{} is given twice: give it once{}", arg,
                         arg == "--do" ? " (one sentence can ask for several things: \"set lat 78 and lon 8.99\")" : "");
    const std::string& value = args[++i];
    if (option->fault != nullptr)
      if (auto why = option->fault(value)) return fmt::format("{} {}: {}", arg, shown(value), *why);
    // Every other option but --only (one lesson each) takes one value: a second one, once it reads, would
    // be dropped for the first.
    const auto here = args.begin() + static_cast<std::ptrdiff_t>(i) - 1;
    if (arg != "--only" && std::find(args.begin(), here, arg) != here)
      return fmt::format("{} is given twice: give it once", arg);
  }
  return std::nullopt;
}

// --- Help ---

namespace {

// {0} the program, {1} the renderers of this system, {2} the last figure number, {3} the width of the
// renderers' column, {4}x{5} the smallest window size and {6}x{7} the largest.
constexpr const char* k_help_text =
    "usage: {0} [--open <model>/<capability>] [--ask \"question\"] [--theme dark|light] [--size WxH]\n"
    "              [--scale S] [--renderer {1}] [--enlarge N] [--screenshot file.png]\n"
    "       {0} --version | --help\n"
    "\n"
    "options:\n"
    "  --open <model>/<capability>  open a capability and compute its worked example; the model alone\n"
    "                               (orvalis) opens the model's page, which lists the capabilities\n"
    "  --ask \"question\"             read a question written in words and answer it\n"
    "  --theme dark|light           the colours (dark when not given)\n"
    "  --size WxH                   the window's size in points, from {4}x{5} to {6}x{7} (1320x860\n"
    "                               when not given)\n"
    "  --scale S                    the size of text and controls, from 0.5 to 4\n"
    "  --renderer {1:{3}}the renderer to try first\n"
    "  --enlarge N                  show figure N (0 the first, at most {2}) enlarged once figures arrive\n"
    "  --screenshot file.png        save a picture of the window once it has settled, then end\n"
    "  --version, -V                print the version\n"
    "  --help, -h                   print this help\n"
    "\n"
    "examples:\n"
    "  {0} --open orvalis/orv_geodesic_destination\n"
    "  {0} --ask \"Geodesic destination: lat1 = 52.2, lon1 = 0.12, azimuth = 45, distance = 100 km, "
    "ellipsoid = WGS84\"\n"
    "  {0} --size 1600x1200 --open orvalis/orv_morans_i --enlarge 0 --screenshot morans_i.png\n"
    "\n"
    "automation (docs/DESKTOP_AUTOMATION.md):\n"
    "  {0} --script tour.json [--out <folder>] [--headless] [--record video.mp4 [--fps N] [--frames]]\n"
    "  {0} --do \"open the geodesic destination and set distance to 2000 km\" [--plan]\n"
    "              [--screenshot file.png] [--record video.mp4 [--fps N] [--frames]] [--out <folder>]\n"
    "  {0} --control [--out <folder>] [--headless]\n"
    "  {0} --selftest              run every capability without a window and print PASS or FAIL\n"
    "  {0} --course course.json --out <folder> [--headless] [--only <lesson id>]\n"
    "\n"
    "  --script tour.json           run the steps of a script file in the window, then end\n"
    "  --out <folder>               where the files that steps name are written (the current folder when\n"
    "                               not given; for --course, the folder course)\n"
    "  --record video.mp4           record the run as a video, in place of the script's own recording\n"
    "  --fps N                      the video's frames a second, from 1 to 120 (30 when not given)\n"
    "  --frames                     keep the video's frames as PNG files, with the command that makes it\n"
    "  --do \"sentence\"              carry out what a sentence in words asks for\n"
    "  --plan                       with --do: print the actions the sentence reads as, and run nothing\n"
    "  --control                    run one action a line from standard input, each answered on a line\n"
    "  --course course.json         record every lesson of a course, each as a script of its own\n"
    "  --only <lesson id>           with --course: record only this lesson (given again, more of them)\n"
    "  --headless                   changes nothing for the window: it still opens, so a machine without\n"
    "                               a display needs xvfb-run\n";

std::string help_text() {
  const std::string renderers = renderer_system_names("|");
  // The descriptions start 31 characters in, 18 after "  --renderer ".
  constexpr std::size_t k_renderer_column = 18;
  return fmt::format(fmt::runtime(k_help_text), k_program, renderers, k_answer_figures_max - 1,
                     std::max(renderers.size() + 1, k_renderer_column), k_window_least_width, k_window_least_height,
                     k_window_most_width, k_window_most_height);
}

}  // namespace

// --- Modes ---

namespace {

// Attaching to the parent's console is nothing on this platform: output goes to the inherited streams.
void attach_parent_console() {}

// The whole file in `text`, read within the bound on files handed to the program; false with the reason
// in `error` when it cannot be read.
bool read_text_file(const std::string& file, std::string& text, std::string& error) {
  auto read = platform::read_file_bounded(file, platform::k_text_file_limit);
  if (!read) {
    error = read.error().message;
    return false;
  }
  text = std::move(*read);
  return true;
}

// One line on standard error, whole: a message that echoes a value holding U+0000 is not cut there.
void print_error(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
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
    print_error(fmt::format("could not read the script {}: {}", file, error));
    return 2;
  }
  auto parsed = script_parse(text);
  if (!parsed) {
    print_error(fmt::format("{}: {}", file, parsed.error()));
    return 2;
  }
  Script script = std::move(*parsed);
  auto narration = narrate_settings_parse(script.narration_value, std::filesystem::path(file).parent_path());
  if (!narration) {
    print_error(fmt::format("{}: narration: {}", file, narration.error()));
    return 2;
  }
  script.narration = std::move(*narration);
  if (!script.narration.cache) script.narration.cache = std::filesystem::path(window.out_folder) / k_speech_cache_folder;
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
    std::fputs(help_text().c_str(), stdout);
    plan.exit_status = 0;
    return plan;
  }
  // Nothing runs on a command line that does not read, or that holds an option the run would not use.
  std::optional<std::string> fault = app_command_line_fault(args);
  if (!fault) fault = app_option_pair_fault(args);
  if (fault) {
    print_error(fmt::format("{}: {}", k_program, *fault));
    plan.exit_status = 2;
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
    plan.exit_status = course_run(*course, out, app_only_args(args), app_has_flag(args, "--headless"),
                                  app_virtual_display_command(args, std::nullopt));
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

  // The window options, checked above.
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

namespace {

// `text` as one shell word: bare when nothing in it means anything to a shell.
std::string shell_word(std::string_view text) {
  const bool bare = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::strchr("_@%+=:,./-", c) != nullptr;
  });
  return bare ? std::string(text) : record_shell_quoted(text);
}

}  // namespace

std::string app_virtual_display_command(const Args& args, std::optional<std::pair<float, float>> size) {
  // The virtual screen holds the window: the usual 1600 x 1200, or the window's own size when larger.
  constexpr float k_screen_width = 1600, k_screen_height = 1200;
  const float width = size ? std::max(k_screen_width, std::ceil(size->first)) : k_screen_width;
  const float height = size ? std::max(k_screen_height, std::ceil(size->second)) : k_screen_height;
  auto program = platform::own_executable_path();
  std::string command = fmt::format("xvfb-run -a -s \"-screen 0 {}x{}x24\" {}", width, height,
                                    shell_word(program ? program->string() : std::string(k_program)));
  for (const std::string& arg : args) command += " " + shell_word(arg);
  return command;
}

int app_main(const Args& args) {
  // Only the window path gets the crash handlers; the modes before it and a refused command line
  // return first. Installing them before the script is read means a fault while reading it is reported too.
  const bool before_window = app_has_flag(args, "--version") || app_has_flag(args, "-V") ||
                             app_has_flag(args, "--help") || app_has_flag(args, "-h") ||
                             app_command_line_fault(args) || app_option_pair_fault(args) ||
                             app_has_flag(args, "--selftest") ||
                             app_arg_value(args, "--course").has_value();
  if (!before_window) log_install_crash_handlers();
  LaunchPlan plan = app_plan_launch(args);
  if (plan.exit_status) return *plan.exit_status;

  const bool automated = plan.options.automation.has_value();
  const std::optional<std::pair<float, float>> size = plan.options.size;
  auto ran = app_run_window(std::move(plan.options));
  if (ran) return *ran;
  const bool no_display = platform_window_no_display();
  const std::string reason = no_display ? std::string(k_no_display) : ran.error();
  log_line(fmt::format("the window could not open: {} ({})", reason, ran.error()));
  if (automated) action_report_unopened(reason);
  if (no_display && platform::env_get(k_course_lesson_env)) {
    // A course's lesson: its closing line names the cause, and the course gives the hint once.
  } else if (no_display) {
    std::fprintf(stderr,
                 "%s could not open its window: no display was found (%s).\n"
                 "Without a display, run the same command under a virtual one:\n  %s\n",
                 k_maker, ran.error().c_str(), app_virtual_display_command(args, size).c_str());
  } else {
    std::fprintf(stderr, "%s could not open its window: %s\n", k_maker, ran.error().c_str());
  }
  return 1;
}

}  // namespace telvar::desktop
