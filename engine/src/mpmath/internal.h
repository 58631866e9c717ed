// Helpers shared by the multi-precision module's own files.
#pragma once

#include <cstdint>

#include "mpmath/pympf.h"

namespace telvar::mpf_detail {

// The platform keeps precisions in whole 64-bit words and rounds there; callers cut to W later.
inline mpfr_prec_t word_prec(std::uint64_t bits) {
  const std::uint64_t b = bits == 0 ? 1 : bits;
  return static_cast<mpfr_prec_t>((b + 63) / 64 * 64);
}

// A fresh number at `bits` bits rounded up to whole words (value NaN until set).
inline MpFloat mp_new(std::uint64_t bits) { return MpFloat(word_prec(bits)); }

// The largest working precision accepted: leaves room for the guard bits of every operation.
constexpr std::uint64_t k_max_prec = static_cast<std::uint64_t>(MPFR_PREC_MAX) / 4;

}  // namespace telvar::mpf_detail
