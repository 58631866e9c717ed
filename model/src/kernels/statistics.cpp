#include "kernels/statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formula/range_ints.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "runtime/arith.h"
#include "runtime/builtins.h"
#include "runtime/iter.h"

namespace telvar::model {

// --- Helpers ---
// --- Variable and weights checks ---
// --- Weight moments and p-value ---
// --- Straight-line fit ---
// --- Linear system ---

namespace {

// --- Helpers ---

// prefix + str(value) + suffix, as the model's messages insert a count.
std::string message_with(std::string_view prefix, const V& value, std::string_view suffix) {
  const V text = format(value, "");
  std::string out(prefix);
  out.append(text.py().str_view()).append(suffix);
  return out;
}

// The terms' exactly rounded sum, when VouchedSum can vouch for it.
std::optional<double> vouched_sum(std::span<const double> terms) {
  VouchedSum sum;
  for (const double a : terms) sum.add(a);
  return sum.total(terms.size());
}

// The items of a list less the mean, as a new List.
V deviations_from(const V& list, const V& mean) {
  std::vector<PyValue> out;
  for (const PyValue& v : orv_items_of(list)) out.push_back((V(v) - mean).py());
  return orv_list_from(std::move(out));
}

// Values that vary: the computed spread must be positive and, since a spread of rounding residues is
// positive too (six values 0.1 have the mean 0.10000000000000002), the values must not all be equal.
bool varies(const V& spread, const V& values) { return V(0) < spread && !(max_of(values) == min_of(values)); }

// The sum of the floats term(0) … term(count − 1) as math.fsum gives it; nothing when fsum would fail
// (an infinite term or an overflowing partial sum), which the values' own path then reports.
template <class Term>
std::optional<double> float_fsum(std::size_t count, Term term) {
  PyFsum sum;
  for (std::size_t k = 0; k < count; ++k) {
    const double x = term(k);
    if (!std::isfinite(x) || sum.add_float(x)) return std::nullopt;
  }
  return sum.total().as_float();
}

// The sum of squares of the floats square_root(0) … as math.fsum of pow(x, 2) gives it, skipping the
// zeros: a sum of non-negative terms has the same exactly rounded value without them, and the empty sum
// is 0.0 as a sum of zeros is.
template <class Root>
std::optional<double> float_square_sum(std::size_t count, Root root) {
  PyFsum sum;
  for (std::size_t k = 0; k < count; ++k) {
    const double x = root(k);
    if (x == 0.0) continue;
    const PyResult square = py_float_pow(x, 2.0);  // the very pow the values' path calls
    if (!square || sum.add_float(square->as_float())) return std::nullopt;
  }
  return sum.total().as_float();
}

// A weights matrix whose checks all pass, with the row sums, worked on as floats (a large matrix arrives
// as lists of Floats, and a runtime value per weight cost most of a statistic's time). Nothing when any
// item is no Float or any check or sum would fail: the values' own path then gives the refusal.
std::optional<V> float_weights_matrix(const V& W, const V& n, const V& transform, WeightsChecks checks) {
  if (!n.py().is_int()) return std::nullopt;
  const std::optional<FloatMatrix> flat = orv_float_matrix(W, n.py().as_int());
  if (!flat) return std::nullopt;
  const std::size_t count = static_cast<std::size_t>(n.py().as_int());
  const auto w = [&](std::size_t i, std::size_t j) { return flat->at(i, j); };
  const bool row_standardise = transform == V::str("row");
  std::vector<double> sums(count);
  std::vector<double> scales(count, 1.0);
  for (std::size_t i = 0; i < count; ++i) {
    if (w(i, i) != 0.0) return std::nullopt;
    double largest = 0.0;
    for (std::size_t j = 0; j < count; ++j) {
      const double x = w(i, j);
      // NaN fails the comparison too; infinities are refused by name on the values' path.
      if (!std::isfinite(x) || !(0.0 <= x)) return std::nullopt;
      if (checks.binary && x != 0.0 && x != 1.0) return std::nullopt;
      if (checks.symmetric && x != w(j, i)) return std::nullopt;
      largest = std::max(largest, x);
    }
    if (row_standardise) scales[i] = orv_unit_scale_of(largest);
    const double by = scales[i];
    const std::optional<double> sum = float_fsum(count, [&](std::size_t j) { return w(i, j) * by; });
    if (!sum) return std::nullopt;
    sums[i] = *sum;
  }
  for (const double s : sums)
    if ((!checks.islands_allowed && !(0.0 < s)) || (row_standardise && s == 0.0)) return std::nullopt;

  std::vector<PyValue> rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<PyValue> out;
    out.reserve(count);
    for (std::size_t j = 0; j < count; ++j)
      out.push_back(PyValue::make_float(row_standardise ? (w(i, j) * scales[i]) / sums[i] : w(i, j)));
    rows.push_back(orv_list_from(std::move(out)).py());
  }
  return orv_list_from(std::move(rows));
}

// The weight sums of a matrix of Floats, as orv_weights_moments gives them; nothing when an item is no
// Float or a sum would fail.
std::optional<V> float_weights_moments(const V& W) {
  const V n = len(W);
  if (!n.py().is_int()) return std::nullopt;
  const std::optional<FloatMatrix> flat = orv_float_matrix(W, n.py().as_int());
  if (!flat) return std::nullopt;
  const std::size_t count = static_cast<std::size_t>(n.py().as_int());
  const auto w = [&](std::size_t i, std::size_t j) { return flat->at(i, j); };

  std::vector<double> row_sums(count);
  std::vector<double> column_sums(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<double> r = float_fsum(count, [&](std::size_t j) { return w(i, j); });
    const std::optional<double> c = float_fsum(count, [&](std::size_t j) { return w(j, i); });
    if (!r || !c) return std::nullopt;
    row_sums[i] = *r;
    column_sums[i] = *c;
  }
  const std::optional<double> S0 = float_fsum(count, [&](std::size_t i) { return row_sums[i]; });
  const std::optional<double> pairs =
      float_square_sum(count * count, [&](std::size_t k) { return w(k / count, k % count) + w(k % count, k / count); });
  const std::optional<double> S2 =
      float_square_sum(count, [&](std::size_t i) { return row_sums[i] + column_sums[i]; });
  if (!S0 || !pairs || !S2) return std::nullopt;
  return tuple_of(V(*S0), V(0.5) * V(*pairs), V(*S2));
}

}  // namespace

