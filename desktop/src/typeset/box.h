// The box model of typeset formulas: drawable pieces placed relative to an origin on the baseline (x to
// the right, y downward, so above the baseline is negative y), with the box's advance, ascent and depth.
//
// --- Pieces and boxes ---
// --- Building ---
// --- Painting ---
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "theme/colour.h"
#include "theme/fonts.h"

struct ImDrawList;

namespace telvar::desktop {

// --- Pieces and boxes ---

struct MathPoint {
  float x = 0;
  float y = 0;
};

// A run of text laid out on one line in one font at one size; shared by the boxes that hold it.
struct MathLaidText {
  FontAt font;
  std::string text;
  Colour colour = 0;
};

struct MathText {
  std::shared_ptr<const MathLaidText> text;
  MathPoint at;  // the top-left corner
};
struct MathRect {
  MathPoint min, max;
};
struct MathPolyline {
  std::vector<MathPoint> points;
  float width = 0;
};
struct MathDisc {
  MathPoint centre;
  float radius = 0;
};
struct MathRing {
  MathPoint centre;
  float radius = 0;
  float width = 0;
};
using MathPiece = std::variant<MathText, MathRect, MathPolyline, MathDisc, MathRing>;

struct MathBox {
  std::vector<MathPiece> pieces;
  float width = 0;
  float ascent = 0;
  float depth = 0;
  bool single_letter = false;
};

struct MathStyle {
  float size = 0;
  float base_size = 0;
  bool display = false;
};

// The fonts are those of the current GUI context.
struct MathContext {
  Colour color = 0;
  Colour text_color = 0;
};

// --- Building ---

// The larger of two values, ignoring a NaN candidate (`a` is kept when `b` is NaN, and the reverse).
float math_max(float a, float b);

// Moves the child's pieces into the parent with the child's origin at (dx, dy); grows the parent's ascent
// and depth, never its width.
void math_place(MathBox& parent, MathBox child, float dx, float dy);

// Scripts, limits and reduced fraction parts: smaller, but never below half the formula's size.
MathStyle math_script_style(MathStyle style);

// One run of text; `family` is "math", "math-it", "math-bf" or "prose". Ascent and depth are estimates
// from classes of characters, so that formulas line up alike whatever the font's own extents.
MathBox math_text_run(std::string_view text, std::string_view family, float size, Colour color);

// The 17 points of a tall round bracket from top to bottom, bulging away from what it encloses.
std::array<MathPoint, 17> math_paren_curve(float top, float bottom, float width, bool closing);

// --- Painting ---

// Every piece moved by the origin, all in one colour (text drawn with it as its colour).
void math_paint_pieces(ImDrawList& draw, float x, float y, const std::vector<MathPiece>& pieces, Colour colour);

}  // namespace telvar::desktop
