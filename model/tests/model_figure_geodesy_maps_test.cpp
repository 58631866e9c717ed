// The geodesy maps: point re-solves with the stated ellipsoid, continuous longitudes and placement, labels
// beside a point, and the Mercator and longitude-latitude figures of geodesics, rhumb lines and circles on
// real solves of the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "figure_context_support.h"
#include "drawings/dispatch.h"
#include "figures/entry.h"
#include "drawings/geodesy/geodesy_figures.h"
#include "figures/planner.h"

namespace telvar::model {
namespace {

using testing_support::svg_has_text;
using testing_support::svg_path_numbers;
using testing_support::SolvedContext;

const double k_nan = std::numeric_limits<double>::quiet_NaN();

SolvedContext destination(std::string lat1, std::string lon1, std::string azimuth, std::string distance) {
  return SolvedContext("orv_geodesic_destination", {{"lat1", std::move(lat1)},
                                                    {"lon1", std::move(lon1)},
                                                    {"azimuth", std::move(azimuth)},
                                                    {"distance", std::move(distance)},
                                                    {"ellipsoid", "WGS84"}});
}

// The x values of the points of a path's data (every other number).
std::vector<double> path_xs(const std::vector<double>& numbers) {
  std::vector<double> xs;
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) xs.push_back(numbers[i]);
  return xs;
}

// Drawn left to right without a step wider than `step` pixels.
void expect_eastward_without_jump(const std::vector<double>& xs, double step) {
  ASSERT_GE(xs.size(), 2u);
  for (std::size_t i = 1; i < xs.size(); ++i) {
    EXPECT_GT(xs[i], xs[i - 1]) << i;
    EXPECT_LT(xs[i] - xs[i - 1], step) << i;
  }
}

// --- Placement ---

TEST(ModelFigureMapPoints, ContinuousLongitude) {
  struct Case {
    double x, r, expected;
  };
  const Case cases[] = {
      {-170, 170, 190},   // across the antimeridian
      {-170, 10, -170},   // exactly 180 apart: unchanged
      {190, 10, 190},     // the same the other way
      {191, 10, -169},
      {900, 0, 180},      // several turns, the last stopping at exactly 180
      {-541, 0, 179},
      {10, 725, 730},     // a reference far off
  };
  for (const Case& c : cases) EXPECT_EQ(mfig_continuous_lon(c.x, c.r), c.expected) << c.x << " against " << c.r;
  EXPECT_TRUE(std::isnan(mfig_continuous_lon(k_nan, 0)));
  EXPECT_EQ(mfig_continuous_lon(5, k_nan), 5);

  const GeoPoint path[] = {{0, 179}, {0, -179}, {0, -177}, {1, 179}};
  const std::vector<MfigPoint> unwrapped = mfig_unwrap_path(path);
  ASSERT_EQ(unwrapped.size(), 4u);
  EXPECT_EQ(unwrapped[0].x, 179);
  EXPECT_EQ(unwrapped[1].x, 181);
  EXPECT_EQ(unwrapped[2].x, 183);
  EXPECT_EQ(unwrapped[3].x, 179);
  EXPECT_EQ(unwrapped[3].y, 1);

  // The central meridian of a Mercator map: halves away from zero.
  for (const auto& [lon, meridian] :
       {std::pair{179.6, 180.0}, {-0.5, -1.0}, {0.5, 1.0}, {-2.5, -3.0}, {2.4, 2.0}, {-179.5, -180.0}})
    EXPECT_EQ(mfig_mercator_meridian(lon), meridian) << lon;

  const MfigPoint first[] = {{1, 2}, {k_nan, 4}};
  const MfigPoint second[] = {{5, 6}};
  const std::vector<double> xs = mfig_points_xs(first, second);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_TRUE(std::isnan(xs[1]));
  EXPECT_EQ(xs[2], 5);
  EXPECT_EQ(mfig_points_ys(second), std::vector<double>{6});
}

TEST(ModelFigureMapPoints, LabelBesideAPointKeepsInsideThePlot) {
  // Data and pixels coincide on this frame.
  struct Case {
    double x, y;
    const char* expected;
  };
  const Case cases[] = {
      {299, 67, R"(x="307.0" y="85.0" text-anchor="start">p</text>)"},   // left half, near the top
      {300, 68, R"(x="292.0" y="59.0" text-anchor="end">p</text>)"},     // right half, lower down
      {120, 250, R"(x="128.0" y="241.0" text-anchor="start">p</text>)"},
  };
  for (const Case& c : cases) {
    PlotFrame frame = mfig_frame_over(96, 504, 278, 44);
    mfig_point_label(frame, c.x, c.y, "p");
    EXPECT_NE(frame.overlay.find(c.expected), std::string::npos) << frame.overlay;
    EXPECT_NE(frame.overlay.find(R"(<text class="kop-lt")"), std::string::npos);
  }
  PlotFrame frame = mfig_frame_over(96, 504, 278, 44);
  mfig_point_label(frame, k_nan, 100, "p");
  mfig_point_label(frame, 100, std::numeric_limits<double>::infinity(), "p");
  EXPECT_EQ(frame.overlay, "");
}

// --- Point re-solves ---

TEST(ModelFigureMapPoints, PointResolvesPassOnlyTheirNumbersAndTheStatedEllipsoid) {
  SolvedContext s = destination("52.2", "0.12", "45", "100 km");
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  FigureContext& ctx = s.ctx;

  // The destination is the capability's own answer for the same request.
  const std::optional<GeoPoint> d = mfig_geodesic_destination_point(ctx, 52.2, 0.12, 45, 100000);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->lat, engine_answer_number(s.answer, "lat2"));
  EXPECT_EQ(d->lon, engine_answer_number(s.answer, "lon2"));
  // From the start to it the projection finds the stated azimuth and distance: centre and point are not
  // swapped (swapped, the azimuth would be the reverse one, about 225.8°).
  const std::optional<Heading> back = mfig_azimuthal_point(ctx, {52.2, 0.12}, *d);
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->angle, 45, 1e-6);
  EXPECT_NEAR(back->distance, 100000, 1e-3);
  // A rhumb line there and back.
  const std::optional<Heading> rhumb = mfig_rhumb_inverse_values(ctx, {52.2, 0.12}, *d);
  ASSERT_TRUE(rhumb);
  const std::optional<GeoPoint> end = mfig_rhumb_destination_point(ctx, 52.2, 0.12, rhumb->angle, rhumb->distance);
  ASSERT_TRUE(end);
  EXPECT_NEAR(end->lat, d->lat, 1e-6);
  EXPECT_NEAR(end->lon, d->lon, 1e-6);
  const std::optional<MfigPoint> origin = mfig_mercator_point(ctx, 0, 7, 7);
  ASSERT_TRUE(origin);
  EXPECT_EQ(origin->x, 0);
  EXPECT_EQ(origin->y, 0);
  EXPECT_EQ(ctx.solves, 5u);  // one each

  // Once the limit is reached nothing is solved.
  ctx.solves = ctx.limit;
  EXPECT_FALSE(mfig_geodesic_destination_point(ctx, 52.2, 0.12, 45, 100000));
  EXPECT_FALSE(mfig_mercator_point(ctx, 0, 7, 7));
  EXPECT_EQ(ctx.solves, ctx.limit);
}

