// Figures of fitted curves on real solves: the empirical and fitted variograms, the density gradient, the
// rank-size rule, the gravity fit and the Fréchet leash, with answers edited where a check must fail.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "figure_context_support.h"
#include "drawings/dispatch.h"
#include "drawings/fits.h"
#include "drawings/geostatistics/geostatistics_figures.h"
#include "drawings/inline_fits.h"
#include "drawings/urban/urban_figures.h"

namespace telvar::model {
namespace {

using testing_support::SolvedContext;
using testing_support::svg_has_text;
using testing_support::svg_path_numbers;

// The centres of the circles of one class, in drawing order.
std::vector<MfigPoint> circles(const std::string& svg, const std::string& cls) {
  std::vector<MfigPoint> out;
  const std::regex circle("<circle class=\"" + cls + "\" cx=\"([-0-9.]+)\" cy=\"([-0-9.]+)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), circle); it != std::sregex_iterator(); ++it)
    out.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  return out;
}

const std::vector<std::pair<std::string, std::string>> k_variogram_fit{
    {"h", "[1, 2, 4, 6, 8, 12, 16, 20]"}, {"gamma", "[1.6, 2.9, 4.6, 5.6, 6.3, 6.8, 7, 7.05]"}, {"model", "exponential"}};
const std::vector<std::pair<std::string, std::string>> k_gradient{{"r", "[1, 2, 4, 6, 8, 10]"},
                                                                  {"D", "[9000, 7600, 5300, 3900, 2800, 2000]"}};
const std::vector<std::pair<std::string, std::string>> k_gravity{
    {"T", "[120, 45, 300, 80, 15, 60, 200, 33]"},
    {"O", "[500000, 200000, 900000, 300000, 100000, 400000, 800000, 250000]"},
    {"D", "[300000, 400000, 600000, 200000, 300000, 100000, 500000, 200000]"},
    {"d", "[50, 120, 40, 90, 200, 70, 60, 110]"}};

TEST(ModelFigureFittedCurves, EmpiricalSemivariogram) {
  {
    // Samples on one line: a profile of z along x over three bars.
    SolvedContext s("orv_empirical_semivariogram", {{"x", "[0, 1, 2, 3, 4]"}, {"y", "[0, 0, 0, 0, 0]"},
                                                    {"z", "[1, 3, 2, 5, 4]"}, {"bin_edges", "[0, 1.5, 2.5, 4.5]"}});
    const std::optional<Figure> f = mfig_empirical_semivariogram(s.ctx);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->slug, "orv-empirical-semivariogram-variogram");
    EXPECT_NE(f->svg.find("height=\"680\""), std::string::npos);
    EXPECT_TRUE(svg_has_text(f->svg, "x (samples along a line)"));
    EXPECT_EQ(test::fig_count(f->svg, ">z = "), 0u);
    for (const char* text : {"1.875", "1.5", "4.33333", "4 pairs", "3 pairs"}) EXPECT_TRUE(svg_has_text(f->svg, text)) << text;
    EXPECT_EQ(test::fig_count(f->svg, "<path class=\"kop-s\""), 3u);
    EXPECT_EQ(s.ctx.solves, 0u);
    EXPECT_TRUE(test::fig_renders(f->svg));
  }
  {
    SolvedContext s("orv_empirical_semivariogram", {{"x", "[0, 1, 2, 3, 4]"}, {"y", "[0, 1, 0, 1, 0]"},
                                                    {"z", "[1, 3, 2, 5, 4]"}, {"bin_edges", "[0, 1.5, 2.5, 4.5]"}});
    const std::optional<Figure> f = mfig_empirical_semivariogram(s.ctx);
    ASSERT_TRUE(f);
    EXPECT_EQ(test::fig_count(f->svg, ">z = "), 5u);  // a map, each sample labelled
    EXPECT_FALSE(svg_has_text(f->svg, "x (samples along a line)"));
    // Bins that do not match the semivariances: no figure.
    s.set_value("gamma", *json_parse("[1, 2]"));
    EXPECT_FALSE(mfig_empirical_semivariogram(s.ctx));
  }
}

TEST(ModelFigureFittedCurves, VariogramModelFit) {
  for (const char* model : {"exponential", "gaussian"}) {
    std::vector<std::pair<std::string, std::string>> stated = k_variogram_fit;
    stated[2].second = model;
    SolvedContext s("orv_variogram_model_fit", stated);
    const std::optional<Figure> f = mfig_variogram_model_fit(s.ctx);
    ASSERT_TRUE(f) << model;
    EXPECT_EQ(f->title, "The " + std::string(model) + " variogram model fitted to the data");
    EXPECT_EQ(s.ctx.solves, 1u);
    EXPECT_TRUE(svg_has_text(f->svg, "fitted " + std::string(model) + " model"));
    // The curve: 80 lags from 0, starting at the nugget.
    const auto curve = svg_path_numbers(f->svg, "<path class=\"kop-c\" d=\"");
    ASSERT_EQ(curve.size(), 1u);
    EXPECT_EQ(curve[0].size(), 160u);
    EXPECT_TRUE(test::fig_renders(f->svg));
  }
  SolvedContext s("orv_variogram_model_fit", k_variogram_fit);
  const std::optional<Figure> f = mfig_variogram_model_fit(s.ctx);
  ASSERT_TRUE(f);
  EXPECT_TRUE(svg_has_text(f->svg, "sill 7.10147"));
  EXPECT_TRUE(svg_has_text(f->svg, "range 11.3285"));
  EXPECT_TRUE(f->caption.starts_with("The empirical semivariances γ = [1.6, 2.9, 4.6, 5.6, 6.3, 6.8, 7, 7.05] at lags h = "
                                     "[1, 2, 4, 6, 8, 12, 16, 20] and the exponential model with the parameters the "
                                     "model fits: nugget -0.0628821, partial sill 7.16435, sill 7.10147, range 11.3285;"))
      << f->caption;
  // A refit that cannot run draws nothing.
  SolvedContext limited("orv_variogram_model_fit", k_variogram_fit);
  limited.ctx.solves = 400;
  EXPECT_FALSE(mfig_variogram_model_fit(limited.ctx));
  // The spherical shape (the fit offers only the other two): flat at nugget + partial sill from the range on.
  const std::vector<MfigPoint> spherical =
      mfig_variogram_points(std::vector<double>{0, 5, 10, 15}, "spherical", 0.5, 2, 10);
  ASSERT_EQ(spherical.size(), 4u);
  EXPECT_DOUBLE_EQ(spherical[0].y, 0.5);
  EXPECT_DOUBLE_EQ(spherical[1].y, 0.5 + 2 * (0.75 - 0.0625));
  EXPECT_DOUBLE_EQ(spherical[2].y, 2.5);
  EXPECT_DOUBLE_EQ(spherical[3].y, 2.5);
}

TEST(ModelFigureFittedCurves, DensityGradient) {
  {
    SolvedContext s("orv_density_gradient", k_gradient);
    const std::optional<Figure> f = mfig_density_gradient(s.ctx);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->slug, "orv-density-gradient-fit");
    EXPECT_EQ(s.ctx.solves, 1u);
    EXPECT_TRUE(svg_has_text(f->svg, "half at r = 4.16598"));
    EXPECT_TRUE(svg_has_text(f->svg, "D = 10,546.4·exp(−0.166383 r)"));
    const auto curve = svg_path_numbers(f->svg, "<path class=\"kop-c\" d=\"");
    ASSERT_EQ(curve.size(), 1u);
    EXPECT_EQ(curve[0].size(), 120u);  // 60 distances
    EXPECT_NE(f->caption.find("Marked: the returned half distance 4.16598, where density falls to D0/2."),
              std::string::npos);
    EXPECT_TRUE(test::fig_renders(f->svg));
  }
  // A half distance one part in a hundred thousand from ln 2 / b: no figure, after the refit.
  SolvedContext s("orv_density_gradient", k_gradient);
  const double b = *engine_answer_number(s.answer, "b");
  s.set_value("half_distance", Json(std::numbers::ln2 / b * (1 + 1e-5)));
  EXPECT_FALSE(mfig_density_gradient(s.ctx));
  EXPECT_EQ(s.ctx.solves, 1u);
  s.set_value("half_distance", Json(std::numbers::ln2 / b * (1 + 5e-7)));
  EXPECT_TRUE(mfig_density_gradient(s.ctx));
}

TEST(ModelFigureFittedCurves, RankSizeRule) {
  {
    SolvedContext s("orv_rank_size_rule",
                    {{"populations", "[8400000, 3900000, 2700000, 2300000, 1600000, 1500000, 1400000, 1300000]"}});
    const std::optional<Figure> f = mfig_rank_size_rule(s.ctx);
    ASSERT_TRUE(f);
    EXPECT_EQ(s.ctx.solves, 1u);
    EXPECT_TRUE(svg_has_text(f->svg, "primacy 2.15385"));
    EXPECT_TRUE(test::fig_renders(f->svg));
  }
  // Three populations listed out of order: 40 curve samples from rank 1 to 3, and the k-th listed value at
  // rank k with the primacy mark on the first.
  SolvedContext s("orv_rank_size_rule", {{"populations", "[1000, 3000, 2000]"}});
  const std::optional<Figure> f = mfig_rank_size_rule(s.ctx);
  ASSERT_TRUE(f);
  const auto curve = svg_path_numbers(f->svg, "<path class=\"kop-c\" d=\"");
  ASSERT_EQ(curve.size(), 1u);
  EXPECT_EQ(curve[0].size(), 80u);
  const std::vector<MfigPoint> dots = circles(f->svg, "kop-d3"), mark = circles(f->svg, "kop-m");
  ASSERT_EQ(dots.size(), 3u);
  ASSERT_EQ(mark.size(), 1u);
  EXPECT_LT(dots[0].x, dots[1].x);
  EXPECT_GT(dots[0].y, dots[1].y);  // 1000 drawn below 3000
  EXPECT_EQ(mark[0].x, dots[0].x);
  EXPECT_EQ(mark[0].y, dots[0].y);
  // Without the refit's solve: no figure.
  SolvedContext limited("orv_rank_size_rule", {{"populations", "[1000, 3000, 2000]"}});
  limited.ctx.solves = 400;
  EXPECT_FALSE(mfig_rank_size_rule(limited.ctx));
}

TEST(ModelFigureFittedCurves, GravityFit) {
  {
    SolvedContext s("orv_gravity_model_poisson_fit", k_gravity);
    const std::optional<Figure> f = mfig_gravity_fit(s.ctx);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->slug, "orv-gravity-model-poisson-fit-fit");
    EXPECT_EQ(s.ctx.solves, 1u);
    EXPECT_EQ(circles(f->svg, "kop-d").size(), 8u);
    EXPECT_TRUE(f->caption.starts_with("Observed flows T = [120, 45, 300, 80, 15, 60, 200, 33] against the flows of the "
                                       "gravity model fitted by the model, ln T̂ = ln k + α ln O + β ln D − γ ln d with k = 0.000370957,"))
        << f->caption;
    EXPECT_TRUE(test::fig_renders(f->svg));
  }
  {
    // Equal flows: lo = hi = 5, and the axes run from 5 / 1.06 to 50 · 1.06. The fit returns k = 5 and zero
    // exponents to rounding; written exactly, every fitted flow is 5.
    SolvedContext s("orv_gravity_model_poisson_fit", {{"T", "[5, 5, 5, 5, 5, 5]"}, {"O", "[1, 2, 3, 4, 5, 6]"},
                                                      {"D", "[3, 1, 4, 1, 5, 9]"}, {"d", "[2, 7, 1, 8, 2, 8]"}});
    for (const auto& [name, v] : {std::pair{"k", 5.0}, {"alpha", 0.0}, {"beta", 0.0}, {"gamma", 0.0}})
      s.set_value(name, Json(v));
    const std::optional<Figure> f = mfig_gravity_fit(s.ctx);
    ASSERT_TRUE(f);
    const auto diagonal = svg_path_numbers(f->svg, "<path class=\"kop-c4\" stroke-dasharray=\"6 4\" d=\"");
    ASSERT_EQ(diagonal.size(), 1u);
    const double at = std::log10(1.06) / std::log10(50 * 1.06 * 1.06 / 5);  // where 5 sits on each axis
    EXPECT_NEAR(diagonal[0][0], k_plot_frame.left + k_plot_frame.width() * at, 0.06);
    EXPECT_NEAR(diagonal[0][1], k_plot_frame.bottom - k_plot_frame.height() * at, 0.06);
  }
  // The solve limit reached: no gravity figure, while the Fréchet figure needs no solve.
  SolvedContext s("orv_gravity_model_poisson_fit", k_gravity);
  s.ctx.solves = 400;
  EXPECT_TRUE(mfig_dispatch(s.ctx).empty());
  SolvedContext leash("orv_discrete_frechet_distance",
                      {{"x1", "[0, 1, 2]"}, {"y1", "[0, 0, 0]"}, {"x2", "[0, 2]"}, {"y2", "[1, 1]"}});
  leash.ctx.solves = 400;
  EXPECT_EQ(mfig_dispatch(leash.ctx).size(), 1u);
}

