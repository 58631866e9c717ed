// Terrain, network, urban and remote-sensing capabilities at hard numbers: elevations that nearly agree,
// windows and rasters near 1e-300 and 1e308, paths longer than the largest float, opportunities and
// populations at the ends of the range, shares near 0 and 1, denominators that nearly cancel.
// Reference values, computed once:
// - mpmath 1.3 at 50 digits on the same doubles, from the formulas each capability states (Horn's
//   gradient, the Zevenbergen-Thorne terms, TRI/TPI, Hansen's terms, ρ = π L d² / (ESUN sin e), GSD,
//   the segregation indices); tolerance 1e-11 relative on outputs rounded to 12 significant digits.
// - CPython 3.11 Fractions for the EVI denominator N + 6R − 7.5B + 1 of the given doubles.
// - Verdicts (past the range, a refusal, D8 codes, visibility flags) are exact.
//
// --- Helpers ---
// --- Terrain ---
// --- Networks ---
// --- Urban ---
// --- Remote sensing ---
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "networks_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;
using networks_support::edges;
using networks_support::json_out;

// --- Helpers ---

using Rows = std::vector<std::vector<double>>;
using Values = std::vector<double>;

const double k_none = std::numeric_limits<double>::quiet_NaN();  // an output that is None
constexpr double k_rel = 1e-11;

struct Expected {
  const char* name;
  double value;  // k_none: the output is None
};

// Each named output within k_rel of its reference (None where the reference is k_none).
void expect_outputs(const ProcedureResult& r, std::initializer_list<Expected> expected, const std::string& source) {
  ASSERT_TRUE(r.is_outputs()) << source << ": " << output_names(r);
  for (const Expected& e : expected) {
    if (std::isnan(e.value)) {
      EXPECT_TRUE(std::isnan(out(r, e.name))) << source << " " << e.name;
      continue;
    }
    EXPECT_TRUE(near_rel(out(r, e.name), e.value, k_rel)) << source << " " << e.name;
  }
}

Rows scaled(const Rows& z, double by) {
  Rows out = z;
  for (auto& row : out)
    for (double& x : row) x *= by;
  return out;
}

ProcedureResult window_run(const char* id, const Rows& z, double cell_size) {
  return run(id, {{"window", Coerced::matrix(z)}, {"cell_size", num(cell_size)}});
}

const Rows k_curvature_example = {{10, 12, 14}, {9, 10, 13}, {7, 9, 11}};
// Elevations at Everest's height that differ by nanometres.
const Rows k_nanometres = {{8848.00000001, 8848.000000012, 8848.000000014},
                           {8848.000000009, 8848.00000001, 8848.000000013},
                           {8848.000000007, 8848.000000009, 8848.000000011}};
// 1e16 + 2 in the north-west corner of a window of 1e16.
const Rows k_step_at_1e16 = {{1e16 + 2, 1e16, 1e16}, {1e16, 1e16, 1e16}, {1e16, 1e16, 1e16}};
const Rows k_flat_huge = {{1.7e308, 1.7e308, 1.7e308}, {1.7e308, 1.7e308, 1.7e308}, {1.7e308, 1.7e308, 1.7e308}};
const Rows k_hillshade_example = {{2452.25, 2463, 2473.75}, {2450, 2461, 2472}, {2447.75, 2459, 2470.25}};

// --- Terrain ---

