/*
 * Builds boxes from strokes, rectangles, discs and glyph runs, with y growing downwards from the
 * baseline, so that points above it have a negative y. The layout functions that take nodes first
 * lay their children out through math_layout_node, size the drawn shape from the resulting
 * extents, and then move the children into the result with math_place. Fences are the exception in
 * that the body comes already laid out. Matrices and tall fenced bodies share math_tall_fence, and
 * most lengths are fractions of the font size, with a floor where a stroke could become too thin.
 */
#include "typeset/shapes.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "typeset/layout.h"

// --- Fences ---
// --- Roots ---
// --- Large operators ---
// --- Accents ---
// --- Matrices ---

namespace telvar::desktop {

// --- Fences ---

namespace {

// The extents are taken as given and not measured from the points, so half the stroke's thickness
// may reach beyond them. Both `top` and `bottom` are distances from the baseline, counted positive
// above and below it.
MathBox stroke_box(std::vector<std::vector<MathPoint>> lines, float width, float top, float bottom, float sw) {
  MathBox box;
  for (auto& points : lines) box.pieces.push_back(MathPolyline{std::move(points), sw});
  box.width = width;
  box.ascent = top;
  box.depth = bottom;
  return box;
}

// The x of a left brace as a fraction of its width, for a distance d from its middle, 0 at the tip
// and 1 at either end. It gives 0.08 at d = 0, 0.45 along the straight part and 0.82 at d = 1. The
// smoothing polynomial is flat at both of its ends, so the bends meet the straight part without a
// corner.
float brace_profile(float d) {
  auto smooth = [](float u) { return 3 * u * u - 2 * u * u * u; };
  if (d < 0.18f) return 0.45f - 0.37f * smooth((0.18f - d) / 0.18f);
  if (d > 0.82f) return 0.45f + 0.37f * smooth((d - 0.82f) / 0.18f);
  return 0.45f;
}

}  // namespace

MathBox math_tall_fence(Colour color, std::string_view text, float top, float bottom, float size) {
  const float w = 0.45f * size;
  const float sw = math_max(0.075f * size, 1.3f);
  // Distances turn into y values here. With top 20 and bottom 10, yT is -20, yB is 10 and the
  // middle ym is -5, which is not the baseline unless both distances are equal.
  const float yT = -top, yB = bottom, ym = (bottom - top) / 2;
  auto line = [&](std::initializer_list<std::pair<float, float>> fractions) {
    std::vector<MathPoint> points;
    for (auto [fx, y] : fractions) points.push_back({fx * w, y});
    return points;
  };
  auto fence = [&](std::vector<std::vector<MathPoint>> lines) {
    return stroke_box(std::move(lines), w, top, bottom, sw);
  };
  if (text == "[") return fence({line({{0.8f, yT}, {0.35f, yT}, {0.35f, yB}, {0.8f, yB}})});
  if (text == "⌈") return fence({line({{0.8f, yT}, {0.35f, yT}, {0.35f, yB}})});
  if (text == "⌊") return fence({line({{0.35f, yT}, {0.35f, yB}, {0.8f, yB}})});
  if (text == "]") return fence({line({{0.2f, yT}, {0.65f, yT}, {0.65f, yB}, {0.2f, yB}})});
  if (text == "⌉") return fence({line({{0.2f, yT}, {0.65f, yT}, {0.65f, yB}})});
  if (text == "⌋") return fence({line({{0.65f, yT}, {0.65f, yB}, {0.2f, yB}})});
  if (text == "|") return fence({line({{0.5f, yT}, {0.5f, yB}})});
  if (text == "‖") return fence({line({{0.35f, yT}, {0.35f, yB}}), line({{0.65f, yT}, {0.65f, yB}})});
  if (text == "⟨") return fence({line({{0.8f, yT}, {0.25f, ym}, {0.8f, yB}})});
  if (text == "⟩") return fence({line({{0.2f, yT}, {0.75f, ym}, {0.2f, yB}})});
  if (text == "(" || text == ")") {
    const auto curve = math_paren_curve(yT, yB, w, text == ")");
    return fence({std::vector<MathPoint>(curve.begin(), curve.end())});
  }
  if (text == "{" || text == "}") {
    std::vector<MathPoint> points;
    points.reserve(49);
    const float half = (top + bottom) / 2;
    // The number of steps is even, so that step 24 falls on ym and the brace's tip is one of the
    // points. Clamping d to 1 absorbs rounding at the two ends.
    for (int i = 0; i <= 48; ++i) {
      const float y = yT + (static_cast<float>(i) / 48) * (top + bottom);
      const float d = std::min(std::fabs(y - ym) / half, 1.0f);
      const float p = brace_profile(d);
      // The right brace is the left one mirrored within the width: its tip lies at 0.92 instead of
      // 0.08.
      points.push_back({(text == "{" ? p : 1 - p) * w, y});
    }
    return fence({std::move(points)});
  }
  // The glyph has its plain font size here: `top` and `bottom` have no effect on it.
  return math_text_run(text, "math", size, color);
}

MathBox math_layout_fenced(Colour color, std::string_view open, std::string_view close, MathBox body, float size) {
  const float F = size;
  // At size 20 a body of more than 23 in total height gets drawn fences; up to that the font's own
  // glyphs serve.
  const bool tall = body.ascent + body.depth > 1.15f * F;
  // Both are worked out before the body is moved into the box, because the closing fence is built
  // after that and still needs them. The floors, 14.8 and 4.4 at size 20, matter for a body that
  // lies mostly on one side of the baseline.
  const float A = math_max(body.ascent, 0.74f * F);
  const float D = math_max(body.depth, 0.22f * F);
  auto fence = [&](std::string_view text) {
    // An empty text stands for no fence on that side and leaves only a sliver of space, so
    // one-sided fences need no case of their own.
    if (text.empty()) {
      MathBox blank;
      blank.width = 0.05f * F;
      return blank;
    }
    return tall ? math_tall_fence(color, text, A + 0.08f * F, D + 0.08f * F, F) : math_text_run(text, "math", F, color);
  };
  const float inner = (tall ? 0.10f : 0.04f) * F;
  MathBox box;
  float x = 0;
  auto put = [&](MathBox child) {
    // Read before the child is moved away; x then advances by it.
    const float width = child.width;
    math_place(box, std::move(child), x, 0);
    x += width;
  };
  put(fence(open));
  x += inner;
  put(std::move(body));
  x += inner;
  put(fence(close));
  box.width = x;
  return box;
}

// --- Roots ---

MathBox math_layout_root(const Json& body, const Json* index, const MathContext& context, MathStyle style) {
  const float F = style.size;
  MathBox b = math_layout_node(body, context, style);
  // E is the height of the bar above the baseline, v the width of the root sign and w the depth of
  // its lowest point.
  const float E = b.ascent + 0.16f * F, v = 0.62f * F, w = b.depth + 0.04f * F;
  MathBox box;
  float h = 0;
  if (index != nullptr) {
    // The index is reduced twice, each time to no less than half the base size. At size and base
    // size 20 the steps are 14.2 and 10.08; at size 14.2 with base 20 they are 10.08 and 10.
    const float s1 = math_max(0.71f * F, 0.5f * style.base_size);
    const MathStyle index_style{math_max(0.71f * s1, 0.5f * style.base_size), style.base_size, false};
    MathBox i = math_layout_node(*index, context, index_style);
    // The index may overlap the first 0.35 of the sign's width, and only what exceeds that pushes
    // the sign to the right. At size 20 the overlap is 4.34, so an index 10 wide gives h = 5.66
    // and one 4 wide gives 0.
    h = math_max(0, i.width - 0.35f * v);
    const float dy = -(0.1f * F + 0.15f * E + i.depth);
    math_place(box, std::move(i), 0, dy);
  }
  const float sw = math_max(0.06f * F, 1.0f);
  // One unbroken stroke: the short hook, down to the lowest point, up to the bar's height, and
  // along the bar to 0.1F past v and the body's width. The box ends another 0.06F after that.
  box.pieces.push_back(MathPolyline{
      {{h, -0.3f * E}, {h + 0.18f * v, -0.4f * E}, {h + 0.48f * v, w}, {h + v, -E}, {h + v + b.width + 0.1f * F, -E}},
      sw});
  const float body_width = b.width;
  math_place(box, std::move(b), h + v + 0.05f * F, 0);
  box.width = h + v + body_width + 0.16f * F;
  // Taking the larger value keeps the height of an index that rises above the bar.
  box.ascent = math_max(box.ascent, E + sw);
  box.depth = math_max(box.depth, w);
  return box;
}

// --- Large operators ---

namespace {

bool is_integral_sign(std::string_view op) {
  return op == "∫" || op == "∬" || op == "∭" || op == "∮" || op == "∯";
}

}  // namespace

// An operator of two or more characters is set as text at the normal size and has its limits
// stacked in either style. A single sign is enlarged, and stacks its limits only in display style
// and when it is no integral; otherwise they go to its right.
MathBox math_layout_large_op(std::string_view op, const Json* lower, const Json* upper, const MathContext& context,
                             MathStyle style) {
  const float F = style.size;
  const MathStyle limits = math_script_style(style);
  // A missing pointer and a JSON null both mean that there is no limit.
  const bool has_lo = lower != nullptr && !lower->is_null();
  const bool has_up = upper != nullptr && !upper->is_null();
  MathBox lo = has_lo ? math_layout_node(*lower, context, limits) : MathBox{};
  MathBox up = has_up ? math_layout_node(*upper, context, limits) : MathBox{};
  MathBox n;
  bool integral = false;
  bool stacked = true;
  if (unicode::utf8_count(op) >= 2) {
    n = math_text_run(op, "math", F, context.color);
  } else {
    integral = is_integral_sign(op);
    const float k = style.display ? (integral ? 1.75f : 1.45f) : (integral ? 1.25f : 1.1f);
    MathBox g = math_text_run(op, "math", k * F, context.color);
    // a and b are the height and depth counted for the sign, as fractions of its enlarged size.
    // The shift dy brings the middle between them to 0.3F above the baseline. For a display sum at
    // size 20 the enlarged size is 29 and dy is 1.54, giving an ascent of 20.79 and a depth of
    // 8.79, whose middle is 6 above.
    const float a = integral ? 0.93f : 0.77f, b = integral ? 0.26f : 0.25f;
    const float dy = (a - b) / 2 * k * F - 0.3f * F;
    n.width = g.width;
    math_place(n, std::move(g), 0, dy);
    n.ascent = a * k * F - dy;
    n.depth = b * k * F + dy;
    stacked = style.display && !integral;
  }
  MathBox box;
  if (stacked) {
    // The widest of the three sets the width, and each part is centred in it.
    float W = n.width;
    if (has_lo) W = math_max(W, lo.width);
    if (has_up) W = math_max(W, up.width);
    const float n_ascent = n.ascent, n_depth = n.depth, n_width = n.width;
    math_place(box, std::move(n), (W - n_width) / 2, 0);
    if (has_up) math_place(box, std::move(up), (W - up.width) / 2, -(n_ascent + 0.12f * F + up.depth));
    if (has_lo) math_place(box, std::move(lo), (W - lo.width) / 2, n_depth + 0.12f * F + lo.ascent);
    box.width = W + 0.1f * F;
  } else {
    // Copied first, since both limits are placed after the sign has been moved away.
    const float n_ascent = n.ascent, n_depth = n.depth, n_width = n.width;
    float extent = 0;
    if (has_lo) extent = math_max(extent, lo.width);
    if (has_up) extent = math_max(extent, up.width);
    math_place(box, std::move(n), 0, 0);
    if (has_up) {
      const float c = integral ? 0 : 0.04f * F;
      // The upper limit hangs from the sign's top rather than standing on it; at most 0.1F of its
      // depth counts, so a deep limit is not lifted further.
      math_place(box, std::move(up), n_width + c, -(n_ascent - 0.35f * F + std::min(up.depth, 0.1f * F)));
    }
    if (has_lo) {
      // The lower limit of an integral starts 0.18F inside the sign's width, while the upper one
      // starts right at its edge.
      const float e = integral ? 0.18f * F : 0;
      math_place(box, std::move(lo), n_width - e, n_depth - 0.1f * F + 0.5f * lo.ascent);
    }
    box.width = n_width + extent + 0.12f * F;
  }
  return box;
}

// --- Accents ---

MathBox math_layout_accent(std::string_view name, const Json& body, const MathContext& context, MathStyle style) {
  const float F = style.size;
  MathBox b = math_layout_node(body, context, style);
  const float o = 0.1f * F + b.ascent, r = math_max(0.05f * F, 1.0f), t = 0.08f * F;
  // u is the centre line of the accent, moved right by 0.08F over a single letter. hw below is
  // half its width: at size 20 a body 10 wide gives 4.5, a very narrow one 3.6 and a very wide one
  // 40.
  const float u = b.width / 2 + (b.single_letter ? 0.08f * F : 0);
  // Clamped by hand: for sizes the callers never pass the bounds may cross, and that must not fail.
  const float hw = std::max(0.18f * F, std::min(0.45f * b.width, 2 * F));
  MathBox box;
  // The width stays that of the body, so an accent wider than a narrow letter sticks out on both
  // sides without pushing the neighbours apart.
  box.width = b.width;
  box.depth = b.depth;
  // The same 0.22F is reserved whatever the accent is, so changing the accent over a body does not
  // change the height.
  const float ascent = math_max(b.ascent, o + 0.22f * F);
  math_place(box, std::move(b), 0, 0);
  auto& pieces = box.pieces;
  if (name == "hat") {
    pieces.push_back(MathPolyline{{{u - hw, -o}, {u, -o - 0.16f * F}, {u + hw, -o}}, r});
  } else if (name == "bar") {
    pieces.push_back(MathRect{{u - hw, -o - r}, {u + hw, -o}});
  } else if (name == "vec") {
    pieces.push_back(MathPolyline{{{u - hw, -o - t}, {u + hw, -o - t}}, r});
    pieces.push_back(
        MathPolyline{{{u + hw - 0.12f * F, -o - 2 * t}, {u + hw, -o - t}, {u + hw - 0.12f * F, -o}}, r});
  } else if (name == "dot") {
    pieces.push_back(MathDisc{{u, -o - 0.06f * F}, 0.055f * F});
  } else if (name == "ddot") {
    pieces.push_back(MathDisc{{u - 0.12f * F, -o - 0.06f * F}, 0.055f * F});
    pieces.push_back(MathDisc{{u + 0.12f * F, -o - 0.06f * F}, 0.055f * F});
  } else if (name == "ring") {
    pieces.push_back(MathRing{{u, -o - 0.09f * F}, t, 0.8f * r});
  } else {
    // Every other name gets the wave: one full sine period in thirteen points, rising first and
    // then dipping.
    std::vector<MathPoint> wave;
    constexpr float two_pi = 6.2831853f;
    for (int i = 0; i <= 12; ++i)
      wave.push_back({u - hw + 2 * hw * i / 12, -o - t - 0.06f * F * std::sin(two_pi * i / 12)});
    pieces.push_back(MathPolyline{std::move(wave), r});
  }
  box.ascent = ascent;
  return box;
}

// --- Matrices ---

MathBox math_layout_matrix(const Json& rows, std::string_view open, std::string_view close, std::string_view align,
                           const MathContext& context, float size, float base_size) {
  const float F = size;
  const MathStyle cell_style{F, base_size, false};
  // All cells are laid out before any is placed, because a column's width and a row's height
  // depend on every cell in them.
  std::vector<std::vector<MathBox>> cells;
  if (rows.is_array()) {
    cells.reserve(rows.size());
    for (const Json& row : rows.items()) {
      // A row that is no list still gets its empty entry, and so keeps its place and its minimum
      // height.
      std::vector<MathBox>& laid = cells.emplace_back();
      if (!row.is_array()) continue;
      for (const Json& cell : row.items()) laid.push_back(math_layout_node(cell, context, cell_style));
    }
  }
  std::size_t columns = 0;
  for (const auto& row : cells) columns = std::max(columns, row.size());
  std::vector<float> cw(columns, 0.0f);
  std::vector<float> asc(cells.size()), dep(cells.size());
  float H = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    asc[i] = 0.7f * F;
    dep[i] = 0.2f * F;
    for (std::size_t j = 0; j < cells[i].size(); ++j) {
      cw[j] = math_max(cw[j], cells[i][j].width);
      asc[i] = math_max(asc[i], cells[i][j].ascent);
      dep[i] = math_max(dep[i], cells[i][j].depth);
    }
    H += asc[i] + dep[i];
  }
  // The guard matters: with no rows the unsigned size minus one would wrap round to a huge number.
  if (!cells.empty()) H += static_cast<float>(cells.size() - 1) * 0.28f * F;
  // T is how far the grid rises above the baseline, chosen so that its middle lies 0.3F up, as
  // with large operators. Two rows of minimum height at size 20 give H = 41.6 and T = 26.8,
  // leaving 14.8 below.
  const float T = 0.3f * F + H / 2;
  const bool left = align == "l", pairs = align == "rl";
  auto gap_after = [&](std::size_t j) {
    if (left) return F;
    if (pairs) return j % 2 == 0 ? F : 0.0f;
    return 0.8f * F;
  };
  MathBox body;
  float width = 0;
  for (std::size_t j = 0; j < columns; ++j) width += cw[j] + (j + 1 < columns ? gap_after(j) : 0);
  float above = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const float y = -T + above + asc[i];
    float x = 0;
    for (std::size_t j = 0; j < cells[i].size(); ++j) {
      MathBox& cell = cells[i][j];
      // With "rl" the even columns, counted from 0, are set right and the odd ones left; any align
      // other than "l" and "rl" centres the cells. A row with fewer cells than the others just
      // ends early.
      const float offset = left ? 0 : pairs ? (j % 2 == 0 ? cw[j] - cell.width : 0) : (cw[j] - cell.width) / 2;
      math_place(body, std::move(cell), x + offset, y);
      x += cw[j] + gap_after(j);
    }
    above += asc[i] + dep[i] + 0.28f * F;
  }
  body.width = width;
  body.ascent = math_max(body.ascent, T);
  body.depth = math_max(body.depth, H - T);
  // Without fences the grid is returned bare. With even one fence, both sides get the 0.18F of
  // padding.
  if (open.empty() && close.empty()) return body;
  const float top = body.ascent + 0.06f * F, bottom = body.depth + 0.06f * F;
  MathBox box;
  float x = 0;
  if (!open.empty()) {
    MathBox fence = math_tall_fence(context.color, open, top, bottom, F);
    x = fence.width;
    math_place(box, std::move(fence), 0, 0);
  }
  x += 0.18f * F;
  const float body_width = body.width;
  math_place(box, std::move(body), x, 0);
  x += body_width + 0.18f * F;
  if (!close.empty()) {
    MathBox fence = math_tall_fence(context.color, close, top, bottom, F);
    const float fence_width = fence.width;
    math_place(box, std::move(fence), x, 0);
    x += fence_width;
  }
  box.width = x;
  return box;
}

}  // namespace telvar::desktop
