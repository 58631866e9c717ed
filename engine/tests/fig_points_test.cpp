// The plane figure on the toy model: the rows of a two-column matrix as dots with squares, stars and a
// separating line, or two-entry vectors as arrows from the origin, always at equal scale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fig_toy_model.h"
#include "figures/charts.h"

namespace telvar {
namespace {

using fig_test::toy_figure_of;
using fig_test::toy_figures;
using test::fig_count;

// Builds a t_plane request around two pieces of JSON text. The text in inputs is spliced in raw,
// so it must be bare key and value pairs without outer braces, such as "u": [1, 0]; empty text
// adds no comma.
std::string plane(const std::string& inputs, const std::string& outputs = R"({"label": 1})") {
  // json_write turns the outputs text into a quoted, escaped JSON string, so out carries the
  // answers as a string, not as a nested object.
  return R"({"key": "t_plane", "clock": false, "inputs": {"out": )" + json_write(Json(outputs)) +
         (inputs.empty() ? "" : ", " + inputs) + "}}";
}

// Writes n distinct points as a JSON matrix, the second column cycling through 0 to 6: rows(2)
// gives [[0, 0], [1, 1]], and row 8 is [8, 1].
std::string rows(std::size_t n) {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) out += (i ? ", [" : "[") + std::to_string(i) + ", " + std::to_string(i % 7) + "]";
  return out + "]";
}

TEST(FigPoints, EqualScaleRanges) {
  // Points that all coincide have no extent, so the range is padded to 0.3 either side of 3 and
  // keeps a width to divide by.
  const FigPlaneRanges same = fig_equal_scale_ranges(3, 3, 3, 3);
  EXPECT_DOUBLE_EQ(same.x_low, 2.7);
  EXPECT_DOUBLE_EQ(same.x_high, 3.3);
  EXPECT_DOUBLE_EQ(same.y_low, 2.7);
  EXPECT_DOUBLE_EQ(same.y_high, 3.3);
  const FigPlaneRanges wide = fig_equal_scale_ranges(0, 2, 0, 1);  // the larger extent sets both scales
  EXPECT_DOUBLE_EQ(wide.y_high - wide.y_low, 2 * 0.58 * 2);
  // Here y spans 2.32 and x spans 2.32 * 408 / 234, about 4.05, so one unit is equally long both
  // ways in a 408 by 234 area.
  EXPECT_DOUBLE_EQ((wide.x_high - wide.x_low) / (wide.y_high - wide.y_low), 408.0 / 234.0);
}

TEST(FigPoints, Figure) {
  struct Row {
    std::string request;
    const char* title;    // "" when there is no plane figure
    const char* caption;  // before the inputs sentence
    std::vector<const char*> shown;
    // Also catches what the caption names but the drawing must leave out: with w = (0, 0) the line
    // is captioned, yet no dashed stroke may appear.
    std::vector<const char*> absent;
  };
  // Several rows sit on either side of a limit: 400 rows of pts give a figure and 401 give none,
  // 21 rows of sq drop the squares but keep the points, and six different labels still colour the
  // dots but lose the key entry for a.
  const Row table[] = {
      {plane(R"("pts": [[3, 3], [3, 3], [3, 3]])"), "The points of pts in the plane",
       "The 3 rows of pts as points (first column across, second up).",
       {R"(<circle class="kop-d" cx="300.0" cy="161.0" r="5"/>)", R"(<g clip-path="url(#)"}, {}},
      {plane(R"("pts": [[0, 0], [1, 1]])"), "", "", {}, {}},
      {plane(R"("pts": )" + rows(400)), "The points of pts in the plane", "The 400 rows of pts", {}, {}},
      {plane(R"("pts": )" + rows(401)), "", "", {}, {}},
      {plane(R"("pts": [[0, 0], [1, 1], [2, 0]], "sq": [[1, 0], [0, 1]], "u": [1, 2])"), "",
       "The 3 rows of pts as points (first column across, second up). Squares: sq (2 points). Star: u = (1, 2).",
       {R"(<rect class="kop-k")", R"(<path class="kop-m" d="M)"}, {}},
      {plane(R"("pts": [[0, 0], [1, 1], [2, 0]], "sq": )" + rows(21)), "", "The 3 rows of pts as points (first "
       "column across, second up).", {}, {"Squares"}},
      {plane(R"("pts": [[0, 0], [1, 1], [2, 0]])", R"({"label": ["a", "b", "a"]})"), "",
       "The 3 rows of pts as points (first column across, second up), coloured by label.",
       {R"(<circle class="kop-d2")", ">label a</text>", ">label b</text>"}, {}},
      {plane(R"("pts": )" + rows(6), R"({"label": ["a", "b", "c", "d", "e", "f"]})"), "", "coloured by label.",
       {R"(<circle class="kop-d4")"}, {">label a</text>"}},
      {plane(R"("pts": [[0, 0], [1, 1], [2, 0]], "w": [1, 0], "b": "2.5 m")"), "",
       "second up). Line: where w.x + b = 0.", {R"(stroke-dasharray="6 4")"}, {"Star"}},
      {plane(R"("pts": [[0, 0], [1, 1], [2, 0]], "w": [0, 0], "b": 2)"), "", "Line: where w.x + b = 0.", {},
       {"stroke-dasharray"}},
      {plane(R"("pts": [[0, 0], [1, 1], [2, 0]], "w": [0, 1])"), "", "second up).", {}, {"stroke-dasharray", "Line"}},
      {R"({"key": "t_net", "clock": false, "inputs": {"out": "{}", "edges": "0-1", "coords": [[0, 0], [1, 1], [2, 2]]}})",
       "", "", {}, {}},
      {plane(R"("u": [1, 0], "w": [5, 5])", R"({"v": [3, 4]})"), "The vectors in the plane",
       "Each vector drawn from the origin: u = (1, 0), v = (3, 4) (answers drawn bold).",
       {R"(<line class="kop-c4")", R"(<circle class="kop-d2" )", R"(text-anchor="start">v (3, 4)</text>)"}, {}},
      {plane(R"("u": [1, 0])", R"({"v": [3, 4], "z": [0, 0], "k": [2, 2]})"), "", "v = (3, 4) (answers drawn bold).",
       {}, {}},
      {plane(R"("u": [1, 0])", R"({"v": [0, 0], "k": [1, 1]})"), "", "", {}, {}},
      {plane("", R"({"v": [3, 4]})"), "", "", {}, {}},
      {plane("", R"({"a": [1, 1], "b": [2, 1], "c": [3, 1], "d": [4, 1], "e": [5, 1], "f": [-6, 1], "g": [7, 1]})"), "",
       "Each vector drawn from the origin: a = (1, 1), b = (2, 1), c = (3, 1), d = (4, 1), e = (5, 1) (answers "
       "drawn bold).", {">e (5, 1)</text>"}, {"g (7"}},
      {plane("", R"({"k": [3, 4], "vector_far": [5, 1]})"), "", "vector_far = (5, 1)",
       {R"(text-anchor="end">vector_far (5, 1)</text>)"}, {}},
  };
  for (const Row& row : table) {
    const std::vector<Figure> figures = toy_figures(row.request);
    const Figure* f = toy_figure_of(figures, "points");
    // The caption alone decides whether a figure is expected; a row with an empty title and a
    // caption still goes on to the full check.
    if (!*row.caption) {
      EXPECT_FALSE(f) << row.request;
      continue;
    }
    // This has to be an assertion, since f is dereferenced next; a failure ends the test and
    // leaves the later rows unchecked, unlike the expectation above.
    ASSERT_TRUE(f) << row.request;
    fig_test::toy_expect_figure(*f, row.request, row.title, row.caption, row.shown, row.absent);
  }
}

}  // namespace
}  // namespace telvar
