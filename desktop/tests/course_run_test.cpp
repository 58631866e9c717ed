// The course mode of the built program: courses that do not start, lessons refused before they run, the
// summary, and a small course recorded on a virtual display.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "app_test_support.h"
#include "base/json.h"
#include "course/course_run.h"
#include "course/course_thumbnails.h"
#include "desktop_test_support.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;
using testing::printed_lines;
using testing::run_in;

class CourseRun : public ::testing::Test {
 protected:
  fs::path folder_ = testing::make_temp_folder("telvar-course-run-");
  // No display: a lesson that got as far as its window would fail, and none of these does.
  std::vector<std::pair<std::string, std::string>> env_ = {
      {"LOCALAPPDATA", (folder_ / "local").string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

  testing::RunResult course(const std::string& text, std::vector<std::string> more = {}) {
    testing::write_file(folder_ / "c.json", text);
    std::vector<std::string> args = {"--course", "c.json", "--out", "out"};
    args.insert(args.end(), more.begin(), more.end());
    return run_in(folder_, testing::telvar_program().string(), args, env_);
  }
};

TEST_F(CourseRun, CoursesThatDoNotStart) {
  const std::pair<const char*, const char*> cases[] = {
      {"[1, 2]", "c.json: the course has no \"lessons\" list\n"},
      {R"({"lessons": {"id": "Intro"}})", "c.json: the course has no \"lessons\" list\n"},
      {"{\"lessons\": []} x",
       "could not read the course c.json: parse error at line 1, column 17: syntax error while parsing value - "
       "invalid literal; last read: '\"lessons\": []} x'; expected end of input\n"},
      {"{\"course\": \"caf\xe9\"}",
       "could not read the course c.json: 'utf-8' codec can't decode byte 0xe9 in position 15: invalid continuation byte\n"},
  };
  for (const auto& [text, message] : cases) {
    const auto run = course(text);
    EXPECT_EQ(run.status, 2) << text;
    EXPECT_EQ(run.err, message);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(folder_ / "out")) << text;
  }
  testing::write_file(folder_ / "c.json", R"({"lessons": []})");
  testing::write_file(folder_ / "file", "");
  const auto blocked = run_in(folder_, testing::telvar_program().string(),
                              {"--course", "c.json", "--out", "file/out"}, env_);
  EXPECT_EQ(blocked.status, 2);
  EXPECT_TRUE(blocked.err.starts_with("could not make file/out: ")) << blocked.err;
}

// Without ffmpeg a lesson could only leave frames and fail at its pictures: the course does not start, and
// an older lesson's video and side files are left as they were.
class ReliabilityCourseStart : public CourseRun {};

TEST_F(ReliabilityCourseStart, WithoutFfmpegNoLessonStarts) {
  fs::create_directories(folder_ / "out" / "a");
  testing::write_file(folder_ / "out" / "a" / "a.srt", "older");
  fs::create_directory(folder_ / "bin");
  env_.insert(env_.end(), {{"PATH", (folder_ / "bin").string()}, {"TELVAR_FFMPEG", ""}});
  const auto run = course(R"({"lessons": [{"id": "a", "steps": ["wait 100"]}]})");
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "ffmpeg is needed for a course (its lessons are videos, with thumbnails and contact sheets taken from "
            "them) and was not found: install it, or name it in TELVAR_FFMPEG\n");
  EXPECT_EQ(testing::read_file(folder_ / "out" / "a" / "a.srt"), "older");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "out"), fs::directory_iterator()), 1);
}

TEST_F(CourseRun, AnEmptyCourseSucceeds) {
  const auto run = course(R"({"course": "Orvalis tour", "lessons": [], "description": "Two\nlines"})");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "{\"done\":true,\"lessons\":0,\"total_seconds\":0.0,\"ok\":true}\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(testing::read_file(folder_ / "out" / "course.json"),
            "{\n  \"course\": \"Orvalis tour\",\n  \"description\": \"Two\\nlines\",\n"
            "  \"lessons\": [],\n  \"total_seconds\": 0.0,\n  \"ok\": true\n}\n");
}

