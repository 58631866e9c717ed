/*
 * A question is cut into tokens, narrowed to the clause that asks, and split into head words (what
 * is asked) and qualifier words (what it is of). The tests follow these steps one by one, then
 * check the word filters and sets they are compared with. Positions are token indices, not
 * characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask/phrases.h"
#include "solve/pack.h"

using namespace telvar;

namespace {

using Words = std::vector<std::string>;

// The range is half open and punctuation counts as a token. In "The area. What is it? More." the
// full stop is token 2, so the clause runs from "What" at 3 up to the "?" at 6. Of several asking
// words the last one wins, and without one the whole text is taken.
TEST(AskPhrases, AskedClause) {
  struct Case {
    const char* text;
    std::size_t start, end;
  };
  const Case cases[] = {
      {"What is the total area of each parcel?", 0, 8},
      {"Find the distance and then compute the bearing.", 5, 8},
      {"The area. What is it? More.", 3, 6},
      {"area of the plot", 0, 4},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    const auto [start, end] = ask_question_start(ask_tokenize(c.text));
    EXPECT_EQ(start, c.start) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
  }
}

// "of" or "in" opens the qualifier; "with" or "and" closes it. Filler is dropped only at the
// front, so "total" goes from "total area" but stays in "maximum total value". A head of eight
// words fits whole, while a qualifier keeps its first six.
TEST(AskPhrases, HeadAndQualifier) {
  struct Case {
    const char* text;
    std::size_t start;
    Words head, qualifier;
  };
  const Case cases[] = {
      {"What is the total area of each parcel?", 1, {"area"}, {"parcel"}},
      {"How many points fall within 5 km?", 1, {"points", "fall"}, {}},
      {"Population density of the county with area 20 km2", 0, {"population", "density"}, {"county"}},
      {"What is the maximum total value?", 1, {"maximum", "total", "value"}, {}},
      {"What is 5 % slope", 1, {"slope"}, {}},
      {"What is (1, 2) slope", 1, {}, {}},
      {"What's the sensor's gain", 1, {"sensors", "gain"}, {}},
      {"What a b c d e f g h of the town and more", 1, {"b", "c", "d", "e", "f", "g", "h"}, {"town"}},
      {"What is the a1 a2 a3 a4 a5 a6 a7 a8 of the town",
       1,
       {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"},
       {"town"}},
      {"What is it in q1 q2 q3 q4 q5 q6 q7 q8", 1, {"it"}, {"q1", "q2", "q3", "q4", "q5", "q6"}},
  };
  for (const Case& c : cases) {
    const std::vector<AskToken> tokens = ask_tokenize(c.text);
    // The range runs to the last token, closing "?" included, so ask_phrase_words has to find the
    // end of the phrase itself.
    const AskPhraseWords phrase = ask_phrase_words(tokens, c.start, tokens.size());
    EXPECT_EQ(phrase.head, c.head) << c.text;
    EXPECT_EQ(phrase.qualifier, c.qualifier) << c.text;
  }
}

TEST(AskPhrases, AskedWords) {
  // Given values and statements to verify ask for nothing, so they yield no words; neither does a
  // generic word such as "values".
  const std::pair<const char*, Words> cases[] = {
      {"What is the total area of each parcel?", {"area"}},
      {"Find the distance and then compute the bearing.", {"bearing"}},
      {"Verify that the ratio is 2.", {}},
      {"Given a radius of 3 m and a height of 2 m.", {}},
      {"Given a radius of 3 m, find the area.", {"area"}},
      {"Population density of the county with area 20 km2", {"population", "density"}},
      {"5 apples", {}},
      {"What are the values?", {}},
      {"", {}},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(ask_asked_words(ask_tokenize(text)), words) << text;
}

TEST(AskPhrases, WordsOfTexts) {
  EXPECT_EQ(ask_words_of_text("x-coordinate of P_1"), (Words{"x", "coordinate", "of", "p"}));
  EXPECT_EQ(ask_words_of_text("Nearest-Neighbour's"), (Words{"nearest", "neighbours"}));
  EXPECT_EQ(ask_question_words(ask_tokenize("The sensor's x-coordinate, 5 m")),
            (Words{"the", "sensors", "x", "coordinate", "m"}));

  // Each piece of a hyphenated word remembers the whole word it came from; a word that stood alone
  // has none.
  const std::vector<AskWordPiece> pieces = ask_name_words("Mean nearest-neighbour distance of the points");
  const std::vector<AskWordPiece> expected = {{"mean", std::nullopt},
                                              {"nearest", "nearest-neighbour"},
                                              {"neighbour", "nearest-neighbour"},
                                              {"distance", std::nullopt}};
  EXPECT_EQ(pieces, expected);
}

TEST(AskPhrases, ContentWordsAndSets) {
  InputSpec input;
  input.symbol = "Lat1";
  input.meaning = "Latitude of the first point in degrees";
  // "point" stays here, although ask_is_content_word rejects it below: words describing an input
  // pass a milder filter.
  EXPECT_EQ(ask_input_words(input), (AskWordSet{"latitude", "first", "point", "degree", "lat1"}));
  input.symbol = "lat_first_pts";  // symbol pieces normalise like words: "pts" is too short to lose its "s"
  input.meaning = "";
  EXPECT_EQ(ask_input_words(input), (AskWordSet{"lat", "first", "pts"}));

  const std::pair<const char*, bool> content[] = {{"area", true},   {"xy", false},   {"the", false},
                                                  {"point", false}, {"data", false}, {"\u03C3\u03C3\u03C3", true}};
  for (const auto& [word, expected] : content) EXPECT_EQ(ask_is_content_word(word), expected) << word;

  AskWordSet set;
  for (const char* w : {"points", "xy", "the", "areas"}) ask_add_content_word(set, w);
  EXPECT_EQ(set, (AskWordSet{"xy", "area"}));

  const Words words = {"of", "data", "ab", "slope", "area", "grid"};
  // pos is carried from call to call. The first call skips "of", "data", "ab" and the excluded
  // "slope", returns "area" at 4 and leaves pos at 5, one past it.
  std::size_t pos = 0;
  EXPECT_EQ(ask_content_word_filter_next(words, pos, AskWordSet{"slope"}), "area");
  EXPECT_EQ(pos, 5u);
  EXPECT_EQ(ask_content_word_filter_next(words, pos, {}), "grid");
  EXPECT_EQ(ask_content_word_filter_next(words, pos, {}), std::nullopt);

  EXPECT_EQ(ask_word_set_overlap(ask_word_set_from({"a", "b", "b", "c"}), AskWordSet{"b", "c", "d"}), 2u);
}

}  // namespace
