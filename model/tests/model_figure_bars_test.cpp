// The bar figures of class accuracy, group shares and spectral indices, the error matrix beside the
// accuracies and the NDVI field, on real solves of the registered model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "fig_render.h"
#include "fig_svg_elements.h"
#include "figure_context_support.h"
#include "drawings/dispatch.h"
#include "drawings/grids.h"
#include "drawings/remote_sensing/remote_sensing_figures.h"
#include "drawings/urban/urban_figures.h"
#include "figures/planner.h"
#include "figures/plot_kit.h"

namespace telvar::model {
namespace {

using testing_support::SolvedContext;

bool has(const Figure& f, std::string_view what) { return f.svg.find(what) != std::string::npos; }
bool says(const Figure& f, std::string_view what) { return f.caption.find(what) != std::string::npos; }

// A k x k error matrix with 20 on the diagonal and 1 elsewhere.
std::vector<NamedInput> error_matrix(std::size_t k) {
  Grid m(k, std::vector<double>(k, 1));
  for (std::size_t i = 0; i < k; ++i) m[i][i] = 20;
  return {{"matrix", mfig_matrix_to_json(m)}};
}

// The engine's bars of answers or lists of one unit: values of sizes far apart never share an axis,
// where the small ones would be hairlines (α 0.12 beside 15 vertices, illumination 1 beside 255, G near
// 0.15 beside z scores of 2.6). In every panel each bar is at least a thirtieth of the panel's tallest
// (8 px of the 234 px axis, and its value written over it).
TEST(ModelFigureBars, EngineBarsOfFarApartSizesTakeTheirOwnScales) {
  struct Case {
    const char* key;
    std::vector<std::pair<std::string, std::string>> inputs;
    std::size_t bars;  // every value is drawn
  };
  const std::string w25 = [] {
    std::string w;
    for (int i = 0; i < 25; ++i) {
      for (int j = 0; j < 25; ++j) {
        const bool next = (i / 5 == j / 5 && std::abs(i % 5 - j % 5) == 1) || (i % 5 == j % 5 && std::abs(i / 5 - j / 5) == 1);
        w += std::string(j ? " " : "") + (next ? "1" : "0");
      }
      if (i < 24) w += "; ";
    }
    return w;
  }();
  const Case cases[] = {
      {"orv_network_connectivity_indices",
       {{"edges", "0-1; 1-2; 2-3; 3-4; 4-5; 5-6; 6-7; 7-8; 8-9; 9-10; 10-11; 12-13; 13-14; 14-12; 3-7; 0-5"}}, 7},
      {"orv_hillshade",
       {{"window", "[[10, 10, 10], [10, 10, 10], [10, 10, 10]]"}, {"cell_size", "5 m"}, {"sun_azimuth", "315"},
        {"sun_altitude", "90"}},
       2},
      {"orv_local_getis_ord_gi",
       {{"y", "[10.19, 10.11, 12.64, 11.8, 12.33, 12.98, 13.77, 12.59, 12.7, 12.88, 14.01, 14.25, 15.96, 15.22, 15.65, "
               "18.8, 16.25, 16.76, 18.27, 17.54, 18.09, 19.69, 18.32, 18.32, 18.87]"}, {"W", w25},
        {"statistic", "gi_star"}},
       25},
  };
  for (const Case& c : cases) {
    SolvedContext s(c.key, c.inputs);
    ASSERT_TRUE(s.solved()) << c.key << ": " << s.answer.message;
    const std::vector<Figure> figures =
        fig_plan(model_get(), c.key, s.inputs, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    const auto chart = std::find_if(figures.begin(), figures.end(), [](const Figure& f) {
      return f.title == "The computed values side by side" || f.title.starts_with("The computed local G");
    });
    ASSERT_NE(chart, figures.end()) << c.key << ": " << [&] {
      std::string titles;
      for (const Figure& f : figures) titles += f.title + "; ";
      return titles;
    }();
    // Each panel's bars, by the panel's translation (none for a single panel).
    std::map<std::string, std::vector<double>> panels;
    std::string panel;
    for (std::size_t at = 0; (at = chart->svg.find('<', at)) != std::string::npos; ++at) {
      const std::string_view tag = std::string_view(chart->svg).substr(at, chart->svg.find('>', at) - at);
      if (tag.starts_with("<g transform=\"translate(0,")) panel = std::string(tag);
      if (tag.starts_with("<rect class=\"kop-b"))
        panels[panel].push_back(testing_support::svg_attr_numbers(tag, "<rect", "height").at(0));
    }
    std::size_t bars = 0;
    for (const auto& [where, heights] : panels) {
      bars += heights.size();
      const double tallest = *std::max_element(heights.begin(), heights.end());
      for (const double h : heights) EXPECT_GE(h, tallest / 30) << c.key << " " << where;
    }
    EXPECT_EQ(bars, c.bars) << c.key;
  }
}

TEST(ModelFigureBars, ClassAccuracyBarsAndTheErrorMatrix) {
  SolvedContext s("orv_classification_accuracy", error_matrix(3));
  ASSERT_TRUE(s.solved());
  const std::vector<Figure> figures = mfig_dispatch(s.ctx);
  ASSERT_EQ(figures.size(), 2u);
  const Figure& bars = figures[0];
  EXPECT_EQ(bars.slug, "orv-classification-accuracy-bars");
  EXPECT_TRUE(says(bars, "for the stated 3 × 3 error matrix (rows: classified, columns: reference)"));
  for (const char* label : {">1<", ">2<", ">3<", ">producer's<", ">user's<", ">overall 0.909091, κ = 0.863636<"})
    EXPECT_TRUE(has(bars, label)) << label;
  const Figure& matrix = figures[1];
  EXPECT_EQ(matrix.slug, "orv-classification-accuracy-matrix");
  EXPECT_TRUE(says(matrix, "The stated 3 × 3 error matrix as a heat map"));
  for (const Figure& f : figures) EXPECT_TRUE(telvar::test::fig_renders(f.svg)) << f.slug;

  for (const auto& [k, drawn] : {std::pair{20, true}, std::pair{21, false}}) {
    SolvedContext c("orv_classification_accuracy", error_matrix(k));
    ASSERT_TRUE(c.solved()) << k;
    EXPECT_EQ(mfig_classification_accuracy_bars(c.ctx).has_value(), drawn) << k;
  }
}

// The k x k matrix's cells are squares side by side; the accuracy cells (a producer's and a user's per
// class) stand right of the matrix, level with and as high as its rows, each as wide as `value` needs,
// on the canvas.
void expect_error_matrix_cells(const Figure& f, std::size_t k, std::string_view value) {
  std::vector<test::SvgElement> cells = test::fig_elements(f.svg, "rect");
  std::erase_if(cells, [](const test::SvgElement& r) { return !r.attribute("class").starts_with("kop-h"); });
  ASSERT_EQ(cells.size(), k * k + 2 * k) << f.svg;
  const double side = cells[0].number("width");
  double matrix_right = 0;
  for (std::size_t i = 0; i < k * k; ++i) {
    EXPECT_EQ(cells[i].number("width"), side) << i;
    EXPECT_EQ(cells[i].number("height"), side) << i;
    if (i % k != 0) {  // clear of the cell before, with at most a hairline between them
      EXPECT_GE(cells[i].number("x"), cells[i - 1].number("x") + side) << i;
      EXPECT_LE(cells[i].number("x"), cells[i - 1].number("x") + side + 1.2) << i;  // each written to 0.1
    }
    matrix_right = std::max(matrix_right, cells[i].number("x") + side);
  }
  for (std::size_t j = 0; j < 2 * k; ++j) {
    const test::SvgElement& a = cells[k * k + j];
    const test::SvgElement& row = cells[(j / 2) * k];
    EXPECT_EQ(a.number("y"), row.number("y")) << j;
    EXPECT_EQ(a.number("height"), side) << j;
    EXPECT_GE(a.number("x"), matrix_right) << j;
    EXPECT_GE(a.number("width"), fig_text_width(value, k_value_font)) << j;
    EXPECT_LE(a.number("x") + a.number("width"), k_canvas_width) << j;
  }
}

TEST(ModelFigureBars, ErrorMatrixCellsAndRefusals) {
  SolvedContext two("orv_classification_accuracy", error_matrix(2));
  const std::optional<Figure> f = mfig_error_matrix(two.ctx);
  ASSERT_TRUE(f);
  // The accuracies beside the matrix's rows, wide enough for the answer's digits.
  expect_error_matrix_cells(*f, 2, "0.952381");
  EXPECT_TRUE(has(*f, ">0.952381</text>"));
  EXPECT_TRUE(has(*f, R"(viewBox="0 0 520 210")"));

  // Every count is written, three-digit ones too and at 12 classes (the largest counts, on the diagonal,
  // are those the accuracies come from); the accuracies stand beside the rows where room is left, else the
  // caption gives them and says where they are drawn.
  for (const std::size_t k : {2u, 9u, 12u}) {
    for (const double diagonal : {20.0, 999.0}) {
      Grid m(k, std::vector<double>(k, 1));
      for (std::size_t i = 0; i < k; ++i) m[i][i] = diagonal - static_cast<double>(i);
      SolvedContext c("orv_classification_accuracy", std::vector<NamedInput>{{"matrix", mfig_matrix_to_json(m)}});
      const std::optional<Figure> g = mfig_error_matrix(c.ctx);
      ASSERT_TRUE(g);
      std::map<std::string, std::size_t> seen;
      for (const telvar::test::SvgElement& t : telvar::test::fig_elements(g->svg, "text"))
        if (t.attribute("class") == "kop-bt kop-hv") ++seen[t.text];
      EXPECT_EQ(seen["1"], k * k - k) << k << " classes, " << diagonal;
      for (std::size_t i = 0; i < k; ++i) EXPECT_EQ(seen[mfig_num6(diagonal - static_cast<double>(i))], 1u) << k;
      EXPECT_EQ(g->caption.find("left blank"), std::string::npos);
      const bool beside = g->title == "The error matrix and the per-class accuracies";
      EXPECT_EQ(g->caption.find("drawn as bars in the other figure") == std::string::npos, beside) << g->caption;
      EXPECT_EQ(beside, diagonal < 100 || k < 12) << k << " classes, " << diagonal;
    }
  }
  // Counts that share their leading digits are written less a round number, and the label says which.
  {
    Grid m(12, std::vector<double>(12, 0));
    for (std::size_t i = 0; i < 12; ++i)
      for (std::size_t j = 0; j < 12; ++j) m[i][j] = 100000 + static_cast<double>(12 * i + j);
    SolvedContext c("orv_classification_accuracy", std::vector<NamedInput>{{"matrix", mfig_matrix_to_json(m)}});
    const std::optional<Figure> g = mfig_error_matrix(c.ctx);
    ASSERT_TRUE(g);
    bool stated = false;
    for (const telvar::test::SvgElement& t : telvar::test::fig_elements(g->svg, "text"))
      stated = stated || t.text == "error matrix (input, values less 100,000)";
    EXPECT_TRUE(stated) << g->svg;
  }

  // 13 classes, a 3 x 4 matrix, or accuracies of another length than the matrix: no matrix figure.
  SolvedContext three("orv_classification_accuracy", error_matrix(3));
  for (const Grid& stated :
       {Grid(13, std::vector<double>(13, 1)), Grid(3, std::vector<double>(4, 1)), Grid(2, std::vector<double>(2, 1))}) {
    const std::vector<NamedInput> inputs{{"matrix", mfig_matrix_to_json(stated)}};
    FigureContext ctx = three.ctx;
    ctx.inputs = inputs;
    EXPECT_FALSE(mfig_error_matrix(ctx)) << stated.size() << " x " << stated.front().size();
  }
  EXPECT_TRUE(mfig_error_matrix(three.ctx));
}

std::vector<NamedInput> groups(std::string x, std::string t) {
  return {{"x", InputValue::text(std::move(x))}, {"t", InputValue::text(std::move(t))}};
}

std::string repeated(std::size_t n, std::string_view item) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) (text += i ? ", " : "") += item;
  return text;
}

TEST(ModelFigureBars, GroupSharesOfTheSegregationIndices) {
  SolvedContext even("orv_segregation_evenness", groups("3, 200, 50, 800", "12, 1000, 1000, 1000"));
  ASSERT_TRUE(even.solved()) << even.answer.message;
  const std::optional<Figure> f = mfig_segregation_shares(even.ctx);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->slug, "orv-segregation-evenness-bars");
  EXPECT_EQ(f->title, "Group shares behind the evenness indices");
  EXPECT_TRUE(says(*f, "(shares 25 %, 20 %, 5 %, 80 %). The model returns dissimilarity = "));
  EXPECT_TRUE(telvar::test::fig_renders(f->svg));

