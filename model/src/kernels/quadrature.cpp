#include "kernels/quadrature.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/result.h"
#include "formula/constants.h"
#include "formula/float_function.h"
#include "runtime/builtins.h"
#include "runtime/meter.h"

namespace telvar::model {

namespace {

// The roots of the Legendre polynomial P16 and the weights 2/((1 − x²) P16′(x)²), to double
// precision. Source: M. Abramowitz and I. A. Stegun, Handbook of Mathematical Functions (1964),
// table 25.4, n = 16.
constexpr double k_nodes[8] = {0.9894009349916499, 0.9445750230732326,  0.8656312023878318, 0.755404408355003,
                               0.6178762444026438, 0.45801677765722737, 0.2816035507792589, 0.09501250983763744};
constexpr double k_weights[8] = {0.027152459411754058, 0.062253523938647776, 0.0951585116824929,
                                 0.12462897125553395,  0.14959598881657682,  0.16915651939500256,
                                 0.1826034150449236,   0.18945061045506847};

PyValue build_nodes() {
  std::vector<PyValue> items;
  items.reserve(16);
  for (double x : k_nodes) items.push_back(PyValue::make_float(x));
  for (int i = 7; i >= 0; --i) items.push_back(PyValue::make_float(-k_nodes[i]));
  return py_list_new(std::move(items));
}

PyValue build_weights() {
  std::vector<PyValue> items;
  items.reserve(16);
  for (double w : k_weights) items.push_back(PyValue::make_float(w));
  for (int i = 7; i >= 0; --i) items.push_back(PyValue::make_float(k_weights[i]));
  return py_list_new(std::move(items));
}

}  // namespace

V orv_gl16_nodes() { return V(orv_module_constant<build_nodes>()); }
V orv_gl16_weights() { return V(orv_module_constant<build_weights>()); }

namespace {

// Items i of the two lists, as numbers: nodes from +0.98940… down to −0.98940….
constexpr double gl16_node(std::size_t i) { return i < 8 ? k_nodes[i] : -k_nodes[15 - i]; }
constexpr double gl16_weight(std::size_t i) { return i < 8 ? k_weights[i] : k_weights[15 - i]; }
template <double (*Item)(std::size_t)>
constexpr std::array<double, 16> gl16_table() {
  std::array<double, 16> t{};
  for (std::size_t i = 0; i < 16; ++i) t[i] = Item(i);
  return t;
}
constexpr std::array<double, 16> k_gl16_nodes = gl16_table<gl16_node>();
constexpr std::array<double, 16> k_gl16_weights = gl16_table<gl16_weight>();
// The rules of 8 and 4 points, in the same order (same source, n = 8 and n = 4).
constexpr double k_gl8_nodes[8] = {0.9602898564975363,  0.7966664774136267,  0.525532409916329,  0.1834346424956498,
                                   -0.1834346424956498, -0.525532409916329, -0.7966664774136267, -0.9602898564975363};
constexpr double k_gl8_weights[8] = {0.10122853629037626, 0.22238103445337448, 0.31370664587788727,
                                     0.362683783378362,   0.362683783378362,   0.31370664587788727,
                                     0.22238103445337448, 0.10122853629037626};
constexpr double k_gl4_nodes[4] = {0.8611363115940526, 0.33998104358485626, -0.33998104358485626, -0.8611363115940526};
constexpr double k_gl4_weights[4] = {0.34785484513745385, 0.6521451548625461, 0.6521451548625461, 0.34785484513745385};

// The panels' width: the span is cut into panels of at most a quarter turn, orv_pi() / 4 (exact).
constexpr double k_quarter_turn = 3.141592653589793 / 4;

// A rule's points per panel, its nodes on [−1, 1] and their weights.
struct GaussRule {
  std::size_t n;
  const double* nodes;
  const double* weights;
};
constexpr GaussRule k_gl16{16, k_gl16_nodes.data(), k_gl16_weights.data()};
GaussRule gauss_rule(int points) {
  if (points == 8) return {8, k_gl8_nodes, k_gl8_weights};
  if (points == 4) return {4, k_gl4_nodes, k_gl4_weights};
  if (points != 16) throw Defect("a Gauss-Legendre rule of " + std::to_string(points) + " points was asked for");
  return k_gl16;
}

// The exact sum of at most 64 finite nonzero doubles whose units (2^e of x = m·2^e, m a 53-bit integer)
// lie within 2^64 of the largest one's: each is an integer multiple of the unit 2^64 below that one,
// held in 128 bits (below 2^117 each, so the 64 of them cannot overflow). The total rounded to nearest,
// ties to even, is the correctly rounded sum that fsum gives, at a fraction of the cost of fsum's
// partials. Nothing where the terms do not fit (zeros, subnormals, infinities, NaNs, terms near the top
// of the range whose running sum could overflow where fsum's does not, or too wide a spread) or where
// the total is zero (whose sign fsum decides) or not a normal double: the caller sums another way.
constexpr std::size_t k_max_exact_terms = 64;

std::optional<double> exact_sum(const double* terms, std::size_t n) {
  if (n == 0 || n > k_max_exact_terms) return std::nullopt;
  // The largest and smallest magnitudes order as their bits do (NaNs above the infinities).
  std::uint64_t largest = 0;
  std::uint64_t smallest = UINT64_MAX;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t magnitude = std::bit_cast<std::uint64_t>(terms[i]) & 0x7FFFFFFFFFFFFFFFull;
    largest = std::max(largest, magnitude);
    smallest = std::min(smallest, magnitude);
  }
  const int top = static_cast<int>(largest >> 52);
  const int bottom = static_cast<int>(smallest >> 52);
  if (bottom == 0 || top > 1900 || top - bottom > 64) return std::nullopt;
  // Terms of nearly one binary order, the usual case, are summed in 64 bits in units of the smallest
  // one's: below 2^(53 + spread) each, so n of them stay below 2^63. Each term is a whole number of
  // those units, which the scaling by a power of two gives exactly, and the conversion keeps. The
  // conversion of the total rounds it to nearest, ties to even, and the power of two scales it exactly
  // (every result here is normal).
  const int spread = top - bottom;
  if (spread <= 10 && n <= (std::size_t{1} << (10 - spread)) && bottom >= 53) {
    const double per_unit = std::bit_cast<double>(static_cast<std::uint64_t>(2098 - bottom) << 52);  // 2^(1075 − bottom)
    std::int64_t small_sum = 0;
    for (std::size_t i = 0; i < n; ++i) small_sum += static_cast<std::int64_t>(terms[i] * per_unit);
    if (small_sum == 0) return std::nullopt;
    const double unit = std::bit_cast<double>(static_cast<std::uint64_t>(bottom - 52) << 52);  // 2^(bottom − 1075)
    return static_cast<double>(small_sum) * unit;
  }
  const int base = top - 64;
  __int128 sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto bits = std::bit_cast<std::uint64_t>(terms[i]);
    const int shift = static_cast<int>((bits >> 52) & 0x7FF) - base;
    const auto m = static_cast<__int128>((bits & 0x000FFFFFFFFFFFFFull) | 0x0010000000000000ull) << shift;
    sum += (bits >> 63) ? -m : m;
  }
  if (sum == 0) return std::nullopt;
  const bool negative = sum < 0;
  auto u = static_cast<unsigned __int128>(negative ? -sum : sum);
  const auto high = static_cast<std::uint64_t>(u >> 64);
  const int msb = high ? 127 - std::countl_zero(high) : 63 - std::countl_zero(static_cast<std::uint64_t>(u));
  const int unit = base - 1075;  // the unit is 2^unit
  int exponent = unit;
  std::uint64_t m;
  if (msb <= 52) {
    m = static_cast<std::uint64_t>(u);
  } else {
    const int drop = msb - 52;
    m = static_cast<std::uint64_t>(u >> drop);
    const unsigned __int128 rest = u & ((static_cast<unsigned __int128>(1) << drop) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
    if (rest > half || (rest == half && (m & 1))) ++m;  // m may reach 2^53, still exact
    exponent += drop;
  }
  if (unit + msb < -1000 || unit + msb > 1000) return std::nullopt;
  const double r = std::ldexp(static_cast<double>(m), exponent);
  return negative ? -r : r;
}

// fsum's partials over the terms, where their exact sum does not serve.
struct FsumOfTerms {
  PyFsum sum;
  std::optional<PyError> failed;

