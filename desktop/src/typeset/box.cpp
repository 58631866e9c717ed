/*
 * Measures text into boxes, assembles boxes into larger ones, and paints the finished pieces. A
 * text run starts with its origin on the baseline; each time a box is placed in a parent, its
 * pieces are shifted, so nested offsets add up until the outermost box holds one flat list.
 * Painting then adds the screen origin. Widths are left to whoever assembles the parent.
 */
#include "typeset/box.h"

#include <cmath>

#include "base/unicode.h"
#include "imgui.h"

namespace telvar::desktop {

// --- Building ---

float math_max(float a, float b) {
  if (std::isnan(b)) return a;
  if (std::isnan(a)) return b;
  return a < b ? b : a;
}

namespace {

void move_piece(MathPiece& piece, float dx, float dy) {
  auto shift = [&](MathPoint& p) {
    p.x += dx;
    p.y += dy;
  };
  // The last branch takes the pieces positioned by a centre, the disc and the ring; a new kind of
  // piece without one fails to compile here until it gets its own branch.
  std::visit(
      [&](auto& p) {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, MathText>) {
          shift(p.at);
        } else if constexpr (std::is_same_v<P, MathRect>) {
          shift(p.min);
          shift(p.max);
        } else if constexpr (std::is_same_v<P, MathPolyline>) {
          for (MathPoint& point : p.points) shift(point);
        } else {
          shift(p.centre);
        }
      },
      piece);
}

}  // namespace

// The child is taken by value so its pieces can be shifted and moved out. With y downward, raising
// a child by 9 means dy = -9: an ascent of 10 then reaches 19, while a depth of 3 becomes -6 and
// leaves the parent's depth alone.
void math_place(MathBox& parent, MathBox child, float dx, float dy) {
  parent.ascent = math_max(parent.ascent, child.ascent - dy);
  parent.depth = math_max(parent.depth, child.depth + dy);
  parent.pieces.reserve(parent.pieces.size() + child.pieces.size());
  for (MathPiece& piece : child.pieces) {
    move_piece(piece, dx, dy);
    parent.pieces.push_back(std::move(piece));
  }
}

// From a base of 20, successive levels give 14.2, 10.08 and then 10, where the floor stops them.
MathStyle math_script_style(MathStyle style) {
  return {math_max(0.71f * style.size, 0.5f * style.base_size), style.base_size, false};
}

namespace {

constexpr std::u32string_view k_tall_chars = U"bdfhklt()[]{}|/∑∏∫√‖⌊⌋⌈⌉ℓ∂";
constexpr std::u32string_view k_deep_chars = U"gjpqyβγζημξρφχψ()[]{}|/,;∫⌊⌋";

FontFamily family_named(std::string_view family) {
  if (family == "math") return FontFamily::Math;
  if (family == "math-it") return FontFamily::MathIt;
  if (family == "math-bf") return FontFamily::MathBf;
  return FontFamily::Proportional;
}

}  // namespace

MathBox math_text_run(std::string_view text, std::string_view family, float size, Colour color) {
  const FontAt at = ui_font(family_named(family), size);
  MathBox box;
  box.width = ui_text_extent(at, text);
  // Pieces hold the top-left corner of the text, so it is put one baseline distance above the
  // origin; 0.93 of the size stands in when no baseline is returned.
  const float baseline = ui_first_baseline(at, text).value_or(0.93f * size);
  bool tall = false, deep = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = unicode::utf8_next(text, pos);
    tall = tall || unicode::is_upper(c) || (c >= U'0' && c <= U'9') || k_tall_chars.find(c) != std::u32string_view::npos;
    deep = deep || k_deep_chars.find(c) != std::u32string_view::npos;
  }
  // At size 20, "b" gets 14.8 above and 0.4 below, "g" gets 10.8 and 4.4. Empty text still gets
  // the low, shallow estimate.
  box.ascent = (tall ? 0.74f : 0.54f) * size;
  box.depth = (deep ? 0.22f : 0.02f) * size;
  auto laid = std::make_shared<MathLaidText>(MathLaidText{at, std::string(text), color});
  box.pieces.push_back(MathText{std::move(laid), {0, -baseline}});
  return box;
}

std::array<MathPoint, 17> math_paren_curve(float top, float bottom, float width, bool closing) {
  constexpr float pi = 3.1415927f;
  std::array<MathPoint, 17> points;
  for (int i = 0; i <= 16; ++i) {
    const float t = static_cast<float>(i) / 16.0f;
    const float bulge = 0.45f * width * std::sin(pi * t);
    // The sine is 0 at both ends and 1 at the middle point. For width 10 an opening bracket runs
    // from x = 7 to 2.5 and back, a closing one from 3 to 7.5.
    points[i] = {closing ? 0.3f * width + bulge : 0.7f * width - bulge, top + t * (bottom - top)};
  }
  return points;
}

// --- Painting ---

void math_paint_pieces(ImDrawList& draw, float x, float y, const std::vector<MathPiece>& pieces, Colour colour) {
  for (const MathPiece& piece : pieces) {
    if (const auto* text = std::get_if<MathText>(&piece)) {
      const MathLaidText& laid = *text->text;
      if (laid.text.empty()) continue;
      draw.AddText(laid.font.font, laid.font.size, ImVec2(x + text->at.x, y + text->at.y), colour,
                   laid.text.data(), laid.text.data() + laid.text.size());
    } else if (const auto* rect = std::get_if<MathRect>(&piece)) {
      draw.AddRectFilled(ImVec2(x + rect->min.x, y + rect->min.y), ImVec2(x + rect->max.x, y + rect->max.y),
                         colour);
    } else if (const auto* line = std::get_if<MathPolyline>(&piece)) {
      if (line->width <= 0 || colour_alpha(colour) == 0 || line->points.size() < 2) continue;
      std::vector<ImVec2> points;
      points.reserve(line->points.size());
      for (const MathPoint& p : line->points) points.emplace_back(x + p.x, y + p.y);
      draw.AddPolyline(points.data(), static_cast<int>(points.size()), colour, ImDrawFlags_None, line->width);
    } else if (const auto* disc = std::get_if<MathDisc>(&piece)) {
      draw.AddCircleFilled(ImVec2(x + disc->centre.x, y + disc->centre.y), disc->radius, colour);
    } else if (const auto* ring = std::get_if<MathRing>(&piece)) {
      draw.AddCircle(ImVec2(x + ring->centre.x, y + ring->centre.y), ring->radius, colour, 0, ring->width);
    }
  }
}

}  // namespace telvar::desktop
