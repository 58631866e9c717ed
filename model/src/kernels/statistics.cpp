#include "kernels/statistics.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formula/range_ints.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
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

// Values that vary: the computed spread must be positive and, since a spread of rounding residues is
// positive too (six values 0.1 have the mean 0.10000000000000002), the values must not all be equal.
bool varies(const V& spread, const V& values) { return V(0) < spread && !(max_of(values) == min_of(values)); }

}  // namespace

// --- Variable and weights checks ---

void orv_statistic_values(const V& values, const V& least_count) {
  const std::string too_few = message_with("give at least ", least_count, " observations");
  orv_require(least_count <= len(values), too_few);
  orv_check_finite("each value", values);

  const V m = fsum(values) / len(values);
  std::vector<PyValue> squares;
  for (const PyValue& v : orv_items_of(values)) squares.push_back(pow(V(v) - m, 2).py());
  const V s = fsum(orv_list_from(std::move(squares)));
  orv_require(varies(s, values), "the values must not all be equal");
}

V orv_weights_matrix(const V& W, const V& n, const V& transform, bool binary, bool symmetric,
                     bool islands_allowed) {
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
      if (binary) orv_require(contains(zero_or_one, w), "the weights must be binary (0 or 1)");
      if (symmetric) orv_require(w == W[V(j)][V(i)], "the weights matrix must be symmetric");
    }
  }

  std::vector<PyValue> sums;
  for (const PyValue& row : orv_items_of(W)) sums.push_back(fsum(V(row)).py());
  if (!islands_allowed) {
    bool all_linked = true;
    for (const PyValue& r : sums) all_linked = (V(0) < V(r)) && all_linked;
    orv_require(all_linked, "every observation needs at least one neighbour (no islands)");
  }

  const bool row_standardise = transform == V::str("row");
  std::vector<PyValue> rows;
  rows.reserve(sums.size());
  for (std::int64_t i = 0; i < count; ++i) {
    std::vector<PyValue> out;
    out.reserve(static_cast<std::size_t>(count));
    for (const PyValue& w : orv_items_of(W[V(i)]))
      out.push_back(row_standardise ? (V(w) / V(sums[static_cast<std::size_t>(i)])).py() : float_of(V(w)).py());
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

  const std::vector<PyValue> xs = orv_items_of(x);
  const std::vector<PyValue> ys = orv_items_of(y);
  std::vector<V> terms;
  terms.reserve(std::max(xs.size(), ys.size()));
  for (const PyValue& v : xs) terms.push_back(pow(V(v) - mean_x, 2));
  const V Sxx = fsum(terms);
  terms.clear();
  for (const PyValue& v : ys) terms.push_back(pow(V(v) - mean_y, 2));
  const V Syy = fsum(terms);
  terms.clear();
  for (std::size_t k = 0; k < xs.size() && k < ys.size(); ++k)
    terms.push_back((V(xs[k]) - mean_x) * (V(ys[k]) - mean_y));
  const V Sxy = fsum(terms);

  orv_require(varies(Sxx, x), "the x values must not all be equal");
  const V slope = Sxy / Sxx;
  const V r_squared = V(0) < Syy ? (Sxy * Sxy) / (Sxx * Syy) : V(1.0);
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

}  // namespace

V orv_solve_linear(const V& A, const V& b) {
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
