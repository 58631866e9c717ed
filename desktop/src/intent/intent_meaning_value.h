// One value among words that name an input of the open page by what it is rather than by its name:
// "satellite altitude 35 786 km", "the target is a 60 ft mast", "I want 7 characters of precision",
// "start from node 2", "second order". The words are matched loosely against the inputs' meanings, so
// the reader stands late, after every reader of fixed phrases, and it never guesses: words that fit two
// inputs equally ask which.
#pragma once

#include <vector>

#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

IntentAnswer intent_read_value_by_meaning(const std::vector<IntentWord>& words, const IntentScreen& screen);

}  // namespace telvar::desktop
