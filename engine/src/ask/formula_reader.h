// Questions read against the pack's formulas: which quantity is asked for (from the pack's phrase
// labels), which situation the question describes (from the pack's vocabulary terms) and which stated
// number is which quantity (from units and the words around them). Only reads; never solves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ask/index.h"
#include "ask/ranking.h"
#include "ask/reading.h"

namespace telvar {

struct Model;

struct AskFormulaReadings {
  std::vector<AskReading> readings;  // at most one per formula, in hit order
  std::vector<std::string> notes;    // wording of the whole question that no formula reading uses
};

// Every non-empty piece of `text` cut at `sep`, normalised, into the set.
void ask_word_set_add_split(AskWordSet& set, std::string_view text, char sep);
// The words of `set` that `other` lacks, in byte order.
std::vector<std::string> ask_word_set_difference(const AskWordSet& set, const AskWordSet& other);

AskFormulaReadings ask_read_formulas(const Model& model, const AskIndex& index, const std::vector<AskToken>& tokens,
                                     const std::vector<AskHit>& hits);

}  // namespace telvar
