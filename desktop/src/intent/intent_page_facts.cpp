#include "intent/intent_page_facts.h"

#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "action/action_readers.h"
#include "ask/written_values.h"
#include "base/unicode.h"
#include "data/catalog.h"
#include "data/model_index.h"
#include "intent/intent_inputs.h"
#include "intent/intent_choose.h"
#include "intent/intent_figures.h"
#include "intent/intent_lexicon.h"
#include "intent/intent_open.h"
#include "intent/intent_questions.h"
#include "intent/intent_sentence.h"
#include "search/search_hit.h"

namespace telvar::desktop {

namespace {

using Words = std::vector<IntentWord>;

// Words that name one figure.
const std::span<const std::string_view> k_figure_words = intent_single_figure_nouns();
// Words that ask what a thing is called or shows, rather than to show it.
constexpr std::string_view k_naming_words[] = {"title", "titled", "called", "named", "name", "caption",
                                               "showing", "about", "show", "shows", "depict", "depicts",
                                               "shown",   "displayed"};
// Words of a question about the page that name nothing on it.
constexpr std::string_view k_page_filler[] = {
    "the",  "a",    "this", "that", "these", "page",  "capability", "here", "is",    "are",   "it",  "its",
    "of",   "on",   "in",   "from", "to",    "does",  "do",         "did",  "take",  "takes", "need", "needs",
    "there", "we",  "i",    "am",   "have",  "has",   "what",       "what's", "whats", "which", "how",
    "many", "tell", "me",   "list", "part",  "belong", "belongs",   "current", "open", "now", "number",
    "count", "all", "total", "altogether", "used", "uses", "use", "one", "as", "program", "app", "loaded"};
// Words that name a topic of the model, and the words that place a page under one.
constexpr std::string_view k_topic_nouns[] = {"topic", "topics", "section", "sections", "category", "categories",
                                              "subject", "subjects"};
constexpr std::string_view k_placing_words[] = {"under", "belong", "belongs", "listed", "filed", "found", "within", "fall",
                                                "falls", "come", "comes", "go", "goes",
                                                "cover", "covers", "covered", "offer", "offers", "available"};
// Words that ask for the pages of a topic.
constexpr std::string_view k_pages_nouns[] = {"pages", "capabilities", "tools", "calculators", "anything", "something",
                                              "everything"};

bool only_filler_and(const Words& words, std::initializer_list<std::string_view> nouns) {
  bool named = false;
  for (const IntentWord& word : words) {
    if (intent_listed(word.lower, nouns)) named = true;
    else if (!intent_listed(word.lower, k_page_filler)) return false;
  }
  return named;
}

bool asks(const Words& words) {
  // "number of inputs?": a count asked without a question word; "any assumptions?", "can it ...": asked
  // by what leads a question of yes or no.
  const bool count = intent_asks_count(words);
  // "under which conditions does it hold", "for what values": a preposition may lead the question word.
  const bool led = words.size() > 2 && intent_listed(words[0].lower, {"under", "for", "in", "with", "at"}) &&
                   intent_listed(words[1].lower, {"what", "which"});
  return !words.empty() && (count || led || intent_is_question_opener(words.front().lower) ||
                            intent_listed(words.front().lower, {"tell", "list", "name", "is", "are", "does", "do", "can", "any", "will", "would"}));
}

const IndexModel* model_of(const IntentScreen& screen) {
  const std::vector<IndexModel>& models = data_model_index();
  for (const IndexModel& model : models)
    if (screen.model_id && model.id == *screen.model_id) return &model;
  return models.size() == 1 ? &models.front() : nullptr;
}

// The figure a question names by its number or its place: "figure 3", "the first chart", "fig. two".
std::optional<std::uint64_t> figure_named(const Words& words, std::uint64_t count) {
  if (const auto k = intent_read_ordinal(words, count)) return k;
  return intent_figure_number_written(words);
}

std::string page_title(const IntentScreen& screen);

std::string topic_names(const IndexModel& model) {
  std::string names;
  for (const IndexTopic& topic : model.topics) names += (names.empty() ? "" : ", ") + topic.name;
  return names;
}

// "which topic is the MGRS page in", "what section does hillshade belong to": the words besides the
// question's own name a page, whose topic is the answer; the page is named, never opened.
std::optional<std::string> topic_of_named_page(const Words& words, const IndexModel& model) {
  if (!intent_has_any_word(words, k_topic_nouns)) return std::nullopt;
  Words named;
  for (const IntentWord& word : words)
    if (!intent_listed(word.lower, k_page_filler) && !intent_listed(word.lower, k_topic_nouns) &&
        !intent_listed(word.lower, k_placing_words) && word.lower != "?")
      named.push_back(word);
  if (named.empty()) return std::nullopt;
  std::vector<SearchHit> fit = intent_pages_described(named, intent_join_typed(named));
  if (fit.size() > 1 && intent_score_wins(fit[0].score, fit[1].score)) fit.resize(1);
  std::string placed;
  for (std::size_t i = 0; i < fit.size() && i < 3; ++i)
    for (const IndexTopic& topic : model.topics)
      for (const IndexCap& cap : topic.caps)
        if (fit[i].model_id == model.id && fit[i].key == cap.id)
          placed += fmt::format("{}\"{}\" is under {}", placed.empty() ? "" : "; ", cap.title, topic.name);
  if (placed.empty()) return std::nullopt;
  return placed + ".";
}

// "how many pages are under terrain analysis", "which pages do remote sensing", "is there anything for
// facility location": pages asked for within one topic, named whole or by a word of its name no other
// topic holds ("terrain"); the topic's pages are the answer, counted and named. Words beyond the topic's
// and the asking's ask about something else ("which pages in terrain analysis take a DEM").
std::optional<std::string> topic_pages_reply(const Words& words, const IndexModel& model) {
  if (!intent_has_any_word(words, k_pages_nouns)) return std::nullopt;
  // A topic is named by whole words of its name ("terrain", "map projections"), not by a word sharing a
  // stem ("geodesic" is a page's word, "geodesy" the topic's); a plural "s" is forgiven.
  const auto whole_word = [](std::string_view word) {
    std::string w = unicode::lower(word);
    if (w.size() > 3 && w.back() == 's') w.pop_back();
    return w;
  };
  std::vector<std::string> said;
  for (const IntentWord& word : words) said.push_back(whole_word(word.lower));
  // Each topic's name in such whole words, made once: every topic is compared with all the others.
  std::vector<std::vector<std::string>> names;
  for (const IndexTopic& topic : model.topics) {
    std::vector<std::string>& keys = names.emplace_back();
    for (const IntentWord& piece : intent_sentence_words(topic.name))
      if (piece.lower != "and") keys.push_back(whole_word(piece.lower));
  }
  const auto holds = [&](const std::string& key) { return std::find(said.begin(), said.end(), key) != said.end(); };
  const IndexTopic* found = nullptr;
  std::vector<std::string> used;
  for (std::size_t t = 0; t < model.topics.size(); ++t) {
    const std::vector<std::string>& keys = names[t];
    std::vector<std::string> held;
    for (const std::string& key : keys)
      if (holds(key)) held.push_back(key);
    if (held.empty()) continue;
    const bool whole = held.size() == keys.size();
    const bool own = std::none_of(held.begin(), held.end(), [&](const std::string& key) {
      for (std::size_t other = 0; other < names.size(); ++other)
        if (other != t && std::find(names[other].begin(), names[other].end(), key) != names[other].end()) return true;
      return false;
    });
    if (!whole && !own) continue;
    if (found) return std::nullopt;
    found = &model.topics[t];
    used = held;
  }
  if (!found) return std::nullopt;
  std::size_t other_words = 0;
  for (const IntentWord& word : words) {
    const bool topic_word = std::find(used.begin(), used.end(), whole_word(word.lower)) != used.end();
    if (!topic_word && !intent_listed(word.lower, k_page_filler) && !intent_listed(word.lower, k_placing_words) &&
        !intent_listed(word.lower, k_pages_nouns) &&
        !intent_listed(word.lower, {"for", "about", "with", "you", "any", "got", "?"}))
      ++other_words;
  }
  // One other word may say how the pages relate ("which pages deal with terrain"); two ask about something
  // else ("which pages in terrain analysis take a DEM", "anything for raster terrain slope").
  if (other_words > 1) return std::nullopt;
  std::string titles;
  for (const IndexCap& cap : found->caps) titles += (titles.empty() ? "" : "; ") + cap.title;
  return fmt::format("{} has {} page{}: {}. Say \"open\" and a name to open one.", found->name, found->caps.size(),
                     found->caps.size() == 1 ? "" : "s", titles);
}

// A question about one figure ("what's in the first figure", "what does the variogram plot show") is
// answered from its title, the figure chosen by its place, its number or the words of its title.
std::optional<std::string> figure_title_reply(const Words& words, IntentScreen& screen) {
  if (!intent_has_any_word(words, k_figure_words)) return std::nullopt;
  if (!asks(words) && !intent_has_any_word(words, {"title", "titled", "called", "named", "caption"})) return std::nullopt;
  intent_screen_figure_titles(screen);
  const std::uint64_t count = screen.figure_titles.size();
  std::optional<std::uint64_t> k = figure_named(words, count == 0 ? 99 : count);
  // "what's the scale of the map" on a map scale page: a figure noun that the page's own name holds
  // names what the page is about, not one of its figures, unless a figure is named by its number.
  const std::vector<std::string> title = intent_text_keys(page_title(screen));
  const bool page_noun = std::all_of(words.begin(), words.end(), [&](const IntentWord& w) {
    return !intent_listed(w.lower, k_figure_words) ||
           std::find(title.begin(), title.end(), intent_word_key(w.lower)) != title.end();
  });
  if (!k && page_noun) return std::nullopt;
  if (!k && asks(words) && count > 0) {
    Words title_words;
    for (const IntentWord& word : words)
      if (!intent_listed(word.lower, k_page_filler) && !intent_listed(word.lower, k_naming_words) && word.lower != "?")
        title_words.push_back(word);
    const auto found = intent_find_figure(title_words, screen);
    if (const auto* number = std::get_if<std::uint64_t>(&found)) k = *number;
  }
  if (!k) return std::nullopt;
  if (count == 0) return "The page shows no figure now.";
  if (*k == 0 || *k > count) return fmt::format("The page has {} figures, not {}: {}.", count, *k, intent_figure_list(screen));
  return fmt::format("Figure {} of {}: {}.", *k, count, screen.figure_titles[*k - 1]);
}

// The open capability's title: the record's, or the model index's where the record has none.
std::string page_title(const IntentScreen& screen) {
  if (!screen.capability_name.empty() || !screen.capability_open) return screen.capability_name;
  const std::string& open = *screen.capability_open;
  for (const IndexModel& model : data_model_index())
    for (const IndexTopic& topic : model.topics)
      for (const IndexCap& cap : topic.caps)
        if (open == model.id + "/" + cap.id) return cap.title;
  return screen.capability_name;
}

// Whether the inputs are the worked example's, naming the first that are not.
std::string example_reply(const IntentScreen& screen, std::string_view model, std::string_view capability) {
  IntentScreen example;
  intent_screen_open(example, model, capability);
  std::string changed;
  std::size_t count = 0;
  for (const IntentField& field : screen.fields) {
    const auto own = std::find_if(example.fields.begin(), example.fields.end(),
                                  [&](const IntentField& f) { return f.symbol == field.symbol; });
    if (own == example.fields.end() || (own->value == field.value && own->unit == field.unit)) continue;
    if (count++ < 3)
      changed += fmt::format("{}{} is {}{}{} (the example's {}{}{})", changed.empty() ? "" : "; ", field.symbol, field.value,
                             field.unit.empty() ? "" : " ", field.unit, own->value, own->unit.empty() ? "" : " ", own->unit);
  }
  if (count == 0) return "Yes: the inputs are the worked example's.";
  return fmt::format("No: {} input{} differ{} from the worked example: {}{}.", count, count == 1 ? "" : "s",
                     count == 1 ? "s" : "", changed, count > 3 ? " and more" : "");
}

// "what are the assumptions behind this", "when is it valid", "what latitudes does this work for": the
// conditions the page holds under, asked by their name or as the range of what it takes that it works
// for. Every other word is the question's own or names a kind of the page's inputs.
bool asks_conditions(const Words& words, const IntentScreen& screen) {
  static constexpr std::string_view k_nouns[] = {"assume",  "assumes",   "assumed",     "assumption", "assumptions",
                                                 "condition", "conditions", "limits",    "limitations", "valid",
                                                 "validity"};
  static constexpr std::string_view k_holding[] = {"work", "works", "hold", "holds", "apply", "applies", "valid", "good"};
  // "does this work near the poles", "will it hold for small areas": whether the page itself works,
  // asked of a circumstance in any words, is asked of its conditions (not "does it work out the area").
  if (words.size() >= 4 && intent_listed(words[0].lower, {"does", "do", "will", "would", "can"}) &&
      intent_listed(words[1].lower, {"it", "this"}) && intent_listed(words[2].lower, k_holding) && words[3].lower != "out")
    return true;
  // "what is the range" on a page whose answer has a range asks that value.
  std::vector<std::string> symbols;
  for (const IntentAnswerValue& value : screen.answer_values) symbols.push_back(unicode::lower(value.symbol));
  for (const IntentField& field : screen.fields) symbols.push_back(unicode::lower(field.symbol));
  std::vector<std::string> stated;
  if (const auto parts = screen.capability_open ? intent_split_open(*screen.capability_open) : std::nullopt)
    if (const CapData* entry = intent_catalog_entry(parts->first, parts->second))
      for (const Json& condition : entry->conditions)
        for (std::string& key : intent_text_keys(intent_value_text(condition))) stated.push_back(std::move(key));
  bool named = false, holding = false, kind = false;
  for (std::size_t at = 0; at < words.size(); ++at) {
    const IntentWord& word = words[at];
    if (std::find(symbols.begin(), symbols.end(), word.lower) != symbols.end()) return false;
    // "what has to be true", "what must be true about the weights": what must be true is a condition.
    if (word.lower == "true" && at > 0 && words[at - 1].lower == "be") named = true;
    else if (intent_listed(word.lower, {"must", "be", "should"})) continue;
    else if (intent_listed(word.lower, k_nouns)) named = true;
    else if (intent_listed(word.lower, k_holding)) holding = true;
    else if (!intent_listed(word.lower, k_page_filler) &&
             !intent_listed(word.lower, {"behind", "underlying", "made", "make", "makes", "under", "for", "when", "where",
                                         "with", "values", "kinds", "kind", "any", "there", "about", "?"})) {
      const std::string key = intent_word_key(word.lower);
      // "what has to be true about the sample locations": a word the page's conditions speak of names
      // what they are asked about, as a word of an input's meaning does.
      if (std::none_of(screen.fields.begin(), screen.fields.end(), [&](const IntentField& f) {
            return std::find(f.meaning_keys.begin(), f.meaning_keys.end(), key) != f.meaning_keys.end();
          }) && std::find(stated.begin(), stated.end(), key) == stated.end())
        return false;
      kind = true;
    }
  }
  return named || (holding && kind);
}

// "does it correct for edge effects", "can it fit a doubly constrained model", "does this account for
// terrain": a question of yes or no whether the page does something, about a thing its conditions or what
// it computes speak of. No word names an input, a result or a choice of the page ("does it use GRS80" asks
// what the input holds).
bool asks_what_it_does(const Words& words, const IntentScreen& screen, const CapData& entry) {
  if (words.size() < 4 || !intent_listed(words[0].lower, {"does", "do", "can", "could", "will", "would"})) return false;
  std::size_t at = 1;
  if (words[at].lower == "the" && intent_listed(words[at + 1].lower, {"page", "model", "tool", "calculator", "method"})) ++at;
  else if (!intent_listed(words[at].lower, {"it", "this", "you"})) return false;
  ++at;
  std::vector<std::string> spoken;
  for (const IntentWord& word : intent_words_between(words, at, words.size())) {
    if (intent_names_a_symbol(screen.fields, word)) return false;
    for (const IntentAnswerValue& value : screen.answer_values)
      if (unicode::lower(value.symbol) == word.lower) return false;
    for (const IntentField& field : screen.fields)
      for (const std::string& choice : field.choices)
        if (unicode::lower(choice) == word.lower) return false;
    spoken.push_back(word.lower);
  }
  std::string stated = entry.purpose;
  for (const Json& condition : entry.conditions) stated += " " + intent_value_text(condition);
  const std::vector<std::string> own = intent_text_keys(stated);
  const std::vector<std::string> keys = intent_query_keys(intent_content_words(spoken));
  return std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
    return std::find(own.begin(), own.end(), key) != own.end();
  });
}

