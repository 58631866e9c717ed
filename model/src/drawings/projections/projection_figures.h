// The model figures of the map projections: the graticule of every forward and inverse projection (each
// node a re-solve of the forward procedure), the compass of the azimuthal equidistant projection and the
// Tissot ellipses. Each builder gives one figure or nothing.
//
// --- Graticule plans ---
// --- Graticule figure ---
// --- Compass ---
// --- Tissot ellipses ---
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "figures/document.h"
#include "drawings/mfig_route.h"
#include "drawings/plot_frame.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// --- Graticule plans ---

// Which nodes a graticule keeps: all, those the re-solve puts into one UTM zone and hemisphere, or those
// within a great-circle radius (degrees) of a centre.
struct PlanRegion {
  enum class Kind { Open, Zone, Circle };
  Kind kind = Kind::Open;
  std::string hemisphere;  // Zone
  double zone = 0.0;       // Zone
  double radius = 0.0;     // Circle
  double lat0 = 0.0;       // Circle
  double lon0 = 0.0;       // Circle
};

// What differs between the projections' graticules: extent and steps in degrees, the forward procedure
// re-solved per node and the stated inputs it gets, the texts, the dashed parallels and the region.
struct GraticulePlan {
  std::vector<double> marked_parallels;
  std::string title;
  PlanRegion region;
  std::string_view procedure;
  std::string_view x_output = "x";
  std::string_view y_output = "y";
  // The inverse's stated inputs its marked point is read from (the UTM inverse's easting and northing).
  std::string_view x_stated = "x";
  std::string_view y_stated = "y";
  std::span<const std::string_view> parameters;
  std::string_view x_label = "x (km)";
  std::string_view y_label = "y (km)";
  double lat_lo = 0.0, lat_hi = 0.0;
  double lon_lo = 0.0, lon_hi = 0.0;
  double lat_step = 0.0, lon_step = 0.0;
  // Inputs every re-solve gets beside the stated ones, and the words the caption gives them in place of
  // "the model's forward projection" (the UTM inverse's own zone as a transverse Mercator).
  std::vector<std::pair<std::string_view, double>> fixed;
  std::string projected_with;
};

// The plan of the context's capability; nothing for another id or when a value the plan needs is missing.
std::optional<GraticulePlan> mfig_graticule_plan(const FigureContext& ctx);

// A window of half-width h round (lat, lon) on the half-degree grid, each bound moved outward by half a
// degree when it lies on the grid already; latitudes held to ±84 (or to the point beyond them), longitudes
// inside ±180; steps 0.5.
GraticulePlan mfig_window_plan(std::string_view procedure, std::span<const std::string_view> parameters, double lat,
                               double lon, double h, std::string title);

// lo, then the values origin + k spacing strictly between lo and hi (at most 400 of them), then hi.
std::vector<double> mfig_sample_values(double lo, double hi, double spacing, double origin);

// --- Graticule figure ---

struct GraticuleNode {
  bool valid = false;
  double x = 0.0;
  double y = 0.0;
};

// The points of one line: an invalid node, or a jump longer than `jump`, breaks it (a NaN pair).
std::vector<MfigPoint> mfig_break_polyline(std::span<const GraticuleNode> nodes, double jump);

// "name = value" for each of the names among the request's inputs, in the names' order.
std::vector<std::string> mfig_parameter_texts(const FigureContext& ctx, std::span<const std::string_view> names);

// " Scale factor at the point k = {}."
std::string mfig_scale_at_point_text(double k);

// The graticule round the capability's point (kind "projection" for Mollweide, else "graticule"), within
// at most 330 re-solves and never the context's last 40.
std::optional<Figure> mfig_projection_graticule(FigureContext& ctx);
inline constexpr MfigRouteDecl k_projection_graticule_route =
    figure_route<mfig_projection_graticule>("mfig_projection_graticule", 2,
                 "orv_albers_equal_area_forward", "orv_albers_equal_area_inverse",
                 "orv_azimuthal_equidistant_forward", "orv_cylindrical_equal_area_forward",
                 "orv_equirectangular_forward", "orv_gnomonic_forward", "orv_lambert_azimuthal_equal_area_forward",
                 "orv_lambert_conformal_conic_forward", "orv_lambert_conformal_conic_inverse",
                 "orv_mercator_forward", "orv_mercator_inverse", "orv_mollweide_forward", "orv_orthographic_forward",
                 "orv_polar_stereographic_forward", "orv_sinusoidal_forward", "orv_transverse_mercator_forward",
                 "orv_utm_forward", "orv_utm_inverse", "orv_web_mercator_forward", "orv_web_mercator_inverse");

// --- Compass ---

struct CompassTarget {
  std::string label;
  double distance = 0.0;  // m
  double azimuth = 0.0;   // degrees clockwise from north
};

// "longitude 30°: 1234 km at 80.5°" per target.
std::vector<std::string> mfig_compass_others_texts(std::span<const CompassTarget> targets);

// The distance rings for a largest distance of `km` kilometres: the step and the outer ring.
struct CompassRings {
  double step = 0.0;
  double outer = 0.0;
};
CompassRings mfig_compass_rings(double km);

// The stated point and eleven more on its parallel seen from the projection centre (height 440).
std::optional<Figure> mfig_azimuthal_compass(FigureContext& ctx);
inline constexpr MfigRouteDecl k_azimuthal_compass_route =
    figure_route<mfig_azimuthal_compass>("mfig_azimuthal_compass", 1, "orv_azimuthal_equidistant_forward");

// --- Tissot ellipses ---

// Pixels per unit of scale factor for the largest factor m (at least 1): 27 / m held to 8 .. 27.
double mfig_tissot_pixel_scale(double m);

// The ellipses of every offered projection at 0°, 20°, 40° and 60° and at the stated latitude.
std::optional<Figure> mfig_tissot_ellipses(FigureContext& ctx);
inline constexpr MfigRouteDecl k_tissot_ellipses_route =
    figure_route<mfig_tissot_ellipses>("mfig_tissot_ellipses", 1, "orv_tissot_indicatrix");

}  // namespace telvar::model
