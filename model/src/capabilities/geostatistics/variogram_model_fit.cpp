#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "capabilities/geostatistics/kriging.h"
#include "formula/precision.h"
#include "formula/range_ints.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "kernels/statistics.h"
#include "kernels/variogram.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"
#include "runtime/meter.h"
#include "runtime/text.h"

namespace telvar::model {

namespace {

// Grid of trial ranges: 401 points spaced geometrically from min(h)/20 to 20·max(h).
constexpr std::int64_t k_grid_steps = 400;
constexpr std::int64_t k_grid_factor = 20;
// A model column flatter than this cannot separate the partial sill from the nugget.
constexpr double k_flat_column = 1e-9;
constexpr int k_float_bisections = 200;
constexpr int k_precise_bisections = 80;

// The floating-point phase: for a trial range a, the nugget and partial sill are the straight line of
// the semivariances on the model's shapes, and SSE(a) and its derivative follow from the residuals.
class FloatFit {
 public:
  FloatFit(const V& h, const V& gamma, const V& model)
      : model_(model), h_(orv_items_of(h)), gamma_(gamma), gammas_(orv_items_of(gamma)) {}

  V column(const V& a) const {
    std::vector<PyValue> X;
    X.reserve(h_.size());
    for (const PyValue& hk : h_) X.push_back(orv_variogram_model_value(model_, V(hk), a).py());
    return orv_list_from(std::move(X));
  }

  // (c0, c, residuals) at the range a.
  std::pair<std::pair<V, V>, std::vector<PyValue>> residuals(const V& a) const { return residuals_of(column(a)); }

  // (c0, c, residuals) of the column X.
  std::pair<std::pair<V, V>, std::vector<PyValue>> residuals_of(const V& X) const {
    const auto [c0, c, unused] = unpack<3>(orv_linear_fit(X, gamma_));
    const std::vector<PyValue> xs = orv_items_of(X);
    std::vector<PyValue> r;
    r.reserve(xs.size());
    for (std::size_t k = 0; k < xs.size(); ++k) {
      const V lhs = V(gammas_[k]) - c0;
      r.push_back((lhs - c * V(xs[k])).py());
    }
    return {{c0, c}, std::move(r)};
  }

  V sse(const V& a) const {
    const std::uint64_t before = py_work_count();
    const V X = column(a);
    const std::uint64_t work = py_work_count() - before;
    const V top = max_of(X);
    if (top - min_of(X) < V(k_flat_column)) return V(std::numeric_limits<double>::infinity());
    // The residuals take the column at a again: the same values, so they are reused, and their work
    // is counted again so that the work meter reads as for a second column.
    for (std::uint64_t k = 0; k < work; ++k)
      if (!py_work_tick()) [[unlikely]]
        raise(py_work_limit_error());
    const std::vector<PyValue> r = residuals_of(X).second;
    std::vector<V> squares;
    squares.reserve(r.size());
    for (const PyValue& rk : r) squares.push_back(V(rk) * V(rk));
    return fsum(squares);
  }

  // dSSE/da = −2·c·Σ r_k·∂shape(h_k; a)/∂a, valid because c0 and c are least squares at every a.
  V sse_slope(const V& a) const {
    static const V exponential = V::str("exponential");
    const auto [line, r] = residuals(a);
    const V& c = line.second;
    const V m = -V(2);
    const bool is_exponential = model_ == exponential;
    std::vector<V> terms;
    terms.reserve(r.size());
    for (std::size_t k = 0; k < r.size(); ++k) {
      const V hk(h_[k]);
      const V t = V(r[k]) * c;
      V d;
      if (is_exponential) {
        const V e = exp(-V(3) * hk / a);
        d = -e * 3 * hk / (a * a);
      } else {
        const V q = V(4.0) / V(7.0);
        const V u = hk / (a * q);
        const V E = exp(-pow(u, 2));
        d = -E * 2 * hk * hk / (q * q * pow(a, 3));
      }
      terms.push_back(t * d);
    }
    return m * fsum(terms);
  }

