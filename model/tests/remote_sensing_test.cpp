// The remote-sensing capabilities through the procedure runner (values, refusals in the order the computes
// check) and through the engine's solve (documented answers, the forms of the pack).
// Reference rows, computed once for inputs chosen here:
// - radiometry: mpmath 1.2.1 at 40 digits from the published formulas (Spencer's series for (r0/r)²,
//   ρ = π L d² / (ESUN sin θ), T = K2 / ln(K1/L + 1));
// - indices: exact Fractions of the formulas (mpmath 1.2.1 at 40 digits for the MSAVI root);
// - accuracy: scikit-learn 1.2.1, cohen_kappa_score and accuracy_score on labels expanded from the matrix,
//   producer's and user's accuracies from confusion_matrix's column and row sums;
// - ground sample distance: exact Fractions.
// Outputs are rounded to 12 significant digits, so a reference row holds to a relative 1e-11.
//
// --- Helpers ---
// --- Radiometry ---
// --- Spectral indices ---
// --- Classification accuracy ---
// --- Ground sample distance ---
// --- Through the solve ---
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "projections_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// --- Helpers ---

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

using Inputs = std::vector<std::pair<const char*, Coerced>>;

ProcedureResult run_with(const char* id, const Inputs& list) {
  CoercedInputs inputs;
  for (const auto& [name, value] : list) inputs.insert_or_assign(name, value);
  return model_run_procedure(id, inputs);
}

// The outputs as "name=value ..." (lists as [a, b]); the refusal's message; or "not handled". A residual
// other than 0 is appended.
std::string text_of(const ProcedureResult& r) {
  if (r.is_error()) return r.as_error().message;
  if (r.is_not_handled()) return "not handled";
  if (r.is_past_range()) return past_range_text(r);
  std::string text;
  for (const auto& [name, value] : r.as_outputs().outputs) {
    if (!text.empty()) text += ' ';
    text += name + "=";
    if (value.is_array()) {
      text += '[';
      for (const Json& item : value.items()) text += (text.back() == '[' ? "" : ", ") + number_text(item.as_double());
      text += ']';
    } else {
      text += number_text(value.as_double());
    }
  }
  if (r.as_outputs().residual != 0.0) text += " residual=" + std::to_string(r.as_outputs().residual);
  return text;
}

// Each named output within `rel` of its reference value.
void expect_near(const ProcedureResult& r, std::initializer_list<std::pair<const char*, double>> want, double rel,
                 const std::string& source) {
  ASSERT_TRUE(r.is_outputs()) << source << ": " << text_of(r);
  EXPECT_EQ(residual(r), 0.0) << source;
  for (const auto& [name, value] : want) EXPECT_TRUE(near_rel(out(r, name), value, rel)) << source << " " << name;
}

// A run and the refusal it should give.
struct Refusal {
  ProcedureResult result;
  const char* message;
};

ProcedureResult toa(double radiance, double esun, Coerced doy, double elevation) {
  return run_with("orv_toa_reflectance",
                  {{"radiance", num(radiance)}, {"esun", num(esun)}, {"doy", doy}, {"sun_elevation", num(elevation)}});
}
ProcedureResult toa(double radiance, double esun, std::int64_t doy, double elevation) {
  return toa(radiance, esun, Coerced::integer(doy), elevation);
}
ProcedureResult bt(double radiance, double K1, double K2) {
  return run_with("orv_brightness_temperature", {{"radiance", num(radiance)}, {"K1", num(K1)}, {"K2", num(K2)}});
}
ProcedureResult veg(double red, double nir, double blue, double L) {
  return run_with("orv_vegetation_indices", {{"red", num(red)}, {"nir", num(nir)}, {"blue", num(blue)}, {"L", num(L)}});
}
ProcedureResult water(double green, double nir, double swir1, double swir2) {
  return run_with("orv_water_burn_built_indices",
                  {{"green", num(green)}, {"nir", num(nir)}, {"swir1", num(swir1)}, {"swir2", num(swir2)}});
}
ProcedureResult accuracy(std::vector<std::vector<double>> m) {
  return run_with("orv_classification_accuracy", {{"matrix", Coerced::matrix(std::move(m))}});
}
ProcedureResult gsd(double pitch, double focal, double altitude, Coerced pixels) {
  return run_with(
      "orv_ground_sample_distance",
      {{"pixel_pitch", num(pitch)}, {"focal_length", num(focal)}, {"altitude", num(altitude)}, {"pixels", pixels}});
}
ProcedureResult gsd(double pitch, double focal, double altitude, std::int64_t pixels) {
  return gsd(pitch, focal, altitude, Coerced::integer(pixels));
}

