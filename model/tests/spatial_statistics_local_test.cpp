// Local Moran's I, local Gi and Gi*, bivariate Moran's I and the kNN and distance-band weights builders,
// through the solve of the embedded model (and the procedure runner where the solve's coercion would
// refuse first). Reference values, computed once on points, weights and data of our own:
// - R 4.2.2, spdep 1.2-7: localmoran(y, nb2listw(nb, style = "W")) or mat2listw(W, style = "W"); its Ii
//   divides by m2 = Σz²/n where ours divides by Σz²/(n − 1), so the table holds Ii · (n − 1)/n.
// - spdep localG(y, nb2listw(nb, style = "B"), return_internals = TRUE): the columns Gi and Z(Gi) for
//   Gi, and with include.self(nb) the columns G*i and Z(G*i) for Gi*.
// - spdep nb2mat(knn2nb(knearneigh(xy, k)), style = "B") and nb2mat(dnearneigh(xy, 0, d), style = "B"),
//   on points without ties.
// - numpy 1.24 (Debian's python3): I_xy = zx · W* · zy / (n − 1) from its definition, zx and zy
//   standardised with ddof = 1 and W* the row-standardised weights.
// Outputs carry 12 significant digits, so the reference rows hold within 1e-10 relative.
//
// --- Helpers ---
// --- Local Moran's I ---
// --- Local Gi and Gi* ---
// --- Bivariate Moran's I ---
// --- kNN weights ---
// --- Distance-band weights ---
// --- Documented forms ---
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "geodesy_solve_support.h"
#include "runner/registration.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// --- Helpers ---

constexpr double kReference = 1e-10;  // the tolerance of a row from spdep or numpy

const std::string kPath6 = R"([[0,1,0,0,0,0],[1,0,1,0,0,0],[0,1,0,1,0,0],[0,0,1,0,1,0],[0,0,0,1,0,1],[0,0,0,0,1,0]])";
const std::string kRing6 = R"([[0,1,0,0,0,1],[1,0,1,0,0,0],[0,1,0,1,0,0],[0,0,1,0,1,0],[0,0,0,1,0,1],[1,0,0,0,1,0]])";
const std::string kTriangles =
    R"([[0,1,1,0,0,0],[1,0,1,0,0,0],[1,1,0,1,0,0],[0,0,1,0,1,1],[0,0,0,1,0,1],[0,0,0,1,1,0]])";
const std::string kPath4 = R"([[0,1,0,0],[1,0,1,0],[0,1,0,1],[0,0,1,0]])";
const std::string kRing4 = R"([[0,1,0,1],[1,0,1,0],[0,1,0,1],[1,0,1,0]])";
const std::string kStar4 = R"([[0,1,1,1],[1,0,0,0],[1,0,0,0],[1,0,0,0]])";
// Rook's moves on a grid of 2 rows and 4 columns, and of 3 x 3 (spdep's cell2nb, locations row by row).
const std::string kGrid2x4 = R"([[0,1,0,0,1,0,0,0],[1,0,1,0,0,1,0,0],[0,1,0,1,0,0,1,0],[0,0,1,0,0,0,0,1],)"
                             R"([1,0,0,0,0,1,0,0],[0,1,0,0,1,0,1,0],[0,0,1,0,0,1,0,1],[0,0,0,1,0,0,1,0]])";
const std::string kGrid3x3 = R"([[0,1,0,1,0,0,0,0,0],[1,0,1,0,1,0,0,0,0],[0,1,0,0,0,1,0,0,0],)"
                             R"([1,0,0,0,1,0,1,0,0],[0,1,0,1,0,1,0,1,0],[0,0,1,0,1,0,0,0,1],)"
                             R"([0,0,0,1,0,0,0,1,0],[0,0,0,0,1,0,1,0,1],[0,0,0,0,0,1,0,1,0]])";
// Weights other than 0 and 1, and asymmetric.
const std::string kWeighted = R"([[0,2,0,0.5,0],[1,0,3,0,0],[0,0.25,0,4,1],[2,0,1,0,0],[0.5,1,0,2,0]])";