// The Horn sums (c + 2f + i) and (a + 2d + g) rounded apart lost the difference of nearly equal elevations
// (the 1e16 + 2 window read as flat) and overflowed on a flat window of 1.7e308.
TEST(HardNumbersTerrain, SlopeOfNearlyEqualAndExtremeElevations) {
  struct Row {
    const char* source;
    Rows z;
    double cell_size;
    double slope_deg, slope_percent, aspect_deg;
  };
  const Row rows[] = {
      {"mpmath: 1e16 + 2 beside 1e16 (was 0)", k_step_at_1e16, 1, 19.471220634490691, 35.355339059327376, 135.0},
      {"mpmath: nanometres at 8848 m", k_nanometres, 1, 1.4324575087846398e-7, 2.5001099923207562e-7,
       233.12593372092727},
      {"flat at 1.7e308 (was past the range)", k_flat_huge, 1, 0.0, 0.0, k_none},
      {"mpmath: the hillshade example times 1e-300", scaled(k_hillshade_example, 1e-300), 5, 1.281172578151e-298,
       2.2360679775e-298, 259.6951535312},
  };
  for (const Row& r : rows)
    expect_outputs(window_run("orv_slope_aspect_horn", r.z, r.cell_size),
                   {{"slope_deg", r.slope_deg}, {"slope_percent", r.slope_percent}, {"aspect_deg", r.aspect_deg}},
                   r.source);
}

// Curvature from sums of elevations lost digits near 8848 m (profile 3e-4 off), squared a gradient of 1e160
// past the range, and took a gradient of 1e-200 for a flat centre; TRI squared 1e-200 to zero and TPI's
// mean of 1e16 rounded by a whole metre.
TEST(HardNumbersTerrain, CurvatureAndRuggednessFromDifferences) {
  struct Row {
    const char* source;
    Rows z;
    double curvature, profile, plan, TRI, TPI, relief;
  };
  const Row rows[] = {
      {"mpmath: nanometres at 8848 m", k_nanometres, -2.9976945370435715e-9, -1.638979335882085e-9,
       1.3587152011614864e-9, 6.4031279447386627e-9, -6.2436811276711524e-10, 7.0012902142480016e-9},
      {"mpmath: the curvature example times 1e160", scaled(k_curvature_example, 1e160), -3e160, -1.64e160, 1.36e160,
       6.4031242374328483e160, -6.25e159, 7e160},
      {"mpmath: the curvature example times 1e-200", scaled(k_curvature_example, 1e-200), -3e-200, -1.64e-200,
       1.36e-200, 6.403124237432849e-200, -6.25e-201, 7e-200},
  };
  for (const Row& r : rows) {
    expect_outputs(window_run("orv_terrain_curvature", r.z, 1),
                   {{"curvature", r.curvature}, {"profile", r.profile}, {"plan", r.plan}}, r.source);
    expect_outputs(run("orv_terrain_ruggedness", {{"window", Coerced::matrix(r.z)}}),
                   {{"TRI", r.TRI}, {"TPI", r.TPI}, {"relief", r.relief}}, r.source);
  }
  expect_outputs(run("orv_terrain_ruggedness", {{"window", Coerced::matrix(k_step_at_1e16)}}),
                 {{"TRI", 2.0}, {"TPI", -0.25}, {"relief", 2.0}}, "mpmath: 1e16 + 2 beside 1e16");
  expect_outputs(run("orv_terrain_ruggedness", {{"window", Coerced::matrix(k_flat_huge)}}),
                 {{"TRI", 0.0}, {"TPI", 0.0}, {"relief", 0.0}}, "flat at 1.7e308");
  // A relief of 2e308 is past the range; TPI is not.
  const Rows split = {{1e308, 0, -1e308}, {1e308, 0, -1e308}, {1e308, 0, -1e308}};
  EXPECT_EQ(output_names(run("orv_terrain_ruggedness", {{"window", Coerced::matrix(split)}})),
            "past range TRI relief");
}

// Hillshade of a flat window of 1.7e308 faces the zenith; an azimuth of 1e300 degrees is reduced modulo
// 360 exactly (to 0) rather than through radians(1e300).
TEST(HardNumbersTerrain, HillshadeOfAHugeWindowAndAHugeAzimuth) {
  const auto hillshade = [](const Rows& z, double azimuth) {
    return run("orv_hillshade", {{"window", Coerced::matrix(z)},
                                 {"cell_size", num(5)},
                                 {"sun_azimuth", num(azimuth)},
                                 {"sun_altitude", num(45)}});
  };
  expect_outputs(hillshade(k_flat_huge, 315), {{"illumination", 0.70710678118654752}}, "cos 45°");
  const double at_north = out(hillshade(k_hillshade_example, 0), "illumination");
  EXPECT_TRUE(near_rel(at_north, 0.173205080757, k_rel)) << "mpmath";
  EXPECT_EQ(out(hillshade(k_hillshade_example, 1e300), "illumination"), at_north);
}

