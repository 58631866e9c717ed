// The thread's working precision around a multi-precision step, and the module's one-argument calls.
#pragma once

#include <cstdint>

#include <string_view>

#include "formula/v.h"
#include "mpmath/pympf.h"

namespace telvar::model {

// Puts the thread's working precision back on every way out of a multi-precision step, errors included.
class PrecisionRestore {
 public:
  explicit PrecisionRestore(std::uint64_t bits) : bits_(bits) {}
  ~PrecisionRestore() { mp_prec_restore(bits_); }
  PrecisionRestore(const PrecisionRestore&) = delete;
  PrecisionRestore& operator=(const PrecisionRestore&) = delete;

 private:
  std::uint64_t bits_;
};

// The multi-precision module's function `name` of one argument, at the thread's working precision.
inline V mp_function(std::string_view name, const V& x) { return V::take(mp_call(name, {&x.py(), 1}, {})); }

}  // namespace telvar::model
