// What a course writes never lands on what it did not write: the summary beside files of others, and
// lessons whose ids make one slug.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/json.h"
#include "base/unicode.h"
#include "course/course_run.h"
#include "course/lesson_run.h"
#include "platform/platform_process.h"
#include "platform/platform_signals.h"
#include "app_test_support.h"
#include "desktop_test_support.h"
#include "test_timing.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

// The summary goes to course.json only when that name is free or holds an earlier summary of this course.
TEST(HostileCourseSummary, NeverReplacesAFileItDidNotWrite) {
  const std::string course = R"({"course": "Tour", "lessons": []})";
  const std::string earlier =
      "{\n  \"course\": \"Tour\",\n  \"description\": null,\n  \"lessons\": [],\n  \"total_seconds\": 1.5,\n"
      "  \"ok\": false\n}\n";
  const std::string other_course = R"({"course": "Other", "description": null, "lessons": [], "total_seconds": 0, "ok": true})";
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> present;  // files in the out folder before the run
    const char* written;                                       // where the summary goes, "" for nowhere
    const char* said;                                          // the standard error line's middle part
  };
  const Case cases[] = {
      {"a free name", {}, "course.json", ""},
      {"an earlier summary", {{"course.json", earlier}}, "course.json", ""},
      {"an earlier stopped summary",
       {{"course.json", earlier.substr(0, earlier.size() - 3) + ",\n  \"error\": \"stopped by a signal (SIGINT)\"\n}\n"}},
       "course.json", ""},
      {"someone's notes", {{"course.json", "my notes"}}, "course-summary.json", "is not a summary of this course"},
      {"another course's summary", {{"course.json", other_course}}, "course-summary.json",
       "is not a summary of this course"},
      {"both names taken", {{"course.json", "a"}, {"course-summary.json", "b"}}, "", "the summary is not written"},
  };
  for (const Case& c : cases) {
    const fs::path folder = testing::make_temp_folder("telvar-course-summary-");
    fs::create_directories(folder / "out");
    testing::write_file(folder / "tour.json", course);
    for (const auto& [name, text] : c.present) testing::write_file(folder / "out" / name, text);
    const auto run = testing::run_in(folder, testing::telvar_program().string(),
                                     {"--course", "tour.json", "--out", "out"}, {{"DISPLAY", ""}});
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(run.err.empty(), std::string(c.said).empty()) << c.what << ": " << run.err;
    for (const auto& [name, text] : c.present) {
      if (name == std::string(c.written)) continue;
      EXPECT_EQ(testing::read_file(folder / "out" / name), text) << c.what;
    }
    if (*c.written != '\0') {
      auto summary = json_parse(testing::read_file(folder / "out" / c.written));
      ASSERT_TRUE(summary) << c.what;
      EXPECT_EQ(summary->string_or("course"), "Tour") << c.what;
      EXPECT_EQ(json_write(*summary->find("total_seconds")), "0.0") << c.what;
    }
  }
}

