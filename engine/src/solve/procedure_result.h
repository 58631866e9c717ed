// What the model's procedure runner gives back for one solve, and what the solve reads from it: the outputs
// of the compute with the run-and-check residual, the message of a refused input, or "not handled".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/json.h"

namespace telvar {

// Said when the system refused memory a solve needed (an address-space limit below the runtime's own
// bound): the request fails, the program goes on.
inline constexpr std::string_view k_memory_refused_message =
    "the system refused the memory this computation needs (MemoryError); try smaller inputs";

// The compute's dict in insertion order: str() of each key and the JSON form of its value (a non-finite
// float is null). The receiver takes the list over.
using ProcedureOutputs = std::vector<std::pair<std::string, Json>>;

struct ProcedureResult {
  // The first run's outputs and the largest discrepancy the second run showed: 0.0 when the runs agree,
  // +infinity when the second run failed, NaN when the check itself failed.
  struct Outputs {
    ProcedureOutputs outputs;
    double residual = 0.0;
  };
  // The message of the Value error with which the compute refused its inputs, unchanged.
  struct Error {
    std::string message;
  };
  // The id is not a procedure, a needed input is absent, or the compute failed otherwise or gave no dict.
  struct NotHandled {};
  // The computation passed the range of numbers: the outputs that came out infinite or NaN, in their
  // order, or none when the compute failed with an overflow before it had any.
  struct PastRange {
    std::vector<std::string> outputs;
  };

  using Variant = std::variant<Outputs, Error, NotHandled, PastRange>;

  static ProcedureResult outputs(ProcedureOutputs list, double residual) {
    return ProcedureResult{Outputs{std::move(list), residual}};
  }
  static ProcedureResult error(std::string message) { return ProcedureResult{Error{std::move(message)}}; }
  static ProcedureResult not_handled() { return ProcedureResult{NotHandled{}}; }
  static ProcedureResult past_range(std::vector<std::string> outputs) {
    return ProcedureResult{PastRange{std::move(outputs)}};
  }

  bool is_outputs() const { return value.index() == 0; }
  bool is_error() const { return value.index() == 1; }
  bool is_not_handled() const { return value.index() == 2; }
  bool is_past_range() const { return value.index() == 3; }

  // Each accessor expects its variant (std::get throws std::bad_variant_access otherwise).
  const Outputs& as_outputs() const { return std::get<Outputs>(value); }
  Outputs& as_outputs() { return std::get<Outputs>(value); }
  const Error& as_error() const { return std::get<Error>(value); }
  const PastRange& as_past_range() const { return std::get<PastRange>(value); }

  Variant value;
};

}  // namespace telvar
