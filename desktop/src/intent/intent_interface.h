// The small interface phrases of the intent reader: tabs ("what does this mean"), scrolling ("scroll
// the answer to the top"), the window size ("resize the window to 1600 by 1000"), waits ("wait 2 s",
// "pause until it is done"), and computing or restoring the worked example ("start over"). None of them
// changes the screen record.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

struct IntentTabPhrase {
  std::string_view phrase;
  ActionTab tab;
};
// The vocabularies, in their order.
std::span<const IntentTabPhrase> intent_tab_phrases();
std::span<const std::string_view> intent_compute_phrases();
std::span<const std::string_view> intent_reset_phrases();

// A Compute of the open capability, or the message that none is open.
IntentAnswer intent_compute_in(std::string_view view);

// Words that put back the worked example: "reset the page", "clear my edits", "go back to the example".
bool intent_is_reset_wording(const std::vector<IntentWord>& words);

IntentAnswer intent_read_tab(const std::vector<IntentWord>& words, const IntentScreen& screen);
// `tab` the tab on screen on a capability page ("explanation" scrolls there when no region is named).
IntentAnswer intent_read_scroll(const std::vector<IntentWord>& words, std::string_view view,
                                std::string_view tab = {});
IntentAnswer intent_read_resize(const std::vector<IntentWord>& words);
IntentAnswer intent_read_wait(const std::vector<IntentWord>& words);
// "put the azimuth back to its example value": the one input named takes the worked example's value.
IntentAnswer intent_read_reset_input(const std::vector<IntentWord>& words, const IntentScreen& screen);
IntentAnswer intent_read_compute_reset(const std::vector<IntentWord>& words, std::string_view view);

}  // namespace telvar::desktop