// --- Radiometry ---

TEST(RemoteSensingRadiometry, ReflectanceAndEarthSunDistance) {
  EXPECT_EQ(text_of(toa(85, 1536, 172, 60)), "earth_sun_distance=1.01668719635 reflectance=0.207501700248");
  EXPECT_EQ(text_of(toa(40.5, 1031, 15, 25)), "earth_sun_distance=0.983269293999 reflectance=0.282320832026");
  // Day 366 closes the year on day 1's factor; at elevation 90 the sine is exactly 1.
  EXPECT_EQ(text_of(toa(85, 1536, 1, 90)), "earth_sun_distance=0.98292263256 reflectance=0.167964017159");
  EXPECT_EQ(text_of(toa(85, 1536, 366, 90)), "earth_sun_distance=0.98292263256 reflectance=0.167964017159");
  EXPECT_EQ(text_of(toa(0, 1536, 172, 60)), "earth_sun_distance=1.01668719635 reflectance=0.0");

  struct Row {
    double radiance, esun;
    std::int64_t doy;
    double elevation, distance, reflectance;
  };
  const Row rows[] = {{120.3, 1827, 45, 38.2, 0.98726172258740177, 0.32603646387560561},
                      {63.75, 1036, 300, 12.5, 0.99364279381032652, 0.88184880410861445},
                      {5.0, 235.1, 200, 71.0, 1.0166314182395373, 0.073033856989407796}};
  for (const Row& c : rows)
    expect_near(toa(c.radiance, c.esun, c.doy, c.elevation),
                {{"earth_sun_distance", c.distance}, {"reflectance", c.reflectance}}, 1e-11,
                "mpmath, doy " + std::to_string(c.doy));
}

TEST(RemoteSensingRadiometry, ReflectanceRefusesInOrder) {
  const char* day = "the day of year must be a whole number from 1 to 366";
  const char* horizon = "the sun must be above the horizon (elevation 0-90 degrees)";
  const Refusal cases[] = {
      {toa(-1, 0, 0, nan), "the radiance must be zero or positive"},
      {toa(nan, 1536, 172, 60), "the radiance must be zero or positive"},
      {toa(85, 0, 0, nan), "ESUN must be a positive number"},
      {toa(85, 1536, 0, nan), day},
      {toa(85, 1536, 367, 60), day},
      {toa(85, 1536, num(172.0), 60), day},  // a whole Float is no integer
      {toa(85, 1536, 172, nan), "the sun elevation must be a finite number"},
      {toa(85, 1536, 172, 0), horizon},
      {toa(85, 1536, 172, -5), horizon},
      {toa(85, 1536, 172, 90.5), horizon},
  };
  for (const Refusal& c : cases) EXPECT_EQ(error_of(c.result), c.message);
}

