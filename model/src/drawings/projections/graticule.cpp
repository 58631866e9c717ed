// The projection graticule: parallels and meridians of the plan's extent, every node projected by a
// re-solve of the plan's forward procedure, on an equal-aspect kilometre map with the capability's own
// point marked. The number of re-solves is fixed before the first one runs: the sampling is coarsened
// until its estimate fits the budget, which leaves the context 40 solves for the figures after it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/json.h"
#include "base/num.h"
#include "base/unicode.h"
#include "drawings/frame_marks.h"
#include "drawings/grids.h"
#include "figures/plot_kit.h"
#include "drawings/points.h"
#include "drawings/projections/projection_figures.h"
#include "solve/answer.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

constexpr std::uint64_t k_graticule_solves_max = 330;
constexpr std::uint64_t k_solves_kept_for_later = 40;

// Whole number nearest to v, halves away from zero.
double nearest(double v) { return std::round(v); }

bool on_grid(double v, double origin, double step) {
  const double t = (v - origin) / step;
  return std::fabs(t - nearest(t)) < 1e-6;
}

// The sampled rows and columns and which of them lie on a drawn line.
struct Sampling {
  std::vector<double> rows, columns;
  std::vector<bool> parallel, meridian;
  std::uint64_t estimate = 0;
};

Sampling sample(const GraticulePlan& plan, double lat_spacing, double lon_spacing, double origin, bool wide) {
  Sampling s;
  s.rows = mfig_sample_values(plan.lat_lo, plan.lat_hi, lat_spacing, 0);
  s.columns = mfig_sample_values(plan.lon_lo, plan.lon_hi, lon_spacing, origin);
  std::uint64_t p = 0, q = 0;
  for (const double lat : s.rows) {
    // A world map's edge just inside a pole is drawn as well: the map's top and bottom, where they are lines.
    s.parallel.push_back(on_grid(lat, 0, plan.lat_step) ||
                         (wide && std::fabs(lat) > 89.99 &&
                          (std::fabs(lat - plan.lat_lo) < 1e-9 || std::fabs(lat - plan.lat_hi) < 1e-9)));
    p += s.parallel.back();
  }
  for (const double lon : s.columns) {
    s.meridian.push_back(on_grid(lon, origin, plan.lon_step) ||
                         (wide && (std::fabs(lon - plan.lon_lo) < 1e-9 || std::fabs(lon - plan.lon_hi) < 1e-9)));
    q += s.meridian.back();
  }
  const std::uint64_t r = s.rows.size(), c = s.columns.size(), m = plan.marked_parallels.size();
  s.estimate = (p + m) * c + (r - p) * q;
  return s;
}

bool outside_circle(const PlanRegion& region, double lat, double lon) {
  if (region.kind != PlanRegion::Kind::Circle) return false;
  constexpr double rad = 3.14159265358979323846 / 180;
  const double cos_c = std::sin(lat * rad) * std::sin(region.lat0 * rad) +
                       std::cos(lat * rad) * std::cos(region.lat0 * rad) * std::cos((lon - region.lon0) * rad);
  return std::acos(std::clamp(cos_c, -1.0, 1.0)) / rad > region.radius;
}

// Whether (lat, lon) is the centre of a circle region, to rounding.
bool at_circle_centre(const PlanRegion& region, double lat, double lon) {
  return region.kind == PlanRegion::Kind::Circle && std::fabs(lat - region.lat0) < 1e-9 &&
         std::fabs(std::remainder(lon - region.lon0, 360.0)) < 1e-9;
}

