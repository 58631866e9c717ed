#include "intent/intent_questions.h"

#include <algorithm>
#include <array>
#include <span>
#include <tuple>
#include <fmt/format.h>

#include "action/action_readers.h"
#include "base/unicode.h"
#include "data/catalog.h"
#include "intent/intent_inputs.h"
#include "intent/intent_lexicon.h"
#include "intent/intent_set.h"
#include "ask/written_values.h"
#include "solve/explain.h"

namespace telvar::desktop {
namespace {

constexpr std::array<std::string_view, 6> k_solve_phrases = {"solve for", "find", "calculate",
                                                             "compute",   "get",  "work out"};

constexpr std::array<std::string_view, 9> k_where_questions = {
    "where am i",   "what is open",          "what is on screen",      "what's open",     "what am i looking at",
    "what is this", "what page is this", "which capability is this", "what's on screen"};

// "which projection am I looking at here", "what tool is this": "what" or "which", a noun of a page or
// none, and words that ask what is on screen.
constexpr std::array<std::string_view, 16> k_page_nouns = {
    "page",  "capability", "projection", "tool",       "calculator", "model",  "function", "thing",
    "screen", "one",       "conversion", "computation", "calculation", "method", "view",     "window"};
constexpr std::array<std::string_view, 8> k_where_tails = {"is this",      "is open",      "am i looking at",
                                                           "am i on",      "am i in",      "are we on",
                                                           "are we in",    "are we looking at"};
// After a noun of a page only: "what page is shown" (not "what is shown"), "what tool am I using" (not
// "what radius am I using").
constexpr std::array<std::string_view, 6> k_where_tails_after_a_noun = {"is shown", "is showing", "is it",
                                                                        "am i using", "is this page", "is on screen"};

bool asks_where(const std::vector<IntentWord>& words) {
  std::size_t end = words.size();
  while (end > 0 && intent_listed(words[end - 1].lower, {"here", "now", "right", "currently"})) --end;
  if (end < 3 || !intent_listed(words[0].lower, {"what", "which"})) return false;
  const bool noun = intent_listed(words[1].lower, k_page_nouns);
  const std::string tail = intent_join_lower(std::vector<IntentWord>(words.begin() + (noun ? 2 : 1),
                                                                     words.begin() + static_cast<std::ptrdiff_t>(end)));
  return intent_listed(tail, k_where_tails) || (noun && intent_listed(tail, k_where_tails_after_a_noun));
}

constexpr std::array<std::string_view, 24> k_opening_phrases = {
    "what is",     "what's",  "whats",   "what are", "what were", "how much is", "how big is",    "how large is",
    "how high is", "tell me", "show me", "give me",  "gimme",       "read me",     "say",           "what does",
    "what value is", "what was", "how much", "what",  "value of", "remind me what", "remind me of", "remind me"};

// Verbs of lying and falling say where a value is, not which: "which zone does that fall in".
constexpr std::array<std::string_view, 35> k_question_filler = {
    "?",     "to",    "be",    "on",     "at",     "now",   "out",    "set",     "here",   "come",
    "used",  "equal", "shown", "right",  "given",  "typed", "equals", "screen",  "entered", "currently",
    "located", "situated", "lie", "lies", "fall", "falls", "sit", "sits", "land", "lands", "moment",
    "presently", ",", "comes", "came"};

constexpr std::array<std::string_view, 4> k_where_subjects = {"open", "this", "this page", "where am i"};
constexpr std::array<std::string_view, 3> k_theme_subjects = {"mode", "theme", "the theme"};
constexpr std::array<std::string_view, 7> k_answer_subjects = {"it",         "answer",     "result",    "output",
                                                               "the answer", "the result", "the output"};

// "how compact is it", "how clustered are they": "how", a word that is no English word of asking, and
// a verb of being.
bool asks_by_adjective(const std::vector<IntentWord>& words) {
  const std::string& adjective = words[1].lower;
  return intent_listed(words[2].lower, {"is", "are", "was", "were"}) && adjective.size() >= 3 &&
         std::all_of(adjective.begin(), adjective.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
         !intent_listed(adjective, intent_stop_words()) &&
         !intent_listed(adjective, {"come", "often", "soon", "long", "many", "much", "old", "about", "else"});
}

// Every input whose meaning holds all the asked words ("standard parallels" are lat1 and lat2).
std::vector<std::string> asked_keys(const std::vector<IntentWord>& asked) {
  std::vector<std::string> lower;
  for (const IntentWord& w : asked) lower.push_back(w.lower);
  return intent_query_keys(intent_content_words(lower));
}

bool holds_every(const std::string& meaning, const std::vector<std::string>& keys) {
  const std::vector<std::string> own = intent_text_keys(meaning);
  return !keys.empty() && std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
    return std::find(own.begin(), own.end(), key) != own.end();
  });
}

std::vector<const IntentField*> inputs_named(const std::vector<IntentField>& fields, const std::vector<IntentWord>& asked) {
  const std::vector<std::string> keys = asked_keys(asked);
  std::vector<const IntentField*> named;
  for (const IntentField& field : fields)
    if (holds_every(field.meaning, keys)) named.push_back(&field);
  return named;
}

bool answer_value_named_wholly(const std::vector<IntentAnswerValue>& values, const std::vector<IntentWord>& asked) {
  const std::vector<std::string> keys = asked_keys(asked);
  return std::any_of(values.begin(), values.end(), [&](const IntentAnswerValue& v) {
    return holds_every(v.meaning + " " + v.symbol, keys);
  });
}

std::string where_reply(const IntentScreen& screen) {
  std::string path;
  for (const std::string& name : screen.path_names) path += (path.empty() ? "" : " / ") + name;
  return fmt::format("On screen: {}.", path.empty() ? "the home page" : path);
}

// A unit as the answer card writes it, its powers raised ("m²", not the program's "m^2").
std::string unit_suffix(const std::string& unit) { return unit.empty() ? std::string() : " " + unicode::raise_powers(unit); }

// The keys of an input's meaning and of its choices: what words naming the input may hold.
std::vector<std::string> meaning_and_choice_keys(const IntentField& field) {
  std::vector<std::string> own = field.meaning_keys;
  for (const std::string& choice : field.choices)
    for (std::string& key : intent_text_keys(choice)) own.push_back(std::move(key));
  return own;
}

IntentAnswer input_reply(const IntentField& input) { return intent_reply(intent_input_sentence(input)); }

// "is curvature turned on?", "is the ellipsoid set to GRS80?": a question of yes or no about a choice or
// a flag answers with what the input holds.
IntentAnswer choice_on_reply(const std::vector<IntentWord>& words, const IntentScreen& screen) {
  if (screen.view != "capability" || words.size() < 3 || !intent_listed(words[0].lower, {"is", "are", "was"}))
    return IntentNotMine{};
  constexpr std::array<std::string_view, 18> state_words = {"on", "off", "enabled", "disabled", "turned", "active",
                                                            "switched", "applied", "selected", "chosen", "used",
                                                            "included", "set", "in", "the", "being", "or", "not"};
  const bool switched = intent_has_any_word(words, {"on", "off", "enabled", "disabled", "active", "applied", "switched", "turned"});
  std::vector<IntentWord> named;
  for (std::size_t i = 1; i < words.size(); ++i)
    if (!intent_listed(words[i].lower, state_words)) named.push_back(words[i]);
  if (named.empty()) return IntentNotMine{};
  const IntentInputFound found = intent_find_input(screen.fields, named);
  const IntentField* const* input = std::get_if<const IntentField*>(&found);
  if (!input || ((*input)->type != "choice" && (*input)->type != "boolean")) return IntentNotMine{};
  // "are the weights row standardized": without a word of switching, a word of one of its choices says
  // that the question is about that input.
  const bool choice_named = std::any_of((*input)->choices.begin(), (*input)->choices.end(), [&](const std::string& choice) {
    return intent_has_word(words, unicode::lower(choice));
  });
  if (!switched && !choice_named) return IntentNotMine{};
  return input_reply(**input);
}

void strip_leading(std::string& subject, std::string_view prefix) {
  while (subject.starts_with(prefix)) subject.erase(0, prefix.size());
}

// "what p value does it give", "which values does this page provide": the page's own giving names what
// it shows, not an input given to it. Giving said of anyone else ("what k0 did they give") is the inputs'.
bool page_gives(const std::vector<IntentWord>& words) {
  bool page = false, other = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!intent_listed(words[i].lower, intent_given_words())) continue;
    // "give me the area": the request's own verb, whoever is asked.
    const bool request = i == 0 && i + 1 < words.size() && intent_listed(words[i + 1].lower, {"me", "us"});
    const bool by_page = request || (intent_listed(words[i].lower, {"give", "gives", "provide", "provides"}) && i > 0 &&
                                     intent_listed(words[i - 1].lower, {"it", "this", "that", "page", "tool", "model", "calculator", "you"}));
    (by_page ? page : other) = true;
  }
  return page && !other;
}

// --- Questions beyond "what is": "which ...", "how far ...", terse ones, a unit asked for ---

// Openers tried after the ones above; "how far" and its like ask for a quantity by its kind.
constexpr std::array<std::string_view, 25> k_more_openers = {
    "where is", "where's", "wheres", "where are", "where",
    "which is", "which are", "which", "how far is", "how far", "how long is", "how long", "how many",
    "how high", "how tall is", "how tall", "how wide is", "how wide", "how deep is", "how deep",
    "how close is", "how close", "how big", "how large", "how steep is"};

struct ImpliedWords {
  std::string_view how;
  std::array<std::string_view, 2> words;
};
// The words a value goes by when "how far" and its like name no value themselves.
constexpr std::array<ImpliedWords, 18> k_implied = {{{"far", {"distance", "range"}},
                                                     {"uncertain", {"variance", "error"}},
                                                     {"hot", {"temperature", ""}},
                                                     {"warm", {"temperature", ""}},
                                                     {"cold", {"temperature", ""}},
                                                     {"fast", {"speed", "velocity"}},
                                                     {"steep", {"slope", "gradient"}},
                                                     {"dense", {"density", ""}},
                                                     {"bright", {"brightness", "radiance"}},
                                                     {"long", {"length", "distance"}},
                                                     {"many", {"number", "count"}},
                                                     {"high", {"height", "elevation"}},
                                                     {"tall", {"height", "elevation"}},
                                                     {"wide", {"width", "swath"}},
                                                     {"deep", {"depth", ""}},
                                                     {"close", {"distance", ""}},
                                                     {"big", {"area", "size"}},
                                                     {"large", {"area", "size"}}}};

// "how bad is the angular distortion": adjectives of degree ask how much of the value named there is, not
// something else of it (as "how uncertain is the estimate" does).
constexpr std::array<std::string_view, 12> k_degree_adjectives = {
    "bad", "good", "great", "severe", "strong", "weak", "small", "low", "much", "little", "extreme", "serious"};

// English words that never name a value by meaning, and name a symbol only when nothing else is named:
// "what quadrant is each location in" asks for the quadrant, not for a value whose symbol is "Is".
constexpr std::array<std::string_view, 44> k_ordinary_words = {
    "are",   "was",   "were",  "am",    "i",     "we",     "you",   "they",  "them",    "he",
    "she",   "do",    "does",  "did",   "has",   "have",   "had",   "each",  "every",   "all",
    "any",   "which", "what",  "how",   "where", "who",    "their", "can",   "could",   "would",
    "will",  "should", "get",  "got",   "apart", "being",  "been",  "many",  "much",    "far",
    "it",    "these", "those", "there"};

// Words that ask which choice is taken, naming no value: "which ellipsoid is selected".
constexpr std::array<std::string_view, 10> k_choosing_words = {"selected", "chosen", "picked", "using", "use",
                                                               "choice",   "option", "current", "currently", "in"};

