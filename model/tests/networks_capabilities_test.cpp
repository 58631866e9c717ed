// The closest facility, service area and Shimbel index through the procedure runner (values, refusals in
// their order, the second run's residual) and through the whole solve (documented forms, messages).
//
// Reference values: networkx 2.8.8 (python3-networkx) on a MultiGraph of the edges, computed once:
// multi_source_dijkstra for the closest facility, single_source_dijkstra_path_length with the cutoff for
// the service area, all_pairs_dijkstra_path_length with math.fsum of each row for the Shimbel index; the
// distances rounded to 12 significant digits as the outputs are. No cutoff sits at a node's distance and
// no node lies equally near two facilities.
//
// --- Networks ---
// --- Closest facility ---
// --- Service area ---
// --- Shimbel index ---
// --- Through the solve ---
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "networks_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;
using namespace networks_support;

// --- Networks ---

const char* const k_five = "0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 4";

// Network A: nine nodes, a parallel edge 2-4 whose second copy is the shorter.
const char* const k_net_a =
    "0-1 2.5; 0-2 4.1; 1-2 1.2; 1-3 7.3; 2-4 3.3; 3-4 0.9; 3-5 2.2; 4-6 5.7; 5-6 1.4; 5-7 3.8; 6-8 2.6; 7-8 0.7; "
    "2-4 2.9";

// Network B: a ring of forty nodes (lengths 5 to 6.5) with chords (lengths 1 to 10.6), parallel edges among
// them; the reference script builds the same list.
Coerced net_b() {
  return ring_with_chords(
      40, [](int i) { return 5 + (i % 7) / 4.0; }, 100,
      [](int k) { return Chord{(7 * k + 3) % 40, (13 * k + 11) % 40, 1 + ((k * 37) % 97) / 10.0}; });
}

// --- Closest facility ---

ProcedureResult closest(const Coerced& network, std::vector<double> facilities) {
  return run("orv_closest_facility", {{"edges", network}, {"facilities", vec(std::move(facilities))}});
}

TEST(NetworksClosestFacility, WorkedCases) {
  struct Case {
    const char* edges;
    std::vector<double> facilities;
    const char* outputs;
  };
  const Case cases[] = {
      {k_five, {0, 3}, "nearest=[0.0,0.0,3.0,3.0,3.0] distance=[0.0,2.0,1.0,0.0,4.0] mean_distance=1.4"},
      {k_five, {3.0, 0}, "nearest=[0.0,0.0,3.0,3.0,3.0] distance=[0.0,2.0,1.0,0.0,4.0] mean_distance=1.4"},
      {"0-1 1; 1-2 1.5; 2-3 1; 3-4 1", {4},
       "nearest=[4.0,4.0,4.0,4.0,4.0] distance=[4.5,3.5,2.0,1.0,0.0] mean_distance=2.2"},
      // One facility: equal distances on both sides are no tie.
      {"0-1 1; 1-2 1", {1}, "nearest=[1.0,1.0,1.0] distance=[1.0,0.0,1.0] mean_distance=0.666666666667"},
      // Each component holds its own facility; every node counts in the mean.
      {"0-1 1; 2-3 1", {0, 2}, "nearest=[0.0,0.0,2.0,2.0] distance=[0.0,1.0,0.0,1.0] mean_distance=0.5"},
      {"0-1 0.1; 1-2 0.2; 0-2 0.3", {0}, "nearest=[0.0,0.0,0.0] distance=[0.0,0.1,0.3] mean_distance=0.133333333333"},
      // networkx
      {k_net_a, {0, 8},
       "nearest=[0.0,0.0,0.0,8.0,0.0,8.0,8.0,8.0,8.0] distance=[0.0,2.5,3.7,6.2,6.6,4.0,2.6,0.7,0.0] "
       "mean_distance=2.92222222222"},
      {k_net_a, {3, 7, 1},
       "nearest=[1.0,1.0,1.0,3.0,3.0,3.0,7.0,7.0,7.0] distance=[2.5,0.0,1.2,0.0,0.9,2.2,3.3,0.0,0.7] "
       "mean_distance=1.2"},
  };
  for (const Case& c : cases) EXPECT_EQ(all_out(closest(edges(c.edges), c.facilities)), c.outputs) << c.edges;
}