// One node: a re-solve of the plan's procedure at (lat, lon); its point in kilometres when valid. A
// projection that takes no point at its own centre (the azimuthal equidistant has no direction there) is
// asked a ten-thousandth of a millimetre toward the equator: a centre on the grid broke the equator and
// its meridian round the very point they meet at.
GraticuleNode project(FigureContext& ctx, const GraticulePlan& plan, double lat, double lon) {
  const auto solve = [&](double at_lat) {
    std::vector<NamedOverride> overrides{{"lat", InputValue::real(at_lat)}, {"lon", InputValue::real(lon)}};
    for (const auto& [name, value] : plan.fixed) overrides.push_back({name, InputValue::real(value)});
    return engine_resolve_inputs(ctx, plan.procedure, mfig_rerun_inputs(ctx, plan.parameters, overrides));
  };
  std::optional<Answer> answer = solve(lat);
  // Not at a pole, which the projections refuse for itself, centre or not.
  if (!answer && std::fabs(lat) < 89 && at_circle_centre(plan.region, lat, lon))
    answer = solve(lat > 0 ? lat - 1e-12 : lat + 1e-12);
  if (!answer) return {};
  if (plan.region.kind == PlanRegion::Kind::Zone) {
    const auto zone = engine_answer_number(*answer, "zone");
    const auto hemisphere = mfig_input_text(answer->values, "hemisphere");
    if (!zone || *zone != plan.region.zone || !hemisphere ||
        !mfig_equal_ascii_case(*hemisphere, unicode::trim_white_space(plan.region.hemisphere)))
      return {};
  }
  const auto x = engine_answer_number(*answer, plan.x_output);
  const auto y = engine_answer_number(*answer, plan.y_output);
  if (!x || !y) return {};
  return {true, *x / 1000, *y / 1000};
}

// A parallel or a meridian is a smooth curve of its one varying coordinate, known at the nodes: between
// two nodes the line follows the cubic with the slopes of the parabolas through each node's neighbours,
// cut into chords that stray at most this far (pixels) from it. Straight chords between nodes 15 to 30
// degrees apart drew each circle of latitude as a polygon.
constexpr double k_curve_tolerance_px = 0.1;
constexpr int k_curve_pieces_max = 24;

// The nodes of one line at the values `at` of its varying coordinate, with the points of the curve
// added between each two that the line joins (both valid, no farther apart than `jump`).
std::vector<GraticuleNode> follow_curve(const PlotFrame& frame, std::span<const GraticuleNode> nodes,
                                        std::span<const double> at, double jump) {
  const std::size_t n = nodes.size();
  const auto joined = [&](std::size_t i) {  // nodes i and i + 1
    return i + 1 < n && nodes[i].valid && nodes[i + 1].valid &&
           std::hypot(nodes[i + 1].x - nodes[i].x, nodes[i + 1].y - nodes[i].y) <= jump && at[i + 1] > at[i];
  };
  struct Slope {
    double x, y;
  };
  const auto chord = [&](std::size_t i) {
    const double h = at[i + 1] - at[i];
    return Slope{(nodes[i + 1].x - nodes[i].x) / h, (nodes[i + 1].y - nodes[i].y) / h};
  };
  // d/d(at) at node i, of the parabola through it and its two joined neighbours on one side or both.
  const auto slope = [&](std::size_t i) {
    const bool back = i > 0 && joined(i - 1), ahead = joined(i);
    if (back && ahead) {
      const double h0 = at[i] - at[i - 1], h1 = at[i + 1] - at[i];
      const Slope d0 = chord(i - 1), d1 = chord(i);
      return Slope{(h1 * d0.x + h0 * d1.x) / (h0 + h1), (h1 * d0.y + h0 * d1.y) / (h0 + h1)};
    }
    if (ahead && joined(i + 1)) {
      const double h0 = at[i + 1] - at[i], h1 = at[i + 2] - at[i + 1];
      const Slope d0 = chord(i), d1 = chord(i + 1);
      return Slope{((2 * h0 + h1) * d0.x - h0 * d1.x) / (h0 + h1), ((2 * h0 + h1) * d0.y - h0 * d1.y) / (h0 + h1)};
    }
    if (back && i > 1 && joined(i - 2)) {
      const double h1 = at[i] - at[i - 1], h0 = at[i - 1] - at[i - 2];
      const Slope d1 = chord(i - 1), d0 = chord(i - 2);
      return Slope{((2 * h1 + h0) * d1.x - h1 * d0.x) / (h0 + h1), ((2 * h1 + h0) * d1.y - h1 * d0.y) / (h0 + h1)};
    }
    return ahead ? chord(i) : back ? chord(i - 1) : Slope{0, 0};
  };
  const double sx = std::fabs(mfig_px(frame, 1) - mfig_px(frame, 0)), sy = std::fabs(mfig_py(frame, 1) - mfig_py(frame, 0));
  std::vector<GraticuleNode> out;
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(nodes[i]);
    if (!joined(i)) continue;
    const double h = at[i + 1] - at[i];
    const Slope m0 = slope(i), m1 = slope(i + 1);
    const GraticuleNode &p0 = nodes[i], &p1 = nodes[i + 1];
    // Cubic Hermite basis at u in [0, 1].
    const auto point = [&](double u) {
      const double u2 = u * u, u3 = u2 * u;
      const double a = 2 * u3 - 3 * u2 + 1, b = u3 - 2 * u2 + u, c = -2 * u3 + 3 * u2, d = u3 - u2;
      return GraticuleNode{true, a * p0.x + b * h * m0.x + c * p1.x + d * h * m1.x,
                           a * p0.y + b * h * m0.y + c * p1.y + d * h * m1.y};
    };
    // How far the curve's middle lies off the chord, in pixels; cut into k pieces, each strays about 1/k²
    // of it. A straight line (a meridian of a cylindrical map) stays one chord however its nodes are spaced.
    const GraticuleNode mid = point(0.5);
    const double cx = (p1.x - p0.x) * sx, cy = (p1.y - p0.y) * sy, length = std::hypot(cx, cy);
    const double off = length > 0 ? std::fabs(cx * (mid.y - p0.y) * sy - cy * (mid.x - p0.x) * sx) / length : 0.0;
    const double pieces = std::ceil(std::sqrt(off / k_curve_tolerance_px));
    const int k = std::isfinite(pieces) ? std::clamp(static_cast<int>(pieces), 1, k_curve_pieces_max) : 1;
    for (int j = 1; j < k; ++j) out.push_back(point(static_cast<double>(j) / k));
  }
  return out;
}

