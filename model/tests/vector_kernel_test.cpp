// The planar kernels on runtime values: orientation, the simple-polygon test, the shoelace sign, the
// monotone-chain hull, the smallest enclosing circle with its relative containment, and the distance
// of a point from a segment. Results are compared as the runtime's repr, so a Float that should be an
// exact value has to be that value.
// Reference rows, computed once for shapes chosen here:
// - simplicity and hull corners: python3-shapely 1.8.5, LinearRing.is_simple and Polygon.convex_hull;
// - enclosing circles: a brute force in CPython 3 over every pair and triple of the points, keeping the
//   smallest circle that holds them all (tolerance 1e-12 relative, the constructions differing in order).
//
// --- Helpers ---
// --- Orientation and simplicity ---
// --- Shoelace area and convex hull ---
// --- Smallest enclosing circle ---
// --- Point and segment ---
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "formula/v.h"
#include "kernels/planar.h"
#include "runtime/text.h"

namespace telvar::model {
namespace {

// --- Helpers ---

// The repr of the value, or the error as Kind("message").
template <class F>
std::string run(F body) {
  const PyResult r = run_guarded(body);
  return r ? py_repr(*r) : py_error_debug_fmt(r.error());
}

V point(double x, double y) { return tuple_of(x, y); }

V ring(std::initializer_list<std::pair<double, double>> points) {
  std::vector<PyValue> items;
  for (const auto& [x, y] : points) items.push_back(point(x, y).py());
  return V(py_list_new(std::move(items)));
}

V floats(std::initializer_list<double> values) {
  std::vector<PyValue> items;
  for (double v : values) items.push_back(PyValue::make_float(v));
  return V(py_list_new(std::move(items)));
}

// --- Orientation and simplicity ---

TEST(VectorPrimitives, CrossGivesTheTurn) {
  EXPECT_EQ(run([] { return orv_cross(point(0, 0), point(1, 0), point(0, 1)); }), "1.0");
  EXPECT_EQ(run([] { return orv_cross(point(0, 0), point(0, 1), point(1, 0)); }), "-1.0");
  EXPECT_EQ(run([] { return orv_cross(point(0, 0), point(1, 1), point(2, 2)); }), "0.0");
  EXPECT_EQ(run([] { return orv_cross(point(1, 2), point(4, 3), point(2, 7)); }), "14.0");
}

TEST(VectorPrimitives, SimplePolygonTest) {
  struct Case {
    std::initializer_list<double> x, y;
    bool simple;
    const char* source;
  };
  const Case cases[] = {
      {{0, 4, 0, 4}, {0, 0, 3, 3}, false, "bow-tie: edges 1 and 3 cross at (2, 1.5); shapely"},
      {{0, 4, 4, 0}, {0, 0, 3, 3}, true, "rectangle; shapely"},
      {{0, 4, 4, 2, 6, 0}, {0, 0, 4, -1, 2, 4}, false, "a dent that pierces the base; shapely"},
      {{0, 2, 4, 4, 0}, {0, 3, 0, 4, 4}, true, "a notched pentagon; shapely"},
      {{0, 6, 6, 3, 3, 0}, {0, 0, 2, 2, 5, 5}, true, "L shape; shapely"},
      {{0, 1, 2}, {0, 1, 2}, true, "a degenerate triangle has no pair of edges to compare"},
      // Touching is not crossing: the vertex (2, 0) lies on the non-adjacent edge (0, 0)-(4, 0).
      {{0, 4, 4, 2, 0}, {0, 0, 4, 0, 4}, true, "vertex on an edge"},
      // Collinear overlap of edges 0 and 2 (all four orientations zero) is not a crossing either.
      {{0, 4, 2, 6, 6, 0}, {0, 0, 0, 0, 3, 3}, true, "collinear overlap"},
  };
  for (const Case& c : cases) {
    const PyResult r = run_guarded([&] { return V::boolean(orv_polygon_is_simple(floats(c.x), floats(c.y))); });
    ASSERT_TRUE(r) << c.source;
    EXPECT_EQ(r->as_bool(), c.simple) << c.source;
  }
}

// --- Shoelace area and convex hull ---

TEST(VectorPrimitives, ShoelaceSignFollowsTheOrientation) {
  EXPECT_EQ(run([] { return orv_shoelace_area(ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}})); }), "1.0");
  EXPECT_EQ(run([] { return orv_shoelace_area(ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}})); }), "-1.0");
  EXPECT_EQ(run([] { return orv_shoelace_area(ring({{0, 0}, {1, 1}, {2, 2}})); }), "0.0");
  EXPECT_EQ(run([] { return orv_shoelace_area(ring({})); }), "0.0");
  // L shape: 21, shapely's Polygon.area.
  EXPECT_EQ(run([] { return orv_shoelace_area(ring({{0, 0}, {6, 0}, {6, 2}, {3, 2}, {3, 5}, {0, 5}})); }), "21.0");
}

