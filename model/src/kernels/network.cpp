#include "kernels/network.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "formula/validators.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"
#include "runtime/modules/pyre.h"
#include "runtime/text.h"

namespace telvar::model {

// --- Reading the edge list ---
// --- Shortest paths ---

namespace {

constexpr std::int64_t k_max_nodes = 500;

void heappush(const V& heap, const V& item) {
  const std::array<PyValue, 2> args{heap.py(), item.py()};
  V::take(py_heapq_call("heappush", args));
}

V heappop(const V& heap) {
  const std::array<PyValue, 1> args{heap.py()};
  return V::take(py_heapq_call("heappop", args));
}

}  // namespace

// --- Reading the edge list ---

V orv_node_number(const V& value, std::string_view label) {
  const V text = V::str(py_str(value.py())).method("strip");
  // Python's \d: any Unicode decimal digit, which int() reads as well.
  const V pattern = V::take(pyre_compile("\\d+"));
  if (pattern.method("fullmatch", text).py().is_none())
    raise(py_value_error(std::string(label) + " must be a whole number (nodes are numbered 0 .. n-1)"));
  return int_of(text);
}

V orv_parse_edges(const V& edges, const V& node_count) {
  orv_require(V(1) <= len(edges), "give at least one edge");

  struct Edge {
    V a, b, w;
  };
  const std::int64_t count = as_i64(len(edges));
  std::vector<Edge> accepted;
  accepted.reserve(static_cast<std::size_t>(count));
  for (std::int64_t k = 0; k < count; ++k) {
    const V e = edges[V(k)];
    const V a = orv_node_number(e[0], "a node");
    const V b = orv_node_number(e[1], "a node");
    orv_require(len(e) == V(3), "every edge needs a length ('0-1 4.5')");
    const V w = float_of(e[2]);
    // An infinite length gets the same message; the comparison runs only on a finite one.
    orv_require(isfinite(w) && V(0) < w, "edge lengths must be positive");
    orv_require(!(a == b), "an edge must join two different nodes");
    accepted.push_back({a, b, w});
  }

  const V largest = list_of();
  for (const Edge& e : accepted) largest.method("append", max(e.a, e.b));
  const V needed = 1 + max_of(largest);
  const V n = node_count.py().is_none() ? needed : node_count;
  const V last_used = needed - 1;
  const V last_node = n - 1;
  if (!(needed <= n))
    raise(py_value_error("the edges use node " + py_str(format(last_used, "").py()) + ", but only nodes 0 .. " +
                         py_str(format(last_node, "").py()) + " exist"));
  orv_require(n <= V(k_max_nodes), "the network may have at most 500 nodes");

  std::vector<PyValue> lists;
  const std::int64_t nodes = as_i64(n);
  lists.reserve(static_cast<std::size_t>(nodes));
  for (std::int64_t i = 0; i < nodes; ++i) lists.push_back(py_list_new({}));
  const V network = V(py_list_new(std::move(lists)));
  for (const Edge& e : accepted) {
    network[e.a].method("append", tuple_of(e.b, e.w));
    network[e.b].method("append", tuple_of(e.a, e.w));
  }
  return network;
}

V orv_distinct_nodes(const V& values, const V& n, std::string_view not_nodes, std::string_view repeated) {
  const std::int64_t count = as_i64(len(values));
  const V K = list_of();
  for (std::int64_t c = 0; c < count; ++c) K.method("append", int_of(values[V(c)]));
  // Every value is tested before the verdict, as all() over the list of tests.
  bool all_nodes = true;
  for (std::int64_t c = 0; c < count; ++c) {
    const V k = K[V(c)];
    const bool node = float_of(values[V(c)]) == k && V(0) <= k && k < n;
    all_nodes = all_nodes && node;
  }
  orv_require(count >= 1 && all_nodes, not_nodes);
  orv_require(len(V::take(py_set_from_iterable(K.py()))) == len(K), repeated);
  return K;
}

// --- Shortest paths ---

namespace {

// Dijkstra's algorithm with a lazy heap: a node may sit in the heap several times, and only the pop that
// matches its settled distance relaxes its edges. A relaxation needs a strictly shorter distance. A sum
// of two finite lengths that overflows is a path longer than any number: with a cutoff it lies beyond
// it; without one, a node that only such paths reach fails as an overflow, since +infinity would say
// that no path reaches it. A shorter path found another way leaves no trace of the long one.
V dijkstra(const V& network, const V& source, const V* cutoff) {
  const V dist = list_of(std::numeric_limits<double>::infinity()) * len(network);
  setitem(dist, source, 0.0);
  const V heap = list_of(tuple_of(0.0, source));
  std::vector<PyValue> too_long;  // nodes an overflowing path reached
  const std::int64_t nodes = as_i64(len(network));
  while (heap) {
    const auto [d, u] = unpack<2>(heappop(heap));
    if (dist[u] < d) continue;
    const V neighbours = network[u];
    const std::int64_t degree = as_i64(len(neighbours));
    for (std::int64_t k = 0; k < degree; ++k) {
      const auto [v, w] = unpack<2>(neighbours[V(k)]);
      const V nd = d + w;
      if (cutoff ? !(nd <= *cutoff || orv_path_sums_tie(nd, *cutoff, nodes)) : !isfinite(nd)) {
        if (!cutoff) too_long.push_back(v.py());
        continue;
      }
      if (nd < dist[v]) {
        setitem(dist, v, nd);
        heappush(heap, tuple_of(nd, v));
      }
    }
  }
  // A node reached only past the range keeps +infinity, and so does every node behind it: one of the
  // first is enough to tell.
  for (const PyValue& v : too_long)
    if (!isfinite(dist[V(v)])) raise(py_overflow());
  return dist;
}

}  // namespace

V orv_shortest_paths(const V& network, const V& source) { return dijkstra(network, source, nullptr); }

V orv_shortest_paths_within(const V& network, const V& source, const V& cutoff) {
  return dijkstra(network, source, &cutoff);
}

V orv_all_pairs_distances(const V& network) {
  const std::int64_t n = as_i64(len(network));
  const V rows = list_of();
  for (std::int64_t i = 0; i < n; ++i) rows.method("append", orv_shortest_paths(network, V(i)));
  return rows;
}

bool orv_path_sums_tie(const V& a, const V& b, std::int64_t nodes) {
  const V bound = V(2.0 * static_cast<double>(nodes) * std::numeric_limits<double>::epsilon());
  const V larger = a < b ? b : a;
  const V smaller = a < b ? a : b;
  if (!isfinite(larger)) return !(smaller < larger);
  return !(bound * larger < larger - smaller);
}

}  // namespace telvar::model
