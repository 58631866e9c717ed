#include "runner/runner.h"

#include <vector>

#include "capabilities/cartography/map_scale.h"
#include "capabilities/coordinates/frames.h"
#include "capabilities/coordinates/utm_zone.h"
#include "capabilities/facility_location/facility_location.h"
#include "capabilities/geostatistics/kriging.h"
#include "capabilities/geodesy/arcs.h"
#include "capabilities/geodesy/authalic.h"
#include "capabilities/geodesy/geodesics.h"
#include "capabilities/geodesy/rhumb.h"
#include "capabilities/geostatistics/geostatistics.h"
#include "capabilities/networks/networks.h"
#include "capabilities/notation/notations.h"
#include "capabilities/point_patterns/point_patterns.h"
#include "capabilities/projections/conic_azimuthal.h"
#include "capabilities/projections/mercator.h"
#include "capabilities/projections/projections_perspective.h"
#include "capabilities/projections/projections_world_maps.h"
#include "capabilities/projections/transverse_mercator.h"
#include "capabilities/remote_sensing/remote_sensing.h"
#include "capabilities/spatial_statistics/spatial_statistics.h"
#include "capabilities/terrain/terrain_flow.h"
#include "capabilities/terrain/terrain_window.h"
#include "capabilities/urban/urban_indices.h"
#include "capabilities/urban/urban_interaction.h"
#include "capabilities/vector/vector.h"
#include "solve/bridge.h"

// --- Procedure table ---
// --- Running a procedure ---