TEST(VectorPrimitives, ConvexHullCorners) {
  struct Case {
    V pts;
    const char* hull;
    const char* source;
  };
  const Case cases[] = {
      {ring({{0, 0}, {2, 0}, {4, 0}, {2, 2}}), "[(0.0, 0.0), (4.0, 0.0), (2.0, 2.0)]", "collinear point dropped"},
      {ring({{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}}), "[(0.0, 0.0), (10.0, 0.0), (10.0, 10.0), (0.0, 10.0)]",
       "concave ring"},
      {ring({{1, 1}, {0, 0}, {1, 1}}), "[(0.0, 0.0), (1.0, 1.0)]", "duplicates, two points left"},
      {ring({{0, 0}, {1, 1}, {2, 2}}), "[(0.0, 0.0), (2.0, 2.0)]", "all collinear"},
      {ring({{0, 0}, {6, 0}, {6, 2}, {3, 2}, {3, 5}, {0, 5}}),
       "[(0.0, 0.0), (6.0, 0.0), (6.0, 2.0), (3.0, 5.0), (0.0, 5.0)]", "L shape; shapely convex_hull"},
      {ring({{0, 0}, {5, -1}, {7, 3}, {4, 6}, {1, 4}}), "[(0.0, 0.0), (5.0, -1.0), (7.0, 3.0), (4.0, 6.0), (1.0, 4.0)]",
       "convex pentagon; shapely convex_hull"},
  };
  for (const Case& c : cases) EXPECT_EQ(run([&] { return orv_convex_hull(c.pts); }), c.hull) << c.source;
}

// --- Smallest enclosing circle ---

TEST(VectorPrimitives, EnclosingCircleWorkedCases) {
  struct Case {
    V pts;
    const char* circle;
  };
  const Case cases[] = {
      {ring({}), "None"},
      {ring({{2, 5}}), "(2.0, 5.0, 0.0)"},
      {ring({{0, 0}, {6, 8}}), "(3.0, 4.0, 5.0)"},
      {ring({{0, 0}, {4, 0}, {4, 3}, {0, 3}}), "(2.0, 1.5, 2.5)"},   // on (4, 3)-(0, 0)
      {ring({{0, 0}, {4, 0}, {0, 3}}), "(2.0, 1.5, 2.5)"},           // (0, 0) lies exactly on it
      {ring({{0, 0}, {4, 0}, {2, 4}}), "(2.0, 1.5, 2.5)"},           // circumscribed, d = -32
      {ring({{0, 0}, {10, 0}, {5, 1}}), "(5.0, 0.0, 5.0)"},          // obtuse: on the longest side
      {ring({{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}}), "(5.0, 5.0, 7.0710678118654755)"},
  };
  for (const Case& c : cases) EXPECT_EQ(run([&] { return orv_min_enclosing_circle(c.pts); }), c.circle);
}

