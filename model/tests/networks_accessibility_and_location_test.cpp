// Gravity accessibility, two-step floating catchment, p-median and maximal covering location through the
// procedure runner (values, refusals in their order, the second run's residual) and through the whole solve
// (answers, messages, documented forms).
//
// Reference values, computed once with Debian's python3 (3.11) and python3-networkx 2.8.8: distances by
// all_pairs_dijkstra_path_length on a MultiGraph of the edges; the accessibility sums and the 2SFCA ratios
// from their formulas with math.fsum; the p-median and covering optima by a brute force over
// itertools.combinations (the p-median rows checked to have no second set within 1e-3 of the best); every
// value rounded to 12 significant digits as the outputs are. Unless a row says otherwise its tolerance is
// nil: the outputs' JSON text equals the reference's.
//
// --- Networks ---
// --- Gravity accessibility ---
// --- Two-step floating catchment ---
// --- P-median ---
// --- Maximal covering location ---
// --- Through the solve ---
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "networks_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;
using namespace networks_support;

constexpr double k_inf = std::numeric_limits<double>::infinity();
constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();

// --- Networks ---

const char* const k_four = "0-1 2; 1-2 3; 0-2 6; 2-3 1";
const char* const k_six = "0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 4; 4-5 2; 1-5 7";
const char* const k_path6 = "0-1 1; 1-2 1; 2-3 1; 3-4 1; 4-5 1";

// N1: ten nodes, quarter lengths, the edge 3-5 twice (2.5 and the shorter 2).
const char* const k_n1 =
    "0-1 3.5; 0-2 2.25; 1-3 4; 2-3 1.75; 2-4 6.5; 3-5 2.5; 4-5 3; 4-6 1.25; 5-7 4.75; 6-7 2; 6-8 5.5; 7-9 3.25; "
    "8-9 1.5; 1-9 12; 3-4 4.5; 3-5 2";

// N2: a ring of sixty nodes with chords; the reference script builds the same lists.
Coerced net_n2() {
  return ring_with_chords(
      60, [](int i) { return 1 + (i * 7 % 11) / 4.0; }, 40,
      [](int k) { return Chord{(11 * k + 5) % 60, (17 * k + 23) % 60, 2 + (k * 13 % 17) / 2.0}; });
}

std::vector<double> n2_demand() {
  std::vector<double> w;
  for (int i = 0; i < 60; ++i) w.push_back(1 + (i * 29 % 23));
  return w;
}

// Fifty of N2's nodes: C(50, 3) = 19600 sets of three.
std::vector<double> n2_candidates() {
  std::vector<double> c;
  for (int i = 0; i < 60; ++i)
    if (i % 6 != 5) c.push_back(i);
  return c;
}

std::vector<double> iota(int count) {
  std::vector<double> v;
  for (int i = 0; i < count; ++i) v.push_back(i);
  return v;
}

// --- Gravity accessibility ---

ProcedureResult gravity(const Coerced& network, std::vector<double> opportunities, double beta,
                        const char* impedance) {
  return run("orv_gravity_accessibility", {{"edges", network},
                                           {"opportunities", vec(std::move(opportunities))},
                                           {"beta", num(beta)},
                                           {"impedance", text(impedance)}});
}

// The outputs of a worked case, or the message of a refusal.
struct GravityCase {
  const char* edges;
  std::vector<double> opportunities;
  double beta;
  const char* impedance;
  const char* expected;
};