// Lessons refused before their child starts: each has its result line, the next one still runs, and
// --only picks by slug in the course's order.
TEST_F(CourseRun, RefusedLessonsAndOnly) {
  const std::string text =
      R"({"lessons": [{"steps": ["home"]}, {"id": "Intro"}, {"id": 7, "steps": []}, {"id": "Lesson 1", "script": "no.json"}]})";
  const auto all = course(text);
  EXPECT_EQ(all.status, 1);
  const std::vector<std::string> lines = printed_lines(all.out);
  ASSERT_EQ(lines.size(), 5u) << all.out;
  EXPECT_EQ(lines[0], R"({"lesson":"lesson","ok":false,"error":"a lesson has no \"id\""})");
  EXPECT_EQ(lines[1], R"j({"lesson":"intro","ok":false,"error":"lesson intro: give \"script\" (a file) or \"steps\" (a list)"})j");
  EXPECT_EQ(lines[2], R"({"lesson":"lesson","ok":false,"error":"\"id\" of a lesson is a text, not 7"})");
  // A course named by its bare file name reads its lessons' paths from the working folder as given.
  EXPECT_EQ(lines[3], R"({"lesson":"lesson-1","ok":false,"error":)"
                      R"("lesson lesson-1: could not read no.json: No such file or directory"})");
  EXPECT_EQ(lines[4], R"({"done":true,"lessons":0,"total_seconds":0.0,"ok":false})");
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder_ / "out"), fs::directory_iterator()),
            std::vector<fs::path>{folder_ / "out" / "course.json"});
  EXPECT_NE(testing::read_file(folder_ / "out" / "course.json").find("\"ok\": false\n"), std::string::npos);

  const auto picked = course(text, {"--only", "lesson-1", "--only", " INTRO "});
  EXPECT_EQ(picked.status, 1);
  const std::vector<std::string> two = printed_lines(picked.out);
  ASSERT_EQ(two.size(), 3u) << picked.out;
  EXPECT_TRUE(two[0].starts_with(R"({"lesson":"intro",)")) << two[0];
  EXPECT_TRUE(two[1].starts_with(R"({"lesson":"lesson-1",)")) << two[1];

  // An id that matches no lesson would record nothing and succeed: it is refused, naming the ids.
  fs::remove_all(folder_ / "out");
  const auto none = course(text, {"--only", "lesson-1", "--only", "nothing"});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "--only nothing: no lesson has this id (the lessons are: lesson, intro, lesson-1)\n");
  EXPECT_FALSE(fs::exists(folder_ / "out"));
}

// A run of some lessons keeps the earlier summary's entries of the others; a lesson that ran gives its
// new outcome, and one that failed is listed as failed with the earlier entry whose files it left.
TEST(CourseSummary, LessonsThatDidNotRunKeepTheirEarlierEntries) {
  using Outcome = std::optional<Result<Json, std::string>>;
  const std::vector<std::string> folders = {"a", "b", "c"};
  const auto entry = [](const char* id, double seconds) { return Json::object({{"id", id}, {"seconds", seconds}}); };
  Json earlier = Json::array();
  earlier.push_back(entry("c", 3));
  earlier.push_back(entry("a", 1));
  earlier.push_back(entry("gone", 9));
  struct Case {
    std::vector<Outcome> outcomes;
    std::optional<Json> earlier;
    std::string want;
  };
  const Case cases[] = {
      {{Outcome(), Outcome(entry("b", 2)), Outcome()}, earlier,
       R"([{"id":"a","seconds":1.0},{"id":"b","seconds":2.0},{"id":"c","seconds":3.0}])"},
      {{Outcome(entry("a", 5)), Outcome(), Outcome(std::string("failed"))}, earlier,
       R"([{"id":"a","seconds":5.0},{"id":"c","ok":false,"error":"failed","earlier":{"id":"c","seconds":3.0}}])"},
      {{Outcome(std::string("x")), Outcome(std::string("y")), Outcome()}, std::nullopt,
       R"([{"id":"a","ok":false,"error":"x"},{"id":"b","ok":false,"error":"y"}])"},
      {{Outcome(), Outcome(entry("b", 2)), Outcome()}, std::nullopt, R"([{"id":"b","seconds":2.0}])"},
  };
  for (const Case& c : cases) {
    Json lessons = Json::array();
    for (Json& lesson : course_summary_lessons(folders, c.outcomes, c.earlier)) lessons.push_back(std::move(lesson));
    EXPECT_EQ(json_write(lessons), c.want);
  }
}

