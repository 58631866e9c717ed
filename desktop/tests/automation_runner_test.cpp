// Script files, the step runner's own kinds in the headless driver, the control input, regions,
// targets and typing prefixes, and the built program run by a script and by control lines on a
// virtual display.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "action/state_snapshot.h"
#include "app_test_support.h"
#include "base/unicode.h"
#include "automation/regions.h"
#include "automation/step_report.h"
#include "automation/step_runner.h"
#include "window/platform_window_internal.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessApp;

// --- Script files ---

// The script's steps as their canonical texts, or the message.
std::string script_outline(std::string_view text) {
  auto script = script_parse(text);
  if (!script) return "error: " + script.error();
  std::string outline;
  for (const ScriptStep& step : script->steps) outline += action_to_text(step.action) + ";";
  return outline;
}

TEST(AutomationScript, StepsCommentsAndTheirNumbers) {
  const std::pair<const char*, std::string> cases[] = {
      {"[]", ""},
      {R"({"steps": []})", ""},
      {R"(["home", "  # a comment", {"action": "wait", "ms": 5}])", "home;wait 5;"},
      {R"(["# a", "# b", 5])", R"(error: step 3: an action is a string or an object {"action": ...})"},
      {R"(["home", "  "])", "error: step 2: "},  // blank texts go to the action reader
      {R"({"steps": ["nonsense"]})", "error: step 1: "},
      {"[", "error: the script is not valid JSON: "},
      {"5", R"(error: a script is a list of actions or an object with "steps")"},
      {"null", R"(error: a script is a list of actions or an object with "steps")"},
      {R"({"size": "1280x800"})", R"(error: the script has no "steps" list)"},
      {R"({"steps": {"a": 1}})", R"(error: the script has no "steps" list)"},
  };
  // A fault is checked up to what the case gives; the reader's own wording may follow.
  for (const auto& [text, outline] : cases) {
    if (outline.starts_with("error: "))
      EXPECT_TRUE(script_outline(text).starts_with(outline)) << text << " -> " << script_outline(text);
    else
      EXPECT_EQ(script_outline(text), outline) << text;
  }
}

// A NUL byte is named where it stands (the JSON reader would call the script cut short there), and bytes
// that are no UTF-8 are never echoed raw.
TEST(ReliabilityScriptBytes, ANulAndBadBytesAreNamedInWellFormedText) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"[\"home\",\0\"wait 100\"]"s, "it holds U+0000 (NUL) at line 1, column 9"},
      {"{\"steps\": [\n  \"home\"\0]}"s, "it holds U+0000 (NUL) at line 2, column 9"},
      {"[\"home\"]\0"s, "it holds U+0000 (NUL) at line 1, column 9"},
      {"[\"caption \xff\xfe bad 1s\"]", "\"caption \uFFFD"},
  };
  for (const auto& [text, fault] : cases) {
    auto script = script_parse(text);
    ASSERT_FALSE(script) << text;
    EXPECT_TRUE(script.error().starts_with("the script is not valid JSON: ")) << script.error();
    EXPECT_NE(script.error().find(fault), std::string::npos) << script.error();
    EXPECT_TRUE(unicode::utf8_decode(script.error())) << script.error();
  }
}