// The steepest drop does not depend on the cell size: a raster of 1e-300 with cells of 1e300 had every
// slope underflow (all pits), one of 1e306 with cells of 1e-10 every slope infinite (all east).
TEST(HardNumbersTerrain, FlowDirectionsDoNotDependOnTheCellSize) {
  const Rows worked = {{78, 72, 69, 71}, {74, 67, 56, 49}, {69, 53, 44, 37}, {64, 58, 55, 22}};
  const auto codes = [](const Rows& dem, double cell_size) {
    return json_out(run("orv_d8_flow_direction", {{"dem", Coerced::matrix(dem)}, {"cell_size", num(cell_size)}}),
                    "direction");
  };
  const std::string want = codes(worked, 10);
  EXPECT_EQ(want, "[[2.0,2.0,2.0,4.0],[2.0,2.0,2.0,4.0],[1.0,1.0,2.0,4.0],[128.0,128.0,1.0,0.0]]");
  EXPECT_EQ(codes(scaled(worked, 1e-300), 1e300), want);
  EXPECT_EQ(codes(scaled(worked, 1e306), 1e-10), want);
  EXPECT_EQ(codes(worked, 1e-300), want);
}

// Heights and distances of 1e-300: (target − eye) d_j underflowed to 0 and the ground hid the target.
TEST(HardNumbersTerrain, SightLineOfTinyProfile) {
  const ProcedureResult r = run("orv_line_of_sight_profile", {{"d", vec({0, 1e-300, 2e-300})},
                                                              {"z", vec({0, 1e-300, 1e-300})},
                                                              {"observer_height", num(1e-300)},
                                                              {"target_height", num(1e-300)},
                                                              {"curvature", text("none")}});
  // Fractions: the sight line passes 1.5e-300 over ground of 1e-300.
  EXPECT_EQ(json_out(r, "visible"), "[1.0,1.0,1.0]");
}

// --- Networks ---

// A path longer than the largest float is no missing path: it was +infinity, refused as a disconnected
// network or a tie. It is past the range where the answer needs it, and beyond any cutoff elsewhere.
TEST(HardNumbersNetworks, PathsPastTheLargestFloat) {
  const Coerced huge = edges("0-1 1e308; 1-2 1e308");
  EXPECT_EQ(output_names(run("orv_shimbel_index", {{"edges", huge}})), "past range");
  EXPECT_EQ(output_names(run("orv_closest_facility", {{"edges", huge}, {"facilities", vec({0})}})), "past range");
  EXPECT_EQ(output_names(run("orv_p_median", {{"edges", huge},
                                               {"demand", vec({1e10, 1, 1e10})},
                                               {"candidates", vec({0, 1, 2})},
                                               {"p", integer(1)}})),
            "past range");
  EXPECT_EQ(output_names(run("orv_detour_index", {{"coords", Coerced::matrix({{0, 0}, {1e308, 0}, {1e308, 1e308}, {0, 1e308}})},
                                                   {"edges", edges("0-1 1; 1-2 1; 2-3 1")},
                                                   {"origin", num(0)},
                                                   {"destination", num(3)}})),
            "past range");

  const ProcedureResult area =
      run("orv_service_area", {{"edges", huge}, {"source", num(0)}, {"cutoff", num(1.7e308)}});
  EXPECT_EQ(json_out(area, "reachable"), "[0.0,1.0]");
  const ProcedureResult covered = run("orv_maximal_covering_location", {{"edges", edges("0-1 1e308; 1-2 1e308; 2-3 1e-300")},
                                                                        {"demand", vec({1, 1, 1, 1})},
                                                                        {"candidates", vec({0, 1})},
                                                                        {"p", integer(1)},
                                                                        {"coverage", num(1.5e308)}});
  EXPECT_EQ(out(covered, "covered"), 4.0);

  // A long path that a short one beats is no overflow: networkx gives 1 from 0 to 2 and 1e308 to 1.
  const ProcedureResult closest =
      run("orv_closest_facility", {{"edges", edges("0-1 1e308; 1-2 1e308; 0-2 1")}, {"facilities", vec({0})}});
  EXPECT_EQ(json_out(closest, "distance"), "[0.0,1e+308,1.0]") << output_names(closest);
}

