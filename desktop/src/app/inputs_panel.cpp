#include "app/inputs_panel.h"

#include <algorithm>

namespace telvar::desktop {

namespace {

constexpr std::string_view k_default_entry = "default";

}  // namespace

std::vector<std::size_t> app_shown_inputs(const CapSpec& spec) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < spec.inputs.size(); ++i)
    if (!spec.target || spec.inputs[i].symbol != *spec.target) shown.push_back(i);
  return shown;
}

std::size_t app_input_columns(float rows_width) {
  constexpr float k_two_columns_from = 820;
  return rows_width < k_two_columns_from ? 1 : 2;
}

float app_input_label_width(float row_width) {
  constexpr float k_share = 0.42f, k_least = 96, k_most = 250;
  return std::clamp(row_width * k_share, k_least, k_most);
}

bool app_input_has_unit_box(const InputField& field) { return !field.si_unit.empty() && field.si_unit != "1"; }

float app_input_value_width(float row_width, bool unit_box) {
  constexpr float k_gaps = 16, k_unit_box = 80, k_least = 50;  // the unit box is 74 wide with a 6-point gap
  return std::max(row_width - app_input_label_width(row_width) - k_gaps - (unit_box ? k_unit_box : 0), k_least);
}

std::string app_input_label_text(const InputField& field) {
  return field.required ? field.meaning : field.meaning + " (optional)";
}

std::string app_input_hover_text(const InputField& field) {
  return field.symbol + ": " + app_input_label_text(field);
}

std::string_view app_input_hint(const InputField& field) {
  if (field.type == "vector") return "e.g. 1, 2, 3";
  if (field.type == "matrix") return "e.g. [[1, 2], [3, 4]]";
  return field.required ? "" : k_default_entry;
}

bool app_input_is_drop_down(const InputField& field) { return field.type == "choice" || field.type == "boolean"; }

std::vector<std::string> app_choice_entries(const InputField& field) {
  std::vector<std::string> entries;
  if (!field.required) entries.emplace_back(k_default_entry);
  if (field.type == "boolean") {
    entries.emplace_back("true");
    entries.emplace_back("false");
  } else {
    entries.insert(entries.end(), field.choices.begin(), field.choices.end());
  }
  return entries;
}

std::string_view app_choice_preview(const InputField& field) {
  if (!field.value.empty()) return field.value;
  return field.required ? "choose" : k_default_entry;
}

std::string app_choice_value(const InputField& field, std::string_view entry) {
  if (!field.required && entry == k_default_entry) return {};
  return std::string(entry);
}

std::string app_find_entry_text(const InputField& field) { return field.symbol + "   " + field.meaning; }

std::string app_find_preview(const CapSpec& spec) {
  if (!spec.target) return {};
  for (const InputField& field : spec.inputs)
    if (field.symbol == *spec.target) return app_find_entry_text(field);
  return *spec.target;
}

}  // namespace telvar::desktop
