#include <gtest/gtest.h>

#include "ask/typo.h"

namespace telvar {
namespace {

// The one typo rule of the search and the sentence reader, case by case.
TEST(WordsOneTypo, OneRuleForEveryWord) {
  const struct {
    const char* typed;
    const char* known;
    bool typo;
  } cases[] = {
      {"teh", "the", true},           // three letters: a swap only
      {"ste", "set", true},
      {"sat", "set", false},
      {"shwo", "show", true},         // a swap is one edit
      {"enlarg", "enlarge", true},    // one left out below seven letters
      {"gausian", "gaussian", true},
      {"bandwdth", "bandwidth", true},
      {"dstnace", "distance", true},  // seven letters: two edits
      {"dstnce", "distance", false},  // six letters: one only
      {"file", "tile", false},        // the first letter kept
      {"altitude", "latitude", false},  // even by a swap of the first two
      {"lat2", "lat1", false},        // a word with a digit is a symbol, never a typo
      {"set", "set", false},          // the word itself is no typo
      {"ab", "ba", false},            // two letters: never
      {"gaußian", "gaussian", true},  // counted in characters, not bytes
  };
  for (const auto& c : cases) EXPECT_EQ(ask_is_typo(c.typed, c.known), c.typo) << c.typed << " " << c.known;
  EXPECT_EQ(ask_typo_edits("azmiuth", "azimuth"), 1u);
  EXPECT_EQ(ask_typo_edits("same", "same"), 0u);
  EXPECT_EQ(ask_edit_distance_within(U"abcdef", U"badcfe", 2), std::nullopt);
  EXPECT_EQ(ask_edit_distance_within(U"abcdef", U"badcfe", 3), 3u);
}

}  // namespace
}  // namespace telvar
