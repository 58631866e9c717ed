// Figures of Earth-centred and local frames, the sky plot of look angles and the polygon area at three
// latitudes, on real solves of the model; and the arrow between two points of a plot frame.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "fig_render.h"
#include "fig_svg_elements.h"
#include "figure_context_support.h"
#include "drawings/dispatch.h"
#include "drawings/geodesy/geodesy_figures.h"
#include "drawings/points.h"

namespace telvar::model {
namespace {

using testing_support::svg_has_text;
using testing_support::svg_path_numbers;
using testing_support::SolvedContext;

// --- Arrow ---

TEST(ModelFigureArrow, StopsShortOfItsEndAndSkipsWhatCannotBeDrawn) {
  // Data and pixels coincide on this frame.
  struct Case {
    double x2, gap, tip_x;
  };
  for (const Case& c : {Case{300, 0, 300}, Case{300, 4, 296}}) {
    PlotFrame frame = mfig_frame_over(96, 504, 278, 44);
    mfig_arrow(frame, 200, 150, c.x2, 150, 2, c.gap);
    const auto shaft = svg_path_numbers(frame.body, R"(<path class="kop-c3" d=")");
    const auto head = svg_path_numbers(frame.body, R"(<path class="kop-d3" d=")");
    ASSERT_EQ(shaft.size(), 1u);
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(shaft[0], (std::vector<double>{200, 150, c.tip_x - 9, 150}));  // to the head's base
    // The tip, then the corners 4.5 px either side of the base: 9 px long and 9 px wide.
    EXPECT_EQ(head[0], (std::vector<double>{c.tip_x, 150, c.tip_x - 9, 154.5, c.tip_x - 9, 145.5}));
    EXPECT_TRUE(frame.legend.empty());
  }
  PlotFrame frame = mfig_frame_over(96, 504, 278, 44);
  mfig_arrow(frame, 200, 150, 200.3, 150.4, 0, 0);  // 0.5 px apart
  mfig_arrow(frame, 200, 150, std::numeric_limits<double>::quiet_NaN(), 150, 0, 0);
  frame.x.logarithmic = true;
  frame.x.low = 1;
  mfig_arrow(frame, 0, 150, 10, 150, 0, 0);  // x1 <= 0 on a logarithmic axis
  EXPECT_EQ(frame.body, "");
}

// --- Earth-centred frame ---

TEST(ModelFigureEarthFrames, EarthCentredFrameTracesTheMeridianAndTheEquator) {
  SolvedContext s("orv_geodetic_to_ecef", {{"lat", "52.2"}, {"lon", "0.12"}, {"h", "100"}, {"ellipsoid", "WGS84"}});
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  const std::vector<Figure> figures = mfig_dispatch(s.ctx);
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  EXPECT_EQ(s.ctx.solves, 111u);
  EXPECT_EQ(f.slug, "orv-geodetic-to-ecef-frames");
  EXPECT_EQ(f.title, "Geodetic point in Earth-centred coordinates");
  EXPECT_NE(f.svg.find(R"(viewBox="0 0 520 680")"), std::string::npos);
  const auto outlines = svg_path_numbers(f.svg, R"(<path class="kop-c4" d=")");
  ASSERT_EQ(outlines.size(), 2u);
  EXPECT_EQ(outlines[0].size(), 150u);  // 75 points, closed
  EXPECT_EQ(outlines[0][0], outlines[0][148]);
  EXPECT_EQ(outlines[1].size(), 74u);  // 37 points of the equator
  EXPECT_TRUE(svg_has_text(f.svg, "meridian of 0.12°"));
  EXPECT_TRUE(f.caption.starts_with("The point latitude 52.2°, longitude 0.12°, height 100 m in Earth-centred, "
                                    "Earth-fixed coordinates as returned: X = "))
      << f.caption;
  EXPECT_TRUE(test::fig_renders(f.svg));

  // One run refused at the limit: no outline drawn in part.
  SolvedContext late("orv_geodetic_to_ecef", {{"lat", "52.2"}, {"lon", "0.12"}, {"h", "100"}, {"ellipsoid", "WGS84"}});
  late.ctx.solves = late.ctx.limit - 110;
  EXPECT_FALSE(mfig_ecef_frame(late.ctx));
}

// --- Height section ---

TEST(ModelFigureEarthFrames, HeightSectionWindow) {
  struct Case {
    double h, w;
  };
  for (const Case& c : {Case{0, 1.5}, {16650, 1.5}, {-16650, 1.5}, {740000, 10}, {3e6, 30}})
    EXPECT_NEAR(mfig_height_section_half_width(c.h), c.w, 1e-12) << c.h;

  // 3000 km above the equator: the window reaches its limit.
  SolvedContext high("orv_ecef_to_geodetic", {{"X", "9378137"}, {"Y", "0"}, {"Z", "0"}, {"ellipsoid", "WGS84"}});
  ASSERT_EQ(high.answer.outcome, Outcome::Solved);
  const std::optional<Figure> f = mfig_height_section(high.ctx);
  ASSERT_TRUE(f);
  EXPECT_EQ(high.ctx.solves, 15u);
  EXPECT_NE(f->caption.find(" at ±30° round the returned latitude"), std::string::npos) << f->caption;
  EXPECT_NE(f->caption.find(" and the point 3,000 km above it; "), std::string::npos) << f->caption;
  EXPECT_TRUE(svg_has_text(f->svg, "the stated point"));
  EXPECT_TRUE(svg_has_text(f->svg, "foot at latitude 0°"));
  EXPECT_TRUE(test::fig_renders(f->svg));
}

TEST(ModelFigureEarthFrames, HeightSectionDrawsOnlyWhatConvertsBack) {
  // On the prime meridian X is the distance from the axis, so moving X moves the stated point by as
  // much; the tolerance there is 6378 km * 1e-6 + 1 m, about 7.4 m.
  struct Case {
    double moved;
    bool drawn;
  };
  for (const Case& c : {Case{0, true}, {5, true}, {-5, true}, {10, false}}) {
    SolvedContext s("orv_ecef_to_geodetic", {{"X", "6378137"}, {"Y", "0"}, {"Z", "1000"}, {"ellipsoid", "WGS84"}});
    ASSERT_EQ(s.answer.outcome, Outcome::Solved);
    s.set_si("X", 6378137 + c.moved);
    EXPECT_EQ(mfig_height_section(s.ctx).has_value(), c.drawn) << c.moved;
  }
}

// --- East-north-up frames ---

TEST(ModelFigureEarthFrames, EastNorthUpPanels) {
  // Straight up: the plan has no arrow, only the origin and the marker.
  SolvedContext up("orv_enu_to_geodetic", {{"lat0", "52.2"},
                                          {"lon0", "0.12"},
                                          {"h0", "10"},
                                          {"e", "0"},
                                          {"n", "0"},
                                          {"u", "500"},
                                          {"ellipsoid", "WGS84"}});
  ASSERT_EQ(up.answer.outcome, Outcome::Solved);
  const std::vector<Figure> inverse = mfig_dispatch(up.ctx);
  ASSERT_EQ(inverse.size(), 1u);
  const std::string& svg = inverse[0].svg;
  EXPECT_EQ(up.ctx.solves, 0u);
  EXPECT_EQ(inverse[0].title, "Local offset converted to a geodetic position");
  const std::size_t second_panel = svg.find("translate(0,340)");
  ASSERT_NE(second_panel, std::string::npos);
  const std::string plan = svg.substr(0, second_panel);
  EXPECT_EQ(plan.find(R"(<path class="kop-d")"), std::string::npos);  // no arrow head
  EXPECT_NE(plan.find(R"(<circle class="kop-d4")"), std::string::npos);
  EXPECT_TRUE(svg_has_text(plan, "origin"));
  EXPECT_TRUE(svg_has_text(plan, "e = 0 m, n = 0 m"));
  EXPECT_TRUE(svg_has_text(plan, "horizontal offset"));
  // The vertical plane has its arrow and the returned position in its legend.
  EXPECT_EQ(svg_path_numbers(svg.substr(second_panel), R"(<path class="kop-d3" d=")").size(), 1u);
  EXPECT_TRUE(svg_has_text(svg, "u = 500 m"));
  EXPECT_TRUE(svg_has_text(svg, "→ 52.2, 0.12, 510 m"));
  EXPECT_TRUE(inverse[0].caption.starts_with(
      "The local offset e = 0 m, n = 0 m, u = 500 m from the origin 52.2°, 0.12°, 10 m (inputs; top: the plan, "
      "bottom: the vertical plane through the target, the horizontal distance √(e² + n²) from the inputs) and the "
      "geodetic position the model returns for it: latitude 52.2°, longitude 0.12°, height 510 m."))
      << inverse[0].caption;
  EXPECT_TRUE(test::fig_renders(svg));

  SolvedContext forward("orv_geodetic_to_enu", {{"lat0", "52.2"},
                                               {"lon0", "0.12"},
                                               {"h0", "10"},
                                               {"lat", "52.25"},
                                               {"lon", "0.2"},
                                               {"h", "300"},
                                               {"ellipsoid", "WGS84"}});
  ASSERT_EQ(forward.answer.outcome, Outcome::Solved);
  const std::optional<Figure> f = mfig_enu_frame(forward.ctx, EnuDirection::Forward);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "East-north-up offset of a point");
  EXPECT_EQ(svg_path_numbers(f->svg, R"(<path class="kop-d" d=")").size(), 1u);  // the plan's arrow
  const std::optional<double> slant = engine_answer_number(forward.answer, "slant_range");
  ASSERT_TRUE(slant);
  EXPECT_TRUE(svg_has_text(f->svg, "slant range " + mfig_measure6(*slant) + " m"));
  EXPECT_TRUE(f->caption.starts_with("Local east-north-up coordinates of the point 52.25°, 0.2°, 300 m seen from the "
                                     "origin 52.2°, 0.12°, 10 m: returned e = "))
      << f->caption;
  EXPECT_TRUE(test::fig_renders(f->svg));
}

// A centimetre's offset: the returned position is written with the digits that tell it from the origin
// (six wrote "→ 51.5, -0.13", the origin itself), in the legend and the caption alike.
TEST(ModelFigureEarthFrames, PositionACentimetreOffReadsApartFromTheOrigin) {
  SolvedContext s("orv_enu_to_geodetic", {{"lat0", "51.5"},
                                         {"lon0", "-0.13"},
                                         {"h0", "11"},
                                         {"e", "0.01"},
                                         {"n", "-0.01"},
                                         {"u", "0.001"},
                                         {"ellipsoid", "WGS84"}});
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  const std::optional<Figure> f = mfig_enu_frame(s.ctx, EnuDirection::Inverse);
  ASSERT_TRUE(f);
  const auto lat = engine_answer_number(s.answer, "lat"), lon = engine_answer_number(s.answer, "lon"),
             h = engine_answer_number(s.answer, "h");
  ASSERT_TRUE(lat && lon && h);
  const std::string lat_text = mfig_num_apart(*lat, 51.5), lon_text = mfig_num_apart(*lon, -0.13);
  EXPECT_NE(lat_text, mfig_num6(51.5));
  EXPECT_NE(lon_text, mfig_num6(-0.13));
  EXPECT_TRUE(svg_has_text(f->svg, "→ " + lat_text + ", " + lon_text + ", " + mfig_measure6(*h) + " m")) << f->svg;
  EXPECT_NE(f->caption.find("latitude " + lat_text + "°, longitude " + lon_text + "°"), std::string::npos)
      << f->caption;
}

// --- Sky plot ---

TEST(ModelFigureSky, Projection) {
  struct Case {
    double azimuth, elevation, x, y;
  };
  const Case cases[] = {
      {0, 90, 250, 232},        // the zenith at the centre
      {123, 90, 250, 232},
      {90, 0, 425, 232},        // due east on the horizon
      {180, 0, 250, 407},       // south, down
      {270, 45, 162.5, 232},    // west, half way out
      {0, 60, 250, 232 - 175.0 / 3},
  };
  for (const Case& c : cases) {
    const MfigPoint p = mfig_sky_pixel(c.azimuth, c.elevation);
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.azimuth << " " << c.elevation;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.azimuth << " " << c.elevation;
  }
}

SolvedContext look_angles(std::string lat, std::string lon, std::string h) {
  return SolvedContext("orv_look_angles", {{"lat0", "52.2"},
                                           {"lon0", "0.12"},
                                           {"h0", "10"},
                                           {"lat", std::move(lat)},
                                           {"lon", std::move(lon)},
                                           {"h", std::move(h)},
                                           {"ellipsoid", "WGS84"}});
}

TEST(ModelFigureSky, TrackOfTargetsAlongTheLatitude) {
  // Geostationary targets from a northern station: an arc low in the south.
  SolvedContext s = look_angles("0", "10", "35786 km");
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  const std::vector<Figure> figures = mfig_dispatch(s.ctx);
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  EXPECT_EQ(s.ctx.solves, 37u);
  EXPECT_EQ(f.slug, "orv-look-angles-sky");
  EXPECT_NE(f.svg.find(R"(viewBox="0 0 520 440")"), std::string::npos);
  EXPECT_EQ(test::fig_count(f.svg, R"(<circle class="kop-c4" cx="250" cy="232" r=")"), 3u);
  const std::size_t dots = test::fig_count(f.svg, R"(<circle class="kop-d3")");
  EXPECT_GE(dots, 2u);
  EXPECT_LT(dots, 37u);  // the far ones are below the horizon
  EXPECT_NE(f.caption.find("and longitudes every 5° within 90° of 10° (the " + std::to_string(dots) +
                           " above the horizon). Marked: longitude 10°, azimuth "),
            std::string::npos)
      << f.caption;
  // Every fourth step is named; the stated one is not.
  for (const char* label : {"-70°", "-50°", "-10°", "50°", "70°"}) EXPECT_TRUE(svg_has_text(f.svg, label)) << label;
  EXPECT_FALSE(svg_has_text(f.svg, "10°"));
  EXPECT_FALSE(svg_has_text(f.svg, "-40°"));
  EXPECT_EQ(test::fig_count(f.svg, R"(<circle class="kop-m")"), 1u);
  EXPECT_TRUE(svg_has_text(f.svg, "station 52.2°, 0.12°"));
  EXPECT_TRUE(test::fig_renders(f.svg));

  // Targets across the antimeridian are named by longitudes within -180° .. 180° (-190° is 170°), in the
  // figure and its caption.
  for (const auto& [lat0, lon0, lon] : {std::array<const char*, 3>{"52.2", "0.12", "120"},
                                        std::array<const char*, 3>{"-70", "179", "-150"}}) {
    SolvedContext across("orv_look_angles", {{"lat0", lat0}, {"lon0", lon0}, {"h0", "50"}, {"lat", "0"},
                                             {"lon", lon}, {"h", "35786 km"}, {"ellipsoid", "WGS84"}});
    ASSERT_EQ(across.answer.outcome, Outcome::Solved) << across.answer.message;
    const std::optional<Figure> e = mfig_look_angles_sky(across.ctx);
    ASSERT_TRUE(e);
    std::size_t named = 0;
    for (const test::SvgElement& t : test::fig_elements(e->svg, "text")) {
      if (t.attribute("class") != "kop-lt" || t.text.empty() || t.text.find("°") == std::string::npos ||
          t.text.find_first_not_of("-0123456789.°") != std::string::npos)
        continue;
      const double x = std::stod(t.text);
      if (x > 0 && std::fmod(x, 30.0) == 0) continue;  // the azimuths round the horizon, 30° to 330°
      EXPECT_LE(std::fabs(x), 180.0) << lon << ": " << t.text;
      ++named;
    }
    EXPECT_GE(named, 1u) << lon;
    EXPECT_NE(e->caption.find(std::string("within 90° of ") + lon + "° ("), std::string::npos) << e->caption;
  }

  // A target on the far side of the Earth: no marker, no track, but the header, the caption and a note in
  // the empty sky that nothing is above the horizon ("the 0 above the horizon" and a bare sky before).
  SolvedContext below = look_angles("-30", "180", "0");
  ASSERT_EQ(below.answer.outcome, Outcome::Solved);
  const std::optional<Figure> b = mfig_look_angles_sky(below.ctx);
  ASSERT_TRUE(b);
  EXPECT_EQ(test::fig_count(b->svg, R"(<circle class="kop-m")"), 0u);
  EXPECT_EQ(b->svg.find(R"(<path class="kop-c3")"), std::string::npos);
  EXPECT_NE(b->svg.find(">az "), std::string::npos);
  EXPECT_NE(b->caption.find("(none above the horizon)"), std::string::npos) << b->caption;
  EXPECT_TRUE(svg_has_text(b->svg, "no target above"));
  EXPECT_TRUE(svg_has_text(b->svg, "the horizon"));
  EXPECT_TRUE(test::fig_renders(b->svg));
}

// --- Polygon area ---

SolvedContext polygon(std::string lats, std::string lons) {
  return SolvedContext("orv_geodesic_polygon_area",
                       {{"lats", std::move(lats)}, {"lons", std::move(lons)}, {"ellipsoid", "WGS84"}});
}

TEST(ModelFigurePolygonArea, CellsOfTheWorkedSquare) {
  const std::vector<double> lats{0, 0, 1, 1}, lons{0, 1, 1, 0};
  const std::optional<PolygonCells> cells = mfig_polygon_cells(lats, lons, 3);
  ASSERT_TRUE(cells);
  EXPECT_NEAR(cells->width, 173.333, 1e-3);
  EXPECT_NEAR(cells->bar_room, 143.333, 1e-3);
  for (const auto& [i, cx] : {std::pair{0, 86.667}, {1, 260.0}, {2, 433.333}})
    EXPECT_NEAR(cells->centre_x(i), cx, 1e-3);
  const std::vector<MfigPoint> square = mfig_polygon_cell_outline(*cells, 1, lats, lons);
  ASSERT_EQ(square.size(), 4u);
  EXPECT_NEAR(square[0].x, 200, 1e-9);
  EXPECT_NEAR(square[1].x, 320, 1e-9);  // 120 px wide
  EXPECT_NEAR(square[0].y, 190, 1e-9);
  EXPECT_NEAR(square[2].y, 70, 1e-9);   // and 120 px high

  // A tall outline is scaled by its latitude extent; no cells, no layout.
  const std::vector<double> tall_lats{0, 4, 4}, tall_lons{0, 0, 1};
  EXPECT_NEAR(mfig_polygon_cells(tall_lats, tall_lons, 2)->scale, 30, 1e-12);
  EXPECT_FALSE(mfig_polygon_cells(lats, lons, 0));

  SolvedContext s = polygon("[0, 0, 1, 1]", "[0, 1, 1, 0]");
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  const std::vector<Figure> figures = mfig_dispatch(s.ctx);
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  EXPECT_EQ(s.ctx.solves, 2u);
  EXPECT_EQ(f.slug, "orv-geodesic-polygon-area-polygons");
  EXPECT_NE(f.svg.find(R"(viewBox="0 0 520 300")"), std::string::npos);
  const auto first = svg_path_numbers(f.svg, R"(<path class="kop-c" d=")");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], (std::vector<double>{26.7, 190, 146.7, 190, 146.7, 70, 26.7, 70}));
  EXPECT_EQ(svg_path_numbers(f.svg, R"(<path class="kop-c3" d=")").size(), 1u);
  // The first, largest bar fills its room.
  EXPECT_NE(f.svg.find(R"(<rect class="kop-b" x="15.0" y="236" width="143.3" height="12"/>)"), std::string::npos);
  // Each cell headed "latitudes" over its range.
  for (const char* band : {"0° to 1°", "30° to 31°", "60° to 61°"})
    EXPECT_TRUE(svg_has_text(f.svg, band)) << band;
  EXPECT_TRUE(svg_has_text(f.svg, "the same shape in degrees; bars: the area"));
  EXPECT_TRUE(f.caption.starts_with(
      "The stated polygon (latitudes [0, 0, 1, 1], longitudes [0, 1, 1, 0]) and the same shape moved 30° and 60° "
      "toward the pole, each with the geodesic area and perimeter the model returns: moved 0°: "))
      << f.caption;
  EXPECT_NE(f.caption.find("; moved 60°: "), std::string::npos);
  EXPECT_TRUE(test::fig_renders(f.svg));
}

TEST(ModelFigurePolygonArea, PositionsPastTheCapabilitysLatitudesAreLeftOut) {
  struct Case {
    const char* lats;
    const char* lons;
    std::uint64_t solves;
    std::vector<const char*> bands;
  };
  const Case cases[] = {
      {"[30, 30, 40, 40]", "[0, 1, 1, 0]", 1, {"30° to 40°", "60° to 70°"}},
      // The 60° position would reach 88.5°, past what the capability takes: left out, not solved.
      {"[27.5, 27.5, 28.5, 28.5]", "[0, 1, 1, 0]", 1, {"27.5° to 28.5°", "57.5° to 58.5°"}},
      // Southern shapes move south.
      {"[-10, -12, -20, -14]", "[30, 35, 33, 28]", 2,
       {"-20° to -10°", "-50° to -40°", "-80° to -70°"}},
  };
  for (const Case& c : cases) {
    SolvedContext s = polygon(c.lats, c.lons);
    ASSERT_EQ(s.answer.outcome, Outcome::Solved) << c.lats;
    const std::optional<Figure> f = mfig_polygon_area_latitudes(s.ctx);
    ASSERT_TRUE(f) << c.lats;
    EXPECT_EQ(s.ctx.solves, c.solves) << c.lats;
    EXPECT_EQ(test::fig_count(f->svg, R"(<rect class="kop-b)"), c.bands.size()) << c.lats;
    for (const char* band : c.bands) EXPECT_TRUE(svg_has_text(f->svg, band)) << band;
    if (c.bands.size() == 2) {  // two cells 260 px wide: the second bar starts at 260 + 15
      EXPECT_NE(f->svg.find(R"(<rect class="kop-b2" x="275.0" y="236")"), std::string::npos) << c.lats;
    }
  }

  // No position at all (the capability itself refuses such a polygon, so the answer is edited): the note
  // alone, and a caption without positions.
  SolvedContext none = polygon("[0, 0, 1, 1]", "[0, 1, 1, 0]");
  const std::vector<NamedInput> polar = SolvedContext::texts(
      {{"lats", "[88.5, 88.5, 89.5, 89.5]"}, {"lons", "[0, 1, 1, 0]"}, {"ellipsoid", "WGS84"}});
  none.ctx.inputs = polar;
  const std::optional<Figure> f = mfig_polygon_area_latitudes(none.ctx);
  ASSERT_TRUE(f);
  EXPECT_EQ(none.ctx.solves, 0u);
  EXPECT_EQ(test::fig_count(f->svg, "<path class=\"kop-"), 0u);
  EXPECT_EQ(test::fig_count(f->svg, "<rect class=\"kop-b"), 0u);
  EXPECT_TRUE(svg_has_text(f->svg, "the same shape in degrees; bars: the area"));
  EXPECT_NE(f->caption.find("the model returns: . The same span"), std::string::npos) << f->caption;
  EXPECT_TRUE(test::fig_renders(f->svg));

  // Too few vertices, or lists of different lengths: no figure.
  for (const auto& [lats, lons] : {std::pair{"[0, 1]", "[0, 1]"}, {"[0, 1, 1]", "[0, 1]"}}) {
    const std::vector<NamedInput> inputs = SolvedContext::texts({{"lats", lats}, {"lons", lons}});
    none.ctx.inputs = inputs;
    EXPECT_FALSE(mfig_polygon_area_latitudes(none.ctx)) << lats;
  }
}

// Lengths and areas read in the unit a person picks for their size, never with a power of ten, and the
// values side by side share one; the stated value is kept (0.000246181 m² is 2.46181 cm²).
TEST(ModelFigurePolygonArea, LengthsAndAreasInAUnitOfTheirSize) {
  struct Case {
    double value, sized_by;
    const char *length, *area;
  };
  const Case cases[] = {
      {0.000246181441586, 0, "0.246181 mm", "2.46181 cm²"},
      {0.0757594, 0, "75.7594 mm", "757.594 cm²"},
      {0, 0, "0 m", "0 m²"},
      {-0.0142452, 0, "-14.2452 mm", "-142.452 cm²"},
      {640, 0, "640 m", "640 m²"},
      {443771, 0, "443.771 km", "44.3771 ha"},
      {1.23088e10, 0, "12,308,800 km", "12,308.8 km²"},
      {0.9e6, 1.1e6, "900 km", "0.9 km²"},  // one unit beside a larger value
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mfig_length_text(c.value, 6, c.sized_by), c.length) << c.value;
    EXPECT_EQ(mfig_area_text(c.value, 6, c.sized_by), c.area) << c.value;
  }
  // A polygon of a few square centimetres: its areas and perimeters on the figure in cm² and mm.
  SolvedContext s = polygon("[0, 0, 0.0000002]", "[0, 0.0000002, 0]");
  ASSERT_TRUE(s.solved());
  const std::optional<Figure> f = mfig_polygon_area_latitudes(s.ctx);
  ASSERT_TRUE(f);
  EXPECT_TRUE(svg_has_text(f->svg, "2.462 cm²")) << f->svg;
  EXPECT_TRUE(svg_has_text(f->svg, "perimeter 75.76 mm")) << f->svg;
  EXPECT_NE(f->caption.find("moved 0°: 2.46181 cm², perimeter 75.7594 mm;"), std::string::npos) << f->caption;
  for (const std::string* text : {&f->caption, &f->svg})
    for (const char* unit : {" km²", " km"}) EXPECT_EQ(text->find(unit), std::string::npos) << *text;
}

// A polygon a metre across spans latitudes that four digits write alike: each cell's heading tells its
// two ends apart ("51.5° to 51.50001°", not "51.5° to 51.5°").
TEST(ModelFigurePolygonArea, LatitudeSpanReadsAsASpan) {
  SolvedContext s = polygon("[51.5, 51.5, 51.50001, 51.50001]", "[-0.13, -0.12999, -0.12999, -0.13]");
  ASSERT_TRUE(s.solved());
  const std::optional<Figure> f = mfig_polygon_area_latitudes(s.ctx);
  ASSERT_TRUE(f);
  const std::regex span(R"(>(-?[0-9.]+)° to (-?[0-9.]+)°<)");
  std::size_t spans = 0;
  for (auto it = std::sregex_iterator(f->svg.begin(), f->svg.end(), span); it != std::sregex_iterator(); ++it, ++spans)
    EXPECT_NE((*it)[1].str(), (*it)[2].str()) << (*it)[0].str();
  EXPECT_EQ(spans, 2u);  // the stated place and 30° toward the pole
}

}  // namespace
}  // namespace telvar::model
