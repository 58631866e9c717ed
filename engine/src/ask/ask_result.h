// What the ask entry returns: a JSON object whose entries keep their order. Two basic shapes are built
// here: a status result that names no capability, and the result of one reading. A reading's outcome is
// decided before its result is written: either by the caller, without solving (an incomplete reading needs
// input, rivals make it ambiguous), or by solving a complete reading. Outcomes stay typed until written.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ask/asked_output.h"
#include "ask/reading.h"
#include "base/json.h"
#include "solve/outcome.h"

namespace telvar {

struct Model;
struct Answer;

// {"outcome", "capability": null, "inputs": {}, "target": null, "message"}.
Json ask_status_result(Outcome outcome, std::string_view message);

// The result of one reading with its source tag ("form" or "reader"); `alternatives` (a list, or null for
// none) is written only when it has items. A complete reading is solved and its answer appended; an
// incomplete one needs input and says what is missing.
Json ask_answer_build(const Model& model, const AskReading& reading, std::string_view tag, Json alternatives);
// The result of a reading whose outcome was decided without solving it: the reading's entries, then the
// outcome, the "needs" of an incomplete reading, and the message. Nothing is solved.
Json ask_decided_result(const Model& model, const AskReading& reading, std::string_view tag, Json alternatives,
                        Outcome outcome, std::string_view message);
// The solve of a complete reading, as the request of its result writes it.
Answer ask_reading_solve(const Model& model, const AskReading& reading);
// The result of a complete reading with the answer of its solve appended.
Json ask_solved_result(const Model& model, const AskReading& reading, std::string_view tag, Json alternatives,
                       const Answer& answer);

// A solved result's asked output (its target, else the capability's main result) stated in the unit the
// question asked it in: an "asked" entry {"output", "value", "unit"}. When the output is of another kind
// than the unit, the entry's value is null and the message says that it cannot be given in that unit.
void ask_result_in_asked_unit(const Model& model, Json& result, const AskAskedUnit& unit);

struct AskTitle {
  std::string name;  // display name; empty when the key is in neither list
  std::string kind;  // "formula", "procedure" or empty
};

// Relations first, then procedures, byte-equal keys in list order.
AskTitle ask_capability_title(const Model& model, std::string_view key);

// A list of {"capability": key, "name": display name}, one per key, in order.
Json ask_alternatives_json(const Model& model, std::span<const std::string> keys);

Json ask_json_string_array(std::span<const std::string> texts);

}  // namespace telvar
