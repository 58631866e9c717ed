// Degrees, minutes and seconds to decimal degrees and back, through the procedure runner. Reference
// values: CPython's fractions.Fraction(repr(x)) with the same exact split and sum, for angles of our own
// choosing, run once; the documented values of the capabilities besides. Both directions are exact up to
// the last rounding, so the values compare exactly.
//
// --- To decimal ---
// --- To degrees, minutes and seconds ---
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

ProcedureResult to_decimal(std::int64_t degrees, std::int64_t minutes, double seconds, const char* hemisphere) {
  return run("orv_dms_to_decimal", {{"degrees", integer(degrees)},
                                    {"minutes", integer(minutes)},
                                    {"seconds", num(seconds)},
                                    {"hemisphere", text(hemisphere)}});
}

ProcedureResult to_dms(double decimal, const char* axis) {
  return run("orv_decimal_to_dms", {{"decimal", num(decimal)}, {"axis", text(axis)}});
}

// "D M S H" with the seconds as repr shows them, or what came back instead; the whole numbers must be
// JSON integers and the two runs must agree.
std::string dms_text(const ProcedureResult& r) {
  if (output_names(r) != "degrees minutes seconds hemisphere") return "<" + output_names(r) + ">";
  const auto& o = r.as_outputs().outputs;
  if (!o[0].second.is_integer() || !o[1].second.is_integer() || o[2].second.is_integer()) return "<not int int float>";
  std::string s = o[0].second.number_text() + " " + o[1].second.number_text() + " " + json_write(o[2].second) + " " +
                  out_text(r, "hemisphere");
  if (residual(r) != 0.0) s += " residual " + std::to_string(residual(r));
  return s;
}

// --- To decimal ---

TEST(NotationDmsToDecimal, DocumentedAndReferenceAngles) {
  struct Case {
    std::int64_t degrees, minutes;
    double seconds;
    const char* hemisphere;
    double decimal, radians;
  };
  const Case cases[] = {
      // The capability's documented values.
      {51, 28, 38, "N", 51.477222222222224, 0.898447017559},
      {0, 7, 39, "W", -0.1275, -0.00222529479629},
      {12, 30, 0.1, "E", 12.500027777777778, 0.218166641313},  // 0.1 s is exactly a tenth
      {90, 0, 0, "N", 90.0, 1.57079632679},
      {180, 0, 0, "E", 180.0, 3.14159265359},
      {0, 0, 0, "S", 0.0, 0.0},
      // CPython, Fraction(repr(seconds)).
      {48, 51, 30.24, "N", 48.8584, 0.852739947256},
      {122, 25, 9.84, "W", -122.4194, -2.13662159832},
      {33, 19, 59.9988, "S", -33.333333, -0.581776411514},
      {179, 59, 59.64, "E", 179.9999, 3.14159090826},
      {0, 0, 1e-05, "S", -2.777777777777778e-09, -4.8481368111e-11},
      {45, 0, 0.00036, "W", -45.0000001, -0.785398165143},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = to_decimal(c.degrees, c.minutes, c.seconds, c.hemisphere);
    const std::string row = std::to_string(c.degrees) + " " + std::to_string(c.minutes) + " " +
                            std::to_string(c.seconds) + " " + c.hemisphere;
    ASSERT_EQ(output_names(r), "decimal radians") << row;
    EXPECT_EQ(residual(r), 0.0) << row;
    EXPECT_EQ(out(r, "decimal"), c.decimal) << row;
    EXPECT_EQ(out(r, "radians"), c.radians) << row;
    EXPECT_FALSE(std::signbit(out(r, "decimal")) && out(r, "decimal") == 0) << row;  // never -0.0
  }
}

