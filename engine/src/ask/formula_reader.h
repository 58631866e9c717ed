// Questions read against the pack's formulas: which quantity is asked for (from the pack's phrase
// labels), which situation the question describes (from the pack's vocabulary terms) and which stated
// number is which quantity (from units and the words around them). Only reads; never solves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ask/index.h"
#include "ask/ranking.h"
#include "ask/reading.h"

namespace telvar {

struct Model;

// What a note of the formula reader is about; the procedure readings take the notes on wording.
enum class AskNoteKind : std::uint8_t {
  UnreadWording,  // a phrase this reader notices and does not read ("the wording '…' is not read …")
  StateWording,   // words that tie a stated quantity to one state of a process
  ListValue,      // a list of values, which no formula takes
  UnnamedAsked,   // the asked quantity is named by no label
};

struct AskNote {
  AskNoteKind kind;
  std::string text;
  // True for a note on the question's wording, which holds for every reading, not only the formulas'.
  bool about_wording() const { return kind == AskNoteKind::UnreadWording || kind == AskNoteKind::StateWording; }
};

struct AskFormulaReadings {
  std::vector<AskReading> readings;  // at most one per formula, in hit order
  std::vector<AskNote> notes;        // on the whole question, which no formula reading uses
};

// Every non-empty piece of `text` cut at `sep`, normalised, into the set.
void ask_word_set_add_split(AskWordSet& set, std::string_view text, char sep);
// The words of `set` that `other` lacks, in byte order.
std::vector<std::string> ask_word_set_difference(const AskWordSet& set, const AskWordSet& other);

AskFormulaReadings ask_read_formulas(const Model& model, const AskIndex& index, const std::vector<AskToken>& tokens,
                                     const std::vector<AskHit>& hits);

}  // namespace telvar