  void add_float(double x) {
    if (!failed) failed = sum.add_float(x);
  }
  void add(const PyValue& x) {
    if (!failed) failed = sum.add(x);
  }
  [[gnu::noinline]] void add_held(const double* held, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) add_float(held[i]);
  }
  // fsum of the terms; a failure of the sum is raised.
  V total() {
    if (failed) raise(std::move(*failed));
    return V(sum.total());
  }
};

// The quadrature's terms, summed as they come: every term is still worked out before a failure of the
// sum is raised, as when the list is built first. The terms of up to four panels are kept, in order,
// for their exact sum, and go to fsum's partials should that sum not serve.
class QuadratureTerms {
 public:
  explicit QuadratureTerms(bool exact) : exact_(exact) {}

  void add(double term) {
    if (exact_) [[likely]] {
      held_[n_held_++] = term;
      return;
    }
    fsum_.add_float(term);
  }
  // A panel's terms (w_i·r)·g(x_i) at once.
  void add_panel(const GaussRule& rule, double r, const double* gxs) {
    if (exact_) [[likely]] {
      for (std::size_t i = 0; i < rule.n; ++i) held_[n_held_ + i] = (rule.weights[i] * r) * gxs[i];
      n_held_ += rule.n;
      return;
    }
    for (std::size_t i = 0; i < rule.n; ++i) fsum_.add_float((rule.weights[i] * r) * gxs[i]);
  }
  // A term that is not a float: fsum's partials from here on.
  void add_value(const V& term) {
    if (exact_) {
      exact_ = false;
      fsum_.add_held(held_, n_held_);
    }
    fsum_.add(term.py());
  }
  // The exact sum where it serves, else fsum's (a failure of the sum raised).
  double total() {
    std::optional<double> total;
    if (exact_) total = exact_sum(held_, n_held_);
    if (total) return *total;
    if (exact_) fsum_.add_held(held_, n_held_);
    return fsum_.total().py().as_float();
  }

