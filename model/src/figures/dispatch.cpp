/*
 * Turns the id of a solved capability into its model figures. A constant table pairs ids with
 * builder functions from the subject folders; a dispatch finds the row for the context's key by
 * binary search, runs that row's builders in table order on the one shared context, and collects
 * the figures they return. The search relies on the table staying sorted by id, so a new row has
 * to go in at its sorted place and not at the end. Adding a figure means declaring its builder in
 * one of the included headers and naming it in a row with a matching count.
 */
#include "dispatch.h"

#include <algorithm>

#include "geodesy/geodesy_figures.h"
#include "geostatistics/geostatistics_figures.h"
#include "inline_fits.h"
#include "networks/network_figures.h"
#include "notation/notation_figures.h"
#include "point_patterns/point_pattern_figures.h"
#include "projections/projection_figures.h"
#include "remote_sensing/remote_sensing_figures.h"
#include "solve/figure_context.h"
#include "spatial_statistics/spatial_statistics_figures.h"
#include "terrain/terrain_figures.h"
#include "urban/urban_figures.h"
#include "vector/vector_figures.h"

namespace telvar::model {

namespace {

// The routing table, in byte order of the ids. A route without a function names a builder that does
// not exist yet: its capability gets no model figure from it. Builders shared by several ids read the key
// from the context themselves; the comments give the arguments a route passes.
constexpr MfigRow k_routes[] = {
    {"orv_albers_equal_area_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_albers_equal_area_inverse", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_auxiliary_latitudes", {}, 0},
    {"orv_azimuthal_equidistant_forward", {{{"mfig_azimuthal_compass", mfig_azimuthal_compass}, {"mfig_projection_graticule", mfig_projection_graticule}}}, 2},
    {"orv_bivariate_morans_i", {{{"mfig_bivariate_morans_i", mfig_bivariate_morans_i}}}, 1},
    {"orv_brightness_temperature", {}, 0},
    {"orv_classification_accuracy",
     {{{"mfig_classification_accuracy_bars", mfig_classification_accuracy_bars},
       {"mfig_error_matrix", mfig_error_matrix}}},
     2},
    {"orv_closest_facility", {{{"mfig_network_accessibility", mfig_network_accessibility}}}, 1},
    {"orv_cylindrical_equal_area_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_d8_flow_accumulation",
     {{{"mfig_d8_flow_accumulation", mfig_d8_flow_accumulation},
       {"mfig_flow_accumulation_heatmap", mfig_flow_accumulation_heatmap}}},
     2},
    {"orv_d8_flow_direction", {{{"mfig_d8_flow_direction", mfig_d8_flow_direction}}}, 1},
    // mfig_dms_scale with its mode flag set
    {"orv_decimal_to_dms", {{{"mfig_dms_scale", mfig_dms_scale_split}}}, 1},
    {"orv_density_gradient", {{{"mfig_density_gradient", mfig_density_gradient}}}, 1},
    {"orv_detour_index", {{{"mfig_detour_index", mfig_detour_index}}}, 1},
    {"orv_discrete_frechet_distance", {{{"inline: Fréchet leash figure", mfig_frechet_leash}}}, 1},
    {"orv_distance_band_weights", {{{"mfig_distance_band_weights", mfig_distance_band_weights}}}, 1},
    // mfig_dms_scale with its mode flag clear
    {"orv_dms_to_decimal", {{{"mfig_dms_scale", mfig_dms_scale_join}}}, 1},
    {"orv_douglas_peucker_simplification",
     {{{"mfig_douglas_peucker_simplification", mfig_douglas_peucker_simplification}}},
     1},
    {"orv_ecef_to_geodetic", {{{"mfig_height_section", mfig_height_section}}}, 1},
    {"orv_empirical_semivariogram", {{{"mfig_empirical_semivariogram", mfig_empirical_semivariogram}}}, 1},
    // mfig_enu_frame with its direction flag set (inverse)
    {"orv_enu_to_geodetic", {{{"mfig_enu_frame", mfig_enu_frame_inverse}}}, 1},
    {"orv_equirectangular_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_gearys_c", {{{"inline: Geary's C network", mfig_gearys_c_network}}}, 1},
    {"orv_geodesic_destination",
     {{{"mfig_geodesic_vs_rhumb_destination", mfig_geodesic_vs_rhumb_destination},
       {"mfig_geodesic_circles", mfig_geodesic_circles}}},
     2},
    {"orv_geodesic_midpoint", {{{"mfig_geodesic_midpoint", mfig_geodesic_midpoint}}}, 1},
    {"orv_geodesic_polygon_area", {{{"mfig_polygon_area_latitudes", mfig_polygon_area_latitudes}}}, 1},
    {"orv_geodetic_to_ecef", {{{"mfig_ecef_frame", mfig_ecef_frame}}}, 1},
    // mfig_enu_frame with its direction flag clear (forward)
    {"orv_geodetic_to_enu", {{{"mfig_enu_frame", mfig_enu_frame_forward}}}, 1},
    {"orv_geohash_decode", {{{"mfig_geohash_cells", mfig_geohash_cells}}}, 1},
    {"orv_geohash_encode", {}, 0},
    {"orv_getis_ord_general_g", {{{"inline: General G network", mfig_general_g_network}}}, 1},
    {"orv_gnomonic_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_graticule_cell_area", {}, 0},
    {"orv_gravity_accessibility", {{{"mfig_network_accessibility", mfig_network_accessibility}}}, 1},
    {"orv_gravity_model_poisson_fit", {{{"inline: gravity-fit figure", mfig_gravity_fit}}}, 1},
    {"orv_ground_sample_distance", {}, 0},
    {"orv_hillshade", {{{"mfig_hillshade", mfig_hillshade}}}, 1},
    {"orv_huff_model", {{{"mfig_network_accessibility", mfig_network_accessibility}}}, 1},
    // mfig_density_surface with the output "estimate" and the title "Inverse-distance-weighted surface"
    {"orv_idw_interpolation", {{{"mfig_density_surface", mfig_idw_surface}}}, 1},
    {"orv_join_counts", {{{"inline: join-count network", mfig_join_counts_network}}}, 1},
    // mfig_density_surface with the output "density" and the title "Kernel density surface of the events"
    {"orv_kernel_density", {{{"mfig_density_surface", mfig_kernel_density_surface}}}, 1},
    {"orv_knn_weights", {{{"mfig_knn_weights", mfig_knn_weights}}}, 1},
    {"orv_lambert_azimuthal_equal_area_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_lambert_conformal_conic_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_lambert_conformal_conic_inverse", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_line_of_sight_profile", {{{"mfig_line_of_sight_profile", mfig_line_of_sight_profile}}}, 1},
    {"orv_local_getis_ord_gi", {{{"inline: local Gi hot and cold spots", mfig_local_gi_network}}}, 1},
    {"orv_local_morans_i", {{{"mfig_local_morans_i", mfig_local_morans_i}}}, 1},
    {"orv_look_angles", {{{"mfig_look_angles_sky", mfig_look_angles_sky}}}, 1},
    // mfig_arc_scale_field with arguments ("map_distance", "ground_distance", "scale", no unit, 0.5, 1.5, 0.5, 1.5)
    {"orv_map_scale_from_distances", {{{"mfig_arc_scale_field", mfig_map_scale_from_distances_field}}}, 1},
    // mfig_arc_scale_field with arguments ("map_distance", "scale", "ground_distance", "m", 0.5, 1.5, 0.5, 1.5)
    {"orv_map_scale_ground_distance", {{{"mfig_arc_scale_field", mfig_map_scale_ground_distance_field}}}, 1},
    {"orv_maximal_covering_location", {{{"mfig_maximal_covering_location", mfig_maximal_covering_location}}}, 1},
    {"orv_mean_center_standard_distance",
     {{{"mfig_mean_center_standard_distance", mfig_mean_center_standard_distance}, {"mfig_mean_center_leave_one_out", mfig_mean_center_leave_one_out}}},
     2},
    {"orv_mercator_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_mercator_inverse", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    // mfig_arc_scale_field with arguments ("lat2", "lat1", "distance", "m", 0, 90, 0, 90)
    {"orv_meridian_arc", {{{"mfig_arc_scale_field", mfig_meridian_arc_field}}}, 1},
    {"orv_mgrs_encode", {{{"mfig_mgrs_squares", mfig_mgrs_squares}}}, 1},
    {"orv_mollweide_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_morans_i", {{{"mfig_morans_i", mfig_morans_i}}}, 1},
    {"orv_nearest_neighbour_index", {{{"mfig_nearest_neighbour_index", mfig_nearest_neighbour_index}}}, 1},
    {"orv_network_connectivity_indices", {}, 0},
    {"orv_ordinary_kriging", {{{"mfig_ordinary_kriging", mfig_ordinary_kriging}}}, 1},
    {"orv_orthographic_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_p_median", {{{"mfig_network_accessibility", mfig_network_accessibility}}}, 1},
    {"orv_parallel_arc", {}, 0},
    {"orv_polar_stereographic_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_polygon_compactness", {{{"mfig_polygon_compactness", mfig_polygon_compactness}}}, 1},
    {"orv_quadrat_test", {{{"mfig_quadrat_test", mfig_quadrat_test}}}, 1},
    {"orv_radii_of_curvature", {}, 0},
    {"orv_rank_size_rule", {{{"mfig_rank_size_rule", mfig_rank_size_rule}}}, 1},
    {"orv_rhumb_line_destination", {{{"mfig_rhumb_on_mercator", mfig_rhumb_on_mercator}}}, 1},
    {"orv_rhumb_line_inverse", {{{"mfig_rhumb_vs_geodesic", mfig_rhumb_vs_geodesic}}}, 1},
    {"orv_ripley_k", {}, 0},
    {"orv_segregation_evenness", {{{"mfig_segregation_shares", mfig_segregation_shares}}}, 1},
    {"orv_segregation_exposure", {{{"mfig_segregation_shares", mfig_segregation_shares}}}, 1},
    {"orv_service_area", {{{"mfig_network_accessibility", mfig_network_accessibility}}}, 1},
    {"orv_shimbel_index", {{{"mfig_network_accessibility", mfig_network_accessibility}}}, 1},
    {"orv_sinusoidal_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_slope_aspect_horn", {{{"mfig_slope_aspect_horn", mfig_slope_aspect_horn}}}, 1},
    {"orv_spatial_lag", {}, 0},
    {"orv_standard_deviational_ellipse", {{{"mfig_standard_deviational_ellipse", mfig_standard_deviational_ellipse}}}, 1},
    {"orv_terrain_curvature", {{{"mfig_terrain_window", mfig_terrain_window}}}, 1},
    {"orv_terrain_ruggedness", {{{"mfig_terrain_window", mfig_terrain_window}}}, 1},
    {"orv_tissot_indicatrix", {{{"mfig_tissot_ellipses", mfig_tissot_ellipses}}}, 1},
    {"orv_toa_reflectance", {}, 0},
    {"orv_transverse_mercator_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_trend_surface", {{{"mfig_trend_surface", mfig_trend_surface}}}, 1},
    {"orv_two_step_floating_catchment", {{{"mfig_network_accessibility", mfig_network_accessibility}}}, 1},
    {"orv_utm_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_utm_inverse", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_utm_zone", {{{"mfig_utm_zones", mfig_utm_zones}}}, 1},
    {"orv_variogram_model_fit", {{{"mfig_variogram_model_fit", mfig_variogram_model_fit}}}, 1},
    {"orv_vegetation_indices",
     {{{"mfig_spectral_index_bars", mfig_spectral_index_bars}, {"mfig_ndvi_field", mfig_ndvi_field}}},
     2},
    {"orv_water_burn_built_indices", {{{"mfig_spectral_index_bars", mfig_spectral_index_bars}}}, 1},
    {"orv_watershed_delineation", {{{"mfig_watershed_delineation", mfig_watershed_delineation}}}, 1},
    {"orv_web_map_tile", {{{"mfig_web_tiles", mfig_web_tiles}}}, 1},
    {"orv_web_mercator_forward", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_web_mercator_inverse", {{{"mfig_projection_graticule", mfig_projection_graticule}}}, 1},
    {"orv_weighted_mean_center", {{{"mfig_weighted_mean_center", mfig_weighted_mean_center}}}, 1},
};

}  // namespace

// Gives other code a read-only view of the table, which has internal linkage and can't be named
// outside this file. The span points at an array with static storage, so it stays valid for the
// whole run and the caller has nothing to free. The rows come in the order of the table, including
// those with a count of 0, so a caller that wants only ids with a figure has to look at the count
// as well.
std::span<const MfigRow> mfig_routes() { return k_routes; }

// Works on whichever table it is handed, so the lookup and the collecting rules are the same for
// the built-in routes and for a caller's own rows. That table must be sorted by id in the same
// byte order, and an empty one is fine: the search ends at once and the result is empty. The
// context is passed by non-const reference to one builder after another, so whatever an earlier
// builder changes in it is what a later one starts from.
std::vector<Figure> mfig_dispatch_over(std::span<const MfigRow> table, FigureContext& ctx) {
  // The key is read once, ahead of the builders, and is needed only to find the row; the builders
  // take it from the context themselves.
  const std::string_view key = ctx.key;
  // Finds the first row whose id is not less than the key, halving the range at each step. The
  // comparison takes the row first and the key second, the order in which lower_bound calls it.
  // Unsorted rows would not raise an error: the search could step past an existing id and its
  // figures would silently be absent. If an id stood in the table twice, only the first of the two
  // rows would be used, so two figures for one id belong in one row, as with
  // orv_vegetation_indices.
  const auto row = std::lower_bound(table.begin(), table.end(), key,
                                    [](const MfigRow& r, std::string_view k) { return r.id < k; });
  // The search gives a place, not a match, so both tests are needed, and the end test must come
  // first because the end iterator can't be dereferenced. A key after the last id lands on the
  // end. A key such as "orv_hillshades" sorts just after "orv_hillshade" and lands on
  // "orv_huff_model"; without the second test it would get that row's figures.
  if (row == table.end() || row->id != key) return {};
  std::vector<Figure> figures;
  // The count, not the size of the routes member, sets how many entries are run. A builder listed
  // beyond the count is never called, and a count above the member's capacity would read past its
  // end, since nothing here checks it. With a count of 0, as for orv_geohash_encode, the body does
  // not run.
  for (std::size_t i = 0; i < row->count; ++i) {
    // An entry with a name but no function is passed over, and the loop goes on, so a builder
    // listed after it still gets its turn. Calling through the null pointer would be undefined
    // behaviour.
    if (!row->routes[i].build) continue;
    // A builder that declines returns an empty optional and adds nothing, without stopping the
    // ones after it. A position in the result is therefore not a route index: if the first of the
    // two builders of orv_geodesic_destination declines and the second succeeds, the circles
    // figure is at index 0. The figure is moved out because the optional ends with this statement.
    // An exception from a builder is not caught here and would discard the figures already
    // gathered.
    if (std::optional<Figure> figure = row->routes[i].build(ctx)) figures.push_back(std::move(*figure));
  }
  // An empty vector does not tell the caller why: the id may be unknown, its row may have a count
  // of 0, or its builders may all have declined.
  return figures;
}

// The entry point for the built-in table. The array converts to a span that carries its length, so
// rows can be added or removed without changing this call.
std::vector<Figure> mfig_dispatch(FigureContext& ctx) { return mfig_dispatch_over(k_routes, ctx); }

}  // namespace telvar::model
