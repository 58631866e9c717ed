// Methods of Str values: the 27 methods of `py_str_method` (`translate` among them). Every index, width,
// count and start position counts characters (code points), never bytes; substring search and
// prefix tests compare the UTF-8 bytes exactly. The receiver is never changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/name_word.h"
#include "runtime/value.h"

namespace telvar {

// Results longer than this many characters, or past the thread's byte bound (runtime/memory.h), fail
// with a Memory error before anything is allocated (huge widths, replacements, joins or splits).
inline constexpr std::size_t k_str_max_chars = std::size_t{1} << 28;

// The method `name` of the Str value `text` with positional `args` (extra ones are ignored). A
// name it does not know fails with Unsupported "str.{name}".
inline PyResult py_str_method(const PyValue& text, std::string_view name, std::span<const PyValue> args);
// py_str_method past its inline lookup: names of more than eight bytes, and names it does not know.
PyResult py_str_method_rules(const PyValue& text, std::string_view name, std::span<const PyValue> args);

// The methods by name, in a table of 64 slots indexed by the top six bits of the name's first word
// (name_word) times k_py_str_method_mul: one multiply and one compare find a method, inline at the
// call, where a switch on the name walked a chain of compares. The multiplier was chosen to give each
// name a slot of its own (the table's making fails to compile otherwise: adding a method may need a
// new one).
using PyStrMethod = PyResult (*)(const PyValue& self, std::string_view name, std::span<const PyValue> args);
struct PyStrMethodSlot {
  std::uint64_t word = 0;       // name_word of the name
  std::uint64_t rest = 0;       // name_word of the bytes past the eighth
  std::size_t size = SIZE_MAX;  // the name's length; SIZE_MAX in an empty slot, which no name matches
  PyStrMethod method = nullptr;
};
inline constexpr std::uint64_t k_py_str_method_mul = 0xdec98354a333331dU;
inline constexpr unsigned k_py_str_method_shift = 58;
constexpr std::size_t py_str_method_slot(std::uint64_t word) { return (word * k_py_str_method_mul) >> k_py_str_method_shift; }
using PyStrMethodTable = std::array<PyStrMethodSlot, std::size_t{1} << (64 - k_py_str_method_shift)>;
extern const PyStrMethodTable k_py_str_methods;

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

// A method of a name of at most eight bytes is found and called here, at the call, without a call
// of its own in between.
inline PyResult py_str_method(const PyValue& text, std::string_view name, std::span<const PyValue> args) {
  if (name.size() <= 8) [[likely]] {
    const std::uint64_t w = name_word(name);
    const PyStrMethodSlot& slot = k_py_str_methods[py_str_method_slot(w)];
    if (slot.word == w && slot.size == name.size()) [[likely]]
      return slot.method(text, name, args);
  }
  return py_str_method_rules(text, name, args);
}

}  // namespace telvar
