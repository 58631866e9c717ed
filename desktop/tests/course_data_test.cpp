// The course data routines and the parts of a lesson run that need no child: its script and the reading of
// its child's lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"
#include "course/course_data.h"
#include "course/course_run.h"
#include "course/lesson_run.h"
#include "desktop_test_support.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

Json parsed(const std::string& text) {
  auto value = json_parse(text);
  if (!value) throw std::runtime_error(value.error().message);
  return std::move(*value);
}

// --- Slugs, merges and paths ---

TEST(CourseData, LessonSlugs) {
  const std::pair<const char*, const char*> cases[] = {
      {"Intro", "intro"},
      {"Lesson 1: Map scales", "lesson-1-map-scales"},
      {"snake_case id", "snake_case-id"},
      {"Ünits", "nits"},
      {"---", "lesson"},
      {"", "lesson"},
      {"\u3000\tTwo  Spaces\u00a0\n", "two-spaces"},  // Unicode white space trimmed first
      {"Größe_2", "gr-e_2"},
      {"_x_", "_x_"},
  };
  for (const auto& [id, slug] : cases) EXPECT_EQ(lesson_slug(id), slug) << id;
}

TEST(CourseData, ShallowMergeKeepsTheBaseOrder) {
  struct Case {
    const char* base;
    const char* over;
    const char* merged;
  };
  const Case cases[] = {
      {R"({"fps":30,"file":"a.mp4"})", R"({"file":"b.mp4","hold":2})", R"({"fps":30,"file":"b.mp4","hold":2})"},
      // A nested object of the over replaces the base's whole.
      {R"({"n":{"a":1,"b":2},"k":0})", R"({"n":{"c":3}})", R"({"n":{"c":3},"k":0})"},
      {R"("text")", R"({"a":1})", R"({"a":1})"},
      {R"({"a":1})", R"([1])", R"({"a":1})"},
      {"null", "null", "{}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(json_write(json_merge(parsed(c.base), parsed(c.over))), c.merged) << c.base << " + " << c.over;
}

TEST(CourseData, PathsResolveAgainstTheirFolder) {
  EXPECT_EQ(resolve_path("/c", "/abs/v.onnx"), "/abs/v.onnx");
  EXPECT_EQ(resolve_path("", "rel/v.onnx"), "rel/v.onnx");
  EXPECT_EQ(resolve_path("/c/d", "rel/v.onnx"), "/c/d/rel/v.onnx");
  EXPECT_EQ(resolve_path("c", "v.onnx"), "c/v.onnx");

  const Json narration = parsed(
      R"({"pad":0.5,"piper":5,"voice":"v.onnx","pronunciations":"p.json","cache":"/abs/cache","command":["x"]})");
  EXPECT_EQ(json_write(narration_resolve_paths(narration, "/c")),
            R"({"pad":0.5,"piper":5,"voice":"/c/v.onnx","pronunciations":"/c/p.json","cache":"/abs/cache",)"
            R"("command":["x"]})");
  EXPECT_EQ(narration_resolve_paths(Json("v.onnx"), "/c"), Json("v.onnx"));
}

TEST(CourseData, TotalSecondsRoundToThousandths) {
  struct Case {
    std::vector<const char*> results;
    double total;
  };
  const Case cases[] = {
      {{R"({"seconds":1.0004})", R"({"seconds":2.0004})"}, 3.001},
      {{}, 0.0},
      // Missing, not a number, or beyond a double: nothing added.
      {{R"({"seconds":2.5})", "{}", R"({"seconds":"9"})", R"({"seconds":1e400})", R"({"seconds":-0.25})"}, 2.25},
      {{R"({"seconds":0.0005})"}, 0.001},  // halves away from zero
  };
  for (const Case& c : cases) {
    std::vector<Json> results;
    for (const char* result : c.results) results.push_back(parsed(result));
    EXPECT_EQ(course_total_seconds(results), c.total) << c.results.size();
  }
  EXPECT_EQ(json_write(Json(course_total_seconds({}))), "0.0");
}

// --- The lesson script ---

class CourseLessonScript : public ::testing::Test {
 protected:
  fs::path folder_ = testing::make_temp_folder("telvar-course-script-");
  fs::path out_ = "/out";

  Result<Json, std::string> compose(const std::string& course, const std::string& lesson) {
    return lesson_script(parsed(course), parsed(lesson), "intro", folder_, out_);
  }
};

TEST_F(CourseLessonScript, InlineStepsTakeTheDefaults) {
  // The lesson's own settings count for nothing; the defaults' record and narration are the base.
  const auto script = compose(
      R"({"defaults":{"record":{"fps":30,"pointer":false},"scale":1.5,"size":"1280x720","theme":"dark","hold":9,)"
      R"("narration":{"voice":"v.onnx","pad":0.2}}})",
      R"({"id":"Intro","size":"99x99","record":{"fps":5},"steps":["home",{"action":"wait idle"}]})");
  ASSERT_TRUE(script) << script.error();
  EXPECT_EQ(json_write(*script),
            R"({"size":"1280x720","theme":"dark","scale":1.5,"record":{"fps":30,"pointer":false,"file":"intro.mp4"},)"
            R"("narration":{"voice":")" + (folder_ / "v.onnx").string() +
                R"(","pad":0.2,"cache":"/out/tts-cache"},"steps":["home",{"action":"wait idle"}]})");

  // No defaults at all: the video and the shared cache are still set.
  const auto bare = compose("{}", R"({"id":"Intro","script":7,"steps":[]})");
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(json_write(*bare), R"({"record":{"file":"intro.mp4"},"narration":{"cache":"/out/tts-cache"},"steps":[]})");
}