TEST(NetworksClosestFacility, MatchesNetworkxOnAFortyNodeNetwork) {
  // networkx: the nearest facility of every node and the mean distance.
  struct Case {
    std::vector<double> facilities;
    const char* nearest;
    double mean;
  };
  const Case cases[] = {
      {{0, 17, 33},
       "[0.0,0.0,33.0,33.0,33.0,33.0,33.0,33.0,33.0,33.0,33.0,33.0,33.0,0.0,33.0,17.0,17.0,17.0,17.0,0.0,33.0,33.0,"
       "33.0,33.0,33.0,33.0,33.0,33.0,33.0,33.0,33.0,33.0,33.0,33.0,0.0,0.0,17.0,17.0,17.0,0.0]",
       13.21375},
      {{5, 25},
       "[5.0,5.0,5.0,5.0,5.0,5.0,5.0,5.0,5.0,5.0,5.0,5.0,25.0,25.0,25.0,25.0,25.0,25.0,25.0,25.0,25.0,25.0,25.0,25.0,"
       "25.0,25.0,25.0,25.0,25.0,25.0,5.0,5.0,5.0,25.0,25.0,25.0,25.0,5.0,5.0,5.0]",
       19.955},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = closest(net_b(), c.facilities);
    EXPECT_EQ(json_out(r, "nearest"), c.nearest);
    EXPECT_TRUE(near_rel(out(r, "mean_distance"), c.mean, 1e-12));
    EXPECT_EQ(residual(r), 0.0);
  }
}

TEST(NetworksClosestFacility, RefusalsInTheirOrder) {
  struct Case {
    const char* edges;
    std::vector<double> facilities;
    const char* message;
  };
  const char* const nodes = "the facilities must be nodes of the network";
  const char* const tie = "two facilities are equally near a node: the nearest is not unique";
  const char* const unreached = "every node must be able to reach a facility";
  const Case cases[] = {
      {"0-0 1", {7}, "an edge must join two different nodes"},
      {"0-1 1; 1-2 1", {1.5}, nodes},
      {"0-1 1; 1-2 1", {3}, nodes},
      {"0-1 1; 1-2 1", {-1}, nodes},
      {"0-1 1; 1-2 1", {-0.5}, nodes},  // int() gives 0, but -0.5 is not 0
      {"0-1 1; 1-2 1", {0, 0}, "each facility may be listed once"},
      {"0-1 1; 1-2 1", {0, 0, 7}, nodes},
      {"0-1 1; 1-2 1", {0, 2}, tie},
      {"0-1 1; 2-3 1", {0}, unreached},
      // Node 0 reaches 1 by 0.3 and 3 by 0.1 + 0.2, which float addition makes 0.30000000000000004.
      {"0-1 0.3; 0-2 0.1; 2-3 0.2", {1, 3}, tie},
      // Node by node: node 1's tie comes before node 3, which no facility reaches.
      {"0-1 1; 1-2 1; 3-4 1", {0, 2}, tie},
      // Node 0 is out of reach of both, which also makes its two distances equal: the reach comes first.
      {"0-1 1; 2-3 1; 3-4 1", {2, 4}, unreached},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(closest(edges(c.edges), c.facilities)), c.message) << c.edges;
}

// --- Service area ---

ProcedureResult area(const Coerced& network, double source, double cutoff) {
  return run("orv_service_area", {{"edges", network}, {"source", num(source)}, {"cutoff", num(cutoff)}});
}

