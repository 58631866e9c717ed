#include "intent/intent_figures.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "action/action_readers.h"
#include "base/unicode.h"
#include "compute/answer_view.h"
#include "compute/figure_draw.h"
#include "data/capability_spec.h"
#include "diagnostics/identity.h"
#include "figures/entry.h"
#include "intent/intent_choose.h"
#include "intent/intent_inputs.h"
#include "intent/intent_lexicon.h"
#include "intent/intent_questions.h"
#include "intent/intent_sentence.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

namespace {

using Words = std::vector<IntentWord>;
using List = std::vector<std::string_view>;
using Found = std::variant<std::monostate, std::uint64_t, IntentMessage>;



const List k_next_words = {"next", "forward", "following"};
const List k_previous_words = {"prev", "back", "before", "earlier", "previous", "preceding"};
const List k_stepping_stops = {"reading", "result", "home", "page"};
const List k_look_verbs = {"go", "see", "show", "open", "view", "look", "display", "give"};
const List k_window_words = {"font", "text", "window"};
const List k_pronouns = {"it", "this", "that"};
const List k_ignored_words = {
    "fig",    "figure", "figures", "graph",  "plot",   "chart",      "diagram", "picture", "image",  "drawing",  "show",
    "me",     "bigger",  "larger", "enlarge", "zoom",      "into",    "full",    "screen", "fullscreen", "make",
    "view",   "open",    "see",    "blow",   "up",         "expand",  "maximize", "magnify", "take",   "screenshot",
    "big",    "large",   "please", "let",    "look",       "closer",  "close",   "at",     "the",      "a",
    "maximise", "fullsize", "huge",   "size",   "number", "give",
    "of",     "on",      "in",     "larger", "enlarged",   "display", "versus",  "vs"};
const List k_stop_words = {"the",   "a",     "an",    "of",     "for",   "to",        "my",      "this",
                           "that",  "its",   "it's",  "please", "value", "me",        "on",      "in",
                           "at",    "is",    "be",    "and",    "now",   "input",     "field",   "box",
                           "number", "parameter", "setting", "so", "with", "by",       "some",    "just",
                           "again", "there", "here",  "your",   "one"};

// Words that point at the figure on screen rather than name one.
const List k_current_words = {"current", "whole", "shown", "same", "selected", "visible", "entire", "now",
                              "here", "again", "other", "can", "you", "could", "i", "want", "to", "see"};

// Compared by key, so that "show it enlarged" and "expanded" ask as "enlarge" and "expand" do; "full"
// and "blow" enlarge only in their phrases (enlarge_asked).
bool enlarge_word(const IntentWord& word) {
  static const std::vector<std::string> single = [] {
    std::vector<std::string> keys;
    for (std::string_view w : intent_enlarge_words())
      if (w != "full" && w != "blow") keys.push_back(intent_word_key(w));
    return keys;
  }();
  return std::find(single.begin(), single.end(), intent_word_key(word.lower)) != single.end();
}

bool enlarge_asked(const Words& words) {
  return std::any_of(words.begin(), words.end(), enlarge_word) || intent_find_phrase(words, "full screen") ||
         intent_find_phrase(words, "full size") || intent_find_phrase(words, "full - size") ||
         intent_find_phrase(words, "blow up") || intent_find_phrase(words, "close up");
}

Found numbered(std::uint64_t k, const IntentScreen& screen) {
  const std::uint64_t n = screen.figure_titles.size();
  if (k >= 1 && k <= n) return k;
  return IntentMessage{fmt::format("there are {} figures, not {}", n, k)};
}

// The title keys that the words ask for: each word keyed as the titles are, cut at hyphens and
// apostrophes ("equal-area", "geary's").
std::vector<std::string> title_query(const Words& words) {
  std::vector<std::string> query;
  for (const IntentWord& word : words)
    if (!intent_listed(word.lower, k_ignored_words) && !intent_listed(word.lower, k_stop_words))
      for (std::string& key : intent_text_keys(word.lower)) query.push_back(std::move(key));
  return query;
}

// True when a title's keys hold every key of the query.
bool holds_every(const std::vector<std::string>& keys, const std::vector<std::string>& query) {
  return std::all_of(query.begin(), query.end(),
                     [&](const std::string& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); });
}

Found by_title(const Words& words, const IntentScreen& screen);

