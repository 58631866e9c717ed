#include <cstdint>
#include <utility>
#include <vector>

#include "capabilities/networks/networks.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/network.h"
#include "runner/procedure_row.h"
#include "runtime/iter.h"

namespace telvar::model {

// Kansky's structural indices of a network with v vertices, e distinct edges and p connected components:
// the cyclomatic number μ = e − v + p (the independent circuits), α = μ/(2v − 5) and γ = e/(3(v − 2))
// against the most circuits and edges a planar graph of v vertices can hold, and β = e/v.
// Source: K. J. Kansky, "Structure of Transportation Networks", Univ. of Chicago (1963).
// Only the node numbers of an edge matter: its length is never read, and a pair written twice (in
// either direction) is one edge. The components come from union-find over a parent dict.

namespace {

// The root of x's tree; each step links x to its grandparent (path halving).
V find_root(const V& parent, V x) {
  while (!(parent[x] == x)) {
    setitem(parent, x, parent[parent[x]]);
    x = parent[x];
  }
  return x;
}

std::vector<PyValue> items(const V& set) {
  auto r = py_iter(set.py());
  if (!r) raise(std::move(r).error());
  return std::move(r).value();
}

}  // namespace

V orv_network_connectivity_indices_compute(const V& edges) {
  V nodes = V(py_set_new({}));
  const V pairs = V(py_set_new({}));
  const std::int64_t count = as_i64(len(edges));
  for (std::int64_t k = 0; k < count; ++k) {
    const V edge = edges[V(k)];
    const V a = orv_node_number(edge[0], "a node");
    const V b = orv_node_number(edge[1], "a node");
    orv_require(!(a == b), "an edge must join two different nodes");
    nodes = V(*py_set_binop(nodes.py(), py_set_new({a.py(), b.py()}), '|'));
    pairs.method("add", tuple_of(min(a, b), max(a, b)));
  }
  const V v = len(nodes);
  const V e = len(pairs);
  orv_require(V(3) <= v, "the network needs at least 3 nodes");

  const std::vector<PyValue> node_list = items(nodes);
  std::vector<PyPair> identity;
  identity.reserve(node_list.size());
  for (const PyValue& node : node_list) identity.emplace_back(node, node);
  const V parent = V(py_dict_new(std::move(identity)));

  for (const PyValue& pair : items(pairs)) {
    const auto [a, b] = unpack<2>(V(pair));
    const V root_a = find_root(parent, a);
    const V root_b = find_root(parent, b);
    // Made even when the roots agree; the merged tree takes the root of b's tree.
    setitem(parent, root_a, root_b);
  }
  const V roots = list_of();
  for (const PyValue& node : node_list) roots.method("append", find_root(parent, V(node)));
  const V p = len(V::take(py_set_from_iterable(roots.py())));

  const V mu = (e - v) + p;
  return dict_of({{"vertices", float_of(v)},
                  {"edges", float_of(e)},
                  {"components", float_of(p)},
                  {"cyclomatic", float_of(mu)},
                  {"alpha", orv_round12(mu / (2 * v - 5))},
                  {"beta", orv_round12(e / v)},
                  {"gamma", orv_round12(e / (3 * (v - 2)))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_network_connectivity_indices_compute>("orv_network_connectivity_indices");

}  // namespace telvar::model