// What stands at course.json and is no file the summary may replace is named as what it is (a pipe that
// is the run's own output, a folder, a FIFO, a link), and the summary goes beside it, leaving it alone.
TEST(ReliabilityCourseSummary, WhatStandsAtTheNameIsNamed) {
  const std::pair<std::function<void(const fs::path&)>, std::string> cases[] = {
      {[](const fs::path& at) { fs::create_symlink("/dev/stdout", at); }, "is this program's standard output"},
      {[](const fs::path& at) { fs::create_directory(at); }, "is a folder"},
      {[](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "is not a regular file"},
      {[](const fs::path& at) { fs::create_symlink("notes.txt", at); }, "is not a summary of this course"},
  };
  for (const auto& [make, said] : cases) {
    const fs::path folder = testing::make_temp_folder("telvar-course-summary-");
    fs::create_directories(folder / "out");
    testing::write_file(folder / "tour.json", R"({"course": "Tour", "lessons": []})");
    testing::write_file(folder / "out" / "notes.txt", "my notes");
    make(folder / "out" / "course.json");
    const auto run = testing::run_in(folder, testing::telvar_program().string(),
                                     {"--course", "tour.json", "--out", "out"}, {{"DISPLAY", ""}});
    EXPECT_EQ(run.status, 0) << said << ": " << run.err;
    EXPECT_EQ(run.err, fmt::format("{} {}: the summary goes into {}\n", (folder / "out" / "course.json").string(), said,
                                   (folder / "out" / "course-summary.json").string()));
    EXPECT_EQ(testing::read_file(folder / "out" / "notes.txt"), "my notes");
    auto summary = json_parse(testing::read_file(folder / "out" / "course-summary.json"));
    ASSERT_TRUE(summary) << said;
    EXPECT_EQ(summary->string_or("course"), "Tour");
  }
  // A link to a summary of the course is written through, as every file written by name is: the file it
  // leads to is replaced, the link stays.
  const fs::path folder = testing::make_temp_folder("telvar-course-summary-");
  fs::create_directories(folder / "out");
  testing::write_file(folder / "tour.json", R"({"course": "Tour", "lessons": []})");
  const auto run = [&] {
    return testing::run_in(folder, testing::telvar_program().string(), {"--course", "tour.json", "--out", "out"},
                           {{"DISPLAY", ""}});
  };
  ASSERT_EQ(run().status, 0);
  fs::rename(folder / "out" / "course.json", folder / "out" / "kept.json");
  testing::write_file(folder / "out" / "kept.json",
                      testing::read_file(folder / "out" / "kept.json") + std::string(" "));  // this run rewrites it
  fs::create_symlink("kept.json", folder / "out" / "course.json");
  const auto linked = run();
  EXPECT_EQ(linked.status, 0) << linked.err;
  EXPECT_EQ(linked.err, "");
  EXPECT_EQ(fs::read_symlink(folder / "out" / "course.json"), fs::path("kept.json"));
  EXPECT_FALSE(testing::read_file(folder / "out" / "kept.json").ends_with(" ")) << "the summary was not written";
  EXPECT_FALSE(fs::exists(folder / "out" / "course-summary.json"));
}

// Lessons whose ids make one slug each get a folder of their own, in course order, and say so.
TEST(HostileCourseSlugs, EachLessonHasItsOwnFolder) {
  const auto folders = [](const char* lessons) { return course_lesson_folders(*json_parse(lessons)); };
  using Names = std::vector<std::string>;
  EXPECT_EQ(folders(R"([{"id": "Lesson 1"}, {"id": "lesson-1"}, {"id": "LESSON  1"}])"),
            (Names{"lesson-1", "lesson-1-2", "lesson-1-3"}));
  // Empty and non-ASCII ids all make "lesson"; a lesson without an id is refused and takes no name.
  EXPECT_EQ(folders(R"([{"id": ""}, {"id": "Ü"}, {}, {"id": "x"}])"), (Names{"lesson", "lesson-2", "lesson", "x"}));
  // A suffix never takes another lesson's own slug.
  EXPECT_EQ(folders(R"([{"id": "a"}, {"id": "a"}, {"id": "a-2"}])"), (Names{"a", "a-3", "a-2"}));
  // The speech cache's folder is no lesson's: its clips and a lesson's files would share it.
  EXPECT_EQ(folders(R"([{"id": "TTS cache"}, {"id": "tts-cache"}])"), (Names{"tts-cache-2", "tts-cache-3"}));
  EXPECT_EQ(folders(R"([{"id": "a-3"}, {"id": "a"}, {"id": "a"}, {"id": "a"}, {"id": "a-2"}, {"id": "a-2"}])"),
            (Names{"a-3", "a", "a-4", "a-5", "a-2", "a-2-2"}));

  // Many lessons of one slug are named with work that grows with their count: sixteen times the lessons
  // look at about sixteen times the names, not 256 times as when each name looks at the ones before it.
  const auto lessons_of_one_id = [](std::size_t count) {
    Json lessons = Json::array();
    for (std::size_t i = 0; i < count; ++i) lessons.push_back(Json::object({{"id", "Intro"}}));
    return lessons;
  };
  const Json small = lessons_of_one_id(2000), large = lessons_of_one_id(32000);
  const auto names_tried = [](const Json& lessons) {
    std::uint64_t tried = 0;
    const std::vector<std::string> named = course_lesson_folders(lessons, &tried);
    EXPECT_EQ(named.size(), lessons.size());
    EXPECT_EQ(named.back(), fmt::format("intro-{}", lessons.size()));
    return static_cast<double>(tried);
  };
  const double small_tried = names_tried(small), large_tried = names_tried(large);
  EXPECT_LT(large_tried / small_tried, 17.0) << small_tried << " names, then " << large_tried;
  // A stop signal ends the naming: the course then starts no lesson.
  platform::stop_signals_install();
  ::raise(SIGTERM);
  EXPECT_TRUE(course_lesson_folders(large).empty());
  platform::stop_signal_reset();

  const fs::path folder = testing::make_temp_folder("telvar-course-slugs-");
  testing::write_file(folder / "odd.json", R"({"steps": {"a": 1}})");
  testing::write_file(folder / "c.json",
                      R"({"lessons": [{"id": "Lesson 1", "script": "odd.json"}, {"id": "lesson-1", "script": "odd.json"}]})");
  const auto run = testing::run_in(folder, testing::telvar_program().string(), {"--course", "c.json", "--out", "out"},
                                   {{"DISPLAY", ""}, {"LOCALAPPDATA", (folder / "local").string()}});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = testing::printed_lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  auto second = json_parse(lines[1]);
  ASSERT_TRUE(second) << lines[1];
  EXPECT_EQ(second->string_or("lesson"), "lesson-1-2");
  EXPECT_EQ(second->string_or("note"), "an earlier lesson has the slug lesson-1: this lesson's files are in lesson-1-2");
  EXPECT_NE(second->string_or("error").find("lesson-1-2/lesson-1-2.log.jsonl"), std::string::npos) << lines[1];
  for (const char* name : {"lesson-1", "lesson-1-2"})
    EXPECT_NE(testing::read_file(folder / "out" / name / (std::string(name) + ".script.json")).find(std::string(name) + ".mp4"),
              std::string::npos)
        << name;
}

// A lesson's child that goes quiet past its deadline is ended and named; what it said is kept.
TEST(HostileCourseLesson, AQuietChildIsEndedAtItsDeadline) {
  auto child = platform::process_spawn("sh", {"-c", R"(echo '{"step":1,"ok":true}'; exec sleep 30)"});
  ASSERT_TRUE(child);
  std::FILE* log = std::tmpfile();
  LessonReading reading;
  const auto start = std::chrono::steady_clock::now();
  lesson_read_output(*child, log, reading, 0.5);
  EXPECT_LT(std::chrono::steady_clock::now() - start, test::k_hang_time);
  EXPECT_EQ(reading.ended, "sh ran past its deadline of 0.5 s and was ended");
  EXPECT_EQ(child->wait(), 128 + 9);
  std::rewind(log);
  char text[64] = {};
  EXPECT_STREQ(std::fgets(text, sizeof text, log), "{\"step\":1,\"ok\":true}\n");
  std::fclose(log);
}

// Script, course and pronunciation files are read within a bound, and only when they are regular files.
TEST(HostileCourseFiles, FilesThatNeverEndOrAreNoFilesAreRefused) {
  const fs::path folder = testing::make_temp_folder("telvar-bounded-files-");
  const fs::path large = folder / "large.json";
  testing::write_file(large, "");
  fs::resize_file(large, (std::size_t{16} << 20) + 1);
  testing::write_file(folder / "zero.json", R"({"narration": {"pronunciations": "/dev/zero"}, "steps": []})");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--script", "/dev/zero"}, "could not read the script /dev/zero: not a regular file\n"},
      {{"--course", "/dev/zero"}, "could not read the course /dev/zero: not a regular file\n"},
      {{"--script", "."}, "could not read the script .: not a regular file\n"},
      {{"--course", "large.json"},
       "could not read the course large.json: 16777217 bytes, more than the limit of 16777216 bytes\n"},
      {{"--script", "zero.json"}, "zero.json: narration: could not read /dev/zero: not a regular file\n"},
  };
  for (const Case& c : cases) {
    const auto run = testing::run_in(folder, testing::telvar_program().string(), c.args, {{"DISPLAY", ""}});
    EXPECT_EQ(run.status, 2) << c.args[1];
    EXPECT_EQ(run.err, c.err) << c.args[1];
  }
}