// One output of a solved answer as numbers: a number, a list, or a matrix row after row (empty when the
// answer did not solve or has no such output).
std::vector<double> solved_numbers(const std::string& key, const std::string& inputs, const std::string& name) {
  std::vector<double> numbers;
  const Result<Json> answer = solve_json(key, parsed(inputs));
  if (!answer || answer->find("outcome")->as_string() != "SOLVED") return numbers;
  for (const Json& entry : answer->find("values")->items()) {
    if (entry.items()[0].as_string() != name) continue;
    const Json& value = entry.items()[1];
    if (value.is_number()) numbers.push_back(value.as_double());
    if (value.is_array())
      for (const Json& item : value.items()) {
        if (item.is_number()) numbers.push_back(item.as_double());
        if (item.is_array())
          for (const Json& x : item.items()) numbers.push_back(x.as_double());
      }
  }
  return numbers;
}

void expect_near_all(const std::vector<double>& got, const std::vector<double>& want, double rel,
                     const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(near_rel(got[i], want[i], rel)) << what << " [" << i << "]";
}

// A reference row: the inputs of one solve, an output and its values.
struct Reference {
  std::string inputs;
  const char* output;
  std::vector<double> values;
  const char* source;
};

void expect_references(const char* key, const std::vector<Reference>& rows) {
  for (const Reference& r : rows)
    expect_near_all(solved_numbers(key, r.inputs, r.output), r.values, kReference,
                    std::string(r.source) + " " + r.output);
}

// An exact answer: the inputs and the answer as solve_values writes it.
struct Answer {
  std::string inputs;
  std::string expected;
};

void expect_answers(const char* key, const std::vector<Answer>& answers) {
  for (const Answer& a : answers) EXPECT_EQ(solve_values(key, parsed(a.inputs)), a.expected) << a.inputs;
}

// A refusal by the procedure runner, past the solve's coercion: inputs x and y, a third input, the message.
struct XyRefusal {
  std::vector<double> x, y;
  Coerced third;
  const char* message;
};

void expect_xy_refusals(const char* key, const char* third_name, const std::vector<XyRefusal>& cases) {
  for (const XyRefusal& c : cases) {
    CoercedInputs in;
    in.insert_or_assign("x", vec(c.x));
    in.insert_or_assign("y", vec(c.y));
    in.insert_or_assign(third_name, c.third);
    EXPECT_EQ(error_of(model_run_procedure(key, in)), c.message) << key << " " << c.message;
  }
}

// --- Local Moran's I ---

const std::string kLocalMoran = "INVALID_INPUT Local Moran's I (LISA) and Moran scatterplot quadrants: ";

TEST(SpatialStatsLocalMoran, MatchesItsExamplesAndSpdep) {
  const std::string path6_doubled =
      R"([[0,2,0,0,0,0],[2,0,2,0,0,0],[0,2,0,2,0,0],[0,0,2,0,2,0],[0,0,0,2,0,2],[0,0,0,0,2,0]])";
  const std::string path6 =
      "SOLVED Is=[0.818452380952,0.595238095238,0.0372023809524,0.0595238095238,0.729166666667,1.04166666667] "
      "quadrant=[1.0,1.0,1.0,3.0,3.0,3.0]";
  expect_answers("orv_local_morans_i",
                 {
                     {R"({"y":[8,6,6,3,2,1],"W":)" + kPath6 + "}", path6},
                     // Only the row standardisation sees the weights' scale.
                     {R"({"y":[8,6,6,3,2,1],"W":)" + path6_doubled + "}", path6},
                     {R"({"y":[10,12,11,2,3,1],"W":)" + kTriangles + "}",
                      "SOLVED Is=[0.697211155378,0.876494023904,0.268924302789,0.268924302789,0.697211155378,"
                      "0.876494023904] quadrant=[1.0,1.0,1.0,3.0,3.0,3.0]"},
                     // A value at the mean and a lag of exactly zero both give I_i 0.0 and the code 0.0.
                     {R"({"y":[1,3,2,2],"W":)" + kPath4 + "}", "SOLVED Is=[-1.5,-0.75,0.0,0.0] quadrant=[2.0,4.0,0.0,0.0]"},
                 });
  expect_references(
      "orv_local_morans_i",
      {
          {R"({"y":[4.1,7.3,2.2,9.8,5.5,3.0,6.4,8.7],"W":)" + kGrid2x4 + "}", "Is",
           {-0.128521820510294538, -0.545377302728795144, -0.992574623189833360, -0.230063540537878197,
            0.120246773716875199, -0.208169145896955982, -0.089904935474337574, 0.866897350014776746},
           "spdep localmoran, 2 x 4 rook grid"},
          {R"({"y":[12.5,-3.75,6.0,1.5,9.25],"W":)" + kWeighted + "}", "Is",
           {-1.407161359134542433, -0.544781349992381592, -0.052084194945691234, -0.459302148407740307,
            -0.356997017914281400},
           "spdep localmoran, weighted asymmetric W"},
      });
}

