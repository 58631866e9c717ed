/*
 * Turns single capability solves into drawable points and keeps longitudes continuous on the way
 * to a map. The wrappers for destinations, azimuths and Mercator coordinates all go through one
 * helper, which adds the stated ellipsoid and fails as a whole if either output is missing. Paths
 * are first unwrapped onto a continuous longitude axis, then cut at the edges of one turn; cutting
 * relies on that order, since it interpolates between neighbouring points. The last part places
 * labels clear of what the frame already holds and collects coordinates for sizing the axes.
 */
#include "map_points.h"

// --- Point re-solves ---
// --- Placement ---
// --- Labels and gathering ---

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "drawings/frame_marks.h"
#include "figures/style.h"
#include "solve/figure_context.h"

namespace telvar::model {

// --- Point re-solves ---

std::vector<NamedInput> mfig_ellipsoid_input(const FigureContext& ctx) {
  // The first match wins and is passed on as stated; with no match the list is empty and the solve
  // simply carries no ellipsoid input.
  for (const NamedInput& input : ctx.inputs)
    if (input.name == "ellipsoid") return {input};
  return {};
}

namespace {

// The name is only a view, so it must outlive the call; the callers here pass string literals, and
// point_resolve copies each into an owned string.
struct NamedNumber {
  std::string_view name;
  double value;
};

// One solve of `key` with the four numbers and the stated ellipsoid; the two outputs when both are finite.
std::optional<std::pair<double, double>> point_resolve(FigureContext& ctx, std::string_view key,
                                                       const std::array<NamedNumber, 4>& numbers,
                                                       std::string_view first, std::string_view second) {
  std::vector<NamedInput> inputs;
  inputs.reserve(numbers.size() + 1);
  for (const NamedNumber& n : numbers) inputs.push_back({std::string(n.name), InputValue::real(n.value)});
  for (NamedInput& e : mfig_ellipsoid_input(ctx)) inputs.push_back(std::move(e));
  // The solve goes through the context, which is why ctx is taken by mutable reference. A failed
  // solve and a missing output both end as nothing, so callers never see half a pair.
  const std::optional<Answer> answer = engine_resolve_inputs(ctx, key, inputs);
  if (!answer) return std::nullopt;
  const std::optional<double> a = engine_answer_number(*answer, first);
  const std::optional<double> b = engine_answer_number(*answer, second);
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

// Relies on the caller having asked for latitude first and longitude second; the pair itself
// carries no names.
std::optional<GeoPoint> as_geo(const std::optional<std::pair<double, double>>& pair) {
  if (!pair) return std::nullopt;
  return GeoPoint{pair->first, pair->second};
}

// Same convention: the angle must be the first output requested and the distance the second.
std::optional<Heading> as_heading(const std::optional<std::pair<double, double>>& pair) {
  if (!pair) return std::nullopt;
  return Heading{pair->first, pair->second};
}

}  // namespace

std::optional<GeoPoint> mfig_geodesic_destination_point(FigureContext& ctx, double lat, double lon, double azimuth,
                                                        double distance) {
  return as_geo(point_resolve(ctx, "orv_geodesic_destination",
                              {{{"lat1", lat}, {"lon1", lon}, {"azimuth", azimuth}, {"distance", distance}}}, "lat2",
                              "lon2"));
}

std::optional<GeoPoint> mfig_rhumb_destination_point(FigureContext& ctx, double lat, double lon, double bearing,
                                                     double distance) {
  return as_geo(point_resolve(ctx, "orv_rhumb_line_destination",
                              {{{"lat1", lat}, {"lon1", lon}, {"bearing", bearing}, {"distance", distance}}}, "lat2",
                              "lon2"));
}

std::optional<Heading> mfig_azimuthal_point(FigureContext& ctx, GeoPoint centre, GeoPoint point) {
  // The projection takes the point first and its centre after it.
  return as_heading(point_resolve(
      ctx, "orv_azimuthal_equidistant_forward",
      {{{"lat", point.lat}, {"lon", point.lon}, {"lat0", centre.lat}, {"lon0", centre.lon}}}, "azimuth", "distance"));
}

std::optional<MfigPoint> mfig_mercator_point(FigureContext& ctx, double lat, double lon, double lon0) {
  const auto xy = point_resolve(ctx, "orv_mercator_forward",
                                {{{"lat", lat}, {"lon", lon}, {"lon0", lon0}, {"lat_ts", 0}}}, "x", "y");
  if (!xy) return std::nullopt;
  // The solve gives metres and the maps are in km, so 1,000,000 becomes 1000.
  return MfigPoint{xy->first / 1000, xy->second / 1000};
}

std::optional<Heading> mfig_rhumb_inverse_values(FigureContext& ctx, GeoPoint start, GeoPoint end) {
  return as_heading(point_resolve(ctx, "orv_rhumb_line_inverse",
                                  {{{"lat1", start.lat}, {"lon1", start.lon}, {"lat2", end.lat}, {"lon2", end.lon}}},
                                  "bearing", "distance"));
}

std::optional<double> mfig_mercator_turn_km(FigureContext& ctx, double lon0) {
  const std::optional<MfigPoint> quarter = mfig_mercator_point(ctx, 0, lon0 + 90, lon0);
  // The turn is later used as a divisor in mfig_mercator_point_unwrapped, so an easting that is
  // not positive gives nothing instead of a zero or negative width.
  if (!quarter || !(quarter->x > 0)) return std::nullopt;
  return 4 * quarter->x;
}

std::optional<double> mfig_mercator_scale(FigureContext& ctx, double lat, double lon0) {
  // The scale is read on the central meridian itself, as lon equals lon0. Only k is used; x is
  // requested because point_resolve takes two outputs, so it must be finite too.
  const auto k = point_resolve(ctx, "orv_mercator_forward", {{{"lat", lat}, {"lon", lon0}, {"lon0", lon0}, {"lat_ts", 0}}},
                               "k", "x");
  if (!k) return std::nullopt;
  return k->first;
}

std::optional<MfigPoint> mfig_mercator_point_unwrapped(FigureContext& ctx, double lat, double lon, double lon0,
                                                       double turn_km) {
  // The projection is asked within half a turn of lon0 (its range of longitudes is bounded); the turns
  // it wrapped away come back from the easting it gives against the one the continuous longitude wants.
  std::optional<MfigPoint> p = mfig_mercator_point(ctx, lat, mfig_continuous_lon(lon, lon0), lon0);
  if (!p) return std::nullopt;
  // Example with lon0 = 0 and lon = 190: the projection is asked at -170 and gives -170/360 of a
  // turn, while 190/360 is wanted. The difference is one turn, so x moves to 190/360. Rounding to
  // whole turns leaves the projection's own value otherwise untouched, and also picks the right
  // side when lon is exactly 180 away.
  const double wanted = (lon - lon0) * turn_km / 360;
  p->x += turn_km * std::round((wanted - p->x) / turn_km);
  return p;
}

// --- Placement ---

double mfig_mercator_meridian(double lon) { return std::round(lon); }

double mfig_continuous_lon(double x, double r) {
  if (!std::isfinite(x) || !std::isfinite(r)) return x;
  // Whole turns at once, so a far value needs no long loop; the strict tests below settle the last turn.
  if (x - r > 540) x -= 360 * std::floor((x - r - 180) / 360);
  // With r = 0, x = -900 gains 360 * floor(720 / 360) = 720 and lands on -180, which the strict
  // loops then leave alone.
  if (r - x > 540) x += 360 * std::floor((r - x - 180) / 360);
  while (x - r > 180) x -= 360;
  while (r - x > 180) x += 360;
  return x;
}

double mfig_continuous_lon_along(double x, double previous, double heading) {
  constexpr double k_slack_deg = 1e-9;     // rounding of the returned longitudes
  constexpr double k_meridian_sine = 1e-12;  // a heading this close to north or south runs along a meridian
  x = mfig_continuous_lon(x, previous);
  if (!std::isfinite(x) || !std::isfinite(previous)) return x;
  // The sign of the sine tells east from west for any heading. The sine of 180° does not come out
  // as exactly zero in floating point, hence the small threshold instead of a comparison with 0.
  const double east = std::sin(heading * M_PI / 180);
  // Example: previous = 10, heading 90, x = 200. The nearest value is -160, which lies west of 10,
  // so a turn is added and the step stays 190° eastwards. The slack stops a longitude that merely
  // rounds a hair backwards from jumping a whole turn.
  if (east > k_meridian_sine && x < previous - k_slack_deg) return x + 360;
  if (east < -k_meridian_sine && x > previous + k_slack_deg) return x - 360;
  return x;
}

std::vector<MfigPoint> mfig_break_at_seam(std::span<const MfigPoint> path, double centre) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The whole turns that bring x within centre ± 180 (an x exactly on the east edge stays there).
  const auto turns = [centre](double x) { return std::ceil((x - centre - 180) / 360); };
  std::vector<MfigPoint> out;
  out.reserve(path.size() + 4);
  const MfigPoint* previous = nullptr;
  for (const MfigPoint& p : path) {
    // A gap in the input stays a gap, and forgetting the previous point keeps the next one from
    // being interpolated across it.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      out.push_back({nan, nan});
      previous = nullptr;
      continue;
    }
    if (previous && turns(previous->x) != turns(p.x)) {
      const double k = turns(previous->x);
      // An eastward step leaves by the upper edge of the previous point's turn, a westward one by
      // the lower edge, which is the upper edge of the turn before. With centre 0, going from
      // (170, 10) to (190, 20) gives k = 0, edge 180, t = 0.5 and y = 15; the output is (180, 15),
      // a gap, (-180, 15), then (-170, 20).
      const double edge = centre + 180 + 360 * (p.x > previous->x ? k : k - 1);  // on the continuous axis
      const double t = (edge - previous->x) / (p.x - previous->x);
      const double y = previous->y + t * (p.y - previous->y);
      out.push_back({edge - 360 * k, y});
      out.push_back({nan, nan});
      out.push_back({edge - 360 * turns(p.x), y});
    }
    out.push_back({p.x - 360 * turns(p.x), p.y});
    // Points into the caller's span and holds the unshifted point, so the next crossing is still
    // measured on the continuous axis.
    previous = &p;
  }
  return out;
}

