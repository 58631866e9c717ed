// Course mode: every selected lesson of a course file run in turn, one result line each on standard output,
// then the course summary beside the lessons' folders and the final line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace telvar::desktop {

// course_run (automation/automation_entry.h) gives the exit status: 0 when no lesson failed, 1 when one
// did, 2 when the course could not start. Its `only` holds lesson ids, compared by slug; none runs every
// lesson.

// Where the summary goes: "course.json" in `out` when that name is free or holds an earlier summary of this
// course, else "course-summary.json" under the same rule, with one line on standard error; nothing when
// both names hold other files (the course file itself included), which are never replaced.
std::optional<std::filesystem::path> course_summary_file(const std::filesystem::path& out,
                                                         const std::filesystem::path& course_path, const Json& course);

// The folder name of each lesson in course order: its slug, with "-2", "-3", ... added to a slug that an
// earlier lesson has, so that no two lessons write into one folder. A suffixed name never takes a slug
// that another lesson has of its own, nor the speech cache's folder (k_speech_cache_folder); a lesson without a text id (refused, it makes no folder) is "lesson".
// Linear in the lessons, however many share a slug; a stop signal ends it with the names given so far.
// `names_tried`, when given, counts the names looked at, which grows with the count of lessons.
std::vector<std::string> course_lesson_folders(const Json& lessons, std::uint64_t* names_tried = nullptr);

// The refusal of an --only value whose slug names no lesson (`folders`: course_lesson_folders), naming the
// lessons there are; nothing when each names one.
std::optional<std::string> course_only_fault(const std::vector<std::string>& folders,
                                             const std::vector<std::string>& only);

// The summary's lessons in course order: a lesson that ran gives its result, or when it failed an entry
// {"id", "ok": false, "error"} with "earlier", the `earlier` summary's good entry of the lesson, whose files
// it left; one that did not run keeps its entry of the `earlier` summary's lessons, matched by "id", when
// there is one.
std::vector<Json> course_summary_lessons(const std::vector<std::string>& folders,
                                         const std::vector<std::optional<Result<Json, std::string>>>& outcomes,
                                         const std::optional<Json>& earlier);

// The sum of the results' finite "seconds", rounded to thousandths.
double course_total_seconds(const std::vector<Json>& results);

}  // namespace telvar::desktop
