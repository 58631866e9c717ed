// The band check and the normalized difference shared by the spectral-index capabilities.
#pragma once

#include <initializer_list>
#include <string_view>

#include "formula/v.h"

namespace telvar::model {

// Each band in turn is a finite number (label + " must be a finite number") and then a reflectance in
// [0, 1] (label + " must be a reflectance between 0 and 1"), so one band passes both before the next.
void orv_band_reflectances(std::string_view label, std::initializer_list<V> bands);

// (a - b) / (a + b); a zero sum raises "a normalized difference needs a non-zero sum of the bands".
V orv_normalized_difference(const V& a, const V& b);

}  // namespace telvar::model