std::vector<MfigPoint> mfig_unwrap_path(std::span<const GeoPoint> points) {
  std::vector<MfigPoint> path;
  path.reserve(points.size());
  // Each longitude is compared with the already unwrapped one before it, so shifts accumulate:
  // 179, -179, -177 becomes 179, 181, 183. The first longitude is kept as given and fixes the turn
  // for the rest.
  for (const GeoPoint& p : points)
    path.push_back({path.empty() ? p.lon : mfig_continuous_lon(p.lon, path.back().x), p.lat});
  return path;
}

// --- Labels and gathering ---

void mfig_point_label(PlotFrame& frame, double x, double y, std::string_view text) {
  // A point the frame cannot draw gets no label and reserves no space.
  if (!mfig_drawable(frame, x, y)) return;
  const double px = mfig_px(frame, x), py = mfig_py(frame, y);
  const bool left_half = px < k_plot_frame.centre_x();
  // Pixel heights grow downwards, so a small py is near the top; there the label goes 18 px below
  // the point instead of 9 px above it.
  const bool near_top = py < 68;
  const double dx = left_half ? 8 : -8, dy = near_top ? 18 : -9, other_dy = near_top ? -9 : 18;
  const std::string_view side = left_half ? "start" : "end", other_side = left_half ? "end" : "start";
  // That side and height, else the other side or height, where the text keeps off lines and texts.
  const MfigPlace places[] = {{px + dx, py + dy, side},
                              {px - dx, py + dy, other_side},
                              {px + dx, py + other_dy, side},
                              {px - dx, py + other_dy, other_side}};
  // Places are listed in order of preference. The chosen text's box is recorded in the frame, so
  // the order in which labels are added decides which of them gets the better place.
  if (const auto place = mfig_free_place(frame, places, text, k_legend_font)) {
    mfig_append_text(frame.overlay, k_legend_text, place->x, place->y, place->anchor, text);
    mfig_keep_text_box(frame, *place, text, k_legend_font);
    return;
  }
  // With no free place the label is still written, at the preferred side and height, so it may
  // overlap something but is not lost.
  mfig_text_at(frame, x, y, dx, dy, side, k_legend_text, text);
}

