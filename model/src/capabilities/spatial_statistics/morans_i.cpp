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

// Global Moran's I of y under the weights W (row-standardised first under "row"), with z = y − ȳ:
//   I = (n / S0) Σ_i Σ_j w_ij z_i z_j / Σ_i z_i²,   E[I] = −1 / (n − 1),
//   V_N[I] = (n² S1 − n S2 + 3 S0²) / ((n² − 1) S0²) − E[I]²,
//   V_R[I] = [n((n² − 3n + 3) S1 − n S2 + 3 S0²) − b2((n² − n) S1 − 2n S2 + 6 S0²)]
//            / ((n − 1)(n − 2)(n − 3) S0²) − E[I]²,
// b2 = m4 / m2² the sample kurtosis (moments divided by n), S0, S1, S2 the weight sums. z scores
// (I − E[I]) / √V with two-sided normal p-values. Source: A. D. Cliff and J. K. Ord, "Spatial
// Processes: Models & Applications", Pion (1981), §1.5 and §2.3.
V orv_morans_i_compute(const V& y, const V& W, const V& transform) {
  const GlobalInputs in = orv_global_inputs(y, W, transform);
  const V& n = in.n;
  const V& Wm = in.W;
  const auto [S0, S1, S2] = unpack<3>(orv_weights_moments(Wm));
  const V m2 = orv_deviation_square_sum(in.z);
  const V a = n / S0;

  const V num = orv_weighted_pair_sum(Wm, as_i64(n), in.z, in.z);
  const V I = (a * num) / m2;
  const V EI = (-V(1.0)) / (n - 1);

  const V VI_norm = (((n * n) * S1 - n * S2) + (V(3) * S0) * S0) / ((((n * n) - 1) * S0) * S0) - EI * EI;
  const V b2 = orv_sample_kurtosis(in.z, m2, n);
  const V A = n * (((((n * n) - (V(3) * n)) + 3) * S1 - n * S2) + (V(3) * S0) * S0);
  const V B = b2 * ((((n * (n - 1)) * S1 - (V(2) * n) * S2) + (V(6) * S0) * S0));
  const V D = ((((n - 1) * (n - 2)) * (n - 3)) * S0) * S0;
  const V VI_rand = (A - B) / D - EI * EI;

  // With every pair of locations neighbours under one common weight I = E[I] for any y: both variances
  // are zero but for rounding residues, whose square roots would make z a quotient of noise.
  const V bound = (V(1e-12) * EI) * EI;
  orv_require(bound < VI_norm && bound < VI_rand,
              "with every pair of locations neighbours I is constant (variance zero, z undefined)");
  const V z_norm = (I - EI) / sqrt(VI_norm);
  const V z_rand = (I - EI) / sqrt(VI_rand);
  return orv_round_outputs(dict_of({{"I", I},
                                    {"EI", EI},
                                    {"VI_norm", VI_norm},
                                    {"z_norm", z_norm},
                                    {"p_norm", orv_normal_p_value(z_norm)},
                                    {"VI_rand", VI_rand},
                                    {"z_rand", z_rand},
                                    {"p_rand", orv_normal_p_value(z_rand)}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_morans_i_compute>("orv_morans_i");

}  // namespace telvar::model