// Whether two neighbouring points of the line are both drawn, so that it shows as more than a gap.
bool has_segment(std::span<const MfigPoint> points) {
  for (std::size_t i = 1; i < points.size(); ++i)
    if (std::isfinite(points[i - 1].x) && std::isfinite(points[i].x)) return true;
  return false;
}

// The sentence after the marked point of a forward projection: its scale factors; nothing when one the
// table asks for is missing.
std::optional<std::string> scale_note(std::string_view id, const Answer& answer) {
  const auto k = engine_answer_number(answer, "k");
  if (id == "orv_utm_forward" || id == "orv_transverse_mercator_forward" ||
      id == "orv_lambert_conformal_conic_forward") {
    const auto gamma = engine_answer_number(answer, "gamma");
    if (!k || !gamma) return std::nullopt;
    return " Scale factor k = " + mfig_num6(*k) + ", convergence γ = " + mfig_fmt_num(*gamma) + ".";
  }
  if (id == "orv_albers_equal_area_forward") {
    const auto h = engine_answer_number(answer, "h");
    if (!k || !h) return std::nullopt;
    return " Scale factors at the point: k = " + mfig_num6(*k) + " along the parallel, h = " + mfig_num6(*h) +
           " along the meridian.";
  }
  if (id == "orv_mercator_forward" || id == "orv_polar_stereographic_forward")
    return k ? mfig_scale_at_point_text(*k) : std::string();
  return std::string();
}

}  // namespace

std::vector<MfigPoint> mfig_break_polyline(std::span<const GraticuleNode> nodes, double jump) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<MfigPoint> points;
  const GraticuleNode* previous = nullptr;
  for (const GraticuleNode& node : nodes) {
    if (!node.valid) {
      points.push_back({nan, nan});
    } else {
      if (previous && previous->valid && std::hypot(node.x - previous->x, node.y - previous->y) > jump)
        points.push_back({nan, nan});
      points.push_back({node.x, node.y});
    }
    previous = &node;
  }
  return points;
}

std::vector<std::string> mfig_parameter_texts(const FigureContext& ctx, std::span<const std::string_view> names) {
  std::vector<std::string> texts;
  for (const std::string_view name : names) {
    const auto input =
        std::find_if(ctx.inputs.begin(), ctx.inputs.end(), [&](const NamedInput& in) { return in.name == name; });
    if (input == ctx.inputs.end()) continue;
    const InputValue& v = input->value;
    std::string value = v.is_int()     ? std::to_string(v.as_int())
                        : v.is_float() ? mfig_num6(v.as_float())
                        : v.is_text()  ? v.as_text()
                                       : json_write(v.as_json());
    texts.push_back(std::string(name) + " = " + value);
  }
  return texts;
}

