/*
 * Makes a lesson's two pictures from its video: a thumbnail with its text over one frame, and a
 * contact sheet of frames with their times. One ffmpeg run writes the frames as PNG files into a
 * work folder; they are read back as premultiplied RGBA and deleted. The text is built as SVG,
 * rendered to a picture of the full target size and drawn over the pixels. The frames carry no
 * times of their own, so the order of the grab list is what ties each picture to its use. A
 * failing step returns its error text and ends the work there.
 */
#include "course/course_thumbnails.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "action/action_readers.h"
#include "app/action.h"
#include "app/panel_kit.h"
#include "base/unicode.h"
#include "figures/document.h"
#include "platform/platform_fs.h"
#include "platform/platform_process.h"
#include "window/png_file.h"
#include "record/narration_speech.h"
#include "record/narration_track.h"
#include "record/record_cards.h"
#include "record/record_compose.h"
#include "record/recording.h"

namespace telvar::desktop {

namespace fs = std::filesystem;

namespace {

constexpr const char* k_font = "Liberation Sans";
constexpr std::uint8_t k_ink[3] = {0x0b, 0x0b, 0x10};  // the shade of the card and the sheet's ground

// The card's numbers: 32-bit floats in their shortest digits, never with an exponent.
std::string number(float value) { return action_float_text(value); }

// The bytes of width × height RGBA pixels; nothing when that overflows.
std::optional<std::size_t> pixel_bytes(std::uint32_t width, std::uint32_t height) {
  // Each product is checked on its own, as the first can fit where the second does not. 1280 × 720
  // gives 921,600 pixels, then 3,686,400 bytes.
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(std::size_t{width}, std::size_t{height}, &bytes) ||
      __builtin_mul_overflow(bytes, std::size_t{4}, &bytes))
    return std::nullopt;
  return bytes;
}

// The grabbed frames are named after the run (`tag`, record_run_tag), so that two courses writing into one
// folder never read or delete each other's.
FrameGrab thumbnail_grab(double at, const fs::path& work, const std::string& tag) {
  // ffmpeg scales the frame to the thumbnail's own size, so the card can later be laid over it at
  // 0, 0 with no scaling here.
  return FrameGrab{at, k_thumbnail_width, k_thumbnail_height, work / fmt::format("thumb-frame.{}.png", tag)};
}

// Gives one grab per time, in the order of `times`; course_contact_sheet_of pairs frames and times
// by that index.
std::vector<FrameGrab> sheet_grabs(const std::array<double, k_sheet_frames>& times, const fs::path& work,
                                   const std::string& tag) {
  std::vector<FrameGrab> grabs;
  for (std::size_t k = 0; k < k_sheet_frames; ++k)
    grabs.push_back(FrameGrab{times[k], k_sheet_frame_width, k_sheet_frame_height,
                              work / fmt::format("sheet{:02}.{}.png", k, tag)});
  return grabs;
}

void draw_over(RecordPicture& under, const RecordPicture& over, std::int64_t x, std::int64_t y) {
  record_draw_over(under.rgba, under.width, under.height, over, x, y, 1.0f);
}

}  // namespace

// --- Pictures ---

CourseDone picture_write_png(const RecordPicture& picture, const fs::path& path) {
  // A buffer shorter than width × height × 4 is refused, since the writer would have too few
  // pixels. A longer one is cut to that length through a copy; only an exact one is passed on as
  // it is.
  const std::optional<std::size_t> bytes = pixel_bytes(picture.width, picture.height);
  if (!bytes || picture.rgba.size() < *bytes) return std::string("picture size");
  auto written = picture.rgba.size() == *bytes
                     ? action_write_png(path, picture.width, picture.height, picture.rgba)
                     : action_write_png(path, picture.width, picture.height,
                                        std::vector<std::uint8_t>(picture.rgba.begin(),
                                                                  picture.rgba.begin() + static_cast<std::ptrdiff_t>(*bytes)));
  if (!written) return fmt::format("could not write {}: {}", path.string(), written.error());
  return std::monostate{};
}