 private:
  bool exact_;
  double held_[k_max_exact_terms];
  std::size_t n_held_ = 0;
  FsumOfTerms fsum_;
};

// The points a panel has at most (the 16-point rule's), and the steps of each term (w·r, r·node, c + ·,
// and the product) counted together where a panel runs at once.
constexpr std::size_t k_max_panel_points = 16;
constexpr std::uint64_t k_term_steps = 4;

// Panel j (centre c, half-width r) in one call of g at its points, or at the kept values of `from`, when
// no work limit is set: no step can then fail on the count, so the order in which the panel's steps are
// counted cannot be seen. With `keep`, g's values and work are kept there. False, with the count back at
// the panel's start, where g leaves its double path or raises: the panel then runs point by point.
bool panel_at_once(const FloatFunction& g, const GaussRule& rule, double c, double r, std::int64_t j,
                   const QuadratureKeep* from, QuadratureKeep* keep, QuadratureTerms& terms) {
  WorkMeter& meter = t_work_meter;
  const std::size_t points = rule.n;
  double xs[k_max_panel_points];
  double gxs[k_max_panel_points];
  const double* at = xs;
  if (from)
    at = from->values + k_max_panel_points * j;
  else
    for (std::size_t i = 0; i < points; ++i) xs[i] = c + r * rule.nodes[i];
  const std::uint64_t counted = meter.count;
  bool whole = false;
  try {
    whole = g.on_doubles(g, at, gxs, points);
  } catch (const PyRaise&) {
  }
  if (!whole) [[unlikely]] {
    meter.count = counted;
    return false;
  }
  if (keep) {
    std::copy(gxs, gxs + k_max_panel_points, keep->values + k_max_panel_points * j);
    keep->work[j] = meter.count - counted;
  }
  meter.count += k_term_steps * points + (from ? from->work[j] : 0);
  terms.add_panel(rule, r, gxs);
  return true;
}

// Panel j point by point, each step counted as it comes: on g's double path where it stays there, else
// on its value (a term that is not a float goes to fsum).
void panel_by_points(const FloatFunction& g, const GaussRule& rule, double c, double r, QuadratureTerms& terms) {
  for (std::size_t i = 0; i < rule.n; ++i) {
    // wr = w·r, x = c + r·node: three steps counted together.
    detail::float_ticks(3);
    const double wr = rule.weights[i] * r;
    const double x = c + r * rule.nodes[i];
    double gx;
    if (float_function_double_at(g, x, gx)) [[likely]] {
      terms.add((VFloat(wr) * VFloat(gx)).value());
      continue;
    }
    const V gv = g.on_value(g, V(x));
    if (gv.py().is_float()) {
      terms.add((VFloat(wr) * VFloat(gv.py().as_float())).value());
    } else {
      terms.add_value(V(wr) * gv);
    }
  }
}