 private:
  V model_;
  std::vector<PyValue> h_;
  V gamma_;
  std::vector<PyValue> gammas_;
};

// The floating-point phase on the lags and semivariances read once as doubles: every product, quotient,
// power and exp taken in the order the values' formulas above take them, and each sum exactly rounded as
// math.fsum gives it, so the same floats come out without a runtime value per term (the figures re-solve
// the fit many times, each over a 401-point grid). A value that is not finite on the way, or a column
// the line cannot use, marks the run unsound: the values' own path then gives the answer or the refusal.
class NativeFit {
 public:
  NativeFit(std::vector<double> h, std::vector<double> gamma, bool exponential)
      : exponential_(exponential), h_(std::move(h)), gamma_(std::move(gamma)), x_(h_.size()), terms_(h_.size()) {
    const double n = static_cast<double>(h_.size());
    mean_gamma_ = sum(gamma_) / n;
    // The line's r² is not used, but its Syy and Sxx·Syy must be what the values' path could take.
    for (std::size_t k = 0; k < gamma_.size(); ++k) terms_[k] = std::pow(gamma_[k] - mean_gamma_, 2.0);
    syy_ = sum(terms_);
  }

  bool sound() const { return sound_; }

  double sse(double a) {
    column(a);
    const auto [low, high] = std::minmax_element(x_.begin(), x_.end());
    if (*high - *low < k_flat_column) return std::numeric_limits<double>::infinity();
    const auto [c0, c] = line();
    for (std::size_t k = 0; k < x_.size(); ++k) {
      const double r = (gamma_[k] - c0) - c * x_[k];
      terms_[k] = r * r;
    }
    return sum(terms_);
  }

  double sse_slope(double a) {
    column(a);
    const auto [c0, c] = line();
    const double q = 4.0 / 7.0;
    for (std::size_t k = 0; k < x_.size(); ++k) {
      const double hk = h_[k];
      const double t = ((gamma_[k] - c0) - c * x_[k]) * c;
      double d;
      if (exponential_) {
        const double e = std::exp((-3.0 * hk) / a);
        d = ((-e * 3.0) * hk) / (a * a);
      } else {
        const double u = hk / (a * q);
        const double E = std::exp(-power(u, 2.0));
        d = ((-E * 2.0) * hk * hk) / ((q * q) * power(a, 3.0));
      }
      terms_[k] = t * d;
    }
    return -2.0 * sum(terms_);
  }

 private:
  void column(double a) {
    const double s = (a * 4.0) / 7.0;
    for (std::size_t k = 0; k < h_.size(); ++k)
      x_[k] = exponential_ ? 1.0 - std::exp((-3.0 * h_[k]) / a) : 1.0 - std::exp(-power(h_[k] / s, 2.0));
  }

  // (intercept, slope) of the least-squares line of the semivariances on the column.
  std::pair<double, double> line() {
    const double n = static_cast<double>(x_.size());
    const double mean_x = sum(x_) / n;
    for (std::size_t k = 0; k < x_.size(); ++k) terms_[k] = std::pow(x_[k] - mean_x, 2.0);
    const double sxx = sum(terms_);
    for (std::size_t k = 0; k < x_.size(); ++k) terms_[k] = (x_[k] - mean_x) * (gamma_[k] - mean_gamma_);
    const double sxy = sum(terms_);
    const auto [low, high] = std::minmax_element(x_.begin(), x_.end());
    if (!(0.0 < sxx) || *low == *high || (0.0 < syy_ && sxx * syy_ == 0.0)) sound_ = false;
    const double slope = sxy / sxx;
    return {mean_gamma_ - slope * mean_x, slope};
  }

  // x ** y as the runtime's power takes it, for a finite result.
  double power(double x, double y) {
    const double r = std::pow(x, y);
    if (!std::isfinite(r)) sound_ = false;
    return r;
  }

  // math.fsum of finite terms; a term that is not finite or a sum that overflows is left to the values.
  double sum(std::span<const double> terms) {
    VouchedSum vouched;
    for (const double x : terms) {
      if (!std::isfinite(x)) {
        sound_ = false;
        return std::numeric_limits<double>::quiet_NaN();
      }
      vouched.add(x);
    }
    if (const std::optional<double> total = vouched.total(terms.size())) return *total;
    PyFsum partials;
    for (const double x : terms)
      if (partials.add_float(x)) {
        sound_ = false;
        return std::numeric_limits<double>::quiet_NaN();
      }
    return partials.total().as_float();
  }

