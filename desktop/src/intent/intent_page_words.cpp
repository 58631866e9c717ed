#include "intent/intent_page_words.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "action/action_readers.h"
#include "base/unicode.h"
#include "data/catalog.h"
#include "intent/intent_figures.h"
#include "intent/intent_inputs.h"
#include "intent/intent_lexicon.h"
#include "ask/written_values.h"
#include "intent/intent_open.h"
#include "intent/intent_questions.h"
#include "intent/intent_set.h"

namespace telvar::desktop {

namespace {

using Words = std::vector<IntentWord>;

// Words that call for a figure by its kind rather than its title.
const std::span<const std::string_view> k_figure_nouns = intent_figure_nouns();

constexpr std::string_view k_look_phrases[] = {"show me", "show", "display", "view", "bring up", "pull up"};

Words after(const Words& words, std::size_t from) {
  Words rest = intent_words_between(words, from, words.size());
  while (!rest.empty() && intent_listed(rest.front().lower, {"a", "an", "the", "any", "some", "my"})) rest.erase(rest.begin());
  return rest;
}

const IntentField* zoom_input(const IntentScreen& screen) {
  for (const IntentField& field : screen.fields)
    if (unicode::lower(field.symbol) == "zoom" || unicode::lower(field.meaning).starts_with("zoom"))
      return &field;
  return nullptr;
}

IntentAnswer show_figure(std::uint64_t number, IntentScreen& screen) {
  if (!screen.figures_one_at_a_time) {
    screen.enlarged_figure = number;
    return intent_one_action(act::Enlarge{number});
  }
  return intent_one_action(act::Figure{number});
}

// "3 by 3", "4 x 5" before a grid word: the columns and rows inputs of the page, when it has them.
std::optional<IntentAnswer> grid_size(const Words& rest, const IntentScreen& screen) {
  for (std::size_t at = 0; at + 2 < rest.size(); ++at) {
    const std::optional<WrittenNumber> columns = written_number_at(rest, at);
    if (!columns || columns->unit || at + columns->used >= rest.size() ||
        !intent_listed(rest[at + columns->used].lower, {"by", "x"}))
      continue;
    const std::optional<WrittenNumber> rows = written_number_at(rest, at + columns->used + 1);
    if (!rows || rows->unit) return std::nullopt;
    const IntentField* column_input = nullptr;
    const IntentField* row_input = nullptr;
    for (const IntentField& field : screen.fields) {
      if (field.type != "integer") continue;
      const std::vector<std::string>& keys = field.meaning_keys;
      const bool counts = std::find(keys.begin(), keys.end(), "number") != keys.end();
      if (counts && std::find(keys.begin(), keys.end(), "column") != keys.end()) column_input = &field;
      if (counts && std::find(keys.begin(), keys.end(), "row") != keys.end()) row_input = &field;
    }
    if (!column_input || !row_input || column_input == row_input) return std::nullopt;
    return IntentActions{{intent_set_action(column_input->symbol, columns->text, std::nullopt),
                          intent_set_action(row_input->symbol, rows->text, std::nullopt)},
                         std::nullopt};
  }
  return std::nullopt;
}

// "3 by 3 quadrats", "a 4 x 5 grid" said alone: a grid size where every other word names what the columns
// and rows inputs count, or the grid itself.
std::optional<IntentAnswer> bare_grid_size(const Words& words, const IntentScreen& screen) {
  const Words rest = after(words, 0);
  if (rest.size() < 3 || !written_number_at(rest, 0)) return std::nullopt;
  std::optional<IntentAnswer> grid = grid_size(rest, screen);
  const auto* actions = grid ? std::get_if<IntentActions>(&*grid) : nullptr;
  if (!actions) return std::nullopt;
  std::vector<std::string> keys = {"grid"};
  for (const IntentField& field : screen.fields)
    if (field.type == "integer") keys.insert(keys.end(), field.meaning_keys.begin(), field.meaning_keys.end());
  const std::size_t first = written_number_at(rest, 0)->used;
  const std::size_t second = first + 1 + written_number_at(rest, first + 1)->used;
  for (std::size_t i = second; i < rest.size(); ++i)
    if (std::find(keys.begin(), keys.end(), intent_word_key(rest[i].lower)) == keys.end()) return std::nullopt;
  return grid;
}

// "open 3 facilities", "use 5 neighbours": a number and the words of an input around it.
std::optional<IntentAnswer> number_for_input(const Words& rest, const IntentScreen& screen) {
  for (std::size_t at = 0; at < rest.size(); ++at) {
    const std::optional<WrittenNumber> number = written_number_at(rest, at);
    if (!number) continue;
    Words naming(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(at));
    naming.insert(naming.end(), rest.begin() + static_cast<std::ptrdiff_t>(at + number->used), rest.end());
    if (naming.empty()) return std::nullopt;
    // One number goes into a number input: "3 facilities" is the count, not the list of candidates.
    std::vector<IntentField> scalars;
    for (const IntentField& field : screen.fields)
      if (field.type == "number" || field.type == "integer") scalars.push_back(field);
    IntentInputFound found = intent_find_input(scalars, naming);
    // "3 nearest neighbours": the noun after the number names the count when all the words do not.
    if (std::holds_alternative<IntentNoInput>(found) && at + number->used < rest.size())
      found = intent_find_input(scalars, {rest.back()});
    if (auto* message = std::get_if<IntentMessage>(&found)) return std::move(*message);
    if (const IntentField* const* input = std::get_if<const IntentField*>(&found)) return intent_set_answer(**input, *number);
    return std::nullopt;
  }
  return std::nullopt;
}

// True when the open reader opens a capability whose name holds every word asked: another one, or,
// named after any verb but "use", this one.
bool opens_a_page_by_name(const Words& words, const Words& rest, const IntentScreen& screen) {
  const IntentAnswer open = intent_read_open(words, {});
  const auto* actions = std::get_if<IntentActions>(&open);
  const act::Open* opened =
      actions && actions->actions.size() == 1 ? std::get_if<act::Open>(&actions->actions.front()) : nullptr;
  if (!opened || !opened->capability) return false;
  if (words[0].lower == "use" && screen.capability_open == opened->model + "/" + *opened->capability) return false;
  const CapData* entry = intent_catalog_entry(opened->model, *opened->capability);
  if (!entry) return false;
  const std::vector<std::string> title = intent_text_keys(entry->name);
  std::vector<std::string> lower;
  for (const IntentWord& w : rest) lower.push_back(w.lower);
  const std::vector<std::string> keys = intent_query_keys(intent_content_words(lower));
  return !keys.empty() && std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
    return std::find(title.begin(), title.end(), key) != title.end();
  });
}

