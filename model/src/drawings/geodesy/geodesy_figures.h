// The model figures of the geodesy and coordinate-frame capabilities. Each builder reads the answer and
// the stated inputs of its context and gives one figure, or nothing when a value it needs is missing or a
// re-solve it cannot do without fails. Every drawn point that the answer does not hold is a re-solve of a
// capability of the model (map_points.h), never a formula of the figure code.
//
// --- Mercator maps ---
// --- Longitude-latitude maps ---
// --- Earth-centred and local frames ---
// --- Sky plot ---
// --- Polygon area ---
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "figures/document.h"
#include "drawings/mfig_route.h"
#include "drawings/plot_frame.h"
#include "map_points.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// --- Mercator maps ---

// "Geodesic against rhumb line to the destination" of orv_geodesic_destination: 14 steps of each path on
// the model's Mercator map (at most 58 solves).
std::optional<Figure> mfig_geodesic_vs_rhumb_destination(FigureContext& ctx);
inline constexpr MfigRouteDecl k_geodesic_vs_rhumb_destination_route =
    figure_route<mfig_geodesic_vs_rhumb_destination>("mfig_geodesic_vs_rhumb_destination", 1,
                 "orv_geodesic_destination");
// "Rhumb lines are straight on a Mercator map" of orv_rhumb_line_destination: rays every 30° (at most 122
// solves).
std::optional<Figure> mfig_rhumb_on_mercator(FigureContext& ctx);
inline constexpr MfigRouteDecl k_rhumb_on_mercator_route =
    figure_route<mfig_rhumb_on_mercator>("mfig_rhumb_on_mercator", 1, "orv_rhumb_line_destination");

// --- Longitude-latitude maps ---

// "The geodesic and its midpoint" of orv_geodesic_midpoint (at most 21 solves).
std::optional<Figure> mfig_geodesic_midpoint(FigureContext& ctx);
inline constexpr MfigRouteDecl k_geodesic_midpoint_route =
    figure_route<mfig_geodesic_midpoint>("mfig_geodesic_midpoint", 1, "orv_geodesic_midpoint");
// "Rhumb line against geodesic between two points" of orv_rhumb_line_inverse (at most 33 solves).
std::optional<Figure> mfig_rhumb_vs_geodesic(FigureContext& ctx);
inline constexpr MfigRouteDecl k_rhumb_vs_geodesic_route =
    figure_route<mfig_rhumb_vs_geodesic>("mfig_rhumb_vs_geodesic", 1, "orv_rhumb_line_inverse");
// "Geodesic circles round the starting point", the second figure of orv_geodesic_destination, with the
// route to the destination (126 solves).
std::optional<Figure> mfig_geodesic_circles(FigureContext& ctx);
inline constexpr MfigRouteDecl k_geodesic_circles_route =
    figure_route<mfig_geodesic_circles>("mfig_geodesic_circles", 2, "orv_geodesic_destination");

// --- Earth-centred and local frames ---

// The meridian-plane point (distance from the polar axis, Z) in km of a geodetic position, from one
// counted solve of orv_geodetic_to_ecef with the stated ellipsoid.
std::optional<MfigPoint> mfig_ecef_of_point(FigureContext& ctx, double lat, double lon, double h);

// "Geodetic point in Earth-centred coordinates" of orv_geodetic_to_ecef (111 solves).
std::optional<Figure> mfig_ecef_frame(FigureContext& ctx);
inline constexpr MfigRouteDecl k_ecef_frame_route =
    figure_route<mfig_ecef_frame>("mfig_ecef_frame", 1, "orv_geodetic_to_ecef");

// The half-width in degrees of the height section's window round the returned latitude.
double mfig_height_section_half_width(double h);
// "The point, its foot on the ellipsoid and its height" of orv_ecef_to_geodetic (15 solves).
std::optional<Figure> mfig_height_section(FigureContext& ctx);
inline constexpr MfigRouteDecl k_height_section_route =
    figure_route<mfig_height_section>("mfig_height_section", 1, "orv_ecef_to_geodetic");

enum class EnuDirection { Forward, Inverse };
// The plan and the vertical plane of a local offset, from the values alone: forward for
// orv_geodetic_to_enu (the returned offset), inverse for orv_enu_to_geodetic (the stated one).
std::optional<Figure> mfig_enu_frame(FigureContext& ctx, EnuDirection direction);
std::optional<Figure> mfig_enu_frame_forward(FigureContext& ctx);
inline constexpr MfigRouteDecl k_enu_frame_forward_route =
    figure_route<mfig_enu_frame_forward>("mfig_enu_frame", 1, "orv_geodetic_to_enu");
std::optional<Figure> mfig_enu_frame_inverse(FigureContext& ctx);
inline constexpr MfigRouteDecl k_enu_frame_inverse_route =
    figure_route<mfig_enu_frame_inverse>("mfig_enu_frame", 1, "orv_enu_to_geodetic");

// --- Sky plot ---

// The pixel of a direction on the sky plot: zenith at the centre, horizon at the rim, north up.
MfigPoint mfig_sky_pixel(double azimuth, double elevation);
// "Targets along the latitude in the station's sky" of orv_look_angles (37 solves).
std::optional<Figure> mfig_look_angles_sky(FigureContext& ctx);
inline constexpr MfigRouteDecl k_look_angles_sky_route =
    figure_route<mfig_look_angles_sky>("mfig_look_angles_sky", 1, "orv_look_angles");

// --- Polygon area ---

// Where the cells of the polygon-area figure go: k cells side by side, the outline scaled so its larger
// extent is 120 px and centred in each cell at height 130.
struct PolygonCells {
  double width = 0.0;     // of one cell
  double bar_room = 0.0;  // the longest bar
  double scale = 0.0;     // px per degree
  double lon_min = 0.0, lat_min = 0.0, dlon = 0.0, dlat = 0.0;
  double centre_x(std::size_t i) const { return (static_cast<double>(i) + 0.5) * width; }
};
// Nothing for k = 0 (no cell to divide the canvas into).
std::optional<PolygonCells> mfig_polygon_cells(std::span<const double> lats, std::span<const double> lons,
                                               std::size_t k);
// The outline of the stated polygon in cell i, in pixels.
std::vector<MfigPoint> mfig_polygon_cell_outline(const PolygonCells& cells, std::size_t i, std::span<const double> lats,
                                                 std::span<const double> lons);

// "Geodesic area of one shape at three latitudes" of orv_geodesic_polygon_area: the stated polygon and
// the same shape moved 30° and 60° toward its pole (at most 2 solves).
std::optional<Figure> mfig_polygon_area_latitudes(FigureContext& ctx);
inline constexpr MfigRouteDecl k_polygon_area_latitudes_route =
    figure_route<mfig_polygon_area_latitudes>("mfig_polygon_area_latitudes", 1, "orv_geodesic_polygon_area");

}  // namespace telvar::model