// Texts too long for the thumbnail, and ids too long for a file name, fail their lesson before it records
// anything; the lines repeat them cut.
TEST(HostileCourseFiles, LongTextsFailBeforeTheLessonRecords) {
  const fs::path folder = testing::make_temp_folder("telvar-course-long-");
  const std::string long_title(201, 't'), long_kicker(51, 'k'), long_id(100'000, 'i');
  testing::write_file(folder / "tour.json", R"({"course": "Tour", "lessons": [
      {"id": "a", "title": ")" + long_title + R"(", "thumbnail": {"title": "short"}, "steps": ["home"]},
      {"id": "b", "thumbnail": {"title": ")" + long_title + R"("}, "steps": ["home"]},
      {"id": "c", "thumbnail": {"kicker": ")" + long_kicker + R"("}, "steps": ["home"]},
      {"id": ")" + long_id + R"(", "title": "T", "steps": ["home"]},
      {"id": "d", "script": "keep\u0000.json"},
      {"id": "e", "script": "frames.json"}]})");
  // Frames in a folder make no video to publish; a name with a NUL would be read as "keep".
  testing::write_file(folder / "frames.json", R"({"record": {"frames": true}, "steps": ["home"]})");
  testing::write_file(folder / "keep", R"({"steps": ["home"]})");
  const auto run = testing::run_in(folder, testing::telvar_program().string(), {"--course", "tour.json", "--out", "out"},
                                   {{"DISPLAY", ""}});
  EXPECT_EQ(run.status, 1) << run.err;
  const std::vector<std::string> lines = testing::printed_lines(run.out);
  ASSERT_EQ(lines.size(), 7u) << run.out.substr(0, 2000);
  EXPECT_EQ(lines[4], "{\"lesson\":\"d\",\"ok\":false,\"error\":\"lesson d: the file name keep\u2400.json holds U+0000 (NUL), "
                      "which no file name can hold\"}");
  EXPECT_EQ(lines[5], R"({"lesson":"e","ok":false,"error":"lesson e: its \"record\" asks for \"frames\": a lesson is )"
                      R"(recorded as a video"})");
  const std::string cut = unicode::echo_cut(long_id);
  EXPECT_EQ(lines[3], R"({"lesson":")" + cut + R"(","ok":false,"error":"lesson )" + cut +
                          R"(: its slug has 100000 characters: at most 232 make names of its files"})");
  EXPECT_EQ(lines[0], R"({"lesson":"a","ok":false,"error":"lesson a: the lesson's title has 201 characters: )"
                      R"(at most 200 fit on the thumbnail"})");
  EXPECT_EQ(lines[1], R"({"lesson":"b","ok":false,"error":"lesson b: the thumbnail's title has 201 characters: )"
                      R"(at most 200 fit on the thumbnail"})");
  EXPECT_EQ(lines[2], R"({"lesson":"c","ok":false,"error":"lesson c: the thumbnail's kicker has 51 characters: )"
                      R"(at most 50 fit on the thumbnail"})");
  for (const char* lesson : {"a", "b", "c", "d", "e"}) EXPECT_FALSE(fs::exists(folder / "out" / lesson)) << lesson;
}