TEST(AutomationScript, SettingsAreReadInOrderAndTheFirstFaultIsReported) {
  const std::pair<const char*, std::string> faults[] = {
      {R"({"size": "100x100", "scale": 9, "steps": []})", "error: 100x100: "},
      {R"({"theme": "blue", "steps": []})", "error: "},
      {R"({"record": null, "steps": []})", R"(error: "record" is a file name or {"file": ..., "fps": ...})"},
      {R"({"record": 5})", R"(error: "record" is a file name or {"file": ..., "fps": ...})"},
      {R"({"record": {"fps": 30.0}, "steps": []})", R"(error: "30.0": frames a second, 1 to 120)"},
      {R"({"record": {"fps": "30"}, "steps": []})", R"(error: "fps" in "record" is a number of frames a second, 1 to 120, not "30")"},
      {R"({"record": {"fps": 0}, "steps": []})", R"(error: "0": frames a second, 1 to 120)"},
      {R"({"record": {"fps": 121}, "steps": []})", R"(error: "121": frames a second, 1 to 120)"},
      {R"({"scale": "2", "steps": []})",
       R"(error: "scale" is a number from 0.5 to 4 (1.5 draws the interface half as large again))"},
      {R"({"scale": 4.01, "steps": []})",
       R"(error: "scale" is a number from 0.5 to 4 (1.5 draws the interface half as large again))"},
      // A misspelt setting is refused by name, with the nearest one, before any value is read.
      {R"({"sise": "1600x1000", "thme": "light", "steps": ["screenshot typo.png"]})",
       R"(error: the script has no setting "sise" (did you mean size?))"},
      {R"({"size": "100x100", "stpes": []})", R"(error: the script has no setting "stpes" (did you mean steps?))"},
      {R"({"comment": "x", "steps": []})", R"(error: the script has no setting "comment")"},
      {R"({"x\u0000y": 1, "steps": []})", R"(error: the script has no setting "x\u0000y")"},  // not cut at the NUL
      {R"({"record": {"fsp": 60}, "steps": []})", R"(error: "record" has no setting "fsp" (did you mean fps?))"},
      {R"({"steps": [{"action": "screenshot", "fiel": "a.png"}]})",
       R"(error: step 1: screenshot has no key "fiel" (did you mean file?))"},
      // A setting of another kind would be passed over, and the run made at other settings without a word.
      {R"({"size": 1280, "steps": []})", R"(error: "size" is a text, not 1280)"},
      {R"({"theme": 3, "steps": []})", R"(error: "theme" is a text, not 3)"},
      {R"({"renderer": false, "steps": []})", R"(error: "renderer" is a text, not false)"},
      {R"({"renderer": "metal", "steps": []})", R"(error: "renderer" is one of vulkan, gl, glow, not "metal")"},
      {R"({"renderer": "dx12", "steps": []})", R"(error: "renderer" is one of vulkan, gl, glow, not "dx12")"},
      {R"({"record": {"hold": "5"}, "steps": []})", R"(error: "hold" in "record" is a number, not "5")"},
      {R"({"record": {"pointer": "no"}, "steps": []})", R"(error: "pointer" in "record" is true or false, not "no")"},
      {R"({"record": {"frames": "true"}, "steps": []})",
       R"(error: "frames" in "record" is true or false, not "true")"},
  };
  for (const auto& [text, message] : faults)
    EXPECT_TRUE(script_outline(text).starts_with(message)) << text << " -> " << script_outline(text);

  auto full = script_parse(R"({"size": "1280x800", "theme": " DARK ", "renderer": "Glow", "scale": 4,
      "narration": {"voice": [1, 2]}, "steps": ["home"],
      "record": {"fps": 120, "hold": 900, "pointer": false, "frames": true, "file": "v.mp4"}})");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->size, (std::pair{1280.0f, 800.0f}));
  EXPECT_EQ(full->theme, " dark ");
  EXPECT_EQ(full->renderer, "Glow");
  EXPECT_EQ(full->scale, 4.0f);
  ASSERT_TRUE(full->narration_value);
  EXPECT_EQ(json_write(*full->narration_value), R"({"voice":[1,2]})");
  ASSERT_TRUE(full->record);
  EXPECT_EQ(full->record->file, "v.mp4");
  EXPECT_EQ(full->record->fps, 120u);
  EXPECT_EQ(full->record->hold, 600.0f);
  EXPECT_FALSE(full->record->pointer);
  EXPECT_TRUE(full->record->frames);

  // Defaults fill what a record object leaves out; a hold past its bounds is kept within them.
  auto loose = script_parse(R"({"steps": [], "record": {"hold": -1}})");
  ASSERT_TRUE(loose) << loose.error();
  EXPECT_FALSE(loose->size || loose->theme || loose->renderer || loose->scale || loose->narration_value);
  ASSERT_TRUE(loose->record);
  EXPECT_EQ(loose->record->file, "");
  EXPECT_EQ(loose->record->fps, 30u);
  EXPECT_EQ(loose->record->hold, 0.0f);
  EXPECT_TRUE(loose->record->pointer);
  EXPECT_FALSE(loose->record->frames);
  auto named = script_parse(R"({"record": "", "theme": "", "steps": []})");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->record->file, "");
  EXPECT_EQ(named->record->hold, 1.2f);
  EXPECT_EQ(named->theme, "");
}

// --- Regions, targets and typing ---

class AutomationRegions : public HeadlessApp {};

TEST_F(AutomationRegions, NamesAndPixelRectanglesCutToTheWindow) {
  App& app = start();
  app.last_rects.rectangles = {{"content", UiRect{10, 20, 110, 70}}, {"top_bar", UiRect{0, 0, 400, 52}}};
  const std::pair<const char*, std::string> cases[] = {
      {"10,20,300,200", "10 20 300 200"},
      {" 10 , 20, 300 ,200 ", "10 20 300 200"},
      {"10,20,word,300,200", "10 20 300 200"},  // a piece that is no number is skipped
      {"10.9,20.9,300.9,200.9", "10 20 300 200"},  // fractions are dropped
      {"-5,-5,0,0", "error: the region \"-5,-5,0,0\" is empty: give a width and a height of at least 1 pixel"},
      {"0,0,0,0", "error: the region \"0,0,0,0\" is empty: give a width and a height of at least 1 pixel"},
      {"0,0,1,1", "0 0 1 1"},
      {"600,20,100,100", "600 20 40 100"},  // one past the right edge is clipped
      {"640,0,10,10", "error: the region \"640,0,10,10\" is outside the window"},
      {"0,480,10,10", "error: the region \"0,480,10,10\" is outside the window"},
      {"content", "20 40 200 100"},  // points times 2 pixels a point
      {"Content", "error: no region \"Content\" on screen: give x,y,w,h in pixels or one of content, top_bar"},
      {"1,2,3", "error: no region \"1,2,3\" on screen: give x,y,w,h in pixels or one of content, top_bar"},
  };
  for (const auto& [region, expected] : cases) {
    auto rect = action_find_region(region, app, 2.0f, 640, 480);
    const std::string got = rect ? fmt::format("{} {} {} {}", rect->x, rect->y, rect->width, rect->height)
                                 : "error: " + rect.error();
    EXPECT_EQ(got, expected) << region;
  }
}

