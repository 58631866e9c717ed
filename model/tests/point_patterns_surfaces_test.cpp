// Trend surfaces, kernel density, inverse-distance weighting and the empirical semivariogram through the
// procedure runner and through the solve. Reference values, computed once for samples of our own:
//   numpy 1.24 linalg.lstsq of the design matrix (1, x, y[, x², xy, y²]) for trend coefficients and R²
//   (an orthogonal method where the capability solves the normal equations: within 1e-9, relative);
//   CPython 3.11 from the formulas (math.exp, math.hypot, ** and math.fsum) for the kernel density, the
//   intensity and the IDW estimate (within 1e-11, relative);
//   R 4.2 gstat 2.1-0 variogram(z ~ 1, boundaries = the bin edges) for the semivariogram, on samples with no
//   pair distance on an edge, since gstat's bins hold their upper edge (within 1e-11, relative).
// The outputs carry 12 significant digits: values quoted to 12 digits compare exactly.
//
// --- Helpers ---
// --- Trend surface ---
// --- Kernel density ---
// --- IDW interpolation ---
// --- Empirical semivariogram ---
// --- Through the solve ---
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "capabilities/geostatistics/geostatistics.h"
#include "geodesy_solve_support.h"
#include "runtime/meter.h"

namespace telvar::model {
namespace {

using namespace testing_support;
using Values = std::vector<double>;

// --- Helpers ---

constexpr double k_ref = 1e-11;  // relative tolerance against references from the same formulas
// Solving the normal equations squares the condition number of the design matrix, so more digits
// are lost than with an orthogonal method. The numpy cases therefore get a hundred times the slack
// of k_ref.
constexpr double k_lstsq = 1e-9;  // relative tolerance against least squares by another method
// Infinity and NaN serve here as inputs for the refusal cases, never as expected results: both
// feed the query point checks, and infinity also the bandwidth check.
const double k_inf = std::numeric_limits<double>::infinity();
const double k_nan = std::numeric_limits<double>::quiet_NaN();

// --- Trend surface ---

ProcedureResult trend(Values x, Values y, Values z, std::int64_t order) {
  // The lists come in by value and are moved into the named inputs, so a test that passes a const
  // case hands over copies and the case stays intact.
  return run("orv_trend_surface", {{"x", vec(std::move(x))},
                                   {"y", vec(std::move(y))},
                                   {"z", vec(std::move(z))},
                                   {"order", Coerced::integer(order)}});
}

// A grid of three columns by two rows, listed row by row. It determines a plane, but its six
// samples are one too few for the order-2 surface, so the refusal tests use it as well.
const Values k_grid_x = {0, 1, 2, 0, 1, 2}, k_grid_y = {0, 0, 0, 1, 1, 1};

// Coefficients follow the columns of the design matrix: 1, x, y for order 1, then x², xy, y² for
// order 2. The list therefore has three or six entries, and a change of column order would fail
// here.
TEST(PointPatternsTrendSurface, FitsThePlaneOrTheQuadratic) {
  struct Case {
    Values x, y, z;
    std::int64_t order;
    Values coefficients;
    // A tolerance of 0 asks for equality, which suits references quoted to 12 digits. References
    // with more digits need a nonzero tolerance, because the output itself has been rounded.
    double r_squared, tolerance;
    const char* source;
  };
  // The first case can be followed by hand. The x slope is (-1 + 5.2 - 2 + 6) / 4 = 2.05, the y
  // slope is the difference of the row means, 4.03333 - 3.06667 = 0.96667, and the intercept is
  // 3.06667 - 2.05 = 1.01667. The third case is z = 1 + x without any residue, hence R² of exactly
  // 1.
  const Case cases[] = {
      {k_grid_x, k_grid_y, {1, 3, 5.2, 2, 4.1, 6}, 1, {1.01666666667, 2.05, 0.966666666667}, 0.998720409469, 0,
       "first template"},
      {{0, 1, 2, 0, 1, 2, 0, 1, 2}, {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0.3, 1.1, 3.9, 1, 2.4, 5.2, 4.1, 5, 8.6}, 2,
       {0.280555555556, -0.208333333333, -0.0916666666667, 1.01666666667, 0.225, 0.966666666667},
       0.997304297001, 0, "second template"},
      {{0, 1, 2, 3}, {0, 1, 0, 1}, {1, 2, 3, 4}, 1, {1.0, 1.0, 0.0}, 1.0, 0, "an exact plane on four samples"},
      {{3.1, 7.4, 1.2, 9.8, 5.5, 2.6, 8.3}, {4.2, 1.9, 8.7, 6.1, 3.3, 5.8, 9.4},
       {12.5, 8.1, 20.3, 15.7, 10.2, 14.9, 22.8}, 1, {3.7589581251179616, 0.06953610605952965, 1.9175602716882754},
       0.9952528297438663, k_lstsq, "numpy lstsq"},
      {{-3.5, -1.2, 0.8, 2.6, 4.1, -2.2}, {1.5, -2.5, 3.2, -0.7, 2.2, 0.3}, {-4.0, -7.5, 1.9, -2.2, 3.6, -3.1}, 1,
       {-2.8894063083689643, 0.76179188412419, 1.3948406799348152}, 0.9793176496882154, k_lstsq,
       "numpy lstsq, negative coordinates"},
      {{0.5, 1.7, 3.2, 4.8, 2.1, 0.9, 3.9, 4.4, 1.3, 2.8}, {0.2, 1.1, 0.7, 2.9, 3.6, 4.1, 4.5, 1.8, 2.4, 3.0},
       {2.1, 3.4, 5.9, 9.8, 7.2, 6.1, 11.5, 7.7, 4.3, 6.9}, 2,
       {1.4256334946515676, 1.3654745090604237, -0.3759744059940072, -0.0058243658365177975, 0.03229493541451722,
        0.2965288723366162},
       0.9957952181603335, k_lstsq, "numpy lstsq, order 2"},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = trend(c.x, c.y, c.z, c.order);
    // The names are asserted before any value is read, because a refusal carries an error in place
    // of these outputs. A failure here leaves the whole test, so the later cases do not run.
    ASSERT_EQ(output_names(r), "coefficients r_squared") << c.source;
    EXPECT_EQ(residual(r), 0.0) << c.source;
    expect_list(list_out(r, "coefficients"), c.coefficients, c.tolerance, c.source);
    EXPECT_TRUE(near_rel(out(r, "r_squared"), c.r_squared, c.tolerance)) << c.source;
  }
}

// The first failing check decides: lengths, order, sample count, the solve, then the values.
TEST(PointPatternsTrendSurface, RefusesInOrder) {
  // Several cases carry two faults at once, and the expected message tells which check runs first.
  // Correcting the second fault in such a case would lose the proof of the order.
  struct Case {
    Values x, y, z;
    std::int64_t order;
    const char* message;
  };
  const char* singular = "the equations are singular (the data do not determine the parameters)";
  // The first case has a short y and also order 3, so its message shows that lengths are checked
  // before the order. The singular cases have linearly dependent columns: a constant y = 5 is five
  // times the column of ones, y = x repeats a column, and for order 2 a y of just 0 and 1 makes y²
  // equal to y. That last one has seven samples, so it gets past the sample count.
  const Case cases[] = {
      {{0, 1, 2, 3}, {0, 1, 0}, {1, 2, 3, 4}, 3, "give one y and one value per x"},
      {{0, 1, 2, 3}, {0, 1, 0, 1}, {1, 2, 3}, 1, "give one y and one value per x"},
      {{0, 1, 2, 3}, {0, 1, 0, 1}, {1, 2, 3, 4}, 3, "the order must be 1 or 2"},
      {{0, 1, 2}, {0, 1, 0}, {1, 2, 4}, 1, "give more than 3 samples for an order-1 surface"},
      {k_grid_x, k_grid_y, {1, 3, 5.2, 2, 4.1, 6}, 2, "give more than 6 samples for an order-2 surface"},
      {{0, 1, 2, 3}, {5, 5, 5, 5}, {1, 2, 3, 4}, 1, singular},
      {{0, 1, 2, 3}, {0, 1, 2, 3}, {1, 2, 3, 4}, 1, singular},
      {{0, 1, 2, 3, 0, 1, 2}, {0, 0, 0, 0, 1, 1, 1}, {1, 2, 3, 4, 5, 6, 7}, 2, singular},
      {{0, 1, 2, 3}, {5, 5, 5, 5}, {2, 2, 2, 2}, 1, singular},  // the singular design comes first
      {k_grid_x, k_grid_y, {5, 5, 5, 5, 5, 5}, 1, "the values must not all be equal"},
      // The mean of six 0.1s is the double above 0.1, so SStot is a residue near 1e-33, not 0.
      {k_grid_x, k_grid_y, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 1, "the values must not all be equal"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(trend(c.x, c.y, c.z, c.order)), c.message) << c.message;
}

// --- Kernel density ---

ProcedureResult density(Values x, Values y, double px, double py, double h, std::string kernel) {
  // The kernel travels as plain text, so a test can pass a name that the procedure has to refuse.
  // The bandwidth is likewise passed on unchecked.
  return run("orv_kernel_density", {{"x", vec(std::move(x))},
                                    {"y", vec(std::move(y))},
                                    {"px", num(px)},
                                    {"py", num(py)},
                                    {"bandwidth", num(h)},
                                    {"kernel", text(std::move(kernel))}});
}

// The intensity is the density times the number of events, so the two agree when there is a single
// event. Each case checks both, which catches a missing or doubled division by the count.
TEST(PointPatternsKernelDensity, GivesTheDensityAndTheIntensityOfEachKernel) {
  struct Case {
    Values x, y;
    double px, py, h;
    const char* kernel;
    double density, intensity, tolerance;
    const char* source;
  };
  // Seen from (1, 0.5), the first three events lie at distances 1.118, 0.5 and 1.118, inside the
  // bandwidth 2, and the fourth at about 6.02, outside it.
  const Values ex = {0, 1, 2, 5}, ey = {0, 1, 0, 5};
  const Values sx = {1.2, 3.4, 2.2, 5.9, 4.1, 0.3}, sy = {2.5, 1.1, 4.4, 3.3, 2.0, 0.8};
  const Values tx = {10, 12.5, 11, 14, 9.5}, ty = {20, 21.5, 23, 19, 22};
  // For the uniform kernel each event inside adds 1/(pi h²) = 0.0795775, so three of them give the
  // intensity 0.238732, and a quarter of that is the density 0.0596831. Epanechnikov weighs by
  // 2/(pi h²) · (1 - d²/h²): 0.159155 · (0.6875 + 0.9375 + 0.6875) = 0.368046. At d = h exactly
  // the two bounded kernels give 0, while the gaussian still gives exp(-1/2)/(8 pi).
  const Case cases[] = {
      {ex, ey, 1, 0.5, 2, "gaussian", 0.0267647992836, 0.107059197135, 0, "first template"},
      {ex, ey, 1, 0.5, 2, "epanechnikov", 0.092011451475, 0.3680458059, 0, "second template"},
      {ex, ey, 1, 0.5, 2, "uniform", 0.0596831036595, 0.238732414638, 0, "uniform kernel"},
      {{3}, {4}, 3, 4, 1, "gaussian", 0.159154943092, 0.159154943092, 0, "one event on the location: 1/(2 pi)"},
      {{3}, {4}, 3, 4, 1, "epanechnikov", 0.636619772368, 0.636619772368, 0, "one event on the location: 2/pi"},
      {{3}, {4}, 3, 4, 1, "uniform", 0.318309886184, 0.318309886184, 0, "one event on the location: 1/pi"},
      {{3}, {0}, 1, 0, 2, "epanechnikov", 0.0, 0.0, 0, "an event at the distance h is outside"},
      {{3}, {0}, 1, 0, 2, "uniform", 0.0, 0.0, 0, "an event at the distance h is outside"},
      {{3}, {0}, 1, 0, 2, "gaussian", 0.02413308815751348, 0.02413308815751348, k_ref, "CPython exp(-1/2)/(8 pi)"},
      {{0}, {0}, 1000, 0, 1, "gaussian", 0.0, 0.0, 0, "exp underflows far away"},
      {sx, sy, 2.7, 2.4, 2.5, "gaussian", 0.01764467215539107, 0.10586803293234644, k_ref, "CPython"},
      {sx, sy, 2.7, 2.4, 2.5, "epanechnikov", 0.03854350749822285, 0.23126104498933708, k_ref, "CPython"},
      {sx, sy, 2.7, 2.4, 2.5, "uniform", 0.033953054526271, 0.20371832715762603, k_ref, "CPython"},
      {tx, ty, 11.5, 21, 1.8, "gaussian", 0.02571068927042295, 0.12855344635211474, k_ref, "CPython"},
      {tx, ty, 11.5, 21, 1.8, "epanechnikov", 0.02413643779552444, 0.12068218897762222, k_ref, "CPython"},
      {tx, ty, 11.5, 21, 1.8, "uniform", 0.01964875840640683, 0.09824379203203415, k_ref, "CPython"},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = density(c.x, c.y, c.px, c.py, c.h, c.kernel);
    ASSERT_EQ(output_names(r), "density intensity") << c.source;
    EXPECT_EQ(residual(r), 0.0) << c.source;
    EXPECT_TRUE(near_rel(out(r, "density"), c.density, c.tolerance)) << c.source << " " << c.kernel;
    EXPECT_TRUE(near_rel(out(r, "intensity"), c.intensity, c.tolerance)) << c.source << " " << c.kernel;
  }
}

// Invalid input comes back as a message, read through error_of. A result outside the range of
// doubles is a different outcome, which output_names reports as "past range".
TEST(PointPatternsKernelDensity, RefusesInOrderAndLeavesArithmeticFailuresUnhandled) {
  struct Case {
    Values x, y;
    double px, py, h;
    const char* kernel;
    const char* message;
  };
  const Values x = {0, 1, 2}, y = {0, 1, 0};
  // The checks run in the order lengths, query point, bandwidth, kernel. The query point cases
  // also have bandwidth 0, and the first bandwidth case also has a misspelt kernel, so each
  // message fixes one step of that order. Two empty lists agree in length and are refused all the
  // same, and the kernel name is case-sensitive.
  const Case cases[] = {
      {x, {0, 1, 0, 1}, 1, 1, 1, "gaussian", "give one y per x"},
      {{}, {}, 1, 1, 1, "gaussian", "give one y per x"},
      {x, y, k_inf, 1, 0, "gaussian", "the query point must be a finite number"},
      {x, y, 1, k_nan, 0, "gaussian", "the query point must be a finite number"},
      {x, y, 1, 1, 0, "Gaussian", "the bandwidth must be a positive number"},
      {x, y, 1, 1, -2, "gaussian", "the bandwidth must be a positive number"},
      {x, y, 1, 1, k_inf, "gaussian", "the bandwidth must be a positive number"},
      {x, y, 1, 1, 1, "Gaussian", "the kernel must be gaussian, epanechnikov or uniform"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(density(c.x, c.y, c.px, c.py, c.h, c.kernel)), c.message) << c.message;
  // h·h rounds to zero (a ZeroDivision): past the range of numbers. An event 1e200 away, whose squared
  // offset would pass it, adds a kernel of zero.
  EXPECT_EQ(output_names(density(x, y, 1, 1, 1e-170, "uniform")), "past range");
  // The square of 1e200 would be 1e400, past the largest double of about 1.8e308. Such an event
  // has to count as zero and must not turn the whole result into a range failure, so the output
  // names are checked before the density.
  const ProcedureResult far = density({1e200}, {0}, 0, 0, 1, "gaussian");
  ASSERT_EQ(output_names(far), "density intensity");
  EXPECT_EQ(out(far, "density"), 0.0);
}

// --- IDW interpolation ---

ProcedureResult idw(Values x, Values y, Values z, double px, double py, double power) {
  // The power is passed as a real number, since fractional powers such as 0.5 and 3.5 are valid
  // input.
  return run("orv_idw_interpolation", {{"x", vec(std::move(x))},
                                       {"y", vec(std::move(y))},
                                       {"z", vec(std::move(z))},
                                       {"px", num(px)},
                                       {"py", num(py)},
                                       {"power", num(power)}});
}

// The estimate is the sum of w·z over the sum of w, with w = 1 / distance^power. A high power
// pulls it towards the nearest sample: from (2, 3) it falls from 2.296 at power 0.5 to 1.002 at
// power 10, close to the 1 held by the sample at the origin.
TEST(PointPatternsIdw, WeighsTheSamplesByInverseDistance) {
  struct Case {
    Values x, y, z;
    double px, py, power, estimate, tolerance;
    const char* source;
  };
  const Values qx = {0, 10, 0, 10}, qy = {0, 0, 10, 10}, qz = {1, 2, 3, 4};
  const Values sx = {1.2, 3.4, 2.2, 5.9, 4.1, 0.3}, sy = {2.5, 1.1, 4.4, 3.3, 2.0, 0.8};
  const Values sz = {7.1, 3.9, 8.4, 2.2, 5.6, 6.8};
  // In the second case the distances are 4.1231, 2 and 4.1231, so the weights at power 1 are
  // 0.242536, 0.5 and 0.242536, and 16.0634 / 0.985071 = 16.3068. On a sample the distance is 0
  // and the weight has no finite value, so the sample's own value is the answer. Of two samples on
  // the same spot the earlier one is taken, 20 and not 99.
  const Case cases[] = {
      {qx, qy, qz, 2, 3, 2, 1.65897994017, 0, "first template"},
      {{0, 4, 8}, {0, 3, 0}, {10, 20, 15}, 4, 1, 1, 16.3068312315, 0, "second template"},
      {qx, qy, qz, 2, 3, 10, 1.00201306239, 0, "power 10"},
      {qx, qy, qz, 2, 3, 0.5, 2.29584687786, 0, "power 0.5"},
      {qx, qy, qz, 5, 5, 2, 2.5, 0, "equal weights give the mean"},
      {{0, 4, 8}, {0, 3, 0}, {10, 20, 15}, 4, 3, 1, 20.0, 0, "a location on a sample"},
      {{0, 4, 8, 4}, {0, 3, 0, 3}, {10, 20, 15, 99}, 4, 3, 1, 20.0, 0, "the first sample on the location wins"},
      {{1}, {1}, {0.1234567890123}, 1, 1, 2, 0.123456789012, 0, "an exact hit is rounded"},
      {{1}, {1}, {0.1234567890123}, 4, -2, 3, 0.123456789012, 0, "a single sample's weight cancels"},
      {sx, sy, sz, 2.7, 2.4, 2, 5.808514678175512, k_ref, "CPython"},
      {sx, sy, sz, 2.7, 2.4, 3.5, 5.7434261934674185, k_ref, "CPython"},
      {{100, 250, 180, 320}, {40, 75, 160, 20}, {-12.5, 4.0, 9.75, -1.25}, 210, 90, 1.5, 2.8791344788883926, k_ref,
       "CPython"},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = idw(c.x, c.y, c.z, c.px, c.py, c.power);
    ASSERT_EQ(output_names(r), "estimate") << c.source;
    EXPECT_EQ(residual(r), 0.0) << c.source;
    EXPECT_TRUE(near_rel(out(r, "estimate"), c.estimate, c.tolerance)) << c.source;
  }
}

TEST(PointPatternsIdw, RefusesInOrderAndWeighsDistancesFarFromOne) {
  // There is no px here because the loop uses 2 throughout; py alone carries the bad coordinates.
  struct Case {
    Values x, y, z;
    double py, power;
    const char* message;
  };
  const Values x = {0, 10, 0, 10}, y = {0, 0, 10, 10}, z = {1, 2, 3, 4};
  // The infinite py comes with power 0 and the NaN with power 11, both invalid too, so the
  // messages show that the query point is checked before the power. The power has to lie above 0
  // and at most 10.
  const Case cases[] = {
      {x, y, {1, 2, 3}, 3, 2, "give one y and one value per x"},
      {x, {0, 0, 10}, z, 3, 2, "give one y and one value per x"},
      {{}, {}, {}, 3, 2, "give one y and one value per x"},
      {x, y, z, k_inf, 0, "the query point must be a finite number"},
      {x, y, z, k_nan, 11, "the query point must be a finite number"},
      {x, y, z, 3, 0, "the power must be a positive number"},
      {x, y, z, 3, -1, "the power must be a positive number"},
      {x, y, z, 3, 10.5, "the power must be at most 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(idw(c.x, c.y, c.z, 2, c.py, c.power)), c.message) << c.message;
  // A weight past the largest double (an Overflow before) and weights that all underflow (a ZeroDivision
  // before): the estimate is a ratio of the weights, taken on scaled distances (mpmath: 1.0 and 1.5).
  const ProcedureResult next_to_a_sample = idw({0, 1}, {0, 0}, {1, 2}, 1e-32, 0, 10);
  // At distance 1e-32 and power 10 the plain weight would be 1e320, past the largest double. The
  // other sample, at distance 1, has a weight that vanishes beside it, so the estimate is exactly
  // the near sample's value, 1.
  ASSERT_EQ(output_names(next_to_a_sample), "estimate");
  EXPECT_EQ(out(next_to_a_sample, "estimate"), 1.0);
  // From 1e40 away each plain weight would be 1e-400, which underflows to 0 and would leave 0/0.
  // The two distances are equal in double precision, so scaled weights are equal and the estimate
  // is the mean of 1 and 2.
  const ProcedureResult far_away = idw({0, 1}, {0, 0}, {1, 2}, 1e40, 0, 10);
  ASSERT_EQ(output_names(far_away), "estimate");
  EXPECT_EQ(out(far_away, "estimate"), 1.5);
}

// --- Empirical semivariogram ---

ProcedureResult semivariogram(Values x, Values y, Values z, Values edges) {
  // The edges are a list of their own, whose length is independent of the number of samples: n
  // edges make n - 1 bins.
  return run("orv_empirical_semivariogram", {{"x", vec(std::move(x))},
                                             {"y", vec(std::move(y))},
                                             {"z", vec(std::move(z))},
                                             {"bin_edges", vec(std::move(edges))}});
}

// Each bin gives half the mean squared difference of z over its pairs. Bins hold their lower edge
// and not their upper one, and a pair outside all bins is skipped without an error.
TEST(PointPatternsSemivariogram, AveragesTheSquaredDifferencesOfEachBin) {
  struct Case {
    Values x, y, z, edges, gamma, counts;
    double tolerance;
    const char* source;
  };
  const Values gx = {0.3, 2.9, 5.1, 7.7, 1.4, 4.2, 8.8, 6.3, 3.6, 9.4};
  const Values gy = {1.1, 0.4, 2.7, 1.9, 5.3, 6.6, 4.8, 8.2, 9.1, 7.4};
  const Values gz = {3.2, 4.1, 5.9, 4.4, 2.8, 6.3, 5.1, 7.7, 6.0, 8.2};
  // In the first case the four pairs at distance 1 differ by 2, 1, 3 and 1, so gamma is 15 / (2 ·
  // 4) = 1.875. With edges 0, 1.5, 2.5, 3 the distances 1, 1.5 and 2.5 fall into separate bins,
  // which holds only if an inner edge opens the upper bin. In the first gstat case the counts add
  // up to 41 of the 45 pairs of ten samples, as the other four lie at or beyond 9.05.
  const Case cases[] = {
      {{0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}, {1, 3, 2, 5, 4}, {0, 1.5, 2.5, 4.5}, {1.875, 1.5, 4.33333333333},
       {4, 3, 3}, 0, "first template"},
      {{0, 10, 0, 10, 5}, {0, 0, 10, 10, 5}, {1, 2, 3, 4, 2.5}, {0, 8, 12, 15}, {0.625, 1.25, 2.5}, {4, 4, 2}, 0,
       "second template"},
      {{0, 3, 4}, {0, 4, 0}, {1, 2, 3}, {0, 4.5, 5.5}, {1.25, 0.5}, {2, 1}, 0, "both coordinates count"},
      {{0, 1, 2.5}, {0, 0, 0}, {1, 2, 4}, {0, 1.5, 2.5, 3}, {0.5, 2.0, 4.5}, {1, 1, 1}, 0,
       "an inner edge belongs to the upper bin"},
      {{0, 1, 3}, {0, 0, 0}, {1, 2, 4}, {0, 1.5, 3}, {0.5, 2.0}, {1, 1}, 0, "the last edge is left out"},
      {{0, 0, 1}, {0, 0, 0}, {5, 5, 5}, {0, 0.5, 2}, {0.0, 0.0}, {1, 2}, 0, "coincident samples from edge 0"},
      {{0, 0, 1}, {0, 0, 0}, {5, 5, 5}, {0.5, 2}, {0.0}, {2}, 0, "coincident samples below the first edge"},
      {gx, gy, gz, {0, 3.05, 4.55, 6.05, 9.05}, {1.4675, 2.1900000000000004, 3.2129999999999996, 3.2623333333333329},
       {6, 10, 10, 15}, k_ref, "gstat"},
      {gx, gy, gz, {1.5, 4.05, 7.05, 13.5}, {1.5454545454545454, 2.9314285714285719, 5.0803846153846148},
       {11, 21, 13}, k_ref, "gstat, pairs below the first edge left out"},
      {{-12.5, 3.25, 40.0, 17.75, -6.0, 28.5, 9.0}, {105.0, 97.5, 120.25, 88.0, 131.5, 101.75, 115.0},
       {-1.5, 0.75, 2.25, -0.5, 3.0, 1.25, 0.0}, {0, 20.5, 35.5, 60.5},
       {1.28125, 2.2843749999999998, 3.3794642857142856},
       {4, 10, 7}, k_ref, "gstat"},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = semivariogram(c.x, c.y, c.z, c.edges);
    ASSERT_EQ(output_names(r), "gamma counts") << c.source;
    EXPECT_EQ(residual(r), 0.0) << c.source;
    expect_list(list_out(r, "gamma"), c.gamma, c.tolerance, c.source);
    // Counts are compared exactly even where gamma has a tolerance: a pair put into the wrong bin
    // is an error of logic, not of rounding.
    expect_list(list_out(r, "counts"), c.counts, 0, c.source);
  }
  // Counts are Floats holding whole numbers.
  EXPECT_EQ(solve_values("orv_empirical_semivariogram",
                         parsed(R"({"x": [0, 3, 4], "y": [0, 4, 0], "z": [1, 2, 3], "bin_edges": [0, 4.5, 5.5]})")),
            "SOLVED gamma=[1.25,0.5] counts=[2.0,1.0]");
}

// Calls the compute directly, without the input checks that come before it in a solve, and turns
// both outcomes into one string. The marker "<outputs>" stands for success, so a test can compare
// either outcome with EXPECT_EQ.
std::string compute_error(const V& x, const V& y, const V& z, const V& edges) {
  const PyResult r = run_guarded([&] { return orv_empirical_semivariogram_compute(x, y, z, edges); });
  return r ? "<outputs>" : r.error().message;
}

TEST(PointPatternsSemivariogram, RefusesInOrderAndLeavesOverflowUnhandled) {
  struct Case {
    Values x, y, z, edges;
    const char* message;
  };
  const char* samples = "give one y and one value per x (at least 3 samples)";
  const char* edges = "the bin edges must increase from a non-negative start";
  const Values x = {0, 1, 2, 3}, y = {0, 0, 0, 0}, z = {1, 2, 3, 4};
  // The first case also repeats an edge, so its message places the length check before the edge
  // check. In the last case the distances are 1.5, 1.5 and 3. A pair at 1.5 belongs to the upper
  // bin, so the bin from 0 to 1.5 stays empty, and an empty bin has no mean to report.
  const Case cases[] = {
      {{0, 1, 2}, y, z, {0, 1, 1}, samples},  // before the edges
      {x, y, {1, 2, 3}, {0, 5}, samples},
      {x, y, z, {0, 1, 1, 2}, edges},
      {x, y, z, {-1, 2}, edges},
      {x, y, z, {2, 1}, edges},
      {{0, 1.5, 3}, {0, 0, 0}, {1, 2, 3}, {0, 1.5, 3.5}, "every lag bin must contain at least one pair"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(semivariogram(c.x, c.y, c.z, c.edges)), c.message) << c.message;
  // Shorter lists than the pack allows reach the compute only when it is called directly.
  EXPECT_EQ(compute_error(float_list({0, 1}), float_list({0, 0}), float_list({1, 2}), float_list({0, 5})), samples);
  // A single edge bounds no bin, so it gets the same refusal as edges that do not increase.
  EXPECT_EQ(compute_error(float_list({0, 1, 2}), float_list({0, 0, 0}), float_list({1, 2, 3}), float_list({0})), edges);
  // The accepted counterpart of the two calls above: three samples and two edges are enough, so
  // those refusals come from the short lists alone.
  EXPECT_EQ(compute_error(float_list({0, 1, 2}), float_list({0, 0, 0}), float_list({1, 2, 3}), float_list({0, 5})), "<outputs>");
  // Half a mean square past the largest double is past the range, named.
  EXPECT_EQ(output_names(semivariogram({0, 1, 2}, {0, 0, 0}, {1e200, -1e200, 0}, {0, 5})), "past range gamma");
}

// The bin scan over plain doubles charges the work meter as the runtime's comparisons would: as much as
// the scan over runtime values (Int edges take that path), and a limit reached inside it fails.
TEST(PointPatternsSemivariogram, BinScanChargesTheWorkOfTheRuntime) {
  const V x = float_list({0, 1, 2, 3, 4}), y = float_list({0, 0, 0, 0, 0}), z = float_list({1, 3, 2, 5, 4});
  const V edges_floats = float_list({0, 1.5, 2.5, 4.5});
  // These edges equal edges_floats in value and differ only in the type of the first entry, which
  // is enough to send the scan down the path over runtime values.
  const V edges_ints(py_list_new({py_int(0), py_float(1.5), py_float(2.5), py_float(4.5)}));
  // The meter is read before and after the call and the difference is returned, so work charged
  // earlier, such as by building the lists, does not count.
  const auto work_of = [&](const V& edges) {
    const std::uint64_t before = py_work_count();
    EXPECT_TRUE(run_guarded([&] { return orv_empirical_semivariogram_compute(x, y, z, edges); }));
    return py_work_count() - before;
  };
  // The expected charge is measured, not written down as a number, so the limits below move with
  // it when the compute changes.
  const std::uint64_t work = work_of(edges_floats);
  EXPECT_EQ(work, work_of(edges_ints));
  expect_work_limit([&] { return orv_empirical_semivariogram_compute(x, y, z, edges_floats); }, work,
                    {work / 2, work});
}

// --- Through the solve ---

const std::set<std::string> k_keys = {"orv_trend_surface", "orv_kernel_density", "orv_idw_interpolation",
                                      "orv_empirical_semivariogram"};

// The set k_keys is written by hand and names the four procedures called in this file, so a new
// procedure has to be added there to be covered here.
TEST(PointPatternsSurfacesSolve, DocumentedFormsAndTheirChecksSolve) { expect_documented_forms_solve(k_keys); }

// Here the whole answer is compared as one string: the status, the output names and their order,
// the rounding to 12 digits, and for a refusal the procedure's title, its message and a closing
// full stop.
TEST(PointPatternsSurfacesSolve, AnswersWithTheValuesInPackOrderOrTheNamedRefusal) {
  struct Case {
    const char* key;
    std::string inputs, expected;
  };
  // The shared fragments are left open on purpose. This one has no braces, kde stops just before
  // the kernel name and idw_inputs ends in a comma, so each case has to supply the rest of the
  // JSON.
  const char* grid = R"("x": [0, 1, 2, 0, 1, 2], "y": [0, 0, 0, 1, 1, 1])";
  const std::string trend_name = "INVALID_INPUT Polynomial trend surface (first or second order) by least squares: ";
  const std::string kde = R"({"x": [0, 1, 2, 5], "y": [0, 1, 0, 5], "px": 1, "py": 0.5, "bandwidth": 2, "kernel": )";
  const std::string idw_inputs = R"({"x": [0, 10, 0, 10], "y": [0, 0, 10, 10], "z": [1, 2, 3, 4], "px": 2, "py": 3, )";
  // The refusals repeat messages tested above without the title and the full stop, which the solve
  // adds around them. The last case is worded differently: it names the input x and has no
  // procedure title, because a list of two entries is refused before the procedure runs.
  const Case cases[] = {
      {"orv_trend_surface",
       std::string("{") + grid + R"(, "z": [1, 3, 5.2, 2, 4.1, 6], "order": 1})",
        "SOLVED coefficients=[1.01666666667,2.05,0.966666666667] r_squared=0.998720409469"},
      {"orv_trend_surface",
       R"({"x": [0, 1, 2, 0, 1, 2, 0, 1, 2], "y": [0, 0, 0, 1, 1, 1, 2, 2, 2],)"
       R"( "z": [0.3, 1.1, 3.9, 1, 2.4, 5.2, 4.1, 5, 8.6], "order": 2})",
        "SOLVED coefficients=[0.280555555556,-0.208333333333,-0.0916666666667,1.01666666667,0.225,0.966666666667] "
        "r_squared=0.997304297001"},
      {"orv_trend_surface",
       std::string("{") + grid + R"(, "z": [1, 3, 5.2, 2, 4.1, 6], "order": 2})",
        trend_name + "give more than 6 samples for an order-2 surface."},
      {"orv_trend_surface",
       std::string("{") + grid + R"(, "z": [0.1, 0.1, 0.1, 0.1, 0.1, 0.1], "order": 1})",
        trend_name + "the values must not all be equal."},
      {"orv_kernel_density", kde + R"("gaussian"})", "SOLVED density=0.0267647992836 intensity=0.107059197135"},
      {"orv_kernel_density", kde + R"("epanechnikov"})", "SOLVED density=0.092011451475 intensity=0.3680458059"},
      {"orv_kernel_density", kde + R"("uniform"})", "SOLVED density=0.0596831036595 intensity=0.238732414638"},
      {"orv_idw_interpolation", idw_inputs + R"("power": 2})", "SOLVED estimate=1.65897994017"},
      {"orv_idw_interpolation",
       R"({"x": [0, 4, 8], "y": [0, 3, 0], "z": [10, 20, 15], "px": 4, "py": 1, "power": 1})",
        "SOLVED estimate=16.3068312315"},
      {"orv_idw_interpolation",
       idw_inputs + R"("power": 10.5})",
        "INVALID_INPUT Inverse distance weighted (IDW) interpolation at a point: the power must be at most 10."},
      {"orv_empirical_semivariogram",
       R"({"x": [0, 1, 2, 3, 4], "y": [0, 0, 0, 0, 0], "z": [1, 3, 2, 5, 4], "bin_edges": [0, 1.5, 2.5, 4.5]})",
        "SOLVED gamma=[1.875,1.5,4.33333333333] counts=[4.0,3.0,3.0]"},
      {"orv_empirical_semivariogram",
       R"({"x": [0, 10, 0, 10, 5], "y": [0, 0, 10, 10, 5], "z": [1, 2, 3, 4, 2.5], "bin_edges": [0, 8, 12, 15]})",
        "SOLVED gamma=[0.625,1.25,2.5] counts=[4.0,4.0,2.0]"},
      {"orv_empirical_semivariogram",
       R"({"x": [0, 1.5, 3], "y": [0, 0, 0], "z": [7, 1, 4], "bin_edges": [0, 1.5, 3.5]})",
        "INVALID_INPUT Empirical (Matheron) semivariogram in distance bins: every lag bin must contain at least one "
        "pair."},
      // The pack's bounds are the coercion's, before the compute.
      {"orv_empirical_semivariogram",
       R"({"x": [0, 1], "y": [0, 0], "z": [7, 1], "bin_edges": [0, 1.5]})",
       "INVALID_INPUT x: needs at least 3 entries, got 2."},
  };
  for (const Case& c : cases) EXPECT_EQ(solve_values(c.key, parsed(c.inputs)), c.expected) << c.inputs;
}

}  // namespace
}  // namespace telvar::model
