// Cards drawn from SVG by librsvg on cairo with the embedded figure fonts.
#include "record/record_cards.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>
#include <fmt/format.h>
#include <librsvg/rsvg.h>

#include "action/action_readers.h"
#include "base/unicode.h"
#include "compute/figure_draw.h"
#include "figures/document.h"
#include "record/record_compose.h"
#include "theme/figure_fonts.h"

namespace telvar::desktop {

namespace {

using Done = Result<std::monostate, std::string>;

// A row this wide at four bytes a pixel takes 2,147,483,644 bytes, still below 2^31. Both
// card_render and the functions that draw into a recording refuse anything wider.
constexpr std::uint32_t k_widest = 536'870'911;
constexpr const char* k_svg_open = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\">";

// Parses an SVG text once the embedded fonts are ready, since any text in it is laid out with
// them. On success the caller owns the handle and must release it with g_object_unref; on failure
// there is nothing to release. GLib's own error text is freed and replaced by a fixed message.
Result<RsvgHandle*, std::string> read_svg(std::string_view svg) {
  const SvgOptions& fonts = data_figure_fonts();
  if (auto ready = compute_text_layout_ready(fonts); !ready) return compute_not_drawn_message(ready.error());
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (error != nullptr) g_error_free(error);
  if (handle == nullptr) return std::string("its drawing did not read");
  rsvg_handle_set_dpi(handle, fonts.dpi);
  return handle;
}

float rounded(float v) { return std::round(v); }

}  // namespace

// Draws the SVG at its own size into a width by height picture: what lies beyond the picture is
// clipped and what the SVG leaves uncovered keeps the surface's initial content. A zero side
// becomes one pixel. The handle, the cairo context and the surface are released by hand, so a new
// early return must release whichever exist by then.
Result<RecordPicture, std::string> card_render(std::string_view svg, std::uint32_t width, std::uint32_t height) {
  if (width > k_widest) return fmt::format("it would be {} pixels wide, more than {}", width, k_widest);
  auto read = read_svg(svg);
  if (!read) return read.error();
  RsvgHandle* handle = *read;
  RecordPicture picture;
  picture.width = std::max<std::uint32_t>(width, 1);
  picture.height = std::max<std::uint32_t>(height, 1);
  auto made = compute_picture_surface(picture.width, picture.height);
  if (!made) {
    g_object_unref(handle);
    return compute_not_drawn_message(made.error());
  }
  cairo_surface_t* surface = *made;
  cairo_t* cr = cairo_create(surface);
  gdouble doc_w = 0, doc_h = 0;
  // An SVG whose size cannot be told in pixels, such as one given in percentages, takes the
  // picture's size as its viewport instead.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &doc_w, &doc_h)) doc_w = picture.width, doc_h = picture.height;
  const RsvgRectangle viewport{0, 0, doc_w, doc_h};  // the document's own size: drawn unscaled
  GError* error = nullptr;
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  cairo_destroy(cr);
  g_object_unref(handle);
  if (drawn) {
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    picture.rgba.resize(std::size_t{picture.width} * picture.height * 4);
    std::uint8_t* to = picture.rgba.data();
    for (std::uint32_t row = 0; row < picture.height; ++row) {
      // Rows are found by the stride, which may be larger than four bytes times the width.
      const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride));
      for (std::uint32_t column = 0; column < picture.width; ++column, to += 4) {
        // Each pixel is one native-endian 32-bit word with alpha on top, so shifts give the same
        // bytes on any machine: 0xff0b0b10 becomes 11, 11, 16, 255. The colours are copied as
        // cairo holds them, without dividing by alpha.
        const std::uint32_t argb = pixels[column];
        to[0] = static_cast<std::uint8_t>(argb >> 16), to[1] = static_cast<std::uint8_t>(argb >> 8);
        to[2] = static_cast<std::uint8_t>(argb), to[3] = static_cast<std::uint8_t>(argb >> 24);
      }
    }
  }
  cairo_surface_destroy(surface);
  if (!drawn) return std::string("librsvg could not draw it");
  return picture;
}

namespace {
// Grows by the byte length of each text passed to card_text_width on this thread, blank texts
// included, and is not reset here, so a caller compares two readings to see the work between them.
thread_local std::uint64_t t_measured_bytes = 0;
}  // namespace

std::uint64_t card_text_measured_bytes() { return t_measured_bytes; }

