#include <gtest/gtest.h>

#include "ask/index.h"
#include "ask/ranking.h"
#include "solve/pack.h"

namespace telvar {
namespace {

using Matches = std::vector<std::pair<std::string, float>>;

Matches expand(const std::vector<std::string>& vocabulary, std::string_view word, bool typing) {
  Matches out;
  for (const AskWordMatch& m : ask_expand_word(vocabulary, word, typing)) out.emplace_back(m.word, m.weight);
  return out;
}

TEST(AskExpand, MatchKinds) {
  const std::vector<std::string> vocabulary = {"a", "ab", "abc", "abcd", "azimuth", "ge", "gee", "geo", "geodesic",
                                               "radius", "radiusx", "theta"};
  struct Case {
    const char* word;
    bool typing;
    Matches expected;
  } cases[] = {
      {"a", true, {{"a", 1.0f}}},
      {"ge", false, {{"ge", 1.0f}}},
      {"ge", true, {{"ge", 1.0f}, {"gee", 0.85f}, {"geo", 0.85f}, {"geodesic", 0.85f}}},
      {"geo", false, {{"geo", 1.0f}, {"geodesic", 0.7f}}},  // "gee" is one letter off, but too short to count
      {"the", true, {{"theta", 0.85f}}},
      {"azmiuth", false, {{"azimuth", 0.65f}}},  // seven letters, two neighbours swapped: one edit
      {"raidus", false, {{"radius", 0.65f}}},    // six letters: the same swap is one edit too
      {"tadius", false, {}},                      // a typo keeps the first letter
      {"radus", false, {{"radius", 0.65f}}},
      {"radiu", false, {{"radius", 0.7f}, {"radiusx", 0.7f}}},  // a prefix, listed once
      {"radiusxyz", false, {{"radiusx", 0.5f}}},               // longer by two: not a prefix, at distance 2
      {"", true, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(vocabulary, c.word, c.typing), c.expected) << c.word;
}

TEST(AskExpand, KeepsTheFortyBest) {
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 50; ++i) vocabulary.push_back("word" + std::to_string(100 + i));
  vocabulary.insert(vocabulary.begin(), "wor");
  std::sort(vocabulary.begin(), vocabulary.end());
  const auto matches = ask_expand_word(vocabulary, "wor", false);
  ASSERT_EQ(matches.size(), 40u);
  EXPECT_EQ(matches[0].word, "wor");
  EXPECT_EQ(matches[0].weight, 1.0f);
  EXPECT_EQ(matches[1].word, "word100");
  EXPECT_EQ(matches[39].word, "word138");
}

Capability capability(std::string key, std::string name, std::string method = "") {
  Capability c;
  c.key = std::move(key);
  c.name = std::move(name);
  c.method = std::move(method);
  return c;
}

std::vector<AskWordMatch> exact(std::string word) { return {{std::move(word), 1.0f}}; }

TEST(AskRank, ScoresTiesAndNameBonus) {
  Model model;
  model.procedures = {capability("zeta", "Grid cell area"), capability("alpha", "Grid cell area"),
                      capability("mid", "Coast length", "grid grid")};
  const AskIndex index = ask_index_build(model);
  const float grid = index.vocabulary.at("grid");
  const float cell = index.vocabulary.at("cell");
  const float area = index.vocabulary.at("area");

  // Equal scores come in key order; a word in several fields adds only its best product.
  auto hits = ask_rank_capabilities(index, {exact("grid")});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].index, 1u);
  EXPECT_EQ(hits[1].index, 0u);
  EXPECT_EQ(hits[2].index, 2u);
  const float total = index.name_words[1].weight_total;
  EXPECT_EQ(total, (area + cell) + grid);  // name words in byte order
  const float name_bonus = (grid * 4.0f) / total;
  EXPECT_EQ(hits[0].score, name_bonus + (4.0f * 1.0f) * grid);
  EXPECT_EQ(hits[2].score, (0.7f * 1.0f) * grid);  // "Coast length" has no word of the text

  // Every name word named exactly: the bonus is 4. A prefix match earns none.
  hits = ask_rank_capabilities(index, {exact("grid"), exact("cell"), exact("area")});
  EXPECT_EQ(hits[0].score, 4.0f + ((4.0f * grid + 4.0f * cell) + 4.0f * area));
  hits = ask_rank_capabilities(index, {{{"grid", 0.85f}}});
  EXPECT_EQ(hits[0].score, (4.0f * 0.85f) * grid);

  // The same word in two groups counts twice in the match score.
  hits = ask_rank_capabilities(index, {exact("length"), exact("length")});
  ASSERT_EQ(hits.size(), 1u);
  const float length = index.vocabulary.at("length");
  EXPECT_EQ(hits[0].score, (length * 4.0f) / (index.vocabulary.at("coast") + length) + ((4.0f * length) + 4.0f * length));

  EXPECT_TRUE(ask_rank_capabilities(index, {}).empty());
  EXPECT_TRUE(ask_rank_capabilities(index, {{}, {}}).empty());
  EXPECT_TRUE(ask_rank_capabilities(index, {exact("nowhere")}).empty());
}

}  // namespace
}  // namespace telvar