TEST(NetworksGravity, WorkedCases) {
  const std::vector<double> o1 = {120, 40, 75, 10, 0, 65, 30, 90, 15, 55};
  std::vector<double> o1_isolated = o1;
  o1_isolated.push_back(500);
  const GravityCase cases[] = {
      // Node 0: 50/2 + 80/5 + 20/6.
      {k_four, {100, 50, 80, 20}, 1, "power",
       "accessibility=[44.3333333333,81.6666666667,56.6666666667,109.166666667]"},
      {"0-1 5; 1-2 5; 2-3 5; 3-0 5", {10, 20, 30, 40}, 0.1, "exponential",
       "accessibility=[47.4282228179,38.9764040354,40.0706339945,31.6188152119]"},
      // Each node reaches only its partner.
      {"0-1 1; 2-3 1", {1, 1, 1, 1}, 1, "power", "accessibility=[1.0,1.0,1.0,1.0]"},
      // Node 4 is named by no edge: it reaches nothing and counts for no one.
      {k_four, {100, 50, 80, 20, 1000}, 1, "power",
       "accessibility=[44.3333333333,81.6666666667,56.6666666667,109.166666667,0.0]"},
      // Opportunities of 0 add nothing; a node's own never count.
      {k_four, {0, 0, 0, 20}, 1, "power", "accessibility=[3.33333333333,5.0,20.0,0.0]"},
      // networkx
      {k_n1, o1, 1.5, "power",
       "accessibility=[38.8444395874,34.6030503916,58.5050066621,84.8225061013,65.814642025,39.8107495231,"
       "54.6058786531,35.8576841199,47.8640901002,34.3238294983]"},
      {k_n1, o1, 0.3, "exponential",
       "accessibility=[72.1079236756,76.0639800833,107.35646132,148.706680555,117.385091333,92.1707165077,"
       "100.095247276,69.9875940196,70.0306635719,61.217801992]"},
      {k_n1, o1_isolated, 2, "power",
       "accessibility=[21.9501687334,16.053535101,35.0671976896,54.2909954796,41.2022855688,18.9531770855,"
       "31.90884256,18.8948801642,31.403589647,18.8246920075,0.0]"},
  };
  for (const GravityCase& c : cases)
    EXPECT_EQ(all_out(gravity(edges(c.edges), c.opportunities, c.beta, c.impedance)), c.expected) << c.edges;
  // networkx on N2.
  EXPECT_EQ(all_out(gravity(net_n2(), n2_demand(), 0.15, "exponential")),
            "accessibility=[159.362157238,172.62625937,154.441632539,157.246615438,143.531748641,161.88555186,"
            "149.820185259,134.650103019,163.223879676,156.773224483,141.997766797,151.608975063,162.071746836,"
            "166.413652321,157.652775266,116.750657465,141.730391898,146.500220721,155.097468258,171.011885569,"
            "183.021575635,159.742771817,151.957943307,172.187982893,147.930312067,123.976838398,119.448002301,"
            "154.176106887,160.354961617,160.650460117,160.488622086,170.590927293,147.023546658,154.125696695,"
            "141.644648459,146.299933153,142.144935454,134.252075452,159.811238587,176.211625826,162.2278013,"
            "141.433056747,129.109948489,143.659231688,157.311525372,151.805687462,157.893416514,148.535695198,"
            "131.211590269,143.191755067,148.72830777,123.174204932,115.704223907,115.129481992,142.775705354,"
            "160.780993683,159.216088092,125.696399543,117.753014472,115.408612837]");
}

TEST(NetworksGravity, RefusalsInTheirOrder) {
  const char* const opportunity = "each opportunity must be zero or positive";
  const char* const beta = "beta must be a positive number";
  const char* const impedance = "the impedance function must be power or exponential";
  const GravityCase cases[] = {
      // The node range comes before any opportunity.
      {"0-1 1; 1-4 1", {1, -1, 1, 1}, 0, "x", "the edges use node 4, but only nodes 0 .. 3 exist"},
      {k_four, {1, 2, -1, -2}, 0, "x", opportunity},
      {k_four, {1, 2, k_inf, 3}, 1, "power", opportunity},
      {k_four, {1, 2, 3, 4}, 0, "x", beta},
      {k_four, {1, 2, 3, 4}, -1, "power", beta},
      {k_four, {1, 2, 3, 4}, k_inf, "power", beta},
      {k_four, {1, 2, 3, 4}, 1, "Power", impedance},
      {k_four, {1, 2, 3, 4}, 1, "", impedance},
  };
  for (const GravityCase& c : cases)
    EXPECT_EQ(error_of(gravity(edges(c.edges), c.opportunities, c.beta, c.impedance)), c.expected) << c.impedance;
  // More opportunities than a network may have nodes.
  EXPECT_EQ(error_of(gravity(edges("0-1 1"), iota(501), 1, "power")), "the network may have at most 500 nodes");
  // 500 pass: node 0 gets 1 / 2, node 1 the 0 of node 0, and nodes 2 to 499 are isolated.
  EXPECT_EQ(all_out(gravity(edges("0-1 2"), iota(500), 1, "power")).substr(0, 30), "accessibility=[0.5,0.0,0.0,0.0");
}

