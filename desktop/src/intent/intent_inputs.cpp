#include "intent/intent_inputs.h"

#include <algorithm>

#include "base/unicode.h"

namespace telvar::desktop {

namespace {

constexpr std::string_view k_stop_words[] = {
    "the", "a",     "an",     "of",  "for",    "to",        "my",      "this", "that", "its",
    "it's", "please", "value", "me", "on",     "in",        "at",      "is",   "be",   "and",
    "now", "input", "field",  "box", "number", "parameter", "setting", "so",   "with", "by",
    "some", "just", "again",  "there", "here", "your",      "one",
};

bool letter_or_digit(char32_t c) { return unicode::is_alphabetic(c) || unicode::is_numeric(c); }

// The "s" of a possessive ("the zone's meridian", "Moran's I") says whose, not what: it is no key, or it
// would name whatever has a lone "S" in its meaning ("N or S"). `piece` starts at `from` in `text`.
bool possessive_s(std::string_view text, std::size_t from, std::string_view piece) {
  if (piece != "s" && piece != "S") return false;
  return (from >= 1 && text[from - 1] == '\'') || (from >= 3 && text.substr(from - 3, 3) == "\u2019");
}

bool has_letter_or_digit(std::string_view text) {
  for (std::size_t at = 0; at < text.size();)
    if (letter_or_digit(unicode::utf8_next(text, at))) return true;
  return false;
}

bool contains(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool holds_all(const std::vector<std::string>& keys, const std::vector<std::string>& wanted) {
  return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& key) { return contains(keys, key); });
}

// One character names only its own case ("a", "V"); a longer symbol is named in any case.
bool names_symbol(const IntentWord& word, const std::string& symbol) {
  if (unicode::utf8_count(symbol) == 1) return word.typed == symbol;
  return word.lower == unicode::lower(symbol);
}

// The keys of a meaning's head, the words before its first linking word: "population densities" of
// "population densities at those distances", what it is, not what it is qualified by.
std::vector<std::string> head_keys(std::string_view meaning) {
  static constexpr std::string_view k_linking[] = {"at", "of", "in", "from", "for", "with", "per", "on", "to",
                                                   "between", "along", "by", "within", "across", "over"};
  std::size_t end = meaning.find('(');
  for (std::size_t at = 0; at < meaning.size();) {
    const std::size_t space = meaning.find(' ', at);
    const std::size_t stop = space == std::string_view::npos ? meaning.size() : space;
    if (at > 0 && intent_listed(meaning.substr(at, stop - at), k_linking)) {
      end = std::min(end, at);
      break;
    }
    if (space == std::string_view::npos) break;
    at = space + 1;
  }
  return intent_text_keys(meaning.substr(0, std::min(end, meaning.size())));
}

// The keys of a meaning less what its brackets add ("latitude (decimal degrees)" is "latitude"): the
// words that say what the input is, not its unit or its range.
std::vector<std::string> unbracketed_keys(std::string_view meaning) {
  std::string plain;
  int depth = 0;
  for (char c : meaning) {
    if (c == '(') ++depth;
    else if (c == ')' && depth > 0) --depth;
    else if (depth == 0) plain += c;
  }
  return intent_text_keys(plain);
}

// "lat" for the list "lats", "lon" for "lons": a list's symbol named by its singular.
bool names_list_singular(const IntentWord& word, const IntentField& input) {
  const bool list = input.type == "vector" || input.type == "matrix" || input.type == "edges";
  return list && word.lower.size() >= 2 && word.lower + "s" == unicode::lower(input.symbol);
}

IntentInputFound symbol_pass_result(const IntentField& input, const std::vector<std::string>& keys) {
  const std::string symbol_key = intent_word_key(input.symbol);
  const std::vector<std::string>& meaning_keys = input.meaning_keys;
  for (const std::string& key : keys)
    if (key != symbol_key && !contains(meaning_keys, key) && key != "input" && key != "value") return IntentNoInput{};
  return &input;
}

}  // namespace

std::span<const std::string_view> intent_stop_words() { return k_stop_words; }

std::vector<std::string> intent_content_words(const std::vector<std::string>& lower_words) {
  std::vector<std::string> content;
  for (const std::string& word : lower_words)
    if (!intent_listed(word, k_stop_words) && has_letter_or_digit(word))
      content.push_back(word);
  return content;
}

std::vector<std::string> intent_query_keys(const std::vector<std::string>& content_words) {
  std::vector<std::string> keys;
  for (const std::string& word : content_words)
    for (std::size_t from = 0;;) {
      // "moran's" keys as the meaning "Moran's I" does: "moran" alone, the possessive no word of its own.
      const std::size_t hyphen = word.find_first_of("-'", from);
      const std::string_view piece =
          std::string_view(word).substr(from, hyphen == std::string::npos ? std::string::npos : hyphen - from);
      std::string key = intent_word_key(piece);
      if (!key.empty() && !possessive_s(word, from, piece)) keys.push_back(std::move(key));
      if (hyphen == std::string::npos) break;
      from = hyphen + 1;
    }
  return keys;
}