TEST(RemoteSensingRadiometry, BrightnessTemperature) {
  EXPECT_EQ(text_of(bt(10.5, 774.8853, 1321.0789)), "T=306.173902537");
  EXPECT_EQ(text_of(bt(8.2, 480.8883, 1201.1442)), "T=293.792580898");
  const double rows[][4] = {{7.3, 666.09, 1282.71, 283.50626320396895},
                            {1.25, 480.8883, 1201.1442, 201.70051403529149},
                            {15.0, 1321.08, 1333.42, 297.01221212457083}};
  for (const auto& c : rows) expect_near(bt(c[0], c[1], c[2]), {{"T", c[3]}}, 1e-11, "mpmath");

  const std::string constants = "K1 and K2 must be a positive number";
  EXPECT_EQ(error_of(bt(0, 0, 1321)), "the radiance must be a positive number");
  EXPECT_EQ(error_of(bt(10.5, 0, 1321)), constants);
  EXPECT_EQ(error_of(bt(10.5, 774.9, -1)), constants);
  EXPECT_EQ(error_of(bt(10.5, inf, 1321)), constants);
}

// Brightness temperatures wherever they lie within the range of numbers, K1/L beyond it included.
// Reference: mpmath at 40 digits (python3-mpmath 1.2.1), K2 / log1p(K1 / L) from the exact doubles;
// tolerance 1e-11 relative (the outputs keep 12 digits). Before, 1e-320 gave 0 K, 1e13 was 9e-7 off and
// 1e200 divided by ln(1) = 0.
TEST(RemoteSensingRadiometry, BrightnessTemperatureAcrossTheRange) {
  struct Row {
    double radiance, K1, K2, T;
  };
  const Row rows[] = {
      {1e-320, 774.8853, 1321.0789, 1.7768856974552139},  // K1 / L past the largest double
      {1e-300, 774.8853, 1321.0789, 1.8942148004722416},
      {1e-10, 774.8853, 1321.0789, 44.512895343376705},
      {10.5, 774.8853, 1321.0789, 306.17390253707255},
      {1e5, 774.8853, 1321.0789, 171146.71529669098},
      {1e13, 774.8853, 1321.0789, 17048702563478.545},
      {1e200, 774.8853, 1321.0789, 1.7048702562818005e+200},  // K1 / L below the normal doubles
      {1e300, 1e-10, 1e-10, 1.0000000000000001e+300},
      {1e-300, 1e300, 1.0, 0.00072382413650541971},
  };
  for (const Row& r : rows) {
    const ProcedureResult got = bt(r.radiance, r.K1, r.K2);
    EXPECT_EQ(residual(got), 0.0) << r.radiance;
    EXPECT_TRUE(near_rel(out(got, "T"), r.T, 1e-11)) << r.radiance << " " << out(got, "T");
  }
}

// Beyond the range of numbers the run says so, never as a crash; the solve refuses it (below).
TEST(RemoteSensingRadiometry, ExtremeValuesArePastTheRange) {
  EXPECT_EQ(text_of(bt(1e300, 1e-10, 1321)), "past range");  // T would be 1.3e313 K
  EXPECT_EQ(text_of(toa(85, 1e-300, 172, 1e-300)), "past range reflectance");  // ρ would be 1.6e604
}

// --- Spectral indices ---

