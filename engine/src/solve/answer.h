// What every solve ends in: the Answer record and its JSON form, and the builders that assemble it from a
// procedure's outputs or from a failure. Its outcome and the outcome's word live in outcome.h.
//
// --- Answer ---
// --- JSON form ---
// --- Builders ---
// --- Reading an answer ---
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "coerced.h"
#include "expr.h"
#include "outcome.h"
#include "base/json.h"
#include "base/name_word.h"
#include "procedure_result.h"
#include "request.h"

namespace telvar {

struct Model;
struct Capability;

// --- Answer ---

// One input read as a number, in SI units.
struct SiValue {
  std::string name;
  double value = 0.0;
};

// One output as the procedure returned it, with the SI unit of its kind (empty when unknown or "number").
struct AnswerValue {
  std::string name;
  Json value;
  std::string unit;
};

// The numbers of one solve by input name: the bindings of its expressions. Texts by input name; the
// ordered map gives the byte order that the answer's text inputs need.
using SolveNumbers = Bindings;
using SolveTexts = std::map<std::string, std::string, NameLess>;

struct Answer {
  Outcome outcome = Outcome::InternalError;
  std::string message;
  std::optional<double> value;  // the primary output, only in a SOLVED answer
  std::optional<std::string> unit;
  std::optional<std::string> solved_for;
  std::vector<SiValue> si;  // in the order the request first named them
  std::vector<AnswerValue> values;
  std::optional<std::string> target;
  std::string phrase;
  std::vector<std::string> assumptions;
  std::vector<std::string> notes;  // what this answer's own values call for (a fitted variance below zero)
  std::string name;
  std::string equation;
  // A NEEDS_INPUT answer: the call that would answer, which the message also quotes at its end
  // (" Example: {example}.") for a reader of the text alone.
  std::string example;
  std::vector<AnswerInput> inputs;  // kept in memory only, never written as JSON
};

// --- JSON form ---

// The answer as one JSON object in its fixed key order: outcome, message, value and unit always (null
// when absent), then solved_for, si, values, target, phrase, assumptions, notes, name, equation and example,
// each left out when absent or empty. `inputs` is never written.
Json engine_answer_json(const Answer& answer);
// The same object as compact text.
std::string engine_answer_json_text(const Answer& answer);
// Adds the "assumptions" entry to an object being built; for a non-empty list.
void engine_answer_write_assumptions(Json& object, std::span<const std::string> assumptions);

// --- Builders ---

// An answer with only its outcome and message.
Answer engine_answer_new(Outcome outcome, std::string message);
// INTERNAL_ERROR with the engine-defect message.
Answer engine_internal_error_answer();
// INVALID_INPUT: a value of a quantity kind whose number and unit do not read.
Answer engine_invalid_input_answer(const InputValue& value, std::string_view kind_name, std::string_view si_unit,
                                   std::string_view name);
// INVALID_INPUT "{capability name}: {message}." with solved_for the primary output and the SI list.
Answer engine_procedure_error_answer(const Capability& cap, std::span<const SiValue> si, std::string_view message);
// INVALID_INPUT "{capability name}: {outputs} cannot be computed: with {drivers} as given, ...": a computation
// that passed the range of numbers, blamed on the inputs that drove it there (engine_range_drivers of the
// solve's inputs, named in the capability's order). With no outputs named, every output of the capability
// is; with no driver, the inputs are "these inputs".
Answer engine_past_range_answer(const Capability& cap, std::span<const SiValue> si, const CoercedInputs& inputs,
                                std::span<const std::string> outputs);
// The procedure's outputs in their order, each with the SI unit of the kind of the capability's first
// output of that symbol.
std::vector<AnswerValue> engine_procedure_outputs_read(ProcedureOutputs outputs, const Capability& cap,
                                                       const Model& model);
// The answer of a procedure that ran: SOLVED when the residual is at most 1e-9 (never for NaN), else
// INTERNAL_ERROR with the check message and no values. `si` is in the solve's number order; `texts` holds
// the inputs whose coerced value is text.
Answer engine_finish_answer(const Capability& cap, std::vector<AnswerValue> outputs, double residual,
                            std::vector<SiValue> si, const SolveTexts& texts, const Model& model);

// --- Reading an answer ---

// The finite number of the named output: from the first entry of `values` with that name when `values`
// is not empty, else the answer's value when the name is its solved_for or target.
std::optional<double> engine_answer_number(const Answer& answer, std::string_view name);
// The first SI value of that name, when finite.
std::optional<double> engine_si_find(std::span<const SiValue> si, std::string_view name);

}  // namespace telvar
