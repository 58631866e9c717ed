// Network connectivity indices, detour index, Huff model and the Poisson gravity fit through the whole
// solve (values, refusals with their messages and order, runtime failures answered as internal errors,
// documented forms) and, where the solve's coercion cannot write the input, through the procedure runner.
//
// Reference values, computed once with Debian's python3 (3.11): vertex, distinct-edge and component counts
// with python3-networkx 2.8.8 (Graph, number_connected_components) and the indices from their formulas;
// network distances with networkx dijkstra_path_length, segment lengths and straight lines with
// math.hypot; Huff probabilities from their formula with math.fsum; the gravity fits with
// python3-statsmodels (GLM, Poisson family, on log O, log D and log d, tol 1e-13: k = exp of the
// intercept, gamma the negated slope of log d). Every value is rounded to 12 significant digits as the
// outputs are; each row names its tolerance.
//
// --- Helpers ---
// --- Connectivity indices ---
// --- Detour index ---
// --- Huff model ---
// --- Poisson gravity fit ---
// --- Documented forms ---
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "networks_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;
using namespace networks_support;

// --- Helpers ---

// The answer to the inputs written as JSON text: outcome, message, and name=value of each value.
std::string ask(const std::string& key, const std::string& inputs) { return solve_values(key, parsed(inputs)); }

// Every number of the output `name` (one, or the items of a list); empty when the answer has no such value.
std::vector<double> numbers(const std::string& key, const std::string& inputs, const std::string& name) {
  std::vector<double> out;
  const Result<Json> answer = solve_json(key, parsed(inputs));
  if (!answer) return out;
  const Json* values = answer->find("values");
  if (!values || !values->is_array()) return out;
  for (const Json& entry : values->items()) {
    if (entry.items()[0].as_string() != name) continue;
    const Json& v = entry.items()[1];
    if (v.is_array())
      for (const Json& x : v.items()) out.push_back(x.as_double());
    else
      out.push_back(v.as_double());
  }
  return out;
}

// Each output of `want` within the relative tolerance `rel` of its reference numbers.
void expect_near(const std::string& key, const std::string& inputs,
                 const std::vector<std::pair<std::string, std::vector<double>>>& want, double rel) {
  for (const auto& [name, reference] : want) {
    const std::vector<double> got = numbers(key, inputs, name);
    ASSERT_EQ(got.size(), reference.size()) << name << " of " << inputs;
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(near_rel(got[i], reference[i], rel)) << name << " of " << inputs;
  }
}

// --- Connectivity indices ---

const std::string k_conn = "orv_network_connectivity_indices";
const std::string k_conn_name = "Network connectivity indices: cyclomatic number, alpha, beta and gamma: ";

std::string conn(const std::string& edges) { return ask(k_conn, R"({"edges": ")" + edges + R"("})"); }

std::string conn_values(const char* v, const char* e, const char* p, const char* mu, const char* a, const char* b,
                        const char* g) {
  return std::string("SOLVED vertices=") + v + " edges=" + e + " components=" + p + " cyclomatic=" + mu +
         " alpha=" + a + " beta=" + b + " gamma=" + g;
}