// Reads in libpng's two steps: the first takes in the header, the second decodes into a buffer
// sized from it. The checks between them keep a bad size from reaching the allocation, and each
// return from there must free `image` first.
Result<RecordPicture, std::string> picture_read_file(const fs::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  const auto failed = [&] {
    std::string message = fmt::format("could not read {}: {}", path.string(), image.message);
    png_image_free(&image);
    return message;
  };
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return failed();
  if (image.width == 0 || image.height == 0) {
    png_image_free(&image);
    return std::string("empty picture");
  }
  const std::optional<std::size_t> bytes = pixel_bytes(image.width, image.height);
  // The row length in bytes, width × 4, has to fit libpng's signed 32-bit stride, which caps the
  // width at 536,870,911.
  if (!bytes || image.width > 0x7fffffffu / 4) {
    png_image_free(&image);
    return std::string("picture");
  }
  // Set after the first step, which fills in the file's own format, and before the second, which
  // converts to this one: grey, palette and 16-bit files all arrive as four bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  RecordPicture picture{std::vector<std::uint8_t>(*bytes), image.width, image.height};
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) return failed();
  // The reader gives straight alpha; pictures here are kept premultiplied.
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    // Each colour becomes colour × alpha / 255, with 127 added to round to the nearest: 200 at
    // alpha 128 is 25,727 / 255, so 100. At alpha 255 the sum gives the colour back, so those
    // pixels are skipped; at alpha 0 the colour becomes 0.
    const unsigned alpha = picture.rgba[i + 3];
    if (alpha == 255) continue;
    for (std::size_t c = 0; c < 3; ++c)
      picture.rgba[i + c] = static_cast<std::uint8_t>((picture.rgba[i + c] * alpha + 127) / 255);
  }
  return picture;
}

// --- Frame grabs ---

std::vector<std::string> course_frame_grabs_args(const fs::path& video, const std::vector<FrameGrab>& grabs) {
  // Each branch passes the first frame that starts at its time or later. The last frame, cloned for one
  // second after the end, stands for times after it has started.
  std::string graph = fmt::format("[0:v]tpad=stop_duration=1:stop_mode=clone,split={}", grabs.size());
  // `split` hands every grab its own copy of the stream, so the video is decoded once however many
  // frames are wanted. The pads [inK] and [outK] carry the index of the grab in `grabs`.
  for (std::size_t k = 0; k < grabs.size(); ++k) graph += fmt::format("[in{}]", k);
  for (std::size_t k = 0; k < grabs.size(); ++k) {
    const FrameGrab& grab = grabs[k];
    // A negative or non-finite time becomes 0, as it could not stand in the filter's expression as
    // a moment of the video.
    const std::string at = fmt::format("{:.3f}", std::isfinite(grab.seconds) ? std::max(grab.seconds, 0.0) : 0.0);
    // A frame passes when it is at or after the time and the frame before it was earlier, or there
    // was none. With frames 0.04 s apart and a time of 1.5, the frame at 1.48 is too early, 1.52
    // passes, and 1.56 is held back because 1.52 came before it.
    graph += fmt::format(";[in{0}]select='gte(t\\,{1})*(isnan(prev_pts)+lt(prev_pts*TB\\,{1}))',scale={2}:{3}[out{0}]",
                         k, at, grab.width, grab.height);
  }
  // One filter thread: the branches are light, and a thread pool for each of them costs more than it gives.
  std::vector<std::string> args = {"-y", "-hide_banner", "-loglevel", "error", "-filter_complex_threads", "1",
                                   "-i", video.string(), "-filter_complex", graph};
  // "-update 1": the file name is taken as it is, never as a numbered pattern.
  for (std::size_t k = 0; k < grabs.size(); ++k)
    args.insert(args.end(), {"-map", fmt::format("[out{}]", k), "-frames:v", "1", "-update", "1", grabs[k].file.string()});
  return args;
}

