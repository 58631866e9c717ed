// Where the panels' texts break into lines. The toolkit's own wrapping breaks after any "." or ",",
// so "[44.3333, 109.167]" could end a line with "109." and start the next with "167]", which reads as
// two numbers. Here a line breaks only at a blank or after a comma that separates items (not one
// between two digits, "1,234"). A piece that cannot break and is wider than the line is cut with "…"
// when it holds a digit (the panel's tooltip shows it whole); a word of letters alone breaks between
// its characters, as the toolkit did.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "theme/fonts.h"

struct ImGuiContext;

namespace telvar::desktop {

struct BrokenText {
  std::string text;  // the lines joined by "\n"
  bool cut = false;  // a piece was cut with "…"
};

// The width of a run of text on one line; widths of runs add up (the fonts have no kerning).
using TextMeasure = std::function<float(std::string_view)>;

// `text` broken into lines no wider than `width` where it can be; its own line feeds stay.
BrokenText app_break_lines(std::string_view text, float width, const TextMeasure& measure);
BrokenText app_break_lines(std::string_view text, float width, const FontAt& at);

// `text` as one item in the current font, broken at `width` (at the contents' right edge when `width`
// is not above 0); hovering it shows `whole` when a piece was cut. Gives whether it was.
bool app_wrapped_text(std::string_view text, float width = 0, std::string_view whole = {});

// What app_wrapped_text drew while the log is on: each text, the width it was broken at and its lines.
struct WrappedTextRecord {
  std::string text;
  float width = 0;
  std::string lines;
};
// Starts (or restarts, dropping what it held) the log of the context.
void app_wrap_log_start(ImGuiContext& context);
// What the log holds, and the log switched off.
std::vector<WrappedTextRecord> app_wrap_log_take(ImGuiContext& context);

}  // namespace telvar::desktop
