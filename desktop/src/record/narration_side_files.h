// The files written beside a recorded video: SubRip and WebVTT subtitles, the chapters list with its
// checks, and the narration script.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/platform_fs.h"
#include "record/narration_settings.h"
#include "record/narration_speech.h"

namespace telvar::desktop {

struct TimedText {
  std::string text;
  double start = 0.0;  // seconds
  double end = 0.0;
};

struct ChapterMark {
  double start = 0.0;  // seconds
  std::string title;
};

// What the side files read of a stopped recording. Captions share the cue shape of narrations.
struct SideFileSource {
  std::uint32_t fps = 30;  // 0 counts as 1
  std::uint64_t frames = 0;
  std::vector<std::pair<std::uint64_t, std::string>> chapters;  // frame, title
  std::vector<NarrationCue> caption_cues;
  std::vector<NarrationCue> narration_cues;
  std::size_t spoken_clips = 0;
  std::uint64_t silent_clips = 0;
  const NarrationSettings* narration = nullptr;  // none: no voice, no rewriting
};

// The video's folder, its stem (or "video") and the extension: out/talk.mp4 and "srt" give out/talk.srt.
std::filesystem::path record_side_file_path(const std::filesystem::path& video, std::string_view extension);

std::vector<std::string> text_split_after_marks(std::string_view text, char32_t a, char32_t b, char32_t c);
std::vector<TimedText> subtitle_cues(const std::vector<TimedText>& texts);
std::string subtitle_wrap_two_lines(std::string_view text);
// "HH:MM:SS,mmm" with `separator` before the milliseconds; hours are not wrapped.
std::string subtitle_timestamp(double seconds, char separator);
// "9:05" under an hour, "1:02:05" from an hour on.
std::string clock_label(double seconds);

std::string subtitles_srt(const std::vector<TimedText>& cues);
std::string subtitles_vtt(const std::vector<TimedText>& cues);
// Whether the chapters meet the video platform's rules, as texts in a fixed order.
std::vector<std::string> chapter_problems(const std::vector<ChapterMark>& chapters, double video_seconds);
std::string chapters_text(const std::vector<ChapterMark>& chapters);
std::string narration_script_text(const std::vector<NarrationCue>& cues, std::uint32_t fps,
                                  const std::vector<Pronunciation>& pronunciations);

// Writes `text` as the whole file; fails with "could not write {path}: {reason}".
Result<std::monostate, std::string> record_write_file(const std::filesystem::path& path, std::string_view text);
// `text` as one word for a POSIX shell: in double quotes while nothing in it is read there, else in
// single quotes.
std::string record_shell_quoted(std::string_view text);

// Side files written under new names beside their own, which they take with keep() once the video has
// taken its; those not kept are removed when the set goes. So a stop that fails leaves no side file of
// no video, and none of its own beside an older video.
class SideFileSet {
 public:
  SideFileSet() = default;
  SideFileSet(const SideFileSet&) = delete;
  SideFileSet& operator=(const SideFileSet&) = delete;
  ~SideFileSet();
  // Fails with "could not write {path}: {reason}".
  Result<std::monostate, std::string> write(const std::filesystem::path& file, std::string_view text);
  // The first file that cannot take its name ends it, as a write would, and the rest are removed.
  Result<std::monostate, std::string> keep();
  // The names of the files written, kept or not.
  const std::vector<std::filesystem::path>& names() const { return names_; }
  // Where the file last written stands until it is kept: readable under that name meanwhile.
  const std::filesystem::path& last_staged() const { return staged_.back().temporary; }

 private:
  std::vector<platform::StagedFile> staged_;
  std::vector<std::filesystem::path> names_;
};

// Writes the side files that the source calls for into `files` and adds "subtitles", "chapters" and
// "narration" to `report`, with the names the files take when kept; the first failed write ends it
// with "could not write {path}: {reason}".
Result<std::monostate, std::string> record_write_side_files(const std::filesystem::path& video,
                                                            const SideFileSource& source, Json& report,
                                                            SideFileSet& files);

}  // namespace telvar::desktop
