#include "outcome.h"

#include <cstddef>
#include <iterator>
#include <utility>

#include "base/result.h"

namespace telvar {

namespace {

// Both directions read this one table, so an outcome reads back from the word it was written with.
constexpr std::pair<Outcome, std::string_view> k_outcome_words[] = {
    {Outcome::Solved, "SOLVED"},
    {Outcome::NeedsInput, "NEEDS_INPUT"},
    {Outcome::InvalidInput, "INVALID_INPUT"},
    {Outcome::OutOfScope, "OUT_OF_SCOPE"},
    {Outcome::Ambiguous, "AMBIGUOUS"},
    {Outcome::InternalError, "INTERNAL_ERROR"},
    {Outcome::UnrecognizedFormat, "UNRECOGNIZED_FORMAT"},
};
static_assert(std::size(k_outcome_words) == static_cast<std::size_t>(Outcome::UnrecognizedFormat) + 1,
              "every outcome has its word");

}  // namespace

std::string_view outcome_word(Outcome outcome) {
  for (const auto& [known, word] : k_outcome_words)
    if (known == outcome) return word;
  throw Defect("outcome_word: unknown outcome");
}

std::optional<Outcome> outcome_from_word(std::string_view word) {
  for (const auto& [outcome, known] : k_outcome_words)
    if (known == word) return outcome;
  return std::nullopt;
}

}  // namespace telvar
