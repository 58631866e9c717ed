#include "launch/command_line.h"

#include <gtest/gtest.h>

#include <cmath>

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
  LaunchPlan plan = app_plan_launch({"--size", "800x600", "--scale", "4.01", "--theme", "Dark", "--renderer", "GLES",
                                     "--open", "orvalis/", "--ask", " q ", "--enlarge", "+2", "--course"});
  ASSERT_FALSE(plan.exit_status);  // --course without a value falls through to the window
  EXPECT_EQ(plan.options.size, (std::pair{800.f, 600.f}));
  EXPECT_EQ(plan.options.scale, std::nullopt);
  EXPECT_EQ(plan.options.theme, "Dark");
  EXPECT_EQ(plan.options.renderer, "GLES");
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

// --- The program's exit statuses ---

TEST(CommandLineProgram, PrintingModes) {
  const std::string version = "TELVAR Orvalis 1.5.0 (model orvalis)\n";
  for (const Args& args : {Args{"--version"}, Args{"-V"}, Args{"-V", "--help"}, Args{"--help", "--version"}}) {
    const auto run = run_telvar(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, version);
  }
  const auto help = run_telvar({"-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out,
            "usage: telvar-orvalis [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] "
            "[--size WxH] [--renderer dx12|vulkan|gl|glow] [--screenshot file.png [--enlarge N]]\n"
            "       telvar-orvalis --script tour.json [--out <folder>] [--headless] [--record video.mp4 [--fps N] "
            "[--frames]]\n"
            "       telvar-orvalis --do \"open the BJT and set R1 to 120 ohm\" [--plan] "
            "[--open <model>/<capability>] [--headless]\n"
            "       telvar-orvalis --control [--out <folder>] [--headless]\n"
            "       telvar-orvalis --course course.json --out <folder> [--headless] [--only <lesson id>]\n"
            "       telvar-orvalis --selftest | --version\n");
  EXPECT_EQ(run_telvar({"--help"}).out, help.out);
}

TEST(CommandLineProgram, FailingModesSayWhy) {
  const auto folder = testing::make_temp_folder("telvar-cli-");
  const std::vector<std::pair<std::string, std::string>> env = {{"LOCALAPPDATA", folder.string()},
                                                                {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  const auto missing = run_telvar({"--script", "missing.json"}, env);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "could not read the script missing.json: No such file or directory\n");

  const auto script = folder / "tour.json";
  testing::write_file(script, "{\"steps\": []}");
  const auto unread = run_telvar({"--script", script.string()}, env);
  EXPECT_EQ(unread.status, 2);
  EXPECT_TRUE(unread.err.starts_with(script.string() + ": ")) << unread.err;

  // Modes whose subsystems are not in this build end with a message and a failing status.
  for (const Args& args : {Args{"--selftest"}, Args{"--course", "c.json"}, Args{"--control"}, Args{"--do", "x"}}) {
    const auto run = run_telvar(args, env);
    EXPECT_NE(run.status, 0) << args[0];
    EXPECT_NE(run.err.find("not available in this build"), std::string::npos) << args[0] << ": " << run.err;
  }

  // No display: every renderer fails, the last error is reported and the status is 1.
  const auto no_window = run_telvar({"--renderer", "gl"}, env);
  EXPECT_EQ(no_window.status, 1);
  EXPECT_TRUE(no_window.err.starts_with("TELVAR could not open its window: GLFW could not start: ")) << no_window.err;
  const std::string log = testing::read_file(folder / "TELVAR" / "telvar.log");
  EXPECT_NE(log.find(" UTC start TELVAR Orvalis 1.5.0; renderers to try: gl, dx12, vulkan, glow\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(" UTC renderer dx12 did not start: Direct3D 12 is not available on this platform\n"),
            std::string::npos);
  EXPECT_NE(log.find(" UTC the window could not open: GLFW could not start: "), std::string::npos);
}

}  // namespace
}  // namespace telvar::desktop
