/*
 * Checks how the words of a question are reduced: the normal form of one word, the content words
 * of a text, a set that keeps one of each word, and the token range left once opening courtesy and
 * closing punctuation are cut. The last test runs ask_tokenize first and hands its tokens to
 * ask_trim_question, so the numbers it expects count tokens, not characters.
 */
#include "ask/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace telvar;

namespace {

// A normal form is a key and need not be English: "series" gives "sery". Case is kept, as "Pixels"
// gives "Pixel".
TEST(AskWords, NormalizesOneWord) {
  const std::pair<const char*, const char*> cases[] = {
      {"\u03C3", "sigma"}, {"\u00B5", "mu"},  {"\u0394", "delta"}, {"times", "times"}, {"lens", "len"},
      {"cities", "city"},  {"series", "sery"}, {"lies", "lie"},    {"ties", "tie"},     {"gas", "gas"},
      {"axis", "axis"},    {"mass", "mass"},  {"radius", "radius"}, {"yes", "yes"},    {"is", "is"},
      {"Pixels", "Pixel"}, {"", ""},
      // Plurals that drop no plain "s".
      {"indices", "index"}, {"vertices", "vertex"}, {"radii", "radius"}, {"prices", "price"},
      // A verb in either spelling and any of its forms; short words keep theirs.
      {"standardised", "standardize"}, {"standardized", "standardize"}, {"standardises", "standardize"},
      {"standardising", "standardize"}, {"standardize", "standardize"}, {"size", "size"}, {"rise", "rise"},
  };
  for (const auto& [word, normal] : cases) EXPECT_EQ(ask_normalize_word(word), normal) << word;
}

// A hyphenated word comes whole first, then its parts without the filler ones. Repeats stay, so
// "pixel pixels" gives two entries.
TEST(AskWords, ContentWords) {
  using W = std::vector<std::string>;
  const std::pair<const char*, W> cases[] = {
      {"What is the x-coordinate of the pixels?", {"x-coordinate", "x", "coordinate", "pixel"}},
      {"What\u2019s the value?", {}},
      {"uses values results answers", {}},
      {"out-of-range", {"out-of-range", "range"}},
      {"state-of-the-art", {"state-of-the-art", "state", "art"}},
      {"2 pixels (1,2) [x]", {"pixel"}},
      {"pixel pixels", {"pixel", "pixel"}},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(ask_content_words(text), words) << text;
}

TEST(AskWords, WordSetKeepsOneOfEach) {
  AskWordSet set;
  // The result says whether the word was already there, the reverse of what std::set reports.
  EXPECT_FALSE(ask_word_set_insert(set, "pixel"));
  EXPECT_TRUE(ask_word_set_insert(set, "pixel"));
  ask_word_set_extend(set, {"area", "pixel", "area"});
  EXPECT_EQ(set.size(), 2u);
}

TEST(AskWords, TrimsCourtesyAndClosingPunctuation) {
  struct Case {
    const char* text;
    // Half-open range: "Compute." is two tokens and gives 1, 1, so nothing is left.
    std::size_t start, end;
  };
  const Case cases[] = {
      {"Please could you tell me the area of a circle?", 6, 10},
      {"find", 0, 1},
      {"What is?", 2, 2},
      {"Compute.", 1, 1},
      {"the the the x", 3, 4},
      {"What\u2019s the slope", 2, 3},
      {"area?!", 0, 1},
      {"area...", 0, 1},
      {"f(x)", 0, 4},
      {"area 5", 0, 2},
  };
  for (const Case& c : cases) {
    auto [start, end] = ask_trim_question(ask_tokenize(c.text));
    EXPECT_EQ(start, c.start) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
  }
}

}  // namespace