// Lays the text out in a throwaway SVG starting at x = 0 and takes the right edge of its logical
// box, which counts the glyphs' advances and not just their ink. Blank text is 0 wide, so the
// width of a space has to be found by difference, as wrap_words does.
float card_text_width(std::string_view text, float size, bool bold) {
  t_measured_bytes += text.size();
  if (unicode::trim_white_space(text).empty()) return 0;
  const std::string svg = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"{}\"><text id=\"t\" x=\"0\" y=\"{}\" "
      "font-family=\"{}, DejaVu Sans\" font-size=\"{}\" font-weight=\"{}\">{}</text></svg>",
      3 * size, 2 * size, "Liberation Sans", size, bold ? 700 : 400, fig_xml_escape(text));
  // Used when the SVG cannot be read or laid out: 0.55 of the font size per character, so ten
  // characters at size 20 count as 110. Wrapping then still works, only less exactly.
  const float fallback = size * static_cast<float>(unicode::utf8_count(text)) * 0.55f;
  auto read = read_svg(svg);
  if (!read) return fallback;
  RsvgHandle* handle = *read;
  const RsvgRectangle viewport{0, 0, 20000, 3.0 * size};
  RsvgRectangle ink{}, logical{};
  GError* error = nullptr;
  const bool laid = rsvg_handle_get_geometry_for_layer(handle, "#t", &viewport, &ink, &logical, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  g_object_unref(handle);
  if (!laid) return fallback;
  return std::max(0.0f, static_cast<float>(logical.x + logical.width));
}

namespace {

// The pieces of a word wider than `limit`, each the longest run of characters that fits (at least one
// character). A piece holds at most about as many characters as the narrowest glyphs put in one line,
// so each measurement is of a line's length, not the whole word's.
std::vector<std::string> card_break_word(std::string_view word, float size, bool bold, float limit) {
  // With a limit of 100 at size 20 this is 100 / 4 + 1 = 26 characters. The floor of 1 keeps the
  // conversion valid when the limit is zero or negative.
  const std::size_t most = static_cast<std::size_t>(std::max(1.0f, limit / (0.2f * size))) + 1;
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < word.size()) {
    const std::string_view rest = word.substr(at);
    // Binary search for the longest prefix that fits, taking width to grow with length. One
    // character is accepted without being measured, so even a glyph wider than the limit makes a
    // piece and the outer loop moves on.
    std::size_t lo = 1, hi = std::min(unicode::utf8_count(rest), most);
    while (lo < hi) {
      // Rounding up matters: with lo = 1 and hi = 2, rounding down would give mid = 1 again and
      // the loop would not end.
      const std::size_t mid = (lo + hi + 1) / 2;
      if (card_text_width(rest.substr(0, unicode::utf8_offset(rest, mid)), size, bold) <= limit) lo = mid;
      else hi = mid - 1;
    }
    const std::size_t bytes = unicode::utf8_offset(rest, lo);
    pieces.emplace_back(rest.substr(0, bytes));
    at += bytes;
  }
  return pieces;
}

}  // namespace

