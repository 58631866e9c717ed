// The projection figures: graticule plans and their extents, the sampling that fits the solve budget,
// broken lines, the graticule figure on real solves, the compass rings and the Tissot ellipses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "fig_svg_elements.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "figures/entry.h"
#include "drawings/projections/projection_figures.h"
#include "model_figure_support.h"

namespace telvar::model {
namespace {

using test::solve_texts;
using test::SolvedRequest;

struct PlanCase {
  SolvedRequest request;
  double lat_lo, lat_hi, lon_lo, lon_hi, lat_step, lon_step;
  std::size_t marked;
  const char* title;
};

TEST(ModelFigureGraticulePlans, ExtentsStepsAndTitles) {
  const PlanCase cases[] = {
      {solve_texts("orv_utm_forward", {{"lat", "52.2"}, {"lon", "3.5"}, {"ellipsoid", "WGS84"}}), 50, 55, 0, 5.9999999,
       1, 1, 0, "UTM zone 31 graticule"},
      {solve_texts("orv_lambert_conformal_conic_forward", {{"lat", "40"},
                                                           {"lon", "-100"},
                                                           {"lat1", "29.5"},
                                                           {"lat2", "45.5"},
                                                           {"lat0", "23"},
                                                           {"lon0", "-96"},
                                                           {"ellipsoid", "GRS80"}}),
       15, 60, -140, -50, 5, 10, 2, "Lambert conformal conic graticule"},
      {solve_texts("orv_polar_stereographic_forward", {{"lat", "75"},
                                                       {"lon", "-20"},
                                                       {"pole", "north"},
                                                       {"lat_ts", "71"},
                                                       {"lon0", "-45"},
                                                       {"ellipsoid", "WGS84"}}),
       55, 95, -180, 180, 5, 30, 1, "North polar stereographic graticule"},
      // A southern point takes the southern half of the transverse Mercator.
      {solve_texts(
           "orv_transverse_mercator_forward",
           {{"lat", "-10"}, {"lon", "3"}, {"lat0", "0"}, {"lon0", "3"}, {"k0", "0.9996"}, {"ellipsoid", "WGS84"}}),
       -80, 0, -18, 24, 10, 6, 0, "Transverse Mercator about the 3° meridian"},
      {solve_texts("orv_web_mercator_forward", {{"lat", "52.2"}, {"lon", "0.12"}}), -80, 80, -179.999, 179.999, 20, 30,
       0, "Web Mercator graticule"},
      // Zone 32 is widened to 3° E over south-western Norway, and the point at 5.32° E lies in it.
      {solve_texts("orv_utm_forward", {{"lat", "60.39"}, {"lon", "5.32"}, {"ellipsoid", "WGS84"}}), 58, 63, 3,
       11.9999999, 1, 1, 0, "UTM zone 32 graticule"},
      // The grid of a hemisphere ends at the equator: a southern point just off it gets its last parallel a
      // hair south of it, a northern one its first on it.
      {solve_texts("orv_utm_forward", {{"lat", "-0.000001"}, {"lon", "-72.000001"}, {"ellipsoid", "WGS84"}}), -3,
       -1e-7, -78, -72.0000001, 1, 1, 0, "UTM zone 18 graticule"},
      {solve_texts("orv_utm_forward", {{"lat", "0.3"}, {"lon", "10"}, {"ellipsoid", "WGS84"}}), 0, 3, 6, 11.9999999,
       1, 1, 0, "UTM zone 32 graticule"},
      // Svalbard's zone 33 runs 12° wide, from 9° to 21° E.
      {solve_texts("orv_utm_forward", {{"lat", "78.5"}, {"lon", "15.2"}, {"ellipsoid", "WGS84"}}), 76, 81, 9,
       20.9999999, 1, 1, 0, "UTM zone 33 graticule"},
      // A point across 180° from the central meridian lies on its side of the cut: -175° about 175° is 185°,
      // and the parallels reach the pole beyond 80° S, where the point is.
      {solve_texts("orv_transverse_mercator_forward", {{"lat", "-88.5"}, {"lon", "-175"}, {"lat0", "0"},
                                                       {"lon0", "175"}, {"k0", "0.9996"}, {"ellipsoid", "WGS84"},
                                                       {"FE", "500000"}, {"FN", "10000000"}}),
       -90, 0, 156, 198, 10, 6, 0, "Transverse Mercator about the 175° meridian"},
      // A cone about -175° is cut along 5°: the extent stays on the point's side of it (179° is -181°).
      {solve_texts("orv_lambert_conformal_conic_forward", {{"lat", "-88.9"},
                                                           {"lon", "179"},
                                                           {"lat1", "-30"},
                                                           {"lat2", "-60"},
                                                           {"lat0", "-45"},
                                                           {"lon0", "-175"},
                                                           {"ellipsoid", "WGS84"}}),
       -90, -15, -220, -130, 5, 10, 2, "Lambert conformal conic graticule"},
      // About 170°, -120° is 240°: the extent reaches 110° east, not 290° west (its lines broke into
      // fragments that crossed each other where the two ends of the extent overlapped).
      {solve_texts("orv_lambert_azimuthal_equal_area_forward", {{"lat", "-30"}, {"lon", "-120"}, {"lat0", "60"},
                                                                {"lon0", "170"}, {"ellipsoid", "WGS84"},
                                                                {"FE", "0 m"}, {"FN", "0 m"}}),
       -60, 90, 130, 260, 10, 10, 0, "Lambert azimuthal equal-area graticule"},
      // The inverse's window round its returned 52.2°, 0.12°.
      {solve_texts("orv_mercator_inverse",
                   {{"x", "13358.34"}, {"y", "6802577.6"}, {"lon0", "0"}, {"lat_ts", "0"}, {"ellipsoid", "WGS84"}}),
       50.5, 54, -1.5, 2, 0.5, 0.5, 0, "Mercator inverse: the point on its graticule"},
  };
  for (const PlanCase& c : cases) {
    const FigureContext ctx = c.request.context();
    const std::optional<GraticulePlan> plan = mfig_graticule_plan(ctx);
    ASSERT_TRUE(plan) << c.request.key;
    EXPECT_EQ(plan->title, c.title);
    EXPECT_NEAR(plan->lat_lo, c.lat_lo, 1e-9) << c.request.key;
    EXPECT_NEAR(plan->lat_hi, c.lat_hi, 1e-9) << c.request.key;
    EXPECT_NEAR(plan->lon_lo, c.lon_lo, 1e-9) << c.request.key;
    EXPECT_NEAR(plan->lon_hi, c.lon_hi, 1e-9) << c.request.key;
    EXPECT_EQ(plan->lat_step, c.lat_step) << c.request.key;
    EXPECT_EQ(plan->lon_step, c.lon_step) << c.request.key;
    EXPECT_EQ(plan->marked_parallels.size(), c.marked) << c.request.key;
  }
  // Another capability has no plan.
  const SolvedRequest arc = solve_texts("orv_meridian_arc", {{"lat1", "0"}, {"lat2", "45"}, {"ellipsoid", "WGS84"}});
  EXPECT_FALSE(mfig_graticule_plan(arc.context()));
}

TEST(ModelFigureGraticulePlans, WindowBoundsMoveOutwardOnTheHalfDegreeGrid) {
  const GraticulePlan at_84 = mfig_window_plan("orv_mercator_forward", {}, 84, 0, 1.5, "t");
  EXPECT_EQ(at_84.lat_hi, 84.5);  // held to 84, which lies on the grid
  const GraticulePlan on_grid = mfig_window_plan("orv_mercator_forward", {}, 51.5, 1.5, 1.5, "t");
  EXPECT_EQ(on_grid.lat_lo, 49.5);
  EXPECT_EQ(on_grid.lon_lo, -0.5);
  EXPECT_EQ(on_grid.lon_hi, 3.5);
}

TEST(ModelFigureGraticule, SampleValues) {
  EXPECT_EQ(mfig_sample_values(0, 1, 0.3, 0), (std::vector<double>{0, 0.3, 0.6, 0.8999999999999999, 1}));
  EXPECT_EQ(mfig_sample_values(0, 0.9, 0.3, 0).size(), 4u);  // the grid value at hi is not repeated
  EXPECT_EQ(mfig_sample_values(-180, 180, 15, 0).size(), 25u);
  const std::vector<double> long_range = mfig_sample_values(0, 1000, 1, 0.5);
  EXPECT_EQ(long_range.size(), 401u);
  EXPECT_EQ(long_range.back(), 1000);
}

TEST(ModelFigureGraticule, InvalidNodesAndLongJumpsBreakALine) {
  const GraticuleNode nodes[] = {{true, 0, 0}, {true, 1, 0}, {false, 0, 0}, {true, 2, 0}, {true, 9, 0}};
  const std::vector<MfigPoint> points = mfig_break_polyline(nodes, 3);
  std::size_t breaks = 0;
  for (const MfigPoint& p : points) breaks += std::isnan(p.x);
  EXPECT_EQ(breaks, 2u);  // the invalid node, and the jump of 7 beyond the limit of 3
  EXPECT_EQ(points.size(), 6u);
  EXPECT_EQ(mfig_path_data(mfig_frame_over(0, 10, -1, 1), points).find('M', 1) != std::string::npos, true);
}

SolvedRequest mercator() {
  return solve_texts("orv_mercator_forward",
                     {{"lat", "52.2"}, {"lon", "0.12"}, {"lon0", "0"}, {"lat_ts", "0"}, {"ellipsoid", "WGS84"}});
}

TEST(ModelFigureGraticule, BudgetIsFixedBeforeTheFirstSolve) {
  const SolvedRequest r = mercator();
  struct Case {
    std::uint64_t made;
    std::uint64_t solves;  // this figure's re-solves
    bool drawn;
  };
  const Case cases[] = {
      {0, 329, true},   // 9 parallels x 25 columns + 8 rows x 13 meridians
      {32, 117, true},  // sampled once per step: 9 x 13
      {360, 0, false},  // 40 left: no budget at all
  };
  for (const Case& c : cases) {
    FigureContext ctx = r.context(c.made);
    const std::optional<Figure> figure = mfig_projection_graticule(ctx);
    EXPECT_EQ(ctx.solves - c.made, c.solves) << c.made;
    ASSERT_EQ(figure.has_value(), c.drawn) << c.made;
    if (!figure) continue;
    EXPECT_EQ(figure->slug, "orv-mercator-forward-graticule");
    EXPECT_EQ(figure->title, "Mercator graticule");
    EXPECT_TRUE(
        figure->caption.starts_with("Mercator graticule: parallels every 20° and meridians every 30°, each "
                                    "point projected by the model's forward projection with lon0 = 0, "
                                    "lat_ts = 0, ellipsoid = WGS84 ("))
        << figure->caption;
    EXPECT_NE(figure->caption.find("Scale factor at the point k = "), std::string::npos);
    EXPECT_TRUE(test::fig_renders(figure->svg));
  }
}

TEST(ModelFigureGraticule, MollweideIsTheProjectionKind) {
  const SolvedRequest r =
      solve_texts("orv_mollweide_forward", {{"lat", "45"}, {"lon", "90"}, {"lon0", "0"}, {"R", "6.371e+06 m"}});
  FigureContext ctx = r.context();
  const std::optional<Figure> figure = mfig_projection_graticule(ctx);
  ASSERT_TRUE(figure);
  EXPECT_EQ(ctx.solves, 169u);  // 13 rows by 13 columns once the line sampling has doubled
  EXPECT_EQ(figure->kind, "projection");
  EXPECT_EQ(figure->slug, "orv-mollweide-forward-projection");
  EXPECT_TRUE(figure->caption.starts_with(
      "World graticule in the Mollweide equal-area projection: parallels every 15° and meridians every 30°,"));
  // The whole world, pole to pole: an ellipse twice as wide as high (±2√2 R by ±√2 R), not a band whose
  // flat top and bottom leave a polar point outside the map.
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  for (const test::SvgElement& p : test::fig_elements(figure->svg, "path")) {
    if (p.attribute("class") != "kop-c4") continue;
    std::string d = p.attribute("d");
    for (char& c : d)
      if (c == 'M' || c == 'L' || c == ',') c = ' ';
    std::istringstream in(d);
    for (double x = 0, y = 0; in >> x >> y;) {
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GT(bottom, top);
  EXPECT_NEAR((right - left) / (bottom - top), 2.0, 0.02);
}

// The region and dashed-parallel texts of the caption and legend.
TEST(ModelFigureGraticule, RegionsAndStandardParallels) {
  struct Case {
    SolvedRequest request;
    const char* present;
    const char* absent;
  };
  const Case cases[] = {
      {solve_texts("orv_gnomonic_forward",
                   {{"lat", "40"}, {"lon", "10"}, {"lat0", "45"}, {"lon0", "0"}, {"R", "6.371e+06 m"}}),
       " (points more than 62° from the centre left out)", "standard parallel"},
      {solve_texts("orv_azimuthal_equidistant_forward",
                   {{"lat", "40.71"}, {"lon", "-74.01"}, {"lat0", "51.5"}, {"lon0", "-0.13"}, {"ellipsoid", "WGS84"}}),
       "graticule", "left out"},
      {solve_texts("orv_utm_forward", {{"lat", "51.5"}, {"lon", "-0.13"}, {"ellipsoid", "WGS84"}}),
       " (points outside the zone left out)", "standard parallel"},
      // The south polar stereographic refuses the equator, and the UTM zone 60 south the points north of
      // it: no equator is drawn, so the legend names none.
      {solve_texts("orv_polar_stereographic_forward", {{"lat", "-0.5"}, {"lon", "179"}, {"pole", "south"},
                                                       {"lat_ts", "-89.99"}, {"lon0", "-179"}, {"ellipsoid", "WGS84"},
                                                       {"FE", "0"}, {"FN", "0"}}),
       ">standard parallel<", ">equator<"},
      // The inverse draws its stated zone's own grid, past the zone's edges and up to the southern grid's
      // equator, where the point lies.
      {solve_texts("orv_utm_inverse", {{"easting", "100000"}, {"northing", "9999999"}, {"zone", "60"},
                                       {"hemisphere", "S"}, {"ellipsoid", "WGS84"}}),
       "on the zone's central meridian 177° (scale 0.9996, false easting 500 km, false northing 10,000 km)",
       "left out"},
      {solve_texts("orv_transverse_mercator_forward",
                   {{"lat", "-10"}, {"lon", "3"}, {"lat0", "0"}, {"lon0", "3"}, {"k0", "0.9996"}, {"ellipsoid", "WGS84"}}),
       ">equator<", "left out"},
      {solve_texts("orv_cylindrical_equal_area_forward",
                   {{"lat", "45"}, {"lon", "10"}, {"lat_ts", "0"}, {"lon0", "0"}, {"R", "6.371e+06 m"}}),
       ">standard parallel<", ">standard parallels<"},
      {solve_texts("orv_cylindrical_equal_area_forward",
                   {{"lat", "45"}, {"lon", "10"}, {"lat_ts", "30"}, {"lon0", "0"}, {"R", "6.371e+06 m"}}),
       ">standard parallels<", ">standard parallel<"},
  };
  for (const Case& c : cases) {
    FigureContext ctx = c.request.context();
    const std::optional<Figure> figure = mfig_projection_graticule(ctx);
    ASSERT_TRUE(figure) << c.request.key;
    const std::string both = figure->caption + figure->svg;
    EXPECT_NE(both.find(c.present), std::string::npos) << c.request.key << ": " << figure->caption;
    EXPECT_EQ(both.find(c.absent), std::string::npos) << c.request.key << ": " << figure->caption;
    EXPECT_LE(ctx.solves, 330u);
    EXPECT_TRUE(test::fig_renders(figure->svg)) << c.request.key;
  }
}

// A Mercator x whole turns of the world past the map is the place of the longitude it returns: the
// stated point is marked among the lines, which move the turns with it, and the caption says so.
TEST(ModelFigureGraticule, InverseBeyondTheWorldIsMarkedAmongItsLines) {
  for (const char* x : {"25000000", "-30000000", "60000000", "1000000"}) {
    const SolvedRequest r = solve_texts(
        "orv_mercator_inverse", {{"x", x}, {"y", "1000000"}, {"lon0", "170"}, {"lat_ts", "0"}, {"ellipsoid", "WGS84"}});
    FigureContext ctx = r.context();
    const std::optional<Figure> figure = mfig_projection_graticule(ctx);
    ASSERT_TRUE(figure) << x;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const test::SvgElement& e : test::fig_elements(figure->svg, "path")) {
      if (e.attribute("class") != "kop-c4") continue;  // the graticule's lines
      std::istringstream d(e.attribute("d"));
      char command = 0;
      double px = 0, py = 0;
      char comma = 0;
      while (d >> command >> px >> comma >> py) lo = std::min(lo, px), hi = std::max(hi, px);
    }
    std::size_t markers = 0;
    for (const test::SvgElement& e : test::fig_elements(figure->svg, "circle"))
      if (e.attribute("class") == k_marker_class) {
        ++markers;
        EXPECT_GE(e.number("cx"), lo) << x;
        EXPECT_LE(e.number("cx"), hi) << x;
      }
    EXPECT_EQ(markers, 1u) << x;
    const bool past = std::string_view(x) != "1000000";
    EXPECT_EQ(figure->caption.find("of their place, where the stated point lies.") != std::string::npos, past)
        << figure->caption;
  }
}

// The azimuthal equidistant projection takes no point at its own centre; a centre on the grid (0°, 10°)
// still has its equator drawn whole through it, not broken round the point the lines meet at.
TEST(ModelFigureGraticule, AzimuthalCentreOnTheGridKeepsItsLinesWhole) {
  const SolvedRequest r = solve_texts("orv_azimuthal_equidistant_forward", {{"lat", "0"},
                                                                          {"lon", "100"},
                                                                          {"lat0", "0"},
                                                                          {"lon0", "10"},
                                                                          {"ellipsoid", "WGS84"}});
  FigureContext ctx = r.context();
  const std::optional<Figure> figure = mfig_projection_graticule(ctx);
  ASSERT_TRUE(figure);
  std::size_t equators = 0;
  for (const test::SvgElement& e : test::fig_elements(figure->svg, "path"))
    if (e.attribute("class") == "kop-c3") {
      ++equators;
      const std::string d = e.attribute("d");
      EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 1) << d;  // one piece
    }
  EXPECT_EQ(equators, 1u);
}

TEST(ModelFigureGraticule, InverseWithoutReturnedPointHasNoFigure) {
  const Answer answer = test::built_answer({{"x", 1e6}, {"y", 7e6}, {"lon0", 0}}, {{"lat", Json(60.0)}});
  const std::vector<NamedInput> inputs{{"x", InputValue::real(1e6)}, {"y", InputValue::real(7e6)}};
  FigureContext ctx{&model_get(), "orv_mercator_inverse", inputs, &answer, std::nullopt, 0, 400};
  EXPECT_FALSE(mfig_projection_graticule(ctx));
  EXPECT_EQ(ctx.solves, 0u);
}

TEST(ModelFigureCompass, RingsFollowTheLargestDistance) {
  const std::tuple<double, double, double> cases[] = {
      {1800, 500, 2000}, {2100, 1000, 3000}, {20000, 5000, 20000}, {50000, 10000, 50000}};
  for (const auto& [km, step, outer] : cases) {
    const CompassRings rings = mfig_compass_rings(km);
    EXPECT_EQ(rings.step, step) << km;
    EXPECT_EQ(rings.outer, outer) << km;
  }
}

TEST(ModelFigureCompass, TargetsAlongTheParallel) {
  const SolvedRequest r =
      solve_texts("orv_azimuthal_equidistant_forward",
                  {{"lat", "40"}, {"lon", "170"}, {"lat0", "51.5"}, {"lon0", "-0.13"}, {"ellipsoid", "WGS84"}});
  FigureContext ctx = r.context();
  const std::optional<Figure> figure = mfig_azimuthal_compass(ctx);
  ASSERT_TRUE(figure);
  EXPECT_EQ(ctx.solves, 11u);
  EXPECT_EQ(figure->kind, "compass");
  // Longitudes past 180 wrap once and keep an ASCII minus.
  for (const char* other : {"longitude -160°: ", "longitude -130°: ", "longitude 140°: "})
    EXPECT_NE(figure->caption.find(other), std::string::npos) << other;
  EXPECT_NE(figure->svg.find("height=\"440\""), std::string::npos);
  EXPECT_TRUE(test::fig_renders(figure->svg));
}

// A target's name beside a ring's read as one text ("−71.58° 10,000 km", New York to Cape Town): on
// one line, the two keep more than a space apart.
TEST(ModelFigureCompass, TargetNamesKeepClearOfRingNames) {
  const SolvedRequest r =
      solve_texts("orv_azimuthal_equidistant_forward",
                  {{"lat", "-33.92"}, {"lon", "18.42"}, {"lat0", "40.71"}, {"lon0", "-74.01"}, {"ellipsoid", "GRS80"}});
  FigureContext ctx = r.context();
  const std::optional<Figure> figure = mfig_azimuthal_compass(ctx);
  ASSERT_TRUE(figure);
  struct Box {
    std::string text;
    double left, right, y;
  };
  std::vector<Box> rings, targets;
  for (const test::SvgElement& e : test::fig_elements(figure->svg, "text")) {
    if (e.attribute("class") != k_legend_text) continue;
    const double w = fig_text_width(e.text, k_legend_font), x = e.number("x");
    const std::string anchor = e.attribute("text-anchor");
    const double left = anchor == "middle" ? x - w / 2 : anchor == "end" ? x - w : x;
    const Box box{e.text, left, left + w, e.number("y")};
    if (e.text.ends_with(" km")) rings.push_back(box);
    else if (e.text.ends_with("°") && e.text.find_first_of("0123456789") != std::string::npos) targets.push_back(box);
  }
  ASSERT_GE(rings.size(), 2u);
  for (const Box& ring : rings)
    for (const Box& target : targets)
      if (std::fabs(ring.y - target.y) < k_legend_font.size) {
        EXPECT_TRUE(target.right + 8 <= ring.left || ring.right + 8 <= target.left) << target.text << " " << ring.text;
      }
}

TEST(ModelFigureTissot, PixelScaleAndTheFiveProjections) {
  EXPECT_EQ(mfig_tissot_pixel_scale(11.5), 8);
  EXPECT_EQ(mfig_tissot_pixel_scale(1), 27);
  EXPECT_NEAR(mfig_tissot_pixel_scale(2), 13.5, 1e-12);

  const SolvedRequest r =
      solve_texts("orv_tissot_indicatrix", {{"projection", "mollweide"}, {"lat", "50"}, {"lon", "100"}});
  FigureContext ctx = r.context();
  const std::optional<Figure> figure = mfig_tissot_ellipses(ctx);
  ASSERT_TRUE(figure);
  EXPECT_EQ(ctx.solves, 20u);
  EXPECT_NE(figure->svg.find("height=\"396\""), std::string::npos);
  EXPECT_EQ(test::fig_count(figure->svg, "<ellipse class=\"kop-c3\""), 20u);
  EXPECT_EQ(test::fig_count(figure->svg, "stroke-dasharray=\"3 3\""), 21u);  // 5 rows x 4, and the ringed cell
  EXPECT_NE(figure->caption.find("Right column, ringed: mollweide at the stated point, latitude 50°, longitude 100°"),
            std::string::npos);
  // The ringed shape is the answer's own ellipse at the stated point, sheared: its longest and shortest
  // radii are the returned a and b at the figure's scale, its longest leaning up and inward.
  const std::size_t at = figure->svg.find("<path class=\"kop-c\" d=\"M");
  ASSERT_NE(at, std::string::npos);
  std::string d = figure->svg.substr(at + 24, figure->svg.find('"', at + 24) - at - 24);
  for (char& c : d)
    if (c == 'M' || c == 'L' || c == 'Z' || c == ',') c = ' ';
  std::vector<double> xy;
  std::istringstream in(d);
  for (double v = 0; in >> v;) xy.push_back(v);
  ASSERT_EQ(xy.size(), 96u);
  // The figure's scale: the radius of the dashed unit circle drawn round the ringed cell just before it.
  const std::size_t r_at = figure->svg.rfind(" r=\"", at) + 4;
  const double cy = 90 + 64 * 4, s = std::stod(figure->svg.substr(r_at, 8));
  double longest = 0, shortest = 1e9, lean = 0;
  for (std::size_t i = 0; i < xy.size(); i += 2) {
    const double radius = std::hypot(xy[i] - 470, xy[i + 1] - cy);
    if (radius > longest) longest = radius, lean = (xy[i] - 470) * (xy[i + 1] - cy);
    shortest = std::min(shortest, radius);
  }
  EXPECT_NEAR(longest / s, *engine_answer_number(r.answer, "a"), 0.01);
  EXPECT_NEAR(shortest / s, *engine_answer_number(r.answer, "b"), 0.01);
  EXPECT_GT(lean, 0);  // up-left or down-right on the page: toward the central meridian going north
  EXPECT_TRUE(test::fig_renders(figure->svg));
}

// Near a pole the stated ellipse grows without bound and a long name makes a long headline: the headline
// stays on the canvas (on two lines where needed), and the stated ellipse within its cell, below its
// header, at a scale of its own whose dashed circle still measures its axes.
TEST(ModelFigureTissot, StatedEllipseAndHeadlineStayInTheirRoom) {
  for (const auto& [projection, lat] : {std::pair{"mercator", "79.99"}, std::pair{"cylindrical_equal_area", "79.99"},
                                        std::pair{"equirectangular", "-79.99"}, std::pair{"equirectangular", "10"}}) {
    const SolvedRequest r =
        solve_texts("orv_tissot_indicatrix", {{"projection", projection}, {"lat", lat}, {"lon", "179"}});
    FigureContext ctx = r.context();
    const std::optional<Figure> figure = mfig_tissot_ellipses(ctx);
    ASSERT_TRUE(figure) << projection;
    const std::string& svg = figure->svg;
    double header = 0;  // the baseline of the stated point's header
    for (const test::SvgElement& t : test::fig_elements(svg, "text")) {
      if (t.attribute("class") != "kop-bt") continue;
      const double w = fig_text_width(t.text, k_bold_font);
      const double left = t.attribute("text-anchor") == "middle" ? t.number("x") - w / 2 : t.number("x");
      EXPECT_GE(left, 0) << projection << ": " << t.text;
      EXPECT_LE(left + w, 520) << projection << ": " << t.text;
      if (t.attribute("text-anchor") == "middle") header = t.number("y");
    }
    const std::size_t at = svg.find("<path class=\"kop-c\" d=\"M");
    ASSERT_NE(at, std::string::npos);
    std::string d = svg.substr(at + 24, svg.find('"', at + 24) - at - 24);
    for (char& c : d)
      if (c == 'M' || c == 'L' || c == 'Z' || c == ',') c = ' ';
    std::istringstream in(d);
    std::vector<double> xy;
    for (double v = 0; in >> v;) xy.push_back(v);
    ASSERT_EQ(xy.size(), 96u);
    const std::size_t r_at = svg.rfind(" r=\"", at) + 4, cy_at = svg.rfind(" cy=\"", at) + 5;
    const double s = std::stod(svg.substr(r_at, 8)), cy = std::stod(svg.substr(cy_at, 8));
    double longest = 0;
    for (std::size_t i = 0; i < xy.size(); i += 2) {
      longest = std::max(longest, std::hypot(xy[i] - 470, xy[i + 1] - cy));
      EXPECT_GT(xy[i + 1], header + 4) << projection << " " << lat;       // below its header
      EXPECT_LT(std::fabs(xy[i] - 470), 34) << projection << " " << lat;  // within its column
      EXPECT_LT(std::fabs(xy[i + 1] - cy), 32) << projection << " " << lat;  // within its row
    }
    EXPECT_NEAR(longest / s, *engine_answer_number(r.answer, "a"), 0.01 * *engine_answer_number(r.answer, "a"));
    EXPECT_TRUE(test::fig_renders(svg));
  }
}

// Whole figure requests: the model's figures come first in the reply, in the dispatcher's order.
TEST(ModelFigureGraticule, FiguresRepliesStartWithTheModelFigures) {
  struct Case {
    const char* request;
    std::vector<const char*> slugs;
    const char* caption_start;
  };
  const Case cases[] = {
      {R"({"key":"orv_mercator_forward","inputs":{"lat":"52.2","lon":"0.12","lon0":"0","lat_ts":"0","ellipsoid":"WGS84"},"clock":false})",
       {"orv-mercator-forward-graticule"},
       "Mercator graticule: parallels every 20° and meridians every 30°"},
      {R"({"key":"orv_azimuthal_equidistant_forward","inputs":{"lat":"40.71","lon":"-74.01","lat0":"51.5","lon0":"-0.13","ellipsoid":"WGS84"},"clock":false})",
       {"orv-azimuthal-equidistant-forward-compass", "orv-azimuthal-equidistant-forward-graticule"},
       "Points at latitude 40.71° seen from 51.5°, -0.13° as the model computes them"},
      {R"({"key":"orv_utm_inverse","inputs":{"easting":"699316","northing":"3718420","zone":"11","hemisphere":"N","ellipsoid":"WGS84"},"clock":false})",
       {"orv-utm-inverse-graticule"},
       "UTM inverse: the point on the zone 11 graticule: parallels every 0.5° and meridians every 0.5°"},
  };
  for (const Case& c : cases) {
    const Result<Json> reply = json_parse(fig_entry(model_get(), c.request));
    ASSERT_TRUE(reply) << c.request;
    ASSERT_GE(reply->size(), c.slugs.size()) << c.request;
    for (std::size_t i = 0; i < c.slugs.size(); ++i) {
      const Json& figure = reply->items()[i];
      EXPECT_EQ(figure.string_or("slug"), c.slugs[i]);
      EXPECT_TRUE(test::fig_renders(figure.string_or("svg"))) << c.slugs[i];
    }
    EXPECT_TRUE(reply->items().front().string_or("caption").starts_with(c.caption_start))
        << reply->items().front().string_or("caption");
  }
}

}  // namespace
}  // namespace telvar::model

