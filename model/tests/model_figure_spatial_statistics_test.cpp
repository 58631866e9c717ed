// The Moran scatter plots with their one spatial-lag re-solve, and the neighbour maps of the distance-band
// and k-nearest-neighbour weights, on real solves of the model (answers edited where a case needs a value
// the capabilities refuse).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "figure_context_support.h"
#include "drawings/dispatch.h"
#include "drawings/lag_scatter.h"
#include "drawings/spatial_statistics/spatial_statistics_figures.h"
#include "runner/runner.h"
#include "solve/procedure_result.h"

namespace telvar::model {
namespace {

using testing_support::svg_attr_numbers;
using testing_support::svg_has_text;
using testing_support::svg_path_numbers;
using testing_support::SolvedContext;

// Takes solved contexts through mfig_dispatch or a single figure function, then reads dots, lines
// and caption back from the result. The scatter plots need one further solve for the spatial lag,
// counted in the context; the maps are checked against the returned weights. Edge cases come from
// editing the answer after the solve or from swapping the model's procedure runner. The solve
// count carries over between calls on one context, so tests set it back to 0 where the next count
// or refusal matters.
constexpr const char* k_chain = "[[0, 1, 0, 0, 0, 0], [1, 0, 1, 0, 0, 0], [0, 1, 0, 1, 0, 0], [0, 0, 1, 0, 1, 0], "
                                "[0, 0, 0, 1, 0, 1], [0, 0, 0, 0, 1, 0]]";
// The chain with units 1 and 6 joined as well, so that each unit has exactly two neighbours.
constexpr const char* k_ring = "[[0, 1, 0, 0, 0, 1], [1, 0, 1, 0, 0, 0], [0, 1, 0, 1, 0, 0], [0, 0, 1, 0, 1, 0], "
                               "[0, 0, 0, 1, 0, 1], [1, 0, 0, 0, 1, 0]]";

// The transform decides how the solve weighs the neighbours, and also whether the figure may draw
// its slope line.
SolvedContext morans(const char* y, const char* W, const char* transform) {
  return SolvedContext("orv_morans_i", {{"y", y}, {"W", W}, {"transform", transform}});
}

std::size_t count(std::string_view text, std::string_view what) { return test::fig_count(text, what); }

// The returned lag with its last entry dropped, as no capability of the model gives it.
ProcedureResult short_lag_runner(const std::string& id, const CoercedInputs& inputs) {
  // The real procedure runs first and only a successful spatial lag is shortened. Other procedures
  // and failed runs pass through untouched, so a missing figure can be put down to the lag's
  // length.
  ProcedureResult result = model_run_procedure(id, inputs);
  if (id == "orv_spatial_lag" && result.is_outputs())
    for (auto& [name, value] : result.as_outputs().outputs)
      if (name == "lag") value.items().pop_back();
  return result;
}

// --- Spatial-lag pieces ---

TEST(ModelFigureLagScatter, RerunAlwaysRowStandardises) {
  SolvedContext none = morans("[1, 2, 1, 2, 1, 2]", k_ring, "none");
  ASSERT_EQ(none.answer.outcome, Outcome::Solved) << none.answer.message;
  const std::vector<double> y{1, 2, 1, 2, 1, 2};
  const std::vector<std::vector<double>> ring{{0, 1, 0, 0, 0, 1}, {1, 0, 1, 0, 0, 0}, {0, 1, 0, 1, 0, 0},
                                              {0, 0, 1, 0, 1, 0}, {0, 0, 0, 1, 0, 1}, {1, 0, 0, 0, 1, 0}};
  // Units 2 and 6, the neighbours of unit 1, both hold 2: the mean is 2, while the raw sum would
  // be 4. The context's own transform is none, so the rerun does not take it over.
  EXPECT_EQ(mfig_spatial_lag_rerun(none.ctx, y, ring), (std::vector<double>{2, 1, 2, 1, 2, 1}));  // not 4, 2, ...
  EXPECT_EQ(none.ctx.solves, 1u);

  // A unit without neighbours is refused by the capability; a refused solve at the limit is not counted.
  std::vector<std::vector<double>> lonely = ring;
  // With an empty row there is no neighbour count to divide by.
  lonely[2] = {0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(mfig_spatial_lag_rerun(none.ctx, y, lonely));
  // The refusal comes from the run itself, so it still uses up one solve and the count goes from 1
  // to 2.
  EXPECT_EQ(none.ctx.solves, 2u);
  none.ctx.solves = none.ctx.limit;
  EXPECT_FALSE(mfig_spatial_lag_rerun(none.ctx, y, ring));
  EXPECT_EQ(none.ctx.solves, none.ctx.limit);

  // A lag one entry short is no lag.
  Model shorter = model_get();
  // Works on a copy so that the registered model keeps its runner for the other tests. The context
  // only points at the copy, which must outlive the calls below.
  shorter.procedure_runner = short_lag_runner;
  FigureContext ctx = none.ctx;
  ctx.model = &shorter;
  ctx.solves = 0;
  EXPECT_FALSE(mfig_spatial_lag_rerun(ctx, y, ring));
  // The length can be checked only once the lag is back, so the solve has been spent.
  EXPECT_EQ(ctx.solves, 1u);
}

TEST(ModelFigureLagScatter, ZeroAxesAndUnitTexts) {
  // The y range has 0 at its centre, the x range does not contain 0, so one axis falls inside the
  // plot and the other outside.
  PlotFrame frame = mfig_frame_over(2, 8, -1, 1);
  mfig_zero_axes(frame);
  const auto lines = svg_path_numbers(frame.body, R"(<path class="kop-c4" stroke-dasharray="6 4" d=")");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (std::vector<double>{k_plot_frame.left, k_plot_frame.centre_y(), k_plot_frame.right,
                                            k_plot_frame.centre_y()}));
  EXPECT_LT(lines[1][0], k_plot_frame.left);  // x = 0 lies left of the plot, still appended
  EXPECT_EQ(lines[1][0], lines[1][2]);
  EXPECT_TRUE(frame.legend.empty());

