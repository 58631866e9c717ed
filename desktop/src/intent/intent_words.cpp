/*
 * Compares a sentence's words either exactly, on their lower forms, or loosely, by a short key
 * that folds plurals, long endings and a few synonyms together. The list tests end in one linear
 * search, which the overloads reach by viewing their list as a span, while phrase matching
 * compares consecutive lower forms piece by piece. The joins turn words back into text from either
 * form. No state is kept between calls, and positions count words, not bytes.
 */
#include "intent/intent_words.h"

#include <algorithm>

#include "base/unicode.h"

namespace telvar::desktop {

namespace {

bool letter_or_digit(char32_t c) { return unicode::is_alphabetic(c) || unicode::is_numeric(c); }

}  // namespace

IntentWord intent_word(std::string_view typed) { return written_word(typed); }

std::string intent_word_key(std::string_view text) {
  auto decoded = unicode::utf8_decode(text);
  // Text that is not valid UTF-8 is treated as empty, so its key is empty too.
  const std::u32string chars = decoded ? *decoded : std::u32string();
  std::size_t first = 0;
  std::size_t last = chars.size();
  while (first < last && !letter_or_digit(chars[first])) ++first;
  while (last > first && !letter_or_digit(chars[last - 1])) --last;
  std::string key = unicode::lower(unicode::utf8_encode(std::u32string_view(chars).substr(first, last - first)));
  // The length test also keeps the look at the last but one byte in range. "gas" and "loss" stay
  // whole, while "coords" becomes "coord".
  if (key.size() > 3 && key.back() == 's' && key[key.size() - 2] != 's') key.pop_back();
  key = key.substr(0, unicode::utf8_offset(key, 6));
  // Words of one sense share a key, so that "the start azimuth" names the initial azimuth and "on
  // average" the mean; the short forms people type key as the whole word ("6 chars", "x coords").
  static constexpr std::pair<std::string_view, std::string_view> k_same_sense[] = {
      {"initia", "start"}, {"starti", "start"}, {"beginn", "start"},  {"final", "end"},
      {"ending", "end"},   {"averag", "mean"},  {"char", "charac"},   {"coord", "coordi"},
      {"dist", "distan"},  {"elev", "elevat"}};
  // The table is matched after the cut, so its left side must hold keys already shortened:
  // "averages" becomes "average", then "averag", then "mean". A longer spelling there would match
  // nothing.
  for (const auto& [word, sense] : k_same_sense)
    if (key == word) return std::string(sense);
  return key;
}

bool intent_any_word_key(const std::vector<IntentWord>& words, std::string_view text) {
  // A text without letters or digits has an empty key, which equals the key of a word that is only
  // punctuation.
  const std::string key = intent_word_key(text);
  for (const IntentWord& word : words)
    if (intent_word_key(word.lower) == key) return true;
  return false;
}

std::string intent_join_typed(const std::vector<IntentWord>& words) {
  std::string text;
  for (const IntentWord& word : words) {
    if (word.typed.empty()) continue;  // a word the reader supplied
    if (!text.empty()) text += ' ';
    text += word.typed;
  }
  return text;
}

std::string intent_join_lower(const std::vector<IntentWord>& words) {
  std::string text;
  // Unlike the typed join, this one keeps words whose typed form is empty, so supplied words count
  // when a whole sentence is compared with a phrase.
  for (const IntentWord& w : words) {
    if (!text.empty()) text += ' ';
    text += w.lower;
  }
  return text;
}

bool intent_has_word(const std::vector<IntentWord>& words, std::string_view word) {
  return std::any_of(words.begin(), words.end(), [&](const IntentWord& w) { return w.lower == word; });
}

bool intent_has_any_word(const std::vector<IntentWord>& words, std::initializer_list<std::string_view> list) {
  return intent_has_any_word(words, std::span<const std::string_view>(list.begin(), list.size()));
}

bool intent_has_any_word(const std::vector<IntentWord>& words, std::span<const std::string_view> list) {
  // Lower forms are compared whole, without the key, so list entries must be lower-case and a
  // plural needs its own entry.
  return std::any_of(words.begin(), words.end(), [&](const IntentWord& w) { return intent_listed(w.lower, list); });
}

bool intent_listed(std::string_view word, std::initializer_list<std::string_view> list) {
  return intent_listed(word, std::span<const std::string_view>(list.begin(), list.size()));
}

bool intent_listed(std::string_view word, std::span<const std::string_view> list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

std::vector<IntentWord> intent_words_between(const std::vector<IntentWord>& words, std::size_t from, std::size_t to) {
  to = std::min(to, words.size());
  // Bounding the start by the already bounded end makes a reversed or distant range empty: with 5
  // words, 7 to 9 becomes 5 to 5.
  from = std::min(from, to);
  return {words.begin() + static_cast<std::ptrdiff_t>(from), words.begin() + static_cast<std::ptrdiff_t>(to)};
}

std::optional<std::size_t> intent_find_phrase(const std::vector<IntentWord>& words, std::string_view phrase) {
  std::vector<std::string_view> pieces;
  for (std::size_t from = 0;;) {
    const std::size_t blank = phrase.find(' ', from);
    // The last piece has no blank after it and is stored before the loop ends, so even an empty
    // phrase yields one piece.
    pieces.push_back(phrase.substr(from, blank == std::string_view::npos ? std::string_view::npos : blank - from));
    if (blank == std::string_view::npos) break;
    from = blank + 1;
  }
  if (pieces.size() > words.size()) return std::nullopt;
  for (std::size_t at = 0; at + pieces.size() <= words.size(); ++at) {
    std::size_t k = 0;
    while (k < pieces.size() && words[at + k].lower == pieces[k]) ++k;
    if (k == pieces.size()) return at;
  }
  return std::nullopt;
}

std::optional<std::size_t> intent_leading_phrase_words(const std::vector<IntentWord>& words,
                                                       std::span<const std::string_view> phrases) {
  // An absent phrase gives an empty optional, which does not equal 0.
  const auto leads = [&](std::string_view phrase) { return intent_find_phrase(words, phrase) == 0u; };
  const auto first = std::find_if(phrases.begin(), phrases.end(), leads);
  if (first == phrases.end()) return std::nullopt;
  std::size_t covered = 0;
  for (auto it = first; it != phrases.end(); ++it) {
    if (it == first || leads(*it)) {
      // Blanks plus one is the phrase's word count. For "set the lat", the phrases "set" and "set
      // the" give 2 in either order.
      covered = std::max<std::size_t>(covered, static_cast<std::size_t>(std::count(it->begin(), it->end(), ' ')) + 1);
    }
  }
  return covered;
}

}  // namespace telvar::desktop
