// The multi-precision module's one-argument calls for model code, and a scope of raised working
// precision; PrecisionRestore comes with the working precision.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "formula/v.h"
#include "mpmath/pympf.h"

namespace telvar::model {

// The multi-precision module's function `name` of one argument, at the thread's working precision.
inline V mp_function(std::string_view name, const V& x) { return V::take(mp_call(name, {&x.py(), 1}, {})); }

// The thread's working precision at `digits` significant digits while this lives, put back on every way
// out, errors included; a precision the module refuses raises its error.
class WorkingDigits {
 public:
  explicit WorkingDigits(std::int64_t digits) : restore_(enter(digits)) {}

 private:
  static std::uint64_t enter(std::int64_t digits) {
    auto previous = mp_prec_enter("workdps", py_int(digits));
    if (!previous) raise(std::move(previous).error());
    return *previous;
  }
  PrecisionRestore restore_;
};

}  // namespace telvar::model
