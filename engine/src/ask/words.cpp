/*
 * Reduces text to canonical words that can be compared for equality, and trims the polite wrapping
 * from a question. ask_content_words cuts the text into tokens, puts each word through
 * ask_normalize_word and drops the stop words; ask_gloss_of_text looks up its results, so a gloss
 * term must be listed in normalised form. ask_trim_question works apart from these, on the tokens
 * themselves. The tables hold lower-case words and are matched exactly, so words must arrive
 * lower-cased.
 */
#include "ask/words.h"

#include <algorithm>

#include "base/unicode.h"

namespace telvar {

// The length is fixed here and in the header: an entry too many does not compile, and one too few
// leaves an empty entry that makes the empty word a stop word.
const std::array<std::string_view, 110> k_ask_stop_words = {
    "a", "an", "the", "of", "in", "on", "at", "to", "for", "and", "or", "is", "are", "was", "were", "be",
    "been", "by", "with", "from", "as", "that", "this", "these", "those", "it", "its", "what", "which",
    "who", "whom", "find", "compute", "calculate", "determine", "given", "give", "using", "use", "how",
    "does", "do", "if", "when", "where", "there", "then", "than", "into", "per", "has", "have", "had",
    "will", "would", "can", "could", "should", "must", "we", "you", "your", "our", "i", "me", "my", "they",
    "their", "he", "she", "his", "her", "them", "so", "such", "each", "any", "all", "some", "about",
    "after", "before", "over", "under", "between", "through", "during", "out", "up", "down", "off", "not",
    "no", "only", "also", "very", "just", "please", "evaluate", "obtain", "get", "whats", "what's", "let",
    "suppose", "assume", "consider", "value", "result", "answer"};

namespace {

struct Greek {
  std::string_view letter, name;
};
constexpr Greek k_greek[] = {
    {"\u03C3", "sigma"}, {"\u03BC", "mu"},    {"\u00B5", "mu"},    {"\u03BB", "lambda"},
    {"\u03B1", "alpha"}, {"\u03B2", "beta"},  {"\u03C1", "rho"},   {"\u03B8", "theta"},
    {"\u03C9", "omega"}, {"\u03B4", "delta"}, {"\u0394", "delta"}, {"\u03C0", "pi"},
};

// An empty second word marks a phrase of one word.
constexpr std::array<std::array<std::string_view, 2>, 19> k_courtesy = {{
    {"please", ""}, {"can", "you"}, {"could", "you"}, {"what", "is"}, {"what", "are"}, {"what's", ""},
    {"whats", ""}, {"find", ""}, {"compute", ""}, {"calculate", ""}, {"determine", ""}, {"evaluate", ""},
    {"give", ""}, {"get", ""}, {"obtain", ""}, {"tell", "me"}, {"work", "out"}, {"me", ""}, {"the", ""},
}};

// Plurals of the field that drop no plain "s" ("connectivity indices" asks of an "index").
constexpr std::array<std::array<std::string_view, 2>, 5> k_irregular_plurals = {{
    {"indices", "index"}, {"vertices", "vertex"}, {"matrices", "matrix"}, {"radii", "radius"}, {"axes", "axis"},
}};

}  // namespace

bool ask_is_stop_word(std::string_view word) {
  return std::find(k_ask_stop_words.begin(), k_ask_stop_words.end(), word) != k_ask_stop_words.end();
}

std::string ask_normalize_word(std::string_view word) {
  for (const Greek& g : k_greek)
    if (word == g.letter) return std::string(g.name);
  // Without this exception the plural rule below would turn "times" into "time".
  if (word == "times") return std::string(word);
  for (const auto& [plural, one] : k_irregular_plurals)
    if (word == plural) return std::string(one);
  // Lengths count characters, not bytes, and the minimums spare short words: "noise" has five, so
  // its "ise" stays.
  const std::size_t n = unicode::utf8_count(word);
  // "standardised", "standardized", "standardizes": one verb in either spelling and any of its forms.
  if (n >= 8)
    for (std::string_view ending : {"ising", "izing", "ised", "ized", "ises", "izes", "ise", "ize"})
      if (word.ends_with(ending)) return std::string(word.substr(0, word.size() - ending.size())) + "ize";
  // This must precede the plain "s" rule, or "queries" would become "querie" and not "query";
  // "ties", with four characters, falls through to that rule and gives "tie".
  if (n >= 5 && word.ends_with("ies")) return std::string(word.substr(0, word.size() - 3)) + "y";
  // The excluded endings keep singulars such as "class", "radius" and "axis" whole.
  if (n >= 4 && word.ends_with('s') && !word.ends_with("ss") && !word.ends_with("us") && !word.ends_with("is"))
    return std::string(word.substr(0, word.size() - 1));
  return std::string(word);
}

namespace {

struct TermGloss {
  std::string_view term;
  std::array<std::string_view, 4> plain;
};
constexpr std::array<TermGloss, 3> k_term_glosses = {{
    {"geodesic", {"shortest", "path", "route", "earth"}},
    // A camera's focal length is its lens's ("a 16 mm lens").
    {"focal", {"lens"}},
    // A projection's centre is its origin (the tangent point of a plane touching the globe there), and its
    // longitude the central meridian.
    {"centre", {"origin", "central", "center", "tangent"}},
}};

}  // namespace

std::vector<std::string_view> ask_term_gloss(std::string_view word) {
  for (const TermGloss& gloss : k_term_glosses)
    if (gloss.term == word) {
      // Unused slots of the fixed array are empty views and are dropped, so "focal" gives just
      // "lens". The views point at string literals and outlive the call.
      std::vector<std::string_view> plain(gloss.plain.begin(), gloss.plain.end());
      std::erase(plain, std::string_view());
      return plain;
    }
  return {};
}

std::string ask_gloss_of_text(std::string_view text) {
  std::string out;
  for (const std::string& word : ask_content_words(text))
    for (std::string_view plain : ask_term_gloss(word))
      if (!plain.empty()) (out += out.empty() ? "" : " ") += plain;
  return out;
}

std::vector<std::string> ask_content_words(std::string_view text) {
  std::vector<std::string> out;
  for (const AskToken& t : ask_tokenize(text)) {
    if (t.kind != AskTokenKind::Word) continue;
    std::string w;
    w.reserve(t.lower.size());
    for (char c : t.lower)
      if (c != '\'') w.push_back(c);
    std::string n = ask_normalize_word(w);
    // Both forms are tested: "does" would slip through as "doe", and "values" is a stop word only
    // once it is "value".
    if (!ask_is_stop_word(w) && !ask_is_stop_word(n)) out.push_back(std::move(n));
    if (w.find('-') == std::string::npos) continue;
    std::size_t pos = 0;
    // The pieces follow the whole word: "great-circle" gives "great-circle", "great", "circle". At
    // the last piece end is w.size(), so pos passes it and the loop stops.
    while (pos <= w.size()) {
      std::size_t end = w.find('-', pos);
      if (end == std::string::npos) end = w.size();
      const std::string_view piece = std::string_view(w).substr(pos, end - pos);
      if (!piece.empty() && !ask_is_stop_word(piece)) out.push_back(ask_normalize_word(piece));
      pos = end + 1;
    }
  }
  return out;
}

bool ask_word_set_insert(AskWordSet& set, std::string word) { return !set.insert(std::move(word)).second; }

void ask_word_set_extend(AskWordSet& set, std::vector<std::string> words) {
  for (std::string& w : words) ask_word_set_insert(set, std::move(w));
}

std::pair<std::size_t, std::size_t> ask_trim_question(const std::vector<AskToken>& tokens) {
  std::size_t start = 0;
  // Each match restarts the table, so stacked phrases go in any order: "can you please find the
  // area?" loses five words and returns {5, 6}.
  for (bool matched = true; matched;) {
    matched = false;
    for (const auto& seq : k_courtesy) {
      const std::size_t k = seq[1].empty() ? 1 : 2;
      // A phrase is cut only if a token remains after it, so "find" alone stays. The range can
      // still end up empty once closing signs go: "find ?" gives {1, 1}.
      if (tokens.size() - start <= k) continue;
      bool all = true;
      for (std::size_t j = 0; j < k && all; ++j)
        all = tokens[start + j].kind == AskTokenKind::Word && tokens[start + j].lower == seq[j];
      if (all) {
        start += k;
        matched = true;
        break;
      }
    }
  }
  std::size_t end = tokens.size();
  while (end > start && ask_ends_sentence(tokens[end - 1])) --end;
  return {start, end};
}

}  // namespace telvar