  // The model refuses a total of 0; the figure writes "-" for its share.
  SolvedContext exposure("orv_segregation_exposure", groups("1, 200", "5, 1000"));
  ASSERT_TRUE(exposure.solved()) << exposure.answer.message;
  const std::vector<NamedInput> empty_unit = groups("0, 200", "0, 1000");
  exposure.ctx.inputs = empty_unit;
  const std::optional<Figure> g = mfig_segregation_shares(exposure.ctx);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->title, "Group shares behind isolation and exposure");
  EXPECT_TRUE(says(*g, "(shares -, 20 %)"));
  for (const auto& [n, drawn] : {std::pair{24u, true}, std::pair{25u, false}}) {
    const std::vector<NamedInput> inputs = groups(repeated(n, "10"), repeated(n, "100"));
    FigureContext ctx = even.ctx;
    ctx.inputs = inputs;
    EXPECT_EQ(mfig_segregation_shares(ctx).has_value(), drawn) << n;
  }
  // No numeric output: the list of returned values is empty.
  Answer bare = even.answer;
  bare.values.clear();
  FigureContext ctx = even.ctx;
  ctx.answer = &bare;
  const std::optional<Figure> h = mfig_segregation_shares(ctx);
  ASSERT_TRUE(h);
  EXPECT_TRUE(says(*h, ". The model returns ."));
}