TEST(RemoteSensingIndices, VegetationIndices) {
  EXPECT_EQ(text_of(veg(0.08, 0.45, 0.04, 0.5)),
            "NDVI=0.698113207547 EVI=0.567484662577 SAVI=0.538834951456 OSAVI=0.536231884058 "
            "MSAVI=0.546887112585 EVI2=0.563337393423");
  EXPECT_EQ(text_of(veg(0.2, 0.25, 0.1, 0.5)),
            "NDVI=0.111111111111 EVI=0.0735294117647 SAVI=0.0789473684211 OSAVI=0.0819672131148 "
            "MSAVI=0.0699264745632 EVI2=0.0722543352601");
  // Equal bands: every difference is exactly 0.
  EXPECT_EQ(text_of(veg(0.3, 0.3, 0.1, 0.5)), "NDVI=0.0 EVI=0.0 SAVI=0.0 OSAVI=0.0 MSAVI=0.0 EVI2=0.0");
  // The bounds of the bands and of L are allowed.
  EXPECT_EQ(output_names(veg(0, 1, 0, 0)), "NDVI EVI SAVI OSAVI MSAVI EVI2");
  EXPECT_EQ(output_names(veg(1, 0, 0, 1)), "NDVI EVI SAVI OSAVI MSAVI EVI2");

  struct Row {
    double red, nir, blue, L, ndvi, evi, savi, osavi, msavi, evi2;
  };
  const Row rows[] = {{0.12, 0.38, 0.06, 0.25, 0.52, 0.39393939393939394, 0.43333333333333333, 0.39393939393939394,
                       0.37561919148326034, 0.38968824940047962},
                      {0.031, 0.274, 0.018, 1, 0.79672131147540984, 0.45849056603773585, 0.37241379310344828,
                       0.52258064516129032, 0.43773224953915072, 0.4505339661821418}};
  for (const Row& c : rows)
    expect_near(
        veg(c.red, c.nir, c.blue, c.L),
        {{"NDVI", c.ndvi}, {"EVI", c.evi}, {"SAVI", c.savi}, {"OSAVI", c.osavi}, {"MSAVI", c.msavi}, {"EVI2", c.evi2}},
        1e-11, "Fractions, red " + std::to_string(c.red));
}

// (2 nir + 1)² − 8 (nir − red) equals (2 nir − 1)² + 8 red, never negative, but evaluated as written it
// rounded to about −4.4e-16 here, and clamping it to 0 gave MSAVI 0.9999999926. Taken as the sum of two
// terms that are never negative, MSAVI is 0.99999998519975730 (mpmath at 50 digits).
TEST(RemoteSensingIndices, MsaviDiscriminantNearZeroKeepsItsRoot) {
  EXPECT_EQ(text_of(veg(0, 0.49999999259987865, 0.04, 0.5)),
            "NDVI=1.0 EVI=1.04166665767 SAVI=0.74999999445 OSAVI=0.757575754858 MSAVI=0.9999999852 "
            "EVI2=0.833333325111");
  // Nearly equal bands: (2N + 1) − √Q cancelled to 3e-10 relative (mpmath: 1.2499997851922147e-07).
  const ProcedureResult close = veg(0.3000001, 0.3000002, 0.04, 0.5);
  EXPECT_NEAR(out(close, "MSAVI"), 1.2499997851922147e-07, 1e-11 * 1.25e-07);
}