std::optional<FloatMatrix> orv_float_matrix(const V& W, std::int64_t n) {
  if (!W.py().is_list() || n < 0) return std::nullopt;
  const auto rows = W.py().items_read();
  const std::size_t count = static_cast<std::size_t>(n);
  if (rows.size() != count) return std::nullopt;
  std::vector<const PyValue*> starts;
  starts.reserve(count);
  for (const PyValue& row : rows) {
    if (!row.is_list()) return std::nullopt;
    const auto items = row.items_read();
    if (items.size() != count) return std::nullopt;
    for (const PyValue& x : items)
      if (!x.is_float()) return std::nullopt;
    starts.push_back(items->data());
  }
  return FloatMatrix(std::move(starts));
}

double orv_fsum_floats(std::span<const double> terms) {
  if (const std::optional<double> r = vouched_sum(terms)) return *r;
  PyFsum sum;
  for (const double x : terms)
    if (auto e = sum.add_float(x)) raise(std::move(*e));
  return sum.total().as_float();
}

// --- Variable and weights checks ---

ScaledVariable orv_statistic_values(const V& values, const V& least_count) {
  const std::string too_few = message_with("give at least ", least_count, " observations");
  orv_require(least_count <= len(values), too_few);
  orv_check_finite("each value", values);

  // The spread of the scaled deviations: values at 1e-300 vary as much as values at 1.
  ScaledVariable scaled = orv_scaled_variable(values);
  double spread = 0.0;
  for (const double d : scaled.deviations) spread += d * d;
  orv_require(varies(V(spread), values), "the values must not all be equal");
  return scaled;
}

