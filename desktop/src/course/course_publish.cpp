/*
 * Prepares a recorded lesson for publishing: it makes the thumbnail and contact sheet, writes a
 * metadata file beside the video and returns a short summary for the course. The facts come from
 * the course file, the lesson's own entry and the recording's report, with defaults or nulls where
 * a member is absent. Order matters, because the metadata states the thumbnail's size and which
 * files exist, so the pictures have to be made first. The small helpers hold the rules for falling
 * back from one source to the next.
 */
#include "course/course_publish.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <fmt/format.h>

#include "automation/step_runner.h"
#include "base/unicode.h"
#include "course/course_data.h"
#include "course/course_thumbnails.h"
#include "diagnostics/identity.h"
#include "record/recording.h"

namespace telvar::desktop {

namespace fs = std::filesystem;

namespace {

// The value at a path of member names, or nullptr.
const Json* member_at(const Json& value, std::initializer_list<std::string_view> names) {
  // The walk ends at the first name not found, so callers can ask for a nested member without
  // testing each level. The result points into `value`, which has to outlive it.
  const Json* at = &value;
  for (std::string_view name : names)
    if (at = at->find(name); at == nullptr) return nullptr;
  return at;
}

// Only an absent member takes the fallback; one that is present but null is copied as null.
Json copy_or(const Json* value, Json fallback) { return value != nullptr ? *value : std::move(fallback); }

// A value of another kind takes the fallback as an absent one does, while an empty text is still a
// text and is kept.
std::string text_or(const Json* value, std::string_view fallback) {
  return value != nullptr && value->is_string() ? value->as_string() : std::string(fallback);
}

// A file that is missing or not UTF-8 reads as the empty text.
std::string read_text(const fs::path& path) {
  // The error is dropped here, so a lesson without a readable chapter file just gets no chapter
  // section.
  auto text = course_read_text(path);
  return text ? std::move(*text) : std::string();
}

// The bare file name when the lesson folder has an entry of that name, else null.
Json file_entry(const fs::path& folder, const std::string& name) {
  // The entry itself is looked at, not what a link leads to, so a link whose target is gone still
  // counts. With the error code nothing is thrown, and a failed lookup reads as null.
  std::error_code error;
  return fs::exists(fs::symlink_status(folder / name, error)) ? Json(name) : Json();
}

// Members are set even when their file is absent, with null as the value, so the set of names is
// the same for every lesson.
Json lesson_files(const fs::path& folder, const std::string& slug) {
  Json files = Json::object();
  for (const auto& [member, ending] : k_lesson_video_files) files.set(member, file_entry(folder, slug + std::string(ending)));
  for (const auto& [member, ending] : {std::pair{"script", ".script.json"}, std::pair{"log", ".log.jsonl"}})
    files.set(member, file_entry(folder, slug + ending));
  return files;
}

// The report's narration with its script named by the bare file name, as every file of the lesson is.
Json narration_facts(const Json& report) {
  // Works on a copy, leaving the report as it was; a report without narration gives null.
  Json narration = copy_or(report.find("narration"), Json());
  // The bare name is a finished string before `set` replaces the text that `script` points at.
  if (const std::string* script = narration.is_object() ? narration.find_string("script") : nullptr)
    narration.set("script", fs::path(*script).filename().string());
  return narration;
}

}  // namespace

// The thumbnail's own title comes first, then the lesson's title, then the slug.
std::string lesson_thumbnail_title(const Json& lesson, std::string_view slug) {
  return text_or(member_at(lesson, {"thumbnail", "title"}), text_or(lesson.find("title"), slug));
}

std::string lesson_thumbnail_kicker(const Json& lesson, std::uint32_t number, std::uint32_t count) {
  return text_or(member_at(lesson, {"thumbnail", "kicker"}), fmt::format("Lesson {} of {}", number, count));
}

// Moves the wanted moment off any title card it falls on, to that card's end. With 60 seconds of
// video, cards from 20 to 25 and 25 to 30, and 24 wanted, the first card moves it to 25 and the
// second to 30. One pass is enough because the cards are in order.
double lesson_thumbnail_moment(double wanted, double seconds, const Json& report) {
  // A video shorter than a tenth of a second gives 0 here, which keeps the upper bound of the
  // clamp from falling below its lower one.
  const double last = std::max(seconds - 0.1, 0.0);
  // The finite test comes before the clamp because a NaN would pass through it unchanged.
  double at = std::clamp(std::isfinite(wanted) ? wanted : 0.0, 0.0, last);
  const Json* cards = report.find("title_cards");
  if (cards == nullptr || !cards->is_array()) return at;
  // Cards come in the order they were shown; one may follow another at once.
  for (const Json& card : cards->items()) {
    if (!card.is_array() || card.items().size() != 2 || !card.items()[0].is_number() || !card.items()[1].is_number())
      continue;
    const double from = card.items()[0].as_double(), to = card.items()[1].as_double();
    // A card's end is not part of the card, so a moment exactly there stays unless the next card
    // starts at it.
    if (at >= from && at < to) at = std::min(to, last);
  }
  return at;
}

// Joins up to three parts with a blank line between those that are there: the description, the
// chapters under their heading, and the footer. An empty part leaves no gap, and with all three
// empty the result is empty.
std::string lesson_description_text(std::string_view description, std::string_view chapters, bool with_chapters,
                                    std::string_view footer) {
  std::string text(unicode::trim_white_space(description));
  const std::string_view chapter_list = unicode::trim_white_space(chapters);
  if (with_chapters && !chapter_list.empty()) {
    // Only the end is trimmed: a chapter list may be indented on purpose.
    if (!text.empty()) text += "\n\n";
    text += "Chapters\n";
    // The pointer difference is the length of the leading white space, since the trimmed view lies
    // within `chapters`. For two spaces, "0:00 A" and a line break, it is 2 + 6, which keeps the
    // indent and drops the break.
    text += chapters.substr(0, static_cast<std::size_t>(chapter_list.data() - chapters.data()) + chapter_list.size());
  }
  const std::string_view footer_text = unicode::trim_white_space(footer);
  if (!footer_text.empty()) {
    if (!text.empty()) text += "\n\n";
    text += footer_text;
  }
  return text;
}

Result<Json, std::string> course_publish_lesson(const LessonRecorded& l) {
  // Without a numeric length the video counts as 0 seconds long, which puts the thumbnail at its
  // very start.
  const Json* reported_seconds = l.report.find("seconds");
  const double seconds =
      reported_seconds != nullptr && reported_seconds->is_number() ? reported_seconds->as_double() : 0.0;
  const fs::path video = l.folder / (l.slug + ".mp4");
  // Looked for before anything is written, so a missing ffmpeg ends the call with no new files.
  const std::optional<std::string> ffmpeg = record_find_ffmpeg();
  if (!ffmpeg) return std::string("ffmpeg is needed for a course (thumbnails, contact sheets)");
  const std::string title = text_or(l.lesson.find("title"), l.slug);
  const std::string course_title = text_or(l.course.find("course"), "");

  // The frame 40 % into the video unless the lesson names one, never past the last tenth of a second.
  const Json* at = member_at(l.lesson, {"thumbnail", "at"});
  const double wanted = at != nullptr && at->is_number() ? at->as_double() : 0.4 * seconds;
  const double at_seconds = lesson_thumbnail_moment(wanted, seconds, l.report);
  const std::string thumbnail_title = lesson_thumbnail_title(l.lesson, l.slug);
  const std::string kicker = lesson_thumbnail_kicker(l.lesson, l.number, l.count);
  const fs::path thumbnail = l.folder / (l.slug + ".thumbnail.png");
  const LessonPictures pictures{at_seconds, seconds, thumbnail_title, kicker, l.folder, thumbnail,
                                l.folder / (l.slug + ".contact.png")};
  // A failure here returns before the metadata is written.
  if (auto made = course_lesson_pictures(*ffmpeg, video, pictures); !made) return made.error();

  const std::string chapters = read_text(l.folder / (l.slug + ".chapters.txt"));
  // Anything but a true in the report counts as false and keeps the chapters out of the
  // description.
  const Json* youtube = member_at(l.report, {"chapters", "youtube_ok"});
  const bool youtube_ok = youtube != nullptr && youtube->is_bool() && youtube->as_bool();
  const std::string description = text_or(l.lesson.find("description"), "");
  std::error_code size_error;
  // Taken once the pictures are made; a failed lookup is recorded as 0 bytes rather than ending
  // the call.
  const std::uintmax_t thumbnail_size = fs::file_size(thumbnail, size_error);

  Json video_facts = Json::object();
  for (const char* name : {"width", "height", "fps", "frames", "digest"})
    video_facts.set(name, copy_or(l.report.find(name), Json()));
  // A lesson's tags replace the course's altogether, even when its list is empty.
  const Json* lesson_tags = l.lesson.find("tags");
  // Rounded to one decimal: 12.34 becomes 123.4, then 123, then 12.3.
  const double render_seconds = std::round(l.run_seconds * 10) / 10;

  // "description" is the joined text with chapters and footer, "summary" the lesson's own words
  // alone.
  Json metadata = Json::object({
      {"course", course_title},
      {"lesson", l.number},
      {"of", l.count},
      {"id", l.slug},
      {"title", title},
      {"description", lesson_description_text(description, chapters, youtube_ok, text_or(l.course.find("footer"), ""))},
      {"summary", description},
      {"tags", lesson_tags != nullptr ? *lesson_tags : copy_or(l.course.find("tags"), Json::array())},
      {"language", text_or(l.course.find("language"), "en")},
      {"category_id", text_or(l.course.find("category_id"), "27")},
      {"privacy", "private"},
      {"made_for_kids", false},
      {"duration_seconds", seconds},
      {"files", lesson_files(l.folder, l.slug)},
      {"thumbnail_bytes", size_error ? std::uintmax_t{0} : thumbnail_size},
      {"chapters", copy_or(member_at(l.report, {"chapters", "list"}), Json::array())},
      {"chapters_youtube_ok", youtube_ok},
      {"chapter_problems", copy_or(member_at(l.report, {"chapters", "problems"}), Json::array())},
      {"narration", narration_facts(l.report)},
      {"audio", copy_or(l.report.find("audio"), Json())},
      {"video", std::move(video_facts)},
      {"render_seconds", render_seconds},
      {"made_with", app_name() + " " + k_version},
  });
  const fs::path metadata_file = l.folder / (l.slug + ".metadata.json");
  if (auto written = app_write_text_file(metadata_file, json_write(metadata, JsonStyle::Indented) + "\n"); !written)
    return written.error();

  // The metadata path is built from the slug as folder and file name with a forward slash, not
  // from `l.folder`, so it stays relative.
  return Json::object({
      {"id", l.slug},
      {"title", title},
      {"seconds", seconds},
      {"metadata", l.slug + "/" + l.slug + ".metadata.json"},
      {"chapters_youtube_ok", youtube_ok},
      {"spoken", copy_or(member_at(l.report, {"narration", "spoken"}), Json())},
      {"loudness_lufs", copy_or(member_at(l.report, {"audio", "loudness_lufs"}), Json())},
      {"digest", copy_or(l.report.find("digest"), Json())},
      {"render_seconds", render_seconds},
  });
}

}  // namespace telvar::desktop