TEST(ModelFigureMapPoints, TheFirstInputNamedEllipsoidIsPassedOn) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> inputs;
    std::optional<std::string> passed;
  };
  const Case cases[] = {
      {{{"ellipsoid", "GRS80"}, {"lat1", "1"}, {"ellipsoid", "WGS84"}}, "GRS80"},
      {{{"lat1", "1"}, {"Ellipsoid", "WGS84"}}, std::nullopt},  // another name
      {{{"lat1", "1"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::vector<NamedInput> inputs = SolvedContext::texts(c.inputs);
    FigureContext ctx{&model_get(), "orv_geodesic_destination", inputs, nullptr, std::nullopt, 0, 400};
    const std::vector<NamedInput> passed = mfig_ellipsoid_input(ctx);
    if (!c.passed) {
      EXPECT_TRUE(passed.empty());
      // Without it the capability refuses the point, and the solve still counts.
      EXPECT_FALSE(mfig_geodesic_destination_point(ctx, 1, 2, 3, 1000));
      EXPECT_EQ(ctx.solves, 1u);
      continue;
    }
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].name, "ellipsoid");
    EXPECT_EQ(passed[0].value, InputValue::text(*c.passed));
    EXPECT_TRUE(mfig_geodesic_destination_point(ctx, 1, 2, 3, 1000));
  }
}

// --- The figures of orv_geodesic_destination ---

