#include "capabilities/spatial_statistics/spatial_statistics.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "capabilities/spatial_statistics/global_autocorrelation.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Geary's contiguity ratio of y under the weights W (row-standardised first under "row"):
//   C = (n − 1) Σ_i Σ_j w_ij (y_i − y_j)² / (2 S0 Σ_i z_i²),   E[C] = 1,
//   V_N[C] = [(2 S1 + S2)(n − 1) − 4 S0²] / [2 (n + 1) S0²],
//   V_R[C] = {(n − 1) S1 [n² − 3n + 3 − (n − 1) b2] − ¼ (n − 1) S2 [n² + 3n − 6 − (n² − n + 2) b2]
//             + S0² [n² − 3 − (n − 1)² b2]} / [n (n − 2)(n − 3) S0²],
// z = y − ȳ, b2 = m4 / m2² the sample kurtosis (moments divided by n), S0, S1, S2 the weight sums; z
// scores (C − 1) / √V. Source: A. D. Cliff and J. K. Ord, "Spatial Processes: Models & Applications",
// Pion (1981), §1.5 and §2.3.
V orv_gearys_c_compute(const V& y, const V& W, const V& transform) {
  const GlobalInputs in = orv_global_inputs(y, W, transform);
  const V& n = in.n;
  const V& Wm = in.W;
  const auto [S0, S1, S2] = unpack<3>(orv_weights_moments(Wm));
  const V m2sum = orv_deviation_square_sum(in.z);

  // The differences are of the values themselves, not of the deviations.
  const std::int64_t count = as_i64(n);
  const std::vector<V>& values = in.values;
  const V num = orv_pair_sum(
      Wm, count, [&](const V& w, std::size_t i, std::size_t j) { return w * pow(values[i] - values[j], 2); });
  const V C = ((n - 1) * num) / ((V(2) * S0) * m2sum);

  const V VC_norm = ((V(2) * S1 + S2) * (n - 1) - (V(4) * S0) * S0) / (((V(2) * (n + 1)) * S0) * S0);
  const V b2 = orv_sample_kurtosis(in.z, m2sum, n);
  const V A = ((n - 1) * S1) * ((((n * n) - (V(3) * n)) + 3) - (n - 1) * b2);
  const V B = ((V(0.25) * (n - 1)) * S2) * ((((n * n) + (V(3) * n)) - 6) - (((n * n) - n) + 2) * b2);
  const V D = (S0 * S0) * (((n * n) - 3) - pow(n - 1, 2) * b2);
  const V VC_rand = ((A - B) + D) / ((((n * (n - 2)) * (n - 3)) * S0) * S0);

  // With every pair of locations neighbours under one common weight C = 1 for any y: both variances are
  // zero but for rounding residues, whose square roots would make z a quotient of noise.
  const V bound = V(1e-12);
  orv_require(bound < VC_norm && bound < VC_rand,
              "with every pair of locations neighbours C is constant (variance zero, z undefined)");
  const V z_norm = (C - 1) / sqrt(VC_norm);
  const V z_rand = (C - 1) / sqrt(VC_rand);
  return orv_round_outputs(
      dict_of({{"C", C}, {"VC_norm", VC_norm}, {"z_norm", z_norm}, {"VC_rand", VC_rand}, {"z_rand", z_rand}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_gearys_c_compute>("orv_gearys_c");

}  // namespace telvar::model