TEST_F(AutomationRegions, TheElementAnActionActsOnWhenTheFrameHasIt) {
  App& app = start();
  for (const char* name : {"home_button", "result:3", "input:lat", "tab:figures", "compute_button", "closest:2",
                           "reading:1", "search_box", "capability:orv_spatial_lag"})
    app.last_rects.rectangles[name] = UiRect{0, 0, 10, 10};
  const std::pair<Action, std::optional<std::string>> cases[] = {
      {act::Home{}, "home_button"},
      {act::Choose{3}, "result:3"},
      {act::Choose{4}, std::nullopt},
      {act::Set{"LAT", "1", std::nullopt}, "input:lat"},
      {act::Tab{ActionTab::Figures}, "tab:figures"},
      {act::Reading{std::uint64_t{2}}, "closest:2"},
      {act::Reading{std::uint64_t{1}}, "reading:1"},
      {act::Reading{std::string("geodesic")}, std::nullopt},
      {act::Search{"x"}, "search_box"},
      {act::Open{"Orvalis", "orv-spatial-lag"}, "capability:orv_spatial_lag"},
      {act::Open{"elsewhere", "orv_spatial_lag"}, std::nullopt},
      {act::Open{"orvalis", std::nullopt}, std::nullopt},
      {act::Reset{}, std::nullopt},
      {act::Wait{5}, std::nullopt},
  };
  for (const auto& [action, element] : cases) EXPECT_EQ(action_target_element(app, action), element) << action_to_text(action);
}

TEST(AutomationTyping, PrefixesSpreadOverTheWords) {
  const auto words = [](int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += (i > 1 ? " w" : "w") + std::to_string(i);
    return text;
  };
  EXPECT_EQ(action_typing_prefixes("word"), std::deque<std::string>{"word"});
  EXPECT_EQ(action_typing_prefixes(""), std::deque<std::string>{""});
  EXPECT_EQ(action_typing_prefixes("a b c d"), (std::deque<std::string>{"a", "a b", "a b c", "a b c d"}));
  EXPECT_EQ(action_typing_prefixes("a  b"), (std::deque<std::string>{"a", "a ", "a  b"}));
  const auto twenty = action_typing_prefixes(words(20));
  ASSERT_EQ(twenty.size(), 14u);
  EXPECT_EQ(twenty[0], words(2));
  EXPECT_EQ(twenty[6], words(10));
  EXPECT_EQ(twenty[12], words(19));
  EXPECT_EQ(twenty[13], words(20));
  const auto twenty_eight = action_typing_prefixes(words(28));
  ASSERT_EQ(twenty_eight.size(), 14u);
  for (std::size_t j = 0; j < 14; ++j) EXPECT_EQ(twenty_eight[j], words(static_cast<int>(2 * (j + 1))));
}

// --- The control input ---

// What the reader sends for `input`, the end as "<end>".
std::vector<std::string> control_messages(const std::string& input) {
  std::string buffer = input;
  std::FILE* file = fmemopen(buffer.data(), buffer.size(), "r");
  if (input.empty()) file = std::fopen("/dev/null", "r");
  auto [sender, receiver] = Channel<ControlMsg>::make();
  int redraws = 0;
  control_read_lines(file, sender, RedrawHandle([&](double) { ++redraws; }));
  std::fclose(file);
  std::vector<std::string> messages;
  while (auto message = receiver.try_receive()) messages.push_back(message->value_or("<end>"));
  EXPECT_EQ(redraws, static_cast<int>(messages.size())) << input;
  return messages;
}

TEST(AutomationControlInput, LinesWithoutTheirEndingsThenTheEnd) {
  using Lines = std::vector<std::string>;
  const std::pair<std::string, Lines> cases[] = {
      {"a\r\nb\n", {"a", "b", "<end>"}},
      {"a\r\r\n", {"a\r", "<end>"}},
      {"\n", {"", "<end>"}},
      {"last", {"last", "<end>"}},
      {"  compute \n", {"  compute ", "<end>"}},
      {"", {"<end>"}},
      {"one\ntwo\n\xff\xfe\nthree\n", {"one", "two", "\xff\xfe", "three", "<end>"}},  // the runner refuses bad bytes
  };
  for (const auto& [input, lines] : cases) EXPECT_EQ(control_messages(input), lines) << input;

  // A window that has gone ends the reader at its next line, with nothing more sent.
  std::string buffer = "a\nb\n";
  std::FILE* file = fmemopen(buffer.data(), buffer.size(), "r");
  auto channel = Channel<ControlMsg>::make();
  { ControlReceiver gone = std::move(channel.second); }
  int redraws = 0;
  control_read_lines(file, channel.first, RedrawHandle([&](double) { ++redraws; }));
  EXPECT_EQ(std::ftell(file), 2);
  EXPECT_EQ(redraws, 0);
  std::fclose(file);
}

// --- The runner in the headless driver ---

