// Shared by the multi-precision tests: a fixture at the default precision, the exact bits of an mpf
// as mpmath prints them, and calls of the mpmath-like module on functions of doubles.
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/bigint.h"
#include "runtime/convert.h"
#include "py_test_builders.h"
#include "mpmath/pympf.h"

namespace telvar::test_support {

// Every test starts and ends at the thread's default precision.
class MpDefaultPrecision : public ::testing::Test {
 protected:
  void SetUp() override { mp_prec_set(53); }
  void TearDown() override { mp_prec_set(53); }
};

// "[-]0x<odd mantissa>p<exponent>", as mpmath's (sign, man, exp) prints; "0" for zero.
inline std::string bits(const MpFloat& x) {
  if (mpfr_zero_p(x.get())) return "0";
  if (!mpfr_number_p(x.get())) return "special";
  Mpz m;
  long e = mpfr_get_z_2exp(m.raw(), x.get());
  const mp_bitcnt_t tz = mpz_scan1(m.get(), 0);
  mpz_tdiv_q_2exp(m.raw(), m.get(), tz);
  e += static_cast<long>(tz);
  std::string out = mpz_sgn(m.get()) < 0 ? "-0x" : "0x";
  mpz_abs(m.raw(), m.get());
  char* hex = mpz_get_str(nullptr, 16, m.get());
  out += hex;
  free(hex);
  return out + "p" + std::to_string(e);
}

inline PyResult call(std::string_view name, std::vector<PyValue> args, std::vector<MpKwarg> kwargs = {}) {
  return mp_call(name, args, kwargs);
}

// A one-argument function of doubles that counts its calls.
inline PyValue fn(double (*f)(double), int* calls = nullptr) {
  return py_function_new([f, calls](std::span<const PyValue> args) -> PyResult {
    if (calls) ++*calls;
    auto x = py_to_f64(args[0]);
    if (!x) return x.error();
    return py_float(f(*x));
  });
}

// A Float result as a double; NaN (and a failure) for anything else.
inline double as_double(const PyResult& r) {
  EXPECT_TRUE(r.ok() && r->is_float()) << show(r);
  return r.ok() && r->is_float() ? r->as_float() : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace telvar::test_support
