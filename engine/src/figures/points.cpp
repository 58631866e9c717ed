// The plane at equal scale across and up: the rows of a two-column matrix input as dots (coloured by a
// list of labels of their number), further two-column matrices as squares, two-entry input vectors as
// stars and the line w.x + b = 0; or, without such a matrix, the two-entry vectors of the answer and the
// inputs as arrows from the origin.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/num.h"
#include "charts.h"
#include "kinds.h"
#include "plot_kit.h"
#include "solve/coerce.h"
#include "style.h"
#include "tables.h"
#include "text_width.h"

namespace telvar {

namespace {

// Both limits are inclusive row counts: a two-column matrix input of 2 or of 401 rows does not
// become the dots. The two square limits below cap further matrices only from above, so the tests
// in square_sets let a matrix of a single row through.
constexpr std::size_t k_points_min = 3;
constexpr std::size_t k_points_max = 400;
constexpr std::size_t k_answer_squares_max = 40;
constexpr std::size_t k_input_squares_max = 20;
// Applied in vectors_sketch last of all, after vectors of another unit and zero vectors are gone,
// so those do not use up places.
constexpr std::size_t k_vectors_drawn_max = 5;
// With five or more distinct labels the legend is left out, while the dots keep their colours and
// the caption still names the colouring.
constexpr std::size_t k_legend_labels_max = 4;

struct FigSquareSet {
  std::string name;
  std::vector<FigPoint> points;
};

struct FigPointColouring {
  std::string name;
  std::vector<std::string> labels;
};

// Reads the first two entries of each row without a check. Callers test the width of the first row
// only, so they rely on all rows being equally long.
std::vector<FigPoint> pairs_of(const Coerced::Matrix& rows) {
  std::vector<FigPoint> out;
  out.reserve(rows.size());
  for (const std::vector<double>& row : rows) out.push_back({row[0], row[1]});
  return out;
}

// A bounding box that grows point by point. The bounds start as NaN because std::fmin and
// std::fmax return the other argument when one is NaN: the first add sets all four, and a NaN
// coordinate added later changes nothing. Adding (3, -1) and then (1, 5) gives x from 1 to 3 and y
// from -1 to 5. Without any add the bounds stay NaN, so add at least one point before reading
// them.
struct Extent {
  double x_min = NAN, x_max = NAN, y_min = NAN, y_max = NAN;
  void add(double x, double y) {
    x_min = std::fmin(x_min, x);
    x_max = std::fmax(x_max, x);
    y_min = std::fmin(y_min, y);
    y_max = std::fmax(y_max, y);
  }
};

std::string sig(double x) { return num_format_sig(x, 4); }

}  // namespace

// Keeps the order and count of the numbers, which point_colouring needs, since label i belongs to
// point i. Numbers that round to the same four-digit text get equal labels and so share a colour.
std::vector<std::string> fig_number_texts(std::span<const double> numbers) {
  std::vector<std::string> out;
  out.reserve(numbers.size());
  for (double x : numbers) out.push_back(sig(x));
  return out;
}

// Looks the unit up by name, among the answer's values or the input infos depending on the
// vector's answer flag, so an input and an output of the same name are not confused. A name that
// is not found leaves the unit empty, which matches only an empty reference.
bool fig_vector_unit_matches(const FigPlanState& plan, std::string_view reference, const FigPlaneVector& vector) {
  std::string_view unit;
  if (vector.answer) {
    for (const FigValue& v : plan.values)
      if (v.name == vector.name) {
        unit = v.unit;
        break;
      }
  } else if (const FigInputInfo* info = fig_find_input_info(plan, vector.name)) {
    unit = info->unit;
  }
  return unit == reference;
}

namespace {

// --- Reading ---

// The two-entry vectors among the inputs, and the first two-column matrix of 3 to 400 rows.
struct PlaneInputs {
  std::vector<FigPlaneVector> vectors;
  std::optional<std::pair<std::string, std::vector<FigPoint>>> matrix;
};

// Nothing when an input is an edge list, which the network figure draws.
std::optional<PlaneInputs> read_plane_inputs(const FigPlanState& plan) {
  PlaneInputs read;
  // Returns an empty result rather than nothing, so fig_build_points still goes on to
  // vectors_sketch, where two vectors of the answer alone can make a figure.
  if (plan.request_inputs.empty() || plan.input_infos.empty()) return read;
  for (const NamedInput& input : plan.request_inputs) {
    // An input that cannot be read is passed over; it does not stop the figure.
    const std::optional<Coerced> coerced = fig_read_input(plan, input);
    if (!coerced) continue;
    if (coerced->kind() == CoercedKind::Vector && coerced->as_vector().size() == 2) {
      read.vectors.push_back({input.name, coerced->as_vector()[0], coerced->as_vector()[1], false});
    } else if (coerced->kind() == CoercedKind::Matrix && !read.matrix) {
      // A matrix of the wrong width or row count leaves the slot free, so a later input can still
      // supply the dots. Once the slot is taken, further matrices are left to square_sets.
      const Coerced::Matrix& m = coerced->as_matrix();
      if (m.front().size() == 2 && m.size() >= k_points_min && m.size() <= k_points_max)
        read.matrix.emplace(input.name, pairs_of(m));
    }
  }
  // One requested input of type "edges" discards all that was read above, and the empty optional
  // makes fig_build_points return no figure.
  for (const NamedInput& input : plan.request_inputs)
    for (const FigInputInfo& info : plan.input_infos)
      if (info.symbol == input.name && info.type == "edges") return std::nullopt;
  return read;
}

// The labels that colour the n points: an output listing n numbers or texts, else an input vector of n.
std::optional<FigPointColouring> point_colouring(const FigPlanState& plan, std::size_t n) {
  // Outputs are searched before inputs, so a computed grouping wins over one the user entered, and
  // the first list that fits is taken. The matrix has at least three rows, so the two-entry
  // vectors drawn as stars or used as w cannot be mistaken for labels.
  for (const FigValue& v : plan.values) {
    if (!v.value.is_array() || v.value.size() != n) continue;
    const std::vector<Json>& items = v.value.items();
    if (!std::all_of(items.begin(), items.end(), [](const Json& j) { return j.is_number() || j.is_string(); }))
      continue;
    FigPointColouring colouring{v.name, {}};
    // Texts are used as they are and numbers are formatted, so both kinds end as strings that
    // points_sketch can compare for equality.
    for (const Json& j : items)
      colouring.labels.push_back(j.is_string() ? j.as_string() : sig(fig_json_finite(j).value_or(0.0)));
    return colouring;
  }
  // Reached only when no output fits. For a matrix of 5 rows, the first input vector of exactly 5
  // entries becomes the labels.
  for (const NamedInput& input : plan.request_inputs) {
    const std::optional<Coerced> read = fig_read_input(plan, input);
    if (!read || read->kind() != CoercedKind::Vector || read->as_vector().size() != n) continue;
    return FigPointColouring{input.name, fig_number_texts(read->as_vector())};
  }
  return std::nullopt;
}

// The other two-column matrices, drawn as squares: the answer's, then the inputs' but the points' own.
std::vector<FigSquareSet> square_sets(const FigPlanState& plan, std::string_view points_name) {
  std::vector<FigSquareSet> squares;
  for (const FigValue& v : plan.values) {
    const std::optional<std::vector<std::vector<double>>> rows = fig_value_as_matrix(v.value);
    // The row limit is tested before the width, and a value that is no matrix is skipped, so other
    // outputs do no harm here.
    if (rows && rows->size() <= k_answer_squares_max && rows->front().size() == 2)
      squares.push_back({v.name, pairs_of(*rows)});
  }
  for (const NamedInput& input : plan.request_inputs) {
    const std::optional<Coerced> read = fig_read_input(plan, input);
    // The name test keeps the matrix already drawn as dots from being drawn a second time as
    // squares.
    if (!read || read->kind() != CoercedKind::Matrix || input.name == points_name) continue;
    const Coerced::Matrix& m = read->as_matrix();
    if (m.front().size() == 2 && m.size() <= k_input_squares_max) squares.push_back({input.name, pairs_of(m)});
  }
  return squares;
}

// The number of the input named "b", the offset of the line w.x + b = 0.
std::optional<double> line_offset(const FigPlanState& plan) {
  for (const NamedInput& input : plan.request_inputs) {
    // The first input named "b" decides. If its text does not parse as a number the loop stops and
    // there is no line; a unit written after the number is dropped.
    if (input.name != "b") continue;
    if (const std::optional<std::string> text = fig_input_value_text(input.value))
      if (const auto parsed = fig_parse_number_unit(*text)) return parsed->first;
    break;
  }
  return std::nullopt;
}

// --- Drawing ---

// The dashed line w.x + b = 0 across the plot; none when w is the zero vector.
void draw_separating_line(std::string& body, const FigPlaneVector& w, double b, const FigPlaneRanges& r,
                          const FigAxis& xa, const FigAxis& ya) {
  // Solves the equation for y at the left and right edges of the view. With w = (1, 2), b = -4 and
  // x from 0 to 4, the ends are (0, 2) and (4, 0). When w.y is zero the line is vertical, so x =
  // -b / w.x runs from bottom to top: w = (2, 0) and b = -6 give x = 3. The tiny thresholds keep a
  // zero entry out of the division.
  std::optional<std::array<double, 4>> ends;
  if (std::fabs(w.y) > 1e-300)
    ends = {r.x_low, -(w.x * r.x_low + b) / w.y, r.x_high, -(w.x * r.x_high + b) / w.y};
  else if (std::fabs(w.x) > 1e-300)
    ends = {-b / w.x, r.y_low, -b / w.x, r.y_high};
  if (!ends) return;
  // The ends may lie far above or below the view, so this must be written inside the clip group
  // that points_sketch opens first.
  body += "<line class=\"";
  body += k_line_colours.muted();
  fig_fragment(body, "\" stroke-dasharray=\"6 4\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
               {fig_axis_map(xa, (*ends)[0]), fig_axis_map(ya, (*ends)[1]), fig_axis_map(xa, (*ends)[2]),
                fig_axis_map(ya, (*ends)[3])});
}

// The rows of a matrix input as dots, with the squares, stars and line the other inputs and outputs give.
FigSketch points_sketch(const FigPlanState& plan, const std::string& m_name, const std::vector<FigPoint>& points,
                        const std::vector<FigPlaneVector>& vectors) {
  const std::size_t n = points.size();
  const std::optional<FigPointColouring> colouring = point_colouring(plan, n);
  const std::vector<FigSquareSet> squares = square_sets(plan, m_name);
  // Points into the caller's vectors, which stay unchanged for the whole call.
  const FigPlaneVector* w = nullptr;
  for (const FigPlaneVector& v : vectors)
    if (v.name == "w") {
      w = &v;
      break;
    }
  const std::optional<double> b = line_offset(plan);
  // The line needs both w and b. A vector named "w" is kept out of the stars even when b is
  // missing, since it is a direction and not a place in the plane.
  const bool line = w && b;
  std::vector<const FigPlaneVector*> stars;
  for (const FigPlaneVector& v : vectors)
    if (v.name != "w") stars.push_back(&v);

  // The view is fitted to dots, squares and stars. The line is left out on purpose of the fit, so
  // a steep one cannot stretch the axes and squeeze the points together.
  Extent e;
  for (const FigPoint& p : points) e.add(p.x, p.y);
  for (const FigSquareSet& s : squares)
    for (const FigPoint& p : s.points) e.add(p.x, p.y);
  for (const FigPlaneVector* s : stars) e.add(s->x, s->y);
  const FigPlaneRanges r = fig_equal_scale_ranges(e.x_min, e.x_max, e.y_min, e.y_max);
  const FigAxis xa = fig_axis_across(r.x_low, r.x_high), ya = fig_axis_up(r.y_low, r.y_high);
  auto px = [&](double x) { return fig_axis_map(xa, x); };
  auto py = [&](double y) { return fig_axis_map(ya, y); };

  std::string body;
  figkit_axes(body, xa, ya, "First column", "Second column", plan.headline);
  // Opens a group that the "</g>" below closes. Whatever is added in between is cut at the frame,
  // and the legend comes after it. An early return between the two would leave the markup
  // unbalanced.
  figkit_clip_to_frame(body);
  if (line) draw_separating_line(body, *w, *b, r, xa, ya);
  // Labels in order of first appearance; a label's position here is its colour index. Labels "1",
  // "0", "1" give the indices 0, 1, 0. Without a colouring each dot keeps index 0.
  std::vector<std::string> distinct;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t k = 0;
    if (colouring) {
      const std::string& label = colouring->labels[i];
      k = static_cast<std::size_t>(std::find(distinct.begin(), distinct.end(), label) - distinct.begin());
      if (k == distinct.size()) distinct.push_back(label);
    }
    body += "<circle class=\"";
    body += k_dot_colours.series(k);
    fig_fragment(body, "\" cx=\"{}\" cy=\"{}\" r=\"5\"/>", {px(points[i].x), py(points[i].y)});
  }
  // Subtracting half of the 12-unit side centres the square on its point, because a rect is placed
  // by its top left corner.
  for (const FigSquareSet& s : squares)
    for (const FigPoint& p : s.points)
      fig_fragment(body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"12\" height=\"12\"/>",
                   {px(p.x) - 6, py(p.y) - 6}, {k_outline_class});
  for (const FigPlaneVector* s : stars) {
    // The path visits the five tips in crossing order, top, lower right, upper left, upper right,
    // lower left, so one closed outline forms the star. Canvas y grows downwards, which is why y -
    // 9 is the top tip.
    const double x = px(s->x), y = py(s->y);
    fig_fragment(body, "<path class=\"{c}\" d=\"M{},{} L{},{} L{},{} L{},{} L{},{} Z\"/>",
                 {x, y - 9, x + 8, y + 6, x - 8, y - 3, x + 8, y - 3, x - 8, y + 6}, {k_marker_class});
  }
  body += "</g>";
  if (colouring && distinct.size() <= k_legend_labels_max) {
    // Entry k takes the same colour index as the dots of distinct[k], so the order of distinct
    // must not change between drawing and this loop.
    std::vector<FigLegendEntry> legend;
    for (std::size_t k = 0; k < distinct.size(); ++k)
      legend.push_back({colouring->name + " " + distinct[k], std::string(k_dot_colours.series(k))});
    fig_legend(body, legend);
  }

