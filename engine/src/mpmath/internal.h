// Helpers shared by the multi-precision module's own files.
#pragma once

#include <cstdint>

#include "runtime/convert.h"
#include "mpmath/pympf.h"

namespace telvar::mpf_detail {

// The platform keeps precisions in whole 64-bit words and rounds there; callers cut to W later.
inline mpfr_prec_t word_prec(std::uint64_t bits) {
  const std::uint64_t b = bits == 0 ? 1 : bits;
  return static_cast<mpfr_prec_t>((b + 63) / 64 * 64);
}

// A fresh number at `bits` bits rounded up to whole words (value NaN until set).
inline MpFloat mp_new(std::uint64_t bits) { return MpFloat(word_prec(bits)); }

// The largest working precision accepted: as many bits as the largest integer the runtime keeps.
// MPFR itself takes far more, but a number of such a precision could never be allocated.
constexpr std::uint64_t k_max_prec = k_max_int_bits;

}  // namespace telvar::mpf_detail
