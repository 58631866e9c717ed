// What the geodesy maps share: the point re-solves (each drawn point is one solve of a geodesy or
// projection capability, with the stated ellipsoid passed on), the Mercator placement and its central
// meridian, longitudes made continuous across the antimeridian, a label beside a point, and the gathering
// of point lists for a frame.
//
// --- Reading the answer ---
// --- Point re-solves ---
// --- Placement ---
// --- Labels and gathering ---
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drawings/plot_frame.h"
#include "solve/answer.h"
#include "solve/request.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// --- Reading the answer ---

// The stated numbers of these names (the first finite SI value of each); nothing when one is missing.
template <std::size_t N>
std::optional<std::array<double, N>> mfig_si_numbers(const Answer& answer, const std::string_view (&names)[N]) {
  std::array<double, N> values{};
  for (std::size_t i = 0; i < N; ++i) {
    const std::optional<double> v = engine_si_find(answer.si, names[i]);
    if (!v) return std::nullopt;
    values[i] = *v;
  }
  return values;
}

// The finite outputs of these names; nothing when one is missing.
template <std::size_t N>
std::optional<std::array<double, N>> mfig_output_numbers(const Answer& answer, const std::string_view (&names)[N]) {
  std::array<double, N> values{};
  for (std::size_t i = 0; i < N; ++i) {
    const std::optional<double> v = engine_answer_number(answer, names[i]);
    if (!v) return std::nullopt;
    values[i] = *v;
  }
  return values;
}

// --- Point re-solves ---
// Each makes exactly one counted solve (none once the context's limit is reached) with its four numbers as
// floats, then the stated ellipsoid; nothing unless the solve is SOLVED and both outputs are finite.

struct GeoPoint {
  double lat = 0.0;
  double lon = 0.0;
};

// An angle in degrees and a length in metres along it.
struct Heading {
  double angle = 0.0;
  double distance = 0.0;
};

// The stated input named exactly "ellipsoid" (the first of that name, as stated), or an empty list.
std::vector<NamedInput> mfig_ellipsoid_input(const FigureContext& ctx);

// orv_geodesic_destination: the destination's (lat2, lon2).
std::optional<GeoPoint> mfig_geodesic_destination_point(FigureContext& ctx, double lat, double lon, double azimuth,
                                                        double distance);
// orv_rhumb_line_destination: the destination's (lat2, lon2).
std::optional<GeoPoint> mfig_rhumb_destination_point(FigureContext& ctx, double lat, double lon, double bearing,
                                                     double distance);
// orv_azimuthal_equidistant_forward with the centre as (lat0, lon0): the azimuth and geodesic distance from
// the centre to the point.
std::optional<Heading> mfig_azimuthal_point(FigureContext& ctx, GeoPoint centre, GeoPoint point);
// orv_mercator_forward with lat_ts 0: the easting and northing in km.
std::optional<MfigPoint> mfig_mercator_point(FigureContext& ctx, double lat, double lon, double lon0);
// orv_rhumb_line_inverse: the constant bearing and the rhumb-line length.
std::optional<Heading> mfig_rhumb_inverse_values(FigureContext& ctx, GeoPoint start, GeoPoint end);

// The projection wraps λ − λ0 into one turn, so a path that runs on past the map's edge would jump
// back. The width of one turn of longitude on the map (km), four times the easting of the point 90°
// east of lon0 on the equator; and a point placed at its own continuous longitude `lon`, whole turns
// of that width away from lon0 where it lies beyond ±180 of it.
std::optional<double> mfig_mercator_turn_km(FigureContext& ctx, double lon0);
// The point scale factor of the model's Mercator map (true at the equator) at the latitude: map km per
// km of ground along the parallel.
std::optional<double> mfig_mercator_scale(FigureContext& ctx, double lat, double lon0);
std::optional<MfigPoint> mfig_mercator_point_unwrapped(FigureContext& ctx, double lat, double lon, double lon0,
                                                       double turn_km);

// --- Placement ---

// The central meridian of a Mercator map: the start longitude rounded, halves away from zero.
double mfig_mercator_meridian(double lon);

// x moved by whole turns until it lies within 180 of r; a difference of exactly 180 stays. Values that are
// not finite are returned unchanged.
double mfig_continuous_lon(double x, double r);

// x moved by whole turns to follow `previous` along a path heading `heading` degrees from north, whose
// longitude only grows eastwards and only shrinks westwards: an eastward heading never steps west of
// `previous` and a westward one never east (beyond 1e-9°), so a step of more than half a turn stays
// whole; a heading along a meridian takes the nearest value (mfig_continuous_lon).
double mfig_continuous_lon_along(double x, double previous, double heading);

// (continuous longitude, latitude) per point, each longitude continuous with the one before it.
std::vector<MfigPoint> mfig_unwrap_path(std::span<const GeoPoint> points);

// A path in (continuous longitude, latitude) brought into the one turn centre ± 180: where it crosses
// an edge it is broken (a NaN gap), the crossing point (latitude interpolated) ending one piece at
// that edge and starting the next at the other, so a path that truly wraps is never joined across.
std::vector<MfigPoint> mfig_break_at_seam(std::span<const MfigPoint> path, double centre);

// --- Labels and gathering ---

// A kop-lt text beside the data point: right of it on the left half of the plot, left of it on the right
// half; below it near the top, else above it.
void mfig_point_label(PlotFrame& frame, double x, double y, std::string_view text);

// The x (or y) of every point of the first list, then of the second; values that are not finite stay.
std::vector<double> mfig_points_xs(std::span<const MfigPoint> first, std::span<const MfigPoint> second = {});
std::vector<double> mfig_points_ys(std::span<const MfigPoint> first, std::span<const MfigPoint> second = {});

// The value with the digits that tell it from `from`: 6 at least, 10 at most (a millimetre of latitude;
// nearer than that, rounding alone may part them). A place a metre away, written with 6, read as the other.
std::string mfig_num_apart(double value, double from);
// The arrival's latitude and longitude, each told apart from the start's so.
std::string mfig_arrival_text(double lat1, double lon1, double lat2, double lon2);

}  // namespace telvar::model