class AutomationRunner : public HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    folder_ = testing::make_temp_folder("telvar-runner-");
  }
  void TearDown() override {
    HeadlessApp::TearDown();
    if (control_file_ != nullptr) std::fclose(control_file_);
  }

  StepRunner& runner() { return dynamic_cast<RunnerDriver&>(*app_->automation).runner; }

  App& start_script(const std::string& steps) {
    auto script = script_parse(steps);
    EXPECT_TRUE(script) << script.error();
    LaunchOptions options;
    options.automation = AutomationStart{std::move(*script), folder_.string(), true};
    return start(options);
  }

  // A control run whose input is `input`.
  App& start_control(const std::string& input) {
    control_text_ = input;
    control_file_ = fmemopen(control_text_.data(), control_text_.size(), "r");
    LaunchOptions options;
    options.automation = AutomationStart{std::nullopt, folder_.string(), true, control_file_};
    return start(options);
  }

  // The lines written until the run has finished; pictures asked for arrive with the next frame.
  // `each_frame` runs after every frame.
  std::vector<std::string> run_to_the_end(const std::function<void()>& each_frame = nullptr) {
    ::testing::internal::CaptureStdout();
    const bool finished = frames_until([&] {
      if (each_frame) each_frame();
      if (detail::take_picture_request()) detail::deliver_picture(WindowPicture{8, 6, std::vector<std::uint8_t>(192, 50), {}});
      detail::begin_frame_picture();
      return std::holds_alternative<runner::Finished>(runner().state);
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(finished) << out;
    return testing::printed_lines(out);
  }

  fs::path folder_;
  std::string control_text_;
  std::FILE* control_file_ = nullptr;
};

TEST_F(AutomationRunner, TheRunnersOwnKindsWithoutARecording) {
  start_script(R"(["home", "wait idle", {"action": "state", "file": "st/state.json"}, "caption hello there",
                   "zoom out", "wait 0", "wait 30ms", "quit", "home"])");
  const auto started = RunnerClock::now();
  const auto lines = run_to_the_end();
  EXPECT_GE(RunnerClock::now() - started, std::chrono::milliseconds(30));
  const std::string state_file = (folder_ / "st" / "state.json").string();
  const std::vector<std::string> expected = {
      R"({"step":1,"action":"home","ok":true})",
      R"({"step":2,"action":"wait idle","ok":true})",
      R"({"step":3,"action":"state st/state.json","ok":true,"file":")" + state_file + R"("})",
      R"({"step":4,"action":"caption \"hello there\"","ok":true,"note":"not recording: this shows only in a video"})",
      R"({"step":5,"action":"zoom out","ok":true,"note":"not recording: this shows only in a video"})",
      R"({"step":6,"action":"wait 0","ok":true})",
      R"({"step":7,"action":"wait 30","ok":true})",
      R"({"step":8,"action":"quit","ok":true})",
      R"({"done":true,"steps":8,"ok":true})",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(app_->automation->exit_status(), 0);
  // The state file is the snapshot, indented, with a line feed at its end.
  const std::string text = testing::read_file(state_file);
  ASSERT_TRUE(text.ends_with("}\n")) << text;
  EXPECT_TRUE(text.starts_with("{\n  \"")) << text;
  auto snapshot = json_parse(text);
  ASSERT_TRUE(snapshot);
  EXPECT_NE(snapshot->find("idle"), nullptr);
}

TEST_F(AutomationRunner, AStateWithoutAFileGoesIntoTheLineAndAnUnwritableOneFails) {
  testing::write_file(folder_ / "plain", "a file, not a folder");
  start_script(R"(["state", "state plain/s.json"])");
  const auto lines = run_to_the_end();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with(R"({"step":1,"action":"state","ok":true,"state":{)")) << lines[0];
  EXPECT_EQ(lines[1], R"({"step":2,"action":"state plain/s.json","ok":false,"error":"could not make )" +
                          (folder_ / "plain").string() + R"(: Not a directory"})");
  EXPECT_EQ(lines[2], R"({"done":true,"steps":2,"ok":false})");
}

// A step fails unrecorded as it would recorded, and a folder that cannot be made is named as the cause,
// with the system's reason, rather than the file that would have gone into it.
TEST_F(AutomationRunner, BoundsAndFoldersFailAsARecordedRunWould) {
  testing::write_file(folder_ / "plain", "a file, not a folder");
  const std::string under = (folder_ / "plain" / "sub").string();
  const std::string narration = R"(the narration has 4001 characters: at most 4000 are spoken in one step)";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"action": "narrate", "text": ")" + std::string(4001, 'a') + R"("})", narration},
      {R"({"action": "title", "title": "T", "narrate": ")" + std::string(4001, 'a') + R"("})", narration},
      {R"("screenshot plain/sub/a.png")", "could not make " + under + ": Not a directory"},
      {R"("record start plain/sub/v.mp4")", "could not make " + under + ": Not a directory"},
  };
  for (const auto& [step, error] : cases) {
    start_script("[" + step + "]");
    const auto lines = run_to_the_end();
    ASSERT_EQ(lines.size(), 2u) << step;
    EXPECT_NE(lines[0].find(R"("ok":false,"error":")" + error + "\"}"), std::string::npos) << lines[0];
  }
  // Within the bound the step is the note of any video-only step.
  start_script(R"([{"action": "narrate", "text": ")" + std::string(4000, 'a') + R"("}])");
  const auto lines = run_to_the_end();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with(R"("ok":true,"note":"not recording: this shows only in a video"})")) << lines[0];
}

