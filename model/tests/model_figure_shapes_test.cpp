// The line-simplification and compactness figures on real solves: the smaller tolerance found by
// re-solving, the kept vertices, and the five compactness panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "figure_context_support.h"
#include "drawings/vector/vector_figures.h"
#include "figures/plot_kit.h"

namespace telvar::model {
namespace {

using testing_support::SolvedContext;
using testing_support::svg_has_text;
using testing_support::svg_path_numbers;

// Solves small polylines and polygons, hands each context to its figure function, and reads the
// returned SVG and caption back as text and pixel numbers. The context's solve count does two
// jobs: it shows how many re-solves a figure made, and when raised by hand beforehand it uses up
// the allowance, so that the figure must be withheld. Answers are edited only after the solve,
// which lets a case reach values the model would not return.
SolvedContext simplified(const std::string& tolerance) {
  return SolvedContext("orv_douglas_peucker_simplification",
                       {{"x", "[0, 1, 2, 3, 4, 5, 6, 7]"}, {"y", "[0, 0.1, -0.1, 5, 6, 7, 8.1, 9]"}, {"tolerance", tolerance}});
}

TEST(ModelFigureShapes, SimplificationAtASmallerTolerance) {
  struct Case {
    std::string tolerance;
    std::uint64_t solves;
    std::string smaller;  // its legend text
  };
  // The first candidate is 0.4 of the stated tolerance (0.4 for 1, 0.8 for 2). The search stops at
  // the first one that keeps more vertices, hence two solves in one case and one in the other.
  const Case cases[] = {
      {"1", 2, "tolerance 0.1: 5 kept"},  // 0.4 keeps as many as 1 (4), 0.1 keeps 5
      {"2", 1, "tolerance 0.8: 4 kept"},  // the first candidate keeps more than 2 does
  };
  for (const Case& c : cases) {
    SolvedContext s = simplified(c.tolerance);
    const std::optional<Figure> f = mfig_douglas_peucker_simplification(s.ctx);
    ASSERT_TRUE(f) << c.tolerance;
    EXPECT_EQ(f->slug, "orv-douglas-peucker-simplification-shape");
    EXPECT_EQ(s.ctx.solves, c.solves);
    EXPECT_TRUE(svg_has_text(f->svg, c.smaller)) << c.tolerance;
    EXPECT_TRUE(svg_has_text(f->svg, "original line (8 vertices)"));
    EXPECT_TRUE(test::fig_renders(f->svg));
  }
  SolvedContext s = simplified("1");
  const std::optional<Figure> f = mfig_douglas_peucker_simplification(s.ctx);
  ASSERT_TRUE(f);
  EXPECT_TRUE(svg_has_text(f->svg, "tolerance 1: 4 kept"));
  EXPECT_TRUE(f->caption.starts_with("A 8-vertex line simplified by the Douglas-Peucker algorithm at two tolerances, the "
                                     "kept vertices as returned by the model: tolerance 0.1 keeps 5 vertices (0, 1, 2, "
                                     "3, 7); tolerance 1 keeps 4 (0, 2, 3, 7)."))
      << f->caption;
  // The stated tolerance's line on top: its four vertices, in slot 0.
  const auto kept = svg_path_numbers(f->svg, "<path class=\"kop-c\" d=\"");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].size(), 8u);

  // A kept index one past the last vertex, or no re-solve left: no figure.
  SolvedContext past = simplified("1");
  // Vertex indices count from 0, so 7 is the last of the eight and 8 must be refused before it is
  // used to look up a point.
  past.set_value("kept", *json_parse("[0, 2, 3, 8]"));
  EXPECT_FALSE(mfig_douglas_peucker_simplification(past.ctx));
  SolvedContext limited = simplified("1");
  limited.ctx.solves = 400;
  EXPECT_FALSE(mfig_douglas_peucker_simplification(limited.ctx));
}

// The legend's plate covers no vertex and no line, whether the line is wide (it moves down under the
// legend) or narrow in an equal-scale frame (it moves aside).
TEST(ModelFigureShapes, TheLegendKeepsOffTheLine) {
  // The first list spans 3.75 to 97.63 against a y range of about 60, so the line is wider than
  // tall. The second spans only 29, about half its height. The two lead to the two ways of placing
  // the legend.
  const char* const xs[] = {
      "[32.38, 15.08, 65.09, 7.24, 53.59, 36.57, 5.8, 50.74, 3.75, 43.36, 6.99, 9.07, 42.45, 82.69, 12.38, 22.32, "
      "62.74, 94.77, 57.71, 39.67, 97.63, 4.66, 85.85, 28.96, 14.43, 11.78, 30.85, 81.61, 18.07, 58.16]",
      "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29]"};
  const std::string y =
      "[50, 59.82, 68.55, 75.24, 79.16, 79.86, 77.28, 71.69, 63.72, 54.23, 44.28, 34.96, 27.3, 22.13, 20.03, 21.23, "
      "25.6, 32.65, 41.62, 51.5, 61.22, 69.71, 76.02, 79.48, 79.68, 76.62, 70.63, 62.36, 52.74, 42.81]";
  for (const char* x : xs) {
    SolvedContext s("orv_douglas_peucker_simplification", {{"x", x}, {"y", y}, {"tolerance", "5"}});
    ASSERT_TRUE(s.solved()) << s.answer.message;
    const std::optional<Figure> f = mfig_douglas_peucker_simplification(s.ctx);
    ASSERT_TRUE(f);
    // Reads one attribute of the first legend plate; at(0) throws when there is no plate, so its
    // absence fails the test.
    const auto at = [&](const char* name) { return testing_support::svg_attr_numbers(f->svg, "<rect class=\"kop-ka\"", name).at(0); };
    const double left = at("x"), top = at("y"), right = left + at("width"), bottom = top + at("height");
    const std::vector<double> cx = testing_support::svg_attr_numbers(f->svg, "<circle", "cx");
    const std::vector<double> cy = testing_support::svg_attr_numbers(f->svg, "<circle", "cy");
    ASSERT_EQ(cx.size(), cy.size());
    ASSERT_GE(cx.size(), 30u);
    // Each dot is taken as a box reaching 3.2 px from its centre. A centre 3 px left of the plate
    // therefore counts as covered, one 4 px left does not.
    for (std::size_t k = 0; k < cx.size(); ++k)
      EXPECT_FALSE(cx[k] + 3.2 > left && cx[k] - 3.2 < right && cy[k] + 3.2 > top && cy[k] - 3.2 < bottom)
          << x << ": vertex at " << cx[k] << ", " << cy[k];
    // The class name is left unclosed so that variants such as kop-c4 match too. Numbers come as
    // x, y in turn, so k starts at the second point and pairs it with the one before.
    for (const std::vector<double>& path : svg_path_numbers(f->svg, "<path class=\"kop-c"))
      for (std::size_t k = 2; k + 1 < path.size(); k += 2)
        EXPECT_FALSE(fig_segment_crosses({path[k - 2], path[k - 1], path[k], path[k + 1]}, left, top, right, bottom))
            << x << ": segment " << k / 2;
  }
}