// "what does it assume about the weights", "what are the limits on the distance": a question of the
// conditions before "about", "on" or "for", and after it words that name one input of the page.
const IntentField* conditions_of_input(const Words& words, const IntentScreen& screen) {
  for (std::size_t at = 1; at + 1 < words.size(); ++at) {
    if (!intent_listed(words[at].lower, {"about", "on", "for", "of"})) continue;
    const Words before = intent_words_between(words, 0, at);
    if (!asks_conditions(before, screen) || !intent_has_any_word(before, {"assume", "assumes", "assumed", "assumption",
                                                                         "assumptions", "condition", "conditions",
                                                                         "limits", "limitations", "true"}))
      continue;
    Words named;
    for (const IntentWord& word : intent_words_between(words, at + 1, words.size()))
      if (!intent_listed(word.lower, {"the", "a", "an", "its", "this", "that", "input", "?"})) named.push_back(word);
    if (named.empty()) return nullptr;
    const IntentInputFound found = intent_find_input(screen.fields, named);
    const IntentField* const* field = std::get_if<const IntentField*>(&found);
    return field ? *field : nullptr;
  }
  return nullptr;
}

// "how far from the central meridian can my point be", "what's the max distance I can put in": a question
// of what may be given, with no value of its own, is told by the page's conditions, never by a value of the
// answer that shares its words.
bool asks_what_may_be_given(const Words& words) {
  if (!intent_has_any_word(words, {"can", "could", "may", "allowed", "permitted"})) return false;
  if (std::any_of(words.begin(), words.end(), [](const IntentWord& w) { return written_is_numeral(w.lower); })) return false;
  const bool bound = intent_has_any_word(words, {"max", "maximum", "min", "minimum", "largest", "biggest", "smallest",
                                                 "highest", "lowest", "limit", "limits", "furthest", "farthest"});
  const bool how = words.size() > 2 && words[0].lower == "how" &&
                   // Not "how many": "how many nodes can be reached" counts the answer.
                   intent_listed(words[1].lower, {"far", "big", "large", "long", "high", "small", "close", "low", "near"});
  return bound || how;
}