TEST(SpatialStatsLocalMoran, RefusesInTheOrderOfItsChecks) {
  // Six values 0.1 have the computed mean 0.10000000000000002; the spread test refuses them as equal
  // rather than computing I_i from rounding residues.
  expect_answers("orv_local_morans_i",
                 {
                     {R"({"y":[0.1,0.1,0.1,0.1,0.1,0.1],"W":)" + kPath6 + "}",
                      kLocalMoran + "the values must not all be equal."},
                     {R"({"y":[1,3,2,2],"W":[[1,1,0,0],[1,0,1,0],[0,1,0,1],[0,0,1,0]]})",
                      kLocalMoran + "the weights matrix must have a zero diagonal."},
                     {R"({"y":[1,3,2,2],"W":[[0,1,0,0],[1,0,-1,0],[0,1,0,1],[0,0,1,0]]})",
                      kLocalMoran + "weights must be zero or positive."},
                     {R"({"y":[1,3,2,2],"W":[[0,1,0,0],[0,0,0,0],[0,1,0,1],[0,0,1,0]]})",
                      kLocalMoran + "every observation needs at least one neighbour (no islands)."},
                     {R"({"y":[1,3,2,2],"W":[[0,1,0],[1,0,1],[0,1,0]]})",
                      kLocalMoran + "the weights matrix must be 4 x 4 (one row and column per observation)."},
                 });
  CoercedInputs three;
  three.insert_or_assign("y", vec({1, 2, 3}));
  three.insert_or_assign("W", Coerced::matrix({{0, 1, 0}, {1, 0, 1}, {0, 1, 0}}));
  EXPECT_EQ(error_of(model_run_procedure("orv_local_morans_i", three)), "give at least 4 observations");
}

// --- Local Gi and Gi* ---

const std::string kLocalG = "INVALID_INPUT Local Getis-Ord Gi and Gi* hot-spot statistics: ";