std::vector<NamedInput> pixel(double red, double nir) {
  return {{"red", InputValue::real(red)},
          {"nir", InputValue::real(nir)},
          {"blue", InputValue::real(0.04)},
          {"L", InputValue::real(0.5)}};
}

TEST(ModelFigureBars, SpectralIndexBars) {
  SolvedContext veg("orv_vegetation_indices", pixel(0.08, 0.45));
  const std::optional<Figure> f = mfig_spectral_index_bars(veg.ctx);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->slug, "orv-vegetation-indices-bars");
  std::size_t at = 0;
  for (const char* index : {">NDVI<", ">EVI<", ">SAVI<", ">OSAVI<", ">MSAVI<", ">EVI2<"}) {
    const std::size_t next = f->svg.find(index, at);
    ASSERT_NE(next, std::string::npos) << index;
    at = next;
  }
  EXPECT_EQ(telvar::test::fig_count(f->svg, "<rect class=\"kop-b\""), 6u);  // every bar highlighted
  EXPECT_TRUE(says(*f,
                   "All 6 indices the model returns for the stated reflectances (red = 0.08, nir = 0.45, "
                   "blue = 0.04, L = 0.5): NDVI = 0.698113, EVI = "));

  const std::vector<NamedInput> bands{{"green", InputValue::real(0.08)},
                                      {"nir", InputValue::real(0.03)},
                                      {"swir1", InputValue::real(0.02)},
                                      {"swir2", InputValue::real(0.01)}};
  SolvedContext water("orv_water_burn_built_indices", bands);
  const std::vector<Figure> figures = mfig_dispatch(water.ctx);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].title, "Water, moisture, burn and built-up indices of one pixel");
  EXPECT_TRUE(says(figures[0], "All 5 indices"));
  EXPECT_TRUE(telvar::test::fig_renders(figures[0].svg));

  // Outputs that are all texts or lists give no figure.
  Answer texts = veg.answer;
  for (AnswerValue& v : texts.values) v.value = Json::array({Json(1.0)});
  FigureContext ctx = veg.ctx;
  ctx.answer = &texts;
  EXPECT_FALSE(mfig_spectral_index_bars(ctx));
}

