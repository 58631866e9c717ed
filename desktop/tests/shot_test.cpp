// The screenshot run: the settling rule, the report lines, the step runner in the headless driver with
// pictures handed in by the test, PNG files, and the built program taking its own picture on a virtual
// display with each renderer.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app_test_support.h"
#include "window/png_file.h"
#include "automation/step_report.h"
#include "automation/step_runner.h"
#include "window/platform_window_internal.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessApp;
using testing::read_file;
using namespace std::chrono_literals;

// A decoded PNG file: its size and 8-bit RGBA pixels; width 0 when it does not read.
WindowPicture read_png(const fs::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  WindowPicture picture;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return picture;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) return picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgba = std::move(rgba);
  return picture;
}

struct PngHeader {
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
};

// The size and pixel format from the file's first chunk, as the file says them.
PngHeader png_header(const fs::path& path) {
  const std::string bytes = read_file(path);
  if (bytes.size() < 26 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return {};
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
  };
  return {word(16), word(20), static_cast<std::uint8_t>(bytes[24]), static_cast<std::uint8_t>(bytes[25])};
}

constexpr int k_png_rgba = 6;

WindowPicture plain_picture(std::uint32_t width, std::uint32_t height, std::uint8_t shade) {
  return {width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, shade), {}};
}

// --- Settling ---

TEST(ShotSettling, WaitsForSixFramesAnd120MsOfQuietOverThreeFramesAndGivesUpAfterTwoMinutes) {
  struct Case {
    const char* name;
    bool wait;
    std::vector<std::pair<int, bool>> visits;  // milliseconds after the state began, busy
    SettleOutcome last;
  };
  const Case cases[] = {
      {"a step that does not wait is done at once, busy or not", false, {{0, true}}, SettleOutcome::Done},
      {"five quiet frames are too few", true, {{100, false}, {200, false}, {300, false}, {400, false}, {500, false}},
       SettleOutcome::Waiting},
      {"six quiet frames over 120 ms", true,
       {{20, false}, {40, false}, {60, false}, {80, false}, {100, false}, {120, false}}, SettleOutcome::Done},
      {"six quiet frames over 119 ms", true,
       {{20, false}, {40, false}, {60, false}, {80, false}, {100, false}, {119, false}}, SettleOutcome::Waiting},
      {"busy at the sixth frame: 119 ms of quiet after it", true,
       {{10, false}, {20, false}, {30, false}, {40, false}, {50, false}, {60, true}, {179, false}},
       SettleOutcome::Waiting},
      // One slow frame after a busy one is not quiet enough: what the busy frame started (a figure's
      // drawing) shows only at the next visits.
      {"busy at the sixth frame: 120 ms of quiet after it in one frame", true,
       {{10, false}, {20, false}, {30, false}, {40, false}, {50, false}, {60, true}, {180, false}},
       SettleOutcome::Waiting},
      {"busy at the sixth frame: 120 ms of quiet after it over three frames", true,
       {{10, false}, {20, false}, {30, false}, {40, false}, {50, false}, {60, true}, {180, false}, {181, false},
        {182, false}},
       SettleOutcome::Done},
      {"busy at the sixth frame: three quiet frames within 119 ms", true,
       {{10, false}, {20, false}, {30, false}, {40, false}, {50, false}, {60, true}, {100, false}, {140, false},
        {179, false}},
       SettleOutcome::Waiting},
      {"a busy frame is never done", true,
       {{10, false}, {20, false}, {30, false}, {40, false}, {50, false}, {500, false}, {900, true}},
       SettleOutcome::Waiting},
      {"busy for exactly two minutes", true, {{0, true}, {120000, true}}, SettleOutcome::Waiting},
      {"busy for more than two minutes", true, {{0, true}, {120001, true}}, SettleOutcome::TimedOut},
      {"too few frames in more than two minutes", true, {{0, false}, {120001, false}}, SettleOutcome::TimedOut},
  };
  const RunnerClock::time_point began = RunnerClock::now();
  for (const Case& c : cases) {
    runner::Settling settling{runner::Report{Json()}, began, began, 0, c.wait, 0, std::nullopt, 0, {}};
    SettleOutcome outcome = SettleOutcome::Waiting;
    for (const auto& [ms, busy] : c.visits)
      outcome = action_settle_visit(settling, busy, began + std::chrono::milliseconds(ms));
    EXPECT_EQ(outcome, c.last) << c.name;
    EXPECT_EQ(settling.frames, c.visits.size()) << c.name;
  }
}

