#include "app/answer_panel.h"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "base/unicode.h"
#include "runtime/modules/pyfmt.h"

namespace telvar::desktop {

std::string_view search_outcome_heading(std::string_view outcome) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> k_headings{{
      {"SOLVED", "Answer"},
      {"AMBIGUOUS", "More than one reading"},
      {"NO_SOLUTION", "No admissible answer"},
      {"OUT_OF_SCOPE", "Outside this model"},
      {"MISSING_INPUT", "A value is missing"},
      {"INVALID_INPUT", "An input cannot be used"},
      {"UNRECOGNIZED_FORMAT", "Not understood"},
  }};
  for (const auto& [word, heading] : k_headings)
    if (word == outcome) return heading;
  return "Not computed";
}

std::string app_group_digits(std::uint64_t n) { return pyfmt_group_commas(fmt::format("{}", n)); }

std::string app_answer_time_text(double elapsed_ms) {
  std::string number;
  if (elapsed_ms < 1) number = fmt::format("{:.2f}", elapsed_ms);
  else if (elapsed_ms < 100) number = fmt::format("{:.1f}", elapsed_ms);
  else number = fmt::format("{:.0f}", elapsed_ms);
  return fmt::format("{} on this computer", fmt::format("{} ms", number));
}

std::string app_answer_shown_value(std::string_view text) {
  constexpr std::size_t k_most_chars = 1500;
  if (unicode::utf8_count(text) <= k_most_chars) return std::string(text);
  std::string out(text.substr(0, unicode::utf8_offset(text, k_most_chars)));
  out += " \xE2\x80\xA6";
  return out;
}

bool app_answer_tall(float rectangle_height) {
  constexpr float k_tall_from = 170;
  return rectangle_height >= k_tall_from;
}

float app_first_value_size(std::size_t shown_chars, bool tall) {
  constexpr std::size_t k_large_most = 40;
  constexpr float k_tall_large = 30, k_tall_small = 17, k_compact_large = 22, k_compact_small = 15;
  const bool large = shown_chars <= k_large_most;
  if (tall) return large ? k_tall_large : k_tall_small;
  return large ? k_compact_large : k_compact_small;
}

}  // namespace telvar::desktop
