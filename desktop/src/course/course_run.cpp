#include "course/course_run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "automation/automation_entry.h"
#include "course/course_data.h"
#include "course/lesson_run.h"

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

}  // namespace

double course_total_seconds(const std::vector<Json>& results) {
  double sum = 0;
  for (const Json& result : results) {
    const Json* seconds = result.find("seconds");
    if (seconds != nullptr && seconds->is_number() && std::isfinite(seconds->as_double())) sum += seconds->as_double();
  }
  return std::round(sum * 1000) / 1000;
}

int course_run(const fs::path& course_path, const fs::path& out_folder, const std::vector<std::string>& only,
               bool headless) {
  auto text = course_read_text(course_path);
  if (!text) {
    print_error(fmt::format("could not read the course {}: {}", course_path.string(), text.error().message));
    return 2;
  }
  auto course = json_parse(*text);
  if (!course) {
    print_error(fmt::format("could not read the course {}: {}", course_path.string(), course.error().message));
    return 2;
  }
  const fs::path course_folder =
      course_path.parent_path().empty() ? fs::path() : canonical_or_same(course_path.parent_path());
  const Json* lessons = course->find("lessons");
  if (lessons == nullptr || !lessons->is_array()) {
    print_error(fmt::format(R"({}: the course has no "lessons" list)", course_path.string()));
    return 2;
  }
  std::error_code error;
  fs::create_directories(out_folder, error);
  if (error) {
    print_error(fmt::format("could not make {}: {}", out_folder.string(), error.message()));
    return 2;
  }
  const fs::path out = canonical_or_same(out_folder);

  // A course file kept in the out folder as course.json would be overwritten by the summary.
  fs::path summary_file = out / "course.json";
  if (fs::equivalent(summary_file, course_path, error)) {
    summary_file = out / "course-summary.json";
    print_error(fmt::format("{} is the course file itself: the summary goes into {}", (out / "course.json").string(),
                            summary_file.string()));
  }

  std::vector<Json> results;
  bool failed = false;
  const auto count = static_cast<std::uint32_t>(lessons->size());
  std::uint32_t number = 0;
  for (const Json& lesson : lessons->items()) {
    ++number;
    const std::string* id = lesson.find_string("id");
    const std::string slug = lesson_slug(id != nullptr ? *id : std::string());
    if (!only.empty() &&
        std::none_of(only.begin(), only.end(), [&](const std::string& wanted) { return lesson_slug(wanted) == slug; }))
      continue;
    auto result = course_run_lessons(*course, lesson, number, count, course_folder, out, headless);
    if (result) {
      print_line(Json::object({{"lesson", slug}, {"ok", true}, {"result", *result}}));
      results.push_back(std::move(*result));
    } else {
      print_line(Json::object({{"lesson", slug}, {"ok", false}, {"error", result.error()}}));
      failed = true;
    }
  }

  const double total = course_total_seconds(results);
  Json lesson_results = Json::array();
  for (Json& result : results) lesson_results.push_back(std::move(result));
  const Json summary = Json::object({{"course", member_or_null(*course, "course")},
                                     {"description", member_or_null(*course, "description")},
                                     {"lessons", std::move(lesson_results)},
                                     {"total_seconds", total},
                                     {"ok", !failed}});
  {
    std::ofstream file(summary_file, std::ios::binary | std::ios::trunc);
    if (file) file << json_write(summary, JsonStyle::Indented) << '\n';
    file.close();
    // Reported, though the lessons' outcome stays what the final line says.
    if (file.fail()) print_error(fmt::format("could not write {}", summary_file.string()));
  }
  print_line(Json::object({{"done", true},
                           {"lessons", summary.find("lessons")->size()},
                           {"total_seconds", total},
                           {"ok", !failed}}));
  return failed ? 1 : 0;
}

}  // namespace telvar::desktop