// Gives the pictures in the order of `grabs`, or an error and no pictures. The frame files are
// only a passage between ffmpeg and this program: they are removed on success and on failure
// alike.
Result<std::vector<RecordPicture>, std::string> course_grab_frames(const std::string& ffmpeg, const fs::path& video,
                                                                   const std::vector<FrameGrab>& grabs) {
  std::error_code ignored;
  // Each made new before ffmpeg writes it, so that nothing planted at a name is written through, and
  // only what was made here is removed.
  std::size_t made = 0;
  // Reads `made` at the time of the call. If the third file cannot be made, `made` is 2: the first
  // two are removed and whatever stands at the third name is left alone.
  const auto remove_all = [&] {
    for (std::size_t k = 0; k < made; ++k) fs::remove(grabs[k].file, ignored);
  };
  for (; made < grabs.size(); ++made)
    if (auto fresh = platform::write_new_file(grabs[made].file, ""); !fresh) {
      remove_all();
      return fmt::format("could not make {}: {}", grabs[made].file.string(), fresh.error().message);
    }
  // The run decodes the whole video, so its time grows with the video's size.
  if (auto ran = course_run_ffmpeg(ffmpeg, course_frame_grabs_args(video, grabs), narrate_pass_deadline(video)); !ran) {
    remove_all();
    return ran.error();
  }
  std::vector<RecordPicture> frames;
  frames.reserve(grabs.size());
  for (const FrameGrab& grab : grabs) {
    // A grab for which ffmpeg wrote no frame still has its empty file from above, which fails here
    // as a PNG. The cleanup then also meets files this loop has already removed, which does no
    // harm.
    auto picture = picture_read_file(grab.file);
    if (!picture) {
      remove_all();
      return picture.error();
    }
    fs::remove(grab.file, ignored);
    frames.push_back(std::move(*picture));
  }
  return frames;
}

// Shared by runs of ffmpeg whose result is a file: success gives no value, failure a text. The
// time limit is the caller's, as it depends on how much of a video the run decodes.
CourseDone course_run_ffmpeg(const std::string& ffmpeg, const std::vector<std::string>& args, double deadline_seconds) {
  platform::SpawnOptions options;
  options.output_limit = 64 * 1024;
  // ffmpeg takes key commands from standard input, so it gets none of this program's. Its messages
  // come on standard error, the one stream used below.
  options.stdin_mode = platform::StreamMode::Null;
  options.stdout_mode = platform::StreamMode::Null;
  auto child = platform::process_spawn(ffmpeg, args, options);
  if (!child) return record_ffmpeg_start_error(ffmpeg, platform::process_spawn_reason(child.error().message, ffmpeg));
  auto ran = child->communicate(std::string(), platform::deadline_in(deadline_seconds));
  if (!ran) {
    // A run past its deadline did start, so its message is passed on without the "could not start"
    // wording.
    if (ran.error().kind == platform::k_timeout_kind) return ran.error().message;
    return fmt::format("could not start ffmpeg: {}", ran.error().message);
  }
  // ffmpeg may still exit 0 when only its last write failed.
  if (ran->status != 0 || record_write_error(ran->err)) return fmt::format("ffmpeg failed: {}", record_ffmpeg_reason(ran->err));
  return std::monostate{};
}

// --- Thumbnail ---

std::optional<std::string> course_thumbnail_text_fault(std::string_view title, std::string_view kicker) {
  // The title is checked first, so when both texts are at fault the title's fault is the one
  // reported.
  if (auto fault = action_shown_text_fault("thumbnail's title", title, k_title_most_chars, "thumbnail")) return fault;
  return action_shown_text_fault("thumbnail's kicker", kicker, k_kicker_most_chars, "thumbnail");
}

// Tries sizes from 84 down to 44 in steps of 4 and keeps the first at which the wrapped title has
// at most three lines, none wider than 700. The positions are then worked out from that size and
// the number of lines.
ThumbnailLayout course_thumbnail_layout(std::string_view title) {
  constexpr float k_widest_line = 700, k_largest = 84, k_smallest = 44, k_step = 4;
  constexpr std::size_t k_most_lines = 3;
  constexpr float H = k_thumbnail_height;
  ThumbnailLayout layout;
  float s = k_largest;
  // Measures at the current `s`, held by reference, so the lines passed in must have been wrapped
  // at that same size. Widths are checked as well as the count, so one overlong line also makes
  // the text shrink.
  const auto fits = [&](const std::vector<std::string>& lines) {
    if (lines.size() > k_most_lines) return false;
    for (const std::string& line : lines)
      if (card_text_width(line, s, true) > k_widest_line) return false;
    return true;
  };
  std::vector<std::string> lines = card_wrap_text(title, s, true, k_widest_line);
  // Size and wrap change together, so `lines` always belongs to `s` on leaving. At 44 the loop
  // ends even if the title still does not fit, and the layout then holds more than three lines or
  // a wider one.
  while (!fits(lines) && s > k_smallest) {
    s -= k_step;
    lines = card_wrap_text(title, s, true, k_widest_line);
  }
  // The block of lines is centred a little below the middle; the kicker sits above it, the bar below.
  const float line_height = 1.1f * s;
  // For one line at size 84 on a picture 720 high: the line height is 92.4 and `top` is 16.8 +
  // 313.8 = 330.6. That puts the kicker's baseline at 296.6, the line's at 406.2 and the bar at
  // 449.
  const float block = static_cast<float>(lines.size()) * line_height;
  const float top = 0.2f * s + (H - block) * 0.5f;
  layout.size = s;
  layout.kicker_baseline = top - 34;
  for (std::size_t i = 0; i < lines.size(); ++i)
    layout.line_baselines.push_back(static_cast<float>(i) * line_height + (0.9f * s + top));
  layout.bar_top = block + top + 26;
  layout.lines = std::move(lines);
  return layout;
}

