/*
 * Stated numbers are matched to inputs in steps: collect the words around a number with weights,
 * score them against an input's words, then pair values with inputs where the best score clearly
 * beats its rivals. The last test covers the map that holds placed values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask/placing.h"

using namespace telvar;

namespace telvar {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of AskContextWord.
void PrintTo(const AskContextWord& w, std::ostream* os) { *os << "(" << w.word << ", " << w.weight << ")"; }
}  // namespace telvar

namespace {

using Context = std::vector<AskContextWord>;

// The two nearest words before the number weigh 1.0 and the next four 0.8, so for "u v w x y z q r
// 7" the words u and v fall out of reach. A word right after the number weighs 1.5, later ones
// 0.5. span skips the unit, and a comma or another number ends the search.
TEST(AskPlacing, ContextWords) {
  struct Case {
    const char* text;
    std::size_t position, span;
    Context words;
  };
  const Case cases[] = {
      {"mean radius = 6371 km for the sphere", 3, 1, {{"radius", 1.0f}, {"mean", 1.0f}, {"sphere", 0.5f}}},
      {"speed 3, time 4", 4, 0, {{"time", 1.0f}}},
      {"speed 3, time 4", 1, 0, {{"speed", 1.0f}}},
      {"between 2 and 5", 3, 0, {}},
      {"5 apples", 0, 0, {{"apple", 1.5f}}},
      {"height of 5 m", 2, 1, {{"height", 1.0f}}},
      {"u v w x y z q r 7", 8, 0, {{"r", 1.0f}, {"q", 1.0f}, {"z", 0.8f}, {"y", 0.8f}, {"x", 0.8f}, {"w", 0.8f}}},
      {"the inverse-distance power: 2 cells wide here too",
       4,
       0,
       {{"power", 1.0f}, {"inverse", 1.0f}, {"distance", 1.0f}, {"cell", 1.5f}, {"wide", 0.5f}, {"here", 0.5f}}},
      {"(1, 2) radius 4 (3, 4)", 2, 0, {{"radius", 1.0f}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ask_context_words(ask_tokenize(c.text), c.position, c.span), c.words) << c.text;
}

TEST(AskPlacing, ContextScore) {
  const std::unordered_map<std::string, float> vocabulary = {{"radius", 2.0f}, {"mean", 0.2f}};
  const AskWordSet input = {"radius", "mean", "sphere"};
  // radius 1.0 x 2.0, mean 1.0 x 0.5 (raised), sphere 0.5 x 1.0 (not in the vocabulary); the later radius adds nothing.
  const Context words = {{"radius", 1.0f}, {"mean", 1.0f}, {"sphere", 0.5f}, {"radius", 1.5f}, {"other", 1.0f}};
  EXPECT_FLOAT_EQ(ask_context_score(words, input, vocabulary), 3.0f);
  EXPECT_EQ(ask_context_score({}, input, vocabulary), 0.0f);
  EXPECT_EQ(ask_context_score(words, {}, vocabulary), 0.0f);
}

// Rows are values and columns inputs. A pair needs a positive score of at least ratio times each
// rival in its row and column: 3 against 2.5 fails at 1.25, since 2.5 x 1.25 = 3.125. Pairs are
// listed by falling score, so the 7 comes before the 5.
TEST(AskPlacing, Assignment) {
  using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
  using Indices = std::vector<std::size_t>;
  struct Case {
    std::vector<std::vector<float>> rows;
    float ratio;
    Pairs pairs;
    Indices values, inputs;
  };
  const Case cases[] = {
      {{{4, 1}, {1, 3}}, 1.5f, {{0, 0}, {1, 1}}, {}, {}},
      {{{3, 2.5f}, {1, 0}}, 1.25f, {}, {0, 1}, {0, 1}},
      {{{2, 2}, {0, 0}}, 1.5f, {}, {0, 1}, {0, 1}},        // a value equally good for two inputs
      {{{2, 0}, {2, 0}}, 1.01f, {}, {0, 1}, {0, 1}},       // an input equally good for two values
      {{{3, 2}}, 1.5f, {{0, 0}}, {}, {1}},                 // exactly ratio times the rival is placed
      {{{1, 1}, {1, 1}}, 1.0f, {{0, 0}, {1, 1}}, {}, {}},  // equal scores: lowest value, then input first
      {{{0, 0, 5}, {0, 0, 0}, {7, 0, 0}}, 1.5f, {{2, 0}, {0, 2}}, {1}, {1}},
      {{{}, {}}, 1.5f, {}, {0, 1}, {}},
      {{}, 1.5f, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const AskAssignment a = ask_assign_values(c.rows, c.rows.size(), c.ratio);
    EXPECT_EQ(a.pairs, c.pairs);
    EXPECT_EQ(a.unplaced_values, c.values);
    EXPECT_EQ(a.unplaced_inputs, c.inputs);
  }
}

// Both calls hand back the value they displace, or nullopt if the name held none.
TEST(AskPlacing, PlacedInputs) {
  AskPlacedInputs placed;
  EXPECT_EQ(ask_input_map_insert(placed, "x", InputValue::real(1.0)), std::nullopt);
  EXPECT_EQ(ask_input_map_insert(placed, "x", InputValue::text("2 m")), InputValue::real(1.0));
  EXPECT_EQ(ask_input_map_remove(placed, "x"), InputValue::text("2 m"));
  EXPECT_EQ(ask_input_map_remove(placed, "x"), std::nullopt);
}

}  // namespace