// Whether a running process holds `text` in its command line (the lesson's child and its ffmpeg name the
// test's folder there).
bool process_names(const std::string& text) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string line = testing::read_file(entry.path() / "cmdline");
    if (line.find(text) == std::string::npos) continue;
    // A zombie is no longer running.
    if (testing::read_file(entry.path() / "stat").find(") Z ") == std::string::npos) return true;
  }
  return false;
}

// A lesson whose log name is taken by a pipe fails at once, naming it, and leaves no child behind; one
// whose script the child refuses names the child's reason; a course folder whose name is not UTF-8 keeps
// the shared speech cache inside it.
TEST(HostileCourseLesson, LogsThatAreNoFilesAndReasonsTheChildGave) {
  const fs::path folder = testing::make_temp_folder("telvar-course-log-");
  testing::write_file(folder / "c.json", R"({"lessons": [{"id": "logf", "steps": ["home"]}, {"id": "badsteps", "steps": [5]}]})");
  fs::create_directories(folder / "out" / "logf");
  ASSERT_EQ(::mkfifo((folder / "out" / "logf" / "logf.log.jsonl").c_str(), 0600), 0);
  const auto run = testing::run_in(folder, testing::telvar_program().string(), {"--course", "c.json", "--out", "out"},
                                   {{"DISPLAY", ""}, {"LOCALAPPDATA", (folder / "local").string()}});
  EXPECT_EQ(run.status, 1) << run.err;
  const std::vector<std::string> lines = testing::printed_lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  const fs::path out = fs::canonical(folder / "out");
  EXPECT_EQ(lines[0], R"({"lesson":"logf","ok":false,"error":"could not write )" +
                          (out / "logf" / "logf.log.jsonl").string() + R"(: not a regular file"})");
  auto bad = json_parse(lines[1]);
  ASSERT_TRUE(bad) << lines[1];
  const std::string error(bad->string_or("error"));
  EXPECT_TRUE(error.starts_with("lesson badsteps: the script did not finish (exit code: 2): ")) << error;
  EXPECT_NE(error.find("steps"), std::string::npos) << error;
  // The child's error output still passes through.
  EXPECT_NE(run.err.find(error.substr(error.find("(exit code: 2): ") + 16, 20)), std::string::npos) << run.err;
  EXPECT_FALSE(process_names(folder.string())) << "a lesson's child outlived the course";

  const fs::path latin = folder / "caf\xe9";
  auto script = lesson_script(Json::object(), *json_parse(R"({"id":"a","steps":[]})"), "a", folder, latin);
  ASSERT_TRUE(script) << script.error();
  EXPECT_EQ(script->find("narration")->string_or("cache"), "../tts-cache");
  EXPECT_EQ(fs::weakly_canonical(latin / "a" / script->find("narration")->string_or("cache")), latin / "tts-cache");
}

