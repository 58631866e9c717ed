// Surfaces: cell centres, the trend grid, shading by value, the surface panel, and the density, IDW,
// kriging and trend figures on real solves (with the solve limit near, and with answers edited so that a
// refit disagrees).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "figure_context_support.h"
#include "drawings/geostatistics/geostatistics_figures.h"
#include "drawings/grids.h"
#include "drawings/point_patterns/point_pattern_figures.h"
#include "figures/plot_kit.h"
#include "figures/values.h"
#include "solve/answer.h"

namespace telvar::model {
namespace {

using testing_support::SolvedContext;
using testing_support::svg_has_text;
// Used both as a grid cell that must draw nothing and as panel bounds that admit no scale. NaN
// compares unequal to itself, so the tests below give it only as input and never as an expected
// value.
const double k_nan = std::numeric_limits<double>::quiet_NaN();

// The fill-opacity of every heat cell, in drawing order.
std::vector<std::string> cell_opacities(const std::string& svg) {
  std::vector<std::string> out;
  // Finds a cell only when class is the first attribute and fill-opacity follows in the same tag,
  // since [^>]* cannot leave it; a cell written otherwise would go uncounted. The "re" delimiter
  // is needed because the pattern itself holds a )" that would end a plain raw string.
  const std::regex cell(R"re(<rect class="kop-hp"[^>]*fill-opacity="([0-9.]+)")re");
  // The matches point into svg, so the text of each group is copied out before the function
  // returns.
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), cell); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

// Four samples on the corners of a 10 by 10 square with the target (4, 6) inside. It returns a new
// context at each call, so a block can move ctx.solves without touching the others.
SolvedContext kriging_example() {
  return SolvedContext("orv_ordinary_kriging", {{"x", "[0, 10, 0, 10]"}, {"y", "[0, 0, 10, 10]"}, {"z", "[1, 2, 3, 4]"},
                                                {"px", "4"}, {"py", "6"}, {"model", "spherical"}, {"nugget", "0"},
                                                {"sill", "2"}, {"range", "20"}});
}

TEST(ModelFigureSurfaces, CentresAndTrendGrid) {
  // With no count given there are 24 cells. A centre is low + (i + 0.5) · width, so a range of 24
  // gives width 1 and centres 0.5, 1.5 and on to 23.5.
  const std::vector<double> c = mfig_cell_centres(0, 24);
  ASSERT_EQ(c.size(), 24u);
  for (std::size_t i = 0; i < 24; ++i) EXPECT_DOUBLE_EQ(c[i], static_cast<double>(i) + 0.5);
  // Width is 2 / 4 = 0.5, so the first centre is -1 + 0.25 = -0.75. These are exact binary
  // fractions, which is why plain equality will do.
  EXPECT_EQ(mfig_cell_centres(-1, 1, 4), (std::vector<double>{-0.75, -0.25, 0.25, 0.75}));

  // At the point (1, 1) every power and product of x and y is 1, so a cell's value is simply the
  // sum of its coefficients.
  const double one[] = {1};
  struct Case {
    std::vector<double> coefficients;
    std::optional<double> at_1_1;
  };
  const Case cases[] = {
      {{1, 2, 3}, 6},                    // 1 + 2 + 3
      {{1, 2, 3, 4, 5, 6}, 21},          // + 4 + 5 + 6
      {{1, 2, 3, 4}, std::nullopt},      // neither order: every cell empty
      {{}, std::nullopt},
  };
  for (const Case& c2 : cases) {
    const GridValues grid = mfig_trend_grid(one, one, c2.coefficients);
    ASSERT_EQ(grid.size(), 1u);
    // Both sides are optionals: an empty cell equals nullopt, and a cell holding 0 would not. The
    // streamed count tells which row failed.
    EXPECT_EQ(grid[0][0], c2.at_1_1) << c2.coefficients.size();
  }
  // Unequal lengths show which index comes first: the outer one runs over xs and the inner over
  // ys. The coefficients go 1, x, y, x², x·y, y², so grid[1][2] is at x = 2, y = 5, giving 2 + 25
  // = 27.
  const double xs[] = {0, 2}, ys[] = {1, 3, 5};
  const GridValues grid = mfig_trend_grid(xs, ys, std::vector<double>{0, 1, 0, 0, 0, 1});  // x + y²
  ASSERT_EQ(grid.size(), 2u);
  ASSERT_EQ(grid[1].size(), 3u);
  EXPECT_EQ(grid[1][2], 27);
}

TEST(ModelFigureSurfaces, ShadingRunsFromLightToDark) {
  struct Case {
    GridValues grid;
    std::vector<std::string> opacities;
    double lo, hi;
  };
  const double big = std::numeric_limits<double>::max();
  // Opacity runs linearly from 0.06 at the lowest value to 0.66 at the highest: 5 in 0 .. 10 lies
  // halfway, 0.06 + 0.6 · 0.5 = 0.36. A grid of one value has no span to divide by and takes that
  // middle shade. With no value at all the bounds come back as the untouched start of a minimum
  // and maximum search, low above high.
  const Case cases[] = {
      {{{0, 5}, {10, std::nullopt}}, {"0.06", "0.36", "0.66"}, 0, 10},
      {{{2, 2}, {2, 2}}, {"0.36", "0.36", "0.36", "0.36"}, 2, 2},
      {{{k_nan, 1}, {std::nullopt, 3}}, {"0.06", "0.66"}, 1, 3},  // NaN draws no cell and counts for nothing
      {{{std::nullopt}}, {}, big, -big},
  };
  const double centres[] = {0.5, 1.5};
  for (const Case& c : cases) {
    // Each case needs its own frame, because the shading appends to frame.body and the opacities
    // of an earlier case would be counted again.
    PlotFrame frame = mfig_frame_over(0, 2, 0, 2);
    const auto [lo, hi] = mfig_grid_shading(frame, centres, centres, c.grid);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
    EXPECT_EQ(cell_opacities(frame.body), c.opacities) << frame.body;
  }
  // The cells tile the plot: the first spans x 0 .. 1 (96 .. 300 px) and y 0 .. 1 (278 .. 161 px), 0.4 px more.
  PlotFrame frame = mfig_frame_over(0, 2, 0, 2);
  // One grid value against two centres: the cell still spans one unit, half the frame, instead of
  // stretching to fill it.
  mfig_grid_shading(frame, centres, centres, GridValues{{1.0}});
  EXPECT_NE(frame.body.find(R"(x="96.0" y="161.0" width="204.4" height="117.4")"), std::string::npos) << frame.body;
}

TEST(ModelFigureSurfaces, PanelLabelsAsManySamplesAsItHasValues) {
  // Three sample positions but only two values: all three dots are expected, and labels only for
  // the first two.
  const double xc[] = {0.5, 1.5}, xs[] = {0, 1, 2}, ys[] = {0, 1, 2}, zs[] = {7, 8};
  const GridValues grid{{1, 2}, {3, 4}};
  // The fields are filled by position: bounds, cell centres for x and y (the same array twice),
  // grid, samples, marked point, its name and value. The grid is held by pointer, so it has to
  // outlive the panel.
  SurfacePanel panel{0, 2, 0, 2, xc, xc, &grid, xs, ys, zs, 1, 1, "estimate", 2.5, {}};
  const std::optional<std::string> body = mfig_kriging_panel(panel);
  ASSERT_TRUE(body);
  EXPECT_TRUE(svg_has_text(*body, "z = 7"));
  EXPECT_TRUE(svg_has_text(*body, "z = 8"));
  EXPECT_EQ(test::fig_count(*body, ">z = "), 2u);
  EXPECT_EQ(test::fig_count(*body, "<circle class=\"kop-d4\""), 3u);
  EXPECT_TRUE(svg_has_text(*body, "2.5"));
  // The ends of the key are the lowest and highest grid values, 1 and 4, not those of the samples,
  // 7 and 8.
  EXPECT_TRUE(svg_has_text(*body, "estimate: faint 1 to strong 4"));
  // Bounds that are not numbers give no scale to draw on, so the panel must come back empty rather
  // than write NaN coordinates.
  panel.x_low = k_nan;
  panel.x_high = k_nan;
  EXPECT_FALSE(mfig_kriging_panel(panel));
}

TEST(ModelFigureSurfaces, KernelDensityReachesABandwidthBeyondThePoints) {
  // x 0 .. 5 and y 0 .. 5 widened by 2 to -2 .. 7 (span 9), then 0.45 more.
  const double xs[] = {0, 1, 2, 5}, ys[] = {0, 1, 0, 5};
  const SurfaceExtent e = mfig_surface_extent(xs, ys, MfigPoint{1, 0.5}, 2, 0.05);
  EXPECT_DOUBLE_EQ(e.x_low, -2.45);
  EXPECT_DOUBLE_EQ(e.x_high, 7.45);
  EXPECT_DOUBLE_EQ(e.y_low, -2.45);
  EXPECT_DOUBLE_EQ(e.y_high, 7.45);
  // The marked point stretches x to -10 .. 5, a span of 15. With no reach added, the margin is a
  // tenth of that, 1.5, so the low end is -11.5.
  const SurfaceExtent far = mfig_surface_extent(xs, ys, MfigPoint{-10, 0}, 0, 0.1);  // the point counts
  EXPECT_DOUBLE_EQ(far.x_low, -11.5);

  SolvedContext s("orv_kernel_density", {{"x", "[0, 1, 2, 5]"}, {"y", "[0, 1, 0, 5]"}, {"px", "1"}, {"py", "0.5"},
                                         {"bandwidth", "2"}, {"kernel", "gaussian"}});
  const std::optional<Figure> f = mfig_kernel_density_surface(s.ctx);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->slug, "orv-kernel-density-map");
  EXPECT_EQ(f->title, "Kernel density surface of the events");
  // One solve for each cell, as the equal count of drawn cells on the next line confirms.
  EXPECT_EQ(s.ctx.solves, 324u);
  EXPECT_EQ(cell_opacities(f->svg).size(), 324u);
  EXPECT_EQ(test::fig_count(f->svg, ">z = "), 0u);  // events carry no value
  EXPECT_TRUE(f->caption.starts_with("Kernel density of 4 events (x = [0, 1, 2, 5], y = [0, 1, 0, 5]) with a gaussian "
                                     "kernel of bandwidth 2: each of the 324 cells is shaded by the density"))
      << f->caption;
  EXPECT_TRUE(test::fig_renders(f->svg));
}

