// Computes of the spatial-statistics capabilities. Each takes a variable (one number per location), a
// spatial weights matrix W (row i holds the weights that location i gives to every location) and its
// options, in the pack's order, and gives the dict of its outputs, or raises a Value error with the
// model's message.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {lag}: the spatial lag W·y at every location, W row-standardised first under the transform "row".
V orv_spatial_lag_compute(const V& y, const V& W, const V& transform);

}  // namespace telvar::model