TEST(NetworksGravity, OverflowingPowerIsAnErrorNotAValue) {
  // 1 · (1e-300) ** -2 = 1e600 is past the range of numbers, and the accessibility it makes says so. The
  // exponential form of the same network stays finite.
  EXPECT_EQ(output_names(gravity(edges("0-1 1e-300"), {1, 1}, 2, "power")), "past range accessibility");
  EXPECT_EQ(all_out(gravity(edges("0-1 1e-300"), {1, 1}, 2, "exponential")), "accessibility=[1.0,1.0]");
  // An underflow is no error: 1e300 ** -2 is 0.0.
  EXPECT_EQ(all_out(gravity(edges("0-1 1e300"), {1, 1}, 2, "power")), "accessibility=[0.0,0.0]");
}

// --- Two-step floating catchment ---

ProcedureResult catchment(const Coerced& network, std::vector<double> population, std::vector<double> sites,
                          std::vector<double> capacity, double threshold) {
  return run("orv_two_step_floating_catchment", {{"edges", network},
                                                 {"population", vec(std::move(population))},
                                                 {"supply_nodes", vec(std::move(sites))},
                                                 {"capacity", vec(std::move(capacity))},
                                                 {"threshold", num(threshold)}});
}

struct CatchmentCase {
  const char* edges;
  std::vector<double> population, sites, capacity;
  double threshold;
  const char* expected;
};

TEST(NetworksCatchment, WorkedCases) {
  const std::vector<double> p1 = {800, 1200, 450, 950, 300, 700, 1500, 250, 600, 1100};
  const CatchmentCase cases[] = {
      // Node 2 lies exactly at the threshold from site 1: 5 / 2300 and 2 / 1000.
      {k_four, {1000, 500, 800, 200}, {1, 3}, {5, 2}, 3,
       "accessibility=[0.00217391304348,0.00217391304348,0.00417391304348,0.002] ratios=[0.00217391304348,0.002]"},
      {"0-1 5; 1-2 5; 2-3 5; 3-4 5", {100, 200, 300, 400, 500}, {0, 4}, {3, 6}, 10,
       "accessibility=[0.005,0.005,0.01,0.005,0.005] ratios=[0.005,0.005]"},
      // The ratios follow the order of the sites.
      {k_four, {1000, 500, 800, 200}, {3, 1}, {2, 5}, 3,
       "accessibility=[0.00217391304348,0.00217391304348,0.00417391304348,0.002] ratios=[0.002,0.00217391304348]"},
      // No one lives within reach of site 3: its ratio is 0.0 and it adds nothing.
      {k_four, {1000, 500, 0, 0}, {1, 3}, {5, 2}, 1,
       "accessibility=[0.0,0.01,0.0,0.0] ratios=[0.01,0.0]"},
      // A capacity of 0; node 0 is farther than the threshold from every site.
      {k_four, {1000, 500, 800, 200}, {2, 3}, {0, 4}, 1, "accessibility=[0.0,0.0,0.004,0.004] ratios=[0.0,0.004]"},
      // networkx; node 5 lies at exactly 4.25 from site 6.
      {k_n1, p1, {6, 3, 9}, {4, 7, 2}, 4.25,
       "accessibility=[0.00170731707317,0.00170731707317,0.00170731707317,0.00170731707317,0.00145454545455,"
       "0.00316186252772,0.00145454545455,0.00248018648019,0.00102564102564,0.00102564102564] "
       "ratios=[0.00145454545455,0.00170731707317,0.00102564102564]"},
      {k_n1, p1, {0, 8}, {3, 5}, 6,
       "accessibility=[0.000731707317073,0.000731707317073,0.000731707317073,0.000731707317073,0.0,"
       "0.000731707317073,0.00144927536232,0.00144927536232,0.00144927536232,0.00144927536232] "
       "ratios=[0.000731707317073,0.00144927536232]"},
  };
  for (const CatchmentCase& c : cases)
    EXPECT_EQ(all_out(catchment(edges(c.edges), c.population, c.sites, c.capacity, c.threshold)), c.expected)
        << c.edges;
  // networkx on N2.
  EXPECT_EQ(all_out(catchment(net_n2(), n2_demand(), {0, 17, 33, 48}, {12, 30, 7, 18}, 9)),
            "accessibility=[0.373089956523,0.247215830649,0.0585365853659,0.0585365853659,0.0585365853659,0.0,0.0,"
            "0.0,0.0,0.0585365853659,0.0,0.0,0.0,0.0585365853659,0.221698113208,0.188679245283,0.314553371157,"
            "0.373089956523,0.247215830649,0.247215830649,0.247215830649,0.0585365853659,0.0,0.0,0.0330188679245,"
            "0.0,0.0,0.0,0.0,0.158892993799,0.158892993799,0.158892993799,0.158892993799,0.0330188679245,"
            "0.0330188679245,0.0330188679245,0.0330188679245,0.0330188679245,0.0330188679245,0.0330188679245,"
            "0.0330188679245,0.0330188679245,0.0,0.0,0.314553371157,0.314553371157,0.347572239082,"
            "0.314553371157,0.373089956523,0.158892993799,0.158892993799,0.125874125874,0.0,0.0,0.0585365853659,"
            "0.0585365853659,0.0585365853659,0.0585365853659,0.0585365853659,0.0585365853659] "
            "ratios=[0.0585365853659,0.188679245283,0.0330188679245,0.125874125874]");
}