// The figure's kind said among its name ("the zone map", "the band chart") names no word of a title that
// does not say it: the other words find the figure.
Found by_title_without_kind(const Words& words, const IntentScreen& screen) {
  Words naming;
  for (const IntentWord& word : words)
    if (!intent_listed(word.lower, intent_figure_nouns())) naming.push_back(word);
  const std::vector<std::string> query = title_query(naming);
  if (naming.size() == words.size() || query.empty()) return std::monostate{};
  // Without the kind, words that fit several titles name none of them: the user is asked which.
  const auto fitting = std::count_if(screen.figure_titles.begin(), screen.figure_titles.end(),
                                     [&](const std::string& title) { return holds_every(intent_text_keys(title), query); });
  if (fitting > 1) return IntentMessage{fmt::format("more than one figure fits: {}", intent_figure_list(screen))};
  return by_title(naming, screen);
}

Found by_title(const Words& words, const IntentScreen& screen) {
  const std::vector<std::string> query = title_query(words);
  if (query.empty()) return std::monostate{};
  // The user's words that name something in a title, as typed: "tiles" in "the tiles picture".
  std::vector<std::string_view> naming;
  for (const IntentWord& word : words)
    if (!title_query({word}).empty()) naming.push_back(word.lower);
  struct Candidate {
    std::uint64_t number;
    std::size_t as_written;  // the user's words found in the title exactly as typed
    std::size_t words;
  };
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < screen.figure_titles.size(); ++i) {
    const std::vector<std::string> keys = intent_text_keys(screen.figure_titles[i]);
    if (!holds_every(keys, query)) continue;
    // Keys match "tiles" to "Tile row" as well as to "Web-map tiles": the title holding the word as
    // written is the one meant, before the shorter title.
    const Words title = intent_sentence_words(unicode::lower(screen.figure_titles[i]));
    const auto as_written = static_cast<std::size_t>(
        std::count_if(naming.begin(), naming.end(), [&](std::string_view word) { return intent_has_word(title, word); }));
    candidates.push_back({i + 1, as_written, keys.size()});
  }
  if (candidates.empty()) return by_title_without_kind(words, screen);
  const auto better = [](const Candidate& a, const Candidate& b) {
    return a.as_written != b.as_written ? a.as_written > b.as_written : a.words < b.words;
  };
  std::stable_sort(candidates.begin(), candidates.end(), better);
  if (candidates.size() == 1 || better(candidates[0], candidates[1])) return candidates[0].number;
  std::string titles;
  for (const std::string& title : screen.figure_titles) titles += (titles.empty() ? "" : "; ") + title;
  return IntentMessage{fmt::format("more than one figure fits: {}", titles)};
}

}  // namespace

std::string intent_figure_list(const IntentScreen& screen) {
  std::string list;
  for (std::size_t i = 0; i < screen.figure_titles.size(); ++i)
    list += fmt::format("{}{} {}", i == 0 ? "" : "; ", i + 1, screen.figure_titles[i]);
  return list;
}

std::string intent_no_such_figure(const Words& words, const IntentScreen& screen) {
  return fmt::format("no figure is called \"{}\"; the figures are: {}", unicode::echo_cut(intent_join_typed(words)),
                     intent_figure_list(screen));
}

// The open capability of this program's model with the inputs the record holds: its copy of the form,
// else the capability's form with the record's values.
std::optional<CapSpec> record_spec(const IntentScreen& screen) {
  if (screen.form) return screen.form;
  if (!screen.capability_open) return std::nullopt;
  const auto parts = intent_split_open(*screen.capability_open);
  if (!parts || parts->first != k_model_id) return std::nullopt;
  auto spec = data_capability_spec(parts->second);
  if (!spec) return std::nullopt;
  for (const IntentField& field : screen.fields)
    for (InputField& input : spec->inputs)
      if (input.symbol == field.symbol) {
        input.value = field.value;
        if (field.has_unit) input.unit = field.unit;
      }
  return spec;
}

void intent_screen_answer_values(IntentScreen& screen) {
  if (screen.view != "capability" || !screen.answer_values.empty()) return;
  if (!screen.answer_state.empty() && screen.answer_state != "computing") return;
  const std::optional<CapSpec> spec = record_spec(screen);
  if (!spec) return;
  const AnswerView answer = compute_answer(data_model_entry(), *spec);
  screen.answer_state = answer.solved ? "answer" : "refused";
  screen.answer_message = answer.message;
  for (const ValueView& value : answer.values)
    screen.answer_values.push_back({value.name, value.meaning, value.text, value.unit});
}

void intent_screen_figure_titles(IntentScreen& screen) {
  if (!screen.figures_stale) return;
  screen.figures_stale = false;
  const std::optional<CapSpec> spec = record_spec(screen);
  if (!spec) return;
  const AnswerView answer = compute_answer(data_model_entry(), *spec);
  if (answer.request.empty()) return;
  // Planned as the driven window plans them, so that the titles are the figures it will show.
  const std::string request = compute_figures_request(answer.request);
  const auto figures = json_parse(fig_entry(data_model_entry().model_record(), request));
  screen.figure_titles.clear();
  if (!figures || !figures->is_array()) return;
  for (const Json& figure : figures->items()) {
    const Json* title = figure.is_object() ? figure.find("title") : nullptr;
    screen.figure_titles.push_back(title ? intent_value_text(*title) : std::string());
  }
}

