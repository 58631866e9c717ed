#include <array>
#include <cstdint>
#include <limits>

#include "capabilities/urban/urban_interaction.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/statistics.h"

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
  for (std::int64_t i = 0; i < count; ++i) orv_check_nonnegative_value("each flow", T[V(i)]);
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

  const V mean = fsum(T) / n;
  orv_require(V(0) < mean, "the flows must not all be zero");

  V b = list_of(log(mean), 0.0, 0.0, 0.0);
  V step = V(std::numeric_limits<double>::infinity());
  const auto largest_coefficient = [&] {
    const V magnitudes = list_of();
    for (int j = 0; j < 4; ++j) magnitudes.method("append", abs(b[j]));
    return max(V(1.0), max_of(magnitudes));
  };
  for (int iteration = 0; iteration < k_max_iterations; ++iteration) {
    const V mu = list_of();
    const V z = list_of();
    for (std::int64_t i = 0; i < count; ++i) {
      const V terms = list_of();
      for (std::size_t j = 0; j < 4; ++j) terms.method("append", b[static_cast<int>(j)] * X[j][V(i)]);
      const V eta = fsum(terms);
      const V m = exp(eta);
      mu.method("append", m);
      z.method("append", eta + (T[V(i)] - m) / m);
    }
    const V A = list_of();
    const V r = list_of();
    for (std::size_t a = 0; a < 4; ++a) {
      const V row = list_of();
      for (std::size_t c = 0; c < 4; ++c) {
        const V terms = list_of();
        for (std::int64_t i = 0; i < count; ++i) terms.method("append", (mu[V(i)] * X[a][V(i)]) * X[c][V(i)]);
        row.method("append", fsum(terms));
      }
      A.method("append", row);
      const V terms = list_of();
      for (std::int64_t i = 0; i < count; ++i) terms.method("append", (mu[V(i)] * X[a][V(i)]) * z[V(i)]);
      r.method("append", fsum(terms));
    }
    const V b_new = orv_solve_linear(A, r);
    const V changes = list_of();
    for (int j = 0; j < 4; ++j) changes.method("append", abs(b_new[j] - b[j]));
    step = max_of(changes);
    b = b_new;
    if (step < 1e-14 * largest_coefficient()) break;
  }
  orv_require(step < 1e-9 * largest_coefficient(), "the Poisson fit did not converge");

  return orv_round_outputs(
      dict_of({{"k", exp(b[0])}, {"alpha", b[1]}, {"beta", b[2]}, {"gamma", -b[3]}}));
}

}  // namespace telvar::model