// O_j f(d_ij) where f alone leaves the range but the term does not: taken in the log domain.
TEST(HardNumbersNetworks, GravityTermsAtTheEndsOfTheRange) {
  struct Row {
    const char* source;
    const char* edges;
    Values opportunities;
    double beta;
    const char* impedance;
    Values accessibility;
  };
  const Row rows[] = {
      {"mpmath: 1e-300 · (1e-300)^-2 (was past the range)", "0-1 1e-300", {1e-300, 0}, 2, "power", {0, 1e300}},
      {"mpmath: 1e300 · e^-800 (was 0)", "0-1 1", {1e300, 1e300}, 800, "exponential",
       {3.6678745841776874e-48, 3.6678745841776874e-48}},
      {"mpmath: 1e300 · (1e300)^-1.5 (was 0)", "0-1 1e300", {1e300, 1e300}, 1.5, "power", {1e-150, 1e-150}},
  };
  for (const Row& r : rows) {
    const ProcedureResult got = run("orv_gravity_accessibility", {{"edges", edges(r.edges)},
                                                                  {"opportunities", vec(r.opportunities)},
                                                                  {"beta", num(r.beta)},
                                                                  {"impedance", text(r.impedance)}});
    expect_list(list_out(got, "accessibility"), r.accessibility, k_rel, r.source);
  }
}

// Two populations of 1e308 overflowed their sum; the ratio is 1e308 / 2e308 = 0.5 (exact).
TEST(HardNumbersNetworks, CatchmentOfHugePopulations) {
  const ProcedureResult r = run("orv_two_step_floating_catchment", {{"edges", edges("0-1 1")},
                                                                    {"population", vec({1e308, 1e308})},
                                                                    {"supply_nodes", vec({0})},
                                                                    {"capacity", vec({1e308})},
                                                                    {"threshold", num(1)}});
  EXPECT_EQ(json_out(r, "ratios"), "[0.5]");
  EXPECT_EQ(json_out(r, "accessibility"), "[0.5,0.5]");
}

// --- Urban ---

ProcedureResult evenness(Values x, Values t) {
  return run("orv_segregation_evenness", {{"x", vec(std::move(x))}, {"t", vec(std::move(t))}});
}
ProcedureResult exposure(Values x, Values t) {
  return run("orv_segregation_exposure", {{"x", vec(std::move(x))}, {"t", vec(std::move(t))}});
}

// 1 − P cancelled for a group of nearly everyone (D 0.555 for 0.5), ln(1 − q) from a rounded 1 − q kept six
// digits of Theil's H, and totals of 1e308 overflowed their sum.
TEST(HardNumbersUrban, SegregationAtSharesNearZeroAndOne) {
  struct Row {
    const char* source;
    Values x, t;
    double D, G, H, isolation, exposure, eta;
  };
  const Row rows[] = {
      {"mpmath: a group of nearly everyone", {1e16, 9999999999999998.0}, {1e16, 1e16}, 0.50000000000000005,
       0.50000000000000005, 0.018317183983496382, 0.9999999999999999, 9.999999999999999e-17,
       1.0000000000000001e-16},
      {"mpmath: 1 − 2^-53 beside 1", {0.9999999999999999, 1}, {1, 1}, 0.50000000000000003, 0.50000000000000003,
       0.01803664124304384, 0.99999999999999994, 5.5511151231257824e-17, 5.551115123125783e-17},
      {"mpmath: a group of 1e-10", {1e-10, 0}, {1, 1}, 0.500000000025, 0.500000000025, 0.028041070980591394, 1e-10,
       0.9999999999, 5.0000000002500002e-11},
      {"mpmath: totals of 1e308", {1, 1}, {1e308, 1e308}, 0, 0, 0, 1e-308, 1, 0},
  };
  for (const Row& r : rows) {
    expect_outputs(evenness(r.x, r.t), {{"dissimilarity", r.D}, {"gini", r.G}, {"theil_h", r.H}}, r.source);
    expect_outputs(exposure(r.x, r.t),
                   {{"isolation", r.isolation}, {"exposure", r.exposure}, {"correlation_ratio", r.eta}}, r.source);
  }
  // A share of 1.5e-600 is present all the same: the refusal says it is too small, not absent.
  EXPECT_EQ(error_of(evenness({1e-300, 2e-300}, {1e300, 1e300})),
            "the group's share of the population, or the rest's, is below the smallest number this program can "
            "represent (about 2.2e-308)");
}

