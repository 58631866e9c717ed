// The planar vector capabilities through the procedure runner (values, refusals in the order the computes
// check) and through the engine's solve (documented answers, the forms of the pack).
// Reference rows, computed once for shapes chosen here:
// - compactness: python3-shapely 1.8.5 (Polygon.area, Polygon.length, convex_hull.area) and a CPython
//   brute force over all pairs and triples for the enclosing radius, the scores formed from them in
//   CPython; the outputs are rounded to 12 significant digits, so a row holds to a relative 1e-11;
// - simplification: shapely 1.8.5 LineString.simplify(tolerance, preserve_topology=False) on a line
//   without exact ties, its kept coordinates mapped back to indices; exact;
// - Fréchet: Eiter and Mannila's coupling recursion written anew in CPython 3 (memoised, from the last
//   cell back); exact, both lines being walked over the same hypot values.
//
// --- Helpers ---
// --- Polygon compactness ---
// --- Douglas-Peucker simplification ---
// --- Discrete Fréchet distance ---
// --- Through the solve ---
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// --- Helpers ---

// The outputs as "name=json ..." (so 4 and 4.0 differ); the refusal's message; or "not handled". A
// residual other than 0 is appended.
std::string text_of(const ProcedureResult& r) {
  if (r.is_error()) return r.as_error().message;
  if (r.is_not_handled()) return "not handled";
  if (r.is_past_range()) return past_range_text(r);
  std::string text;
  for (const auto& [name, value] : r.as_outputs().outputs) text += (text.empty() ? "" : " ") + name + "=" + json_write(value);
  return r.as_outputs().residual == 0.0 ? text : text + " residual=" + std::to_string(r.as_outputs().residual);
}

ProcedureResult compactness(std::vector<double> x, std::vector<double> y) {
  return run("orv_polygon_compactness", {{"x", vec(std::move(x))}, {"y", vec(std::move(y))}});
}

ProcedureResult simplify(std::vector<double> x, std::vector<double> y, double tolerance) {
  return run("orv_douglas_peucker_simplification",
                  {{"x", vec(std::move(x))}, {"y", vec(std::move(y))}, {"tolerance", num(tolerance)}});
}

ProcedureResult frechet(std::vector<double> x1, std::vector<double> y1, std::vector<double> x2,
                        std::vector<double> y2) {
  return run("orv_discrete_frechet_distance", {{"x1", vec(std::move(x1))},
                                                    {"y1", vec(std::move(y1))},
                                                    {"x2", vec(std::move(x2))},
                                                    {"y2", vec(std::move(y2))}});
}

// The n vertices of a regular polygon of radius 10, counter-clockwise.
std::pair<std::vector<double>, std::vector<double>> regular(int n) {
  std::vector<double> x, y;
  for (int k = 0; k < n; ++k) {
    x.push_back(10 * std::cos(2 * M_PI * k / n));
    y.push_back(10 * std::sin(2 * M_PI * k / n));
  }
  return {x, y};
}

// --- Polygon compactness ---