ScaledVariable orv_scaled_variable(const V& values) {
  ScaledVariable out;
  std::vector<double>& v = out.values;
  for (const PyValue& item : orv_items_of(values)) v.push_back(to_f64(V(item)));
  const std::size_t n = v.size();
  out.deviations.assign(n, 0.0);
  double largest = 0.0;
  for (const double x : v) largest = std::max(largest, std::fabs(x));
  if (n == 0 || largest == 0.0) return out;
  // Values near 1 first, so that no sum below can overflow.
  int exponent = 0;
  std::frexp(largest, &exponent);
  for (double& x : v) x = std::ldexp(x, -exponent);

  out.deviations = orv_deviations_from_mean(v);
  double widest = 0.0;
  for (const double d : out.deviations) widest = std::max(widest, std::fabs(d));
  if (widest == 0.0) return out;
  std::frexp(widest, &exponent);
  for (double& x : v) x = std::ldexp(x, 1 - exponent);
  for (double& d : out.deviations) d = std::ldexp(d, 1 - exponent);
  return out;
}

std::vector<double> orv_deviations_from_mean(std::span<const double> v) {
  // The exact mean is m + c: m the rounded mean, c the rounded mean of the exact residues y_i − m, each
  // held as a rounded difference and its error (TwoSum).
  const std::size_t n = v.size();
  std::vector<double> deviations(n);
  if (n == 0) return deviations;
  PyFsum total;
  for (const double x : v) total.add_float(x);
  const double m = total.total().as_float() / static_cast<double>(n);
  PyFsum residues;
  std::vector<double> low(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double d = v[i] - m;
    const double back = d - v[i];
    low[i] = (v[i] - (d - back)) + (-m - back);
    deviations[i] = d;
    residues.add_float(d);
    residues.add_float(low[i]);
  }
  const double c = residues.total().as_float() / static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) deviations[i] += low[i] - c;
  return deviations;
}

double orv_unit_scale(std::initializer_list<const V*> lists) {
  double largest = 0.0;
  for (const V* list : lists)
    for (const PyValue& item : orv_items_of(*list)) {
      const double x = std::fabs(to_f64(V(item)));
      if (std::isfinite(x)) largest = std::max(largest, x);
    }
  return orv_unit_scale_of(largest);
}

double orv_unit_scale_of(double magnitude) {
  if (magnitude == 0.0 || !std::isfinite(magnitude)) return 1.0;
  int exponent = 0;
  std::frexp(magnitude, &exponent);
  // Among the subnormals stop short of a scale that would not be finite.
  return std::ldexp(1.0, -std::max(exponent, -1020));
}

double orv_extreme_scale_of(double magnitude) {
  const double size = std::fabs(magnitude);
  return size > 0x1p400 || (0.0 < size && size < 0x1p-400) ? orv_unit_scale_of(size) : 1.0;
}

double orv_scaled_quotient(std::initializer_list<double> numerator, std::initializer_list<double> denominator) {
  // Each partial product is brought back into [0.5, 1) at once, its power of two kept apart.
  int exponent = 0;
  const auto product = [&exponent](std::initializer_list<double> factors, int sign) {
    double mantissa = 1.0;
    for (const double x : factors) {
      int e = 0;
      mantissa *= std::frexp(x, &e);
      exponent += sign * e;
      mantissa = std::frexp(mantissa, &e);
      exponent += sign * e;
    }
    return mantissa;
  };
  const double top = product(numerator, 1);
  const double bottom = product(denominator, -1);
  return std::ldexp(top / bottom, exponent);
}

std::vector<PyValue> orv_scaled_items(const V& list, const V& by) {
  std::vector<PyValue> out;
  for (const PyValue& item : orv_items_of(list)) out.push_back((V(item) * by).py());
  return out;
}

