// Figures of answers and inputs near the largest and least doubles: every range, tick, sweep and mark
// stays finite and on the canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fig_render.h"
#include "figures/charts.h"
#include "figures/document.h"
#include "figures/plot_kit.h"
#include "figures/sweep.h"

namespace telvar {
namespace {

constexpr double k_big = std::numeric_limits<double>::max();

TEST(HardNumbersFiguresKit, RangesTicksAndPositionsStayFinite) {
  const struct {
    double low, high;
  } ranges[] = {{1.70487e308, 1.70487e308}, {-k_big, k_big}, {-1e308, 1.5e308}, {0, 1.7e308},
                {5e-324, 5e-324},           {-1e308, -1e308}, {1e-300, 1e-300}, {0, 0}};
  for (const auto& r : ranges) {
    double low = r.low, high = r.high;
    fig_range_pad(low, high);
    fig_range_widen(low, high, 0.06);
    ASSERT_TRUE(std::isfinite(low) && std::isfinite(high) && low < high) << r.low << " " << r.high;
    EXPECT_LE(low, r.low);
    EXPECT_GE(high, r.high);
    const FigAxis axis = fig_axis_up(low, high);
    const std::vector<double> ticks = figkit_axis_ticks(axis);
    EXPECT_FALSE(ticks.empty()) << r.low;
    for (const double t : ticks) {
      EXPECT_TRUE(std::isfinite(t)) << r.low;
      const double at = fig_axis_map(axis, t);
      EXPECT_GE(at, k_plot_frame.top - 0.5) << r.low << " tick " << t;
      EXPECT_LE(at, k_plot_frame.bottom + 0.5) << r.low << " tick " << t;
    }
    // The ends map to the frame's edges, and the middle to its middle.
    EXPECT_DOUBLE_EQ(fig_axis_map(axis, low), k_plot_frame.bottom);
    EXPECT_DOUBLE_EQ(fig_axis_map(axis, high), k_plot_frame.top);
  }
  EXPECT_DOUBLE_EQ(fig_axis_map(fig_axis_up(-k_big, k_big), 0), k_plot_frame.centre_y());
  // A range of ordinary numbers keeps its ends and a tenth's padding exactly as before.
  double low = 3, high = 3;
  fig_range_pad(low, high);
  EXPECT_EQ(low, 2.7);
  EXPECT_EQ(high, 3.3);
  const FigPlaneRanges plane = fig_equal_scale_ranges(-1e308, 1e308, 0, 1);
  for (const double v : {plane.x_low, plane.x_high, plane.y_low, plane.y_high}) EXPECT_TRUE(std::isfinite(v));
  EXPECT_LT(plane.x_low, -1e308 * 0.99);
  EXPECT_GT(plane.x_high, 1e308 * 0.99);
}

TEST(HardNumbersFiguresKit, SweepRangesAndSamplesStayAmongTheFiniteDoubles) {
  const auto sweep = [](double x, bool positive, bool symmetric) {
    SweepInput s;
    s.name = "v";
    s.value = x;
    s.positive = positive;
    s.symmetric = symmetric;
    return s;
  };
  SweepInput bounded = sweep(1e308, true, false);
  bounded.maximum = 1.2e308;
  const struct {
    SweepInput sweep;
    double low, high;
  } cases[] = {
      {sweep(1e308, true, false), 1e307, k_big},   // x / 10 to 10 x, cut at the largest double
      {sweep(1e308, false, true), -1e308, k_big},  // x - 2|x| to x + 2|x|
      {sweep(-1e308, false, true), -k_big, 1e308},
      {sweep(1e308, false, false), 2.5e307, 1.75e308},  // 0.25 x to 1.75 x
      {sweep(1.2e308, false, false), 3e307, k_big},
      {sweep(-1e308, false, false), -1.75e308, -2.5e307},
      {bounded, 1e307, 1.2e308},
      {sweep(5e-324, false, false), 0, 1e-323},
  };
  for (const auto& c : cases) {
    const auto [low, high] = fig_sweep_range(c.sweep);
    EXPECT_DOUBLE_EQ(low, c.low) << c.sweep.value;
    EXPECT_DOUBLE_EQ(high, c.high) << c.sweep.value;
    const std::vector<double> samples = fig_sweep_samples(c.sweep, 9);
    ASSERT_GE(samples.size(), 2u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      EXPECT_TRUE(std::isfinite(samples[i])) << c.sweep.value;
      if (i > 0) {
        EXPECT_LE(samples[i - 1], samples[i]) << c.sweep.value;
      }
    }
    EXPECT_EQ(samples.front(), std::min(low, c.sweep.value));
    EXPECT_EQ(samples.back(), std::max(high, c.sweep.value));
  }
  // Evenly spread across the whole range of doubles, the middle sample is 0.
  SweepInput across = sweep(0, false, false);
  const std::vector<double> spread = fig_sweep_samples_between(across, 5, -k_big, k_big);
  ASSERT_EQ(spread.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_DOUBLE_EQ(spread[i], (static_cast<double>(i) / 2 - 1) * k_big) << i;
  EXPECT_EQ(figkit_sample_range(-k_big, k_big, 3, false), (std::vector<double>{-k_big, 0, k_big}));
}

TEST(HardNumbersFiguresKit, BarsOfHugeValuesAndBodiesWithNonFiniteNumbers) {
  const std::vector<std::string> names = {"a", "b"};
  for (const std::vector<std::optional<double>>& values :
       std::vector<std::vector<std::optional<double>>>{{1.70487e308, std::nullopt},
                                                       {-1.7e308, 1.7e308},
                                                       {5e-324, 1e-323},
                                                       {44.33, 5e299}}) {
    const FigBarSeries series{"s", values};
    const std::string body = fig_bar_chart(names, {&series, 1}, {}, "x", "y", "");
    ASSERT_FALSE(body.empty());
    EXPECT_TRUE(fig_body_finite(body)) << body;
    EXPECT_TRUE(test::fig_renders(fig_svg_document("t", "t", "c", body, 340)));
  }
  // A body that would place a mark at NaN or infinity is no figure: fig_push leaves it out.
  EXPECT_TRUE(fig_body_finite("<text class=\"kop-t\" x=\"90.0\">inf and NaN as words</text>"));
  std::vector<Figure> figures;
  for (const char* body : {"<rect y=\"NaN\"/>", "<line y1=\"-inf\"/>", "<path d=\"M1.0,2.0 Linf,3.0\"/>",
                           "<rect y=\"4.0\"/>"})
    fig_push("", "k", figures, "bars", FigSketch{"T", body, "C."});
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_NE(figures[0].svg.find("<rect y=\"4.0\"/>"), std::string::npos);
}

}  // namespace
}  // namespace telvar