TEST_F(CourseLessonScript, AScriptFileWinsOverTheDefaults) {
  fs::create_directories(folder_ / "scripts");
  testing::write_file(folder_ / "scripts" / "tour.json",
                      R"({"extra":1,"steps":["home"],"theme":"light","record":{"file":"other.mp4","fps":24},)"
                      R"("narration":{"voice":"mine.onnx"},"size":"800x600"})");
  const std::string course =
      R"({"defaults":{"size":"1280x720","renderer":"glow","record":{"fps":30,"pointer":false},)"
      R"("narration":{"voice":"v.onnx","cache":"cache"}}})";
  const auto script = compose(course, R"({"id":"Intro","script":"scripts/tour.json","steps":["quit"]})");
  ASSERT_TRUE(script) << script.error();
  // The defaults' members come first in the order of the four names; the script's own order is not kept.
  EXPECT_EQ(json_write(*script),
            R"({"size":"800x600","theme":"light","renderer":"glow","record":{"fps":24,"pointer":false,"file":"intro.mp4"},)"
            R"("narration":{"voice":")" + (folder_ / "scripts" / "mine.onnx").string() + R"(","cache":")" +
                (folder_ / "cache").string() + R"("},"steps":["home"]})");

  // A list is the steps; a record given as a file name adds nothing.
  testing::write_file(folder_ / "list.json", R"(["home","wait 1"])");
  testing::write_file(folder_ / "named.json", R"({"record":"mine.mp4","steps":[]})");
  const auto list = compose("{}", R"({"id":"x","script":"list.json"})");
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(json_write(*list->find("steps")), R"(["home","wait 1"])");
  const auto named = compose(R"({"defaults":{"record":{"fps":60}}})", R"({"id":"x","script":"named.json"})");
  ASSERT_TRUE(named) << named.error();
  EXPECT_EQ(json_write(*named->find("record")), R"({"fps":60,"file":"intro.mp4"})");
}

TEST_F(CourseLessonScript, Refusals) {
  testing::write_file(folder_ / "broken.json", R"({"steps": [)");
  testing::write_file(folder_ / "nosteps.json", R"({"size":"800x600"})");
  testing::write_file(folder_ / "latin1.json", "[\"caf\xe9\"]");
  const std::string path = folder_.string() + "/";
  const std::pair<const char*, std::string> cases[] = {
      {R"({"id":"x","script":"missing.json"})",
       "lesson intro: could not read " + path + "missing.json: No such file or directory"},
      {R"({"id":"x","script":"latin1.json"})",
       "lesson intro: could not read " + path +
           "latin1.json: 'utf-8' codec can't decode byte 0xe9 in position 5: invalid continuation byte"},
      {R"({"id":"x","script":"nosteps.json"})", R"(lesson intro: the script has no "steps")"},
      {R"({"id":"x","script":["a.json"]})", R"(lesson intro: give "script" (a file) or "steps" (a list))"},
      {R"({"id":"x","steps":"home"})", R"(lesson intro: give "script" (a file) or "steps" (a list))"},
  };
  for (const auto& [lesson, message] : cases) {
    const auto script = compose("{}", lesson);
    ASSERT_FALSE(script) << lesson;
    EXPECT_EQ(script.error(), message);
  }
  const auto broken = compose("{}", R"({"id":"x","script":"broken.json"})");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), "lesson intro: " + path +
                                "broken.json: parse error at line 1, column 12: syntax error while parsing value - "
                                "unexpected end of input; expected '[', '{', or a literal");
}

// A lesson refused before its folder is made leaves nothing behind, and names no folder.
TEST_F(CourseLessonScript, RefusedLessonsMakeNoFolder) {
  testing::write_file(folder_ / "nosteps.json", "{}");
  const fs::path out = folder_ / "out";
  for (const char* lesson : {R"({"steps":["home"]})", R"({"id":3,"steps":["home"]})", R"({"id":"a","script":"nosteps.json"})"}) {
    const auto result = course_run_lessons(Json::object(), parsed(lesson), 1, 1, folder_, out, false, "a");
    ASSERT_FALSE(result) << lesson;
    EXPECT_FALSE(fs::exists(out)) << lesson;
  }
  EXPECT_EQ(course_run_lessons(Json::object(), parsed("{}"), 1, 1, folder_, out, false, "lesson").error(), R"(a lesson has no "id")");
  // An id of another kind is named for what it is, not taken for a missing one.
  EXPECT_EQ(course_run_lessons(Json::object(), parsed(R"({"id":["a"]})"), 1, 1, folder_, out, false, "lesson").error(),
            R"("id" of a lesson is a text, not ["a"])");
}

