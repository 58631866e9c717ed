/*
 * Finds a procedure row by id, turns the coerced inputs into the positional values its compute
 * takes, and passes the first result to orv_run_and_check. It also compares a whole table with the
 * pack's capabilities and returns the differences as texts, sharing no state with a run. A run
 * uses the first row with a matching id and trusts the row's argument order, which is what the
 * comparison checks.
 */
#include "runner/runner.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "solve/bridge.h"

// --- Running a procedure ---
// --- Checking a table against the pack ---

namespace telvar::model {

// --- Running a procedure ---

const Coerced* model_arg_lookup(const CoercedInputs& inputs, std::string_view name) {
  const auto it = inputs.find(name);
  // The pointer refers to the entry inside `inputs`, so it must not outlive that container or the
  // entry.
  return it == inputs.end() ? nullptr : &it->second;
}

ProcedureResult model_run_procedure_in(std::span<const Procedure> table, std::string_view id,
                                       const CoercedInputs& inputs) {
  const Procedure* procedure = nullptr;
  for (const Procedure& row : table) {
    if (row.id == id) {
      procedure = &row;
      break;
    }
  }
  // A row without a compute counts the same as no row at all.
  if (!procedure || !procedure->compute) return ProcedureResult::not_handled();

  const std::span<const ProcedureArg> args = procedure->arg_list();
  std::vector<PyValue> values;
  values.reserve(args.size());
  // The compute takes its values by position, so each argument pushes exactly one value. A
  // required `a`, an absent optional `b` and the fixed text `t` give [a's value, 0.0, "t"].
  for (const ProcedureArg& arg : args) {
    // For a fixed text the argument's name is itself the value passed; an input of the same name
    // is not looked up.
    if (arg.source == ArgSource::Text) {
      values.push_back(py_str_new(arg.name));
      continue;
    }
    const Coerced* input = model_arg_lookup(inputs, arg.name);
    if (input) {
      values.push_back(py_value_from_input(*input));
    } else if (arg.source == ArgSource::Optional) {
      values.push_back(py_float(0.0));
    } else {
      return ProcedureResult::not_handled();
    }
  }
  PyResult first = procedure->compute(values);
  values.clear();  // what the compute left behind goes before the second run
  // The wrapper takes over the first result and gets the coerced inputs, not the values built
  // above, which are already cleared.
  return orv_run_and_check(*procedure, std::move(first), inputs);
}

ProcedureResult model_run_procedure(const std::string& id, const CoercedInputs& inputs) {
  return model_run_procedure_in(model_procedure_table(), id, inputs);
}

// --- Checking a table against the pack ---

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The first way the row's arguments depart from the capability's inputs, or nothing.
std::optional<std::string> argument_mismatch(const Procedure& row, const Capability& cap) {
  const std::span<const ProcedureArg> args = row.arg_list();
  std::size_t inputs = 0;  // arguments before the first fixed text
  while (inputs < args.size() && args[inputs].source != ArgSource::Text) ++inputs;
  // Runs to the longer of the two lists so that a surplus on either side is found. With two
  // leading arguments and three pack inputs, i = 2 reports the third input. Both end checks must
  // come before the indexing below them.
  for (std::size_t i = 0; i < std::max(inputs, cap.inputs.size()); ++i) {
    if (i == inputs) return "the pack's input " + quoted(cap.inputs[i].symbol) + " has no argument";
    if (i == cap.inputs.size()) return "the argument " + quoted(args[i].name) + " is no input of the pack";
    const InputSpec& input = cap.inputs[i];
    if (args[i].name != input.symbol)
      return "argument " + std::to_string(i + 1) + " is " + quoted(args[i].name) + " where the pack's input " +
             std::to_string(i + 1) + " is " + quoted(input.symbol);
    // Equal flags mean disagreement here: optional in the row and required in the pack, or
    // neither.
    if ((args[i].source == ArgSource::Optional) == input.required)
      return "the input " + quoted(input.symbol) + " is " + (input.required ? "required" : "optional") +
             " in the pack but " + (input.required ? "optional" : "required") + " in the row";
  }
  // Reached only when the leading arguments match all the pack's inputs. If the pack has a and b
  // and the row has a, a fixed text, then b, the loop above already reports b as having no
  // argument.
  for (std::size_t i = inputs; i < args.size(); ++i)
    if (args[i].source != ArgSource::Text)
      return "the argument " + quoted(args[i].name) + " comes after the fixed text " + quoted(args[inputs].name);
  return std::nullopt;
}

}  // namespace

std::vector<std::string> model_table_mismatches(std::span<const Procedure> table, std::span<const Capability> caps) {
  std::vector<std::string> out;
  for (const Capability& cap : caps) {
    std::size_t rows = 0;
    for (const Procedure& row : table) {
      if (row.id != cap.key) continue;
      // Further rows are counted but not compared, since a run would use only the first.
      if (++rows > 1) continue;
      if (std::optional<std::string> mismatch = argument_mismatch(row, cap)) out.push_back(cap.key + ": " + *mismatch);
    }
    if (rows == 0) out.push_back(cap.key + ": no procedure row");
    if (rows > 1) out.push_back(cap.key + ": " + std::to_string(rows) + " procedure rows");
  }
  // The pass above starts from the capabilities, so a row whose id matches none of them is found
  // only here, with one text per such row.
  for (const Procedure& row : table) {
    const bool known = std::any_of(caps.begin(), caps.end(), [&](const Capability& c) { return c.key == row.id; });
    if (!known) out.push_back(std::string(row.id) + ": a procedure row of no capability in the pack");
  }
  return out;
}

}  // namespace telvar::model