TEST(ModelFigureBars, NdviFieldOverTheReflectancePlane) {
  SolvedContext veg("orv_vegetation_indices", pixel(0.08, 0.45));
  const std::vector<Figure> figures = mfig_dispatch(veg.ctx);
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].slug, "orv-vegetation-indices-bars");
  const Figure& field = figures[1];
  EXPECT_EQ(field.slug, "orv-vegetation-indices-field");
  EXPECT_EQ(veg.ctx.solves, 208u);
  // The cell red 0, near-infrared 0 is refused by the model.
  EXPECT_TRUE(says(field, "over red reflectance 0 to 0.5 and near-infrared 0 to 0.6 (207 runs; other inputs"));
  EXPECT_TRUE(says(field, "Marked: red 0.08, near-infrared 0.45, NDVI 0.698113."));
  EXPECT_TRUE(telvar::test::fig_renders(field.svg));

  SolvedContext bright("orv_vegetation_indices", pixel(0.8, 0.9));
  const std::optional<Figure> b = mfig_ndvi_field(bright.ctx);
  ASSERT_TRUE(b);
  EXPECT_TRUE(says(*b, "over red reflectance 0 to 0.8 and near-infrared 0 to 0.9 ("));

  // The first 20 solves give 19 values (the first is refused), 21 give 20.
  for (const auto& [limit, drawn] : {std::pair{20u, false}, std::pair{21u, true}}) {
    SolvedContext few("orv_vegetation_indices", pixel(0.08, 0.45));
    few.ctx.limit = limit;
    const std::optional<Figure> g = mfig_ndvi_field(few.ctx);
    ASSERT_EQ(g.has_value(), drawn) << limit;
    if (g) {
      EXPECT_TRUE(says(*g, "(20 runs;"));
    }
  }
}

}  // namespace
}  // namespace telvar::model
