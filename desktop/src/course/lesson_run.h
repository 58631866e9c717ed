// One lesson of a course: its script composed from the lesson and the course defaults, run by this program
// in a child process that records the video, its report lines copied to the lesson log and read back,
// then the publishing steps.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "platform/platform_process.h"

namespace telvar::desktop {

// The lesson's script as the child reads it: "size", "theme", "renderer" and "scale" where the source script
// or the defaults give them, "record" into "{slug}.mp4", "narration" with the paths resolved and the shared
// speech cache, then "steps". The error is the lesson's failure text.
Result<Json, std::string> lesson_script(const Json& course, const Json& lesson, std::string_view slug,
                                        const std::filesystem::path& course_folder,
                                        const std::filesystem::path& out_folder);

// What a lesson keeps of its child's report lines.
struct LessonReading {
  std::optional<std::string> failure;  // "step {}: {} ({})" of the first line with "ok" false
  std::optional<Json> report;          // the last record stop report (a "recording" with "frames")
  std::optional<std::string> ended;    // why the child was ended before its output did (its deadline)
  std::optional<std::string> stopped;  // "stopped by a signal (...)": the child was asked to stop
  std::optional<Json> last_step;       // the "step" of the last numbered step line
};

// Seconds a lesson's child may go without a report line: its longest step (a hold of 600 s of video,
// encoded while it is made, a long narration spoken, the recording finished) fits well within.
inline constexpr double k_lesson_quiet_seconds = 1800;

// Reads one line as the child wrote it (with its line end) and gives the text that goes into the log.
std::string lesson_read_line(LessonReading& reading, std::string_view raw);

// Copies the child's output line by line into `log` as it comes, reading each line as a report, until the
// output ends. An undecodable line ends the reading; what follows is still drained, never read. A child
// that writes nothing for `quiet_seconds` is ended. A stop signal asks the child to stop (SIGTERM), and its
// last lines, its recording's among them, are still read.
void lesson_read_output(platform::Child& child, std::FILE* log, LessonReading& reading,
                        double quiet_seconds = k_lesson_quiet_seconds);

// A lesson's files are its slug and an ending of at most 14 characters (".thumbnail.png"); a file name
// holds 255 bytes. A longer slug is refused before anything is made.
inline constexpr std::size_t k_lesson_slug_most = 241;

// Runs one lesson (`number` of `count`, from 1) to its end; the lesson result or its failure text. Prints
// nothing itself; the child's standard error passes through. `name` names its folder, files and messages:
// its slug, or the slug with a suffix when an earlier lesson has the same (course_lesson_folders).
Result<Json, std::string> course_run_lessons(const Json& course, const Json& lesson, std::uint32_t number,
                                             std::uint32_t count, const std::filesystem::path& course_folder,
                                             const std::filesystem::path& out_folder, bool headless,
                                             std::string_view name);

}  // namespace telvar::desktop
