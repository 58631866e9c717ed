// Whether a typed question has the shape of a documented one, and the values its slots read from it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ask/form_pattern.h"
#include "solve/request.h"

namespace telvar {

// The inputs read from the typed tokens (trimmed), in slot order; none when the shape differs or a slot
// cannot be read.
std::optional<std::vector<NamedInput>> ask_match_form(const AskFormPattern& pattern, std::span<const AskToken> tokens);

// A short or internally capitalised word ("x", "R", "dB", "pH"): compared as written.
bool ask_token_is_symbol(const AskToken& token);
std::string ask_strip_whitespace(std::string_view text);
Json ask_input_value_to_json(const InputValue& value);

}  // namespace telvar
