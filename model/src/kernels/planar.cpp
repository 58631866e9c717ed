#include "kernels/planar.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/builtins.h"
#include "runtime/compare.h"

// --- Orientation and simplicity ---
// --- Shoelace area and convex hull ---
// --- Smallest enclosing circle ---
// --- Point and segment ---

namespace telvar::model {

namespace {

// list(zip(x, y)): the vertex tuples in input order.
V zip_points(const V& x, const V& y) {
  const PyValue lists[] = {x.py(), y.py()};
  return V::take(py_zip(lists));
}

}  // namespace

// --- Orientation and simplicity ---

V orv_cross(const V& o, const V& a, const V& b) {
  const V left = (a[0] - o[0]) * (b[1] - o[1]);
  const V right = (a[1] - o[1]) * (b[0] - o[0]);
  return left - right;
}

// Edges i and j cross properly when each one's end points lie strictly on opposite sides of the other's
// line; the four orientations are all computed before they are compared, in the order d1 … d4.
bool orv_polygon_is_simple(const V& x, const V& y) {
  const std::int64_t n = as_i64(len(x));
  const V pts = zip_points(x, y);
  const V zero(0);
  for (std::int64_t i = 0; i < n; ++i) {
    const V a = pts[static_cast<int>(i)];
    const V b = pts[static_cast<int>((i + 1) % n)];
    for (std::int64_t j = i + 1; j < n; ++j) {
      if ((j + 1) % n == i || j == (i + 1) % n) continue;  // the edges share a vertex
      const V c = pts[static_cast<int>(j)];
      const V d = pts[static_cast<int>((j + 1) % n)];
      const V d1 = orv_cross(a, b, c);
      const V d2 = orv_cross(a, b, d);
      const V d3 = orv_cross(c, d, a);
      const V d4 = orv_cross(c, d, b);
      if ((d1 > zero) != (d2 > zero) && (d3 > zero) != (d4 > zero) && !(d1 == zero) && !(d2 == zero) &&
          !(d3 == zero) && !(d4 == zero))
        return false;
    }
  }
  return true;
}

// --- Shoelace area and convex hull ---

V orv_shoelace_area(const V& pts) {
  const std::int64_t n = as_i64(len(pts));
  std::vector<PyValue> terms;
  terms.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const V p = pts[static_cast<int>(i)];
    const V q = pts[static_cast<int>((i + 1) % n)];
    const V first = p[0] * q[1];
    const V second = q[0] * p[1];
    terms.push_back((first - second).py());
  }
  return fsum(V(py_list_new(std::move(terms)))) * V(0.5);
}

namespace {

// One chain of the monotone chain over `points` in the order given: a point that does not turn
// counter-clockwise from the chain's last two (cross <= 0) is removed before the next is added.
std::vector<V> hull_chain(const std::vector<V>& points) {
  std::vector<V> chain;
  const V zero(0);
  for (const V& p : points) {
    while (chain.size() >= 2 && orv_cross(chain[chain.size() - 2], chain.back(), p) <= zero) chain.pop_back();
    chain.push_back(p);
  }
  return chain;
}

}  // namespace

// Source: A. M. Andrew, "Another efficient algorithm for convex hulls in two dimensions", Information
// Processing Letters 9 (1979).
V orv_convex_hull(const V& pts) {
  const V distinct = V::take(py_set_from_iterable(pts.py()));
  const V sorted = V::take(py_sorted(distinct.py(), false));
  const std::int64_t n = as_i64(len(sorted));
  if (n <= 2) return sorted;
  std::vector<V> points;
  points.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) points.push_back(sorted[static_cast<int>(i)]);
  const std::vector<V> lower = hull_chain(points);
  const std::vector<V> upper = hull_chain(std::vector<V>(points.rbegin(), points.rend()));
  std::vector<PyValue> hull;
  hull.reserve(lower.size() + upper.size() - 2);
  for (std::size_t k = 0; k + 1 < lower.size(); ++k) hull.push_back(lower[k].py());
  for (std::size_t k = 0; k + 1 < upper.size(); ++k) hull.push_back(upper[k].py());
  return V(py_list_new(std::move(hull)));
}

// --- Smallest enclosing circle ---

V orv_circle_two_points(const V& a, const V& b) {
  const V cx = (a[0] + b[0]) / V(2);
  const V cy = (a[1] + b[1]) / V(2);
  return tuple_of(cx, cy, hypot(a[0] - cx, a[1] - cy));
}

V orv_circle_three_points(const V& a, const V& b, const V& c) {
  const V d = V(2) * ((a[0] * (b[1] - c[1]) + b[0] * (c[1] - a[1])) + c[0] * (a[1] - b[1]));
  if (d == V(0)) {
    // Collinear: the largest of the three diameter circles; a later one replaces an earlier one only
    // when its radius is strictly greater.
    V best = orv_circle_two_points(a, b);
    for (const V& next : {orv_circle_two_points(a, c), orv_circle_two_points(b, c)})
      if (best[2] < next[2]) best = next;
    return best;
  }
  const V xa = a[0], ya = a[1], xb = b[0], yb = b[1], xc = c[0], yc = c[1];
  const V two(2);
  const V sa = pow(xa, two) + pow(ya, two);
  const V sb = pow(xb, two) + pow(yb, two);
  const V sc = pow(xc, two) + pow(yc, two);
  const V ux = ((sa * (yb - yc) + sb * (yc - ya)) + sc * (ya - yb)) / d;
  const V uy = ((sa * (xc - xb) + sb * (xa - xc)) + sc * (xb - xa)) / d;
  return tuple_of(ux, uy, hypot(xa - ux, ya - uy));
}

bool orv_circle_contains(const V& c, const V& p) {
  const V dist = hypot(p[0] - c[0], p[1] - c[1]);
  const V limit = c[2] * (V(1) + V(1e-12));
  return dist <= limit;
}

// Welzl's construction without shuffling: every point that falls outside restarts the circle on it, and
// every radius built while it is added is measured from it.
// Source: E. Welzl, "Smallest enclosing disks (balls and ellipsoids)", New Results and New Trends in
// Computer Science, Lecture Notes in Computer Science 555 (1991).
V orv_min_enclosing_circle(const V& pts) {
  const std::int64_t n = as_i64(len(pts));
  V c;
  bool have = false;
  for (std::int64_t i = 0; i < n; ++i) {
    const V p = pts[static_cast<int>(i)];
    if (have && orv_circle_contains(c, p)) continue;
    c = tuple_of(p[0], p[1], V(0.0));
    have = true;
    for (std::int64_t j = 0; j < i; ++j) {
      const V q = pts[static_cast<int>(j)];
      if (orv_circle_contains(c, q)) continue;
      c = orv_circle_two_points(p, q);
      for (std::int64_t k = 0; k < j; ++k) {
        const V r = pts[static_cast<int>(k)];
        if (!orv_circle_contains(c, r)) c = orv_circle_three_points(p, q, r);
      }
    }
  }
  return c;
}

// --- Point and segment ---

// The projection's parameter is clamped to [0, 1], so a point beyond an end is measured to that end.
V orv_point_segment_distance(const V& px, const V& py, const V& sx, const V& sy, const V& ex, const V& ey) {
  const V dx = ex - sx;
  const V dy = ey - sy;
  const V L2 = dx * dx + dy * dy;
  if (L2 == V(0)) return hypot(px - sx, py - sy);
  V t = ((px - sx) * dx + (py - sy) * dy) / L2;
  t = max(V(0.0), min(V(1.0), t));
  return hypot(px - (sx + t * dx), py - (sy + t * dy));
}

}  // namespace telvar::model
