// The compute bridge: the form of an open capability becomes one solve request (a JSON text), the
// engine's text entry answers it with an answer text, and that text becomes the AnswerView that the
// window shows, with each value's meaning and the capability's filled explanation. The engine call
// and the reading of its reply are kept apart, so the reading can be checked on any reply text.
//
// --- Views ---
// --- Request ---
// --- Engine call ---
// --- Reading the answer ---
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "data/capability_spec.h"
#include "solve/outcome.h"

namespace telvar::desktop {

struct Catalog;

// --- Views ---

struct ValueView {
  std::string name;
  std::string meaning;
  std::string text;  // display text
  std::string raw;   // exact text: a number as the answer wrote it
  std::string unit;  // empty for "1"
};

struct AnswerView {
  // Read from the answer's word once, here; a word the engine does not write reads as InternalError.
  Outcome outcome = Outcome::InternalError;
  std::string message;
  std::vector<ValueView> values;         // empty unless solved
  std::string headline;                  // "name: equation"
  std::vector<std::string> assumptions;
  std::vector<std::string> notes;  // what this answer's own values call for
  std::optional<std::string> explanation;
  std::optional<double> elapsed_ms;  // the engine's part only; none for an answer given, not timed here
  bool solved = false;
  std::string request;  // the solve request text, for the figures of a solved answer
};

// --- Request ---

struct BuiltRequest {
  std::string text;     // {"key", "inputs", "target"} compact
  Json explain_inputs;  // symbol -> {"value": typed value, "unit": sent unit or ""}
};

// The request of a form: each input with a non-blank value whose symbol is not the target, in form
// order, as one string of the trimmed value and, when the kind has a unit and the unit box is not
// blank, a blank and the trimmed unit.
BuiltRequest compute_request_build(const CapSpec& spec);

// A typed text as the explanation sees it: a boolean for true/false in a "boolean" input, an exact
// integer for sign and digits, a number for a finite decimal, else the text.
Json compute_typed_value(std::string_view text, std::string_view type);

// --- Engine call ---

// The engine's text entry: the request text parsed and solved; the thread's answer memo then holds the
// answer when it is SOLVED. A request that is not JSON answers UNRECOGNIZED_FORMAT.
std::string compute_engine_answer_text(const Model& model, std::string_view request_text);

// --- Reading the answer ---

// The view of one answer text for a form. `catalog` (nullptr for a model without one) gives the
// meanings of outputs and the explanation templates; `explain_inputs` is the request's side of the
// explanation view. elapsed_ms and request are left for the caller.
AnswerView compute_answer_read(std::string_view answer_text, const CapSpec& spec, const Catalog* catalog,
                               const Json& explain_inputs);

// An engine message as a person reads it: the capability named by its title instead of its key, and
// without the example call that the engine's missing-input message ends in (" Example: {example}.",
// the answer's "example"). Any other text passes unchanged; an empty title keeps the key.
std::string compute_person_message(std::string_view message, std::string_view example, std::string_view key,
                                   std::string_view title);

// A number of `view` stated in `unit` (a unit text the engine reads: "km", "nmi", "km²") when its own
// unit is of the same kind: text, raw number and unit changed, true. Anything else is left as it is.
bool compute_value_in_unit(ValueView& view, std::string_view unit);

// Computes the form once on this thread. Never fails: every failure is an outcome and message.
AnswerView compute_answer(const ModelEntry& entry, const CapSpec& spec);
// The view of an answer the engine already gave for the form (a question's), read as compute_answer reads
// its own.
AnswerView compute_answer_given(const ModelEntry& entry, const CapSpec& spec, std::string_view answer_text);

}  // namespace telvar::desktop
