#include "intent/intent_help.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "action/action_readers.h"
#include "base/unicode.h"
#include "data/capability_spec.h"
#include "data/catalog.h"
#include "data/model_index.h"
#include "diagnostics/identity.h"
#include "intent/intent_figures.h"
#include "intent/intent_filler.h"
#include "intent/intent_inputs.h"
#include "ask/written_values.h"
#include "intent/intent_open.h"
#include "intent/intent_questions.h"
#include "intent/intent_sentence.h"

namespace telvar::desktop {

namespace {

using Words = std::vector<IntentWord>;

// An example must stay one clause and read as plain words: no clause cut, no quote, no sign of a formula.
bool one_plain_clause(std::string_view text) {
  if (text.find_first_of(",;?!\"()=:[]{}") != std::string_view::npos) return false;
  const Words words = intent_sentence_words(text);
  return !words.empty() && !intent_has_any_word(words, {"and", "then", "after"});
}

std::string lower_trimmed(std::string_view text) { return unicode::lower(unicode::trim_white_space(text)); }

// The text up to the first of the marks, trimmed.
std::string cut_at(std::string_view text, std::initializer_list<std::string_view> marks) {
  std::size_t end = text.size();
  for (std::string_view mark : marks) end = std::min(end, text.find(mark));
  return std::string(unicode::trim_white_space(text.substr(0, end)));
}

// Building the examples reads them as the reader would; a help asked for meanwhile has no examples.
thread_local bool building = false;

// The first action the example plans as one clause on the page, or nothing.
const Action* first_action(std::string_view example, const IntentScreen& page, IntentAnswer& answer) {
  IntentScreen screen = page;
  answer = intent_read_clause(intent_strip_filler(intent_sentence_words(example)), screen);
  const auto* actions = std::get_if<IntentActions>(&answer);
  return actions && !actions->actions.empty() ? &actions->actions.front() : nullptr;
}

template <class Kind>
bool plans_as(std::string_view example, const IntentScreen& page) {
  IntentAnswer answer;
  const Action* action = first_action(example, page, answer);
  return action && std::holds_alternative<Kind>(*action);
}

// A set the example plans that the model takes: the page after it gives an answer, not a refusal
// ("double lat" at 51.5 is refused as no latitude).
bool sets_a_taken_value(std::string_view example, const IntentScreen& page) {
  IntentAnswer answer;
  const Action* action = first_action(example, page, answer);
  if (!action || !std::holds_alternative<act::Set>(*action)) return false;
  IntentScreen after = page;
  intent_apply_action(after, *action);
  intent_screen_answer_values(after);
  return after.answer_state != "refused";
}

// The shortest form of the index title that opens the capability: before a preposition, before a bracket
// or colon, the whole title, or the words of its key; none when no form opens it alone.
std::string open_example(const IndexCap& cap, const IntentScreen& page) {
  const std::string title = lower_trimmed(cap.title);
  const std::string whole = cut_at(title, {"(", ":"});
  std::string key_words = cap.id.starts_with("orv_") ? cap.id.substr(4) : cap.id;
  std::replace(key_words.begin(), key_words.end(), '_', ' ');
  for (const std::string& name : {cut_at(whole, {" of ", " on ", " from ", " to ", " with ", " for ", " in "}), whole,
                                  title, key_words}) {
    const std::string sentence = "open the " + name;
    IntentAnswer answer;
    const Action* action = first_action(sentence, page, answer);
    const auto* open = action ? std::get_if<act::Open>(action) : nullptr;
    if (!name.empty() && open && open->capability && *open->capability == cap.id) return sentence;
  }
  // Every name means something else to the reader: the id is the page's own name.
  return "open " + cap.id;
}

// The name the start page's help gives: on the start page no figure shares a page's words, so a name
// its own page reads as a figure's title ("the map scale ground distance") opens it there.
std::string open_home_example(const IndexCap& cap, const std::string& on_page) {
  if (!on_page.starts_with("open " + cap.id)) return on_page;
  IntentScreen home;
  home.view = "home";
  const std::string whole = cut_at(lower_trimmed(cap.title), {"(", ":"});
  std::string key_words = cap.id.starts_with("orv_") ? cap.id.substr(4) : cap.id;
  std::replace(key_words.begin(), key_words.end(), '_', ' ');
  for (const std::string& name : {cut_at(whole, {" of ", " on ", " from ", " to ", " with ", " for ", " in "}),
                                  cut_at(whole, {" and ", ","}), key_words}) {
    const std::string sentence = "open the " + name;
    // Read as the whole sentence is, so that no cut at "and" or "then" leaves part of it.
    const Result<IntentReading, std::string> reading = intent_read_sentence(sentence, home);
    if (name.empty() || !reading || reading.value().actions.size() != 1) continue;
    const auto* open = std::get_if<act::Open>(&reading.value().actions.front());
    if (open && open->capability && *open->capability == cap.id) return sentence;
  }
  return on_page;
}

std::string search_example(const IndexTopic& topic) {
  std::string words = cut_at(lower_trimmed(topic.name), {" and ", ",", "(", ":"});
  return words.empty() ? std::string() : "search for " + words;
}

bool takes_unit(const InputField& input) { return !data_input_unitless(input); }

// Setting and changing a number input, with its worked value: the first input with a unit whose examples
// all plan, else the first number input whose examples do.
void set_examples(const CapSpec& spec, const IntentScreen& page, IntentHelpExamples& examples) {
  std::optional<IntentHelpExamples> plain;
  for (const InputField& input : spec.inputs) {
    if (spec.target && input.symbol == *spec.target) continue;
    if (input.type != "number" && input.type != "integer") continue;
    const std::string value(unicode::trim_white_space(input.value));
    if (!action_read_float64(value) || !one_plain_clause(input.symbol)) continue;
    const std::string unit = takes_unit(input) ? std::string(unicode::trim_white_space(input.unit)) : "";
    IntentHelpExamples found;
    found.set = fmt::format("set {} to {}{}{}", input.symbol, value, unit.empty() ? "" : " ", unit);
    // "double" is offered when the page takes it (already tried then), else "halve", tried with the rest.
    const bool doubles = sets_a_taken_value("double " + input.symbol, page);
    found.twice = (doubles ? "double " : "halve ") + input.symbol;
    found.smaller = fmt::format("make {} smaller", input.symbol);
    found.increase = fmt::format("increase {} by 10%", input.symbol);
    const std::string* all[] = {&found.set, &found.smaller, &found.increase, &found.twice};
    const bool plans = std::all_of(std::begin(all), std::end(all) - (doubles ? 1 : 0),
                                   [&](const std::string* e) { return sets_a_taken_value(*e, page); });
    if (!plans) continue;
    if (!unit.empty()) {
      plain = found;
      break;
    }
    if (!plain) plain = found;
  }
  if (!plain) return;
  examples.set = plain->set;
  examples.twice = plain->twice;
  examples.smaller = plain->smaller;
  examples.increase = plain->increase;
}

// A figure named by its title.
std::string enlarge_example(const IntentScreen& page) {
  for (const std::string& title : page.figure_titles) {
    std::string name = lower_trimmed(title);
    if (name.starts_with("the ")) name.erase(0, 4);
    const std::string sentence = fmt::format("show me the {} bigger", name);
    if (!name.empty() && one_plain_clause(sentence) && plans_as<act::Enlarge>(sentence, page)) return sentence;
  }
  return {};
}

// An output by its meaning without the unit in brackets: "what is the latitude of the destination?"; read
// as a question about the screen, or else asked of the model.
std::string value_example(const std::vector<Output>& outputs, const IntentScreen& page) {
  for (const Output& output : outputs) {
    std::string meaning = lower_trimmed(cut_at(output.meaning, {"(", ","}));
    if (meaning.empty() || !one_plain_clause(meaning)) continue;
    if (!meaning.starts_with("the ")) meaning = "the " + meaning;
    const std::string sentence = fmt::format("what is {}?", meaning);
    const Words words = intent_strip_filler(intent_sentence_words(sentence));
    if (std::any_of(words.begin(), words.end(), [](const IntentWord& w) { return written_number_at({w}, 0).has_value(); }))
      continue;
    IntentAnswer answer;
    first_action(sentence, page, answer);
    if (std::holds_alternative<IntentMessage>(answer)) continue;
    if (std::holds_alternative<IntentNotMine>(answer) && !intent_looks_like_question(words)) continue;
    return sentence;
  }
  return {};
}

IntentHelpExamples build_examples(const IndexTopic& topic, const IndexCap& cap) {
  IntentHelpExamples examples;
  examples.capability = cap.id;
  IntentScreen page;
  intent_screen_open(page, k_model_id, cap.id);
  intent_screen_figure_titles(page);
  examples.open = open_example(cap, page);
  examples.open_home = open_home_example(cap, examples.open);
  examples.search = search_example(topic);
  if (const std::optional<CapSpec> spec = data_capability_spec(cap.id)) set_examples(*spec, page, examples);
  examples.enlarge = enlarge_example(page);
  if (const CapData* entry = intent_catalog_entry(k_model_id, cap.id)) examples.value = value_example(entry->outputs, page);
  return examples;
}

bool complete(const IntentHelpExamples& e) {
  return !e.open.empty() && !e.set.empty() && !e.enlarge.empty() && !e.value.empty();
}

// The examples of each capability asked for, and the key of the model's default, kept for the thread.
struct HelpCache {
  std::map<std::string, IntentHelpExamples, std::less<>> by_key;
  std::optional<std::string> default_key;
};

HelpCache& help_cache() {
  thread_local HelpCache cache;
  return cache;
}

const IntentHelpExamples& examples_of(const IndexTopic& topic, const IndexCap& cap) {
  HelpCache& cache = help_cache();
  auto found = cache.by_key.find(cap.id);
  if (found == cache.by_key.end()) {
    struct Building {
      Building() { building = true; }
      ~Building() { building = false; }
    } flag;
    found = cache.by_key.emplace(cap.id, build_examples(topic, cap)).first;
  }
  return found->second;
}

std::optional<std::pair<const IndexTopic*, const IndexCap*>> index_entry(std::string_view key) {
  for (const IndexModel& model : data_model_index())
    for (const IndexTopic& topic : model.topics)
      for (const IndexCap& cap : topic.caps)
        if (cap.id == key) return std::pair{&topic, &cap};
  return std::nullopt;
}

std::string quoted(std::string_view example) {
  return example.empty() ? std::string() : fmt::format(" (\"{}\")", example);
}

std::string quoted(std::initializer_list<std::string_view> examples) {
  std::string text;
  for (std::string_view example : examples)
    if (!example.empty()) text += fmt::format("{}\"{}\"", text.empty() ? "" : ", ", example);
  return text.empty() ? text : " (" + text + ")";
}

const IntentHelpExamples& default_examples() {
  HelpCache& cache = help_cache();
  if (!cache.default_key) {
    cache.default_key = std::string();
    for (const IndexModel& model : data_model_index())
      for (const IndexTopic& topic : model.topics)
        for (const IndexCap& cap : topic.caps)
          if (cache.default_key->empty() && complete(examples_of(topic, cap))) cache.default_key = cap.id;
  }
  if (const auto entry = index_entry(*cache.default_key)) return examples_of(*entry->first, *entry->second);
  static const IntentHelpExamples none;
  return none;
}

}  // namespace

const IntentHelpExamples& intent_help_examples(const IntentScreen& screen) {
  if (screen.capability_open)
    if (const auto parts = intent_split_open(*screen.capability_open); parts && parts->first == k_model_id)
      if (const auto entry = index_entry(parts->second)) return examples_of(*entry->first, *entry->second);
  return default_examples();
}

std::string intent_help_text(const IntentScreen& screen) {
  static const IntentHelpExamples none;
  const IntentHelpExamples& e = building ? none : intent_help_examples(screen);
  // Without an open capability the help teaches what works here, and says what opening one adds.
  if (screen.view != "capability")
    return fmt::format(
        "It understands: open a capability or a model{}, search{}, choose a result, go home, switch to light or "
        "dark mode (\"dark mode\"), show or hide the navigation, scroll, take a screenshot (\"take a "
        "screenshot\"), say what is open (\"what is open?\") and ask a science question in words. Once a "
        "capability is open: set an input, change one from its value on screen, compute, reset, and enlarge a "
        "figure.",
        quoted(e.open_home), quoted(e.search));
  return fmt::format(
      "It understands: open a capability or a model{}, set an input{}, change one from its value on screen{}, "
      "compute, reset to the worked example, search{}, choose a result, enlarge a figure{}, next or previous "
      "figure, close, go home, switch to light or dark mode, show or hide the navigation, scroll, take a "
      "screenshot (\"take a screenshot of the figures\"), copy the answer, say a value on screen{} and ask a "
      "science question in words.",
      quoted(e.open), quoted(e.set), quoted({e.twice, e.smaller, e.increase}), quoted(e.search), quoted(e.enlarge),
      quoted(e.value));
}

}  // namespace telvar::desktop
