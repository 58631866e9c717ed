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

const std::string& snippet_source(const AskIndexEntry& entry, const AskWordSet& matched) {
  if (!matched.empty())
    for (const std::string& phrase : entry.phrases)
      for (const std::string& word : ask_content_words(phrase))
        if (matched.contains(word)) return phrase;
  return entry.method;
}

}  // namespace

double ask_search_score(float score) { return std::round(static_cast<double>(score) * 1000.0) / 1000.0; }

std::string ask_take_chars(std::string_view text, std::size_t n) {
  return std::string{text.substr(0, unicode::utf8_offset(text, n))};
}

std::string ask_search(const Model& model, std::string_view text, std::size_t limit) {
  const std::shared_ptr<const AskIndex> shared = ask_index_get(model);
  const AskIndex& index = *shared;
  const std::string cut = ask_take_chars(text, k_search_chars);
  const bool typing = !ends_in_white_space(cut);

  std::vector<std::string> words;
  for (const AskToken& token : ask_tokenize(cut)) {
    if (token.kind != AskTokenKind::Word) continue;
    if (words.size() == k_search_words) break;
    words.push_back(without_apostrophes(token.lower));
  }

  std::vector<std::vector<AskWordMatch>> groups;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool being_typed = typing && i + 1 == words.size();
    if (!being_typed && ask_is_stop_word(word)) continue;
    groups.push_back(ask_expand_word(index.vocabulary_words, ask_normalize_word(word), being_typed));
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
    if (!bonus_text.empty()) {
      if (bonus_key == unicode::lower(entry.key))
        hit.score += 10.0f;
      else if (unicode::utf8_count(bonus_text) >= 3 && unicode::lower(entry.name).find(bonus_text) != std::string::npos)
        hit.score += 3.0f;
    }
  }
  ask_sort_hits(index, hits);

  AskWordSet matched;
  for (const auto& group : groups)
    for (const AskWordMatch& m : group) matched.insert(m.word);

  Json result = Json::array();
  for (std::size_t i = 0; i < std::min(limit, hits.size()); ++i) {
    const AskIndexEntry& entry = index.entries[hits[i].index];
    const std::string& source = snippet_source(entry, matched);
    std::string snippet = ask_take_chars(source, k_snippet_chars);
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
