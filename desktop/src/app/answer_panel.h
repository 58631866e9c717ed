// The answer card of a capability page: its heading by outcome, the time text, the cut of very long
// value texts and the sizes of the first value, and the digit grouping that the About window shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/page_geometry.h"
#include "solve/outcome.h"
#include "theme/palette.h"

namespace telvar::desktop {

// The answer card's heading of each outcome: "Answer" for Solved, "Not computed" for InternalError.
std::string_view search_outcome_heading(Outcome outcome);

// 1234567 -> "1,234,567".
std::string app_group_digits(std::uint64_t n);

// "{} ms on this computer": two decimals below 1 ms, one below 100, none from 100 on.
std::string app_answer_time_text(double elapsed_ms);

// A value text of more than 1500 characters cut to its first 1500, a blank and "…".
std::string app_answer_shown_value(std::string_view text);

// A unit as a reader writes it: powers raised ("m^2" is m², "s^-1" is s⁻¹); the rest as it is.
std::string app_answer_shown_unit(std::string_view unit);

// The first value in its tall layout from a rectangle 170 points high on, else compact.
bool app_answer_tall(float rectangle_height);

// The first value's size in points: large for a shown text of at most 40 characters.
float app_first_value_size(std::size_t shown_chars, bool tall);

struct AnswerView;

// What the answer card shows in one frame.
struct AnswerCardState {
  const AnswerView* answer = nullptr;  // none until the page's first computation has finished
  bool computing = false;
  bool edited = false;     // the inputs no longer hold the worked example
  bool automated = false;  // a script or the control stream drives the window: no time is shown
  bool other_question = false;  // a typed question is on screen that these inputs do not hold
};

// The card's heading and whether it is the solved one (green dot): the worked example shown in place
// of a typed question says so, and is not dressed as the answer to that question.
struct AnswerHeading {
  std::string_view text;
  bool solved = false;
  bool failed = false;
};
AnswerHeading app_answer_heading(const AnswerCardState& state);
inline constexpr std::string_view k_example_not_your_question = "Worked example, not your question";

// The height that the method line and the assumptions take in a card `card_width` points wide, beyond
// the one line that the answer's estimate counts for them.
float app_answer_notes_extra(const AnswerView& answer, float card_width);

// The card's least height in its compact layout: its heading and the first line of its body whole (a
// solved answer's first value with its Copy button, a message's first line in its box, or the line
// that stands before the first answer).
float app_answer_least_height(const AnswerView* answer);

// Draws the answer card into `rect`: heading, values with units, headline, assumptions, or the
// message. Records "answer", the visible part of the method line as "answer_method" and, when drawn,
// "copy_button"; true when Copy was clicked. `scroll` keeps
// the offset of the scrolling body and gets the card height that shows the whole body.
// `planned_height`, the height the layout planned for the card, picks the first value's layout (the
// rectangle's own height when none): a card grown to its contents keeps the layout it was planned with.
bool app_answer_card(const Palette& palette, const PageRect& rect, const AnswerCardState& state,
                     ElementList& elements, ScrollKeep* scroll = nullptr,
                     std::optional<float> planned_height = std::nullopt);

}  // namespace telvar::desktop
