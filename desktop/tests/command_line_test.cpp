#include "launch/command_line.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "desktop_test_support.h"

namespace telvar::desktop {
namespace {

using testing::run_telvar;

// --- Argument readers ---

TEST(CommandLineArgs, FlagValuesAndOnly) {
  const Args args = {"--out", "first", "--only", "a", "--out", "second", "--headless", "--only", "b", "--only"};
  EXPECT_EQ(app_arg_value(args, "--out"), "first");  // the first occurrence counts
  EXPECT_EQ(app_arg_value(args, "--only"), "a");
  EXPECT_EQ(app_arg_value(args, "--course"), std::nullopt);
  EXPECT_EQ(app_arg_value({"--out"}, "--out"), std::nullopt);  // last argument: no value
  EXPECT_EQ(app_arg_value({"--out", "--headless"}, "--out"), "--headless");
  EXPECT_TRUE(app_has_flag(args, "--headless"));
  EXPECT_FALSE(app_has_flag(args, "--HEADLESS"));
  EXPECT_EQ(app_only_args(args), (std::vector<std::string>{"a", "b"}));
}

TEST(CommandLineArgs, ValueReaders) {
  using Size = std::optional<std::pair<float, float>>;
  struct SizeCase {
    const char* text;
    Size expected;
  };
  const SizeCase sizes[] = {
      {"1280x720", std::pair{1280.f, 720.f}}, {"1280X720", std::pair{1280.f, 720.f}},
      {" 1280 x 720 ", std::pair{1280.f, 720.f}}, {"1280", std::nullopt},
      {"1280xabc", std::nullopt},              {"12.5x3e2", std::pair{12.5f, 300.f}},
  };
  for (const SizeCase& c : sizes) EXPECT_EQ(app_parse_size(c.text), c.expected) << c.text;

  struct ScaleCase {
    const char* text;
    std::optional<float> expected;
  };
  const ScaleCase scales[] = {{"4", 4.f},           {"0.5", 0.5f},         {"2", 2.f},
                              {"4.01", std::nullopt}, {"0", std::nullopt}, {" 2", std::nullopt},
                              {"nan", std::nullopt},  {"", std::nullopt}};
  for (const ScaleCase& c : scales) EXPECT_EQ(app_parse_scale(c.text), c.expected) << c.text;

  EXPECT_EQ(app_parse_index("+3"), 3u);
  EXPECT_EQ(app_parse_index("18446744073709551615"), 18446744073709551615u);
  for (const char* bad : {"-1", "", "+", "1.0", " 1", "18446744073709551616"})
    EXPECT_EQ(app_parse_index(bad), std::nullopt) << bad;
}

TEST(CommandLineArgs, RecordSettingsFps) {
  struct FpsCase {
    Args args;
    std::uint32_t fps;
  };
  const FpsCase cases[] = {
      {{}, 30}, {{"--fps", "60"}, 60}, {{"--fps", "+120"}, 120}, {{"--fps", "200"}, 30},
      {{"--fps", "0"}, 30}, {{"--fps"}, 30}, {{"--fps", "x"}, 30},
  };
  for (const FpsCase& c : cases) EXPECT_EQ(app_record_settings(c.args, "v.mp4").fps, c.fps);
  const RecordSettings record = app_record_settings({"--frames"}, "v.mp4");
  EXPECT_EQ(record.file, "v.mp4");
  EXPECT_TRUE(record.frames);
  EXPECT_TRUE(record.pointer);
  EXPECT_FLOAT_EQ(record.hold, 1.2f);
}

// --- Modes that choose the window ---

TEST(CommandLinePlan, WindowOptionsAndAutomation) {
  LaunchPlan plan = app_plan_launch({"--size", "800x600", "--scale", "0.5", "--theme", "light", "--renderer", "GLES",
                                     "--open", "orvalis/", "--ask", " q ", "--enlarge", "+2"});
  ASSERT_FALSE(plan.exit_status);
  EXPECT_EQ(plan.options.size, (std::pair{800.f, 600.f}));
  EXPECT_EQ(plan.options.scale, 0.5f);
  EXPECT_EQ(plan.options.theme, "light");
  EXPECT_EQ(plan.options.renderer, "GLES");  // the window start reads the alias
  EXPECT_EQ(plan.options.open, "orvalis/");
  EXPECT_EQ(plan.options.ask, " q ");
  EXPECT_EQ(plan.options.enlarge, 2u);
  EXPECT_FALSE(plan.options.automation);

  // --plan keeps only the planning step: no screenshot, no recording.
  plan = app_plan_launch({"--do", "open it", "--plan", "--screenshot", "s.png", "--record", "v.mp4", "--out", "o"});
  ASSERT_TRUE(plan.options.automation && plan.options.automation->script);
  ASSERT_EQ(plan.options.automation->script->steps.size(), 1u);
  EXPECT_EQ(action_to_text(plan.options.automation->script->steps[0].action), "plan open it");
  EXPECT_FALSE(plan.options.automation->script->record);
  EXPECT_EQ(plan.options.automation->out_folder, "o");

  plan = app_plan_launch({"--do", "open it", "--screenshot", "s.png", "--record", "v.mp4", "--fps", "24"});
  const Script& script = *plan.options.automation->script;
  ASSERT_EQ(script.steps.size(), 2u);
  EXPECT_EQ(action_to_text(script.steps[0].action), "do open it");
  EXPECT_EQ(action_to_text(script.steps[1].action), "screenshot s.png");
  ASSERT_TRUE(script.record);
  EXPECT_EQ(script.record->fps, 24u);

  // The screenshot-only mode ignores --out.
  plan = app_plan_launch({"--screenshot", "s.png", "--out", "elsewhere"});
  EXPECT_EQ(plan.options.automation->out_folder, ".");
  EXPECT_FALSE(plan.options.automation->automated);

  plan = app_plan_launch({"--control", "--out", "c"});
  EXPECT_FALSE(plan.options.automation->script);
  EXPECT_EQ(plan.options.automation->out_folder, "c");
}

// --- Refusals ---

// The words of a help line as a shell splits them (double quotes only).
Args help_words(std::string_view line) {
  Args words;
  std::string word;
  bool quoted = false, any = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

TEST(CommandLineFaults, EachNamesTheWordAndNothingRuns) {
  struct FaultCase {
    Args args;
    std::string message;
  };
  const std::string long_value(250, 'x');
  const FaultCase cases[] = {
      {{"--size", "banana"}, "--size banana: not a window size from 640x480 to 7680x4320 (WxH, e.g. 1600x1200)"},
      {{"--size", "639x480"}, "--size 639x480: not a window size from 640x480 to 7680x4320 (WxH, e.g. 1600x1200)"},
      {{"--size", "1e9x800"}, "--size 1e9x800: not a window size from 640x480 to 7680x4320 (WxH, e.g. 1600x1200)"},
      // The bound of a script's size and of resize.
      {{"--size", "7681x800"}, "--size 7681x800: not a window size from 640x480 to 7680x4320 (WxH, e.g. 1600x1200)"},
      {{"--size", "1600x4321"}, "--size 1600x4321: not a window size from 640x480 to 7680x4320 (WxH, e.g. 1600x1200)"},
      {{"--size", "nanx800"}, "--size nanx800: not a window size from 640x480 to 7680x4320 (WxH, e.g. 1600x1200)"},
      {{"--scale", "9"}, "--scale 9: not a scale from 0.5 to 4"},
      {{"--scale", " 2"}, "--scale  2: not a scale from 0.5 to 4"},
      {{"--open", "orvalis/orv_nope"},
       "--open orvalis/orv_nope: no capability \"orv_nope\" in Orvalis; its page lists them all: telvar --open orvalis"},
      {{"--open", "orvalis/orv_morans_i/"},
       "--open orvalis/orv_morans_i/: no capability \"orv_morans_i/\" in Orvalis (did you mean orv_morans_i?); its page "
       "lists them all: telvar --open orvalis"},
      {{"--open", "atlas/orv_morans_i"}, "--open atlas/orv_morans_i: no model \"atlas\" in this app (the model is orvalis)"},
      {{"--open", ""}, "--open \"\": no model \"\" in this app (the model is orvalis)"},
      // A misspelt key gets the nearest keys and the way to list them all.
      {{"--open", "orvalis/orv_geodesic_destinaton"},
       "--open orvalis/orv_geodesic_destinaton: no capability \"orv_geodesic_destinaton\" in Orvalis (did you mean "
       "orv_geodesic_destination?); its page lists them all: telvar --open orvalis"},
      {{"--open", "orvalis/qqqqqqqqqqqq"},
       "--open orvalis/qqqqqqqqqqqq: no capability \"qqqqqqqqqqqq\" in Orvalis; its page lists them all: telvar --open "
       "orvalis"},
      {{"--screenshot", "x.jpg"}, "--screenshot x.jpg: a picture is written as PNG, so its name ends in .png"},
      {{"--screenshot", "png"}, "--screenshot png: a picture is written as PNG, so its name ends in .png"},
      {{"--theme", "purple"}, "--theme purple: not a theme (dark or light)"},
      {{"--theme", "Dark"}, "--theme Dark: not a theme (dark or light)"},  // the window would not take it as dark
      {{"--enlarge", "99"}, "--enlarge 99: not a figure number from 0 to 7"},
      {{"--enlarge", "8"}, "--enlarge 8: not a figure number from 0 to 7"},  // four model and four engine figures
      {{"--enlarge", "-1"}, "--enlarge -1: not a figure number from 0 to 7"},
      {{"--renderer", "foo"}, "--renderer foo: not a renderer of this system (vulkan, gl, glow)"},
#if !defined(_WIN32)
      {{"--renderer", "d3d12"}, "--renderer d3d12: not a renderer of this system (vulkan, gl, glow)"},
#endif
      {{"--fps", "121"}, "--fps 121: not a frame rate from 1 to 120"},
      // A sentence or a question is UTF-8 text, as a control line is: bad bytes are not read as noise.
      {{"--do", "set lat \xff 5"},
       "--do set lat \xff 5: the text is not UTF-8: 'utf-8' codec can't decode byte 0xff in position 8: invalid start byte"},
      {{"--ask", "\xc3"}, "--ask \xc3: the text is not UTF-8: 'utf-8' codec can't decode byte 0xc3 in position 0: unexpected end of data"},
      {{"--frobnicate"}, "unknown option --frobnicate (see telvar --help)"},
      {{"--scale=2"}, "unknown option --scale=2 (see telvar --help)"},
      {{"-"}, "unknown option - (see telvar --help)"},
      {{"--open", "orvalis", "banana"}, "unexpected argument banana (see telvar --help)"},
      {{"--screenshot"}, "--screenshot needs a picture file"},
      {{"--screenshot", "--open", "orvalis"}, "--screenshot needs a picture file"},  // an option is no file
      {{"--course"}, "--course needs a course file"},
      // A second sentence or picture would be dropped while the run reports ok.
      {{"--do", "set lat 78", "--do", "set lon 8.99"},
       "--do is given twice: give it once (one sentence can ask for several things: \"set lat 78 and lon 8.99\")"},
      {{"--open", "orvalis", "--screenshot", "a.png", "--theme", "dark", "--screenshot", "b.png"},
       "--screenshot is given twice: give it once"},
      // Nor is the second value of any other option taken, once it reads.
      {{"--open", "orvalis", "--size", "800x600", "--size", "900x700"}, "--size is given twice: give it once"},
      {{"--theme", "dark", "--theme", "light"}, "--theme is given twice: give it once"},
      {{"--open", "orvalis", "--open", "orvalis/orv_morans_i"}, "--open is given twice: give it once"},
      {{"--script", "s.json", "--out", "a", "--out", "b"}, "--out is given twice: give it once"},
      // Every occurrence is checked, and the first fault is the one named.
      {{"--size", "800x600", "--size", "banana"}, "--size banana: not a window size from 640x480 to 7680x4320 (WxH, e.g. 1600x1200)"},
      {{"--theme", "dark", "--frobnicate", "--theme", "purple"}, "unknown option --frobnicate (see telvar --help)"},
      // The message stays on one line and short whatever the value holds.
      {{"--theme", "da\nrk"}, "--theme da\\x0ark: not a theme (dark or light)"},
      {{"--theme", long_value}, "--theme " + std::string(200, 'x') + "\u2026: not a theme (dark or light)"},
  };
  for (const FaultCase& c : cases) {
    EXPECT_EQ(app_command_line_fault(c.args), c.message) << c.args[0];
    ::testing::internal::CaptureStderr();
    const LaunchPlan plan = app_plan_launch(c.args);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "telvar: " + c.message + "\n");
    EXPECT_EQ(plan.exit_status, 2) << c.message;
  }
}

TEST(CommandLineFaults, EveryWorkingValueReads) {
  const Args cases[] = {
      {},
      {"--open", "orvalis"},
      {"--open", "orvalis/"},
      {"--open", "orvalis/orv_closest_facility", "--enlarge", "7"},
      // Read as the open action reads a name: trimmed, in any case, "-" as "_", the model by its name too.
      {"--open", "Orvalis/orv_geodesic_destination"},
      {"--open", "orvalis/orv-geodesic-destination"},
      {"--open", " ORVALIS / ORV_GEODESIC_DESTINATION "},
      {"--screenshot", "Shot.PNG"},
      {"--size", "640x480", "--scale", "4", "--theme", "dark"},
      {"--size", "7680X4320"},
      {"--renderer", " Vulkan "},
      {"--renderer", "opengl"},
      {"--ask", "-5 degrees"},  // a value may start with "-" when it is no option
      {"--course", "c.json", "--out", "o", "--headless", "--only", "a", "--only", "b"},
      {"--script", "s.json", "--record", "v.mp4", "--fps", "+120", "--frames", "--control", "--selftest"},
      {"--do", "open it", "--plan", "--screenshot", "s.png"},
  };
  for (const Args& args : cases) EXPECT_EQ(app_command_line_fault(args), std::nullopt) << ::testing::PrintToString(args);
}

// --- The program's exit statuses ---

TEST(CommandLineProgram, PrintingModes) {
  const std::string version = "TELVAR Orvalis 1.5.0 (model orvalis)\n";
  for (const Args& args : {Args{"--version"}, Args{"-V"}, Args{"-V", "--help"}, Args{"--help", "--version"},
                           Args{"--frobnicate", "-V"}}) {
    const auto run = run_telvar(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, version);
  }
  const auto help = run_telvar({"-h", "--size", "banana"});  // the help wins over a fault
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(run_telvar({"--help"}).out, help.out);
  EXPECT_TRUE(help.out.starts_with("usage: telvar [--open <model>/<capability>] ")) << help.out;
  for (const char* gone : {"telvar-orvalis", "BJT", "ohm", "R1", "dx12"})
    EXPECT_EQ(help.out.find(gone), std::string::npos) << gone;

  // Every option the program reads is listed: the window's first, then the automation's.
  const std::size_t automation = help.out.find("\nautomation (");
  ASSERT_NE(automation, std::string::npos);
  EXPECT_EQ(help.out.find("not available"), std::string::npos) << help.out;
  for (const char* option : {"--open", "--ask", "--theme", "--size", "--scale", "--renderer", "--enlarge",
                             "--screenshot", "--version", "-V", "--help", "-h"})
    EXPECT_LT(help.out.find(std::string(" ") + option), automation) << option;
  for (const char* option : {"--script", "--do", "--control", "--selftest", "--record", "--fps", "--frames", "--plan",
                             "--out", "--headless", "--course", "--only"}) {
    EXPECT_EQ(help.out.substr(0, automation).find(option), std::string::npos) << option;
    EXPECT_NE(help.out.find(option, automation), std::string::npos) << option;
    // Each has a line of its own that says what it does, not only a place in a usage line.
    if (std::string_view(option) != "--selftest") {
      EXPECT_NE(help.out.find(fmt::format("\n  {} ", option), automation), std::string::npos) << option;
    }
  }
  // Where --headless is shown, it says that the window still opens.
  const std::size_t headless = help.out.find("\n  --headless ");
  ASSERT_NE(headless, std::string::npos);
  EXPECT_NE(help.out.find("changes nothing for the window", headless), std::string::npos) << help.out;

  // The examples and the usage's renderers are command lines this program takes.
  const std::size_t from = help.out.find("\nexamples:\n");
  ASSERT_NE(from, std::string::npos);
  std::istringstream lines(help.out.substr(from + 11, help.out.find("\n\n", from) - from - 11));
  std::size_t examples = 0;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(line.starts_with("  telvar ")) << line;
    Args args = help_words(line);
    args.erase(args.begin());
    EXPECT_EQ(app_command_line_fault(args), std::nullopt) << line;
    ++examples;
  }
  EXPECT_GE(examples, 3u);
  const std::size_t renderers = help.out.find("[--renderer ") + 12;
  std::istringstream names(help.out.substr(renderers, help.out.find(']', renderers) - renderers));
  std::size_t offered = 0;
  for (std::string name; std::getline(names, name, '|'); ++offered)
    EXPECT_EQ(app_command_line_fault({"--renderer", name}), std::nullopt) << name;
  EXPECT_EQ(offered, 3u);
}

TEST(CommandLinePlan, ScriptNarrationFromTheScriptsFolderAndCacheInTheOutFolder) {
  const auto folder = testing::make_temp_folder("telvar-cli-narration-");
  const auto script_path = folder / "narrated.json";
  testing::write_file(script_path,
                      R"({"narration": {"command": ["espeak-ng", "--stdin", "-w", "{wav}"], "pronunciations": "w.json"},
                          "steps": []})");
  testing::write_file(folder / "w.json", R"({"km": "kilometres"})");
  const LaunchPlan plan = app_plan_launch({"--script", script_path.string(), "--out", "o"});
  ASSERT_FALSE(plan.exit_status);
  const NarrationSettings& narration = plan.options.automation->script->narration;
  EXPECT_EQ(narration.voice, "espeak-ng");
  ASSERT_EQ(narration.pronunciations.size(), 1u);  // read beside the script
  EXPECT_EQ(narration.cache, std::filesystem::path("o") / "tts-cache");
}

