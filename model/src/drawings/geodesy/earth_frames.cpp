// Earth-centred and local frames: the meridian section and the equatorial plane of a point, traced by
// the model's own geodetic-to-Earth-centred conversion on the stated ellipsoid; the foot of a point's
// normal and its height; and the plan and vertical plane of a local east-north-up offset.
//
// --- Earth-centred runs ---
// --- Earth-centred frame ---
// --- Height section ---
// --- East-north-up frames ---
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "drawings/frame_marks.h"
#include "drawings/grids.h"
#include "drawings/points.h"
#include "figures/style.h"
#include "geodesy_figures.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

// The height section passes this height for its one panel; stacked figures take theirs from
// figkit_stack_panels.
constexpr double k_panel_height = k_canvas_height;
// Shared by the top panel of the Earth-centred frame and by the height section, whose across axis
// is the same hypot(X, Y) in km.
const std::string k_axis_distance_label = "distance from the polar axis √(X² + Y²) (km)";

std::optional<Figure> stacked_figure(FigureContext& ctx, std::string_view kind, std::string_view title,
                                     std::string_view caption, std::string top, std::string bottom) {
  // The array order is the order on the page: the captions call the first panel "Top" and the
  // second "Bottom", so swapping them would make the captions wrong.
  const std::string panels[] = {std::move(top), std::move(bottom)};
  const auto [body, height] = figkit_stack_panels(panels);
  return figkit_model_figure(ctx, kind, title, caption, body, height);
}

// --- Earth-centred runs ---

using Ecef = std::array<double, 3>;

// X, Y and Z in metres from one re-solve of the context's own conversion at another position.
std::optional<Ecef> ecef_run(FigureContext& ctx, double lat, double lon, double h) {
  // This reruns the context's own conversion, so it fits a context that takes lat, lon and h and
  // returns X, Y and Z. The height section goes the other way and uses mfig_ecef_of_point instead.
  const std::optional<Answer> answer = engine_resolve_numbers(ctx, {{"lat", lat}, {"lon", lon}, {"h", h}});
  if (!answer) return std::nullopt;
  // The order of the names sets the indices that meridian_plane and the equator loop read: 0 is X,
  // 1 is Y, 2 is Z.
  return mfig_output_numbers(*answer, {"X", "Y", "Z"});
}

// Across: the distance from the polar axis; up: Z; both in km.
MfigPoint meridian_plane(const Ecef& p) { return {std::hypot(p[0], p[1]) / 1000, p[2] / 1000}; }

}  // namespace

// Names the forward conversion explicitly, so it also works from a context that was solved in the
// opposite direction. The result is already projected on the meridian plane and in km, not the raw
// X, Y and Z; nothing when the solve or one of the outputs fails.
std::optional<MfigPoint> mfig_ecef_of_point(FigureContext& ctx, double lat, double lon, double h) {
  const std::string_view names[] = {"ellipsoid"};
  const NamedOverride overrides[] = {
      {"lat", InputValue::real(lat)}, {"lon", InputValue::real(lon)}, {"h", InputValue::real(h)}};
  // The ellipsoid is asked for by name from the context while lat, lon and h are replaced, so that
  // the traced surface belongs to the same ellipsoid as the answer.
  const std::vector<NamedInput> inputs = mfig_rerun_inputs(ctx, names, overrides);
  const std::optional<Answer> answer = engine_resolve_inputs(ctx, "orv_geodetic_to_ecef", inputs);
  if (!answer) return std::nullopt;
  const auto xyz = mfig_output_numbers(*answer, {"X", "Y", "Z"});
  if (!xyz) return std::nullopt;
  return meridian_plane(*xyz);
}

// --- Earth-centred frame ---