TEST(NetworksCatchment, RefusalsInTheirOrder) {
  const std::vector<double> p = {1000, 500, 800, 200};
  const char* const sites = "the supply sites must be nodes of the network";
  const char* const twice = "each supply node may be listed once";
  const char* const per_site = "give one capacity per supply site";
  const char* const capacity = "each capacity must be zero or positive";
  const char* const threshold = "the catchment threshold must be a positive number";
  const CatchmentCase cases[] = {
      {"0-1 1; 1-4 1", {1, -1, 1, 1}, {9}, {}, 0, "the edges use node 4, but only nodes 0 .. 3 exist"},
      {k_four, {1, 2, -3, 4}, {9}, {}, 0, "each population must be zero or positive"},
      {k_four, p, {}, {}, 0, sites},
      {k_four, p, {1.5}, {}, 0, sites},
      {k_four, p, {4}, {}, 0, sites},
      {k_four, p, {-1}, {}, 0, sites},
      {k_four, p, {-0.5}, {}, 0, sites},  // int() gives 0, but -0.5 is not 0
      {k_four, p, {1, 1}, {}, 0, twice},
      {k_four, p, {1, 1.0, 7}, {}, 0, sites},
      {k_four, p, {1, 3}, {5}, 0, per_site},
      {k_four, p, {1, 3}, {5, 2, 1}, 0, per_site},
      {k_four, p, {1, 3}, {5, -2}, 0, capacity},
      {k_four, p, {1, 3}, {5, k_inf}, 0, capacity},
      {k_four, p, {1, 3}, {5, 2}, 0, threshold},
      {k_four, p, {1, 3}, {5, 2}, -3, threshold},
      {k_four, p, {1, 3}, {5, 2}, k_inf, threshold},
      // int() of every site comes before the site checks, and its own error passes through.
      {k_four, p, {9, k_nan}, {}, 0, "cannot convert float NaN to integer"},
  };
  for (const CatchmentCase& c : cases)
    EXPECT_EQ(error_of(catchment(edges(c.edges), c.population, c.sites, c.capacity, c.threshold)), c.expected)
        << c.sites.size() << " sites, threshold " << c.threshold;
}

// --- P-median ---

ProcedureResult p_median(const Coerced& network, std::vector<double> demand, std::vector<double> candidates,
                         std::int64_t p) {
  return run("orv_p_median", {{"edges", network},
                              {"demand", vec(std::move(demand))},
                              {"candidates", vec(std::move(candidates))},
                              {"p", Coerced::integer(p)}});
}

struct LocationCase {
  const char* edges;
  std::vector<double> demand, candidates;
  std::int64_t p;
  const char* expected;
};

const std::vector<double> k_six_demand = {10, 20, 15, 30, 5, 25};
const std::vector<double> k_n1_demand = {35, 10, 60, 25, 5, 40, 80, 15, 20, 50};