TEST(NetworksConnectivity, CountsAndIndices) {
  const struct {
    const char* edges;
    std::string want;
  } cases[] = {
      {"0-1; 1-2; 2-3; 3-0; 0-2", conn_values("4.0", "5.0", "1.0", "2.0", "0.666666666667", "1.25", "0.833333333333")},
      {"0-1; 1-2; 3-4; 4-5; 5-3",
       conn_values("6.0", "5.0", "2.0", "1.0", "0.142857142857", "0.833333333333", "0.416666666667")},
      // A pair written twice, in either direction, is one edge.
      {"0-1; 1-2; 2-3; 3-0; 1-2", conn_values("4.0", "4.0", "1.0", "1.0", "0.333333333333", "1.0", "0.666666666667")},
      {"0-1; 1-2; 3-4; 4-5; 5-4", conn_values("6.0", "4.0", "2.0", "0.0", "0.0", "0.666666666667", "0.333333333333")},
      // Node numbers need not start at 0 nor follow each other; lengths are never read.
      {"5-7; 7-9; 9-5", conn_values("3.0", "3.0", "1.0", "1.0", "1.0", "1.0", "1.0")},
      {"0-1 4.5; 1-2 7; 2-0 1", conn_values("3.0", "3.0", "1.0", "1.0", "1.0", "1.0", "1.0")},
      {"0-1 4.5; 1-2 -7; 2-0 0", conn_values("3.0", "3.0", "1.0", "1.0", "1.0", "1.0", "1.0")},
      // "00" is node 0.
      {"0-1; 1-2; 2-00", conn_values("3.0", "3.0", "1.0", "1.0", "1.0", "1.0", "1.0")},
      // No bound on a node number: one past 64 bits, written once with a leading zero, is one node.
      {"0-1; 1-99999999999999999999999; 099999999999999999999999-0",
       conn_values("3.0", "3.0", "1.0", "1.0", "1.0", "1.0", "1.0")},
      {"0-1; 1-2", conn_values("3.0", "2.0", "1.0", "0.0", "0.0", "0.666666666667", "0.666666666667")},
      {"0-1; 2-3; 4-5", conn_values("6.0", "3.0", "3.0", "0.0", "0.0", "0.5", "0.25")},
      // Reordered edges of the first case.
      {"0-2; 3-0; 2-3; 1-2; 0-1", conn_values("4.0", "5.0", "1.0", "2.0", "0.666666666667", "1.25", "0.833333333333")},
  };
  for (const auto& c : cases) EXPECT_EQ(conn(c.edges), c.want) << c.edges;
}