std::string mfig_scale_at_point_text(double k) { return " Scale factor at the point k = " + mfig_num6(k) + "."; }

namespace {

// A line longer than this share of the map's larger side is a jump across a cut, not drawn.
constexpr double k_jump_share = 0.3;
// Pixels of height the figure takes.
constexpr double k_figure_height = k_canvas_height;

// The sampling whose estimate of re-solves fits what the context has left, less what the figures after
// this one keep; the plan's steps are coarsened where the lines alone cannot be. Nothing when even
// steps wider than a quarter turn do not fit.
std::optional<Sampling> fit_sampling(const FigureContext& ctx, GraticulePlan& plan) {
  const std::uint64_t left = ctx.limit > ctx.solves ? ctx.limit - ctx.solves : 0;
  const std::uint64_t budget =
      std::min(left > k_solves_kept_for_later ? left - k_solves_kept_for_later : 0, k_graticule_solves_max);
  const bool wide = plan.lon_hi - plan.lon_lo > 359;
  const double origin = wide ? (plan.lon_lo + plan.lon_hi) / 2 : 0;
  double lat_spacing = plan.lat_step / 2, lon_spacing = plan.lon_step / 2;
  Sampling s = sample(plan, lat_spacing, lon_spacing, origin, wide);
  while (s.estimate > budget) {
    // The lines are sampled more coarsely first, down to one sample per step; then the grid gets coarser.
    if (plan.lat_step > lat_spacing && plan.lon_step > lon_spacing) {
      lat_spacing *= 2;
      lon_spacing *= 2;
    } else {
      plan.lat_step *= 2;
      plan.lon_step *= 2;
      lat_spacing = plan.lat_step / 2;
      lon_spacing = plan.lon_step / 2;
    }
    if (plan.lat_step > 90) return std::nullopt;
    s = sample(plan, lat_spacing, lon_spacing, origin, wide);
  }
  return s;
}

// Solves the nodes of a plan, counting those that project.
struct NodeSolver {
  FigureContext& ctx;
  const GraticulePlan& plan;
  std::size_t points = 0;
  GraticuleNode visit(double lat, double lon) {
    if (outside_circle(plan.region, lat, lon)) return GraticuleNode{};
    const GraticuleNode node = project(ctx, plan, lat, lon);
    points += node.valid;
    return node;
  }
};

// The nodes on a line, rows south to north, columns west to east; the others stay invalid, unsolved. The
// projected ones are kept in xs and ys for the frame.
std::vector<GraticuleNode> solve_nodes(NodeSolver& solver, const Sampling& s, std::vector<double>& xs,
                                       std::vector<double>& ys) {
  const std::size_t rows = s.rows.size(), columns = s.columns.size();
  std::vector<GraticuleNode> nodes(rows * columns);
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < columns; ++c) {
      if (!s.parallel[r] && !s.meridian[c]) continue;
      GraticuleNode& node = nodes[r * columns + c];
      node = solver.visit(s.rows[r], s.columns[c]);
      if (node.valid) {
        xs.push_back(node.x);
        ys.push_back(node.y);
      }
    }
  return nodes;
}

// The marked point: the forward's returned x and y with its stated latitude and longitude, or the
// inverse's stated x and y with its returned ones.
struct MarkedPoint {
  double x = 0.0, y = 0.0;  // metres
  double lat = 0.0, lon = 0.0;
};

std::optional<MarkedPoint> marked_point(const Answer& answer, const GraticulePlan& plan, bool inverse) {
  std::optional<double> mx, my, lat, lon;
  if (inverse) {
    mx = engine_si_find(answer.si, plan.x_stated);
    my = engine_si_find(answer.si, plan.y_stated);
    lat = engine_answer_number(answer, "lat");
    lon = engine_answer_number(answer, "lon");
  } else {
    mx = engine_answer_number(answer, plan.x_output);
    my = engine_answer_number(answer, plan.y_output);
    lat = engine_si_find(answer.si, "lat");
    lon = engine_si_find(answer.si, "lon");
  }
  if (!mx || !my || !lat || !lon) return std::nullopt;
  return MarkedPoint{*mx, *my, *lat, *lon};
}