TEST_F(AutomationRunner, ARecordStopWithoutARecordingFailsTheScript) {
  start_script(R"(["home", "record stop", "home"])");
  const auto lines = run_to_the_end();
  const std::vector<std::string> expected = {
      R"({"step":1,"action":"home","ok":true})",
      R"({"step":2,"action":"record stop","ok":false,"error":"nothing is being recorded"})",
      R"({"done":true,"steps":2,"ok":false})",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(app_->automation->exit_status(), 1);
}

// The recording the script names starts before its first step, and nothing is put behind its steps.
TEST_F(AutomationRunner, AScriptsRecordingIsTheFirstStep) {
  start_script(R"({"record": {"file": "v.mp4", "fps": 24}, "steps": ["home"]})");
  const auto& source = std::get<std::deque<ScriptStep>>(runner().source);
  ASSERT_EQ(source.size(), 2u);
  EXPECT_EQ(action_to_text(source.front().action), "record start v.mp4 24");
  EXPECT_EQ(action_to_text(source.back().action), "home");
}

TEST_F(AutomationRunner, DoStepsRunTheirActionsNextAndPlanStepsOnlyList) {
  start_script(R"(["do go home", "plan go home", "wait 0"])");
  std::vector<std::string> snapshots_read;
  runner().read_sentence = [&](const std::string& sentence, const App& app) -> Result<SentenceReading, std::string> {
    snapshots_read.push_back(json_write(*action_state_snapshot(app, *app.context).find("idle")));
    if (sentence != "go home") return std::string("no such sentence");
    return SentenceReading{{act::Home{}, act::Theme{ActionTheme::Dark}}, std::string("going home"), std::nullopt};
  };
  const auto lines = run_to_the_end();
  const std::vector<std::string> expected = {
      R"({"step":1,"action":"do go home","ok":true,"plan":["home","theme dark"],"runs":true,"say":"going home"})",
      R"({"step":2,"action":"home","ok":true})",
      R"({"step":3,"action":"theme dark","ok":true})",
      R"({"step":4,"action":"plan go home","ok":true,"plan":["home","theme dark"],"runs":false,"say":"going home"})",
      R"({"step":5,"action":"wait 0","ok":true})",
      R"({"done":true,"steps":5,"ok":true})",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(snapshots_read, (std::vector<std::string>{"true", "true"}));  // read against the settled window
}

// A sentence read in part runs nothing: its step fails, naming what was not understood, with the plan.
TEST_F(AutomationRunner, ASentenceReadInPartFailsWithItsPlan) {
  start_script(R"(["do go home and frobnicate", "home"])");
  runner().read_sentence = [&](const std::string&, const App&) -> Result<SentenceReading, std::string> {
    return SentenceReading{{act::Home{}}, std::nullopt, std::string("Not understood: \"frobnicate\".")};
  };
  const std::vector<std::string> expected = {
      R"({"step":1,"action":"do go home and frobnicate","ok":false,"error":"Not understood: \"frobnicate\".",)"
      R"("plan":["home"],"runs":false})",
      R"({"done":true,"steps":1,"ok":false})",
  };
  EXPECT_EQ(run_to_the_end(), expected);
}

// --- Allocations the system refuses ---

using HostileRefusedMemory = AutomationRunner;
using ReliabilityRecordedFigures = AutomationRunner;

// A refused allocation costs the step, never the program: a script ends failed as after any failed
// step; a control run goes on with its next line.
TEST_F(HostileRefusedMemory, AStepWhoseMemoryIsRefusedFails) {
  const auto refuse = [](const std::string&, const App&) -> Result<SentenceReading, std::string> {
    throw std::bad_alloc();
  };
  const std::string failed = R"x("ok":false,"error":"the system refused the memory this step needs (MemoryError)")x";
  start_script(R"(["home", "do go home", "home"])");
  runner().read_sentence = refuse;
  const std::vector<std::string> expected = {
      R"({"step":1,"action":"home","ok":true})",
      R"({"step":2,"action":"do go home",)" + failed + "}",
      R"({"done":true,"steps":2,"ok":false})",
  };
  EXPECT_EQ(run_to_the_end(), expected);
  EXPECT_EQ(app_->automation->exit_status(), 1);

  start_control("do go home\nhome\n");
  runner().read_sentence = refuse;
  const auto lines = run_to_the_end();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with(R"({"step":1,"action":"do go home",)" + failed)) << lines[0];
  EXPECT_TRUE(lines[1].starts_with(R"({"step":2,"action":"home","ok":true,)")) << lines[1];
}