// Words that ask for a figure rather than a value: "show me the area figure".
const std::span<const std::string_view> k_figure_nouns = intent_figure_nouns();

// Keys of words that say what kind of number a value is, not which one.
constexpr std::array<std::string_view, 15> k_generic_keys = {"score",  "statis", "index", "value", "number",
                                                             "amount", "result", "level", "coeffi", "figure",
                                                             "now",    "answer", "output", "quanti", "ratio"};

// True when the words name a figure: "what's the scale of the map" on a map scale page names the map the
// page is about, by a figure noun of the page's own name.
bool names_a_figure(const std::vector<IntentWord>& words, const IntentScreen& screen) {
  const std::vector<std::string> title = intent_text_keys(screen.capability_name);
  return std::any_of(words.begin(), words.end(), [&](const IntentWord& w) {
    return intent_listed(w.lower, k_figure_nouns) && std::find(title.begin(), title.end(), intent_word_key(w.lower)) == title.end();
  });
}

bool ordinary(std::string_view lower) {
  return intent_listed(lower, k_ordinary_words) || intent_listed(lower, intent_stop_words()) ||
         intent_listed(lower, k_question_filler);
}

// The content words of a question without the English words that name nothing.
std::vector<std::string> question_keys(const std::vector<IntentWord>& asked) {
  std::vector<std::string> content;
  for (std::string& word : intent_content_words(intent_lower_forms(asked)))
    if (!intent_listed(word, k_ordinary_words)) content.push_back(std::move(word));
  return intent_query_keys(content);
}

struct BySymbol {
  const IntentAnswerValue* value = nullptr;
  std::vector<std::string> keys;  // the keys of the words that named it
};

// The first value, in the order of the words, whose symbol some words spell: one word in any case
// ("ic"), or two or three joined by "_" or by nothing ("r squared" is r_squared's "r" and "squared",
// "tile x" is tile_x). A lone ordinary word names no symbol here.
BySymbol value_by_spelled_symbol(const std::vector<IntentAnswerValue>& values, const std::vector<IntentWord>& asked) {
  for (std::size_t first = 0; first < asked.size(); ++first)
    for (std::size_t count = std::min<std::size_t>(3, asked.size() - first); count >= 1; --count) {
      // An ordinary word names only a symbol typed in its very case: "I" is Moran's I, "i" is no one.
      if (count == 1 && ordinary(asked[first].lower)) {
        for (const IntentAnswerValue& v : values)
          if (v.symbol == asked[first].typed) return {&v, {intent_word_key(asked[first].lower)}};
        continue;
      }
      std::string underscored;
      std::string squeezed;
      BySymbol found;
      for (std::size_t i = first; i < first + count; ++i) {
        // A hyphen joins the parts of a name as "_" does: "polsby-popper" is polsby_popper.
        std::string joined = asked[i].lower;
        std::replace(joined.begin(), joined.end(), '-', '_');
        // "R²" is r_squared as "r squared" is: a raised two or three spells its power.
        std::string spelled = joined, squeezed_power = joined;
        for (const auto& [raised, word, digit] : {std::tuple{"\u00b2", "_squared", "2"}, std::tuple{"\u00b3", "_cubed", "3"}})
          if (const std::size_t at = joined.find(raised); at != std::string::npos && at > 0 && at + std::string_view(raised).size() == joined.size()) {
            spelled = joined.substr(0, at) + word;
            squeezed_power = joined.substr(0, at) + digit;
          }
        underscored += (i > first ? "_" : "") + spelled;
        std::erase(squeezed_power, '_');
        squeezed += asked[i].lower == "squared" ? "2" : squeezed_power;
        found.keys.push_back(intent_word_key(asked[i].lower));
      }
      for (const IntentAnswerValue& v : values) {
        const std::string symbol = unicode::lower(v.symbol);
        if (symbol == underscored || symbol == squeezed) {
          found.value = &v;
          return found;
        }
      }
    }
  return {};
}

// Everyday words of a route for the words a value's meaning uses: the destination is where one ends or
// arrives, an azimuth or a bearing the way one heads.
struct OtherNames {
  std::string_view key;
  std::array<std::string_view, 4> names;  // empty entries unused
};
constexpr std::array<OtherNames, 3> k_other_names = {{{"destin", {"end", "arriva", "arrive", "finish"}},
                                                     {"azimut", {"headin", "direct", "way", ""}},
                                                     {"bearin", {"headin", "direct", "way", ""}}}};

void add_other_names(std::vector<std::string>& own) {
  const auto has = [&](std::string_view key) { return std::find(own.begin(), own.end(), key) != own.end(); };
  for (const OtherNames& row : k_other_names)
    if (has(row.key))
      for (std::string_view name : row.names)
        if (!name.empty() && !has(name)) own.emplace_back(name);
}

// The keys a value answers to: its meaning's and its symbol's pieces, and the everyday words for them.
std::vector<std::string> value_keys(const IntentAnswerValue& value) {
  std::vector<std::string> keys = intent_text_keys(value.meaning);
  for (std::string& key : intent_text_keys(value.symbol)) keys.push_back(std::move(key));
  add_other_names(keys);
  return keys;
}

bool holds(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

struct ValueFound {
  const IntentAnswerValue* value = nullptr;
  std::vector<const IntentAnswerValue*> several;  // more than one fits
  bool parts = false;  // the several are the parts of what was asked ("tile column", "tile row")
};

// "quadkey of the tile": a value whose meaning holds the asked keys only after its "of" is something of
// the thing asked, not the thing itself.
bool only_after_of(const std::string& meaning, const std::vector<std::string>& keys) {
  const std::string lower = unicode::lower(meaning);
  const std::size_t of = lower.find(" of ");
  if (of == std::string::npos) return false;
  const std::vector<std::string> before = intent_text_keys(lower.substr(0, of));
  return std::none_of(keys.begin(), keys.end(), [&](const std::string& key) {
    return std::find(before.begin(), before.end(), key) != before.end();
  });
}

// The value of the shortest meaning, when strictly shortest: "the major axis" is the semi-major axis,
// not the bearing of the major axis.
const IntentAnswerValue* strictly_shortest(std::vector<const IntentAnswerValue*> values) {
  std::stable_sort(values.begin(), values.end(), [](const IntentAnswerValue* a, const IntentAnswerValue* b) {
    return intent_text_keys(a->meaning).size() < intent_text_keys(b->meaning).size();
  });
  if (values.size() >= 2 && intent_text_keys(values[0]->meaning).size() < intent_text_keys(values[1]->meaning).size())
    return values[0];
  return nullptr;
}

// Every value's meaning leads with the asked keys: "tile column" and "tile row" are the tile.
bool parts_of_asked(const std::vector<const IntentAnswerValue*>& values, const std::vector<std::string>& keys) {
  return !keys.empty() && std::all_of(values.begin(), values.end(), [&](const IntentAnswerValue* v) {
    const std::vector<std::string> own = intent_text_keys(v->meaning);
    return own.size() > keys.size() && std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
      return std::find(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(keys.size()), key) !=
             own.begin() + static_cast<std::ptrdiff_t>(keys.size());
    });
  });
}

// Keys that say which summary of the values is asked: a value that answers to the other words but not
// to this one is a sibling output ("the total" is no node, "on average" no list of nearest facilities).
constexpr std::array<std::string_view, 10> k_summary_keys = {"mean",   "total", "sum",   "median", "maximu",
                                                             "minimu", "max",   "min",   "count",  "varian"};

// The asked keys that name something other than the page itself: the words of the page's own name say
// which page is open, not which of its values ("the total of the Shimbel index"); all of them when
// nothing else is asked.
std::vector<std::string> keys_beside_page(const std::vector<std::string>& keys, const std::vector<std::string>& page) {
  std::vector<std::string> kept;
  for (const std::string& key : keys)
    if (!holds(page, key)) kept.push_back(key);
  // A word that says only what kind of number is asked is nothing else: "the polsby score" on a page
  // named for Polsby's index still names Polsby's.
  const bool only_kind = std::all_of(kept.begin(), kept.end(), [](const std::string& key) { return intent_listed(key, k_generic_keys); });
  return only_kind ? keys : kept;
}

// The one value whose meaning answers to most of `keys` (at least half of them) and to every summary key
// among them; when none answers to any, the same over `all` (the page's own name said which value:
// "how many arc seconds" on the seconds page).
// Keys of the words that call a number by its kind; one stands for another ("the nearest neighbour
// ratio" is the nearest-neighbour index).
constexpr std::array<std::string_view, 5> k_kind_keys = {"ratio", "index", "score", "coeffi", "statis"};

bool holds_as_kind(const std::vector<std::string>& own, const std::string& key) {
  return intent_listed(key, k_kind_keys) &&
         std::any_of(own.begin(), own.end(), [](const std::string& k) { return intent_listed(k, k_kind_keys); });
}

// "lat", "long", "ref": a short form of a word of the meaning, the word's first three letters or more.
bool holds_as_short_form(const std::vector<std::string>& own, const std::string& key) {
  return key.size() >= 3 && !ordinary(key) &&
         std::any_of(own.begin(), own.end(), [&](const std::string& k) { return k.size() > key.size() && k.starts_with(key); });
}

ValueFound best_by_meaning(const std::vector<IntentAnswerValue>& values, const std::vector<std::string>& keys,
                           const std::vector<std::string>& all) {
  const IntentAnswerValue* best = nullptr;
  std::size_t best_count = 0;
  bool tie = false;
  // Where the words name more than what kind of number is asked ("the polsby-popper score"), a value
  // answers only to a word of that more: a ratio is no score of a name it does not hold.
  const bool names_more = std::any_of(keys.begin(), keys.end(), [](const std::string& key) { return !intent_listed(key, k_generic_keys); });
  // By meaning and a symbol that is a word ("relief"); a symbol of one or two letters counts only when
  // spelled above: "what is h at the equator" is no question about the h on screen.
  for (const IntentAnswerValue& v : values) {
    std::vector<std::string> own = intent_text_keys(v.meaning);
    if (v.symbol.size() > 2)
      for (std::string& key : intent_text_keys(v.symbol)) own.push_back(std::move(key));
    add_other_names(own);
    const auto count = static_cast<std::size_t>(
        std::count_if(keys.begin(), keys.end(), [&](const std::string& key) {
          return holds(own, key) || holds_as_kind(own, key) || holds_as_short_form(own, key);
        }));
    if (names_more && std::none_of(keys.begin(), keys.end(), [&](const std::string& key) {
          return !intent_listed(key, k_generic_keys) && (holds(own, key) || holds_as_short_form(own, key));
        }))
      continue;
    if (count > best_count) {
      best = &v;
      best_count = count;
      tie = false;
    } else if (count == best_count && count > 0) {
      tie = true;
    }
  }
  // None, or two alike, by the words beside the page's name: the page's own words tell them apart.
  if ((!best || tie) && all.size() > keys.size()) return best_by_meaning(values, all, all);
  if (!best || tie || 2 * best_count < keys.size()) return {};
  const std::vector<std::string> own = value_keys(*best);
  const bool summary_kept = std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
    return !intent_listed(key, k_summary_keys) || holds(own, key);
  });
  if (!summary_kept) return {};
  return {best, {}};
}