namespace {

// The pointer to member selects x or y, so both lists keep the same point order and length, and
// entry i of the xs belongs with entry i of the ys.
template <class Member>
std::vector<double> gather(std::span<const MfigPoint> first, std::span<const MfigPoint> second, Member member) {
  std::vector<double> values;
  values.reserve(first.size() + second.size());
  for (const MfigPoint& p : first) values.push_back(p.*member);
  for (const MfigPoint& p : second) values.push_back(p.*member);
  return values;
}

}  // namespace

std::vector<double> mfig_points_xs(std::span<const MfigPoint> first, std::span<const MfigPoint> second) {
  return gather(first, second, &MfigPoint::x);
}

std::vector<double> mfig_points_ys(std::span<const MfigPoint> first, std::span<const MfigPoint> second) {
  return gather(first, second, &MfigPoint::y);
}

std::string mfig_num_apart(double value, double from) {
  const double both[] = {value, from};
  // The digit count is chosen from both numbers together, but only the first is written.
  return mfig_num(value, mfig_digits_telling_apart(both, 6, 10));
}

std::string mfig_arrival_text(double lat1, double lon1, double lat2, double lon2) {
  return mfig_num_apart(lat2, lat1) + "°, " + mfig_num_apart(lon2, lon1) + "°";
}

}  // namespace telvar::model
