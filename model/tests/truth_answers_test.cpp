// Answers that state what is true: points on a quadrat grid line, inputs whose symbols differ only in case,
// points a hair off the polar axis, refusals under the page's own names, and digits that keep a value on
// its side of a whole number.
//
// References, each computed once:
// - quadrat counts and chi2: python3 fractions (each coordinate as the exact decimal it is written as,
//   compared with the exact edges), the p-value mpmath 1.3.0 gammainc(df/2, chi2/2, inf, regularized)
//   at 30 digits; counts exact, chi2 and p within 1e-11 relative (the model keeps 12 digits);
// - geodetic from ECEF: GeographicLib CartConvert -r -p 12 (WGS84); latitude and longitude within 1e-9°,
//   height within 1e-6 m.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask/ask.h"
#include "geodesy_solve_support.h"
#include "runner/registration.h"
#include "solve/explain.h"
#include "solve/pack.h"

namespace telvar::model {
namespace {

using testing_support::parsed;
using testing_support::solve_answer;
using testing_support::solve_json;

// The number or list of the answer's value `name` (null when it has none).
Json answer_value(const Json& answer, std::string_view name) {
  if (const Json* values = answer.find("values"); values && values->is_array())
    for (const Json& entry : values->items())
      if (entry.items()[0].as_string() == name) return entry.items()[1];
  return Json();
}

std::vector<double> numbers_of(const Json& list) {
  std::vector<double> out;
  if (list.is_array())
    for (const Json& item : list.items()) out.push_back(item.as_double());
  return out;
}

// A point on an inner edge lies in the cell that begins there, on either axis, also where the edge is a
// decimal that no double holds (0.3 of cells 0.1 wide).
TEST(TruthAnswersQuadrat, PointsOnInnerEdgesFallInTheCellThatBeginsThere) {
  struct Case {
    const char* inputs;
    std::vector<double> counts;
    double chi2, p;
  };
  const Case cases[] = {
      {R"({"x": "1, 5, 6, 6, 6, 11", "y": "0, 2, 4, 6, 8, 10", "nx": 6, "ny": 1})", {1, 0, 1, 3, 0, 1}, 6.0,
       0.306218918413},
      {R"({"x": "0, 2, 4, 6, 8, 10", "y": "1, 5, 6, 6, 6, 11", "nx": 1, "ny": 6})", {1, 0, 1, 3, 0, 1}, 6.0,
       0.306218918413},
      {R"({"x": "0, 5, 5, 5, 10, 10, 10, 10, 0, 1, 2, 3, 4, 6, 7, 8, 9, 5, 5, 10",
           "y": "0, 0, 0, 10, 10, 5, 5, 5, 3, 3, 3, 3, 3, 3, 3, 3, 3, 5, 5, 0", "nx": 6, "ny": 1})",
       {3, 2, 1, 6, 2, 6}, 7.0, 0.220640307937},
      {R"({"x": "0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6", "y": "0, 1, 2, 3, 4, 5, 6", "nx": 6, "ny": 1})",
       {1, 1, 1, 1, 1, 2}, 0.714285714286, 0.982175450874},
      // Sides wider than the double range: 0 is the inner edge of [-1e308, 1e308].
      {R"({"x": "0, 1e308, -1e308, 5", "y": "0, 1, 2, 3", "nx": 2, "ny": 2})", {0, 2, 1, 1}, 2.0, 0.572406704471},
  };
  for (const Case& c : cases) {
    const Result<Json> answer = solve_json("orv_quadrat_test", parsed(c.inputs));
    ASSERT_TRUE(answer) << c.inputs;
    EXPECT_EQ(numbers_of(answer_value(*answer, "counts")), c.counts) << c.inputs;
    EXPECT_TRUE(testing_support::near_rel(answer_value(*answer, "chi2").as_double(), c.chi2, 1e-11)) << c.inputs;
    EXPECT_TRUE(testing_support::near_rel(answer_value(*answer, "p_value").as_double(), c.p, 1e-11)) << c.inputs;
  }
}

