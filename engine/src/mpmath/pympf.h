// Multi-precision floats: the per-thread working precision, mpf values and their operators, the
// module constants, the fixed-point kernels of exp, sin and cos, and the mpmath-like module's entry
// point.
//
// While the working precision is 53 bits or less every result handed back as a runtime value is a
// Float; above it results are Mpf values rounded to the working precision.
//
// --- Working precision ---
// --- Constant cache ---
// --- Values and conversions ---
// --- Operators ---
// --- Constants ---
// --- Kernels ---
// --- 256-bit fixed point ---
// --- Root finding and special functions ---
// --- Module dispatch ---
// --- Polynomial roots ---
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/bigint.h"
#include "runtime/payloads.h"
#include "runtime/value.h"

namespace telvar {

// --- Working precision ---

// The thread's working precision W in bits (53 on a fresh thread).
std::uint64_t mp_prec_get();
void mp_prec_set(std::uint64_t bits);
// Puts back a precision saved from mp_prec_enter.
void mp_prec_restore(std::uint64_t bits);
// Raises (or sets) W by a keyword: "workdps", "workprec", "extradps", "extraprec" (any other
// keyword acts as "extraprec"). Gives the previous W, or the error of float() of the value; a
// precision beyond the largest integer the runtime keeps (k_max_int_bits) is refused with a Value
// error "precision out of range" and W is unchanged.
Result<std::uint64_t, PyError> mp_prec_enter(std::string_view keyword, const PyValue& value);
// W is 54 bits or more.
bool mp_prec_is_extended();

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

// --- Constant cache ---

// The platform's cache of the constants that its reader, powers, logarithms and trigonometric
// functions need (MPFR keeps it per thread). Code that calls such a platform function holds the
// thread's handle borrowed for the length of the call; a nested borrow is a defect.
class MpConsts {
 public:
  MpConsts(const MpConsts&) = delete;
  MpConsts& operator=(const MpConsts&) = delete;

 private:
  friend class MpConstBorrow;
  MpConsts() = default;
};

class MpConstBorrow {
 public:
  MpConstBorrow();  // creates the thread's cache on first use
  ~MpConstBorrow();
  MpConstBorrow(const MpConstBorrow&) = delete;
  MpConstBorrow& operator=(const MpConstBorrow&) = delete;
  MpConsts& get() { return *consts_; }

 private:
  MpConsts* consts_;
};

// --- Values and conversions ---

// x rounded to `bits` significant bits, ties to even; NaN, infinities, zeros, bits = 0 and bits at
// or above x's precision give x unchanged.
MpFloat mp_round_to_prec(const MpFloat& x, std::uint64_t bits);
// Float(nearest double) at W <= 53, else an Mpf rounded to W.
PyValue mp_value_from_bigfloat(const MpFloat& x);
// A real number (Bool, Int, BigInt, Float, Fraction, Mpf) at max(W, 64) bits; an Mpf is copied
// unrounded. None for every other kind.
std::optional<MpFloat> mp_from_value(const PyValue& v);
// A decimal number (optional sign, digits with an optional point and exponent, or inf / nan in
// any case) read at `bits` bits; NaN when the text is not such a number.
MpFloat mp_parse_decimal(std::string_view text, std::uint64_t bits);
// The module function mpf(x).
PyResult mp_mpf_new(const PyValue& x);
// A double cut to an unsigned count: negatives and NaN give 0, values past 2**64 - 1 saturate.
std::uint64_t mp_count_of(double n);

// --- Operators ---

// + - * / and ** ("**" or any other text) with an Mpf operand; nullopt (not handled) unless one
// operand is an Mpf and neither is a Complex.
std::optional<PyResult> mp_binop(const PyValue& a, const PyValue& b, std::string_view op);

// --- Constants ---

// "pi", "inf", "nan", "eps"; any other name fails with Unsupported "mpmath.<name>".
PyResult mp_constant(std::string_view name);
MpFloat mp_pi_at(std::uint64_t bits);
MpFloat mp_e_at(std::uint64_t bits);
MpFloat mp_pow_at(const MpFloat& x, const MpFloat& y, std::uint64_t bits);
MpFloat mp_from_bigint(mpz_srcptr n, std::uint64_t bits);

// --- Kernels ---

// e^x at `bits` bits; never declines (falls back on the platform).
MpFloat mp_exp_kernel(const MpFloat& x, std::uint64_t bits, MpConsts& consts);
// sin x (selector 0) or cos x (selector 1) at `bits` bits, or nullopt where the platform must serve.
std::optional<MpFloat> mp_sincos_kernel(const MpFloat& x, std::uint64_t bits, MpConsts& consts, int selector);
MpFloat mp_sin(const MpFloat& x, std::uint64_t bits, MpConsts& consts);
MpFloat mp_cos(const MpFloat& x, std::uint64_t bits, MpConsts& consts);
// to_fixed(x, f) - floor(C * k / 2^g), C the cached pi/2 with g = 32 (96 when wide) guard bits.
std::optional<Mpz> mp_reduce_half_pi(const MpFloat& x, std::int64_t k, bool wide, std::uint64_t f, MpConsts& consts);
// Kind 0: ln 2, 1: pi/2 with 32 guard bits, 2: pi/2 with 96 guard bits, as fixed-point integers.
std::optional<Mpz> mp_kernel_const(std::uint8_t kind, std::uint64_t bits, MpConsts& consts);
// sign(x) * floor(|x| * 2^f); none for NaN and infinities.
std::optional<Mpz> mp_to_fixed(const MpFloat& x, std::uint64_t f);
// X * 2^(k - f) rounded to `bits` bits, or none when the exponent is out of range.
std::optional<MpFloat> mp_from_fixed(mpz_srcptr x, std::uint64_t f, std::int64_t k, std::uint64_t bits);

// --- 256-bit fixed point ---

// Sign and magnitude: four limbs, least significant first; zero is never negative.
struct Fx256 {
  std::uint64_t limb[4] = {0, 0, 0, 0};
  bool negative = false;

