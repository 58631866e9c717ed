// The list of whole numbers of a range, for the counted loops of the model's procedures.
#pragma once

#include <cstdint>

#include "formula/v.h"

namespace telvar::model {

// A new List of the Ints of range(start, stop, step): start, start + step, ... below stop for a
// positive step, above stop for a negative one; empty when the range is empty or step is 0.
V orv_range_ints(std::int64_t start, std::int64_t stop, std::int64_t step = 1);

}  // namespace telvar::model
