// The truth-table figure on the toy model in assignment mode: the user's values rewritten in place for
// every row, in their own style, within the solves left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fig_toy_model.h"
#include "figures/kinds.h"

namespace telvar {
namespace {

using fig_test::t_toy_texts;

TEST(FigTruth, AssignmentRowsRewrittenInPlace) {
  struct Row {
    const char* rule;
    std::uint64_t left;
    bool drawn;
    std::vector<std::string> texts;  // every text solved with, in order
  };
  const Row rows[] = {
      {"a=1, b=0", 120, true, {"a=0, b=0|", "a=0, b=1|", "a=1, b=1|"}},
      {"A=True; b:F", 120, true, {"A=False; b:F|", "A=False; b:T|", "A=True; b:T|"}},
      {"x = TRUE", 120, true, {"x = FALSE|"}},
      {"p=t", 120, true, {"p=f|"}},
      {"a=1,b=1,c=1,d=1,e=1,f=1", 63, true, {}},
      {"a=1,b=1,c=1,d=1,e=1,f=1", 62, false, {}},
      {"a=1, b=0", 0, false, {}},
  };
  for (const Row& row : rows) {
    fig_test::ToyPlan toy("t_bool", fig_test::toy_inputs({{"rule", row.rule}}), row.left + 1);
    t_toy_texts.clear();
    const std::optional<FigSketch> sketch = fig_build_truth(toy.budget, toy.plan);
    EXPECT_EQ(sketch.has_value(), row.drawn) << row.rule << " " << row.left;
    if (!row.texts.empty()) {
      EXPECT_EQ(t_toy_texts, row.texts) << row.rule;
    }
  }
}

TEST(FigTruth, UserRowRingedAndCaption) {
  fig_test::ToyPlan toy("t_bool", fig_test::toy_inputs({{"rule", "a=1, b=0"}}), 120);
  const std::optional<FigSketch> sketch = fig_build_truth(toy.budget, toy.plan);
  ASSERT_TRUE(sketch);
  EXPECT_EQ(sketch->title, "Truth table: ok for every value of a, b");
  EXPECT_EQ(sketch->caption,
            "Rule holds for each of the 4 assignments of 0 and 1 to a, b, each computed with that assignment as rule "
            "and your other inputs as entered; 1 of 4 give a nonzero value. Ringed row: your rule (a=1, b=0) gives "
            "ok = 0.");
  // Row 2 of four (v = 24, y0 = 124), the third body row: its frame's top is y0 + 3 v.
  EXPECT_NE(sketch->body.find(R"(<rect class="kop-k" x="150.0" y="196.0")"), std::string::npos) << sketch->body;
}

TEST(FigTruth, FormulaColumns) {
  struct Row {
    std::vector<std::pair<const char*, const char*>> inputs;
    std::uint64_t left;
    const char* title;  // "" for no figure
    const char* middle;  // the caption after its first sentence
  };
  const Row rows[] = {
      {{{"rule", "p and q"}}, 120, "Truth table of rule over p, q",
       "Column rule: the formula's value in that row; 1 of 4 rows make it true."},
      {{{"rule", "p and q"}, {"f2", "not r"}}, 120, "Truth table of rule and f2 over p, q, r",
       "Columns rule, f2: each formula's value in that row; column ok (rule holds): the answer for that row's values "
       "alone; 1 of 8 rows give true."},
      {{{"rule", "p and q"}}, 4, "", ""},  // 4 rows need 5 solves left
  };
  for (const Row& row : rows) {
    std::vector<NamedInput> inputs;
    for (const auto& [name, value] : row.inputs) inputs.push_back({name, InputValue::text(value)});
    fig_test::ToyPlan toy("t_bool", inputs, row.left + 1);
    const std::optional<FigSketch> sketch = fig_build_truth(toy.budget, toy.plan);
    ASSERT_EQ(sketch.has_value(), *row.title != 0) << row.title;
    if (!sketch) continue;
    EXPECT_EQ(sketch->title, row.title);
    EXPECT_NE(sketch->caption.find(row.middle), std::string::npos) << sketch->caption;
  }
}

}  // namespace
}  // namespace telvar
