// The answer card of a capability page: its heading by outcome, the time text, the cut of very long
// value texts and the sizes of the first value, and the digit grouping that the About window shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace telvar::desktop {

// "Answer" for SOLVED, a fixed heading for each outcome that has one, "Not computed" for any other
// word (exact, case-sensitive).
std::string_view search_outcome_heading(std::string_view outcome);

// 1234567 -> "1,234,567".
std::string app_group_digits(std::uint64_t n);

// "{} ms on this computer": two decimals below 1 ms, one below 100, none from 100 on.
std::string app_answer_time_text(double elapsed_ms);

// A value text of more than 1500 characters cut to its first 1500, a blank and "…".
std::string app_answer_shown_value(std::string_view text);

// The first value in its tall layout from a rectangle 170 points high on, else compact.
bool app_answer_tall(float rectangle_height);

// The first value's size in points: large for a shown text of at most 40 characters.
float app_first_value_size(std::size_t shown_chars, bool tall);

}  // namespace telvar::desktop
