/*
 * Turns typed words into weighted vocabulary matches and scores index entries against them. Each
 * typed word's matches form one group. An entry earns the best match of each group, summed, then a
 * bonus for the share of its name that was typed exactly. Ties in score are settled by key, so the
 * order is repeatable.
 */
#include "ask/ranking.h"

#include <algorithm>

#include "ask/typo.h"
#include "base/unicode.h"

namespace telvar {

namespace {

constexpr std::size_t k_max_matches = 40;

}  // namespace

// Here `n` counts code points, not bytes; a shorter text is returned whole.
std::u32string ask_word_chars(std::string_view text, std::size_t n) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < text.size() && out.size() < n) out.push_back(unicode::utf8_next(text, pos));
  return out;
}

// Both ends are included: 2 and 4 give 2, 3, 4, while `a` above `b` gives an empty list.
std::vector<std::size_t> ask_index_range_vec(std::size_t a, std::size_t b) {
  std::vector<std::size_t> out;
  for (std::size_t i = a; i <= b; ++i) out.push_back(i);
  return out;
}

std::vector<AskWordMatch> ask_expand_word(const std::vector<std::string>& vocabulary_words, std::string_view word,
                                          bool typing) {
  std::vector<AskWordMatch> matches;
  const std::size_t n = unicode::utf8_count(word);
  const float prefix_weight = typing ? 0.85f : 0.7f;
  for (const std::string& v : vocabulary_words) {
    if (v == word) {
      matches.push_back({v, 1.0f});
      continue;
    }
    if (n <= 1) continue;
    if (v.size() > word.size() && v.starts_with(word)) {
      // A two-character prefix counts only while typing; otherwise the longer word is dropped here
      // without being tried as a typo.
      if (n != 2 || typing) matches.push_back({v, prefix_weight});
      continue;
    }
    if (auto d = ask_typo_edits(word, v); d && *d > 0) matches.push_back({v, *d < 2 ? 0.65f : 0.5f});
  }
  // Byte order of std::string comparison; the walk was already in it, so stability keeps it.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const AskWordMatch& a, const AskWordMatch& b) { return a.weight > b.weight; });
  if (matches.size() > k_max_matches) matches.resize(k_max_matches);
  return matches;
}

void ask_sort_hits(const AskIndex& index, std::vector<AskHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(), [&](const AskHit& a, const AskHit& b) {
    if (a.score != b.score) return a.score > b.score;
    return index.entries[a.index].key < index.entries[b.index].key;
  });
}

std::vector<AskHit> ask_rank_capabilities(const AskIndex& index, const std::vector<std::vector<AskWordMatch>>& groups) {
  std::vector<AskHit> hits;
  if (index.entries.empty() || groups.empty()) return hits;
  auto weight_of = [&](const std::string& word) {
    auto found = index.vocabulary.find(word);
    return found == index.vocabulary.end() ? 0.0f : found->second;
  };
  for (std::size_t e = 0; e < index.entries.size(); ++e) {
    float score = 0.0f;
    for (const auto& group : groups) {
      // Taking the maximum keeps a word with many expansions from outscoring one with few. Field
      // weight 2, match 0.7 and vocabulary weight 3 give 4.2.
      float best = 0.0f;
      for (const AskWordMatch& m : group) {
        const float vw = weight_of(m.word);
        for (const AskIndexField& f : index.entries[e].fields) {
          if (f.words.empty() || !f.words.contains(m.word)) continue;
          const float product = (f.weight * m.weight) * vw;
          best = std::max(best, product);
        }
      }
      score += best;
    }
    if (score > 0.0f) hits.push_back({e, score});
  }
  AskWordSet exact;
  for (const auto& group : groups)
    for (const AskWordMatch& m : group)
      if (m.weight >= 1.0f) exact.insert(m.word);
  for (AskHit& hit : hits) {
    const AskNameWords& names = index.name_words[hit.index];
    // Written as a negation so that a NaN total is skipped along with zero, before the division
    // below.
    if (!(names.weight_total > 0.0f)) continue;
    float s = 0.0f;
    for (const std::string& word : names.words)
      if (exact.contains(word)) s += weight_of(word);
    // Exact words weighing 3 out of a name total of 6 add 2 to the score.
    hit.score = (s * 4.0f) / names.weight_total + hit.score;
  }
  ask_sort_hits(index, hits);
  return hits;
}

}  // namespace telvar