// A child that ends without reporting a recording did not finish its lesson; its error passes through and
// names why.
TEST_F(CourseRun, AChildThatRefusesItsScript) {
  testing::write_file(folder_ / "odd.json", R"({"steps": {"a": 1}})");
  const auto run = course(R"({"lessons": [{"id": "Odd", "script": "odd.json"}]})");
  EXPECT_EQ(run.status, 1);
  const fs::path lesson = fs::canonical(folder_ / "out" / "odd");
  const std::string line = R"({"lesson":"odd","ok":false,"error":"lesson odd: the script did not finish (exit code: 2): )" +
                           (lesson / "odd.script.json").string() + R"(: the script has no \"steps\" list; )"
                           R"(the log is )" + (lesson / "odd.log.jsonl").string() + "\"}\n";
  EXPECT_EQ(run.out, line + "{\"done\":true,\"lessons\":0,\"total_seconds\":0.0,\"ok\":false}\n");
  const std::string refusal = (lesson / "odd.script.json").string() + ": the script has no \"steps\" list\n";
  EXPECT_EQ(run.err, refusal);
  EXPECT_EQ(testing::read_file(lesson / "odd.log.jsonl"), "");
  EXPECT_EQ(testing::read_file(lesson / "odd.script.json"),
            "{\n  \"record\": {\n    \"file\": \"odd.mp4\"\n  },\n  \"narration\": {\n    \"cache\": \"" +
                (lesson.parent_path() / "tts-cache").string() + "\"\n  },\n  \"steps\": {\n    \"a\": 1\n  }\n}\n");
}

// A lesson that fails over an older run leaves that run's script and log as they were: its own go under
// run names, which its error names; a fresh lesson's failure keeps the lesson's names (above).
class ReliabilityCourseRerun : public CourseRun {};

TEST_F(ReliabilityCourseRerun, AFailedLessonLeavesTheOlderScriptAndLog) {
  testing::write_file(folder_ / "odd.json", R"({"steps": {"a": 1}})");
  fs::create_directories(folder_ / "out" / "odd");
  const fs::path lesson = fs::canonical(folder_ / "out" / "odd");
  testing::write_file(lesson / "odd.script.json", "older script\n");
  testing::write_file(lesson / "odd.log.jsonl", "older log\n");
  const auto run = course(R"({"lessons": [{"id": "Odd", "script": "odd.json"}]})");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(testing::read_file(lesson / "odd.script.json"), "older script\n");
  EXPECT_EQ(testing::read_file(lesson / "odd.log.jsonl"), "older log\n");
  // The run's script and log stay under the run's names, which its error names.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(lesson)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 4u);
  EXPECT_TRUE(std::regex_match(left[0], std::regex("odd\\.[0-9a-f]{8}\\.run\\.log\\.jsonl"))) << left[0];
  EXPECT_EQ(left[1], left[0].substr(0, left[0].size() - std::string("log.jsonl").size()) + "script.json");
  EXPECT_NE(run.out.find("the log is " + (lesson / left[0]).string()), std::string::npos) << run.out;
  EXPECT_NE(run.out.find((lesson / left[1]).string()), std::string::npos) << run.out;
  EXPECT_NE(testing::read_file(lesson / left[1]).find("\"a\": 1"), std::string::npos);
}

