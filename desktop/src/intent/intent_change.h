// Sentences that change an input relative to the value on screen: "double RC", "halve C1", "make R1 a
// little larger", "increase VCC by 10%", "decrease R2 by 100 ohms", "divide R1 by 4". The new value goes
// out as a Set action in the input's own unit.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "ask/written_values.h"
#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

IntentAnswer intent_read_change(const std::vector<IntentWord>& words, const IntentScreen& screen);
// True when some word is a verb of changing ("raise", "increase", "add", "lower", "double", "make"):
// without one, "up 30 m" names the input u and "minus 5" is the value -5.
bool intent_has_change_verb(const std::vector<IntentWord>& words);
// The amount in the input's unit, or the message why it cannot be compared with it.
std::variant<double, IntentMessage> intent_convert_amount(const IntentField& input, const WrittenNumber& amount);
IntentMessage intent_divide_by_zero_message();

}  // namespace telvar::desktop