// A hook run after each frame: once the open page's figures are drawn, every drawing of the first one
// comes back refused, as the worker sends it, while `refusing` says the memory is not there.
std::function<void()> refuse_first_figure(App& app, const std::function<bool()>& refusing) {
  return [&app, refusing] {
    CapPage* page = app.cap_page();
    if (!refusing() || page == nullptr || page->computing || page->figures.empty()) return;
    if (std::any_of(page->figures.begin(), page->figures.end(), [](const FigureView& v) { return v.panel_slot.pending.has_value(); }))
      return;
    FigureSlot& slot = page->figures[0].panel_slot;
    if (slot.not_drawn) return;
    slot.texture.reset();
    app_handle_message(app, FigurePixelsMsg{std::nullopt, app.compute_job, 0, slot.width, false, slot.dark,
                                            FigureNotDrawn{"the system refused the memory to draw it", true}});
  };
}

// A figure whose drawing the system refused memory for says so on its place, and a picture that holds
// it is not saved: the step fails naming the figure and why, and the file at the name stays as it was.
// A part of the window without it is saved. The refusal is not the figure's for good: once memory is
// back, the next step draws it again and its picture is saved.
TEST_F(HostileRefusedMemory, APictureLackingAFigureForMemoryIsNotSaved) {
  testing::write_file(folder_ / "a.png", "an older picture");
  start_control("open orvalis/orv_morans_i\nscreenshot a.png\nscreenshot b.png 0,0,4,4\nscreenshot c.png\n");
  std::vector<ElementRects::FigureLost> lost;
  const auto refuse = refuse_first_figure(*app_, [&] { return runner().step_count < 4; });
  const auto lines = run_to_the_end([&] {
    refuse();
    if (!app_->last_rects.figures_lost.empty()) lost = app_->last_rects.figures_lost;
  });
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[1].starts_with(R"({"step":2,"action":"screenshot a.png","ok":false,"error":"could not save )" +
                                   (folder_ / "a.png").string() +
                                   R"x(: figure 1 could not be drawn: the system refused the memory to draw it (MemoryError)")x"))
      << lines[1];
  EXPECT_EQ(testing::read_file(folder_ / "a.png"), "an older picture");
  EXPECT_TRUE(lines[2].starts_with(R"({"step":3,"action":"screenshot b.png 0,0,4,4","ok":true,)")) << lines[2];
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].number, 1u);
  EXPECT_EQ(lost[0].rect, app_->last_rects.rectangles.at("figure:1"));
  EXPECT_TRUE(lines[3].starts_with(R"({"step":4,"action":"screenshot c.png","ok":true,)")) << lines[3];
  EXPECT_TRUE(app_->last_rects.figures_lost.empty());
  EXPECT_TRUE(app_->cap_page()->figures[0].panel_slot.texture.has_value());
}

// A window picture without a figure the system refused memory for never goes into a video: the step
// fails, the steps after it still run, and the stop fails saying why and where the video is kept, while
// the older frames folder of the name stays as it was. No recording starts on such a picture.
TEST_F(ReliabilityRecordedFigures, AFrameLackingAFigureKeepsTheVideoAside) {
  fs::create_directories(folder_ / "v_frames");
  testing::write_file(folder_ / "v_frames" / "f000001.png", "an older frame");
  start_control("record start v.mp4\nopen orvalis/orv_morans_i\nhome\nrecord stop\nopen orvalis/orv_morans_i\n"
                "record start w.mp4\n");
  runner().record.frames = true;
  const auto lines = run_to_the_end(refuse_first_figure(*app_, [] { return true; }));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(lines[0].starts_with(R"({"step":1,"action":"record start v.mp4","ok":true,)")) << lines[0];
  const std::string lacks = "figure 1 could not be drawn: the system refused the memory to draw it (MemoryError)";
  EXPECT_TRUE(lines[1].starts_with(R"({"step":2,"action":"open orvalis/orv_morans_i","ok":false,"error":")" + lacks +
                                   R"(: the video is not given its name")"))
      << lines[1];
  EXPECT_TRUE(lines[2].starts_with(R"({"step":3,"action":"home","ok":true,)")) << lines[2];
  const Json stop = *json_parse(lines[3]);
  EXPECT_FALSE(stop.find("ok")->as_bool()) << lines[3];
  const std::string error(stop.string_or("error"));
  EXPECT_TRUE(error.starts_with("the video lacks step 2: " + lacks + ": its frames and side files are in ")) << error;
  EXPECT_NE(error.find("v_frames and the files beside"), std::string::npos) << error;
  EXPECT_EQ(testing::read_file(folder_ / "v_frames" / "f000001.png"), "an older frame");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "v_frames"), fs::directory_iterator()), 1);
  EXPECT_TRUE(lines[5].starts_with(R"({"step":6,"action":"record start w.mp4","ok":false,"error":"the recording )"
                                   R"(does not start: )" + lacks + R"(")"))
      << lines[5];
  EXPECT_FALSE(fs::exists(folder_ / "w_frames"));
}

// A driver that opens a window of its own and throws inside it, as a frame's drawing might.
struct RefusingDriver final : AppDriver {
  std::vector<std::string>* abandoned;
  explicit RefusingDriver(std::vector<std::string>* into) : abandoned(into) {}
  void frame(App&) override {
    ImGui::Begin("refused");
    ImGui::PushID("inner");
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(1, 2, 3, 255));
    throw std::bad_alloc();
  }
  void abandon(const std::string& reason) override { abandoned->push_back(reason); }
};

