// Words made ready before a sentence is cut into clauses, where a comma, a bracket or a glued sign would
// otherwise split or hide a value: a list after the name of a list input ("set y to 8, 6, 6, 3"), a point
// ("interpolate at (5, 5)"), degrees and minutes as one number ("52 degrees 12 minutes" is 52.2), a
// hemisphere glued to its degree sign ("60°N"), a representative fraction ("1/25000") and one value for
// two inputs ("set FE and FN to zero").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

// The sentence words with those forms joined or rewritten; every other word as it was.
std::vector<IntentWord> intent_prepare_words(std::vector<IntentWord> words, const IntentScreen& screen);

// True for the types whose box takes a list: "vector", "matrix" and "edges".
bool intent_is_list_type(std::string_view type);
// Nothing when the text reads as the input's list, else the message that says how the box writes one.
std::optional<std::string> intent_list_refusal(const IntentField& input, std::string_view text);

// The two numbers of a point word "(5, 5)" that the preparation made, or nothing.
std::optional<std::pair<std::string, std::string>> intent_point_word(std::string_view typed);
// The page's list of x and its list of y (vector inputs "x" and "y", or "x2" and "y2"), where it takes its
// points so; of several such pairs, the one whose meanings hold every key of `name` ("second line"), and
// none where `name` is empty.
std::optional<std::pair<const IntentField*, const IntentField*>> intent_point_lists(const IntentScreen& screen,
                                                                                    const std::vector<IntentWord>& name = {});

}  // namespace telvar::desktop