// A layout that goes round without work (a card measured a frame late that never agrees with itself) is
// pictured at the same phase of its round however many frames the work took on this machine, after a
// count of frames rather than two minutes; a step without a picture is done once the bound is reached.
TEST(ShotSettling, ALayoutThatGoesRoundIsPicturedAtOnePhaseAfterACountOfFrames) {
  const std::uint64_t round[] = {30, 10, 20};
  const RunnerClock::time_point began = RunnerClock::now();
  const auto settle = [&](bool picture, std::uint32_t working_frames, std::size_t phase,
                          const std::function<std::uint64_t(std::size_t)>& layout_at) {
    runner::Settling settling{runner::Report{Json()}, began, began, 0, true, 0, std::nullopt, 0, {}};
    std::uint32_t visit = 0;
    for (;; ++visit) {
      const std::uint64_t layout = layout_at(phase + visit);
      const SettleFrame frame{.working = visit < working_frames, .layout = layout, .picture_follows = picture};
      const SettleOutcome outcome =
          action_settle_layout_visit(settling, frame, began + std::chrono::milliseconds(visit));
      if (outcome != SettleOutcome::Waiting || visit > 1000) return std::pair{outcome, std::pair{visit - working_frames, layout}};
    }
  };
  const auto going_round = [&](std::size_t n) { return round[n % 3]; };
  for (std::uint32_t working = 0; working < 5; ++working) {
    for (std::size_t phase = 0; phase < 3; ++phase) {
      SCOPED_TRACE(std::to_string(working) + " frames of work, phase " + std::to_string(phase));
      const auto [outcome, at] = settle(true, working, phase, going_round);
      EXPECT_EQ(outcome, SettleOutcome::Done);
      EXPECT_EQ(at.second, 10u) << "the picture follows the least layout of the round";
      EXPECT_LE(at.first, k_unrest_frames + 2 * k_unrest_seen);
      const auto reported = settle(false, working, phase, going_round);
      EXPECT_EQ(reported.first, SettleOutcome::Done);
      EXPECT_EQ(reported.second.first, k_unrest_frames - 1);
    }
  }
  // A layout that never comes back to an earlier one still ends after a count of frames.
  const auto drifting = settle(true, 2, 0, [](std::size_t n) { return 1000 - n; });
  EXPECT_EQ(drifting.first, SettleOutcome::Done);
  EXPECT_EQ(drifting.second.first, k_unrest_frames - 2 + 2 * k_unrest_seen);  // visits count from 0
}

using ShotBusy = HeadlessApp;

TEST_F(ShotBusy, ReadingEditsQueuedActionsScrollsComputingAndDrawingKeepTheWindowBusy) {
  EXPECT_FALSE(action_window_busy(start()));
  const std::pair<const char*, std::function<void(App&)>> busy_by[] = {
      {"a reading", [](App& a) { a.reading_busy = true; }},
      {"an edited input", [](App& a) { a.edit_time = Clock::now(); }},
      {"a queued action", [](App& a) { a.actions.push_back(act::Home{}); }},
      {"a scroll request", [](App& a) { a.scroll_request = ScrollRequest{"answer", 1, 0}; }},
      {"a computation", [](App& a) { a.cap_page()->computing = true; }},
      // A drawing under way holds its theme, light or dark.
      {"a thumbnail drawing", [](App& a) { a.cap_page()->figures[1].panel_slot.pending = false; }},
      {"an enlarged drawing", [](App& a) { a.cap_page()->figures[0].window_slot.pending = true; }},
  };
  for (const auto& [name, make_busy] : busy_by) {
    App& fresh = start();
    app_open_capability(fresh, k_model_id, "orv_geodetic_to_ecef", false);
    fresh.cap_page()->figures.resize(2);
    EXPECT_FALSE(action_window_busy(fresh)) << name;
    make_busy(fresh);
    EXPECT_TRUE(action_window_busy(fresh)) << name;
  }
}

// --- Report lines and files ---

TEST(ShotReport, LinesPutTheResultAfterOkOrTheError) {
  StepRunner runner;
  runner.step_count = 2;
  runner.last_action_text = "screenshot \"a b.png\"";
  const std::string head = R"({"step":2,"action":"screenshot \"a b.png\"","ok":)";
  const std::pair<StepResult, std::string> cases[] = {
      {Json::object({{"file", "x.png"}, {"width", 3}}), head + R"(true,"file":"x.png","width":3})"},
      {Json(), head + "true}"},
      {Json::array({Json(1)}), head + "true}"},  // only an object's members go into the line
      {std::string("no such thing"), head + R"(false,"error":"no such thing"})"},
      // A member of the line's own keeps its place and takes the result's value.
      {Json::object({{"extra", 1}, {"action", "other"}}),
       R"({"step":2,"action":"other","ok":true,"extra":1})"},
  };
  for (const auto& [result, line] : cases) EXPECT_EQ(json_write(action_report_object(runner, result)), line);
}

