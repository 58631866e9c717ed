// Rounding of output values to 12 significant digits, the model's last step before it returns its
// outputs: integers, texts, Bools, None and non-finite floats stay as they are; zeros become 0.0.
#pragma once

#include <optional>

#include "formula/v.h"

namespace telvar::model {

// One value rounded: a finite float to float(format(x, ".12g")); a list or tuple to a new list of
// its items rounded. A kind that math.isfinite or the format refuses raises their error.
V orv_round12(const V& value);

// Whether every double within `error` of x rounds by orv_round12 to what x does: a value computed on
// doubles with that bound on its error then gives the outputs of any more precise computation, once
// rounded. False for a non-finite x or error.
bool orv_round12_settled(double x, double error);

// x rounded to the most significant digits, at most 12, to which every double within `error` of x rounds
// alike (so each digit kept is that of the exact value the error bounds); none where no count does (the
// error is about as large as x).
std::optional<double> orv_round_to_settled_digits(double x, double error);

// A new dict with the keys of `d` in order and each value rounded by orv_round12.
V orv_round_outputs(const V& d);

}  // namespace telvar::model