// True when the words hold every key of the open capability's name ("the geodesic destination").
bool names_the_page(const Words& rest, const IntentScreen& screen) {
  std::string name = screen.capability_name;
  if (const auto parts = screen.capability_open ? intent_split_open(*screen.capability_open) : std::nullopt)
    if (const CapData* entry = intent_catalog_entry(parts->first, parts->second)) name = entry->name;
  std::vector<std::string> title = intent_text_keys(name);
  if (screen.capability_open)
    for (std::string& key : intent_text_keys(*screen.capability_open)) title.push_back(std::move(key));
  std::vector<std::string> lower;
  for (const IntentWord& w : rest)
    if (!intent_listed(w.lower, {"page", "capability", "calculator", "tool", "app", "screen", "section", "topic"}))
      lower.push_back(w.lower);
  std::vector<std::string> keys;
  for (const std::string& word : intent_content_words(lower))
    for (std::string& key : intent_text_keys(word)) keys.push_back(std::move(key));
  return !keys.empty() && std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
    return std::find(title.begin(), title.end(), key) != title.end();
  });
}

std::string choices_list(const IntentScreen& screen) {
  std::string list;
  for (const IntentField& field : screen.fields) {
    if (field.type != "choice" || field.choices.empty()) continue;
    std::string choices;
    for (const std::string& choice : field.choices) choices += (choices.empty() ? "" : ", ") + choice;
    list += fmt::format("{}{} is one of {}", list.empty() ? "" : "; ", field.symbol, choices);
  }
  return list;
}

