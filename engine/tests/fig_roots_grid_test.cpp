// The complex-roots figure and the two-input decision grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fig_render.h"
#include "fig_toy_model.h"
#include "figures/budget.h"
#include "figures/entry.h"
#include "figures/kinds.h"

namespace telvar {
namespace {

using fig_test::toy_inputs;
using fig_test::ToyPlan;
using test::fig_count;

// Checks the complex-roots figure and the two-input decision grid by their titles, captions, SVG
// elements and number of solves. Root values are either written by hand as JSON, so that no model
// has to answer, or come from the toy model by way of a plan or a full request. The grid tests
// hand two sweep inputs straight to the builder and vary the solves left. Some sketches are also
// wrapped into a document and rendered, which catches malformed XML that text searches would miss.
FigValue value(const char* name, const char* json, const char* label = "") {
  return FigValue{name, *json_parse(json), "", label, false};
}

// A sketch is just a title, a caption and a body, so fig_push first makes a full document of it
// for the renderer. If nothing was pushed, at(0) throws and the test fails.
bool renders(const FigSketch& sketch) {
  std::vector<Figure> figures;
  fig_push("", "t-k", figures, "complex", sketch);
  return test::fig_renders(figures.at(0).svg);
}

// --- Complex roots ---

TEST(FigRoots, PointsOfTheAnswerWithoutAVariedInput) {
  // An empty model is enough: the values are set by hand and no input is varied, so nothing has to
  // be solved.
  Model model;
  FigBudget budget = fig_budget_new(model, "t", std::nullopt, 120, std::nullopt, false);
  FigPlanState plan;
  plan.values = {value("r1", R"({"re": -1, "im": 2})"), value("r2", R"({"re": -1, "im": -2})")};
  std::optional<FigSketch> sketch = fig_plan_complex_roots(budget, plan, nullptr);
  ASSERT_TRUE(sketch);
  EXPECT_EQ(sketch->title, "The roots in the complex plane");
  EXPECT_EQ(sketch->caption, "Your inputs give r1 = -1 + 2i, r2 = -1 - 2i.");
  // The label sits 9 right of and 8 above its marker: 274.8 becomes 283.8 and 60.1 becomes 52.1.
  // The drawn text uses the true minus sign, the caption a plain hyphen; the sign stands in a
  // literal of its own because raw strings do not read escapes.
  EXPECT_NE(sketch->body.find(R"(<circle class="kop-m" cx="274.8" cy="60.1" r="6"/>)"
                              R"(<text class="kop-mt" x="283.8" y="52.1">r1 = )" "\u2212" R"(1 + 2i</text>)"),
            std::string::npos);
  // Conjugate roots share their real part, so this label has the same x as the first and differs
  // in y.
  EXPECT_NE(sketch->body.find(R"(<text class="kop-mt" x="283.8" y="269.9">r2 = )" "\u2212" R"(1 - 2i</text>)"),
            std::string::npos);
  EXPECT_EQ(fig_count(sketch->body, "<path"), 0u);
  EXPECT_EQ(fig_count(sketch->body, "stroke-dasharray"), 0u);
  EXPECT_TRUE(renders(*sketch));

  // Four traced names at most; an unreadable one has no marker; a radius brings the unit circle.
  plan.values = {value("a", R"({"re": 3, "im": 0})"),  value("b", R"({"re": "x", "im": 1})"),
                 value("c", R"({"re": 0, "im": 1})"),  value("d", R"({"re": 1, "im": 1})"),
                 value("e", R"({"re": 2, "im": 2})"),  value("rho", "0.5", "spectral radius")};
  sketch = fig_plan_complex_roots(budget, plan, nullptr);
  ASSERT_TRUE(sketch);
  // The unreadable b still takes one of the four places, so e is left out and three markers
  // remain. A zero imaginary part is dropped from the text, a zero real part is not.
  EXPECT_EQ(sketch->caption, "Your inputs give a = 3, c = 0 + 1i, d = 1 + 1i. Dashed: the unit circle.");
  EXPECT_EQ(fig_count(sketch->body, "class=\"kop-m\""), 3u);
  EXPECT_EQ(fig_count(sketch->body, R"(<circle class="kop-c4" stroke-dasharray="5 4")"), 1u);
  EXPECT_EQ(budget.solves_done, 0u);

  // Neither a plain number nor an object without "im" counts as a root, which leaves nothing to
  // draw.
  plan.values = {value("r", "2"), value("s", R"({"re": 1})")};
  EXPECT_FALSE(fig_plan_complex_roots(budget, plan, nullptr));
}

TEST(FigRoots, TracesAlongTheFirstRankedInput) {
  const Json reply = *json_parse(fig_entry(
      fig_test::toy_model(), R"({"key": "t_roots", "inputs": {"b": "2", "c": "5"}, "clock": false, "budget": 120})"));
  const Json* complex = nullptr;
  // The pointer refers into reply, which therefore has to live until the last check.
  for (const Json& f : reply.items())
    if (f.find("kind")->as_string() == "complex") complex = &f;
  ASSERT_TRUE(complex) << json_write(reply);
  EXPECT_EQ(complex->find("title")->as_string(), "The roots in the complex plane as b varies");
  EXPECT_EQ(complex->find("caption")->as_string(),
            "Your inputs give r1 = -1 + 2i, r2 = -1 - 2i. The lines trace each root as b runs from -2 to 6 (the other "
            "inputs as entered). Dashed: the unit circle. Your inputs: b = 2, c = 5.");
  EXPECT_EQ(fig_count(complex->find("svg")->as_string(), "<path class=\"kop-c"), 2u);

  // No solve left: the same title and range, no lines.
  ToyPlan toy("t_roots", toy_inputs({{"b", "2"}, {"c", "5"}}), 1);
  // The budget of 1 is used up by the plan's own solve, so the sweep input is described by hand
  // and no trace can be solved.
  SweepInput b;
  b.name = "b";
  b.value = 2;
  b.symmetric = true;
  const std::optional<FigSketch> sketch = fig_plan_complex_roots(toy.budget, toy.plan, &b);
  ASSERT_TRUE(sketch);
  EXPECT_EQ(sketch->title, "The roots in the complex plane as b varies");
  // The range is the entered 2 with 4 on either side, as in the full request. The closing "Your
  // inputs" sentence is absent here because it is added after the sketch is planned.
  EXPECT_EQ(sketch->caption,
            "Your inputs give r1 = -1 + 2i, r2 = -1 - 2i. The lines trace each root as b runs from -2 to 6 (the other "
            "inputs as entered). Dashed: the unit circle.");
  EXPECT_EQ(fig_count(sketch->body, "<path"), 0u);
}

// --- Decision grid ---

TEST(FigDecisionGrid, PickEvenly) {
  const std::vector<double> nine = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(fig_pick_evenly(nine, 5), (std::vector<double>{0, 2, 4, 6, 8}));
  // Positions are rounded down: five picks from seven values step by 1.5, so 0, 1.5, 3, 4.5 and 6
  // give the indices 0, 1, 3, 4 and 6.
  EXPECT_EQ(fig_pick_evenly(std::vector<double>{0, 1, 2, 3, 4, 5, 6}, 5), (std::vector<double>{0, 1, 3, 4, 6}));
  EXPECT_EQ(fig_pick_evenly(std::vector<double>{0, 1, 2, 3}, 5), (std::vector<double>{0, 1, 2, 3}));
}

TEST(FigDecisionGrid, SizeFromTheSolvesLeft) {
  // A bound keeps the user's value off the evenly spaced samples, so that it adds the grid's last line.
  SweepInput p;
  p.maximum = 7;
  p.name = "p";
  p.label = "price";
  p.value = 5;
  p.text_output = "ok";
  // The copy gives q the same value and upper bound as p, so both axes get the same number of
  // lines.
  SweepInput q = p;
  q.name = "q";
  q.label = "quantity";
  q.text_output.reset();
  // The cases stand on both sides of each change of size. They fit a grid that takes three fifths
  // of the solves left: 60 gives 36, enough for 6 x 6, and 202 gives 121.2, enough for 11 x 11.
  // Five is the smallest side and needs 25 solves; 399 shows the cap at 11.
  const struct {
    std::uint64_t left;
    std::size_t side;  // 0: no grid
  } cases[] = {{24, 0}, {25, 5}, {59, 5}, {60, 6}, {201, 10}, {202, 11}, {399, 11}};
  for (const auto& c : cases) {
    ToyPlan toy("t_decide", toy_inputs({{"p", "5"}, {"q", "5"}}), c.left + 1);
    ASSERT_EQ(fig_budget_remaining(toy.budget), c.left);
    const std::optional<FigSketch> sketch = fig_build_grid2(toy.budget, toy.plan, p, q);
    // The one taken off is the plan's own solve. Here the count is the full square, so the cell of
    // the user's inputs is solved again, and a refused grid spends nothing.
    EXPECT_EQ(toy.budget.solves_done - 1, c.side * c.side) << c.left;
    if (c.side == 0) {
      EXPECT_FALSE(sketch) << c.left;
      continue;
    }
    ASSERT_TRUE(sketch) << c.left;
    const std::string n = std::to_string(c.side);
    EXPECT_EQ(sketch->title, "Worth it over price and quantity");  // the inputs' words
    // The title uses the inputs' labels, the caption their names.
    EXPECT_EQ(sketch->caption, "Worth it for " + std::to_string(c.side * c.side) + " " + n + " × " + n +
                                   " combinations of p and q around your inputs (the other inputs as entered); the "
                                   "ring marks your inputs, which give no. Blank cells admit no answer.");
    // One rectangle per cell, then the legend's two swatches: "no" came first.
    EXPECT_EQ(fig_count(sketch->body, "<rect class=\"kop-b"), c.side * c.side + 2) << c.left;
    EXPECT_TRUE(renders(*sketch));
  }
  // Every cell "no": one category, no figure.
  ToyPlan low("t_decide", toy_inputs({{"p", "1"}, {"q", "1"}}), 120);
  p.value = q.value = 1;
  // Whether the answers differ is known just after solving, so the cells are paid for even though
  // no figure results.
  EXPECT_FALSE(fig_build_grid2(low.budget, low.plan, p, q));
  EXPECT_EQ(low.budget.solves_done - 1, 49u);  // 8 x 8 chosen; 1 is the middle of 7 samples
}

}  // namespace
}  // namespace telvar
