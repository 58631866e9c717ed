// The multi-precision module's one-argument calls for model code; PrecisionRestore comes with the
// working precision.
#pragma once

#include <string_view>

#include "formula/v.h"
#include "mpmath/pympf.h"

namespace telvar::model {

// The multi-precision module's function `name` of one argument, at the thread's working precision.
inline V mp_function(std::string_view name, const V& x) { return V::take(mp_call(name, {&x.py(), 1}, {})); }

}  // namespace telvar::model