// The value that asked words name: by meaning, by a symbol they spell, and, when `loose`, the one value
// whose meaning answers to most of the words (at least half of them) besides the page's own name, and to
// every word of a summary (mean, total, ...) among them.
ValueFound find_value(const std::vector<IntentAnswerValue>& values, const std::vector<IntentWord>& asked, bool loose,
                      std::string_view kind = {}, const std::vector<std::string>& page = {}) {
  std::vector<std::string> keys = question_keys(asked);
  // The kind's key even where it is a stop word elsewhere ("number").
  if (!kind.empty()) keys.push_back(intent_word_key(kind));
  const BySymbol by_symbol = value_by_spelled_symbol(values, asked);
  // Every other key must fit the value a symbol names, so that "r1 voltage" names nothing; a key that
  // says only what kind of number it is fits any ("polsby popper score"), unless the question asks for that
  // kind ("how many" asks for a number).
  const std::string kind_key = kind.empty() ? std::string() : intent_word_key(kind);
  const bool symbol_fits = by_symbol.value && std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
    return holds(by_symbol.keys, key) || holds(value_keys(*by_symbol.value), key) ||
           (intent_listed(key, k_generic_keys) && key != kind_key);
  });
  std::vector<const IntentAnswerValue*> named = intent_values_named(values, keys);
  if (named.size() >= 2) {
    std::vector<const IntentAnswerValue*> itself;
    for (const IntentAnswerValue* v : named)
      if (!only_after_of(v->meaning, keys)) itself.push_back(v);
    if (!itself.empty()) named = std::move(itself);
  }
  std::vector<const IntentAnswerValue*> exact;
  for (const IntentAnswerValue* v : named)
    if (intent_text_keys(v->meaning) == keys) exact.push_back(v);
  const auto among_named = [&](const IntentAnswerValue* v) { return std::find(named.begin(), named.end(), v) != named.end(); };
  if (named.size() == 1 || exact.size() == 1) {
    const IntentAnswerValue* one = named.size() == 1 ? named.front() : exact.front();
    return {symbol_fits && !among_named(by_symbol.value) ? by_symbol.value : one, {}};
  }
  if (named.size() >= 2) {
    if (by_symbol.value && among_named(by_symbol.value)) return {by_symbol.value, {}};
    // Values that are the parts of what is asked ("tile column", "tile row") are kept together: a
    // question of which or where asks for all of them.
    if (parts_of_asked(named, keys)) return {nullptr, named, true};
    if (const IntentAnswerValue* one = strictly_shortest(named)) return {one, {}};
    return {nullptr, named};
  }
  // "the polsby popper score", "the Shimbel total": words that say what kind of number it is, or the
  // page's own name, do not stop a symbol naming it;
  // "the zone for new york" is no question about the zone on screen.
  const bool generic_rest = std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
    return (by_symbol.value && (holds(by_symbol.keys, key) || holds(value_keys(*by_symbol.value), key))) ||
           intent_listed(key, k_generic_keys) || holds(page, key);
  });
  if (by_symbol.value && (symbol_fits || (loose && generic_rest))) return {by_symbol.value, {}};
  if (!loose || keys.empty()) return {};
  return best_by_meaning(values, keys_beside_page(keys, page), keys);
}

// "in km", "in degrees celsius" at the end of the asked words: the unit, taken off the words.
std::optional<std::string> asked_unit(std::vector<IntentWord>& asked) {
  for (std::size_t in = asked.size(); in-- > 0;) {
    if (asked[in].lower != "in" && asked[in].lower != "into") continue;
    if (in + 1 >= asked.size()) return std::nullopt;
    std::vector<IntentWord> rest = intent_words_between(asked, in + 1, asked.size());
    if (rest.front().lower == "degrees" && rest.size() == 2) rest.erase(rest.begin());
    std::optional<std::string> unit;
    const std::string& word = rest.front().lower;
    if (rest.size() == 1 && (word == "celsius" || word == "centigrade")) unit = "degC";
    else if (rest.size() == 1 && intent_listed(word, {"ha", "hectare", "hectares"})) unit = "ha";
    else if (rest.size() == 1 && word == "fahrenheit") unit = "degF";
    else if (rest.size() == 1 && word == "kelvin") unit = "K";
    else if (const auto read = written_unit_at(rest, 0); read && read->used == rest.size()) unit = read->text;
    else if (rest.size() == 1 && written_engine_unit(rest.front().typed)) unit = rest.front().typed;
    // "in km2": a length's square written with a plain digit.
    else if (rest.size() == 1) unit = written_length_power(rest.front().typed);
    // "in square kilometres", "in cubic metres", "in metres squared": a length's power written out.
    else if (rest.size() == 2) {
      const bool before = intent_listed(rest[0].lower, {"square", "sq", "cubic"});
      const bool after = intent_listed(rest[1].lower, {"squared", "cubed"});
      const std::string_view power = rest[before ? 0 : 1].lower == "cubic" || rest[1].lower == "cubed" ? "^3" : "^2";
      if (before != after)
        if (const auto length = written_unit_at(std::vector<IntentWord>{rest[before ? 1 : 0]}, 0); length && length->used == 1)
          if (const std::optional<Unit> read = written_engine_unit(length->text); read && written_is_length_unit(*read))
            unit = length->text + std::string(power);
    }
    if (!unit) return std::nullopt;
    asked.resize(in);
    return unit;
  }
  return std::nullopt;
}

// A unit as asked: the engine's, or the hectare, which readers ask areas in and the engine's table lacks.
std::optional<Unit> unit_asked(const std::string& unit) {
  if (unit != "ha") return written_engine_unit(unit);
  std::optional<Unit> area = written_engine_unit("m^2");
  if (area) area->factor *= 1e4;
  return area;
}

// A value the page gives in plain degrees, as its meaning says, is an angle in degrees.
std::optional<Unit> own_unit(const IntentAnswerValue& value) {
  const std::vector<std::string> meaning = intent_text_keys(value.meaning);
  const bool degrees = value.unit.empty() && std::find(meaning.begin(), meaning.end(), "degree") != meaning.end();
  return written_engine_unit(degrees ? "deg" : value.unit);
}

// True when the value can be given in the unit: both known, of one dimension.
bool converts(const IntentAnswerValue& value, const std::string& unit) {
  const std::optional<Unit> own = own_unit(value);
  const std::optional<Unit> wanted = unit_asked(unit);
  return own && wanted && own->dimension == wanted->dimension && wanted->factor != 0;
}

// True when the page gives the value in the unit itself: its unit, or "per cent" in its meaning for "%".
bool given_in(const IntentAnswerValue& value, const std::string& unit) {
  if (value.unit == unit) return true;
  const std::vector<std::string> meaning = intent_text_keys(value.meaning);
  const auto says = [&](std::string_view key) { return std::find(meaning.begin(), meaning.end(), key) != meaning.end(); };
  return unit == "%" && (says("percen") || (says("per") && says("cent")));
}

// The value in the unit asked for, or in its own unit with a word that says so.
std::string value_in_unit(const IntentAnswerValue& value, const std::string& unit) {
  // A value the page gives in plain degrees, as its meaning says, is an angle in degrees.
  const std::vector<std::string> meaning = intent_text_keys(value.meaning);
  const bool degrees = value.unit.empty() && std::find(meaning.begin(), meaning.end(), "degree") != meaning.end();
  const std::optional<Unit> own = own_unit(value);
  const std::optional<Unit> wanted = unit_asked(unit);
  std::string digits(unicode::trim_white_space(value.value));
  std::erase(digits, ',');  // "5,585,806": the page groups thousands
  // "1.23088 × 10¹⁰": the page raises the power of ten of a large or small number.
  if (const std::size_t times = digits.find(" \u00d7 10"); times != std::string::npos) {
    std::string power = "e";
    static constexpr std::string_view k_raised[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                                    "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
    std::string_view rest = std::string_view(digits).substr(times + std::string_view(" \u00d7 10").size());
    while (!rest.empty()) {
      std::size_t before = power.size();
      if (rest.starts_with("\u207b")) { power += '-'; rest.remove_prefix(std::string_view("\u207b").size()); }
      for (std::size_t d = 0; d < 10 && power.size() == before; ++d)
        if (rest.starts_with(k_raised[d])) { power += static_cast<char>('0' + d); rest.remove_prefix(k_raised[d].size()); }
      if (power.size() == before) break;
    }
    if (rest.empty() && power.size() > 1) digits = digits.substr(0, times) + power;
  }
  const std::optional<double> number = action_read_float64(digits);
  // "the reflectance in percent": a fraction a hundred times over.
  if (unit == "%" && value.unit.empty() && !degrees && number) {
    IntentAnswerValue percent = value;
    if (!given_in(value, unit)) percent.value = fmt::format("{:.6g}", *number * 100);
    percent.unit = "%";
    return intent_value_sentence(percent);
  }
  if (own && wanted && number && own->dimension == wanted->dimension && wanted->factor != 0) {
    IntentAnswerValue converted = value;
    const double si = *number * own->factor + own->offset;
    // Written as the page writes its own numbers: "1.23088 × 10¹⁰", not "1.23088e+10".
    converted.value = explain_raised_exponent(fmt::format("{:.6g}", (si - wanted->offset) / wanted->factor));
    // "degC" is the unit table's name for what a reader writes "°C".
    converted.unit = unit == "degC" ? "\u00b0C" : unit;
    return intent_value_sentence(converted);
  }
  std::string sentence = intent_value_sentence(value);
  sentence.pop_back();
  if (degrees) return fmt::format("{} (the page gives it in degrees, not in {}).", sentence, unit);
  if (value.unit.empty()) return fmt::format("{} (a pure number: it has no unit, so not in {}).", sentence, unit);
  return fmt::format("{} (the page gives it in {}, not in {}).", sentence, value.unit, unit);
}

IntentAnswer value_reply(const std::vector<IntentWord>& asked, const IntentScreen& screen, const IntentValueAsk& how);

// "which tab am I on", "which figure is showing": the part of the page on view, from the record.
std::optional<std::string> shown_part_reply(const std::vector<IntentWord>& words, const std::vector<IntentWord>& asked,
                                            const IntentScreen& screen) {
  if (screen.view != "capability" || !intent_listed(words[0].lower, {"which", "what", "what's", "whats"})) return std::nullopt;
  // The other words may be any that name nothing of the page ("which figure is blown up right now",
  // "what figure am I looking at"); one that names an input, a result, a choice or words of a figure's
  // title asks about that ("which figure shows the azimuth").
  std::vector<std::string> page_keys;
  const auto add_keys = [&](std::string_view text) {
    for (std::string& key : intent_text_keys(text)) page_keys.push_back(std::move(key));
  };
  for (const IntentField& field : screen.fields) {
    add_keys(field.symbol);
    page_keys.insert(page_keys.end(), field.meaning_keys.begin(), field.meaning_keys.end());
    for (const std::string& choice : field.choices) add_keys(choice);
  }
  for (const IntentAnswerValue& value : screen.answer_values) {
    add_keys(value.symbol);
    add_keys(value.meaning);
  }
  for (const std::string& title : screen.figure_titles) add_keys(title);
  const auto names_the_page = [&](const IntentWord& w) {
    const std::vector<std::string> content = intent_content_words({w.lower});
    if (content.empty()) return false;
    const std::string key = intent_word_key(content.front());
    return !key.empty() && std::find(page_keys.begin(), page_keys.end(), key) != page_keys.end();
  };
  const auto only = [&](std::initializer_list<std::string_view> nouns) {
    bool named = false;
    for (const IntentWord& w : asked) {
      if (intent_listed(w.lower, nouns)) named = true;
      else if (names_the_page(w) || w.lower == "=" || written_is_numeral(w.lower)) return false;
    }
    return named;
  };
  if (only({"tab"})) {
    if (screen.tab.empty()) return "The page shows its inputs, figures and explanation side by side, with no tabs.";
    return fmt::format("The {} tab.", screen.tab);
  }
  if (only({"figure", "plot", "graph", "chart", "picture", "diagram"})) {
    const std::optional<std::uint64_t> number = screen.enlarged_figure ? screen.enlarged_figure : screen.current_figure;
    if (screen.figure_titles.empty()) return "The page shows no figure now.";
    if (!number || *number == 0 || *number > screen.figure_titles.size())
      return fmt::format("The page shows all {} figures.", screen.figure_titles.size());
    // Asked which one is enlarged while none is: say so before naming the one in view.
    const bool asks_enlarged = intent_has_any_word(asked, {"enlarged", "blown", "zoomed", "maximized", "maximised"});
    return fmt::format("{}Figure {} of {}: {}{}.", asks_enlarged && !screen.enlarged_figure ? "No figure is enlarged. " : "",
                       *number, screen.figure_titles.size(), screen.figure_titles[*number - 1],
                       screen.enlarged_figure ? ", enlarged" : "");
  }
  return std::nullopt;
}

// What the value or input whose symbol the words are is, found by its symbol as typed or, when only one
// fits, in any case; the parts of a symbol may be written apart ("R gauss") or with a hyphen.
std::optional<std::string> symbol_named(const std::vector<IntentWord>& named, const IntentScreen& screen) {
  if (named.empty() || named.size() > 3) return std::nullopt;
  std::string typed;
  for (const IntentWord& w : named) typed += (typed.empty() ? "" : "_") + w.typed;
  std::replace(typed.begin(), typed.end(), '-', '_');
  const std::string typed_lower = unicode::lower(typed);
  std::vector<std::string> exact, loose;
  const auto offer = [&](const std::string& symbol, std::string said) {
    if (symbol == typed) exact.push_back(std::move(said));
    else if (unicode::lower(symbol) == typed_lower) loose.push_back(std::move(said));
  };
  const auto the_meaning = [](const std::string& meaning) {
    // "the prime-vertical radius of curvature"; a meaning that is a formula ("4 pi A / P^2") stands alone.
    const bool word = !meaning.empty() && meaning[0] >= 'a' && meaning[0] <= 'z';
    return word ? "the " + meaning : meaning;
  };
  const bool shown = screen.answer_state != "refused";
  for (const IntentAnswerValue& v : screen.answer_values)
    offer(v.symbol, fmt::format("{} is {}{}", v.symbol, the_meaning(v.meaning),
                                shown && !v.value.empty() ? fmt::format("; here it is {}{}.", v.value, unit_suffix(v.unit)) : "."));
  for (const IntentField& f : screen.fields)
    offer(f.symbol, f.value.empty() ? fmt::format("{} is an input: {}; it is empty, so its default holds.", f.symbol, the_meaning(f.meaning))
                                     : fmt::format("{} is an input: {}; it is set to {}{}.", f.symbol, the_meaning(f.meaning),
                                                   f.value, unit_suffix(f.unit)));
  if (exact.size() == 1) return exact.front();
  if (exact.empty() && loose.size() == 1) return loose.front();
  return std::nullopt;
}

// "what does N mean here", "what does R_gauss stand for": a symbol of the page asked what it means answers
// with its meaning, and its value where the page shows one, never with a value one of whose words
// ("mean") the question happens to use. ("what is N" is answered by the value's sentence, which names both.)
std::optional<std::string> symbol_meaning_reply(const std::vector<IntentWord>& spoken, const IntentScreen& screen) {
  if (screen.view != "capability" || spoken.size() < 2) return std::nullopt;
  std::size_t to = spoken.size();
  // A place that says nothing more: "here", "on this page", "in this context".
  while (to > 0 && intent_listed(spoken[to - 1].lower, {"here", "now", "on", "in", "this", "the", "page", "context", "exactly"})) --to;
  if (spoken[0].lower != "what" || to < 4 || !intent_listed(spoken[1].lower, {"does", "do"})) return std::nullopt;
  if (intent_listed(spoken[to - 1].lower, {"mean", "represent", "denote", "signify", "stand"})) --to;
  else if (to >= 5 && spoken[to - 2].lower == "stand" && spoken[to - 1].lower == "for") to -= 2;
  else return std::nullopt;
  std::size_t from = 2;
  if (from < to && spoken[from].lower == "the") ++from;
  if (from >= to) return std::nullopt;
  return symbol_named(intent_words_between(spoken, from, to), screen);
}

}  // namespace

