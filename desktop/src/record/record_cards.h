// Title cards and caption boxes: SVG texts drawn with the embedded figure fonts (Liberation Sans, then
// DejaVu Sans), never the computer's. The card rasteriser serves them and any other drawn card.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "record/recording.h"

namespace telvar::desktop {

// The SVG drawn at its own coordinates into a transparent max(width, 1) × max(height, 1) premultiplied
// RGBA picture; why not when it does not read, is too wide or the system refuses its memory.
Result<RecordPicture, std::string> card_render(std::string_view svg, std::uint32_t width, std::uint32_t height);

// The right edge of the text laid out at x = 0; without a layout 0.55 × size per character.
float card_text_width(std::string_view text, float size, bool bold);
// The bytes of text that card_text_width has measured on this thread so far: the work of a wrapping,
// which grows with its text (the tests count it).
std::uint64_t card_text_measured_bytes();

// The words in lines no wider than `limit`; a wider word stands alone. Each word is measured once.
std::vector<std::string> card_wrap_text(std::string_view text, float size, bool bold, float limit);
// The same, but a word wider than `limit` is cut into pieces that fit, one a line.
std::vector<std::string> card_wrap_cut_text(std::string_view text, float size, bool bold, float limit);

// The layout numbers of a caption box for frames `height` pixels high.
struct CaptionLayout {
  float font = 0;
  float margin_x = 0;
  float margin_y = 0;
  float line_height = 0;
};
CaptionLayout card_caption_layout(std::uint32_t height);

// The caption box's SVG and size for a trimmed, non-blank text.
struct CaptionSvg {
  std::string svg;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
CaptionSvg card_caption_svg(std::string_view text, std::uint32_t frame_width, std::uint32_t frame_height);

// The title card's SVG for a frame of that size and theme.
std::string card_title_svg(std::string_view title, std::string_view subtitle, std::uint32_t width,
                           std::uint32_t height, bool dark);

// Seconds a caption stays without a time of its own: max(words ÷ 2.6 + 1, 2.5).
float caption_default_seconds(std::string_view text);

// Lets a running caption end, then shows `text` for the seconds on the frames that follow.
Result<std::monostate, std::string> record_caption(Recording& recording, std::string_view text, float seconds);

// A full-frame card that fades in, stays, and then fades into the live window.
Result<std::monostate, std::string> record_title_card(Recording& recording, std::string_view title,
                                                      std::string_view subtitle, float seconds,
                                                      const std::optional<std::string>& chapter);

}  // namespace telvar::desktop