// A stop signal to the course reaches the lesson that records: its video is finished as a record stop
// would finish it, the next lesson never starts, no child is left, and the course says so.
TEST(HostileCourseSignal, AStoppedCourseStopsItsLessonAndStartsNoMore) {
  testing::VirtualDisplay display{"1600x1000x24"};
  ASSERT_FALSE(display.display().empty()) << "Xvfb could not start: " << display.error();
  const fs::path folder = testing::make_temp_folder("telvar-course-signal-");
  // The first lesson holds ten minutes of video: the signal comes long before it ends.
  testing::write_file(folder / "tour.json", R"({"course": "Tour", "defaults": {"size": "1280x720"}, "lessons": [
      {"id": "one", "steps": ["home", {"action": "home", "hold": 600}]},
      {"id": "two", "steps": ["home"]}]})");
  const fs::path out = folder / "out";
  platform::SpawnOptions options = testing::display_spawn_options(display.display(), folder);
  options.stdin_mode = platform::StreamMode::Null;
  options.stderr_mode = platform::StreamMode::Null;
  auto course = platform::process_spawn(testing::telvar_program(), {"--course", "tour.json", "--out", out.string()},
                                        options);
  ASSERT_TRUE(course);
  // The first step's line is in the log once the recording runs and the hold has begun.
  const fs::path log = out / "one" / "one.log.jsonl";
  ASSERT_TRUE(testing::wait_for_text(log, "\"step\":2", 120)) << testing::read_file(log);
  ::kill(course->pid(), SIGTERM);
  auto output = course->communicate("", platform::deadline_in(120));
  ASSERT_TRUE(output) << output.error().message;
  EXPECT_EQ(output->status, 128 + SIGTERM);

  const std::vector<std::string> lines = testing::printed_lines(output->out);
  ASSERT_EQ(lines.size(), 2u) << output->out;
  EXPECT_EQ(lines[0], R"({"lesson":"one","ok":false,"error":"lesson one: stopped by a signal (SIGTERM); the log is )" +
                          log.string() + "\"}");
  EXPECT_EQ(lines[1], R"({"done":true,"lessons":0,"total_seconds":0.0,"ok":false,)"
                      R"("error":"stopped by a signal (SIGTERM); not run: two"})");
  auto summary = json_parse(testing::read_file(out / "course.json"));
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->string_or("error"), "stopped by a signal (SIGTERM); not run: two");

  // The lesson's own run ended as a record stop ends it, its video finished and playable under its work
  // name: a stopped run never takes the lesson's name.
  const std::vector<std::string> logged = testing::printed_lines(testing::read_file(log));
  ASSERT_GE(logged.size(), 2u);
  auto stop = json_parse(logged[logged.size() - 2]);
  ASSERT_TRUE(stop) << logged[logged.size() - 2];
  EXPECT_EQ(stop->string_or("action"), "record stop");
  EXPECT_EQ(stop->string_or("note"), "stopped by a signal (SIGTERM)");
  EXPECT_FALSE(stop->find("ok")->as_bool()) << logged[logged.size() - 2];
  const std::string kept(stop->find("recording")->string_or("file"));
  EXPECT_TRUE(kept.ends_with(".partial.mp4")) << kept;
  EXPECT_FALSE(fs::exists(out / "one" / "one.mp4"));
  const auto probe = testing::run_in(out / "one", "ffprobe",
                                     {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name,width",
                                      "-of", "csv=p=0", kept});
  EXPECT_EQ(probe.out, "h264,1280\n") << probe.err;
  EXPECT_FALSE(fs::exists(out / "two"));
  EXPECT_FALSE(process_names(out.string())) << "a child of the course is still running";
}

