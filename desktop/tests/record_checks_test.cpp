// Values a run is given are used or refused with their reason: narration settings, JSON steps, times in
// text steps, option pairs and course files; speech clips that are silence or cut short say so rightly,
// and "{wav}" reaches a shell's script in every form it may take.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "action/action_parse.h"
#include "app_test_support.h"
#include "base/json.h"
#include "desktop_test_support.h"
#include "launch/command_line.h"
#include "record/narration_settings.h"
#include "record/narration_speech.h"
#include "record/narration_side_files.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

struct Case {
  std::string in;
  std::string out;
};

std::string settings_error(std::string_view text) {
  auto settings = narrate_settings_parse(*json_parse(text), "base");
  return settings ? std::string("accepted") : settings.error();
}

TEST(HostileRecordChecks, NarrationKeysNothingReadsAreRefused) {
  const Case cases[] = {
      {R"({"loudnes": -20, "command": ["t"]})", R"("narration" has no setting "loudnes" (did you mean loudness?))"},
      {R"({"pronunciatons": "say.json", "command": ["t"]})",
       R"("narration" has no setting "pronunciatons" (did you mean pronunciations?))"},
      {R"({"pronunciations": {"km": "kilometres"}, "command": ["t"]})",
       R"("pronunciations" names a file; pairs written in place go under "pronunciation")"},
      {R"({"cache": "", "command": ["t"]})", R"("cache" is empty: name a file, or leave it out)"},
      {R"({"command": ["espeak-ng", "--stdin\u0000", "-w", "{wav}"]})",
       R"("command": item 2 holds U+0000, which no argument of a program can hold)"},
      // A setting of another kind, or one that goes to no program, would do nothing without a word.
      {R"({"command": "espeak-ng --stdin -w {wav}"})", R"("command" is a list of texts, not "espeak-ng --stdin -w {wav}")"},
      {R"({"command": ["espeak-ng", 5, "-w", "{wav}"]})", R"("command" is a list of texts, not ["espeak-ng",5,"-w","{wav}"])"},
      {R"({"cache": 5, "command": ["t"]})", R"("cache" is a text, not 5)"},
      {R"({"pronunciations": 5, "command": ["t"]})", R"("pronunciations" is a text, not 5)"},
      {R"({"voice_name": ["v"], "command": ["t"]})", R"("voice_name" is a text, not ["v"])"},
      {R"({"length_scale": "1.2"})", R"("length_scale" is a number, not "1.2")"},
      {R"({"voice": "v.onnx", "command": ["t"]})", R"("voice" is a setting of Piper, which does nothing beside "command")"},
      {R"({"length_scale": 1.2, "command": ["t"]})",
       R"("length_scale" is a setting of Piper, which does nothing beside "command")"},
      // What the reader takes is still taken.
      {R"({"pronunciation": {"km": "kilometres"}, "loudness": false, "pad": 0, "command": ["t"]})", "accepted"},
  };
  for (const Case& c : cases) EXPECT_EQ(settings_error(c.in), c.out) << c.in;
  // Set empty, the cache's variable is not set: the run's own cache is used, not a folder named "".
  testing::EnvPatch empty("TELVAR_TTS_CACHE", "");
  auto settings = narrate_settings_parse(*json_parse(R"({"command": ["t"]})"), "base");
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_FALSE(settings->cache);
}

std::string step_of(std::string_view text) {
  auto value = json_parse(text);
  if (!value) return "? " + value.error().message;
  auto step = action_parse_json(*value);
  return step ? action_to_text(step->action) : "! " + step.error();
}

std::string line_of(std::string_view line) {
  auto action = action_parse_text(line);
  return action ? action_to_text(*action) : "! " + action.error();
}

