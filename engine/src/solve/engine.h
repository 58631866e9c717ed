// The one entry through which everything computes a capability: engine_solve finds the key among the
// pack's procedures (then its relations), reads and coerces every named input, checks the required inputs,
// whole-number kinds and conditions, runs the model's procedure runner and assembles the Answer. A solve
// never fails as a call: every failure is an Answer whose outcome and message say what happened.
//
// --- Solve entry ---
// --- Reading number inputs ---
// --- Request text ---
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "answer.h"
#include "request.h"
#include "base/result.h"

namespace telvar {

struct Model;
struct Capability;
struct InputSpec;

// --- Solve entry ---

// The answer to one request; `target` matters only to relations.
Answer engine_solve(const Model& model, std::string_view key, std::span<const NamedInput> inputs,
                    const std::optional<std::string>& target);
Answer engine_solve(const Model& model, const SolveRequest& request);

// The procedure path for a capability of the model; `key` is the key as requested.
Answer engine_solve_capability(const Model& model, const Capability& cap, std::string_view key,
                               std::span<const NamedInput> inputs);

// --- Reading number inputs ---

// A number input's value as a procedure receives it: a quantity of a known kind in SI (a bare number taken
// in the kind's SI unit), anything else as a plain number. A refusal is the INVALID_INPUT answer to give.
Result<double, Answer> engine_read_number_input(const Model& model, const InputSpec& spec, std::string_view name,
                                                const InputValue& value);

// Whether `text` reads as a value of the input as a solve would read it: nothing when it does, else the
// reader's reason, empty when the text is not written in the input's form at all.
std::optional<std::string> engine_input_text_refusal(const InputSpec& spec, std::string_view text);

// --- Request text ---

// The request object's named inputs ("inputs": an object of name: value, or a list of [name, value]
// items), its "key" (a string, else empty) and its "target" (a string, else none). Inputs past the first
// `max_inputs` are left unread.
SolveRequest engine_request_read(const Json& request, std::size_t max_inputs = SIZE_MAX);
// The same, taking the input values over from the request (a large matrix is not copied).
SolveRequest engine_request_read(Json&& request, std::size_t max_inputs = SIZE_MAX);

// The most bytes the text of a request may hold: several times the largest request the model's inputs
// take (vectors of up to 10000 numbers, matrices of a few hundred rows, each number at full precision).
// Reading one takes at most k_request_memory_multiple times its bytes, so the bound is also the bound
// of the memory a request may take before its solve (the runtime's values have theirs).
inline constexpr std::size_t k_request_max_bytes = std::size_t{16} << 20;
inline constexpr std::size_t k_request_memory_multiple = 64;

// Why a request names no capability or relation of the model ("the request has no \"key\" …; it holds
// \"ky\"", "unknown capability 'x'"), or nothing when it names one.
std::optional<std::string> engine_request_key_fault(const Model& model, const Json& request);

// A parsed request solved and written as the answer's compact JSON text; the thread's answer memo then
// holds this answer when it is SOLVED and is emptied otherwise.
std::string engine_solve_json(const Model& model, const Json& request);
// The same, taking the request's values over instead of copying them.
std::string engine_solve_json(const Model& model, Json&& request);

}  // namespace telvar