TEST(ModelFigureGeodesyMaps, DestinationFiguresLeadTheReply) {
  const std::string reply = fig_entry(
      model_get(),
      R"({"key":"orv_geodesic_destination","inputs":{"lat1":"52.2","lon1":"0.12","azimuth":"45",)"
      R"("distance":"100 km","ellipsoid":"WGS84"},"clock":false})");
  const Result<Json> figures = json_parse(reply);
  ASSERT_TRUE(figures);
  ASSERT_GE(figures->size(), 3u);
  const Json& map = figures->items()[0];
  EXPECT_EQ(map.string_or("slug"), "orv-geodesic-destination-map");
  EXPECT_EQ(map.string_or("kind"), "map");
  EXPECT_EQ(map.string_or("title"), "Geodesic against rhumb line to the destination");
  const Json& circles = figures->items()[1];
  EXPECT_EQ(circles.string_or("slug"), "orv-geodesic-destination-map-2");
  EXPECT_EQ(circles.string_or("title"), "Geodesic circles round the starting point");
  EXPECT_EQ(figures->items()[2].string_or("slug"), "orv-geodesic-destination-live-1");
}

TEST(ModelFigureGeodesyMaps, DestinationFiguresKeepToTheirSolves) {
  SolvedContext s = destination("52.2", "0.12", "45", "100 km");
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  const std::optional<Figure> map = mfig_geodesic_vs_rhumb_destination(s.ctx);
  ASSERT_TRUE(map);
  EXPECT_LE(s.ctx.solves, 59u);
  const std::uint64_t after_map = s.ctx.solves;
  const std::optional<Figure> circles = mfig_geodesic_circles(s.ctx);
  ASSERT_TRUE(circles);
  EXPECT_EQ(s.ctx.solves - after_map, 126u);  // 111 for the circles, 15 along the route

  EXPECT_TRUE(map->caption.starts_with(
      "From latitude 52.2°, longitude 0.12° the geodesic leaves at azimuth 45° for 100 km and arrives at 52.8308°, "
      "1.16915° (arriving azimuth 45.8325°); the rhumb line to the same point keeps bearing "))
      << map->caption;
  EXPECT_NE(map->caption.find(" km. Each path is 14 destination points computed by the model"), std::string::npos);
  // Each path is the start and 14 points, the geodesic in rose under the green rhumb line's legend.
  const auto rhumb_paths = svg_path_numbers(map->svg, R"(<path class="kop-c2" d=")");
  const auto geodesic_paths = svg_path_numbers(map->svg, R"(<path class="kop-c" d=")");
  ASSERT_EQ(rhumb_paths.size(), 1u);
  ASSERT_EQ(geodesic_paths.size(), 1u);
  EXPECT_EQ(rhumb_paths[0].size(), 30u);
  EXPECT_EQ(geodesic_paths[0].size(), 30u);
  EXPECT_TRUE(svg_has_text(map->svg, "start"));
  EXPECT_TRUE(svg_has_text(map->svg, "52.8308°, 1.16915°"));
  EXPECT_TRUE(svg_has_text(map->svg, "geodesic, 100 km"));
  EXPECT_TRUE(test::fig_renders(map->svg));

  EXPECT_TRUE(circles->caption.starts_with(
      "Destinations from latitude 52.2°, longitude 0.12° at every 10° of azimuth for distances 100 km, 200 km and "
      "400 km, each point a run of the model (111 runs), drawn in longitude and latitude"))
      << circles->caption;
  EXPECT_NE(circles->caption.find("Marked: the geodesic at azimuth 45° for 100 km, drawn through 15 destinations "
                                  "along it, → 52.8308°, 1.16915°, arriving at azimuth 45.8325°."),
            std::string::npos);
  EXPECT_EQ(svg_path_numbers(circles->svg, R"(<path class="kop-c" d=")").at(0).size(), 34u);  // start, 15, end
  for (const char* head : {R"(<path class="kop-c4" d=")", R"(<path class="kop-c3" d=")", R"(<path class="kop-c2" d=")"}) {
    const auto circle = svg_path_numbers(circles->svg, head);
    ASSERT_EQ(circle.size(), 1u) << head;
    EXPECT_EQ(circle[0].size(), 74u) << head;  // 37 points
  }
  EXPECT_TRUE(test::fig_renders(circles->svg));

  // The dispatcher runs both on one context: at most 185 solves together.
  SolvedContext d = destination("52.2", "0.12", "45", "100 km");
  const std::vector<Figure> figures = mfig_dispatch(d.ctx);
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].slug, "orv-geodesic-destination-map");
  EXPECT_EQ(figures[1].slug, "orv-geodesic-destination-map-2");
  EXPECT_LE(d.ctx.solves, 185u);
}

