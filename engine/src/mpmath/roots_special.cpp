// The mpmath-like module's functions that carry an algorithm of their own: bisection in a bracket,
// the Riemann zeta function, the exponential integral E1, the incomplete gamma function and the
// Legendre and Chebyshev polynomials. All but E1 work on doubles (the polynomials exactly).
//
// --- Root finding ---
// --- Zeta ---
// --- Exponential integral ---
// --- Incomplete gamma ---
// --- Orthogonal polynomials ---

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "runtime/convert.h"
#include "runtime/iter.h"
#include "runtime/modules/pymath.h"
#include "mpmath/internal.h"
#include "mpmath/pympf.h"

namespace telvar {

using mpf_detail::mp_new;

namespace {

constexpr double k_inf = std::numeric_limits<double>::infinity();

PyError unsupported(std::string_view what) { return py_unsupported("mpmath." + std::string(what)); }

}  // namespace

// --- Root finding ---

namespace {

// The sign as copysign(1, v); a NaN never matches another sign.
bool same_sign(double u, double v) {
  if (std::isnan(u) || std::isnan(v)) return false;
  return std::copysign(1.0, u) == std::copysign(1.0, v);
}

PyError no_root() {
  return py_value_error("Could not find root within given tolerance.\nTry another starting point or tweak arguments.");
}

}  // namespace

// Bisection on doubles: at most 200 halvings, f called at most 202 times. A bracket that
// collapses onto two neighbouring doubles holds either a root or a pole (or a jump); only a root
// makes |f| there smaller than at both given ends, so anything else is refused rather than handed
// back as a root. Running out of rounds with the bracket still open is refused as well.
PyResult mp_findroot(const PyValue& f, const PyValue& bracket) {
  auto items = py_iter(bracket);
  if (!items) return items.error();
  if (items->size() != 2) return unsupported("findroot without a bracket");
  auto a = py_to_f64((*items)[0]);
  if (!a) return a.error();
  auto b = py_to_f64((*items)[1]);
  if (!b) return b.error();
  auto fa = mp_call_float_fn(f, *a);
  if (!fa) return fa.error();
  auto fb = mp_call_float_fn(f, *b);
  if (!fb) return fb.error();
  if (*fa == 0) return py_float(*a);
  if (*fb == 0) return py_float(*b);
  if (same_sign(*fa, *fb)) return unsupported("findroot: no sign change in the bracket");

  const double scale = std::fmin(std::fabs(*fa), std::fabs(*fb));
  double lo = *a, hi = *b, flo = *fa, fhi = *fb;
  for (int round = 0; round < 200; ++round) {
    const double m = (lo + hi) * 0.5;
    if (!(m > std::fmin(lo, hi) && m < std::fmax(lo, hi))) {
      const double fm = m == lo ? flo : m == hi ? fhi : std::numeric_limits<double>::quiet_NaN();
      // A bracket given as two neighbouring doubles has nothing to compare with.
      if (round == 0 || std::fabs(fm) < scale) return py_float(m);
      return no_root();
    }
    auto fm = mp_call_float_fn(f, m);
    if (!fm) return fm.error();
    if (*fm == 0) return py_float(m);
    if (same_sign(*fm, flo)) {
      lo = m;
      flo = *fm;
    } else {
      hi = m;
      fhi = *fm;
    }
  }
  return py_value_error("findroot failed to converge");
}

// --- Zeta ---

namespace {

// B_2j / (2j)! for j = 1 ... 10.
constexpr double k_zeta_bernoulli[10] = {
    0.08333333333333333,    -0.001388888888888889,   3.3068783068783064e-05, -8.267195767195768e-07,
    2.08767569878681e-08,   -5.284190138687493e-10,  1.338253653068468e-11,  -3.3896802963225827e-13,
    8.586062056277845e-15,  -2.174868698558062e-16,
};

}  // namespace

// Euler-Maclaurin summation with N = 12 terms and ten correction terms:
//   zeta(s) = sum_{k<N} k^-s + N^-s/2 + N^(1-s)/(s-1)
//             + sum_j B_2j/(2j)! * s(s+1)...(s+2j-2) * N^(-s-2j+1)
// Source: H. M. Edwards, "Riemann's Zeta Function", ch. 6.4 (1974). Above s = 60 the terms past
// 3^-s are below half an ulp of 1.
PyResult mp_zeta(double s) {
  if (s == 1) return py_value_error("zeta(1) is a pole");
  if (s < 1) return unsupported("zeta for s <= 1");
  if (s > 60) return py_float((1 + std::pow(2.0, -s)) + std::pow(3.0, -s));
  constexpr double N = 12;
  double S = 0;
  for (int k = 11; k >= 1; --k) S += std::pow(static_cast<double>(k), -s);
  double z = (0.5 * std::pow(N, -s) + std::pow(N, 1 - s) / (s - 1)) + S;
  double rising = s;                     // s(s+1)...(s+2j-2)
  double Npow = std::pow(N, -1 - s);     // N^(-s-2j+1)
  for (int j = 1; j <= 10; ++j) {
    z += k_zeta_bernoulli[j - 1] * rising * Npow;
    rising *= (s + 2 * j - 1) * (s + 2 * j);
    Npow /= 144;
  }
  return py_float(z);
}

// --- Exponential integral ---

namespace {

constexpr const char* k_euler_gamma =
    "0.5772156649015328606065120900824024310421593359399235988057672348848677267776646709369470632917467495";

constexpr int k_e1_max_terms = 100000;
constexpr int k_e1_max_steps = 99999;

// E1(x) = -gamma - ln x - sum_{k>=1} (-x)^k / (k k!), at w bits.
// Source: Abramowitz and Stegun, Handbook of Mathematical Functions, 5.1.11.
Result<MpFloat, PyError> e1_series(const MpFloat& x, double d, std::uint64_t q) {
  const std::uint64_t w = q + static_cast<std::uint64_t>(std::floor(3 * std::fmin(d, 20))) + 64;
  const MpFloat gamma = mp_parse_decimal(k_euler_gamma, w);
  const double tol = std::pow(2.0, -static_cast<double>(w) - 4);
  MpFloat t = mp_new(w), c = mp_new(w), S = mp_new(w), minus_x = mp_new(w);
  mpfr_set_ui(t.raw(), 1, MPFR_RNDN);
  mpfr_set_ui(S.raw(), 0, MPFR_RNDN);
  mpfr_neg(minus_x.raw(), x.get(), MPFR_RNDN);
  for (int k = 1;; ++k) {
    mpfr_mul(t.raw(), t.get(), minus_x.get(), MPFR_RNDN);
    mpfr_div_ui(t.raw(), t.get(), static_cast<unsigned long>(k), MPFR_RNDN);
    mpfr_div_ui(c.raw(), t.get(), static_cast<unsigned long>(k), MPFR_RNDN);
    mpfr_add(S.raw(), S.get(), c.get(), MPFR_RNDN);
    if (k > d && (mpfr_zero_p(c.get()) || std::fabs(mp_to_f64(c)) <= std::fabs(mp_to_f64(S)) * tol)) break;
    if (k == k_e1_max_terms) return py_unsupported("mpmath.e1 series did not converge");
  }
  MpFloat r = mp_new(w);
  {
    MpConstBorrow borrow;
    mpfr_log(r.raw(), x.get(), MPFR_RNDN);
  }
  mpfr_add(r.raw(), r.get(), gamma.get(), MPFR_RNDN);
  mpfr_neg(r.raw(), r.get(), MPFR_RNDN);
  mpfr_sub(r.raw(), r.get(), S.get(), MPFR_RNDN);
  return r;
}

// E1(x) = e^-x / (x + 1 - 1^2/(x + 3 - 2^2/(x + 5 - ...))), by the modified Lentz method at u bits.
// Source: Numerical Recipes, 3rd ed., 6.3.5 and 5.2.
Result<MpFloat, PyError> e1_fraction(const MpFloat& x, std::uint64_t q) {
  const std::uint64_t u = q + 32;
  const double eps = std::pow(2.0, -static_cast<double>(q) - 32);
  MpFloat b = mp_new(u), c = mp_new(u), dl = mp_new(u), h = mp_new(u), ai = mp_new(u), delta = mp_new(u);
  mpfr_add_ui(b.raw(), x.get(), 1, MPFR_RNDN);
  mpfr_set_d(c.raw(), 1e300, MPFR_RNDN);
  mpfr_ui_div(dl.raw(), 1, b.get(), MPFR_RNDN);
  mpfr_set(h.raw(), dl.get(), MPFR_RNDN);
  for (int i = 1;; ++i) {
    mpfr_set_si(ai.raw(), -static_cast<long>(i) * i, MPFR_RNDN);
    mpfr_add_ui(b.raw(), b.get(), 2, MPFR_RNDN);
    mpfr_mul(dl.raw(), ai.get(), dl.get(), MPFR_RNDN);
    mpfr_add(dl.raw(), dl.get(), b.get(), MPFR_RNDN);
    mpfr_ui_div(dl.raw(), 1, dl.get(), MPFR_RNDN);
    mpfr_div(c.raw(), ai.get(), c.get(), MPFR_RNDN);
    mpfr_add(c.raw(), b.get(), c.get(), MPFR_RNDN);
    mpfr_mul(delta.raw(), c.get(), dl.get(), MPFR_RNDN);
    mpfr_mul(h.raw(), h.get(), delta.get(), MPFR_RNDN);
    mpfr_sub_ui(delta.raw(), delta.get(), 1, MPFR_RNDN);
    if (std::fabs(mp_to_f64(delta)) < eps) break;
    if (i == k_e1_max_steps) return py_unsupported("mpmath.e1 continued fraction did not converge");
  }
  MpFloat minus_x = mp_new(u);
  mpfr_neg(minus_x.raw(), x.get(), MPFR_RNDN);
  MpConstBorrow borrow;
  const MpFloat e = mp_exp_kernel(minus_x, u, borrow.get());
  mpfr_mul(h.raw(), h.get(), e.get(), MPFR_RNDN);
  return h;
}

}  // namespace

PyResult mp_e1(const PyValue& value) {
  auto xo = mp_from_value(value);
  if (!xo) return py_type_error("e1 of a non-number");
  const MpFloat& x = *xo;
  const std::uint64_t p = mp_prec_get();
  MpFloat special = mp_new(p);
  if (mpfr_nan_p(x.get())) {
    mpfr_set_nan(special.raw());
    return mp_value_from_bigfloat(std::move(special));
  }
  if (mpfr_zero_p(x.get())) {
    mpfr_set_inf(special.raw(), 1);
    return mp_value_from_bigfloat(std::move(special));
  }
  if (mpfr_sgn(x.get()) < 0) return py_unsupported("mpmath.e1 of a negative argument (complex)");
  if (mpfr_inf_p(x.get())) {
    mpfr_set_zero(special.raw(), 1);
    return mp_value_from_bigfloat(std::move(special));
  }
  if (p > 300) return py_unsupported("mpmath.e1 above 300 bits");
  const std::uint64_t q = p < 64 ? 64 : p;
  const double d = mp_to_f64(x);
  auto r = d < 20 ? e1_series(x, d, q) : e1_fraction(x, q);
  if (!r) return std::move(r).error();
  return mp_value_from_bigfloat(mp_round_to_prec(*r, q));
}

// --- Incomplete gamma ---

namespace {

constexpr double k_lentz_floor = 1e-300;
constexpr int k_gamma_max_terms = 100000;
constexpr int k_gamma_max_steps = 99999;

}  // namespace

// The regularized incomplete gamma pair P(s, x) = gamma(s, x)/Gamma(s), Q = 1 - P: the series
//   P = x^s e^-x / Gamma(s) * sum_n x^n / (s (s+1) ... (s+n))        for x < s + 1,
// else Q from the continued fraction of Gamma(s, x) by the modified Lentz method.
// Source: Numerical Recipes, 3rd ed., 6.2.5 and 6.2.7. Where either runs out of terms before
// meeting its tolerance the pair would be wrong, so that is reported instead.
Result<std::pair<double, double>, PyError> mp_gamma_pq(double s, double x) {
  if (x <= 0) return std::pair{0.0, 1.0};
  if (x == k_inf) return std::pair{1.0, 0.0};
  auto lg = pymath_lgamma(s);
  const double g = lg ? *lg : k_inf;
  const double pre = std::exp(s * std::log(x) - x - g);
  if (x < s + 1) {
    double sum = 1 / s, delta = sum, a = s;
    for (int n = 1;; ++n) {
      a += 1;
      delta = delta * x / a;
      sum += delta;
      if (std::fabs(sum) * 1e-17 > std::fabs(delta)) break;
      if (n == k_gamma_max_terms) return py_unsupported("mpmath.gammainc series did not converge");
    }
    const double P = pre * sum;
    return std::pair{P, 1 - P};
  }
  double b = x + 1 - s, c = 1 / k_lentz_floor, dl = 1 / b, h = dl;
  for (int i = 1;; ++i) {
    const double ai = -i * (i - s);
    b += 2;
    dl = ai * dl + b;
    if (std::fabs(dl) < k_lentz_floor) dl = k_lentz_floor;
    dl = 1 / dl;
    c = b + ai / c;
    if (std::fabs(c) < k_lentz_floor) c = k_lentz_floor;
    const double delta = dl * c;
    h *= delta;
    if (std::fabs(delta - 1) < 1e-17) break;
    if (i == k_gamma_max_steps) return py_unsupported("mpmath.gammainc continued fraction did not converge");
  }
  const double Q = pre * h;
  return std::pair{1 - Q, Q};
}

// The integral of t^(s-1) e^-t from a to b, from the smaller tails of the regularized pair.
PyResult mp_gammainc(double s, double a, double b, bool regularized) {
  if (!(s > 0)) return unsupported("gammainc of an order <= 0");
  auto pa = mp_gamma_pq(s, a);
  if (!pa) return pa.error();
  auto pb = mp_gamma_pq(s, b);
  if (!pb) return pb.error();
  double v = pa->first < 0.5 ? pb->first - pa->first : pa->second - pb->second;
  if (!regularized) {
    auto g = pymath_gamma(s);
    if (!g) return py_overflow();
    v *= *g;
  }
  return py_float(v);
}

// --- Orthogonal polynomials ---

// Exact three-term recurrences from p0 = 1, p1 = x:
//   Legendre   (i+1) P_{i+1} = (2i+1) x P_i - i P_{i-1}
//   Chebyshev  T_{i+1} = 2 x T_i - T_{i-1}
// Source: Abramowitz and Stegun, 22.7.10 and 22.7.4.
double mp_orthopoly(MpOrthoKind kind, std::uint64_t n, const ExactRational& x) {
  if (n == 0) return 1.0;
  if (n == 1) return py_ratio_to_f64(x).value_or(std::numeric_limits<double>::quiet_NaN());
  ExactRational prev(1), cur = x, next, t;
  for (std::uint64_t i = 1; i < n; ++i) {
    mpq_mul(next.raw(), x.get(), cur.get());
    if (kind == MpOrthoKind::Legendre) {
      const ExactRational two_i_plus_1(static_cast<std::int64_t>(2 * i + 1));
      const ExactRational ii(static_cast<std::int64_t>(i));
      mpq_mul(next.raw(), next.get(), two_i_plus_1.get());
      mpq_mul(t.raw(), prev.get(), ii.get());
      mpq_sub(next.raw(), next.get(), t.get());
      const ExactRational i_plus_1(static_cast<std::int64_t>(i + 1));
      mpq_div(next.raw(), next.get(), i_plus_1.get());
    } else {
      mpq_add(next.raw(), next.get(), next.get());
      mpq_sub(next.raw(), next.get(), prev.get());
    }
    std::swap(prev, cur);
    std::swap(cur, next);
  }
  return py_ratio_to_f64(cur).value_or(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace telvar