TEST(RemoteSensingIndices, VegetationRefusesInOrder) {
  const char* range = "each band must be a reflectance between 0 and 1";
  const Refusal cases[] = {
      {veg(nan, 0.45, 0.04, 0.5), "each band must be a finite number"},
      {veg(1.5, nan, 0.04, 0.5), range},  // both of red's tests come before nir's
      {veg(0.08, 1.0000001, 0.04, 0.5), range},
      {veg(0.08, 0.45, -0.01, 0.5), range},
      {veg(0.08, 0.45, 0.04, nan), "L must be a finite number"},
      {veg(0.08, 0.45, 0.04, 1.5), "the soil adjustment factor L must lie between 0 and 1"},
      {veg(0, 0, 0.2, 0), "the EVI denominator must be positive"},
      {veg(0, 0, 0, 0), "the band sums must be positive"},
      {veg(0, 0, 0, 0.5), "a normalized difference needs a non-zero sum of the bands"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(error_of(c.result), c.message);
}

TEST(RemoteSensingIndices, WaterBurnBuiltIndices) {
  EXPECT_EQ(text_of(water(0.08, 0.03, 0.02, 0.01)), "NDWI=0.454545454545 MNDWI=0.6 NDMI=0.2 NBR=0.5 NDBI=-0.2");
  EXPECT_EQ(text_of(water(0.07, 0.35, 0.2, 0.1)),
            "NDWI=-0.666666666667 MNDWI=-0.481481481481 NDMI=0.272727272727 NBR=0.555555555556 "
            "NDBI=-0.272727272727");
  struct Row {
    double g, n, s1, s2, ndwi, mndwi, ndmi, nbr, ndbi;
  };
  const Row rows[] = {
      {0.11, 0.27, 0.19, 0.07, -0.42105263157894737, -0.26666666666666667, 0.17391304347826087, 0.58823529411764706,
       -0.17391304347826087},
      {0.042, 0.015, 0.009, 0.004, 0.47368421052631579, 0.64705882352941176, 0.25, 0.57894736842105263, -0.25}};
  for (const Row& c : rows)
    expect_near(water(c.g, c.n, c.s1, c.s2),
                {{"NDWI", c.ndwi}, {"MNDWI", c.mndwi}, {"NDMI", c.ndmi}, {"NBR", c.nbr}, {"NDBI", c.ndbi}}, 1e-11,
                "Fractions");

  const char* zero_sum = "a normalized difference needs a non-zero sum of the bands";
  EXPECT_EQ(error_of(water(0, 0, 0.2, 0.1)), zero_sum);  // NDWI
  EXPECT_EQ(error_of(water(0, 0.3, 0, 0.1)), zero_sum);  // NDWI fine, MNDWI fails
  EXPECT_EQ(error_of(water(0.1, 0.3, 0.2, inf)), "each band must be a finite number");
  EXPECT_EQ(error_of(water(0.1, 0.3, 2, nan)), "each band must be a reflectance between 0 and 1");
}

// --- Classification accuracy ---

TEST(RemoteSensingAccuracy, OverallKappaProducersAndUsers) {
  EXPECT_EQ(text_of(accuracy({{65, 4, 22, 24}, {6, 81, 5, 8}, {0, 11, 85, 19}, {4, 7, 3, 90}})),
            "overall=0.739631336406 kappa=0.653516270789 "
            "producers=[0.866666666667, 0.78640776699, 0.739130434783, 0.63829787234] "
            "users=[0.565217391304, 0.81, 0.739130434783, 0.865384615385]");
  EXPECT_EQ(text_of(accuracy({{45, 5}, {10, 40}})),
            "overall=0.85 kappa=0.7 producers=[0.818181818182, 0.888888888889] users=[0.9, 0.8]");
  EXPECT_EQ(text_of(accuracy({{1, 0}, {0, 1}})), "overall=1.0 kappa=1.0 producers=[1.0, 1.0] users=[1.0, 1.0]");
  EXPECT_EQ(text_of(accuracy({{0, 1}, {1, 0}})), "overall=0.0 kappa=-1.0 producers=[0.0, 0.0] users=[0.0, 0.0]");
  EXPECT_EQ(text_of(accuracy({{3, -0.0}, {1, 2}})),
            "overall=0.833333333333 kappa=0.666666666667 producers=[0.75, 1.0] users=[1.0, 0.666666666667]");

  // scikit-learn on the labels of each matrix.
  struct Row {
    std::vector<std::vector<double>> m;
    double overall, kappa;
    std::vector<double> producers, users;
  };
  const Row rows[] = {
      {{{12, 3, 0}, {2, 20, 5}, {1, 4, 33}},
       0.8125,
       0.7001499250374812,
       {0.8, 0.7407407407407407, 0.868421052631579},
       {0.8, 0.7407407407407407, 0.868421052631579}},
      {{{7, 1}, {2, 3}}, 0.7692307692307693, 0.49350649350649356, {0.7777777777777778, 0.75}, {0.875, 0.6}},
      {{{30, 2, 1, 0, 0}, {4, 41, 3, 2, 0}, {0, 5, 27, 6, 1}, {1, 0, 2, 19, 3}, {0, 1, 0, 4, 22}},
       0.7988505747126436,
       0.7452628937131384,
       {0.8571428571428571, 0.8367346938775511, 0.8181818181818182, 0.6129032258064516, 0.8461538461538461},
       {0.9090909090909091, 0.82, 0.6923076923076923, 0.76, 0.8148148148148148}},
  };
  for (const Row& c : rows) {
    const ProcedureResult r = accuracy(c.m);
    expect_near(r, {{"overall", c.overall}, {"kappa", c.kappa}}, 1e-11, "scikit-learn");
    for (const auto& [name, want] : {std::pair{"producers", &c.producers}, std::pair{"users", &c.users}})
      for (const auto& [n, value] : r.as_outputs().outputs) {
        if (n != name) continue;
        ASSERT_EQ(value.items().size(), want->size()) << name;
        for (std::size_t i = 0; i < want->size(); ++i)
          EXPECT_TRUE(near_rel(value.items()[i].as_double(), (*want)[i], 1e-11)) << name << " " << i;
      }
  }
}

TEST(RemoteSensingAccuracy, RefusesInOrder) {
  const char* square = "the confusion matrix must be square with at least 2 classes";
  const char* whole = "the matrix entries must be whole counts";
  const char* sampled = "every class needs reference and map samples";
  struct Case {
    std::vector<std::vector<double>> m;
    const char* message;
  };
  const Case cases[] = {
      {{{5}}, square},
      {{{1, 2, 3}, {4, 5, 6}}, square},
      {{{1, 2}, {3, 4, 5}}, square},
      {{{1, 2.5}, {3, 4}}, whole},
      {{{1, 2}, {-1, nan}}, whole},
      {{{1, nan}, {3, 4}}, whole},
      {{{1, inf}, {3, 4}}, whole},  // an infinity is no count either
      {{{0, 0}, {0, 0}}, "the matrix must contain samples"},
      {{{5, 0}, {0, 0}}, sampled},  // second column total
      {{{5, 3}, {0, 0}}, sampled},  // second row total
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(accuracy(c.m)), c.message);
}

// --- Ground sample distance ---

TEST(RemoteSensingGsd, FootprintAndSwath) {
  EXPECT_EQ(text_of(gsd(2.4e-06, 0.0088, 120, 5472)), "gsd=0.0327272727273 swath=179.083636364");
  EXPECT_EQ(text_of(gsd(1.2e-05, 1.2, 700000, 12000)), "gsd=7.0 swath=84000.0");  // 7.000000000000001 rounded
  EXPECT_EQ(text_of(gsd(1.55e-06, 0.0045, 2500, 1)), "gsd=0.861111111111 swath=0.861111111111");
  expect_near(gsd(4.4e-06, 0.035, 400, 8192), {{"gsd", 0.05028571428571429}, {"swath", 411.94057142857145}}, 1e-11,
              "Fractions");

  const char* lengths = "the pixel pitch, focal length and altitude must be a positive number";
  const char* pixels = "the number of pixels across must be a whole number >= 1";
  const Refusal cases[] = {
      {gsd(0, 0.0088, 120, 5472), lengths},
      {gsd(2.4e-06, 0.0088, -120, 0), lengths},  // reported before the pixels
      {gsd(2.4e-06, inf, 120, 5472), lengths},
      {gsd(2.4e-06, 0, 120, 5472), lengths},
      {gsd(2.4e-06, 0.0088, 120, 0), pixels},
      {gsd(2.4e-06, 0.0088, 120, -5), pixels},
      {gsd(2.4e-06, 0.0088, 120, num(2.5)), pixels},
      {gsd(2.4e-06, 0.0088, 120, num(5472.0)), pixels},
  };
  for (const Refusal& c : cases) EXPECT_EQ(error_of(c.result), c.message);
}

// --- Through the solve ---

TEST(RemoteSensingSolve, DocumentedAnswers) {
  struct Case {
    const char* request;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"key":"orv_toa_reflectance","inputs":{"radiance":85,"esun":1536,"doy":172,"sun_elevation":60}})",
       "earth_sun_distance=1.01668719635 reflectance=0.207501700248"},
      {R"({"key":"orv_toa_reflectance","inputs":{"radiance":85,"esun":1536,"doy":172,"sun_elevation":90.5}})",
       "INVALID_INPUT Top-of-atmosphere reflectance from at-sensor radiance: the sun must be above the horizon "
       "(elevation 0-90 degrees)."},
      {R"({"key":"orv_brightness_temperature","inputs":{"radiance":10.5,"K1":774.8853,"K2":1321.0789}})",
       "T=306.173902537"},
      {R"({"key":"orv_brightness_temperature","inputs":{"radiance":1e300,"K1":1e-10,"K2":1321}})",
       "INVALID_INPUT At-sensor brightness temperature from thermal radiance: T cannot be computed: with radiance as "
       "given, the computation passes the range of numbers this program can represent (about \u00b11.8e308)."},
      {R"({"key":"orv_vegetation_indices","inputs":{"red":0.08,"nir":0.45,"blue":0.04,"L":0.5}})",
       "NDVI=0.698113207547 EVI=0.567484662577 SAVI=0.538834951456 OSAVI=0.536231884058 MSAVI=0.546887112585 "
       "EVI2=0.563337393423"},
      {R"({"key":"orv_vegetation_indices","inputs":{"red":0,"nir":0.49999999259987865,"blue":0.04,"L":0.5}})",
       "NDVI=1.0 EVI=1.04166665767 SAVI=0.74999999445 OSAVI=0.757575754858 MSAVI=0.9999999852 "
       "EVI2=0.833333325111"},
      {R"({"key":"orv_water_burn_built_indices","inputs":{"green":0.08,"nir":0.03,"swir1":0.02,"swir2":0.01}})",
       "NDWI=0.454545454545 MNDWI=0.6 NDMI=0.2 NBR=0.5 NDBI=-0.2"},
      {R"({"key":"orv_ground_sample_distance","inputs":{"pixel_pitch":"0.0024 mm","focal_length":"8.8 mm",)"
       R"("altitude":"120 m","pixels":5472}})",
       "gsd=0.0327272727273 swath=179.083636364"},
      {R"({"key":"orv_ground_sample_distance","inputs":{"pixel_pitch":"0.0024 mm","focal_length":"0 mm",)"
       R"("altitude":"120 m","pixels":5472}})",
       "INVALID_INPUT Ground sample distance and swath of a nadir-looking camera: the pixel pitch, focal length and "
       "altitude must be a positive number."},
  };
  for (const Case& c : cases) EXPECT_EQ(engine_values(c.request), c.expected) << c.request;

  const Result<Json> kappa = engine_answer(
      R"({"key":"orv_classification_accuracy","inputs":{"matrix":[[65, 4, 22, 24], [6, 81, 5, 8], [0, 11, 85, 19],)"
      R"( [4, 7, 3, 90]]}})");
  ASSERT_TRUE(kappa);
  EXPECT_EQ(kappa->find("outcome")->as_string(), "SOLVED");
  EXPECT_EQ(json_write(*kappa->find("values")),
            R"([["overall",0.739631336406,""],["kappa",0.653516270789,""],)"
            R"(["producers",[0.866666666667,0.78640776699,0.739130434783,0.63829787234],""],)"
            R"(["users",[0.565217391304,0.81,0.739130434783,0.865384615385],""]])");
}

TEST(RemoteSensingSolve, DocumentedFormsAndTheirChecksSolve) {
  expect_documented_forms_solve({"orv_toa_reflectance", "orv_brightness_temperature", "orv_vegetation_indices",
                                 "orv_water_burn_built_indices", "orv_classification_accuracy",
                                 "orv_ground_sample_distance"});
}

}  // namespace
}  // namespace telvar::model
