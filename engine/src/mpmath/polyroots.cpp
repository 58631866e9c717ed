// polyroots on complex doubles, the module's choice between it and the extended search, and the
// call of a function value with one float argument.
//
// --- Complex doubles ---
// --- Root order ---
// --- Search on doubles ---
// --- Module entry ---
// --- Calls of function values ---

#include "mpmath/pympf.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/builtins.h"
#include "runtime/convert.h"
#include "runtime/iter.h"

namespace telvar {

// --- Complex doubles ---

namespace {

struct Cd {
  double re = 0, im = 0;
};

Cd operator+(Cd a, Cd b) { return {a.re + b.re, a.im + b.im}; }
Cd operator-(Cd a, Cd b) { return {a.re - b.re, a.im - b.im}; }
Cd operator*(Cd a, Cd b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

// Smith's division: scales by the larger part of the divisor so that neither the squares nor
// the quotient overflow needlessly. R. L. Smith, "Algorithm 116: Complex division", CACM 5(8), 435
// (1962). Magnitudes that do not compare (a NaN part) give NaN + NaN i.
Cd operator/(Cd x, Cd y) {
  const double a = x.re, b = x.im, u = y.re, v = y.im;
  const double au = std::fabs(u), av = std::fabs(v);
  if (au >= av) {
    const double r = v / u, den = u + v * r;
    return {(a + b * r) / den, (b - a * r) / den};
  }
  if (au < av) {
    const double r = u / v, den = v + u * r;
    return {(a * r + b) / den, (b * r - a) / den};
  }
  return {NAN, NAN};
}

bool is_zero(Cd z) { return z.re == 0.0 && z.im == 0.0; }
bool is_finite(Cd z) { return std::isfinite(z.re) && std::isfinite(z.im); }
double modulus(Cd z) { return std::hypot(z.re, z.im); }

// P(x) by Horner over c_0 .. c_d, highest power first.
Cd horner(std::span<const Cd> c, Cd x) {
  Cd acc;
  for (Cd ck : c) acc = acc * x + ck;
  return acc;
}

// The largest of the values, NaN passed over; 0.0 when every one is NaN.
double max_skipping_nan(std::span<const double> xs) {
  double m = 0.0;
  bool any = false;
  for (double x : xs) {
    if (std::isnan(x)) continue;
    if (!any || x > m) m = x;
    any = true;
  }
  return m;
}

// --- Root order ---

// IEEE total order as a signed integer key: -NaN < -inf < ... < -0.0 < +0.0 < ... < +inf < +NaN.
std::int64_t total_order_key(double x) {
  const auto b = std::bit_cast<std::int64_t>(x);
  return b < 0 ? b ^ std::numeric_limits<std::int64_t>::max() : b;
}

void sort_roots(std::vector<Cd>& roots) {
  std::stable_sort(roots.begin(), roots.end(), [](Cd a, Cd b) {
    const std::int64_t ia = total_order_key(std::fabs(a.im)), ib = total_order_key(std::fabs(b.im));
    if (ia != ib) return ia < ib;
    return total_order_key(a.re) < total_order_key(b.re);
  });
}

// --- Search on doubles ---

PyError zero_polynomial() { return py_value_error("Input to polyroots must not be the zero polynomial"); }

// Newton steps x -= P(x)/P'(x) to take the last bits the sweeps leave; a step that would leave the
// finite numbers is refused and ends the polishing.
Cd polish(std::span<const Cd> c, std::span<const Cd> dc, Cd x) {
  constexpr int k_newton_steps = 3;
  for (int step = 0; step < k_newton_steps; ++step) {
    const Cd slope = horner(dc, x);
    if (is_zero(slope)) continue;
    const Cd correction = horner(c, x) / slope;
    if (!is_finite(correction)) break;
    x = x - correction;
  }
  return x;
}

// Tiny parts are rounding noise of the search: below 1e-14 in modulus the root is 0, and a part
// below 1e-10 of the root's size (at least 1) is dropped, the imaginary one first.
Cd clean(Cd x) {
  constexpr double k_zero_modulus = 1e-14, k_relative_part = 1e-10;
  const double h = modulus(x);
  if (h < k_zero_modulus) return {0.0, 0.0};
  const double s = std::max(h, 1.0) * k_relative_part;
  if (std::fabs(x.im) < s)
    x.im = 0.0;
  else if (std::fabs(x.re) < s)
    x.re = 0.0;
  return x;
}

PyError no_convergence(std::uint64_t sweeps) {
  return py_other_error("NoConvergence: Didn't converge in maxsteps=" + std::to_string(sweeps) + " steps.");
}

// Whether x is a root as far as double arithmetic can tell: |P(x)| within the rounding error of
// evaluating P, bounded by gamma * sum |c_k| |x|^(d-k) with gamma = 16 n eps (Higham, "Accuracy and
// Stability of Numerical Algorithms", 2nd ed., section 5.1, with room for complex products). The
// tolerance of the sweeps scales with the largest coefficient, not with the roots, so it can pass
// iterates that are still far from the small roots of a polynomial with large coefficients.
bool within_rounding(std::span<const Cd> c, Cd x) {
  constexpr double k_eps = 0x1p-52, k_per_coefficient = 16;
  const double h = modulus(x);
  double scale = 0;
  for (Cd ck : c) scale = scale * h + modulus(ck);
  const double gamma = k_per_coefficient * static_cast<double>(c.size()) * k_eps;
  return modulus(horner(c, x)) <= gamma * scale;
}

}  // namespace

// Durand-Kerner (Weierstrass) iteration on the monic polynomial P with roots r_k:
//   r_i <- r_i - P(r_i) / prod_{j != i} (r_i - r_j),
// in place (Gauss-Seidel order), from r_k = (0.4 + 0.9i)^k, until every correction is below
// 1e-15 times the largest coefficient modulus (at least 1). Source: E. Durand, "Solutions
// numériques des équations algébriques", Masson (1960); I. O. Kerner, Numer. Math. 8, 290 (1966).
PyResult mp_polyroots_f64(std::span<const PyValue> coeffs, std::int64_t maxsteps, bool error) {
  std::vector<Cd> c;
  c.reserve(coeffs.size());
  for (const PyValue& v : coeffs) {
    if (v.is_complex()) {
      c.push_back({v.complex_re(), v.complex_im()});
      continue;
    }
    auto x = py_to_f64(v);
    if (!x) return x.error();
    c.push_back({*x, 0.0});
  }
  const std::size_t n = c.size();
  if (n == 0) return py_list_new({});
  if (is_zero(c[0]) && n >= 2) return zero_polynomial();
  if (n == 1) return py_list_new({});

  const Cd lead = c[0];
  for (Cd& ck : c) ck = ck / lead;
  const std::size_t d = n - 1;

  const Cd start_step{0.4, 0.9};
  std::vector<Cd> r(d);
  Cd power{1.0, 0.0};
  for (Cd& rk : r) {
    rk = power;
    power = power * start_step;
  }
  std::vector<double> err(d, 1.0);

  double bound = 1.0;
  for (Cd ck : c) {
    const double m = modulus(ck);
    if (m > bound) bound = m;  // NaN never compares greater
  }
  const double tol = 1e-15 * bound;

  // At least 200 sweeps; degenerate and clustered roots converge only linearly.
  constexpr std::uint64_t k_min_steps = 50, k_sweeps_per_step = 4;
  const std::uint64_t steps = maxsteps > static_cast<std::int64_t>(k_min_steps)
                                  ? static_cast<std::uint64_t>(maxsteps)
                                  : k_min_steps;
  const std::uint64_t budget = steps > std::numeric_limits<std::uint64_t>::max() / k_sweeps_per_step
                                   ? std::numeric_limits<std::uint64_t>::max()
                                   : steps * k_sweeps_per_step;
  // The starting corrections are placeholders, not measurements: at least one sweep runs, else a
  // large bound would hand back the starting points themselves as roots.
  bool converged = false;
  for (std::uint64_t sweep = 0; sweep < budget; ++sweep) {
    if (sweep > 0 && tol > max_skipping_nan(err)) {
      converged = true;
      break;
    }
    for (std::size_t i = 0; i < d; ++i) {
      const Cd p = r[i];
      Cd x = horner(c, p);
      for (std::size_t j = 0; j < d; ++j) {
        if (j == i) continue;
        const Cd delta = p - r[j];
        if (!is_zero(delta)) x = x / delta;
      }
      r[i] = p - x;
      err[i] = modulus(x);
    }
  }
  // Returning the last iterates as roots would pass a failure off as an answer.
  if (!converged && !(tol > max_skipping_nan(err))) return no_convergence(budget);

  std::vector<Cd> dc(d);
  for (std::size_t k = 0; k < d; ++k) {
    const double factor = static_cast<double>(d - k);
    dc[k] = {factor * c[k].re, factor * c[k].im};
  }
  for (Cd& x : r) {
    x = polish(c, dc, x);
    if (!is_finite(x)) return py_unsupported("polyroots did not converge");
    if (!within_rounding(c, x)) return no_convergence(budget);
  }
  for (Cd& x : r) x = clean(x);
  sort_roots(r);

  std::vector<PyValue> out;
  out.reserve(d);
  for (Cd x : r) out.push_back(x.im == 0.0 ? py_float(x.re) : py_complex(x.re, x.im));
  PyValue roots = py_list_new(std::move(out));
  if (!error) return roots;
  constexpr double k_min_error = 0x1p-52;
  const double e = std::max(k_min_error, max_skipping_nan(err));
  return py_tuple_new({std::move(roots), py_float(e)});
}

// --- Module entry ---

bool mp_polyroots_kw_ok(MpKwargs kwargs) {
  for (const MpKwarg& kw : kwargs)
    if (kw.first != "error" && kw.first != "extraprec" && kw.first != "maxsteps") return false;
  return true;
}

PyResult mp_polyroots_call(const PyValue& coeffs, MpKwargs kwargs) {
  constexpr std::int64_t k_default_maxsteps = 50;
  constexpr double k_default_extraprec = 10;
  const PyValue* maxsteps_kw = mp_kwarg(kwargs, "maxsteps");
  const PyValue* error_kw = mp_kwarg(kwargs, "error");
  const bool error = error_kw && py_truthy(*error_kw);

  if (mp_prec_is_extended() && mp_polyroots_kw_ok(kwargs)) {
    std::int64_t maxsteps = k_default_maxsteps;
    if (maxsteps_kw) {
      auto m = py_as_i64(*maxsteps_kw);
      if (!m) return m.error();
      maxsteps = std::max<std::int64_t>(*m, 0);
    }
    double extra = k_default_extraprec;
    if (const PyValue* kw = mp_kwarg(kwargs, "extraprec")) {
      auto x = py_to_f64(*kw);
      if (!x) return x.error();
      extra = *x;
    }
    // Negative and NaN give 0; the search declines anything large, so saturating is enough.
    constexpr double k_two_to_64 = 18446744073709551616.0;
    std::uint64_t extraprec = 0;
    if (extra >= k_two_to_64)
      extraprec = std::numeric_limits<std::uint64_t>::max();
    else if (extra > 0)
      extraprec = static_cast<std::uint64_t>(extra);
    auto items = py_iter(coeffs);
    if (!items) return items.error();
    if (auto r = mp_polyroots_ext(*items, static_cast<std::uint64_t>(maxsteps), extraprec, error))
      return std::move(*r);
    return mp_polyroots_f64(*items, maxsteps, error);
  }

  auto items = py_iter(coeffs);
  if (!items) return items.error();
  std::int64_t maxsteps = k_default_maxsteps;
  if (maxsteps_kw) {
    auto m = py_as_i64(*maxsteps_kw);
    if (!m) return m.error();
    maxsteps = *m;
  }
  return mp_polyroots_f64(*items, maxsteps, error);
}

// --- Calls of function values ---

Result<double, PyError> mp_call_float_fn(const PyValue& f, double x) {
  if (!f.is_function()) return py_type_error("object is not callable");
  const PyValue arg = py_float(x);
  auto r = py_call(f, std::span<const PyValue>(&arg, 1));
  if (!r) return std::move(r).error();
  return py_to_f64(*r);
}

}  // namespace telvar