TEST(HostileRecordChecks, StepValuesAreUsedOrRefused) {
  const std::string ms = R"(! "ms" is a whole number of milliseconds, 0 to 600000 (not {}); leave it out to wait )"
                         R"(for the window to settle)";
  const auto hold = [](std::string_view verb) {
    return fmt::format(R"(! "hold" does nothing on a {} step: it holds the video after a step that changes the window)",
                       verb);
  };
  const Case json_cases[] = {
      {R"({"action": "wait", "ms": 2000.0})", fmt::format(fmt::runtime(ms), "2000.0")},
      {R"({"action": "wait", "ms": -1})", fmt::format(fmt::runtime(ms), "-1")},
      {R"({"action": "wait", "ms": 2000})", "wait 2000"},
      {R"({"action": "wait", "ms": 2000, "hold": 2})", hold("wait")},
      {R"({"action": "caption", "text": "Hi", "hold": 2})", hold("caption")},
      {R"({"action": "title", "title": "Hi", "hold": 2})", hold("title")},
      {R"({"action": "highlight", "region": "answer", "hold": 2})", hold("highlight")},
      {R"({"action": "chapter", "title": "One", "hold": 2})", hold("chapter")},
      {R"({"action": "home", "hold": 2})", "home"},
      {R"({"action": "resize", "width": 1e20, "height": 480})",
       "! 1e20x480: the window is between 640x480 and 7680x4320"},
  };
  for (const Case& c : json_cases) EXPECT_EQ(step_of(c.in), c.out) << c.in;
  const std::string bound = ": a time is 0 to 600 s, written as 3s or 1500ms";
  const Case text_cases[] = {
      {R"(caption "hi" 601s)", "! \"601s\"" + bound},
      {R"(caption "hi" soon)", "! \"soon\"" + bound},
      {"zoom answer 601s", "! \"601s\"" + bound},
      {"highlight answer 600001ms", "! \"600001ms\"" + bound},
      {"zoom answer 600s", "zoom answer 600s"},
      // Words that only end in "s" are text.
      {"caption It was nans", "caption \"It was nans\""},
  };
  for (const Case& c : text_cases) EXPECT_EQ(line_of(c.in), c.out) << c.in;
}

