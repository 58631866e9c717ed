// Variogram models, ordinary kriging and the variogram model fit: through the kernels, the procedure
// runner and the solve. Reference values, computed once for samples of our own:
//   R 4.2.2 gstat 2.1.0: krige(z~1, ...) with vgm(sill - nugget, model, r, nugget), where r is the range
//   for "Sph", range/3 for "Exp" and 4·range/7 for "Gau" (this model's range is the practical range);
//   mpmath 1.2.1 at 40 digits: the unconstrained least-squares minimum of the variogram fit, the nugget
//   and partial sill by the straight line at each range and the range by findroot of dSSE/da (mp.diff)
//   from the smallest SSE of the same 401-point grid.
// The outputs carry 12 significant digits, so both references compare within 1e-11 (relative).
//
// --- Helpers ---
// --- Variogram models ---
// --- Ordinary kriging ---
// --- Variogram model fit ---
// --- Working precision ---
// --- Through the solve ---
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "capabilities/geostatistics/kriging.h"
#include "formula/precision.h"
#include "geodesy_solve_support.h"
#include "kernels/variogram.h"
#include "mpmath/pympf.h"
#include "runtime/meter.h"
#include "runtime/text.h"

namespace telvar::model {
namespace {

using namespace testing_support;
using Values = std::vector<double>;

// --- Helpers ---

constexpr double k_ref = 1e-11;  // relative tolerance against the gstat and mpmath references
const double k_inf = std::numeric_limits<double>::infinity();
const double k_nan = std::numeric_limits<double>::quiet_NaN();

// The "about" values are quoted to six significant digits: the value rounded to as many equals them.
constexpr double k_about = -1;

::testing::AssertionResult agrees(double got, double want, double tolerance) {
  if (tolerance != k_about) return near_rel(got, want, tolerance);
  char six[32];
  std::snprintf(six, sizeof six, "%.6g", got);
  if (std::strtod(six, nullptr) == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not " << want << " to six significant digits";
}

V floats(const Values& values) {
  std::vector<PyValue> items;
  for (const double d : values) items.push_back(py_float(d));
  return V(py_list_new(std::move(items)));
}

double shape(const char* model, double h, double a) {
  const PyResult r = run_guarded([&] { return orv_variogram_model_value(V::str(model), V(h), V(a)); });
  EXPECT_TRUE(r) << model;
  return r ? to_f64(V(*r)) : k_nan;
}

ProcedureResult krige(Values x, Values y, Values z, double px, double py, const char* model, double nugget,
                      double sill, double range) {
  return run("orv_ordinary_kriging", {{"x", vec(std::move(x))},
                                      {"y", vec(std::move(y))},
                                      {"z", vec(std::move(z))},
                                      {"px", num(px)},
                                      {"py", num(py)},
                                      {"model", text(model)},
                                      {"nugget", num(nugget)},
                                      {"sill", num(sill)},
                                      {"range", num(range)}});
}

ProcedureResult fit(Values h, Values gamma, const char* model) {
  return run("orv_variogram_model_fit", {{"h", vec(std::move(h))}, {"gamma", vec(std::move(gamma))}, {"model", text(model)}});
}

const Values k_square_x{0, 10, 0, 10}, k_square_y{0, 0, 10, 10}, k_square_z{1, 2, 3, 4};
const Values k_lags{1, 2, 4, 6, 8, 12, 16, 20};
const Values k_gamma_exponential{1.6, 2.9, 4.6, 5.6, 6.3, 6.8, 7.0, 7.05};
const Values k_gamma_gaussian{0.6, 1.1, 2.8, 4.6, 5.8, 6.9, 7, 7};

// --- Variogram models ---

TEST(GeostatisticsVariogram, ShapesAtZeroAtTheRangeAndBeyond) {
  struct Case {
    const char* model;
    double h, a, expected, tolerance;
  };
  const Case cases[] = {
      {"spherical", 20, 20, 1.0, 0},  // 1.5 − 0.5, exactly
      {"exponential", 20, 20, 0.950213, k_about},
      {"gaussian", 20, 20, 0.953229, k_about},
      {"spherical", 0, 20, 0.0, 0},
      {"exponential", 0, 20, 0.0, 0},
      {"gaussian", 0, 20, 0.0, 0},
      {"spherical", 25, 20, 1.0, 0},
      {"spherical", 10, 20, 0.6875, 0},  // 0.75 − 0.0625
      // Any other name is the spherical model.
      {"Exponential", 10, 20, 0.6875, 0},
      {"linear", 25, 20, 1.0, 0},
  };
  for (const Case& c : cases) {
    const double got = shape(c.model, c.h, c.a);
    if (c.tolerance == 0)
      EXPECT_EQ(got, c.expected) << c.model << " h=" << c.h;
    else
      EXPECT_TRUE(agrees(got, c.expected, c.tolerance)) << c.model;
  }
}

TEST(GeostatisticsVariogram, SemivarianceJumpsAtTheOriginAndTakesTheFirstArgument) {
  const V gamma = orv_kriging_semivariance(V(0.5), V(1.5), V::str("spherical"), V(10.0));
  const auto call = [&](std::vector<PyValue> args) { return run_guarded([&] { return detail::call(gamma, args); }); };
  for (const PyValue& zero : {py_int(0), py_float(0.0), py_float(-0.0)}) {
    const PyResult r = call({zero});
    ASSERT_TRUE(r);
    EXPECT_EQ(to_f64(V(*r)), 0.0);
  }
  const PyResult tiny = call({py_float(1e-12)});
  ASSERT_TRUE(tiny);
  EXPECT_TRUE(near_rel(to_f64(V(*tiny)), 0.5, 1e-12));
  const PyResult beyond = call({py_float(12.0), py_float(0.0)});  // the second argument is ignored
  ASSERT_TRUE(beyond);
  EXPECT_EQ(to_f64(V(*beyond)), 2.0);
  const PyResult none = call({});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, PyErrorKind::Type);
}

TEST(GeostatisticsVariogram, RuntimeErrorsPassThrough) {
  struct Case {
    const char* model;
    double h, a;
    PyErrorKind kind;
  };
  const Case cases[] = {
      {"exponential", 1, 0, PyErrorKind::ZeroDivision},
      {"gaussian", 1, 0, PyErrorKind::ZeroDivision},
      {"spherical", 0, 0, PyErrorKind::ZeroDivision},
  };
  for (const Case& c : cases) {
    const PyResult r = run_guarded([&] { return orv_variogram_model_value(V::str(c.model), V(c.h), V(c.a)); });
    ASSERT_FALSE(r) << c.model;
    EXPECT_EQ(r.error().kind, c.kind) << c.model;
  }
  // h/(4a/7) = 1e200, whose square is infinite: the model is at its sill, not an overflow.
  EXPECT_EQ(to_f64(orv_variogram_model_value(V::str("gaussian"), V(1e200), V(1.75))), 1.0);
}

// --- Ordinary kriging ---

TEST(GeostatisticsKriging, AgreesWithGstat) {
  const Values x{0, 7, 3, 12, 9, 1.5}, y{0, 1, 8, 6, 11, 4.5}, z{3.2, 4.1, 5.0, 2.7, 6.3, 3.9};
  struct Case {
    const char* model;
    double nugget, sill, range, px, py, estimate, variance;
  };
  // Source: gstat krige, see the head of this file; tolerance k_ref.
  const Case cases[] = {
      {"spherical", 0, 2, 20, 4, 6, 4.5295518727237587, 0.41033774401820089},
      {"spherical", 0.3, 2.5, 9, 5, 5, 4.3284072362900199, 1.809342994520857},
      {"exponential", 0.5, 3, 15, 6, 3, 4.0822463872864398, 1.9620577015643976},
      {"gaussian", 0.2, 1.8, 12, 2, 9, 4.940808588775421, 0.50952370244440159},
      {"exponential", 0, 1, 30, 20, -5, 3.812141428617275, 1.1578885959825798},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = krige(x, y, z, c.px, c.py, c.model, c.nugget, c.sill, c.range);
    ASSERT_EQ(output_names(r), "estimate variance") << c.model;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(near_rel(out(r, "estimate"), c.estimate, k_ref)) << c.model << " " << c.range;
    EXPECT_TRUE(near_rel(out(r, "variance"), c.variance, k_ref)) << c.model << " " << c.range;
  }
}

TEST(GeostatisticsKriging, ExactAtASampleAndSolvedWhereOnlyOneCoordinateMatches) {
  const ProcedureResult at = krige(k_square_x, k_square_y, k_square_z, 10, 10, "exponential", 0.5, 2, 20);
  EXPECT_EQ(out(at, "estimate"), 4.0);
  EXPECT_EQ(out(at, "variance"), 0.0);
  // (10, 5) shares x with two samples: the full system, with a variance above the nugget.
  const ProcedureResult beside = krige(k_square_x, k_square_y, k_square_z, 10, 5, "exponential", 0.5, 2, 20);
  ASSERT_EQ(output_names(beside), "estimate variance");
  EXPECT_GT(out(beside, "variance"), 0.5);
}

TEST(GeostatisticsKriging, RefusesInCheckingOrder) {
  struct Case {
    Values x, y, z;
    double px, py;
    const char* model;
    double nugget, sill, range;
    const char* message;
  };
  const Values X = k_square_x, Y = k_square_y, Z = k_square_z;
  const Case cases[] = {
      {{0, 1}, {0, 1}, {1, 2}, 4, 6, "spherical", 0, 2, 20, "give one y and one value per x (at least 3 samples)"},
      {X, {0, 0, 10}, Z, 4, 6, "Spherical", -1, 2, 0, "give one y and one value per x (at least 3 samples)"},
      {X, Y, Z, 4, 6, "Spherical", -1, 2, 0, "the model must be exponential, gaussian or spherical"},
      {X, Y, Z, 4, 6, "spherical", -1, 2, 0, "the nugget must be zero or positive"},
      {X, Y, Z, 4, 6, "spherical", 0, -1, 0, "the range must be a positive number"},
      {X, Y, Z, k_nan, 6, "spherical", 1, 1, 20, "the sill must exceed the nugget"},
      {X, Y, Z, 4, k_inf, "spherical", 1, 2, 20, "the location must be a finite number"},
      {{0, 10, 0, 0}, {0, 0, 10, -0.0}, Z, 4, 6, "spherical", 1, 2, 20, "the sample locations must be distinct"},
      {X, Y, Z, 4, 6, "gaussian", 0, 2, 1000000,
       "the equations are singular (the data do not determine the parameters)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(krige(c.x, c.y, c.z, c.px, c.py, c.model, c.nugget, c.sill, c.range)), c.message);
  // Three samples are enough.
  EXPECT_EQ(output_names(krige({0, 1, 0}, {0, 0, 1}, {1, 2, 3}, 0.3, 0.3, "spherical", 0, 1, 5)), "estimate variance");
  // Every lag is past a range of 1e-300, where the Gaussian is at its sill: a pure nugget effect, whose
  // estimate is the mean and whose variance is 1.25 sills (mpmath at 50 digits).
  const ProcedureResult flat = krige(X, Y, Z, 4, 6, "gaussian", 0, 2, 1e-300);
  ASSERT_EQ(output_names(flat), "estimate variance");
  EXPECT_TRUE(near_rel(out(flat, "estimate"), 2.5, 1e-11));
  EXPECT_TRUE(near_rel(out(flat, "variance"), 2.5, 1e-11));
}

// --- Variogram model fit ---

TEST(GeostatisticsFit, AgreesWithTheLeastSquaresMinimum) {
  struct Case {
    const char* model;
    Values h, gamma;
    double nugget, psill, range, sill, tolerance;
    const char* source;
  };
  const Case cases[] = {
      {"exponential", k_lags, k_gamma_exponential, -0.0628821, 7.16435, 11.3285, 7.10147, k_about, "worked"},
      {"gaussian", k_lags, k_gamma_gaussian, 0.428937, 6.57148, 10.5442, 7.00042, k_about, "worked"},
      {"exponential", {0.5, 1.5, 3, 5, 7, 10, 14, 18, 25}, {0.9, 2.1, 3.3, 4.4, 4.9, 5.3, 5.6, 5.55, 5.7},
       0.171291760443733, 5.48123445216502, 10.4623304135658, 5.65252621260875, k_ref, "mpmath"},
      {"gaussian", {2, 4, 6, 8, 10, 12, 15, 20}, {0.3, 0.9, 1.8, 2.6, 3.1, 3.3, 3.45, 3.5}, -0.029179492881872,
       3.53046571715366, 12.165569145882, 3.50128622427178, k_ref, "mpmath"},
      {"exponential", {1, 2, 3, 4, 6}, {0.2, 0.5, 0.6, 0.75, 0.8}, -0.283744885132105, 1.12517960280995,
       5.28270472052945, 0.841434717677844, k_ref, "mpmath"},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = fit(c.h, c.gamma, c.model);
    ASSERT_EQ(output_names(r), "nugget psill range sill") << c.source;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(agrees(out(r, "nugget"), c.nugget, c.tolerance)) << c.source << " " << c.model;
    EXPECT_TRUE(agrees(out(r, "psill"), c.psill, c.tolerance)) << c.source << " " << c.model;
    EXPECT_TRUE(agrees(out(r, "range"), c.range, c.tolerance)) << c.source << " " << c.model;
    EXPECT_TRUE(agrees(out(r, "sill"), c.sill, c.tolerance)) << c.source << " " << c.model;
  }
}

TEST(GeostatisticsFit, RefusesInCheckingOrder) {
  struct Case {
    Values h, gamma;
    const char* model;
    const char* message;
  };
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3}, "exponential", "give one semivariance per lag (at least 4)"},
      {{1, 2, 3, 4}, {1, 2, 3}, "Gaussian", "give one semivariance per lag (at least 4)"},
      {{1, 2, 3, 4}, {1, 2, 3, k_nan}, "Gaussian", "the model must be exponential or gaussian"},
      {{1, 0, 3, 4}, {1, 2, 3, k_nan}, "gaussian", "each lag must be a positive number"},
      {{1, 2, 3, k_inf}, {1, 2, 3, 4}, "gaussian", "each lag must be a positive number"},
      {{1, 2, 3, 4}, {1, k_inf, 3, 4}, "gaussian", "each semivariance must be a finite number"},
      {{5, 5, 5, 5}, {1, 2, 3, 4}, "exponential", "the fit does not determine the range (no interior minimum)"},
      // A straight line of semivariances: the SSE falls towards the longest ranges.
      {{1, 2, 3, 4}, {1, 2, 3, 4}, "exponential", "the fit does not determine the range (no interior minimum)"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(fit(c.h, c.gamma, c.model)), c.message) << c.message;
  // Zero and negative semivariances and repeated lags pass the checks.
  EXPECT_EQ(output_names(fit({1, 1, 2, 4, 6, 8, 12}, {-0.1, 0.0, 1.5, 2.6, 3.1, 3.3, 3.35}, "exponential")),
            "nugget psill range sill");
}

// Semivariances given as ints of 2^48 or more take the fit through the runtime's values; the same numbers
// as floats take it on doubles. Both must give the same floats, and the same refusal.
TEST(GeostatisticsFit, DoublesAndValuesGiveTheSameAnswer) {
  struct Case {
    const char* model;
    Values h;
    std::vector<std::int64_t> gamma;  // in units of 2^48
  };
  const Case cases[] = {
      {"exponential", k_lags, {16, 29, 46, 56, 63, 68, 70, 71}},
      {"gaussian", k_lags, {6, 11, 28, 46, 58, 69, 70, 70}},
      {"gaussian", {2, 4, 6, 8, 10, 12, 15, 20}, {3, 9, 18, 26, 31, 33, 35, 35}},
      {"exponential", {1, 1, 2, 4, 6, 8, 12}, {-1, 0, 15, 26, 31, 33, 34}},
      {"exponential", {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  const std::int64_t unit = std::int64_t{1} << 48;
  for (const Case& c : cases) {
    std::vector<PyValue> ints;
    std::vector<PyValue> doubles;
    for (const std::int64_t g : c.gamma) {
      ints.push_back(py_int(g * unit));
      doubles.push_back(py_float(static_cast<double>(g * unit)));
    }
    const V h = floats(c.h), model = V::str(c.model);
    const V as_ints(py_list_new(std::move(ints))), as_doubles(py_list_new(std::move(doubles)));
    const PyResult on_doubles = run_guarded([&] { return orv_variogram_model_fit_compute(h, as_doubles, model); });
    const PyResult on_values = run_guarded([&] { return orv_variogram_model_fit_compute(h, as_ints, model); });
    ASSERT_EQ(bool(on_doubles), bool(on_values)) << c.model;
    if (on_doubles)
      EXPECT_EQ(py_repr(*on_doubles), py_repr(*on_values)) << c.model;
    else
      EXPECT_EQ(on_doubles.error().message, on_values.error().message) << c.model;
  }
}

// --- Working precision ---

// The 30-digit phase puts the previous precision back however it ends: a work limit reached in its
// last operations (the sum c0 + c, the bisections) fails the compute with the precision restored.
TEST(GeostatisticsPrecision, RestoredAfterAFailureInsideTheThirtyDigitPhase) {
  const V h = floats(k_lags), gamma = floats(k_gamma_exponential), model = V::str("exponential");
  const std::uint64_t bits = mp_prec_get();
  const std::uint64_t before = py_work_count();
  ASSERT_TRUE(run_guarded([&] { return orv_variogram_model_fit_compute(h, gamma, model); }));
  const std::uint64_t work = py_work_count() - before;
  EXPECT_EQ(mp_prec_get(), bits);
  for (const std::uint64_t short_by : {1, 50, 150}) {
    py_work_set_limit(py_work_count() + work - short_by);
    const PyResult r = run_guarded([&] { return orv_variogram_model_fit_compute(h, gamma, model); });
    py_work_set_limit(UINT64_MAX);
    py_work_take_limit_hit();
    ASSERT_FALSE(r) << short_by;
    EXPECT_EQ(r.error().message, "work limit") << short_by;
    EXPECT_EQ(mp_prec_get(), bits) << short_by;
  }
  // The guard itself: a raise between enter and the end of the scope.
  const PyResult r = run_guarded([&]() -> V {
    auto previous = mp_prec_enter("workdps", py_int(30));
    const PrecisionRestore restore(*previous);
    EXPECT_NE(mp_prec_get(), bits);
    raise(py_value_error("injected"));
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(mp_prec_get(), bits);
}

// --- Through the solve ---

const std::set<std::string> k_keys{"orv_ordinary_kriging", "orv_variogram_model_fit"};

TEST(GeostatisticsSolve, DocumentedFormsAndTheirChecksSolve) { expect_documented_forms_solve(k_keys); }

TEST(GeostatisticsSolve, AnswersAndKeepsTheWorkingPrecision) {
  struct Case {
    const char* key;
    const char* inputs;
    const char* expected;
  };
  const Case cases[] = {
      {"orv_ordinary_kriging",
       R"({"x":[0,10,0,10],"y":[0,0,10,10],"z":[1,2,3,4],"px":4,"py":6,"model":"spherical","nugget":0,"sill":2,)"
       R"("range":20})",
       "SOLVED estimate=2.6048 variance=0.877114762629"},
      {"orv_ordinary_kriging",
       R"({"x":[0,10,0,10],"y":[0,0,10,10],"z":[1,2,3,4],"px":10,"py":10,"model":"spherical","nugget":0,)"
       R"("sill":2,"range":20})",
       "SOLVED estimate=4.0 variance=0.0"},
      {"orv_ordinary_kriging",
       R"({"x":[0,10,0,10],"y":[0,0,10,10],"z":[1,2,3,4],"px":4,"py":6,"model":"gaussian","nugget":0,"sill":2,)"
       R"("range":1000000})",
       "INVALID_INPUT Ordinary kriging estimate and kriging variance at a point: the equations are singular (the "
       "data do not determine the parameters)."},
      {"orv_ordinary_kriging",
       R"({"x":[0,10,0,10],"y":[0,0,10,10],"z":[1,2,3,4],"px":4,"py":6,"model":"spherical","nugget":0,"sill":0,)"
       R"("range":20})",
       "INVALID_INPUT Ordinary kriging estimate and kriging variance at a point: the sill must exceed the nugget."},
      {"orv_variogram_model_fit",
       R"({"h":[1,2,4,6,8,12,16,20],"gamma":[1.6,2.9,4.6,5.6,6.3,6.8,7.0,7.05],"model":"exponential"})",
       "SOLVED nugget=-0.0628821025575 psill=7.16434833449 range=11.3285006727 sill=7.10146623193"},
      {"orv_variogram_model_fit",
       R"({"h":[1,2,4,6,8,12,16,20],"gamma":[0.6,1.1,2.8,4.6,5.8,6.9,7,7],"model":"gaussian"})",
       "SOLVED nugget=0.428936895438 psill=6.57148309768 range=10.5441569706 sill=7.00041999312"},
      {"orv_variogram_model_fit", R"({"h":[5,5,5,5],"gamma":[1,2,3,4],"model":"exponential"})",
       "INVALID_INPUT Fit an exponential or Gaussian variogram model (nugget, partial sill, range): the fit does not "
       "determine the range (no interior minimum)."},
  };
  const std::uint64_t bits = mp_prec_get();
  for (const Case& c : cases) {
    EXPECT_EQ(solve_values(c.key, parsed(c.inputs)), c.expected) << c.inputs;
    EXPECT_EQ(mp_prec_get(), bits) << c.inputs;
  }
}

}  // namespace
}  // namespace telvar::model