// The worked polygons; the vertex-on-edge and triangle rows from shapely 1.8.5 as the reference rows are.
TEST(VectorCompactness, WorkedPolygons) {
  struct Case {
    ProcedureResult result;
    const char* text;
  };
  const Case cases[] = {
      {compactness({0, 4, 4, 0}, {0, 0, 3, 3}),
       "area=12.0 perimeter=14.0 polsby_popper=0.769369629451 schwartzberg=1.14007252777 convex_hull_ratio=1.0 "
       "reock=0.611154981473"},
      {compactness({0, 0, 4, 4}, {0, 3, 3, 0}),  // the same rectangle clockwise
       "area=12.0 perimeter=14.0 polsby_popper=0.769369629451 schwartzberg=1.14007252777 convex_hull_ratio=1.0 "
       "reock=0.611154981473"},
      {compactness({0, 10, 10, 5, 0}, {0, 0, 10, 2, 10}),
       "area=60.0 perimeter=48.8679622641 polsby_popper=0.315727677346 schwartzberg=1.7796871826 "
       "convex_hull_ratio=0.6 reock=0.381971863421"},
      // A vertex on a non-adjacent edge is touching, not crossing.
      {compactness({0, 4, 4, 2, 0}, {0, 0, 4, 0, 4}),
       "area=8.0 perimeter=20.94427191 polsby_popper=0.229176095502 schwartzberg=2.08888889928 "
       "convex_hull_ratio=0.5 reock=0.318309886184"},
      // An acute triangle: its enclosing circle is the circumscribed one, R = abc / 4A (CPython).
      {compactness({0, 7, 2}, {0, 1, 5}),
       "area=16.5 perimeter=18.8593568564 polsby_popper=0.582961738454 schwartzberg=1.30972456811 "
       "convex_hull_ratio=1.0 reock=0.384831030439"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(c.result), c.text);
}

TEST(VectorCompactness, ReferenceRows) {
  struct Row {
    std::vector<double> x, y;
    double area, perimeter, pp, sch, chr, reock;
  };
  // shapely 1.8.5 and the CPython brute-force circle; relative 1e-11.
  const Row rows[] = {
      {{0, 6, 6, 3, 3, 0}, {0, 0, 2, 2, 5, 5}, 21.0, 22.0, 0.545235088639551, 1.3542788667640597,
       0.8235294117647058, 0.43832836785964624},
      {{0, 5, 7, 4, 1}, {0, -1, 3, 6, 4}, 31.0, 21.5424530567933, 0.8394237398042602, 1.091463900650024, 1.0,
       0.6543505617836545},
      {{0, 8, 8, 4, 0, 3}, {0, 0, 6, 3, 6, 3}, 27.0, 32.48528137423857, 0.3215143509084084, 1.7635988977029005,
       0.5625, 0.3437746770784939},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = compactness(row.x, row.y);
    ASSERT_TRUE(r.is_outputs()) << text_of(r);
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(near_rel(out(r, "area"), row.area, 1e-11));
    EXPECT_TRUE(near_rel(out(r, "perimeter"), row.perimeter, 1e-11));
    EXPECT_TRUE(near_rel(out(r, "polsby_popper"), row.pp, 1e-11));
    EXPECT_TRUE(near_rel(out(r, "schwartzberg"), row.sch, 1e-11));
    EXPECT_TRUE(near_rel(out(r, "convex_hull_ratio"), row.chr, 1e-11));
    EXPECT_TRUE(near_rel(out(r, "reock"), row.reock, 1e-11));
  }
}

TEST(VectorCompactness, RefusalsInTheirOrder) {
  const auto [x200, y200] = regular(200);
  const auto [x201, y201] = regular(201);
  struct Case {
    ProcedureResult result;
    const char* message;
  };
  const Case cases[] = {
      {compactness({0, 4, 4}, {0, 0, 3, 3}), "give one y per x"},
      {compactness({0, 4}, {0, 0, 3}), "give one y per x"},  // unequal before too few
      {compactness({0, 4}, {0, 0}), "a polygon needs 3 to 200 vertices"},
      {compactness(x201, y201), "a polygon needs 3 to 200 vertices"},
      {compactness({0, 4, 4, 0, 0}, {0, 0, 3, 3, 0}), "the vertices must be distinct (do not repeat the first vertex)"},
      // Equal vertices far apart in the list, and -0.0 equal to 0.0; a repeat is reported before a crossing.
      {compactness({0, 4, -0.0, 4, 0}, {0, 0, 0, 3, 3}),
       "the vertices must be distinct (do not repeat the first vertex)"},
      {compactness({0, 4, 0, 4}, {0, 0, 3, 3}), "the polygon must be simple (edges must not cross)"},
      {compactness({0, 1, 2}, {0, 1, 2}), "the polygon has no area"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(c.result), c.message);
  // 200 vertices pass: a regular 200-gon is nearly a circle.
  const ProcedureResult r = compactness(x200, y200);
  EXPECT_TRUE(near_rel(out(r, "polsby_popper"), 1.0, 1e-3)) << text_of(r);
  EXPECT_EQ(out(r, "convex_hull_ratio"), 1.0);
}

// --- Douglas-Peucker simplification ---

TEST(VectorSimplification, WorkedLines) {
  struct Case {
    ProcedureResult result;
    const char* text;
  };
  const Case cases[] = {
      {simplify({0, 1, 2, 3, 4, 5, 6, 7}, {0, 0.1, -0.1, 5, 6, 7, 8.1, 9}, 1), "kept=[0.0,2.0,3.0,7.0] n_kept=4"},
      {simplify({0, 2, 4, 6, 8, 10}, {0, 1.5, 0.2, 2.4, 0.1, 0}, 0.5), "kept=[0.0,1.0,2.0,3.0,4.0,5.0] n_kept=6"},
      // A distance equal to the tolerance does not keep the vertex.
      {simplify({0, 1, 2}, {0, 1, 0}, 1), "kept=[0.0,2.0] n_kept=2"},
      {simplify({0, 1, 2}, {0, 1, 0}, 0.999), "kept=[0.0,1.0,2.0] n_kept=3"},
      // Vertices 1 and 3 tie at 1.0; the first is taken, and in the end all are kept.
      {simplify({0, 1, 2, 3, 4}, {0, 1, 0, 1, 0}, 0.1), "kept=[0.0,1.0,2.0,3.0,4.0] n_kept=5"},
      // On the chord's line but 2.0 beyond its end: measured to the end, so kept.
      {simplify({0, 3, 1}, {0, 0, 0}, 1), "kept=[0.0,1.0,2.0] n_kept=3"},
      {simplify({0, 1, 2, 3}, {0, 0, 0, 0}, 1e-9), "kept=[0.0,3.0] n_kept=2"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(c.result), c.text);
}

TEST(VectorSimplification, ReferenceRows) {
  const std::vector<double> x{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<double> y{0, 0.3, 1.7, 0.9, 3.2, 2.4, 2.1, 5.5, 4.8, 6.1};
  // shapely 1.8.5 simplify(tolerance, preserve_topology=False).
  EXPECT_EQ(text_of(simplify(x, y, 0.5)), "kept=[0.0,2.0,3.0,4.0,6.0,7.0,8.0,9.0] n_kept=8");
  EXPECT_EQ(text_of(simplify(x, y, 1.2)), "kept=[0.0,4.0,6.0,7.0,9.0] n_kept=5");
  EXPECT_EQ(text_of(simplify(x, y, 2.5)), "kept=[0.0,9.0] n_kept=2");
}

TEST(VectorSimplification, RefusalsInTheirOrder) {
  struct Case {
    ProcedureResult result;
    const char* message;
  };
  const Case cases[] = {
      {simplify({0, 1, 2, 3}, {0, 1, 2}, -1), "give one y per x"},
      {simplify({0, 1}, {0, 1}, -1), "a line needs at least 3 vertices to simplify"},
      {simplify({0, 1, 0}, {0, 1, 0}, 0), "the tolerance must be a positive number"},  // before the repeat
      {simplify({0, 1, 2}, {0, 1, 0}, -0.5), "the tolerance must be a positive number"},
      {simplify({0, 1, 2, 3, -0.0}, {0, 1, 0, 1, 0}, 1), "the vertices must be distinct"},
      {simplify({0, 1, 1, 3}, {0, 1, 1, 1}, 1), "the vertices must be distinct"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(c.result), c.message);
}

// --- Discrete Fréchet distance ---

TEST(VectorFrechet, WorkedAndReferenceLines) {
  struct Case {
    std::vector<double> x1, y1, x2, y2;
    const char* distance;
  };
  const Case cases[] = {
      {{0, 1, 2}, {0, 0, 0}, {0, 2}, {1, 1}, "distance=1.4142135623730951"},
      {{0, 2, 4, 6}, {0, 2, 0, 2}, {0, 3, 6}, {1, 1, 1}, "distance=1.4142135623730951"},
      {{0, 1}, {0, 0}, {0, 1}, {0, 0}, "distance=0.0"},
      {{0, 10}, {0, 0}, {0, 1, 2, 3, 10}, {0, 0, 0, 0, 0}, "distance=3.0"},  // only vertices count
      {{0, 1, 2}, {0, 0, 0}, {2, 1, 0}, {0, 0, 0}, "distance=2.0"},          // direction counts
      // CPython recursion.
      {{0, 1, 3, 5}, {0, 2, 1, 4}, {0, 2, 4, 5, 6}, {1, 3, 0, 5, 4}, "distance=1.4142135623730951"},
      {{0, 3, 6}, {0, 0.5, 0}, {1, 2, 4, 7}, {2, -1, 2, 1}, "distance=2.23606797749979"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_of(frechet(c.x1, c.y1, c.x2, c.y2)), c.distance);
    EXPECT_EQ(text_of(frechet(c.x2, c.y2, c.x1, c.y1)), c.distance);  // symmetric
  }
}

TEST(VectorFrechet, Refusals) {
  EXPECT_EQ(text_of(frechet({0, 1, 2}, {0, 1}, {0, 1}, {0, 1})), "give one y per x");
  EXPECT_EQ(text_of(frechet({0, 1}, {0, 1}, {0, 1}, {0, 1, 2})), "give one y per x");
  EXPECT_EQ(text_of(frechet({0}, {0}, {0, 1, 2}, {0, 1})), "give one y per x");  // unequal before short
  EXPECT_EQ(text_of(frechet({0}, {0}, {0, 1}, {0, 1})), "each line needs at least 2 vertices");
  EXPECT_EQ(text_of(frechet({0, 1}, {0, 1}, {5}, {5})), "each line needs at least 2 vertices");
}

// --- Through the solve ---

TEST(VectorSolve, DocumentedAnswers) {
  EXPECT_EQ(solve_values("orv_polygon_compactness", parsed(R"({"x": [0, 4, 4, 0], "y": [0, 0, 3, 3]})")),
            "SOLVED area=12.0 perimeter=14.0 polsby_popper=0.769369629451 schwartzberg=1.14007252777 "
            "convex_hull_ratio=1.0 reock=0.611154981473");
  EXPECT_EQ(solve_values("orv_polygon_compactness", parsed(R"({"x": [0, 10, 10, 5, 0], "y": [0, 0, 10, 2, 10]})")),
            "SOLVED area=60.0 perimeter=48.8679622641 polsby_popper=0.315727677346 schwartzberg=1.7796871826 "
            "convex_hull_ratio=0.6 reock=0.381971863421");
  EXPECT_EQ(solve_answer("orv_polygon_compactness", parsed(R"({"x": [0, 4, 0, 4], "y": [0, 0, 3, 3]})")),
            "INVALID_INPUT Shape compactness indices of a polygon (Polsby-Popper, Schwartzberg, convex hull, "
            "Reock): the polygon must be simple (edges must not cross).");
  EXPECT_EQ(solve_values("orv_douglas_peucker_simplification",
                         parsed(R"({"x": [0, 1, 2, 3, 4, 5, 6, 7], "y": [0, 0.1, -0.1, 5, 6, 7, 8.1, 9],
                                    "tolerance": 1})")),
            "SOLVED kept=[0.0,2.0,3.0,7.0] n_kept=4");
  EXPECT_EQ(solve_values("orv_discrete_frechet_distance",
                         parsed(R"({"x1": [0, 1, 2], "y1": [0, 0, 0], "x2": [0, 2], "y2": [1, 1]})")),
            "SOLVED distance=1.4142135623730951");
  EXPECT_EQ(solve_values("orv_discrete_frechet_distance",
                         parsed(R"({"x1": [0, 10], "y1": [0, 0], "x2": [0, 1, 2, 3, 10], "y2": [0, 0, 0, 0, 0]})")),
            "SOLVED distance=3.0");
  // The engine refuses lists outside the pack's lengths before the compute runs.
  EXPECT_EQ(solve_answer("orv_discrete_frechet_distance",
                         parsed(R"({"x1": [0], "y1": [0], "x2": [0, 1], "y2": [0, 1]})"))
                .rfind("INVALID_INPUT", 0),
            0u);
}

TEST(VectorSolve, DocumentedFormsSolve) {
  expect_documented_forms_solve(
      {"orv_polygon_compactness", "orv_douglas_peucker_simplification", "orv_discrete_frechet_distance"});
}

}  // namespace
}  // namespace telvar::model
