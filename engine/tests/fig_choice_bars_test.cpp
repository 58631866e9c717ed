// The two bar figures the planner makes itself, on the toy model: the main output re-solved for every
// choice of a choice or boolean input, and the letter shifts of a text input against a text output.
#include "figures/choice_bars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fig_render.h"
#include "fig_toy_model.h"
#include "figures/entry.h"

namespace telvar {
namespace {

using fig_test::t_toy_runs;
using fig_test::toy_model;

struct Drawn {
  std::string kind, title, caption, bars;  // bars: "*" for a highlighted (or single-series) bar, "-" for another
  std::vector<std::string> heights;        // of the bars, as written
};

// The figures of one request with the clock off, with the highlight pattern of their bars.
std::vector<Drawn> draw(const std::string& request) {
  const std::string reply = fig_entry(toy_model(), request);
  const Json figures = *json_parse(reply);
  std::vector<Drawn> out;
  for (const Json& f : figures.items()) {
    const std::string& svg = f.find("svg")->as_string();
    EXPECT_TRUE(test::fig_renders(svg));
    Drawn d{f.find("kind")->as_string(), f.find("title")->as_string(), f.find("caption")->as_string(), "", {}};
    for (std::size_t pos = svg.find("<rect class=\"kop-b"); pos != std::string::npos;
         pos = svg.find("<rect class=\"kop-b", pos + 1))
    {
      d.bars += svg.compare(pos, 20, "<rect class=\"kop-b\" ") == 0 ? "*" : "-";
      const std::size_t h = svg.find("height=\"", pos) + 8;
      d.heights.push_back(svg.substr(h, svg.find('"', h) - h));
    }
    out.push_back(std::move(d));
  }
  return out;
}

// The drawing of one sketch, as the reply would carry it.
Drawn drawn_of(const FigSketch& sketch, std::span<const NamedInput> inputs) {
  std::vector<Figure> figures;
  fig_push(fig_input_list_text(inputs), "t-pick", figures, "bars", sketch);
  const std::string& svg = figures.at(0).svg;
  EXPECT_TRUE(test::fig_renders(svg));
  Drawn d{"bars", sketch.title, figures[0].caption, "", {}};
  for (std::size_t pos = svg.find("<rect class=\"kop-b"); pos != std::string::npos;
       pos = svg.find("<rect class=\"kop-b", pos + 1)) {
    d.bars += svg.compare(pos, 20, "<rect class=\"kop-b\" ") == 0 ? "*" : "-";
    const std::size_t h = svg.find("height=\"", pos) + 8;
    d.heights.push_back(svg.substr(h, svg.find('"', h) - h));
  }
  return d;
}

// The planner draws a curve over x before the choice bars, so they are asked for on their own here, right
// after the answer solve.
TEST(FigChoiceBars, EveryChoiceReSolved) {
  struct Row {
    std::vector<NamedInput> inputs;
    std::uint64_t budget;
    std::uint64_t runs;  // the answer solve included
    const char* title;   // "" when there is no choice figure
    const char* caption_values;
    const char* bars;
  };
  using fig_test::toy_inputs;
  const Row rows[] = {
      {toy_inputs({{"x", "2 m"}, {"flag", "True"}}), 120, 2, "Result length (scaled) for each choice of doubling",
       "true: 4; false: 2", "*-"},
      {toy_inputs({{"x", "1"}, {"mode", " Linear "}}), 120, 4,
       "Result length (scaled) for each choice of growth mode (how y grows)",
       "linear: 1; square: 2; cube: 3; broken: no answer", "*--"},
      {toy_inputs({{"x", "1"}, {"mode", "other"}}), 120, 0, "", "", ""},  // an unreadable choice: no answer at all
      // near's values differ by 1e-13 and 2e-11 of their size only: every bar would write 1, as high as
      // the others
      {toy_inputs({{"x", "1"}, {"near", "unit"}, {"far", "unit"}}), 120, 4,
       "Result length (scaled) for each choice of far factor", "unit: 1; milli: 1.001", "*-"},
      {toy_inputs({{"x", "1"}, {"baker", "c1"}, {"dozen", "c2"}}), 12, 12,
       "Result length (scaled) for each choice of twelve",
       "c1: 1; c2: 2; c3: 3; c4: 4; c5: 5; c6: 6; c7: 7; c8: 8; c9: 9; c10: 10; c11: 11; c12: 12", "-*----------"},
      {toy_inputs({{"x", "1"}, {"dozen", "c2"}}), 11, 1, "", "", ""},  // 10 solves left, 11 needed
  };
  for (const Row& row : rows) {
    const std::string request = fig_input_list_text(row.inputs);
    const std::uint64_t before = t_toy_runs;
    fig_test::ToyPlan toy("t_pick", row.inputs, row.budget);
    const std::optional<FigSketch> sketch =
        toy.answer ? fig_choice_bars(toy.plan, toy.budget) : std::optional<FigSketch>();
    EXPECT_EQ(t_toy_runs - before, row.runs) << request;
    if (!*row.title) {
      EXPECT_FALSE(sketch) << request;
      continue;
    }
    ASSERT_TRUE(sketch) << request;
    const Drawn f = drawn_of(*sketch, toy.inputs);
    EXPECT_EQ(f.title, row.title);
    EXPECT_EQ(f.bars, row.bars) << request;
    const std::string lead = fig_test::toy_caption_lead(f.caption);
    EXPECT_EQ(lead.substr(lead.find("). ") + 3), std::string(row.caption_values) + ".") << f.caption;
    EXPECT_EQ(lead.rfind("Result length (scaled) for every choice of ", 0), 0u) << f.caption;
  }
}

TEST(FigLetterShift, PairsOfLetters) {
  const std::vector<FigLetterPair> hello = fig_letter_pairs("Hello, World", "Uryyb, Jbeyq");
  std::string labels;
  for (const FigLetterPair& p : hello) {
    labels += p.label + " ";
    EXPECT_EQ(p.shift, 13);
  }
  EXPECT_EQ(labels, "HU er ly ly ob WJ ob re ly dq ");
  EXPECT_EQ(fig_letter_pairs("az", "za")[0].shift, 25);
  EXPECT_EQ(fig_letter_pairs("az", "za")[1].shift, 1);
  for (auto [in, out] : {std::pair{"abc", "abc"}, {"abc", "ABC"}, {"a", "b"}, {"abc", "bc"}})
    EXPECT_TRUE(fig_letter_pairs(in, out).empty()) << in << " " << out;
  EXPECT_EQ(fig_letter_pairs(std::string(400, 'a'), std::string(400, 'b')).size(), 400u);
  EXPECT_TRUE(fig_letter_pairs(std::string(401, 'a'), std::string(401, 'b')).empty());
}

TEST(FigLetterShift, Figure) {
  const std::vector<Drawn> hello =
      draw(R"({"key": "t_rot", "inputs": {"text": "Hello, World"}, "clock": false, "budget": 120})");
  ASSERT_FALSE(hello.empty());
  EXPECT_EQ(hello[0].kind, "series");
  EXPECT_EQ(hello[0].title, "How far each letter of text moves");
  EXPECT_EQ(hello[0].bars, std::string(10, '*'));
  EXPECT_EQ(std::vector<std::string>(10, hello[0].heights[0]), hello[0].heights);  // every shift 13
  EXPECT_EQ(hello[0].caption,
            "For each letter of text and the same position of out: how many places along the alphabet (A to Z, "
            "wrapping round) it moved. Your inputs: text = Hello, World.");

  const std::string fifty(50, 'q');
  const std::vector<Drawn> long_text =
      draw(R"({"key": "t_rot", "inputs": {"text": ")" + fifty + R"(", "shift": "3"}, "clock": false})");
  ASSERT_FALSE(long_text.empty());
  EXPECT_EQ(long_text[0].bars, std::string(40, '*'));
  EXPECT_NE(long_text[0].caption.find("it moved (first 40 letters). Your inputs:"), std::string::npos);

  for (const Drawn& f : draw(R"({"key": "t_rot", "inputs": {"text": "Hello", "shift": 0}, "clock": false})"))
    EXPECT_NE(f.title, "How far each letter of text moves");
}

}  // namespace
}  // namespace telvar
