// Reading one request input as the type its InputSpec declares (integer, boolean, choice, text, vector,
// matrix or edges) into a Coerced value, or refusing it with a message that begins with the input's symbol.
// Numbers with units are read by the solve entry, not here. The float reading of number texts
// (coerce_parse_float) lives in num.h, shared with the runtime's float().
//
// --- Errors ---
// --- Coercion ---
// --- Shared readings ---
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "coerced.h"
#include "request.h"
#include "base/result.h"

namespace telvar {

struct InputSpec;

// --- Errors ---

// Message: a complete text for the user, beginning with the input's symbol and without a final period.
// Unreadable: the value is of no form that the type reads; the caller words the refusal.
struct CoerceError {
  enum class Kind : std::uint8_t { Message, Unreadable };

  static CoerceError message_of(std::string text) { return CoerceError{Kind::Message, std::move(text)}; }
  static CoerceError unreadable() { return CoerceError{Kind::Unreadable, {}}; }

  bool is_unreadable() const { return kind == Kind::Unreadable; }

  friend bool operator==(const CoerceError&, const CoerceError&) = default;

  Kind kind;
  std::string message;  // empty for Unreadable
};

// --- Coercion ---

// The value read as `spec.type` ("text", "edges", "vector", "matrix", "choice", "integer", "boolean");
// any other type, "number" included, is refused with "{symbol}: unknown input type {type!r}".
Result<Coerced, CoerceError> coerce_input(const InputSpec& spec, const InputValue& value);

// --- Shared readings ---

// A finite number: Int and Float as they are, a Text through coerce_parse_float after "−" (U+2212) is
// made "-" and every "," dropped. Otherwise the message naming `symbol`.
Result<double, std::string> coerce_read_number(const InputValue& value, std::string_view symbol);

// Text as it is, Int in decimal, Float as its repr, Json in the runtime's literal notation.
std::string coerce_value_text(const InputValue& value);
// The same with a Text quoted as repr() quotes it, cut as unicode::echo_cut cuts: the "got ..." part of
// messages.
std::string coerce_value_display(const InputValue& value);

// The items of a Json array (each turned as a request value is) or the keys of a Json object as Texts;
// nothing for any other value.
std::optional<std::vector<InputValue>> coerce_json_items(const InputValue& value);

// The pieces of a typed list: trimmed, one enclosing "[...]" pair dropped, split at every ",", ";" and
// white-space character, empty pieces dropped ("[1, 2, 3]" and "1;2;3" give three items).
std::vector<std::string> coerce_split_items(std::string_view text);

}  // namespace telvar