TEST(NetworksPMedian, WorkedCases) {
  const LocationCase cases[] = {
      // The second-best set {3, 5} totals 165.
      {k_six, k_six_demand, iota(6), 2, "objective=150.0 facilities=[2.0,5.0] mean_distance=1.42857142857"},
      // Totals 45, 35, 33 and 35.
      {k_path6, {5, 1, 1, 1, 1, 7}, {0, 2, 3, 5}, 1, "objective=33.0 facilities=[3.0] mean_distance=2.0625"},
      // The set is reported ascending whatever the order of the candidates.
      {k_six, k_six_demand, {5, 2, 0}, 3, "objective=80.0 facilities=[0.0,2.0,5.0] mean_distance=0.761904761905"},
      // One set only: no second total to compare, so no demand is no tie.
      {k_four, {0, 0, 0, 0}, {3, 1}, 2, "objective=0.0 facilities=[1.0,3.0] mean_distance=0.0"},
      // Totals 100 and 100 + 2e-7: apart by more than 1e-9 of the best.
      {"0-1 1; 1-2 1", {50 + 1e-7, 0, 50}, {0, 2}, 1, "objective=100.0 facilities=[0.0] mean_distance=0.999999999"},
      // Totals 0.5 and 0.5 + 2e-9: apart by more than 1e-9 of the best.
      {"0-1 1; 1-2 1", {0.25 + 1e-9, 0, 0.25}, {0, 2}, 1, "objective=0.5 facilities=[0.0] mean_distance=0.999999998"},
      // Totals 4e-12 and 6e-12 (edges of 1e-12): the tolerance is relative, and node 0 is the median;
      // with a floor of 1 the two sets tied.
      {"0-1 1e-12; 1-2 1e-12", {3, 0, 2}, {0, 2}, 1, "objective=4e-12 facilities=[0.0] mean_distance=8e-13"},
      // networkx and the brute force
      {k_n1, k_n1_demand, iota(10), 1, "objective=1561.25 facilities=[5.0] mean_distance=4.59191176471"},
      {k_n1, k_n1_demand, iota(10), 2, "objective=738.75 facilities=[2.0,6.0] mean_distance=2.17279411765"},
      {k_n1, k_n1_demand, {9, 1, 4, 7, 2}, 3,
       "objective=478.75 facilities=[2.0,4.0,9.0] mean_distance=1.40808823529"},
  };
  for (const LocationCase& c : cases)
    EXPECT_EQ(all_out(p_median(edges(c.edges), c.demand, c.candidates, c.p)), c.expected) << c.edges;
}

TEST(NetworksPMedian, NineteenThousandSixHundredSetsOnSixtyNodes) {
  // networkx and the brute force: the best of C(50, 3) sets, 4030.75, lies 2 apart from the second.
  EXPECT_EQ(all_out(p_median(net_n2(), n2_demand(), n2_candidates(), 3)),
            "objective=4030.75 facilities=[8.0,20.0,39.0] mean_distance=5.77471346705");
}