namespace {

// fsum of w_i · v_i (or of v_i with no weights) divided by the total.
V weighted_mean(const std::vector<PyValue>& v, const std::vector<PyValue>* w, const V& total) {
  if (!w) return fsum(orv_list_from(v)) / total;
  std::vector<PyValue> products;
  products.reserve(v.size());
  for (std::size_t i = 0; i < v.size() && i < w->size(); ++i) products.push_back((V((*w)[i]) * V(v[i])).py());
  return fsum(orv_list_from(std::move(products))) / total;
}

}  // namespace

PointCentre orv_point_centre(const V& x, const V& y, const std::vector<PyValue>* weights, const V& total) {
  const V sx(orv_unit_scale({&x}));
  const V sy(orv_unit_scale({&y}));
  const V mean_x = weighted_mean(orv_scaled_items(x, sx), weights, total) / sx;
  const V mean_y = weighted_mean(orv_scaled_items(y, sy), weights, total) / sy;

  V dxs = deviations_from(x, mean_x);
  V dys = deviations_from(y, mean_y);
  // Points spread across more than the double range (±1.5e308) have deviations that overflow though
  // their mean square need not: they are then taken in halves, exactly, and the distance doubled.
  bool finite = true;
  for (const V* list : {&dxs, &dys})
    for (const PyValue& d : orv_items_of(*list)) finite = finite && std::isfinite(to_f64(V(d)));
  const V half(finite ? 1.0 : 0.5);
  if (!finite) {
    dxs = deviations_from(orv_list_from(orv_scaled_items(x, half)), mean_x * half);
    dys = deviations_from(orv_list_from(orv_scaled_items(y, half)), mean_y * half);
  }
  const std::vector<PyValue> dx = orv_items_of(dxs);
  const std::vector<PyValue> dy = orv_items_of(dys);
  const V s(orv_unit_scale({&dxs, &dys}));
  std::vector<PyValue> terms;
  terms.reserve(dx.size());
  for (std::size_t i = 0; i < dx.size() && i < dy.size(); ++i) {
    const V d2 = pow(V(dx[i]) * s, 2) + pow(V(dy[i]) * s, 2);
    terms.push_back((weights && i < weights->size() ? V((*weights)[i]) * d2 : d2).py());
  }
  return {mean_x, mean_y, (sqrt(fsum(orv_list_from(std::move(terms))) / total) / s) / half};
}

V orv_float_list(std::span<const double> items) {
  std::vector<PyValue> out;
  out.reserve(items.size());
  for (const double x : items) out.push_back(PyValue::make_float(x));
  return orv_list_from(std::move(out));
}