TEST(ShotReport, StepsAreNamedByTheirCanonicalText) {
  const std::pair<Action, const char*> cases[] = {
      {act::Screenshot{"shot.png"}, "screenshot shot.png"},
      {act::Screenshot{"my shot.png"}, "screenshot \"my shot.png\""},
      {act::Screenshot{"tab\tshot.png"}, "screenshot \"tab\tshot.png\""},
      {act::Screenshot{"caf\u00e9\u00a0shot.png"}, "screenshot \"caf\u00e9\u00a0shot.png\""},  // a no-break space
      {act::Intent{"open the geodesic page", true}, "do open the geodesic page"},
      {act::Intent{"open the geodesic page", false}, "plan open the geodesic page"},
  };
  for (const auto& [action, text] : cases) EXPECT_EQ(action_to_text(action), text);
}

TEST(ShotReport, FilesGoIntoTheOutputFolderUnlessAbsolute) {
  const fs::path folder = testing::make_temp_folder("telvar-shot-");
  testing::write_file(folder / "file", "");
  const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
      {{"out", "a.png"}, "= out/a.png"},
      {{"", "a.png"}, "= a.png"},
      {{"out", "/elsewhere/a.png"}, "= /elsewhere/a.png"},
      {{folder.string(), "x/y/a.png"}, "= " + (folder / "x/y/a.png").string()},
      // The folder that could not be made is named with the system's reason, not the file.
      {{(folder / "file").string(), "sub/a.png"},
       "could not make " + (folder / "file" / "sub").string() + ": Not a directory"},
  };
  for (const auto& [args, want] : cases) {
    const auto path = action_out_path(args.first, args.second);
    EXPECT_EQ(path ? "= " + path->string() : path.error(), want);
  }
  EXPECT_TRUE(fs::is_directory(folder / "x" / "y"));  // made before the file is written
  EXPECT_EQ(json_write(action_result_file("out/a b.png")), R"({"file":"out/a b.png"})");
}

TEST(ShotPng, WritesEightBitRgbaAndSaysWhyItCannot) {
  const fs::path folder = testing::make_temp_folder("telvar-shot-");
  WindowPicture picture{3, 2, {}, {}};
  for (std::uint8_t i = 0; i < 24; ++i) picture.rgba.push_back(static_cast<std::uint8_t>(i * 10));
  ASSERT_TRUE(action_write_png(folder / "p.png", 3, 2, picture.rgba));
  const PngHeader header = png_header(folder / "p.png");
  EXPECT_EQ(header.width, 3u);
  EXPECT_EQ(header.height, 2u);
  EXPECT_EQ(header.bit_depth, 8);
  EXPECT_EQ(header.colour_type, k_png_rgba);
  EXPECT_EQ(read_png(folder / "p.png").rgba, picture.rgba);

  auto missing = action_write_png(folder / "no" / "p.png", 3, 2, picture.rgba);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");

  // A buffer short of the size given is refused before the writer reads past its end.
  auto short_of = action_write_png(folder / "q.png", 3, 3, picture.rgba);
  ASSERT_FALSE(short_of);
  EXPECT_EQ(short_of.error(), "the pixels do not fill the picture");
  EXPECT_FALSE(fs::exists(folder / "q.png"));

  // A name that is not a regular file is refused and kept: the picture library's own writer hung on a
  // pipe without a reader and deleted the path when a write failed (a device, as root).
  const fs::path fifo = folder / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto piped = action_write_png(fifo, 3, 2, picture.rgba);
  ASSERT_FALSE(piped);
  EXPECT_EQ(piped.error(), "not a regular file");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// --- The runner in the headless driver ---

ScriptStep step(Action action) { return {std::move(action), std::nullopt, true}; }

class ShotRunner : public HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    folder_ = testing::make_temp_folder("telvar-shot-");
  }
  void TearDown() override {
    HeadlessApp::TearDown();
  }

  App& start_script(std::vector<ScriptStep> steps) {
    LaunchOptions options;
    Script script;
    script.steps = std::move(steps);
    options.automation = AutomationStart{std::move(script), folder_.string(), true};
    return start(options);
  }

  // Frames as the window runs them until the run has finished: a picture asked for in a frame arrives
  // with the next one, made by `make_picture`; every other frame brings `stale` when it has one.
  // Gives the lines written meanwhile.
  std::vector<std::string> run_to_the_end(const std::function<WindowPicture()>& make_picture,
                                          std::optional<WindowPicture> stale = std::nullopt) {
    ::testing::internal::CaptureStdout();
    const bool finished = frames_until([&] {
      if (detail::take_picture_request()) {
        pictures_asked_.push_back(!action_window_busy(*app_) && app_->cap_page() != nullptr &&
                                  app_->cap_page()->answer.has_value());
        detail::deliver_picture(make_picture());
      } else if (stale) {
        detail::deliver_picture(*stale);
      }
      detail::begin_frame_picture();
      const StepRunner& run = dynamic_cast<const RunnerDriver&>(*app_->automation).runner;
      return std::holds_alternative<runner::Finished>(run.state);
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(finished) << out;
    return testing::printed_lines(out);
  }

  fs::path folder_;
  std::vector<bool> pictures_asked_;  // whether the window was settled on its answer at each request
};

TEST_F(ShotRunner, TheSettledPageIsSavedAndTheRunEnds) {
  start_script({step(act::Open{"orvalis", "orv_geodetic_to_ecef"}), step(act::Screenshot{"pics/shot.png"})});
  EXPECT_EQ(app_->automation->exit_status(), 1);  // until the run reaches its end
  // Pictures of earlier frames keep arriving; only the one asked for is saved.
  const auto lines = run_to_the_end([] { return plain_picture(4, 3, 200); }, plain_picture(2, 2, 9));
  const std::string file = (folder_ / "pics" / "shot.png").string();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], R"({"step":1,"action":"open orvalis/orv_geodetic_to_ecef","ok":true})");
  EXPECT_EQ(lines[1], R"({"step":2,"action":"screenshot pics/shot.png","ok":true,"file":")" + file +
                          R"(","width":4,"height":3,"renderer":"glow"})");
  EXPECT_EQ(lines[2], R"({"done":true,"steps":2,"ok":true})");
  EXPECT_EQ(pictures_asked_, std::vector<bool>{true});
  EXPECT_EQ(app_->automation->exit_status(), 0);
  EXPECT_EQ(read_png(file).rgba, plain_picture(4, 3, 200).rgba);
  // A finished run asks for no more frames.
  const int redraws = redraws_;
  run_frame();
  EXPECT_EQ(redraws_, redraws);
}

