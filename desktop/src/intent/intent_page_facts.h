// Questions about the page itself rather than a value on it: its title, the inputs it takes, the model
// it belongs to and how many capabilities that model has, and what a figure of the page is called.
#pragma once

#include <vector>

#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

// The reply to a question about the page, or not this reader's when the words ask for something else.
IntentAnswer intent_read_page_facts(const std::vector<IntentWord>& words, IntentScreen& screen);

}  // namespace telvar::desktop
