// The model's shared statistics routines: the checks of a variable and of a spatial weights matrix, the
// weight sums of the variance formulas, the two-sided normal p-value, the straight-line least-squares fit
// and the solver of a square linear system. They compute with the runtime's operations (exactly rounded
// sums, true division) so that every caller gets the same last bits, raise the model's Value errors,
// whose messages reach the user unchanged, and pass any other runtime error on.
//
// A spatial weights matrix W is a list of n rows of n numbers; w_ij (row i, column j) is the weight that
// observation i gives to observation j, zero when j is no neighbour of i.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "formula/v.h"

namespace telvar::model {

// A variable's values and their deviations from its mean, both as doubles times one power of two 2^k.
// The mean is the exact one: the deviations are each within an ulp of y_i − ȳ however far the values lie
// from zero, so nearly equal values (1e8 plus small parts) keep every digit their differences hold. The
// power of two is exact and puts the largest deviation in [1, 2): squares, fourth powers and pair
// products of either list neither overflow nor underflow. Statistics that are ratios of like powers of
// the values (Moran's I, Geary's C, the G statistics, their moments and z scores) are unchanged by it.
// Call after orv_statistic_values, whose checks it assumes.
struct ScaledVariable {
  std::vector<double> values;      // y_i · 2^k
  std::vector<double> deviations;  // (y_i − ȳ) · 2^k; all 0.0 when the values are all equal
};
ScaledVariable orv_scaled_variable(const V& values);

// Refuses a variable with fewer than `least_count` values ("give at least 4 observations"), a value that
// is no finite number ("each value must be a finite number"), or values that do not vary ("the values
// must not all be equal"); returns the scaled variable its last check took, for the caller's sums.
ScaledVariable orv_statistic_values(const V& values, const V& least_count);

// The deviations of finite values from their exact mean, each within an ulp of its true value; the sums
// it takes must not overflow (values of at most about 1e300 in magnitude).
std::vector<double> orv_deviations_from_mean(std::span<const double> values);

// The power of two that puts the largest finite magnitude among the items of the lists in [0.5, 1); 1.0
// when there is none. Multiplying by it is exact (short of the subnormals) and dividing undoes it, so a
// formula may work on scaled numbers without overflow or underflow in its squares and products.
double orv_unit_scale(std::initializer_list<const V*> lists);

// The same power of two for one magnitude: 2^−e with |x| = f·2^e, f in [0.5, 1), stopping at 2^1020
// among the subnormals so that the scale stays finite; 1.0 for zero, an infinity or a NaN.
double orv_unit_scale_of(double magnitude);

// orv_unit_scale_of(magnitude) for a magnitude far from unit size (above 2^400, or below 2^-400 and not
// zero), else 1.0: numbers of ordinary size are left unscaled, their squares being safe as they are.
double orv_extreme_scale_of(double magnitude);

// The product of the numerator's factors over the product of the denominator's, each factor split into
// its mantissa and power of two so that no partial product overflows or sinks into the subnormals; only
// the result may. The mantissas combine in the order given, so where the plain formula stays among the
// normal floats it is that formula bit for bit. A zero factor above gives 0.0.
double orv_scaled_quotient(std::initializer_list<double> numerator, std::initializer_list<double> denominator);

// The items of a list each times `by` (a scale from the two above).
std::vector<PyValue> orv_scaled_items(const V& list, const V& by);

// The (weighted) mean centre of the points (x_i, y_i) and their standard distance about it:
//   x̄ = Σ w_i x_i / W,   ȳ = Σ w_i y_i / W,   SD = √( Σ w_i [(x_i − x̄)² + (y_i − ȳ)²] / W ),
// w_i = 1 and W = n (the Int) when `weights` is null. Each axis is summed after a power-of-two scale of
// its own and the deviations are squared after one common to both, so nothing leaves the double range
// or sinks into the subnormals unless an answer does; on ordinary numbers every scale is exact and the
// answers are bit for bit those of the plain formulas. Sums are fsum, products weight first.
struct PointCentre {
  V mean_x, mean_y, distance;
};
PointCentre orv_point_centre(const V& x, const V& y, const std::vector<PyValue>* weights, const V& total);

// A list of runtime Floats.
V orv_float_list(std::span<const double> items);

// The checks a statistic asks of its weights beyond shape, zero diagonal and finite weights >= 0.
struct WeightsChecks {
  bool binary = false;           // every weight 0 or 1
  bool symmetric = false;        // w(i, j) == w(j, i)
  bool islands_allowed = false;  // a row may have no neighbour
};
// Checks W against the n observations (shape, zero diagonal, finite weights >= 0, and the checks asked)
// and returns a new matrix of Floats: each row divided by its exactly rounded sum under the transform
// "row", otherwise the weights as given.
V orv_weights_matrix(const V& W, const V& n, const V& transform, WeightsChecks checks);

// The weights of W read in place, when W is a List of n Lists of n Floats; valid while W is unchanged.
class FloatMatrix {
 public:
  explicit FloatMatrix(std::vector<const PyValue*> rows) : rows_(std::move(rows)) {}
  double at(std::size_t i, std::size_t j) const { return rows_[i][j].as_float(); }