namespace telvar::model {
namespace {

// The points of each "M … L …" run of every path of an SVG, in its own units.
std::vector<std::vector<std::pair<double, double>>> path_runs(const std::string& svg) {
  std::vector<std::vector<std::pair<double, double>>> runs;
  for (std::size_t at = svg.find(" d=\""); at != std::string::npos; at = svg.find(" d=\"", at + 1)) {
    std::istringstream in(svg.substr(at + 4, svg.find('"', at + 4) - at - 4));
    char command = 0, comma = 0;
    double x = 0, y = 0;
    while (in >> command >> x >> comma >> y) {
      if (command == 'M') runs.emplace_back();
      if ((command == 'M' || command == 'L') && !runs.empty()) runs.back().emplace_back(x, y);
    }
  }
  return runs;
}

// Parallels and meridians are curves: no drawn point stands off the chord of its neighbours by more than
// a hair, as each corner of a polygon does. Straight chords between nodes 15 or 30 degrees apart drew the
// parallels of the polar, orthographic and azimuthal maps as 12-sided polygons (3 to 9 units off).
TEST(TruthFiguresVGraticule, ParallelsAndMeridiansAreDrawnAsCurves) {
  const SolvedRequest requests[] = {
      solve_texts("orv_polar_stereographic_forward", {{"lat", "75"}, {"lon", "-20"}, {"pole", "north"},
                                                      {"lat_ts", "70"}, {"lon0", "-45"}, {"ellipsoid", "WGS84"}}),
      solve_texts("orv_polar_stereographic_forward", {{"lat", "-68.5"}, {"lon", "100"}, {"pole", "south"},
                                                      {"lat_ts", "-71"}, {"lon0", "0"}, {"ellipsoid", "WGS84"}}),
      solve_texts("orv_orthographic_forward", {{"lat", "30"}, {"lon", "-80"}, {"lat0", "20"}, {"lon0", "-60"},
                                               {"R", "6.371e+06 m"}}),
      solve_texts("orv_sinusoidal_forward", {{"lat", "-33.9"}, {"lon", "18.4"}, {"lon0", "0"}, {"ellipsoid", "WGS84"}}),
      solve_texts("orv_mollweide_forward", {{"lat", "45"}, {"lon", "90"}, {"lon0", "0"}, {"R", "6.371e+06 m"}}),
      solve_texts("orv_lambert_azimuthal_equal_area_forward", {{"lat", "50"}, {"lon", "5"}, {"lat0", "52"},
                                                               {"lon0", "10"}, {"ellipsoid", "GRS80"},
                                                               {"FE", "4321000"}, {"FN", "3210000"}}),
  };
  for (const SolvedRequest& r : requests) {
    FigureContext ctx = r.context();
    const std::optional<Figure> figure = mfig_projection_graticule(ctx);
    ASSERT_TRUE(figure) << r.key;
    double worst = 0;
    std::size_t points = 0;
    for (const auto& run : path_runs(figure->svg)) {
      points += run.size();
      for (std::size_t i = 1; i + 1 < run.size(); ++i) {
        const auto [ax, ay] = run[i - 1];
        const auto [bx, by] = run[i];
        const auto [cx, cy] = run[i + 1];
        const double length = std::hypot(cx - ax, cy - ay);
        if (length < 1) continue;
        worst = std::max(worst, std::fabs((cx - ax) * (by - ay) - (cy - ay) * (bx - ax)) / length);
      }
    }
    EXPECT_GT(points, 40u) << r.key;
    // Across two chords a curve's bend is four times the tenth of a pixel one chord may stray, plus the
    // rounding of the coordinates to one decimal; a polygon's corner stands 3 to 13 units off.
    EXPECT_LT(worst, 0.75) << r.key;
    EXPECT_LT(figure->svg.size(), 20000u) << r.key;
  }
}

}  // namespace
}  // namespace telvar::model
