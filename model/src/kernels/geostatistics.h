// Shared parts of the geostatistics capabilities, whose samples are the coordinate lists x, y with one
// value z per point: the check of the three lists and the distances of the samples from a location.
#pragma once

#include <vector>

#include "formula/v.h"

namespace telvar::model {

// n = len(x) as an Int; refuses lists of different lengths, or (when `nonempty`) empty ones, with
// "give one y and one value per x". len(z) is read only when len(x) equals len(y).
V orv_sample_count(const V& x, const V& y, const V& z, bool nonempty);

// hypot(x_i − px, y_i − py) for every sample in order, each a Float.
std::vector<PyValue> orv_distances_from(const V& x, const V& y, const V& px, const V& py);

}  // namespace telvar::model
