/*
 * Turns a few typed words into a ranked JSON list of index entries. `ask_search` expands each word
 * into a group of weighted vocabulary words, and those groups feed everything after: the ranking,
 * the name bonus, the filter on matched groups and the choice of snippet. Scores must be final
 * before the sort, and the filter runs on sorted hits so that the limit keeps the best.
 */
#include "ask/search.h"

#include <algorithm>
#include <cmath>

#include "ask/index.h"
#include "ask/ranking.h"
#include "ask/token.h"
#include "ask/words.h"
#include "base/json.h"
#include "base/unicode.h"

namespace telvar {

namespace {

constexpr std::size_t k_search_chars = 200;
constexpr std::size_t k_search_words = 12;
constexpr std::size_t k_snippet_chars = 160;

bool ends_in_white_space(std::string_view text) {
  if (text.empty()) return false;
  std::size_t pos = 0;
  char32_t last = 0;
  while (pos < text.size()) last = unicode::utf8_next(text, pos);
  return unicode::is_white_space(last);
}

std::string without_apostrophes(std::string text) {
  std::erase(text, '\'');
  return text;
}

// The result refers into `entry`, so the index must outlive it. The first phrase with a matched
// word wins; with no such phrase, or nothing matched, `method` stands in.
const std::string& snippet_source(const AskIndexEntry& entry, const AskWordSet& matched) {
  if (!matched.empty())
    for (const std::string& phrase : entry.phrases)
      for (const std::string& word : ask_content_words(phrase))
        if (matched.contains(word)) return phrase;
  return entry.method;
}

// A word without its ending ("krige", "kriging" and "kriged" all give "krig"), when at least four
// letters stay; else the word itself.
std::string word_stem(std::string_view word) {
  // The first ending that fits wins, so a longer one must stand before its own tail: with "s"
  // first, "krigings" would stop at "kriging". A word too short for one ending may still lose a
  // shorter one: "makes" keeps its "e" because "es" needs six letters.
  static constexpr std::string_view k_endings[] = {"ings", "ing", "ions", "ion", "ers", "er", "ed", "es", "e", "s"};
  for (std::string_view ending : k_endings)
    if (word.size() >= ending.size() + 4 && word.ends_with(ending) && unicode::is_ascii(word))
      return std::string(word.substr(0, word.size() - ending.size()));
  return std::string(word);
}

// Words of the vocabulary that share the word's stem and are not matched already: another form of the
// same word, weighed above a typo and below a typed prefix.
void add_stem_matches(std::vector<AskWordMatch>& group, const std::vector<std::string>& vocabulary, const std::string& word) {
  constexpr float k_stem_weight = 0.7f;
  const std::string stem = word_stem(word);
  for (const std::string& v : vocabulary) {
    if (v == word || word_stem(v) != stem) continue;
    // A word already in the group keeps its weight and gets no second entry.
    const auto same = [&](const AskWordMatch& m) { return m.word == v; };
    if (std::find_if(group.begin(), group.end(), same) == group.end()) group.push_back({v, k_stem_weight});
  }
}

// The word groups an entry holds a word of.
std::size_t groups_matched(const AskIndexEntry& entry, const std::vector<std::vector<AskWordMatch>>& groups) {
  std::size_t count = 0;
  for (const auto& group : groups) {
    // A group counts once however many of its words the entry holds, and an empty group never
    // counts.
    const bool any = std::any_of(group.begin(), group.end(), [&](const AskWordMatch& m) {
      return std::any_of(entry.fields.begin(), entry.fields.end(),
                         [&](const AskIndexField& f) { return f.words.contains(m.word); });
    });
    count += any ? 1 : 0;
  }
  return count;
}

}  // namespace

// Widening comes before the rounding, so 0.7f, which widens to about 0.69999999, is written as
// 0.7.
double ask_search_score(float score) { return std::round(static_cast<double>(score) * 1000.0) / 1000.0; }

std::string ask_take_chars(std::string_view text, std::size_t n) {
  return std::string{text.substr(0, unicode::utf8_offset(text, n))};
}

std::string ask_search(const Model& model, std::string_view text, std::size_t limit) {
  // Holding the pointer keeps the index alive for the references into it taken below.
  const std::shared_ptr<const AskIndex> shared = ask_index_get(model);
  const AskIndex& index = *shared;
  const std::string cut = ask_take_chars(text, k_search_chars);
  // A blank at the end means the last word is finished; otherwise it may be only the start of a
  // word.
  const bool typing = !ends_in_white_space(cut);

  std::vector<std::string> words;
  for (const AskToken& token : ask_tokenize(cut)) {
    if (token.kind != AskTokenKind::Word) continue;
    // Stop words count towards this limit, since they are dropped only later.
    if (words.size() == k_search_words) break;
    words.push_back(without_apostrophes(token.lower));
  }

  std::vector<std::vector<AskWordMatch>> groups;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool being_typed = typing && i + 1 == words.size();
    // A stop word still being typed stays, as it may grow into a longer word.
    if (!being_typed && ask_is_stop_word(word)) continue;
    groups.push_back(ask_expand_word(index.vocabulary_words, ask_normalize_word(word), being_typed));
    add_stem_matches(groups.back(), index.vocabulary_words, ask_normalize_word(word));
    // A hyphenated word adds a group for each part of two bytes or more, besides its own: "x-ray"
    // gives "x-ray" and "ray". Parts are expanded as finished words, without stem matches.
    if (word.find('-') == std::string::npos) continue;
    std::size_t start = 0;
    while (start <= word.size()) {
      std::size_t end = word.find('-', start);
      if (end == std::string::npos) end = word.size();
      if (end - start >= 2)
        groups.push_back(ask_expand_word(index.vocabulary_words,
                                         ask_normalize_word(std::string_view(word).substr(start, end - start)), false));
      start = end + 1;
    }
  }

