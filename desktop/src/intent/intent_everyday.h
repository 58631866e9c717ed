// Everyday clauses that the fixed phrases miss: several values in one clause ("lat 48.8584 lon 2.2945",
// "3 facilities", "interpolate at (5, 5)"), a choice without a set verb ("Southern hemisphere", "model:
// exponential", "no curvature"), asking for a value to be worked out ("find the zone", "run it again"),
// the window's own questions and requests in other words ("what theme am I using", "get rid of the
// banner", "help me"), and a clause read again with its typos mended and the page's other name for an
// input ("ste teh bearing to 90").
#pragma once

#include <optional>
#include <vector>

#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

// Several inputs given in one clause, by name and value or value and name; one Set per input.
// "fly 350 km", "a 10 min isochrone": a quantity whose unit fits one input of the page, among words that
// name no input, sets that input.
IntentAnswer intent_read_quantity_by_kind(const std::vector<IntentWord>& words, const IntentScreen& screen);
IntentAnswer intent_read_values(const std::vector<IntentWord>& words, const IntentScreen& screen);
// A clause holding one point on a page of several points, beside words that name none of them ("tangent
// plane at 60N 20W"): which point is meant must be asked.
bool intent_point_unnamed(const std::vector<IntentWord>& words, const IntentScreen& screen);
// A choice of the page named without a set verb, or its "none" after a "no" or "don't".
IntentAnswer intent_read_bare_choice(const std::vector<IntentWord>& words, const IntentScreen& screen);
// "run it again": compute; "work out / find / calculate the X": the value on screen, else compute.
IntentAnswer intent_read_work_out(const std::vector<IntentWord>& words, const IntentScreen& screen);
// "help me", "what theme am I using", "which page is this", "get rid of the banner".
IntentAnswer intent_read_window_talk(const std::vector<IntentWord>& words, const IntentScreen& screen);

// The clause with each word one edit from a verb or from a word that names an input of the page put
// right, and "bearing" for the one azimuth of a page (and the other way round); nothing when no word
// changed.
std::optional<std::vector<IntentWord>> intent_mend_clause(const std::vector<IntentWord>& words,
                                                          const IntentScreen& screen);

}  // namespace telvar::desktop
