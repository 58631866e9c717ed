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
#include <string_view>
#include <vector>

#include "figures/plot_frame.h"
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

// --- Placement ---

// The central meridian of a Mercator map: the start longitude rounded, halves away from zero.
double mfig_mercator_meridian(double lon);

// x moved by whole turns until it lies within 180 of r; a difference of exactly 180 stays. Values that are
// not finite are returned unchanged.
double mfig_continuous_lon(double x, double r);

// (continuous longitude, latitude) per point, each longitude continuous with the one before it.
std::vector<MfigPoint> mfig_unwrap_path(std::span<const GeoPoint> points);

// --- Labels and gathering ---

// A kop-lt text beside the data point: right of it on the left half of the plot, left of it on the right
// half; below it near the top, else above it.
void mfig_point_label(PlotFrame& frame, double x, double y, std::string_view text);

// The x (or y) of every point of the first list, then of the second; values that are not finite stay.
std::vector<double> mfig_points_xs(std::span<const MfigPoint> first, std::span<const MfigPoint> second = {});
std::vector<double> mfig_points_ys(std::span<const MfigPoint> first, std::span<const MfigPoint> second = {});

}  // namespace telvar::model
