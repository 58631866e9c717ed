// The terrain figures on real solves of the registered model: the D8 code table and the raster layout,
// the direction, accumulation and heat-map figures, the watershed panels, the elevation windows, the
// hillshade sweep and the line-of-sight profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "fig_svg_elements.h"
#include "figure_context_support.h"
#include "drawings/dispatch.h"
#include "drawings/grids.h"
#include "drawings/terrain/terrain_figures.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"

namespace telvar::model {
namespace {

using testing_support::SolvedContext;

const Grid k_raster{{78, 72, 69, 71}, {74, 67, 56, 49}, {69, 53, 44, 37}, {64, 58, 55, 22}};

std::vector<NamedInput> raster_inputs(const Grid& dem) {
  return {{"dem", mfig_matrix_to_json(dem)}, {"cell_size", InputValue::text("10 m")}};
}

std::string height_of(const Figure& f) {
  const std::size_t at = f.svg.find("viewBox=\"0 0 520 ");
  return at == std::string::npos ? "" : f.svg.substr(at + 17, f.svg.find('"', at + 17) - at - 17);
}

bool has(const Figure& f, std::string_view what) { return f.svg.find(what) != std::string::npos; }

// A figure that exists, renders and has the kind's slug.
::testing::AssertionResult drawn(const std::optional<Figure>& f, std::string_view slug) {
  if (!f) return ::testing::AssertionFailure() << "no figure";
  if (f->slug != slug) return ::testing::AssertionFailure() << "slug " << f->slug;
  return telvar::test::fig_renders(f->svg);
}

TEST(ModelFigureTerrain, D8CodesAndRasterLayout) {
  const std::pair<double, std::optional<std::pair<int, int>>> codes[] = {
      {1, {{1, 0}}},
      {2, {{1, 1}}},
      {4, {{0, 1}}},
      {8, {{-1, 1}}},
      {16, {{-1, 0}}},
      {32, {{-1, -1}}},
      {64, {{0, -1}}},
      {128, {{1, -1}}},
      {4.9, {{0, 1}}},  // truncated toward zero
      {0, {}},
      {3, {}},
      {256, {}},
      {-2, {}},
      {std::numeric_limits<double>::quiet_NaN(), {}},
      {1e300, {}},
      {-1e300, {}},
  };
  for (const auto& [code, step] : codes) {
    const std::optional<D8Step> s = mfig_d8_step(code);
    ASSERT_EQ(s.has_value(), step.has_value()) << code;
    if (s) {
      EXPECT_EQ(std::pair(s->dx, s->dy), *step) << code;
    }
  }
  const struct {
    std::size_t rows, cols;
    double cell, x0;
  } layouts[] = {{3, 3, 80, 140}, {4, 5, 75, 72.5}, {9, 9, 40, 80}, {20, 20, 22, 40}};
  for (const auto& l : layouts) {
    const FlowGridLayout got = mfig_flow_grid_layout(l.rows, l.cols);
    EXPECT_DOUBLE_EQ(got.cell, l.cell) << l.rows << " x " << l.cols;
    EXPECT_DOUBLE_EQ(got.x0, l.x0) << l.rows << " x " << l.cols;
  }
}

TEST(ModelFigureTerrain, DispatchDrawsFlowFiguresFirst) {
  SolvedContext acc("orv_d8_flow_accumulation", raster_inputs(k_raster));
  ASSERT_TRUE(acc.solved());
  const std::vector<Figure> figures = mfig_dispatch(acc.ctx);
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].slug, "orv-d8-flow-accumulation-flow");
  EXPECT_EQ(figures[1].slug, "orv-d8-flow-accumulation-heatmap");
  EXPECT_EQ(acc.ctx.solves, 1u);  // the directions of the stream lines
  EXPECT_NE(figures[0].caption.find("the largest, 16, is the outlet"), std::string::npos);
  EXPECT_NE(figures[1].caption.find("A 4 × 4 elevation grid (left, metres, cell size 10 m)"), std::string::npos);

