// How a typed question was read, shown on the page it opened: the label of the reading row, the values
// placed on the inputs, the message, and the other readings as chips or as a menu.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_geometry.h"
#include "search/question_reading.h"
#include "theme/palette.h"

namespace telvar::desktop {

struct AnswerView;

// "name = value unit", or "name = value" without a unit, one per read value, whole numbers without ".0".
std::vector<std::string> app_reading_value_lines(const std::vector<ReadValue>& values);

// "Closest match" for an unanswered reading on its own page whose outcome is empty, NEEDS_INPUT or
// AMBIGUOUS; "Read as" otherwise.
std::string_view app_reading_label(const ReadAs& reading, bool own_page);
// An outcome that leaves the reading open to the person's values: none, NEEDS_INPUT or AMBIGUOUS.
bool app_reading_open_outcome(std::optional<Outcome> outcome);

// What follows the title: "with {}" and the value lines on the reading's own page (nothing without
// values), "(your choice)" on a page the user switched to.
std::string app_reading_values_text(const ReadAs& reading, bool own_page);


// The label of another reading: its title, with its model's name when it belongs to another model.
std::string app_reading_chip_label(const SearchHit& hit, std::string_view page_model_id);

// Chips when the area's width less 120 reaches the labels' estimate (7 points a character and 34 a
// chip), else the "{} more ▾" menu.
bool app_reading_chips_fit(float area_width, const std::vector<std::string>& labels);
std::string app_reading_menu_text(std::size_t count);
// The "{} more ▾" button of `labels` and its menu; `after_button` runs while the button is the last item.
// Gives the index of the label picked.
std::optional<std::size_t> app_more_menu(const Palette& palette, const std::vector<std::string>& labels,
                                         const std::function<void()>& after_button);

// The open page as the reading area sees it.
struct ReadingPage {
  std::string_view model_id = {}, key = {}, title = {};
  const AnswerView* answer = nullptr;
  bool own_values = false;  // the inputs hold the person's values, not the worked example
  bool folded = false;      // short of room: the values and the message on one line each, the other
                            // readings in the menu at the end of the reading row
  bool own_page = false;    // the page the question was read as, not one the person switched to
};

// Whether the reading's message is shown: on its own page, unanswered, not empty, not the message of
// the page's unsolved answer already (white space at the ends aside), and not once the page's answer
// is SOLVED from the person's own values (the inputs no longer hold the worked example).
bool app_reading_message_shown(const ReadAs& reading, const ReadingPage& page);

// What a click in the area asked for: closing it, or another reading (from 1).
struct ReadingAreaDone {
  bool close = false;
  std::optional<std::size_t> choice;
};

// Draws the area of a reading read as a capability (nothing for a banner): the question, how it was read, the message, the other readings. Records
// "reading_message" while the message shows, and "reading:{}" per chip or "readings_menu".
ReadingAreaDone app_reading_area(const Palette& palette, std::string_view question, const Reading& reading,
                                 const ReadingPage& page, ElementList& elements);

}  // namespace telvar::desktop