TEST(NetworksPMedian, RefusalsInTheirOrder) {
  const std::vector<double> d = {1, 2, 3, 4};
  const char* const nodes = "the candidates must be nodes of the network";
  const char* const twice = "each candidate may be listed once";
  const char* const p = "p must be a whole number from 1 to the number of candidates";
  const char* const too_many = "too many candidate combinations (at most 20000)";
  const char* const tie = "two facility sets are equally good: the p-median is not unique";
  std::vector<double> ones52(52, 1.0);
  const LocationCase cases[] = {
      {"0-1 1; 1-4 1", {1, -1, 1, 1}, {9}, 0, "the edges use node 4, but only nodes 0 .. 3 exist"},
      {k_four, {1, -1, 1, 1}, {9}, 0, "each demand must be zero or positive"},
      {k_four, {1, 2, k_inf, 1}, {9}, 0, "each demand must be zero or positive"},
      {k_four, d, {}, 1, nodes},
      {k_four, d, {2.5}, 1, nodes},
      {k_four, d, {-1}, 1, nodes},
      {k_four, d, {4}, 1, nodes},
      {k_four, d, {-0.5}, 1, nodes},
      {k_four, d, {0, 0, 9}, 1, nodes},
      {k_four, d, {0, 0}, 0, twice},
      {k_four, d, {0, 1}, 0, p},
      {k_four, d, {0, 1}, 3, p},
      // The limit comes before the distances: 51 candidates are refused on a network of two components.
      {"0-1 1", ones52, iota(51), 0, p},
      {"0-1 1", ones52, iota(51), 3, too_many},
      {"0-1 1", ones52, iota(50), 3, "the network must be connected"},
      // Node 4 is named by no edge.
      {k_four, {1, 2, 3, 4, 5}, {0, 1}, 1, "the network must be connected"},
      {"0-1 1; 1-2 1", {1, 0, 1}, {0, 2}, 1, tie},
      {k_four, {0, 0, 0, 0}, {0, 1, 2}, 2, tie},
      // Totals 100 and 100 + 5e-8, within 1e-9 of the best; 0.5 and 0.5 + 4e-10, within 1e-9 of 0.5.
      {"0-1 1; 1-2 1", {50 + 2.5e-8, 0, 50}, {0, 2}, 1, tie},
      {"0-1 1; 1-2 1", {0.25 + 2e-10, 0, 0.25}, {0, 2}, 1, tie},
      // int() of every candidate comes before the candidate checks, and its own error passes through.
      {k_four, d, {9, k_nan}, 1, "cannot convert float NaN to integer"},
  };
  for (const LocationCase& c : cases)
    EXPECT_EQ(error_of(p_median(edges(c.edges), c.demand, c.candidates, c.p)), c.expected)
        << c.candidates.size() << " candidates, p " << c.p;
  // int() of an infinity overflows: past the range of numbers.
  EXPECT_EQ(output_names(p_median(edges(k_four), d, {k_inf}, 1)), "past range");
}

// --- Maximal covering location ---

ProcedureResult covering(const Coerced& network, std::vector<double> demand, std::vector<double> candidates,
                         std::int64_t p, double coverage) {
  return run("orv_maximal_covering_location", {{"edges", network},
                                               {"demand", vec(std::move(demand))},
                                               {"candidates", vec(std::move(candidates))},
                                               {"p", Coerced::integer(p)},
                                               {"coverage", num(coverage)}});
}

struct CoveringCase {
  LocationCase location;
  double coverage;
};

TEST(NetworksCovering, WorkedCases) {
  const CoveringCase cases[] = {
      // {2, 4} and {2, 5} both cover nodes 1 to 5.
      {{k_six, k_six_demand, iota(6), 2, "covered=95.0 fraction=0.904761904762"}, 3},
      // The candidates cover 7, 9, 11 and 9.
      {{k_path6, {5, 1, 1, 1, 1, 7}, {0, 2, 3, 5}, 1, "covered=11.0 fraction=0.6875"}, 2},
      // A facility covers itself and both neighbours at exactly the coverage distance.
      {{k_path6, {1, 2, 4, 8, 16, 32}, {2}, 1, "covered=14.0 fraction=0.222222222222"}, 1},
      // Node 2 lies at 0.1 + 0.2: 0.30000000000000004 in floats, 0.3 in the decimals typed, so covered.
      {{"0-1 0.1; 1-2 0.2", {1, 2, 4}, {0}, 1, "covered=7.0 fraction=1.0"}, 0.3},
      {{"0-1 0.1; 1-2 0.2", {1, 2, 4}, {0}, 1, "covered=3.0 fraction=0.428571428571"}, 0.29999999999},
      // Node 2 is named by no edge: only a facility there covers it.
      {{"0-1 1", {1, 2, 4}, {0, 2}, 1, "covered=4.0 fraction=0.571428571429"}, 5},
      {{k_four, {0, 0, 0, 0}, {0, 1}, 1, "covered=0.0 fraction=0.0"}, 1},
      {{k_four, {1, 2, 3, 4}, {2}, 1, "covered=10.0 fraction=1.0"}, 5},
      // One set: both candidates open.
      {{k_six, k_six_demand, {3, 0}, 2, "covered=75.0 fraction=0.714285714286"}, 2},
      // networkx and the brute force
      {{k_n1, k_n1_demand, iota(10), 2, "covered=320.0 fraction=0.941176470588"}, 4},
      {{k_n1, k_n1_demand, {9, 1, 4, 7, 2}, 1, "covered=210.0 fraction=0.617647058824"}, 5.5},
      {{k_n1, k_n1_demand, iota(10), 3, "covered=315.0 fraction=0.926470588235"}, 3},
  };
  for (const CoveringCase& c : cases) {
    const LocationCase& l = c.location;
    EXPECT_EQ(all_out(covering(edges(l.edges), l.demand, l.candidates, l.p, c.coverage)), l.expected) << l.edges;
  }
  // networkx and the brute force over C(50, 3) sets.
  EXPECT_EQ(all_out(covering(net_n2(), n2_demand(), n2_candidates(), 3, 6)), "covered=399.0 fraction=0.571633237822");
}

