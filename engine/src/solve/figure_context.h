// What the figure planner lends the model's figure builders for one SOLVED answer, and what they may do
// with it: re-solve the capability (or another one) on varied inputs within the context's solve limit,
// and read the request's inputs as typed values.
//
// --- Context ---
// --- Re-solving ---
// --- Reading the context's inputs ---
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "answer.h"
#include "coerced.h"
#include "request.h"

namespace telvar {

struct Model;

// --- Context ---

struct FigureContext {
  const Model* model = nullptr;        // borrowed
  std::string key;                     // the capability key as the request gave it
  std::span<const NamedInput> inputs;  // borrowed; the request's inputs in request order
  const Answer* answer = nullptr;      // borrowed; the SOLVED answer being illustrated
  std::optional<std::string> target;
  std::uint64_t solves = 0;  // only grows; every re-solve that runs counts
  std::uint64_t limit = 400;
};

// --- Re-solving ---
// Each runs at most one solve, counted against the context, and gives the answer only when it is SOLVED;
// once `solves` reaches `limit` they give nothing without solving.

// The context's inputs with the overrides applied (the first input of an override's name takes its value;
// a name not there is appended), solved for the context's key and target.
std::optional<Answer> engine_resolve_with(FigureContext& ctx, std::span<const NamedInput> overrides);
// The capability `key` (any of the model's) solved with exactly these inputs and no target.
std::optional<Answer> engine_resolve_inputs(FigureContext& ctx, std::string_view key,
                                            std::span<const NamedInput> inputs);

struct NumberOverride {
  std::string_view name;
  double value;
};
// engine_resolve_with with each number as a Float input; nothing, and no solve counted, when any number is
// NaN or infinite.
std::optional<Answer> engine_resolve_numbers(FigureContext& ctx, std::span<const NumberOverride> numbers);
std::optional<Answer> engine_resolve_numbers(FigureContext& ctx, std::initializer_list<NumberOverride> numbers);

// --- Reading the context's inputs ---
// The first input of that name read against the capability's declaration of the symbol: number inputs as
// a solve reads them (in SI for a quantity kind), the other types by coercion. Nothing when the capability,
// the declaration or the input is missing, or the value does not read.

std::optional<Coerced> engine_ctx_input(const FigureContext& ctx, std::string_view name);
// A finite number or an integer as a one-element list, or a vector whose entries are all finite.
std::optional<std::vector<double>> engine_ctx_input_vector(const FigureContext& ctx, std::string_view name);
// A matrix whose entries are all finite.
std::optional<Coerced::Matrix> engine_ctx_input_matrix(const FigureContext& ctx, std::string_view name);
// A choice or text input's text.
std::optional<std::string> engine_ctx_input_text(const FigureContext& ctx, std::string_view name);

}  // namespace telvar