  SolvedContext dir("orv_d8_flow_direction", raster_inputs(k_raster));
  const std::vector<Figure> one = mfig_dispatch(dir.ctx);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(drawn(one[0], "orv-d8-flow-direction-flow"));
  EXPECT_NE(one[0].caption.find(": 2 2 2 4; 2 2 2 4; 1 1 2 4; 128 128 1 0."), std::string::npos);
  EXPECT_TRUE(has(one[0], "outlet (code 0): 1"));
  EXPECT_TRUE(has(one[0], R"(<circle class="kop-m" cx="372.5" cy="321.2" r="6"/>)"));  // 0.25 c below the centre
  for (const Figure& f : figures) EXPECT_TRUE(telvar::test::fig_renders(f.svg)) << f.slug;
}

TEST(ModelFigureTerrain, FlowFiguresFollowTheRasterSize) {
  auto raster = [](std::size_t rows, std::size_t cols) {
    Grid g(rows, std::vector<double>(cols));
    for (std::size_t r = 0; r < rows; ++r)
      for (std::size_t c = 0; c < cols; ++c) g[r][c] = 500.0 - 7.0 * r - 3.0 * c;
    return g;
  };
  {
    SolvedContext s("orv_d8_flow_direction", raster_inputs({{10, 9, 8}, {9, 7, 5}, {8, 5, 1}}));
    const std::optional<Figure> f = mfig_d8_flow_direction(s.ctx);
    ASSERT_TRUE(drawn(f, "orv-d8-flow-direction-flow"));
    EXPECT_EQ(height_of(*f), "320");
    EXPECT_TRUE(has(*f, R"(<text class="kop-lt kop-hv" x="145.0" y="55.0" text-anchor="start">10</text>)"));
    EXPECT_TRUE(has(*f, "outlet (code 0): 1"));
    // Codes that all point east: no dots and no outlet text.
    Answer east = s.answer;
    for (AnswerValue& v : east.values)
      if (v.name == "direction") v.value = *json_parse("[[1, 1, 1], [1, 1, 1], [1, 1, 1]]");
    FigureContext ctx = s.ctx;
    ctx.answer = &east;
    const std::optional<Figure> no_outlet = mfig_d8_flow_direction(ctx);
    ASSERT_TRUE(no_outlet);
    EXPECT_FALSE(has(*no_outlet, "outlet (code 0)"));
    EXPECT_FALSE(has(*no_outlet, "<circle class=\"kop-m\""));
    SolvedContext a("orv_d8_flow_accumulation", raster_inputs({{10, 9, 8}, {9, 7, 5}, {8, 5, 1}}));
    const std::optional<Figure> g = mfig_d8_flow_accumulation(a.ctx);
    ASSERT_TRUE(drawn(g, "orv-d8-flow-accumulation-flow"));
    EXPECT_EQ(height_of(*g), "310");
  }
  {
    SolvedContext s("orv_d8_flow_direction", raster_inputs(raster(4, 5)));
    const std::optional<Figure> f = mfig_d8_flow_direction(s.ctx);
    ASSERT_TRUE(f);
    EXPECT_EQ(height_of(*f), "380");
    EXPECT_TRUE(has(*f, R"(<rect class="kop-hp" x="72.5" y="40.0" width="74.0" height="74.0")"));
  }
  {
    SolvedContext s("orv_d8_flow_direction", raster_inputs(raster(20, 20)));
    const std::optional<Figure> f = mfig_d8_flow_direction(s.ctx);
    ASSERT_TRUE(f);
    EXPECT_EQ(telvar::test::fig_count(f->svg, "kop-hv"), 1u);  // the style rule only: no printed values
    SolvedContext a("orv_d8_flow_accumulation", raster_inputs(raster(20, 20)));
    const std::optional<Figure> g = mfig_d8_flow_accumulation(a.ctx);
    ASSERT_TRUE(g);
    EXPECT_EQ(telvar::test::fig_count(g->svg, "<text class=\"kop-vt\""), 400u);  // the values, whatever the size
    const std::optional<Figure> h = mfig_flow_accumulation_heatmap(a.ctx);
    ASSERT_TRUE(h);
    EXPECT_EQ(height_of(*h), "300");  // cell 11, side by side: stacked cells would be too small for values too
    EXPECT_TRUE(has(*h, R"(<rect class="kop-hp" x="280.0" y="60.0" width="10.0")"));
    EXPECT_TRUE(has(*h, R"(<rect class="kop-hp" x="489.0" y="60.0" width="10.0")"));  // right edge at 500
  }
  {
    // Side by side, cells of 22 px would hold no value: one panel over the other, cells of 44 px.
    SolvedContext a("orv_d8_flow_accumulation", raster_inputs(raster(5, 10)));
    const std::optional<Figure> h = mfig_flow_accumulation_heatmap(a.ctx);
    ASSERT_TRUE(drawn(h, "orv-d8-flow-accumulation-heatmap"));
    EXPECT_EQ(height_of(*h), "560");
    EXPECT_TRUE(has(*h, R"(<rect class="kop-hp" x="40.0" y="60.0" width="43.0")"));
    EXPECT_TRUE(has(*h, R"(<rect class="kop-hp" x="436.0" y="320.0" width="43.0")"));  // right edge at 480
    EXPECT_NE(h->caption.find("elevation grid (top, metres"), std::string::npos) << h->caption;
  }
}

