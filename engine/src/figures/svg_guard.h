// The numbers of a figure's positions and sizes held where the SVG reader can draw them. Builders place
// marks from a person's inputs, so a far or infinite coordinate is to be expected; fig_svg_document passes
// every body through here once, so that no huge number reaches a reader (whose arithmetic is slow or
// undefined there) and a line to a far point still shows its part on the canvas.
#pragma once

#include <string>
#include <string_view>

namespace telvar {

// Two decimals, then trailing zeros and a trailing point dropped: 12.3456 -> "12.35", 3.0 -> "3",
// -0.001 -> "-0".
std::string fig_number_text(double value);

// Appends the pending number `token` to `out` and empties it: unchanged when it does not read as a
// decimal number or lies within ±100000; "0" when it reads as infinite; else "100000" or "-100000".
void fig_clamp_number(std::string& token, std::string& out);

// Every run of number characters of one attribute value through fig_clamp_number. "inf" and "nan" are
// left as written: the figures' own check finds them and drops a figure whose arithmetic overflowed.
std::string fig_clamp_attribute_numbers(std::string_view value);

// A path's "d" value: a straight-line path (M and L only) with a coordinate beyond 3000 clipped to
// x -4000..4520, y -4000..4340 ("M0,0" when nothing is left); any other path only clamped.
std::string fig_clip_path(std::string_view d);

// The SVG text with the numbers of its position and size attributes (x, y, r, d, cx, cy, x1, y1, x2, y2,
// rx, ry, width, height, points; each after a blank) clamped, and straight-line paths and self-closed
// <line> elements with a far end clipped (a line wholly outside is left out).
std::string fig_hold_numbers(std::string_view svg);

}  // namespace telvar