TEST(NetworksCovering, RefusalsInTheirOrder) {
  const std::vector<double> d = {1, 2, 3, 4};
  const char* const nodes = "the candidates must be nodes of the network";
  const char* const p = "p must be a whole number from 1 to the number of candidates";
  const char* const coverage = "the coverage distance must be a positive number";
  std::vector<double> ones52(52, 1.0);
  const CoveringCase cases[] = {
      {{"0-1 1; 1-4 1", {1, -1, 1, 1}, {9}, 0, "the edges use node 4, but only nodes 0 .. 3 exist"}, 0},
      {{k_four, {1, -1, 1, 1}, {9}, 0, "each demand must be zero or positive"}, 0},
      {{k_four, d, {}, 0, nodes}, 0},
      {{k_four, d, {2.5}, 0, nodes}, 0},
      {{k_four, d, {4}, 0, nodes}, 0},
      {{k_four, d, {1, 1}, 0, "each candidate may be listed once"}, 0},
      {{k_four, d, {0, 1}, 0, p}, 0},
      {{k_four, d, {0, 1}, 3, p}, 0},
      {{k_four, d, {0, 1}, 1, coverage}, 0},
      {{k_four, d, {0, 1}, 1, coverage}, -2},
      {{k_four, d, {0, 1}, 1, coverage}, k_inf},
      // The coverage comes before the limit, the limit before any distance.
      {{"0-1 1", ones52, iota(51), 3, coverage}, 0},
      {{"0-1 1", ones52, iota(51), 3, "too many candidate combinations (at most 20000)"}, 1},
      {{k_four, d, {9, k_nan}, 1, "cannot convert float NaN to integer"}, 1},
  };
  for (const CoveringCase& c : cases) {
    const LocationCase& l = c.location;
    EXPECT_EQ(error_of(covering(edges(l.edges), l.demand, l.candidates, l.p, c.coverage)), l.expected)
        << l.candidates.size() << " candidates, p " << l.p << ", coverage " << c.coverage;
  }
  // Fifty candidates pass the limit, on a network of two components too: {0, a, b} covers 0, 1, a and b.
  EXPECT_EQ(all_out(covering(edges("0-1 1"), ones52, iota(50), 3, 1)), "covered=4.0 fraction=0.0769230769231");
}

// --- Through the solve ---

