// The ask bar at the bottom of the window: its keys (Enter asks, ↑ and ↓ step through the questions
// asked before) as a plain step on the ask text and the history cursor, the hint with the example
// question, and the bar's centred column.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_geometry.h"
#include "imgui.h"
#include "theme/palette.h"

namespace telvar::desktop {

inline constexpr std::string_view k_ask_key_hint =
    "Enter to ask  \xC2\xB7  Shift+Enter for a new line  \xC2\xB7  \xE2\x86\x91 \xE2\x86\x93 earlier questions  "
    "\xC2\xB7  Ctrl+K search";
inline constexpr std::string_view k_ask_reading_line = "Reading the question";

// The keys of this frame while the ask box has the focus. `ctrl` is Ctrl or the command key.
struct AskKeys {
  bool enter = false, shift = false, ctrl = false, up = false, down = false;
};

// What the keys did: Enter asked, and which keys were taken from the text box.
struct AskKeysDone {
  bool submitted = false;
  bool took_enter = false, took_up = false, took_down = false;
};

// Applies Enter, ↑ and ↓ in that order: Enter without Shift or Ctrl asks; ↑ recalls the newest
// question into an empty box or steps back (never past the oldest) while stepping, unless the text
// holds a line break; ↓ while stepping steps forward, and past the newest empties the box and ends
// the stepping. `cursor` is the index in `history` (oldest first) that the box shows, none otherwise.
AskKeysDone app_ask_keys(const AskKeys& keys, std::string& ask_text, const std::vector<std::string>& history,
                         std::optional<std::size_t>& cursor);

// Whether asking this text queues an Ask: a text that is blank after trimming does not.
bool app_ask_submittable(std::string_view ask_text);

// The ask box's hint; in a narrow window an example longer than the row allows is cut with "…".
// `row_width` is the width of the card's row.
std::string app_ask_hint(std::string_view example, bool narrow, float row_width);

// What the ask bar works on in one frame.
struct AskBarState {
  std::string& ask_text;
  bool& focus_ask;                              // asks the ask box for the keyboard focus; cleared here
  std::optional<std::size_t>& history_cursor;  // ended by any edit of the text
  bool& submitted;                              // set by a click on Ask
};

// How the ask bar looks in one frame.
struct AskBarLook {
  bool box_focused = false;   // the ask box has the keyboard focus: its card is outlined
  bool narrow = false;        // a narrow window: one row of text, the hint cut, no line of keys
  bool reading_busy = false;  // a question is being read: the button and the line say so
};

// Draws the bar's card with the ask box and the Ask button, and the line of keys or of the reading
// under way. Records "ask_box" and "ask_button" in `elements`; `box_id` is the ask box's widget id, by
// which the frame learns whether the box has the keyboard focus.
void app_ask_bar(const Palette& palette, AskBarLook look, std::string_view example, AskBarState state, ImGuiID& box_id,
                 ElementList& elements);

// The left margin that centres the bar's column (at most 1040 points wide) in `width`.
float app_ask_margin(float width);

}  // namespace telvar::desktop