TEST(ModelFigureFittedCurves, FrechetLeashOnTheEarliestPair) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> stated;
    std::size_t p, q;  // the leash pair: vertex p of the first line, q of the second
  };
  const Case cases[] = {
      {{{"x1", "[0, 1, 2]"}, {"y1", "[0, 0, 0]"}, {"x2", "[0, 2]"}, {"y2", "[1, 1]"}}, 1, 0},
      // Every pair is that far apart: the first of each line.
      {{{"x1", "[0, 2]"}, {"y1", "[0, 0]"}, {"x2", "[1, 1]"}, {"y2", "[1, 1]"}}, 0, 0},
      {{{"x1", "[0, 3, 0]"}, {"y1", "[0, 0, 0]"}, {"x2", "[0, 3, 3]"}, {"y2", "[4, 4, 4]"}}, 0, 1},
  };
  for (const Case& c : cases) {
    SolvedContext s("orv_discrete_frechet_distance", c.stated);
    const std::optional<Figure> f = mfig_frechet_leash(s.ctx);
    ASSERT_TRUE(f) << c.stated[0].second;
    EXPECT_EQ(f->slug, "orv-discrete-frechet-distance-lines");
    const auto dashed = svg_path_numbers(f->svg, "<path class=\"kop-c4\" stroke-dasharray=\"6 4\" d=\"");
    const std::vector<MfigPoint> first = circles(f->svg, "kop-d"), second = circles(f->svg, "kop-d3");
    ASSERT_EQ(dashed.size(), 1u);
    ASSERT_EQ(dashed[0].size(), 4u);
    EXPECT_EQ(dashed[0][0], first[c.p].x);
    EXPECT_EQ(dashed[0][1], first[c.p].y);
    EXPECT_EQ(dashed[0][2], second[c.q].x);
    EXPECT_EQ(dashed[0][3], second[c.q].y);
    EXPECT_EQ(s.ctx.solves, 0u);
    EXPECT_TRUE(test::fig_renders(f->svg));
  }
  SolvedContext s("orv_discrete_frechet_distance",
                  {{"x1", "[0, 1, 2]"}, {"y1", "[0, 0, 0]"}, {"x2", "[0, 2]"}, {"y2", "[1, 1]"}});
  const std::optional<Figure> f = mfig_frechet_leash(s.ctx);
  ASSERT_TRUE(f);
  EXPECT_TRUE(svg_has_text(f->svg, "leash 1.41421"));
  EXPECT_TRUE(svg_has_text(f->svg, "Fréchet distance 1.41421"));
  s.set_value("distance", Json(std::sqrt(2.0) * (1 + 2e-6)));  // matches no pair
  EXPECT_FALSE(mfig_frechet_leash(s.ctx));
}

}  // namespace
}  // namespace telvar::model
