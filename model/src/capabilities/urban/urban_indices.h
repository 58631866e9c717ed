// Computes of the urban indices: the exposure and evenness dimensions of the residential segregation of
// one group over areal units, the rank-size rule of a settlement system and the density gradient of a
// city. Each takes its inputs in the pack's order and gives the dict of its outputs rounded to 12
// significant digits, or raises a Value error that names what it refuses.
#pragma once

#include <vector>

#include "formula/v.h"

namespace telvar::model {

// The units of a segregation index: counts x_i, totals t_i and the rest y_i = t_i − x_i, all scaled by
// one power of two, with the unit shares p_i = x_i / t_i and q_i = y_i / t_i; X, T the sums, P = X / T
// the group's share and Q = Y / T the rest's.
struct SegregationUnits {
  std::vector<double> x, t, y, p, q;
  double X = 0.0, T = 0.0, P = 0.0, Q = 0.0;

  // The unit shares and the overall share of the smaller side, the rest's where Q < P, else the group's:
  // p_i − P = Q − q_i, and the differences of the smaller shares keep their digits when the group is
  // nearly everyone (p_i = 1 − 2e-16 against P = 1 − 1e-16).
  const std::vector<double>& smaller_shares() const { return Q < P ? q : p; }
  double smaller_overall() const { return Q < P ? Q : P; }
};

// The checks shared by both segregation capabilities, unit by unit: x_i a count >= 0, t_i a total > 0,
// x_i <= t_i; then a group present but not the whole population, with shares P and Q that the floats
// can hold.
SegregationUnits orv_segregation_inputs(const V& x, const V& t);

// {isolation, exposure, correlation_ratio}: the isolation index xPx, the interaction index xPy and the
// correlation ratio eta² of the group with counts x in units of totals t.
V orv_segregation_exposure_compute(const V& x, const V& t);

// {dissimilarity, gini, theil_h}: the index of dissimilarity, the segregation Gini index and Theil's
// entropy index H of the group with counts x in units of totals t.
V orv_segregation_evenness_compute(const V& x, const V& t);

// The entropy of a split into the shares q and `rest` (1 − q as a ratio of its own, which does not
// cancel) in natural units, 0 where either is 0.
double orv_segregation_entropy(double q, double rest);

// {q, P1_fit, r_squared, primacy}: the rank-size exponent and fitted first size of P_r = P_1 r^-q, the R²
// of the log-log fit, and the ratio of the two largest populations.
V orv_rank_size_rule_compute(const V& populations);

// {D0, b, r_squared, half_distance}: Clark's model D(r) = D0 e^(−b r) fitted to the densities D at the
// distances r, the R² of the log-linear fit and ln 2 / b (None unless b > 0).
V orv_density_gradient_compute(const V& r, const V& D);

}  // namespace telvar::model