TEST(NetworksServiceArea, WorkedCases) {
  struct Case {
    const char* edges;
    double source, cutoff;
    const char* outputs;
  };
  const Case cases[] = {
      // Node 3 lies exactly at the cutoff and is reached.
      {k_five, 0, 6, "reachable=[0.0,1.0,2.0,3.0] count=4.0 farthest=6.0"},
      {"0-1 1; 1-2 1; 2-3 1; 3-4 1", 2, 1.5, "reachable=[1.0,2.0,3.0] count=3.0 farthest=1.0"},
      {k_five, 4.0, 1, "reachable=[4.0] count=1.0 farthest=0.0"},
      // 0.1 + 0.2 is 0.30000000000000004 in floats, but 0.3 in the decimals typed: within the cutoff 0.3.
      {"0-1 0.1; 1-2 0.2", 0, 0.3, "reachable=[0.0,1.0,2.0] count=3.0 farthest=0.3"},
      {"0-1 0.1; 1-2 0.2", 0, 0.29999999999, "reachable=[0.0,1.0] count=2.0 farthest=0.1"},
      {"0-1 0.1; 1-2 0.2", 0, 1, "reachable=[0.0,1.0,2.0] count=3.0 farthest=0.3"},
      // Node 2 is named by no edge and 3-4 is another component.
      {"0-1 1; 3-4 1", 0, 100, "reachable=[0.0,1.0] count=2.0 farthest=1.0"},
      // networkx
      {k_net_a, 4, 5, "reachable=[1.0,2.0,3.0,4.0,5.0,6.0] count=6.0 farthest=4.5"},
      {k_net_a, 4, 8, "reachable=[0.0,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0] count=9.0 farthest=7.1"},
      {k_net_a, 0, 3, "reachable=[0.0,1.0] count=2.0 farthest=2.5"},
      {k_net_a, 8, 100, "reachable=[0.0,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0] count=9.0 farthest=13.7"},
  };
  for (const Case& c : cases) EXPECT_EQ(all_out(area(edges(c.edges), c.source, c.cutoff)), c.outputs) << c.edges;
  // networkx on network B.
  EXPECT_EQ(all_out(area(net_b(), 0, 12)),
            "reachable=[0.0,1.0,2.0,13.0,19.0,21.0,32.0,33.0,34.0,35.0,38.0,39.0] count=12.0 farthest=11.75");
  EXPECT_EQ(all_out(area(net_b(), 21, 9.5)),
            "reachable=[2.0,12.0,14.0,20.0,21.0,22.0,32.0,33.0,34.0] count=9.0 farthest=8.7");
}

