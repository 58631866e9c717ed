#include "course/course_run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "automation/automation_entry.h"
#include "automation/step_report.h"
#include "base/unicode.h"
#include "course/course_data.h"
#include "course/lesson_run.h"
#include "diagnostics/identity.h"
#include "platform/platform_fs.h"
#include "platform/platform_signals.h"
#include "record/recording.h"

namespace telvar::desktop {

namespace fs = std::filesystem;

namespace {

// One whole line on standard output, flushed so that a course that runs for long shows how far it got.
void print_line(const Json& value) {
  const std::string line = json_write(value) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void print_error(const std::string& message) {
  const std::string line = message + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

fs::path canonical_or_same(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  return error ? path : canonical;
}

Json member_or_null(const Json& value, std::string_view key) {
  const Json* found = value.find(key);
  return found != nullptr ? *found : Json();
}

// Whether `file` holds a summary this program wrote for the course titled as `course`'s: such a file may be
// replaced by the next run's summary, anything else is someone else's.
bool holds_summary_of(const fs::path& file, const Json& course) {
  auto text = course_read_text(file);
  if (!text) return false;
  auto value = json_parse(*text);
  if (!value || !value->is_object()) return false;
  std::vector<std::string_view> keys;
  for (const auto& [key, member] : value->pairs()) keys.push_back(key);
  if (keys.size() == 6 && keys.back() == "error") keys.pop_back();  // a course stopped by a signal says so
  const std::vector<std::string_view> summary_keys = {"course", "description", "lessons", "total_seconds", "ok"};
  return keys == summary_keys && json_write(*value->find("course")) == json_write(member_or_null(course, "course"));
}

// The lessons of the summary in `file` when it is one this program wrote for `course`; nothing otherwise.
std::optional<Json> earlier_summary_lessons(const fs::path& file, const Json& course) {
  if (!holds_summary_of(file, course)) return std::nullopt;
  auto text = course_read_text(file);
  if (!text) return std::nullopt;
  auto value = json_parse(*text);
  if (!value) return std::nullopt;
  const Json* lessons = value->find("lessons");
  if (lessons == nullptr || !lessons->is_array()) return std::nullopt;
  return *lessons;
}

}  // namespace

std::optional<std::string> course_only_fault(const std::vector<std::string>& folders,
                                             const std::vector<std::string>& only) {
  for (const std::string& wanted : only) {
    const std::string slug = lesson_slug(wanted);
    if (std::find(folders.begin(), folders.end(), slug) != folders.end()) continue;
    std::vector<std::string> shown;
    for (const std::string& folder : folders)
      if (std::find(shown.begin(), shown.end(), unicode::echo_cut(folder)) == shown.end())
        shown.push_back(unicode::echo_cut(folder));
    return fmt::format("--only {}: no lesson has this id (the lessons are: {})", unicode::echo_cut(wanted),
                       shown.empty() ? std::string("none") : fmt::format("{}", fmt::join(shown, ", ")));
  }
  return std::nullopt;
}

std::vector<Json> course_summary_lessons(const std::vector<std::string>& folders,
                                         const std::vector<std::optional<Result<Json, std::string>>>& outcomes,
                                         const std::optional<Json>& earlier) {
  std::vector<Json> lessons;
  for (std::size_t i = 0; i < folders.size() && i < outcomes.size(); ++i) {
    const Json* before = nullptr;
    if (earlier)
      for (const Json& entry : earlier->items())
        if (const std::string* id = entry.find_string("id"); id != nullptr && *id == folders[i]) {
          before = &entry;
          break;
        }
    if (!outcomes[i]) {
      if (before != nullptr) lessons.push_back(*before);
      continue;
    }
    if (*outcomes[i]) {
      lessons.push_back(**outcomes[i]);
      continue;
    }
    // A failed lesson leaves the files of its last good run as they were: its entry says it failed, and
    // names that run, whose files are still there.
    Json failed = Json::object({{"id", folders[i]}, {"ok", false}, {"error", outcomes[i]->error()}});
    if (before != nullptr) {
      const Json* kept = before->find("ok") != nullptr ? before->find("earlier") : before;
      if (kept != nullptr && kept->is_object()) failed.set("earlier", *kept);
    }
    lessons.push_back(std::move(failed));
  }
  return lessons;
}

std::optional<fs::path> course_summary_file(const fs::path& out, const fs::path& course_path, const Json& course) {
  // Empty when the summary may go into `file`, else why not.
  const auto taken = [&](const fs::path& file) -> std::string {
    std::error_code error;
    const fs::file_status own = fs::symlink_status(file, error);
    if (!fs::exists(own)) return {};
    if (fs::equivalent(file, course_path, error)) return "is the course file itself";
    // What a link leads to is named as what it is; a summary of this course there is written through the
    // link, as every file written by name is.
    if (auto stream = platform::standard_stream_of(file)) return "is this program's " + *stream;
    const fs::file_status status = fs::status(file, error);
    if (fs::is_directory(status)) return "is a folder";
    if (fs::exists(status) && !fs::is_regular_file(status)) return "is not a regular file";
    if (holds_summary_of(file, course)) return {};
    return "is not a summary of this course";
  };
  const fs::path first = out / "course.json";
  const std::string first_taken = taken(first);
  if (first_taken.empty()) return first;
  const fs::path second = out / "course-summary.json";
  if (const std::string second_taken = taken(second); !second_taken.empty()) {
    print_error(fmt::format("{} {} and {} {}: the summary is not written", first.string(), first_taken,
                            second.string(), second_taken));
    return std::nullopt;
  }
  print_error(fmt::format("{} {}: the summary goes into {}", first.string(), first_taken, second.string()));
  return second;
}

std::vector<std::string> course_lesson_folders(const Json& lessons, std::uint64_t* names_tried) {
  std::unordered_set<std::string> own;
  for (const Json& lesson : lessons.items())
    if (const std::string* id = lesson.find_string("id")) own.insert(lesson_slug(*id));
  // The lessons share the speech cache's folder in the out folder: no lesson's files go into it.
  std::unordered_set<std::string> used{std::string(k_speech_cache_folder)};
  // The next suffix to try for each slug: every number is tried once, so many lessons of one slug are
  // named in time that grows with their count.
  std::unordered_map<std::string, std::uint64_t> next;
  std::vector<std::string> folders;
  for (const Json& lesson : lessons.items()) {
    // A course of many thousands of lessons is named before any runs: a stop signal ends it here too.
    if (platform::stop_signal() != 0) break;
    const std::string* id = lesson.find_string("id");
    // A lesson without a text id is refused before it makes a folder: it takes no name from another.
    if (id == nullptr) {
      folders.emplace_back("lesson");
      continue;
    }
    const std::string slug = lesson_slug(*id);
    std::string name = slug;
    std::uint64_t tried = 1;
    if (used.contains(name)) {
      std::uint64_t& n = next.try_emplace(slug, 2).first->second;
      // Another lesson's own slug is never taken: the number after it is.
      do name = fmt::format("{}-{}", slug, n++), ++tried;
      while (used.contains(name) || own.contains(name));
    }
    if (names_tried != nullptr) *names_tried += tried;
    used.insert(name);
    folders.push_back(std::move(name));
  }
  return folders;
}

double course_total_seconds(const std::vector<Json>& results) {
  double sum = 0;
  for (const Json& result : results) {
    const Json* seconds = result.find("seconds");
    if (seconds != nullptr && seconds->is_number() && std::isfinite(seconds->as_double())) sum += seconds->as_double();
  }
  return std::round(sum * 1000) / 1000;
}

namespace {

// A course read and checked, with the folders its lessons write to, ready to run.
struct LoadedCourse {
  Json course;
  fs::path folder;  // the course file's folder, against which its lessons' relative names are read
  fs::path out;
  std::vector<std::string> folders;  // per lesson in course order: its folder's name, which --only matches
  std::optional<fs::path> summary_file;
};

// What the lessons that ran came to.
struct CourseProgress {
  std::vector<Json> results;  // of the lessons that succeeded
  // Per lesson in course order: its outcome when it ran.
  std::vector<std::optional<Result<Json, std::string>>> outcomes;
  std::vector<std::string> not_run;  // the lessons a stop signal kept from starting
  bool failed = false;
};

// Reads and checks the course and makes its out folder; a fault is printed and gives nothing (status 2).
std::optional<LoadedCourse> course_load(const fs::path& course_path, const fs::path& out_folder,
                                        const std::vector<std::string>& only) {
  auto text = course_read_text(course_path);
  if (!text) {
    print_error(fmt::format("could not read the course {}: {}", course_path.string(), text.error().message));
    return std::nullopt;
  }
  auto course = json_parse(*text);
  if (!course) {
    print_error(fmt::format("could not read the course {}: {}", course_path.string(), course.error().message));
    return std::nullopt;
  }
  const Json* lessons = course->find("lessons");
  if (lessons == nullptr || !lessons->is_array()) {
    print_error(fmt::format(R"({}: the course has no "lessons" list)", course_path.string()));
    return std::nullopt;
  }
  if (auto fault = course_unknown_member(*course)) {
    print_error(fmt::format("{}: {}", course_path.string(), *fault));
    return std::nullopt;
  }
  // Folder names here are the lessons' slugs, which is what --only matches; a name that matches none
  // would record nothing and still succeed.
  std::vector<std::string> folders = course_lesson_folders(*lessons);
  if (auto fault = course_only_fault(folders, only)) {
    print_error(*fault);
    return std::nullopt;
  }
  // Every lesson is recorded as a video and published with pictures taken from it: without ffmpeg a
  // lesson would record its frames and then fail, its side files having replaced the older video's.
  if (!lessons->items().empty() && !record_find_ffmpeg()) {
    print_error(fmt::format("ffmpeg is needed for a course (its lessons are videos, with thumbnails and contact sheets "
                            "taken from them) and {}: install it, or name it in TELVAR_FFMPEG",
                            record_ffmpeg_fault()));
    return std::nullopt;
  }
  std::error_code error;
  fs::create_directories(out_folder, error);
  if (error) {
    print_error(fmt::format("could not make {}: {}", out_folder.string(), error.message()));
    return std::nullopt;
  }
  LoadedCourse loaded;
  loaded.folder = course_path.parent_path().empty() ? fs::path() : canonical_or_same(course_path.parent_path());
  loaded.out = canonical_or_same(out_folder);
  loaded.summary_file = course_summary_file(loaded.out, course_path, *course);
  loaded.folders = std::move(folders);
  loaded.course = std::move(*course);
  return loaded;
}

// Runs the lessons --only names (all when it names none) in course order, one line each.
CourseProgress course_run_lines(const LoadedCourse& loaded, const std::vector<std::string>& only, bool headless,
                                const std::string& virtual_display_command) {
  const Json& lessons = *loaded.course.find("lessons");
  const std::vector<std::string>& folders = loaded.folders;
  CourseProgress progress;
  progress.outcomes.resize(lessons.size());
  const auto count = static_cast<std::uint32_t>(lessons.size());
  std::uint32_t number = 0;
  bool display_hint_given = false;
  for (const Json& lesson : lessons.items()) {
    ++number;
    const std::string* id = lesson.find_string("id");
    const std::string slug = lesson_slug(id != nullptr ? *id : std::string());
    // --only names a lesson as the lines print it: its folder's name, so "a-2" is the second lesson "a".
    if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const std::string& wanted) {
          return number <= folders.size() && lesson_slug(wanted) == folders[number - 1];
        }))
      continue;
    if (platform::stop_signal() != 0) {
      progress.not_run.push_back(unicode::echo_cut(number <= folders.size() ? folders[number - 1] : slug));
      continue;
    }
    const std::string& name = folders[number - 1];
    auto result = course_run_lessons(loaded.course, lesson, number, count, loaded.folder, loaded.out, headless, name);
    Json line = Json::object({{"lesson", unicode::echo_cut(name)}, {"ok", result.ok()}});
    if (result)
      line.set("result", *result);
    else
      line.set("error", result.error());
    // A second lesson of one slug gets its own folder; its line says why its name differs from its id's.
    if (name != slug)
      line.set("note", fmt::format(fmt::runtime(slug == k_speech_cache_folder
                                       ? "{} is the folder of the course's speech cache: this lesson's files are in {}"
                                       : "an earlier lesson has the slug {}: this lesson's files are in {}"),
                                   unicode::echo_cut(slug), unicode::echo_cut(name)));
    print_line(line);
    // Every lesson that follows finds no display either: the way out is said once, for the whole course.
    if (!result && !display_hint_given &&
        result.error().find(action_unopened_error(k_no_display)) != std::string::npos) {
      display_hint_given = true;
      print_error(fmt::format("{} could not open the lessons' windows: no display was found.\n"
                              "Without a display, run the same command under a virtual one:\n  {}",
                              k_maker, virtual_display_command));
    }
    if (result)
      progress.results.push_back(*result);
    else
      progress.failed = true;
    progress.outcomes[number - 1] = std::move(result);
  }
  return progress;
}

// Writes the summary and the final line, which say why the course stopped and which lessons it never
// started; gives the status.
int course_close(const LoadedCourse& loaded, CourseProgress& progress) {
  std::optional<std::string> stopped;
  if (const int signal = platform::stop_signal(); signal != 0) {
    progress.failed = true;
    stopped = platform::stop_signal_reason(signal);
    if (!progress.not_run.empty()) *stopped += fmt::format("; not run: {}", fmt::join(progress.not_run, ", "));
  }
  const double total = course_total_seconds(progress.results);
  // A run of some lessons keeps the others' entries of the earlier summary, and a failed lesson names the
  // entry of the run whose files it left.
  std::optional<Json> earlier;
  if (loaded.summary_file) earlier = earlier_summary_lessons(*loaded.summary_file, loaded.course);
  std::vector<Json> summary_results = course_summary_lessons(loaded.folders, progress.outcomes, earlier);
  const double summary_total = course_total_seconds(summary_results);
  Json lesson_results = Json::array();
  for (Json& result : summary_results) lesson_results.push_back(std::move(result));
  Json summary = Json::object({{"course", member_or_null(loaded.course, "course")},
                               {"description", member_or_null(loaded.course, "description")},
                               {"lessons", std::move(lesson_results)},
                               {"total_seconds", summary_total},
                               {"ok", !progress.failed}});
  if (stopped) summary.set("error", *stopped);
  if (loaded.summary_file) {
    // Reported, though the lessons' outcome stays what the final line says.
    if (auto written =
            platform::write_file_replacing(*loaded.summary_file, json_write(summary, JsonStyle::Indented) + "\n");
        !written)
      print_error(fmt::format("could not write {}: {}", loaded.summary_file->string(), written.error().message));
  }
  Json closing = Json::object(
      {{"done", true}, {"lessons", progress.results.size()}, {"total_seconds", total}, {"ok", !progress.failed}});
  if (stopped) closing.set("error", *stopped);
  print_line(closing);
  if (const int signal = platform::stop_signal(); signal != 0) return 128 + signal;
  return progress.failed ? 1 : 0;
}

}  // namespace

int course_run(const fs::path& course_path, const fs::path& out_folder, const std::vector<std::string>& only,
               bool headless, const std::string& virtual_display_command) {
  const std::optional<LoadedCourse> loaded = course_load(course_path, out_folder, only);
  if (!loaded) return 2;
  // A stop signal ends the lesson that runs as its own end would (lesson_read_output), and no more start.
  platform::stop_signals_install();
  CourseProgress progress = course_run_lines(*loaded, only, headless, virtual_display_command);
  return course_close(*loaded, progress);
}

}  // namespace telvar::desktop