IntentAnswer intent_read_solve_for(const std::vector<IntentWord>& words, const IntentScreen& screen) {
  const std::optional<std::size_t> covered = intent_leading_phrase_words(words, k_solve_phrases);
  if (!covered || *covered >= words.size()) return IntentNotMine{};
  const std::vector<IntentWord> rest = intent_words_between(words, *covered, words.size());
  if (std::any_of(rest.begin(), rest.end(),
                  [](const IntentWord& w) { return w.lower == "=" || written_is_numeral(w.lower); })) {
    return IntentNotMine{};
  }
  if (!screen.find_shown) return IntentNotMine{};
  const IntentInputFound found = intent_find_input(screen.fields, rest);
  const IntentField* const* input = std::get_if<const IntentField*>(&found);
  if (!input) return IntentNotMine{};
  IntentActions answer;
  answer.actions.push_back(act::Find{(*input)->symbol});
  return answer;
}

std::vector<IntentWord> intent_question_words(const std::vector<IntentWord>& words) {
  std::vector<IntentWord> kept;
  for (const IntentWord& w : words)
    if (!intent_listed(w.lower, k_question_filler)) kept.push_back(w);
  return kept;
}

std::vector<std::string> intent_lower_forms(const std::vector<IntentWord>& words) {
  std::vector<std::string> lower;
  for (const IntentWord& w : words) lower.push_back(w.lower);
  return lower;
}

std::string intent_value_sentence(const IntentAnswerValue& value) {
  std::string name = value.symbol;
  if (!value.meaning.empty()) {
    std::size_t at = 0;
    const char32_t first = unicode::utf8_next(value.meaning, at);
    // "Whole minutes is 28", not "Whole minutes minutes": a meaning that ends in the name says it.
    const std::string meaning = unicode::lower(value.meaning), symbol = unicode::lower(value.symbol);
    const bool ends_in_name = meaning.size() >= symbol.size() && meaning.ends_with(symbol) &&
                              (meaning.size() == symbol.size() || meaning[meaning.size() - symbol.size() - 1] == ' ');
    // The symbol in brackets, as the lists of values write it: set beside the meaning it reads as one more
    // word of it ("the two points distance").
    name = unicode::utf8_encode(unicode::char_upper(first)) + value.meaning.substr(at) +
           (ends_in_name ? "" : " (" + value.symbol + ")");
  }
  return fmt::format("{} is {}{}.", name, value.value, unit_suffix(value.unit));
}

std::string intent_value_list(const std::vector<const IntentAnswerValue*>& values) {
  std::string text;
  for (const IntentAnswerValue* v : values) {
    // A value whose meaning is its name ("seconds") is named once.
    const bool named_once = v->meaning.empty() || unicode::lower(v->meaning) == unicode::lower(v->symbol);
    text += (text.empty() ? "" : ", ") + (named_once ? v->symbol : fmt::format("{} ({})", v->meaning, v->symbol));
  }
  return text;
}

const IntentAnswerValue* intent_value_by_symbol(const std::vector<IntentAnswerValue>& values,
                                                const std::vector<IntentWord>& words) {
  for (const IntentAnswerValue& v : values) {
    const std::string symbol = unicode::lower(v.symbol);
    if (intent_has_word(words, symbol)) return &v;
  }
  return nullptr;
}

const Output* intent_find_output(const std::vector<Output>& outputs, const std::vector<std::string>& keys,
                                 const std::vector<IntentWord>& words) {
  for (const Output& output : outputs) {
    const std::vector<std::string> meaning = intent_text_keys(output.meaning);
    const bool named = std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
      return std::find(meaning.begin(), meaning.end(), key) != meaning.end();
    });
    const std::string symbol = unicode::lower(output.symbol);
    if (named || intent_has_word(words, symbol)) {
      return &output;
    }
  }
  return nullptr;
}

