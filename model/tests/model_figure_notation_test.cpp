// The notation figures: UTM zones and MGRS squares, web-map tiles and geohash cells, the shaded cell they
// share, the degree-minute-second scale and the two-input fields, on real solves and on answers the tests
// write where the capabilities refuse the values the figure rules are about.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "fig_render.h"
#include "fig_svg_elements.h"
#include "drawings/dispatch.h"
#include "drawings/grids.h"
#include "drawings/notation/notation_figures.h"
#include "figures/style.h"
#include "model_figure_support.h"

namespace telvar::model {
namespace {

using test::built_answer;
using test::solve_texts;
using test::SolvedRequest;

TEST(ModelFigureZones, MgrsReferenceReading) {
  const std::tuple<const char*, bool, std::uint32_t, const char*> cases[] = {
      {"4QFJ12345678", true, 4, "FJ"},
      {"  4QFJ12345678 ", true, 4, "FJ"},
      {"32UNB", true, 32, "NB"},
      {"32UNA7166639109", true, 32, "NA"},
      {"4294967295UNB", true, 4294967295u, "NB"},
      {"32U", false, 0, ""},
      {"UNB123", false, 0, ""},
      {"99999999999UNA1234", false, 0, ""},  // the zone does not fit 32 bits
      {"4294967296UNB", false, 0, ""},
  };
  for (const auto& [text, readable, zone, letters] : cases) {
    const std::optional<MgrsSquare> read = mfig_read_mgrs(text);
    ASSERT_EQ(read.has_value(), readable) << text;
    if (!read) continue;
    EXPECT_EQ(read->zone, zone) << text;
    EXPECT_EQ(read->letters, letters) << text;
  }
}

TEST(ModelFigureZones, UtmZonesAsTheModelReturnsThem) {
  struct Case {
    const char* lat;
    const char* lon;
    std::size_t runs;
    std::vector<const char*> labels;
  };
  const Case cases[] = {
      // Five bands of 14 stretches of 3°: Norway's narrowed 31V and widened 32V drawn as they are.
      {"51.5", "-0.13", 70, {">31V<", ">32V<", ">30U<", ">27S<"}},
      {"78", "15", 42, {">31X<", ">33X<", ">35X<"}},  // the X band runs to 84°: no rows above it
      // Zone 60: the stretches past 180° are zones 1 to 3.
      {"10", "178", 70, {">1P<", ">2P<", ">3P<", ">57P<"}},
  };
  for (const Case& c : cases) {
    const SolvedRequest r = solve_texts("orv_utm_zone", {{"lat", c.lat}, {"lon", c.lon}});
    FigureContext ctx = r.context();
    const std::optional<Figure> figure = mfig_utm_zones(ctx);
    ASSERT_TRUE(figure) << c.lat;
    EXPECT_EQ(ctx.solves, c.runs) << c.lat;
    EXPECT_NE(figure->caption.find("(" + std::to_string(c.runs) + " runs)"), std::string::npos) << c.lat;
    for (const char* label : c.labels) EXPECT_NE(figure->svg.find(label), std::string::npos) << c.lat << label;
    for (const char* unused : {">32X<", ">34X<", ">36X<"}) EXPECT_EQ(figure->svg.find(unused), std::string::npos) << c.lat;
    EXPECT_TRUE(test::fig_renders(figure->svg));
  }
}

// The dashed central meridian runs through the point's own grid zone (33X), not down through the names
// of 33W and 33V below it.
TEST(ModelFigureZones, CentralMeridianKeepsToThePointsBand) {
  const SolvedRequest r = solve_texts("orv_utm_zone", {{"lat", "78.5"}, {"lon", "15.2"}});
  FigureContext ctx = r.context();
  const std::optional<Figure> figure = mfig_utm_zones(ctx);
  ASSERT_TRUE(figure);
  const std::vector<test::SvgElement> texts = test::fig_elements(figure->svg, "text");
  const auto w = std::find_if(texts.begin(), texts.end(), [](const test::SvgElement& t) { return t.text == "33W"; });
  ASSERT_NE(w, texts.end());
  const std::vector<test::SvgElement> paths = test::fig_elements(figure->svg, "path");
  const auto meridian = std::find_if(paths.begin(), paths.end(), [](const test::SvgElement& p) {
    return p.attribute("stroke-dasharray") == "6 4";
  });
  ASSERT_NE(meridian, paths.end());
  const std::regex ys(R"re([ML][0-9.]+,([0-9.]+))re");
  const std::string d = meridian->attribute("d");
  std::size_t points = 0;
  for (auto m = std::sregex_iterator(d.begin(), d.end(), ys); m != std::sregex_iterator(); ++m, ++points)
    EXPECT_LT(std::stod((*m)[1]), w->number("y") - 13) << d;
  EXPECT_GE(points, 2u);
}

TEST(ModelFigureZones, MgrsSquaresInTheGridZone) {
  const SolvedRequest r = solve_texts("orv_mgrs_encode", {{"lat", "50"}, {"lon", "10"}});
  FigureContext ctx = r.context();
  const std::optional<Figure> figure = mfig_mgrs_squares(ctx);
  ASSERT_TRUE(figure);
  EXPECT_EQ(ctx.solves, 48u);
  EXPECT_NE(figure->caption.find("(square NA)"), std::string::npos) << figure->caption;
  EXPECT_NE(figure->svg.find("class=\"kop-vt\""), std::string::npos);
  EXPECT_TRUE(test::fig_renders(figure->svg));

  // Every square's letters stand right of their dot, the zone's last column too (points just short of its
  // east edge): letters left of it read as the column before's, "• WE WE •".
  for (const auto& [lat, lon] : {std::pair{"-79.9", "179.99"}, {"50", "11.999"}, {"10", "-0.001"}}) {
    const SolvedRequest edge = solve_texts("orv_mgrs_encode", {{"lat", lat}, {"lon", lon}});
    FigureContext edge_ctx = edge.context();
    const std::optional<Figure> squares = mfig_mgrs_squares(edge_ctx);
    ASSERT_TRUE(squares) << lat << ", " << lon;
    std::size_t letters = 0;
    for (const test::SvgElement& e : test::fig_elements(squares->svg, "text"))
      if (e.text.size() == 2 && std::isupper(static_cast<unsigned char>(e.text[0])) &&
          std::isupper(static_cast<unsigned char>(e.text[1]))) {
        ++letters;
        EXPECT_EQ(e.attribute("text-anchor"), "start") << lat << ", " << lon << ": " << e.text;
      }
    EXPECT_GE(letters, 40u) << lat << ", " << lon;
  }

  // An answer whose zone does not fit 32 bits is not read: no figure, nothing solved.
  const Answer wide = built_answer({{"lat", 50}, {"lon", 10}}, {{"mgrs", Json("99999999999UNA7166639109")}});
  FigureContext wide_ctx{&model_get(), "orv_mgrs_encode", r.inputs, &wide, std::nullopt, 0, 400};
  EXPECT_FALSE(mfig_mgrs_squares(wide_ctx));
  EXPECT_EQ(wide_ctx.solves, 0u);
}

// Longitude 180 is zone 1's west edge, -180: the point is marked there, beside the zone it belongs to,
// not half a world east of the grid (off the plot), and the MGRS plot keeps to the zone.
TEST(ModelFigureZones, AntimeridianPointIsMarkedInItsZone) {
  for (const char* lon : {"180", "-180", "179.999", "-179.999"})
    for (const char* lat : {"-17.7", "40", "83"}) {
      const SolvedRequest zone = solve_texts("orv_utm_zone", {{"lat", lat}, {"lon", lon}});
      const SolvedRequest mgrs = solve_texts("orv_mgrs_encode", {{"lat", lat}, {"lon", lon}});
      for (const SolvedRequest* r : {&zone, &mgrs}) {
        FigureContext ctx = r->context();
        const std::optional<Figure> figure =
            r == &zone ? mfig_utm_zones(ctx) : mfig_mgrs_squares(ctx);
        ASSERT_TRUE(figure) << lat << ", " << lon;
        std::size_t markers = 0;
        for (const test::SvgElement& e : test::fig_elements(figure->svg, "circle"))
          if (e.attribute("class") == k_marker_class) {
            ++markers;
            EXPECT_GE(e.number("cx"), k_plot_frame.left) << lat << ", " << lon;
            EXPECT_LE(e.number("cx"), k_plot_frame.right) << lat << ", " << lon;
          }
        EXPECT_EQ(markers, 1u) << lat << ", " << lon;
        // Ticks no more than about a zone's width apart: the plot spans the zone, not the world.
        if (r == &mgrs) {
          EXPECT_EQ(figure->svg.find(">100<"), std::string::npos) << lat << ", " << lon;
        }
      }
    }
}

TEST(ModelFigureTiles, HeatCellOpacityIsHeldToZeroToOne) {
  const std::pair<double, const char*> cases[] = {
      {1.3, "fill-opacity=\"1.00\""}, {-0.2, "fill-opacity=\"0.00\""}, {0.555, "fill-opacity=\"0.56\""}};
  for (const auto& [opacity, text] : cases) {
    PlotFrame frame = mfig_frame_over(0, 10, 0, 10);
    mfig_heat_cells(frame, 1, 1, 2, 2, opacity, false);
    EXPECT_NE(frame.body.find(text), std::string::npos) << frame.body;
    EXPECT_NE(frame.body.find("kop-hp"), std::string::npos);
  }
  PlotFrame frame = mfig_frame_over(0, 10, 0, 10);
  // Corners in either order: the cell spans them on the frame, with 0.4 px more each way to close the seam
  // with its neighbours.
  mfig_heat_cells(frame, 2, 2, 1, 1, 0.5, true);
  const std::vector<test::SvgElement> cell = test::fig_elements(frame.body, "rect");
  ASSERT_EQ(cell.size(), 1u);
  EXPECT_EQ(cell[0].attribute("class"), "kop-hn");
  EXPECT_NEAR(cell[0].number("x"), mfig_px(frame, 1), 0.06);
  EXPECT_NEAR(cell[0].number("y"), mfig_py(frame, 2), 0.06);
  EXPECT_NEAR(cell[0].number("width"), mfig_px(frame, 2) - mfig_px(frame, 1) + 0.4, 0.06);
  EXPECT_NEAR(cell[0].number("height"), mfig_py(frame, 1) - mfig_py(frame, 2) + 0.4, 0.06);
  mfig_heat_cells(frame, 1, 1, 2, std::numeric_limits<double>::quiet_NaN(), 0.5, false);
  mfig_heat_cells(frame, 1, 1, 2, 2, std::numeric_limits<double>::infinity(), false);
  EXPECT_EQ(test::fig_count(frame.body, "<rect"), 1u);
}

TEST(ModelFigureTiles, TilesRoundThePoint) {
  const SolvedRequest r = solve_texts("orv_web_map_tile", {{"lat", "51.5"}, {"lon", "-0.13"}, {"zoom", "10"}});
  FigureContext ctx = r.context();
  const std::optional<Figure> figure = mfig_web_tiles(ctx);
  ASSERT_TRUE(figure);
  EXPECT_EQ(ctx.solves, 324u);
  EXPECT_EQ(figure->title, "Web-map tiles at zoom 10 round the point");
  // One shaded rectangle per tile the grid meets (16, by Python's tile formula on the same grid).
  EXPECT_EQ(test::fig_count(figure->svg, "<rect class=\"kop-h"), 16u);
  EXPECT_NE(figure->caption.find("Marked: tile x = 511, y = 340 (quadkey 0313131311)."), std::string::npos);
  // Each tile named by its letters, its numbers ungrouped as in its address, x over y inside the tile.
  EXPECT_NE(figure->svg.find(">x 511</text>"), std::string::npos);
  EXPECT_NE(figure->svg.find(">y 340</text>"), std::string::npos);
  EXPECT_NE(figure->svg.find(">tile x 511, y 340</text>"), std::string::npos);
  const SolvedRequest deep = solve_texts("orv_web_map_tile", {{"lat", "52.2"}, {"lon", "0.12"}, {"zoom", "18"}});
  FigureContext deep_ctx = deep.context();
  const std::optional<Figure> deep_tiles = mfig_web_tiles(deep_ctx);
  ASSERT_TRUE(deep_tiles);
  EXPECT_NE(deep_tiles->svg.find(">x 131159</text>"), std::string::npos);
  EXPECT_NE(deep_tiles->svg.find(">y 86353</text>"), std::string::npos);
  EXPECT_NE(deep_tiles->caption.find("tile x = 131,159, y = 86,353"), std::string::npos);
  EXPECT_TRUE(test::fig_renders(figure->svg));

  // A tile that runs on past the frame is shaded to the frame's edge: shading that stops short of it draws
  // an edge where the tile has none (the frame's axes run past the window to round numbers). Here the
  // point's tile reaches north to −66.51° and east to −90°, its neighbour east to 0°.
  {
    const SolvedRequest t = solve_texts("orv_web_map_tile", {{"lat", "-85"}, {"lon", "-179.9"}, {"zoom", "2"}});
    FigureContext tctx = t.context();
    const std::optional<Figure> tiles = mfig_web_tiles(tctx);
    ASSERT_TRUE(tiles);
    const std::vector<test::SvgElement> shaded = test::fig_elements(tiles->svg, "rect");
    std::size_t reaching = 0;
    for (const test::SvgElement& e : shaded) {
      if (!e.attribute("class").starts_with("kop-h")) continue;
      EXPECT_NEAR(e.number("y"), k_plot_frame.top, 0.05) << e.attribute("class");
      reaching += std::fabs(e.number("x") + e.number("width") - k_plot_frame.right) < 0.5;
    }
    EXPECT_EQ(reaching, 1u);
  }

  // A tile is labelled from 14 cells on (counts of the tiles from Python's tile formula on the same grid,
  // which stops at ±180°).
  struct Case {
    const char* lat;
    const char* lon;
    const char* zoom;
    std::size_t labels;  // of these tile counts
  };
  const Case cases[] = {
      {"51.5", "-0.13", "10", 9},   // 1 5 5 6 6 6 6 25 30 30 30 30 36 36 36 36
      {"-81.5", "-142.7", "2", 4},  // 45 45 117 117
      {"-75.5", "-115.4", "2", 6},  // 14 22 56 56 88 88
  };
  for (const Case& c : cases) {
    const SolvedRequest t = solve_texts("orv_web_map_tile", {{"lat", c.lat}, {"lon", c.lon}, {"zoom", c.zoom}});
    FigureContext tctx = t.context();
    const std::optional<Figure> tiles = mfig_web_tiles(tctx);
    ASSERT_TRUE(tiles) << c.lat;
    EXPECT_EQ(test::fig_count(tiles->svg, "text-anchor=\"middle\">x "), c.labels) << c.lat;
  }

  // At every zoom, by the antimeridian and by the projection's edge: each axis has ticks whose texts tell
  // them apart (a tile at zoom 18 spans about 0.0014°), and no tile name touches the point's marker.
  const std::regex x_tick(R"re(<text class="kop-t" x="[0-9.]+" y="298" text-anchor="middle">([^<]+)</text>)re");
  const std::regex y_tick(R"re(<text class="kop-t" x="90" y="[0-9.]+" text-anchor="end"[^>]*>([^<]+)</text>)re");
  const std::regex name(R"re(<text class="kop-lt kop-hv" x="([0-9.]+)" y="([0-9.]+)" text-anchor="middle">([^<]+)</text>)re");
  const std::regex marker(R"re(<circle class="kop-m" cx="([0-9.]+)" cy="([0-9.]+)" r="6"/>)re");
  const auto texts = [](const std::string& svg, const std::regex& re) {
    std::vector<std::string> found;
    for (auto m = std::sregex_iterator(svg.begin(), svg.end(), re); m != std::sregex_iterator(); ++m)
      found.push_back((*m)[1]);
    return found;
  };
  const Case places[] = {{"52.2", "0.12", "1", 0},         {"52.2", "0.12", "10", 0},
                         {"52.2", "0.12", "18", 0},        {"52.2", "0.12", "24", 0},
                         {"10", "179.9999", "18", 0},      {"-0.5", "-179.99995", "24", 0},
                         {"85.05", "-179.9999", "18", 0},  {"85.0511", "0.12", "24", 0},
                         {"-85.0511", "100", "12", 0}};
  for (const Case& c : places) {
    const SolvedRequest t = solve_texts("orv_web_map_tile", {{"lat", c.lat}, {"lon", c.lon}, {"zoom", c.zoom}});
    FigureContext tctx = t.context();
    const std::optional<Figure> tiles = mfig_web_tiles(tctx);
    ASSERT_TRUE(tiles) << c.lat << " " << c.lon << " " << c.zoom;
    for (const std::regex* axis : {&x_tick, &y_tick}) {
      std::vector<std::string> ticks = texts(tiles->svg, *axis);
      EXPECT_GE(ticks.size(), 2u) << c.lat << " " << c.lon << " " << c.zoom;
      std::sort(ticks.begin(), ticks.end());
      EXPECT_TRUE(std::adjacent_find(ticks.begin(), ticks.end()) == ticks.end())
          << c.lat << " " << c.lon << " " << c.zoom << ": " << ::testing::PrintToString(ticks);
    }
    std::smatch dot;
    ASSERT_TRUE(std::regex_search(tiles->svg, dot, marker)) << c.lat;
    const double cx = std::stod(dot[1]), cy = std::stod(dot[2]);
    std::size_t names = 0;
    for (auto m = std::sregex_iterator(tiles->svg.begin(), tiles->svg.end(), name); m != std::sregex_iterator(); ++m) {
      ++names;
      const double x = std::stod((*m)[1]), y = std::stod((*m)[2]), size = k_legend_font.size;
      const double half = fig_text_width((*m)[3].str(), k_legend_font) / 2;
      const bool clear = x + half < cx - 6 || cx + 6 < x - half || y + 0.24 * size < cy - 6 || cy + 6 < y - 0.76 * size;
      EXPECT_TRUE(clear) << c.lat << " " << c.lon << " " << c.zoom << ": " << (*m)[3];
    }
    EXPECT_GE(names, 4u) << c.lat << " " << c.lon << " " << c.zoom;
  }

  // The model takes -180° round to 180°, into the last column: the figure shades that tile and marks the
  // point on its east edge, where it drew the point on column 0 and shaded no tile of its own.
  for (const char* zoom : {"3", "24"}) {
    const SolvedRequest t = solve_texts("orv_web_map_tile", {{"lat", "0"}, {"lon", "-180"}, {"zoom", zoom}});
    FigureContext tctx = t.context();
    const std::optional<Figure> tiles = mfig_web_tiles(tctx);
    ASSERT_TRUE(tiles) << zoom;
    EXPECT_EQ(test::fig_count(tiles->svg, "<rect class=\"kop-hp\""), 1u) << zoom;
    std::smatch dot;
    ASSERT_TRUE(std::regex_search(tiles->svg, dot, marker)) << zoom;
    EXPECT_GT(std::stod(dot[1]), 480) << zoom;  // the plot's right edge is at 504
    EXPECT_NE(tiles->caption.find("where the model counts the meridian -180° as 180°"), std::string::npos)
        << tiles->caption;
  }

  // With few solves left only the tiles of the cells solved are shaded (10 cells in 3 tiles).
  FigureContext short_ctx = r.context(390);
  const std::optional<Figure> partial = mfig_web_tiles(short_ctx);
  ASSERT_TRUE(partial);
  EXPECT_EQ(test::fig_count(partial->svg, "<rect class=\"kop-h"), 3u);
}

TEST(ModelFigureTiles, GeohashPrefixesInOneOrTwoPanels) {
  const std::tuple<const char*, std::size_t, const char*> cases[] = {
      {"9q8yy", 5, "height=\"680\""},
      {"9q8", 3, "height=\"340\""},
      {"u4pruydqqvj", 5, "height=\"680\""},  // only the first five characters
  };
  for (const auto& [code, solves, height] : cases) {
    const SolvedRequest r = solve_texts("orv_geohash_decode", {{"geohash", code}});
    FigureContext ctx = r.context();
    const std::optional<Figure> figure = mfig_geohash_cells(ctx);
    ASSERT_TRUE(figure) << code;
    EXPECT_EQ(figure->slug, "orv-geohash-decode-cells");
    EXPECT_EQ(ctx.solves, solves) << code;
    EXPECT_NE(figure->svg.find(height), std::string::npos) << code;
    EXPECT_EQ(figure->caption.find("' "), figure->caption.find("' read")) << figure->caption;
    EXPECT_TRUE(test::fig_renders(figure->svg)) << code;
  }
}

TEST(ModelFigureScales, DmsMarkersOnTheNestedScales) {
  const SolvedRequest r = solve_texts(
      "orv_dms_to_decimal", {{"degrees", "51"}, {"minutes", "28"}, {"seconds", "37.92"}, {"hemisphere", "N"}});
  const std::vector<Figure> figures = [&] {
    FigureContext ctx = r.context();
    return mfig_dispatch(ctx);
  }();
  ASSERT_FALSE(figures.empty());
  const Figure& figure = figures.front();
  EXPECT_EQ(figure.slug, "orv-dms-to-decimal-scale");
  EXPECT_NE(figure.svg.find("height=\"250\""), std::string::npos);
  // A marker on each scale where the reading falls along it: the minutes' scale (the upper one) at 28′
  // and 37.92″ of its 60′, the seconds' at 37.92″ of 60″.
  std::vector<test::SvgElement> markers = test::fig_elements(figure.svg, "circle");
  std::erase_if(markers, [](const test::SvgElement& c) { return c.attribute("class") != "kop-m"; });
  ASSERT_EQ(markers.size(), 2u) << figure.svg;
  std::ranges::sort(markers, {}, [](const test::SvgElement& c) { return c.number("cy"); });
  const double fractions[] = {(37.92 / 60 + 28) / 60, 37.92 / 60};
  for (std::size_t k = 0; k < 2; ++k) {
    // The scale's line: the widest level outline at the marker's height.
    double left = 0, right = 0;
    for (const test::SvgElement& path : test::fig_elements(figure.svg, "path")) {
      double x1, y1, x2, y2;
      if (path.attribute("class") != "kop-k" ||
          std::sscanf(path.attribute("d").c_str(), "M%lf,%lf L%lf,%lf", &x1, &y1, &x2, &y2) != 4 || y1 != y2 ||
          std::fabs(y1 - markers[k].number("cy")) > 0.05 || x2 - x1 <= right - left)
        continue;
      left = x1;
      right = x2;
    }
    ASSERT_GT(right, left) << "no scale under marker " << k;
    EXPECT_NEAR(markers[k].number("cx"), left + fractions[k] * (right - left), 0.05) << k;
  }
  EXPECT_TRUE(test::fig_renders(figure.svg));

  // The capability refuses 60 seconds and more; the figure's own limits are tested on written answers.
  const std::tuple<double, double, bool> limits[] = {
      {28, 60.4, true}, {28, 60.5, false}, {60, 10, false}, {-59, 10, true}, {28, -0.1, false}};
  for (const auto& [minutes, seconds, drawn] : limits) {
    const Answer answer = built_answer({{"degrees", 51}, {"minutes", minutes}, {"seconds", seconds}},
                                       {{"decimal", Json(51.5)}, {"radians", Json(0.9)}});
    FigureContext ctx{&model_get(), "orv_dms_to_decimal", r.inputs, &answer, std::nullopt, 0, 400};
    EXPECT_EQ(mfig_dms_scale(ctx, false).has_value(), drawn) << minutes << " " << seconds;
  }
}

TEST(ModelFigureScales, DecimalSplitKeepsTheSign) {
  const SolvedRequest r = solve_texts("orv_decimal_to_dms", {{"decimal", "-33.8568"}, {"axis", "latitude"}});
  FigureContext ctx = r.context();
  const std::optional<Figure> figure = mfig_dms_scale(ctx, true);
  ASSERT_TRUE(figure);
  EXPECT_TRUE(figure->caption.starts_with("The angle -33.8568° on two nested scales: the whole degree 33° divided"))
      << figure->caption;
  EXPECT_TRUE(test::fig_renders(figure->svg));

  // The reading over the scales states the decimal with its sign and the whole split it equals, both ways.
  struct Case {
    const char* key;
    std::vector<std::pair<const char*, const char*>> inputs;
    const char* reading;
  };
  const Case cases[] = {
      {"orv_dms_to_decimal",
       {{"degrees", "89"}, {"minutes", "59"}, {"seconds", "59.9999"}, {"hemisphere", "S"}},
       ">−89.99999997° = 89° 59′ 59.9999″ S</text>"},
      {"orv_decimal_to_dms", {{"decimal", "-2e-7"}, {"axis", "longitude"}}, ">−2 × 10⁻⁷° = 0° 0′ 0.00072″ W</text>"},
      {"orv_decimal_to_dms", {{"decimal", "179.9999999"}, {"axis", "longitude"}},
       ">179.9999999° = 179° 59′ 59.99964″ E</text>"},
  };
  for (const Case& c : cases) {
    SolvedRequest solved{c.key, {}, {}};
    for (const auto& [name, text] : c.inputs) solved.inputs.push_back({name, InputValue::text(text)});
    solved.answer = engine_solve(model_get(), solved.key, solved.inputs, std::nullopt);
    ASSERT_EQ(solved.answer.outcome, Outcome::Solved) << solved.answer.message;
    FigureContext fc = solved.context();
    const std::optional<Figure> f = mfig_dms_scale(fc, std::string_view(c.key) == "orv_decimal_to_dms");
    ASSERT_TRUE(f) << c.reading;
    EXPECT_NE(f->svg.find(c.reading), std::string::npos) << f->svg;
    EXPECT_EQ(f->svg.find("…"), std::string::npos) << c.reading;
  }
}

TEST(ModelFigureFields, RangesLabelsAndBlankCells) {
  struct Case {
    SolvedRequest request;
    std::vector<const char*> texts;
    const char* blank_note;
  };
  const Case cases[] = {
      {solve_texts("orv_map_scale_from_distances", {{"map_distance", "0.05 m"}, {"ground_distance", "2500 m"}}),
       {"Scale denominator S (scale) over distance on the map (map_distance) from 0.025 to 0.075 and corresponding "
        "ground distance (ground_distance) from 1,250 to 3,750: each of the 17 × 13 cells",  // words, then symbols
        // the axes named in words, whole where they fit
        ">Distance on the map (m)<", ">Corresponding ground distance (m)<",
        "scale = 50,000<"},
       "). Marked: "},
      {solve_texts("orv_map_scale_ground_distance", {{"map_distance", "0.042 m"}, {"scale", "50000"}}),
       {"Ground distance over distance measured on the map and scale denominator",  // the title in words
        ">Distance measured on the map (m)<", ">Scale denominator<", ">Ground distance = 2,100 m<"},
       "). Marked: "},
      {solve_texts("orv_meridian_arc", {{"lat1", "0"}, {"lat2", "-30"}, {"ellipsoid", "WGS84"}}),
       {"(distance) over second latitude (lat2) from -30 to 90 and first latitude (lat1) from 0 to 90",
        ">Second latitude<", ">First latitude<"},
       // the 13 cells of equal latitudes, which the capability refuses
       "); 13 blank cells are inputs the capability refuses. Marked: "},
  };
  for (const Case& c : cases) {
    FigureContext ctx = c.request.context();
    const std::vector<Figure> figures = mfig_dispatch(ctx);
    ASSERT_FALSE(figures.empty()) << c.request.key;
    const Figure& figure = figures.front();
    EXPECT_EQ(figure.kind, "field");
    EXPECT_EQ(ctx.solves, 221u);
    const std::string both = figure.title + figure.caption + figure.svg;
    for (const char* text : c.texts) EXPECT_NE(both.find(text), std::string::npos) << c.request.key << ": " << text;
    EXPECT_NE(figure.caption.find(c.blank_note), std::string::npos) << figure.caption;
    EXPECT_TRUE(test::fig_renders(figure.svg)) << c.request.key;
  }
  // Cells the context's limit leaves unsolved are blank and counted.
  FigureContext short_ctx = cases[2].request.context(370);
  const std::optional<Figure> partial = mfig_meridian_arc_field(short_ctx);
  ASSERT_TRUE(partial);
  EXPECT_NE(partial->caption.find("); 191 blank cells are inputs the capability refuses. Marked: lat2 = -30,"),
            std::string::npos)
      << partial->caption;

  // The capability refuses a map distance of 0; an answer stating it gets no field.
  const Answer zero = built_answer({{"map_distance", 0}, {"ground_distance", 2500}}, {{"scale", Json(0.0)}});
  const std::vector<NamedInput> inputs;
  FigureContext ctx{&model_get(), "orv_map_scale_from_distances", inputs, &zero, std::nullopt, 0, 400};
  EXPECT_FALSE(mfig_map_scale_from_distances_field(ctx));
  EXPECT_EQ(ctx.solves, 0u);
}

}  // namespace
}  // namespace telvar::model
