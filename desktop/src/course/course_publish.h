// The publishing steps of a recorded lesson: its thumbnail, contact sheet and metadata file beside the
// video, and the lesson result that the course summary collects.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace telvar::desktop {

struct LessonRecorded {
  const Json& course;
  const Json& lesson;
  std::uint32_t number = 0;  // from 1
  std::uint32_t count = 0;
  std::string slug;
  std::filesystem::path folder;  // the lesson folder, beside the video
  const Json& report;            // the record stop report
  double run_seconds = 0;        // from just before the child started to just after it ended
};

// The texts drawn on the lesson's thumbnail: its title (the thumbnail's own, else the lesson's, else the
// slug) and the kicker above it (the thumbnail's own, else "Lesson {number} of {count}").
std::string lesson_thumbnail_title(const Json& lesson, std::string_view slug);
std::string lesson_thumbnail_kicker(const Json& lesson, std::uint32_t number, std::uint32_t count);

// The moment of the video the thumbnail is drawn over: `wanted` (the lesson's own, else 40 % in), moved
// past any title card of the report's "title_cards" ([from, to] seconds) it falls in, so that the
// thumbnail's text never lies over the card's; never past the last tenth of a second.
double lesson_thumbnail_moment(double wanted, double seconds, const Json& report);

// A lesson's files beside its video that describe that video, by their name in the metadata and their
// ending after the slug: what the metadata lists, and what a run that fails puts back together.
struct LessonFileKind {
  std::string_view member, ending;
};
inline constexpr LessonFileKind k_lesson_video_files[] = {
    {"video", ".mp4"},          {"subtitles_srt", ".srt"},   {"subtitles_vtt", ".vtt"},
    {"chapters", ".chapters.txt"}, {"narration_script", ".narration.txt"}, {"thumbnail", ".thumbnail.png"},
    {"contact_sheet", ".contact.png"}};

// The lesson result, or the lesson's error text.
Result<Json, std::string> course_publish_lesson(const LessonRecorded& lesson);

// The video's description: the lesson's own text, then its chapter list when it is to be shown, then
// the course's footer, blank parts left out.
std::string lesson_description_text(std::string_view description, std::string_view chapters, bool with_chapters,
                                    std::string_view footer);

}  // namespace telvar::desktop