// What was drawn, for the legend and the caption.
struct DrawnLines {
  std::size_t parallels = 0, meridians = 0, dashed = 0;
  bool equator = false;
};

// The parallels and meridians through the nodes, then the marked parallels, solved afresh.
DrawnLines draw_lines(PlotFrame& frame, NodeSolver& solver, const Sampling& s,
                      const std::vector<GraticuleNode>& nodes, double jump, double shift_km) {
  const std::size_t rows = s.rows.size(), columns = s.columns.size();
  DrawnLines drawn;
  std::vector<GraticuleNode> line;
  for (std::size_t r = 0; r < rows; ++r) {
    if (!s.parallel[r]) continue;
    line.assign(nodes.begin() + static_cast<std::ptrdiff_t>(r * columns),
                nodes.begin() + static_cast<std::ptrdiff_t>((r + 1) * columns));
    const std::vector<MfigPoint> points = mfig_break_polyline(follow_curve(frame, line, s.columns, jump), jump);
    const bool on_equator = std::fabs(s.rows[r]) < 1e-9;
    mfig_frame_line(frame, points, on_equator ? 2 : 3, "");
    // The legend names the equator only where a piece of it is drawn: a projection may refuse it.
    drawn.equator = drawn.equator || (on_equator && has_segment(points));
    ++drawn.parallels;
  }
  for (std::size_t c = 0; c < columns; ++c) {
    if (!s.meridian[c]) continue;
    line.clear();
    for (std::size_t r = 0; r < rows; ++r) line.push_back(nodes[r * columns + c]);
    mfig_frame_line(frame, mfig_break_polyline(follow_curve(frame, line, s.rows, jump), jump), 3, "");
    ++drawn.meridians;
  }
  // Marked parallels are solved afresh, even where they meet grid nodes.
  const std::vector<double>& marked_parallels = solver.plan.marked_parallels;
  const std::string_view dashed_label = marked_parallels.size() < 2 ? "standard parallel" : "standard parallels";
  for (const double marked : marked_parallels) {
    line.clear();
    std::size_t valid = 0;
    for (const double column : s.columns) {
      line.push_back(solver.visit(marked, column));
      line.back().x += shift_km;
      valid += line.back().valid;
    }
    if (valid < 2) continue;
    mfig_frame_dashed_line(frame, mfig_break_polyline(follow_curve(frame, line, s.columns, jump), jump), 1,
                           dashed_label);
    ++drawn.dashed;
  }
  return drawn;
}

// The caption: the lines and how each point was projected, then the marked point: a forward's with its
// scale note, an inverse's (no note) from its stated coordinates.
std::string graticule_caption(const FigureContext& ctx, const GraticulePlan& plan, const DrawnLines& drawn,
                              std::size_t points, const MarkedPoint& m, const std::optional<std::string>& note,
                              double shift_km, double own_x_km) {
  const std::vector<std::string> parameters = mfig_parameter_texts(ctx, plan.parameters);
  std::string region_note;
  if (plan.region.kind == PlanRegion::Kind::Circle && plan.region.radius < 170)
    region_note = " (points more than " + mfig_num6(plan.region.radius) + "° from the centre left out)";
  else if (plan.region.kind == PlanRegion::Kind::Zone)
    region_note = " (points outside the zone left out)";
  std::string marked;
  if (!note)
    marked = "Marked: the stated point " + std::string(plan.x_stated) + " = " + mfig_measure6(m.x) + " m, " +
             std::string(plan.y_stated) + " = " + mfig_measure6(m.y) +
             " m, at the returned latitude " + mfig_fmt_num(m.lat) + " and longitude " + mfig_fmt_num(m.lon) +
             ", where it falls among the lines." +
             (shift_km != 0 ? " That longitude projects to " + std::string(plan.x_stated) + " = " +
                                  mfig_measure6(own_x_km * 1000) + " m: the lines are drawn " +
                                  mfig_measure6(std::fabs(shift_km) * 1000) + " m " +
                                  (shift_km > 0 ? "east" : "west") + " of their place, where the stated point lies."
                            : std::string());
  else
    marked = "Marked: latitude " + mfig_fmt_num(m.lat) + ", longitude " + mfig_fmt_num(m.lon) + " → " +
             std::string(plan.x_output) + " = " + mfig_measure6(m.x) + " m, " + std::string(plan.y_output) + " = " +
             mfig_measure6(m.y) + " m." + *note;
  return plan.title + ": parallels every " + mfig_num6(plan.lat_step) + "° and meridians every " +
         mfig_num6(plan.lon_step) + "°" + (drawn.dashed > 0 ? ", with the standard parallels dashed" : "") +
         ", each point projected by " +
         (plan.projected_with.empty() ? "the model's forward projection" : plan.projected_with) +
         (parameters.empty() ? std::string() : " with " + fig_join(parameters, ", ")) + " (" +
         std::to_string(points) + " points)" + region_note + ". " + marked;
}

}  // namespace

