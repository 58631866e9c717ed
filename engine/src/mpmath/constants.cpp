// The module constants (pi served from a per-thread cache by precision), e, powers and big
// integers as floats at a precision.
//
// --- Constants ---

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "runtime/convert.h"
#include "mpmath/internal.h"
#include "mpmath/pympf.h"

namespace telvar {

using mpf_detail::mp_new;

// --- Constants ---

namespace {

constexpr std::size_t k_pi_cache_size = 32;

struct PiEntry {
  std::uint64_t bits;
  PyValue value;  // an Mpf
};

thread_local std::vector<PiEntry> t_pi_cache;

}  // namespace

MpFloat mp_pi_at(std::uint64_t bits) {
  MpFloat r = mp_new(bits);
  MpConstBorrow borrow;
  mpfr_const_pi(r.raw(), MPFR_RNDN);
  return r;
}

MpFloat mp_e_at(std::uint64_t bits) {
  MpFloat r = mp_new(bits);
  MpConstBorrow borrow;
  mpfr_set_ui(r.raw(), 1, MPFR_RNDN);
  mpfr_exp(r.raw(), r.get(), MPFR_RNDN);
  return r;
}

MpFloat mp_pow_at(const MpFloat& x, const MpFloat& y, std::uint64_t bits) {
  MpFloat r = mp_new(bits);
  MpConstBorrow borrow;
  mpfr_pow(r.raw(), x.get(), y.get(), MPFR_RNDN);
  return r;
}

MpFloat mp_from_bigint(mpz_srcptr n, std::uint64_t bits) {
  // Integers of 64 bits always enter exactly, also below 64 bits of working precision.
  if (bigint_fits_i64(n)) {
    MpFloat r = mp_new(bits < 64 ? 64 : bits);
    mpfr_set_sj(r.raw(), bigint_get_i64(n), MPFR_RNDN);
    return r;
  }
  MpFloat r = mp_new(bits);
  mpfr_set_z(r.raw(), n, MPFR_RNDN);  // the correctly rounded reading of its decimal text
  return r;
}

PyResult mp_constant(std::string_view name) {
  const std::uint64_t w = mp_prec_get();
  if (name == "pi") {
    if (w <= 53) return PyValue::make_float(3.141592653589793);
    for (const PiEntry& e : t_pi_cache)
      if (e.bits == w) return e.value;
    PyValue v = mp_value_from_bigfloat(mp_pi_at(w));
    if (t_pi_cache.size() >= k_pi_cache_size) t_pi_cache.clear();
    t_pi_cache.push_back({w, v});
    return v;
  }
  if (name == "inf") return PyValue::make_float(std::numeric_limits<double>::infinity());
  if (name == "nan") return PyValue::make_float(std::numeric_limits<double>::quiet_NaN());
  if (name == "eps") return PyValue::make_float(2.220446049250313e-16);
  return py_unsupported("mpmath." + std::string(name));
}

}  // namespace telvar
