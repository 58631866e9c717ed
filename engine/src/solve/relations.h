// Capabilities stated as relations: one equation among named quantities, any one of which is computed
// from the others with the ready-made explicit forms of the pack. The solver picks and polishes the value
// of the asked symbol, guarding against rounding, overflow, underflow and cancellation, and reports one
// value with an error estimate or the reason why none can be given; the relation branch of the solve
// reads the request's quantities into SI, fills in defaults, chooses the target and builds the Answer.
//
// --- Solver outcome ---
// --- Solver ---
// --- Failure sentences ---
// --- Relation requests ---
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "expr.h"
#include "pack.h"

namespace telvar {

struct Answer;
struct NamedInput;

// --- Solver outcome ---

struct RelationOutcome {
  // A given symbol's value breaks its sign.
  struct InputSign {
    double value;
    std::string symbol;
  };
  // Every value found for the target breaks the target's sign.
  struct TargetSign {
    std::string target;
    std::vector<double> values;
  };
  // No form gives an acceptable real value.
  struct NoSolution {
    std::string target;
  };
  // Two or more distinct values are acceptable, in order of acceptance.
  struct Several {
    std::string target;
    std::vector<double> values;
  };
  // The value's decimal exponent lies outside what a double holds.
  struct OutOfRange {
    double log10_magnitude;
    std::string target;
  };
  // Cancellation leaves no reliable digit.
  struct Unreliable {
    std::string target;
  };
  // Beyond the double range and of a sign the target forbids; `sign` is +1 or -1.
  struct WrongSignOutOfRange {
    int sign;
    double log10_magnitude;
    std::string target;
  };
  // The one value with an absolute error estimate (possibly infinite).
  struct Solved {
    double value;
    double error;
  };

  std::variant<Solved, InputSign, TargetSign, NoSolution, Several, OutOfRange, Unreliable, WrongSignOutOfRange>
      v;
};

// --- Solver ---

// A residual with its rounding radius, or relative to the scale of the terms.
struct RelationResidual {
  double residual;
  double bound;
};

// The target computed from its forms with the other symbols bound (the target left out of `bindings`).
// Never fails: every evaluation failure, range and sign problem is folded into the outcome.
RelationOutcome relation_solve(const Relation& relation, std::string_view target, const Bindings& bindings);

// The residual terms' modulus of the sum relative to the larger of the terms' and the bounded terms'
// moduli, with the relative rounding radius; (0, 0) when both are 0. Absent when a term fails or is not
// finite. Every symbol, the target included, must be bound.
std::optional<RelationResidual> relation_relative_residual(const Relation& relation, const Bindings& bindings);

// The sum of the residual terms with `target` bound to `trial`, and the sum of their radii. Absent when a
// term fails, is not finite or is not exactly real.
std::optional<RelationResidual> relation_residual_at(std::span<const ExprNode> terms, const Bindings& bindings,
                                                     std::string_view target, double trial);

// --- Failure sentences ---

// The value with 4 significant digits, then a blank and the unit when there is one.
std::string value_with_unit_text(double value, std::string_view unit);

// The sentence for the user about a failed outcome; `given` holds the text each input was given as. Empty
// for a Solved outcome and for a symbol that is not among `symbols`.
std::string relation_failure_text(std::span<const RelationSymbol> symbols, const PackMap<Kind>& kinds,
                                  const RelationOutcome& outcome,
                                  const std::unordered_map<std::string, std::string>& given);

// --- Relation requests ---

// The answer to a request whose key names `relation`: the given quantities read into SI (each request name
// resolved to a symbol), defaults filled in, the target chosen (the explicit one, the only unknown, or the
// relation's lhs), solved, checked against the residual and judged for trustworthy digits.
Answer engine_solve_relation(const Model& model, const Relation& relation, std::string_view key,
                             std::span<const NamedInput> inputs, const std::optional<std::string>& target);

}  // namespace telvar