TEST(ModelFigureSurfaces, InterpolationNeedsTwentyCells) {
  const std::vector<std::pair<std::string, std::string>> stated{
      {"x", "[0, 10, 0, 10]"}, {"y", "[0, 0, 10, 10]"}, {"z", "[2, 2, 2, 2]"}, {"px", "2"}, {"py", "3"}, {"power", "2"}};
  {
    SolvedContext s("orv_idw_interpolation", stated);
    const std::optional<Figure> f = mfig_idw_surface(s.ctx);
    ASSERT_TRUE(f);
    // One value everywhere: every cell at 0.36, the key naming the one value.
    const std::vector<std::string> opacities = cell_opacities(f->svg);
    EXPECT_EQ(opacities.size(), 324u);
    // A weighted mean of equal samples is that same value wherever it is taken, so the grid has no
    // span and every cell gets the middle shade.
    EXPECT_EQ(std::count(opacities.begin(), opacities.end(), "0.36"), 324);
    EXPECT_TRUE(svg_has_text(f->svg, "estimate: every cell 2"));
    EXPECT_EQ(test::fig_count(f->svg, ">z = 2</text>"), 4u);
    EXPECT_TRUE(f->caption.starts_with("Inverse-distance-weighted surface (power 2) from 4 samples z = [2, 2, 2, 2] at "
                                       "x = [0, 10, 0, 10], y = [0, 0, 10, 10]: each of the 324 cells"));
    EXPECT_NE(f->caption.find("Marked: (2, 3), estimate 2."), std::string::npos) << f->caption;
  }
  // With a limit of 400 solves, 380 already made leave exactly the 20 cells a surface needs, and
  // 381 leave 19, one too few.
  for (const auto& [made, drawn] : {std::pair<std::uint64_t, bool>{380, true}, {381, false}}) {
    SolvedContext s("orv_idw_interpolation", stated);
    s.ctx.solves = made;
    const std::optional<Figure> f = mfig_idw_surface(s.ctx);
    EXPECT_EQ(f.has_value(), drawn) << made;
    // Holds for the refused figure too: the remaining solves are spent before the cells are
    // counted, so a caller cannot expect them back when no figure results.
    EXPECT_EQ(s.ctx.solves, 400u);
    if (f) {
      EXPECT_EQ(cell_opacities(f->svg).size(), 20u);
      EXPECT_NE(f->caption.find("each of the 20 cells"), std::string::npos);
    }
  }
}

