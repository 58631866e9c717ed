#include "kernels/planar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "kernels/statistics.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"

// --- Orientation and simplicity ---
// --- Shoelace area and convex hull ---
// --- Smallest enclosing circle ---
// --- Scale of a figure ---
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

namespace {

// The least point of a non-empty list (by x, then y): the same vertex whichever way round and from
// wherever a ring is listed.
V least_point(const V& pts, std::int64_t n) {
  V least = pts[0];
  for (std::int64_t i = 1; i < n; ++i) {
    const V p = pts[static_cast<int>(i)];
    if (p[0] < least[0] || (p[0] == least[0] && p[1] < least[1])) least = p;
  }
  return least;
}

}  // namespace

// The terms are taken from the least vertex: raw coordinates far from the origin (UTM metres, 1e15)
// cancel in x_i·y_j − x_j·y_i to a few digits, while the differences from a vertex keep every digit
// the data hold. A ring listed the other way gives each term negated exactly.
V orv_shoelace_area(const V& pts) {
  const std::int64_t n = as_i64(len(pts));
  if (n == 0) return V(0.0);
  const V origin = least_point(pts, n);
  std::vector<PyValue> terms;
  terms.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const V p = pts[static_cast<int>(i)];
    const V q = pts[static_cast<int>((i + 1) % n)];
    const V first = (p[0] - origin[0]) * (q[1] - origin[1]);
    const V second = (q[0] - origin[0]) * (p[1] - origin[1]);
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

// The circumcentre is found relative to a, from B = b − a and C = c − a:
//   d = 2 (Bx Cy − By Cx),   u = ((Cy |B|² − By |C|²) / d, (Bx |C|² − Cx |B|²) / d),   centre a + u,
// so that the squares are of the triangle's sides, not of coordinates far from the origin.
V orv_circle_three_points(const V& a, const V& b, const V& c) {
  const V Bx = b[0] - a[0], By = b[1] - a[1], Cx = c[0] - a[0], Cy = c[1] - a[1];
  const V d = V(2) * (Bx * Cy - By * Cx);
  if (d == V(0)) {
    // Collinear: the largest of the three diameter circles; a later one replaces an earlier one only
    // when its radius is strictly greater.
    V best = orv_circle_two_points(a, b);
    for (const V& next : {orv_circle_two_points(a, c), orv_circle_two_points(b, c)})
      if (best[2] < next[2]) best = next;
    return best;
  }
  const V sb = Bx * Bx + By * By;
  const V sc = Cx * Cx + Cy * Cy;
  const V ux = (Cy * sb - By * sc) / d;
  const V uy = (Bx * sc - Cx * sb) / d;
  return tuple_of(a[0] + ux, a[1] + uy, hypot(ux, uy));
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
// The points are moved to their least one first, so that the containment tests and the constructions
// work at the size of the figure rather than of its coordinates (at UTM size the tolerance of 1e-12 of
// a radius is below a unit of a coordinate); the centre is moved back at the end.
V orv_min_enclosing_circle(const V& pts) {
  const std::int64_t n = as_i64(len(pts));
  if (n == 0) return V();
  const V origin = least_point(pts, n);
  std::vector<V> moved;
  moved.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const V p = pts[static_cast<int>(i)];
    moved.push_back(tuple_of(p[0] - origin[0], p[1] - origin[1]));
  }
  V c;
  for (std::int64_t i = 0; i < n; ++i) {
    const V& p = moved[static_cast<std::size_t>(i)];
    if (i > 0 && orv_circle_contains(c, p)) continue;
    c = tuple_of(p[0], p[1], V(0.0));
    for (std::int64_t j = 0; j < i; ++j) {
      const V& q = moved[static_cast<std::size_t>(j)];
      if (orv_circle_contains(c, q)) continue;
      c = orv_circle_two_points(p, q);
      for (std::int64_t k = 0; k < j; ++k) {
        const V& r = moved[static_cast<std::size_t>(k)];
        if (!orv_circle_contains(c, r)) c = orv_circle_three_points(p, q, r);
      }
    }
  }
  return tuple_of(c[0] + origin[0], c[1] + origin[1], c[2]);
}

// --- Scale of a figure ---

double orv_shape_scale(const V& x, const V& y) {
  double spread = 0.0;
  for (const V* list : {&x, &y}) {
    double low = 0.0;
    double high = 0.0;
    const std::int64_t count = as_i64(len(*list));
    for (std::int64_t k = 0; k < count; ++k) {
      const double v = to_f64((*list)[V(k)]);
      low = k == 0 ? v : std::min(low, v);
      high = k == 0 ? v : std::max(high, v);
    }
    // Halves first: the spread of coordinates near ±1e308 would overflow.
    spread = std::max(spread, high * 0.5 - low * 0.5);
  }
  if (spread > 0x1p-400 && spread < 0x1p400) return 1.0;
  // A finite spread past 2^1019 takes the scale 2^-1020, a normal number, as at 2^1019.
  return orv_unit_scale_of(std::isfinite(spread) ? std::min(spread, 0x1p1019) : spread);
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