TEST(SpatialStatsLocalGi, MatchesItsExamplesAndSpdep) {
  const std::string triangles = R"({"y":[10,12,11,2,3,2],"W":)" + kTriangles + R"(,"statistic":")";
  EXPECT_EQ(solve_values("orv_local_getis_ord_gi", parsed(triangles + R"(gi_star"})")).rfind(
                "SOLVED Gs=[0.825,0.825,0.875,0.45,0.175,0.175] Zs=[2.21006630298,", 0),
            0u);
  expect_near_all(solved_numbers("orv_local_getis_ord_gi", triangles + R"(gi_star"})", "Zs"),
                  {2.21006630298, 2.21006630298, 1.50264699011, -1.56275286971, -2.21006630298, -2.21006630298},
                  0.6e-12, "gi_star triangles");
  EXPECT_EQ(solved_numbers("orv_local_getis_ord_gi", triangles + R"(gi"})", "Gs").front(), 0.766666666667);

  const std::string grid = R"({"y":[3.2,8.1,5.6,1.4,7.7,9.9,2.5,6.3],"W":)" + kGrid2x4 + R"(,"statistic":")";
  const std::string rook9 = R"({"y":[14,3,8,11,6,2,9,13,5],"W":)" + kGrid3x3 + R"(,"statistic":")";
  expect_references(
      "orv_local_getis_ord_gi",
      {
          {grid + R"(gi"})", "Gs",
           {0.38072289156626510, 0.51092896174863389, 0.30690537084398978, 0.27482678983833714, 0.35405405405405410,
            0.52586206896551724, 0.51658767772511849, 0.10156249999999999},
           "spdep localG Gi, 2 x 4 grid"},
          {grid + R"(gi"})", "Zs",
           {1.07850356958640980, 0.75740681675939592, -1.12440981919870708, -0.14801034069797495,
            0.68309734585504689, 0.98449639840680936, 0.96590890639731464, -1.83948363820895411},
           "spdep localG Gi, 2 x 4 grid"},
          {grid + R"(gi_star"})", "Gs",
           {0.42505592841163309, 0.59955257270693507, 0.39373601789709173, 0.29753914988814317, 0.46532438478747201,
            0.63087248322147649, 0.54362416107382550, 0.22818791946308722},
           "spdep localG G*i, 2 x 4 grid"},
          {grid + R"(gi_star"})", "Zs",
           {0.54620443593314949, 1.05181128980692562, -1.12271991608604527, -0.84524373605297598,
            0.98560912182350513, 1.38271821244281390, 0.46090607081427104, -1.60199625064192186},
           "spdep localG G*i, 2 x 4 grid"},
          {rook9 + R"(gi"})", "Zs",
           {-0.053246182338045109, 0.444679787031466323, -1.929368262524292721, 1.084949043900540477,
            -0.551677284367370402, -1.290994448735805600, 1.532838378934634926, -0.314626602482846296,
            -0.278371648893613266},
           "spdep localG Gi, 3 x 3 rook grid"},
          {rook9 + R"(gi_star"})", "Zs",
           {0.720003408308224513, -0.087571180513007593, -1.772316081989476544, 1.331081943797711498,
            -0.700569444104058525, -1.663852429747139761, 1.550776571740791532, 0.227685069333818851,
            -0.609233653183882673},
           "spdep localG G*i, 3 x 3 rook grid"},
      });
}

TEST(SpatialStatsLocalGi, RefusesInTheOrderOfItsChecks) {
  const std::string no_variance =
      kLocalG + "a location whose neighbourhood covers every observation has no variance (z undefined).";
  expect_answers("orv_local_getis_ord_gi",
                 {
                     // Location 0 neighbours every other location: W_i = N under either form.
                     {R"({"y":[1,2,3,4],"W":)" + kStar4 + R"(,"statistic":"gi_star"})", no_variance},
                     {R"({"y":[1,2,3,4],"W":)" + kStar4 + R"(,"statistic":"gi"})", no_variance},
                     // Under Gi the values other than y_0 are equal, so s² is zero at location 0, whose
                     // neighbourhood covers only two of the three others.
                     {R"({"y":[5,1,1,1],"W":)" + kRing4 + R"(,"statistic":"gi"})",
                      kLocalG + "without location 1 the other values are all equal (variance zero, z undefined)."},
                     {R"({"y":[1,0,3,4],"W":)" + kRing4 + R"(,"statistic":"gi"})", kLocalG + "the values must be positive."},
                     {R"({"y":[1,2,3,4],"W":[[0,2,0,1],[1,0,1,0],[0,1,0,1],[1,0,1,0]],"statistic":"gi"})",
                      kLocalG + "the weights must be binary (0 or 1)."},
                     {R"({"y":[1,2,3,4],"W":[[0,0,0,0],[1,0,1,0],[0,1,0,1],[1,0,1,0]],"statistic":"gi"})",
                      kLocalG + "every observation needs at least one neighbour (no islands)."},
                 });
  // The same values under Gi* keep y_0 in the sums and pass; a one-way link is accepted.
  EXPECT_EQ(solve_answer("orv_local_getis_ord_gi", parsed(R"({"y":[5,1,1,1],"W":)" + kRing4 + R"(,"statistic":"gi_star"})")),
            "SOLVED");
  EXPECT_EQ(solve_answer("orv_local_getis_ord_gi",
                         parsed(R"({"y":[1,2,3,4],"W":[[0,1,1,0],[1,0,1,0],[0,1,0,1],[1,0,1,0]],"statistic":"gi"})")),
            "SOLVED");
  for (const char* statistic : {"Gi*", "GI", ""}) {
    CoercedInputs in;
    in.insert_or_assign("y", vec({1, 2, 3, 4}));
    in.insert_or_assign("W", Coerced::matrix({{0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}}));
    in.insert_or_assign("statistic", text(statistic));
    EXPECT_EQ(error_of(model_run_procedure("orv_local_getis_ord_gi", in)),
              "the statistic must be gi_star (location included) or gi")
        << statistic;
  }
}