TEST(CommandLineProgram, RefusalsEndWithStatus2BeforeTheWindow) {
  const auto folder = testing::make_temp_folder("telvar-cli-refused-");
  // No display either, so that a window start fails at once rather than open.
  const std::vector<std::pair<std::string, std::string>> env = {{"LOCALAPPDATA", folder.string()},
                                                                {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  for (const Args& args : {Args{"--size", "banana"}, Args{"--frobnicate"}, Args{"--open", "orvalis/orv_nope"}}) {
    const auto run = run_telvar(args, env);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("telvar: ") && run.err.find(args.back()) != std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // No window start was logged: nothing was tried.
  EXPECT_FALSE(std::filesystem::exists(folder / "TELVAR" / "telvar.log"));
}

TEST(CommandLineProgram, FailingModesSayWhy) {
  const auto folder = testing::make_temp_folder("telvar-cli-");
  const std::vector<std::pair<std::string, std::string>> env = {{"LOCALAPPDATA", folder.string()},
                                                                {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  const auto missing = run_telvar({"--script", "missing.json"}, env);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "could not read the script missing.json: No such file or directory\n");

  // A script that reads goes on to open the window, which has no display here.
  const auto script = folder / "tour.json";
  testing::write_file(script, "{\"steps\": []}");
  const auto empty = run_telvar({"--script", script.string()}, env);
  EXPECT_EQ(empty.status, 1);
  EXPECT_TRUE(empty.err.starts_with("TELVAR could not open its window: ")) << empty.err;

  // Narration settings are read before the window opens.
  const auto narrated = folder / "s.json";
  testing::write_file(narrated, "{\"narration\": {\"pad\": 5.01}, \"steps\": []}");
  const auto refused = run_telvar({"--script", narrated.string()}, env);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, narrated.string() + ": narration: \"pad\" is 0 to 5 seconds\n");

  // The self-test runs without a display and reports on standard output alone.
  const auto selftest = run_telvar({"--selftest"}, env);
  EXPECT_EQ(selftest.status, 0) << selftest.out;
  EXPECT_TRUE(selftest.out.starts_with("TELVAR Orvalis 1.5.0 self-test: 1 models\n")) << selftest.out;
  EXPECT_EQ(selftest.err, "");

  // A course that cannot be read does not start, and makes no out folder.
  const auto course = run_telvar({"--course", "c.json", "--out", (folder / "course-out").string()}, env);
  EXPECT_EQ(course.status, 2);
  EXPECT_EQ(course.err, "could not read the course c.json: No such file or directory\n");
  EXPECT_EQ(course.out, "");
  EXPECT_FALSE(std::filesystem::exists(folder / "course-out"));
  // A sentence is read inside the window, so without a display it fails for want of one.
  const auto sentence = run_telvar({"--do", "x"}, env);
  EXPECT_EQ(sentence.status, 1);
  EXPECT_TRUE(sentence.err.starts_with("TELVAR could not open its window: ")) << sentence.err;
  // A program reading the lines learns why nothing ran.
  EXPECT_EQ(sentence.out, "{\"done\":false,\"steps\":0,\"ok\":false,\"error\":\"the window could not open: no display\"}\n");
  // The control mode runs: here it finds no display for its window.
  const auto control = run_telvar({"--control"}, env);
  EXPECT_EQ(control.status, 1);
  EXPECT_TRUE(control.err.starts_with("TELVAR could not open its window: ")) << control.err;

  // No display: every renderer fails, the last error is reported and the status is 1.
  const auto no_window = run_telvar({"--renderer", "gl"}, env);
  EXPECT_EQ(no_window.status, 1);
  EXPECT_TRUE(no_window.err.starts_with("TELVAR could not open its window: no display was found (GLFW could not start: "))
      << no_window.err;
  const std::string log = testing::read_file(folder / "TELVAR" / "telvar.log");
  EXPECT_NE(log.find(" UTC start TELVAR Orvalis 1.5.0; renderers to try: gl, dx12, vulkan, glow\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(" UTC renderer dx12 did not start: Direct3D 12 is not available on this platform\n"),
            std::string::npos);
  EXPECT_NE(log.find(" UTC the window could not open: no display (GLFW could not start: "), std::string::npos);
}

}  // namespace
}  // namespace telvar::desktop