std::optional<Figure> mfig_ecef_frame(FigureContext& ctx) {
  // The answer is dereferenced without a test, so the context must carry one before this builder
  // is called.
  const Answer& answer = *ctx.answer;
  const auto stated = mfig_si_numbers(answer, {"lat", "lon"});
  const auto returned = mfig_output_numbers(answer, {"X", "Y", "Z"});
  if (!stated || !returned) return std::nullopt;
  const auto [lat, lon] = *stated;
  const auto [X, Y, Z] = *returned;

  // The meridian from the south pole up the point's side, down the opposite side and closed; a partly
  // traced outline is never drawn.
  std::vector<MfigPoint> outline;
  // 37 positions at zero height, from -90 to -90 + 5 * 36 = 90. With the two loops below, one
  // figure costs 111 re-solves, and the first that fails gives up the whole figure.
  for (int i = 0; i <= 36; ++i) {
    const auto p = ecef_run(ctx, -90.0 + 5 * i, lon, 0);
    if (!p) return std::nullopt;
    outline.push_back(meridian_plane(*p));
  }
  for (int i = 0; i <= 36; ++i) {
    const auto p = ecef_run(ctx, 90.0 - 5 * i, lon + 180, 0);
    if (!p) return std::nullopt;
    const MfigPoint q = meridian_plane(*p);
    // meridian_plane returns a distance, which is not negative, so the far side has to be mirrored
    // by hand. At i = 18 the latitude is 0: a distance of 6378 km is stored as -6378. Without the
    // sign both halves would lie on top of each other.
    outline.push_back({-q.x, q.y});
  }
  // The second half ends at the south pole again, but its distance there may differ from zero by
  // rounding; repeating the first point closes the outline exactly.
  outline.push_back(outline.front());
  std::vector<MfigPoint> equator;
  // The longitudes run from -180 to 180, the same meridian at both ends, so the circle closes
  // without repeating a point. X and Y keep their signs here, unlike in the meridian plane.
  for (int i = 0; i <= 36; ++i) {
    const auto p = ecef_run(ctx, 0, -180.0 + 10 * i, 0);
    if (!p) return std::nullopt;
    equator.push_back({(*p)[0] / 1000, (*p)[1] / 1000});
  }

  // Projected from the returned X, Y and Z without another solve, so the drawn point is the answer
  // itself.
  const MfigPoint P = meridian_plane({X, Y, Z});
  std::vector<double> xs = mfig_points_xs(outline), ys = mfig_points_ys(outline);
  // The point joins the outline in the frame's extent; one far above the surface would otherwise
  // fall outside the plot.
  xs.push_back(P.x);
  ys.push_back(P.y);
  std::optional<PlotFrame> top = mfig_map_frame(xs, ys);
  if (!top) return std::nullopt;
  mfig_frame_line(*top, outline, 3, "meridian of " + mfig_fmt_num(lon));
  const MfigPoint to_p[] = {{0, 0}, P};
  mfig_frame_line(*top, to_p, 0, "to the point");
  mfig_frame_label(*top, P.x, P.y, "Z = " + mfig_length_text(Z, 4));
  // Finishing moves the frame away, so every line and label of the top panel must be added before
  // this. The vectors xs and ys are then reused for the bottom one.
  std::string top_body = mfig_frame_finish(std::move(*top), k_axis_distance_label, "Z (km)", "");

  // Signed coordinates, so the quadrant shows the longitude: at 90° east the point lies on the
  // positive Y axis.
  const MfigPoint Q{X / 1000, Y / 1000};
  xs = mfig_points_xs(equator);
  ys = mfig_points_ys(equator);
  xs.push_back(Q.x);
  ys.push_back(Q.y);
  std::optional<PlotFrame> bottom = mfig_map_frame(xs, ys);
  if (!bottom) return std::nullopt;
  mfig_frame_line(*bottom, equator, 3, "equator");
  const MfigPoint to_q[] = {{0, 0}, Q};
  mfig_frame_line(*bottom, to_q, 0, "the point on the equator plane");
  mfig_frame_label(*bottom, Q.x, Q.y, "X = " + mfig_length_text(X, 4) + ", Y = " + mfig_length_text(Y, 4));
  std::string bottom_body = mfig_frame_finish(std::move(*bottom), "X (km)", "Y (km)", "");

  // The height is needed for the caption alone, yet without it there is no figure.
  const std::optional<double> h = engine_si_find(answer.si, "h");
  if (!h) return std::nullopt;
  // The 5° and 10° in this text repeat the steps of the loops above and must change with them.
  const std::string caption =
      "The point latitude " + mfig_fmt_num(lat) + ", longitude " + mfig_fmt_num(lon) + ", height " + mfig_measure6(*h) +
      " m in Earth-centred, Earth-fixed coordinates as returned: X = " + mfig_measure6(X) + " m, Y = " + mfig_measure6(Y) +
      " m, Z = " + mfig_measure6(Z) +
      " m. Top: the meridian section through the point (the surface traced by the model at every 5° of latitude; "
      "across, √(X² + Y²) from the returned X and Y). Bottom: the equatorial plane, the equator traced every 10° of "
      "longitude, and the point's X and Y.";
  return stacked_figure(ctx, "frames", "Geodetic point in Earth-centred coordinates", caption, std::move(top_body),
                        std::move(bottom_body));
}