// The one input the other words of such a question name, if any.
const IntentField* input_may_be_given(const Words& words, const IntentScreen& screen) {
  Words named;
  for (const IntentWord& w : words)
    if (!intent_listed(w.lower, {"how", "far", "big", "large", "long", "high", "much", "many", "small", "close", "low",
                                 "near", "can", "could", "may", "be", "is", "are", "i", "we", "you", "my", "the", "a",
                                 "an", "it", "what", "what's", "whats", "put", "in", "give", "enter", "set", "use", "max",
                                 "maximum", "min", "minimum", "largest", "biggest", "smallest", "highest", "lowest",
                                 "limit", "limits", "allowed", "permitted", "?", "from", "to", "of", "for", "furthest",
                                 "farthest"}))
      named.push_back(w);
  if (named.empty()) return nullptr;
  const IntentInputFound found = intent_find_input(screen.fields, named);
  const IntentField* const* field = std::get_if<const IntentField*>(&found);
  return field ? *field : nullptr;
}

std::string conditions_text(const CapData& entry) {
  std::string conditions;
  for (const Json& condition : entry.conditions) conditions += (conditions.empty() ? "" : "; ") + intent_value_text(condition);
  return conditions;
}

// Questions about what the page is, answered from its catalog entry: its topic ("what section does this
// belong to"), what it computes ("what does this page compute") and the conditions it holds under ("what
// does it assume").
std::optional<std::string> about_reply(const Words& words, const IntentScreen& screen) {
  if (!screen.capability_open) return std::nullopt;
  const auto parts = intent_split_open(*screen.capability_open);
  if (!parts) return std::nullopt;
  // "where is this page in the menu", "what section does it sit in".
  // "what topic does this page fall under": any word that places a page under a topic.
  Words unplaced;
  for (const IntentWord& word : words)
    if (!intent_listed(word.lower, k_placing_words)) unplaced.push_back(word);
  if (only_filler_and(unplaced, {"topic", "section", "category", "subject", "field", "menu", "where", "sit", "sits",
                                 "placed"}) &&
      intent_has_any_word(words, {"topic", "section", "category", "subject", "field", "menu"}))
    for (const IndexModel& model : data_model_index())
      for (const IndexTopic& topic : model.topics)
        for (const IndexCap& cap : topic.caps)
          if (model.id == parts->first && cap.id == parts->second)
            return fmt::format("This page is under {} in the {} model.", topic.name, model.display);
  const CapData* entry = intent_catalog_entry(parts->first, parts->second);
  if (!entry) return std::nullopt;
  if (only_filler_and(words, {"compute", "computes", "calculate", "calculates", "do", "give", "gives", "find", "finds",
                              "work", "out", "for", "purpose"}) &&
      (intent_has_any_word(words, {"compute", "computes", "calculate", "calculates", "purpose", "work"}) ||
       intent_listed(words.back().lower, {"do", "for"})) &&
      !entry->purpose.empty())
    return fmt::format("This page computes: {}", entry->purpose);
  // "what method does it use", "how is it computed", "what's the formula for y": the explanation's first
  // sentence names the method. A result named beside a formula's noun asks how it is found, never its value.
  Words method_words;
  const bool formula_noun = intent_has_any_word(words, {"formula", "formulas", "formulae", "equation", "equations"});
  const bool method_asked = formula_noun || intent_has_any_word(words, {"method", "computed", "calculated", "derived"});
  for (const IntentWord& word : words) {
    const bool names_result = std::any_of(screen.answer_values.begin(), screen.answer_values.end(),
                                          [&](const IntentAnswerValue& value) { return unicode::lower(value.symbol) == word.lower; });
    if (!(method_asked && (names_result || intent_names_a_symbol(screen.fields, word)))) method_words.push_back(word);
  }
  if (only_filler_and(method_words, {"method", "methods", "algorithm", "approach", "technique", "computed", "calculated",
                                     "solved", "derived", "by", "with", "using", "formula", "formulas", "formulae",
                                     "equation", "equations", "for", "behind"}) &&
      intent_has_any_word(method_words, {"method", "methods", "algorithm", "approach", "technique", "computed",
                                         "calculated", "solved", "derived", "formula", "formulas", "formulae",
                                         "equation", "equations"})) {
    // A formula asked: the page's own equation, as its answer card writes it.
    if (formula_noun && !entry->eq.empty()) return fmt::format("The formula: {}", eq_plain_text(entry->eq));
    // Without an explanation on view (no answer yet), what the page computes.
    if (!screen.explanation_text || screen.explanation_text->empty())
      return entry->purpose.empty() ? std::nullopt : std::optional<std::string>("This page computes: " + entry->purpose);
    const std::string& text = *screen.explanation_text;
    const std::size_t end = text.find(". ");
    return fmt::format("The method: {}", end == std::string::npos ? text : text.substr(0, end + 1));
  }
  // "is this the worked example or my own numbers": the inputs against the ones the page opens with.
  if (only_filler_and(words, {"worked", "example", "example's", "values", "numbers", "own", "my", "or", "original",
                              "default", "defaults", "still", "same", "those", "inputs"}) &&
      intent_has_any_word(words, {"example", "example's", "original", "default", "defaults"}))
    return example_reply(screen, parts->first, parts->second);
  // What may be given, the conditions asked of one input, or the conditions alone: the same sentence, with
  // the input's meaning where one is named.
  const IntentField* input = nullptr;
  const bool may_be_given = asks_what_may_be_given(words);
  if (may_be_given) input = input_may_be_given(words, screen);
  else input = conditions_of_input(words, screen);
  if (may_be_given || input || asks_conditions(words, screen)) {
    const std::string conditions = conditions_text(*entry);
    return fmt::format("{}{}",
                       conditions.empty() ? std::string("The page states no conditions beyond its inputs.")
                                          : fmt::format("The page holds under these conditions: {}.", conditions),
                       input ? fmt::format(" {} is the {}.", input->symbol, input->meaning) : std::string());
  }
  // Whether it does a thing is told by what it computes and the conditions it holds under, for the user
  // to judge: the reader cannot say yes or no to what the page does not state.
  if (asks_what_it_does(words, screen, *entry)) {
    const std::string conditions = conditions_text(*entry);
    return fmt::format("This page computes: {}{}", entry->purpose,
                       conditions.empty() ? std::string(" It states no conditions beyond its inputs.")
                                          : fmt::format(" It holds under these conditions: {}.", conditions));
  }
  return std::nullopt;
}

}  // namespace

