// What the sentence reader does before any phrase reader: courtesy and filler words come off the ends
// of a word list ("could you please open the spatial lag for me"), a sentence that asks for something
// outside the window is refused ("delete the log"), and "what can I do" is answered with the help text.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

// The vocabularies, in their order.
std::span<const std::string_view> intent_leading_phrases();
std::span<const std::string_view> intent_refused_words();
std::span<const std::string_view> intent_help_phrases();

// The words without their leading and trailing filler; possibly none.
std::vector<IntentWord> intent_strip_filler(std::vector<IntentWord> words);
// The refusal message for the first refused word, with the help for the screen, or nothing.
std::optional<std::string> intent_refuse(const std::vector<IntentWord>& words, const IntentScreen& screen);
// A request for a file or a drawing the window does not make, or one that goes to the network: the message
// that says so and names what it can do instead; else not mine.
// True for a kind of drawing the window makes none of by itself ("histogram", "scatterplot").
bool intent_drawing_kind(std::string_view lower);
IntentAnswer intent_read_cannot_do(const std::vector<IntentWord>& words);
// True when a clause's whole text asks for help.
bool intent_is_help_phrase(std::string_view clause);

}  // namespace telvar::desktop
