// Which output of a capability a question asks for, from the head words of its asked phrase against the
// words of each output's meaning and symbol.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ask/token.h"
#include "ask/words.h"
#include "solve/units.h"

namespace telvar {

struct Capability;
struct OutputSpec;

// An output's words, worked out once per procedure (the index keeps them) rather than per reading.
struct AskOutputWords {
  AskWordSet words;  // content words of the meaning, the symbol's pieces and the lowered symbol
  std::string symbol;
  std::vector<std::string> meaning;  // content words of the meaning, in order
  std::vector<std::string> labels;   // "label X" for each one-letter capital word of the meaning
  std::vector<std::string> heads;    // head words of the meaning's phrase, as written
  std::string last_head;             // the last of them, normalised; empty when there is none
  AskWordSet named;                  // content words of the meaning and the lowered symbol
};

struct AskOutputMatch {
  std::size_t matched = 0;  // asked content words, with repeats, among the output's words
  std::size_t extra = 0;    // distinct words of the output's meaning that the question does not ask for
  std::string symbol;
  std::size_t position = 0;  // the output's place in the capability's list
};

AskOutputWords ask_output_words(const OutputSpec& output);
bool ask_output_names_target(const OutputSpec& output, std::string_view target);
std::optional<AskOutputMatch> ask_output_match(const OutputSpec& output, const AskOutputWords& words,
                                               std::string_view target, const AskWordSet& asked_set,
                                               const std::vector<std::string>& asked_words);
// The symbol of the asked output; none when the words do not single one out.
std::optional<std::string> ask_asked_output(const Capability& capability, const std::vector<AskToken>& tokens);
// The output whose symbol, lower-cased, is `lower` ("y" for y); the first of them, or none.
const OutputSpec* ask_output_of_symbol(const Capability& capability, std::string_view lower);
// The normalised plain words of the asked phrase, hyphenated ones also cut into their pieces: the part of
// the above that depends on the question only.
std::vector<std::string> ask_asked_targets(const std::vector<AskToken>& tokens);
// The same with the question's asked words and the outputs' words (one per output) already worked out.
std::optional<std::string> ask_asked_output(const Capability& capability, const std::vector<AskOutputWords>& outputs,
                                            const std::vector<AskToken>& tokens,
                                            const std::vector<std::string>& asked);

// The unit a question wants its answer in: "in km", "in square miles", "how many nautical miles", "in
// km²". Tokens [first, first + count) write it, the word before the unit included. A unit of no dimension
// is never asked this way.
struct AskAskedUnit {
  std::string text;  // as the unit reader gives it ("km", "nmi", "km²", "mi^2")
  Unit unit;
  std::size_t first = 0;
  std::size_t count = 0;
  std::string word;  // the unit's last word as written, lower case ("seconds")
};
std::optional<AskAskedUnit> ask_asked_unit(const std::vector<AskToken>& tokens);

// "how far" asks for a distance and "how long" (of no time) for a length: the question's tokens with
// those words put in the quantity's name, so that ranking and the asked output meet the outputs' words.
void ask_name_asked_quantity(std::vector<AskToken>& tokens);

// "how compact is it", "how compact the district is": "how" with an adjective asks the degree of it, the
// noun made with "-ness" where the capabilities' words have that noun ("compactness").
struct AskIndex;
void ask_name_asked_degree(std::vector<AskToken>& tokens, const AskIndex& index);

}  // namespace telvar