  std::vector<AskHit> hits = ask_rank_capabilities(index, groups);
  const std::string bonus_text = unicode::lower(unicode::trim_white_space(cut));
  std::string bonus_key = bonus_text;
  std::replace(bonus_key.begin(), bonus_key.end(), ' ', '_');
  for (AskHit& hit : hits) {
    const AskIndexEntry& entry = index.entries[hit.index];
    const std::vector<std::string>& name_words = index.name_words[hit.index].words;
    if (!name_words.empty()) {
      // Three times the mean of the best weight per name word: a two-word name with one word
      // matched at 0.7 gains 3 * 0.7 / 2 = 1.05.
      float sum = 0.0f;
      for (const std::string& word : name_words) {
        float best = 0.0f;
        for (const auto& group : groups)
          for (const AskWordMatch& m : group)
            if (m.word == word) best = std::max(best, m.weight);
        sum += best;
      }
      hit.score += 3.0f * sum / static_cast<float>(name_words.size());
    }
    // The whole text is compared here, not its words: "simple kriging" equals the key
    // "simple_kriging". The two bonuses never add up.
    if (!bonus_text.empty()) {
      if (bonus_key == unicode::lower(entry.key))
        hit.score += 10.0f;
      else if (unicode::utf8_count(bonus_text) >= 3 && unicode::lower(entry.name).find(bonus_text) != std::string::npos)
        hit.score += 3.0f;
    }
  }
  ask_sort_hits(index, hits);
  // Entries that hold every typed word that some entry holds come first and alone: "kriging variance"
  // lists the kriging page, not every page that speaks of a variance.
  std::size_t most = 0;
  std::vector<std::size_t> matched_groups;
  matched_groups.reserve(hits.size());
  for (const AskHit& hit : hits) {
    matched_groups.push_back(groups_matched(index.entries[hit.index], groups));
    most = std::max(most, matched_groups.back());
  }
  std::size_t kept = 0;
  // Compacts in place and keeps the sorted order: with counts 2, 1, 2 the first and third hits
  // stay. `kept` never passes `i`, so no unread hit is overwritten.
  for (std::size_t i = 0; i < hits.size(); ++i)
    if (matched_groups[i] == most) hits[kept++] = hits[i];
  hits.resize(kept);

  AskWordSet matched;
  for (const auto& group : groups)
    for (const AskWordMatch& m : group) matched.insert(m.word);

  Json result = Json::array();
  for (std::size_t i = 0; i < std::min(limit, hits.size()); ++i) {
    const AskIndexEntry& entry = index.entries[hits[i].index];
    const std::string& source = snippet_source(entry, matched);
    std::string snippet = ask_take_chars(source, k_snippet_chars);
    // Sizes are in bytes and differ only when the text was cut; the ellipsis comes on top of the
    // 160 characters.
    if (snippet.size() < source.size()) snippet += "\u2026";
    result.push_back(Json::object({{"key", entry.key},
                                   {"name", entry.name},
                                   {"kind", entry.kind},
                                   {"topic", entry.topic},
                                   {"score", ask_search_score(hits[i].score)},
                                   {"snippet", std::move(snippet)}}));
  }
  return json_write(result);
}

}  // namespace telvar
