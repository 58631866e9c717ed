#include "intent/intent_page_facts.h"

#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "action/action_readers.h"
#include "data/catalog.h"
#include "data/model_index.h"
#include "intent/intent_inputs.h"
#include "intent/intent_choose.h"
#include "intent/intent_figures.h"
#include "intent/intent_lexicon.h"
#include "intent/intent_questions.h"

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
    "count", "all", "total", "altogether", "used", "uses", "use", "one", "as", "program", "app"};

bool only_filler_and(const Words& words, std::initializer_list<std::string_view> nouns) {
  bool named = false;
  for (const IntentWord& word : words) {
    if (intent_listed(word.lower, nouns)) named = true;
    else if (!intent_listed(word.lower, k_page_filler)) return false;
  }
  return named;
}

bool asks(const Words& words) {
  return !words.empty() && (intent_is_question_opener(words.front().lower) ||
                            intent_listed(words.front().lower, {"tell", "list", "name", "is", "are", "does"}));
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

// Questions about what the page is, answered from its catalog entry: its topic ("what section does this
// belong to"), what it computes ("what does this page compute") and the conditions it holds under ("what
// does it assume").
std::optional<std::string> about_reply(const Words& words, const IntentScreen& screen) {
  if (!screen.capability_open) return std::nullopt;
  const auto parts = intent_split_open(*screen.capability_open);
  if (!parts) return std::nullopt;
  if (only_filler_and(words, {"topic", "section", "category", "subject", "under", "field"}) &&
      intent_has_any_word(words, {"topic", "section", "category", "subject", "field"}))
    for (const IndexModel& model : data_model_index())
      for (const IndexTopic& topic : model.topics)
        for (const IndexCap& cap : topic.caps)
          if (model.id == parts->first && cap.id == parts->second)
            return fmt::format("This page is under {} in the {} model.", topic.name, model.display);
  const CapData* entry = intent_catalog_entry(parts->first, parts->second);
  if (!entry) return std::nullopt;
  if (only_filler_and(words, {"compute", "computes", "calculate", "calculates", "do", "give", "gives", "find", "finds",
                              "work", "out", "for", "purpose"}) &&
      (intent_has_any_word(words, {"compute", "computes", "calculate", "calculates", "purpose"}) ||
       intent_listed(words.back().lower, {"do", "for"})) &&
      !entry->purpose.empty())
    return fmt::format("This page computes: {}", entry->purpose);
  if (only_filler_and(words, {"assume", "assumes", "assumed", "assumption", "assumptions", "condition", "conditions",
                              "limits", "limitations", "valid"})) {
    std::string conditions;
    for (const Json& condition : entry->conditions)
      conditions += (conditions.empty() ? "" : "; ") + intent_value_text(condition);
    if (conditions.empty()) return "The page states no conditions beyond its inputs.";
    return fmt::format("The page holds under these conditions: {}.", conditions);
  }
  return std::nullopt;
}

}  // namespace

IntentAnswer intent_read_page_facts(const Words& words, IntentScreen& screen) {
  if (words.empty()) return IntentNotMine{};
  if (screen.view == "capability")
    if (std::optional<std::string> reply = figure_title_reply(words, screen)) return intent_reply(std::move(*reply));
  if (!asks(words)) return IntentNotMine{};
  const IndexModel* model = model_of(screen);
  if (model && only_filler_and(words, {"capabilities", "capability", "pages", "topics", "model"}) &&
      intent_has_any_word(words, {"capabilities", "capability", "pages", "topics"}) &&
      intent_has_any_word(words, {"many", "number", "count"})) {
    std::size_t caps = 0;
    for (const IndexTopic& topic : model->topics) caps += topic.caps.size();
    return intent_reply(fmt::format("The {} model has {} capabilities in {} topics.", model->display, caps, model->topics.size()));
  }
  if (model && only_filler_and(words, {"model"}))
    return intent_reply(fmt::format("The {} model ({}).", model->display, model->field));
  if (screen.view != "capability") return IntentNotMine{};
  if (only_filler_and(words, {"title", "called", "name", "named"}) && intent_has_any_word(words, {"page", "this", "capability"}))
    return intent_reply(fmt::format("This page is \"{}\".", page_title(screen)));
  if (std::optional<std::string> about = about_reply(words, screen)) return intent_reply(std::move(*about));
  if (only_filler_and(words, {"inputs", "input", "parameters"}) &&
      intent_has_any_word(words, {"take", "takes", "need", "needs", "page", "many", "there", "does", "use", "uses"})) {
    std::string inputs;
    for (const IntentField& field : screen.fields)
      inputs += fmt::format("{}{} ({})", inputs.empty() ? "" : ", ", field.symbol, field.meaning);
    return intent_reply(fmt::format("The page takes {} input{}: {}.", screen.fields.size(), screen.fields.size() == 1 ? "" : "s", inputs));
  }
  return IntentNotMine{};
}

}  // namespace telvar::desktop