TEST_F(ShotRunner, AFailedStepEndsTheScriptWithStatusOne) {
  start_script({step(act::Compute{}), step(act::Screenshot{"never.png"})});
  const auto lines = run_to_the_end([] { return plain_picture(4, 3, 200); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], R"x({"step":1,"action":"compute","ok":false,"error":"no capability is open (open one first)"})x");
  EXPECT_EQ(lines[1], R"({"done":true,"steps":1,"ok":false})");
  EXPECT_TRUE(pictures_asked_.empty());
  EXPECT_EQ(app_->automation->exit_status(), 1);
  EXPECT_FALSE(fs::exists(folder_ / "never.png"));
}

// Steps this build does not carry out, and sentences that cannot be planned, fail rather than pass as done.
TEST_F(ShotRunner, StepsNotCarriedOutYetFail) {
  const std::pair<Action, std::string> cases[] = {
      {act::Intent{"go home and compute", true},
       R"x({"step":1,"action":"do go home and compute","ok":false,"error":"no capability is open (open one first)"})x"},
  };
  for (const auto& [action, line] : cases) {
    start_script({step(action)});
    const auto lines = run_to_the_end([] { return plain_picture(4, 3, 200); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], line);
    EXPECT_EQ(app_->automation->exit_status(), 1);
  }
}

TEST_F(ShotRunner, PicturesThatCannotBeSavedFailTheStep) {
  testing::write_file(folder_ / "plain", "a file, not a folder");
  const fs::path blocked = folder_ / "plain" / "shot.png";
  const std::pair<ScriptStep, std::string> cases[] = {
      {step(act::Screenshot{"empty.png"}), "the picture has no pixels"},
      // The folder that could not be made is the cause, not the picture.
      {step(act::Screenshot{blocked.string()}), "could not make " + (folder_ / "plain").string() + ": Not a directory"},
  };
  for (const auto& [shot, error] : cases) {
    start_script({shot});
    const bool empty = error == "the picture has no pixels";
    const auto lines = run_to_the_end([&] { return empty ? WindowPicture{4, 3, {}, {}} : plain_picture(4, 3, 1); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"step":1,"action":")" + action_to_text(shot.action) + R"(","ok":false,"error":")" +
                            error + R"("})");
    EXPECT_EQ(app_->automation->exit_status(), 1);
  }
}