std::string course_thumbnail_svg(const ThumbnailLayout& layout, std::string_view kicker) {
  std::string svg = fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\">",
                                k_thumbnail_width, k_thumbnail_height);
  // The shade is nearly opaque on the left, behind the text, and fades to nothing at the right
  // edge, where the frame shows. A line of the full 700 starts at 64 and ends at 764, where the
  // shade is still about 0.76 opaque.
  svg +=
      "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">"
      "<stop offset=\"0\" stop-color=\"#0b0b10\" stop-opacity=\"0.96\"/>"
      "<stop offset=\"0.55\" stop-color=\"#0b0b10\" stop-opacity=\"0.88\"/>"
      "<stop offset=\"0.8\" stop-color=\"#0b0b10\" stop-opacity=\"0.25\"/>"
      "<stop offset=\"1\" stop-color=\"#0b0b10\" stop-opacity=\"0\"/></linearGradient></defs>"
      "<rect width=\"1280\" height=\"720\" fill=\"url(#g)\"/>";
  // Capitals come before the escaping: the other way round, an "&amp;" would become "&AMP;", which
  // XML does not know.
  svg += fmt::format(
      "<text x=\"64\" y=\"{}\" font-family=\"{}\" font-size=\"32\" font-weight=\"700\" fill=\"#f0347a\" "
      "letter-spacing=\"1\">{}</text>",
      number(layout.kicker_baseline), k_font, fig_xml_escape(app_capitals(kicker)));
  for (std::size_t i = 0; i < layout.lines.size(); ++i)
    svg += fmt::format(
        "<text x=\"64\" y=\"{}\" font-family=\"{}\" font-size=\"{}\" font-weight=\"700\" fill=\"#ffffff\">{}</text>",
        number(layout.line_baselines[i]), k_font, number(layout.size), fig_xml_escape(layout.lines[i]));
  svg += fmt::format("<rect x=\"64\" y=\"{}\" width=\"120\" height=\"8\" rx=\"4\" fill=\"#f0347a\"/>",
                     number(layout.bar_top));
  svg += fmt::format(
      "<text x=\"64\" y=\"664\" font-family=\"{}\" font-size=\"34\" font-weight=\"700\" fill=\"#eeedf3\">TELVAR</text>",
      k_font);
  return svg + "</svg>";
}

// Takes the frame by value because the card is drawn into its pixels. The frame should have the
// thumbnail's size, as thumbnail_grab asks for, since the card is laid at 0, 0 unscaled. `out` is
// touched only once the text has passed its check and the card is drawn.
CourseDone course_thumbnail_over(RecordPicture frame, std::string_view title, std::string_view kicker,
                                 const fs::path& out) {
  if (auto fault = course_thumbnail_text_fault(title, kicker)) return std::move(*fault);
  const auto card =
      card_render(course_thumbnail_svg(course_thumbnail_layout(title), kicker), k_thumbnail_width, k_thumbnail_height);
  if (!card) return "the thumbnail could not be drawn: " + card.error();
  draw_over(frame, *card, 0, 0);
  return picture_write_png(frame, out);
}

// --- Contact sheet ---

std::array<double, k_sheet_frames> course_sheet_times(double duration) {
  // Each time is the middle of one of equal parts of the video, which keeps clear of its very
  // start and end: with parts of 10 s the times are 5, 15, 25 and so on. They are rounded to
  // thousandths, the precision that the grab's filter is given.
  const double step = duration / static_cast<double>(k_sheet_frames);
  std::array<double, k_sheet_frames> times{};
  for (std::size_t k = 0; k < k_sheet_frames; ++k)
    times[k] = std::round((static_cast<double>(k) + 0.5) * step * 1000) / 1000;
  return times;
}