TEST(NetworksConnectivity, RefusalsInTheirOrder) {
  const struct {
    const char* edges;
    const char* message;
  } cases[] = {
      {"0-1", "the network needs at least 3 nodes"},
      {"0-1; 1-0", "the network needs at least 3 nodes"},
      {"1-1; 1-2; 2-0", "an edge must join two different nodes"},
      {"0-1; 2-2; x-1", "an edge must join two different nodes"},
      {"x-1; 1-1; 2-0", "a node must be a whole number (nodes are numbered 0 .. n-1)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(conn(c.edges), "INVALID_INPUT " + k_conn_name + c.message + ".") << c.edges;
}

TEST(NetworksConnectivity, AgreesWithNetworkx) {
  // Counts by networkx (Graph, number_connected_components), indices from their formulas; tolerance nil.
  const struct {
    const char* edges;
    std::string want;
  } cases[] = {
      // A 3 by 3 grid with two diagonals.
      {"0-1; 1-2; 3-4; 4-5; 6-7; 7-8; 0-3; 3-6; 1-4; 4-7; 2-5; 5-8; 0-4; 4-8",
       conn_values("9.0", "14.0", "1.0", "6.0", "0.461538461538", "1.55555555556", "0.666666666667")},
      // A square with a tail, and a triangle with a pair written twice.
      {"10-11; 11-12; 12-13; 13-10; 13-14; 20-21; 21-22; 22-20; 21-20",
       conn_values("8.0", "8.0", "2.0", "2.0", "0.181818181818", "1.0", "0.444444444444")},
      {"0-1; 0-2; 0-3; 0-4; 0-5; 5-1", conn_values("6.0", "6.0", "1.0", "1.0", "0.142857142857", "1.0", "0.5")},
  };
  for (const auto& c : cases) EXPECT_EQ(conn(c.edges), c.want) << c.edges;
}

// --- Detour index ---

const std::string k_detour = "orv_detour_index";
const std::string k_detour_name = "Network detour index (circuity) between two nodes: ";

std::string detour(const std::string& coords, const std::string& edges, const std::string& origin,
                   const std::string& destination) {
  return ask(k_detour, R"({"coords": ")" + coords + R"(", "edges": ")" + edges + R"(", "origin": )" + origin +
                           R"(, "destination": )" + destination + "}");
}

TEST(NetworksDetour, Values) {
  const struct {
    const char* coords;
    const char* edges;
    const char* origin;
    const char* destination;
    const char* want;
  } cases[] = {
      {"0 0; 3 0; 3 4; 0 4", "0-1; 1-2; 2-3", "0", "2",
       "SOLVED network_distance=7.0 euclidean_distance=5.0 detour_index=1.4"},
      {"0 0; 1 1; 2 0; 3 1; 4 0", "0-1; 1-2; 2-3; 3-4; 0-2", "0", "4",
       "SOLVED network_distance=4.82842712475 euclidean_distance=4.0 detour_index=1.20710678119"},
      {"0 0; 1 0; 2 0", "0-1; 1-2", "0", "2", "SOLVED network_distance=2.0 euclidean_distance=2.0 detour_index=1.0"},
      // Written lengths are ignored; an end of 2.0 is node 2.
      {"0 0; 1 0; 2 0", "0-1 100; 1-2 100", "2.0", "0",
       "SOLVED network_distance=2.0 euclidean_distance=2.0 detour_index=1.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(detour(c.coords, c.edges, c.origin, c.destination), c.want) << c.edges;
}

TEST(NetworksDetour, RefusalsInTheirOrder) {
  const char* const square = "0 0; 3 0; 3 4; 0 4";
  const struct {
    const char* coords;
    const char* edges;
    const char* origin;
    const char* destination;
    const char* message;
  } cases[] = {
      {"0 0", "0-1", "0", "1", "give the x and y of every node (an n x 2 matrix)"},
      {"0 0 1; 1 1 1", "0-1", "0", "1", "give the x and y of every node (an n x 2 matrix)"},
      {square, "0-1; 0-4", "0", "1", "every edge must join nodes that have coordinates"},
      // Every segment is read before the verdict; the second node of 5-1 is never read.
      {square, "5-1; 0-x", "0", "1", "a node must be a whole number (nodes are numbered 0 .. n-1)"},
      {square, "5-x; 0-1", "0", "1", "every edge must join nodes that have coordinates"},
      {square, "0-1; 2-2", "0", "1", "edge lengths must be positive"},
      {"0 0; 3 0; 3 0", "0-1; 1-2", "0", "1", "edge lengths must be positive"},
      {square, "0-1; 1-2", "1.5", "2", "the origin and destination must be two different nodes"},
      {square, "0-1; 1-2", "-1", "2", "the origin and destination must be two different nodes"},
      {square, "0-1; 1-2", "0", "4", "the origin and destination must be two different nodes"},
      {square, "0-1; 1-2", "2", "2", "the origin and destination must be two different nodes"},
      {square, "0-1; 2-3", "0", "2", "the destination is not reachable from the origin"},
      // Node 3 touches no segment: unreachable before its coordinates count.
      {"0 0; 3 0; 3 4; 0 0", "0-1; 1-2", "0", "3", "the destination is not reachable from the origin"},
      {"0 0; 3 0; 3 4; 0 0", "0-1; 1-2; 2-3", "0", "3", "the origin and destination coincide in space"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(detour(c.coords, c.edges, c.origin, c.destination),
              "INVALID_INPUT " + k_detour_name + c.message + ".")
        << c.coords << " | " << c.edges << " | " << c.origin << " " << c.destination;
}

TEST(NetworksDetour, NodeLimitCountsCoordinateRows) {
  std::string coords;
  for (int i = 0; i < 501; ++i) coords += (i ? "; " : "") + std::to_string(i) + " 0";
  EXPECT_EQ(detour(coords, "0-1", "0", "1"),
            "INVALID_INPUT " + k_detour_name + "the network may have at most 500 nodes.");
}

TEST(NetworksDetour, AgreesWithNetworkx) {
  // A street grid in projected metres; networkx dijkstra_path_length over math.hypot segment lengths.
  // Tolerance 1e-11 relative (the outputs carry 12 significant digits).
  const std::string coords =
      "500000 4100000; 500120.5 4100010; 500250 4099990; 500010 4100140; 500130 4100150; 500260 4100135; "
      "499990 4100270; 500125 4100282.5; 500255 4100290";
  const std::string edges = "0-1; 1-2; 3-4; 4-5; 6-7; 7-8; 0-3; 3-6; 1-4; 4-7; 2-5; 5-8";
  const struct {
    const char* origin;
    const char* destination;
    double network, straight, ratio;
  } cases[] = {
      {"0", "8", 523.5831067569203, 386.16706229299257, 1.3558461036215137},
      {"6", "2", 523.3026619955758, 382.099463490856, 1.3695456602181253},
      {"1", "7", 272.9162573024705, 272.5371534305002, 1.0013910172143445},
  };
  for (const auto& c : cases) {
    const std::string inputs = R"({"coords": ")" + coords + R"(", "edges": ")" + edges + R"(", "origin": )" +
                               c.origin + R"(, "destination": )" + c.destination + "}";
    expect_near(k_detour, inputs,
                {{"network_distance", {c.network}}, {"euclidean_distance", {c.straight}}, {"detour_index", {c.ratio}}},
                1e-11);
  }
}

// --- Huff model ---

const std::string k_huff = "orv_huff_model";
const std::string k_huff_name =
    "Huff model: probabilities of shopping at each store from an origin (network distances): ";
const char* const k_huff_net = "0-1 2; 1-2 3; 0-2 6; 2-3 1; 1-3 5";

std::string huff_inputs(const std::string& edges, const std::string& origin, const std::string& stores,
                        const std::string& attractiveness, const std::string& alpha, const std::string& beta) {
  return R"({"edges": ")" + edges + R"(", "origin": )" + origin + R"(, "stores": )" + stores +
         R"(, "attractiveness": )" + attractiveness + R"(, "alpha": )" + alpha + R"(, "beta": )" + beta + "}";
}

std::string huff(const std::string& edges, const std::string& origin, const std::string& stores,
                 const std::string& attractiveness, const std::string& alpha, const std::string& beta) {
  return ask(k_huff, huff_inputs(edges, origin, stores, attractiveness, alpha, beta));
}

TEST(NetworksHuff, Values) {
  EXPECT_EQ(huff(k_huff_net, "0", "[1, 2, 3]", "[5000, 12000, 8000]", "1", "2"),
            "SOLVED probabilities=[0.640295959021,0.245873648264,0.113830392715] distances=[2.0,5.0,6.0]");
  EXPECT_EQ(huff("0-1 1; 1-2 1; 2-3 1; 3-4 1", "2", "[0, 4]", "[100, 300]", "1", "1.5"),
            "SOLVED probabilities=[0.25,0.75] distances=[2.0,2.0]");
  // Stores at equal distance with alpha 0 share alike; the outputs follow the order of the stores; a store
  // written 1.0 is node 1; a negative alpha favours the smaller store.
  EXPECT_EQ(huff("0-1 1; 1-2 1; 2-3 1; 3-4 1", "2", "[4, 0]", "[100, 300]", "0", "1.5"),
            "SOLVED probabilities=[0.5,0.5] distances=[2.0,2.0]");
  EXPECT_EQ(huff("0-1 1; 1-2 1; 2-3 1; 3-4 1", "2", "[4.0, 0]", "[100, 300]", "-1", "1.5"),
            "SOLVED probabilities=[0.75,0.25] distances=[2.0,2.0]");
}

TEST(NetworksHuff, RefusalsInTheirOrder) {
  const struct {
    const char* edges;
    const char* origin;
    const char* stores;
    const char* attractiveness;
    const char* alpha;
    const char* beta;
    const char* message;
  } cases[] = {
      {"0-1 2; 1-2 0", "0", "[1]", "[1]", "1", "2", "edge lengths must be positive"},
      {k_huff_net, "4", "[9]", "[0]", "1", "2", "the origin must be a node of the network"},
      {k_huff_net, "0.5", "[1]", "[1]", "1", "2", "the origin must be a node of the network"},
      {k_huff_net, "-1", "[1]", "[1]", "1", "2", "the origin must be a node of the network"},
      {k_huff_net, "0", "[1.5]", "[0]", "1", "2", "the stores must be nodes of the network"},
      {k_huff_net, "0", "[-1]", "[1]", "1", "2", "the stores must be nodes of the network"},
      {k_huff_net, "0", "[1, 4]", "[1, 1]", "1", "2", "the stores must be nodes of the network"},
      {k_huff_net, "0", "[1, 1]", "[1]", "1", "2", "each store node may be listed once"},
      {k_huff_net, "0", "[1, 2]", "[1]", "1", "2", "give one attractiveness per store"},
      {k_huff_net, "0", "[1, 2]", "[1, 0]", "1", "0", "each attractiveness must be a positive number"},
      {k_huff_net, "0", "[1, 2]", "[1, 2]", "1", "0", "beta must be positive"},
      {k_huff_net, "0", "[1, 2]", "[1, 2]", "1", "-2", "beta must be positive"},
      {"0-1 2; 1-2 3; 3-4 1", "0", "[4, 0]", "[1, 2]", "1", "2", "every store must be reachable from the origin"},
      {k_huff_net, "0", "[1, 0]", "[1, 2]", "1", "2",
       "a store at the origin node has zero distance (the model is undefined)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(huff(c.edges, c.origin, c.stores, c.attractiveness, c.alpha, c.beta),
              "INVALID_INPUT " + k_huff_name + c.message + ".")
        << c.origin << " " << c.stores << " " << c.attractiveness;
}

TEST(NetworksHuff, NonFiniteExponentsAndWeightsPastTheDoubleRange) {
  // The solve cannot write a non-finite number: the runner receives them.
  const auto run_huff = [](double alpha, double beta) {
    return error_of(run(k_huff, {{"edges", edges(k_huff_net)},
                                 {"origin", num(0)},
                                 {"stores", vec({1, 2})},
                                 {"attractiveness", vec({1, 2})},
                                 {"alpha", num(alpha)},
                                 {"beta", num(beta)}}));
  };
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(run_huff(inf, -1), "alpha and beta must be a finite number");
  EXPECT_EQ(run_huff(1, std::numeric_limits<double>::quiet_NaN()), "alpha and beta must be a finite number");
  // An attractiveness whose power overflows: the weights are taken in the log domain, as the
  // probabilities are their ratios (the second is 1e-599 of the first, so 0.0).
  EXPECT_EQ(huff(k_huff_net, "0", "[1, 2]", "[1e300, 5]", "2", "1"),
            "SOLVED probabilities=[1.0,0.0] distances=[2.0,5.0]");
  // mpmath at 40 digits: (S/d)² over its sum, with S at 1e300.
  EXPECT_EQ(huff(k_huff_net, "0", "[1, 2, 3]", "[5e300, 12e300, 8e300]", "2", "2"),
            "SOLVED probabilities=[0.453300024176,0.417761302281,0.128938673543] distances=[2.0,5.0,6.0]");
}

TEST(NetworksHuff, AgreesWithTheFormulaOverNetworkxDistances) {
  // Distances by networkx dijkstra_path_length; probabilities S^alpha d^-beta / fsum. Tolerance 1e-11.
  const char* const net = "0-1 1.5; 1-2 2.25; 2-3 0.75; 3-4 3; 4-0 4.5; 1-4 2; 2-5 1.25; 5-6 2.5; 6-3 1";
  const struct {
    const char *origin, *stores, *attractiveness, *alpha, *beta;
    std::vector<double> probabilities, distances;
  } cases[] = {
      {"0", "[2, 3, 5, 6]", "[1200, 800, 3000, 450]", "1", "2",
       {0.328564604128, 0.152113242652, 0.462043974556, 0.0572781786639}, {3.75, 4.5, 5.0, 5.5}},
      {"4", "[1, 5, 6]", "[250, 900, 600]", "0.8", "1.5", {0.413711491781, 0.291628236867, 0.294660271352},
       {2.0, 5.0, 4.0}},
      {"6", "[0, 2, 4]", "[1000, 1000, 1000]", "1.3", "3", {0.0288655760878, 0.8960952017, 0.0750392222126},
       {5.5, 1.75, 4.0}},
  };
  for (const auto& c : cases)
    expect_near(k_huff, huff_inputs(net, c.origin, c.stores, c.attractiveness, c.alpha, c.beta),
                {{"probabilities", c.probabilities}, {"distances", c.distances}}, 1e-11);
}

// --- Poisson gravity fit ---

const std::string k_fit = "orv_gravity_model_poisson_fit";
const std::string k_fit_name = "Spatial interaction (gravity) model fitted by Poisson regression: ";

std::string fit_inputs(const std::string& T, const std::string& O, const std::string& D, const std::string& d) {
  return R"({"T": )" + T + R"(, "O": )" + O + R"(, "D": )" + D + R"(, "d": )" + d + "}";
}
std::string fit(const std::string& T, const std::string& O, const std::string& D, const std::string& d) {
  return ask(k_fit, fit_inputs(T, O, D, d));
}

const char* const k_O = "[100, 200, 300, 400, 500, 600]";
const char* const k_D = "[50, 20, 80, 10, 40, 30]";
const char* const k_d = "[2, 5, 4, 1, 10, 3]";
const char* const k_T = "[625, 80, 750, 2000, 100, 1000]";

TEST(NetworksPoissonFit, ExactModelFlowsGiveTheirParameters) {
  // T = 0.5 O D / d².
  EXPECT_EQ(fit(k_T, k_O, k_D, k_d), "SOLVED k=0.5 alpha=1.0 beta=1.0 gamma=2.0");
}

TEST(NetworksPoissonFit, RefusalsInTheirOrder) {
  const struct {
    const char *T, *O, *D, *d, *message;
  } cases[] = {
      {k_T, k_O, k_D, "[2, 5, 4, 1, 10, 3, 7]",
       "give the flow, origin mass, destination mass and distance of each pair (at least 6 pairs)"},
      {"[625, -80, 750, 2000, 100, 1000]", "[0, 200, 300, 400, 500, 600]", k_D, k_d,
       "each flow must be zero or positive"},
      {k_T, k_O, "[50, 20, 0, 10, 40, 30]", k_d, "masses and distances must be a positive number"},
      {k_T, k_O, k_D, "[2, 5, 4, -1, 10, 3]", "masses and distances must be a positive number"},
      {k_T, k_O, k_D, "[3, 3, 3, 3, 3, 3]", "masses and distances must vary across the pairs"},
      {k_T, "[7, 7, 7, 7, 7, 7]", k_D, k_d, "masses and distances must vary across the pairs"},
      {"[0, 0, 0, 0, 0, 0]", k_O, k_D, k_d, "the flows must not all be zero"},
      {k_T, k_O, k_O, k_d, "the equations are singular (the data do not determine the parameters)"},
      // half the flows zero: the fitted means run out of the floats' range (was an internal error)
      {"[0, 639.793, 0, 255, 368, 0]", "[97311.24, 894132.79, 394263, 485055, 515403.92, 104273]",
       "[355247, 744531, 645019, 864502, 769172, 888424]", "[72.3, 204.9, 70.1, 37.7, 223.9, 99.2]",
       "the Poisson fit did not converge"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fit(c.T, c.O, c.D, c.d), "INVALID_INPUT " + k_fit_name + c.message + ".") << c.message;
  // Five pairs never pass the solve's coercion (at least 6 entries): the runner receives them.
  const std::vector<double> five{1, 2, 3, 4, 5};
  EXPECT_EQ(error_of(run(k_fit, {{"T", vec(five)}, {"O", vec(five)}, {"D", vec(five)}, {"d", vec(five)}})),
            "give the flow, origin mass, destination mass and distance of each pair (at least 6 pairs)");
  EXPECT_EQ(fit("[1, 2, 3, 4, 5]", k_O, k_D, k_d), "INVALID_INPUT T: needs at least 6 entries, got 5.");
  // Zero flows among others are counts like any other.
  EXPECT_EQ(fit("[625, 0, 750, 2000, 0, 1000]", k_O, k_D, k_d).substr(0, 6), "SOLVED");
}

TEST(NetworksPoissonFit, OverflowingFlowsArePastTheRange) {
  // The flows' sum overflows: refused as past the range of numbers, never a crash.
  EXPECT_EQ(fit("[1.7e308, 1.7e308, 1.7e308, 1.7e308, 1.7e308, 1.7e308]", k_O, k_D, k_d),
            "INVALID_INPUT Spatial interaction (gravity) model fitted by Poisson regression: k, alpha, beta and gamma "
            "cannot be computed: with T as given, the computation passes the range of numbers this program can "
            "represent (about \u00b11.8e308).");
}

TEST(NetworksPoissonFit, AgreesWithStatsmodels) {
  // statsmodels GLM (Poisson family, tol 1e-13) on [1, log O, log D, log d]. Tolerance 1e-9 relative.
  const struct {
    const char *T, *O, *D, *d;
    double k, alpha, beta, gamma;
  } cases[] = {
      {"[120, 45, 300, 80, 15, 60, 200, 33]", "[500000, 200000, 900000, 300000, 100000, 400000, 800000, 250000]",
       "[300000, 400000, 600000, 200000, 300000, 100000, 500000, 200000]", "[50, 120, 40, 90, 200, 70, 60, 110]",
       0.00037095702369, 0.802892254661, 0.334750182682, 0.509078509818},
      {"[10, 25, 5, 40, 18, 7, 30]", "[10000, 30000, 10000, 50000, 20000, 10000, 40000]",
       "[20000, 20000, 10000, 30000, 30000, 20000, 20000]", "[10, 15, 30, 12, 20, 40, 14]", 0.00028715329262,
       0.830605425899, 0.345863474825, 0.261762898436},
      // Flows among ten towns, two of them zero; both mass exponents and the decay come out small or negative.
      {"[0, 14, 37, 3, 0, 82, 9, 25, 51, 6]", "[1200, 5400, 8800, 2100, 950, 15000, 3300, 7600, 12500, 1800]",
       "[4300, 2600, 9100, 1500, 3800, 6200, 2200, 5100, 7300, 2900]",
       "[35.5, 18.2, 12.0, 44.8, 61.3, 9.6, 27.4, 15.1, 10.7, 38.9]", 1.67734372008e-05, 1.61496796812,
       -0.0315336038547, -0.0424678464094},
  };
  for (const auto& c : cases)
    expect_near(k_fit, fit_inputs(c.T, c.O, c.D, c.d),
                {{"k", {c.k}}, {"alpha", {c.alpha}}, {"beta", {c.beta}}, {"gamma", {c.gamma}}}, 1e-9);
}

// --- Documented forms ---

TEST(NetworksIndicesAndInteractionForms, EverySolvedFormAndItsChecksSolve) {
  expect_documented_forms_solve({k_conn, k_detour, k_huff, k_fit});
}

}  // namespace
}  // namespace telvar::model