  const double Is[] = {0.45213, 1e-13, -0.5}, quadrants[] = {1, 3, 2};
  // The last two arguments are a half-open range, and 1e-13 is printed as 0.
  EXPECT_EQ(mfig_local_moran_texts(Is, quadrants, 0, 2),
            (std::vector<std::string>{"unit 1 I = 0.45213 (quadrant 1)", "unit 2 I = 0 (quadrant 3)"}));
  // Unit numbers follow the position in the whole list, so a range that starts at index 2 begins
  // with unit 3.
  EXPECT_EQ(mfig_local_moran_texts(Is, quadrants, 2, 3), std::vector<std::string>{"unit 3 I = -0.5 (quadrant 2)"});

  const MfigPoint points[] = {{1, 2}, {3, 4}};
  const auto [xs, ys] = mfig_unzip_pairs(points);
  EXPECT_EQ(xs, (std::vector<double>{1, 3}));
  EXPECT_EQ(ys, (std::vector<double>{2, 4}));
}

// --- Moran scatter plots ---

// The origin of a scatter in pixels: where the dashed axes cross.
std::pair<double, double> origin(const std::string& svg) {
  // The horizontal axis is drawn first and the vertical one second. The x of the crossing is
  // therefore read from the second path and the y from the first.
  const auto axes = svg_path_numbers(svg, R"(<path class="kop-c4" stroke-dasharray="6 4" d=")");
  EXPECT_EQ(axes.size(), 2u);
  return {axes[1][0], axes[0][1]};
}

