// The model's single entry for computing: the procedure runner, stored in the Model record as its
// procedure runner, and the procedure table of the model's capabilities.
//
// The runner finds the capability's row, turns each named input into a new runtime value, runs the
// compute once and hands the outcome to the run-and-check wrapper, whose result it returns. It validates
// and computes nothing itself; the computes validate their inputs with the model's messages.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "solve/coerced.h"
#include "solve/procedure_result.h"
#include "runner/run_and_check.h"

namespace telvar::model {

// The procedure table: one row per capability of the model, in id order. A procedure registers by
// setting the compute of its row.
std::span<const Procedure> model_procedure_table();

// The coerced input stored under `name` (matched byte for byte), or null.
const Coerced* model_arg_lookup(const CoercedInputs& inputs, std::string_view name);

// Runs the capability `id` (matched byte for byte) on the solve's inputs (read only). NotHandled for an
// id without a built procedure or a missing required input; otherwise the wrapper's result.
ProcedureResult model_run_procedure(const std::string& id, const CoercedInputs& inputs);

// The same over another table (the tests register their own procedures this way).
ProcedureResult model_run_procedure_in(std::span<const Procedure> table, std::string_view id,
                                       const CoercedInputs& inputs);

}  // namespace telvar::model
