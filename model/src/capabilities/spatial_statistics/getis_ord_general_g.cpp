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

// The general G of positive values y under binary weights W, with m_p = Σ_i y_i^p:
//   G = Σ_i Σ_{j≠i} w_ij y_i y_j / (m1² − m2),   E[G] = S0 / (n (n − 1)),
//   E[G²] = (B0 m2² + B1 m4 + B2 m1² m2 + B3 m1 m3 + B4 m1⁴) / ((m1² − m2)² n (n − 1)(n − 2)(n − 3)),
//   B0 = (n² − 3n + 3) S1 − n S2 + 3 S0²,     B1 = −[(n² − n) S1 − 2n S2 + 6 S0²],
//   B2 = −[2n S1 − (n + 3) S2 + 6 S0²],       B3 = 4 (n − 1) S1 − 2 (n + 1) S2 + 8 S0²,
//   B4 = S1 − S2 + S0²,
// V[G] = E[G²] − E[G]² and z = (G − E[G]) / √V[G]. Source: A. Getis and J. K. Ord, "The analysis of
// spatial association by use of distance statistics", Geographical Analysis 24 (1992) 189–206.
V orv_getis_ord_general_g_compute(const V& y, const V& W) {
  const V n = len(y);
  orv_statistic_values(y, 4);
  const std::int64_t count = as_i64(n);
  const std::vector<V> values = orv_positive_values(y, count);
  const V Wm = orv_weights_matrix(W, n, V::str("none"), true, false, false);

  const auto [S0, S1, S2] = unpack<3>(orv_weights_moments(Wm));
  const V num = orv_weighted_pair_sum(Wm, count, values, values);
  V m[5];
  for (int p = 1; p <= 4; ++p) {
    std::vector<PyValue> powers;
    powers.reserve(values.size());
    for (const V& v : values) powers.push_back(pow(v, p).py());
    m[p] = fsum(V(py_list_new(std::move(powers))));
  }
  const V& m1 = m[1];
  const V& m2 = m[2];
  const V& m3 = m[3];
  const V& m4 = m[4];

  const V G = num / (m1 * m1 - m2);
  const V EG = S0 / (n * (n - 1));
  const V B0 = ((((n * n) - (V(3) * n)) + 3) * S1 - n * S2) + (V(3) * S0) * S0;
  const V B1 = -((((n * n) - n) * S1 - (V(2) * n) * S2) + (V(6) * S0) * S0);
  const V B2 = -(((V(2) * n) * S1 - (n + 3) * S2) + (V(6) * S0) * S0);
  const V B3 = ((V(4) * (n - 1)) * S1 - (V(2) * (n + 1)) * S2) + (V(8) * S0) * S0;
  const V B4 = (S1 - S2) + S0 * S0;
  const V numerator = ((((B0 * m2) * m2 + B1 * m4) + ((B2 * m1) * m1) * m2) + (B3 * m1) * m3) + B4 * pow(m1, 4);
  const V denominator = ((((pow((m1 * m1) - m2, 2) * n) * (n - 1)) * (n - 2)) * (n - 3));
  const V EG2 = numerator / denominator;
  const V VG = EG2 - EG * EG;

  // With binary weights, S0 reaches n (n − 1) only when every pair of locations are neighbours; G is then
  // 1 for any y and its variance a rounding residue.
  orv_require(S0 < n * (n - 1) && (V(1e-12) * EG) * EG < VG,
              "with every pair of locations neighbours G is constant (variance zero, z undefined)");
  const V z = (G - EG) / sqrt(VG);
  return orv_round_outputs(dict_of({{"G", G}, {"EG", EG}, {"VG", VG}, {"z_norm", z}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_getis_ord_general_g_compute>("orv_getis_ord_general_g");

}  // namespace telvar::model