// What stands at the lesson's names or at names a run once used is never written through, and a name
// that holds no file beside an older run's file is refused before that file is replaced.
TEST_F(ReliabilityCourseRerun, LinksAndFoldersAtItsNamesTouchNothingElse) {
  testing::write_file(folder_ / "victim.txt", "victim\n");
  fs::create_directories(folder_ / "out" / "odd");
  const fs::path lesson = fs::canonical(folder_ / "out" / "odd");
  testing::write_file(lesson / "odd.script.json", "older script\n");
  fs::create_symlink(folder_ / "victim.txt", lesson / "odd.run.script.json");
  fs::create_symlink(folder_ / "victim.txt", lesson / "odd.run.log.jsonl");
  fs::create_directory(lesson / "odd.log.jsonl");
  const auto run = course(R"({"lessons": [{"id": "Odd", "steps": ["wait 10"]}]})");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("lesson odd: " + (lesson / "odd.log.jsonl").string() +
                         " is a folder, not a file; the older run's files are left as they were"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(testing::read_file(lesson / "odd.script.json"), "older script\n");
  EXPECT_EQ(testing::read_file(folder_ / "victim.txt"), "victim\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(lesson), fs::directory_iterator()), 4);
}

// A course kept as course.json in its out folder is never overwritten by the summary.
TEST_F(CourseRun, TheSummarySparesTheCourseFile) {
  fs::create_directories(folder_ / "dir");
  const std::string text = R"({"course": "D", "lessons": []})";
  testing::write_file(folder_ / "dir" / "course.json", text);
  const auto run = run_in(folder_, testing::telvar_program().string(), {"--course", "dir/course.json", "--out", "./dir/"}, env_);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "{\"done\":true,\"lessons\":0,\"total_seconds\":0.0,\"ok\":true}\n");
  const fs::path out = fs::canonical(folder_ / "dir");
  EXPECT_EQ(run.err, (out / "course.json").string() + " is the course file itself: the summary goes into " +
                         (out / "course-summary.json").string() + "\n");
  EXPECT_EQ(testing::read_file(folder_ / "dir" / "course.json"), text);
  EXPECT_NE(testing::read_file(folder_ / "dir" / "course-summary.json").find("\"course\": \"D\""), std::string::npos);
}

// Without a display each lesson names the cause from its log, and the program says once how to run under
// a virtual display, showing the command the user typed there.
TEST_F(CourseRun, WithoutADisplayTheCauseIsNamed) {
  const auto run = course(R"({"lessons": [{"id": "Intro", "steps": ["home"]}, {"id": "Two", "steps": ["home"]}]})",
                          {"--headless"});
  EXPECT_EQ(run.status, 1);
  const fs::path lesson = fs::canonical(folder_ / "out" / "intro");
  const std::vector<std::string> lines = printed_lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0], R"({"lesson":"intro","ok":false,"error":"lesson intro: the window could not open: no display; )"
                      R"(the log is )" + (lesson / "intro.log.jsonl").string() + "\"}");
  EXPECT_EQ(testing::read_file(lesson / "intro.log.jsonl"),
            "{\"done\":false,\"steps\":0,\"ok\":false,\"error\":\"the window could not open: no display\"}\n");
  EXPECT_TRUE(lines[1].starts_with(R"({"lesson":"two","ok":false,"error":"lesson two: the window could not open: )"
                                    R"(no display; )")) << lines[1];
  const std::string program = fs::canonical(testing::telvar_program()).string();
  EXPECT_EQ(run.err, "TELVAR could not open the lessons' windows: no display was found.\n"
                     "Without a display, run the same command under a virtual one:\n"
                     "  xvfb-run -a -s \"-screen 0 1600x1200x24\" " + program + " --course c.json --out out --headless\n");

  // The window's own run: the screen holds a window larger than the usual one; odd words are quoted.
  const auto window = run_in(folder_, testing::telvar_program().string(), {"--size", "2000x1300", "--out", "my out"}, env_);
  EXPECT_EQ(window.status, 1);
  EXPECT_EQ(window.out, "");
  EXPECT_TRUE(window.err.ends_with("\n  xvfb-run -a -s \"-screen 0 2000x1300x24\" " + program +
                                   " --size 2000x1300 --out \"my out\"\n"))
      << window.err;
}

// --- Recorded lessons ---

