/*
 * Builds the record of the screen that sentences are read against, and keeps it in step with the
 * actions planned so far. A record is read from snapshot JSON, where a missing key reads as null
 * instead of failing, and is then changed in place by opening, searching and setting. Fields from
 * a snapshot and fields from a form both pass through field_from, so readers can match either
 * alike. Opening empties the old page before it fills a form; a later set goes to that form first
 * and then to the matching field. No answer is computed here: intent_apply_action clears the old
 * one after a set.
 */
#include "intent/intent_screen.h"

#include "action/state_snapshot.h"
#include "app/input_set.h"
#include "data/capability_spec.h"
#include "data/catalog.h"
#include "intent/intent_inputs.h"
#include "search/capability_search.h"

namespace telvar::desktop {

namespace {

// A missing key and a value that is not an object read as null.
const Json& at(const Json& object, std::string_view key) {
  // Static because a reference to it is returned; a plain local would be gone by the time the
  // caller reads it.
  static const Json null;
  const Json* found = object.is_object() ? object.find(key) : nullptr;
  return found ? *found : null;
}

// A missing outer key gives null, which is no object, so the inner lookup gives null too and
// callers need no check between the two steps.
const Json& at(const Json& object, std::string_view key, std::string_view inner) {
  return at(at(object, key), inner);
}

// Keeps "absent" apart from an empty string, which intent_value_text does not.
std::optional<std::string> string_at(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.as_string();
}

// A JSON number that is a non-negative integer; 2.5, -1 and "2" are not.
std::optional<std::uint64_t> unsigned_at(const Json& value) {
  if (!value.is_number() || !value.is_integer()) return std::nullopt;
  const std::optional<std::int64_t> n = value.as_int64();
  // The sign is tested before the cast, which would turn -1 into 18446744073709551615.
  if (!n || *n < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*n);
}

// The text of `key` of each element of an array.
std::vector<std::string> texts_of(const Json& list, std::string_view key) {
  // An element without the key still adds an empty text, so positions match those in the array.
  std::vector<std::string> texts;
  if (list.is_array())
    for (const Json& item : list.items()) texts.push_back(intent_value_text(at(item, key)));
  return texts;
}

IntentField field_from(const Json& entry) {
  IntentField field;
  field.symbol = intent_value_text(at(entry, "symbol"));
  field.meaning = intent_value_text(at(entry, "meaning"));
  field.meaning_keys = intent_text_keys(field.meaning);
  field.value = intent_value_text(at(entry, "value"));
  const std::string unit_default = intent_value_text(at(entry, "unit_default"));
  field.unit = intent_value_text(at(entry, "unit"));
  // An empty unit box takes the default: unit "" with unit_default "km" gives "km". form_fields
  // may put the empty text back afterwards, while has_unit stays true.
  if (field.unit.empty()) field.unit = unit_default;
  field.type = intent_value_text(at(entry, "type"));
  const Json& choices = at(entry, "choices");
  if (choices.is_array() && choices.size() > 0)
    for (const Json& choice : choices.items()) field.choices.push_back(intent_value_text(choice));
  field.has_unit = !unit_default.empty() || !field.unit.empty();
  // A missing or non-boolean entry counts as not optional; the type is tested before as_bool is
  // called.
  field.optional = at(entry, "optional").is_bool() && at(entry, "optional").as_bool();
  return field;
}

IntentAnswerValue answer_value_from(const Json& entry) {
  return {intent_value_text(at(entry, "symbol")), intent_value_text(at(entry, "meaning")),
          intent_value_text(at(entry, "value")), intent_value_text(at(entry, "unit"))};
}

}  // namespace

IntentAnswer intent_one_action(Action action) { return IntentActions{{std::move(action)}, std::nullopt}; }
IntentAnswer intent_reply(std::string text) { return IntentActions{{}, std::move(text)}; }

std::string intent_value_text(const Json& value) {
  // Without this a missing key would be written as the text "null", and the tests for an empty
  // unit or name would no longer hold.
  if (value.is_null()) return {};
  if (value.is_string()) return value.as_string();
  return json_write(value);
}

std::vector<IntentSearchResult> intent_name_open_pairs(const Json& value) {
  // The order is kept, and an element without a name or page still gets its entry, because
  // act::Choose picks a result by its position counted from 1.
  std::vector<IntentSearchResult> pairs;
  if (value.is_array())
    for (const Json& item : value.items())
      pairs.push_back({intent_value_text(at(item, "name")), intent_value_text(at(item, "open"))});
  return pairs;
}

IntentScreen intent_screen_from_snapshot(const Json& snapshot) {
  IntentScreen screen;
  screen.view = intent_value_text(at(snapshot, "view"));
  screen.model_id = string_at(at(snapshot, "model", "id"));
  screen.capability_open = string_at(at(snapshot, "capability", "open"));
  screen.capability_name = intent_value_text(at(snapshot, "capability", "name"));
  if (const Json& fields = at(snapshot, "inputs", "fields"); fields.is_array())
    for (const Json& entry : fields.items()) screen.fields.push_back(field_from(entry));
  screen.find_shown = at(snapshot, "inputs", "find").is_object();
  screen.answer_state = intent_value_text(at(snapshot, "answer", "state"));
  if (const Json& values = at(snapshot, "answer", "values"); values.is_array())
    for (const Json& entry : values.items()) screen.answer_values.push_back(answer_value_from(entry));
  screen.answer_message = intent_value_text(at(snapshot, "answer", "message"));
  screen.figure_titles = texts_of(at(snapshot, "figures", "items"), "title");
  const Json& shown = at(snapshot, "figures", "shown");
  screen.figures_one_at_a_time = shown.is_string() && shown.as_string() == "one at a time";
  screen.current_figure = unsigned_at(at(snapshot, "figures", "current"));
  screen.enlarged_figure = unsigned_at(at(snapshot, "enlarged", "index"));
  screen.about_open = at(snapshot, "about").is_object();
  screen.search_text = intent_value_text(at(snapshot, "search", "text"));
  screen.search_results = intent_name_open_pairs(at(snapshot, "search", "results"));
  screen.other_readings = texts_of(at(snapshot, "reading", "other_readings"), "name");
  screen.closest = texts_of(at(snapshot, "not_read", "closest"), "name");
  screen.banner_shown = at(snapshot, "reading").is_object() || at(snapshot, "not_read").is_object();
  screen.explanation_text = string_at(at(snapshot, "explanation", "text"));
  if (const Json& rects = at(snapshot, "rects"); rects.is_object())
    for (const auto& pair : rects.pairs()) screen.regions.push_back(pair.first);
  screen.app_version = intent_value_text(at(snapshot, "app", "version"));
  screen.path_names = texts_of(at(snapshot, "path"), "name");
  const Json& theme = at(snapshot, "window", "theme");
  // Only the exact text "light" makes the record light; a snapshot without a theme reads as dark.
  screen.dark = !(theme.is_string() && theme.as_string() == "light");
  screen.tab_shown = at(snapshot, "capability", "tab").is_string();
  screen.tab = intent_value_text(at(snapshot, "capability", "tab"));
  return screen;
}

void intent_screen_search(IntentScreen& screen, std::string_view text) {
  screen.search_text = std::string(text);
  screen.search_results.clear();
  // The "model/key" text is what intent_split_open takes apart again when one of these results is
  // chosen.
  for (const SearchHit& hit : search_capabilities(text, 60))
    screen.search_results.push_back({hit.title, hit.model_id + "/" + hit.key});
}

void intent_screen_set(IntentScreen& screen, const act::Set& set) {
  std::string symbol = set.input, value = set.value;
  std::optional<std::string> unit = set.unit;
  if (screen.form) {
    const auto stored = app_set_input(*screen.form, set);
    // A refused set returns before any field is touched, so the fields still agree with the form.
    if (!stored) return;
    // The symbol, value and unit are read back from the form, so the field shows what was stored
    // and not the text that was planned.
    symbol = (*stored)->symbol;
    value = (*stored)->value;
    unit = (*stored)->unit.empty() ? std::nullopt : std::optional((*stored)->unit);
  }
  const auto field = std::find_if(screen.fields.begin(), screen.fields.end(),
                                  [&](const IntentField& f) { return f.symbol == symbol; });
  // On a form the set is already stored by now, so a symbol with no field here changes the form
  // alone.
  if (field == screen.fields.end()) return;
  field->value = std::move(value);
  // With a form, a unit is written only to a field that has one; without a form, the planned unit
  // is taken as it is. With no unit the field keeps the one it shows.
  if (unit && (!screen.form || field->has_unit)) field->unit = *unit;
}

// The two views must not point into the record's own model_id or capability_open: both are
// overwritten here before the views are last read. The reset in intent_apply_action passes copies
// for this reason.
void intent_screen_open(IntentScreen& screen, std::string_view model, std::string_view capability) {
  screen.view = "capability";
  screen.model_id = std::string(model);
  screen.capability_open = std::string(model) + "/" + std::string(capability);
  screen.fields.clear();
  screen.form.reset();
  screen.answer_values.clear();
  screen.figure_titles.clear();
  screen.answer_state.clear();
  screen.figures_stale = true;
  screen.enlarged_figure.reset();
  screen.explanation_text.reset();
  screen.banner_shown = false;
  screen.regions_stale = true;
  // A page of another model stays open with no fields and no form. The clearing above comes first
  // so that this return never leaves the previous page's inputs behind.
  if (model != data_model_entry().id) return;
  const std::optional<CapSpec> spec = data_capability_spec(capability);
  if (!spec) return;
  const CapData* entry = intent_catalog_entry(model, capability);
  intent_screen_show_form(screen, *spec, entry ? std::string_view(entry->name) : std::string_view());
}

// Null for another model or when there is no catalog, so callers test the result before using it.
const CapData* intent_catalog_entry(std::string_view model, std::string_view capability) {
  if (model != data_model_entry().id) return nullptr;
  const Catalog* catalog = data_catalog(model);
  return catalog ? catalog_cap(*catalog, capability) : nullptr;
}

namespace {

// The inputs of a form through the snapshot's own field writer, so that the window, an opened page and
// the same page read from a snapshot agree. An empty unit box shows the input's own unit, as the window
// does, unless `unit_as_typed`: a page planned on takes the box as it stands.
std::vector<IntentField> form_fields(const CapSpec& form, bool unit_as_typed) {
  std::vector<IntentField> fields;
  auto next = form.inputs.cbegin();
  // The call itself moves `next` on, and an empty result ends the loop.
  while (std::optional<Json> entry = action_state_field_json(next, form.inputs.cend(), form.target)) {
    IntentField field = field_from(*entry);
    // Undoes the default filled in by field_from: an empty box with default "km" becomes "" again.
    if (unit_as_typed) field.unit = intent_value_text(at(*entry, "unit"));
    fields.push_back(std::move(field));
  }
  return fields;
}

}  // namespace

std::vector<IntentField> intent_form_fields(const CapSpec& form) { return form_fields(form, false); }

void intent_screen_show_form(IntentScreen& screen, const CapSpec& form, std::string_view name) {
  screen.find_shown = form.relation;
  screen.capability_name = std::string(name);
  // The record holds its own copy, so planned sets change this form and not the one passed in.
  screen.form = form;
  screen.fields = form_fields(form, true);
}

}  // namespace telvar::desktop