// A frame whose allocation is refused is dropped whole: the GUI's stacks are closed so that the frame
// still ends, the driver (lent to the frame) is the App's again and is told to end its run.
TEST_F(HostileRefusedMemory, AFrameWhoseMemoryIsRefusedEndsCleanly) {
  std::vector<std::string> abandoned;
  App& app = start();
  app.automation = std::make_unique<RefusingDriver>(&abandoned);
  ImGui::NewFrame();
  EXPECT_FALSE(app_update_guarded(app));
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  EXPECT_EQ(g.CurrentWindowStack.Size, 1);  // only the frame's own fallback window
  EXPECT_EQ(g.ColorStack.Size, 0);
  EXPECT_TRUE(g.CurrentWindow->IDStack.Size == 1);
  ImGui::Render();
  ASSERT_NE(app.automation, nullptr);
  EXPECT_EQ(abandoned, std::vector<std::string>{std::string(k_window_memory_refused)});

  // The runner's own driver ends a script as its end would, failed, with the reason in its closing line.
  start_script(R"(["home", "wait 60000", "home"])");
  ::testing::internal::CaptureStdout();
  frames_until([&] { return runner().step_count == 2; });
  app_->automation->abandon("the window gave up");
  app_->automation->abandon("twice");  // a finished run says nothing more
  const auto lines = testing::printed_lines(::testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], R"({"done":true,"steps":2,"ok":false,"error":"the window gave up"})");
  EXPECT_EQ(app_->automation->exit_status(), 1);
}

TEST_F(AutomationRunner, AnAskIsOkOnlyWhenItsQuestionIsAnswered) {
  start_script(R"(["ask evi for red 0.1 and nir 0.5?"])");
  const auto lines = run_to_the_end();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(R"("ok":false,"error":"the question was not answered (NEEDS_INPUT))"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find("blue, L"), std::string::npos) << lines[0];
  ASSERT_NE(app_->cap_page(), nullptr);  // the page stays open to be finished

  start_script(R"(["ask ndvi for red 0.1 and nir 0.5 with blue 0.05 and L 0.5?", "ask zzkq blorf"])");
  const auto more = run_to_the_end();
  ASSERT_EQ(more.size(), 3u);
  EXPECT_NE(more[0].find(R"("ok":true)"), std::string::npos) << more[0];
  EXPECT_NE(more[1].find(R"("ok":false,"error":"the question was not read: )"), std::string::npos) << more[1];
}

TEST_F(AutomationRunner, AResizeReportsTheSizeTheWindowTook) {
  ImGui::GetIO().DisplaySize = ImVec2(800.4f, 600);
  start_script(R"(["resize 800x600"])");
  auto lines = run_to_the_end();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], R"({"step":1,"action":"resize 800x600","ok":true,"width":800.0,"height":600.0})");
  // A size the window does not take ends after 600 frames with the size it has and a note.
  start_script(R"(["resize 1024x768"])");
  lines = run_to_the_end();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], R"({"step":1,"action":"resize 1024x768","ok":true,"width":800.0,"height":600.0,)"
                      R"x("note":"the window could not take that size here (the screen may be smaller)"})x");
  EXPECT_EQ(lines[1], R"({"done":true,"steps":1,"ok":true})");
}

TEST_F(AutomationRunner, AScreenshotRegionIsCutOutOfThePicture) {
  start_script(R"(["screenshot a.png 2,1,100,3", "screenshot b.png 9,0,1,1"])");
  const auto lines = run_to_the_end();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], R"({"step":1,"action":"screenshot a.png 2,1,100,3","ok":true,"file":")" +
                          (folder_ / "a.png").string() + R"(","width":6,"height":3,"renderer":"glow"})");
  EXPECT_EQ(lines[1], R"({"step":2,"action":"screenshot b.png 9,0,1,1","ok":false,)"
                      R"("error":"the region \"9,0,1,1\" is outside the window"})");
}