// Counts start at 1 and elevations far from 0: each panel shades over its own range, so the cells that
// collect nothing but themselves are the faintest and the lowest ground is told from the highest, and the
// caption states the ranges the shades span.
TEST(ModelFigureTerrain, AccumulationPanelsShadeOverTheirOwnRange) {
  SolvedContext a("orv_d8_flow_accumulation", raster_inputs(k_raster));
  ASSERT_TRUE(a.solved());
  const std::optional<Figure> h = mfig_flow_accumulation_heatmap(a.ctx);
  ASSERT_TRUE(drawn(h, "orv-d8-flow-accumulation-heatmap"));
  const std::vector<double> shades = testing_support::svg_attr_numbers(h->svg, "<rect class=\"kop-hp\"", "fill-opacity");
  ASSERT_EQ(shades.size(), 32u);  // elevation first, then accumulation, row by row
  EXPECT_DOUBLE_EQ(shades[15], 0.06);  // 22 m, the lowest
  EXPECT_DOUBLE_EQ(shades[0], 0.61);   // 78 m, the highest
  EXPECT_DOUBLE_EQ(shades[16], 0.06);  // 1 cell
  EXPECT_DOUBLE_EQ(shades[31], 0.61);  // 16 cells, the outlet
  EXPECT_NE(h->caption.find("elevation 22 to 78 m, accumulation 1 to 16 cells."), std::string::npos) << h->caption;
}

// A 9 x 9 grid: side by side its cells hold no number and the shades alone do not tell 82 m from 86 m;
// one panel over the other, every cell of both writes its value inside itself.
TEST(ModelFigureTerrain, AccumulationHeatmapWritesEveryValue) {
  Grid dem;
  for (int r = 0; r < 9; ++r) {
    dem.emplace_back();
    for (int k = 0; k < 9; ++k) dem.back().push_back(40 + 5 * std::abs(k - 4) + 3.5 * r);
  }
  SolvedContext a("orv_d8_flow_accumulation", raster_inputs(dem));
  ASSERT_TRUE(a.solved()) << a.answer.message;
  const std::optional<Figure> h = mfig_flow_accumulation_heatmap(a.ctx);
  ASSERT_TRUE(drawn(h, "orv-d8-flow-accumulation-heatmap"));
  const std::vector<double> cell_x = testing_support::svg_attr_numbers(h->svg, "<rect class=\"kop-hp\"", "x");
  const std::vector<double> cell_y = testing_support::svg_attr_numbers(h->svg, "<rect class=\"kop-hp\"", "y");
  const double side = testing_support::svg_attr_numbers(h->svg, "<rect class=\"kop-hp\"", "width").at(0);
  ASSERT_EQ(cell_x.size(), 162u);
  const std::string head = "<text class=\"" + fig_on_shade(k_bold_text) + "\"";
  std::size_t written = 0;
  for (std::size_t at = h->svg.find(head); at != std::string::npos; at = h->svg.find(head, at + 1), ++written) {
    const std::string element = h->svg.substr(at, h->svg.find("</text>", at) - at);
    const double x = testing_support::svg_attr_numbers(element, "<text", "x").at(0);
    const double y = testing_support::svg_attr_numbers(element, "<text", "y").at(0);
    const double half = fig_text_width(element.substr(element.find('>') + 1), k_bold_font) / 2;
    // Inside one cell, whole.
    const auto inside = [&](std::size_t k) {
      return x - half >= cell_x[k] && x + half <= cell_x[k] + side && y - 10 >= cell_y[k] && y + 3 <= cell_y[k] + side;
    };
    std::size_t k = 0;
    while (k < cell_x.size() && !inside(k)) ++k;
    EXPECT_LT(k, cell_x.size()) << element;
  }
  EXPECT_EQ(written, 162u);
  EXPECT_EQ(h->caption.find("left blank"), std::string::npos);

  // Elevations too wide for cells this small, even less a round number (40.2 of 1,000,040.2): the caption
  // counts those left blank rather than let a blank read as no value.
  Grid high = dem;
  for (std::vector<double>& row : high)
    for (double& v : row) v = 1000000 + v + 0.2;
  SolvedContext b("orv_d8_flow_accumulation", raster_inputs(high));
  ASSERT_TRUE(b.solved()) << b.answer.message;
  const std::optional<Figure> g = mfig_flow_accumulation_heatmap(b.ctx);
  ASSERT_TRUE(g);
  const std::size_t shown = test::fig_count(g->svg, head);
  EXPECT_LT(shown, 162u);
  EXPECT_NE(g->caption.find(" " + std::to_string(162 - shown) + " elevations too wide for their cells are left blank."),
            std::string::npos)
      << g->caption;
}