// The window of the proof run, in the headless driver: when its picture is asked for, the page shows
// the question's reading, its answer, figures and explanation in the wide layout.
TEST_F(ShotRunner, TheAnsweredQuestionFillsTheWideLayoutWhenThePictureIsTaken) {
  ImGui::GetIO().DisplaySize = ImVec2(1600, 1200);
  LaunchOptions options;
  options.ask = "Geodetic to ECEF: lat = 45, lon = 10, h = 100 m, ellipsoid = WGS84";
  options.automation = AutomationStart{app_screenshot_script("shot.png"), folder_.string(), false};
  start(options);
  ElementRects shown;
  const auto lines = run_to_the_end([&] {
    shown = app_->rects;  // the frame the picture is taken of
    return plain_picture(16, 12, 100);
  });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], R"({"done":true,"steps":1,"ok":true})");
  EXPECT_EQ(pictures_asked_, std::vector<bool>{true});
  EXPECT_EQ(shown.layout_name, "wide");
  for (const char* region : {"top_bar", "navigation", "ask_box", "reading", "capability_name", "answer", "inputs",
                             "figures", "explanation"})
    EXPECT_TRUE(shown.rectangles.contains(region)) << region;
}

// --- The program on a virtual display ---

class ShotWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display_.display().empty()) << "Xvfb could not start: " << display_.error();
    folder_ = testing::make_temp_folder("telvar-shot-window-");
  }

  // The window's own screenshot run in `folder_`, as a person types it.
  testing::RunResult screenshot(const std::string& renderer, const std::string& file) const {
    platform::SpawnOptions options;
    options.working_folder = folder_;
    options.extra_env = {{"DISPLAY", display_.display()}, {"WAYLAND_DISPLAY", ""},
                         {"LOCALAPPDATA", (folder_ / "local").string()}, {"TELVAR_RENDERER", renderer},
                         {"LIBGL_ALWAYS_SOFTWARE", "1"}};
    auto child = platform::process_spawn(
        testing::telvar_program(),
        {"--size", "1600x1200", "--ask", "Geodetic to ECEF: lat = 45, lon = 10, h = 100 m, ellipsoid = WGS84",
         "--screenshot", file},
        options);
    if (!child) return {-1, "", child.error().message};
    auto output = child->communicate("");
    if (!output) return {-1, "", output.error().message};
    return {output->status, output->out, output->err};
  }

  testing::VirtualDisplay display_{"1920x1440x24"};
  fs::path folder_;
};

// The share of pixels two pictures of one size have exactly alike.
double alike(const WindowPicture& a, const WindowPicture& b) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 0;
  std::size_t same = 0;
  for (std::size_t at = 0; at < a.rgba.size(); at += 4) same += std::memcmp(&a.rgba[at], &b.rgba[at], 4) == 0;
  return static_cast<double>(same) / static_cast<double>(a.rgba.size() / 4);
}

TEST_F(ShotWindow, EachRendererSavesTheWholeWindowAndTheRunEnds) {
  WindowPicture first;
  for (const std::string renderer : {"glow", "gl", "vulkan"}) {
    const std::string file = "shot-" + renderer + ".png";
    const auto run = screenshot(renderer, file);
    EXPECT_EQ(run.status, 0) << renderer << ": " << run.err;
    EXPECT_EQ(run.out, R"({"step":1,"action":"screenshot )" + file + R"(","ok":true,"file":"./)" + file +
                           R"(","width":1600,"height":1200,"renderer":")" + renderer + "\"}\n" +
                           R"({"done":true,"steps":1,"ok":true})" + "\n");
    const PngHeader header = png_header(folder_ / file);
    EXPECT_EQ(header.width, 1600u) << renderer;
    EXPECT_EQ(header.height, 1200u) << renderer;
    EXPECT_EQ(header.bit_depth, 8) << renderer;
    EXPECT_EQ(header.colour_type, k_png_rgba) << renderer;
    // Every renderer shows the same window: rows the right way up, channels in their places. Edges of
    // smoothed text may differ by a shade.
    const WindowPicture picture = read_png(folder_ / file);
    if (renderer == "glow") first = picture;
    EXPECT_GT(alike(picture, first), 0.98) << renderer;
  }
  // The picture is the window, not a blank: the top bar and the page differ.
  ASSERT_EQ(first.rgba.size(), std::size_t{1600} * 1200 * 4);
  std::size_t distinct = 0;
  for (std::size_t at = 4; at < first.rgba.size(); at += 4) distinct += std::memcmp(&first.rgba[at], &first.rgba[0], 4) != 0;
  EXPECT_GT(distinct, 1000u);
}

}  // namespace
}  // namespace telvar::desktop
