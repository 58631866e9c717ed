// Rounding of output values to 12 significant digits, the model's last step before it returns its
// outputs: integers, texts, Bools, None and non-finite floats stay as they are; zeros become 0.0.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// One value rounded: a finite float to float(format(x, ".12g")); a list or tuple to a new list of
// its items rounded. A kind that math.isfinite or the format refuses raises their error.
V orv_round12(const V& value);

// A new dict with the keys of `d` in order and each value rounded by orv_round12.
V orv_round_outputs(const V& d);

}  // namespace telvar::model
