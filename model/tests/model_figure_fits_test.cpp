// Fit figures' pieces: the logarithmic fit frame, the variogram shapes as the model fits them, the
// vertical reference line, and the list steps that prepare the points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "drawings/fits.h"

namespace telvar::model {
namespace {

// Shared by the tests below as the value that must be refused, skipped or filtered out.
const double k_nan = std::numeric_limits<double>::quiet_NaN();

// A logarithmic axis is padded by a factor, a linear one by a share of its span. For xs 1 to 5 on
// a logarithmic axis the ends are 1 / 1.06 and 5 * 1.06 = 5.3, while 1 to 2 on a linear axis gains
// 4 % of 1 at each end, giving 0.96 and 2.04.
TEST(ModelFigureFits, FitFrameRanges) {
  struct Case {
    std::vector<double> xs, ys;
    bool log_x;
    double x_lo, x_hi, y_lo, y_hi;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5}, {10, 1000}, true, 1 / 1.06, 5.3, 10 / 1.06, 1060},
      {{1, 2}, {5, 5, 5}, false, 0.96, 2.04, 5 / 1.06, 53},  // equal ys span one decade
      {{0, 0}, {1, 2}, false, -1.08, 1.08, 1 / 1.06, 2.12},  // widened to -1 .. 1, then 4 %
      {{4, 4}, {1, 2}, true, 4 / 1.06, 42.4, 1 / 1.06, 2.12},
  };
  for (const Case& c : cases) {
    const std::optional<PlotFrame> f = mfig_fit_frame(c.xs, c.ys, c.log_x);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->x.low, c.x_lo, 1e-12);
    EXPECT_NEAR(f->x.high, c.x_hi, 1e-12);
    EXPECT_NEAR(f->y.low, c.y_lo, 1e-12);
    // The upper end reaches 1060, where rounding errors are larger than near 1, hence the looser
    // tolerance.
    EXPECT_NEAR(f->y.high, c.y_hi, 1e-9);
    EXPECT_EQ(f->x.logarithmic, c.log_x);
    EXPECT_TRUE(f->y.logarithmic);
  }
  // The y axis is logarithmic in both modes, so a zero or negative y refuses the frame whatever x
  // is. A list holding just NaN is refused too.
  for (const bool log_x : {false, true}) {
    EXPECT_FALSE(mfig_fit_frame(std::vector<double>{1, 2}, std::vector<double>{0, 2}, log_x));
    EXPECT_FALSE(mfig_fit_frame(std::vector<double>{1, 2}, std::vector<double>{-1, 2}, log_x));
    EXPECT_FALSE(mfig_fit_frame(std::vector<double>{k_nan}, std::vector<double>{1}, log_x));
  }
  // Zero in xs matters on a logarithmic x axis alone, so the same lists give a frame once `log_x`
  // is false.
  EXPECT_FALSE(mfig_fit_frame(std::vector<double>{0, 2}, std::vector<double>{1, 2}, true));
  EXPECT_TRUE(mfig_fit_frame(std::vector<double>{0, 2}, std::vector<double>{1, 2}, false));
}