V orv_weights_matrix(const V& W, const V& n, const V& transform, WeightsChecks checks) {
  if (std::optional<V> floats = float_weights_matrix(W, n, transform, checks))
    return *std::move(floats);
  const std::string shape = message_with("the weights matrix must be ", n, "") + message_with(" x ", n, "") +
                            " (one row and column per observation)";
  bool square = len(W) == n;
  if (square) {
    // Every row is measured before the verdict, so a row without a length fails here with its Type error.
    for (const PyValue& row : orv_items_of(W)) square = (len(V(row)) == n) && square;
  }
  orv_require(square, shape);

  const std::int64_t count = as_i64(n);
  const V zero_or_one = tuple_of(0, 1);
  for (std::int64_t i = 0; i < count; ++i) {
    const V row = W[V(i)];
    orv_require(row[V(i)] == 0, "the weights matrix must have a zero diagonal");
    for (std::int64_t j = 0; j < count; ++j) {
      const V w = row[V(j)];
      orv_check_finite_value("each weight", w);
      orv_require(V(0) <= w, "weights must be zero or positive");
      if (checks.binary) orv_require(contains(zero_or_one, w), "the weights must be binary (0 or 1)");
      if (checks.symmetric) orv_require(w == W[V(j)][V(i)], "the weights matrix must be symmetric");
    }
  }

  // A row of weights >= 0 has a neighbour when one of them is above zero (its sum could overflow).
  if (!checks.islands_allowed) {
    bool all_linked = true;
    for (const PyValue& row : orv_items_of(W)) {
      bool linked = false;
      for (const PyValue& w : orv_items_of(V(row))) linked = linked || V(0) < V(w);
      all_linked = linked && all_linked;
    }
    orv_require(all_linked, "every observation needs at least one neighbour (no islands)");
  }

  const bool row_standardise = transform == V::str("row");
  std::vector<PyValue> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    std::vector<PyValue> out;
    out.reserve(static_cast<std::size_t>(count));
    if (row_standardise) {
      // Each row is scaled by a power of two before its sum: weights of 1e308 would overflow it, and
      // the quotients are unchanged.
      const V row = W[V(i)];
      const V by(orv_unit_scale({&row}));
      const std::vector<PyValue> scaled = orv_scaled_items(row, by);
      const V total = fsum(orv_list_from(scaled));
      for (const PyValue& w : scaled) out.push_back((V(w) / total).py());
    } else {
      for (const PyValue& w : orv_items_of(W[V(i)])) out.push_back(float_of(V(w)).py());
    }
    rows.push_back(orv_list_from(std::move(out)).py());
  }
  return orv_list_from(std::move(rows));
}

// --- Weight moments and p-value ---

// The weight sums of the Cliff-Ord variance formulas of the global statistics:
//   S0 = Σ_i Σ_j w_ij,   S1 = ½ Σ_i Σ_j (w_ij + w_ji)²,   S2 = Σ_i (w_i· + w_·i)²,
// with w_i· the sum of row i and w_·i the sum of column i. S0 is the sum of the rounded row sums.
// Source: A. D. Cliff and J. K. Ord, "Spatial Processes: Models & Applications", Pion (1981), §2.3.
V orv_weights_moments(const V& W) {
  if (std::optional<V> floats = float_weights_moments(W)) return *std::move(floats);
  const V n = len(W);
  std::vector<PyValue> row_sums;
  for (const PyValue& row : orv_items_of(W)) row_sums.push_back(fsum(V(row)).py());
  const V S0 = fsum(orv_list_from(std::move(row_sums)));

  const std::int64_t count = as_i64(n);
  std::vector<PyValue> pair_terms;
  pair_terms.reserve(static_cast<std::size_t>(count * count));
  for (std::int64_t i = 0; i < count; ++i)
    for (std::int64_t j = 0; j < count; ++j) pair_terms.push_back(pow(W[V(i)][V(j)] + W[V(j)][V(i)], 2).py());
  const V S1 = V(0.5) * fsum(orv_list_from(std::move(pair_terms)));

  std::vector<PyValue> margin_terms;
  for (std::int64_t i = 0; i < count; ++i) {
    const V r = fsum(W[V(i)]);
    std::vector<PyValue> column;
    column.reserve(static_cast<std::size_t>(count));
    for (std::int64_t j = 0; j < count; ++j) column.push_back(W[V(j)][V(i)].py());
    const V c = fsum(orv_list_from(std::move(column)));
    margin_terms.push_back(pow(r + c, 2).py());
  }
  const V S2 = fsum(orv_list_from(std::move(margin_terms)));
  return tuple_of(S0, S1, S2);
}

// p = erfc(|z| / √2) = 2 (1 − Φ(|z|)), Φ the standard normal distribution function; the division by
// √2 (not a product with 1/√2) fixes the last bit.
V orv_normal_p_value(const V& z) {
  const V a = abs(z);
  const V r = sqrt(V(2.0));
  return math1("erfc", a / r);
}

// --- Straight-line fit ---