TEST(NetworksServiceArea, RefusalsInTheirOrder) {
  struct Case {
    const char* edges;
    double source, cutoff;
    const char* message;
  };
  const char* const source = "the source must be a node of the network";
  const char* const cutoff = "the cutoff must be a positive number";
  const Case cases[] = {
      {"0-1 -1", 9, -1, "edge lengths must be positive"},
      {k_five, 2.5, -1, source},
      {k_five, -1, 6, source},
      {k_five, -0.5, 6, source},
      {k_five, 5, 6, source},
      {k_five, 0, 0, cutoff},
      {k_five, 0, -2, cutoff},
      {k_five, 0, std::numeric_limits<double>::infinity(), cutoff},
      // int() of the source comes first and its own error passes through.
      {k_five, std::numeric_limits<double>::quiet_NaN(), -1, "cannot convert float NaN to integer"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(area(edges(c.edges), c.source, c.cutoff)), c.message) << c.source;
  // int() of an infinity overflows: past the range of numbers.
  EXPECT_EQ(output_names(area(edges(k_five), std::numeric_limits<double>::infinity(), 6)), "past range");
}

// --- Shimbel index ---

ProcedureResult shimbel(const Coerced& network) { return run("orv_shimbel_index", {{"edges", network}}); }

TEST(NetworksShimbel, WorkedCases) {
  struct Case {
    const char* edges;
    const char* outputs;
  };
  const Case cases[] = {
      // Nodes 1 and 2 tie at 9: the lower number wins.
      {"0-1 2; 1-2 3; 0-2 6; 2-3 1", "shimbel=[13.0,9.0,9.0,11.0] total=42.0 most_accessible=1.0"},
      {"0-1 1; 1-2 1; 2-3 1; 3-4 1", "shimbel=[10.0,7.0,6.0,7.0,10.0] total=40.0 most_accessible=2.0"},
      {"0-1 2.5", "shimbel=[2.5,2.5] total=5.0 most_accessible=0.0"},
      // Node 1's index is 1e-10 below node 0's: alike after rounding, yet node 1 is chosen.
      {"0-1 1e-10; 1-2 1000; 1-3 1000; 0-4 1000",
       "shimbel=[3000.0,3000.0,6000.0,6000.0,6000.0] total=24000.0 most_accessible=1.0"},
      // networkx over exact fractions: nodes 12 and 15 tie at 239.74, though their float sums differ
      // (239.73999999999998 and 239.74); the lower number wins.
      {"12-9 11.42; 12-15 0.91; 12-6 15; 12-13 12.38; 9-4 10; 9-14 1.77; 15-17 8.12; 15-11 11; 15-7 7; 6-5 7.31; "
       "6-14 9; 4-3 3.15; 17-1 9.84; 3-10 20; 5-7 3.56; 5-10 4; 5-11 12; 13-16 3; 13-8 3; 7-0 3.28; 0-2 13.05",
       "shimbel=[321.03,510.86,529.83,481.37,458.81,285.92,331.56,275.11,436.3,328.67,333.92,381.22,239.74,388.3,"
       "342.68,239.74,436.3,353.42] total=6674.78 most_accessible=12.0"},
      // networkx
      {k_net_a, "shimbel=[68.3,50.8,44.8,35.2,36.1,37.4,42.5,55.0,55.5] total=425.6 most_accessible=3.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(all_out(shimbel(edges(c.edges))), c.outputs) << c.edges;
  // networkx on network B.
  EXPECT_EQ(all_out(shimbel(net_b())),
            "shimbel=[740.35,669.45,641.3,664.7,730.0,861.6,1010.95,1167.1,1005.55,857.15,744.55,667.3,662.85,698.9,"
            "772.05,889.0,1019.5,1154.1,1047.95,872.9,752.05,665.55,647.55,657.4,731.7,854.4,1025.3,1191.35,973.85,"
            "839.1,726.5,660.7,642.75,675.15,764.2,880.45,1018.45,1139.15,1003.45,868.8] total=33595.1 "
            "most_accessible=2.0");
}

TEST(NetworksShimbel, Refusals) {
  const char* const disconnected = "the network must be connected (every node numbered 0 .. n-1 must be reachable)";
  EXPECT_EQ(error_of(shimbel(edges("0-1 1; 2-3 1"))), disconnected);
  EXPECT_EQ(error_of(shimbel(edges("0-2 1"))), disconnected);  // node 1 is isolated
  EXPECT_EQ(error_of(shimbel(edges("0-1 1; 1-1 1"))), "an edge must join two different nodes");
}

// --- Through the solve ---

TEST(NetworksPathsSolve, AnswersAndMessages) {
  struct Case {
    const char* request;
    const char* verdict;
  };
  const Case cases[] = {
      {R"({"key":"orv_closest_facility","inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 4","facilities":[0,3]}})",
       R"(SOLVED [["nearest",[0.0,0.0,3.0,3.0,3.0],""],["distance",[0.0,2.0,1.0,0.0,4.0],""],)"
       R"(["mean_distance",1.4,""]])"},
      {R"({"key":"orv_closest_facility","inputs":{"edges":"0-1 1; 1-2 1","facilities":[0,2]}})",
       "INVALID_INPUT Closest facility for every node of a network: two facilities are equally near a node: the "
       "nearest is not unique."},
      {R"({"key":"orv_service_area","inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 4","source":0,"cutoff":6}})",
       R"(SOLVED [["reachable",[0.0,1.0,2.0,3.0],""],["count",4.0,""],["farthest",6.0,""]])"},
      {R"({"key":"orv_service_area","inputs":{"edges":"0-1 0.1; 1-2 0.2","source":0,"cutoff":0.3}})",
       R"(SOLVED [["reachable",[0.0,1.0,2.0],""],["count",3.0,""],["farthest",0.3,""]])"},
      {R"({"key":"orv_service_area","inputs":{"edges":[[0,1,2],[1,2,3]],"source":7,"cutoff":6}})",
       "INVALID_INPUT Network service area (isochrone) of a facility: the source must be a node of the network."},
      {R"({"key":"orv_shimbel_index","inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1"}})",
       R"(SOLVED [["shimbel",[13.0,9.0,9.0,11.0],""],["total",42.0,""],["most_accessible",1.0,""]])"},
      {R"({"key":"orv_shimbel_index","inputs":{"edges":"0-1 1; 2-3 1"}})",
       "INVALID_INPUT Shimbel accessibility index of every node: the network must be connected (every node "
       "numbered 0 .. n-1 must be reachable)."},
      // A JSON node 1.5 reaches the model as the text 1.5.
      {R"({"key":"orv_shimbel_index","inputs":{"edges":[[0,1.5,1]]}})",
       "INVALID_INPUT Shimbel accessibility index of every node: a node must be a whole number (nodes are numbered "
       "0 .. n-1)."},
      // The coercion refuses a mixture before the model sees the edges.
      {R"({"key":"orv_shimbel_index","inputs":{"edges":"0-1 2; 1-2"}})",
       "INVALID_INPUT edges: give a weight for every edge or for none."},
  };
  for (const Case& c : cases) EXPECT_EQ(verdict(c.request), c.verdict) << c.request;
}

TEST(NetworksPathsSolve, DocumentedFormsAndTheirChecksSolve) {
  EXPECT_EQ(solve_documented_forms({"orv_closest_facility", "orv_service_area", "orv_shimbel_index"}),
            (std::map<std::string, int>{{"orv_closest_facility", 2}, {"orv_service_area", 2},
                                        {"orv_shimbel_index", 2}}));
}

}  // namespace
}  // namespace telvar::model