// A destination a metre or less away is written with the digits that tell it from the start: with six,
// 48.8583936 read as the start's 48.8584. The arrival's text, read back, is the answer's point.
TEST(ModelFigureGeodesyMaps, ArrivalNearTheStartReadsApartFromIt) {
  const std::regex arrival(R"((?:arrives at|→) (-?[0-9.]+)°, (-?[0-9.]+)°)");
  for (const char* distance : {"1 m", "0.5 m", "3 cm"}) {
    SolvedContext geodesic = destination("48.8584", "2.2946", "135", distance);
    SolvedContext rhumb("orv_rhumb_line_destination", {{"lat1", "48.8584"},
                                                       {"lon1", "2.2946"},
                                                       {"bearing", "135"},
                                                       {"distance", distance},
                                                       {"ellipsoid", "WGS84"}});
    for (SolvedContext* s : {&geodesic, &rhumb}) {
      ASSERT_EQ(s->answer.outcome, Outcome::Solved) << distance;
      const auto lat2 = engine_answer_number(s->answer, "lat2"), lon2 = engine_answer_number(s->answer, "lon2");
      ASSERT_TRUE(lat2 && lon2);
      std::vector<Figure> figures = mfig_dispatch(s->ctx);
      ASSERT_FALSE(figures.empty()) << distance;
      for (const Figure& f : figures) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(f.caption, m, arrival)) << f.caption;
        EXPECT_NE(m[1].str(), "48.8584") << f.caption;
        EXPECT_NE(m[2].str(), "2.2946") << f.caption;
        EXPECT_NEAR(std::stod(m[1].str()), *lat2, 1e-12 + std::fabs(*lat2 - 48.8584)) << f.caption;
        EXPECT_NEAR(std::stod(m[2].str()), *lon2, 1e-12 + std::fabs(*lon2 - 2.2946)) << f.caption;
        EXPECT_NE(f.svg.find(m[1].str() + "°, " + m[2].str() + "°"), std::string::npos) << f.caption;
      }
    }
  }
}