// Each lesson is recorded by the program itself in a window of its own; one that fails at its second step
// is named with its log, and the lesson after it still runs.
TEST(CourseRecorded, LessonsRunAsChildrenOfTheProgram) {
  testing::VirtualDisplay display{"1600x1000x24"};
  ASSERT_FALSE(display.display().empty()) << "Xvfb could not start: " << display.error();
  const fs::path folder = testing::make_temp_folder("telvar-course-recorded-");
  testing::write_file(
      folder / "course.json",
      R"({"course":"Orvalis tour","defaults":{"size":"1280x720","narration":{"command":["espeak-ng","--stdin","-w","{wav}"]}},)"
      R"("lessons":[{"id":"Intro","steps":["home","narrate Welcome"]},)"
      R"({"id":"Broken","steps":["open orvalis/no_such_capability","home"]},)"
      R"({"id":"Destination","steps":["open orvalis/orv_geodesic_destination","wait idle"]}]})");
  const auto run = run_in(folder, testing::telvar_program().string(),
                          {"--course", "course.json", "--out", "course-out", "--headless"},
                          {{"DISPLAY", display.display()}, {"WAYLAND_DISPLAY", ""},
                           {"LOCALAPPDATA", (folder / "local").string()}, {"TELVAR_RENDERER", "glow"},
                           {"LIBGL_ALWAYS_SOFTWARE", "1"}});
  EXPECT_EQ(run.status, 1) << run.err;
  const std::vector<std::string> lines = printed_lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out << run.err;

  const fs::path out = fs::canonical(folder / "course-out");
  for (const auto& [line, slug] : {std::pair{lines[0], "intro"}, std::pair{lines[2], "destination"}}) {
    auto result = json_parse(line);
    ASSERT_TRUE(result) << line;
    EXPECT_EQ(result->string_or("lesson"), slug);
    EXPECT_EQ(json_write(*result->find("ok")), "true") << line;
    const fs::path lesson = out / slug;
    for (const auto& [picture, width, height] :
         {std::tuple{".thumbnail.png", 1280u, 720u}, std::tuple{".contact.png", 2360u, 1024u}}) {
      auto read = picture_read_file(lesson / (std::string(slug) + picture));
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ(read->width, width);
      EXPECT_EQ(read->height, height);
    }
    auto metadata = json_parse(testing::read_file(lesson / (std::string(slug) + ".metadata.json")));
    ASSERT_TRUE(metadata) << slug;
    EXPECT_EQ(metadata->find("files")->size(), 9u);
    EXPECT_EQ(metadata->string_or("privacy"), "private");
    const std::string script = testing::read_file(lesson / (std::string(slug) + ".script.json"));
    EXPECT_TRUE(script.starts_with("{\n  \"size\": \"1280x720\",\n  \"record\": {\n    \"file\": \"" + std::string(slug) +
                                   ".mp4\"\n  },\n"))
        << script;
    EXPECT_NE(script.find("\"cache\": \"" + (out / "tts-cache").string() + "\""), std::string::npos) << script;
    const std::vector<std::string> log = printed_lines(testing::read_file(lesson / (std::string(slug) + ".log.jsonl")));
    ASSERT_EQ(log.size(), 5u);
    EXPECT_TRUE(log[0].starts_with(R"({"step":1,"action":"record start )" + std::string(slug) + ".mp4 30\",\"ok\":true,"))
        << log[0];
    EXPECT_TRUE(log[3].starts_with(R"({"action":"record stop","ok":true,"recording":{)")) << log[3];
    EXPECT_EQ(log[4], R"({"done":true,"steps":3,"ok":true})");
    const auto probe = run_in(lesson, "ffprobe",
                              {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name,width,height",
                               "-of", "csv=p=0", std::string(slug) + ".mp4"});
    EXPECT_EQ(probe.out, "h264,1280,720\n") << probe.err;
  }

  const std::string broken_log = (out / "broken" / "broken.log.jsonl").string();
  EXPECT_EQ(lines[1], R"({"lesson":"broken","ok":false,"error":"lesson broken: step 2: open orvalis/no_such_capability )"
                      R"((no capability \"no_such_capability\" in Orvalis); the log is )" + broken_log + "\"}");
  EXPECT_TRUE(testing::read_file(broken_log).ends_with("{\"done\":true,\"steps\":2,\"ok\":false}\n"));
  auto final_line = json_parse(lines[3]);
  ASSERT_TRUE(final_line) << lines[3];
  EXPECT_EQ(json_write(*final_line->find("lessons")), "2");
  EXPECT_EQ(final_line->find("ok")->as_bool(), false);
  auto summary = json_parse(testing::read_file(out / "course.json"));
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->string_or("course"), "Orvalis tour");
  // The broken lesson is listed as failed.
  ASSERT_EQ(summary->find("lessons")->size(), 3u);
  EXPECT_EQ(json_write(*summary->find("lessons")->items()[1].find("ok")), "false");
  // The intro's narration was spoken once into the shared cache.
  std::size_t clips = 0;
  for (const auto& entry : fs::directory_iterator(out / "tts-cache")) clips += entry.path().extension() == ".wav";
  EXPECT_EQ(clips, 1u);

  // Recording one lesson again keeps the other's entry in the summary and updates its own.
  const Json intro = summary->find("lessons")->items()[0];
  const auto again = run_in(folder, testing::telvar_program().string(),
                            {"--course", "course.json", "--out", "course-out", "--headless", "--only", "Destination"},
                            {{"DISPLAY", display.display()}, {"WAYLAND_DISPLAY", ""},
                             {"LOCALAPPDATA", (folder / "local").string()}, {"TELVAR_RENDERER", "glow"},
                             {"LIBGL_ALWAYS_SOFTWARE", "1"}});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(printed_lines(again.out).size(), 2u) << again.out;
  auto merged = json_parse(testing::read_file(out / "course.json"));
  ASSERT_TRUE(merged);
  const Json* merged_lessons = merged->find("lessons");
  ASSERT_EQ(merged_lessons->size(), 3u) << json_write(*merged);
  EXPECT_EQ(json_write(merged_lessons->items()[0]), json_write(intro));
  EXPECT_EQ(merged_lessons->items()[2].string_or("id"), "destination");
}

