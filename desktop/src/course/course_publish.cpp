#include "course/course_publish.h"

namespace telvar::desktop {

Result<Json, std::string> course_publish_lesson(const LessonRecorded&) {
  return std::string("the lesson publishing files are not made yet");
}

}  // namespace telvar::desktop