namespace {

// What wrap_words does with a word wider than the limit: leave it whole on a line of its own, or
// break it over several lines.
enum class WideWord : std::uint8_t { StandsAlone, IsCut };

// Fills lines greedily, word by word. Any run of white space between words becomes one blank, line
// breaks in the text included, and blank text gives no lines at all.
std::vector<std::string> wrap_words(std::string_view text, float size, bool bold, float limit, WideWord wide) {
  // Each word is measured once and a line's width is the sum of its words and blanks, so the work grows
  // with the text, not with the square of a line's length.
  const float blank = std::max(0.0f, card_text_width("x x", size, bold) - card_text_width("xx", size, bold));
  std::vector<std::string> lines;
  std::string line;
  float line_width = 0;
  std::size_t at = unicode::skip_white_spaces(text, 0);
  while (at < text.size()) {
    std::size_t end = at;
    // The test for white space works on the copy in probe, reset to end after each character, so
    // end itself stops at the first white space after the word.
    for (std::size_t probe = end; end < text.size() && !unicode::skip_white_space(text, probe); probe = end)
      unicode::utf8_next(text, end);
    const std::string_view word = text.substr(at, end - at);
    at = unicode::skip_white_spaces(text, end);
    float width = card_text_width(word, size, bold);
    // The line so far is closed and the pieces follow on lines of their own, except the last,
    // which stays open so that the next words can join it. The word is not empty, so there is at
    // least one piece to take.
    if (width > limit && wide == WideWord::IsCut) {
      if (!line.empty()) lines.push_back(std::move(line));
      std::vector<std::string> pieces = card_break_word(word, size, bold, limit);
      line = std::move(pieces.back());
      pieces.pop_back();
      for (std::string& piece : pieces) lines.push_back(std::move(piece));
      line_width = card_text_width(line, size, bold);
      continue;
    }
    if (line.empty()) {
      line = word;
      line_width = width;
    } else if (line_width + blank + width > limit) {
      lines.push_back(std::move(line));
      line = word;
      line_width = width;
    } else {
      line.push_back(' ');
      line.append(word);
      line_width += blank + width;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

std::vector<std::string> card_wrap_text(std::string_view text, float size, bool bold, float limit) {
  return wrap_words(text, size, bold, limit, WideWord::StandsAlone);
}

std::vector<std::string> card_wrap_cut_text(std::string_view text, float size, bool bold, float limit) {
  return wrap_words(text, size, bold, limit, WideWord::IsCut);
}

// Scales sizes designed for a 1080-pixel-high frame. At 1080 the font is 34, the margins 30 and 18
// and the line height 44; at 360 the font would be 11, so the floor of 12 applies and the line
// height becomes 16.
CaptionLayout card_caption_layout(std::uint32_t height) {
  const float s = static_cast<float>(height) / 1080.0f;
  const float font = std::max(12.0f, rounded(34 * s));
  return {font, rounded(30 * s), rounded(18 * s), rounded(1.3f * font)};
}

// Wraps the text, then sizes the box to its widest line. In a 1920 by 1080 frame a line may be
// 0.78 x 1920 - 60 = 1437.6 wide, and two lines make a box 2 x 18 + 2 x 44 = 124 high. The
// returned size is what card_render must be given with the SVG.
CaptionSvg card_caption_svg(std::string_view text, std::uint32_t frame_width, std::uint32_t frame_height) {
  const float s = static_cast<float>(frame_height) / 1080.0f;
  const float W = static_cast<float>(frame_width);
  const CaptionLayout l = card_caption_layout(frame_height);
  // A caption never runs past its box: a word wider than a line is cut over several.
  const std::vector<std::string> lines = card_wrap_cut_text(text, l.font, false, 0.78f * W - 2 * l.margin_x);
  std::vector<float> widths;
  float widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, widths.emplace_back(card_text_width(line, l.font, false)));
  const float bw = std::min(std::ceil(2 * l.margin_x + widest), W - 8);
  const float bh = std::ceil(2 * l.margin_y + static_cast<float>(lines.size()) * l.line_height);
  std::string svg = fmt::format(fmt::runtime(k_svg_open), bw, bh);
  svg += fmt::format(
      "<rect x=\"0\" y=\"0\" width=\"{}\" height=\"{}\" rx=\"{}\" fill=\"#0b0b10\" fill-opacity=\"0.86\" "
      "stroke=\"#f0347a\" stroke-opacity=\"0.55\" stroke-width=\"{}\"/>",
      bw, bh, rounded(14 * s), std::max(2 * s, 1.0f));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Centres each line by its own width, but keeps it at least half a margin from the left edge
    // when the box was capped at the frame's width less 8.
    const float x = std::max((bw - widths[i]) / 2, l.margin_x / 2);
    const float y = 0.98f * l.font + static_cast<float>(i) * l.line_height + l.margin_y;
    svg += fmt::format(
        "<text x=\"{:.1f}\" y=\"{:.1f}\" font-family=\"{}, DejaVu Sans\" font-size=\"{}\" fill=\"#ffffff\">{}</text>", x,
        y, "Liberation Sans", l.font, fig_xml_escape(lines[i]));
  }
  svg += "</svg>";
  // Converting a negative float to an unsigned integer is undefined, and a frame under 8 pixels
  // wide makes the box width negative, so such a side becomes 0.
  const auto side = [](float v) { return v > 0 ? static_cast<std::uint32_t>(v) : 0u; };
  return {std::move(svg), side(bw), side(bh)};
}

std::string card_title_svg(std::string_view title, std::string_view subtitle, std::uint32_t width,
                           std::uint32_t height, bool dark) {
  const float s = static_cast<float>(height) / 1080.0f;
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  const char* background = dark ? "#0b0b10" : "#f6f4ef";
  const char* title_colour = dark ? "#eeedf3" : "#19171f";
  const char* subtitle_colour = dark ? "#a4a1ad" : "#57545f";
  const char* accent = dark ? "#f0347a" : "#c8155a";
  const float T = rounded(70 * s), U = rounded(36 * s), g = 40 * s;
  const std::vector<std::string> titles = card_wrap_text(title, T, true, 0.8f * W);
  const std::vector<std::string> subtitles = card_wrap_text(subtitle, U, false, 0.8f * W);
  // The whole block is measured first so that it can be centred vertically. At height 1080, one
  // title line and one subtitle line take 82.6 + 48.6 + 40 = 171.2, so M starts at 454.4.
  float total = static_cast<float>(titles.size()) * 1.18f * T;
  if (!subtitles.empty()) total += static_cast<float>(subtitles.size()) * 1.35f * U + g;
  float M = (H - total) / 2;
  std::string svg = fmt::format(fmt::runtime(k_svg_open), width, height);
  svg += fmt::format("<rect width=\"{}\" height=\"{}\" fill=\"{}\"/>", width, height, background);
  for (const std::string& line : titles) {
    const float x = (W - card_text_width(line, T, true)) / 2;
    const float y = 0.95f * T + M;
    M += 1.18f * T;
    svg += fmt::format(
        "<text x=\"{:.1f}\" y=\"{:.1f}\" font-family=\"{}, DejaVu Sans\" font-size=\"{}\" font-weight=\"700\" "
        "fill=\"{}\">{}</text>",
        x, y, "Liberation Sans", T, title_colour, fig_xml_escape(line));
  }
  // M has moved past the last title line by now, so the accent bar and the subtitles are placed
  // from the bottom of the titles, the bar inside the gap g between them.
  if (!subtitles.empty()) {
    svg += fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" rx=\"{:.1f}\" fill=\"{}\"/>",
                       (W - 120 * s) / 2, M + 0.35f * g, 120 * s, 6 * s, 3 * s, accent);
    for (std::size_t j = 0; j < subtitles.size(); ++j) {
      const float x = (W - card_text_width(subtitles[j], U, false)) / 2;
      const float y = 0.95f * U + M + g + static_cast<float>(j) * 1.35f * U;
      svg += fmt::format(
          "<text x=\"{:.1f}\" y=\"{:.1f}\" font-family=\"{}, DejaVu Sans\" font-size=\"{}\" fill=\"{}\">{}</text>", x, y,
          "Liberation Sans", U, subtitle_colour, fig_xml_escape(subtitles[j]));
    }
  }
  return svg + "</svg>";
}

// Reading time at 2.6 words a second plus one second, and no less than 2.5 seconds: three words
// give 2.15 and are raised to 2.5, thirteen give 6.
float caption_default_seconds(std::string_view text) {
  std::size_t words = 0;
  std::size_t at = unicode::skip_white_spaces(text, 0);
  while (at < text.size()) {
    ++words;
    for (std::size_t probe = at; at < text.size() && !unicode::skip_white_space(text, probe); probe = at)
      unicode::utf8_next(text, at);
    at = unicode::skip_white_spaces(text, at);
  }
  return std::max(static_cast<float>(words) / 2.6f + 1.0f, 2.5f);
}

// Plays out the caption still showing before it starts the next, so captions do not overlap. Blank
// text stops after that step, which is how record_title_card clears the caption. The new caption
// is only set up here; its frames come from later composing.
Done record_caption(Recording& r, std::string_view text, float seconds) {
  if (r.caption) {
    while (r.frames < r.caption->end_frame)
      if (auto made = record_compose_frame(r); !made) return made;
    r.caption.reset();
  }
  const std::string_view trimmed = unicode::trim_white_space(text);
  if (trimmed.empty()) return std::monostate{};
  if (auto fault = action_caption_fault(trimmed)) return std::move(*fault);
  if (r.width == 0 || r.height == 0 || r.width > k_widest) return std::string("frame size");
  const CaptionSvg layout = card_caption_svg(trimmed, r.width, r.height);
  auto picture = card_render(layout.svg, layout.width, layout.height);
  if (!picture) return "the caption could not be drawn: " + picture.error();
  CaptionBox box;
  const float W = static_cast<float>(r.width), H = static_cast<float>(r.height);
  box.x = static_cast<std::int32_t>(rounded((W - static_cast<float>(layout.width)) / 2));
  // Two possible heights for the box: for one 80 high in a 1080 frame, the lower is 1080 - 80 - 54
  // = 946 and the upper 65. A box too tall for the frame starts at 0.
  box.y_bottom = std::max(0.0f, H - static_cast<float>(layout.height) - rounded(0.05f * H));
  box.y_top = rounded(0.06f * H);
  box.start_frame = r.frames;
  box.end_frame = r.frames + record_animation_frames(r.fps, seconds);
  box.picture = std::move(*picture);
  r.caption_cues.push_back(CaptionCue{box.start_frame, box.end_frame, std::string(trimmed)});
  r.caption = std::move(box);
  // Set after the caption is stored and complete, since the check takes the box with its position
  // and picture: 1 when it would lie over the target, 0 otherwise.
  r.caption->slide = record_caption_over_target(r, *r.caption) ? 1.0f : 0.0f;
  return std::monostate{};
}

// Unlike a caption, a title card writes all its frames before returning. The caption and any
// narration still to wait for are finished first, so a chapter is added when the recording already
// stands at the card's first frame.
Done record_title_card(Recording& r, std::string_view title, std::string_view subtitle, float seconds,
                       const std::optional<std::string>& chapter) {
  if (auto cleared = record_caption(r, "", 0); !cleared) return cleared;
  if (!record_narration_starts_here(r))
    while (r.frames < r.narration_until)
      if (auto made = record_compose_frame(r); !made) return made;
  // Checked where it is drawn as well as where it is read: no text is laid out that cannot fit.
  if (auto fault = action_title_fault(title, subtitle)) return std::move(*fault);
  if (chapter) record_add_chapter(r, *chapter);
  r.fade.reset();
  if (r.width == 0 || r.height == 0 || r.width > k_widest) return std::string("frame size");
  auto card = card_render(card_title_svg(title, subtitle, r.width, r.height, r.dark), r.width, r.height);
  if (!card) return "the title card could not be drawn: " + card.error();
  const std::uint64_t n = record_animation_frames(r.fps, seconds);
  // The fade-in takes a third of the card but at most half a second, and at least one frame so
  // that the opacity is not divided by zero. At 30 fps, 90 frames give 15, 30 frames give 10 and 2
  // frames give 1.
  const std::uint64_t c = std::max<std::uint64_t>(1, std::min<std::uint64_t>(n / 3, static_cast<std::uint64_t>(std::round(0.5f * static_cast<float>(r.fps)))));
  // Read once before any frame is written: a card that opens the recording fades in from black for
  // its whole length, a later one from the recording's base frame.
  const bool black = r.frames == 0;
  const std::uint64_t h = record_frame_hash(card->rgba);
  r.highlight.reset();
  r.click.reset();
  const std::uint64_t first = r.frames;
  for (std::uint64_t k = 0; k < n; ++k) {
    const float opacity = k < c ? static_cast<float>(k + 1) / static_cast<float>(c) : 1.0f;
    // The key names the card, the opacity in thousandths and the background. Once the fade-in is
    // over it stays the same, so the last frame's pixels can be reused instead of being blended
    // again.
    std::string key = fmt::format("title:{}:{}:{}", h, static_cast<std::uint64_t>(opacity * 1000), black);
    std::vector<std::uint8_t> frame;
    if (r.last_frame && r.last_frame->key == key) {
      frame = r.last_frame->pixels;
    } else {
      if (black) {
        frame.assign(std::size_t{r.width} * r.height * 4, 0);
        for (std::size_t i = 3; i < frame.size(); i += 4) frame[i] = 255;
      } else {
        frame = record_base_frame(r);
      }
      record_draw_over(frame, r.width, r.height, *card, 0, 0, opacity);
    }
    if (auto written = record_write_frame(r, std::move(frame), std::move(key)); !written) return written;
  }
  // The card's picture is moved only now, after the last frame that draws it, and is kept with the
  // frame where the card ends so that it can fade out. The range noted below includes that fade.
  r.fade = FadeImage{std::move(*card), r.frames};
  r.title_cards.emplace_back(first, r.frames + record_fade_frames(r.fps));
  return std::monostate{};
}

}  // namespace telvar::desktop