// Two courses that write one lesson into one folder at once: each records, grabs and logs under names of
// its own, both finish, and the lesson's files are whole: the video plays, the log holds whole lines.
TEST(HostileCourseLesson, TwoCoursesIntoOneFolderBothFinish) {
  testing::VirtualDisplay display{"1600x1000x24"};
  ASSERT_FALSE(display.display().empty()) << "Xvfb could not start: " << display.error();
  const fs::path folder = testing::make_temp_folder("telvar-course-twice-");
  testing::write_file(folder / "tour.json", R"({"course": "Tour", "defaults": {"size": "1280x720",
      "narration": {"command": ["espeak-ng", "--stdin", "-w", "{wav}"]}}, "lessons": [
      {"id": "one", "steps": [{"action": "narrate", "text": "A lesson that two courses record at once."}, "home",
                              {"action": "home", "hold": 3}]}]})");
  const fs::path out = folder / "out";
  platform::SpawnOptions options = testing::display_spawn_options(display.display(), folder);
  options.stdin_mode = platform::StreamMode::Null;
  const auto start = [&] {
    return platform::process_spawn(testing::telvar_program(), {"--course", "tour.json", "--out", out.string()}, options);
  };
  auto first = start();
  ASSERT_TRUE(first);
  ASSERT_TRUE(testing::wait_for_text(out / "one" / "one.log.jsonl", "\"step\":2", 120));
  auto second = start();
  ASSERT_TRUE(second);
  for (platform::Child* course : {&*first, &*second}) {
    auto output = course->communicate("", platform::deadline_in(300));
    ASSERT_TRUE(output) << output.error().message;
    EXPECT_EQ(output->status, 0) << output->out << output->err;
  }
  const auto probe = testing::run_in(out / "one", "ffprobe",
                                     {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", "one.mp4"});
  EXPECT_EQ(probe.out, "h264\naac\n") << probe.err;
  const std::string log = testing::read_file(out / "one" / "one.log.jsonl");
  EXPECT_EQ(log.find('\0'), std::string::npos);
  for (const std::string& line : testing::printed_lines(log)) EXPECT_TRUE(json_parse(line)) << line;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out / "one")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(fmt::format("{}", fmt::join(names, " ")),
            "one.contact.png one.log.jsonl one.metadata.json one.mp4 one.narration.txt one.script.json one.srt "
            "one.thumbnail.png one.vtt");
}

}  // namespace
}  // namespace telvar::desktop