// The quadrature of a function made by make_float_function over Float ends a != b: the general path's
// steps below on VFloat, in the same order, so the same doubles and the same work counted, without a
// value per step. Empty, with nothing counted, when the panel count would not be a plain whole number
// (an end not finite, or a span of more than 2^52 panels): the general path then gives the runtime's
// answer or error.
// With `keep`, g's values are kept there where every panel is worked out at once. With `from` (kept over
// these ends, no work limit set), g runs at the kept values in place of the points, each panel counting
// the work those values counted too: the quadrature of the composition. Empty, with nothing counted,
// where g leaves its double path there.
std::optional<double> integrate_on_doubles(const FloatFunction& g, double a, double b, const GaussRule& rule = k_gl16,
                                           const QuadratureKeep* from = nullptr, QuadratureKeep* keep = nullptr) {
  constexpr double k_most_panels = 0x1p52;  // past it the count is no longer a whole double
  const double span = b - a;
  const double panels_real = std::fabs(span) / k_quarter_turn;
  if (keep) keep->panels = 0;
  if (!(panels_real <= k_most_panels)) return std::nullopt;
  WorkMeter& meter = t_work_meter;
  const std::uint64_t start = meter.count;
  // n = max(1, int(ceil(|b − a| / (π/4)))): a subtraction, two divisions and max's comparison.
  for (int step = 0; step < 4; ++step) detail::float_tick();
  const auto panels = static_cast<std::int64_t>(orv_gauss_legendre_panels(span));
  if (from && panels != static_cast<std::int64_t>(from->panels)) {
    meter.count = start;
    return std::nullopt;
  }
  // Kept values are of the 16-point rule only.
  bool keeping = keep && rule.n == k_max_panel_points &&
                 panels <= static_cast<std::int64_t>(QuadratureKeep::k_max_panels);
  // h = (b − a) / n, n an Int exact as a double.
  detail::float_tick();
  const VFloat fh = VFloat(span) / VFloat(static_cast<double>(panels));
  QuadratureTerms terms(panels * static_cast<std::int64_t>(rule.n) <= static_cast<std::int64_t>(k_max_exact_terms));
  const VFloat fa(a);
  for (std::int64_t j = 0; j < panels; ++j) {
    const VFloat lo = fa + VFloat(static_cast<double>(j)) * fh;
    const VFloat c = lo + fh / V(2);
    const VFloat r = fh / V(2);
    if (meter.limit == UINT64_MAX && panel_at_once(g, rule, c.value(), r.value(), j, from, keeping ? keep : nullptr, terms))
      [[likely]] continue;
    if (from) {
      meter.count = start;
      return std::nullopt;
    }
    keeping = false;
    panel_by_points(g, rule, c.value(), r.value(), terms);
  }
  const double total = terms.total();
  if (keeping) {
    keep->a = a;
    keep->b = b;
    keep->panels = static_cast<std::size_t>(panels);
  }
  return total;
}

bool same_double(double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); }

}  // namespace