// Ordinary least squares for y = intercept + slope·x with centred sums:
//   Sxx = Σ (x − x̄)²,  Syy = Σ (y − ȳ)²,  Sxy = Σ (x − x̄)(y − ȳ),
//   slope = Sxy / Sxx,  intercept = ȳ − slope·x̄,  r² = Sxy² / (Sxx·Syy)  (1 when Syy = 0).
// Source: N. R. Draper and H. Smith, "Applied Regression Analysis", 3rd ed., Wiley (1998), ch. 1.
V orv_linear_fit(const V& x, const V& y) {
  const V n = len(x);
  const V mean_x = fsum(x) / n;
  const V mean_y = fsum(y) / n;

  // The deviations are scaled by powers of two before their squares and products, which then neither
  // underflow (x at 1e-300 "did not vary") nor overflow; on ordinary numbers the scaling is exact and
  // every sum is the one of the plain formulas times a power of two.
  const V dxs = deviations_from(x, mean_x);
  const V dys = deviations_from(y, mean_y);
  const std::vector<PyValue> dx = orv_items_of(dxs);
  const std::vector<PyValue> dy = orv_items_of(dys);
  const V sx(orv_unit_scale({&dxs}));
  const V sy(orv_unit_scale({&dys}));
  std::vector<V> terms;
  terms.reserve(std::max(dx.size(), dy.size()));
  for (const PyValue& v : dx) terms.push_back(pow(V(v) * sx, 2));
  const V Sxx = fsum(terms);
  terms.clear();
  for (const PyValue& v : dy) terms.push_back(pow(V(v) * sy, 2));
  const V Syy = fsum(terms);
  terms.clear();
  for (std::size_t k = 0; k < dx.size() && k < dy.size(); ++k) terms.push_back((V(dx[k]) * sx) * (V(dy[k]) * sy));
  const V Sxy = fsum(terms);

  orv_require(varies(Sxx, x), "the x values must not all be equal");
  // Equal y values fit a level line: their deviations from the rounded mean are rounding residues, whose
  // slope and r² (1e-29 and 3e-32 for three values ln 1e308) would be noise.
  const bool y_varies = varies(Syy, y);
  const V slope = y_varies ? ((Sxy / Sxx) * sx) / sy : V(0.0);
  const V r_squared = y_varies ? (Sxy * Sxy) / (Sxx * Syy) : V(1.0);
  const V intercept = mean_y - slope * mean_x;
  return tuple_of(intercept, slope, r_squared);
}

// --- Linear system ---

// Gaussian elimination with partial pivoting on the augmented matrix M = [A | b] (Floats), then back
// substitution. The pivot of a column is the first row from the diagonal down with the largest |entry|;
// it must exceed k_singular_ratio · max|a_ij| (one threshold for the whole system).
// Source: G. H. Golub and C. F. Van Loan, "Matrix Computations", 4th ed., Johns Hopkins (2013), §3.4.
namespace {

// Entry k of a row of M; past the row's end, the list's own IndexError (a ragged A).
const V& entry(const std::vector<V>& row, std::int64_t k) {
  if (static_cast<std::size_t>(k) < row.size()) [[likely]]
    return row[static_cast<std::size_t>(k)];
  (void)V(py_list_new({}))[V(k)];
  throw Defect("entry: an empty list answered an index");
}

// [A | b] as floats, row by row, when A is a List of n Lists of n Floats and b a List whose first n items
// are Floats.
std::optional<std::vector<double>> float_system(const V& A, const V& b) {
  if (!A.py().is_list() || !b.py().is_list()) return std::nullopt;
  const auto rows = A.py().items_read();
  const auto rhs = b.py().items_read();
  const std::size_t count = rows.size();
  if (rhs.size() < count) return std::nullopt;
  std::vector<double> M;
  M.reserve(count * (count + 1));
  for (std::size_t i = 0; i < count; ++i) {
    if (!rows[i].is_list() || !rhs[i].is_float()) return std::nullopt;
    const auto items = rows[i].items_read();
    if (items.size() != count) return std::nullopt;
    for (const PyValue& a : items) {
      if (!a.is_float()) return std::nullopt;
      M.push_back(a.as_float());
    }
    M.push_back(rhs[i].as_float());
  }
  return M;
}

}  // namespace

