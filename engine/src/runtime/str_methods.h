// Methods of Str values: the 27 methods of `py_str_method` (`translate` among them). Every index, width,
// count and start position counts characters (code points), never bytes; substring search and
// prefix tests compare the UTF-8 bytes exactly. The receiver is never changed.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "runtime/value.h"

namespace telvar {

// Results longer than this many characters, or past the thread's byte bound (runtime/memory.h), fail
// with Other "MemoryError" before anything is allocated (huge widths, replacements, joins or splits).
inline constexpr std::size_t k_str_max_chars = std::size_t{1} << 28;

// The method `name` of the Str value `text` with positional `args` (extra ones are ignored). A
// name it does not know fails with Unsupported "str.{name}".
PyResult py_str_method(const PyValue& text, std::string_view name, std::span<const PyValue> args);

// str.translate: every character looked up in the Dict `table` (keys compared with Python
// equality to the character's code): None drops it, a Str replaces it, an Int names the new
// character. An empty receiver gives the empty text whatever the table.
PyResult py_str_translate(const PyValue& text, const PyValue& table);

// Text argument i: Type "missing argument" when absent, Type "a str is required" when not a Str.
Result<const PyStr*, PyError> py_str_arg(std::span<const PyValue> args, std::size_t i);

// The start position (in characters) of a search in a text of n characters: absent (NoValue) or
// None gives 0; an int is clamped to 0..n+1 (negative counts from the end). n + 1 means the start
// lies past the end. BigInt fails with Unsupported "an integer beyond 64 bits", any other kind with
// Type "an integer is required".
Result<std::size_t, PyError> py_str_tail_from(std::size_t n, const PyValue& start);

}  // namespace telvar