TEST(ModelFigureShapes, SixtyOneVerticesAreDrawnWithoutDots) {
  std::string x = "[", y = "[";
  // Spikes of height 3 at multiples of 7 stand well above the tolerance of 1, so the simplified
  // line still has vertices to mark.
  for (int i = 0; i <= 60; ++i) {
    x += (i ? ", " : "") + std::to_string(i);
    y += (i ? ", " : "") + std::to_string(i % 7 == 0 ? 3 : 0);
  }
  SolvedContext s("orv_douglas_peucker_simplification", {{"x", x + "]"}, {"y", y + "]"}, {"tolerance", "1"}});
  const std::optional<Figure> f = mfig_douglas_peucker_simplification(s.ctx);
  ASSERT_TRUE(f);
  EXPECT_EQ(test::fig_count(f->svg, "<circle class=\"kop-d4\""), 0u);
  EXPECT_GT(test::fig_count(f->svg, "<circle class=\"kop-d\""), 0u);  // the kept vertices keep theirs
}

TEST(ModelFigureShapes, CompactnessOfFiveShapes) {
  // For this rectangle Polsby-Popper is 4 pi * 12 / 14^2 = 0.76937. Reock divides the area by that
  // of the enclosing circle, whose radius is half the diagonal of 5: 12 / (pi * 2.5^2) = 0.611155.
  SolvedContext s("orv_polygon_compactness", {{"x", "[0, 4, 4, 0]"}, {"y", "[0, 0, 3, 3]"}});
  const std::optional<Figure> f = mfig_polygon_compactness(s.ctx);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->slug, "orv-polygon-compactness-polygons");
  EXPECT_NE(f->svg.find("height=\"250\""), std::string::npos);
  // The stated polygon's scores come from the answer already in hand; only the four comparison
  // shapes are solved.
  EXPECT_EQ(s.ctx.solves, 4u);
  EXPECT_NE(f->svg.find(R"(<path class="kop-s4" d="M130.0,160.0 L210.0,160.0 L210.0,80.0 L130.0,80.0 Z"/>)"),
            std::string::npos);
  // The equilateral triangle is 80 px wide and 80 * sqrt(3) / 2 = 69.3 px high, centred on y =
  // 120. Its base has the larger y because SVG y grows downwards.
  EXPECT_NE(f->svg.find(R"(<path class="kop-c4" d="M430.0,154.6 L510.0,154.6 L470.0,85.4 Z"/>)"), std::string::npos);
  // The stated 4 x 3 rectangle: 80 px across, 60 high, centred on (60, 120).
  EXPECT_NE(f->svg.find(R"(<path class="kop-c" d="M20.0,150.0 L100.0,150.0 L100.0,90.0 L20.0,90.0 Z"/>)"),
            std::string::npos);
  for (const char* text : {"square", "long strip", "L shape", "triangle", "PP 0.7854", "Reock 0.6366", "PP 0.76937", "Reock 0.611155"})
    EXPECT_TRUE(svg_has_text(f->svg, text)) << text;
  EXPECT_TRUE(f->caption.starts_with("Five polygons and the compactness scores the model returns for each (1 = a "
                                     "circle): stated polygon: Polsby-Popper 0.76937, Reock 0.611155; square: "
                                     "Polsby-Popper 0.785398,"))
      << f->caption;
  EXPECT_NE(f->caption.find("The stated polygon ([0, 4, 4, 0]; [0, 0, 3, 3]) has area 12, perimeter 14,"),
            std::string::npos);
  EXPECT_TRUE(test::fig_renders(f->svg));

  // Starting from 397, the four solves needed would end at 401, past 400. The figure is then
  // dropped whole, not drawn with fewer panels.
  for (const std::uint64_t made : {400u, 397u}) {  // no re-solve left, or not all four
    SolvedContext limited("orv_polygon_compactness", {{"x", "[0, 4, 4, 0]"}, {"y", "[0, 0, 3, 3]"}});
    limited.ctx.solves = made;
    EXPECT_FALSE(mfig_polygon_compactness(limited.ctx)) << made;
  }
}

}  // namespace
}  // namespace telvar::model