// --- Bivariate Moran's I ---

const std::string kBivariate = "INVALID_INPUT Bivariate Moran's I (spatial cross-correlation): ";

TEST(SpatialStatsBivariate, MatchesItsExamplesAndNumpy) {
  expect_answers("orv_bivariate_morans_i",
                 {
                     {R"({"x":[8,6,6,3,2,1],"y":[7,7,5,4,1,2],"W":)" + kPath6 + "}", "SOLVED I_xy=0.891760344576"},
                     {R"({"x":[1,2,3,4,5,6],"y":[6,5,4,3,2,1],"W":)" + kRing6 + "}", "SOLVED I_xy=-0.142857142857"},
                     // With x = y it is the global Moran's I under "row".
                     {R"({"x":[8,6,6,3,2,1],"y":[8,6,6,3,2,1],"W":)" + kPath6 + "}", "SOLVED I_xy=0.65625"},
                 });
  const std::string x8 = "[2.5,7.1,4.8,9.3,1.6,6.2,3.9,8.4]";
  const std::string y8 = "[5.2,6.8,3.1,9.9,2.7,7.5,4.4,6.0]";
  const std::string x5 = "[3.3,8.6,-1.2,4.7,0.9]";
  const std::string y5 = "[12.5,-3.75,6.0,1.5,9.25]";
  // Swapping x and y changes the statistic where the row-standardised weights are not symmetric.
  expect_references("orv_bivariate_morans_i",
                    {
                        {R"({"x":)" + x8 + R"(,"y":)" + y8 + R"(,"W":)" + kGrid2x4 + "}", "I_xy", {-0.04267887063610386},
                         "numpy, 2 x 4 grid"},
                        {R"({"x":)" + y8 + R"(,"y":)" + x8 + R"(,"W":)" + kGrid2x4 + "}", "I_xy", {0.02139373413565517},
                         "numpy, 2 x 4 grid, swapped"},
                        {R"({"x":)" + x5 + R"(,"y":)" + y5 + R"(,"W":)" + kWeighted + "}", "I_xy", {0.4131625368685428},
                         "numpy, weighted asymmetric W"},
                        {R"({"x":)" + y5 + R"(,"y":)" + x5 + R"(,"W":)" + kWeighted + "}", "I_xy", {0.8247871308644886},
                         "numpy, weighted asymmetric W, swapped"},
                    });
}

