// The map-scale capabilities through the procedure runner. Reference values: CPython's
// fractions.Fraction(repr(x)) with the same exact product and quotient, for lengths and scales of our
// own choosing, run once; the documented values besides. The results are the nearest doubles of exact
// values, so they compare exactly.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

ProcedureResult ground(const Coerced& map_distance, const Coerced& scale) {
  return run("orv_map_scale_ground_distance", {{"map_distance", map_distance}, {"scale", scale}});
}

ProcedureResult scale_of(double map_distance, double ground_distance) {
  return run("orv_map_scale_from_distances",
             {{"map_distance", num(map_distance)}, {"ground_distance", num(ground_distance)}});
}

TEST(NotationMapScaleGroundDistance, DocumentedAndReferenceValues) {
  struct Case {
    double map_distance, scale, ground_distance, ground_km;
  };
  const Case cases[] = {
      // The capability's documented values.
      {0.042, 50000, 2100.0, 2.1},
      {0.1, 3, 0.3, 0.0003},               // not 0.30000000000000004
      {0.042, 50001, 2100.042, 2.100042},  // not 2.1000419999999997
      // CPython, Fraction(repr(x)).
      {0.037, 24000, 888.0, 0.888},
      {0.0125, 63360.0, 792.0, 0.792},
      {0.2, 1e6, 200000.0, 200.0},
      {1.5e-05, 250000, 3.75, 0.00375},
      {0.07, 12500.5, 875.035, 0.875035},  // the double product is 875.0350000000001
  };
  for (const Case& c : cases) {
    const ProcedureResult r = ground(num(c.map_distance), num(c.scale));
    ASSERT_EQ(output_names(r), "ground_distance ground_km") << c.map_distance;
    EXPECT_EQ(residual(r), 0.0) << c.map_distance;
    EXPECT_EQ(out(r, "ground_distance"), c.ground_distance) << c.map_distance << " at " << c.scale;
    EXPECT_EQ(out(r, "ground_km"), c.ground_km) << c.map_distance << " at " << c.scale;
  }
  // An integer scale is the same fraction as the equal float.
  const ProcedureResult as_int = ground(num(0.042), integer(50000));
  EXPECT_EQ(out(as_int, "ground_distance"), 2100.0);
  EXPECT_EQ(out(as_int, "ground_km"), 2.1);
}

TEST(NotationMapScaleFromDistances, DocumentedAndReferenceValues) {
  struct Case {
    double map_distance, ground_distance, scale, rf;
  };
  const Case cases[] = {
      // The capability's documented values.
      {0.05, 2500, 50000.0, 2e-05},
      {0.032, 801, 25031.25, 3.9950062422e-05},
      {0.03, 100, 3333.33333333, 0.0003},
      {0.1, 0.3, 3.0, 0.333333333333},
      // CPython, Fraction(repr(x)), rounded to 12 significant digits.
      {0.037, 888, 24000.0, 4.16666666667e-05},
      {0.0125, 792, 63360.0, 1.57828282828e-05},
      {0.2, 200000.0, 1000000.0, 1e-06},
      {0.07, 875.035, 12500.5, 7.9996800128e-05},
      {0.013, 0.17, 13.0769230769, 0.0764705882353},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = scale_of(c.map_distance, c.ground_distance);
    ASSERT_EQ(output_names(r), "scale rf") << c.map_distance;
    EXPECT_EQ(residual(r), 0.0) << c.map_distance;
    EXPECT_EQ(out(r, "scale"), c.scale) << c.map_distance << " over " << c.ground_distance;
    EXPECT_EQ(out(r, "rf"), c.rf) << c.map_distance << " over " << c.ground_distance;
  }
}

TEST(NotationMapScale, RefusesInputsInOrder) {
  const char* const map = "the map distance must be a positive number";
  struct Case {
    Coerced first, second;
    const char* ground_message;  // orv_map_scale_ground_distance with (first, second) as (map_distance, scale)
    const char* scale_message;   // orv_map_scale_from_distances with them as (map_distance, ground_distance)
  };
  const Case cases[] = {
      {num(0), num(0), map, map},
      {num(-1), num(5), map, map},
      {num(k_nan), num(5), map, map},
      {num(k_inf), num(5), map, map},
      {Coerced::boolean(true), num(5), map, map},
      {num(0.05), num(0), "the scale denominator must be a positive number",
       "the ground distance must be a positive number"},
      {num(0.05), Coerced::boolean(true), "the scale denominator must be a positive number",
       "the ground distance must be a positive number"},
      {num(0.05), num(0.05), "", "the ground distance must exceed the map distance"},
      {num(0.05), num(0.04), "", "the ground distance must exceed the map distance"},
  };
  for (const Case& c : cases) {
    if (*c.ground_message) {
      EXPECT_EQ(error_of(ground(c.first, c.second)), c.ground_message) << c.ground_message;
    }
    const ProcedureResult r =
        run("orv_map_scale_from_distances", {{"map_distance", c.first}, {"ground_distance", c.second}});
    EXPECT_EQ(error_of(r), c.scale_message) << c.scale_message;
  }
}

}  // namespace
}  // namespace telvar::model