namespace {

V integrate_on_value(const V& g, const V& a, const V& b, const GaussRule& rule) {
  if (a == b) return V(0.0);
  if (const FloatFunction* on_double = float_function_of(g); on_double && a.py().is_float() && b.py().is_float())
    if (const std::optional<double> sum = integrate_on_doubles(*on_double, a.py().as_float(), b.py().as_float(), rule))
      return V(*sum);
  const V n = max(V(1), int_of(ceil(abs(b - a) / (orv_pi() / 4))));
  const V h = (b - a) / n;
  const std::int64_t panels = as_i64(n);
  // fsum of the list of the terms, summed as they come: every term is still worked out before a
  // failure of the sum is raised, as when the list is built first.
  PyFsum sum;
  std::optional<PyError> failed;
  for (std::int64_t j = 0; j < panels; ++j) {
    const V lo = a + V(static_cast<long>(j)) * h;
    const V c = lo + h / 2;
    const V r = h / 2;
    for (std::size_t i = 0; i < rule.n; ++i) {
      const V wr = V(rule.weights[i]) * r;
      const V term = wr * g(c + r * V(rule.nodes[i]));
      if (!failed) failed = sum.add(term.py());
    }
  }
  if (failed) raise(std::move(*failed));
  return V(sum.total());
}

V integrate_width_on_value(const V& g, const V& a, const V& w, const GaussRule& rule) {
  const V b = a + w;
  const V I = integrate_on_value(g, a, b, rule);
  // Mostly a + w − a is w again: then nothing is scaled.
  if (b.py().is_float() && a.py().is_float() && w.py().is_float()) {
    const double kept = b.py().as_float() - a.py().as_float();
    const double width = w.py().as_float();
    if (kept == width) return I;
    // A width below half a unit in a's last place leaves no arc at all: the rule over it is w·g(a).
    if (kept == 0.0) return w * g(a);
    return I * V(width / kept);
  }
  const V kept = b - a;
  if (kept == w) return I;
  if (kept == V(0)) return w * g(a);
  return I * (w / kept);
}

VFloat integrate_on_double_path(const FloatFunction& g, VFloat a, VFloat b, const GaussRule& rule,
                                QuadratureKeep* keep) {
  if (keep) keep->panels = 0;
  if (a.value() == b.value()) return VFloat(0.0);
  const std::optional<double> sum = integrate_on_doubles(g, a.value(), b.value(), rule, nullptr, keep);
  if (!sum) [[unlikely]]
    detail::leave_float_path();
  return VFloat(*sum);
}

VFloat integrate_width_on_double_path(const FloatFunction& g, VFloat a, VFloat w, const GaussRule& rule) {
  const VFloat b = a + w;
  const VFloat I = integrate_on_double_path(g, a, b, rule, nullptr);
  const double kept = b.value() - a.value();
  const double width = w.value();
  if (kept == width) return I;
  if (kept == 0.0) return w * g(a);
  return I * VFloat(width / kept);
}

}  // namespace

V orv_gauss_legendre_integrate(const V& g, const V& a, const V& b) { return integrate_on_value(g, a, b, k_gl16); }

V orv_gauss_legendre_integrate_width(const V& g, const V& a, const V& w) {
  return integrate_width_on_value(g, a, w, k_gl16);
}

V orv_gauss_legendre_integrate_width(const V& g, const V& a, const V& w, int points) {
  return integrate_width_on_value(g, a, w, gauss_rule(points));
}

VFloat orv_gauss_legendre_integrate_width(const FloatFunction& g, VFloat a, VFloat w) {
  return integrate_width_on_double_path(g, a, w, k_gl16);
}

VFloat orv_gauss_legendre_integrate_width(const FloatFunction& g, VFloat a, VFloat w, int points) {
  return integrate_width_on_double_path(g, a, w, gauss_rule(points));
}

VFloat orv_gauss_legendre_integrate(const FloatFunction& g, VFloat a, VFloat b) {
  return integrate_on_double_path(g, a, b, k_gl16, nullptr);
}

VFloat orv_gauss_legendre_integrate(const FloatFunction& g, VFloat a, VFloat b, QuadratureKeep& keep) {
  return integrate_on_double_path(g, a, b, k_gl16, &keep);
}

int orv_gauss_legendre_points(double rho) {
  if (rho >= 243.0) return 4;
  if (rho >= 27.0) return 8;
  return 16;
}

double orv_ellipse_size_off_line(double y, double r) {
  const double t = std::fabs(y / r);
  return t + std::sqrt(t * t + 1);
}

double orv_gauss_legendre_panels(double width) {
  return std::max(1.0, std::ceil(std::fabs(width) / k_quarter_turn));
}

std::optional<VFloat> orv_gauss_legendre_integrate_kept(const FloatFunction& h, const QuadratureKeep& keep, VFloat a,
                                                        VFloat b) {
  if (keep.panels == 0 || !same_double(a.value(), keep.a) || !same_double(b.value(), keep.b) ||
      t_work_meter.limit != UINT64_MAX)
    return std::nullopt;
  const std::optional<double> sum = integrate_on_doubles(h, a.value(), b.value(), k_gl16, &keep);
  if (!sum) return std::nullopt;
  return VFloat(*sum);
}

}  // namespace telvar::model