TEST(ModelFigureGeodesyMaps, WhatIsLeftWhenAFigureCannotBeDrawn) {
  // Near the pole the Mercator projection refuses the start: only the circles come.
  SolvedContext polar = destination("89.6", "10", "45", "10 km");
  ASSERT_EQ(polar.answer.outcome, Outcome::Solved);
  std::vector<Figure> figures = mfig_dispatch(polar.ctx);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].slug, "orv-geodesic-destination-map-2");

  // The capability refuses a distance of 0, so the context is built: neither figure, and no solve.
  SolvedContext zero = destination("52.2", "0.12", "45", "100 km");
  zero.set_si("distance", 0);
  EXPECT_TRUE(mfig_dispatch(zero.ctx).empty());
  EXPECT_EQ(zero.ctx.solves, 0u);

  // With 42 solves left the first circle is whole, the second has 5 points and is dropped, the third has
  // none, and the route has its two ends only; the caption names the one circle drawn.
  SolvedContext late = destination("52.2", "0.12", "45", "100 km");
  late.ctx.solves = late.ctx.limit - 42;
  const std::optional<Figure> circles = mfig_geodesic_circles(late.ctx);
  ASSERT_TRUE(circles);
  EXPECT_EQ(svg_path_numbers(circles->svg, R"(<path class="kop-c4" d=")").size(), 1u);
  EXPECT_TRUE(svg_path_numbers(circles->svg, R"(<path class="kop-c3" d=")").empty());
  EXPECT_TRUE(svg_has_text(circles->svg, "100 km away"));
  EXPECT_FALSE(svg_has_text(circles->svg, "200 km away"));
  EXPECT_NE(circles->caption.find("for the distance 100 km, each point a run of the model (42 runs)"), std::string::npos);
}

TEST(ModelFigureGeodesyMaps, MercatorPathsCrossTheAntimeridianWhole) {
  // The start at 179.6° puts the central meridian at 180°; the paths run east past it without a jump.
  SolvedContext s = destination("10", "179.6", "80", "1500 km");
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  const std::optional<Figure> map = mfig_geodesic_vs_rhumb_destination(s.ctx);
  ASSERT_TRUE(map);
  for (const char* head : {R"(<path class="kop-c" d=")", R"(<path class="kop-c2" d=")"}) {
    const auto paths = svg_path_numbers(map->svg, head);
    ASSERT_EQ(paths.size(), 1u);
    expect_eastward_without_jump(path_xs(paths[0]), 40);
  }
  // The start lies a little west of the central meridian: x = Mercator easting of -0.4° from it.
  const std::optional<MfigPoint> start = mfig_mercator_point(s.ctx, 10, 179.6, mfig_mercator_meridian(179.6));
  const std::optional<MfigPoint> east = mfig_mercator_point(s.ctx, 10, 181, 180);
  ASSERT_TRUE(start && east);
  EXPECT_LT(start->x, 0);
  EXPECT_NEAR(east->x, -2.5 * start->x, 1e-5);
}

TEST(ModelFigureGeodesyMaps, RhumbRaysOnTheMercatorMap) {
  SolvedContext s("orv_rhumb_line_destination", {{"lat1", "52.2"},
                                                 {"lon1", "0.12"},
                                                 {"bearing", "45"},
                                                 {"distance", "1000 km"},
                                                 {"ellipsoid", "WGS84"}});
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  const std::vector<Figure> figures = mfig_dispatch(s.ctx);
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  EXPECT_EQ(f.slug, "orv-rhumb-line-destination-map");
  EXPECT_EQ(f.title, "Rhumb lines are straight on a Mercator map");
  EXPECT_LE(s.ctx.solves, 123u);
  const auto rays = svg_path_numbers(f.svg, R"(<path class="kop-c4" d=")");
  ASSERT_EQ(rays.size(), 12u);
  for (const auto& ray : rays) {
    ASSERT_EQ(ray.size(), 12u);  // the start and 5 samples
    // Straight: every sample on the line from the start to the last one.
    const double dx = ray[10] - ray[0], dy = ray[11] - ray[1];
    for (std::size_t i = 2; i < 10; i += 2)
      EXPECT_NEAR((ray[i] - ray[0]) * dy - (ray[i + 1] - ray[1]) * dx, 0, 0.2 * std::hypot(dx, dy));
  }
  for (const char* bearing : {"0°", "30°", "180°", "330°"}) EXPECT_TRUE(svg_has_text(f.svg, bearing)) << bearing;
  EXPECT_TRUE(svg_has_text(f.svg, "bearings every 30°, 3,000 km"));
  EXPECT_TRUE(svg_has_text(f.svg, "bearing 45, 1,000 km"));
  EXPECT_TRUE(f.caption.starts_with(
      "Rhumb lines from latitude 52.2°, longitude 0.12° at bearings 0° to 330° for 3,000 km, every point a destination "
      "returned by the model and projected by its Mercator projection (60 points): each constant-bearing path is a "
      "straight ray on this map. Marked: bearing 45° for 1,000 km → "))
      << f.caption;
  EXPECT_TRUE(test::fig_renders(f.svg));

  s.set_si("distance", 0);
  EXPECT_FALSE(mfig_rhumb_on_mercator(s.ctx));
}

// A rhumb line that winds round the world more than once (40,000 km east at 60° is about two turns)
// ends where its easting takes it, not a turn short: along the parallel the marked line is a third of
// the ray that heads the same way three times as far.
TEST(ModelFigureGeodesyMaps, WindingRhumbLineEndsWhereItsEastingTakesIt) {
  for (const char* bearing : {"90", "89.99", "270"}) {
    SolvedContext s("orv_rhumb_line_destination", {{"lat1", "60"},
                                                   {"lon1", "0"},
                                                   {"bearing", bearing},
                                                   {"distance", "40000 km"},
                                                   {"ellipsoid", "WGS84"}});
    ASSERT_EQ(s.answer.outcome, Outcome::Solved) << bearing;
    const std::optional<Figure> f = mfig_rhumb_on_mercator(s.ctx);
    ASSERT_TRUE(f) << bearing;
    const auto marked = svg_path_numbers(f->svg, R"(<path class="kop-c" d=")");
    ASSERT_EQ(marked.size(), 1u);
    ASSERT_EQ(marked[0].size(), 4u);
    const double along = marked[0][2] - marked[0][0];
    double farthest = 0;  // the ray that heads the marked line's way
    for (const auto& ray : svg_path_numbers(f->svg, R"(<path class="kop-c4" d=")"))
      if ((ray[ray.size() - 2] - ray[0]) * along > farthest * along) farthest = ray[ray.size() - 2] - ray[0];
    EXPECT_NEAR(farthest / along, 3, 0.03) << bearing;
  }
}

// --- Longitude-latitude maps ---

TEST(ModelFigureGeodesyMaps, MidpointAcrossTheAntimeridian) {
  SolvedContext s("orv_geodesic_midpoint",
                  {{"lat1", "10"}, {"lon1", "170"}, {"lat2", "20"}, {"lon2", "-170"}, {"ellipsoid", "WGS84"}});
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  const std::optional<Figure> f = mfig_geodesic_midpoint(s.ctx);
  ASSERT_TRUE(f);
  EXPECT_LE(s.ctx.solves, 21u);
  EXPECT_EQ(f->slug, "orv-geodesic-midpoint-map");
  // From x 170 to 190, the two ends at the frame's 4 % margins, the labels with the stated longitudes.
  const auto paths = svg_path_numbers(f->svg, R"(<path class="kop-c" d=")");
  ASSERT_EQ(paths.size(), 1u);
  const std::vector<double> xs = path_xs(paths[0]);
  ASSERT_EQ(xs.size(), 21u);
  expect_eastward_without_jump(xs, 40);
  EXPECT_NEAR(xs.front(), k_plot_frame.left + k_plot_frame.width() * 0.04 / 1.08, 0.06);
  EXPECT_NEAR(xs.back(), k_plot_frame.right - k_plot_frame.width() * 0.04 / 1.08, 0.06);
  EXPECT_TRUE(svg_has_text(f->svg, "10°, 170°"));
  EXPECT_TRUE(svg_has_text(f->svg, "20°, -170°"));
  EXPECT_NE(f->svg.find(">midpoint "), std::string::npos);
  EXPECT_TRUE(f->caption.starts_with("The geodesic from 10°, 170° to 20°, -170° drawn in longitude and latitude: 20 "
                                     "destination points along the initial azimuth "))
      << f->caption;
  EXPECT_TRUE(test::fig_renders(f->svg));

  // The midpoint's distance must agree with the projection's.
  s.set_value("distance", Json(1000.0));
  EXPECT_FALSE(mfig_geodesic_midpoint(s.ctx));
}

TEST(ModelFigureGeodesyMaps, RhumbLineAgainstTheGeodesic) {
  SolvedContext s("orv_rhumb_line_inverse",
                  {{"lat1", "40"}, {"lon1", "-74"}, {"lat2", "51.5"}, {"lon2", "0"}, {"ellipsoid", "WGS84"}});
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  const std::optional<Figure> f = mfig_rhumb_vs_geodesic(s.ctx);
  ASSERT_TRUE(f);
  EXPECT_LE(s.ctx.solves, 33u);
  const auto rhumb = svg_path_numbers(f->svg, R"(<path class="kop-c" d=")");
  const auto geodesic = svg_path_numbers(f->svg, R"(<path class="kop-c3" d=")");
  ASSERT_EQ(rhumb.size(), 1u);
  ASSERT_EQ(geodesic.size(), 1u);
  EXPECT_EQ(rhumb[0].size(), 34u);
  EXPECT_EQ(geodesic[0].size(), 34u);
  // Both end at the two stated points.
  EXPECT_NEAR(rhumb[0][32], geodesic[0][32], 0.05);
  EXPECT_NEAR(rhumb[0][33], geodesic[0][33], 0.05);
  EXPECT_NE(f->caption.find(" from the model's geodesic runs) is shorter."), std::string::npos) << f->caption;
  EXPECT_TRUE(svg_has_text(f->svg, "40°, -74°"));
  EXPECT_TRUE(svg_has_text(f->svg, "51.5°, 0°"));
  EXPECT_TRUE(test::fig_renders(f->svg));

  // A rhumb line that misses the target gives no figure.
  s.set_si("lat2", 51.6);
  EXPECT_FALSE(mfig_rhumb_vs_geodesic(s.ctx));
}

// --- Paths over a pole and past the map's edge ---

// The subpaths of the first path element that starts with `head`, each as its x, y pairs.
std::vector<std::vector<MfigPoint>> subpaths(std::string_view svg, std::string_view head) {
  std::vector<std::vector<MfigPoint>> out;
  const std::size_t at = svg.find(head);
  if (at == std::string_view::npos) return out;
  const std::size_t start = at + head.size();
  const std::string data(svg.substr(start, svg.find('"', start) - start));
  for (std::size_t m = data.find('M'); m != std::string::npos;) {
    const std::size_t next = data.find('M', m + 1);
    std::string piece = data.substr(m + 1, next == std::string::npos ? std::string::npos : next - m - 1);
    for (char& c : piece)
      if (c == 'L' || c == ',') c = ' ';
    std::vector<MfigPoint>& points = out.emplace_back();
    const char* p = piece.c_str();
    char* end = nullptr;
    for (double x = std::strtod(p, &end); end != p; x = std::strtod(p, &end)) {
      p = end;
      const double y = std::strtod(p, &end);
      p = end;
      points.push_back({x, y});
    }
    m = next;
  }
  return out;
}

TEST(TruthPolesFigures, LongitudesFollowTheHeadingAndBreakAtTheSeam) {
  struct Along {
    double x, previous, heading, expected;
  };
  const Along cases[] = {
      {-120, 170, 60, 240},   // east across the antimeridian
      {-100, 10, 80, 260},    // east by more than half a turn: not folded back west
      {100, 10, 280, -260},   // west by more than half a turn
      {10 - 1e-12, 10, 90, 10 - 1e-12},  // rounding does not add a turn
      {180, 0, 0, 180},       // along a meridian over the pole: the nearest value
      {-175, 175, 180, 185},
  };
  for (const Along& c : cases)
    EXPECT_EQ(mfig_continuous_lon_along(c.x, c.previous, c.heading), c.expected) << c.x << " after " << c.previous;

  // Crossing the east edge of the turn round 0: the crossing point ends one piece and starts the next.
  const MfigPoint crossing[] = {{170, 0}, {190, 10}};
  const std::vector<MfigPoint> broken = mfig_break_at_seam(crossing, 0);
  ASSERT_EQ(broken.size(), 5u);
  EXPECT_EQ(broken[1].x, 180);
  EXPECT_EQ(broken[1].y, 5);
  EXPECT_TRUE(std::isnan(broken[2].x));
  EXPECT_EQ(broken[3].x, -180);
  EXPECT_EQ(broken[3].y, 5);
  EXPECT_EQ(broken[4].x, -170);
  // A path that stays within the turn comes back as it was.
  const MfigPoint inside[] = {{-179, 1}, {0, 2}, {180, 3}};
  const std::vector<MfigPoint> kept = mfig_break_at_seam(inside, 0);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[2].x, 180);
}

TEST(TruthPolesFigures, RhumbRaysNearThePoleAreStraightRays) {
  SolvedContext s("orv_rhumb_line_destination", {{"lat1", "75"},
                                                 {"lon1", "0"},
                                                 {"bearing", "30"},
                                                 {"distance", "1000 km"},
                                                 {"ellipsoid", "WGS84"}});
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  const std::optional<Figure> f = mfig_rhumb_on_mercator(s.ctx);
  ASSERT_TRUE(f);
  const auto rays = svg_path_numbers(f->svg, R"(<path class="kop-c4" d=")");
  ASSERT_GE(rays.size(), 10u);
  std::size_t long_rays = 0;
  for (const auto& ray : rays) {
    ASSERT_GE(ray.size(), 4u);
    const std::size_t n = ray.size();
    // Straight, and each sample farther from the start than the one before: no fold back.
    const double dx = ray[n - 2] - ray[0], dy = ray[n - 1] - ray[1];
    double reached = 0;
    for (std::size_t i = 2; i + 1 < n; i += 2) {
      EXPECT_NEAR((ray[i] - ray[0]) * dy - (ray[i + 1] - ray[1]) * dx, 0, 0.2 * std::hypot(dx, dy));
      const double along = (ray[i] - ray[0]) * dx + (ray[i + 1] - ray[1]) * dy;
      EXPECT_GT(along, reached) << "sample " << i / 2;
      reached = along;
    }
    long_rays += n == 12;
  }
  EXPECT_GE(long_rays, 6u);  // the rays at 60° and 300° among them, each its 5 samples
  for (const char* bearing : {"60°", "300°"}) EXPECT_TRUE(svg_has_text(f->svg, bearing)) << bearing;
}

TEST(TruthPolesFigures, CircleRoundAPoleIsBrokenWhereItWraps) {
  // 8000 km from 40° N reaches past the pole: the circle wraps once round the map.
  SolvedContext s = destination("40", "0", "45", "8000 km");
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  const std::optional<Figure> circles = mfig_geodesic_circles(s.ctx);
  ASSERT_TRUE(circles);
  const auto pieces = subpaths(circles->svg, R"(<path class="kop-c4" d=")");
  ASSERT_GE(pieces.size(), 2u);  // broken at the seam
  double low = 1e9, high = -1e9;
  for (const auto& piece : pieces)
    for (std::size_t i = 0; i < piece.size(); ++i) {
      low = std::min(low, piece[i].x);
      high = std::max(high, piece[i].x);
      if (i) {
        EXPECT_LT(std::fabs(piece[i].x - piece[i - 1].x), 408 / 3.0) << "a line across the map";
      }
    }
  EXPECT_GT(high - low, 0.8 * 408);  // yet it spans the whole turn
  EXPECT_TRUE(test::fig_renders(circles->svg));

  // A circle that does not wrap stays one piece.
  SolvedContext near = destination("40", "0", "45", "1000 km");
  const std::optional<Figure> small = mfig_geodesic_circles(near.ctx);
  ASSERT_TRUE(small);
  EXPECT_EQ(subpaths(small->svg, R"(<path class="kop-c4" d=")").size(), 1u);
}

}  // namespace
}  // namespace telvar::model