TEST(ModelFigureSurfaces, KrigingEstimateAndVariance) {
  {
    SolvedContext s = kriging_example();
    const std::optional<Figure> f = mfig_ordinary_kriging(s.ctx);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->slug, "orv-ordinary-kriging-map");
    EXPECT_NE(f->svg.find("height=\"680\""), std::string::npos);
    EXPECT_EQ(s.ctx.solves, 256u);
    // Each of the 256 solves yields both an estimate and a variance, so it shades one cell in each
    // panel: 2 · 256 = 512. The sample labels double likewise, from 4 to 8.
    EXPECT_EQ(cell_opacities(f->svg).size(), 512u);
    EXPECT_TRUE(svg_has_text(f->svg, "2.6048"));    // the estimate marked on top
    EXPECT_TRUE(svg_has_text(f->svg, "0.877115"));  // the variance below
    EXPECT_EQ(test::fig_count(f->svg, ">z = "), 8u);
    EXPECT_TRUE(f->caption.starts_with("Ordinary kriging from 4 samples z = [1, 2, 3, 4] (spherical variogram, nugget "
                                       "0, sill 2, range 20): top, the estimate the model returns at each of 256 cell "
                                       "centres;"))
        << f->caption;
    EXPECT_TRUE(test::fig_renders(f->svg));
  }
  {
    // A variance of 1e-13 (a sill of 1e-12) is the answer's, in the caption as on the map: no 0.
    SolvedContext s("orv_ordinary_kriging", {{"x", "[0, 10, 0, 10]"}, {"y", "[0, 0, 10, 10]"}, {"z", "[1, 2, 3, 4]"},
                                             {"px", "4"}, {"py", "6"}, {"model", "spherical"}, {"nugget", "0"},
                                             {"sill", "1e-12"}, {"range", "20"}});
    // Must hold before the next line, which dereferences the answer's variance without a check of
    // its own.
    ASSERT_EQ(s.answer.outcome, Outcome::Solved) << s.answer.message;
    const double variance = *engine_answer_number(s.answer, "variance");
    // With no nugget the kriging variance scales with the sill: 0.877115 at sill 2 becomes about
    // 4.4e-13 at sill 1e-12. The assertion makes sure the case really is small enough to be
    // mistaken for 0.
    ASSERT_LT(variance, 1e-12);
    const std::optional<Figure> f = mfig_ordinary_kriging(s.ctx);
    ASSERT_TRUE(f);
    // The expected text comes from the formatter itself, so this checks that the caption and the
    // map carry the answer's value, not how its digits are rounded.
    const std::string said = ", variance " + fig_answer_number_text(variance) + ".";
    EXPECT_NE(f->caption.find(said), std::string::npos) << f->caption;
    EXPECT_TRUE(svg_has_text(f->svg, fig_answer_number_text(variance)));
    // Nor is the key of its shading cut short: every end keeps its power of ten.
    EXPECT_EQ(f->svg.find("\u2026"), std::string::npos) << f->svg;
  }
  {
    // Cells whose solve is refused stay blank in both panels; the caption counts the others.
    SolvedContext s = kriging_example();
    // Leaves 50 solves for 256 cells, hence 50 shaded cells in each panel and 100 in all.
    s.ctx.solves = 400 - 50;
    const std::optional<Figure> f = mfig_ordinary_kriging(s.ctx);
    ASSERT_TRUE(f);
    EXPECT_EQ(cell_opacities(f->svg).size(), 100u);
    EXPECT_NE(f->caption.find("at each of 50 cell centres"), std::string::npos);
  }
  {
    SolvedContext s = kriging_example();
    // Leaves 19 solves, under the same minimum of twenty cells that the interpolation figure
    // keeps.
    s.ctx.solves = 400 - 19;
    EXPECT_FALSE(mfig_ordinary_kriging(s.ctx));
  }
}

