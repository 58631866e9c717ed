// Point inputs, the equal-aspect map frame, dashed circles and the leave-one-out figure of the mean
// centre, on real solves of the model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "figures/entry.h"
#include "drawings/points.h"
#include "drawings/point_patterns/point_pattern_figures.h"
#include "runner/registration.h"
#include "solve/engine.h"
#include "solve/figure_context.h"

namespace telvar::model {
namespace {

// Checks the drawing helpers from raw input text up to the finished reply. The lower tests feed
// point lists, frames, circles and labels straight to one helper each. The figure tests go through
// Solved, which runs the engine once and hands the answer to the figure in a context whose solve
// counter starts at 0 with a limit of 400. The last test sends a JSON request through fig_entry
// and reads the figures back in order. Expected numbers are worked by hand, so a change to a
// margin, limit or rounding rule has to be carried over here.
constexpr std::string_view k_key = "orv_mean_center_standard_distance";
const double k_nan = std::numeric_limits<double>::quiet_NaN();

// Builds the list as text, since the inputs are stated as text: list_text(3, 0.5) gives
// "[0.000000, 0.500000, 1.000000]", and n = 0 gives "[]".
std::string list_text(int n, double step) {
  std::string text = "[";
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + std::to_string(i * step);
  return text + "]";
}

// A stated request of the mean centre, its answer and a context over both.
struct Solved {
  // The order of these members matters: answer is solved from inputs, and ctx is built from both.
  // ctx keeps the address of answer, so a copy of a Solved would still point at the first one's
  // answer.
  std::vector<NamedInput> inputs;
  Answer answer;
  FigureContext ctx;
  Solved(std::string x, std::string y)
      : inputs{{"x", InputValue::text(std::move(x))}, {"y", InputValue::text(std::move(y))}},
        answer(engine_solve(model_get(), k_key, inputs, std::nullopt)),
        ctx{&model_get(), std::string(k_key), inputs, &answer, std::nullopt, 0, 400} {}
};

TEST(ModelFigurePoints, StatedPointsAreReadWhole) {
  // In turn: lists of unequal length, empty lists, one point over the limit of 200, and an element
  // that is not a number. One bad element refuses the whole set rather than dropping a point.
  const std::pair<std::string, std::string> refused[] = {
      {"[1, 2]", "[1]"}, {"[]", "[]"}, {list_text(201, 1), list_text(201, 2)}, {"[1, \"a\"]", "[1, 2]"},
  };
  for (const auto& [x, y] : refused) {
    const std::vector<NamedInput> inputs{{"x", InputValue::text(x)}, {"y", InputValue::text(y)}};
    const FigureContext ctx{&model_get(), std::string(k_key), inputs, nullptr, std::nullopt, 0, 400};
    EXPECT_FALSE(mfig_input_points(ctx)) << x << " / " << y;
  }
  const std::vector<NamedInput> inputs{{"x", InputValue::text(list_text(200, 1))},
                                       {"y", InputValue::text(list_text(200, 2))}};
  // The answer is null here: the points come from the stated inputs alone.
  const FigureContext ctx{&model_get(), std::string(k_key), inputs, nullptr, std::nullopt, 0, 400};
  const std::optional<PointSet> points = mfig_input_points(ctx);
  ASSERT_TRUE(points);
  EXPECT_EQ(points->x.size(), 200u);
  EXPECT_EQ(points->y[199], 398);
}

TEST(ModelFigurePoints, MapFrameHasOneScaleOnBothAxes) {
  struct Case {
    std::vector<double> xs, ys;
    double k, cx, cy;
  };
  // k is data units per pixel on a plot 408 wide and 234 high, the larger of what the padded width
  // and the padded height need. For the wide case the width needs 1.24 * 10 / 408 = 0.0304 and the
  // height only 1.3 * 1 / 234 = 0.0056, so x runs from -1.2 to 11.2 and y from about -3.06 to
  // 4.06.
  const Case cases[] = {
      {{5, 5}, {5, 5}, std::max(1.24 * 0.1 / 408, 1.3 * 0.1 / 234), 5, 5},  // coincident: a 50th of |5|
      {{0, 10}, {0, 1}, 1.24 * 10 / 408, 5, 0.5},                           // wide: the width decides
      {{0, 1}, {0, 10}, 1.3 * 10 / 234, 0.5, 5},                            // tall: the height decides
      {{0, 0}, {0, k_nan}, std::max(1.24 * 0.02 / 408, 1.3 * 0.02 / 234), 0, 0},  // at the origin: 0.02
  };
  for (const Case& c : cases) {
    const std::optional<PlotFrame> f = mfig_map_frame(c.xs, c.ys);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->x.low, c.cx - 204 * c.k, 1e-12);
    EXPECT_NEAR(f->x.high, c.cx + 204 * c.k, 1e-12);
    EXPECT_NEAR(f->y.low, c.cy - 117 * c.k, 1e-12);
    EXPECT_NEAR(f->y.high, c.cy + 117 * c.k, 1e-12);
    // One data unit is as long across as up.
    EXPECT_NEAR(408 / (f->x.high - f->x.low), 234 / (f->y.high - f->y.low), 1e-9);
  }
  // With no finite point left there is nothing to centre on, so no frame is returned.
  EXPECT_FALSE(mfig_map_frame(std::vector<double>{k_nan}, std::vector<double>{1}));
}

TEST(ModelFigurePoints, CirclesNeedAPositiveRadiusAndACentre) {
  PlotFrame f = mfig_frame_over(0, 10, 0, 10);
  // NaN compares false with everything, so a plain r <= 0 test would let it through to the SVG.
  for (const auto& [cx, cy, r] : {std::tuple{5.0, 5.0, 0.0}, {5.0, 5.0, -1.0}, {5.0, 5.0, k_nan}, {k_nan, 5.0, 1.0},
                                  {5.0, 5.0, std::numeric_limits<double>::infinity()}})
    mfig_circle(f, cx, cy, r, 0, "never");
  // A refused circle must leave no legend entry either, or the legend would name something not
  // drawn.
  EXPECT_EQ(f.body, "");
  EXPECT_TRUE(f.legend.empty());
  // The radius follows the x scale: 2.5 of 10 units on 408 pixels is 102. Slot 2 takes the class
  // kop-c3, one above its number.
  mfig_circle(f, 5, 5, 2.5, 2, "ring");
  EXPECT_EQ(f.body, R"(<circle class="kop-c3" cx="300.0" cy="161.0" r="102.0" stroke-dasharray="6 4"/>)");
  ASSERT_EQ(f.legend.size(), 1u);
  EXPECT_EQ(f.legend[0].slot, 2u);
}

TEST(ModelFigurePoints, LeaveOneOutLabels) {
  // The 1e-13 stands for rounding residue and must print as 0; points are numbered from 1.
  const LeaveOneOutCentre centres[] = {{2.6666666, 2, 2.3570226}, {1e-13, -0.5, 1}};
  EXPECT_EQ(mfig_leave_one_out_label(centres),
            (std::vector<std::string>{"without point 1: (2.667, 2), standard distance 2.357",
                                      "without point 2: (0, -0.5), standard distance 1"}));
}

TEST(ModelFigurePoints, LeaveOneOutFigureOfTheWorkedPoints) {
  // Corners of a 4 by 3 rectangle, each 2.5 from the centre (2, 1.5). Without (0, 0) the centre is
  // (8/3, 6/3) and the mean squared distance 3.556 + 2 = 5.556, whose root is 2.357; by symmetry
  // the other three give the same distance.
  Solved s("[0, 4, 4, 0]", "[0, 0, 3, 3]");
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  const std::optional<Figure> figure = mfig_mean_center_leave_one_out(s.ctx);
  ASSERT_TRUE(figure);
  EXPECT_EQ(s.ctx.solves, 4u);  // one re-solve per point
  EXPECT_EQ(figure->slug, "orv-mean-center-standard-distance-map-2");
  EXPECT_EQ(figure->title, "Mean centre with each point left out");
  EXPECT_TRUE(figure->caption.starts_with(
      "The points x = [0, 4, 4, 0], y = [0, 0, 3, 3], their mean centre (2, 1.5) and a circle of the returned "
      "standard distance 2.5; each green dot is the centre the model returns with one point left out, joined to "
      "that point by a dashed line (it moves away from the point left out): without point 1: (2.667, 2), "
      "standard distance 2.357; without point 2: (1.333, 2), standard distance 2.357; without point 3: "
      "(1.333, 1), standard distance 2.357; without point 4: (2.667, 1), standard distance 2.357."))
      << figure->caption;
  const std::string& svg = figure->svg;
  // The closing quote in the pattern keeps classes such as kop-c4 from being counted.
  EXPECT_EQ(test::fig_count(svg, R"(<circle class="kop-c" )"), 1u);
  EXPECT_EQ(test::fig_count(svg, R"(<path class="kop-c4" stroke-dasharray="6 4")"), 4u);
  EXPECT_EQ(test::fig_count(svg, R"(<circle class="kop-d2")"), 4u);  // the green centres
  EXPECT_EQ(test::fig_count(svg, R"(<circle class="kop-d4")"), 4u);
  EXPECT_NE(svg.find(R"(">(2, 1.5)</text>)"), std::string::npos);  // placed off the dashed lines
  EXPECT_NE(svg.find(">standard distance 2.5</text>"), std::string::npos);
  EXPECT_TRUE(test::fig_renders(svg));
}

TEST(ModelFigurePoints, LeaveOneOutFigureIsWholeOrNothing) {
  struct Case {
    std::string x, y;
    std::uint64_t solves_before;
    bool drawn;
    std::uint64_t solves_after;
  };
  const Case cases[] = {
      {"[0, 4, 4, 0]", "[0, 0, 3, 3]", 396, true, 400},   // exactly four solves left
      {"[0, 4, 4, 0]", "[0, 0, 3, 3]", 397, false, 400},  // three left: the fourth is refused
      {"[0, 4]", "[0, 3]", 0, false, 0},                  // fewer than 3 points
      {list_text(41, 1), list_text(41, 0.5), 0, false, 0},  // more than 40: not one solve
      {list_text(40, 1), list_text(40, 0.5), 0, true, 40},
  };
  for (const Case& c : cases) {
    Solved s(c.x, c.y);
    ASSERT_EQ(s.answer.outcome, Outcome::Solved) << c.x;
    // The solve made in the constructor is not counted in ctx; the counter is preset as if earlier
    // figures had used part of the 400.
    s.ctx.solves = c.solves_before;
    EXPECT_EQ(mfig_mean_center_leave_one_out(s.ctx).has_value(), c.drawn) << c.x << " from " << c.solves_before;
    EXPECT_EQ(s.ctx.solves, c.solves_after) << c.x;
  }
  // An answer without the outputs it draws gives nothing.
  Solved s("[0, 4, 4, 0]", "[0, 0, 3, 3]");
  // The outcome stays Solved while its outputs are gone; the count of 0 below shows that they are
  // looked for before any re-solve.
  s.answer.values.clear();
  s.answer.value.reset();
  EXPECT_FALSE(mfig_mean_center_leave_one_out(s.ctx));
  EXPECT_EQ(s.ctx.solves, 0u);
}

TEST(ModelFigurePoints, FiguresReplyStartsWithTheModelFigures) {
  const std::string reply = fig_entry(
      model_get(),
      R"({"key":"orv_mean_center_standard_distance","inputs":{"x":"[0, 4, 4, 0]","y":"[0, 0, 3, 3]"},"clock":false})");
  const Result<Json> figures = json_parse(reply);
  ASSERT_TRUE(figures);
  // Further figures may follow the model's two, so only a lower bound is asserted; it also guards
  // the indexing below.
  ASSERT_GE(figures->size(), 2u);
  EXPECT_EQ(figures->items()[0].string_or("slug"), "orv-mean-center-standard-distance-map");
  const Json& second = figures->items()[1];
  EXPECT_EQ(second.string_or("slug"), "orv-mean-center-standard-distance-map-2");
  EXPECT_EQ(second.string_or("title"), "Mean centre with each point left out");
  EXPECT_NE(second.string_or("caption").find("without point 1: (2.667, 2), standard distance 2.357"),
            std::string_view::npos);
}

}  // namespace
}  // namespace telvar::model
