#include "runtime/bigint.h"

namespace telvar {

// `long` is 64 bits on Linux and 32 on Windows: the fast path is GMP's *_si, the other goes
// through one 64-bit word.

void bigint_set_u64(mpz_ptr z, std::uint64_t v) {
  if constexpr (sizeof(unsigned long) >= sizeof(std::uint64_t)) {
    mpz_set_ui(z, static_cast<unsigned long>(v));
  } else {
    mpz_import(z, 1, -1, sizeof v, 0, 0, &v);
  }
}

void bigint_set_i64(mpz_ptr z, std::int64_t v) {
  if constexpr (sizeof(long) >= sizeof(std::int64_t)) {
    mpz_set_si(z, static_cast<long>(v));
  } else {
    // The magnitude of INT64_MIN does not fit in int64_t but does in uint64_t.
    const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    bigint_set_u64(z, magnitude);
    if (v < 0) mpz_neg(z, z);
  }
}

bool bigint_fits_i64_any(mpz_srcptr z) {
  if constexpr (sizeof(long) >= sizeof(std::int64_t)) {
    return mpz_fits_slong_p(z) != 0;
  } else {
    const std::size_t bits = mpz_sizeinbase(z, 2);
    if (bits <= 63) return true;
    // -2^63: a 64-bit magnitude whose only set bit is the top one.
    return bits == 64 && mpz_sgn(z) < 0 && mpz_scan1(z, 0) == 63;
  }
}

std::int64_t bigint_get_i64_any(mpz_srcptr z) {
  if constexpr (sizeof(long) >= sizeof(std::int64_t)) {
    return static_cast<std::int64_t>(mpz_get_si(z));
  } else {
    std::uint64_t magnitude = 0;
    mpz_export(&magnitude, nullptr, -1, sizeof magnitude, 0, 0, z);
    return mpz_sgn(z) < 0 ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  }
}

}  // namespace telvar