// Thirty samples round a marked point whose estimate ("15.781") and variance ("2.89531") differ in width:
// each sample's label takes the same place in both panels.
TEST(ModelFigureSurfaces, KrigingPanelsLabelEachSampleAlike) {
  SolvedContext s("orv_ordinary_kriging",
                  {{"x", "[32.38, 15.08, 65.09, 7.24, 53.59, 36.57, 5.8, 50.74, 3.75, 43.36, 6.99, 9.07, 42.45, 82.69, "
                         "12.38, 22.32, 62.74, 94.77, 57.71, 39.67, 97.63, 4.66, 85.85, 28.96, 14.43, 11.78, 30.85, "
                         "81.61, 18.07, 58.16]"},
                   {"y", "[63.89, 37.24, 54.77, 6.28, 5.96, 20.6, 68.04, 42.76, 31.41, 58.56, 45.32, 29.98, 79.44, "
                         "69.9, 24.41, 57.44, 52.52, 87.51, 72.94, 28.79, 98.02, 11.81, 41.81, 75.71, 15.2, 48.9, 3.92, "
                         "66.82, 76.46, 57.3]"},
                   {"z", "[17.66, 12.15, 18.34, 8.51, 13.72, 13.62, 16.56, 13.15, 9.03, 17.74, 15.85, 13.56, 14.42, "
                         "16.73, 13.17, 13.63, 16.66, 25.81, 21.62, 15.72, 25.16, 11.93, 23.86, 17.92, 13.24, 14.72, "
                         "10.14, 24.07, 17.54, 19.74]"},
                   {"px", "50"}, {"py", "50"}, {"model", "spherical"}, {"nugget", "0.5"}, {"sill", "8"}, {"range", "40"}});
  ASSERT_TRUE(s.solved()) << s.answer.message;
  const std::optional<Figure> f = mfig_ordinary_kriging(s.ctx);
  ASSERT_TRUE(f);
  // Each "z = " text's opening tag (its place) by its words, the first panel's and the second's.
  std::map<std::string, std::vector<std::string>> places;
  // Group 1 is the whole opening tag, position included, and group 2 the words that serve as the
  // key.
  const std::regex label(R"re((<text[^>]*>)(z = [^<]*)</text>)re");
  for (auto it = std::sregex_iterator(f->svg.begin(), f->svg.end(), label); it != std::sregex_iterator(); ++it)
    places[(*it)[2]].push_back((*it)[1]);
  // Keeps the loop from passing on a map with few or no labels; it asks for half of the thirty
  // samples, not for all of them.
  ASSERT_GE(places.size(), 15u);
  for (const auto& [text, tags] : places) {
    // One tag from each panel. This relies on the thirty z values being distinct: two samples of
    // equal value would share a key and give four tags.
    ASSERT_EQ(tags.size(), 2u) << text;
    // The tags are compared whole, so a label must have the same coordinates in both panels; the
    // shift between the stacked panels has to lie outside the text element.
    EXPECT_EQ(tags[0], tags[1]) << text;
  }
}

