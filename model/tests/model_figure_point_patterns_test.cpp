// The centrography and point-pattern figures on real solves of the model (answers edited where a case
// needs a value the capabilities refuse), and the ellipse, centre and text helpers they draw with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "figure_context_support.h"
#include "drawings/dispatch.h"
#include "drawings/point_marks.h"
#include "drawings/point_patterns/point_pattern_figures.h"

namespace telvar::model {
namespace {

using testing_support::svg_attr_numbers;
using testing_support::svg_has_text;
using testing_support::svg_path_numbers;
using testing_support::SolvedContext;

// Plays two parts below: a bad number handed to the helpers, and a marker in the orientation table
// for an axis whose run over rise has no value.
const double k_nan = std::numeric_limits<double>::quiet_NaN();

// The stated input of that name given a new text (the context borrows the inputs, so it sees the change).
void restate(SolvedContext& s, std::string_view name, std::string text) {
  // Touches the inputs only. The answer stays the one solved when the context was built, so a
  // figure drawn afterwards pairs the new text with the old results. A name that matches nothing
  // changes nothing, and names must be unique because the text is moved out at the first match.
  for (NamedInput& input : s.inputs)
    if (input.name == name) input.value = InputValue::text(std::move(text));
}

// --- Helpers ---

TEST(ModelFigurePointMarks, EllipseRotatesAgainstThePixelAxis) {
  PlotFrame frame = mfig_frame_over(0, 10, 0, 10);  // 40.8 px a unit across
  // Semi-axes of 1 and 0.5 units at 40.8 px a unit give rx 40.8 and ry 20.4. A counter-clockwise
  // angle of 30 is written as rotate(-30), because the y axis of SVG points down and its positive
  // angles turn clockwise.
  mfig_ellipse(frame, 5, 5, 1, 0.5, 30);
  EXPECT_EQ(frame.body,
            R"x(<ellipse class="kop-c" cx="300.0" cy="161.0" rx="40.8" ry="20.4" transform="rotate(-30.00 300.0 161.0)"/>)x");
  ASSERT_EQ(frame.legend.size(), 1u);
  EXPECT_EQ(frame.legend[0].label, "standard deviational ellipse");
  PlotFrame level = mfig_frame_over(0, 10, 0, 10);
  // Negating an angle of 0 in floating point gives -0.0, which would print with a minus sign, so
  // the zero case has its own check.
  mfig_ellipse(level, 5, 5, 1, 0.5, 0);
  EXPECT_NE(level.body.find("rotate(0.00 "), std::string::npos) << level.body;  // never -0.00

  struct Case {
    double cx, rx, ry, angle;
  };
  // Each row breaks one thing: ry zero, rx zero, rx negative, then NaN as the centre, the angle
  // and rx. The legend has to stay empty as well, or it would explain a shape that is not there.
  const Case nothing[] = {{5, 1, 0, 30}, {5, 0, 1, 30}, {5, -1, 1, 30}, {k_nan, 1, 1, 30}, {5, 1, 1, k_nan}, {5, k_nan, 1, 0}};
  for (const Case& c : nothing) {
    PlotFrame f = mfig_frame_over(0, 10, 0, 10);
    mfig_ellipse(f, c.cx, 5, c.rx, c.ry, c.angle);
    EXPECT_EQ(f.body, "") << c.rx << " " << c.ry;
    EXPECT_TRUE(f.legend.empty());
  }
  PlotFrame log_x = mfig_frame_over(1, 100, 0, 10);
  log_x.x.logarithmic = true;
  // On a logarithmic axis x = 0 has no position and a radius of one unit has no single pixel
  // length, so nothing may be drawn.
  mfig_ellipse(log_x, 0, 5, 1, 1, 0);
  EXPECT_EQ(log_x.body, "");
}

TEST(ModelFigurePointMarks, CaptionTextsAndColumns) {
  // The text opens with a space because it is joined straight onto a caption sentence, which must
  // also read well when this part is left out. Values as small as 1e-13 are rounding noise and
  // print as 0.
  EXPECT_EQ(mfig_unweighted_centre_text(1e-13, 2.5),
            " (the unweighted centre, from the model's mean-centre capability, is (0, 2.5))");
  EXPECT_EQ(mfig_in_area_text(100), " in area 100");
  const double values[] = {1, 0.5, 2e-13};
  EXPECT_EQ(mfig_number_join(values), "1, 0.5, 0");
  EXPECT_EQ(mfig_number_texts(values), (std::vector<std::string>{"1", "0.5", "0"}));
  EXPECT_EQ(mfig_number_join({}), "");

  const std::vector<std::vector<double>> rows{{1, 2}, {3, 4, 9}, {5}};
  // The rows differ in length on purpose: the 9 in the second row is ignored, and the last row has
  // no second entry. That gap becomes NaN rather than being skipped, so the columns keep one entry
  // per row.
  EXPECT_EQ(mfig_first_column(rows), (std::vector<double>{1, 3, 5}));
  const std::vector<double> second = mfig_second_column(rows);
  // Checked entry by entry, since NaN never equals itself and a comparison of whole vectors would
  // fail.
  EXPECT_EQ(second[1], 4);
  EXPECT_TRUE(std::isnan(second[2]));  // a row too short
}

TEST(ModelFigurePointMarks, KeptPoints) {
  // Each y is its x plus 10, so one list of expected x values also checks that both coordinates
  // come from the same point.
  const double xs[] = {0, 1, 2, 3, 4}, ys[] = {10, 11, 12, 13, 14};
  struct Case {
    std::vector<double> indices;
    std::vector<double> kept_x;  // empty with `none`
    bool none = false;
  };
  // Indices arrive as doubles. With five points the last valid index is 4, so 5 or infinity
  // rejects the whole list instead of dropping one entry, while an empty list is a valid result
  // with no points in it.
  const Case cases[] = {
      {{0, 2.0, 4}, {0, 2, 4}},
      {{3.9, -2, k_nan}, {3, 0, 0}},  // fraction dropped; negative and NaN as 0
      {{}, {}},
      {{0, 5}, {}, true},
      {{std::numeric_limits<double>::infinity()}, {}, true},
  };
  for (const Case& c : cases) {
    const auto kept = mfig_kept_points(xs, ys, c.indices);
    ASSERT_EQ(kept.has_value(), !c.none) << c.indices.size();
    if (c.none) continue;
    ASSERT_EQ(kept->size(), c.kept_x.size());
    for (std::size_t i = 0; i < kept->size(); ++i) {
      EXPECT_EQ((*kept)[i].x, c.kept_x[i]);
      EXPECT_EQ((*kept)[i].y, c.kept_x[i] + 10);
    }
  }
}

TEST(ModelFigurePointMarks, AnswerMeanCentre) {
  // The corners of a 4 by 3 rectangle have the mean (8/4, 6/4) = (2, 1.5). Both values are exact
  // in binary, so plain equality is enough.
  SolvedContext s("orv_mean_center_standard_distance", {{"x", "[0, 4, 4, 0]"}, {"y", "[0, 0, 3, 3]"}});
  const std::optional<MfigPoint> c = mfig_answer_mean_centre(s.answer);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->x, 2);
  EXPECT_EQ(c->y, 1.5);
  EXPECT_FALSE(mfig_answer_mean_centre(std::nullopt));
  Answer partial = s.answer;
  // Erasing by position relies on mean_y being the second value of the answer. With one coordinate
  // missing the helper must return nothing, not a centre with a made-up y.
  partial.values.erase(partial.values.begin() + 1);  // mean_y gone
  EXPECT_FALSE(mfig_answer_mean_centre(partial));
}

// --- Centrography ---

TEST(ModelFigureCentrography, MeanCentreAndCircle) {
  // Every corner lies sqrt(2² + 1.5²) = 2.5 from the centre, which is the standard distance the
  // caption must state.
  SolvedContext s("orv_mean_center_standard_distance", {{"x", "[0, 4, 4, 0]"}, {"y", "[0, 0, 3, 3]"}});
  const std::vector<Figure> figures = mfig_dispatch(s.ctx);
  // The dispatcher yields two figures for this capability. The first slug is the capability name
  // with hyphens and "-map"; the second takes the suffix "-2" so that the two stay distinct.
  ASSERT_EQ(figures.size(), 2u);
  const Figure& f = figures[0];
  EXPECT_EQ(f.slug, "orv-mean-center-standard-distance-map");
  EXPECT_EQ(figures[1].slug, "orv-mean-center-standard-distance-map-2");
  EXPECT_TRUE(f.caption.starts_with(
      "The 4 points x = [0, 4, 4, 0], y = [0, 0, 3, 3] with the mean centre and standard distance the model computes: "
      "marked, the centre (2, 1.5); the circle has radius 2.5, the standard distance (root-mean-square distance of "
      "the points from the centre)."))
      << f.caption;
  const std::vector<double> r = svg_attr_numbers(f.svg, R"(<circle class="kop-c")", "r");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(svg_attr_numbers(f.svg, R"(<circle class="kop-d4")", "r").size(), 4u);
  EXPECT_TRUE(svg_has_text(f.svg, "one standard distance"));
  EXPECT_TRUE(svg_has_text(f.svg, "4 points"));
  EXPECT_TRUE(svg_has_text(f.svg, "(2, 1.5)"));
  EXPECT_TRUE(test::fig_renders(f.svg));

  // One point: the centre without a circle or its legend entry.
  SolvedContext one("orv_mean_center_standard_distance", {{"x", "[2]"}, {"y", "[3]"}});
  // A single point is its own mean, so its standard distance is 0 and there is no circle to draw.
  // The figure itself must still appear, with the centre labelled.
  const std::optional<Figure> single = mfig_mean_center_standard_distance(one.ctx);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->svg.find(R"(<circle class="kop-c")"), std::string::npos);
  EXPECT_FALSE(svg_has_text(single->svg, "one standard distance"));
  EXPECT_TRUE(svg_has_text(single->svg, "(2, 3)"));
  EXPECT_TRUE(svg_has_text(single->svg, "1 point"));  // in the singular, as in the caption
  EXPECT_TRUE(single->caption.starts_with("The 1 point x = [2], y = [3] with")) << single->caption;
  EXPECT_TRUE(test::fig_renders(single->svg));
}

