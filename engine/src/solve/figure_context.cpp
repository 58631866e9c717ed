/*
 * Lets figure builders solve again on varied inputs and read the request's inputs as typed values,
 * both through one FigureContext. The re-solving functions all reach the engine through
 * counted_solve, which checks and raises the shared `solves` counter, so they draw on one budget.
 * Number overrides are first turned into named inputs and then merged into a copy of the context's
 * inputs by engine_resolve_with. On the reading side engine_ctx_input finds and types the value,
 * and the vector, matrix and text readers narrow its result by kind. Reading takes the context as
 * const and leaves the counter alone.
 */
#include "figure_context.h"

// --- Re-solving ---
// --- Reading the context's inputs ---

#include <algorithm>
#include <cmath>
#include <utility>

#include "coerce.h"
#include "engine.h"
#include "pack.h"

namespace telvar {

namespace {

// One solve counted against the context; the answer only when SOLVED.
std::optional<Answer> counted_solve(FigureContext& ctx, std::string_view key, std::span<const NamedInput> inputs,
                                    const std::optional<std::string>& target) {
  if (ctx.solves >= ctx.limit) return std::nullopt;
  // Counted before the outcome is known, so a solve that ends unsolved uses up the budget too.
  // With a limit of 400 and `solves` at 399, one more runs and the next call gives nothing.
  ++ctx.solves;
  Answer answer = engine_solve(*ctx.model, key, inputs, target);
  if (answer.outcome != Outcome::Solved) return std::nullopt;
  return answer;
}

bool all_finite(const std::vector<double>& xs) {
  return std::all_of(xs.begin(), xs.end(), [](double x) { return std::isfinite(x); });
}

}  // namespace

// --- Re-solving ---

std::optional<Answer> engine_resolve_with(FigureContext& ctx, std::span<const NamedInput> overrides) {
  if (ctx.solves >= ctx.limit) return std::nullopt;  // spares the copy
  // The context only borrows the request's inputs, so the overrides go into a copy and one
  // re-solve leaves no trace in the next.
  std::vector<NamedInput> inputs(ctx.inputs.begin(), ctx.inputs.end());
  for (const NamedInput& override_ : overrides) {
    // The search covers names appended earlier in this loop, so when two overrides share a name
    // the later value wins and no second entry appears.
    auto it = std::find_if(inputs.begin(), inputs.end(),
                           [&](const NamedInput& input) { return input.name == override_.name; });
    if (it != inputs.end())
      it->value = override_.value;
    else
      inputs.push_back(override_);
  }
  return counted_solve(ctx, ctx.key, inputs, ctx.target);
}

std::optional<Answer> engine_resolve_inputs(FigureContext& ctx, std::string_view key,
                                            std::span<const NamedInput> inputs) {
  // The context's target is left out because it goes with the context's own key, and `key` may
  // name another capability.
  return counted_solve(ctx, key, inputs, std::nullopt);
}

std::optional<Answer> engine_resolve_numbers(FigureContext& ctx, std::span<const NumberOverride> numbers) {
  std::vector<NamedInput> overrides;
  overrides.reserve(numbers.size());
  for (const NumberOverride& number : numbers) {
    // Leaves before engine_resolve_with is reached, so one bad number costs no solve even when the
    // others are finite.
    if (!std::isfinite(number.value)) return std::nullopt;
    overrides.push_back(NamedInput{std::string(number.name), InputValue::real(number.value)});
  }
  return engine_resolve_with(ctx, overrides);
}

std::optional<Answer> engine_resolve_numbers(FigureContext& ctx, std::initializer_list<NumberOverride> numbers) {
  // The explicit span selects the other overload; passing `numbers` on as it is would call this
  // function again.
  return engine_resolve_numbers(ctx, std::span<const NumberOverride>(numbers.begin(), numbers.size()));
}

// --- Reading the context's inputs ---

std::optional<Coerced> engine_ctx_input(const FigureContext& ctx, std::string_view name) {
  const Model& model = *ctx.model;
  const Capability* cap = pack_capability(model, ctx.key);
  if (!cap) return std::nullopt;
  auto spec =
      std::find_if(cap->inputs.begin(), cap->inputs.end(), [&](const InputSpec& s) { return s.symbol == name; });
  if (spec == cap->inputs.end()) return std::nullopt;
  // Takes the first input of the name, the same one that engine_resolve_with would override.
  auto input = std::find_if(ctx.inputs.begin(), ctx.inputs.end(), [&](const NamedInput& i) { return i.name == name; });
  if (input == ctx.inputs.end()) return std::nullopt;
  // Coercion reads no plain numbers; those are read as the solve reads them, so that the figures see
  // the value the procedure saw.
  if (spec->type.empty() || spec->type == "number") {
    auto x = engine_read_number_input(model, *spec, input->name, input->value);
    if (!x) return std::nullopt;
    return Coerced::number(*x);
  }
  auto coerced = coerce_input(*spec, input->value);
  if (!coerced) return std::nullopt;
  return std::move(*coerced);
}

std::optional<std::vector<double>> engine_ctx_input_vector(const FigureContext& ctx, std::string_view name) {
  auto input = engine_ctx_input(ctx, name);
  if (!input) return std::nullopt;
  switch (input->kind()) {
    case CoercedKind::Number:
      // A plain number may come back as NaN or infinite from engine_ctx_input, so finiteness is
      // checked here.
      if (!std::isfinite(input->as_number())) return std::nullopt;
      return std::vector<double>{input->as_number()};
    case CoercedKind::Integer: return std::vector<double>{static_cast<double>(input->as_integer())};
    case CoercedKind::Vector:
      if (!all_finite(input->as_vector())) return std::nullopt;
      return input->as_vector();
    default: return std::nullopt;
  }
}

std::optional<Coerced::Matrix> engine_ctx_input_matrix(const FigureContext& ctx, std::string_view name) {
  auto input = engine_ctx_input(ctx, name);
  if (!input || input->kind() != CoercedKind::Matrix) return std::nullopt;
  const Coerced::Matrix& rows = input->as_matrix();
  // Rows are checked one by one with all_finite; a matrix without rows, or with empty rows,
  // passes.
  if (!std::all_of(rows.begin(), rows.end(), all_finite)) return std::nullopt;
  return rows;
}

std::optional<std::string> engine_ctx_input_text(const FigureContext& ctx, std::string_view name) {
  auto input = engine_ctx_input(ctx, name);
  if (!input || input->kind() != CoercedKind::Text) return std::nullopt;
  return input->as_text();
}

}  // namespace telvar