TEST(ModelFigureMoranScatter, WorkedExampleAgainstTheReturnedLags) {
  SolvedContext s = morans("[8, 6, 6, 3, 2, 1]", k_chain, "row");
  const std::vector<Figure> figures = mfig_dispatch(s.ctx);
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  EXPECT_EQ(f.slug, "orv-morans-i-scatter");
  EXPECT_EQ(s.ctx.solves, 1u);
  // Deviations from the mean 13/3 multiplied by those of the lags add up to 24.5, and the squared
  // deviations to 37.333: 24.5 / 37.333 = 0.65625.
  EXPECT_TRUE(svg_has_text(f.svg, "slope I = 0.65625"));
  EXPECT_TRUE(svg_has_text(f.svg, "value − mean"));

  // Dots at (y - mean, lag - mean) with the lags 6, 7, 4.5, 4, 2, 2 and the mean 13/3, on one scale.
  const double lags[] = {6, 7, 4.5, 4, 2, 2}, ys[] = {8, 6, 6, 3, 2, 1};
  const std::vector<double> cx = svg_attr_numbers(f.svg, R"(<circle class="kop-d3")", "cx");
  const std::vector<double> cy = svg_attr_numbers(f.svg, R"(<circle class="kop-d3")", "cy");
  ASSERT_EQ(cx.size(), 6u);
  const auto [ox, oy] = origin(f.svg);
  // The first dot alone fixes the pixels per unit, from its deviation of 11/3. Checking both
  // coordinates of the six dots with that one number shows that the axes share a scale.
  const double scale = (cx[0] - ox) / (8 - 13.0 / 3);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(cx[i] - ox, scale * (ys[i] - 13.0 / 3), 0.15) << i;
    EXPECT_NEAR(oy - cy[i], scale * (lags[i] - 13.0 / 3), 0.15) << i;
  }
  const auto slope = svg_path_numbers(f.svg, R"(<path class="kop-c" d=")");
  ASSERT_EQ(slope.size(), 1u);
  EXPECT_NEAR(-(slope[0][3] - slope[0][1]) / (slope[0][2] - slope[0][0]), 0.65625, 1e-3);
  // The expected value is -1 / (n - 1), which is -1 / 5 for six units.
  EXPECT_NE(f.caption.find("The line through the origin has the returned Moran's I = 0.65625 as its slope. Expected "
                           "without autocorrelation -0.2; z = "),
            std::string::npos)
      << f.caption;
  EXPECT_TRUE(test::fig_renders(f.svg));
}