// {"key": key, "inputs": {"edges": "0-1 1", "demand": [1, ... 52 times], "candidates": [0 .. m-1], "p": 3} + more}.
std::string location_request(const char* key, int m, const char* more) {
  std::string demand, candidates;
  for (int i = 0; i < 52; ++i) demand += (i ? ",1" : "1");
  for (int i = 0; i < m; ++i) candidates += (i ? "," : "") + std::to_string(i);
  return std::string(R"({"key":")") + key + R"(","inputs":{"edges":"0-1 1","demand":[)" + demand +
         "],\"candidates\":[" + candidates + "],\"p\":3" + more + "}}";
}

TEST(NetworksAccessAndLocationSolve, AnswersAndMessages) {
  struct Case {
    std::string request;
    const char* verdict;
  };
  const Case cases[] = {
      {R"({"key":"orv_gravity_accessibility","inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1",)"
       R"("opportunities":[100,50,80,20],"beta":1,"impedance":"power"}})",
       R"(SOLVED [["accessibility",[44.3333333333,81.6666666667,56.6666666667,109.166666667],""]])"},
      {R"({"key":"orv_gravity_accessibility","inputs":{"edges":"0-1 2; 1-2 3","opportunities":[1,2,3],"beta":0,)"
       R"("impedance":"power"}})",
       "INVALID_INPUT Gravity-based (Hansen) accessibility on a road network: beta must be a positive number."},
      // (1e-300) ** -2 overflows: refused, naming the input that drove it past the range.
      {R"({"key":"orv_gravity_accessibility","inputs":{"edges":"0-1 1e-300","opportunities":[1,1],"beta":2,)"
       R"("impedance":"power"}})",
       "INVALID_INPUT Gravity-based (Hansen) accessibility on a road network: accessibility cannot be computed: with "
       "edges as given, the computation passes the range of numbers this program can represent (about "
       "\u00b11.8e308)."},
      {R"({"key":"orv_two_step_floating_catchment","inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1",)"
       R"("population":[1000,500,800,200],"supply_nodes":[1,3],"capacity":[5,2],"threshold":3}})",
       R"(SOLVED [["accessibility",[0.00217391304348,0.00217391304348,0.00417391304348,0.002],""],)"
       R"(["ratios",[0.00217391304348,0.002],""]])"},
      {R"({"key":"orv_two_step_floating_catchment","inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1",)"
       R"("population":[1000,500,800,200],"supply_nodes":[1,3],"capacity":[5],"threshold":3}})",
       "INVALID_INPUT Two-step floating catchment area (2SFCA) accessibility: give one capacity per supply site."},
      {R"({"key":"orv_p_median","inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 4; 4-5 2; 1-5 7",)"
       R"("demand":[10,20,15,30,5,25],"candidates":[0,1,2,3,4,5],"p":2}})",
       R"(SOLVED [["objective",150.0,""],["facilities",[2.0,5.0],""],["mean_distance",1.42857142857,""]])"},
      {R"({"key":"orv_p_median","inputs":{"edges":"0-1 1; 1-2 1","demand":[1,0,1],"candidates":[0,2],"p":1}})",
       "INVALID_INPUT p-median facility location on a network: two facility sets are equally good: the p-median is "
       "not unique."},
      {R"({"key":"orv_maximal_covering_location","inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 4; 4-5 2; )"
       R"(1-5 7","demand":[10,20,15,30,5,25],"candidates":[0,1,2,3,4,5],"p":2,"coverage":3}})",
       R"(SOLVED [["covered",95.0,""],["fraction",0.904761904762,""]])"},
      // 51 candidates make 20825 sets of three, 50 make 19600.
      {location_request("orv_maximal_covering_location", 51, R"(,"coverage":1)"),
       "INVALID_INPUT Maximal covering location problem (MCLP) on a network: too many candidate combinations (at "
       "most 20000)."},
      {location_request("orv_maximal_covering_location", 50, R"(,"coverage":1)"),
       R"(SOLVED [["covered",4.0,""],["fraction",0.0769230769231,""]])"},
      {location_request("orv_p_median", 51, ""),
       "INVALID_INPUT p-median facility location on a network: too many candidate combinations (at most 20000)."},
      {location_request("orv_p_median", 50, ""),
       "INVALID_INPUT p-median facility location on a network: the network must be connected."},
      // The declared bounds of p are the coercion's, before the model runs.
      {R"({"key":"orv_p_median","inputs":{"edges":"0-1 1; 1-2 1","demand":[1,0,1],"candidates":[0,2],"p":0}})",
       "INVALID_INPUT p: must be at least 1, got 0."},
  };
  for (const Case& c : cases) EXPECT_EQ(verdict(c.request.c_str()), c.verdict) << c.request;
}

TEST(NetworksAccessAndLocationSolve, DocumentedFormsAndTheirChecksSolve) {
  EXPECT_EQ(solve_documented_forms({"orv_gravity_accessibility", "orv_two_step_floating_catchment", "orv_p_median",
                                    "orv_maximal_covering_location"}),
            (std::map<std::string, int>{{"orv_gravity_accessibility", 2},
                                        {"orv_maximal_covering_location", 2},
                                        {"orv_p_median", 2},
                                        {"orv_two_step_floating_catchment", 2}}));
}

}  // namespace
}  // namespace telvar::model