// --- Reading the child's lines ---

TEST(CourseLessonReader, KeepsTheFirstFailureAndTheLastReport) {
  struct Line {
    const char* raw;
    const char* logged;
  };
  const Line lines[] = {
      {"not json at all\n", "not json at all"},
      {"{\"step\":1,\"action\":\"record start a.mp4 30\",\"ok\":true,\"recording\":\"/o/a.mp4\"}\r\n",
       "{\"step\":1,\"action\":\"record start a.mp4 30\",\"ok\":true,\"recording\":\"/o/a.mp4\"}"},
      {"{\"step\":2,\"action\":\"home\",\"ok\":\"false\"}\n", "{\"step\":2,\"action\":\"home\",\"ok\":\"false\"}"},
      {"{\"step\":3,\"action\":\"open x\",\"ok\":false,\"error\":\"no capability\"}\n",
       "{\"step\":3,\"action\":\"open x\",\"ok\":false,\"error\":\"no capability\"}"},
      {"{\"step\":4,\"action\":\"home\",\"ok\":false,\"error\":\"later\"}\n",
       "{\"step\":4,\"action\":\"home\",\"ok\":false,\"error\":\"later\"}"},
      {"{\"recording\":{\"frames\":1}}\n", "{\"recording\":{\"frames\":1}}"},
      {"{\"recording\":{\"seconds\":2}}\n", "{\"recording\":{\"seconds\":2}}"},  // no "frames": no report
      {"{\"action\":\"record stop\",\"ok\":true,\"recording\":{\"frames\":68,\"fps\":30}}\n",
       "{\"action\":\"record stop\",\"ok\":true,\"recording\":{\"frames\":68,\"fps\":30}}"},
      {"\r\n", ""},
      {"trailing\r", "trailing\r"},  // a last line without its line feed is kept as it is
  };
  LessonReading reading;
  for (const Line& line : lines) EXPECT_EQ(lesson_read_line(reading, line.raw), line.logged) << line.raw;
  ASSERT_TRUE(reading.failure);
  EXPECT_EQ(*reading.failure, "step 3: open x (no capability)");
  ASSERT_TRUE(reading.report);
  EXPECT_EQ(json_write(*reading.report), R"({"frames":68,"fps":30})");
}

// A record stop that fails at the end of an otherwise good run is the failure: it has no step number.
TEST(CourseLessonReader, AFailedRecordStopLineIsTheFailure) {
  LessonReading reading;
  static_cast<void>(lesson_read_line(reading, "{\"step\":1,\"action\":\"home\",\"ok\":true}\n"));
  static_cast<void>(lesson_read_line(
      reading, "{\"action\":\"record stop\",\"ok\":false,\"error\":\"ffmpeg failed\",\"recording\":{\"frames\":3}}\n"));
  static_cast<void>(lesson_read_line(reading, "{\"done\":true,\"steps\":1,\"ok\":false}\n"));
  ASSERT_TRUE(reading.failure);
  // The stop at the script's end is no numbered step: the step it followed is named.
  EXPECT_EQ(*reading.failure, "the end of the script after step 1: record stop (ffmpeg failed)");
  EXPECT_TRUE(reading.report);

  LessonReading odd;
  static_cast<void>(lesson_read_line(odd, "{\"step\":\"two\",\"action\":7,\"ok\":false,\"error\":null}"));
  EXPECT_EQ(odd.failure.value_or(""), "step \"two\":  ()");

  // A run whose window never opened closes with the cause, which is the failure as it stands.
  LessonReading unopened;
  static_cast<void>(lesson_read_line(
      unopened, "{\"done\":false,\"steps\":0,\"ok\":false,\"error\":\"the window could not open: no display\"}\n"));
  EXPECT_EQ(unopened.failure.value_or(""), "the window could not open: no display");
}

// Reading stops at an undecodable line, yet the child's later output is still taken from the pipe: a
// child that writes more than a pipe holds after it must end, not wait for us while we wait for it.
TEST(CourseLessonReader, AnUndecodableLineEndsTheReadingButNotTheChild) {
  platform::SpawnOptions options;
  options.stdin_mode = platform::StreamMode::Null;
  options.stdout_mode = platform::StreamMode::Pipe;
  options.stderr_mode = platform::StreamMode::Inherit;
  auto child = platform::process_spawn(
      "sh", {"-c", R"(printf '{"step":1,"ok":true}\n\377\n{"step":2,"ok":false}\n'; head -c 300000 /dev/zero)"},
      options);
  ASSERT_TRUE(child) << child.error().message;
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  LessonReading reading;
  lesson_read_output(*child, log, reading);
  EXPECT_EQ(child->wait(), 0);
  EXPECT_FALSE(reading.failure);  // the failed step came after the undecodable line
  std::rewind(log);
  std::string logged(64, '\0');
  logged.resize(std::fread(logged.data(), 1, logged.size(), log));
  std::fclose(log);
  EXPECT_EQ(logged, "{\"step\":1,\"ok\":true}\n");
}

}  // namespace
}  // namespace telvar::desktop
