#include "mpmath/pymp.h"

// --- Integrand values ---
// --- Tanh-sinh ---
// --- Gauss-Kronrod ---
// --- quad ---
// --- fsum ---

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "runtime/builtins.h"
#include "runtime/convert.h"
#include "runtime/iter.h"
#include "mpmath/internal.h"

namespace telvar {

using mpf_detail::mp_new;

namespace {

constexpr double k_half_pi = 1.5707963267948966;
constexpr double k_inf = std::numeric_limits<double>::infinity();

MpCx operator+(MpCx x, MpCx y) { return {x.re + y.re, x.im + y.im}; }
MpCx operator-(MpCx x, MpCx y) { return {x.re - y.re, x.im - y.im}; }
MpCx operator*(double s, MpCx x) { return {s * x.re, s * x.im}; }
MpCx& operator+=(MpCx& x, MpCx y) { return x = x + y; }
double modulus(MpCx x) { return std::hypot(x.re, x.im); }  // without overflow

}  // namespace

// --- Integrand values ---

MpCxResult mp_eval_complex(const PyValue& f, double x) {
  if (!f.is_function()) return py_type_error("object is not callable");
  const PyValue arg = py_float(x);
  auto r = f.as_function().call(std::span<const PyValue>(&arg, 1));
  if (!r) return std::move(r).error();
  if (r->is_complex()) return MpCx{r->complex_re(), r->complex_im()};
  auto d = py_to_f64(*r);
  if (!d) return d.error();
  return MpCx{*d, 0};
}

MpCxResult mp_eval_node(double a, double b, const PyValue& f, double x) {
  if (x > std::fmin(a, b) && x < std::fmax(a, b)) return mp_eval_complex(f, x);
  // The node rounded onto (or past) an end, where the integrand may be singular.
  auto r = mp_eval_complex(f, x);
  if (!r || !std::isfinite(r->re) || !std::isfinite(r->im)) return MpCx{};
  return *r;
}

// --- Tanh-sinh ---

namespace {

// Neumaier's compensated sum, one per part.
struct Compensated {
  double sum = 0, comp = 0;
  void add(double x) {
    const double t = sum + x;
    comp += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
    sum = t;
  }
};

// Error of the last level from the last two or three level results, in the manner of
// extrapolation: the digits gained from m-2 to m-1 are assumed gained again.
// Source: D. H. Bailey, K. Jeyabalan, X. S. Li, "A comparison of three high-precision quadrature
// schemes", Experimental Mathematics 14 (2005), section 3.
double tanh_sinh_error(const std::vector<MpCx>& I, double L, double p, double eps) {
  const std::size_t m = I.size();
  if (m == 2) return modulus(I[1] - I[0]);
  const MpCx& i0 = I[m - 1];
  const MpCx& i1 = I[m - 2];
  const MpCx& i2 = I[m - 3];
  double e;
  if (i0.re == i1.re && i0.re == i2.re && i0.im == i1.im && i0.im == i2.im) {
    e = 0;
  } else {
    const double D1 = std::log10(modulus(i0 - i1));
    const double D2 = std::log10(modulus(i0 - i2));
    const double D4 = std::fmin(0.0, std::fmax(std::fmax(D1 * D1 / D2, 2 * D1), -p));
    double k = std::trunc(D4);
    if (std::isnan(k)) k = 0;
    k = std::fmax(k, static_cast<double>(std::numeric_limits<std::int32_t>::min()));
    e = std::pow(10.0, k);
  }
  // Doubles cannot show more agreement than this; settle for it.
  const double S = std::fmax(std::fmax(modulus(i0), L), std::numeric_limits<double>::min());
  if (modulus(i0 - i1) <= 1e-14 * S && modulus(i0 - i2) <= 1e-13 * S) e = std::fmin(e, eps);
  return e;
}

// x = c0 + c1 tanh((pi/2) sinh t), dx = c1 (pi/2) cosh t / cosh^2((pi/2) sinh t); level m halves
// the step h = 2^-m and adds only the new nodes.
// Source: H. Takahasi and M. Mori, "Double exponential formulas for numerical integration",
// Publ. RIMS Kyoto Univ. 9 (1974) 721-741.
MpQuadResult tanh_sinh(const PyValue& f, double a, double b, std::uint64_t maxdegree, double p) {
  const double c0 = (a + b) * 0.5, c1 = (b - a) * 0.5;
  const double eps = std::pow(2.0, -2 - p), tau = std::pow(2.0, -10 - p);
  std::vector<MpCx> results;
  double L = 0, e = 0;
  for (std::uint64_t m = 1; m <= maxdegree; ++m) {
    const double h = std::ldexp(1.0, -static_cast<int>(std::min<std::uint64_t>(m, 1100)));
    Compensated re, im;
    double mag = 0;
    if (m == 1) {
      auto fc = mp_eval_complex(f, c0);
      if (!fc) return std::move(fc).error();
      const double w = k_half_pi * c1;
      re.add(w * fc->re);
      im.add(w * fc->im);
      mag = std::fabs(w) * modulus(*fc);
    }
    const double step = m == 1 ? h : 2 * h;
    const double max_nodes = 20 * std::ldexp(1.0, static_cast<int>(std::min<std::uint64_t>(m, 1100))) + 1;
    for (double k = 0; k < max_nodes; ++k) {
      const double t = h + k * step;
      const double u = k_half_pi * std::sinh(t);
      const double delta = 2 / (std::exp(2 * u) + 1);
      if (delta <= tau) break;
      const double cu = std::cosh(u);
      const double w = std::cosh(t) * k_half_pi * c1 / (cu * cu);
      auto f1 = mp_eval_node(a, b, f, b - delta * c1);
      if (!f1) return std::move(f1).error();
      auto f2 = mp_eval_node(a, b, f, a + delta * c1);
      if (!f2) return std::move(f2).error();
      const MpCx term = w * (*f1 + *f2);
      re.add(term.re);
      im.add(term.im);
      mag += std::fabs(w) * (modulus(*f1) + modulus(*f2));
    }
    MpCx I{re.sum + re.comp, im.sum + im.comp};
    if (m >= 2) {
      I += (1 / (2 * h)) * results.back();
      mag += L / (2 * h);
    }
    I = h * I;
    L = h * mag;
    results.push_back(I);
    if (m >= 2) {
      e = tanh_sinh_error(results, L, p, eps);
      if (e <= eps) break;
    }
  }
  return MpQuadEstimate{results.back(), e};
}

}  // namespace

// --- Gauss-Kronrod ---

namespace {

// The 15-point Kronrod abscissae (largest first) and weights, with the embedded 7-point Gauss
// weights of the 2nd, 4th and 6th abscissae and of the centre.
// Source: R. Piessens et al., QUADPACK (1983), routine QK15.
constexpr double k_xk[7] = {0.9914553711208126, 0.9491079123427585, 0.8648644233597691, 0.7415311855993945,
                            0.5860872354676911, 0.4058451513773972, 0.20778495500789848};
constexpr double k_wk[7] = {0.022935322010529224, 0.06309209262997856, 0.10479001032225019, 0.14065325971552592,
                            0.1690047266392679,   0.19035057806478542, 0.20443294007529889};
constexpr double k_wk_centre = 0.20948214108472782;
constexpr double k_wg[3] = {0.1294849661688697, 0.27970539148927664, 0.3818300505051189};
constexpr double k_wg_centre = 0.4179591836734694;
constexpr int k_max_splits = 4000;

struct Segment {
  double a, b;
  MpCx value;
  double error;
};

MpCxResult mp_eval_complex_env(const void* env, double t) {
  return mp_eval_complex(*static_cast<const PyValue*>(env), t);
}

// [a, +inf) and (-inf, b] onto (0, 1]: x = a + (1 - t)/t (or b - (1 - t)/t), dx = dt / t^2.
struct EndMap {
  const PyValue* f;
  double end;
};

MpCxResult mp_gk_upper(const void* env, double t) {
  const auto& m = *static_cast<const EndMap*>(env);
  auto r = mp_eval_complex(*m.f, m.end + (1 - t) / t);
  if (!r) return r;
  return (1 / (t * t)) * *r;
}

MpCxResult mp_gk_lower(const void* env, double t) {
  const auto& m = *static_cast<const EndMap*>(env);
  auto r = mp_eval_complex(*m.f, m.end - (1 - t) / t);
  if (!r) return r;
  return (1 / (t * t)) * *r;
}

MpQuadEstimate sums(const std::vector<Segment>& segs) {
  MpQuadEstimate s;
  for (const Segment& g : segs) {
    s.value += g.value;
    s.error += g.error;
  }
  return s;
}

}  // namespace

MpQuadResult mp_gk15(const MpIntegrand& g, double a, double b) {
  const double c = (a + b) * 0.5, e = (b - a) * 0.5;
  auto fc = g(c);
  if (!fc) return std::move(fc).error();
  MpCx K = k_wk_centre * *fc, G = k_wg_centre * *fc;
  for (int i = 0; i < 7; ++i) {
    auto f1 = g(c - k_xk[i] * e);
    if (!f1) return std::move(f1).error();
    auto f2 = g(c + k_xk[i] * e);
    if (!f2) return std::move(f2).error();
    const MpCx pair = *f1 + *f2;
    K += k_wk[i] * pair;
    if (i % 2 == 1) G += k_wg[i / 2] * pair;
  }
  const MpCx diff = e * (K - G);
  return MpQuadEstimate{e * K, std::fabs(diff.re) + std::fabs(diff.im)};
}

MpQuadResult mp_gk_adaptive(const MpIntegrand& g, double a, double b) {
  auto whole = mp_gk15(g, a, b);
  if (!whole) return whole;
  std::vector<Segment> segs{{a, b, whole->value, whole->error}};
  for (int splits = 0;;) {
    const MpQuadEstimate total = sums(segs);
    if (total.error <= std::fmax(1e-14 * modulus(total.value), 1e-300)) return total;
    std::size_t worst = 0;
    for (std::size_t i = 1; i < segs.size(); ++i)
      if (std::strong_order(segs[i].error, segs[worst].error) >= 0) worst = i;
    const Segment seg = segs[worst];
    segs[worst] = segs.back();
    segs.pop_back();
    const double M = (seg.a + seg.b) * 0.5;
    if (!(seg.a < M && M < seg.b)) {
      // Too narrow to split: keep the segment as it is and settle.
      auto again = mp_gk15(g, seg.a, seg.b);
      if (!again) return again;
      segs.push_back({seg.a, seg.b, again->value, again->error});
      return sums(segs);
    }
    auto left = mp_gk15(g, seg.a, M);
    if (!left) return left;
    auto right = mp_gk15(g, M, seg.b);
    if (!right) return right;
    segs.push_back({seg.a, M, left->value, left->error});
    segs.push_back({M, seg.b, right->value, right->error});
    if (++splits == k_max_splits) return sums(segs);
  }
}

MpQuadResult mp_quad_gk(const PyValue& f, double a, double b) {
  if (a == b) return MpQuadEstimate{};
  if (a > b) {
    auto r = mp_quad_gk(f, b, a);
    if (r) r->value = -1.0 * r->value;
    return r;
  }
  if (a == -k_inf && b == k_inf) {
    auto lower = mp_quad_gk(f, a, 0);
    if (!lower) return lower;
    auto upper = mp_quad_gk(f, 0, b);
    if (!upper) return upper;
    return MpQuadEstimate{lower->value + upper->value, lower->error + upper->error};
  }
  if (b == k_inf) {
    const EndMap map{&f, a};
    return mp_gk_adaptive(MpIntegrand{mp_gk_upper, &map}, 0, 1);
  }
  if (a == -k_inf) {
    const EndMap map{&f, b};
    return mp_gk_adaptive(MpIntegrand{mp_gk_lower, &map}, 0, 1);
  }
  return mp_gk_adaptive(MpIntegrand{mp_eval_complex_env, &f}, a, b);
}

// --- quad ---

// The deepest tanh-sinh level, whatever the keyword or the precision asks. Nodes and sums are doubles at
// any working precision, and the integrands on which the rule converges (smooth, peaked, oscillating,
// log-singular at an end) give the same double from level 9 or 10 on. A result that still changes past
// there gains about one bit per level (an integral that diverges, or a power singularity cut off at the
// node bound), while each level doubles the calls of f: up to level 16 an interval takes some 440 000
// calls at 53 bits and at most about 800 000 at any precision.
constexpr std::uint64_t k_quad_max_degree = 16;

PyResult mp_quad(const PyValue& f, const PyValue& points, MpKwargs kwargs) {
  auto items = py_iter(points);
  if (!items) return items.error();
  std::vector<double> xs;
  xs.reserve(items->size());
  for (const PyValue& v : *items) {
    auto x = py_to_f64(v);
    if (!x) return x.error();
    xs.push_back(*x);
  }
  if (xs.size() < 2) return py_type_error("quad needs at least two points");

  const double p = static_cast<double>(mp_prec_get());
  std::uint64_t maxdegree = static_cast<std::uint64_t>(std::floor(4 + std::fmax(0.0, std::log2(p / 30)))) + 2;
  if (const PyValue* kw = mp_kwarg(kwargs, "maxdegree"); kw && py_truthy(*kw)) {
    auto d = py_to_f64(*kw);
    if (!d) return d.error();
    maxdegree = mp_count_of(*d);
  }
  maxdegree = std::clamp<std::uint64_t>(maxdegree, 1, k_quad_max_degree);
  const PyValue* method = mp_kwarg(kwargs, "method");
  const bool tanh_sinh_method = !method || (method->is_str() && method->str_view() == "tanh-sinh");
  const PyValue* error_kw = mp_kwarg(kwargs, "error");
  const bool with_error = error_kw && py_truthy(*error_kw);

  MpCx total;
  double total_error = 0;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    const double a = xs[i], b = xs[i + 1];
    if (a == b) continue;
    auto r = std::isfinite(a) && std::isfinite(b) && tanh_sinh_method ? tanh_sinh(f, a, b, maxdegree, p)
                                                                      : mp_quad_gk(f, a, b);
    if (!r) return std::move(r).error();
    total += r->value;
    total_error += r->error;
  }
  const PyValue value = total.im != 0 || std::isnan(total.im) ? py_complex(total.re, total.im) : py_float(total.re);
  if (with_error) return py_tuple_new({value, py_float(total_error)});
  return value;
}