  FigSketch sketch;
  sketch.title = "The points of " + m_name + " in the plane";
  sketch.body = std::move(body);
  sketch.caption = "The " + std::to_string(n) + " rows of " + m_name + " as points (first column across, second up)";
  if (colouring) sketch.caption += ", coloured by " + colouring->name;
  sketch.caption += ".";
  for (const FigSquareSet& s : squares)
    sketch.caption += " Squares: " + s.name + " (" + std::to_string(s.points.size()) + " points).";
  for (const FigPlaneVector* s : stars) sketch.caption += " Star: " + s->name + " = (" + sig(s->x) + ", " + sig(s->y) + ").";
  if (line) sketch.caption += " Line: where w.x + b = 0.";
  return sketch;
}

// A vector's label starts right of its tip while it ends this far inside the canvas, else it ends left of
// the tip.
constexpr double k_label_margin = 4;

// The two-entry vectors of the answer and the inputs as arrows from the origin: at most five, those of the
// answer's unit, none of length zero; nothing without two of them, one the answer's.
std::optional<FigSketch> vectors_sketch(const FigPlanState& plan, std::vector<FigPlaneVector> vectors) {
  // The parameter is a copy with the input vectors first; the answer's are appended behind them.
  // An output counts only if it is an array of two entries that can both be read as numbers.
  bool any_answer = false;
  for (const FigValue& v : plan.values) {
    if (!v.value.is_array() || v.value.size() != 2) continue;
    const std::optional<std::vector<double>> xy = fig_values_as_numbers(v.value.items());
    if (!xy) continue;
    vectors.push_back({v.name, (*xy)[0], (*xy)[1], true});
    any_answer = true;
  }
  if (any_answer) {
    // The first answer vector sets the unit that both axes share, and vectors in another unit are
    // removed since their lengths could not be compared. If the first answer is in "m", an input
    // in "s" goes. Without an answer vector this step is skipped, as the test below ends the
    // figure anyway.
    std::string reference;
    for (const FigPlaneVector& v : vectors)
      if (v.answer) {
        for (const FigValue& value : plan.values)
          if (value.name == v.name) {
            reference = value.unit;
            break;
          }
        break;
      }
    std::erase_if(vectors, [&](const FigPlaneVector& v) { return !fig_vector_unit_matches(plan, reference, v); });
  }
  // An arrow of length zero cannot be seen, so such vectors are taken out but their names are kept
  // for the caption. This comes before the count below: one non-zero and one zero vector are not
  // enough for a figure.
  std::vector<std::string> zero;
  std::erase_if(vectors, [&](const FigPlaneVector& v) {
    if (v.x != 0 || v.y != 0) return false;
    zero.push_back(v.name);
    return true;
  });
  if (vectors.size() < 2 || std::none_of(vectors.begin(), vectors.end(), [](const FigPlaneVector& v) { return v.answer; }))
    return std::nullopt;
  if (vectors.size() > k_vectors_drawn_max) vectors.resize(k_vectors_drawn_max);

  Extent e;
  // Puts the origin into the view even when the vectors all point into one quadrant, as each arrow
  // starts there.
  e.add(0, 0);
  for (const FigPlaneVector& v : vectors) e.add(v.x, v.y);
  const FigPlaneRanges r = fig_equal_scale_ranges(e.x_min, e.x_max, e.y_min, e.y_max);
  const FigAxis xa = fig_axis_across(r.x_low, r.x_high), ya = fig_axis_up(r.y_low, r.y_high);
  std::string body;
  figkit_axes(body, xa, ya, "First entry", "Second entry", plan.headline);
  const double ox = fig_axis_map(xa, 0), oy = fig_axis_map(ya, 0);
  std::vector<std::string> items;
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    const FigPlaneVector& v = vectors[i];
    const double px = fig_axis_map(xa, v.x), py = fig_axis_map(ya, v.y);
    // The name is escaped only where the label is written, by fig_text_content_to; the width is
    // measured on the plain text.
    const std::string label = v.name + " (" + sig(v.x) + ", " + sig(v.y) + ")";
    const double width = fig_text_width(label, k_bold_font);
    // Each label sits 7 units beside the tip. For a label 120 wide, it starts on the right while
    // the tip is at least 131 units from the right edge of the canvas: 7 + 120 + 4.
    const bool start = px + 7 + width <= k_canvas_width - k_label_margin;
    body += "<line class=\"";
    // Line and dot use the same index i, so an answer's arrow and its tip match in colour. Inputs
    // count in i as well, though they are drawn muted.
    body += v.answer ? k_line_colours.accent(i) : k_line_colours.muted();
    fig_fragment(body, "\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/><circle class=\"", {ox, oy, px, py});
    body += v.answer ? k_dot_colours.accent(i) : k_dot_colours.muted();
    // An end-anchored label reaches left from its x, so x is held at no less than the width plus
    // the margin: a label 100 wide ends at 104 or further right and begins at 4 or later. The
    // lower bound of 16 keeps the text from running off the top of the canvas.
    fig_fragment(body, "\" cx=\"{}\" cy=\"{}\" r=\"4.5\"/><text class=\"{c}\" x=\"{}\" y=\"{}\" text-anchor=\"",
                 {px, py, start ? px + 7 : std::max(px - 7, width + k_label_margin), std::max(py - 7, 16.0)},
                 {k_bold_text});
    body += start ? "start\">" : "end\">";
    fig_text_content_to(body, label);
    body += "</text>";
    items.push_back(v.name + " = (" + sig(v.x) + ", " + sig(v.y) + ")");
  }
  FigSketch sketch;
  sketch.title = "The vectors in the plane";
  sketch.body = std::move(body);
  sketch.caption = "Each vector drawn from the origin: " + fig_join(items, ", ") + " (answers drawn bold).";
  // Names the vectors taken out above, so the reader learns why they are missing from the plot.
  if (!zero.empty()) sketch.caption += " Zero (not drawn): " + fig_join(zero, ", ") + ".";
  return sketch;
}

}  // namespace

// A matrix found among the inputs decides for the dots, and points_sketch then always yields a
// figure. Otherwise the same input vectors are moved to vectors_sketch, which may still decline.
std::optional<FigSketch> fig_build_points(const FigPlanState& plan) {
  std::optional<PlaneInputs> read = read_plane_inputs(plan);
  if (!read) return std::nullopt;
  if (read->matrix) return points_sketch(plan, read->matrix->first, read->matrix->second, read->vectors);
  return vectors_sketch(plan, std::move(read->vectors));
}

}  // namespace telvar