// The elimination of A alone, its multipliers kept: each later right-hand side then takes the same
// operations, in the same order, as the b column of [A | b] took beside it.
bool orv_lu_factor_floats(std::span<const double> A, std::size_t count, FloatLu& lu) {
  ++t_work_counts.factorisations;
  lu.count = count;
  lu.U.assign(A.begin(), A.end());
  lu.L.assign(count * count, 0.0);
  lu.pivots.assign(count, 0);
  if (A.size() != count * count) return false;
  const auto at = [&](std::size_t r, std::size_t k) -> double& { return lu.U[r * count + k]; };
  double scale = 0.0;
  for (const double a : lu.U) {
    if (!std::isfinite(a)) return false;
    scale = std::max(scale, std::fabs(a));
  }
  if (scale == 0.0) scale = 1.0;

  for (std::size_t c = 0; c < count; ++c) {
    std::size_t p = c;
    double best = std::fabs(at(c, c));
    for (std::size_t r = c + 1; r < count; ++r) {
      const double key = std::fabs(at(r, c));
      if (best < key) {
        p = r;
        best = key;
      }
    }
    if (!(1e-13 * scale < best)) return false;
    lu.pivots[c] = p;
    // The multipliers stay where step c made them: a right-hand side takes its swaps in turn, as the b
    // column did, and each step's multipliers then meet the rows they were made for.
    if (p != c) std::swap_ranges(&at(c, 0), &at(c, 0) + count, &at(p, 0));
    for (std::size_t r = c + 1; r < count; ++r) {
      const double factor = at(r, c) / at(c, c);
      lu.L[r * count + c] = factor;
      if (factor == 0.0) continue;
      for (std::size_t k = c; k < count; ++k) {
        at(r, k) = at(r, k) - factor * at(c, k);
        if (!std::isfinite(at(r, k))) return false;
      }
    }
  }
  return true;
}

bool orv_lu_solve_floats(const FloatLu& lu, std::span<double> b, std::span<double> x) {
  const std::size_t count = lu.count;
  if (b.size() != count || x.size() != count || lu.U.size() != count * count) return false;
  for (const double v : b)
    if (!std::isfinite(v)) return false;
  const auto at = [&](std::size_t r, std::size_t k) { return lu.U[r * count + k]; };
  for (std::size_t c = 0; c < count; ++c) {
    if (lu.pivots[c] != c) std::swap(b[c], b[lu.pivots[c]]);
    for (std::size_t r = c + 1; r < count; ++r) {
      const double factor = lu.L[r * count + c];
      if (factor == 0.0) continue;
      b[r] = b[r] - factor * b[c];
      if (!std::isfinite(b[r])) return false;
    }
  }

  for (std::size_t c = count; c-- > 0;) {
    VouchedSum sum;
    for (std::size_t k = c + 1; k < count; ++k) {
      const double product = at(c, k) * x[k];
      if (!std::isfinite(product)) return false;
      sum.add(product);
    }
    double s = 0.0;
    if (c + 1 < count) {
      if (const std::optional<double> total = sum.total(count - c - 1)) {
        s = *total;
      } else {
        std::vector<double> products;
        for (std::size_t k = c + 1; k < count; ++k) products.push_back(at(c, k) * x[k]);
        s = orv_fsum_floats(products);
      }
    }
    x[c] = (b[c] - s) / at(c, c);
    if (!std::isfinite(x[c])) return false;
  }
  return true;
}