// --- Height section ---

double mfig_height_section_half_width(double h) { return std::clamp(1.5 * std::fabs(h) / 111000, 1.5, 30.0); }

std::optional<Figure> mfig_height_section(FigureContext& ctx) {
  const Answer& answer = *ctx.answer;
  const auto stated = mfig_si_numbers(answer, {"X", "Y", "Z"});
  const auto returned = mfig_output_numbers(answer, {"lat", "lon", "h"});
  if (!stated || !returned) return std::nullopt;
  const auto [X, Y, Z] = *stated;
  const auto [lat, lon, h] = *returned;
  // Degrees of latitude to either side of the point, growing with the height: h = 400000 m gives
  // 600000 / 111000, about 5.4°. Heights up to 111000 m keep the minimum of 1.5°, and the width
  // stops at 30°.
  const double w = mfig_height_section_half_width(h);

  std::vector<MfigPoint> arc;
  for (int i = 0; i <= 12; ++i) {
    // 13 samples, w / 6 apart, the middle one at the returned latitude. Near a pole the clamp
    // repeats the pole instead of crossing it: for lat 89 and w 1.5, i = 10 reaches 90, and i = 11
    // and 12 stay there.
    const auto p = mfig_ecef_of_point(ctx, std::clamp(lat - w + i * 2 * w / 12, -90.0, 90.0), lon, 0);
    if (!p) return std::nullopt;
    arc.push_back(*p);
  }
  const std::optional<MfigPoint> F = mfig_ecef_of_point(ctx, lat, lon, 0);
  // Used for the check below and not drawn; the figure shows the stated point S.
  const std::optional<MfigPoint> C = mfig_ecef_of_point(ctx, lat, lon, h);
  if (!F || !C) return std::nullopt;
  // The returned position converted forward again must land on the stated point: one part per million
  // and one metre.
  const MfigPoint S = meridian_plane({X, Y, Z});
  // Both sides are in km, so 0.001 is the metre. For S at (6378, 0) the limit is 0.006378 + 0.001
  // km, about 7.4 m. Written as a negated <= so that a NaN distance is refused too.
  if (!(std::hypot(C->x - S.x, C->y - S.y) <= std::max(std::fabs(S.x), std::fabs(S.y)) * 1e-6 + 0.001))
    return std::nullopt;

  // The foot needs no entry of its own, since it is the middle of the arc; the stated point may
  // lie far from the surface and does.
  std::vector<double> xs = mfig_points_xs(arc), ys = mfig_points_ys(arc);
  xs.push_back(S.x);
  ys.push_back(S.y);
  std::optional<PlotFrame> frame = mfig_map_frame(xs, ys);
  if (!frame) return std::nullopt;
  mfig_frame_line(*frame, arc, 3, "ellipsoid surface");
  const MfigPoint normal[] = {*F, S};
  mfig_frame_line(*frame, normal, 0, "along the normal, h = " + mfig_length_text(h, 4));
  // The span takes the first element alone, so the dot marks the foot. Reordering the pair above
  // would move it to the stated point.
  mfig_frame_dots(*frame, std::span(normal, 1), 2, "");
  // Asked for 8 px right of and 16 px below the foot, but mfig_text_at may move it or, with no
  // room, write nothing. The result is ignored because the caption describes the foot as well.
  mfig_text_at(*frame, F->x, F->y, 8, 16, "start", k_legend_text, "foot at latitude " + mfig_fmt_num(lat));
  mfig_frame_label(*frame, S.x, S.y, "the stated point");
  const std::string body = mfig_frame_finish(std::move(*frame), k_axis_distance_label, "Z (km)", "");

  // The height's sign is carried by the words: h = -50 is given as its magnitude followed by
  // "below it", while zero reads as "above it".
  const std::string caption =
      "The Earth-centred point X = " + mfig_measure6(X) + " m, Y = " + mfig_measure6(Y) + " m, Z = " + mfig_measure6(Z) +
      " m converted by the model to latitude " + mfig_fmt_num(lat) + ", longitude " + mfig_fmt_num(lon) + ", height " +
      mfig_measure6(h) +
      " m. Drawn in the meridian plane (across, √(X² + Y²) from the inputs): the surface traced by the model's "
      "forward conversion at ±" +
      mfig_fmt_num(w) +
      " round the returned latitude, the foot of the normal (returned latitude at zero height) and the point " +
      mfig_length_text(std::fabs(h), 6) + (h < 0 ? " below it" : " above it") + "; converting the returned position forward again reproduces the stated point.";
  return figkit_model_figure(ctx, "section", "The point, its foot on the ellipsoid and its height", caption, body,
                             k_panel_height);
}

