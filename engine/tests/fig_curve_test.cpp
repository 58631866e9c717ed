// The curve and sensitivity figures on the toy model: sample passes, the refining pass, the step-out
// walk, shading, and the sentences of the caption.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fig_render.h"
#include "fig_toy_model.h"
#include "figures/entry.h"
#include "figures/kinds.h"

namespace telvar {
namespace {

using fig_test::t_toy_runs;
using fig_test::toy_caption_lead;
using fig_test::toy_inputs;
using fig_test::ToyPlan;
using test::fig_count;

struct Shown {
  std::string kind, title, svg, caption;
};

// The figures of one request, each checked to render.
std::vector<Shown> figures_of(const std::string& request) {
  const Json reply = *json_parse(fig_entry(fig_test::toy_model(), request));
  std::vector<Shown> out;
  for (const Json& f : reply.items()) {
    out.push_back({f.find("kind")->as_string(), f.find("title")->as_string(), f.find("svg")->as_string(),
                   f.find("caption")->as_string()});
    EXPECT_TRUE(test::fig_renders(out.back().svg)) << out.back().title;
  }
  return out;
}

SweepInput sweep_of(const char* name, double value, const char* label, const char* unit) {
  SweepInput s;
  s.name = name;
  s.value = value;
  s.label = label;
  s.unit = unit;
  return s;
}

TEST(FigCurve, FirstFigureOverTheInputThatMovesTheAnswerMost) {
  struct Row {
    std::string request;
    const char* kinds;  // of every figure, in order
    const char* title;  // of the first
    const char* caption;
  };
  const Row rows[] = {
      {R"({"key": "t_line", "inputs": {"x": "3 m", "a": "2"}, "clock": false, "budget": 120})", "curve decision curve",
       "Height as position varies",
       "Height as x runs from 0.75 to 5.25 m, every other input as you entered it (41 solutions). Marked: your x = 3 m "
       "gives y = 6. Shaded by above ten: no, yes."},
      // The height does not move with x, its yes/no output does: bands only, titled after that output.
      {R"({"key": "t_line", "inputs": {"x": "3", "a": "2", "mode": "flat"}, "clock": false, "budget": 120})",
       "curve bars decision", "Above ten as position varies",
       "Above ten as x runs from 0.75 to 5.25 m, every other input as you entered it (41 solutions). Shaded by above "
       "ten: no, yes."},
      // The walk outward, until 16 values have answers.
      {R"({"key": "t_walk", "inputs": {"n": "20"}, "clock": false, "budget": 400})", "curve", "Fifth as count varies",
       "Fifth as n runs from -20 to 55, every other input as you entered it (16 solutions). Values in this range where "
       "the inputs admit no answer (60 of 76) are left out. Marked: your n = 20 gives m = 4."},
      // Two outputs of one unit over the number written in a text: one line each, on one value axis.
      {R"({"key": "t_echo", "inputs": {"out": "{\"r\": 5, \"s\": 10}"}, "clock": false, "budget": 120})",
       "curve curve", "Radius of the toy as the number 5 in out ({\"r\": 5, \"s\": 10}) varies",
       "Radius of the toy as the number in out runs from 1 to 9, every other input as you entered it (9 solutions). "
       "Marked: your the number in out = 5 gives r = 5."},
      {R"({"key": "t_vec", "inputs": {"v": "1, 2, 3"}, "clock": false, "budget": 120})", "sensitivity sensitivity",
       "Weighted total as weights, entry 3 varies",
       "Weighted total as v₃ runs from 0.75 to 5.25 m, every other input as you entered it (41 solutions). Marked: "
       "your v₃ = 3 m gives total = 14."},
      {R"({"key": "t_mat", "inputs": {"M": "1 2; 3 4"}, "clock": false, "budget": 120})", "sensitivity sensitivity",
       "Weighted total as grid, row 2 column 2 varies",
       "Weighted total as M₂,₂ runs from 1 to 7, every other input as you entered it (41 solutions). Marked: your "
       "M₂,₂ = 4 gives total = 30."},
  };
  for (const Row& row : rows) {
    const std::vector<Shown> figures = figures_of(row.request);
    ASSERT_FALSE(figures.empty()) << row.request;
    std::string kinds;
    for (const Shown& f : figures) kinds += (kinds.empty() ? "" : " ") + f.kind;
    EXPECT_EQ(kinds, row.kinds) << row.request;
    EXPECT_EQ(figures[0].title, row.title) << row.request;
    EXPECT_EQ(toy_caption_lead(figures[0].caption), row.caption) << row.request;
    EXPECT_EQ(figures_of(row.request)[0].svg, figures[0].svg);
  }
  const std::vector<Shown> echo =
      figures_of(R"({"key": "t_echo", "inputs": {"out": "{\"r\": 5, \"s\": 10}"}, "clock": false, "budget": 120})");
  // Two series over a whole-number input: each as its points, no slope between two whole steps.
  EXPECT_EQ(fig_count(echo[0].svg, "<path class=\"kop-c"), 0u);
  EXPECT_GT(fig_count(echo[0].svg, "<circle class=\"kop-d\""), 0u);
  EXPECT_GT(fig_count(echo[0].svg, "<circle class=\"kop-d2\""), 0u);
  EXPECT_EQ(fig_count(echo[0].svg, ">Value (m)</text>"), 1u);
  // Bands without lines or a mark when the numbers are flat.
  const std::vector<Shown> flat =
      figures_of(R"({"key": "t_line", "inputs": {"x": "3", "a": "2", "mode": "flat"}, "clock": false, "budget": 120})");
  EXPECT_EQ(fig_count(flat[0].svg, "<path class=\"kop-c"), 0u);
  EXPECT_EQ(fig_count(flat[0].svg, "<rect class=\"kop-s"), 4u);  // two bands and their keys
  EXPECT_EQ(fig_count(flat[0].svg, "class=\"kop-m\""), 0u);
}