  bool exponential_;
  bool sound_ = true;
  std::vector<double> h_;
  std::vector<double> gamma_;
  std::vector<double> x_;
  std::vector<double> terms_;
  double mean_gamma_ = 0.0;
  double syy_ = 0.0;
};

// Ints and floats read exactly as doubles, small enough that the formulas' ints stay exact; nothing when
// any value is not such a number.
std::optional<std::vector<double>> plain_numbers(const std::vector<PyValue>& values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (const PyValue& v : values) {
    if (v.is_float() && std::isfinite(v.as_float()))
      out.push_back(v.as_float());
    else if (v.is_int() && v.as_int() > -(std::int64_t{1} << 48) && v.as_int() < (std::int64_t{1} << 48))
      out.push_back(static_cast<double>(v.as_int()));
    else
      return std::nullopt;
  }
  return out;
}

// The 30-digit phase: the same line and derivative on the lags and semivariances taken as the
// decimals they are written as.
class PreciseFit {
 public:
  PreciseFit(const std::vector<PyValue>& h, const std::vector<PyValue>& gamma, const V& model)
      : exponential_(model == V::str("exponential")),
        q_(mp_function("mpf", V(4)) / V(7)),
        n_(static_cast<long long>(h.size())) {
    H_.reserve(h.size());
    G_.reserve(gamma.size());
    for (const PyValue& hk : h) H_.push_back(decimal(V(hk)));
    for (const PyValue& gk : gamma) G_.push_back(decimal(V(gk)));
    // What does not depend on the range is taken once: the same values every step would form again.
    q_squared_ = q_ * q_;
    my_ = fsum(G_) / n_;
    for (const V& hk : H_) scaled_.push_back(-V(3) * hk);
    for (const V& gk : G_) gamma_deviations_.push_back(gk - my_);
  }

  static V decimal(const V& x) { return mp_function("mpf", V::str(py_repr(float_of(x).py()))); }

  // (c0, c, shape column) at the range a, and the decays exp(−3h/a) or exp(−(h/(a·q))²) beside it: the
  // shape is 1 minus the decay, and its slope in a is a multiple of it.
  struct Line {
    V c0;
    V c;
    std::vector<V> X;
    std::vector<V> E;
  };

  Line line(const V& a) const {
    Line out;
    out.X.reserve(H_.size());
    out.E.reserve(H_.size());
    const V aq = exponential_ ? V() : a * q_;
    for (std::size_t k = 0; k < H_.size(); ++k) {
      out.E.push_back(exponential_ ? mp_function("exp", scaled_[k] / a) : mp_function("exp", -pow(H_[k] / aq, 2)));
      out.X.push_back(1 - out.E.back());
    }
    const V mx = fsum(out.X) / n_;
    std::vector<V> products;
    std::vector<V> squares;
    products.reserve(out.X.size());
    squares.reserve(out.X.size());
    for (std::size_t k = 0; k < out.X.size(); ++k) {
      const V dx = out.X[k] - mx;
      products.push_back(dx * gamma_deviations_[k]);
      squares.push_back(pow(dx, 2));
    }
    const V sxy = fsum(products);
    const V sxx = fsum(squares);
    out.c = sxy / sxx;
    out.c0 = my_ - out.c * mx;
    return out;
  }

  // dSSE/da = −2·c·Σ r_k·∂shape(h_k; a)/∂a.
  V sse_slope(const V& a) const {
    const Line fitted = line(a);
    const V& c0 = fitted.c0;
    const V& c = fitted.c;
    const V denominator = exponential_ ? pow(a, 2) : q_squared_ * pow(a, 3);
    std::vector<V> terms;
    terms.reserve(fitted.X.size());
    for (std::size_t k = 0; k < fitted.X.size(); ++k) {
      const V r = G_[k] - c0 - c * fitted.X[k];
      const V& hk = H_[k];
      const V slope = exponential_ ? -fitted.E[k] * 3 * hk / denominator : -fitted.E[k] * 2 * hk * hk / denominator;
      terms.push_back(r * c * slope);
    }
    return -V(2) * fsum(terms);
  }

 private:
  V fsum(const std::vector<V>& values) const {
    std::vector<PyValue> items;
    items.reserve(values.size());
    for (const V& v : values) items.push_back(v.py());
    return mp_function("fsum", orv_list_from(std::move(items)));
  }

