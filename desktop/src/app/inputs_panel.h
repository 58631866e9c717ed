// The input form of a capability page: which inputs get a row, the one- or two-column rule, the sizes
// of a row's label cell and value widget, and the texts of labels, hints and drop-downs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_geometry.h"
#include "data/capability_spec.h"
#include "theme/palette.h"

namespace telvar::desktop {

inline constexpr std::string_view k_no_inputs_line = "This capability needs no inputs.";

// Positions in the form of the inputs that get a row: every input but the target, in form order.
std::vector<std::size_t> app_shown_inputs(const CapSpec& spec);

// Two columns from rows 820 points wide on, else one.
std::size_t app_input_columns(float rows_width);

// The label cell: 0.42 of the row's width, within 96..250 points.
float app_input_label_width(float row_width);

// Whether the input has a unit box (a unit other than none or "1").
bool app_input_has_unit_box(const InputField& field);

// The width of the value widget, at least 50 points.
float app_input_value_width(float row_width, bool unit_box);

// The meaning, with " (optional)" for an input that is not required; and the cell's hover text.
std::string app_input_label_text(const InputField& field);
std::string app_input_hover_text(const InputField& field);

// The hint of a value text box while it is empty (may be empty).
std::string_view app_input_hint(const InputField& field);

// Whether the input is edited with a drop-down (a choice or a boolean).
bool app_input_is_drop_down(const InputField& field);
// The drop-down's entries: "default" first for an optional input, then the choices ("true", "false"
// for a boolean).
std::vector<std::string> app_choice_entries(const InputField& field);
// What the closed drop-down shows: the value, or "choose" (required) or "default" (optional) when empty.
std::string_view app_choice_preview(const InputField& field);
// The value a chosen entry gives: empty for "default".
std::string app_choice_value(const InputField& field, std::string_view entry);

// The Find row of a relation: an entry's text ("symbol   meaning") and what the closed drop-down shows.
std::string app_find_entry_text(const InputField& field);
std::string app_find_preview(const CapSpec& spec);

// The inputs card's least height in a card `card_width` points wide: its header, the Find row of a
// relation, and its first two lines of inputs whole (all of them when fewer), with `line_gap` the
// vertical space between the card's items.
float app_inputs_card_least(const CapSpec& spec, float card_width, float line_gap);

// What the user did in the input card this frame.
struct InputsCardDone {
  bool edited = false;   // a value, a unit or the target changed
  int computes = 0;      // Compute clicked, or Enter ending the edit of a text box
  bool reset = false;    // Reset clicked
};

// Draws the input card into `rect` and applies the user's edits to the form. `focus` names an input
// whose text box takes the keyboard focus; `scroll_to_input` names one to bring into view and is taken
// here. Records "inputs", "compute_button", "reset_button", "find" and "input:{}" per shown row.
// `scroll` keeps the offset of the scrolling rows.
InputsCardDone app_inputs_card(const Palette& palette, const PageRect& rect, CapSpec& spec,
                               const std::optional<std::string>& focus, std::optional<std::string>& scroll_to_input,
                               ElementList& elements, ScrollKeep* scroll = nullptr);

}  // namespace telvar::desktop