TEST(ModelFigureSurfaces, TrendSurfaceAfterItsRefit) {
  const std::vector<std::pair<std::string, std::string>> first{
      {"x", "[0, 1, 2, 0, 1, 2]"}, {"y", "[0, 0, 0, 1, 1, 1]"}, {"z", "[1, 3, 5.2, 2, 4.1, 6]"}, {"order", "1"}};
  {
    SolvedContext s("orv_trend_surface", first);
    const std::optional<Figure> f = mfig_trend_surface(s.ctx);
    ASSERT_TRUE(f);
    // The single solve is the refit that checks the answer. The 576 cells (24 by 24) are then
    // worked out from the coefficients and cost nothing against the limit.
    EXPECT_EQ(s.ctx.solves, 1u);
    EXPECT_EQ(cell_opacities(f->svg).size(), 576u);
    // By hand: z rises 4.2 and 4 over two units of x, so the slope is 8.2 / 4 = 2.05; the row
    // means 3.06667 and 4.03333 differ by 0.966667; the constant is 3.06667 - 2.05 = 1.01667.
    EXPECT_NE(f->caption.find("the shading is z = 1.01667 + 2.05·x + 0.966667·y with"), std::string::npos)
        << f->caption;
    EXPECT_NE(f->caption.find("R² = 0.99872."), std::string::npos);
    EXPECT_EQ(test::fig_count(f->svg, "kop-m\""), 0u);  // no marked point
    EXPECT_TRUE(test::fig_renders(f->svg));
  }
  {
    // Second order, twelve samples: six terms.
    SolvedContext s("orv_trend_surface", {{"x", "[0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3]"},
                                          {"y", "[0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2]"},
                                          {"z", "[1, 2.2, 5.1, 9.8, 1.9, 3.1, 6.3, 11, 4.2, 5.8, 8.7, 14.1]"},
                                          {"order", "2"}});
    const std::optional<Figure> f = mfig_trend_surface(s.ctx);
    ASSERT_TRUE(f);
    EXPECT_NE(f->caption.find("·x² + "), std::string::npos);
    EXPECT_NE(f->caption.find("·x·y + "), std::string::npos);
    // The y² term closes the equation, so "with" follows it directly; together the three searches
    // fix how the second-order terms are written.
    EXPECT_NE(f->caption.find("·y² with"), std::string::npos);
    EXPECT_TRUE(test::fig_renders(f->svg));
  }
  {
    // Falling to the east and north: the negative coefficients are taken away, never added as "+ -".
    SolvedContext s("orv_trend_surface", {{"x", "[0, 1, 2, 0, 1, 2]"}, {"y", "[0, 0, 0, 1, 1, 1]"},
                                          {"z", "[6, 4.1, 2, 5.2, 3, 1]"}, {"order", "1"}});
    const std::optional<Figure> f = mfig_trend_surface(s.ctx);
    ASSERT_TRUE(f);
    const std::optional<std::vector<double>> c = figkit_value_numbers(s.answer.values, "coefficients");
    // Confirms that the samples do give two negative slopes, without which the sign check would
    // prove nothing. The presence test comes first so that an absent list is not read.
    ASSERT_TRUE(c && (*c)[1] < 0 && (*c)[2] < 0);
    // Each slope is negated before it is formatted and the sign is written as a separate "−",
    // giving z = 6.08333 − 2.05·x − 0.966667·y here.
    const std::string equation = "z = " + fig_answer_number_text((*c)[0]) + " − " +
                                 fig_answer_number_text(-(*c)[1]) + "·x − " + fig_answer_number_text(-(*c)[2]) + "·y with";
    EXPECT_NE(f->caption.find(equation), std::string::npos) << f->caption;
    EXPECT_EQ(f->caption.find("+ -"), std::string::npos);
  }
  // A polynomial reproduces itself under least squares, so only a refit of another order disagrees (the
  // agreement itself is a table of ModelFigureRefit); coefficients of neither order make no re-solve.
  const std::pair<Json, std::uint64_t> edited[] = {
      {*json_parse("[1, 2, 1, 0.5, 0, 0]"), 1},
      {*json_parse("[1.01667, 2.05, 0.966667, 1]"), 0},
  };
  for (const auto& [coefficients, solves] : edited) {
    // A new context for each row, since set_value changes the answer it holds.
    SolvedContext s("orv_trend_surface", first);
    s.set_value("coefficients", coefficients);
    EXPECT_FALSE(mfig_trend_surface(s.ctx));
    // Tells the two refusals apart: six coefficients are a valid second order and fail only
    // against the refit, after one solve, while four are turned away before any solve.
    EXPECT_EQ(s.ctx.solves, solves);
  }
  SolvedContext s("orv_trend_surface", first);
  // With the limit used up the refit cannot be made, and an unchecked answer gets no figure even
  // though its coefficients are unedited.
  s.ctx.solves = 400;
  EXPECT_FALSE(mfig_trend_surface(s.ctx));
}

}  // namespace
}  // namespace telvar::model
