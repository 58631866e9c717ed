// The run-and-check wrapper shared by every procedure of the model, and the record by which a procedure
// registers: its capability id, where each argument of its compute comes from, and the compute itself.
//
// A procedure's compute runs twice per solve: once by the runner on the request's inputs, and once here
// on copies converted afresh from the same coerced inputs. The wrapper sorts the first outcome into the
// three forms of ProcedureResult and measures how far the second run departs from the first; the solve
// shows the outputs only when that residual is at most 1e-9. A debugging switch in the environment makes
// it trace what went wrong (see ko_debug in run_and_check.cpp).
//
// --- Registration record ---
// --- Computes over the formula layer ---
// --- The wrapper ---
// --- Comparison and debug text ---
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "solve/coerced.h"
#include "solve/procedure_result.h"
#include "formula/v.h"
#include "runner/procedure_row.h"
#include "runtime/value.h"
#include "base/result.h"

namespace telvar::model {

// --- Registration record ---

// Where one argument of a compute comes from.
enum class ArgSource : std::uint8_t {
  Required,  // the coerced input of that name; without it the procedure cannot run
  Optional,  // the coerced input of that name, or the Float 0.0 when the request has none
  Text,      // a fixed str made anew for each run; `name` holds its text
};

struct ProcedureArg {
  std::string_view name;
  ArgSource source = ArgSource::Required;
};

// A compute takes its arguments over, in table order (it may move them out or change lists in place) and
// gives the dict of its named outputs, or the runtime error with which it failed; a Value error carries
// the message that refuses the inputs.
using ComputeFn = PyResult (*)(std::span<PyValue> args);

// The most arguments a compute of the model takes.
inline constexpr std::size_t k_max_procedure_args = 9;

// One procedure: a row of the procedure table. Arguments are listed up to the first empty name, so a
// row reads {"orv_utm_zone", guarded_compute<orv_utm_zone_compute>, {{"lat"}, {"lon"}}}. A row whose
// compute is not built yet has a null compute and is not handled.
struct Procedure {
  std::string_view id;
  ComputeFn compute = nullptr;
  ProcedureArg args[k_max_procedure_args] = {};

  std::span<const ProcedureArg> arg_list() const {
    std::size_t n = 0;
    while (n < k_max_procedure_args && !args[n].name.empty()) ++n;
    return {args, n};
  }
};

// --- Computes over the formula layer ---

namespace detail {
[[noreturn]] void compute_arity_mismatch(std::size_t expected, std::size_t given);
}  // namespace detail

// A ComputeFn over a compute written with the formula layer, `V f(const V&, ...)`: the arguments are
// handed over in order and the one catch of the procedure boundary turns a raise into the error.
template <auto F>
PyResult guarded_compute(std::span<PyValue> args) {
  constexpr std::size_t n = detail::compute_arity(F);
  if (args.size() != n) detail::compute_arity_mismatch(n, args.size());
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return run_guarded([&] { return F(V(std::move(args[I]))...); });
  }
  (std::make_index_sequence<n>{});
}

// --- The wrapper ---

// Sorts the compute's first outcome (taken over) and, for a dict, runs the compute a second time on
// arguments converted afresh from `inputs` (read only) and returns the first run's outputs with the
// residual. A Value error gives Error with its message; an Overflow error, or a ZeroDivision error with
// an input far outside real data (engine_extreme_inputs), gives PastRange without outputs, and a dict
// with outputs that hold an infinite or NaN Float gives PastRange with their names; any other error, or a
// value that is not a dict, gives NotHandled. The residual is +infinity when the second run fails (other
// than with Unsupported) or returns an output the first lacks, and NaN when the check itself fails.
ProcedureResult orv_run_and_check(const Procedure& procedure, PyResult first, const CoercedInputs& inputs);

// --- Comparison and debug text ---

// The discrepancy between the first run's value `a` and the second run's value `b` of one output, as a
// Float: the largest over the items of two sequences of equal length; for a bool, str or None 0.0 when
// equal, else +infinity; numbers compared relatively (0.0 when both are below 1e-15 in magnitude), with
// +infinity for what float() refuses and for non-finite values that differ (NaN always). Fails only with
// an error of float() other than Type or Value (Overflow of a huge int) or of the work meter.
PyResult model_residual(PyValue a, PyValue b);

// The debug text of a runtime error: Kind, or Kind("message") with the message quoted and escaped.
void model_error_debug(std::string& out, const PyError& error);
std::string model_error_debug(const PyError& error);

}  // namespace telvar::model
