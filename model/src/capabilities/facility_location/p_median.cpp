#include <array>
#include <cstdint>
#include <vector>

#include "capabilities/facility_location/candidates.h"
#include "capabilities/facility_location/facility_location.h"
#include "formula/range_ints.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/network.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"

namespace telvar::model {

// The p-median: among the p-element sets S of the candidate nodes C, the one with the least total
// demand-weighted distance to the nearest open facility,
//   Z(S) = Σ_i w_i · min_{j ∈ S} d_ij,   S* = arg min_{S ⊆ C, |S| = p} Z(S),
// with w_i the demand at node i and d_ij the shortest-path distance. Source: S. L. Hakimi, "Optimum
// locations of switching centers and the absolute centers and medians of a graph", Oper. Res. 12(3),
// 450–459 (1964). Solved exactly by trying every set (at most 20000), with Z summed exactly (fsum). A
// second set within 1e-9 · Z* of the best is a tie, refused rather than settled by node numbers. The
// tolerance is relative only: with a floor of 1 every set tied when the totals were small numbers (edge
// lengths of 1e-12), though the optimum does not depend on the units.

namespace {

// Two totals closer than this, relative to the best, count as equally good.
constexpr double k_tie_tolerance = 1e-9;

}  // namespace

V orv_p_median_compute(const V& edges, const V& demand, const V& candidates, const V& p) {
  const V n = len(demand);
  const V network = orv_parse_edges(edges, n);
  const V K = orv_location_candidates(demand, candidates, p);
  orv_require_combination_limit(len(K), p);
  const V D = orv_all_pairs_distances(network);

  const std::int64_t nodes = as_i64(n);
  const std::int64_t m = as_i64(len(K));
  bool connected = true;
  for (std::int64_t i = 0; i < nodes && connected; ++i)
    for (std::int64_t c = 0; c < m && connected; ++c) connected = isfinite(D[K[V(c)]][V(i)]);
  orv_require(connected, "the network must be connected");

  // The hot loop reads the candidates' rows and the demands from plain arrays, and every set's costs go
  // into one list reused from set to set.
  const V sorted = V::take(py_sorted(K.py(), false));
  std::vector<std::vector<V>> rows(static_cast<std::size_t>(m));
  for (std::int64_t c = 0; c < m; ++c) {
    const V row = D[sorted[V(c)]];
    for (std::int64_t i = 0; i < nodes; ++i) rows[c].push_back(row[V(i)]);
  }
  std::vector<V> w;
  for (std::int64_t i = 0; i < nodes; ++i) w.push_back(demand[V(i)]);
  const V costs = list_of(0.0) * n;

  // The sets come in itertools order over the ascending candidates, so S compares as the sets do. Only the
  // first two records of the list sorted by (total, S) are needed: the best, and the second total.
  const std::array<PyValue, 2> args{orv_range_ints(0, m).py(), p.py()};
  const V sets = V::take(py_combinations(args));
  const std::int64_t p_count = as_i64(p);
  std::vector<std::size_t> S(static_cast<std::size_t>(p_count));
  V best, second;
  V best_set;
  for (const PyValue& set : sets.py().items_read()) {
    const std::span<const PyValue> positions = set.tuple_items();
    for (std::size_t t = 0; t < S.size(); ++t) S[t] = static_cast<std::size_t>(positions[t].as_int());
    for (std::int64_t i = 0; i < nodes; ++i) {
      V nearest = rows[S[0]][i];
      for (std::size_t t = 1; t < S.size(); ++t)
        if (rows[S[t]][i] < nearest) nearest = rows[S[t]][i];
      setitem(costs, V(i), w[i] * nearest);
    }
    const V total = fsum(costs);
    if (best_set.py().is_none()) {
      best = total;
      best_set = set;
    } else if (total < best) {
      second = best;
      best = total;
      best_set = set;
    } else if (second.py().is_none() || total < second) {
      second = total;
    }
  }
  // Totals past the largest float all compare equal, and would be taken for a tie.
  if (!isfinite(best)) raise(py_overflow());
  if (!second.py().is_none())
    orv_require(V(k_tie_tolerance) * best < second - best,
                "two facility sets are equally good: the p-median is not unique");

  const V facilities = list_of();
  for (const PyValue& position : best_set.py().tuple_items())
    facilities.method("append", float_of(sorted[V(position)]));
  const V T = fsum(demand);
  return dict_of({{"objective", orv_round12(best)},
                  {"facilities", facilities},
                  {"mean_distance", V(0) < T ? orv_round12(best / T) : V(0.0)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_p_median_compute>("orv_p_median");

}  // namespace telvar::model