std::optional<Figure> mfig_projection_graticule(FigureContext& ctx) {
  // Read: the plan, the sampling that fits the budget (fixed before the first solve) and the nodes.
  std::optional<GraticulePlan> found = mfig_graticule_plan(ctx);
  if (!found) return std::nullopt;
  GraticulePlan& plan = *found;
  const bool inverse = ctx.key.ends_with("_inverse");
  const std::optional<Sampling> s = fit_sampling(ctx, plan);
  if (!s) return std::nullopt;
  NodeSolver solver{ctx, plan};
  std::vector<double> xs, ys;
  std::vector<GraticuleNode> nodes = solve_nodes(solver, *s, xs, ys);
  if (solver.points < 8) return std::nullopt;
  const std::optional<MarkedPoint> m = marked_point(*ctx.answer, plan, inverse);
  if (!m) return std::nullopt;
  const double px = m->x / 1000, py = m->y / 1000;
  // An inverse's stated x may lie whole turns of the world past the map (a Mercator x of 25,000 km): the
  // lines then stand where the returned point projects, far from the mark. They move by the turns it lies
  // past, so that the mark falls among them.
  double shift_km = 0, own_x_km = 0;
  const auto nodes_x = mfig_finite_range(xs);
  const bool mark_apart = nodes_x && (px < nodes_x->first || px > nodes_x->second);
  if (inverse && mark_apart) {
    const GraticuleNode own = project(ctx, plan, m->lat, m->lon);
    if (own.valid && std::fabs(py - own.y) < 1e-6 * std::max(1.0, std::fabs(py)) &&
        std::fabs(px - own.x) > nodes_x->second - nodes_x->first) {
      shift_km = px - own.x;
      own_x_km = own.x;
      for (GraticuleNode& node : nodes) node.x += shift_km;
      for (double& x : xs) x += shift_km;
    }
  }

  // Lay out: an equal-aspect kilometre frame round the nodes and the marked point.
  xs.push_back(px);
  ys.push_back(py);
  std::optional<PlotFrame> frame = mfig_map_frame(xs, ys);
  if (!frame) return std::nullopt;
  const auto x_range = mfig_finite_range(xs), y_range = mfig_finite_range(ys);
  const double jump = k_jump_share * std::max(x_range->second - x_range->first, y_range->second - y_range->first);

  // Draw.
  const DrawnLines drawn = draw_lines(*frame, solver, *s, nodes, jump, shift_km);
  if (drawn.parallels + drawn.meridians < 3) return std::nullopt;
  std::optional<std::string> note;
  if (!inverse) {
    note = scale_note(ctx.key, *ctx.answer);
    if (!note) return std::nullopt;
  }
  mfig_legend_add(*frame, "graticule, " + mfig_num6(plan.lat_step) + "° × " + mfig_num6(plan.lon_step) + "°", 3);
  if (drawn.equator) mfig_legend_add(*frame, "equator", 2);
  mfig_frame_label(*frame, px, py, mfig_fmt_num(m->lat) + ", " + mfig_fmt_num(m->lon));
  const std::string body = mfig_frame_finish(std::move(*frame), plan.x_label, plan.y_label, "");
  const std::string caption = graticule_caption(ctx, plan, drawn, solver.points, *m, note, shift_km, own_x_km);
  const std::string_view kind = ctx.key == "orv_mollweide_forward" ? "projection" : "graticule";
  return figkit_model_figure(ctx, kind, plan.title, caption, body, k_figure_height);
}

}  // namespace telvar::model