TEST(ModelFigureFits, VariogramShapesAreTheModels) {
  struct Case {
    const char* model;
    double c0, c, a, h;
    std::optional<double> value;
  };
  // Spherical at half its range: h / a = 0.5 gives 1.5 * 0.5 - 0.5 * 0.125 = 0.6875, and with c0 =
  // 0.1 the value is 0.7875. At the range and beyond it stays at c0 + c = 1.1. Lag 0 gives c0 in
  // all three shapes. Names must match exactly, and a range that is zero, negative or NaN gives no
  // value.
  const Case cases[] = {
      {"spherical", 0.1, 1, 10, 10, 1.1},
      {"spherical", 0.1, 1, 10, 5, 0.7875},
      {"spherical", 0.1, 1, 10, 50, 1.1},
      {"gaussian", 0, 1, 7, 4, 1 - std::exp(-1.0)},  // effective range 4a/7 = 4
      {"gaussian", 0, 1, 7, 7, 1 - std::exp(-49.0 / 16)},
      {"exponential", 0.5, 2, 3, 1, 0.5 + 2 * (1 - std::exp(-1.0))},
      {"exponential", 0.5, 2, 3, 0, 0.5},
      {"gaussian", 0.5, 2, 3, 0, 0.5},
      {"spherical", 0.5, 2, 3, 0, 0.5},
      {"Spherical", 0.1, 1, 10, 5, std::nullopt},
      {"spherical ", 0.1, 1, 10, 5, std::nullopt},
      {"exponential", 0, 1, 0, 1, std::nullopt},
      {"gaussian", 0, 1, -1, 1, std::nullopt},
      {"spherical", 0, 1, k_nan, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> v = mfig_variogram_model(c.model, c.c0, c.c, c.a, c.h);
    // Presence is compared first, so that both optionals hold a value when they are dereferenced
    // below.
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.model << " " << c.h;
    if (v) {
      EXPECT_NEAR(*v, *c.value, 1e-15) << c.model << " " << c.h;
    }
  }
  // Checks the gaussian against a written-out number, to half a unit of its sixth decimal, instead
  // of an expression.
  EXPECT_NEAR(*mfig_variogram_model("gaussian", 0, 1, 7, 4), 0.632121, 5e-7);
  const std::vector<double> hs{1, 2};
  EXPECT_FALSE(mfig_variogram_values(hs, "linear", 0, 1, 5));
  EXPECT_TRUE(mfig_variogram_points(hs, "linear", 0, 1, 5).empty());
  // An empty list of lags succeeds even under an unknown name, as there is no lag to fail on. The
  // result is a present but empty list, unlike the missing value two lines up.
  EXPECT_EQ(mfig_variogram_values(std::vector<double>{}, "linear", 0, 1, 5), std::vector<double>{});
  const std::vector<MfigPoint> points = mfig_variogram_points(hs, "spherical", 0, 1, 2);
  ASSERT_EQ(points.size(), 2u);
  // The lag equals the range, so the value is exactly c0 + c = 1 and needs no tolerance.
  EXPECT_EQ(points[1].y, 1);
}

// The x range 0 to 10 spans pixels 96 to 504, so 5 falls at 300 and 10 at the right edge. Labels
// stand 6 px from their line, at 306 or, when turned to the left, at 498.
TEST(ModelFigureFits, VerticalReferenceLine) {
  PlotFrame f = mfig_frame_over(0, 10, 0, 1);
  mfig_reference_vline(f, 5, "range 5");
  mfig_reference_vline(f, 10, std::string(20, 'r'));  // no room on the right: left of the line
  mfig_reference_vline(f, 10.001, "out");
  mfig_reference_vline(f, k_nan, "out");
  // Comparing the whole body and overlay also shows that the value just past the axis and the NaN
  // add neither a line nor a label.
  EXPECT_EQ(f.body,
            R"(<path class="kop-c4" stroke-dasharray="5 4" d="M300.0,44 L300.0,278"/>)"
            R"(<path class="kop-c4" stroke-dasharray="5 4" d="M504.0,44 L504.0,278"/>)");
  EXPECT_EQ(f.overlay, R"(<text class="kop-lt" x="306.0" y="60.0" text-anchor="start">range 5</text>)"
                       R"(<text class="kop-lt" x="498.0" y="60.0" text-anchor="end">)" +
                           std::string(20, 'r') + "</text>");
}

TEST(ModelFigureFits, PointListSteps) {
  // Ranks count from 1, so the list becomes (1, 30) and (2, 20).
  const std::vector<MfigPoint> ranked = mfig_rank_pairs(std::vector<double>{30, 20});
  ASSERT_EQ(ranked.size(), 2u);
  EXPECT_EQ(ranked[1].x, 2);
  EXPECT_EQ(ranked[1].y, 20);
  // The power curve divides by the power of x, 100 / 2² = 25. The exponential one decays with the
  // rate times x, 100 * exp(-0.5 * 2).
  EXPECT_EQ(mfig_power_curve(std::vector<double>{2}, 100, 2)[0].y, 25);
  EXPECT_NEAR(mfig_exp_curve(std::vector<double>{2}, 100, 0.5)[0].y, 100 * std::exp(-1.0), 1e-13);
  // Either argument may be absent and then adds nothing to the lists.
  const auto [xs, ys] = mfig_points_xy_lists(ranked, std::nullopt);
  EXPECT_EQ(xs, (std::vector<double>{1, 2}));
  const auto [xs2, ys2] = mfig_points_xy_lists(std::nullopt, ranked);
  EXPECT_EQ(ys2, (std::vector<double>{30, 20}));
  // A gap of 1e-13 still counts as equal and one of 0.001 does not. An empty list passes, having
  // no value that differs.
  EXPECT_TRUE(mfig_all_near_first(std::vector<double>{2, 2.0000000000001, 2}));
  EXPECT_FALSE(mfig_all_near_first(std::vector<double>{2, 2.001}));
  EXPECT_TRUE(mfig_all_near_first(std::vector<double>{}));
  // The NaN is dropped, the order of the rest is kept, and the extra value goes at the end.
  EXPECT_EQ(mfig_finite_with_extra(std::vector<double>{0.5, k_nan, 1.2}, 0), (std::vector<double>{0.5, 1.2, 0}));
}

}  // namespace
}  // namespace telvar::model