TEST(ModelFigureCentrography, WeightedDotsGrowWithTheWeight) {
  SolvedContext s("orv_weighted_mean_center", {{"x", "[0, 10]"}, {"y", "[0, 0]"}, {"w", "[1, 4]"}});
  ASSERT_EQ(s.answer.outcome, Outcome::Solved) << s.answer.message;
  struct Case {
    const char* weights;
    std::vector<double> radii;
  };
  // A dot's radius is 3 + 11 sqrt(w / largest w), so its area rather than its radius follows the
  // weight, roughly. For weights 1 and 4 that gives 3 + 5.5 = 8.5 and 3 + 11 = 14. Without a
  // positive weight there is no largest one to divide by, and every dot gets radius 4.
  const Case cases[] = {
      {"[1, 4]", {8.5, 14}},  // 3 + 11 sqrt(1/4)
      {"[0, 0]", {4, 4}},     // no positive weight
      {"[-3, 0]", {4, 4}},
      {"[-1, 2]", {3, 14}},   // a negative weight counts as 0
  };
  for (const Case& c : cases) {
    // Only the weights change; the centre and distance are still those solved for [1, 4]. This
    // lets the dot sizes be tested with weights such as [0, 0] without solving again.
    restate(s, "w", c.weights);
    // The figure solves once more for the unweighted centre. Starting the count at zero in each
    // round makes the check for exactly one solve meaningful and keeps the limit out of reach.
    s.ctx.solves = 0;
    const std::optional<Figure> f = mfig_weighted_mean_center(s.ctx);
    ASSERT_TRUE(f) << c.weights;
    EXPECT_EQ(svg_attr_numbers(f->svg, R"(<circle class="kop-b3")", "r"), c.radii) << c.weights;
    EXPECT_EQ(s.ctx.solves, 1u);
  }
  restate(s, "w", "[1, 4]");
  s.ctx.solves = 0;
  // The weighted centre is at x = (0·1 + 10·4) / 5 = 8 and the unweighted one at 5. The weighted
  // standard distance is sqrt((1·64 + 4·4) / 5) = sqrt(16) = 4, the radius named in the caption.
  const std::optional<Figure> f = mfig_weighted_mean_center(s.ctx);
  ASSERT_TRUE(f);
  EXPECT_TRUE(svg_has_text(f->svg, "w = 4"));
  EXPECT_TRUE(svg_has_text(f->svg, "unweighted centre"));
  EXPECT_NE(f->caption.find("pulled toward the heavy points (the unweighted centre, from the model's mean-centre "
                            "capability, is (5, 0)); the circle has the returned weighted standard distance 4 as radius."),
            std::string::npos)
      << f->caption;
  EXPECT_TRUE(test::fig_renders(f->svg));

  // The re-solve refused at the limit: no unweighted centre, dot or words.
  s.ctx.solves = s.ctx.limit;
  // The unweighted centre is an extra here, so the figure survives without it. The ellipse figure
  // further down needs its re-solved centre and returns nothing in the same situation.
  const std::optional<Figure> late = mfig_weighted_mean_center(s.ctx);
  ASSERT_TRUE(late);
  EXPECT_FALSE(svg_has_text(late->svg, "unweighted centre"));
  EXPECT_EQ(late->svg.find(R"(<circle class="kop-d4")"), std::string::npos);
  EXPECT_NE(late->caption.find("heavy points; the circle"), std::string::npos) << late->caption;

  restate(s, "w", "[1, 4, 2]");
  s.ctx.solves = 0;
  // Three weights for two points cannot be paired. The solve count of 0 shows that the lengths are
  // compared before a solve is spent.
  EXPECT_FALSE(mfig_weighted_mean_center(s.ctx));
  EXPECT_EQ(s.ctx.solves, 0u);
}