TEST(ModelFigureTerrain, FlowFiguresNeedMatchingShapes) {
  SolvedContext s("orv_d8_flow_direction", raster_inputs(k_raster));
  // The stated raster no longer matches the answer's codes, or is over 20 rows.
  for (const Grid& other : {Grid{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}, Grid(21, std::vector<double>(4, 1))}) {
    const std::vector<NamedInput> inputs = raster_inputs(other);
    FigureContext ctx = s.ctx;
    ctx.inputs = inputs;
    EXPECT_FALSE(mfig_d8_flow_direction(ctx)) << other.size();
  }
  // An answer without the cell size among its SI values.
  Answer bare = s.answer;
  std::erase_if(bare.si, [](const SiValue& v) { return v.name == "cell_size"; });
  FigureContext ctx = s.ctx;
  ctx.answer = &bare;
  EXPECT_FALSE(mfig_d8_flow_direction(ctx));
  // The accumulation figure without its direction re-solve.
  SolvedContext a("orv_d8_flow_accumulation", raster_inputs(k_raster));
  a.ctx.limit = 0;
  EXPECT_FALSE(mfig_d8_flow_accumulation(a.ctx));
  EXPECT_TRUE(mfig_flow_accumulation_heatmap(a.ctx));  // no re-solve needed
}

std::vector<NamedInput> outlet_inputs(const Grid& dem, int row, int col) {
  std::vector<NamedInput> in = raster_inputs(dem);
  in.push_back({"row", InputValue::integer(row)});
  in.push_back({"col", InputValue::integer(col)});
  return in;
}

TEST(ModelFigureTerrain, WatershedsOfThreeOutlets) {
  SolvedContext s("orv_watershed_delineation", outlet_inputs(k_raster, 3, 3));
  ASSERT_TRUE(s.solved());
  const std::optional<Figure> f = mfig_watershed_delineation(s.ctx);
  ASSERT_TRUE(drawn(f, "orv-watershed-delineation-mask"));
  EXPECT_EQ(s.ctx.solves, 4u);
  EXPECT_EQ(height_of(*f), "263");  // 4 c + 100 with c = 36.67, and a line for "1,600 m²" under "16 cells,"
  EXPECT_TRUE(has(*f, R"(<rect class="kop-hp" x="20.0" y="40.0")"));  // panel 0 at x 20
  EXPECT_TRUE(has(*f, R"(x="186.7" y="40.0")"));
  EXPECT_TRUE(has(*f, R"(x="353.3" y="40.0")"));
  EXPECT_NE(f->caption.find("for 3 outlets (dot)"), std::string::npos);
  EXPECT_NE(f->caption.find("row 3, column 3: 16 cells, 1,600 m²; row 2, column 2: 8 cells, 800 m²; "
                            "row 2, column 3: 6 cells, 600 m²; the first is the requested outlet"),
            std::string::npos)
      << f->caption;

  // With room for the first re-solves only, the candidates are passed over: one panel, 56 px cells.
  SolvedContext limited("orv_watershed_delineation", outlet_inputs(k_raster, 3, 3));
  limited.ctx.limit = 2;
  const std::optional<Figure> one = mfig_watershed_delineation(limited.ctx);
  ASSERT_TRUE(one);
  EXPECT_EQ(height_of(*one), "324");
  EXPECT_TRUE(has(*one, R"(<rect class="kop-hp" x="148.0" y="40.0")"));
  limited.ctx.solves = 0;
  limited.ctx.limit = 1;  // no accumulation re-solve: no figure
  EXPECT_FALSE(mfig_watershed_delineation(limited.ctx));

  // A pit whose eight outer cells drain into the stated centre has no candidates.
  SolvedContext pit("orv_watershed_delineation", outlet_inputs({{9, 9, 9}, {9, 1, 9}, {9, 9, 9}}, 1, 1));
  ASSERT_TRUE(pit.solved()) << pit.answer.message;
  const std::optional<Figure> p = mfig_watershed_delineation(pit.ctx);
  ASSERT_TRUE(drawn(p, "orv-watershed-delineation-mask"));
  EXPECT_EQ(pit.ctx.solves, 2u);
  EXPECT_NE(p->caption.find("for 1 outlets (dot)"), std::string::npos);
}

