// Pictures made from a lesson's video: a thumbnail (one frame under a title card) and a contact sheet
// (24 frames spread over the video, each with its time). One ffmpeg run decodes the video once and writes
// every frame wanted as a PNG file in a work folder; the frames are read back and the files deleted;
// texts are drawn by the card rasteriser.
//
// --- Pictures ---
// --- Frame grabs ---
// --- Thumbnail ---
// --- Contact sheet ---
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "record/recording.h"

namespace telvar::desktop {

using CourseDone = Result<std::monostate, std::string>;

// --- Pictures ---

// Writes the picture as an RGBA PNG; "picture size" when its bytes are too few for its size.
CourseDone picture_write_png(const RecordPicture& picture, const std::filesystem::path& path);

// Reads a PNG file as premultiplied RGBA.
Result<RecordPicture, std::string> picture_read_file(const std::filesystem::path& path);

// --- Frame grabs ---

inline constexpr std::uint32_t k_thumbnail_width = 1280;
inline constexpr std::uint32_t k_thumbnail_height = 720;
inline constexpr std::uint32_t k_sheet_width = 2360;
inline constexpr std::uint32_t k_sheet_height = 1024;
inline constexpr std::uint32_t k_sheet_frame_width = 384;
inline constexpr std::uint32_t k_sheet_frame_height = 216;
inline constexpr std::size_t k_sheet_frames = 24;

// One frame wanted from a video: the frame shown at `seconds` (the first that starts then or later; the
// last one for a time within a second after the video's end), stretched to the size, written as `file`.
struct FrameGrab {
  double seconds = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::filesystem::path file;
};

// The arguments of one ffmpeg run that decodes the video once and writes every grab: the stream is split,
// one branch a grab, each selecting its frame by time and scaling it.
std::vector<std::string> course_frame_grabs_args(const std::filesystem::path& video,
                                                 const std::vector<FrameGrab>& grabs);

// Runs the grabs, reads the frames back in their order and deletes the files. A failed run leaves no
// frame file behind; a frame the run did not write fails with "could not read {}: {}".
Result<std::vector<RecordPicture>, std::string> course_grab_frames(const std::string& ffmpeg,
                                                                   const std::filesystem::path& video,
                                                                   const std::vector<FrameGrab>& grabs);

// Runs ffmpeg to its end, ended past `deadline_seconds`; a failure names the last line of its error output.
CourseDone course_run_ffmpeg(const std::string& ffmpeg, const std::vector<std::string>& args,
                             double deadline_seconds = 60);

// --- Thumbnail ---

// The title card's text layout: the size the title fits at (84 down to 44), its lines and the
// baselines, all in 32-bit floats as drawn.
struct ThumbnailLayout {
  float size = 84;
  std::vector<std::string> lines;
  std::vector<float> line_baselines;
  float kicker_baseline = 0;
  float bar_top = 0;
};
ThumbnailLayout course_thumbnail_layout(std::string_view title);

// The card's texts hold what fits on it: a title as long as a title card's, a kicker of one line. A
// longer one is refused with its size, before a lesson records and where it is drawn.
inline constexpr std::size_t k_kicker_most_chars = 50;
std::optional<std::string> course_thumbnail_text_fault(std::string_view title, std::string_view kicker);

// The 1280 × 720 card drawn over the frame: shade, kicker (upper-cased), title lines, bar, maker's word.
std::string course_thumbnail_svg(const ThumbnailLayout& layout, std::string_view kicker);

// The card drawn over a grabbed 1280 × 720 frame, written as `out`.
CourseDone course_thumbnail_over(RecordPicture frame, std::string_view title, std::string_view kicker,
                                 const std::filesystem::path& out);

// --- Contact sheet ---

// The middle of each 24th of the duration, in whole milliseconds.
std::array<double, k_sheet_frames> course_sheet_times(double duration);

// "m:ss.t": minutes not wrapped into hours, tenths cut.
std::string course_sheet_label(double seconds);

// The sheet of 24 grabbed 384 × 216 frames taken at `times`, in 6 columns and 4 rows on #0b0b10, each
// labelled with its time, written as `out`.
CourseDone course_contact_sheet_of(const std::vector<RecordPicture>& frames,
                                   const std::array<double, k_sheet_frames>& times, const std::filesystem::path& out);

// --- Both pictures ---

// What a lesson's pictures are made of.
struct LessonPictures {
  double at = 0;        // the thumbnail's time
  double duration = 0;  // the video's length, which the sheet's times divide
  std::string title;
  std::string kicker;
  std::filesystem::path work;  // where the frame files pass
  std::filesystem::path thumbnail;
  std::filesystem::path sheet;
};

// The thumbnail and then the contact sheet, their 25 frames from one decoding pass of the video.
CourseDone course_lesson_pictures(const std::string& ffmpeg, const std::filesystem::path& video,
                                  const LessonPictures& pictures);

}  // namespace telvar::desktop