TEST(FigCurve, NothingToDrawSpendsNothing) {
  ToyPlan toy("t_line", toy_inputs({{"x", "3"}, {"a", "2"}}), 120);
  const std::uint64_t before = t_toy_runs;
  EXPECT_FALSE(fig_build_curve(toy.budget, toy.plan, sweep_of("x", 3, "position", "m"), 9));
  EXPECT_EQ(t_toy_runs, before);
  EXPECT_EQ(toy.budget.solves_done, 1u);
}

TEST(FigCurve, SamplePassesAndTheirSentences) {
  SweepInput x = sweep_of("x", 3, "position", "m");
  x.watched = {{"y", std::nullopt}};
  SweepInput walk = sweep_of("n", 20, "count", "");
  walk.whole_number = true;
  walk.watched = {{"m", std::nullopt}};
  SweepInput walk_out = walk;
  walk_out.step_out = true;
  walk_out.minimum = 18;
  SweepInput walk_plain = walk;
  walk_plain.value = 25;
  struct Row {
    const char* note;
    std::vector<NamedInput> inputs;
    const char* key;
    const SweepInput& sweep;
    std::size_t count;
    std::uint64_t cap;
    std::uint64_t solves;
    const char* caption;
  };
  const Row rows[] = {
      // Only the user's own value answers among 9 samples: the stretch around it is refined with 9 more (the one
      // at the user's value is not solved again and is counted once).
      {"refined", toy_inputs({{"x", "3"}, {"a", "2"}, {"mode", "window"}}), "t_line", x, 9, 30, 16,
       "Height as x runs from 2.55 to 3.45 m, every other input as you entered it (9 solutions). Marked: your x = 3 m "
       "gives y = 6."},
      // Beside the samples, a point inside each tested stretch whose ends answered: three here (the fourth
      // ends at the value too long to compute), drawn nowhere.
      {"one too long", toy_inputs({{"x", "3"}, {"a", "2"}, {"mode", "slow"}}), "t_line", x, 9, 120, 11,
       "Height as x runs from 0.75 to 5.25 m, every other input as you entered it (8 solutions). 1 value that would "
       "take too long to compute here is left out. Marked: your x = 3 m gives y = 6."},
      {"three too long", toy_inputs({{"x", "3"}, {"a", "2"}, {"mode", "slow"}}), "t_line", x, 17, 120, 19,
       "Height as x runs from 0.75 to 5.25 m, every other input as you entered it (14 solutions). 3 values that would "
       "take too long to compute here are left out. Marked: your x = 3 m gives y = 6."},
      // 19, 21 and 18 are tried, 17 and below are not; upwards until 16 values have answers.
      {"walk from a minimum", toy_inputs({{"n", "20"}}), "t_walk", walk_out, 9, 120, 77,
       "Fifth as n runs from 20 to 95, every other input as you entered it (16 solutions). Values in this range where "
       "the inputs admit no answer (60 of 76) are left out. Marked: your n = 20 gives m = 4."},
      // The 20 whole numbers round 25, none left out between them: only the multiples of 5 answer.
      {"gaps", toy_inputs({{"n", "25"}}), "t_walk", walk_plain, 20, 120, 19,
       "Fifth as n runs from 20 to 35, every other input as you entered it (4 solutions). Values in this range where "
       "the inputs admit no answer (12 of 16) are left out. Marked: your n = 25 gives m = 5."},
  };
  for (const Row& row : rows) {
    ToyPlan toy(row.key, row.inputs, row.cap);
    ASSERT_TRUE(toy.answer) << row.note;
    const std::optional<FigSketch> sketch = fig_build_curve(toy.budget, toy.plan, row.sweep, row.count);
    ASSERT_TRUE(sketch) << row.note;
    EXPECT_EQ(toy.budget.solves_done - 1, row.solves) << row.note;
    EXPECT_EQ(sketch->caption, row.caption) << row.note;
  }
}

}  // namespace
}  // namespace telvar