TEST(HostileRecordChecks, OptionPairsThatDoNothingAreRefused) {
  const Case cases[] = {
      {"--script s.json --screenshot x.png", "--screenshot does nothing with --script: its screenshot steps save the pictures"},
      {"--control --record v.mp4", "--record records the run of a --script or a --do sentence"},
      {"--open orvalis --record v.mp4", "--record records the run of a --script or a --do sentence"},
      {"--only a", "--only goes with --course: it names a lesson to record"},
      {"--plan", "--plan goes with --do: it prints a sentence's plan"},
      {"--script s.json --do x", "--script and --do each choose what runs: give one of them"},
      {"--course c.json --size 800x600",
       "--size does nothing with --course, which takes --out, --only and --headless (the course file's "
       "\"defaults\" set its lessons' window and recording)"},
      {"--script s.json --fps 10", "--fps goes with --record"},
      {"--course c.json --out o --only a --headless", "none"},
      {"--do x --record v.mp4 --fps 10 --frames --screenshot x.png", "none"},
      {"--open orvalis --enlarge 2 --screenshot x.png", "none"},
  };
  for (const Case& c : cases) {
    Args args;
    for (std::string_view rest = c.in; !rest.empty();) {
      const std::size_t blank = rest.find(' ');
      args.emplace_back(rest.substr(0, blank));
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    EXPECT_EQ(app_option_pair_fault(args).value_or("none"), c.out) << c.in;
  }
}

std::string le16(std::uint16_t v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; }
std::string le32(std::uint32_t v) {
  return le16(static_cast<std::uint16_t>(v & 0xffff)) + le16(static_cast<std::uint16_t>(v >> 16));
}

// A mono 16-bit WAV at 8000 Hz of `samples` samples of `value`.
std::string wav(std::uint32_t samples, std::int16_t value) {
  std::string data;
  for (std::uint32_t i = 0; i < samples; ++i) data += le16(static_cast<std::uint16_t>(value));
  const std::string body = "WAVE" "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) +
                           le16(16) + "data" + le32(static_cast<std::uint32_t>(data.size())) + data;
  return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

// A clip of exactly the least length passes, one sample less says by how much; silence is no speech.
TEST(HostileRecordChecks, ClipChecksNameTheirCauseRightly) {
  EXPECT_TRUE(narrate_check_clip(wav(2400, 3000), "one two three"));
  const auto short_by_one = narrate_check_clip(wav(2399, 3000), "one two three");
  ASSERT_FALSE(short_by_one);
  EXPECT_EQ(short_by_one.error(), "0.2999 s of sound is too short for 3 words (at least 0.3000 s)");
  const auto silent = narrate_check_clip(wav(2400, 180), "-");
  ASSERT_FALSE(silent);
  EXPECT_EQ(silent.error(), "it holds only silence (no sample above 180 of 32767): nothing of the text was spoken");
}

// Silence from a program, espeak-ng's pause for "-" among them, fails the step with its reason and
// never enters the cache, so a later run is not broken by it.
TEST(HostileRecordChecks, SilentClipsAreRefusedAndNeverCached) {
  const fs::path folder = testing::make_temp_folder("telvar-silent-clip-");
  testing::write_file(folder / "zeros.wav", wav(8000, 0));
  const std::vector<std::vector<std::string>> commands = {
      {"cp", (folder / "zeros.wav").string(), "{wav}"},
      {"espeak-ng", "--stdin", "-w", "{wav}"},
  };
  for (const auto& command : commands) {
    const fs::path cache = folder / "cache";
    auto spoken = narrate_synthesize(command, cache, "-");
    ASSERT_FALSE(spoken) << command.front();
    EXPECT_NE(spoken.error().find("wrote a bad clip: it holds only silence"), std::string::npos) << spoken.error();
    EXPECT_TRUE(fs::is_empty(cache)) << command.front();
  }
  // A program that exits 0 and writes no clip is told as such, never with an empty reason.
  auto none = narrate_synthesize({"true", "{wav}"}, folder / "cache", "Hello");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "the text-to-speech program failed (exit code: 0): it wrote no clip at {wav}");
}

// "{wav}" in a shell's script, beside a comment holding an apostrophe, in a heredoc, in $'...' and through
// "env -i", is the clip's path; no file named after the variable is left in the current folder.
TEST(HostileRecordChecks, WavInEveryFormOfAShellScript) {
  const fs::path folder = testing::make_temp_folder("telvar-wav-forms-");
  testing::write_file(folder / "tone.wav", wav(16000, 3000));
  const std::string tone = (folder / "tone.wav").string();
  const std::vector<std::vector<std::string>> commands = {
      {"sh", "-c", "# the voice does not matter, don't change it\ncp " + tone + " {wav}"},
      {"bash", "-c", "f=$(cat <<EOF\n{wav}\nEOF\n)\ncp " + tone + " \"$f\""},
      {"bash", "-c", "cp " + tone + " $'{wav}'"},
      {"env", "-i", "PATH=/usr/bin:/bin", "sh", "-c", "cp " + tone + " {wav}"},
  };
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  for (const auto& command : commands) {
    auto spoken = narrate_synthesize(command, folder / "cache", "Hello there.");
    EXPECT_TRUE(spoken) << command.back() << ": " << (spoken ? "" : spoken.error());
  }
  fs::current_path(before);
  EXPECT_FALSE(fs::exists(folder / "$TELVAR_WAV"));
  EXPECT_FALSE(fs::exists(folder / "\"$TELVAR_WAV\""));
}

// A dry run finds a narration too long once its pronunciations are applied, as a recording would.
TEST(HostileRecordChecks, SpokenBoundHoldsWithoutARecording) {
  const fs::path folder = testing::make_temp_folder("telvar-dry-narration-");
  testing::write_file(folder / "say.json", R"({"x": "yyyyyyy"})");
  std::string words = "x";
  for (int i = 1; i < 2000; ++i) words += " x";  // 3999 characters, 15999 once spoken
  testing::write_file(folder / "s.json", R"({"narration": {"pronunciations": "say.json", "command": ["true"]},
      "steps": [{"action": "narrate", "text": ")" + words + R"("}]})");
  testing::VirtualDisplay display;
  const auto run = testing::run_telvar_on_display(display.display(), folder, {"--script", "s.json"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("the narration has 15999 characters once its pronunciations are applied: at most 12000"),
            std::string::npos)
      << run.out;
}

// A course's members are read or refused; --only takes the ids the lines print, one lesson each; a course
// named without a folder reads its relative paths from the current folder.
TEST(HostileRecordChecks, CourseMembersOnlyAndBareNames) {
  const fs::path folder = testing::make_temp_folder("telvar-course-checks-");
  testing::write_file(folder / "typo.json", R"({"course": "T", "defualts": {"size": "1280x720"}, "lessons": []})");
  testing::write_file(folder / "thumb.json",
                      R"({"course": "T", "lessons": [{"id": "a", "steps": [], "thumbnial": {"title": "x"}}]})");
  // Members of another kind, and a lesson's two sources, would be passed over without a word.
  testing::write_file(folder / "tags.json", R"({"course": "T", "tags": "maps", "lessons": []})");
  testing::write_file(folder / "record.json", R"({"course": "T", "defaults": {"record": "x.mp4"}, "lessons": []})");
  testing::write_file(folder / "size.json", R"({"course": "T", "defaults": {"size": 1280}, "lessons": []})");
  testing::write_file(folder / "at.json",
                      R"({"course": "T", "lessons": [{"id": "a", "steps": [], "thumbnail": {"at": "2"}}]})");
  testing::write_file(folder / "both.json",
                      R"({"course": "T", "lessons": [{"id": "a", "script": "s.json", "steps": ["home"]}]})");
  const Case refused[] = {
      {"typo.json", "typo.json: the course has no member \"defualts\" (did you mean defaults?)\n"},
      {"thumb.json", "thumb.json: lesson 1 has no member \"thumbnial\" (did you mean thumbnail?)\n"},
      {"tags.json", "tags.json: \"tags\" of the course is a list of texts, not \"maps\"\n"},
      {"record.json", "record.json: \"record\" in \"defaults\" is an object, not \"x.mp4\"\n"},
      {"size.json", "size.json: \"size\" in \"defaults\" is a text, not 1280\n"},
      {"at.json", "at.json: \"at\" of lesson 1's \"thumbnail\" is a number, not \"2\"\n"},
      {"both.json", "both.json: lesson 1 gives both \"script\" and \"steps\": give one\n"},
  };
  for (const Case& c : refused) {
    const auto run = testing::run_in(folder, testing::telvar_program().string(), {"--course", c.in}, {{"DISPLAY", ""}});
    EXPECT_EQ(run.status, 2) << c.in;
    EXPECT_EQ(run.err, c.out) << c.in;
  }
  testing::write_file(folder / "say.json", R"({"km": "kilometres"})");
  testing::write_file(folder / "course.json", R"({"course": "T",
      "defaults": {"narration": {"pronunciations": "say.json", "command": ["true"]}},
      "lessons": [{"id": "a", "steps": ["home"]}, {"id": "a", "steps": ["home"]}]})");
  // Without a display each lesson fails at its window, after its narration was read.
  const auto run = testing::run_in(folder, testing::telvar_program().string(),
                                   {"--course", "course.json", "--out", "out", "--only", "a-2"}, {{"DISPLAY", ""}});
  const std::vector<std::string> lines = testing::printed_lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0].find("{\"lesson\":\"a-2\",\"ok\":false"), 0u) << lines[0];
  EXPECT_EQ(lines[0].find("could not read"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"lessons\":0"), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace telvar::desktop
