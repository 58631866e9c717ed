// Computes of the map-scale capabilities: the ground distance that a map distance stands for at a scale
// 1 : S, and the scale of a map from a map distance and the ground distance it measures. Lengths are in
// metres; both compute exactly on the decimal digits of their inputs and give the dict of their outputs,
// or raise a Value error that names the input they refuse.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {ground_distance, ground_km}: D = d S in metres and in kilometres.
V orv_map_scale_ground_distance_compute(const V& map_distance, const V& scale);

// {scale, rf}: S = D / d and the representative fraction 1/S, rounded to 12 significant digits.
V orv_map_scale_from_distances_compute(const V& map_distance, const V& ground_distance);

}  // namespace telvar::model
