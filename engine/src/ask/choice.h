// The choice among the readings of one question: their order, the doubt that a negating word casts on
// every reading, the preference for formula readings, and the rules that pick one reading to solve or
// report the question as ambiguous, incomplete or out of scope.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ask/formula_reader.h"
#include "ask/index.h"
#include "ask/ranking.h"
#include "ask/reading.h"
#include "base/json.h"

namespace telvar {

struct Model;

// Stable: score descending, then key in byte order. A NaN score is a defect.
void ask_order_readings(std::vector<AskReading>& readings);
// The first negating word of the question that a reading did not read as a value's writing becomes a doubt
// of that reading.
void ask_negation_guard(std::vector<AskReading>& readings, const std::vector<AskToken>& tokens);
// Keeps the readings of formulas, in order.
void ask_keep_primary_readings(std::vector<AskReading>& readings, const Model& model);

// The normalised head words of the meaning of the output the reading asks for; none when they cannot be
// found.
std::optional<std::vector<std::string>> ask_reading_names(const Model& model, const AskReading& reading);
// Positions of the complete readings after `best_complete` that rival it closely.
std::vector<std::size_t> ask_close_readings(const Model& model, std::span<const AskReading> readings,
                                            std::size_t best_complete);
// True when `best` reads the question as a look-alike of `complete`'s capability with the same asked words.
bool ask_prefer_best_reading(const Model& model, const AskIndex& index, const AskReading& best,
                             const AskReading& complete);
std::vector<std::string> ask_top_keys(const AskIndex& index, std::span<const AskHit> hits, std::size_t n);

// The result for ordered, checked readings; `notes` are the formula reader's. The outcome is decided before
// anything is solved: only a complete reading chosen alone is solved, never the candidates of an ambiguity.
Json ask_choose_reading(const Model& model, const AskIndex& index, const std::vector<AskReading>& readings,
                        std::span<const AskNote> notes, std::span<const AskHit> hits);

}  // namespace telvar