namespace telvar::model {
namespace {

// From 89.5° N the geodesic crosses the pole within 60 km: on these axes it runs up its meridian to the
// line of the pole, along it, and down the meridian it leaves by, one path from the start dot to the end
// marker. It was broken at the pole, so the marked path began 170° of longitude from the start. The
// circles all go round the pole, so the map takes the turn of -180° to 180°, not 0° to 350° round the start.
TEST(TruthPolesFigures, GeodesicOverThePoleLeavesFromItsStart) {
  SolvedContext s = destination("89.5", "170", "10", "15000 km");
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  const std::optional<Figure> circles = mfig_geodesic_circles(s.ctx);
  ASSERT_TRUE(circles);
  const auto route = subpaths(circles->svg, R"(<path class="kop-c" d=")");
  ASSERT_EQ(route.size(), 1u);
  const std::vector<double> start = testing_support::svg_attr_numbers(circles->svg, R"(<circle class="kop-d")", "cx");
  ASSERT_EQ(start.size(), 1u);
  EXPECT_NEAR(route[0].front().x, start[0], 0.11);
  EXPECT_TRUE(svg_has_text(circles->svg, "-100"));
  EXPECT_FALSE(svg_has_text(circles->svg, "300"));
  EXPECT_TRUE(test::fig_renders(circles->svg));
}

// Maps in degrees across 180° are drawn unwrapped, and their longitude ticks still read as longitudes:
// a path from 170° to −160° has ticks 175, 180, −175, never 185 or 200.
TEST(ModelFigureMapPoints, LongitudeTicksReadAsLongitudesAcross180) {
  struct Case {
    const char* key;
    std::vector<std::pair<std::string, std::string>> inputs;
  };
  const Case cases[] = {
      {"orv_geodesic_midpoint", {{"lat1", "60"}, {"lon1", "170"}, {"lat2", "55"}, {"lon2", "-160"}, {"ellipsoid", "WGS84"}}},
      {"orv_rhumb_line_inverse", {{"lat1", "-33.9"}, {"lon1", "151.2"}, {"lat2", "-12.05"}, {"lon2", "-77.05"}, {"ellipsoid", "WGS84"}}},
      {"orv_web_map_tile", {{"lat", "-85"}, {"lon", "-179.9"}, {"zoom", "1"}}},
      {"orv_mgrs_encode", {{"lat", "-79.9"}, {"lon", "179.99"}}},
  };
  const std::regex x_tick(R"(<text class="kop-t" x="[^"]*" y="298" text-anchor="middle">(-|\u2212)?([0-9.]+)</text>)");
  for (const Case& c : cases) {
    std::size_t maps = 0;
    for (const Figure& f : fig_plan(model_get(), c.key, SolvedContext::texts(c.inputs), std::nullopt, std::nullopt,
                                    std::nullopt, std::nullopt, false)) {
      if (f.svg.find(">longitude (\u00b0)<") == std::string::npos) continue;
      ++maps;
      std::size_t ticks = 0;
      for (auto it = std::sregex_iterator(f.svg.begin(), f.svg.end(), x_tick); it != std::sregex_iterator(); ++it) {
        ++ticks;
        EXPECT_LE(std::stod((*it)[2].str()), 180.0) << c.key << " " << f.slug << ": " << (*it)[0];
      }
      EXPECT_GE(ticks, 2u) << c.key << " " << f.slug;
    }
    EXPECT_GE(maps, 1u) << c.key;
  }
}

}  // namespace
}  // namespace telvar::model
