// The list-series figure on the toy model: list outputs drawn against a rising list, or entry by entry.
#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "fig_toy_model.h"

namespace telvar {
namespace {

using fig_test::toy_figure_of;
using fig_test::toy_figures;
using test::fig_count;

// The echo capability answering with these outputs, clock off.
std::string echo(const std::string& outputs) {
  // The outputs travel as a JSON string inside the request, not as a nested object, so their
  // quotes are escaped by the writer.
  return json_write(Json::object({{"key", Json("t_echo")},
                                  {"inputs", Json::object({{"out", Json(outputs)}})},
                                  {"clock", Json(false)}}));
}

// Writes n evenly spaced numbers as a JSON list, computing each from start rather than adding up
// steps, so that rounding does not build up.
std::string numbers(std::size_t n, double start, double step) {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) out += (i ? ", " : "") + json_float_text(start + step * static_cast<double>(i));
  return out + "]";
}

TEST(FigSeries, PairedOrEntryPicture) {
  struct Row {
    std::string outputs;
    const char* title;    // "" when there is no series figure
    const char* caption;  // its start
    std::size_t dots, stems, bars;  // bars with the legend's swatches
  };
  // 40 and 41 stand on either side of the limit for drawing single bars; 300 is past the limit for
  // dots.
  const std::string rising40 = numbers(40, 1, 1), rising41 = numbers(41, 1, 1), rising300 = numbers(300, 1, 1);
  // A paired plot needs a strictly rising list of at least four entries: the repeated 2 and the
  // three-entry list fall back to bars. Three partner lists at most are drawn, so four points give
  // 12 dots and d is left out. Stems are gone at 41 points, and 300 points keep 200 dots. Two
  // lists of four entries make 8 bars and 2 legend swatches, hence 10. A single entry, a null
  // entry or 401 entries give no series figure.
  const Row rows[] = {
      {R"({"x": [1, 2, 3, 4], "y": [0.5, 1.5, 2.5, 3.5]})", "Y against X",
       "The computed y plotted against x (4 points, from your inputs).", 4, 4, 0},
      {R"({"x": [1, 2, 2, 3], "y": [0.5, 0.2, 0.9, 0.1]})", "The computed X",
       "Every entry of x as computed for your inputs (4 entries: 1, 2, 2, 3).", 0, 0, 4},
      {R"({"x": [1, 2, 3], "y": [0.5, 0.2, 0.9]})", "The computed X", "Every entry of x", 0, 0, 3},
      {R"({"x": [1, 2, 3, 4], "y": [1, 2, 5, 6]})", "The computed x, y", "Every entry of x, y as computed", 0, 0, 10},
      {R"({"x": [1, 2, 3, 4], "a": [0.5, 1, 1, 1], "b": [1.5, 1, 1, 1], "c": [2.5, 1, 1, 1], "d": [3.5, 1, 1, 1]})",
       "Value against X", "The computed a and b and c plotted against x (4 points", 12, 12, 3},
      {R"({"x": )" + rising41 + R"(, "y": )" + numbers(41, 0.5, 1) + "}", "Y against X",
       "The computed y plotted against x (41 points", 41, 0, 0},
      {R"({"x": )" + rising300 + R"(, "y": )" + numbers(300, 0.5, 1) + "}", "Y against X",
       "The computed y plotted against x (300 points", 200, 0, 0},
      {R"({"dist_a": [1, 2, 2, 1, 5], "dist_b": [3, 3, 2, 1, 0], "other": [1, 1, 1, 1, 1]})",
       "The computed dist_a, dist_b", "Every entry of dist_a, dist_b as computed for your inputs (5 entries, dist_a first: 1, 2, 2, 1, 5).", 0, 0, 12},
      {R"({"a": [1, 2, 2, 1, 5], "bb": [3, 3, 2, 1, 0]})", "The computed a, bb",
       "Every entry of a, bb as computed for your inputs (5 entries, a first: ", 0, 0, 12},
      {R"({"t_in": [1, 2, 2, 1], "t_out": [3, 3, 2, 1]})", "The computed T_in", "Every entry of t_in as", 0, 0, 4},
      {R"({"alpha": [1, 2, 2, 1], "beta": [3, 3, 2, 1]})", "The computed alpha", "Every entry of alpha as", 0, 0, 4},
      {R"({"x": )" + rising40 + "}", "The computed X", "Every entry of x as computed for your inputs (40 entries: 1, 2, 3, 4, 5, 6, 7, 8, ...).", 0, 0, 40},
      {R"({"x": )" + rising41 + "}", "The computed X", "Every entry of x as computed for your inputs (41 entries:", 0, 0, 0},
      {R"({"x": [1, 2, 2, 1, 1, 1, 1, 3]})", "The computed X", "Every entry of x as computed for your inputs (8 entries: 1, 2, 2, 1, 1, 1, 1, 3).", 0, 0, 8},
      {R"({"x": [5]})", "", "", 0, 0, 0},
      {R"({"x": [5, null]})", "", "", 0, 0, 0},
      {R"({"x": )" + numbers(401, 1, 1) + "}", "", "", 0, 0, 0},
  };
  for (const Row& row : rows) {
    const std::vector<Figure> figures = toy_figures(echo(row.outputs));
    const Figure* f = toy_figure_of(figures, "series");
    // Rows without a title expect no figure, and the checks below would then have no pointer to
    // follow.
    if (!*row.title) {
      EXPECT_FALSE(f) << row.outputs;
      continue;
    }
    ASSERT_TRUE(f) << row.outputs;
    EXPECT_EQ(f->title, row.title) << row.outputs;
    // Searching backwards from position 0 can match just at the start, so the row's caption may be
    // a mere beginning.
    EXPECT_EQ(f->caption.rfind(row.caption, 0), 0u) << f->caption;
    // Dots are told from other circles by their radius.
    EXPECT_EQ(fig_count(f->svg, "r=\"3.5\""), row.dots) << row.outputs;
    // Grid lines write whole numbers at one end; stems write one decimal everywhere.
    static const std::regex stem(R"(<line class="kop-g" x1="[-0-9]+\.[0-9]" y1="[-0-9]+\.[0-9]")");
    // The distance between the first match and the end iterator is the number of matches; the
    // iterators read the figure's own string, which outlives them.
    const auto stems = std::distance(std::sregex_iterator(f->svg.begin(), f->svg.end(), stem), std::sregex_iterator());
    EXPECT_EQ(static_cast<std::size_t>(stems), row.stems) << row.outputs;
    // The class name is left open so that bars of each kop-b class are counted, legend swatches
    // among them.
    EXPECT_EQ(fig_count(f->svg, "<rect class=\"kop-b"), row.bars) << row.outputs;
  }
}

TEST(FigSeries, BarsLabelledByAStringList) {
  // The repeated 2 and the short list rule out a paired plot, so the bars are drawn and the list
  // of strings, one per entry, names them.
  const std::vector<Figure> figures =
      toy_figures(echo(R"({"x": [1, 2, 2], "names": ["a long name", "b", "c"]})"));
  const Figure* f = toy_figure_of(figures, "series");
  ASSERT_TRUE(f);
  EXPECT_NE(f->svg.find(">a long name</text>"), std::string::npos);  // whole: it fits under its bar
}

}  // namespace
}  // namespace telvar