  bool exponential_;
  V q_;
  V q_squared_;
  V n_;
  V my_;
  std::vector<V> H_;
  std::vector<V> G_;
  std::vector<V> scaled_;
  std::vector<V> gamma_deviations_;
};

// The bracket [lo, hi] of the range, closed in floating point on the runtime's values.
std::pair<V, V> values_bracket(const V& h, const V& gamma, const V& model) {
  const FloatFit fit(h, gamma, model);
  const V lo0 = min_of(h) / k_grid_factor;
  const V hi0 = max_of(h) * k_grid_factor;
  std::vector<V> grid;
  std::vector<V> sse;
  grid.reserve(k_grid_steps + 1);
  sse.reserve(k_grid_steps + 1);
  for (std::int64_t i = 0; i <= k_grid_steps; ++i) {
    const V ratio = hi0 / lo0;
    grid.push_back(lo0 * pow(ratio, V(static_cast<long long>(i)) / V(static_cast<long long>(k_grid_steps))));
  }
  for (const V& a : grid) sse.push_back(fit.sse(a));
  // min(range(len(grid)), key=SSE): only a strictly smaller SSE displaces the best, so ties keep the
  // lowest index.
  const std::vector<PyValue> indices = orv_items_of(orv_range_ints(0, static_cast<std::int64_t>(grid.size())));
  std::size_t k = 0;
  for (const PyValue& index : indices) {
    const auto i = static_cast<std::size_t>(as_i64(V(index)));
    if (sse[i] < sse[k]) k = i;
  }
  orv_require(0 < k && k < grid.size() - 1, "the fit does not determine the range (no interior minimum)");

  V lo = grid[k - 1];
  V hi = grid[k + 1];
  const V dlo = fit.sse_slope(lo);
  const V dhi = fit.sse_slope(hi);
  orv_require(dlo < V(0) && V(0) < dhi, "the fit does not determine the range");
  for (int step = 0; step < k_float_bisections; ++step) {
    const V mid = V(0.5) * (lo + hi);
    if (mid == lo || mid == hi) break;
    if (fit.sse_slope(mid) < V(0))
      lo = mid;
    else
      hi = mid;
  }

  return {lo, hi};
}

// The same bracket on doubles; nothing when the run is unsound and the values must decide.
std::optional<std::pair<double, double>> native_bracket(const std::vector<PyValue>& hs,
                                                        const std::vector<PyValue>& gs, bool exponential) {
  const std::optional<std::vector<double>> h = plain_numbers(hs);
  std::optional<std::vector<double>> gamma = plain_numbers(gs);
  if (!h || !gamma) return std::nullopt;
  NativeFit fit(*h, std::move(*gamma), exponential);
  const auto [least, most] = std::minmax_element(h->begin(), h->end());
  const double lo0 = *least / static_cast<double>(k_grid_factor);
  const double hi0 = *most * static_cast<double>(k_grid_factor);
  const double ratio = hi0 / lo0;
  if (!std::isfinite(ratio) || !(0.0 < lo0)) return std::nullopt;
  std::vector<double> grid(k_grid_steps + 1);
  std::vector<double> sse(k_grid_steps + 1);
  for (std::int64_t i = 0; i <= k_grid_steps; ++i) {
    const auto at = static_cast<std::size_t>(i);
    grid[at] = lo0 * std::pow(ratio, static_cast<double>(i) / static_cast<double>(k_grid_steps));
    if (!std::isfinite(grid[at])) return std::nullopt;
    sse[at] = fit.sse(grid[at]);
    if (!fit.sound() || std::isnan(sse[at])) return std::nullopt;
  }
  // Ties keep the lowest index.
  std::size_t k = 0;
  for (std::size_t i = 0; i < grid.size(); ++i)
    if (sse[i] < sse[k]) k = i;
  orv_require(0 < k && k < grid.size() - 1, "the fit does not determine the range (no interior minimum)");
  double lo = grid[k - 1];
  double hi = grid[k + 1];
  const double dlo = fit.sse_slope(lo);
  const double dhi = fit.sse_slope(hi);
  if (!fit.sound()) return std::nullopt;
  orv_require(dlo < 0.0 && 0.0 < dhi, "the fit does not determine the range");
  for (int step = 0; step < k_float_bisections; ++step) {
    const double mid = 0.5 * (lo + hi);
    if (mid == lo || mid == hi) break;
    const double slope = fit.sse_slope(mid);
    if (!fit.sound()) return std::nullopt;
    if (slope < 0.0)
      lo = mid;
    else
      hi = mid;
  }
  return std::pair{lo, hi};
}

}  // namespace

// Variable projection: for a fixed practical range a the model γ(h) = c0 + c·shape(h; a) is linear in
// c0 and c, so they are the least-squares line of γ̂ on the shapes and SSE depends on a alone. The range
// is the root of dSSE/da: a geometric grid finds the smallest SSE, the derivative must change sign
// across its neighbours, and bisection closes that bracket in floating point, then at 30 digits.
// Source: G. H. Golub and V. Pereyra, "The differentiation of pseudo-inverses and nonlinear least
// squares problems whose variables separate", SIAM J. Numer. Anal. 10(2), 413-432 (1973).
// Nugget and partial sill are unconstrained: a negative nugget is what least squares gives.
namespace {

// The fitted (c0, c, a, c0 + c) of lags and semivariances already checked.
std::array<V, 4> fit_model(const V& h, const V& gamma, const V& model) {
  const std::vector<PyValue> hs = orv_items_of(h);
  const std::vector<PyValue> gs = orv_items_of(gamma);
  V lo;
  V hi;
  if (const auto bracket = native_bracket(hs, gs, model == V::str("exponential"))) {
    lo = V(bracket->first);
    hi = V(bracket->second);
  } else {
    std::tie(lo, hi) = values_bracket(h, gamma, model);
  }

  auto previous = mp_prec_enter("workdps", py_int(30));
  if (!previous) raise(std::move(previous).error());
  const PrecisionRestore restore(*previous);
  const PreciseFit precise(hs, gs, model);
  V alo = PreciseFit::decimal(lo);
  V ahi = PreciseFit::decimal(hi);
  if (precise.sse_slope(alo) < V(0) && V(0) < precise.sse_slope(ahi)) {
    for (int step = 0; step < k_precise_bisections; ++step) {
      const V mid = (alo + ahi) / 2;
      // Once the midpoint rounds to an end, every later step gives that end again.
      if (mid == alo || mid == ahi) break;
      if (precise.sse_slope(mid) < V(0))
        alo = mid;
      else
        ahi = mid;
    }
  }
  const V a = (alo + ahi) / 2;
  const PreciseFit::Line fitted = precise.line(a);
  return {float_of(fitted.c0), float_of(fitted.c), float_of(a), float_of(fitted.c0 + fitted.c)};
}

// 1.0 for a list whose largest magnitude lies between 2^-330 and 2^330, else the power of two that
// brings it next to 1.
double extreme_scale(const V& list) {
  const double by = orv_unit_scale({&list});
  return (0x1p-330 <= by && by <= 0x1p330) ? 1.0 : by;
}

}  // namespace

V orv_variogram_model_fit_compute(const V& h, const V& gamma, const V& model) {
  const V n = len(h);
  orv_require(n == len(gamma) && V(4) <= n, "give one semivariance per lag (at least 4)");
  static const V models = tuple_of(V::str("exponential"), V::str("gaussian"));
  orv_require(contains(models, model), "the model must be exponential or gaussian");
  for (const PyValue& hk : orv_items_of(h)) orv_check_positive("each lag", tuple_of(V(hk)));
  for (const PyValue& gk : orv_items_of(gamma)) orv_check_finite("each semivariance", tuple_of(V(gk)));

  // The model is fitted on lags and semivariances of ordinary size: the fit's search and its tests are
  // tuned to them, and at 1e±300 it found no minimum. Scaling the lags scales the range alone, scaling
  // the semivariances the nugget and the sills alone; powers of two leave every other digit unchanged.
  const V by_h(extreme_scale(h));
  const V by_gamma(extreme_scale(gamma));
  const bool ordinary = by_h == V(1.0) && by_gamma == V(1.0);
  const auto [c0, c, a, sill] = ordinary ? fit_model(h, gamma, model)
                                   : fit_model(orv_list_from(orv_scaled_items(h, by_h)),
                                               orv_list_from(orv_scaled_items(gamma, by_gamma)), model);
  return orv_round_outputs(dict_of(
      {{"nugget", c0 / by_gamma}, {"psill", c / by_gamma}, {"range", a / by_h}, {"sill", sill / by_gamma}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_variogram_model_fit_compute>("orv_variogram_model_fit");

}  // namespace telvar::model