  bool is_zero() const { return (limb[0] | limb[1] | limb[2] | limb[3]) == 0; }
  friend bool operator==(const Fx256&, const Fx256&) = default;
};

std::optional<Fx256> fx256_from_int(mpz_srcptr z);
Mpz fx256_to_int(const Fx256& a);
// floor(a * b / 2^s) for 0 <= s < 256; none on overflow.
std::optional<Fx256> fx256_mul_shift(const Fx256& a, const Fx256& b, unsigned s);
Fx256 fx256_add(const Fx256& a, const Fx256& b);
// The magnitude divided by d > 0, truncated.
Fx256 fx256_div_small(const Fx256& a, std::uint64_t d);

// --- Root finding and special functions ---

// A root of f in a two-item bracket by bisection on doubles (Float), or the error of f, of the
// bracket's conversion, or the refusal of a bracket without a sign change or without a root.
PyResult mp_findroot(const PyValue& f, const PyValue& bracket);
// The Riemann zeta function for real s > 1 (Float).
PyResult mp_zeta(double s);
// The exponential integral E1 at the working precision (up to 300 bits).
PyResult mp_e1(const PyValue& x);
// The integral of t^(s-1) e^-t from a to b (Float), divided by Gamma(s) when `regularized`.
PyResult mp_gammainc(double s, double a, double b, bool regularized);
// The regularized pair (P(s, x), Q(s, x)); refused where its series or fraction runs out of terms.
Result<std::pair<double, double>, PyError> mp_gamma_pq(double s, double x);

enum class MpOrthoKind : std::uint8_t { Legendre, Chebyshev };
// P_n(x) or T_n(x), computed exactly and rounded to the nearest double.
double mp_orthopoly(MpOrthoKind kind, std::uint64_t n, const ExactRational& x);

// --- Module dispatch ---

using MpKwarg = std::pair<std::string, PyValue>;
using MpKwargs = std::span<const MpKwarg>;

// The value of the keyword named exactly `name`, or null.
const PyValue* mp_kwarg(MpKwargs kwargs, std::string_view name);
// mpc(re[, im]) as a Complex value.
PyResult mp_mpc_new(std::span<const PyValue> args);
// The module function `name` of the mpmath-like module.
PyResult mp_call(std::string_view name, std::span<const PyValue> args, MpKwargs kwargs);

// --- Polynomial roots ---

// Coefficients come highest power first; roots come back in the root order: ascending |imag|,
// then ascending real part, ties kept in the order of the search. A real root is a Float (an Mpf
// from the extended search), any other a Complex; with `error` the result is (roots, bound).

// Every keyword name is "error", "extraprec" or "maxsteps".
bool mp_polyroots_kw_ok(MpKwargs kwargs);
// The search on complex doubles (any working precision).
PyResult mp_polyroots_f64(std::span<const PyValue> coeffs, std::int64_t maxsteps, bool error);
// The search at the working precision plus `extraprec` bits; nullopt (not handled) outside its
// limits or for a coefficient it cannot convert, and the double search answers instead.
std::optional<PyResult> mp_polyroots_ext(std::span<const PyValue> coeffs, std::uint64_t maxsteps,
                                         std::uint64_t extraprec, bool error);
// polyroots(coefficients, maxsteps=, extraprec=, error=) of the module: picks the search.
PyResult mp_polyroots_call(const PyValue& coeffs, MpKwargs kwargs);
// f(Float(x)) read back as a double.
Result<double, PyError> mp_call_float_fn(const PyValue& f, double x);

struct MpComplex {
  MpFloat re, im;
};
// `is_complex` marks a coefficient that came from a Complex value; a real one has a zero im.
struct MpCoefficient {
  MpFloat re, im;
  bool is_complex = false;
};

// The Durand-Kerner search itself, for n >= 2 coefficients, at wp bits; p sets the tolerance
// 2^(1-p) and the precision of the results.
PyResult mp_polyroots_search(std::uint64_t p, std::vector<MpCoefficient> coeffs, std::uint64_t wp,
                             std::uint64_t maxsteps, bool error);
// x / y at q bits; nullopt when y is zero.
std::optional<MpComplex> mp_cdiv(const MpComplex& x, const MpComplex& y, std::uint64_t q);
// |z| at q bits.
MpFloat mp_cabs(const MpComplex& z, std::uint64_t q);
// The first of the largest values; NaN never replaces the running maximum. `xs` is not empty.
const MpFloat& mp_bigfloat_max(std::span<const MpFloat> xs);

}  // namespace telvar