IntentAnswer intent_read_page_facts(const Words& words, IntentScreen& screen) {
  if (words.empty()) return IntentNotMine{};
  if (screen.view == "capability")
    if (std::optional<std::string> reply = figure_title_reply(words, screen)) return intent_reply(std::move(*reply));
  const IndexModel* model = model_of(screen);
  // "do you have anything on map projections" asks as "is there" does.
  if (model && screen.view != "capability" && (asks(words) || intent_listed(words.front().lower, {"do", "any"})))
    if (std::optional<std::string> pages = topic_pages_reply(words, *model)) return intent_reply(std::move(*pages));
  if (!asks(words)) return IntentNotMine{};
  if (model && only_filler_and(words, {"capabilities", "capability", "pages", "topics", "model"}) &&
      intent_has_any_word(words, {"capabilities", "capability", "pages", "topics"}) &&
      intent_has_any_word(words, {"many", "number", "count"})) {
    std::size_t caps = 0;
    for (const IndexTopic& topic : model->topics) caps += topic.caps.size();
    return intent_reply(fmt::format("The {} model has {} capabilities in {} topics.", model->display, caps, model->topics.size()));
  }
  if (model && only_filler_and(words, {"model"}))
    return intent_reply(fmt::format("The {} model ({}).", model->display, model->field));
  // "what topics does this cover", "list the sections": the topics in their order.
  if (model && only_filler_and(words, {"topics", "sections", "categories", "subjects", "cover", "covers", "covered",
                                       "offer", "offers", "available", "model"}) &&
      intent_has_any_word(words, {"topics", "sections", "categories", "subjects"}))
    return intent_reply(fmt::format("The {} model covers {} topics: {}.", model->display, model->topics.size(), topic_names(*model)));
  if (model)
    if (std::optional<std::string> placed = topic_of_named_page(words, *model)) return intent_reply(std::move(*placed));

  if (screen.view != "capability") return IntentNotMine{};
  if (only_filler_and(words, {"title", "called", "name", "named"}) && intent_has_any_word(words, {"page", "this", "capability"}))
    return intent_reply(fmt::format("This page is \"{}\".", page_title(screen)));
  if (std::optional<std::string> about = about_reply(words, screen)) return intent_reply(std::move(*about));
  if (only_filler_and(words, {"inputs", "input", "parameters", "want", "wants", "require", "requires", "expect", "expects"}) &&
      intent_has_any_word(words, {"take", "takes", "need", "needs", "page", "many", "number", "there", "does", "use", "uses",
                                  "want", "wants", "require", "requires", "expect", "expects"})) {
    std::string inputs;
    for (const IntentField& field : screen.fields)
      inputs += fmt::format("{}{} ({})", inputs.empty() ? "" : ", ", field.symbol, field.meaning);
    return intent_reply(fmt::format("The page takes {} input{}: {}.", screen.fields.size(), screen.fields.size() == 1 ? "" : "s", inputs));
  }
  return IntentNotMine{};
}

}  // namespace telvar::desktop