// Thirty weighted points of a user's own: every text stays near its point. The centre's label sat 86 px
// off its ring and weights hung on leaders across half the plot, reading as the labels of other dots.
TEST(ModelFigureCentrography, LabelsOfACrowdStayNearTheirPoints) {
  SolvedContext s("orv_weighted_mean_center",
                  {{"x", "[32.4, 15.1, 65.1, 7.2, 53.6, 36.6, 5.8, 50.7, 3.7, 43.4, 7.0, 9.1, 42.5, 82.7, 12.4, 22.3, 62.7, 94.8, 57.7, 39.7, 97.6, 4.7, 85.8, 29.0, 14.4, 11.8, 30.8, 81.6, 18.1, 58.2]"},
                   {"y", "[63.9, 37.2, 54.8, 6.3, 6.0, 20.6, 68.0, 42.8, 31.4, 58.6, 45.3, 30.0, 79.4, 69.9, 24.4, 57.4, 52.5, 87.5, 72.9, 28.8, 98.0, 11.8, 41.8, 75.7, 15.2, 48.9, 3.9, 66.8, 76.5, 57.3]"},
                   {"w", "[21, 22, 23, 39, 32, 38, 30, 5, 6, 18, 31, 5, 4, 20, 37, 29, 19, 25, 23, 2, 30, 23, 11, 40, 8, 32, 4, 14, 19, 9]"}});
  ASSERT_EQ(s.answer.outcome, Outcome::Solved) << s.answer.message;
  const std::optional<Figure> f = mfig_weighted_mean_center(s.ctx);
  ASSERT_TRUE(f);
  // The four lists run in parallel: entry i of each belongs to the same leader line, whose length
  // is then the distance between its two ends.
  const std::vector<double> x1 = svg_attr_numbers(f->svg, R"(<line class="kop-ld")", "x1"),
                            y1 = svg_attr_numbers(f->svg, R"(<line class="kop-ld")", "y1"),
                            x2 = svg_attr_numbers(f->svg, R"(<line class="kop-ld")", "x2"),
                            y2 = svg_attr_numbers(f->svg, R"(<line class="kop-ld")", "y2");
  ASSERT_EQ(x1.size(), y2.size());
  for (std::size_t i = 0; i < x1.size(); ++i)
    EXPECT_LE(std::hypot(x2[i] - x1[i], y2[i] - y1[i]), 30.0) << "leader " << i;
  const std::vector<double> ring = svg_attr_numbers(f->svg, R"(<circle class="kop-m")", "cy");
  const std::vector<double> label = svg_attr_numbers(f->svg, R"(<text class="kop-mt")", "y");
  ASSERT_EQ(ring.size(), 1u);
  ASSERT_EQ(label.size(), 1u);
  // Only the vertical offset between the centre's ring and its label is measured, in pixels.
  EXPECT_LE(std::fabs(label[0] - ring[0]), 46.0);
  // The weights without room by their dots are named, not hung far off.
  std::size_t written = 0;
  // The closing bracket of the tag in the search text restricts the count to text elements that
  // begin with a weight. Stepping on by one character finds the next match without meeting the
  // same one again.
  for (std::size_t at = f->svg.find(">w = "); at != std::string::npos; at = f->svg.find(">w = ", at + 1)) ++written;
  EXPECT_GE(written, 15u);
  if (written < 30) {
    EXPECT_NE(f->caption.find("(counting from 1) are not written in the picture"), std::string::npos) << f->caption;
  }
  EXPECT_TRUE(test::fig_renders(f->svg));
}