namespace telvar::model {

namespace {

// --- Procedure table ---

constexpr ArgSource kOpt = ArgSource::Optional;
constexpr ArgSource kText = ArgSource::Text;

// Arguments in the order of each compute's parameters. FE and FN (false easting and northing) default to
// 0.0; the grid of MGRS is always WGS84, which the pack does not ask for.
constexpr Procedure k_procedures[] = {
    {"orv_albers_equal_area_forward",
     guarded_compute<orv_albers_equal_area_forward_compute>,
     {{"lat"}, {"lon"}, {"lat1"}, {"lat2"}, {"lat0"}, {"lon0"}, {"ellipsoid"}, {"FE", kOpt}, {"FN", kOpt}}},
    {"orv_albers_equal_area_inverse",
     guarded_compute<orv_albers_equal_area_inverse_compute>,
     {{"x"}, {"y"}, {"lat1"}, {"lat2"}, {"lat0"}, {"lon0"}, {"ellipsoid"}, {"FE", kOpt}, {"FN", kOpt}}},
    {"orv_auxiliary_latitudes", guarded_compute<orv_auxiliary_latitudes_compute>, {{"lat"}, {"ellipsoid"}}},
    {"orv_azimuthal_equidistant_forward",
     guarded_compute<orv_azimuthal_equidistant_forward_compute>,
     {{"lat"}, {"lon"}, {"lat0"}, {"lon0"}, {"ellipsoid"}, {"FE", kOpt}, {"FN", kOpt}}},
    {"orv_bivariate_morans_i", guarded_compute<orv_bivariate_morans_i_compute>, {{"x"}, {"y"}, {"W"}}},
    {"orv_brightness_temperature",
     guarded_compute<orv_brightness_temperature_compute>,
     {{"radiance"}, {"K1"}, {"K2"}}},
    {"orv_classification_accuracy", guarded_compute<orv_classification_accuracy_compute>, {{"matrix"}}},
    {"orv_closest_facility", guarded_compute<orv_closest_facility_compute>, {{"edges"}, {"facilities"}}},
    {"orv_cylindrical_equal_area_forward",
     guarded_compute<orv_cylindrical_equal_area_forward_compute>,
     {{"lat"}, {"lon"}, {"lat_ts"}, {"lon0"}, {"R"}}},
    {"orv_d8_flow_accumulation", guarded_compute<orv_d8_flow_accumulation_compute>, {{"dem"}, {"cell_size"}}},
    {"orv_d8_flow_direction", guarded_compute<orv_d8_flow_direction_compute>, {{"dem"}, {"cell_size"}}},
    {"orv_decimal_to_dms", guarded_compute<orv_decimal_to_dms_compute>, {{"decimal"}, {"axis"}}},
    {"orv_density_gradient", guarded_compute<orv_density_gradient_compute>, {{"r"}, {"D"}}},
    {"orv_detour_index",
     guarded_compute<orv_detour_index_compute>,
     {{"coords"}, {"edges"}, {"origin"}, {"destination"}}},
    {"orv_discrete_frechet_distance",
     guarded_compute<orv_discrete_frechet_distance_compute>,
     {{"x1"}, {"y1"}, {"x2"}, {"y2"}}},
    {"orv_distance_band_weights",
     guarded_compute<orv_distance_band_weights_compute>,
     {{"x"}, {"y"}, {"threshold"}}},
    {"orv_dms_to_decimal",
     guarded_compute<orv_dms_to_decimal_compute>,
     {{"degrees"}, {"minutes"}, {"seconds"}, {"hemisphere"}}},
    {"orv_douglas_peucker_simplification",
     guarded_compute<orv_douglas_peucker_simplification_compute>,
     {{"x"}, {"y"}, {"tolerance"}}},
    {"orv_ecef_to_geodetic", guarded_compute<orv_ecef_to_geodetic_compute>, {{"X"}, {"Y"}, {"Z"}, {"ellipsoid"}}},
    {"orv_empirical_semivariogram",
     guarded_compute<orv_empirical_semivariogram_compute>,
     {{"x"}, {"y"}, {"z"}, {"bin_edges"}}},
    {"orv_enu_to_geodetic",
     guarded_compute<orv_enu_to_geodetic_compute>,
     {{"lat0"}, {"lon0"}, {"h0"}, {"e"}, {"n"}, {"u"}, {"ellipsoid"}}},
    {"orv_equirectangular_forward",
     guarded_compute<orv_equirectangular_forward_compute>,
     {{"lat"}, {"lon"}, {"lat_ts"}, {"lat0"}, {"lon0"}, {"R"}}},
    {"orv_gearys_c", guarded_compute<orv_gearys_c_compute>, {{"y"}, {"W"}, {"transform"}}},
    {"orv_geodesic_destination",
     guarded_compute<orv_geodesic_destination_compute>,
     {{"lat1"}, {"lon1"}, {"azimuth"}, {"distance"}, {"ellipsoid"}}},
    {"orv_geodesic_midpoint",
     guarded_compute<orv_geodesic_midpoint_compute>,
     {{"lat1"}, {"lon1"}, {"lat2"}, {"lon2"}, {"ellipsoid"}}},
    {"orv_geodesic_polygon_area",
     guarded_compute<orv_geodesic_polygon_area_compute>,
     {{"lats"}, {"lons"}, {"ellipsoid"}}},
    {"orv_geodetic_to_ecef", guarded_compute<orv_geodetic_to_ecef_compute>, {{"lat"}, {"lon"}, {"h"}, {"ellipsoid"}}},
    {"orv_geodetic_to_enu",
     guarded_compute<orv_geodetic_to_enu_compute>,
     {{"lat0"}, {"lon0"}, {"h0"}, {"lat"}, {"lon"}, {"h"}, {"ellipsoid"}}},
    {"orv_geohash_decode", guarded_compute<orv_geohash_decode_compute>, {{"geohash"}}},
    {"orv_geohash_encode", guarded_compute<orv_geohash_encode_compute>, {{"lat"}, {"lon"}, {"precision"}}},
    {"orv_getis_ord_general_g", guarded_compute<orv_getis_ord_general_g_compute>, {{"y"}, {"W"}}},
    {"orv_gnomonic_forward",
     guarded_compute<orv_gnomonic_forward_compute>,
     {{"lat"}, {"lon"}, {"lat0"}, {"lon0"}, {"R"}}},
    {"orv_graticule_cell_area",
     guarded_compute<orv_graticule_cell_area_compute>,
     {{"lat1"}, {"lat2"}, {"lon1"}, {"lon2"}, {"ellipsoid"}}},
    {"orv_gravity_accessibility",
     guarded_compute<orv_gravity_accessibility_compute>,
     {{"edges"}, {"opportunities"}, {"beta"}, {"impedance"}}},
    {"orv_gravity_model_poisson_fit",
     guarded_compute<orv_gravity_model_poisson_fit_compute>,
     {{"T"}, {"O"}, {"D"}, {"d"}}},
    {"orv_ground_sample_distance",
     guarded_compute<orv_ground_sample_distance_compute>,
     {{"pixel_pitch"}, {"focal_length"}, {"altitude"}, {"pixels"}}},
    {"orv_hillshade",
     guarded_compute<orv_hillshade_compute>,
     {{"window"}, {"cell_size"}, {"sun_azimuth"}, {"sun_altitude"}}},
    {"orv_huff_model",
     guarded_compute<orv_huff_model_compute>,
     {{"edges"}, {"origin"}, {"stores"}, {"attractiveness"}, {"alpha"}, {"beta"}}},
    {"orv_idw_interpolation",
     guarded_compute<orv_idw_interpolation_compute>,
     {{"x"}, {"y"}, {"z"}, {"px"}, {"py"}, {"power"}}},
    {"orv_join_counts", guarded_compute<orv_join_counts_compute>, {{"y"}, {"W"}}},
    {"orv_kernel_density",
     guarded_compute<orv_kernel_density_compute>,
     {{"x"}, {"y"}, {"px"}, {"py"}, {"bandwidth"}, {"kernel"}}},
    {"orv_knn_weights", guarded_compute<orv_knn_weights_compute>, {{"x"}, {"y"}, {"k"}}},
    {"orv_lambert_azimuthal_equal_area_forward",
     guarded_compute<orv_lambert_azimuthal_equal_area_forward_compute>,
     {{"lat"}, {"lon"}, {"lat0"}, {"lon0"}, {"ellipsoid"}, {"FE", kOpt}, {"FN", kOpt}}},
    {"orv_lambert_conformal_conic_forward",
     guarded_compute<orv_lambert_conformal_conic_forward_compute>,
     {{"lat"}, {"lon"}, {"lat1"}, {"lat2"}, {"lat0"}, {"lon0"}, {"ellipsoid"}, {"FE", kOpt}, {"FN", kOpt}}},
    {"orv_lambert_conformal_conic_inverse",
     guarded_compute<orv_lambert_conformal_conic_inverse_compute>,
     {{"x"}, {"y"}, {"lat1"}, {"lat2"}, {"lat0"}, {"lon0"}, {"ellipsoid"}, {"FE", kOpt}, {"FN", kOpt}}},
    {"orv_line_of_sight_profile",
     guarded_compute<orv_line_of_sight_profile_compute>,
     {{"d"}, {"z"}, {"observer_height"}, {"target_height"}, {"curvature"}}},
    {"orv_local_getis_ord_gi",
     guarded_compute<orv_local_getis_ord_gi_compute>,
     {{"y"}, {"W"}, {"statistic"}}},
    {"orv_local_morans_i", guarded_compute<orv_local_morans_i_compute>, {{"y"}, {"W"}}},
    {"orv_look_angles",
     guarded_compute<orv_look_angles_compute>,
     {{"lat0"}, {"lon0"}, {"h0"}, {"lat"}, {"lon"}, {"h"}, {"ellipsoid"}}},
    {"orv_map_scale_from_distances",
     guarded_compute<orv_map_scale_from_distances_compute>,
     {{"map_distance"}, {"ground_distance"}}},
    {"orv_map_scale_ground_distance",
     guarded_compute<orv_map_scale_ground_distance_compute>,
     {{"map_distance"}, {"scale"}}},
    {"orv_maximal_covering_location",
     guarded_compute<orv_maximal_covering_location_compute>,
     {{"edges"}, {"demand"}, {"candidates"}, {"p"}, {"coverage"}}},
    {"orv_mean_center_standard_distance", guarded_compute<orv_mean_center_standard_distance_compute>, {{"x"}, {"y"}}},
    {"orv_mercator_forward",
     guarded_compute<orv_mercator_forward_compute>,
     {{"lat"}, {"lon"}, {"lon0"}, {"lat_ts"}, {"ellipsoid"}}},
    {"orv_mercator_inverse",
     guarded_compute<orv_mercator_inverse_compute>,
     {{"x"}, {"y"}, {"lon0"}, {"lat_ts"}, {"ellipsoid"}}},
    {"orv_meridian_arc", guarded_compute<orv_meridian_arc_compute>, {{"lat1"}, {"lat2"}, {"ellipsoid"}}},
    {"orv_mgrs_encode", guarded_compute<orv_mgrs_encode_compute>, {{"lat"}, {"lon"}, {"WGS84", kText}}},
    {"orv_mollweide_forward", guarded_compute<orv_mollweide_forward_compute>, {{"lat"}, {"lon"}, {"lon0"}, {"R"}}},
    {"orv_morans_i", guarded_compute<orv_morans_i_compute>, {{"y"}, {"W"}, {"transform"}}},
    {"orv_nearest_neighbour_index", guarded_compute<orv_nearest_neighbour_index_compute>, {{"x"}, {"y"}, {"area"}}},
    {"orv_network_connectivity_indices",
     guarded_compute<orv_network_connectivity_indices_compute>,
     {{"edges"}}},
    {"orv_ordinary_kriging",
     guarded_compute<orv_ordinary_kriging_compute>,
     {{"x"}, {"y"}, {"z"}, {"px"}, {"py"}, {"model"}, {"nugget"}, {"sill"}, {"range"}}},
    {"orv_orthographic_forward",
     guarded_compute<orv_orthographic_forward_compute>,
     {{"lat"}, {"lon"}, {"lat0"}, {"lon0"}, {"R"}}},
    {"orv_p_median", guarded_compute<orv_p_median_compute>, {{"edges"}, {"demand"}, {"candidates"}, {"p"}}},
    {"orv_parallel_arc", guarded_compute<orv_parallel_arc_compute>, {{"lat"}, {"lon1"}, {"lon2"}, {"ellipsoid"}}},
    {"orv_polar_stereographic_forward",
     guarded_compute<orv_polar_stereographic_forward_compute>,
     {{"lat"}, {"lon"}, {"pole"}, {"lat_ts"}, {"lon0"}, {"ellipsoid"}, {"FE", kOpt}, {"FN", kOpt}}},
    {"orv_polygon_compactness", guarded_compute<orv_polygon_compactness_compute>, {{"x"}, {"y"}}},
    {"orv_quadrat_test", guarded_compute<orv_quadrat_test_compute>, {{"x"}, {"y"}, {"nx"}, {"ny"}}},
    {"orv_radii_of_curvature", guarded_compute<orv_radii_of_curvature_compute>, {{"lat"}, {"ellipsoid"}}},
    {"orv_rank_size_rule", guarded_compute<orv_rank_size_rule_compute>, {{"populations"}}},
    {"orv_rhumb_line_destination",
     guarded_compute<orv_rhumb_line_destination_compute>,
     {{"lat1"}, {"lon1"}, {"bearing"}, {"distance"}, {"ellipsoid"}}},
    {"orv_rhumb_line_inverse",
     guarded_compute<orv_rhumb_line_inverse_compute>,
     {{"lat1"}, {"lon1"}, {"lat2"}, {"lon2"}, {"ellipsoid"}}},
    {"orv_ripley_k", guarded_compute<orv_ripley_k_compute>, {{"x"}, {"y"}, {"d"}}},
    {"orv_segregation_evenness", guarded_compute<orv_segregation_evenness_compute>, {{"x"}, {"t"}}},
    {"orv_segregation_exposure", guarded_compute<orv_segregation_exposure_compute>, {{"x"}, {"t"}}},
    {"orv_service_area", guarded_compute<orv_service_area_compute>, {{"edges"}, {"source"}, {"cutoff"}}},
    {"orv_shimbel_index", guarded_compute<orv_shimbel_index_compute>, {{"edges"}}},
    {"orv_sinusoidal_forward",
     guarded_compute<orv_sinusoidal_forward_compute>,
     {{"lat"}, {"lon"}, {"lon0"}, {"ellipsoid"}}},
    {"orv_slope_aspect_horn", guarded_compute<orv_slope_aspect_horn_compute>, {{"window"}, {"cell_size"}}},
    {"orv_spatial_lag", guarded_compute<orv_spatial_lag_compute>, {{"y"}, {"W"}, {"transform"}}},
    {"orv_standard_deviational_ellipse", guarded_compute<orv_standard_deviational_ellipse_compute>, {{"x"}, {"y"}}},
    {"orv_terrain_curvature", guarded_compute<orv_terrain_curvature_compute>, {{"window"}, {"cell_size"}}},
    {"orv_terrain_ruggedness", guarded_compute<orv_terrain_ruggedness_compute>, {{"window"}}},
    {"orv_tissot_indicatrix", guarded_compute<orv_tissot_indicatrix_compute>, {{"projection"}, {"lat"}, {"lon"}}},
    {"orv_toa_reflectance",
     guarded_compute<orv_toa_reflectance_compute>,
     {{"radiance"}, {"esun"}, {"doy"}, {"sun_elevation"}}},
    {"orv_transverse_mercator_forward",
     guarded_compute<orv_transverse_mercator_forward_compute>,
     {{"lat"}, {"lon"}, {"lat0"}, {"lon0"}, {"k0"}, {"ellipsoid"}, {"FE", kOpt}, {"FN", kOpt}}},
    {"orv_trend_surface", guarded_compute<orv_trend_surface_compute>, {{"x"}, {"y"}, {"z"}, {"order"}}},
    {"orv_two_step_floating_catchment",
     guarded_compute<orv_two_step_floating_catchment_compute>,
     {{"edges"}, {"population"}, {"supply_nodes"}, {"capacity"}, {"threshold"}}},
    {"orv_utm_forward", guarded_compute<orv_utm_forward_compute>, {{"lat"}, {"lon"}, {"ellipsoid"}}},
    {"orv_utm_inverse",
     guarded_compute<orv_utm_inverse_compute>,
     {{"easting"}, {"northing"}, {"zone"}, {"hemisphere"}, {"ellipsoid"}}},
    {"orv_utm_zone", guarded_compute<orv_utm_zone_compute>, {{"lat"}, {"lon"}}},
    {"orv_variogram_model_fit",
     guarded_compute<orv_variogram_model_fit_compute>,
     {{"h"}, {"gamma"}, {"model"}}},
    {"orv_vegetation_indices", guarded_compute<orv_vegetation_indices_compute>, {{"red"}, {"nir"}, {"blue"}, {"L"}}},
    {"orv_water_burn_built_indices",
     guarded_compute<orv_water_burn_built_indices_compute>,
     {{"green"}, {"nir"}, {"swir1"}, {"swir2"}}},
    {"orv_watershed_delineation",
     guarded_compute<orv_watershed_delineation_compute>,
     {{"dem"}, {"cell_size"}, {"row"}, {"col"}}},
    {"orv_web_map_tile", guarded_compute<orv_web_map_tile_compute>, {{"lat"}, {"lon"}, {"zoom"}}},
    {"orv_web_mercator_forward", guarded_compute<orv_web_mercator_forward_compute>, {{"lat"}, {"lon"}}},
    {"orv_web_mercator_inverse", guarded_compute<orv_web_mercator_inverse_compute>, {{"x"}, {"y"}}},
    {"orv_weighted_mean_center", guarded_compute<orv_weighted_mean_center_compute>, {{"x"}, {"y"}, {"w"}}},
};

}  // namespace

std::span<const Procedure> model_procedure_table() { return k_procedures; }

// --- Running a procedure ---

const Coerced* model_arg_lookup(const CoercedInputs& inputs, std::string_view name) {
  const auto it = inputs.find(name);
  return it == inputs.end() ? nullptr : &it->second;
}

ProcedureResult model_run_procedure_in(std::span<const Procedure> table, std::string_view id,
                                       const CoercedInputs& inputs) {
  const Procedure* procedure = nullptr;
  for (const Procedure& row : table) {
    if (row.id == id) {
      procedure = &row;
      break;
    }
  }
  if (!procedure || !procedure->compute) return ProcedureResult::not_handled();

  const std::span<const ProcedureArg> args = procedure->arg_list();
  std::vector<PyValue> values;
  values.reserve(args.size());
  for (const ProcedureArg& arg : args) {
    if (arg.source == ArgSource::Text) {
      values.push_back(py_str_new(arg.name));
      continue;
    }
    const Coerced* input = model_arg_lookup(inputs, arg.name);
    if (input) {
      values.push_back(py_value_from_input(*input));
    } else if (arg.source == ArgSource::Optional) {
      values.push_back(py_float(0.0));
    } else {
      return ProcedureResult::not_handled();
    }
  }
  PyResult first = procedure->compute(values);
  values.clear();  // what the compute left behind goes before the second run
  return orv_run_and_check(*procedure, std::move(first), inputs);
}

ProcedureResult model_run_procedure(const std::string& id, const CoercedInputs& inputs) {
  return model_run_procedure_in(k_procedures, id, inputs);
}

}  // namespace telvar::model
