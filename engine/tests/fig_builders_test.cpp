/*
 * Checks the builders that turn a plan's computed values into figure sketches: bars from one JSON
 * object, bars from scalar answers, and a shaded matrix. A test fills a FigPlanState, calls a
 * builder, and compares the sketch's title, caption and SVG body as text; one sketch per test also
 * goes through fig_push to a rendered figure. A builder answers with an empty optional when no
 * value suits it, so the sketch is asserted before it is read. Within a test the same plan is
 * edited and built again, so later steps depend on the values left by earlier ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "figures/builders.h"

namespace telvar {
namespace {

using test::fig_count;
using test::fig_renders;

Json parse(std::string_view text) { return json_parse(text).value(); }

void expect_renders(const FigSketch& sketch) {
  std::vector<Figure> figures;
  fig_push("", "orv-k", figures, "bars", sketch);
  // Stops this helper before figures[0] is read from an empty vector; the calling test still runs
  // on.
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_TRUE(fig_renders(figures[0].svg));
}

TEST(FigAnswerBars, ValueBarsOfTheFirstFittingObject) {
  std::string big = "{";
  // Gives 31 numeric members, k0 to k30, with a comma before each but the first.
  for (int i = 0; i < 31; ++i) big += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  big += "}";
  FigPlanState plan;
  plan.headline = "h";
  // The first two objects must be passed over: z although it has two numbers, big although all its
  // 31 members are numbers. In shares the string and the null are dropped, which leaves three bars
  // in the order written.
  plan.values = {{"z", parse("{\"re\": 1, \"im\": 2}"), "", ""},
                 {"big", parse(big), "", ""},
                 {"shares", parse("{\"north\": 1, \"s\": \"x\", \"east\": 2.5, \"t\": null, \"a-very-long-key\": 3}"),
                  "", "land shares (percent)"}};
  const std::optional<FigSketch> sketch = fig_build_value_bars(plan, 2);
  ASSERT_TRUE(sketch);
  // The title takes the meaning without its bracket: "land shares (percent)" gives "land shares".
  EXPECT_EQ(sketch->title, "The computed land shares");
  EXPECT_EQ(sketch->caption, "Land shares for your inputs: north 1, east 2.5, a-very-long-key 3.");
  EXPECT_EQ(fig_count(sketch->body, "<rect class=\"kop-b\""), 3u);
  EXPECT_NE(sketch->body.find(">a-very-long-key</text>"), std::string::npos);
  expect_renders(*sketch);
  // Asked for 4, the builder finds nothing: shares has only three numbers, and big stays excluded.
  EXPECT_FALSE(fig_build_value_bars(plan, 4));
}

TEST(FigAnswerBars, AnswerBarsOfTheLargestUnitGroup) {
  FigPlanState plan;
  // Units m and s have two numbers each, and m, which comes first in the plan, is expected. The
  // string t is no bar. The meaning "D" differs from its symbol d only in case, so the caption
  // writes plain "d = 4".
  plan.values = {{"a_1", Json(1), "m", "first length (of two)"}, {"b", Json(2), "s", ""}, {"c", Json(3), "s", ""},
                 {"d", Json(4), "m", "D"},                        {"t", Json("x"), "", ""}};
  std::optional<FigSketch> sketch = fig_build_answer_bars(plan, 2);
  ASSERT_TRUE(sketch);
  EXPECT_EQ(sketch->title, "The computed values side by side");
  // Each bar named in words, its symbol when it has no meaning of its own; the symbol once in the caption.
  EXPECT_EQ(sketch->caption, "Every answer of one unit for your inputs: a_1 (first length (of two)) = 1; d = 4.");
  EXPECT_NE(sketch->body.find("Value (m)"), std::string::npos);
  EXPECT_NE(sketch->body.find(">First length<"), std::string::npos);
  EXPECT_EQ(sketch->body.find(">a_1<"), std::string::npos);
  expect_renders(*sketch);

  // Names drawn alike try the whole meaning, then keep both ends; the symbol only when even those are alike.
  plan.values = {{"s_deg", Json(1), "", "slope (degrees)"}, {"s_pct", Json(2), "", "slope (per cent)"},
                 {"h_err", Json(3), "", "half the cell height"}, {"w_err", Json(4), "", "half the cell width"},
                 {"a_1", Json(5), "", "the same long meaning, first"}, {"a_2", Json(6), "", "the same long meaning, first"}};
  sketch = fig_build_answer_bars(plan, 2);
  ASSERT_TRUE(sketch);
  // Six bars alternate their names between two lines, each as wide as two bars.
  for (const char* name : {">Slope (degrees)<", ">Slope (per\u2026<", ">Hal\u2026ght<", ">Hal\u2026dth<", ">a_1<", ">a_2<"})
    EXPECT_NE(sketch->body.find(name), std::string::npos) << name;
  plan.values.resize(4);  // wider bars keep their names whole on two lines
  sketch = fig_build_answer_bars(plan, 2);
  ASSERT_TRUE(sketch);
  for (const char* name : {">(degrees)<", ">Slope (per<", ">cent)<", ">cell height<", ">cell width<"})
    EXPECT_NE(sketch->body.find(name), std::string::npos) << name;
  // With four bars no name may be shortened, so the ellipsis must be absent from the whole body.
  EXPECT_EQ(sketch->body.find("\u2026"), std::string::npos);

  // Seven bars whose meanings no room holds (names cut short, a formula broken at its bracket): their
  // symbols, each itself a word, name them all, every one drawn whole.
  plan.values = {{"vertices", Json(4), "", "number of vertices v"},
                 {"edges", Json(5), "", "number of distinct edges e"},
                 {"components", Json(1), "", "connected components p"},
                 {"cyclomatic", Json(2), "", "cyclomatic number e - v + p"},
                 {"alpha", Json(0.67), "", "(e - v + p)/(2v - 5)"},
                 {"beta", Json(1.25), "", "e / v"},
                 {"gamma", Json(0.83), "", "e / (3(v - 2))"}};
  sketch = fig_build_answer_bars(plan, 2);
  ASSERT_TRUE(sketch);
  for (const char* name : {">vertices<", ">edges<", ">components<", ">cyclomatic<", ">alpha<", ">beta<", ">gamma<"})
    EXPECT_NE(sketch->body.find(name), std::string::npos) << name;
  EXPECT_EQ(sketch->body.find("\u2026"), std::string::npos);

  // Here s leads m by two values to one, so b and c are drawn; having no meaning, they appear by
  // symbol alone.
  plan.values = {{"b", Json(2), "s", ""}, {"c", Json(3), "s", ""}, {"d", Json(4), "m", "D"}};
  sketch = fig_build_answer_bars(plan, 2);
  ASSERT_TRUE(sketch);
  EXPECT_NE(sketch->caption.find("b = 2; c = 3"), std::string::npos);

  // A single answer is enough when 1 is asked for, and the title then comes from its meaning; the
  // same plan gives nothing for 2.
  plan.values = {{"k", Json(2), "1", "the ratio (unitless)"}};
  sketch = fig_build_answer_bars(plan, 1);
  ASSERT_TRUE(sketch);
  EXPECT_EQ(sketch->title, "The ratio, as computed");
  EXPECT_EQ(sketch->caption, "The answer for your inputs: k (the ratio (unitless)) = 2.");
  EXPECT_FALSE(fig_build_answer_bars(plan, 2));

  plan.values.clear();
  for (int i = 0; i < 14; ++i) plan.values.push_back({"v" + std::to_string(i), Json(i), "", ""});
  sketch = fig_build_answer_bars(plan, 2);
  ASSERT_TRUE(sketch);
  // Each captioned value adds one " = ", so this count shows that 12 of the 14 values are listed.
  EXPECT_EQ(fig_count(sketch->caption, " = "), 12u);
}

TEST(FigAnswerBars, MatrixFigureSkipsEdgesAndSingleEntries) {
  FigPlanState plan;
  // Only m qualifies: edge_weights is passed over despite its regular 2 × 2 shape, and one has a
  // single entry.
  plan.values = {{"edge_weights", parse("[[1, 2], [3, 4]]"), "", ""},
                 {"one", parse("[[5]]"), "", ""},
                 {"m", parse("[[1, -2, 0], [4, 0.5, -4]]"), "", ""}};
  const std::optional<FigSketch> sketch = fig_build_matrix(plan);
  ASSERT_TRUE(sketch);
  EXPECT_EQ(sketch->title, "The computed m (2 × 3)");
  EXPECT_EQ(sketch->caption, "Each cell is one entry of m for your inputs (row by row; shade by size and sign).");
  EXPECT_NE(sketch->body.find("fill-opacity=\"0.42\""), std::string::npos);
  expect_renders(*sketch);
  // Without m just the two passed-over values remain, so there is no figure.
  plan.values.pop_back();
  EXPECT_FALSE(fig_build_matrix(plan));
}

}  // namespace
}  // namespace telvar
