// The model figures of the coordinate notations and scales: UTM zones and MGRS squares round the point,
// web-map tiles and nested geohash cells, the degree-minute-second scale, and the two-input fields of the
// meridian arc and the map scale. Each cell, tile or label is what a re-solve of the capability returns.
//
// --- Zones ---
// --- Tiles and cells ---
// --- Scales and fields ---
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "figures/document.h"
#include "drawings/mfig_route.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// --- Zones ---

// The zone number and the two letters of the 100 km square of an MGRS reference ("32UNB..." gives 32 and
// "NB"); nothing without leading digits, with fewer than three characters after them, or with a zone that
// does not fit 32 bits.
struct MgrsSquare {
  std::uint32_t zone = 0;
  std::string letters;
};
std::optional<MgrsSquare> mfig_read_mgrs(std::string_view reference);

// orv_utm_zone: the zone and band the model returns for the cells of 7 zones by 5 bands round the point.
std::optional<Figure> mfig_utm_zones(FigureContext& ctx);
inline constexpr MfigRouteDecl k_utm_zones_route = figure_route<mfig_utm_zones>("mfig_utm_zones", 1, "orv_utm_zone");
// orv_mgrs_encode: the square letters the model returns every 1° inside the point's grid zone.
std::optional<Figure> mfig_mgrs_squares(FigureContext& ctx);
inline constexpr MfigRouteDecl k_mgrs_squares_route =
    figure_route<mfig_mgrs_squares>("mfig_mgrs_squares", 1, "orv_mgrs_encode");

// --- Tiles and cells ---

// orv_web_map_tile: 18 x 18 cells round the point shaded by the tile the model puts them in.
std::optional<Figure> mfig_web_tiles(FigureContext& ctx);
inline constexpr MfigRouteDecl k_web_tiles_route =
    figure_route<mfig_web_tiles>("mfig_web_tiles", 1, "orv_web_map_tile");
// orv_geohash_decode: the cells of the code's first one to five characters, in one or two panels.
std::optional<Figure> mfig_geohash_cells(FigureContext& ctx);
inline constexpr MfigRouteDecl k_geohash_cells_route =
    figure_route<mfig_geohash_cells>("mfig_geohash_cells", 1, "orv_geohash_decode");

// --- Scales and fields ---

// The angle on two nested scales (height 250): split mode reads the returned degrees, minutes and
// seconds, join mode the stated ones.
std::optional<Figure> mfig_dms_scale(FigureContext& ctx, bool split);

// The output over a 17 x 13 grid of two inputs: the meridian arc over fixed latitude bounds widened to the
// stated values, the map scales over 0.5 to 1.5 times the stated values.
struct FieldArguments {
  std::string_view x_input;
  std::string_view y_input;
  std::string_view output;
  std::string_view unit;  // empty: none
  double a0, a1, b0, b1;
};
std::optional<Figure> mfig_arc_scale_field(FigureContext& ctx, const FieldArguments& args);

// "Meaning (m)": the meaning of an input of the context's capability (" (m)" for lengths, the meaning cut
// before its first "(").
std::string mfig_input_axis_label(const FigureContext& ctx, std::string_view symbol);

// The routes of the dispatcher: the builders above with each capability's fixed arguments.
std::optional<Figure> mfig_dms_scale_split(FigureContext& ctx);
inline constexpr MfigRouteDecl k_dms_scale_split_route =
    figure_route<mfig_dms_scale_split>("mfig_dms_scale", 1, "orv_decimal_to_dms");
std::optional<Figure> mfig_dms_scale_join(FigureContext& ctx);
inline constexpr MfigRouteDecl k_dms_scale_join_route =
    figure_route<mfig_dms_scale_join>("mfig_dms_scale", 1, "orv_dms_to_decimal");
std::optional<Figure> mfig_meridian_arc_field(FigureContext& ctx);
inline constexpr MfigRouteDecl k_meridian_arc_field_route =
    figure_route<mfig_meridian_arc_field>("mfig_arc_scale_field", 1, "orv_meridian_arc");
std::optional<Figure> mfig_map_scale_from_distances_field(FigureContext& ctx);
inline constexpr MfigRouteDecl k_map_scale_from_distances_field_route =
    figure_route<mfig_map_scale_from_distances_field>("mfig_arc_scale_field", 1, "orv_map_scale_from_distances");
std::optional<Figure> mfig_map_scale_ground_distance_field(FigureContext& ctx);
inline constexpr MfigRouteDecl k_map_scale_ground_distance_field_route =
    figure_route<mfig_map_scale_ground_distance_field>("mfig_arc_scale_field", 1, "orv_map_scale_ground_distance");

}  // namespace telvar::model
