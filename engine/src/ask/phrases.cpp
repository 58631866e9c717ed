#include "ask/phrases.h"

#include <algorithm>
#include <cctype>

#include "ask/written_values.h"
#include "base/unicode.h"
#include "solve/pack.h"

namespace telvar {

// --- Word tables ---

const std::array<std::string_view, 14> k_ask_question_words = {"how",      "what",     "find",      "give",     "which",
                                                             "state",    "obtain",   "compute",   "express",  "predict",
                                                             "estimate", "evaluate", "calculate", "determine"};

const std::array<std::string_view, 51> k_ask_lead_words = {
    "verify",   "check",  "show", "prove", "decide", "test",  "confirm", "is",    "are",     "does",
    "do",       "can",    "will", "would", "should", "could", "if",      "given", "suppose", "assume",
    "consider", "let",    "use",  "using", "with",   "for",   "in",      "a",     "an",      "there",
    "we",       "i",      "you",  "they",  "it",     "here",  "this",    "that",  "these",   "those",
    "imagine",  "assess", "tell", "say",   "on",     "at",    "after",   "when",  "two",     "three",
    "keep"};

const std::array<std::string_view, 31> k_ask_head_fillers = {
    "a",        "is",        "an",        "be",          "are",          "was",    "the",    "its",   "am", "my",
    "new",      "were",      "this",      "that",        "will",         "much",   "many",   "their",
    "these",    "would",     "value",     "exact",       "total",        "values", "needed", "required",
    "expected", "resulting", "numerical", "approximate", "corresponding"};

const std::array<std::string_view, 59> k_ask_connectives = {
    "given",  "with", "when",   "if",     "where",  "using", "that",   "which", "whose",  "assuming", "for",
    "from",   "of",   "in",     "at",     "to",     "by",    "on",     "after", "before", "under",    "between",
    "while",  "as",   "than",   "and",    "or",     "is",    "are",    "was",   "were",   "be",       "will",
    "does",   "do",   "would",  "should", "can",    "could", "must",   "has",   "have",   "had",      "about",
    "around", "over", "across", "among",  "within", "per",   "versus", "vs",    "into",   "onto",     "through",
    // "the tile holding 35.7 N 139.7 E": what holds the values ends the phrase, as "with" does.
    "holding", "holds", "containing", "contains"};

const std::array<std::string_view, 5> k_ask_link_words = {"of", "in", "for", "about", "around"};

const std::array<std::string_view, 10> k_ask_qualifier_skips = {"a",   "an",   "of",   "the",   "its",
                                                              "for", "this", "each", "these", "their"};

// ("the y coordinate", "the north component": words of a value's kind, beside the word naming it.)
const std::array<std::string_view, 28> k_ask_collection_words = {
    "set",    "data",   "list",    "item",    "value",     "given",      "score",       "point",      "these",
    "those",  "above",  "below",   "entry",   "group",     "sample",     "number",      "series",     "result",
    "figure", "record", "dataset", "reading", "following", "collection", "observation", "measurement",
    "coordinate", "component"};

namespace {

// "below" is not one: "40 m below the ellipsoid" turns the sign of the height it follows.
constexpr std::array<std::string_view, 17> k_relation_words = {
    "along", "across", "through",   "towards",   "toward",   "around", "over",     "via",    "onto",
    "into",  "beyond", "past",      "above",     "containing", "contains", "holding", "enclosing"};

template <std::size_t N>
bool in_table(const std::array<std::string_view, N>& table, std::string_view word) {
  return std::find(table.begin(), table.end(), word) != table.end();
}

bool is_word(const AskToken& token) { return token.kind == AskTokenKind::Word; }

// "Buenos", not "UTM": a word written as a name, a capital and then small letters.
bool is_title_word(const AskToken& token) {
  return ask_is_capitalised(token) && unicode::lower(token.text) != token.text &&
         std::any_of(token.text.begin() + 1, token.text.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
         std::none_of(token.text.begin() + 1, token.text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// After a place's name, the tokens of its coordinates ("-34.6 -58.4", "34.6 S, 58.4 W"): the index of the
// first token past them, or `from` when no number starts there.
std::size_t past_coordinates(const std::vector<AskToken>& tokens, std::size_t from, std::size_t stop) {
  std::size_t k = from;
  const auto signed_number = [&](std::size_t i) {
    return tokens[i].kind == AskTokenKind::Number ||
           (tokens[i].kind == AskTokenKind::Sign && (tokens[i].text == "-" || tokens[i].text == "+") && i + 1 < stop &&
            tokens[i + 1].kind == AskTokenKind::Number);
  };
  if (k >= stop || !signed_number(k)) return from;
  int numbers = 0;  // a latitude and a longitude at least
  while (k < stop) {
    const AskToken& t = tokens[k];
    const bool compass = is_word(t) && (t.lower == "n" || t.lower == "s" || t.lower == "e" || t.lower == "w");
    numbers += t.kind == AskTokenKind::Number ? 1 : 0;
    if (t.kind == AskTokenKind::Number || compass || t.text == "," || t.text == "\xC2\xB0" || signed_number(k)) ++k;
    else break;
  }
  return numbers >= 2 ? k : from;
}

}  // namespace

// "what's" asks as "what" does.
bool ask_is_question_word(std::string_view word) {
  if (word.ends_with("'s")) word.remove_suffix(2);
  return in_table(k_ask_question_words, word);
}

bool ask_is_relation_word(std::string_view word) { return in_table(k_relation_words, word); }

bool ask_is_nearness_word(std::string_view word) {
  static constexpr std::array<std::string_view, 6> k_nearness_words = {"near", "nearby", "close", "beside", "off", "by"};
  return in_table(k_nearness_words, word);
}

bool ask_is_verb_before_object(const std::vector<AskToken>& tokens, std::size_t i) {
  static constexpr std::array<std::string_view, 8> k_objects = {"a", "an", "the", "me", "us", "you", "my", "our"};
  if (i + 1 >= tokens.size() || !is_word(tokens[i])) return false;
  // "separates Lisbon": a place's name as the object.
  const AskToken& next = tokens[i + 1];
  const bool named = ask_is_capitalised(next) && unicode::utf8_count(next.text) >= 2;
  if (!named && !in_table(k_objects, next.lower)) return false;
  const std::string& w = tokens[i].lower;
  return w.size() >= 4 && w.ends_with('s') && !w.ends_with("ss") && !ask_is_stop_word(w) &&
         w.find('\'') == std::string::npos;
}

std::string ask_without_apostrophes(std::string_view word) {
  std::string out{word};
  std::erase(out, '\'');
  return out;
}
bool ask_is_collection_word(std::string_view word) { return in_table(k_ask_collection_words, word); }

// --- The asked clause and its phrase ---

std::pair<std::size_t, std::size_t> ask_question_start(const std::vector<AskToken>& tokens) {
  if (tokens.empty()) return {0, 0};
  std::size_t start = 0;
  bool asking = false;
  // "1 to what", "1 in how many": the unknown of an asked fraction, not where the asking starts.
  const auto fraction_unknown = [&](std::size_t i) {
    return i >= 2 && tokens[i - 2].text == "1" && (tokens[i - 1].lower == "to" || tokens[i - 1].lower == "in");
  };
  const auto closes = [&](std::size_t i) {
    return ask_ends_sentence(tokens[i]) || (tokens[i].kind == AskTokenKind::Sign && tokens[i].text == ";");
  };
  // "Give it in kilometres.", "Express the answer in metres.": a sentence of none but asking words, stop
  // words and units says the unit the answer is wanted in; the asking is in a sentence before it.
  const auto names_unit_only = [&](std::size_t from) {
    bool unit = false;
    for (std::size_t i = from; i < tokens.size() && !closes(i); ++i) {
      if (!is_word(tokens[i])) return false;
      const std::string& w = tokens[i].lower;
      if (written_unit_word(tokens[i].text)) unit = true;
      else if (!ask_is_question_word(w) && !ask_is_stop_word(w)) return false;
    }
    return unit;
  };
  std::optional<std::size_t> before_unit;  // the last asking word of a sentence before the one at `start`
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (is_word(tokens[i]) && ask_is_question_word(tokens[i].lower) && !fraction_unknown(i)) {
      if (asking && std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.begin() + static_cast<std::ptrdiff_t>(i),
                                ask_ends_sentence))
        before_unit = start;
      start = i;
      asking = true;
    }
  if (asking && before_unit && names_unit_only(start)) start = *before_unit;
  // "Four tracts with ... residents. Index of dissimilarity?": with no asking word, the sentence that ends
  // in the question mark is the one that asks.
  // A ";" there parts the items of a list, not sentences.
  if (!asking && tokens.back().kind == AskTokenKind::Sign && tokens.back().text == "?")
    for (std::size_t i = tokens.size() - 1; i-- > 0;)
      if (ask_ends_sentence(tokens[i])) {
        start = i + 1;
        break;
      }
  std::size_t end = tokens.size();
  for (std::size_t i = start + 1; i < tokens.size(); ++i)
    if (closes(i)) {
      end = i;
      break;
    }
  return {start, end};
}

AskPhraseWords ask_phrase_words(const std::vector<AskToken>& tokens, std::size_t start, std::size_t limit,
                                bool past_glosses) {
  const std::size_t stop = std::min(limit, tokens.size());
  AskPhraseWords phrase;
  bool named = false;  // every head word so far is written as a name
  std::size_t p = start;
  for (; p < stop && phrase.head.size() < 8; ++p) {
    const AskToken& token = tokens[p];
    if (phrase.head.empty()) {
      // "the 9-character geohash", "a 30-metre grid": a number glued by a hyphen to a word is a measure
      // of the thing named after it.
      if (token.kind == AskTokenKind::Number && p + 2 < stop && tokens[p + 1].text == "-" &&
          !tokens[p + 1].blank_before && is_word(tokens[p + 2]) && !tokens[p + 2].blank_before) {
        p += 2;
        continue;
      }
      if (token.kind == AskTokenKind::Number) continue;
      if (token.kind == AskTokenKind::Sign && (token.text == "'" || token.text == "%")) continue;
      if (!is_word(token)) break;
      std::string w = ask_without_apostrophes(token.lower);
      if (in_table(k_ask_head_fillers, w)) continue;
      // "Denver's (39.74, -104.99) easting": a place's name and its coordinates before the asked word.
      if (ask_is_capitalised(token) && token.lower.ends_with("'s") && p + 1 < stop &&
          tokens[p + 1].kind == AskTokenKind::Group) {
        ++p;
        continue;
      }
      if (ask_is_capitalised(token) && token.lower.ends_with("'s") && p + 1 < stop && tokens[p + 1].text == "(") {
        std::size_t close = p + 2;
        while (close < stop && tokens[close].text != ")" && tokens[close].text != "(") ++close;
        if (close < stop && tokens[close].text == ")") {
          p = close;
          continue;
        }
      }
      named = is_title_word(token);
      phrase.head.push_back(std::move(w));
      phrase.typed.push_back(ask_without_apostrophes(unicode::lower(token.text)));
      continue;
    }
    // "its Earth-centred (ECEF) Z coordinate": in a question, a single word in brackets after a head word
    // glosses the words before it; the phrase goes on after it.
    if (past_glosses && token.text == "(" && p + 3 < stop && is_word(tokens[p + 1]) && tokens[p + 2].text == ")" && is_word(tokens[p + 3])) {
      p += 2;
      continue;
    }
    if (!is_word(token)) {
      // "Buenos Aires -34.6037 -58.3816 UTM easting": a place's name and its coordinates before the asked words.
      const std::size_t past = named ? past_coordinates(tokens, p, stop) : p;
      if (past == p || past >= stop || !is_word(tokens[past])) break;
      phrase.head.clear();
      phrase.typed.clear();
      p = past - 1;
      named = false;
      continue;
    }
    std::string w = ask_without_apostrophes(token.lower);
    if (in_table(k_ask_connectives, w) || ask_is_verb_before_object(tokens, p)) break;
    named = named && is_title_word(token);
    phrase.head.push_back(std::move(w));
    phrase.typed.push_back(ask_without_apostrophes(unicode::lower(token.text)));
  }
  if (p >= stop || !in_table(k_ask_link_words, tokens[p].lower)) return phrase;
  for (std::size_t q = p + 1; q < stop && phrase.qualifier.size() < 6; ++q) {
    if (!is_word(tokens[q])) break;
    std::string w = ask_without_apostrophes(tokens[q].lower);
    if (in_table(k_ask_qualifier_skips, w)) continue;
    if (in_table(k_ask_connectives, w)) break;
    phrase.qualifier.push_back(std::move(w));
    phrase.typed_qualifier.push_back(ask_without_apostrophes(unicode::lower(tokens[q].text)));
  }
  return phrase;
}

std::vector<std::string> ask_asked_words(const std::vector<AskToken>& tokens) {
  const auto [start, end] = ask_question_start(tokens);
  if (start < tokens.size() && is_word(tokens[start]) && ask_is_question_word(tokens[start].lower))
    return ask_phrase_words(tokens, start + 1, end, true).head;
  if (start >= tokens.size() || !is_word(tokens[start]) || in_table(k_ask_lead_words, tokens[start].lower)) return {};
  return ask_phrase_words(tokens, start, end, true).head;
}

// --- Naming words ---

AskWordSet ask_input_words(const InputSpec& input) {
  AskWordSet set;
  ask_word_set_extend(set, ask_content_words(input.meaning));
  ask_word_set_extend(set, ask_content_words(ask_gloss_of_text(input.meaning)));
  // "central meridian": the longitude of a projection's centre.
  if (set.contains("longitude") && set.contains("central")) ask_word_set_insert(set, "meridian");
  ask_add_symbol_pieces(set, input.symbol);
  return set;
}

std::vector<std::vector<std::string>> ask_input_names(const InputSpec& input) {
  std::vector<std::vector<std::string>> names(2);
  for (const AskToken& token : ask_tokenize(unicode::lower(input.meaning))) {
    if (token.kind != AskTokenKind::Word) break;
    names[0].push_back(ask_normalize_word(token.lower));
  }
  for (const std::string& piece : ask_words_of_text(input.symbol)) names[1].push_back(ask_normalize_word(piece));
  std::erase_if(names, [](const std::vector<std::string>& name) {
    return std::count_if(name.begin(), name.end(), [](const std::string& w) { return !ask_is_stop_word(w); }) < 2 ||
           ask_is_stop_word(name.back()) || ask_is_stop_word(name.front());
  });
  return names;
}

// The unit a pure-number input's meaning states in its closing brackets: "W/(m^2 sr um)" of "spectral
// radiance (W/(m^2 sr um))". Ranges and notes there ("0-1", "decimal degrees") are no unit.
std::string ask_stated_unit(const InputSpec& input) {
  const std::string& meaning = input.meaning;
  if (!meaning.ends_with(')')) return {};
  int depth = 0;
  for (std::size_t k = meaning.size(); k > 0; --k) {
    const char c = meaning[k - 1];
    depth += c == ')' ? 1 : c == '(' ? -1 : 0;
    if (depth != 0) continue;
    const std::string inner = meaning.substr(k, meaning.size() - k - 1);
    std::string bare;  // without its powers ("m^2")
    for (std::size_t i = 0; i < inner.size(); ++i) {
      if (inner[i] != '^') {
        bare += inner[i];
        continue;
      }
      while (i + 1 < inner.size() && (std::isdigit(static_cast<unsigned char>(inner[i + 1])) || inner[i + 1] == '-'))
        ++i;
    }
    if (bare.find_first_of("0123456789<>=+,:") != std::string::npos || inner.find("degrees") != std::string::npos ||
        inner.find("units") != std::string::npos || inner.find("usual") != std::string::npos)
      return {};
    return inner;
  }
  return {};
}

void ask_add_symbol_pieces(AskWordSet& set, std::string_view symbol) {
  const std::string lowered = unicode::lower(symbol);
  std::size_t at = 0;
  std::string_view piece;
  while (ask_str_split_next(lowered, '_', at, piece))
    if (!piece.empty()) ask_word_set_insert(set, ask_normalize_word(piece));
}

namespace {

// Words people use for what a capability names otherwise, in their normalised forms, with the word of
// the capability's own that they ask for: a journey from a place, or keeping a bearing, asks where it
// ends, a satellite seen from the ground asks the look angles, the nodes a place can reach ask the nodes a
// service area reached, the form or format a value is written in is its notation, a superlative of size
// the minimum or the maximum.
struct AskAskedWords {
  std::array<std::string_view, 16> words;
  std::string_view asks;
};
constexpr std::array<AskAskedWords, 7> k_ask_asked_words = {{
    {{"go", "travel", "heading", "sail", "fly", "walk", "drive", "leave", "leaving", "starting", "steer", "journey",
      "voyage", "travelling", "keep", "arrive"},
     "destination"},
    {{"satellite", "geostationary", "dish", "antenna", "horizon", "sky"}, "look"},
    {{"reach", "reachable"}, "reached"},
    {{"compass"}, "bearing"},
    {{"form", "format"}, "notation"},
    // A superlative of size asks the extreme: "the smallest total distance" is the minimum one.
    {{"smallest", "lowest", "least", "fewest"}, "minimum"},
    {{"largest", "greatest", "biggest", "highest", "most"}, "maximum"},
}};

}  // namespace

std::optional<std::string_view> ask_word_asks(std::string_view word) {
  for (const AskAskedWords& row : k_ask_asked_words)
    if (!word.empty() && std::find(row.words.begin(), row.words.end(), word) != row.words.end()) return row.asks;
  return std::nullopt;
}

std::vector<std::string> ask_words_of_text(std::string_view text) {
  std::string lowered = unicode::lower(text);
  std::replace(lowered.begin(), lowered.end(), '-', ' ');
  std::replace(lowered.begin(), lowered.end(), '_', ' ');
  std::vector<std::string> words;
  for (const AskToken& token : ask_tokenize(lowered))
    if (is_word(token)) words.push_back(ask_without_apostrophes(token.lower));
  return words;
}

std::vector<AskWordPiece> ask_name_words(std::string_view text) {
  std::vector<AskWordPiece> pieces;
  for (const AskToken& token : ask_tokenize(text)) {
    if (!is_word(token)) continue;
    std::string w = ask_without_apostrophes(token.lower);
    if (w.find('-') == std::string::npos) {
      std::string n = ask_normalize_word(w);
      if (ask_is_content_word(n) && !ask_is_stop_word(w)) pieces.push_back({std::move(n), std::nullopt});
      continue;
    }
    std::size_t at = 0;
    std::string_view piece;
    while (ask_str_split_next(w, '-', at, piece)) {
      std::string n = ask_normalize_word(piece);
      if (ask_is_content_word(n)) pieces.push_back({std::move(n), w});
    }
  }
  return pieces;
}

bool ask_is_content_word(std::string_view word) {
  return unicode::utf8_count(word) >= 3 && !ask_is_stop_word(word) && !ask_is_collection_word(word);
}

void ask_add_content_word(AskWordSet& set, std::string_view word) {
  std::string n = ask_normalize_word(word);
  if (!ask_is_stop_word(n) && !ask_is_collection_word(n)) ask_word_set_insert(set, std::move(n));
}

std::optional<std::string> ask_content_word_filter_next(std::span<const std::string> words, std::size_t& pos,
                                                        const AskWordSet& excluded) {
  while (pos < words.size()) {
    const std::string& w = words[pos++];
    if (ask_is_content_word(w) && !excluded.contains(w)) return w;
  }
  return std::nullopt;
}

AskWordSet ask_word_set_from(std::vector<std::string> words) {
  AskWordSet set;
  ask_word_set_extend(set, std::move(words));
  return set;
}

std::size_t ask_word_set_overlap(const AskWordSet& a, const AskWordSet& b) {
  std::size_t count = 0;
  for (const std::string& w : a) count += b.contains(w) ? 1 : 0;
  return count;
}

std::vector<std::string> ask_question_words(const std::vector<AskToken>& tokens) {
  std::vector<std::string> words;
  for (const AskToken& token : tokens) {
    if (!is_word(token)) continue;
    std::size_t at = 0;
    std::string_view piece;
    while (ask_str_split_next(token.lower, '-', at, piece)) {
      std::string w = ask_without_apostrophes(piece);
      if (!w.empty()) words.push_back(std::move(w));
    }
  }
  return words;
}

}  // namespace telvar
