#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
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

// The solution of the normal equations [X'WX | X'Wz]; through the runtime's values when a float on the
// way is not finite or the system is singular, for their answer or their refusal.
std::array<double, 4> solved(const std::array<double, 20>& system) {
  std::array<double, 4> out{};
  std::array<double, 20> work = system;
  if (orv_solve_linear_floats(work, 4, out)) return out;
  std::vector<PyValue> A;
  std::vector<PyValue> r;
  for (std::size_t a = 0; a < 4; ++a) {
    std::vector<PyValue> items;
    for (std::size_t c = 0; c < 4; ++c) items.push_back(PyValue::make_float(system[a * 5 + c]));
    A.push_back(orv_list_from(std::move(items)).py());
    r.push_back(PyValue::make_float(system[a * 5 + 4]));
  }
  const V x = orv_solve_linear(orv_list_from(std::move(A)), orv_list_from(std::move(r)));
  for (std::size_t j = 0; j < 4; ++j) out[j] = to_f64(x[static_cast<std::int64_t>(j)]);
  return out;
}

// max(abs(after[j] − before[j]) for j): as Python's max when a value is no number.
double largest_change(const std::array<double, 4>& after, const std::array<double, 4>& before) {
  std::array<double, 4> changes{};
  bool finite = true;
  for (std::size_t j = 0; j < 4; ++j) {
    changes[j] = std::fabs(after[j] - before[j]);
    finite = finite && std::isfinite(changes[j]);
  }
  if (!finite) {
    std::vector<PyValue> items;
    for (const double x : changes) items.push_back(PyValue::make_float(x));
    return to_f64(max_of(orv_list_from(std::move(items))));
  }
  double largest = changes[0];
  for (const double x : changes) largest = std::max(largest, x);
  return largest;
}

// max(1.0, max(abs(b_j))), as Python's max gives it.
double largest_coefficient(const std::array<double, 4>& b) {
  bool finite = true;
  for (const double x : b) finite = finite && std::isfinite(x);
  if (!finite) {
    const V magnitudes = list_of();
    for (const double x : b) magnitudes.method("append", V(std::fabs(x)));
    return to_f64(max(V(1.0), max_of(magnitudes)));
  }
  double largest = std::fabs(b[0]);
  for (const double x : b) largest = std::max(largest, std::fabs(x));
  return std::max(1.0, largest);
}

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

  // The iterations work on the coefficients, the columns and the flows as floats, read once, with each
  // product and quotient taken in the order the formulas are written and each sum exactly rounded as
  // math.fsum gives it: the same floats that the runtime's values would give, without a value per term
  // (the figures re-solve the fit hundreds of times, each of up to 100 iterations, which cannot stop
  // early: near the optimum the steps wander at rounding level and decide the last digits).
  std::array<double, 4> b{to_f64(log(mean)), 0.0, 0.0, 0.0};
  double step = std::numeric_limits<double>::infinity();
  std::array<std::vector<double>, 4> cols;
  for (std::size_t c = 0; c < 4; ++c)
    for (const V& x : columns[c]) cols[c].push_back(to_f64(x));
  std::vector<double> flow_values;
  flow_values.reserve(rows);
  for (const V& t : flows) flow_values.push_back(to_f64(t));
  std::vector<double> mu(rows);
  std::vector<double> z(rows);
  std::vector<double> terms(rows);
  std::array<double, 20> system{};  // [X'WX | X'Wz], row by row
  for (int iteration = 0; iteration < k_max_iterations; ++iteration) {
    for (std::size_t i = 0; i < rows; ++i) {
      std::array<double, 4> parts;
      VouchedSum sum;
      for (std::size_t j = 0; j < 4; ++j) {
        parts[j] = b[j] * cols[j][i];
        sum.add(parts[j]);
      }
      const std::optional<double> vouched = sum.total(4);
      const double eta = vouched ? *vouched : orv_fsum_floats(parts);
      // A fitted mean that leaves the floats' range (exp overflows, or underflows to zero, as when many
      // flows are zero) means the fit runs away: that is a refusal of these data, not a fault.
      const double m = std::exp(eta);
      orv_require(std::isfinite(m) && m > 0.0, "the Poisson fit did not converge");
      mu[i] = m;
      z[i] = eta + (flow_values[i] - mu[i]) / mu[i];
    }
    // The 20 sums of X'WX and X'Wz run side by side; a sum that cannot be vouched for is taken again
    // through fsum's partials.
    const std::array<const std::vector<double>*, 5> factors{&cols[0], &cols[1], &cols[2], &cols[3], &z};
    std::array<VouchedSum, 20> sums{};
    for (std::size_t i = 0; i < rows; ++i)
      for (std::size_t a = 0; a < 4; ++a) {
        const double weighted = mu[i] * cols[a][i];
        for (std::size_t c = 0; c < 5; ++c) sums[a * 5 + c].add(weighted * (*factors[c])[i]);
      }
    for (std::size_t a = 0; a < 4; ++a)
      for (std::size_t c = 0; c < 5; ++c) {
        if (const std::optional<double> total = sums[a * 5 + c].total(rows)) {
          system[a * 5 + c] = *total;
          continue;
        }
        for (std::size_t i = 0; i < rows; ++i) terms[i] = (mu[i] * cols[a][i]) * (*factors[c])[i];
        system[a * 5 + c] = orv_fsum_floats(terms);
      }
    const std::array<double, 4> b_new = solved(system);
    step = largest_change(b_new, b);
    b = b_new;
    if (step < 1e-14 * largest_coefficient(b)) break;
  }
  orv_require(V(step) < V(1e-9) * V(largest_coefficient(b)), "the Poisson fit did not converge");

  return orv_round_outputs(
      dict_of({{"k", exp(V(b[0]))}, {"alpha", V(b[1])}, {"beta", V(b[2])}, {"gamma", -V(b[3])}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_gravity_model_poisson_fit_compute>("orv_gravity_model_poisson_fit");

}  // namespace telvar::model