// Only a point on the axis itself has no longitude; a millimetre off it converts as anywhere else.
TEST(TruthAnswersEcef, PointsBesideThePolarAxisConvert) {
  struct Case {
    const char* inputs;
    double lat, lon, h;
  };
  const Case cases[] = {
      {R"({"X": "0.001 m", "Y": "0 m", "Z": "6356752.3 m", "ellipsoid": "WGS84"})", 89.999999991046963, 0.0,
       -0.0142451802},
      {R"({"X": "0.002 m", "Y": "0.001 m", "Z": "-6356752.3 m", "ellipsoid": "WGS84"})", -89.999999979980402,
       26.565051177077990, -0.0142451802},
      {R"({"X": "1e-6 m", "Y": "0 m", "Z": "6356800 m", "ellipsoid": "WGS84"})", 89.999999999991047, 0.0,
       47.6857548203},
  };
  for (const Case& c : cases) {
    const Result<Json> answer = solve_json("orv_ecef_to_geodetic", parsed(c.inputs));
    ASSERT_TRUE(answer) << c.inputs;
    EXPECT_NEAR(answer_value(*answer, "lat").as_double(), c.lat, 1e-9) << c.inputs;
    EXPECT_NEAR(answer_value(*answer, "lon").as_double(), c.lon, 1e-9) << c.inputs;
    EXPECT_NEAR(answer_value(*answer, "h").as_double(), c.h, 1e-6) << c.inputs;
  }
  EXPECT_EQ(solve_answer("orv_ecef_to_geodetic", R"({"X": "0 m", "Y": "0 m", "Z": "6356752.3 m", "ellipsoid": "WGS84"})"),
            "INVALID_INPUT Geocentric (ECEF) to geodetic coordinates: the point lies on the polar axis: its "
            "longitude is undefined.");
}

// A refusal names the page's inputs, and each latitude bound a page enforces is among its conditions.
TEST(TruthAnswersRefusals, NameThePagesInputsAndItsStatedBounds) {
  EXPECT_EQ(solve_answer("orv_azimuthal_equidistant_forward",
                         R"({"lat": 90, "lon": 0, "lat0": 40, "lon0": 0, "ellipsoid": "WGS84"})"),
            "INVALID_INPUT Azimuthal equidistant projection (ellipsoidal, geodesic): lat must lie strictly between "
            "-90 and 90 degrees.");
  const std::pair<const char*, const char*> poles[] = {
      {"orv_orthographic_forward", "-90"},          {"orv_gnomonic_forward", "-90"},
      {"orv_lambert_azimuthal_equal_area_forward", "89.9"}, {"orv_azimuthal_equidistant_forward", "-90"},
      {"orv_mollweide_forward", "-90"},             {"orv_equirectangular_forward", "-90"},
      {"orv_cylindrical_equal_area_forward", "-90"}, {"orv_lambert_conformal_conic_forward", "89"},
      {"orv_albers_equal_area_forward", "89"},
  };
  for (const auto& [key, bound] : poles) {
    const Capability* cap = pack_capability(model_get(), key);
    ASSERT_NE(cap, nullptr) << key;
    bool stated = false;
    for (const std::string& text : cap->assumptions)
      stated = stated || (text.find(bound) != std::string::npos && (text.find("point") != std::string::npos ||
                                                                     text.find("lat ") == 0));
    EXPECT_TRUE(stated) << key << " states no latitude bound of the point";
  }
}