// A lesson recorded again whose video took its name but whose pictures could not be made (a full disk, a
// failing ffmpeg) puts every older file back: the video, its pictures and metadata, script and log; its
// own video is kept under a work name, and no kept copy stays behind.
TEST(ReliabilityCourseRerunRecorded, PicturesThatFailLeaveTheOlderLessonAsItWas) {
  testing::VirtualDisplay display{"1600x1000x24"};
  ASSERT_FALSE(display.display().empty()) << "Xvfb could not start: " << display.error();
  const fs::path folder = testing::make_temp_folder("telvar-course-rerun-");
  testing::write_file(folder / "course.json",
                      R"({"course":"Again","defaults":{"size":"640x480"},)"
                      R"("lessons":[{"id":"Zone","steps":["open orvalis/orv_utm_zone","wait 500"]}]})");
  // Records as ffmpeg does; refuses the frame grabs the pictures are made from.
  testing::write_file(folder / "ffmpeg", "#!/bin/sh\ncase \"$*\" in *filter_complex_threads*) echo 'grab refused' >&2; "
                                         "exit 1;; esac\nexec ffmpeg \"$@\"\n");
  fs::permissions(folder / "ffmpeg", fs::perms::owner_all);
  std::vector<std::pair<std::string, std::string>> env = {
      {"DISPLAY", display.display()}, {"WAYLAND_DISPLAY", ""}, {"LOCALAPPDATA", (folder / "local").string()},
      {"TELVAR_RENDERER", "glow"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}};
  const std::vector<std::string> args = {"--course", "course.json", "--out", "out", "--headless"};
  const auto first = run_in(folder, testing::telvar_program().string(), args, env);
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const fs::path lesson = fs::canonical(folder / "out" / "zone");
  std::vector<std::pair<fs::path, std::string>> older;
  for (const auto& entry : fs::directory_iterator(lesson))
    older.emplace_back(entry.path(), testing::read_file(entry.path()));
  ASSERT_EQ(older.size(), 6u);  // video, thumbnail, contact sheet, metadata, script, log

  // The same lesson with one more step, so that the new video differs from the older one.
  testing::write_file(folder / "course.json",
                      R"({"course":"Again","defaults":{"size":"640x480"},)"
                      R"("lessons":[{"id":"Zone","steps":["open orvalis/orv_utm_zone","wait 500","home","wait 500"]}]})");
  env.emplace_back("TELVAR_FFMPEG", (folder / "ffmpeg").string());
  const auto again = run_in(folder, testing::telvar_program().string(), args, env);
  EXPECT_EQ(again.status, 1) << again.out << again.err;
  EXPECT_NE(again.out.find("grab refused; the older zone.mp4 and its files are as they were, this run's video is kept as zone."),
            std::string::npos)
      << again.out;
  for (const auto& [file, bytes] : older) EXPECT_TRUE(testing::read_file(file) == bytes) << file;
  std::vector<std::string> more;
  for (const auto& entry : fs::directory_iterator(lesson)) {
    const std::string name = entry.path().filename().string();
    if (std::none_of(older.begin(), older.end(), [&](const auto& kept) { return kept.first == entry.path(); }))
      more.push_back(std::regex_replace(name, std::regex("\\.[0-9a-f]{8}\\."), ".TAG."));
  }
  std::sort(more.begin(), more.end());
  EXPECT_EQ(more, (std::vector<std::string>{"zone.TAG.partial.mp4", "zone.TAG.run.log.jsonl", "zone.TAG.run.script.json"}));
  auto summary = json_parse(testing::read_file(folder / "out" / "course.json"));
  ASSERT_TRUE(summary);
  EXPECT_EQ(json_write(*summary->find("lessons")->items()[0].find("ok")), "false");
}

}  // namespace
}  // namespace telvar::desktop
