// Course mode: every selected lesson of a course file run in turn, one result line each on standard output,
// then the course summary beside the lessons' folders and the final line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"

namespace telvar::desktop {

// course_run (automation/automation_entry.h) gives the exit status: 0 when no lesson failed, 1 when one
// did, 2 when the course could not start. Its `only` holds lesson ids, compared by slug; none runs every
// lesson.

// The sum of the results' finite "seconds", rounded to thousandths.
double course_total_seconds(const std::vector<Json>& results);

}  // namespace telvar::desktop