TEST(SpatialStatsBivariate, RefusesInTheOrderOfItsChecks) {
  expect_answers("orv_bivariate_morans_i",
                 {
                     // Six values 0.1 are refused as equal, not standardised from rounding residues.
                     {R"({"x":[0.1,0.1,0.1,0.1,0.1,0.1],"y":[7,7,5,4,1,2],"W":)" + kPath6 + "}",
                      kBivariate + "the values must not all be equal."},
                     // y is checked before x.
                     {R"({"x":[1,1,1,1],"y":[2,2,2,2],"W":)" + kPath4 + "}", kBivariate + "the values must not all be equal."},
                     {R"({"x":[1,2,3,4],"y":[1,2,3,4],"W":[[0,1,0,0],[0,0,0,0],[0,1,0,1],[0,0,1,0]]})",
                      kBivariate + "every observation needs at least one neighbour (no islands)."},
                 });
  const Coerced path4 = Coerced::matrix({{0, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {0, 0, 1, 0}});
  expect_xy_refusals("orv_bivariate_morans_i", "W",
                     {
                         {{1, 2, 3, 4, 5}, {1, 2, 3, 4}, path4, "give one x per y"},
                         {{1, 2, 3}, {1, 2}, path4, "give one x per y"},  // before the count of values
                         {{1, 2, 3}, {1, 2, 3}, path4, "give at least 4 observations"},
                         {{1, 2, 3, 4}, {2, 2, 2, 2}, path4, "the values must not all be equal"},
                     });
}

// --- kNN weights ---

const std::string kKnn = "INVALID_INPUT k-nearest-neighbour spatial weights: ";
const std::string kPoints7 = R"("x":[0.3,2.9,5.2,1.1,4.4,7.8,6.1],"y":[1.7,0.4,3.3,4.6,6.9,1.2,5.5])";

TEST(SpatialStatsKnn, MatchesItsExamplesAndSpdep) {
  expect_answers(
      "orv_knn_weights",
      {
          // Point 2 has points 1 and 3 both at 2.5: equal distances within the first k are no tie.
          {R"({"x":[0,1,3.5,6,10],"y":[0,0,0,0,0.5],"k":2})",
           "SOLVED W=[[0.0,1.0,1.0,0.0,0.0],[1.0,0.0,1.0,0.0,0.0],[0.0,1.0,0.0,1.0,0.0],[0.0,0.0,1.0,0.0,1.0],"
           "[0.0,0.0,1.0,1.0,0.0]] s0=10.0 symmetric=false"},
          {R"({"x":[0,2,0,2,5],"y":[0,0,2.2,2.5,1],"k":1})",
           "SOLVED W=[[0.0,1.0,0.0,0.0,0.0],[1.0,0.0,0.0,0.0,0.0],[0.0,0.0,0.0,1.0,0.0],[0.0,0.0,1.0,0.0,0.0],"
           "[0.0,1.0,0.0,0.0,0.0]] s0=5.0 symmetric=false"},
          // k = n − 1 takes every other point, whatever the ties.
          {R"({"x":[0,1,2],"y":[0,0,0],"k":2})",
           "SOLVED W=[[0.0,1.0,1.0],[1.0,0.0,1.0],[1.0,1.0,0.0]] s0=6.0 symmetric=true"},
          {R"({"x":[0,3],"y":[0,4],"k":1})", "SOLVED W=[[0.0,1.0],[1.0,0.0]] s0=2.0 symmetric=true"},
      });
  const std::vector<double> k1 = {0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  const std::vector<double> k2 = {0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1,
                                  0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0};
  const std::vector<double> k3 = {0, 1, 1, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, 1,
                                  0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0};
  expect_references("orv_knn_weights", {
                                           {"{" + kPoints7 + R"(,"k":1})", "W", k1, "spdep knearneigh k = 1"},
                                           {"{" + kPoints7 + R"(,"k":2})", "W", k2, "spdep knearneigh k = 2"},
                                           {"{" + kPoints7 + R"(,"k":3})", "W", k3, "spdep knearneigh k = 3"},
                                           {"{" + kPoints7 + R"(,"k":3})", "s0", {21}, "7 x 3"},
                                       });
}

TEST(SpatialStatsKnn, RefusesInTheOrderOfItsChecks) {
  const std::string tie = kKnn + "the k-th nearest neighbour is tied: the weights are not unique.";
  expect_answers("orv_knn_weights",
                 {
                     {R"({"x":[0,1,2],"y":[0,0,0],"k":1})", tie},
                     // The tie is exact: the distances 5 (a 3-4-5 triangle) and 5 from hypot.
                     {R"({"x":[0,3,-5,9],"y":[0,4,0,9],"k":1})", tie},
                     {R"({"x":[1,1,3.5,6,10],"y":[0,0,0,0,0.5],"k":2})", kKnn + "the points must be distinct."},
                     {R"({"x":[0,-0.0,3],"y":[0,0,1],"k":1})", kKnn + "the points must be distinct."},
                     {R"({"x":[0,1,2],"y":[0,0,0],"k":3})", kKnn + "k must be a whole number from 1 to n - 1."},
                 });
  // Just apart from a tie the nearest neighbour is unique.
  EXPECT_EQ(solve_answer("orv_knn_weights", parsed(R"({"x":[0,1,2.0000000000000004],"y":[0,0,0],"k":1})")), "SOLVED");
  const char* bad_k = "k must be a whole number from 1 to n - 1";
  expect_xy_refusals("orv_knn_weights", "k",
                     {
                         {{0, 1, 2}, {0, 0}, Coerced::integer(9), "give one y per x"},  // before k
                         {{0, 1, 2}, {0, 0, 0}, Coerced::integer(0), bad_k},
                         {{0, 1, 2}, {0, 0, 0}, Coerced::integer(-1), bad_k},
                         {{0, 1, 2}, {0, 0, 0}, num(1.0), bad_k},
                         {{0}, {0}, Coerced::integer(1), bad_k},
                     });
}

// --- Distance-band weights ---

const std::string kBand = "INVALID_INPUT Distance-band spatial weights: ";

TEST(SpatialStatsDistanceBand, MatchesItsExamplesAndSpdep) {
  const std::string square = R"({"x":[0,2,0,2,5],"y":[0,0,2,2,1],"threshold":)";
  expect_answers(
      "orv_distance_band_weights",
      {
          {R"({"x":[0,1,3,6,10],"y":[0,0,0,0,0],"threshold":2.5})",
           "SOLVED W=[[0.0,1.0,0.0,0.0,0.0],[1.0,0.0,1.0,0.0,0.0],[0.0,1.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0,0.0],"
           "[0.0,0.0,0.0,0.0,0.0]] neighbours=[1.0,2.0,1.0,0.0,0.0] s0=4.0 islands=2.0"},
          // Coincident points are neighbours at distance 0.
          {R"({"x":[1,1,3,6,10],"y":[0,0,0,0,0],"threshold":2.5})",
           "SOLVED W=[[0.0,1.0,1.0,0.0,0.0],[1.0,0.0,1.0,0.0,0.0],[1.0,1.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0,0.0],"
           "[0.0,0.0,0.0,0.0,0.0]] neighbours=[2.0,2.0,2.0,0.0,0.0] s0=6.0 islands=2.0"},
          // A distance equal to the threshold is inside the band.
          {R"({"x":[0,3],"y":[0,4],"threshold":5})",
           "SOLVED W=[[0.0,1.0],[1.0,0.0]] neighbours=[1.0,1.0] s0=2.0 islands=0.0"},
          {R"({"x":[0,3],"y":[0,4],"threshold":4.999999999999999})",
           "SOLVED W=[[0.0,0.0],[0.0,0.0]] neighbours=[0.0,0.0] s0=0.0 islands=2.0"},
      });
  EXPECT_EQ(solved_numbers("orv_distance_band_weights", square + "2.0001}", "neighbours"),
            (std::vector<double>{2, 2, 2, 2, 0}));
  EXPECT_EQ(solved_numbers("orv_distance_band_weights", square + "2.0001}", "islands"), (std::vector<double>{1}));
  EXPECT_EQ(solved_numbers("orv_distance_band_weights", square + "2.84014}", "neighbours"),
            (std::vector<double>{3, 3, 3, 3, 0}));

  const std::vector<double> d25 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0};
  const std::vector<double> d32 = {0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0};
  const std::vector<double> d40 = {0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0,
                                   0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0};
  expect_references("orv_distance_band_weights",
                    {
                        {"{" + kPoints7 + R"(,"threshold":2.5})", "W", d25, "spdep dnearneigh d = 2.5"},
                        {"{" + kPoints7 + R"(,"threshold":2.5})", "neighbours", {0, 0, 1, 0, 1, 0, 2}, "spdep card"},
                        {"{" + kPoints7 + R"(,"threshold":2.5})", "islands", {4}, "spdep card"},
                        {"{" + kPoints7 + R"(,"threshold":3.2})", "W", d32, "spdep dnearneigh d = 3.2"},
                        {"{" + kPoints7 + R"(,"threshold":4.0})", "W", d40, "spdep dnearneigh d = 4"},
                        {"{" + kPoints7 + R"(,"threshold":4.0})", "neighbours", {2, 2, 4, 1, 2, 1, 2}, "spdep card"},
                        {"{" + kPoints7 + R"(,"threshold":4.0})", "s0", {14}, "spdep card"},
                    });
}

TEST(SpatialStatsDistanceBand, RefusesInTheOrderOfItsChecks) {
  const char* positive = "the threshold must be a positive number";
  const double inf = std::numeric_limits<double>::infinity();
  expect_xy_refusals("orv_distance_band_weights", "threshold",
                     {
                         {{0, 1, 2}, {0, 0}, num(-1), "give one y per x"},
                         {{0}, {0}, num(-1), "give at least 2 points"},
                         {{0, 1}, {0, 0}, num(0), positive},
                         {{0, 1}, {0, 0}, num(-2.5), positive},
                         {{0, 1}, {0, 0}, num(inf), positive},
                         {{0, 1}, {0, 0}, num(std::numeric_limits<double>::quiet_NaN()), positive},
                     });
  EXPECT_EQ(solve_answer("orv_distance_band_weights", parsed(R"({"x":[0,1],"y":[0,0],"threshold":0})")),
            kBand + "the threshold must be a positive number.");
}

// --- Documented forms ---

// Every documented form solves; each of its checks gives the outcome listed for it (S solved, I invalid
// input): a weight on the diagonal, a weight 2 under binary weights and two points at one place are refused,
// and the kNN copy with x[3] = 7 puts points 0 and 3 both 3.5 from point 2, a tie at its second neighbour.
TEST(SpatialStatsLocalSolve, DocumentedFormsAndTheirChecks) {
  struct FormCase {
    const char* key;
    std::vector<std::string> outcomes;  // per form, one letter per check
  };
  const std::vector<FormCase> cases = {
      {"orv_local_morans_i", {"SSSSSSISSSSS", "SSSSSSISSSSS"}},
      {"orv_local_getis_ord_gi", {"SSSSSSIIISSS", "SSSSSSIIISSS"}},
      {"orv_bivariate_morans_i", {"SSSSSSSSSSSS", "SSSSSSSSSSSS"}},
      {"orv_knn_weights", {"ISSISSSSSSS", "SSSSSSSSSSS"}},
      {"orv_distance_band_weights", {"SSSSSSSSSSS", "SSSSSSSSSSS"}},
  };
  for (const FormCase& c : cases) {
    std::size_t form = 0;
    for (const Json& f : model_get().forms) {
      const Json* key = f.find("key");
      if (!key || key->as_string() != c.key) continue;
      ASSERT_LT(form, c.outcomes.size()) << c.key;
      EXPECT_EQ(solve_answer(c.key, *f.find("inputs")), "SOLVED") << f.find("q")->as_string();
      std::string got;
      for (const Json& check : f.find("checks")->items())
        got += solve_answer(c.key, *check.find("inputs")).substr(0, 1);
      EXPECT_EQ(got, c.outcomes[form]) << f.find("q")->as_string();
      ++form;
    }
    EXPECT_EQ(form, c.outcomes.size()) << c.key;
  }
}

}  // namespace
}  // namespace telvar::model
