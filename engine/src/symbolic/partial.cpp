// Partial derivatives of an expression at a point, in doubles, from Taylor series along straight
// lines through the point. A mixed derivative is fitted by least squares from the derivatives
// along 2 * 5**(k-1) directions; the sums, the pivot choice and the order of the solve are kept as
// written, so results agree to the last digit.
//
// --- Binders ---
// --- Directional derivatives ---
// --- Multi-indices ---
// --- The fit ---

#include <bit>
#include <cmath>
#include <limits>

#include "symbolic/numeric.h"

namespace telvar {

// --- Binders ---

namespace {

// Name i is bound to (point_i, direction_i), or (point_i, 0) without a direction.
struct LineEnv {
  std::span<const PyValue> names;
  std::span<const double> point;
  std::span<const double> direction;
};

std::optional<std::pair<double, double>> line_bind(const void* env, std::string_view name) {
  const auto& line = *static_cast<const LineEnv*>(env);
  for (std::size_t i = 0; i < line.names.size(); ++i) {
    if (line.names[i].str_view() != name) continue;
    return std::pair{line.point[i], line.direction.empty() ? 0.0 : line.direction[i]};
  }
  return std::nullopt;
}

// 1 * 2 * ... * v as a double; 1 for v <= 1.
double factorial(std::uint64_t v) {
  double f = 1.0;
  for (std::uint64_t i = 2; i <= v; ++i) f *= static_cast<double>(i);
  return f;
}

}  // namespace

// --- Directional derivatives ---

Result<double, PyError> sym_directional_derivative(const SymExpr& e, std::span<const PyValue> names,
                                                  std::span<const double> point, std::span<const double> direction,
                                                  std::uint64_t v) {
  const LineEnv env{names, point, direction};
  auto series = sym_taylor_series(e, SeriesBinder{line_bind, &env}, v);
  if (!series) return sym_eval_error(series.error());
  return (*series)[v] * factorial(v);
}

// --- Multi-indices ---

std::vector<std::vector<std::uint64_t>> sym_multi_indices(std::size_t k, std::uint64_t v) {
  if (k <= 1) return {std::vector<std::uint64_t>(k, v)};
  std::vector<std::vector<std::uint64_t>> out;
  for (std::uint64_t c = 0; c <= v; ++c) {
    for (std::vector<std::uint64_t>& rest : sym_multi_indices(k - 1, v - c)) {
      rest.insert(rest.begin(), c);
      out.push_back(std::move(rest));
    }
  }
  return out;
}

// --- The fit ---

namespace {

PyError too_many_variables() { return py_unsupported("mpmath.diff of too many variables"); }

// (v + k - 1 choose k - 1), or nothing once it passes k_partial_fit_max.
std::optional<std::size_t> fit_size(std::size_t k, std::uint64_t v) {
  double c = 1.0;
  for (std::size_t i = 1; i < k; ++i) {
    c = c * (static_cast<double>(v) + static_cast<double>(i)) / static_cast<double>(i);
    if (c > static_cast<double>(k_partial_fit_max)) return std::nullopt;
  }
  return static_cast<std::size_t>(c);
}

// Solves q x = b in place by Gaussian elimination with partial pivoting: the pivot is the last row
// of the largest magnitude by bit pattern; no pivot is tested for zero.
std::vector<double> solve(std::vector<std::vector<double>>& q, std::vector<double>& b) {
  const std::size_t n = b.size();
  for (std::size_t m = 0; m < n; ++m) {
    std::size_t pivot = m;
    std::uint64_t best = std::bit_cast<std::uint64_t>(std::fabs(q[m][m]));
    for (std::size_t r = m + 1; r < n; ++r) {
      const std::uint64_t mag = std::bit_cast<std::uint64_t>(std::fabs(q[r][m]));
      if (mag >= best) {
        best = mag;
        pivot = r;
      }
    }
    std::swap(q[m], q[pivot]);
    std::swap(b[m], b[pivot]);
    for (std::size_t r = m + 1; r < n; ++r) {
      const double f = q[r][m] / q[m][m];
      for (std::size_t c = m; c < n; ++c) q[r][c] -= f * q[m][c];
      b[r] -= f * b[m];
    }
  }
  std::vector<double> x(n, 0.0);
  for (std::size_t i = n; i-- > 0;) {
    double s = 0.0;
    for (std::size_t j = i + 1; j < n; ++j) s += q[i][j] * x[j];
    x[i] = (b[i] - s) / q[i][i];
  }
  return x;
}

}  // namespace

Result<double, PyError> sym_partial_derivative(const SymExpr& e, std::span<const PyValue> names,
                                              std::span<const double> point, std::span<const std::uint64_t> orders) {
  std::uint64_t v = 0;
  std::vector<std::size_t> active;
  for (std::size_t i = 0; i < orders.size(); ++i) {
    if (orders[i] == 0) continue;
    active.push_back(i);
    v = orders[i] > std::numeric_limits<std::uint64_t>::max() - v ? std::numeric_limits<std::uint64_t>::max()
                                                                   : v + orders[i];
  }
  if (v == 0) {
    const LineEnv env{names, point, {}};
    auto series = sym_taylor_series(e, SeriesBinder{line_bind, &env}, 0);
    if (!series) return sym_eval_error(series.error());
    return (*series)[0];
  }
  std::vector<double> direction(names.size(), 0.0);
  const std::size_t k = active.size();
  if (k == 1) {
    direction[active[0]] = 1.0;
    return sym_directional_derivative(e, names, point, direction, v);
  }
  if (k > k_partial_active_max) return too_many_variables();
  const auto n = fit_size(k, v);
  if (!n) return too_many_variables();

  const auto indices = sym_multi_indices(k, v);
  std::size_t wanted = 0;
  for (std::size_t a = 0; a < indices.size(); ++a) {
    bool same = true;
    for (std::size_t m = 0; m < k; ++m) same = same && indices[a][m] == orders[active[m]];
    if (same) wanted = a;
  }
  const double v_factorial = factorial(v);
  std::vector<std::vector<double>> q(*n, std::vector<double>(*n, 0.0));
  std::vector<double> b(*n, 0.0);
  std::vector<double> s(k);
  std::vector<double> w(*n);
  std::uint64_t candidates = 1;
  for (std::size_t m = 0; m < k; ++m) candidates *= 5;
  for (std::uint64_t i = 0; i < candidates; ++i) {
    std::uint64_t digits = i;
    for (std::size_t m = 0; m < k; ++m, digits /= 5) s[m] = static_cast<double>(digits % 5) - 2.0;
    if (!(s[0] > 0.0)) continue;
    for (std::size_t m = 0; m < k; ++m) direction[active[m]] = s[m];
    auto y = sym_directional_derivative(e, names, point, direction, v);
    if (!y) return y.error();
    for (std::size_t a = 0; a < *n; ++a) {
      double product = 1.0;
      for (std::size_t m = 0; m < k; ++m)
        product *= std::pow(s[m], static_cast<double>(indices[a][m])) / factorial(indices[a][m]);
      w[a] = v_factorial * product;
    }
    for (std::size_t a = 0; a < *n; ++a) {
      b[a] += *y * w[a];
      for (std::size_t c = 0; c < *n; ++c) q[a][c] += w[a] * w[c];
    }
  }
  return solve(q, b)[wanted];
}

}  // namespace telvar