// --- fsum ---

std::optional<PyResult> mp_fsum(const PyValue& items) {
  const std::uint64_t p = mp_prec_get();
  if (p <= 53) return std::nullopt;
  auto list = py_iter(items);
  if (!list) return PyResult(list.error());
  MpFloat sum = mp_new(p + 64);
  mpfr_set_zero(sum.raw(), 1);
  for (const PyValue& v : *list) {
    auto x = mp_from_value(v);
    if (!x) return PyResult(py_type_error("fsum of a non-number"));
    mpfr_add(sum.raw(), sum.get(), x->get(), MPFR_RNDN);
  }
  return PyResult(mp_value_from_bigfloat(mp_round_to_prec(sum, p)));
}

// Doubles are multiples of 2^-1074 below 2^1024, so a running sum of fewer than 2^64 of them is exact
// with this many bits.
constexpr mpfr_prec_t k_exact_double_sum_bits = 1074 + 1024 + 64;

PyResult mp_fsum_doubles(const PyValue& items) {
  auto list = py_iter(items);
  if (!list) return list.error();
  MpFloat sum = mp_new(k_exact_double_sum_bits);
  mpfr_set_zero(sum.raw(), 1);
  for (const PyValue& v : *list) {
    auto x = py_to_f64(v);
    if (!x) return x.error();
    mpfr_add_d(sum.raw(), sum.get(), *x, MPFR_RNDN);
  }
  return py_float(mpfr_get_d(sum.get(), MPFR_RNDN));
}

}  // namespace telvar
