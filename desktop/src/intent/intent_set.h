// Sentences that give one input of the open capability a value: "set R1 to 4.7 kilohms", "R2 = 100",
// "use 10 nF for C1", "make the window hann", "set it to 3". Also the pieces that the relative changes
// share: the value and unit that an input takes, the Set action, and the list of inputs.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ask/written_values.h"
#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

struct IntentValueUnit {
  std::string value;
  std::optional<std::string> unit;
};

IntentAnswer intent_read_set(const std::vector<IntentWord>& words, const IntentScreen& screen);
// The verbs that lead a clause setting a value ("set", "put", "use", …).
// True for a first word that makes a clause no setting of a value: an article or a question word.
bool intent_bars_set(std::string_view first);
// The value text and unit that the input takes for a number, or the message why it takes none.
std::variant<IntentValueUnit, IntentMessage> intent_read_value_unit(const IntentField& input,
                                                                    const WrittenNumber& number);
// A unit as the engine writes it, read when the sentence is: the text itself when the engine reads it,
// else its one reading in another case ("KM" is km); "nm" on a length, nanometres or nautical miles, and
// a unit the engine cannot read give the message.
std::variant<std::string, IntentMessage> intent_check_unit(const IntentField& input, std::string_view unit);
// The inputs of the page that take one number of the unit's quantity: a measured input of its dimension,
// or, for an angle, an input kept in plain degrees.
std::vector<const IntentField*> intent_inputs_for_unit(const IntentScreen& screen, std::string_view unit);
// True for a hemisphere word: "n", "s", "e", "w" or the compass word itself.
bool intent_is_hemisphere(std::string_view lower);
// Signs `number` by the hemisphere word after it (south and west negate it); gives the hemisphere's letter.
char intent_sign_by_hemisphere(WrittenNumber& number, std::string_view hemisphere);
// True for an input that takes one number: a number, an integer, or one of no stated type.
bool intent_is_scalar(const IntentField& input);
// True for a number input that holds a latitude (or a longitude), by its meaning or its symbol.
bool intent_names_coordinate(const IntentField& input, bool latitude);
// True for a plain number input whose meaning says it is in degrees: "degrees" only notes its unit.
bool intent_in_plain_degrees(const IntentField& input);
// The value of a boolean or choice input that the words name, or nothing. Where two choices are named,
// the one meant: after "to", "into" or "with", not the one after "from", "not", "instead of" or
// "rather than"; the message asks which when the words do not tell.
using IntentChoiceRead = std::variant<std::monostate, std::string, IntentMessage>;
IntentChoiceRead intent_read_choice(const IntentField& input, const std::vector<IntentWord>& words);
// The choice the words name, as intent_read_choice reads it, and, true at each word, the words that name
// one of the input's choices by the choice's own words: a whole word or a run of words that spells it
// ("GRS 80"), a typo of one, a compass word for a one-letter choice, a yes or no word for a boolean, and
// the words that compare the meant choice with the others ("rather than exponential or gaussian"); never
// a piece of a word or a digit inside a number ("8" beside "GRS80"). One reading of the words gives both.
struct IntentChoiceWords {
  IntentChoiceRead read;
  std::vector<bool> words;
};
IntentChoiceWords intent_choice_words(const IntentField& input, const std::vector<IntentWord>& words);
// The value that intent_read_choice reads, or nothing (also when it would ask which).
std::optional<std::string> intent_read_choice_value(const IntentField& input, const std::vector<IntentWord>& words);
// The one choice input that the words from `start` name ("use the hann window"), when a set verb leads.
IntentAnswer intent_read_choice_set(const std::vector<IntentWord>& words, const IntentScreen& screen,
                                    std::size_t start, bool set_verb);
Action intent_set_action(std::string_view symbol, std::string_view value, const std::optional<std::string>& unit);
// "window is one of: Hamming, Hann": the message naming the choices of a choice or boolean input.
IntentMessage intent_one_of(const IntentField& input);
// The symbols joined with ", ".
std::string intent_input_list(const std::vector<IntentField>& fields);
// One short word that reads as a symbol: "R1", "C2", "VCC", "IB".
bool intent_looks_like_symbol(const std::vector<IntentWord>& words);
// The answer for a value and unit: the Set action of the input, or the message.
IntentAnswer intent_set_answer(const IntentField& input, const WrittenNumber& number);

}  // namespace telvar::desktop
