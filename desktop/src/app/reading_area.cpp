#include "app/reading_area.h"

#include <fmt/format.h>

#include "base/unicode.h"
#include "compute/answer_view.h"

namespace telvar::desktop {

std::string app_trim_point_zero(std::string_view value) {
  if (value.size() > 2 && value.ends_with(".0")) {
    const std::string_view whole = value.substr(0, value.size() - 2);
    const std::size_t digits_from = whole.front() == '-' || whole.front() == '+' ? 1 : 0;
    const bool all_digits = whole.size() > digits_from &&
                            whole.find_first_not_of("0123456789", digits_from) == std::string_view::npos;
    if (all_digits) return std::string(whole);
  }
  return std::string(value);
}

std::vector<std::string> app_reading_value_lines(const std::vector<ReadValue>& values) {
  std::vector<std::string> lines;
  lines.reserve(values.size());
  for (const ReadValue& v : values) {
    const std::string value = app_trim_point_zero(v.value);
    lines.push_back(v.unit.empty() ? fmt::format("{} = {}", v.name, value)
                                   : fmt::format("{} = {} {}", v.name, value, v.unit));
  }
  return lines;
}

std::vector<const SearchHit*> app_other_readings(const ReadAs& reading, std::string_view model_id,
                                                 std::string_view key) {
  std::vector<const SearchHit*> out;
  auto add = [&](const SearchHit& hit) {
    if (!(hit.model_id == model_id && hit.key == key)) out.push_back(&hit);
  };
  add(reading.hit);
  for (const SearchHit& hit : reading.alternatives) add(hit);
  return out;
}

std::string_view app_reading_label(const ReadAs& reading, bool own_page) {
  const bool open_outcome =
      reading.outcome.empty() || reading.outcome == "NEEDS_INPUT" || reading.outcome == "AMBIGUOUS";
  return open_outcome && own_page && !reading.answered ? "Closest match" : "Read as";
}

std::string app_reading_values_text(const ReadAs& reading, bool own_page) {
  if (!own_page) return "(your choice)";
  if (reading.values.empty()) return {};
  return fmt::format("with {}", fmt::join(app_reading_value_lines(reading.values), ", "));
}

bool app_reading_message_shown(const ReadAs& reading, bool own_page, const AnswerView* answer) {
  if (!own_page || reading.answered || reading.message.empty()) return false;
  const bool shown_by_answer = answer != nullptr && !answer->solved &&
                               unicode::trim_white_space(answer->message) == unicode::trim_white_space(reading.message);
  return !shown_by_answer;
}

std::string app_reading_chip_label(const SearchHit& hit, std::string_view page_model_id) {
  if (hit.model_id == page_model_id) return hit.title;
  return fmt::format("{} \xC2\xB7 {}", hit.title, hit.model_display);
}

bool app_reading_chips_fit(float area_width, const std::vector<std::string>& labels) {
  constexpr float k_room_less = 120, k_char_width = 7, k_chip_extra = 34;
  float estimate = 0;
  for (const std::string& label : labels)
    estimate += k_char_width * static_cast<float>(unicode::utf8_count(label)) + k_chip_extra;
  return area_width - k_room_less >= estimate;
}

std::string app_reading_menu_text(std::size_t count) { return fmt::format("{} more \xE2\x96\xBE", count); }

}  // namespace telvar::desktop
