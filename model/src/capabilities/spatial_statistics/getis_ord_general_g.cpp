#include "capabilities/spatial_statistics/spatial_statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "capabilities/spatial_statistics/global_autocorrelation.h"
#include "formula/exact_decimal.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// Whole numbers k_i with y_i = k_i · 2^E for one E: the double's mantissa without its trailing zero
// bits, shifted onto the smallest exponent of all. G and E[G²] are ratios of sums of equal degree in y,
// so 2^E drops out and every sum of the statistic is taken exactly on the k_i.
std::vector<V> common_scale_integers(const std::vector<V>& values) {
  std::vector<std::int64_t> mantissas;
  std::vector<int> exponents;
  mantissas.reserve(values.size());
  exponents.reserve(values.size());
  for (const V& v : values) {
    int e = 0;
    const double f = std::frexp(to_f64(v), &e);
    auto m = static_cast<std::int64_t>(std::ldexp(f, 53));
    const int zeros = std::countr_zero(static_cast<std::uint64_t>(m));
    mantissas.push_back(m >> zeros);
    exponents.push_back(e - 53 + zeros);
  }
  const int least = exponents.empty() ? 0 : *std::min_element(exponents.begin(), exponents.end());
  std::vector<V> k;
  k.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    k.push_back(V(static_cast<long long>(mantissas[i])) * pow(V(2), V(exponents[i] - least)));
  return k;
}

}  // namespace

// The general G of positive values y under binary weights W, with m_p = Σ_i y_i^p:
//   G = Σ_i Σ_{j≠i} w_ij y_i y_j / (m1² − m2),   E[G] = S0 / (n (n − 1)),
//   E[G²] = (B0 m2² + B1 m4 + B2 m1² m2 + B3 m1 m3 + B4 m1⁴) / ((m1² − m2)² n (n − 1)(n − 2)(n − 3)),
//   B0 = (n² − 3n + 3) S1 − n S2 + 3 S0²,     B1 = −[(n² − n) S1 − 2n S2 + 6 S0²],
//   B2 = −[2n S1 − (n + 3) S2 + 6 S0²],       B3 = 4 (n − 1) S1 − 2 (n + 1) S2 + 8 S0²,
//   B4 = S1 − S2 + S0²,
// V[G] = E[G²] − E[G]² and z = (G − E[G]) / √V[G]. Source: A. Getis and J. K. Ord, "The analysis of
// spatial association by use of distance statistics", Geographical Analysis 24 (1992) 189–206.
// In doubles m1² − m2 and E[G²] − E[G]² cancel to nothing when one value dominates or the values differ
// in their last digits only, so G, its moments and G − E[G] are taken exactly, in whole numbers and
// fractions, and rounded once.
V orv_getis_ord_general_g_compute(const V& y, const V& W) {
  const V n = len(y);
  orv_statistic_values(y, 4);
  const std::int64_t count = as_i64(n);
  const std::vector<V> values = orv_positive_values(y, count);
  const V Wm = orv_weights_matrix(W, n, V::str("none"), {.binary = true});

  const auto [s0, s1, s2] = unpack<3>(orv_weights_moments(Wm));
  const V S0 = fraction(s0), S1 = fraction(s1), S2 = fraction(s2);
  const std::vector<V> k = common_scale_integers(values);
  V K1(0), K2(0), K3(0), K4(0), num(0);
  for (std::int64_t i = 0; i < count; ++i) {
    const V& ki = k[static_cast<std::size_t>(i)];
    const V square = ki * ki;
    K1 += ki;
    K2 += square;
    K3 += square * ki;
    K4 += square * square;
    // The weights are 0 or 1 here, so a row's weighted sum is the sum of its neighbours' values.
    const V row = Wm[V(i)];
    V lag(0);
    for (std::int64_t j = 0; j < count; ++j)
      if (!(row[V(j)] == V(0))) lag += k[static_cast<std::size_t>(j)];
    num += ki * lag;
  }
  const V D = K1 * K1 - K2;  // Σ_{i≠j} k_i k_j, above 0 for positive values
  const V G = fraction(num, D);
  const V pairs = n * (n - 1);
  const V EG = S0 / pairs;
  const V B0 = ((((n * n) - (V(3) * n)) + 3) * S1 - n * S2) + (V(3) * S0) * S0;
  const V B1 = -((((n * n) - n) * S1 - (V(2) * n) * S2) + (V(6) * S0) * S0);
  const V B2 = -(((V(2) * n) * S1 - (n + 3) * S2) + (V(6) * S0) * S0);
  const V B3 = ((V(4) * (n - 1)) * S1 - (V(2) * (n + 1)) * S2) + (V(8) * S0) * S0;
  const V B4 = (S1 - S2) + S0 * S0;
  const V numerator = ((((B0 * K2) * K2 + B1 * K4) + ((B2 * K1) * K1) * K2) + (B3 * K1) * K3) + B4 * pow(K1, 4);
  const V denominator = ((((D * D) * n) * (n - 1)) * (n - 2)) * (n - 3);
  const V VG = numerator / denominator - EG * EG;

  // With binary weights, S0 reaches n (n − 1) only when every pair of locations are neighbours; G is then
  // 1 for any y and its variance exactly zero.
  orv_require(S0 < pairs && V(0) < VG,
              "with every pair of locations neighbours G is constant (variance zero, z undefined)");
  const V z = float_of(G - EG) / sqrt(float_of(VG));
  return orv_round_outputs(
      dict_of({{"G", float_of(G)}, {"EG", float_of(EG)}, {"VG", float_of(VG)}, {"z_norm", z}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_getis_ord_general_g_compute>("orv_getis_ord_general_g");

}  // namespace telvar::model
