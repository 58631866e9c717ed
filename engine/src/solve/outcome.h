// How a solve or a question ends, as the pipeline passes it along, and the one mapping between an outcome
// and the word that answer JSON writes for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace telvar {

enum class Outcome : std::uint8_t {
  Solved,
  NeedsInput,
  InvalidInput,
  OutOfScope,
  Ambiguous,
  InternalError,
  UnrecognizedFormat,  // the question reader's and the bridge's; never made by a solve; stays last
};

// The outcome's word in JSON (SOLVED, NEEDS_INPUT, ...); the only place where outcomes become text.
std::string_view outcome_word(Outcome outcome);
// The outcome that JSON names with the word, exactly as outcome_word writes it; none for any other text.
std::optional<Outcome> outcome_from_word(std::string_view word);

}  // namespace telvar