// Equal populations fit a level line: q was 4e-29 and r² 3e-32 for three of 1e308. A fitted P1 or D0 past
// the range is named alone.
TEST(HardNumbersUrban, FitsOfLevelAndSteepData) {
  expect_outputs(run("orv_rank_size_rule", {{"populations", vec({1e308, 1e308, 1e308})}}),
                 {{"q", 0.0}, {"P1_fit", 1e308}, {"r_squared", 1.0}, {"primacy", 1.0}}, "a level line");
  EXPECT_EQ(output_names(run("orv_rank_size_rule", {{"populations", vec({1e300, 1e-300, 1})}})), "past range P1_fit");
  // Distances at a UTM easting 1e-7 apart put ln D0 near 2.7e12.
  EXPECT_EQ(output_names(run("orv_density_gradient",
                             {{"r", vec({500000, 500000.0000001, 500000.0000002})}, {"D", vec({3, 2, 1})}})),
            "past range D0");
}

// --- Remote sensing ---

// π L d² and ESUN sin e (or p H) formed apart overflowed or underflowed where the ratio is ordinary.
TEST(HardNumbersRemoteSensing, RadiometryRatiosOfExtremeFactors) {
  const auto toa = [](double radiance, double esun) {
    return run("orv_toa_reflectance",
               {{"radiance", num(radiance)}, {"esun", num(esun)}, {"doy", integer(172)}, {"sun_elevation", num(60)}});
  };
  expect_outputs(toa(1e308, 1e308), {{"reflectance", 3.7496777833079971}}, "mpmath (was past the range)");
  expect_outputs(toa(1e-300, 1e-300), {{"reflectance", 3.7496777833079971}}, "mpmath");
  const auto gsd = [](double p) {
    return run("orv_ground_sample_distance",
               {{"pixel_pitch", num(p)}, {"focal_length", num(p)}, {"altitude", num(p)}, {"pixels", integer(5)}});
  };
  expect_outputs(gsd(1e-300), {{"gsd", 1e-300}, {"swath", 5e-300}}, "mpmath (was 0)");
  expect_outputs(gsd(1e300), {{"gsd", 1e300}, {"swath", 5e300}}, "mpmath (was past the range)");
}

// N + 6R − 7.5B + 1 near zero: the rounded steps gave -5.6e14 for EVI; the exact denominator 3.47e-16
// (Fractions) gives -7.2e14, and one of -6.9e-17 is refused as not positive.
TEST(HardNumbersRemoteSensing, EviDenominatorNearZero) {
  const auto veg = [](double blue) {
    return run("orv_vegetation_indices", {{"red", num(0.1)}, {"nir", num(0)}, {"blue", num(blue)}, {"L", num(0.5)}});
  };
  expect_outputs(veg(0.2133333333333333), {{"EVI", -720575940379279.4}}, "Fractions");
  EXPECT_EQ(error_of(veg(0.21333333333333335)), "the EVI denominator must be positive");
}

}  // namespace
}  // namespace telvar::model
