// Clauses about the figures of the open capability: stepping ("next figure"), showing or enlarging one
// ("show the second plot", "enlarge the histogram", "blow up the map"), and finding the figure that
// words name. A sentence may name a figure that is not on screen yet, so the titles are learnt by
// computing the capability as the record holds it and asking the figure planner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

IntentAnswer intent_read_figure_nav(const std::vector<IntentWord>& words, IntentScreen& screen);
// The figure number (from 1) the words name, nothing, or the message why none can be.
std::variant<std::monostate, std::uint64_t, IntentMessage> intent_find_figure(const std::vector<IntentWord>& words,
                                                                              IntentScreen& screen);
// The whole number written after a figure noun ("figure 2", "figure number 2", "fig no. 2"): the one
// reading of a figure's number for every reader.
std::optional<std::uint64_t> intent_figure_number_written(const std::vector<IntentWord>& words);
// "1 Map of the points; 2 Histogram": the figure titles, numbered from 1.
std::string intent_figure_list(const IntentScreen& screen);
// The message for words that name no figure of the page, with the figures there are.
std::string intent_no_such_figure(const std::vector<IntentWord>& words, const IntentScreen& screen);
// Fills the answer values of a capability page whose answer the record does not hold (after a Set or an
// Open of the same sentence, or while the window computes), as the page will show them.
void intent_screen_answer_values(IntentScreen& screen);
// Refreshes `figure_titles` when the record says they are stale.
void intent_screen_figure_titles(IntentScreen& screen);

}  // namespace telvar::desktop
