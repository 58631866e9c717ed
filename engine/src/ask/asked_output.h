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

namespace telvar {

struct Capability;
struct OutputSpec;

struct AskOutputWords {
  AskWordSet words;
  std::string symbol;
};

struct AskOutputMatch {
  std::size_t matched = 0;  // asked content words, with repeats, among the output's words
  std::size_t extra = 0;    // distinct words of the output's meaning that the question does not ask for
  std::string symbol;
};

AskOutputWords ask_output_words(const OutputSpec& output);
bool ask_output_names_target(const OutputSpec& output, std::string_view target);
std::optional<AskOutputMatch> ask_output_match(const OutputSpec& output, const AskOutputWords& words,
                                               std::string_view target, const AskWordSet& asked_set,
                                               const std::vector<std::string>& asked_words);
// The symbol of the asked output; none when the words do not single one out.
std::optional<std::string> ask_asked_output(const Capability& capability, const std::vector<AskToken>& tokens);

}  // namespace telvar