std::vector<std::string> intent_text_keys(std::string_view text) {
  std::vector<std::string> keys;
  std::size_t run = 0;
  const auto add = [&](std::size_t end) {
    const std::string_view piece = text.substr(run, end - run);
    if (!piece.empty() && !possessive_s(text, run, piece)) keys.push_back(intent_word_key(piece));
  };
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t here = at;
    if (!letter_or_digit(unicode::utf8_next(text, at))) {
      add(here);
      run = at;
    }
  }
  add(text.size());
  return keys;
}

bool intent_same_stem(std::string_view key, std::string_view other) {
  return key == other || (key.size() >= 5 && other.size() >= 5 && key.substr(0, 5) == other.substr(0, 5));
}

std::vector<const IntentAnswerValue*> intent_values_named_exactly(const std::vector<IntentAnswerValue>& values,
                                                                  const std::vector<std::string>& keys) {
  std::vector<const IntentAnswerValue*> named;
  for (const IntentAnswerValue& value : values)
    if (intent_text_keys(value.meaning) == keys) named.push_back(&value);
  return named;
}

std::vector<const IntentAnswerValue*> intent_values_named(const std::vector<IntentAnswerValue>& values,
                                                          const std::vector<std::string>& keys) {
  std::vector<const IntentAnswerValue*> named;
  if (keys.empty()) return named;
  for (const IntentAnswerValue& value : values)
    if (holds_all(intent_text_keys(value.meaning), keys)) named.push_back(&value);
  return named;
}

bool intent_names_a_symbol(const std::vector<IntentField>& inputs, const IntentWord& word) {
  return std::any_of(inputs.begin(), inputs.end(), [&](const IntentField& input) { return names_symbol(word, input.symbol); });
}

const IntentField* intent_last_set_field(const IntentScreen& screen) {
  if (!screen.last_set_input) return nullptr;
  const auto found = std::find_if(screen.fields.begin(), screen.fields.end(),
                                  [&](const IntentField& f) { return f.symbol == *screen.last_set_input; });
  return found == screen.fields.end() ? nullptr : &*found;
}

IntentInputFound intent_find_input(const std::vector<IntentField>& inputs, const std::vector<IntentWord>& words) {
  if (inputs.empty() || words.empty()) return IntentNoInput{};
  std::vector<std::string> lower_words;
  for (const IntentWord& word : words) lower_words.push_back(word.lower);
  const std::vector<std::string> keys = intent_query_keys(intent_content_words(lower_words));

  for (const IntentWord& word : words)
    for (const IntentField& input : inputs)
      if (names_symbol(word, input.symbol)) return symbol_pass_result(input, keys);
  for (const IntentWord& word : words)
    for (const IntentField& input : inputs)
      if (names_list_singular(word, input)) return symbol_pass_result(input, keys);

  if (keys.empty()) return IntentNoInput{};
  std::vector<const IntentField*> candidates;
  std::vector<const IntentField*> exact;
  for (const IntentField& input : inputs) {
    const std::vector<std::string>& meaning_keys = input.meaning_keys;
    // A symbol of words ("observer_height") is named by its words as well as by its meaning's.
    const std::vector<std::string> symbol_keys =
        input.symbol.find('_') != std::string::npos ? intent_text_keys(input.symbol) : std::vector<std::string>();
    std::vector<std::string> named_by = meaning_keys;
    named_by.insert(named_by.end(), symbol_keys.begin(), symbol_keys.end());
    if (named_by.empty() || !holds_all(named_by, keys)) continue;
    candidates.push_back(&input);
    if (meaning_keys == keys || symbol_keys == keys || unbracketed_keys(input.meaning) == keys) exact.push_back(&input);
  }
  if (candidates.empty()) return IntentNoInput{};
  if (candidates.size() == 1) return candidates.front();
  if (exact.size() == 1) return exact.front();
  // "distances" beside "distances from the centre" and "densities at those distances": the one whose head
  // the words name.
  std::vector<const IntentField*> by_head;
  for (const IntentField* candidate : candidates)
    if (holds_all(head_keys(candidate->meaning), keys)) by_head.push_back(candidate);
  if (by_head.size() == 1) return by_head.front();
  std::string listed;
  for (const IntentField* candidate : candidates) {
    if (!listed.empty()) listed += ", ";
    listed += candidate->symbol + " (" + candidate->meaning + ")";
  }
  return IntentMessage{"\"" + intent_join_typed(words) + "\" fits more than one input: " + listed +
                       "; name it by its symbol"};
}

}  // namespace telvar::desktop