 private:
  std::vector<const PyValue*> rows_;
};
std::optional<FloatMatrix> orv_float_matrix(const V& W, std::int64_t n);

// The tuple (S0, S1, S2) of the weight sums of W: the sum of the weights, half the sum of (w_ij + w_ji)²
// over all pairs, and the sum of (row sum + column sum)² over the observations.
V orv_weights_moments(const V& W);

// The two-sided p-value erfc(|z| / √2) of a standard normal z score.
V orv_normal_p_value(const V& z);

// The tuple (intercept, slope, r_squared) of the least-squares line y = intercept + slope·x; refuses x
// values that do not vary ("the x values must not all be equal"). Equal y values give slope 0.0 and
// r_squared 1.0.
V orv_linear_fit(const V& x, const V& y);

// An exactly rounded sum of finite floats when cheap arithmetic can vouch for it: the sum s is formed
// with the rounding error of every addition kept (each exact by Knuth's TwoSum), so the true sum is
// s + E with E the sum of those errors; their floating sum e is within n·u·Σ|err| of E. When the rounded
// r = s + e lies closer to the true sum than half the gap to either neighbour, r is what math.fsum
// returns. total() gives nothing when that is not shown (or the sum is zero, whose sign fsum decides,
// or a term is not finite): the caller then sums through fsum's own partials. Several of these run side
// by side overlap their additions.
// Source: D. E. Knuth, "The Art of Computer Programming", vol. 2, 3rd ed. (1997), §4.2.2 (TwoSum);
// T. Ogita, S. M. Rump, S. Oishi, "Accurate Sum and Dot Product", SIAM J. Sci. Comput. 26 (2005).
struct VouchedSum {
  double s = 0.0;
  double e = 0.0;
  double magnitude = 0.0;

  void add(double a) {
    const double t = s + a;
    const double v = t - s;
    const double err = (s - (t - v)) + (a - v);
    s = t;
    e += err;
    magnitude += std::fabs(err);
  }
  // The sum of the `count` terms added, when vouched for.
  std::optional<double> total(std::size_t count) const;
};

inline std::optional<double> VouchedSum::total(std::size_t count) const {
  // An infinite or NaN term leaves s so; tiny errors could fall below the bound's own resolution.
  if (!std::isfinite(s) || !std::isfinite(magnitude) || (magnitude != 0.0 && magnitude < 0x1p-960))
    return std::nullopt;
  const double r = s + e;
  const double v = r - s;
  const double d = (s - (r - v)) + (e - v);  // r + d == s + e exactly
  if (r == 0.0 || !std::isfinite(r)) return std::nullopt;
  // 4u per term: twice the bound of the errors' recursive sum, covering the roundings of magnitude.
  const double bound = std::fabs(d) + static_cast<double>(count) * 0x1p-51 * magnitude;
  // The gaps to the neighbours of |r| (a finite, non-zero double): its bits one down and one up.
  const double ar = std::fabs(r);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(ar);
  const double below = ar - std::bit_cast<double>(bits - 1);
  const double above = std::bit_cast<double>(bits + 1) - ar;
  if (bound < 0.5 * std::min(below, above)) return r;
  return std::nullopt;
}

// math.fsum of the floats, raising as it does; cheaper when plain arithmetic can vouch for the rounding.
double orv_fsum_floats(std::span<const double> terms);

// Counts, per thread, of work whose growth with the input the tests watch; they only grow.
struct OrvWorkCounts {
  std::uint64_t factorisations = 0;  // eliminations of a square system (orv_lu_factor_floats)
  std::uint64_t gini_terms = 0;      // terms of the segregation Gini index's sum
};
inline thread_local OrvWorkCounts t_work_counts;

// The elimination of A (n × n finite floats, row by row) with partial pivoting, kept so that any number
// of right-hand sides can be solved against it: each then gets the bits orv_solve_linear_floats gives.
struct FloatLu {
  std::size_t count = 0;
  std::vector<double> U;              // the eliminated rows, row by row
  std::vector<double> L;              // the multiplier of row r at step c, at r · count + c
  std::vector<std::size_t> pivots;    // the row swapped into place c at step c
};
// False when an entry is not finite or a pivot is not above 1e-13 · max|a_ij| (a singular system).
bool orv_lu_factor_floats(std::span<const double> A, std::size_t count, FloatLu& lu);
// x with A·x = b from the factorised A; b is worked on in place. False when a value on the way is not
// finite.
bool orv_lu_solve_floats(const FloatLu& lu, std::span<double> b, std::span<double> x);

// Solves the augmented system M = [A | b] (n rows of n + 1 finite floats, row by row, worked on in
// place) into x as orv_solve_linear does, when every value on the way is finite; false otherwise (a
// singular system among them), where orv_solve_linear gives the answer or the refusal.
bool orv_solve_linear_floats(std::span<double> M, std::size_t count, std::span<double> x);

// The list of Floats x with A·x = b, by Gaussian elimination with partial pivoting; refuses a system with
// a pivot not above 1e-13 times the largest |coefficient| ("the equations are singular (the data do not
// determine the parameters)"). A and b are left unchanged.
V orv_solve_linear(const V& A, const V& b);

}  // namespace telvar::model