bool orv_solve_linear_floats(std::span<double> M, std::size_t count, std::span<double> x) {
  const std::size_t width = count + 1;
  if (M.size() != count * width || x.size() != count) return false;
  std::vector<double> A;
  std::vector<double> b;
  A.reserve(count * count);
  b.reserve(count);
  for (std::size_t r = 0; r < count; ++r) {
    A.insert(A.end(), M.begin() + static_cast<std::ptrdiff_t>(r * width),
             M.begin() + static_cast<std::ptrdiff_t>(r * width + count));
    b.push_back(M[r * width + count]);
  }
  FloatLu lu;
  return orv_lu_factor_floats(A, count, lu) && orv_lu_solve_floats(lu, b, x);
}

V orv_solve_linear(const V& A, const V& b) {
  if (std::optional<std::vector<double>> M = float_system(A, b)) {
    const std::size_t count = A.py().items_read().size();
    std::vector<double> x(count);
    if (orv_solve_linear_floats(*M, count, x)) {
      std::vector<PyValue> items;
      items.reserve(count);
      for (const double v : x) items.push_back(PyValue::make_float(v));
      return orv_list_from(std::move(items));
    }
  }
  const V k_singular_ratio = 1e-13;
  const V n = len(A);

  // M as rows of values rather than lists of lists: the same reads, writes and arithmetic in the same
  // order, without a subscript call for each.
  std::vector<std::vector<V>> M;
  std::vector<PyValue> magnitudes;
  {
    // enumerate(A), then A again: both read the same rows.
    const std::vector<PyValue> rows = orv_items_of(A);
    M.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::vector<PyValue> items = orv_items_of(V(rows[i]));
      std::vector<V> entries;
      entries.reserve(items.size() + 1);
      for (const PyValue& a : items) entries.push_back(float_of(V(a)));
      entries.push_back(float_of(b[V(static_cast<long long>(i))]));
      M.push_back(std::move(entries));
    }
    for (const PyValue& row : rows)
      for (const PyValue& a : orv_items_of(V(row))) magnitudes.push_back(abs(V(a)).py());
  }
  V scale = magnitudes.empty() ? V(1.0) : max_of(orv_list_from(std::move(magnitudes)));
  if (!scale) scale = 1.0;

  const std::int64_t count = as_i64(n);
  for (std::int64_t c = 0; c < count; ++c) {
    const auto col = static_cast<std::size_t>(c);
    // Among equal magnitudes the lowest row wins: a later candidate replaces the best only when larger.
    std::size_t p = col;
    V best = abs(entry(M[col], c));
    for (std::size_t r = col + 1; r < M.size(); ++r) {
      const V key = abs(entry(M[r], c));
      if (best < key) {
        p = r;
        best = key;
      }
    }
    orv_require(k_singular_ratio * scale < abs(entry(M[p], c)),
                "the equations are singular (the data do not determine the parameters)");
    std::swap(M[col], M[p]);
    const std::vector<V>& pivot_row = M[col];

    for (std::size_t r = col + 1; r < M.size(); ++r) {
      std::vector<V>& row = M[r];
      const V factor = entry(row, c) / entry(M[col], c);
      if (factor == 0) continue;
      for (std::int64_t k = c; k <= count; ++k) {
        V value = entry(row, k) - factor * entry(pivot_row, k);
        row[static_cast<std::size_t>(k)] = std::move(value);
      }
    }
  }

  std::vector<V> x(static_cast<std::size_t>(count < 0 ? 0 : count), V(0.0));
  std::vector<V> products;
  for (std::int64_t c = count - 1; c >= 0; --c) {
    const std::vector<V>& row = M[static_cast<std::size_t>(c)];
    products.clear();
    for (std::int64_t k = c + 1; k < count; ++k) products.push_back(entry(row, k) * x[static_cast<std::size_t>(k)]);
    const V s = fsum(products);
    x[static_cast<std::size_t>(c)] = (entry(row, count) - s) / entry(row, c);
  }
  std::vector<PyValue> items;
  items.reserve(x.size());
  for (V& v : x) items.push_back(std::move(v).py());
  return orv_list_from(std::move(items));
}

}  // namespace telvar::model