TEST(ModelFigureMoranScatter, SlopeLineFollowsTheStatedTransform) {
  // Unstandardised weights: no slope line, the sentence says why.
  SolvedContext none = morans("[1, 2, 1, 2, 1, 2]", k_ring, "none");
  const std::optional<Figure> f = mfig_morans_i(none.ctx);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->svg.find(R"(<path class="kop-c" d=")"), std::string::npos);
  EXPECT_NE(f->caption.find("Returned Moran's I = -1 (no slope line: the weights are not row-standardised). "),
            std::string::npos)
      << f->caption;
  EXPECT_TRUE(test::fig_renders(f->svg));

  // A negative I falls from the upper left to the lower right.
  SolvedContext row = morans("[1, 2, 1, 2, 1, 2]", k_ring, "row");
  const std::optional<Figure> g = mfig_morans_i(row.ctx);
  ASSERT_TRUE(g);
  const auto slope = svg_path_numbers(g->svg, R"(<path class="kop-c" d=")");
  ASSERT_EQ(slope.size(), 1u);
  // In pixels a falling line has both x and y increasing.
  EXPECT_LT(slope[0][0], slope[0][2]);
  EXPECT_LT(slope[0][1], slope[0][3]);

  // No transform stated (a context the test builds): row-standardised, the line is drawn.
  const std::vector<NamedInput> stated{row.inputs[0], row.inputs[1]};
  FigureContext unstated{row.ctx.model, row.ctx.key, stated, &row.answer, std::nullopt, 0, 400};
  const std::optional<Figure> h = mfig_morans_i(unstated);
  ASSERT_TRUE(h);
  EXPECT_EQ(svg_path_numbers(h->svg, R"(<path class="kop-c" d=")").size(), 1u);
}

TEST(ModelFigureMoranScatter, NoFigureWithoutItsLag) {
  SolvedContext s = morans("[8, 6, 6, 3, 2, 1]", k_chain, "row");
  s.ctx.solves = s.ctx.limit;
  EXPECT_FALSE(mfig_morans_i(s.ctx));
  Model shorter = model_get();
  shorter.procedure_runner = short_lag_runner;
  s.ctx.model = &shorter;
  // Without this reset the spent allowance would refuse the rerun first, and the short lag would
  // never be reached.
  s.ctx.solves = 0;
  EXPECT_FALSE(mfig_morans_i(s.ctx));
  EXPECT_EQ(s.ctx.solves, 1u);
}

TEST(ModelFigureMoranScatter, LocalUnitsByQuadrant) {
  SolvedContext s("orv_local_morans_i", {{"y", "[8, 6, 6, 3, 2, 1]"}, {"W", k_chain}});
  const std::vector<Figure> figures = mfig_dispatch(s.ctx);
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  EXPECT_EQ(f.slug, "orv-local-morans-i-scatter");
  EXPECT_EQ(s.ctx.solves, 1u);
  // Units 1 to 3 lie above the mean 4.333 and so do their lags 6, 7 and 4.5; units 4 to 6 lie
  // below it with lags 4, 2 and 2.
  EXPECT_EQ(svg_attr_numbers(f.svg, R"(<circle class="kop-d")", "cx").size(), 3u);   // high-high
  EXPECT_EQ(svg_attr_numbers(f.svg, R"(<circle class="kop-d3")", "cx").size(), 3u);  // low-low
  EXPECT_EQ(count(f.svg, ">high-high Q1<"), 1u);
  EXPECT_EQ(count(f.svg, ">low-low Q3<"), 1u);
  // Unit 1 has (11/3) * (5/3) = 6.1111, divided by the sample variance 37.333 / 5 = 7.4667, which
  // gives 0.818452.
  EXPECT_TRUE(svg_has_text(f.svg, "1: I = 0.818452"));
  EXPECT_TRUE(f.caption.find("returns: unit 1 I = 0.818452 (quadrant 1), unit 2 I = 0.595238 (quadrant 1)") !=
              std::string::npos)
      << f.caption;
  EXPECT_TRUE(test::fig_renders(f.svg));

  // Quadrants outside 1 to 4 are grey and stay out of the legend; a list of the wrong length gives no figure.
  s.set_value("quadrant", Json::array({Json(0.0), Json(5.0), Json(2.0), Json(4.0), Json(4.0), Json(-1.0)}));
  s.ctx.solves = 0;
  const std::optional<Figure> odd = mfig_local_morans_i(s.ctx);
  ASSERT_TRUE(odd);
  // Three units have a quadrant outside 1 to 4 and two are in quadrant 4. They share this dot
  // class, which makes five.
  EXPECT_EQ(svg_attr_numbers(odd->svg, R"(<circle class="kop-d4")", "cx").size(), 5u);
  // Two units fall in quadrant 4, yet its legend entry appears once.
  EXPECT_EQ(count(odd->svg, ">high-low Q4<"), 1u);
  EXPECT_TRUE(svg_has_text(odd->svg, "low-high Q2"));
  EXPECT_FALSE(svg_has_text(odd->svg, "high-high Q1"));
  s.set_value("Is", Json::array({Json(0.5)}));
  s.ctx.solves = 0;
  EXPECT_FALSE(mfig_local_morans_i(s.ctx));
  EXPECT_EQ(s.ctx.solves, 0u);  // refused before the re-solve
}

TEST(ModelFigureMoranScatter, BivariateAgainstTheLagOfY) {
  SolvedContext s("orv_bivariate_morans_i", {{"x", "[8, 6, 6, 3, 2, 1]"}, {"y", "[7, 7, 5, 4, 1, 2]"}, {"W", k_chain}});
  const std::vector<Figure> figures = mfig_dispatch(s.ctx);
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  EXPECT_EQ(f.slug, "orv-bivariate-morans-i-scatter");
  EXPECT_EQ(s.ctx.solves, 1u);
  // The deviations of x times those of the lagged y add up to 30.5. Dividing by the root of the
  // two sums of squares, sqrt(37.333 * 31.333) = 34.202, gives 0.89176.
  EXPECT_TRUE(svg_has_text(f.svg, "bivariate I = 0.89176"));
  EXPECT_TRUE(f.caption.starts_with("Each unit's x = [8, 6, 6, 3, 2, 1] against the mean of y = [7, 7, 5, 4, 1, 2] over "
                                    "its neighbours"));
  EXPECT_NE(f.caption.find("bivariate Moran's I = 0.89176 (high x sits beside high y)."), std::string::npos)
      << f.caption;
  EXPECT_TRUE(test::fig_renders(f.svg));
  // Only the answer is edited, so the caption must take the value from there and not from the
  // dots.
  s.set_value("I_xy", Json(0.0));
  const std::optional<Figure> zero = mfig_bivariate_morans_i(s.ctx);
  ASSERT_TRUE(zero);
  EXPECT_NE(zero->caption.find("I = 0 (high x sits beside low y)"), std::string::npos);
}

// --- Weights maps ---

SolvedContext band() {
  // Neighbouring points are 1, 2, 3 and 4 apart, so a band of 2.5 joins 1-2 and 2-3 only. Points 1
  // and 3 are 3 apart and stay unlinked, and points 4 and 5 have no neighbour.
  return SolvedContext("orv_distance_band_weights", {{"x", "[0, 1, 3, 6, 10]"}, {"y", "[0, 0, 0, 0, 0]"},
                                                     {"threshold", "2.5"}});
}
SolvedContext knn() {
  // Point 1 picks 2 and 3, but point 3 picks 2 and 4, both 2.5 away. The link from 1 to 3
  // therefore has no return, and the weights are not symmetric.
  return SolvedContext("orv_knn_weights", {{"x", "[0, 1, 3.5, 6, 10]"}, {"y", "[0, 0, 0, 0, 0.5]"}, {"k", "2"}});
}

// 5 x 5 zeros but W[2][0] = 1.
Json one_way_weights() {
  Json W = Json::array();
  for (int i = 0; i < 5; ++i) {
    Json row = Json::array();
    for (int j = 0; j < 5; ++j) row.push_back(Json(i == 2 && j == 0 ? 1.0 : 0.0));
    W.push_back(std::move(row));
  }
  return W;
}

TEST(ModelFigureWeights, DistanceBandCirclesAndLinks) {
  SolvedContext s = band();
  const std::vector<Figure> figures = mfig_dispatch(s.ctx);
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  EXPECT_EQ(f.slug, "orv-distance-band-weights-map");
  EXPECT_EQ(svg_attr_numbers(f.svg, R"(<circle class="kop-c4")", "r").size(), 5u);
  // W holds four entries, as each link is stored in both directions, but a pair gets a single
  // line.
  EXPECT_EQ(svg_path_numbers(f.svg, R"(<path class="kop-c" d=")").size(), 2u);  // 1-2 and 2-3
  for (const char* label : {"1: 1", "2: 2", "3: 1", "4: 0", "5: 0", "neighbours (W = 1)"})
    EXPECT_TRUE(svg_has_text(f.svg, label)) << label;
  EXPECT_TRUE(f.caption.starts_with("Points at x = [0, 1, 3, 6, 10], y = [0, 0, 0, 0, 0] with a distance band of 2.5 "
                                    "(dashed circles of that radius round each point)"));
  EXPECT_NE(f.caption.find("Returned: 2 without neighbours, S0 = 4."), std::string::npos) << f.caption;
  EXPECT_TRUE(test::fig_renders(f.svg));

  // A one-way entry still joins the pair; a band of 0 draws no circle.
  s.set_value("W", one_way_weights());
  s.set_si("threshold", 0);
  const std::optional<Figure> g = mfig_distance_band_weights(s.ctx);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->svg.find(R"(<circle class="kop-c4")"), std::string::npos);
  const std::vector<double> cx = svg_attr_numbers(g->svg, R"(<circle class="kop-d")", "cx");
  const auto links = svg_path_numbers(g->svg, R"(<path class="kop-c" d=")");
  ASSERT_EQ(links.size(), 1u);
  ASSERT_EQ(cx.size(), 5u);
  // The entry runs from point 3 to point 1, yet the line starts at the lower-numbered point: links
  // on this map have no direction.
  EXPECT_EQ(links[0][0], cx[0]);
  EXPECT_EQ(links[0][2], cx[2]);

  // One count for five points cannot label the map, so no figure is made.
  s.set_value("neighbours", Json::array({Json(1.0)}));
  EXPECT_FALSE(mfig_distance_band_weights(s.ctx));
}

TEST(ModelFigureWeights, NearestNeighbourArrows) {
  SolvedContext s = knn();
  const std::vector<Figure> figures = mfig_dispatch(s.ctx);
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  EXPECT_EQ(f.slug, "orv-knn-weights-map");
  EXPECT_EQ(svg_path_numbers(f.svg, R"(<path class="kop-d" d=")").size(), 10u);  // one per entry of W
  EXPECT_TRUE(svg_has_text(f.svg, "to each of the 2 nearest"));
  EXPECT_NE(f.caption.find("Returned symmetric: no (some links point one way only); S0 = 10."), std::string::npos)
      << f.caption;
  EXPECT_TRUE(test::fig_renders(f.svg));

  // A single one-way entry: one arrow from point 3 to point 1, its tip 6 px short.
  s.set_value("W", one_way_weights());
  const std::optional<Figure> g = mfig_knn_weights(s.ctx);
  ASSERT_TRUE(g);
  const std::vector<double> cx = svg_attr_numbers(g->svg, R"(<circle class="kop-d4")", "cx");
  const auto shafts = svg_path_numbers(g->svg, R"(<path class="kop-c" d=")");
  const auto heads = svg_path_numbers(g->svg, R"(<path class="kop-d" d=")");
  ASSERT_EQ(cx.size(), 5u);
  ASSERT_EQ(shafts.size(), 1u);
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(shafts[0][0], cx[2]);
  // Both points have y = 0 and point 3 lies to the right, so the arrow is level and its tip stops
  // at the right of point 1. The tolerance covers a coordinate rounded to a tenth of a pixel.
  EXPECT_NEAR(heads[0][0], cx[0] + 6, 0.051);

  // W still holds its single one-way entry, so the caption's yes can come only from this flag and
  // is not worked out from the weights.
  s.set_value("symmetric", Json(true));
  s.answer.si.push_back({"k", 3.0});  // an SI value of k comes before the stated 2
  const std::optional<Figure> h = mfig_knn_weights(s.ctx);
  ASSERT_TRUE(h);
  EXPECT_TRUE(svg_has_text(h->svg, "to each of the 3 nearest"));
  EXPECT_TRUE(h->caption.starts_with("k-nearest-neighbour weights (k = 3) for points"));
  EXPECT_NE(h->caption.find("Returned symmetric: yes (every link is mutual)"), std::string::npos);

  // A 1 x 1 matrix does not fit the five points, and the figure is refused.
  s.set_value("W", Json::array({Json::array({Json(0.0)})}));
  EXPECT_FALSE(mfig_knn_weights(s.ctx));
}

}  // namespace
}  // namespace telvar::model
