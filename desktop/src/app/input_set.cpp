// A set action stored in a form's inputs, the same for the window and for the sentence reader's copy of
// the form; and the finding of an input and a choice by the names a step writes.
#include "app/input_set.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/action_names.h"
#include "base/unicode.h"
#include "data/capability_spec.h"
#include "search/question_reading.h"

namespace telvar::desktop {

namespace {

// The value and unit texts a set action gives a field: both trimmed when the action names a unit; a
// field without unit takes the value whole; otherwise a number and the words after it.
std::pair<std::string, std::string> set_texts(const act::Set& a, const InputField& field) {
  if (a.unit)
    return {std::string(unicode::trim_white_space(a.value)), std::string(unicode::trim_white_space(*a.unit))};
  if (data_input_unitless(field)) return {std::string(unicode::trim_white_space(a.value)), ""};
  return search_value_and_unit(Json(a.value));
}

}  // namespace

// Symbols that differ only in case are different inputs (D and d of a gravity model): the field spelt
// exactly as given wins, and a match ignoring case counts only when no other field also matches so.
const InputField* action_find_input_ci(const std::vector<InputField>& fields, std::string_view symbol) {
  const InputField* folded = nullptr;
  int folded_count = 0;
  for (const InputField& field : fields) {
    if (field.symbol == symbol) return &field;
    if (action_ascii_equal(field.symbol, symbol)) {
      folded = &field;
      ++folded_count;
    }
  }
  return folded_count == 1 ? folded : nullptr;
}

InputField* action_find_input(std::vector<InputField>& fields, std::string_view symbol) {
  return const_cast<InputField*>(action_find_input_ci(fields, symbol));
}

InputField* action_find_settable_input(std::vector<InputField>& fields, const std::optional<std::string>& target,
                                       std::string_view symbol) {
  InputField* field = action_find_input(fields, symbol);
  return field != nullptr && target && field->symbol == *target ? nullptr : field;
}

const std::string* action_find_choice(const std::vector<std::string>& allowed, std::string_view text) {
  for (const std::string& choice : allowed)
    if (action_ascii_equal(choice, text)) return &choice;
  return nullptr;
}

Result<InputField*, std::string> app_set_input(CapSpec& form, const act::Set& a) {
  InputField* field = action_find_settable_input(form.inputs, form.target, a.input);
  if (field == nullptr) return fmt::format("the open capability has no input \"{}\"", unicode::echo_cut(a.input));
  auto [value, unit] = set_texts(a, *field);
  // "default" empties an optional input of any kind, so that its default holds; kept as text, a number's
  // box would hold a word the solve cannot read.
  if (!field->required && action_ascii_equal(value, "default")) {
    field->value.clear();
    return field;
  }
  if (field->type == "boolean" || field->type == "choice") {
    static const std::vector<std::string> k_booleans{"true", "false"};
    const std::vector<std::string>& allowed = field->type == "boolean" ? k_booleans : field->choices;
    if (const std::string* choice = action_find_choice(allowed, value)) {
      value = *choice;
    } else {
      return fmt::format("{} is one of: {}", a.input, fmt::join(allowed, ", "));
    }
  }
  const bool unitless = data_input_unitless(*field);
  if (unitless && !unit.empty()) return fmt::format("{} has no unit", a.input);
  field->value = std::move(value);
  if (!unit.empty()) field->unit = std::move(unit);
  return field;
}

}  // namespace telvar::desktop