std::vector<NamedInput> window_inputs(const Grid& window) {
  return {{"window", mfig_matrix_to_json(window)}, {"cell_size", InputValue::text("10 m")}};
}

TEST(ModelFigureTerrain, SlopeWindowAndItsArrow) {
  SolvedContext s("orv_slope_aspect_horn", window_inputs({{37.2, 42, 47.2}, {45.2, 50, 55.2}, {53.2, 58, 63.2}}));
  const std::optional<Figure> f = mfig_slope_aspect_horn(s.ctx);
  ASSERT_TRUE(drawn(f, "orv-slope-aspect-horn-window"));
  EXPECT_EQ(height_of(*f), "330");
  EXPECT_TRUE(has(*f, ">slope 43.3317° (94.3398 %)</text>"));
  EXPECT_TRUE(has(*f, ">cell size 10 m, north at the top</text>"));

  // The downslope arrow leaves the centre cell at (260, 170) in the aspect's direction, clear of the
  // centre's value (a line through "1,001.98" reads as a digit).
  const std::pair<Grid, std::array<double, 2>> arrows[] = {
      {{{3, 2, 1}, {3, 2, 1}, {3, 2, 1}}, {1, 0}},
      {{{3, 3, 3}, {2, 2, 2}, {1, 1, 1}}, {0, 1}},
      {{{998.54, 998.39, 995.06}, {1004.02, 1001.98, 998.8}, {1010.61, 1008.15, 1002.38}}, {0.4947, -0.8690}},
  };
  for (const auto& [window, way] : arrows) {
    SolvedContext w("orv_slope_aspect_horn", window_inputs(window));
    const std::optional<Figure> g = mfig_slope_aspect_horn(w.ctx);
    ASSERT_TRUE(g);
    const std::vector<telvar::test::SvgElement> paths = telvar::test::fig_elements(g->svg, "path");
    const auto line = std::find_if(paths.begin(), paths.end(),
                                   [](const telvar::test::SvgElement& e) { return e.attribute("class") == "kop-c"; });
    ASSERT_NE(line, paths.end());
    std::array<double, 4> a{};
    ASSERT_EQ(std::sscanf(line->attribute("d").c_str(), "M%lf,%lf L%lf,%lf", &a[0], &a[1], &a[2], &a[3]), 4);
    const double dx = a[2] - a[0], dy = a[3] - a[1], length = std::hypot(dx, dy);
    EXPECT_NEAR(dx / length, way[0], 1e-3);
    EXPECT_NEAR(dy / length, way[1], 1e-3);
    EXPECT_NEAR((a[0] - 260) * way[1] - (a[1] - 170) * way[0], 0, 0.2);  // on the line through the centre
    for (const telvar::test::SvgElement& t : telvar::test::fig_elements(g->svg, "text")) {
      if (t.number("x") != 260 || t.number("y") != 175) continue;
      const double half = fig_text_width(t.text, k_bold_font) / 2;
      EXPECT_FALSE(fig_segment_crosses(a, 260 - half, 175 - 10, 260 + half, 175 + 3)) << t.text;
    }
  }
  // A slope above 0 but not above 1e-9 draws no arrow; a flat window has no aspect and no figure.
  SolvedContext tiny("orv_slope_aspect_horn", window_inputs({{0, 0, 0}, {0, 0, 0}, {0, 0, 1e-10}}));
  ASSERT_TRUE(tiny.solved());
  const std::optional<Figure> t = mfig_slope_aspect_horn(tiny.ctx);
  ASSERT_TRUE(t);
  EXPECT_FALSE(has(*t, "kop-c\""));
  SolvedContext flat("orv_slope_aspect_horn", window_inputs({{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}));
  EXPECT_FALSE(mfig_slope_aspect_horn(flat.ctx));
}

// Every elevation of a window is written, different values never alike (500.000001 beside 500, whose 1e-6 m
// make the slope), and values too wide for their cells written less a round number the figure states;
// shades span the window's own range, so 999,998 and 1,000,002 do not look alike.
TEST(ModelFigureTerrain, WindowValuesAreAllWrittenAndTellApart) {
  const Grid near_million{{1000000, 1000001, 999999}, {1000000.5, 1000000, 1000002}, {999998, 1000000, 1000001}};
  const Grid near_flat{{500, 500.000001, 500}, {500, 500, 500}, {500, 500.000001, 500.000001}};
  const Grid wide{{1234567.25, 1234568.5, 1234569.75}, {1234570, 1234571.25, 1234572.5}, {1234573, 1234574, 1234575}};
  for (const char* key : {"orv_slope_aspect_horn", "orv_terrain_ruggedness", "orv_terrain_curvature"}) {
    for (const Grid& window : {near_million, near_flat, wide}) {
      // Curvature refuses a centre whose gradient is as small as the near-flat window's.
      if (std::string_view(key) == "orv_terrain_curvature" && window == near_flat) continue;
      std::vector<NamedInput> inputs = window_inputs(window);
      if (std::string_view(key) == "orv_terrain_ruggedness") inputs.resize(1);
      SolvedContext s(key, std::move(inputs));
      ASSERT_TRUE(s.solved()) << key << s.answer.message;
      const std::optional<Figure> f =
          std::string_view(key) == "orv_slope_aspect_horn" ? mfig_slope_aspect_horn(s.ctx) : mfig_terrain_window(s.ctx);
      ASSERT_TRUE(f) << key;
      std::map<double, std::string> written;
      std::vector<std::string> texts;
      for (const telvar::test::SvgElement& t : telvar::test::fig_elements(f->svg, "text"))
        if (t.attribute("class") == "kop-bt kop-hv") texts.push_back(t.text);
      ASSERT_EQ(texts.size(), 9u) << key << "\n" << f->svg;
      const bool offset = f->caption.find("values less ") != std::string::npos;
      for (std::size_t i = 0; i < 9; ++i) {
        const double v = window[i / 3][i % 3];
        std::string plain = texts[i];
        std::erase(plain, ',');
        if (!offset) {
          EXPECT_NEAR(std::stod(plain), v, 5e-6 * std::fabs(v)) << key << " " << texts[i];
        }
        EXPECT_EQ(written.emplace(v, texts[i]).first->second, texts[i]) << key;  // one value, one text
      }
      std::set<std::string> distinct;
      for (const auto& [v, text] : written) distinct.insert(text);
      EXPECT_EQ(distinct.size(), written.size()) << key;  // different values, different texts
      std::set<std::string> shades;
      for (const telvar::test::SvgElement& r : telvar::test::fig_elements(f->svg, "rect"))
        if (r.attribute("class") == "kop-hp") shades.insert(r.attribute("fill-opacity"));
      EXPECT_EQ(shades.size(), written.size()) << key;
    }
  }
}

TEST(ModelFigureTerrain, CurvatureAndRuggednessWindows) {
  std::vector<NamedInput> stated = window_inputs({{10, 12, 14}, {9, 10, 13}, {7, 9, 11}});
  stated[1].value = InputValue::text("1 m");
  SolvedContext s("orv_terrain_curvature", std::move(stated));
  const std::optional<Figure> f = mfig_terrain_window(s.ctx);
  ASSERT_TRUE(drawn(f, "orv-terrain-curvature-matrix"));
  EXPECT_EQ(f->title, "Terrain curvature of a window");
  EXPECT_EQ(height_of(*f), "330");
  EXPECT_TRUE(has(*f, R"(<text class="kop-bt" x="310.0" y="64.0" text-anchor="start">returned</text>)"));
  EXPECT_NE(f->caption.find("curvature = -3, profile = -1.64, plan = 1.36. Cell size 1 m."), std::string::npos)
      << f->caption;

  // The model takes 3 x 3 windows; the figure draws up to 12 x 12 of them.
  SolvedContext r("orv_terrain_ruggedness", {{"window", "10 12 14; 9 10 13; 7 9 11"}});
  ASSERT_TRUE(r.solved()) << r.answer.message;
  Grid big(12, std::vector<double>(12));
  for (std::size_t i = 0; i < 12; ++i)
    for (std::size_t k = 0; k < 12; ++k) big[i][k] = static_cast<double>(i * k % 7);
  const std::vector<NamedInput> big_inputs{{"window", mfig_matrix_to_json(big)}};
  r.ctx.inputs = big_inputs;
  const std::optional<Figure> g = mfig_terrain_window(r.ctx);
  ASSERT_TRUE(drawn(g, "orv-terrain-ruggedness-matrix"));
  EXPECT_EQ(g->title, "Terrain ruggedness of a window");
  EXPECT_EQ(telvar::test::fig_count(g->svg, "kop-hv\""), 0u);  // 20 px cells hold no values
  EXPECT_EQ(g->caption.back(), '.');
  EXPECT_EQ(g->caption.find("Cell size"), std::string::npos);

  // A stated window with a short row, or of 13 rows, gives no window figure of either kind.
  for (const Grid& bad : {Grid{{1, 2, 3}, {1, 2}, {1, 2, 3}}, Grid(13, std::vector<double>(3, 1))}) {
    const std::vector<NamedInput> inputs = window_inputs(bad);
    FigureContext ctx = s.ctx;
    ctx.inputs = inputs;
    EXPECT_FALSE(mfig_terrain_window(ctx));
    ctx.key = "orv_slope_aspect_horn";
    EXPECT_FALSE(mfig_slope_aspect_horn(ctx));
  }
}

std::vector<NamedInput> sun_inputs(std::string window, double cell, double azimuth, double altitude) {
  return {{"window", InputValue::text(std::move(window))},
          {"cell_size", InputValue::real(cell)},
          {"sun_azimuth", InputValue::real(azimuth)},
          {"sun_altitude", InputValue::real(altitude)}};
}

TEST(ModelFigureTerrain, HillshadeSweep) {
  const char* example = "2452.25 2463 2473.75; 2450 2461 2472; 2447.75 2459 2470.25";
  SolvedContext s("orv_hillshade", sun_inputs(example, 5, 315, 45));
  const std::optional<Figure> f = mfig_hillshade(s.ctx);
  ASSERT_TRUE(drawn(f, "orv-hillshade-compass"));
  EXPECT_EQ(s.ctx.solves, 74u);
  EXPECT_EQ(height_of(*f), "440");
  // Each ring named where it keeps clear of the curves (the overlap test holds the places).
  for (const char* ring : {R"(text-anchor="start">64<)", R"(text-anchor="start">128<)",
                           R"(text-anchor="start">192<)", R"(text-anchor="start">255<)"})
    EXPECT_TRUE(has(*f, ring)) << ring;
  EXPECT_TRUE(has(*f, ">sun 45° high<"));
  EXPECT_TRUE(has(*f, ">sun 20° high<"));
  EXPECT_EQ(telvar::test::fig_count(f->svg, " L"), 2u * 36 + telvar::test::fig_count(f->svg, "kop-d\""));
  EXPECT_NE(f->caption.find("at altitudes 45° and 20°. Marked: the sun at 315°, altitude 45°"), std::string::npos);

  // The contrasting altitude: 60 below 32.5, else 20.
  for (const auto& [altitude, contrast] : {std::pair{30.0, "60°"}, std::pair{32.5, "20°"}}) {
    SolvedContext a("orv_hillshade", sun_inputs(example, 5, 315, altitude));
    const std::optional<Figure> g = mfig_hillshade(a.ctx);
    ASSERT_TRUE(g);
    EXPECT_TRUE(has(*g, std::string(">sun ") + contrast + " high<")) << altitude;
  }
  // A sun square onto a 45° east-facing slope: shade 255, marked at the ring's east point.
  SolvedContext east("orv_hillshade", sun_inputs("2 1 0; 2 1 0; 2 1 0", 1, 90, 45));
  ASSERT_NEAR(*engine_answer_number(east.answer, "hillshade"), 255, 1e-9);
  const std::optional<Figure> e = mfig_hillshade(east.ctx);
  ASSERT_TRUE(e);
  EXPECT_TRUE(has(*e, R"(<circle class="kop-m" cx="420.0" cy="236.0" r="6"/>)"));

  // Only five solves left: the first sweep is dropped, the second never runs.
  SolvedContext few("orv_hillshade", sun_inputs(example, 5, 315, 45));
  few.ctx.limit = 5;
  EXPECT_FALSE(mfig_hillshade(few.ctx));
  // Forty solves: the stated sweep is drawn whole, the contrast from three points is dropped.
  few.ctx.solves = 0;
  few.ctx.limit = 40;
  const std::optional<Figure> half = mfig_hillshade(few.ctx);
  ASSERT_TRUE(half);
  EXPECT_FALSE(has(*half, "<path class=\"kop-c3\""));
  EXPECT_NE(half->caption.find("at altitudes 45° and 20°"), std::string::npos);
}

std::vector<NamedInput> profile_inputs(std::string d, std::string z, bool curvature) {
  std::vector<NamedInput> in{{"d", InputValue::text(std::move(d))},
                             {"z", InputValue::text(std::move(z))},
                             {"observer_height", InputValue::text("2 m")},
                             {"target_height", InputValue::text("2 m")}};
  if (curvature) in.push_back({"curvature", InputValue::text("none")});
  return in;
}

TEST(ModelFigureTerrain, LineOfSightProfile) {
  SolvedContext s("orv_line_of_sight_profile",
                  profile_inputs("0, 100, 200, 300, 400, 500", "100, 104, 112, 103, 101, 109", true));
  const std::optional<Figure> f = mfig_line_of_sight_profile(s.ctx);
  ASSERT_TRUE(drawn(f, "orv-line-of-sight-profile-profile"));
  EXPECT_NE(f->caption.find("(curvature: none): sight lines"), std::string::npos);
  EXPECT_NE(f->caption.find("; 2 of the 5 other points are visible."), std::string::npos) << f->caption;
  EXPECT_EQ(telvar::test::fig_count(f->svg, "<path class=\"kop-c2\""), 2u);
  EXPECT_TRUE(has(*f, ">observer +2 m<"));
  // The legend in order of first registration, which the frame writes from the right.
  const std::size_t terrain = f->svg.find(">terrain (input)<"), visible = f->svg.find(">visible<"),
                    hidden = f->svg.find(">hidden<");
  ASSERT_NE(terrain, std::string::npos);
  EXPECT_GT(terrain, visible);
  EXPECT_GT(visible, hidden);

  // Two points: one sight line, counted of 1 (nothing lies between them, so the hidden case is an answer
  // whose flag was turned off).
  SolvedContext two("orv_line_of_sight_profile", profile_inputs("0, 100", "100, 90", true));
  ASSERT_TRUE(two.solved()) << two.answer.message;
  for (const auto& [flag, count] : {std::pair{1, "1 of the 1"}, std::pair{0, "0 of the 1"}}) {
    Answer answer = two.answer;
    for (AnswerValue& v : answer.values)
      if (v.name == "visible") v.value = Json::array({Json(1.0), Json(static_cast<double>(flag))});
    FigureContext ctx = two.ctx;
    ctx.answer = &answer;
    const std::optional<Figure> g = mfig_line_of_sight_profile(ctx);
    ASSERT_TRUE(g);
    EXPECT_NE(g->caption.find(std::string(count) + " other points are visible."), std::string::npos) << g->caption;
    EXPECT_EQ(has(*g, "stroke-dasharray"), flag == 0);
  }
  // Without a stated curvature its place in the caption stays empty.
  const std::vector<NamedInput> plain =
      profile_inputs("0, 100, 200, 300, 400, 500", "100, 104, 112, 103, 101, 109", false);
  FigureContext without = s.ctx;
  without.inputs = plain;
  const std::optional<Figure> h = mfig_line_of_sight_profile(without);
  ASSERT_TRUE(h);
  EXPECT_NE(h->caption.find("(curvature: ): sight lines"), std::string::npos);
  // Stated elevations one short of the distances.
  const std::vector<NamedInput> short_z = profile_inputs("0, 100, 200, 300, 400, 500", "100, 104, 112, 103, 101", true);
  FigureContext ctx = s.ctx;
  ctx.inputs = short_z;
  EXPECT_FALSE(mfig_line_of_sight_profile(ctx));
}

}  // namespace
}  // namespace telvar::model
