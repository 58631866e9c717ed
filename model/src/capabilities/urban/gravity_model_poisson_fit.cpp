#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "capabilities/urban/urban_interaction.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"

namespace telvar::model {

// The unconstrained gravity model T_i ~ Poisson(μ_i), ln μ_i = ln k + α ln O_i + β ln D_i − γ ln d_i,
// fitted by maximum likelihood with iteratively reweighted least squares (Newton's method for the log
// link): each iteration solves X'WX b = X'Wz with weights W = μ and working response
// z = η + (T − μ)/μ. Source: P. McCullagh, J. A. Nelder, "Generalized Linear Models", 2nd ed., Chapman
// & Hall (1989), §2.5; for the gravity model, A. S. Fotheringham, M. E. O'Kelly, "Spatial Interaction
// Models", Kluwer (1989). Poisson maximum likelihood keeps zero flows, which a log-linear least-squares
// fit cannot take.
// The steps of a fit usually settle at rounding level above the break bound, so most fits run all 100
// iterations and the looser acceptance bound decides.

namespace {

constexpr int k_max_iterations = 100;

}  // namespace

V orv_gravity_model_poisson_fit_compute(const V& T, const V& O, const V& D, const V& d) {
  const V n = len(T);
  orv_require(n == len(O) && len(O) == len(D) && len(D) == len(d) && V(6) <= n,
              "give the flow, origin mass, destination mass and distance of each pair (at least 6 pairs)");
  const std::int64_t count = as_i64(n);
  const auto rows = static_cast<std::size_t>(count);
  // The flows as read once here: nothing changes the lists during the fit.
  std::vector<V> flows(rows);
  for (std::int64_t i = 0; i < count; ++i) {
    flows[static_cast<std::size_t>(i)] = T[V(i)];
    orv_check_nonnegative_value("each flow", flows[static_cast<std::size_t>(i)]);
  }
  const V masses = O + D + d;
  const std::int64_t mass_count = as_i64(len(masses));
  for (std::int64_t i = 0; i < mass_count; ++i) orv_check_positive_value("masses and distances", masses[V(i)]);

  const V ones = list_of(1.0) * n;
  std::array<V, 4> X{ones, list_of(), list_of(), list_of()};
  const std::array<const V*, 3> sources{&O, &D, &d};
  for (std::size_t c = 0; c < 3; ++c)
    for (std::int64_t i = 0; i < count; ++i) X[c + 1].method("append", log((*sources[c])[V(i)]));
  for (std::size_t c = 1; c < 4; ++c)
    orv_require(V(0) < max_of(X[c]) - min_of(X[c]), "masses and distances must vary across the pairs");
  // The columns' items, read in place by the iterations below.
  std::array<std::vector<V>, 4> columns;
  for (std::size_t c = 0; c < 4; ++c)
    for (const PyValue& x : orv_items_of(X[c])) columns[c].emplace_back(x);

  const V mean = fsum(T) / n;
  orv_require(V(0) < mean, "the flows must not all be zero");

  V b = list_of(log(mean), 0.0, 0.0, 0.0);
  V step = V(std::numeric_limits<double>::infinity());
  const auto largest_coefficient = [&] {
    const V magnitudes = list_of();
    for (int j = 0; j < 4; ++j) magnitudes.method("append", abs(b[j]));
    return max(V(1.0), max_of(magnitudes));
  };
  // The iterations work on the columns and the flows as floats, read once, with each product and quotient
  // taken in the order the formulas are written and each sum through math.fsum's own partials: the same
  // floats that the runtime's values would give, without a value per term (the figures re-solve the fit
  // hundreds of times, each of up to 100 iterations).
  std::array<std::vector<double>, 4> cols;
  for (std::size_t c = 0; c < 4; ++c)
    for (const V& x : columns[c]) cols[c].push_back(to_f64(x));
  std::vector<double> flow_values;
  flow_values.reserve(rows);
  for (const V& t : flows) flow_values.push_back(to_f64(t));
  const auto fsum_of = [rows](const auto& term) {
    PyFsum sum;
    for (std::size_t i = 0; i < rows; ++i)
      if (auto e = sum.add_float(term(i))) raise(std::move(*e));
    return sum.total();
  };
  std::vector<double> mu(rows);
  std::vector<double> z(rows);
  for (int iteration = 0; iteration < k_max_iterations; ++iteration) {
    const std::array<V, 4> coefficients{b[0], b[1], b[2], b[3]};
    const std::array<double, 4> coefficient_values{to_f64(coefficients[0]), to_f64(coefficients[1]),
                                                   to_f64(coefficients[2]), to_f64(coefficients[3])};
    for (std::size_t i = 0; i < rows; ++i) {
      PyFsum parts;
      for (std::size_t j = 0; j < 4; ++j)
        if (auto e = parts.add_float(coefficient_values[j] * cols[j][i])) raise(std::move(*e));
      const V eta = V(parts.total());
      const V m = exp(eta);
      mu[i] = to_f64(m);
      // A mean that underflows to zero raises the division's own error, as the values would.
      z[i] = mu[i] == 0.0 ? to_f64(eta + (flows[i] - m) / m) : to_f64(eta) + (flow_values[i] - mu[i]) / mu[i];
    }
    std::vector<PyValue> A;
    std::vector<PyValue> r;
    A.reserve(4);
    r.reserve(4);
    for (std::size_t a = 0; a < 4; ++a) {
      std::vector<PyValue> row;
      row.reserve(4);
      for (std::size_t c = 0; c < 4; ++c)
        row.push_back(fsum_of([&](std::size_t i) { return (mu[i] * cols[a][i]) * cols[c][i]; }));
      A.push_back(orv_list_from(std::move(row)).py());
      r.push_back(fsum_of([&](std::size_t i) { return (mu[i] * cols[a][i]) * z[i]; }));
    }
    const V b_new = orv_solve_linear(orv_list_from(std::move(A)), orv_list_from(std::move(r)));
    std::vector<PyValue> changes;
    changes.reserve(4);
    for (int j = 0; j < 4; ++j) changes.push_back(abs(b_new[j] - coefficients[static_cast<std::size_t>(j)]).py());
    step = max_of(orv_list_from(std::move(changes)));
    b = b_new;
    if (step < 1e-14 * largest_coefficient()) break;
  }
  orv_require(step < 1e-9 * largest_coefficient(), "the Poisson fit did not converge");

  return orv_round_outputs(
      dict_of({{"k", exp(b[0])}, {"alpha", b[1]}, {"beta", b[2]}, {"gamma", -b[3]}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_gravity_model_poisson_fit_compute>("orv_gravity_model_poisson_fit");

}  // namespace telvar::model