std::optional<std::pair<std::string, std::string>> intent_split_open(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::pair{std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

namespace {

// A question as its opener leads it: "so what's the distance" and "at what distance does it halve" lead
// with words that ask nothing; "the EVI comes out at what" and "give it to me in celsius" put the asking
// words at the end or the pronoun before "to me".
std::vector<IntentWord> question_in_order(const std::vector<IntentWord>& said) {
  std::vector<IntentWord> words = said;
  const auto opener_at = [&](std::size_t at) {
    return at < words.size() && (intent_is_question_opener(words[at].lower) ||
                                 intent_listed(words[at].lower, {"what's", "whats", "give", "tell", "show"}));
  };
  std::size_t last = words.size();
  while (last > 0 && words[last - 1].lower == "?") --last;
  const bool ends_asking = last >= 3 && words[last - 1].lower == "what";
  while (words.size() > 2 && intent_listed(words[0].lower, {"so", "and", "ok", "okay", "well", "now"}) &&
         (opener_at(1) || ends_asking))
    words.erase(words.begin());
  if (words.size() > 2 && intent_listed(words[0].lower, {"at", "in", "to", "by", "for", "from", "on", "of", "under"}) &&
      intent_listed(words[1].lower, {"what", "which"}))
    words.erase(words.begin());
  if (words.size() >= 4 && intent_listed(words[0].lower, {"give", "tell", "show", "read"}) &&
      intent_listed(words[1].lower, {"it", "that", "this", "them"}) && words[2].lower == "to" &&
      intent_listed(words[3].lower, {"me", "us"})) {
    const IntentWord pronoun = words[1];
    words.erase(words.begin() + 1, words.begin() + 3);
    words.insert(words.begin() + 2, pronoun);
  }
  std::size_t end = words.size();
  while (end > 0 && words[end - 1].lower == "?") --end;
  if (end >= 3 && words[end - 1].lower == "what" && !opener_at(0)) {
    std::size_t cut = end - 1;
    if (intent_listed(words[cut - 1].lower, {"at", "to", "as", "is", "are", "be"})) --cut;
    std::vector<IntentWord> asked = {intent_word("what"), intent_word("is")};
    asked.insert(asked.end(), words.begin(), words.begin() + static_cast<std::ptrdiff_t>(cut));
    words = std::move(asked);
  }
  return words;
}

// The value whose reading in brackets after its symbol in the page's purpose holds one of the keys, with
// that reading: "Nearest-neighbour index R is 0.885 (R < 1 clustered, R > 1 dispersed)."
std::optional<std::string> value_read_by_purpose(const std::vector<std::string>& keys, const IntentScreen& screen) {
  if (!screen.capability_open) return std::nullopt;
  const auto parts = intent_split_open(*screen.capability_open);
  const CapData* entry = parts ? intent_catalog_entry(parts->first, parts->second) : nullptr;
  if (!entry) return std::nullopt;
  const std::string& purpose = entry->purpose;
  std::optional<std::string> read;
  for (std::size_t open = purpose.find(" ("); open != std::string::npos; open = purpose.find(" (", open + 1)) {
    const std::size_t close = purpose.find(')', open);
    if (close == std::string::npos) break;
    const std::string inner = purpose.substr(open + 2, close - open - 2);
    const std::vector<std::string> own = intent_text_keys(inner);
    if (std::none_of(keys.begin(), keys.end(), [&](const std::string& key) { return holds(own, key); })) continue;
    const std::size_t word = purpose.find_last_of(' ', open - 1);
    const std::string symbol = purpose.substr(word == std::string::npos ? 0 : word + 1, open - (word == std::string::npos ? 0 : word + 1));
    const auto value = std::find_if(screen.answer_values.begin(), screen.answer_values.end(),
                                    [&](const IntentAnswerValue& v) { return v.symbol == symbol; });
    if (value == screen.answer_values.end()) continue;
    if (read) return std::nullopt;  // two readings: the words do not tell which
    std::string sentence = intent_value_sentence(*value);
    sentence.pop_back();
    read = fmt::format("{} ({}).", sentence, inner);
  }
  return read;
}

}  // namespace

IntentAnswer intent_read_screen_question(const std::vector<IntentWord>& said, const IntentScreen& screen) {
  const std::vector<IntentWord> words = question_in_order(said);
  std::vector<IntentWord> spoken;
  for (const IntentWord& w : words)
    if (w.lower != "?") spoken.push_back(w);
  if (std::optional<std::string> told = symbol_meaning_reply(spoken, screen)) return intent_reply(std::move(*told));
  // "which projection is this for" where the page has a projection to choose: that choice, not the page.
  if (spoken.size() >= 3 && screen.view == "capability" && intent_listed(spoken[0].lower, {"what", "which"}))
    for (const IntentField& field : screen.fields)
      if (field.type == "choice" && unicode::lower(field.symbol) == spoken[1].lower && asks_where(spoken))
        return input_reply(field);
  if (intent_listed(intent_join_lower(spoken), k_where_questions) || asks_where(spoken))
    return intent_reply(where_reply(screen));

  if (IntentAnswer switched = choice_on_reply(spoken, screen); !std::holds_alternative<IntentNotMine>(switched))
    return switched;
  // "is that in kelvin", "is the answer in metres": asked whether the answer is in a unit, the value is
  // said in the unit the page gives it, which tells.
  if (screen.view == "capability" && screen.answer_state != "refused" && spoken.size() >= 4 &&
      intent_listed(spoken[0].lower, {"is", "are", "was"})) {
    std::vector<IntentWord> rest(spoken.begin() + 1, spoken.end());
    if (const std::optional<std::string> unit = asked_unit(rest)) {
      std::string subject = intent_join_lower(rest);
      strip_leading(subject, "the ");
      if (intent_listed(subject, k_answer_subjects) || intent_listed(subject, {"that", "this", "they", "these", "those"}))
        for (const IntentAnswerValue& value : screen.answer_values)
          if (converts(value, *unit)) return intent_reply(intent_value_sentence(value));
    }
  }
  // "is the NDBI negative", "is z significant": a yes-or-no question about a value named by its symbol is
  // answered with the value, for the user to judge.
  if (screen.view == "capability" && spoken.size() >= 3 && intent_listed(spoken[0].lower, {"is", "are", "was"}))
    if (const BySymbol named = value_by_spelled_symbol(screen.answer_values, {spoken.begin() + 1, spoken.end()}); named.value)
      return intent_reply(intent_value_sentence(*named.value));
  // "so the map is 1 to what?": a scale asked as its ratio, one to what, is the value whose meaning writes
  // that ratio ("scale denominator S (scale 1 : S)").
  std::vector<IntentWord> as_said;
  for (const IntentWord& w : said)
    if (w.lower != "?") as_said.push_back(w);
  if (screen.view == "capability" && screen.answer_state != "refused" && as_said.size() >= 3 &&
      as_said.back().lower == "what" && intent_listed(as_said[as_said.size() - 2].lower, {"to", ":"}) &&
      intent_listed(as_said[as_said.size() - 3].lower, {"1", "one"})) {
    const IntentAnswerValue* one = nullptr;
    std::size_t ratios = 0;
    for (const IntentAnswerValue& value : screen.answer_values)
      if (value.meaning.find("1 : ") != std::string::npos || value.meaning.find("1:") != std::string::npos) {
        one = &value;
        ++ratios;
      }
    if (ratios == 1) return intent_reply(intent_value_sentence(*one));
  }
  // "how much bigger is the top city than the second one": a comparison of two things asks how many times
  // one is the other; the one value the page gives as a quotient ("largest / second largest population")
  // or a ratio, whose meaning shares a word with the things compared, answers it.
  if (screen.view == "capability" && screen.answer_state != "refused" && spoken.size() >= 4 &&
      intent_listed(spoken[0].lower, {"how", "by", "what", "what's", "whats"}) && intent_has_word(spoken, "than")) {
    const std::vector<std::string> keys = question_keys(spoken);
    const IntentAnswerValue* one = nullptr;
    std::size_t quotients = 0;
    for (const IntentAnswerValue& value : screen.answer_values) {
      const std::vector<std::string> own = intent_text_keys(value.meaning);
      if (value.meaning.find(" / ") == std::string::npos && !holds(own, "ratio")) continue;
      ++quotients;
      if (std::any_of(keys.begin(), keys.end(), [&](const std::string& key) { return holds(own, key); })) one = &value;
    }
    if (quotients == 1 && one) return intent_reply(intent_value_sentence(*one));
  }
  // "convex or concave at the centre": one thing or another, where one of the two is a word of one
  // value's meaning (a sign the meaning explains), is answered with that value for the user to judge.
  if (screen.view == "capability" && screen.answer_state != "refused" && spoken.size() >= 3 &&
      !intent_is_question_opener(spoken[0].lower))
    for (std::size_t at = 1; at + 1 < spoken.size(); ++at) {
      if (spoken[at].lower != "or") continue;
      // "kelvin or celsius?": two units asked between, the value they fit is said in the unit the page
      // gives it, which tells.
      if (spoken.size() == 3) {
        std::vector<IntentWord> first = {intent_word("in"), spoken[0]}, second = {intent_word("in"), spoken[2]};
        const std::optional<std::string> one_unit = asked_unit(first), other_unit = asked_unit(second);
        if (one_unit && other_unit)
          for (const IntentAnswerValue& value : screen.answer_values)
            if (converts(value, *one_unit) && converts(value, *other_unit)) return intent_reply(intent_value_sentence(value));
      }
      std::vector<std::string> sides;
      for (const IntentWord* side : {&spoken[at - 1], &spoken[at + 1]})
        if (!ordinary(side->lower) && !intent_names_a_symbol(screen.fields, *side)) sides.push_back(intent_word_key(side->lower));
      const auto names = [&](const std::vector<std::string>& own) {
        return std::any_of(sides.begin(), sides.end(), [&](const std::string& key) { return holds(own, key); });
      };
      const bool an_input = std::any_of(screen.fields.begin(), screen.fields.end(), [&](const IntentField& field) {
        return names(meaning_and_choice_keys(field));
      });
      const IntentAnswerValue* one = nullptr;
      std::size_t hits = 0;
      for (const IntentAnswerValue& value : screen.answer_values)
        if (names(intent_text_keys(value.meaning))) {
          one = &value;
          ++hits;
        }
      if (sides.size() == 2 && !an_input && hits == 1) return intent_reply(intent_value_sentence(*one));
      // "clustered or not": a word the page's purpose uses to read a value ("their ratio R (R < 1
      // clustered, R > 1 dispersed)") is answered with that value and the purpose's reading of it.
      if (!sides.empty() && !an_input && hits == 0)
        if (std::optional<std::string> read = value_read_by_purpose(sides, screen)) return intent_reply(std::move(*read));
      break;
    }
  std::optional<std::size_t> covered = intent_leading_phrase_words(words, k_opening_phrases);
  if (!covered) covered = intent_leading_phrase_words(words, k_more_openers);
  // "how compact is it", "how clustered are the points": the adjective says what kind of value is asked.
  const bool how_adjective = !covered && words.size() > 3 && words[0].lower == "how" && asks_by_adjective(words);
  if (how_adjective) covered = 2;
  // "how are the weights transformed": how something is done is the input that chooses it.
  if (!covered && screen.view == "capability" && spoken.size() >= 4 && spoken[0].lower == "how" &&
      intent_listed(spoken[1].lower, {"is", "are", "was", "were"})) {
    const IntentInputFound input = intent_find_input(screen.fields, intent_words_between(spoken, 2, spoken.size()));
    if (const IntentField* const* field = std::get_if<const IntentField*>(&input); field && (*field)->type == "choice")
      return input_reply(**field);
  }
  if (!covered) return IntentNotMine{};
  // "show me the ground track bigger" asks for the figure, not for a value of a like name.
  if (intent_has_any_word(words, {"bigger", "larger", "enlarged"}) && !intent_has_any_word(words, {"what", "which", "how"}))
    return IntentNotMine{};
  std::vector<IntentWord> asked = intent_question_words(intent_words_between(words, *covered, words.size()));
  if (asked.empty()) return IntentNotMine{};
  bool unit_counted = false;
  // "how many hectares is that", "how many km2 is the area": the unit counted is the unit asked, of what
  // the words after the verb name, as "that in hectares" asks it.
  if (words.size() > 3 && words[0].lower == "how" && intent_listed(words[1].lower, {"many", "much"}) &&
      (asked.size() == 1 || (asked.size() >= 3 && intent_listed(asked[1].lower, {"is", "are", "was", "were", "does", "do"})))) {
    // With nothing named after the verb ("how many hectares is that") the answer is meant.
    std::vector<IntentWord> as_in = asked.size() == 1 ? std::vector<IntentWord>{intent_word("it")}
                                                      : intent_words_between(asked, 2, asked.size());
    as_in.push_back(intent_word("in"));
    as_in.push_back(asked.front());
    std::vector<IntentWord> probe = as_in;
    if (asked_unit(probe) && !probe.empty()) {
      asked = std::move(as_in);
      unit_counted = true;
    }
  }
  // "where should the two facilities go": a count spelt out after "the", before what it counts, that an
  // input of the page already holds says which things, and gives no value.
  for (std::size_t at = 1; at + 1 < asked.size(); ++at) {
    const std::string& count = asked[at].lower;
    const std::optional<WrittenNumber> number = written_number_at({asked[at]}, 0);
    if (!intent_listed(asked[at - 1].lower, {"the", "these", "those", "my", "our"}) || !number || number->unit ||
        std::any_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        written_number_at({asked[at + 1]}, 0))
      continue;
    if (std::any_of(screen.fields.begin(), screen.fields.end(), [&](const IntentField& f) {
          return action_read_float64(f.value) == number->value;
        }))
      asked.erase(asked.begin() + static_cast<std::ptrdiff_t>(at));
  }
  if (std::any_of(asked.begin(), asked.end(),
                  [](const IntentWord& w) { return w.lower == "=" || written_is_numeral(w.lower); })) {
    return IntentNotMine{};
  }
  if (std::optional<std::string> shown = shown_part_reply(words, asked, screen)) return intent_reply(std::move(*shown));
  // "what unit does the radiance take", "which units is the area in": the unit is asked of what the other
  // words name, never of a value whose meaning says "units" (the Earth-Sun distance in astronomical units).
  if (screen.view == "capability" && asked.size() > 1 && intent_listed(asked.front().lower, {"unit", "units"})) {
    std::vector<IntentWord> named;
    for (std::size_t i = 1; i < asked.size(); ++i)
      if (!intent_listed(asked[i].lower, {"does", "do", "is", "are", "the", "a", "of", "for", "in", "take", "takes", "use", "uses",
                                           "have", "has", "measured", "expressed", "given", "written"}))
        named.push_back(asked[i]);
    if (named.empty()) return IntentNotMine{};
    const IntentInputFound input = intent_find_input(screen.fields, named);
    const IntentField* const* field = std::get_if<const IntentField*>(&input);
    const ValueFound value = screen.answer_state == "refused" ? ValueFound{} : find_value(screen.answer_values, named, true);
    // "take" and the words of giving say an input is meant where both are named.
    const bool taken = intent_has_any_word(asked, {"take", "takes"}) || intent_has_any_word(asked, intent_given_words());
    if (field && (!value.value || taken)) return input_reply(**field);
    if (value.value) return intent_reply(intent_value_sentence(*value.value));
    return IntentNotMine{};
  }
  // "show me the area figure" asks for a figure, "show me the map" too.
  if (names_a_figure(asked, screen) ||
      (intent_listed(words[0].lower, {"show", "display"}) && intent_has_any_word(asked, {"map", "maps"})))
    return IntentNotMine{};
  const std::optional<std::string> unit = asked_unit(asked);
  if (asked.empty()) return IntentNotMine{};
  const std::vector<std::string> content = intent_content_words(intent_lower_forms(asked));
  if (content.size() > 6) return IntentNotMine{};
  std::string subject = intent_join_lower(asked);
  strip_leading(subject, "the ");
  strip_leading(subject, "a ");
  if (intent_listed(subject, k_where_subjects)) return intent_reply(where_reply(screen));
  // "what's in the search box": the text the search holds.
  std::string place = subject;
  strip_leading(place, "in ");
  strip_leading(place, "the ");
  if (intent_listed(place, {"search box", "search field", "search bar", "search"})) {
    if (screen.search_text.empty()) return intent_reply("The search box is empty.");
    return intent_reply(fmt::format("The search box holds \"{}\"; it lists {} page{}.", screen.search_text,
                                    screen.search_results.size(), screen.search_results.size() == 1 ? "" : "s"));
  }
  if (intent_listed(subject, k_theme_subjects))
    return intent_reply(fmt::format("The {} theme.", screen.dark ? "dark" : "light"));
  if (screen.view != "capability") return IntentNotMine{};
  // "what were the inputs again", "remind me of the inputs": asked back, the inputs are shown on their tab
  // as well as said.
  const bool recalled = intent_has_word(words, "again") || words[0].lower == "remind";
  std::string recalled_subject = subject;
  if (recalled) {
    for (std::string_view verb : {"were ", "are ", "was ", "is "}) strip_leading(recalled_subject, verb);
    strip_leading(recalled_subject, "the ");
    if (recalled_subject.ends_with(" again")) recalled_subject.resize(recalled_subject.size() - std::string_view(" again").size());
  }
  if (intent_listed(recalled ? recalled_subject : subject, {"inputs", "input values", "values of the inputs"}) &&
      !screen.fields.empty()) {
    std::string inputs;
    for (const IntentField& field : screen.fields)
      inputs += fmt::format("{}{} = {}{}", inputs.empty() ? "" : ", ", field.symbol, field.value, unit_suffix(field.unit));
    IntentActions answer{{}, fmt::format("The inputs: {}.", inputs)};
    if (recalled) answer.actions.push_back(act::Tab{ActionTab::Inputs});
    return answer;
  }
  // "how far apart are they", "how far is it": the kind of quantity is all that names the value.
  std::span<const std::string_view> implied;
  // A unit counted ("how many km") names no count.
  if (words[0].lower == "how" && words.size() > 1 && !unit_counted)
    for (const ImpliedWords& row : k_implied)
      if (row.how == words[1].lower) implied = row.words;
  const std::array<std::string_view, 1> adjective = {words[1].lower};
  if (how_adjective && implied.empty()) implied = adjective;
  // "where's the sun coming from", "where does the wind blow from": a direction, given as an azimuth.
  static constexpr std::array<std::string_view, 2> direction = {"azimuth", "direction"};
  const bool where_from = intent_listed(words[0].lower, {"where", "where's", "wheres"}) && !asked.empty() &&
                          asked.back().lower == "from";
  if (where_from) {
    implied = direction;
    std::erase_if(asked, [](const IntentWord& w) { return intent_listed(w.lower, {"from", "coming", "shining", "blowing", "pointing"}); });
    if (asked.empty()) return IntentNotMine{};
  }
  // "which way does the slope face": the way something faces or goes is a direction; where an input is a
  // direction too ("which way do I set off" beside the initial azimuth), the way says not which.
  const bool direction_given = std::any_of(screen.fields.begin(), screen.fields.end(), [&](const IntentField& field) {
    return std::any_of(direction.begin(), direction.end(), [&](std::string_view word) {
      return holds(field.meaning_keys, intent_word_key(word)) || holds(intent_text_keys(field.symbol), intent_word_key(word));
    });
  });
  if (implied.empty() && !direction_given && intent_listed(words[0].lower, {"which", "what"}) && asked.size() > 1 &&
      asked.front().lower == "way") {
    implied = direction;
    asked.erase(asked.begin());
  }
  const bool pronoun = intent_listed(subject, {"it", "they", "them", "this", "that", "these", "those"});
  // "what is that in celsius": a pronoun with a unit is the answer, in the unit asked.
  if ((intent_listed(subject, k_answer_subjects) || (pronoun && unit)) && !(pronoun && !implied.empty())) {
    if (screen.answer_state == "refused") return intent_reply("There is no number: " + screen.answer_message);
    if (screen.answer_values.empty()) return IntentNotMine{};
    // The page's first value the unit fits ("the result in km" where the first value is a count).
    if (unit)
      for (const IntentAnswerValue& value : screen.answer_values)
        if (converts(value, *unit)) return intent_reply(value_in_unit(value, *unit));
    if (unit) return intent_reply(value_in_unit(screen.answer_values.front(), *unit));
    return intent_reply(intent_value_sentence(screen.answer_values.front()));
  }

  // "which ellipsoid is selected", "what kernel is it using": a choice input answers with its choice.
  std::vector<IntentWord> choice_named;
  for (const IntentWord& w : asked)
    if (!intent_listed(w.lower, k_ordinary_words) && !intent_listed(w.lower, k_choosing_words)) choice_named.push_back(w);
  // "what projections can I pick here", "which ellipsoids are available": the words of choosing that
  // ask what may be taken, not what is taken, answer with the input's list of choices.
  constexpr std::array<std::string_view, 12> offered_words = {"pick",  "choose",    "select",  "available", "options",
                                                              "choices", "possible", "offered", "allowed",  "here",
                                                              "there",  "can"};
  const bool offered = intent_has_any_word(asked, offered_words);
  std::erase_if(choice_named, [&](const IntentWord& w) { return intent_listed(w.lower, offered_words); });
  const IntentInputFound choice_found = intent_find_input(screen.fields, choice_named);
  if (const IntentField* const* input = std::get_if<const IntentField*>(&choice_found);
      input && ((*input)->type == "choice" || (*input)->type == "boolean")) {
    if (offered && !(*input)->choices.empty()) {
      std::string list;
      for (const std::string& choice : (*input)->choices) list += (list.empty() ? "" : ", ") + choice;
      return intent_reply(fmt::format("{} ({}) is one of: {}; it is set to {}.", (*input)->symbol, (*input)->meaning, list,
                                      (*input)->value));
    }
    return input_reply(**input);
  }
  // "what is the azimuth set to?", "what are the supply nodes in the inputs", "what k0 did they put in":
  // a question about what was given answers from the inputs, never with an answer value of a like name.
  if (intent_has_any_word(words, intent_given_words()) && !page_gives(words)) {
    IntentInputFound found = intent_find_input(screen.fields, asked);
    std::vector<IntentWord> named;
    for (const IntentWord& w : asked)
      if (!intent_listed(w.lower, intent_given_words()) && !intent_listed(w.lower, k_ordinary_words) &&
          !intent_listed(w.lower, {"in", "into", "to", "the", "a", "an", "of", "for", "as", "on", "page", "tall", "big", "high"}))
        named.push_back(w);
    if (!std::holds_alternative<const IntentField*>(found) && !named.empty()) found = intent_find_input(screen.fields, named);
    // "how tall is the observer": the kind of quantity "how" asks tells the observer's inputs apart.
    for (std::size_t i = 0; i < implied.size() && !named.empty() && !std::holds_alternative<const IntentField*>(found); ++i) {
      if (implied[i].empty()) continue;
      std::vector<IntentWord> with_kind = named;
      with_kind.push_back(intent_word(implied[i]));
      found = intent_find_input(screen.fields, with_kind);
    }
    if (const IntentField* const* input = std::get_if<const IntentField*>(&found)) return input_reply(**input);
    // "put", "set" and "start" also say what a page does or holds ("the start latitude"): only the other
    // words of giving say for certain that an input is meant.
    const bool inputs_meant = std::any_of(words.begin(), words.end(), [](const IntentWord& w) {
      return intent_listed(w.lower, intent_given_words()) && !intent_listed(w.lower, {"put", "set", "start"});
    });
    if (inputs_meant && !named.empty())
      return IntentMessage{fmt::format("No input of this page is called \"{}\"; its inputs are {}",
                                       unicode::echo_cut(intent_join_typed(named)), intent_input_list(screen.fields))};
  }
  const bool where = intent_listed(words[0].lower, {"where", "where's", "wheres"});
  // "what are the standard parallels": a plural that names several inputs, and no value of the answer
  // by all its words, asks for each of them (not for the "scale factor along the parallel").
  // So too one input: "what is the standard parallel" is no "scale factor along the parallel".
  if (implied.empty())
    if (const std::vector<const IntentField*> several = inputs_named(screen.fields, asked);
        !several.empty() && !answer_value_named_wholly(screen.answer_values, asked)) {
      // One of several, asked in the singular ("what is the resistor"): not for a value to guess.
      if (several.size() >= 2 && !intent_has_any_word(words, {"are", "were", "both"})) return IntentNotMine{};
      std::string each;
      for (const IntentField* input : several)
        each += (each.empty() ? "" : " ") + *std::get<IntentActions>(input_reply(*input)).reply;
      return intent_reply(std::move(each));
    }
  const bool entered = (intent_has_any_word(words, intent_given_words()) && !page_gives(words)) ||
                       intent_has_any_word(words, {"now", "currently", "presently"}) ||
                       intent_find_phrase(words, "in there") || intent_find_phrase(words, "in the form");
  // "which datum is this grid ref on": the noun after "which" or "what" is the thing asked; where it names
  // nothing of the page, the value the other words name is no answer to it.
  if (implied.empty() && intent_listed(words[0].lower, {"what", "which"}) && asked.size() > 2 &&
      intent_listed(asked[1].lower, {"is", "are", "was", "were", "does", "do", "did"}) && !ordinary(asked[0].lower) &&
      !intent_listed(asked[0].lower, k_choosing_words)) {
    const std::string key = intent_word_key(asked[0].lower);
    const auto named_in = [&](const std::vector<std::string>& own) {
      return holds(own, key) || holds_as_kind(own, key) || holds_as_short_form(own, key);
    };
    bool named = intent_listed(key, k_generic_keys) || named_in(intent_text_keys(screen.capability_name)) ||
                 intent_names_a_symbol(screen.fields, asked[0]);
    for (const IntentAnswerValue& value : screen.answer_values) named = named || named_in(value_keys(value));
    for (const IntentField& field : screen.fields) {
      named = named || named_in(meaning_and_choice_keys(field));
    }
    if (!named) return IntentNotMine{};
  }
  const IntentValueAsk how{implied, unit, true, where, words[0].lower == "which", entered,
                           how_adjective && implied.data() == adjective.data() &&
                               !intent_listed(words[1].lower, k_degree_adjectives),
                           words};
  IntentAnswer answer = intent_page_value_reply(asked, screen, how);
  // "which zone does this point fall in", "what bearing do I hold the whole way": after "what" or "which",
  // the words before "do" or "does" name the value; the rest says who has it and how, and names no input.
  if (std::holds_alternative<IntentNotMine>(answer) && intent_listed(words[0].lower, {"what", "which"}) && implied.empty()) {
    std::size_t aux = 1;
    while (aux < asked.size() && !intent_listed(asked[aux].lower, {"do", "does", "did"})) ++aux;
    if (aux + 1 < asked.size()) {
      const std::vector<IntentWord> rest = intent_words_between(asked, aux + 1, asked.size());
      const bool names_input = std::any_of(rest.begin(), rest.end(), [&](const IntentWord& w) {
        const std::string key = intent_word_key(w.lower);
        return intent_names_a_symbol(screen.fields, w) ||
               std::any_of(screen.fields.begin(), screen.fields.end(), [&](const IntentField& f) {
                 return !ordinary(w.lower) && holds(f.meaning_keys, key);
               });
      });
      if (!names_input) {
        IntentAnswer named = intent_page_value_reply(intent_words_between(asked, 0, aux), screen, how);
        if (const auto* actions = std::get_if<IntentActions>(&named); actions && actions->actions.empty() && actions->reply &&
                                                                      !actions->reply->starts_with("Which one"))
          return named;
      }
    }
  }
  return answer;
}

namespace {

// "lat long?": two or three words, none naming a value with the others, each of which alone names a value
// of its own (by its symbol, its meaning or a short form of a word of it); else not mine.
IntentAnswer juxtaposed_values_reply(const std::vector<IntentWord>& asked, const IntentScreen& screen) {
  std::vector<IntentWord> named;
  for (const IntentWord& word : asked)
    if (!intent_content_words({word.lower}).empty()) named.push_back(word);
  if (named.size() < 2 || named.size() > 3 || screen.answer_state == "refused") return IntentNotMine{};
  std::vector<const IntentAnswerValue*> found;
  for (const IntentWord& word : named) {
    const ValueFound one = find_value(screen.answer_values, {word}, true);
    if (!one.value || std::find(found.begin(), found.end(), one.value) != found.end()) return IntentNotMine{};
    found.push_back(one.value);
  }
  std::string reply;
  for (const IntentAnswerValue* value : found) reply += (reply.empty() ? "" : " ") + intent_value_sentence(*value);
  return intent_reply(std::move(reply));
}

}  // namespace

IntentAnswer intent_page_value_reply(const std::vector<IntentWord>& asked, const IntentScreen& screen,
                                     const IntentValueAsk& how) {
  IntentAnswer whole = value_reply(asked, screen, how);
  if (!std::holds_alternative<IntentNotMine>(whole)) return whole;
  // "the latitude and longitude of the destination", "lat/long": each part named on its own, the words
  // after the last part shared ("of the destination" goes with both).
  std::vector<std::vector<IntentWord>> parts(1);
  for (const IntentWord& word : asked) {
    if (intent_listed(word.lower, {"and", "/", "&"})) {
      parts.emplace_back();
      continue;
    }
    // "lat/long" written as one word: its halves, where both are words.
    const std::size_t slash = word.typed.find('/');
    const bool halves = slash != std::string::npos && slash > 0 && slash + 1 < word.typed.size() &&
                        word.typed.find('/', slash + 1) == std::string::npos &&
                        std::all_of(word.typed.begin(), word.typed.end(), [](char c) { return c == '/' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    if (!halves) {
      parts.back().push_back(word);
      continue;
    }
    parts.back().push_back(intent_word(word.typed.substr(0, slash)));
    parts.emplace_back().push_back(intent_word(word.typed.substr(slash + 1)));
  }
  if (parts.size() == 1) return juxtaposed_values_reply(asked, screen);
  std::string reply;
  for (std::vector<IntentWord>& part : parts) {
    IntentAnswer one = value_reply(part, screen, how);
    // "lat/long": a word alone names its value loosely, as a short form of its meaning.
    if (std::holds_alternative<IntentNotMine>(one) && part.size() == 1 && screen.answer_state != "refused")
      if (const ValueFound alone = find_value(screen.answer_values, part, true); alone.value)
        one = intent_reply(intent_value_sentence(*alone.value));
    if (std::holds_alternative<IntentNotMine>(one) && part.size() == 1) {
      std::vector<IntentWord> shared = part;
      const std::vector<IntentWord>& last = parts.back();
      if (last.size() > 1) shared.insert(shared.end(), last.begin() + 1, last.end());
      one = value_reply(shared, screen, how);
    }
    const auto* actions = std::get_if<IntentActions>(&one);
    if (!actions || !actions->reply) return IntentNotMine{};
    reply += (reply.empty() ? "" : " ") + *actions->reply;
  }
  return intent_reply(std::move(reply));
}

namespace {

bool counts(const IntentAnswerValue& v) {
  const std::string meaning = unicode::lower(v.meaning);
  return meaning.starts_with("number of") || meaning.starts_with("count of") || v.symbol == "count";
}

bool places(const IntentAnswerValue& v) {
  const std::vector<std::string> keys = intent_text_keys(v.meaning);
  return std::any_of(keys.begin(), keys.end(), [](const std::string& key) {
    return intent_listed(key, {"latitu", "longit", "eastin", "northi", "coordi", "positi", "locati", "x", "y"});
  });
}

// The values a question may ask for, when any remain: "which" asks for members, not a count of them;
// "where" asks for a place.
std::vector<IntentAnswerValue> values_asked(const std::vector<IntentAnswerValue>& values, const IntentValueAsk& how) {
  std::vector<IntentAnswerValue> kept;
  for (const IntentAnswerValue& v : values)
    if (!(how.members && counts(v)) && !(how.every && !places(v))) kept.push_back(v);
  return kept.empty() ? values : kept;
}

// How many entries a value written as a list holds ("[0, 1, 2]" holds 3): "how many" asks its length.
std::optional<std::size_t> list_length(std::string_view text) {
  text = unicode::trim_white_space(text);
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  const std::string_view inner = unicode::trim_white_space(text.substr(1, text.size() - 2));
  if (inner.empty()) return 0;
  if (inner.find('[') != std::string_view::npos) return std::nullopt;
  return static_cast<std::size_t>(std::count(inner.begin(), inner.end(), ',')) + 1;
}

// "how uncertain is the estimate", "the error of the estimate": words that ask something of a value
// (an adjective of its kind, a noun before "of") that the value found does not answer to ask for another
// quantity about it, which the reader cannot tell among the page's values: the values are named instead.
std::optional<std::string> asks_something_of(const IntentAnswerValue& value, const std::vector<IntentWord>& asked,
                                             const IntentValueAsk& how, const std::vector<std::string>& page_name,
                                             const IntentScreen& screen) {
  const std::vector<std::string> own = value_keys(value);
  const auto says_nothing_of_it = [&](const std::string& key) {
    return !holds(own, key) && !holds(page_name, key) && !intent_listed(key, k_generic_keys) && !holds_as_kind(own, key);
  };
  std::string asked_for;
  if (how.of_a_kind && !how.implied.empty() && says_nothing_of_it(intent_word_key(how.implied.front()))) {
    // "how reliable is the estimate": the subject without its verb, which the reply puts after it.
    const bool verb_first = !asked.empty() && (asked.front().lower == "is" || asked.front().lower == "are");
    const std::vector<IntentWord> subject(asked.begin() + (verb_first ? 1 : 0), asked.end());
    asked_for = fmt::format("how {} {} {}", how.implied.front(), intent_join_typed(subject), verb_first ? asked.front().lower : "is");
  }
  std::size_t of = 0;
  while (of < asked.size() && asked[of].lower != "of") ++of;
  // "how long is that stretch of the parallel": a kind that "how" names is what the value found is.
  if (asked_for.empty() && how.implied.empty() && of > 0 && of + 1 < asked.size()) {
    const std::vector<std::string> head = question_keys(intent_words_between(asked, 0, of));
    if (!head.empty() && std::all_of(head.begin(), head.end(), says_nothing_of_it)) asked_for = intent_join_typed(asked);
  }
  if (asked_for.empty()) return std::nullopt;
  std::vector<const IntentAnswerValue*> values;
  for (const IntentAnswerValue& v : screen.answer_values) values.push_back(&v);
  return fmt::format("No value of this page says {}: it shows {}.", unicode::echo_cut(asked_for), intent_value_list(values));
}

// Which end of a way words speak of: its start ("set off", "initial") or its finish ("at the destination").
enum class WayEnd { none, start, finish, both };

WayEnd way_end(const std::vector<std::string>& lower_words) {
  static constexpr std::string_view k_start[] = {"start", "begin", "depart", "initial", "outset", "origin", "leav"};
  static constexpr std::string_view k_finish[] = {"destination", "arriv", "final", "finish", "end"};
  bool start = false;
  bool finish = false;
  for (std::size_t i = 0; i < lower_words.size(); ++i) {
    const std::string& w = lower_words[i];
    const auto begins = [&](std::span<const std::string_view> stems) {
      return std::any_of(stems.begin(), stems.end(), [&](std::string_view stem) { return w.starts_with(stem); });
    };
    start = start || begins(k_start) || (w == "set" && i + 1 < lower_words.size() && lower_words[i + 1] == "off");
    finish = finish || begins(k_finish) || (w == "get" && i + 1 < lower_words.size() && lower_words[i + 1] == "there");
  }
  return start && finish ? WayEnd::both : start ? WayEnd::start : finish ? WayEnd::finish : WayEnd::none;
}

std::vector<std::string> lower_words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : unicode::lower(text) + " ") {
    if (c >= 'a' && c <= 'z') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  return words;
}

IntentAnswer value_reply(const std::vector<IntentWord>& asked, const IntentScreen& page, const IntentValueAsk& how) {
  IntentScreen narrowed;
  if (how.members || how.every) {
    narrowed = page;
    narrowed.answer_values = values_asked(page.answer_values, how);
  }
  const IntentScreen& screen = how.members || how.every ? narrowed : page;
  const bool refused = screen.answer_state == "refused";
  // "how many vertices are kept": the number of kept vertices before the indices of the kept ones.
  ValueFound found;
  // "how uncertain is the estimate": a variance is always of something, so the one variance of the page,
  // or the one of them the other words name, is what is asked, whatever the words name beside.
  if (!how.implied.empty() && how.implied.front() == "variance") {
    found = find_value(screen.answer_values, {intent_word("variance")}, false);
    if (!found.value && !found.several.empty()) {
      std::vector<IntentWord> of = asked;
      of.push_back(intent_word("variance"));
      found = find_value(screen.answer_values, of, true);
    }
    if (!found.value) found = {};
  }
  for (std::string_view word : how.implied) {
    if (found.value || word.empty()) continue;
    found = find_value(screen.answer_values, asked, false, word);
    if (!found.value) found = {};
  }
  // Loosely, the kind a "how" names counts among the words: "how far on average" asks a distance.
  const std::string_view kind = how.implied.empty() ? std::string_view() : how.implied.front();
  const std::vector<std::string> page_name = intent_text_keys(screen.capability_name);
  if (!found.value && !kind.empty()) found = find_value(screen.answer_values, asked, how.loose, kind, page_name);
  if (!found.value && found.several.empty()) found = find_value(screen.answer_values, asked, how.loose, {}, page_name);
  for (std::string_view word : how.implied)
    if (!found.value && found.several.empty() && !word.empty())
      found = find_value(screen.answer_values, {intent_word(word)}, false);
  // "what's the circuity" on the "Network detour index (circuity)" page: a name the page's title gives in
  // brackets is another name of the words before them.
  if (!found.value && found.several.empty()) {
    const std::vector<std::string> keys = question_keys(asked);
    const std::string& title = screen.capability_name;
    for (std::size_t open = title.find('('); !keys.empty() && open != std::string::npos; open = title.find('(', open + 1)) {
      const std::size_t close = title.find(')', open);
      if (close == std::string::npos) break;
      const std::vector<std::string> inner = intent_text_keys(title.substr(open + 1, close - open - 1));
      if (!std::all_of(keys.begin(), keys.end(), [&](const std::string& key) { return holds(inner, key); })) continue;
      // The words before the brackets, back to the title's start or a mark that ends a name.
      const std::size_t from = title.find_last_of(":,;)", open);
      const std::vector<std::string> before = intent_text_keys(title.substr(from == std::string::npos ? 0 : from + 1, open - (from == std::string::npos ? 0 : from + 1)));
      if (!before.empty()) found = best_by_meaning(screen.answer_values, before, before);
      break;
    }
  }
  // Parts asked without "which" or "where" ("how steep is it": slope in degrees or in per cent) are one
  // value, the shortest named, as any other several.
  if (found.parts && !how.members && !how.every) {
    // "how steep is it in percent": the part the page gives in the unit asked, where one is.
    std::vector<const IntentAnswerValue*> in_unit;
    if (how.unit)
      for (const IntentAnswerValue* value : found.several)
        if (given_in(*value, *how.unit)) in_unit.push_back(value);
    if (in_unit.size() == 1) found = {in_unit.front(), {}};
    else if (const IntentAnswerValue* one = strictly_shortest(found.several)) found = {one, {}};
  }
  if (!found.several.empty() && (how.every || found.parts)) {
    std::string reply;
    for (const IntentAnswerValue* value : found.several) reply += (reply.empty() ? "" : " ") + intent_value_sentence(*value);
    return intent_reply(std::move(reply));
  }
  if (!found.several.empty()) return intent_reply(fmt::format("Which one: {}?", intent_value_list(found.several)));
  // "what's the cutoff": an input spelled by its symbol, whose words hold every word asked, is what is
  // asked, before a value whose meaning only mentions it ("nodes within the cutoff").
  if (found.value && value_by_spelled_symbol(screen.answer_values, asked).value != found.value) {
    const std::vector<std::string> keys = question_keys(asked);
    for (const IntentField& field : screen.fields) {
      const std::string symbol = unicode::lower(field.symbol);
      if (symbol.size() < 3 || !intent_has_word(asked, symbol)) continue;
      const std::vector<std::string> held = intent_text_keys(field.meaning + " " + field.symbol);
      if (!keys.empty() && std::all_of(keys.begin(), keys.end(), [&](const std::string& key) { return holds(held, key); }))
        return input_reply(field);
    }
  }
  // "how high is the observer": words that name an input's meaning better than the value found (the
  // elevation angle, reached by the kind "how high" implies) ask for the input.
  if (found.value) {
    // The kind a "how" implies is asked too: "how isolated is the group" names the isolation index by
    // "isolated", not the group count by "group".
    std::vector<std::string> keys = question_keys(asked);
    for (std::string_view word : how.implied)
      if (!word.empty() && !holds(keys, intent_word_key(word))) keys.push_back(intent_word_key(word));
    const std::vector<std::string> own = value_keys(*found.value);
    const auto hits = [&](const std::vector<std::string>& held) {
      return std::count_if(keys.begin(), keys.end(), [&](const std::string& key) { return holds(held, key); });
    };
    const auto value_hits = hits(own);
    std::vector<const IntentField*> better;
    for (const IntentField& field : screen.fields) {
      const auto field_hits = hits(intent_text_keys(field.meaning + " " + field.symbol));
      if (field_hits > value_hits || (how.entered && value_hits > 0 && field_hits == value_hits)) better.push_back(&field);
    }
    if (better.size() == 1) return input_reply(*better.front());
    for (std::string_view word : how.implied)
      if (better.size() > 1 && !word.empty()) {
        std::vector<IntentWord> with_kind = asked;
        with_kind.push_back(intent_word(word));
        const IntentInputFound kind = intent_find_input(screen.fields, with_kind);
        if (const IntentField* const* input = std::get_if<const IntentField*>(&kind)) return input_reply(**input);
      }
  }
  if (const IntentAnswerValue* value = found.value) {
    // "which way do I set off": asked of one end of a way, a value of the other end ("forward azimuth at the
    // destination") is no answer; an input of the end asked, of the same kind, is.
    std::vector<std::string> asked_lower;
    for (const IntentWord& w : how.question.empty() ? std::span<const IntentWord>(asked) : how.question)
      asked_lower.push_back(w.lower);
    const WayEnd wanted = way_end(asked_lower);
    const WayEnd held = way_end(lower_words_of(value->meaning));
    if ((wanted == WayEnd::start && held == WayEnd::finish) || (wanted == WayEnd::finish && held == WayEnd::start)) {
      const std::vector<std::string> own = value_keys(*value);
      const IntentField* same_kind = nullptr;
      for (const IntentField& field : screen.fields) {
        const bool shares = std::any_of(own.begin(), own.end(), [&](const std::string& key) {
          return key.size() >= 3 && holds(field.meaning_keys, key);
        });
        if (shares && way_end(lower_words_of(field.meaning)) == wanted) same_kind = same_kind ? nullptr : &field;
      }
      if (same_kind) return input_reply(*same_kind);
      return IntentNotMine{};
    }
    if (std::optional<std::string> other = asks_something_of(*value, asked, how, page_name, screen)) return IntentMessage{*other};
    if (refused) return intent_reply(fmt::format("There is no {} now: {}", value->meaning, screen.answer_message));
    if (how.unit) return intent_reply(value_in_unit(*value, *how.unit));
    // A list of members ("nodes within the cutoff") counts them; a list with one entry for each of
    // something ("nearest facility of each node") counts that something, never what was asked.
    const std::string meaning = unicode::lower(value->meaning);
    const bool per_item = meaning.find("each ") != std::string::npos || meaning.find("every ") != std::string::npos;
    if (kind == "number" && !per_item)
      if (const std::optional<std::size_t> entries = list_length(value->value))
        return intent_reply(fmt::format("{} in all. {}", *entries, intent_value_sentence(*value)));
    return intent_reply(intent_value_sentence(*value));
  }

  const std::vector<std::string> keys = question_keys(asked);
  if (refused && !keys.empty() && screen.capability_open) {
    if (const auto parts = intent_split_open(*screen.capability_open)) {
      if (const CapData* entry = intent_catalog_entry(parts->first, parts->second)) {
        if (const Output* output = intent_find_output(entry->outputs, keys, asked)) {
          return intent_reply(
              fmt::format("There is no {} for these inputs: {}", output->meaning, screen.answer_message));
        }
      }
    }
  }
  IntentInputFound found_input = intent_find_input(screen.fields, asked);
  // "what scale is the map" on a page named for a map distance: the words of the page's own name say
  // which page is open, the rest which of its inputs.
  if (!std::holds_alternative<const IntentField*>(found_input)) {
    std::vector<IntentWord> beside;
    for (const IntentWord& w : asked)
      if (!holds(page_name, intent_word_key(w.lower))) beside.push_back(w);
    if (!question_keys(beside).empty() && beside.size() < asked.size())
      if (IntentInputFound again = intent_find_input(screen.fields, beside); std::holds_alternative<const IntentField*>(again))
        found_input = again;
  }
  // "how far is it" where the distance is an input.
  for (std::string_view word : how.implied)
    if (!std::holds_alternative<const IntentField*>(found_input) && !word.empty() && question_keys(asked).empty())
      found_input = intent_find_input(screen.fields, {intent_word(word)});
  // "where is the sun coming from": the kind of quantity tells the sun's inputs apart.
  for (std::string_view word : how.implied)
    if (std::holds_alternative<IntentMessage>(found_input) && !word.empty()) {
      std::vector<IntentWord> with_kind = asked;
      with_kind.push_back(intent_word(word));
      if (const IntentInputFound kind = intent_find_input(screen.fields, with_kind); std::holds_alternative<const IntentField*>(kind))
        found_input = kind;
    }
  const IntentField* const* input = std::get_if<const IntentField*>(&found_input);
  if (!input) return IntentNotMine{};
  // "interpolated value at the point": a result whose whole meaning is asked, beside words that name
  // nothing of the page, is what is asked, before an input that shares fewer of the words ("sample values").
  if (!refused) {
    const auto shared = [&](const std::vector<std::string>& held) {
      return std::count_if(keys.begin(), keys.end(), [&](const std::string& key) { return holds(held, key); });
    };
    const auto input_shares = shared(intent_text_keys((*input)->meaning + " " + (*input)->symbol));
    std::vector<const IntentAnswerValue*> whole;
    for (const IntentAnswerValue& value : screen.answer_values) {
      const std::vector<std::string> meaning = intent_text_keys(value.meaning);
      if (!meaning.empty() && std::all_of(meaning.begin(), meaning.end(), [&](const std::string& k) { return holds(keys, k); }) &&
          shared(meaning) > input_shares)
        whole.push_back(&value);
    }
    if (whole.size() == 1)
      return intent_reply(how.unit ? value_in_unit(*whole.front(), *how.unit) : intent_value_sentence(*whole.front()));
  }
  return input_reply(**input);
}

}  // namespace

IntentAnswer intent_read_terse_question(const std::vector<IntentWord>& words, const IntentScreen& screen) {
  if (screen.view != "capability" || words.empty()) return IntentNotMine{};
  // "set lat 💣" gives a value no reader took: no question about the value on screen.
  if (intent_is_set_verb(words.front().lower) && words.back().lower != "?") return IntentNotMine{};
  std::vector<IntentWord> asked = intent_question_words(words);
  // "and the conformal one?": a follow-up leads with "and", which joins it to what was asked before.
  if (asked.size() > 1 && asked.front().lower == "and") asked.erase(asked.begin());
  // "the conformal one": "one" after a word stands for the thing it names, no number.
  if (asked.size() > 1 && intent_listed(asked.back().lower, {"one", "ones"}) && !written_number_at(asked, asked.size() - 2))
    asked.pop_back();
  if (asked.empty() || names_a_figure(asked, screen)) return IntentNotMine{};
  if (std::any_of(asked.begin(), asked.end(),
                  [](const IntentWord& w) { return w.lower == "=" || written_number_at({w}, 0).has_value(); }))
    return IntentNotMine{};
  // "dissimilarity index for these tracts": what the page's values are of, pointed at ("these", "my"),
  // says which data, not which value, where its words name no input or value of the page.
  for (std::size_t at = 1; at + 1 < asked.size(); ++at) {
    if (!intent_listed(asked[at].lower, {"for", "of", "in", "across", "among", "over"}) ||
        !intent_listed(asked[at + 1].lower, {"these", "those", "this", "that", "my", "our"}))
      continue;
    const auto names_page = [&](const IntentWord& w) {
      const std::string key = intent_word_key(w.lower);
      return std::any_of(screen.fields.begin(), screen.fields.end(), [&](const IntentField& f) { return holds(f.meaning_keys, key); }) ||
             std::any_of(screen.answer_values.begin(), screen.answer_values.end(),
                         [&](const IntentAnswerValue& v) { return holds(value_keys(v), key); });
    };
    if (std::none_of(asked.begin() + static_cast<std::ptrdiff_t>(at) + 2, asked.end(), names_page)) asked.resize(at);
    break;
  }
  const std::optional<std::string> unit = asked_unit(asked);
  // "and in radians": the page's value in another unit, the first that the unit fits.
  if (asked.empty() && unit && screen.answer_state != "refused")
    for (const IntentAnswerValue& value : screen.answer_values)
      if (converts(value, *unit)) return intent_reply(value_in_unit(value, *unit));
  if (asked.empty() || intent_content_words(intent_lower_forms(asked)).size() > 6) return IntentNotMine{};
  return intent_page_value_reply(asked, screen, {{}, unit, false});
}

std::string intent_input_sentence(const IntentField& input) {
  // An optional input left empty has no value to state: its default holds.
  if (input.value.empty()) return fmt::format("{} ({}) is empty, so its default holds.", input.symbol, input.meaning);
  return fmt::format("{} ({}) is set to {}{}.", input.symbol, input.meaning, input.value, unit_suffix(input.unit));
}

}  // namespace telvar::desktop
