// The model's single entry for computing: the procedure runner, stored in the Model record as its
// procedure runner, and the procedure table of the model's capabilities.
//
// The runner finds the capability's row, turns each named input into a new runtime value, runs the
// compute once and hands the outcome to the run-and-check wrapper, whose result it returns. It validates
// and computes nothing itself; the computes validate their inputs with the model's messages.
//
// Where the table comes from. A capability's signature has one source: its pack record (model/data)
// names its inputs, their order, and which are optional (an absent optional input is the Float 0.0, as
// the false easting and northing are). Its own file declares its procedure row beside its compute
// (runner/procedure_row.h): which compute serves the key, and any fixed texts that follow the inputs.
// The build generates the table from both (telvar-assemble --rows, a step of model/CMakeLists.txt), so
// adding a capability touches its own .cpp and its data file and nothing here. Generated rather than
// registered at start-up, because the model is a static library: an object file that nothing names is
// left out by the linker, and with it a capability that registers itself from a static initialiser, whose
// order is not ours to pick either. The generated table names every compute, declared with one parameter
// per argument of its row, so each capability's object is linked, a compute whose parameter count
// departs from its inputs fails the link, and the table is constant data, ready before any code runs.
//
// --- Procedure table ---
// --- Running a procedure ---
// --- Checking a table against the pack ---
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "solve/coerced.h"
#include "solve/pack.h"
#include "solve/procedure_result.h"
#include "runner/run_and_check.h"

namespace telvar::model {

// --- Procedure table ---

// The procedure table: one row per capability of the model, in id order, its arguments the pack's
// inputs in order and then the row's fixed texts. Defined in the generated source.
std::span<const Procedure> model_procedure_table();

// --- Running a procedure ---

// The coerced input stored under `name` (matched byte for byte), or null.
const Coerced* model_arg_lookup(const CoercedInputs& inputs, std::string_view name);

// Runs the capability `id` (matched byte for byte) on the solve's inputs (read only). NotHandled for an
// id without a built procedure or a missing required input; otherwise the wrapper's result.
ProcedureResult model_run_procedure(const std::string& id, const CoercedInputs& inputs);

// The same over another table (the tests register their own procedures this way).
ProcedureResult model_run_procedure_in(std::span<const Procedure> table, std::string_view id,
                                       const CoercedInputs& inputs);

// --- Checking a table against the pack ---

// Where `table` and the capabilities `caps` disagree, one text per disagreement that begins with the
// capability's key and names the input: a capability without a row or with two, a row of no
// capability, and for each row the first argument that departs from the inputs in name, order or being
// optional, or a fixed text before an input. Empty when they agree.
std::vector<std::string> model_table_mismatches(std::span<const Procedure> table, std::span<const Capability> caps);

}  // namespace telvar::model
