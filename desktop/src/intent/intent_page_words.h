// Clauses about the open page that would otherwise be read as moving to another page: a choice, an
// input or a figure named after "use" or "open" ("use Gi*", "open 3 facilities", "use a 3 by 3 grid",
// "open the histogram"), the figures asked about ("is there a map?"), and zoom words on a page whose
// input is a zoom level ("zoom in one level").
#pragma once

#include <vector>

#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

// "zoom in", "zoom out two levels" on a page with a zoom input: the Set of that input; else not mine.
IntentAnswer intent_read_zoom(const std::vector<IntentWord>& words, const IntentScreen& screen);
// "is there a map?", "which figures are there": the figures of the page, as a reply; else not mine.
IntentAnswer intent_read_figure_question(const std::vector<IntentWord>& words, IntentScreen& screen);
// "where is the midpoint": the values of the page that the words name, as a reply; else not mine.
IntentAnswer intent_read_where_values(const std::vector<IntentWord>& words, const IntentScreen& screen);
// "use …" or "open …" naming something of the open page: that; "use" naming the page itself or nothing,
// on a page with choices: the message that lists them; "show …" naming a figure of the page: that
// figure, or the figures there are when it asks for a map or figure the page has not; else not mine.
IntentAnswer intent_read_page_use(const std::vector<IntentWord>& words, IntentScreen& screen);

}  // namespace telvar::desktop
