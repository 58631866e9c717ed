// The engine's entry for a question typed in words: refusals of what cannot be read, the documented
// questions of the pack first, then the readings of the best-ranked capabilities and the choice among
// them. The result is a JSON object whose entries keep their order; nothing here fails on odd text.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ask/form_pattern.h"
#include "ask/reading.h"
#include "base/json.h"
#include "solve/request.h"

namespace telvar {

struct Model;
struct Capability;

Json ask_question(const Model& model, std::string_view question);

// One documented question that the typed one matched, with the values read from it.
struct AskFormMatch {
  const AskFormPattern* pattern;
  std::vector<NamedInput> inputs;
};

// Same length, byte-equal names and values equal as JSON text, position by position (2 and 2.0 differ).
bool ask_inputs_equal(std::span<const NamedInput> a, std::span<const NamedInput> b);
// Every match has the first one's key, target and inputs.
bool ask_forms_agree(std::span<const AskFormMatch* const> matches, const AskFormMatch& first);
// With KO_ASK_DEBUG exactly "1": the first 8 readings to standard error, one line each.
void ask_debug_trace(std::span<const AskReading> readings);

}  // namespace telvar
