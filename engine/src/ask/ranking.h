// Which capabilities a text speaks of: each typed word expanded to the vocabulary words it may stand for,
// and the index's entries scored against the groups of expansions. Pure functions of the shared index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ask/index.h"

namespace telvar {

struct AskWordMatch {
  std::string word;
  float weight;
};

struct AskHit {
  std::uint64_t index;
  float score;
};

// At most 40 matches, weight descending, then word in byte order.
std::vector<AskWordMatch> ask_expand_word(const std::vector<std::string>& vocabulary_words, std::string_view word,
                                          bool typing);
// Entries that scored, score descending, then key in byte order.
std::vector<AskHit> ask_rank_capabilities(const AskIndex& index, const std::vector<std::vector<AskWordMatch>>& groups);
void ask_sort_hits(const AskIndex& index, std::vector<AskHit>& hits);

std::u32string ask_word_chars(std::string_view text, std::size_t n);
std::vector<std::size_t> ask_index_range_vec(std::size_t a, std::size_t b);

}  // namespace telvar
