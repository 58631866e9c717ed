// The genotype figures on the toy model: bars over the genotypes of each gene of the last genotype input,
// and the three-by-three grid of the first genes of the first two.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fig_toy_model.h"
#include "figures/kinds.h"

namespace telvar {
namespace {

using fig_test::t_toy_runs;
using fig_test::t_toy_texts;
using fig_test::toy_figures;

// "*" for a highlighted bar, "-" for another.
std::string bar_pattern(const std::string& svg) {
  std::string out;
  // The search text stops inside the class name, so it finds each class that begins with kop-b.
  // The 20-character comparison then includes the closing quote and the blank, which just the
  // plain kop-b class of a highlighted bar matches.
  for (std::size_t pos = svg.find("<rect class=\"kop-b"); pos != std::string::npos;
       pos = svg.find("<rect class=\"kop-b", pos + 1))
    out += svg.compare(pos, 20, "<rect class=\"kop-b\" ") == 0 ? "*" : "-";
  return out;
}

TEST(FigPunnett, GenotypeReadings) {
  // One lower-case letter per gene, whichever case comes first in the pair.
  EXPECT_EQ(fig_genotype_letters(std::vector<std::string>{"Aa", "bB"}), "ab");
  struct Row {
    const char* gene;
    std::array<std::string, 3> genotypes;
  };
  // The order is fixed as two capitals, mixed, two small letters. A mixed gene keeps the user's
  // spelling, so "aA" stays "aA", while "bb" gets the usual "Bb".
  for (const Row& row : {Row{"Aa", {"AA", "Aa", "aa"}}, Row{"aA", {"AA", "aA", "aa"}}, Row{"bb", {"BB", "Bb", "bb"}}})
    EXPECT_EQ(fig_gene_genotypes(row.gene), row.genotypes) << row.gene;
  EXPECT_EQ(fig_genotype_with_gene(std::vector<std::string>{"Aa", "Bb"}, 1, "BB"), "AaBB");
}

TEST(FigPunnett, Figures) {
  struct Row {
    const char* inputs;
    std::uint64_t left;               // solves left
    // The list's length is the expected number of figures; an empty title still demands a figure
    // but leaves its title unchecked.
    std::vector<std::string> titles;  // of the figures, in order
    const char* bars;                 // highlight pattern of the bar figure
    std::uint64_t runs;
    std::vector<std::string> texts;  // the first texts solved with
  };
  // A gene costs two bar solves, since its own genotype is already answered, and the grid costs 8
  // of its 9 cells. Two genes thus take 4 + 8 = 12 runs; bars and grid do not share answers, even
  // for equal texts. Eight genes need 16 + 8 = 24, which the row with 24 left just affords; with
  // 15 left the bars are dropped and the grid still fits. Genes in a different order, mixed
  // letters, an odd letter or a digit give no figure.
  const Row rows[] = {
      {R"({"g1": "AaBb", "g2": "aabb"})", 120,
       {"Dominance score for each genotype of each gene of g2",
        "Dominance score for every genotype of the first gene of g1 and g2"},
       "--*--*", 12, {"AaBb|AAbb", "AaBb|Aabb", "AaBb|aaBB", "AaBb|aaBb", "AABb|AAbb", "AABb|Aabb"}},
      {R"({"g1": "Aa", "g2": " aA "})", 120, {"", ""}, "-*-", 10, {"Aa|AA", "Aa|aa"}},
      {R"({"g1": "AA", "g2": "Aa"})", 120, {"", ""}, "-*-", 10, {}},
      {R"({"g1": "Aa", "g2": "AA"})", 120, {"", ""}, "*--", 10, {}},
      {R"({"g1": "AaBb", "g2": "BbAa"})", 120, {}, "", 0, {}},
      {R"({"g1": "Aa", "g2": "Ab"})", 120, {}, "", 0, {}},
      {R"({"g1": "Aab", "g2": "Aa"})", 120, {}, "", 0, {}},
      {R"({"g1": "A1", "g2": "Aa"})", 120, {}, "", 0, {}},
      {R"({"g1": "Aa", "g2": "xyz", "g3": "Aa"})", 120, {}, "", 0, {}},
      {R"({"g1": "AaBbCcDdEeFfGgHhIi", "g2": "aabbccddeeffgghhii"})", 120, {}, "", 0, {}},  // 18 letters
      {R"({"g1": "AaBbCcDdEeFfGgHh", "g2": "aabbccddeeffgghh"})", 24, {"", ""}, "--*--*--*--*--*--*--*--*", 24, {}},
      {R"({"g1": "AaBbCcDdEeFfGgHh", "g2": "aabbccddeeffgghh"})", 15, {""}, "", 8, {}},  // no bars; a grid
      {R"({"g1": "Aa", "g2": "Aa"})", 7, {""}, "-*-", 2, {}},  // 5 left for the grid after the bars
  };
  for (const Row& row : rows) {
    fig_test::ToyPlan toy("t_gene", fig_test::toy_inputs_json(row.inputs), row.left + 1);
    // Read once the plan exists, so that its solve of the entered inputs is not counted as the
    // builder's.
    const std::uint64_t before = t_toy_runs;
    t_toy_texts.clear();
    const std::vector<std::optional<FigSketch>> sketches = fig_build_punnett(toy.budget, toy.plan);
    EXPECT_EQ(t_toy_runs - before, row.runs) << row.inputs;
    // Stops the test on a mismatch, because the loop below indexes titles by sketch and the bar
    // check reads the first sketch.
    ASSERT_EQ(sketches.size(), row.titles.size()) << row.inputs;
    for (std::size_t i = 0; i < sketches.size(); ++i) {
      ASSERT_TRUE(sketches[i]);
      if (!row.titles[i].empty()) {
        EXPECT_EQ(sketches[i]->title, row.titles[i]);
      }
    }
    // Bars come first when they are drawn; rows without them leave the pattern empty, as the first
    // sketch may then be the grid.
    if (*row.bars) {
      EXPECT_EQ(bar_pattern(sketches[0]->body), row.bars) << row.inputs;
    }
    // The row gives just the leading texts, and the second bound keeps a short log from being read
    // past its end; the run count above covers the total.
    for (std::size_t i = 0; i < row.texts.size() && i < t_toy_texts.size(); ++i)
      EXPECT_EQ(t_toy_texts[i], row.texts[i]) << row.inputs;
  }
}

TEST(FigPunnett, CaptionsAndGrid) {
  const std::vector<Figure> figures = toy_figures(R"({"key": "t_gene", "clock": false, "inputs": {"g1": "Aa", "g2": "Aa"}})");
  // The checks below index the first two figures, so fewer must end the test here.
  ASSERT_GE(figures.size(), 2u);
  EXPECT_EQ(figures[0].caption,
            "Each bar: dominance score with one gene of g2 changed to the genotype under it, every other gene and "
            "input as you entered them. Highlighted: your g2 = Aa, which gives y = 11. Your inputs: g1 = Aa, g2 = Aa.");
  EXPECT_EQ(figures[1].caption,
            "Each cell: dominance score with the first gene of g1 (row) and of g2 (column) as labelled, every other "
            "gene and input as you entered them (your g1 = Aa, g2 = Aa; y = 11). Your inputs: g1 = Aa, g2 = Aa.");
  // Each label is sought from the tag's end to the closing tag, so it must be the whole text: a
  // cell showing 10 cannot pass for ">0</text>".
  for (const char* label : {">g1 AA</text>", ">g1 aa</text>", ">g2 Aa</text>", ">11</text>", ">22</text>", ">0</text>"})
    EXPECT_NE(figures[1].svg.find(label), std::string::npos) << label;
}

}  // namespace
}  // namespace telvar