TEST(ModelFigureCentrography, EllipseFollowsTheOrientation) {
  SolvedContext s("orv_standard_deviational_ellipse",
                  {{"x", "[66.22, 22.52, 31.01, 9.47, 30.78, 75.21, 79.26, 8.23, 98.73, 89.78, 65.19]"},
                   {"y", "[32.54, 22.39, 81.21, 31.02, 60.1, 58.93, 7.68, 39.93, 77.17, 42.53, 92.08]"}});
  ASSERT_EQ(s.answer.outcome, Outcome::Solved) << s.answer.message;
  const std::optional<Figure> worked = mfig_standard_deviational_ellipse(s.ctx);
  ASSERT_TRUE(worked);
  // The centre comes from a separate solve of the mean-centre capability, and the caption names
  // that source.
  EXPECT_EQ(s.ctx.solves, 1u);
  EXPECT_TRUE(worked->caption.starts_with("The standard deviational ellipse of 11 points, centred on their mean centre "
                                          "(52.4, 49.5982) from the model's mean-centre capability"))
      << worked->caption;
  EXPECT_TRUE(test::fig_renders(worked->svg));

  struct Case {
    double orientation;
    const char* rotation;
    double axis_dx_over_dy;  // pixel run of the dashed axis against its rise (down the screen)
  };
  // The orientation is a bearing, clockwise from north, whereas the ellipse is turned from the
  // horizontal, so the rotation is the orientation minus 90: 45 gives -45. At 45 the axis climbs
  // to the right, and because screen y grows downward its run over rise is -1, not 1.
  const Case cases[] = {
      {0, "rotate(-90.00 ", 0},   // north-south
      {45, "rotate(-45.00 ", -1},  // south-west to north-east
      {90, "rotate(0.00 ", k_nan},  // east-west: no rise
  };
  for (const Case& c : cases) {
    // Only the orientation in the answer is replaced; the points and the axis lengths stay as
    // solved, so any change in the drawing comes from the angle.
    s.set_value("orientation", Json(c.orientation));
    const std::optional<Figure> f = mfig_standard_deviational_ellipse(s.ctx);
    ASSERT_TRUE(f) << c.orientation;
    EXPECT_NE(f->svg.find(c.rotation), std::string::npos) << c.orientation;
    const auto axis = svg_path_numbers(f->svg, R"(<path class="kop-c4" stroke-dasharray="6 4" d=")");
    ASSERT_EQ(axis.size(), 1u);
    const double dx = axis[0][2] - axis[0][0], dy = axis[0][3] - axis[0][1];
    // A level axis would mean dividing by zero, so its rise is tested instead. The tolerance of
    // 0.11 leaves room for both ends being rounded to a tenth of a pixel.
    if (std::isnan(c.axis_dx_over_dy))
      EXPECT_NEAR(dy, 0, 0.11);
    else
      EXPECT_NEAR(dx / dy, c.axis_dx_over_dy, 0.01) << c.orientation;
    EXPECT_TRUE(svg_has_text(f->svg, "orientation " + mfig_fmt_num(c.orientation)));
  }

  s.ctx.solves = s.ctx.limit;  // the centre cannot be found: no figure
  EXPECT_FALSE(mfig_standard_deviational_ellipse(s.ctx));
}

