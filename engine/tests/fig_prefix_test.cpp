// The text-prefix figures on the toy model: the answer for growing prefixes of one text input as a line, of
// two as a heat map, spread over the solves left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fig_toy_model.h"
#include "figures/kinds.h"

namespace telvar {
namespace {

using fig_test::t_toy_runs;
using fig_test::t_toy_texts;

// Checks three layers of the prefix figure: the choice of prefix lengths, the labels shown for
// them, and the figure built from the solves. The toy model logs each text it solves in
// t_toy_texts and counts runs in t_toy_runs, so the tests compare what was solved as well as what
// was drawn. Both are shared state, so a test clears or snapshots them after building its ToyPlan
// and before calling the builder. The last test reaches the same figure through a JSON request.
TEST(FigPrefix, SpreadLengthsAndLabels) {
  struct Row {
    std::size_t n, count;
    std::vector<std::size_t> lengths;
  };
  // Lengths run from 1 to n in equal steps, rounded down: for n = 12 and count 4 the step is 11/3,
  // so 4.67 and 8.33 become 4 and 8. A count above n gives each length once, and a count of 0 or 1
  // leaves just the full length.
  const Row rows[] = {{10, 4, {1, 4, 7, 10}}, {5, 40, {1, 2, 3, 4, 5}}, {7, 1, {7}}, {7, 0, {7}},
                      {12, 4, {1, 4, 8, 12}}, {12, 2, {1, 12}},         {3, 3, {1, 2, 3}}};
  for (const Row& row : rows) EXPECT_EQ(fig_spread_lengths(row.n, row.count), row.lengths) << row.n << " " << row.count;
  // Six letters still fit whole; the eight-letter prefix keeps its last four behind two dots.
  const std::vector<std::size_t> lengths{8, 6, 2};
  EXPECT_EQ(fig_prefix_labels(U"abcdefgh", lengths), (std::vector<std::string>{"..efgh", "abcdef", "ab"}));
  // Lengths count code points, not bytes: seven of them end in a blank and "cha", and that blank
  // survives in the label.
  EXPECT_EQ(fig_prefix_labels(U"\u00e9t\u00e9 chaud", std::vector<std::size_t>{3, 7}),
            (std::vector<std::string>{"\u00e9t\u00e9", ".. cha"}));
}

TEST(FigPrefix, Figures) {
  struct Row {
    const char* inputs;
    std::uint64_t left;
    const char* title;  // "" for no figure
    std::vector<std::string> texts;  // every text solved with, in order
  };
  // The full text's answer is already known, so 12 letters cost 11 solves. With 4 left the lengths
  // are 1, 4, 8 and 12, which takes three; with 2 left one prefix is solved, but two points make
  // no figure. A grid needs 9 solves left although it runs 8: four letters spread over three
  // lengths give 1, 2 and 4, and the bottom-right cell is known.
  const Row rows[] = {
      {R"({"w1": "abcdefghijkl"})", 40, "Word weight for growing prefixes of w1",
       {"a|", "ab|", "abc|", "abcd|", "abcde|", "abcdef|", "abcdefg|", "abcdefgh|", "abcdefghi|", "abcdefghij|",
        "abcdefghijk|"}},
      {R"({"w1": "abcdefghijkl"})", 4, "Word weight for growing prefixes of w1", {"a|", "abcd|", "abcdefgh|"}},
      {R"({"w1": "abcdefghijkl"})", 2, "", {"a|"}},
      {R"({"w1": "abcdefghijkl"})", 1, "", {}},
      {R"({"w1": "new york"})", 40, "Word weight for growing prefixes of w1", {}},
      {R"({"w1": "\u00e9t\u00e9"})", 40, "Word weight for growing prefixes of w1", {"\u00e9|", "\u00e9t|"}},
      {R"({"w1": "abc1"})", 40, "", {}},
      {R"({"w1": "a.b.c"})", 40, "", {}},
      {R"({"w1": "ab"})", 40, "", {}},
      {R"({"w1": "a\tbc"})", 40, "", {}},
      {R"({"w1": "a1", "w3": "hello"})", 40, "", {"a1|", "a1|", "a1|", "a1|"}},  // no change with the prefix
      {R"({"w1": "abcd", "w2": "xyz"})", 8, "", {}},
      {R"({"w1": "abcd", "w2": "xyz"})", 9, "Word weight for the prefixes of w1 and w2",
       {"a|x", "a|xy", "a|xyz", "ab|x", "ab|xy", "ab|xyz", "abcd|x", "abcd|xy"}},
      {R"({"w1": "abc", "w2": "xyz", "w3": "uvw"})", 9, "Word weight for the prefixes of w1 and w2",
       {"a|x", "a|xy", "a|xyz", "ab|x", "ab|xy", "ab|xyz", "abc|x", "abc|xy"}},
  };
  for (const Row& row : rows) {
    // One solve more than the row's count, because building the plan spends one on the full input.
    fig_test::ToyPlan toy("t_word", fig_test::toy_inputs_json(row.inputs), row.left + 1);
    // Must follow the plan's construction, or the text of its own solve would head the list.
    t_toy_texts.clear();
    const std::optional<FigSketch> sketch = fig_build_prefix_series(toy.budget, toy.plan);
    EXPECT_EQ(sketch.has_value(), *row.title != 0) << row.inputs << " " << row.left;
    if (sketch && *row.title) {
      EXPECT_EQ(sketch->title, row.title);
    }
    // An empty list means that the texts are not compared, not that no solve is expected.
    if (!row.texts.empty()) {
      EXPECT_EQ(t_toy_texts, row.texts) << row.inputs << " " << row.left;
    }
  }
}

TEST(FigPrefix, LineMarkAndCaption) {
  fig_test::ToyPlan toy("t_word", fig_test::toy_inputs({{"w1", "abcdefghijkl"}}), 41);
  const std::optional<FigSketch> sketch = fig_build_prefix_series(toy.budget, toy.plan);
  ASSERT_TRUE(sketch);
  EXPECT_EQ(sketch->caption,
            "Word weight for the first 1, 2, ... letters of w1; the last point is your full input (y = 12).");
  EXPECT_NE(sketch->body.find("your full input"), std::string::npos);
  EXPECT_NE(sketch->body.find("Length of the prefix of w1"), std::string::npos);

  fig_test::ToyPlan two("t_word", fig_test::toy_inputs_json(R"({"w1": "abcdefghijkl", "w2": "xyz"})"), 201);
  // Taken after the second plan is built, so that its own solve stays out of the difference.
  const std::uint64_t before = t_toy_runs;
  const std::optional<FigSketch> grid = fig_build_prefix_series(two.budget, two.plan);
  // The 12 letters of w1 are thinned to 10 lengths while w2 keeps its 3; the cell of the full
  // input reuses the known answer, which leaves 29 runs.
  EXPECT_EQ(t_toy_runs - before, 10u * 3 - 1);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->caption,
            "Each cell: word weight for the first letters of w1 (row, its last letters shown) and of w2 (column); "
            "the bottom-right cell is your full input.");
  EXPECT_NE(grid->body.find("..ijkl"), std::string::npos);
}

TEST(FigPrefix, PlannedLateAsASeries) {
  // Goes through the planner instead of calling the builder: a budget of 5 must still leave enough
  // solves for the line.
  const std::vector<Figure> figures =
      fig_test::toy_figures(R"({"key": "t_word", "clock": false, "budget": 5, "inputs": {"w1": "abcdefghijkl"}})");
  const Figure* f = fig_test::toy_figure_of(figures, "series");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "Word weight for growing prefixes of w1");
}

}  // namespace
}  // namespace telvar
