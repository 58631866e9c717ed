// Pictures made from a lesson's video: a thumbnail (one frame under a title card) and a contact sheet
// (24 frames spread over the video, each with its time). ffmpeg grabs each frame into a PNG file in a
// work folder, the frame is read back and the file deleted; texts are drawn by the card rasteriser.
//
// --- Pictures ---
// --- Frame grabs ---
// --- Thumbnail ---
// --- Contact sheet ---
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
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

// The thirteen arguments that make ffmpeg write the frame at `seconds`, stretched to the size, as `frame`.
std::vector<std::string> course_frame_grab_args(const std::filesystem::path& video, double seconds,
                                                std::uint32_t width, std::uint32_t height,
                                                const std::filesystem::path& frame);

// Runs ffmpeg to its end; a failure names the last line of its error output. Never timed out: a long
// video may take long to seek.
CourseDone course_run_ffmpeg(const std::string& ffmpeg, const std::vector<std::string>& args);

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

// The 1280 × 720 card drawn over the frame: shade, kicker (upper-cased), title lines, bar, maker's word.
std::string course_thumbnail_svg(const ThumbnailLayout& layout, std::string_view kicker);

// The frame at `at` with the card over it, written as `out`; the frame file passes through `work`.
CourseDone course_thumbnail(const std::string& ffmpeg, const std::filesystem::path& video, double at,
                            std::string_view title, std::string_view kicker, const std::filesystem::path& work,
                            const std::filesystem::path& out);

// --- Contact sheet ---

// The middle of each 24th of the duration, in whole milliseconds.
std::array<double, k_sheet_frames> course_sheet_times(double duration);

// "m:ss.t": minutes not wrapped into hours, tenths cut.
std::string course_sheet_label(double seconds);

// The 24 frames in 6 columns and 4 rows on #0b0b10, each labelled with its time, written as `out`.
CourseDone course_contact_sheet(const std::string& ffmpeg, const std::filesystem::path& video, double duration,
                                const std::filesystem::path& work, const std::filesystem::path& out);

}  // namespace telvar::desktop
