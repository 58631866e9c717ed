// Showing a capability's formula in the window: laid out at 21 points, broken at its wide spaces into lines
// when too wide, each line still too wide shrunk down to 70 %, and a line that would not fit even so broken
// at its operators and commas (continued lines indented), so the formula always shows whole; and one
// typeset line of its conditions.
#pragma once

#include <vector>

#include "base/json.h"
#include "data/catalog.h"
#include "theme/palette.h"
#include "typeset/box.h"

struct ImGuiContext;

namespace telvar::desktop {

inline constexpr float k_formula_size = 21;
inline constexpr float k_condition_size = 15.5f;

// The groups of a formula between its spaces of at least 0.99 em (the spaces dropped); a tree that is no
// group is one segment.
std::vector<Json> math_formula_segments(const Json& tree);

struct MathLine {
  MathBox box;
  float size = 0;
  float indent = 0;  // points from the left edge: a line continued after a break
};
// The lines of a validated formula in `available` points (taken as at least 80).
std::vector<MathLine> math_formula_lines(const Json& tree, float available, const MathContext& context);

// The formula display inside the current window: the math tree when it validates, else the equation runs.
void math_formula_view(const CapData& cap, const Palette& palette);

// How many layouts of formulas and conditions the views of `context` made: none in a frame that draws
// what the last frame drew in the same room, colours and fonts.
std::size_t math_view_layouts(ImGuiContext& context);

// One row of "Holds when": a bullet, then the typeset `tree` (validated by the caller) or the condition's
// text.
void math_condition_line(const Json& condition, const Json* tree, Colour text_colour, Colour bullet_colour);

}  // namespace telvar::desktop