TEST_F(AutomationRunner, ControlLinesEachGiveAStepWithTheWindowsState) {
  start_control("choose 0\n{\n\n   \n  home  \n\"wait 0\"\n{\"action\": \"tab\", \"tab\": \"nowhere\"}\nquit\nhome\n");
  const auto lines = run_to_the_end();
  ASSERT_EQ(lines.size(), 6u) << lines.front();
  const std::pair<std::string, std::string> heads[] = {
      {R"({"step":1,"action":"choose 0","ok":false,"error":"choose <n>: the number of a search result, from 1",)",
       ""},
      {R"({"step":2,"action":"{","ok":false,"error":"not valid JSON: )", ""},
      {R"({"step":3,"action":"home","ok":true,"state":{)", ""},
      {R"({"step":4,"action":"wait 0","ok":true,"state":{)", ""},
      {R"({"step":5,"action":"{\"action\": \"tab\", \"tab\": \"nowhere\"}","ok":false,"error":)", ""},
      {R"({"step":6,"action":"quit","ok":true,"state":{)", ""},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(lines[i].starts_with(heads[i].first)) << lines[i];
    EXPECT_NE(lines[i].find(R"("state":{"app":{)"), std::string::npos) << lines[i];
  }
  EXPECT_EQ(app_->automation->exit_status(), 0);  // a control run writes no closing line and sets no status
}

TEST_F(AutomationRunner, TheEndOfControlInputEndsTheRunAfterTheStepUnderWay) {
  start_control("wait 50\n");
  const auto lines = run_to_the_end();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with(R"({"step":1,"action":"wait 50","ok":true,"state":)")) << lines[0];
}

// A reader that has gone without its end marker ends the run too.
TEST_F(AutomationRunner, AControlInputWhoseReaderHasGoneEndsTheRun) {
  start_control("\n");  // the window's own reader, whose line goes nowhere once its channel is replaced
  auto channel = Channel<ControlMsg>::make();
  runner().source = std::move(channel.second);
  channel.first.send(std::string("home"));
  { ControlSender gone = std::move(channel.first); }
  const auto lines = run_to_the_end();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with(R"({"step":1,"action":"home","ok":true,"state":)")) << lines[0];
}

// --- The program on a virtual display ---

class AutomationWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display_.display().empty()) << "Xvfb could not start: " << display_.error();
    folder_ = testing::make_temp_folder("telvar-automation-window-");
  }

  testing::RunResult run(const std::vector<std::string>& args, const std::string& input = "") const {
    return testing::run_telvar_on_display(display_.display(), folder_, args, input);
  }

  testing::VirtualDisplay display_{"1600x1000x24"};
  fs::path folder_;
};

TEST_F(AutomationWindow, ATourScriptSavesPicturesAndTheState) {
  testing::write_file(folder_ / "tour.json",
                      R"({"size":"1280x800","steps":["open orvalis/orv_geodesic_destination","wait idle",)"
                      R"("screenshot page.png","tab figures","wait idle","screenshot figures.png","state state.json"]})");
  const auto tour = run({"--script", "tour.json", "--out", "out"});
  EXPECT_EQ(tour.status, 0) << tour.err;
  const std::vector<std::string> lines = testing::printed_lines(tour.out);
  ASSERT_EQ(lines.size(), 8u) << tour.out;
  for (std::size_t i = 0; i < 7; ++i)
    EXPECT_TRUE(lines[i].starts_with(fmt::format(R"({{"step":{},"action":")", i + 1))) << lines[i];
  for (std::size_t i = 0; i < 7; ++i) EXPECT_NE(lines[i].find(R"("ok":true)"), std::string::npos) << lines[i];
  EXPECT_EQ(lines[2], R"({"step":3,"action":"screenshot page.png","ok":true,"file":"out/page.png","width":1280,)"
                      R"("height":800,"renderer":"glow"})");
  EXPECT_EQ(lines[7], R"({"done":true,"steps":7,"ok":true})");
  auto state = json_parse(testing::read_file(folder_ / "out" / "state.json"));
  ASSERT_TRUE(state);
  EXPECT_EQ(state->string_or("view"), "capability");
  const Json* answer = state->find("answer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->string_or("outcome"), "SOLVED");
  EXPECT_TRUE(fs::exists(folder_ / "out" / "figures.png"));
}

TEST_F(AutomationWindow, ControlLinesFromStandardInput) {
  const auto control = run({"--control"}, "choose 0\n{\n");
  EXPECT_EQ(control.status, 0) << control.err;
  const std::vector<std::string> lines = testing::printed_lines(control.out);
  ASSERT_EQ(lines.size(), 2u) << control.out;
  EXPECT_TRUE(lines[0].starts_with(
      R"({"step":1,"action":"choose 0","ok":false,"error":"choose <n>: the number of a search result, from 1","state":{)"))
      << lines[0];
  EXPECT_TRUE(lines[1].starts_with(R"({"step":2,"action":"{","ok":false,"error":"not valid JSON: )")) << lines[1];
  EXPECT_NE(lines[1].find(R"("state":{)"), std::string::npos);

  const auto resize = run({"--control"}, "resize 639x480\n");
  EXPECT_NE(resize.out.find(R"("action":"resize 639x480","ok":false,"error":")"), std::string::npos) << resize.out;
}

// Script faults end the program before its window opens, with status 2.
TEST(AutomationProgram, ScriptFaultsExitWithStatusTwo) {
  const auto folder = testing::make_temp_folder("telvar-script-");
  const std::pair<std::string, std::string> cases[] = {
      {R"(["# a","# b",5])", R"(step 3: an action is a string or an object {"action": ...})"},
      {R"({"record":{"fps":30.0},"steps":[]})", R"("30.0": frames a second, 1 to 120)"},
  };
  for (const auto& [text, message] : cases) {
    testing::write_file(folder / "s.json", text);
    const auto run = testing::run_telvar({"--script", (folder / "s.json").string()},
                                         {{"LOCALAPPDATA", folder.string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(run.status, 2) << text;
    EXPECT_EQ(run.err, (folder / "s.json").string() + ": " + message + "\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace telvar::desktop