std::string course_sheet_label(double seconds) {
  const double rounded = std::round(seconds * 1000);
  // Negative and not-a-number times count as 0; the cast saturates beyond the 64-bit range.
  const std::uint64_t ms = rounded > 0 ? (rounded < 1.8e19 ? static_cast<std::uint64_t>(rounded) : UINT64_MAX) : 0;
  // Tenths are cut, not rounded: 75.26 s is 75,260 ms and reads "1:15.2". Minutes run on past 59,
  // so an hour reads "60:00.0".
  return fmt::format("{}:{:02}.{}", ms / 60000, ms / 1000 % 60, ms / 100 % 10);
}

CourseDone course_contact_sheet_of(const std::vector<RecordPicture>& frames,
                                   const std::array<double, k_sheet_frames>& times, const fs::path& out) {
  // Index 7 falls in column 1, row 1, so its frame is drawn at x = 392 + 8 = 400 and y = 254 + 8 =
  // 262. The steps have to exceed the frame's size, and the row step must also leave room for the
  // label.
  constexpr std::uint32_t k_columns = 6, k_column_step = 392, k_row_step = 254, k_margin = 8;
  RecordPicture sheet{std::vector<std::uint8_t>(std::size_t{k_sheet_width} * k_sheet_height * 4), k_sheet_width,
                      k_sheet_height};
  // The ground is opaque, so its premultiplied colour is the colour itself, and a place without a
  // frame shows it plain.
  for (std::size_t i = 0; i < sheet.rgba.size(); i += 4) {
    std::memcpy(&sheet.rgba[i], k_ink, 3);
    sheet.rgba[i + 3] = 255;
  }
  // All labels go into one SVG of the sheet's size, rendered once and laid over at 0, 0, so they
  // use the same coordinates as the frames. They hold only digits, a colon and a dot, and need no
  // escaping.
  std::string labels = fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\">",
                                   k_sheet_width, k_sheet_height);
  for (std::uint32_t k = 0; k < k_sheet_frames && k < frames.size(); ++k) {
    const std::uint32_t column = k % k_columns, row = k / k_columns;
    draw_over(sheet, frames[k], column * k_column_step + k_margin, row * k_row_step + k_margin);
    // The label stands 22 pixels below its frame, 4 pixels in from the frame's left edge.
    labels += fmt::format(
        "<text x=\"{}\" y=\"{}\" font-family=\"{}\" font-size=\"20\" fill=\"#d6d4dd\">{}</text>",
        column * k_column_step + k_margin + 4, row * k_row_step + k_margin + k_sheet_frame_height + 22, k_font,
        course_sheet_label(times[k]));
  }
  labels += "</svg>";
  const auto drawn = card_render(labels, k_sheet_width, k_sheet_height);
  if (!drawn) return "the labels could not be drawn: " + drawn.error();
  draw_over(sheet, *drawn, 0, 0);
  return picture_write_png(sheet, out);
}

// --- Both pictures ---

CourseDone course_lesson_pictures(const std::string& ffmpeg, const fs::path& video, const LessonPictures& pictures) {
  const std::array<double, k_sheet_frames> times = course_sheet_times(pictures.duration);
  // One tag names all the frame files of this call, the thumbnail's and the sheet's.
  const std::string tag = record_run_tag();
  std::vector<FrameGrab> grabs = sheet_grabs(times, pictures.work, tag);
  // The thumbnail's frame goes first so that one ffmpeg run serves both pictures; the steps below
  // rely on finding it at the front.
  grabs.insert(grabs.begin(), thumbnail_grab(pictures.at, pictures.work, tag));
  auto frames = course_grab_frames(ffmpeg, video, grabs);
  if (!frames) return frames.error();
  if (auto made = course_thumbnail_over(std::move(frames->front()), pictures.title, pictures.kicker,
                                        pictures.thumbnail);
      !made)
    return made;
  // With the thumbnail's frame gone, frame k again belongs to time k; left in, every label would
  // be off by one. A failure from here on leaves the thumbnail already written.
  frames->erase(frames->begin());
  return course_contact_sheet_of(*frames, times, pictures.sheet);
}

}  // namespace telvar::desktop