// A fit whose nugget comes out negative says it is no valid variogram, in its conditions and its figure.
TEST(TruthAnswersVariogram, ANegativeNuggetIsNotCalledMeasurementError) {
  const char* inputs =
      R"({"h": "1, 2, 4, 6, 8, 12, 16, 20", "gamma": "1.6, 2.9, 4.6, 5.6, 6.3, 6.8, 7, 7.05", "model": "exponential"})";
  const Result<Json> answer = solve_json("orv_variogram_model_fit", parsed(inputs));
  ASSERT_TRUE(answer);
  EXPECT_LT(answer_value(*answer, "nugget").as_double(), 0);
  const Capability* cap = pack_capability(model_get(), "orv_variogram_model_fit");
  ASSERT_NE(cap, nullptr);
  ASSERT_FALSE(cap->assumptions.empty());
  EXPECT_NE(cap->assumptions.back().find("negative nugget is not a valid variogram"), std::string::npos);
}

// The answer itself carries a note when its nugget comes out negative, and none when the fit is a valid
// variogram (a nugget of zero or more).
TEST(TruthLabelsAnswerNotes, NegativeNuggetNotedOnTheAnswer) {
  struct Case {
    const char* gamma;
    bool negative;
  };
  for (const Case& c : {Case{"1.6, 2.9, 4.6, 5.6, 6.3, 6.8, 7, 7.05", true}, Case{"2.6, 3.4, 4.8, 5.7, 6.3, 6.8, 7, 7.05", false}}) {
    const Result<Json> answer = solve_json(
        "orv_variogram_model_fit",
        parsed(std::string(R"({"h": "1, 2, 4, 6, 8, 12, 16, 20", "model": "exponential", "gamma": ")") + c.gamma + "\"}"));
    ASSERT_TRUE(answer) << c.gamma;
    EXPECT_EQ(answer_value(*answer, "nugget").as_double() < 0, c.negative) << c.gamma;
    const Json* notes = answer->find("notes");
    ASSERT_EQ(notes != nullptr, c.negative) << c.gamma;
    if (notes) {
      ASSERT_EQ(notes->size(), 1u);
      EXPECT_NE(notes->items()[0].as_string().find("not a valid variogram"), std::string::npos);
    }
  }
}

// Written symbols that differ only in case fill different inputs: D and d of the gravity model.
TEST(TruthAnswersAsk, SymbolsThatDifferOnlyInCaseAreDifferentInputs) {
  const Json read = ask_question(
      model_get(),
      "fit a gravity model: T = [120, 45, 300, 80, 15], O = [500000, 200000, 900000, 300000, 100000], "
      "D = [300000, 400000, 600000, 200000, 300000], d = [51, 121, 41, 91, 201]");
  const Json* inputs = read.find("inputs");
  ASSERT_TRUE(inputs && inputs->is_object());
  EXPECT_EQ(numbers_of(*inputs->find("D")), (std::vector<double>{300000, 400000, 600000, 200000, 300000}));
  ASSERT_NE(inputs->find("d"), nullptr);
  EXPECT_EQ(numbers_of(*inputs->find("d")), (std::vector<double>{51, 121, 41, 91, 201}));
  EXPECT_EQ(json_write(read).find("given twice"), std::string::npos);
}

// A shown number never rounds onto or across a whole number it is not: 59.999964 seconds are no 60, a
// longitude a hair east of -180 is no -180; whole numbers, numbers with no room for fraction digits and
// the noise past 12 digits keep their plain text.
TEST(TruthAnswersDigits, RoundingKeepsAValueOnItsSideOfAWholeNumber) {
  const std::pair<double, const char*> cases[] = {
      {59.999964, "59.99996"},          {-179.99999997, "-179.99999997"}, {179.9999998323619, "179.9999998"},
      {89.99999991618097, "89.9999999"}, {55.9999999, "55.9999999"},       {0.99999996, "0.99999996"},
      {2.9999999999999996, "3"},        {60.0, "60"},                       {12.5, "12.5"},
      {448251.795, "448,252"},           {-0.000001, "-10⁻⁶"},             {1.0000004, "1.0000004"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(explain_number_text(x, 6), text) << x;
}

}  // namespace
}  // namespace telvar::model