// The one choice of the page that a word of a capability's key names ("orv_equirectangular_forward":
// equirectangular), as a set of that choice; nothing where none or several do.
std::optional<IntentAnswer> choice_of_capability(std::string_view key, const IntentScreen& screen) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= key.size();) {
    const std::size_t end = std::min(key.find('_', start), key.size());
    parts.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  const IntentField* found_field = nullptr;
  const std::string* found_choice = nullptr;
  for (const IntentField& field : screen.fields) {
    if (field.type != "choice") continue;
    for (const std::string& choice : field.choices) {
      if (choice.size() < 4 || std::find(parts.begin(), parts.end(), choice) == parts.end()) continue;
      if (found_choice != nullptr) return std::nullopt;
      found_field = &field;
      found_choice = &choice;
    }
  }
  if (found_choice == nullptr) return std::nullopt;
  return intent_one_action(intent_set_action(found_field->symbol, *found_choice, std::nullopt));
}

}  // namespace

IntentAnswer intent_read_zoom(const Words& words, const IntentScreen& screen) {
  if (screen.view != "capability" || words.size() < 2 || words[0].lower != "zoom") return IntentNotMine{};
  if (intent_has_any_word(words, k_figure_nouns)) return IntentNotMine{};
  const IntentField* zoom = zoom_input(screen);
  if (!zoom) return IntentNotMine{};
  const bool in = intent_has_word(words, "in");
  const bool out = intent_has_word(words, "out");
  if (in == out) return IntentNotMine{};
  double steps = 1;
  for (std::size_t at = 1; at < words.size(); ++at)
    if (const std::optional<WrittenNumber> number = written_number_at(words, at); number && !number->unit) {
      steps = number->value;
      break;
    }
  const std::optional<double> current = action_read_float64(unicode::trim_white_space(zoom->value));
  if (!current) {
    return IntentMessage{fmt::format("{} is \"{}\" now: only a number can be made larger or smaller", zoom->symbol,
                                     unicode::echo_cut(zoom->value))};
  }
  const double value = *current + (in ? steps : -steps);
  return intent_one_action(intent_set_action(zoom->symbol, written_number_text(value), std::nullopt));
}

namespace {

// "number of figures?", "figure count": a count asked without a question word.
bool counts_asked(const Words& words) {
  Words said;
  for (const IntentWord& w : words)
    if (w.lower != "?") said.push_back(w);
  return intent_asks_count(said) || (said.size() == 2 && said[1].lower == "count");
}

}  // namespace

IntentAnswer intent_read_figure_question(const Words& words, IntentScreen& screen) {
  if (screen.view != "capability" || words.size() < 2) return IntentNotMine{};
  Words rest;
  if (intent_listed(words[0].lower, {"is", "are"}) && words[1].lower == "there") {
    rest = after(words, 2);
    if (rest.empty()) return IntentNotMine{};
  } else if ((intent_listed(words[0].lower, {"which", "what", "how"}) &&
              intent_has_any_word(words, {"figures", "plots", "graphs", "charts", "maps", "pictures", "diagrams"})) ||
             (counts_asked(words) && intent_has_any_word(words, k_figure_nouns))) {
    rest = {};
  } else {
    return IntentNotMine{};
  }
  intent_screen_figure_titles(screen);
  // "is there a capability for …" is a search, and "is there water here" asks about the place: only a
  // figure noun makes it a question about figures.
  if (!rest.empty() && !intent_has_any_word(rest, k_figure_nouns)) return IntentNotMine{};
  if (!rest.empty()) {
    const auto found = intent_find_figure(rest, screen);
    if (const auto* number = std::get_if<std::uint64_t>(&found))
      return intent_reply(fmt::format("Yes: figure {}, \"{}\".", *number, screen.figure_titles[*number - 1]));
  }
  if (screen.figure_titles.empty()) return intent_reply("The page shows no figure now.");
  if (!rest.empty() && !intent_listed(rest.front().lower, {"figure", "figures", "plot", "plots", "graph", "graphs"})) {
    std::string reply = intent_no_such_figure(rest, screen) + ".";
    reply[0] = 'N';
    return intent_reply(std::move(reply));
  }
  if (counts_asked(words) || intent_has_word(words, "many"))
    return intent_reply(fmt::format("The page has {} figure{}: {}.", screen.figure_titles.size(),
                                    screen.figure_titles.size() == 1 ? "" : "s", intent_figure_list(screen)));
  return intent_reply(fmt::format("The figures are: {}.", intent_figure_list(screen)));
}

