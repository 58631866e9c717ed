#include "capabilities/point_patterns/point_patterns.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// The number of pairs strictly closer than each radius, counted a block of distances at a time: a count
// per radius is all K needs, so no more than a block is ever kept (two million distances at 2000 points
// were). Against a Float radius each comparison is the double comparison, hypot's distances being Floats;
// any other radius is compared as a runtime value. The work meter is charged, radius by radius, what a
// comparison per pair and an addition per close pair would cost.
class CloseCounts {
 public:
  explicit CloseCounts(const std::vector<PyValue>& radii) : radii_(radii), counts_(radii.size(), 0) {
    block_.reserve(k_block);
  }

  void add(double pair) {
    block_.push_back(pair);
    if (block_.size() == k_block) count_block();
  }

  // The count of each radius, in the radii's order.
  std::vector<std::uint64_t> finish() {
    count_block();
    // A runtime comparison has charged itself; the additions of the close pairs have not.
    for (std::size_t k = 0; k < radii_.size(); ++k) orv_charge_work((radii_[k].is_float() ? pairs_ : 0) + counts_[k]);
    return counts_;
  }

 private:
  static constexpr std::size_t k_block = 4096;

  void count_block() {
    pairs_ += block_.size();
    for (std::size_t k = 0; k < radii_.size(); ++k) {
      const V r(radii_[k]);
      if (!r.py().is_float()) {
        for (const double pair : block_)
          if (V(pair) < r) ++counts_[k];
        continue;
      }
      const double limit = r.py().as_float();
      std::uint64_t close = 0;
      for (const double pair : block_) close += pair < limit ? 1 : 0;
      counts_[k] += close;
    }
    block_.clear();
  }

  const std::vector<PyValue>& radii_;
  std::vector<std::uint64_t> counts_;
  std::vector<double> block_;
  std::uint64_t pairs_ = 0;
};

}  // namespace

// Ripley's K function of n points without edge correction, the window being their bounding rectangle
// of area A, and its variance-stabilised form L:
//   K(d) = A · #{(i, j) : i ≠ j, d_ij < d} / n²,   L(d) = √(K(d)/π).
// Source: B. D. Ripley, "Modelling spatial patterns", J. R. Statist. Soc. B 39(2), 172-212 (1977).
// Each unordered pair is measured once and counted twice; a pair exactly d apart does not count.
V orv_ripley_k_compute(const V& x, const V& y, const V& d) {
  const V n = orv_point_count_at_least(x, y, 3);
  orv_require(V(1) <= len(d), "give at least one distance");
  const std::vector<PyValue> distances = orv_items_of(d);
  for (const PyValue& r : distances) orv_check_positive_value("each distance", V(r));
  const V width = max_of(x) - min_of(x);
  const V height = max_of(y) - min_of(y);
  V area = width * height;
  // A window far from unit size (sides of 1e-200 or 1e154) has an area, and K, that leave the range of
  // doubles or sink below it while L stays in it: its sides are then measured in halves and scaled by
  // powers of two, and the scales are taken off each output at the end.
  const double plain_area = to_f64(area);
  const bool scaled = !(0x1p-900 < plain_area && plain_area < 0x1p900);
  int area_exponent = 0;  // area = area_s · 2^area_exponent
  if (scaled) {
    const double half_width = to_f64(max_of(x)) * 0.5 - to_f64(min_of(x)) * 0.5;
    const double half_height = to_f64(max_of(y)) * 0.5 - to_f64(min_of(y)) * 0.5;
    orv_require(0.0 < half_width && 0.0 < half_height, "the points must span a rectangle");
    int ex = 0;
    int ey = 0;
    const double fx = std::frexp(half_width, &ex);
    const double fy = std::frexp(half_height, &ey);
    area_exponent = ex + ey + 2;  // (2 fx 2^ex)(2 fy 2^ey) = fx fy 2^(ex + ey + 2)
    area = V(fx * fy);
  }
  orv_require(V(0) < area, "the points must span a rectangle");

  const std::vector<PyValue> xs = orv_items_of(x);
  const std::vector<PyValue> ys = orv_items_of(y);
  const std::size_t count = xs.size();
  CloseCounts close_counts(distances);
  for (std::size_t i = 0; i < count; ++i) {
    const V xi(xs[i]);
    const V yi(ys[i]);
    for (std::size_t j = i + 1; j < count; ++j) {
      const V dx = xi - V(xs[j]);
      close_counts.add(to_f64(hypot(dx, yi - V(ys[j]))));
    }
  }
  const std::vector<std::uint64_t> closes = close_counts.finish();

  std::vector<PyValue> K;
  K.reserve(distances.size());
  for (std::size_t k = 0; k < distances.size(); ++k) {
    const V t = area * 2;
    const V close(static_cast<long long>(closes[k]));
    K.push_back(((t * close) / (n * n)).py());
  }
  std::vector<PyValue> L;
  L.reserve(K.size());
  if (!scaled) {
    for (const PyValue& k : K) L.push_back(sqrt(V(k) / orv_pi()).py());
    return dict_of({{"K", orv_round12(orv_list_from(std::move(K)))},
                    {"L", orv_round12(orv_list_from(std::move(L)))},
                    {"area", orv_round12(area)}});
  }
  // √(K_s 2^e / π) with e made even first, so that its half is exact.
  const int odd = area_exponent & 1;
  for (PyValue& k : K) {
    const double ks = to_f64(V(k));
    L.push_back(V(std::ldexp(to_f64(sqrt(V(std::ldexp(ks, odd)) / orv_pi())), (area_exponent - odd) / 2)).py());
    k = V(std::ldexp(ks, area_exponent)).py();
  }
  return dict_of({{"K", orv_round12(orv_list_from(std::move(K)))},
                  {"L", orv_round12(orv_list_from(std::move(L)))},
                  {"area", orv_round12(V(std::ldexp(to_f64(area), area_exponent)))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_ripley_k_compute>("orv_ripley_k");

}  // namespace telvar::model