TEST(NotationDmsToDecimal, RefusesInputsInOrder) {
  const char* const degrees = "degrees must be a whole number >= 0 (the hemisphere gives the sign)";
  const char* const minutes = "minutes must be a whole number from 0 to 59";
  const char* const seconds = "seconds must lie in [0, 60)";
  const char* const magnitude = "a latitude is at most 90 and a longitude at most 180 degrees";
  const char* const hemisphere = "the hemisphere must be N, S, E or W";
  struct Case {
    std::int64_t degrees, minutes;
    double seconds;
    const char* hemisphere;
    const char* message;
  };
  const Case cases[] = {
      {-1, 75, k_nan, "x", degrees},  // the first failing check speaks
      {51, 75, k_nan, "x", minutes},
      {51, 60, 0, "N", minutes},
      {51, -1, 0, "N", minutes},
      {51, 28, k_nan, "x", "seconds must be a finite number"},
      {51, 28, k_inf, "x", "seconds must be a finite number"},
      {51, 28, 60, "x", seconds},
      {51, 28, -0.5, "x", seconds},
      {51, 28, 38, "n", hemisphere},  // exact: coercion matches the choice before a solve gets here
      {51, 28, 38, "NS", hemisphere},
      {90, 0, 0.0001, "N", magnitude},
      {180, 0, 0, "N", magnitude},
      {181, 0, 0, "E", magnitude},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(to_decimal(c.degrees, c.minutes, c.seconds, c.hemisphere)), c.message)
        << c.degrees << " " << c.minutes << " " << c.seconds << " " << c.hemisphere;
  // A Float where a whole number belongs is refused by the compute too.
  const ProcedureResult r =
      run("orv_dms_to_decimal",
          {{"degrees", num(51.0)}, {"minutes", integer(28)}, {"seconds", num(38)}, {"hemisphere", text("N")}});
  EXPECT_EQ(error_of(r), degrees);
}

// --- To degrees, minutes and seconds ---

TEST(NotationDecimalToDms, DocumentedAndReferenceAngles) {
  struct Case {
    double decimal;
    const char* axis;
    const char* expected;
  };
  const Case cases[] = {
      // The capability's documented values.
      {51.477222, "latitude", "51 28 37.9992 N"},
      {70.6237941, "latitude", "70 37 25.65876 N"},
      {-0.1275, "longitude", "0 7 39.0 W"},
      {-0.27468, "longitude", "0 16 28.848 W"},
      {0.1, "latitude", "0 6 0.0 N"},  // exactly 6 minutes
      {1e-05, "latitude", "0 0 0.036 N"},
      {0.0, "longitude", "0 0 0.0 E"},
      {-0.0, "longitude", "0 0 0.0 E"},
      {-90.0, "latitude", "90 0 0.0 S"},
      {180.0, "longitude", "180 0 0.0 E"},
      // Rounded after the split to a whole minute, which is carried: never 60 seconds.
      {10.99999999999999, "longitude", "11 0 0.0 E"},
      {59.99999999999999, "latitude", "60 0 0.0 N"},
      {-0.9999999999999999, "longitude", "1 0 0.0 W"},
      {89.99999999999999, "latitude", "90 0 0.0 N"},
      {12.999999999999998, "latitude", "13 0 0.0 N"},
      // CPython, Fraction(repr(x)).
      {48.8584, "latitude", "48 51 30.24 N"},
      {-122.4194, "longitude", "122 25 9.84 W"},
      {33.333333, "latitude", "33 19 59.9988 N"},
      {-45.0000001, "longitude", "45 0 0.00036 W"},
      {179.9999, "longitude", "179 59 59.64 E"},
      {0.0002777777777778, "latitude", "0 0 1.0 N"},
      {-89.123456789, "latitude", "89 7 24.4444404 S"},
  };
  for (const Case& c : cases) EXPECT_EQ(dms_text(to_dms(c.decimal, c.axis)), c.expected) << c.decimal;
}

TEST(NotationDecimalToDms, BackToDecimalAgreesTo12Digits) {
  for (const double x : {51.477222, -0.1275, 70.6237941, -89.123456789, 179.9999, 1e-05, -33.333333, 12.3456789012}) {
    const ProcedureResult dms = to_dms(x, std::abs(x) <= 90 ? "latitude" : "longitude");
    ASSERT_TRUE(dms.is_outputs()) << x;
    const ProcedureResult back =
        to_decimal(static_cast<std::int64_t>(out(dms, "degrees")), static_cast<std::int64_t>(out(dms, "minutes")),
                   out(dms, "seconds"), out_text(dms, "hemisphere").c_str());
    EXPECT_TRUE(near_rel(out(back, "decimal"), x, 5e-12)) << x;
  }
}

TEST(NotationDecimalToDms, RefusesInputsInOrder) {
  const char* const magnitude = "a latitude is at most 90 and a longitude at most 180 degrees in size";
  struct Case {
    double decimal;
    const char* axis;
    const char* message;
  };
  const Case cases[] = {
      {k_nan, "lat", "the angle must be a finite number"},
      {k_inf, "latitude", "the angle must be a finite number"},
      {200, "lat", "the axis must be latitude or longitude"},
      {90.0000001, "latitude", magnitude},
      {-180.5, "longitude", magnitude},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(to_dms(c.decimal, c.axis)), c.message) << c.decimal;
}

}  // namespace
}  // namespace telvar::model