IntentAnswer intent_read_where_values(const Words& words, const IntentScreen& screen) {
  if (screen.view != "capability" || words.size() < 3 || words[0].lower != "where" ||
      !intent_listed(words[1].lower, {"is", "are", "was", "does", "do"}))
    return IntentNotMine{};
  const Words rest = after(words, 2);
  std::vector<std::string> lower;
  for (const IntentWord& w : rest) lower.push_back(w.lower);
  const std::vector<std::string> keys = intent_query_keys(intent_content_words(lower));
  std::vector<const IntentAnswerValue*> named = intent_values_named(screen.answer_values, keys);
  // "where does it start": a place the inputs name and no value does is given, not found: its inputs.
  std::vector<std::string> place_keys;
  for (const IntentWord& w : rest)
    if (!intent_listed(w.lower, {"it", "i", "we", "you", "they", "the", "that", "this", "up", "?"}))
      place_keys.push_back(intent_word_key(w.lower));
  if (named.empty() && !place_keys.empty()) {
    std::string given;
    for (const IntentField& field : screen.fields) {
      const auto& own = field.meaning_keys;
      const bool located = std::find(own.begin(), own.end(), "latitu") != own.end() ||
                           std::find(own.begin(), own.end(), "longit") != own.end();
      if (located && std::all_of(place_keys.begin(), place_keys.end(),
                                 [&](const std::string& k) { return std::find(own.begin(), own.end(), k) != own.end(); }))
        given += (given.empty() ? "" : " ") + intent_input_sentence(field);
    }
    if (!given.empty()) return intent_reply(std::move(given));
  }
  // "where is it", "where do I end up": the place the page gives, its latitude and longitude.
  const bool place = keys.empty() || (keys.size() == 1 && intent_listed(keys[0], {"it", "that", "this"})) ||
                     intent_listed(words[1].lower, {"do", "does"});
  if (named.empty() && place) {
    for (const IntentAnswerValue& value : screen.answer_values) {
      const std::vector<std::string> meaning = intent_text_keys(value.meaning);
      if (std::find(meaning.begin(), meaning.end(), "latitu") != meaning.end() ||
          std::find(meaning.begin(), meaning.end(), "longit") != meaning.end())
        named.push_back(&value);
    }
  }
  if (named.empty() || named.size() > 4) return IntentNotMine{};
  std::string reply;
  for (const IntentAnswerValue* value : named) reply += (reply.empty() ? "" : " ") + intent_value_sentence(*value);
  return intent_reply(std::move(reply));
}