namespace {

// The whole number written after the word at `anchor`, past "number", "no.", "#": "figure number 2".
std::optional<std::uint64_t> figure_number_after(const Words& words, std::size_t anchor) {
  std::size_t at = anchor + 1;
  while (at < words.size() && intent_listed(words[at].lower, {"number", "no", "nr", "#", "."})) ++at;
  if (const auto k = written_number_at(words, at);
      k && !k->unit && k->value >= 0 && k->value <= 1e6 && k->value == static_cast<double>(static_cast<std::uint64_t>(k->value)))
    return static_cast<std::uint64_t>(k->value);
  return std::nullopt;
}

// "the second one" is a figure, but not where the clause also holds a value: "second one Moscow 55.75 N
// 37.62 E" names a point of the page.
bool one_names_a_figure(const Words& words) {
  if (!intent_has_word(words, "one")) return false;
  // A value may stand as a number or, once read, as a point ("(55.75, 37.62)"); "2nd" is the ordinal.
  const auto ordinal = [](std::string_view w) {
    return w.size() > 2 && (w.ends_with("st") || w.ends_with("nd") || w.ends_with("rd") || w.ends_with("th")) &&
           std::all_of(w.begin(), w.end() - 2, [](char c) { return c >= '0' && c <= '9'; });
  };
  for (const IntentWord& word : words)
    if (word.lower != "one" && !ordinal(word.lower) &&
        std::any_of(word.lower.begin(), word.lower.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
  return true;
}

}  // namespace

std::optional<std::uint64_t> intent_figure_number_written(const Words& words) {
  // "figure 2", "figure number 2", "fig no. 2".
  for (std::size_t noun = 0; noun < words.size(); ++noun)
    if (intent_listed(words[noun].lower, intent_single_figure_nouns()))
      if (const auto k = figure_number_after(words, noun)) return k;
  return std::nullopt;
}

Found intent_find_figure(const Words& words, IntentScreen& screen) {
  // "the second one" counts figures as "the second figure" does, and so does an ordinal after a verb of
  // enlarging ("enlarge the second").
  if (intent_has_any_word(words, intent_figure_nouns()) || one_names_a_figure(words) ||
      (enlarge_asked(words) && intent_read_ordinal(words, 99))) {
    intent_screen_figure_titles(screen);
    if (const auto k = intent_read_ordinal(words, screen.figure_titles.size())) return numbered(*k, screen);
    if (const auto k = intent_figure_number_written(words)) return numbered(*k, screen);
  } else if (!screen.figure_titles.empty() || screen.figures_stale) {
    intent_screen_figure_titles(screen);
    // "enlarge number 2": the verb stands where the noun would ("zoom 5" sets a zoom on a tile's page).
    for (std::size_t verb = 0; verb < words.size(); ++verb)
      if (intent_listed(words[verb].lower, {"enlarge", "expand", "magnify", "maximize", "maximise"}))
        if (const auto k = figure_number_after(words, verb)) return numbered(*k, screen);
  }
  return by_title(words, screen);
}

namespace {

// True when the words are all one input's name: its symbol with words of its meaning ("zoom level"), or
// two or more words of its meaning. A single meaning word ("larger") may still be a verb of enlarging.
bool only_names_an_input(const Words& words, const IntentScreen& screen) {
  return std::any_of(screen.fields.begin(), screen.fields.end(), [&](const IntentField& field) {
    bool symbol = false;
    for (const IntentWord& word : words) {
      const bool by_symbol = word.lower == unicode::lower(field.symbol);
      symbol = symbol || by_symbol;
      if (!by_symbol && std::find(field.meaning_keys.begin(), field.meaning_keys.end(), intent_word_key(word.lower)) ==
                            field.meaning_keys.end())
        return false;
    }
    return symbol || words.size() >= 2;
  });
}

}  // namespace

IntentAnswer intent_read_figure_nav(const Words& words, IntentScreen& screen) {
  // "how much bigger is the top city than the second one": words that compare ("than", "how much") ask
  // about values, even beside a figure's size word or "the second one".
  if (intent_has_word(words, "than") || intent_find_phrase(words, "how much") || intent_find_phrase(words, "how many times"))
    return IntentNotMine{};
  const bool next = intent_has_any_word(words, k_next_words);
  const bool previous = intent_has_any_word(words, k_previous_words);
  // "the second one" names a figure as "the second plot" does.
  const bool figure_word = intent_has_any_word(words, intent_single_figure_nouns()) || one_names_a_figure(words);
  if (next != previous && (words.size() < 3 || figure_word) && !intent_has_any_word(words, k_stepping_stops)) {
    intent_screen_figure_titles(screen);
    if (screen.figure_titles.empty()) return IntentMessage{"there is no figure on screen"};
    if (next) return IntentActions{{act::NextFigure{}}, std::nullopt};
    return IntentActions{{act::PreviousFigure{}}, std::nullopt};
  }
  const bool enlarge = enlarge_asked(words);
  const auto names_input = [&](const IntentWord& word) {
    return std::any_of(screen.fields.begin(), screen.fields.end(),
                       [&](const IntentField& f) { return unicode::lower(f.symbol) == word.lower; });
  };
  // "zoom?" or "zoom level?" on a page with a zoom input asks its value: an input's name said alone is no
  // request to enlarge.
  if (enlarge && !words.empty() && only_names_an_input(words, screen)) return IntentNotMine{};
  // "52.37N 4.9E zoom 12": an input's name followed by a value sets the input; no figure is meant.
  if (enlarge && !figure_word)
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
      if (written_number_at(words, i + 1) && names_input(words[i])) return IntentNotMine{};
  const bool look = intent_has_any_word(words, k_look_verbs) && (figure_word || intent_has_any_word(words, intent_plural_figure_nouns()));
  if (!enlarge && !look && !(figure_word && intent_read_ordinal(words, 99))) return IntentNotMine{};
  if (intent_has_any_word(words, k_window_words)) return IntentNotMine{};
  // Off a capability page "map" and "image" are words of capability names ("open the map scale ground
  // distance"); only a word that names nothing but a figure, or its number, is told there is none.
  if (screen.view != "capability" && !intent_has_any_word(words, intent_figure_only_nouns()) &&
      !intent_figure_number_written(words))
    return IntentNotMine{};
  const Found found = intent_find_figure(words, screen);
  if (const auto* message = std::get_if<IntentMessage>(&found)) return *message;
  const auto* named = std::get_if<std::uint64_t>(&found);
  if (screen.view != "capability") {
    if (figure_word || named) return IntentMessage{"there is no figure on screen (open a capability first)"};
    return IntentNotMine{};
  }
  if (screen.figure_titles.empty()) {
    if (figure_word || enlarge) return IntentMessage{"there is no figure on screen now (the answer has none)"};
    return IntentNotMine{};
  }
  std::uint64_t number = 1;
  // "show the leave-one-out figure" where no title says so: the figures there are, not the one on screen.
  if (!named && figure_word && !intent_read_ordinal(words, 99)) {
    std::vector<IntentWord> asked;
    for (const IntentWord& word : words)
      if (!intent_listed(word.lower, k_current_words) && !title_query({word}).empty()) asked.push_back(word);
    if (!asked.empty()) return IntentMessage{intent_no_such_figure(asked, screen)};
  }
  // A whole number the words above did not place (the noun mistyped: "enlarge figur 2") is the figure's
  // number, never dropped for the one on screen.
  // Not where an input is named ("at zoom 3 what's the tile row" on a page with a zoom input).
  const bool names_an_input = std::any_of(words.begin(), words.end(), names_input);
  std::optional<std::uint64_t> loose_number;
  if (!names_an_input)
    for (const IntentWord& word : words)
      if (!word.lower.empty() && word.lower.size() < 4 &&
          std::all_of(word.lower.begin(), word.lower.end(), [](char c) { return c >= '0' && c <= '9'; }))
        loose_number = std::stoull(word.lower);
  if (named) {
    number = *named;
  } else if (enlarge && loose_number) {
    const Found found_number = numbered(*loose_number, screen);
    if (const auto* message = std::get_if<IntentMessage>(&found_number)) return *message;
    number = std::get<std::uint64_t>(found_number);
  } else if (figure_word || (enlarge && (words.size() < 4 || intent_has_any_word(words, k_pronouns)))) {
    number = screen.enlarged_figure ? *screen.enlarged_figure : screen.current_figure ? *screen.current_figure : 1;
  } else {
    if (intent_has_any_word(words, intent_plural_figure_nouns())) return IntentActions{{act::Tab{ActionTab::Figures}}, std::nullopt};
    return IntentNotMine{};
  }
  if (enlarge || !screen.figures_one_at_a_time) {
    screen.enlarged_figure = number;
    return IntentActions{{act::Enlarge{number}}, std::nullopt};
  }
  return IntentActions{{act::Figure{number}}, std::nullopt};
}

}  // namespace telvar::desktop