// --- Tests of a point pattern ---

SolvedContext nearest(std::string x, std::string y, std::string area = "100") {
  // The context borrows the inputs stored beside it. Returning the temporary directly builds it in
  // the caller's variable, so it is never moved away from what it points to; a named local would
  // not guarantee that.
  return SolvedContext("orv_nearest_neighbour_index", {{"x", std::move(x)}, {"y", std::move(y)}, {"area", std::move(area)}});
}

TEST(ModelFigurePatternTests, NearestNeighbourArrows) {
  // Four points have a neighbour at sqrt(2) and (5, 5) has its nearest at 3 sqrt(2), so the mean
  // is 7 sqrt(2) / 5 = 1.9799. A random pattern gives 0.5 sqrt(100 / 5) = 2.23607, and the
  // quotient is 0.885438.
  SolvedContext worked = nearest("[1, 2, 8, 9, 5]", "[1, 2, 8, 9, 5]");
  const std::vector<Figure> figures = mfig_dispatch(worked.ctx);
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  EXPECT_EQ(f.slug, "orv-nearest-neighbour-index-map");
  EXPECT_EQ(svg_path_numbers(f.svg, R"(<path class="kop-d" d=")").size(), 5u);
  EXPECT_TRUE(svg_has_text(f.svg, "study area 100 (square)"));
  EXPECT_NE(f.caption.find("returned 1.9799). The model returns the mean nearest-neighbour distance 1.9799 against "
                           "2.23607 expected for a random pattern in area 100: R = 0.885438 (below 1 leans to "
                           "clustering)"),
            std::string::npos)
      << f.caption;
  EXPECT_TRUE(test::fig_renders(f.svg));

  // Collinear 0, 1, 2: the middle point's tie goes to the first; every tip stops 4 px short of the dot.
  SolvedContext line = nearest("[0, 1, 2]", "[0, 0, 0]");
  const std::optional<Figure> g = mfig_nearest_neighbour_index(line.ctx);
  ASSERT_TRUE(g);
  const std::vector<double> dots = svg_attr_numbers(g->svg, R"(<circle class="kop-d4")", "cx");
  // Arrowheads come in the order of the points and each path starts at its tip, so the first
  // number of entry i is the x of the tip for point i.
  const auto heads = svg_path_numbers(g->svg, R"(<path class="kop-d" d=")");
  ASSERT_EQ(dots.size(), 3u);
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_NEAR(heads[0][0], dots[1] - 4, 0.051);  // 1 -> 2
  EXPECT_NEAR(heads[1][0], dots[0] + 4, 0.051);  // 2 -> 1, not 3
  EXPECT_NEAR(heads[2][0], dots[1] + 4, 0.051);  // 3 -> 2
}

TEST(ModelFigurePatternTests, NearestNeighbourReadings) {
  SolvedContext s = nearest("[1, 2, 8, 9, 5]", "[1, 2, 8, 9, 5]");
  // The boundary case: only values strictly below 1 read as clustering, so exactly 1 gets the
  // other wording. The mean distance is left alone, so the recount still agrees and the figure is
  // drawn.
  s.set_value("R", Json(1.0));
  std::optional<Figure> f = mfig_nearest_neighbour_index(s.ctx);
  ASSERT_TRUE(f);
  EXPECT_NE(f->caption.find("R = 1 (above 1 leans to dispersion)"), std::string::npos);

  // No study area: no square, no legend entry, no area words.
  s.set_si("area", 0);
  f = mfig_nearest_neighbour_index(s.ctx);
  ASSERT_TRUE(f);
  // The study square is the dashed shape of this figure, so no dash pattern at all means no
  // square.
  EXPECT_EQ(f->svg.find("stroke-dasharray"), std::string::npos);
  EXPECT_EQ(f->caption.find(" in area"), std::string::npos);
  EXPECT_FALSE(svg_has_text(f->svg, "study area 100 (square)"));

  // A returned mean the recount does not reproduce: no figure.
  for (const double d_obs : {1.98, 1.9799 * (1 + 2e-6)}) {
    SolvedContext off = nearest("[1, 2, 8, 9, 5]", "[1, 2, 8, 9, 5]");
    // The figure recounts the mean from the points and compares it with the returned one. Here
    // 1.98 is off by about 5e-5 of the value and the second case by about 2.5e-6, both too much.
    off.set_value("d_obs", Json(d_obs));
    EXPECT_FALSE(mfig_nearest_neighbour_index(off.ctx)) << d_obs;
  }
  SolvedContext off = nearest("[1, 2, 8, 9, 5]", "[1, 2, 8, 9, 5]");
  // The full-precision mean shifted by 5e-7 of itself is still accepted, so the tolerance is
  // relative and lies between this and the refused cases above. It absorbs rounding without
  // letting a different result through.
  off.set_value("d_obs", Json(1.9798989873223332 * (1 + 5e-7)));
  EXPECT_TRUE(mfig_nearest_neighbour_index(off.ctx));
}

SolvedContext quadrats(std::string x, std::string y, std::string nx, std::string ny) {
  return SolvedContext("orv_quadrat_test",
                       {{"x", std::move(x)}, {"y", std::move(y)}, {"nx", std::move(nx)}, {"ny", std::move(ny)}});
}

TEST(ModelFigurePatternTests, QuadratsRecountAndShade) {
  // The extent runs from 0 to 1 both ways, so (1, 0) and (0, 1) sit on outer edges and test the
  // clamping. The counts become 1, 1, 1, 0; a count of 1, the largest here, is shaded 0.48, and an
  // empty quadrat still gets 0.08.
  SolvedContext three = quadrats("[0, 1, 0]", "[0, 0, 1]", "2", "2");
  ASSERT_EQ(three.answer.outcome, Outcome::Solved) << three.answer.message;
  const std::optional<Figure> f = mfig_quadrat_test(three.ctx);
  ASSERT_TRUE(f);
  // Row by row from the bottom left; a point on the right or top edge lands in the last column or row.
  EXPECT_EQ(svg_attr_numbers(f->svg, R"(<rect class="kop-hp")", "fill-opacity"),
            (std::vector<double>{0.48, 0.48, 0.48, 0.08}));
  EXPECT_NE(f->caption.find("(row by row from the bottom left: 1, 1, 1, 0)"), std::string::npos) << f->caption;
  EXPECT_EQ(svg_path_numbers(f->svg, R"(<path class="kop-c4" d=")").size(), 6u);  // 3 + 3 grid lines
  EXPECT_TRUE(test::fig_renders(f->svg));

  // The extent is 1 to 9 both ways, so the quadrats meet at 5. With 2.5 points expected in each,
  // counts of 3, 3, 2, 2 give χ² = 4 · 0.25 / 2.5 = 0.4, and a sample variance of 1/3 over the
  // mean 2.5 gives 0.133333.
  SolvedContext worked = quadrats("[1, 2, 3, 8, 9, 2, 1, 7, 8, 9]", "[1, 1, 2, 8, 9, 8, 9, 1, 2, 1]", "2", "2");
  const std::vector<Figure> figures = mfig_dispatch(worked.ctx);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].slug, "orv-quadrat-test-map");
  EXPECT_TRUE(figures[0].caption.starts_with(
      "The 10 points in a 2 × 2 grid of quadrats over their extent, each quadrat labelled with the count the model "
      "returns (row by row from the bottom left: 3, 3, 2, 2). χ² = 0.4 on 3 degrees of freedom, p = 0.940242; "
      "variance-to-mean ratio 0.133333 (below 1: more even than random)."))
      << figures[0].caption;
  EXPECT_TRUE(test::fig_renders(figures[0].svg));

  // As with R, a ratio of exactly 1 falls on the "above" side.
  worked.set_value("vmr", Json(1.0));
  const std::optional<Figure> even = mfig_quadrat_test(worked.ctx);
  ASSERT_TRUE(even);
  EXPECT_NE(even->caption.find("(above 1: more clustered than random)"), std::string::npos);
  // A count the recount does not give: no figure.
  worked.set_value("counts", Json::array({Json(3.0), Json(2.0), Json(3.0), Json(2.0)}));
  // The edited counts still add up to 10 but list the quadrats column by column, so the check has
  // to compare each quadrat and not just the total. The edited ratio did not stop the figure
  // before, so the counts are what stops it now.
  EXPECT_FALSE(mfig_quadrat_test(worked.ctx));
}

TEST(ModelFigurePatternTests, QuadratsUpToFourHundred) {
  // 20 × 20 is exactly the 400 quadrats the figure still accepts. Every one gets a rectangle
  // although only three points exist, and the grid takes 21 + 21 = 42 lines.
  SolvedContext most = quadrats("[0, 20, 3]", "[0, 20, 7]", "20", "20");
  const std::optional<Figure> f = mfig_quadrat_test(most.ctx);
  ASSERT_TRUE(f);
  EXPECT_EQ(svg_attr_numbers(f->svg, R"(<rect class="kop-hp")", "x").size(), 400u);
  EXPECT_EQ(svg_path_numbers(f->svg, R"(<path class="kop-c4" d=")").size(), 42u);
  EXPECT_TRUE(test::fig_renders(f->svg));
  SolvedContext too_many = quadrats("[0, 20, 3]", "[0, 20, 7]", "21", "20");
  // Checking that the model solved the 21 × 20 case shows that the refusal of 420 quadrats comes
  // from the figure and not from a failed answer.
  ASSERT_EQ(too_many.answer.outcome, Outcome::Solved);
  EXPECT_FALSE(mfig_quadrat_test(too_many.ctx));
}

}  // namespace
}  // namespace telvar::model