IntentAnswer intent_read_page_use(const Words& words, IntentScreen& screen) {
  if (screen.view != "capability" || words.size() < 2) return IntentNotMine{};
  // "switch to the plate carrée" uses as "use" does: a page's own choice before a page of that name.
  static constexpr std::string_view k_switching[] = {"switch to", "switch over to", "change to"};
  const std::optional<std::size_t> used =
      intent_listed(words[0].lower, {"use", "open"}) ? std::optional<std::size_t>(1) : intent_leading_phrase_words(words, k_switching);
  const bool use = used.has_value();
  // "show the variogram" shows the page's figure of that name before it looks for another page.
  const std::optional<std::size_t> look = intent_leading_phrase_words(words, k_look_phrases);
  if (!use && !look) {
    // "make it a 3 by 3 grid", "set it to 4 x 5 quadrats": a set verb and the page ("it") before a grid
    // size read as the size said alone.
    std::size_t from = 0;
    if (intent_is_set_verb(words[0].lower)) {
      from = 1;
      while (from < words.size() && intent_listed(words[from].lower, {"it", "this", "that", "to", "into", "be"})) ++from;
    }
    if (std::optional<IntentAnswer> grid = bare_grid_size(intent_words_between(words, from, words.size()), screen))
      return std::move(*grid);
    return IntentNotMine{};
  }
  const Words rest = after(words, use ? *used : *look);
  if (rest.empty()) return IntentNotMine{};
  if (!use && rest.size() == 1 && intent_listed(rest[0].lower, {"answer", "answers", "result", "results", "output"})) {
    if (screen.answer_values.empty()) return IntentNotMine{};
    return intent_reply(intent_value_sentence(screen.answer_values.front()));
  }
  if (use) {
    if (std::optional<IntentAnswer> grid = grid_size(rest, screen)) return std::move(*grid);
    if (std::optional<IntentAnswer> set = number_for_input(rest, screen)) return std::move(*set);
  }
  if (!std::any_of(rest.begin(), rest.end(), [](const IntentWord& w) { return written_number_at({w}, 0).has_value(); })) {
    const auto found = intent_find_figure(rest, screen);
    // "open the rhumb line destination" opens that capability though a figure here is "Geodesic against
    // rhumb line to the destination".
    const bool figure = !std::holds_alternative<std::monostate>(found);
    if (figure && opens_a_page_by_name(words, rest, screen)) return IntentNotMine{};
    if (const auto* message = std::get_if<IntentMessage>(&found)) return *message;
    if (const auto* number = std::get_if<std::uint64_t>(&found)) return show_figure(*number, screen);
    // "show me the map" on a page with no map: the figures it has.
    const bool only_figure_words = std::all_of(rest.begin(), rest.end(), [](const IntentWord& w) {
      return intent_listed(w.lower, k_figure_nouns);
    });
    if (only_figure_words && !screen.figure_titles.empty()) return IntentMessage{intent_no_such_figure(rest, screen)};
  }
  IntentAnswer open = intent_read_open(words, {});
  const auto* actions = std::get_if<IntentActions>(&open);
  const act::Open* opened = actions && actions->actions.size() == 1 ? std::get_if<act::Open>(&actions->actions.front()) : nullptr;
  const bool this_page = opened && opened->capability &&
                         screen.capability_open == opened->model + "/" + *opened->capability;
  // "use the plate carrée" names the capability of a projection this page offers as a choice: that choice.
  if (use && opened && opened->capability && !this_page)
    if (std::optional<IntentAnswer> choice = choice_of_capability(*opened->capability, screen)) return std::move(*choice);
  const std::string choices = choices_list(screen);
  // "use Gi*" is no request to reopen the page it is on, which would reset its inputs.
  if (use && !choices.empty() &&
      (std::holds_alternative<IntentMessage>(open) ||
       (this_page && words[0].lower == "use")))
    return IntentMessage{fmt::format("\"{}\" is no choice of this page: {}", unicode::echo_cut(intent_join_typed(rest)),
                                     choices)};
  // "show the L function" found only the page it is on, by other words than its name: reopening it would
  // reset what the user set, so the figures there are are the answer.
  if (this_page && !names_the_page(rest, screen) && !screen.figure_titles.empty())
    return IntentMessage{intent_no_such_figure(rest, screen)};
  // Another page: the open reader, which knows the symbols of the later clauses, reads it again.
  return IntentNotMine{};
}

}  // namespace telvar::desktop
