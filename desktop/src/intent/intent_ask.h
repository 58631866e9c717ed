// Whether a sentence that no phrase reader takes may go to the model as a question while a capability
// page is open, and the reply when it may not. Asking reopens pages: a question the model reads without
// values of its own would put the worked example, or another page, in place of what the user set.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "intent/intent_screen.h"
#include "search/question_reading.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

// True when the model reads the sentence as a capability with at least one value written in the
// sentence, and that capability is the open one (whose other inputs the window keeps) or the sentence
// asks something: "go 200 km north" read as another page would leave this one.
bool intent_ask_has_own_values(std::string_view sentence, const std::vector<IntentWord>& words,
                               const IntentScreen& screen);
// True when some value the reading placed is written in the words themselves.
bool intent_read_values_written(const ReadAs& read, const std::vector<IntentWord>& words);
// True when the words ask something: a question word first, or a question mark.
bool intent_asks_something(const std::vector<IntentWord>& words);
// The reply to a question the page cannot answer: the values it shows, or its inputs when it shows none.
std::string intent_page_shows(std::string_view sentence, const IntentScreen& screen);

}  // namespace telvar::desktop