// --- East-north-up frames ---

std::optional<Figure> mfig_enu_frame(FigureContext& ctx, EnuDirection direction) {
  const Answer& answer = *ctx.answer;
  const bool forward = direction == EnuDirection::Forward;
  // The offset is a result in the forward direction and an input in the inverse one. Both readers
  // give the same three numbers in the same order, so the drawing below does not depend on the
  // direction until the legend and caption.
  const auto offset = forward ? mfig_output_numbers(answer, {"e", "n", "u"}) : mfig_si_numbers(answer, {"e", "n", "u"});
  if (!offset) return std::nullopt;
  const auto [e, n, u] = *offset;

  // The plan.
  const double E = e / 1000, N = n / 1000;
  // The frame spans the origin and the target, in km.
  std::optional<PlotFrame> plan = mfig_map_frame(std::vector<double>{0, E}, std::vector<double>{0, N});
  if (!plan) return std::nullopt;
  mfig_arrow(*plan, 0, 0, E, N, 0, 0);
  const MfigPoint origin[] = {{0, 0}};
  mfig_frame_dots(*plan, origin, 3, "");
  // Placed after the arrow, because mfig_text_at can only avoid what the frame has already
  // recorded.
  mfig_text_at(*plan, 0, 0, 8, 16, "start", k_legend_text, "origin");
  mfig_frame_label(*plan, E, N, "e = " + mfig_measure6(e) + " m, n = " + mfig_measure6(n) + " m");
  mfig_legend_add(*plan, "horizontal offset", 0);
  std::string plan_body = mfig_frame_finish(std::move(*plan), "east (km)", "north (km)", "");

  // The vertical plane through the target.
  const double D = std::hypot(e, n) / 1000, U = u / 1000;
  // D is never negative, so the target is drawn to the right of the origin whatever its bearing,
  // which the plan shows. For e = 3000 and n = 4000, D is 5 km. A negative u puts the target below
  // the ground line.
  std::optional<PlotFrame> side = mfig_map_frame(std::vector<double>{0, D}, std::vector<double>{0, U});
  if (!side) return std::nullopt;
  const MfigPoint ground[] = {{0, 0}, {D, 0}};
  mfig_frame_line(*side, ground, 3, "");
  mfig_arrow(*side, 0, 0, D, U, 2, 0);
  // From the ground line straight to the target: its length is the up component, beside the arrow
  // that shows the slant.
  const MfigPoint plumb[] = {{D, 0}, {D, U}};
  mfig_frame_dashed_line(*side, plumb, 3, "");
  mfig_frame_label(*side, D, U, "u = " + mfig_measure6(u) + " m");

  // Tested in both branches, since each caption quotes the origin.
  const auto origin_stated = mfig_si_numbers(answer, {"lat0", "lon0", "h0"});
  std::string caption;
  if (forward) {
    // Read from the answer rather than computed from e, n and u, so legend and caption show the
    // number the model returned.
    const std::optional<double> slant = engine_answer_number(answer, "slant_range");
    if (!slant) return std::nullopt;
    mfig_legend_add(*side, "slant range " + mfig_measure6(*slant) + " m", 2);
    const auto target = mfig_si_numbers(answer, {"lat", "lon", "h"});
    if (!target || !origin_stated) return std::nullopt;
    const auto [lat, lon, h] = *target;
    const auto [lat0, lon0, h0] = *origin_stated;
    caption = "Local east-north-up coordinates of the point " + mfig_fmt_num(lat) + ", " + mfig_fmt_num(lon) + ", " +
              mfig_measure6(h) + " m seen from the origin " + mfig_fmt_num(lat0) + ", " + mfig_fmt_num(lon0) + ", " +
              mfig_measure6(h0) + " m: returned e = " + mfig_measure6(e) + " m, n = " + mfig_measure6(n) +
              " m, u = " + mfig_measure6(u) + " m, slant range " + mfig_measure6(*slant) +
              " m. Top: the plan (east, north); bottom: the vertical plane through the target (horizontal distance "
              "√(e² + n²) from the returned e and n).";
  } else {
    const auto position = mfig_output_numbers(answer, {"lat", "lon", "h"});
    if (!position) return std::nullopt;
    const auto [lat, lon, h] = *position;
    if (!origin_stated) return std::nullopt;
    const auto [lat0, lon0, h0] = *origin_stated;
    // With the digits that tell the position from the origin's: a centimetre away, six wrote the origin.
    const std::string lat_text = mfig_num_apart(lat, lat0), lon_text = mfig_num_apart(lon, lon0);
    // The same latitude and longitude texts serve the legend and the caption, so the two cannot
    // show different digits.
    mfig_legend_add(*side, "→ " + lat_text + ", " + lon_text + ", " + mfig_measure6(h) + " m", 2);
    caption = "The local offset e = " + mfig_measure6(e) + " m, n = " + mfig_measure6(n) + " m, u = " + mfig_measure6(u) +
              " m from the origin " + mfig_fmt_num(lat0) + ", " + mfig_fmt_num(lon0) + ", " + mfig_measure6(h0) +
              " m (inputs; top: the plan, bottom: the vertical plane through the target, the horizontal distance "
              "√(e² + n²) from the inputs) and the geodetic position the model returns for it: latitude " +
              lat_text + "°, longitude " + lon_text + "°, height " + mfig_measure6(h) + " m.";
  }
  // Finished only here because each branch still adds its legend entry to this panel; the plan
  // needed nothing from them and was closed earlier.
  std::string side_body = mfig_frame_finish(std::move(*side), "horizontal distance (km)", "up (km)", "");
  return stacked_figure(ctx, "frames",
                        forward ? "East-north-up offset of a point" : "Local offset converted to a geodetic position",
                        caption, std::move(plan_body), std::move(side_body));
}

// These two fix the direction, which gives them the same context-only signature as the other
// figure builders here.
std::optional<Figure> mfig_enu_frame_forward(FigureContext& ctx) { return mfig_enu_frame(ctx, EnuDirection::Forward); }
std::optional<Figure> mfig_enu_frame_inverse(FigureContext& ctx) { return mfig_enu_frame(ctx, EnuDirection::Inverse); }

}  // namespace telvar::model
