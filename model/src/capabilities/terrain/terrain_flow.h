// Computes of the capabilities on small elevation rasters and terrain profiles: D8 flow directions,
// flow accumulation, the catchment of an outlet and the visibility along a profile. Each takes its
// inputs in the pack's order and gives the dict of its outputs, or raises a Value error with the
// model's message.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {direction}: the D8 code of every cell (1 E, 2 SE, 4 S, ... 128 NE; 0 without a lower neighbour).
V orv_d8_flow_direction_compute(const V& dem, const V& cell_size);

// {accumulation, max_accumulation}: the cells draining through every cell, itself included.
V orv_d8_flow_accumulation_compute(const V& dem, const V& cell_size);

// {cells, area, mask}: the cells whose D8 flow passes through the outlet (row, col), itself included.
V orv_watershed_delineation_compute(const V& dem, const V& cell_size, const V& row, const V& col);

// The sight line's refraction coefficient and the Earth's mean radius in metres: the ground at distance d
// lies d² (1 − k) / (2R) lower once curvature and refraction are taken into account.
inline constexpr double k_los_refraction_coefficient = 0.13;
inline constexpr double k_los_earth_radius_m = 6371000.0;

// {visible, n_visible}: which points of the profile (d, z) a target of target_height above the
// ground can be seen at from an eye observer_height above the first point.
V orv_line_of_sight_profile_compute(const V& d, const V& z, const V& observer_height, const V& target_height,
                                    const V& curvature);

}  // namespace telvar::model
