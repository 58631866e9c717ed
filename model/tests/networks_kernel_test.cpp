// The network kernel: edge lists read into networks with the shared refusals in their order, node
// numbers, and Dijkstra distances. Expected values are worked by hand on networks small enough to see.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>

#include "formula/v.h"
#include "kernels/network.h"
#include "runtime/text.h"
#include "solve/bridge.h"
#include "solve/coerced.h"

namespace telvar::model {
namespace {

constexpr double k_inf = std::numeric_limits<double>::infinity();

// The repr of the value, or the message of a Value error, or the other error as Kind("message").
template <class F>
std::string run(F body) {
  const PyResult r = run_guarded(body);
  if (r) return py_repr(*r);
  if (r.error().kind == PyErrorKind::Value) return r.error().message;
  return py_error_debug_fmt(r.error());
}

// An edge list as the input coercion hands it to a compute.
V edge_list(std::initializer_list<CoercedEdge> edges) {
  return V(py_value_from_input(Coerced::edges(Coerced::Edges(edges))));
}

std::string parse(std::initializer_list<CoercedEdge> edges, const V& node_count = V()) {
  return run([&] { return orv_parse_edges(edge_list(edges), node_count); });
}

constexpr const char* k_node_message = "a node must be a whole number (nodes are numbered 0 .. n-1)";

TEST(NetworksInput, NetworksFromEdgeLists) {
  EXPECT_EQ(parse({{"0", "1", 4.5}}), "[[(1, 4.5)], [(0, 4.5)]]");
  // Node 1 is named by no edge: an isolated node.
  EXPECT_EQ(parse({{"0", "2", 1.0}}), "[[(2, 1.0)], [], [(0, 1.0)]]");
  // Parallel edges stay apart; neighbours follow the order of the edges.
  EXPECT_EQ(parse({{"0", "1", 2.0}, {"0", "1", 3.0}}), "[[(1, 2.0), (1, 3.0)], [(0, 2.0), (0, 3.0)]]");
  EXPECT_EQ(parse({{"0", "1", 2.0}, {"1", "2", 3.0}}), "[[(1, 2.0)], [(0, 2.0), (2, 3.0)], [(1, 3.0)]]");
  EXPECT_EQ(parse({{"0", "5", 1.0}}, V(6)), "[[(5, 1.0)], [], [], [], [], [(0, 1.0)]]");
  EXPECT_EQ(run([] { return orv_parse_edges(edge_list({{" 007", "12 ", 1.0}}), V())[7]; }), "[(12, 1.0)]");
  EXPECT_EQ(run([] { return len(orv_parse_edges(edge_list({{"0", "499", 1.0}}), V())); }), "500");
}

TEST(NetworksInput, RefusalsInTheirOrder) {
  struct Case {
    std::initializer_list<CoercedEdge> edges;
    V node_count;
    const char* message;
  };
  const Case cases[] = {
      {{}, V(), "give at least one edge"},
      {{{"0", "x", 2.0}}, V(), k_node_message},
      {{{"0", "1.5", 2.0}}, V(), k_node_message},
      {{{"x", "x", 2.0}}, V(), k_node_message},  // the node before the self-loop
      {{{"0", "1", std::nullopt}}, V(), "every edge needs a length ('0-1 4.5')"},
      {{{"0", "0", std::nullopt}}, V(), "every edge needs a length ('0-1 4.5')"},  // the length before the loop
      {{{"0", "1", 0.0}}, V(), "edge lengths must be positive"},
      {{{"0", "1", -2.0}}, V(), "edge lengths must be positive"},
      {{{"0", "1", k_inf}}, V(), "edge lengths must be positive"},
      {{{"1", "1", 2.0}}, V(), "an edge must join two different nodes"},
      {{{"0", "5", 1.0}}, V(4), "the edges use node 5, but only nodes 0 .. 3 exist"},
      {{{"0", "500", 1.0}}, V(), "the network may have at most 500 nodes"},
      {{{"0", "1", 1.0}}, V(501), "the network may have at most 500 nodes"},
      // Edge by edge: the first edge's fault is reported though a later edge has an earlier kind of fault.
      {{{"0", "1", std::nullopt}, {"x", "1", std::nullopt}}, V(), "every edge needs a length ('0-1 4.5')"},
      {{{"0", "1", 1.0}, {"2", "2", 1.0}, {"x", "3", 1.0}}, V(), "an edge must join two different nodes"},
      // Every edge is read before the node range is checked.
      {{{"0", "9", 1.0}, {"1", "1", 1.0}}, V(4), "an edge must join two different nodes"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.edges, c.node_count), c.message) << c.message;
  // A node text past int()'s digit limit fails in the conversion, with the runtime's message.
  const std::string huge(4301, '9');
  EXPECT_EQ(parse({{"0", huge, 1.0}}).substr(0, 26), "Exceeds the limit (4300 di");
}

TEST(NetworksInput, NodeNumbers) {
  const auto node = [](const V& value) { return run([&] { return orv_node_number(value, "a node"); }); };
  EXPECT_EQ(node(V::str(" 7 ")), "7");
  EXPECT_EQ(node(V::str("007")), "7");
  EXPECT_EQ(node(V(7)), "7");
  for (const V& refused : {V::str("7.0"), V::str("-1"), V::str("+7"), V::str(""), V(7.0), V::boolean(true), V()})
    EXPECT_EQ(node(refused), k_node_message) << py_repr(refused.py());
  EXPECT_EQ(run([] { return orv_node_number(V::str("x"), "the origin"); }),
            "the origin must be a whole number (nodes are numbered 0 .. n-1)");
}

std::string distances(std::initializer_list<CoercedEdge> edges, int source) {
  return run([&] { return orv_shortest_paths(orv_parse_edges(edge_list(edges), V()), V(source)); });
}

TEST(NetworksShortestPaths, Distances) {
  const std::initializer_list<CoercedEdge> five = {
      {"0", "1", 2.0}, {"1", "2", 3.0}, {"0", "2", 6.0}, {"2", "3", 1.0}, {"3", "4", 4.0}};
  EXPECT_EQ(distances(five, 0), "[0.0, 2.0, 5.0, 6.0, 10.0]");
  EXPECT_EQ(distances(five, 3), "[6.0, 4.0, 1.0, 0.0, 4.0]");
  // Node 1 is isolated and 3-4 another component.
  EXPECT_EQ(distances({{"0", "2", 1.0}, {"3", "4", 1.0}}, 0), "[0.0, inf, 1.0, inf, inf]");
  EXPECT_EQ(distances({{"0", "2", 1.0}, {"3", "4", 1.0}}, 1), "[inf, 0.0, inf, inf, inf]");
  EXPECT_EQ(distances({{"0", "1", 5.0}, {"0", "1", 2.0}}, 0), "[0.0, 2.0]");
  // The float sum 0.1 + 0.2 is 0.30000000000000004: the direct 0.3 is shorter.
  EXPECT_EQ(distances({{"0", "1", 0.1}, {"1", "2", 0.2}, {"0", "2", 0.3}}, 0), "[0.0, 0.1, 0.3]");
  EXPECT_EQ(distances({{"0", "1", 0.1}, {"1", "2", 0.2}}, 0), "[0.0, 0.1, 0.30000000000000004]");
  // A longer first hop that is overtaken: the stale heap entry of node 2 must not relax again.
  EXPECT_EQ(distances({{"0", "2", 10.0}, {"0", "1", 1.0}, {"1", "2", 1.0}, {"2", "3", 1.0}}, 0),
            "[0.0, 1.0, 2.0, 3.0]");
}

TEST(NetworksShortestPaths, DistanceMatrix) {
  EXPECT_EQ(run([] { return orv_all_pairs_distances(orv_parse_edges(edge_list({{"0", "1", 4.5}}), V())); }),
            "[[0.0, 4.5], [4.5, 0.0]]");
  EXPECT_EQ(run([] {
              return orv_all_pairs_distances(orv_parse_edges(edge_list({{"0", "2", 1.5}, {"1", "2", 2.0}}), V()));
            }),
            "[[0.0, 3.5, 1.5], [3.5, 0.0, 2.0], [1.5, 2.0, 0.0]]");
}

}  // namespace
}  // namespace telvar::model