TEST(VectorPrimitives, EnclosingCircleAgainstBruteForce) {
  struct Case {
    V pts;
    double cx, cy, r;
  };
  // CPython brute force over pairs and triples.
  const Case cases[] = {
      {ring({{1, 1}, {5, 2}, {3, 7}, {0, 4}}), 2.409090909090909, 3.8636363636363638, 3.1915435784621744},
      {ring({{0, 0}, {10, 1}, {4, 9}, {6, 3}, {2, 2}}), 4.72093023255814, 3.2906976744186047, 5.754639297567265},
      {ring({{0, 0}, {6, 0}, {6, 2}, {3, 2}, {3, 5}, {0, 5}}), 3.0, 2.5, 3.905124837953327},
      {ring({{0, 0}, {5, -1}, {7, 3}, {4, 6}, {1, 4}}), 3.2, 2.2, 3.88329756778952},
  };
  for (const Case& c : cases) {
    const PyResult r = run_guarded([&] { return orv_min_enclosing_circle(c.pts); });
    ASSERT_TRUE(r);
    const V circle(*r);
    EXPECT_NEAR(to_f64(circle[0]), c.cx, 1e-12 * c.r);
    EXPECT_NEAR(to_f64(circle[1]), c.cy, 1e-12 * c.r);
    EXPECT_NEAR(to_f64(circle[2]), c.r, 1e-12 * c.r);
  }
}

TEST(VectorPrimitives, CircleHelpers) {
  // Collinear: d == 0 takes the largest diameter circle; of equal radii the first of ab, ac, bc.
  EXPECT_EQ(run([] { return orv_circle_three_points(point(0, 0), point(1, 0), point(3, 0)); }), "(1.5, 0.0, 1.5)");
  EXPECT_EQ(run([] { return orv_circle_three_points(point(0, 0), point(2, 0), point(0, 0)); }), "(1.0, 0.0, 1.0)");
  EXPECT_EQ(run([] { return orv_circle_three_points(point(0, 0), point(0, 0), point(0, 0)); }), "(0.0, 0.0, 0.0)");
  EXPECT_EQ(run([] { return orv_circle_three_points(point(2, 4), point(4, 0), point(0, 0)); }), "(2.0, 1.5, 2.5)");
  EXPECT_EQ(run([] { return orv_circle_two_points(point(4, 3), point(0, 0)); }), "(2.0, 1.5, 2.5)");
}

TEST(VectorPrimitives, ContainmentIsRelativeToTheRadius) {
  const V circle = tuple_of(0.0, 0.0, 1e3);
  EXPECT_TRUE(orv_circle_contains(circle, point(1e3 * (1 + 1e-13), 0)));
  EXPECT_FALSE(orv_circle_contains(circle, point(1e3 * (1 + 1e-11), 0)));
  EXPECT_TRUE(orv_circle_contains(tuple_of(2.0, 5.0, 0.0), point(2, 5)));
  EXPECT_FALSE(orv_circle_contains(tuple_of(0.0, 0.0, 0.0), point(1e-300, 0)));
  // Through the construction: a point just outside the circle of the first two, within the tolerance,
  // leaves it unchanged; one beyond it makes the circle through all three.
  const double r = 5.0;
  EXPECT_EQ(run([&] { return orv_min_enclosing_circle(ring({{-r, 0}, {r, 0}, {0, r * (1 + 1e-13)}})); }),
            "(0.0, 0.0, 5.0)");
  const PyResult grown = run_guarded([&] { return orv_min_enclosing_circle(ring({{-r, 0}, {r, 0}, {0, r * (1 + 1e-11)}})); });
  ASSERT_TRUE(grown);
  EXPECT_GT(to_f64(V(*grown)[1]), 0.0);  // the circle through all three, its centre moved up
}

// --- Point and segment ---

TEST(VectorPrimitives, PointSegmentDistance) {
  struct Case {
    double px, py, sx, sy, ex, ey;
    const char* distance;
  };
  const Case cases[] = {
      {1, 1, 0, 0, 2, 0, "1.0"},          // over the segment
      {3, 0, 0, 0, 1, 0, "2.0"},          // beyond the end: to the end
      {-3, 4, 0, 0, 1, 0, "5.0"},         // before the start: to the start
      {3, 4, 1, 1, 1, 1, "3.605551275463989"},  // a segment of one point
      {1e200, 1e200, 0, 0, 0, 0, "1.414213562373095e+200"},  // hypot does not overflow (CPython)
  };
  for (const Case& c : cases)
    EXPECT_EQ(run([&] { return orv_point_segment_distance(V(c.px), V(c.py), V(c.sx), V(c.sy), V(c.ex), V(c.ey)); }),
              c.distance);
}

}  // namespace
}  // namespace telvar::model
