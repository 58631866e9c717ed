// The two text forms of every value: repr (reads back where possible, strings quoted) and str (a
// string's own text, otherwise mostly the repr), and the number texts they are made of. The float
// forms (py_float_repr, py_complex_part_text) live in num.h.
//
// A container already being printed on this thread prints as "[...]" / "{...}" (like CPython), so a
// list that holds itself ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value.h"

namespace telvar {

// Never fail: a big integer past the digit limit prints as "<int of {} bits>", which suits messages,
// and a text that would pass the byte bound stops where it reached it (py_text_room).
std::string py_repr(const PyValue& v);
std::string py_str(const PyValue& v);
// The texts as values (str(), repr(), the evaluator's line): a big integer past the digit limit
// anywhere inside fails as in py_bigint_to_decimal, never a placeholder, and a text that would pass
// the byte bound fails with a Memory error.
Result<std::string, PyError> py_repr_checked(const PyValue& v);
Result<std::string, PyError> py_str_checked(const PyValue& v);
// The same as Str values.
PyResult py_repr_value(const PyValue& v);
PyResult py_str_value(const PyValue& v);
// The repr a message quotes: the placeholder for a big integer, as py_repr, but a Memory error
// when the text would pass the byte bound.
Result<std::string, PyError> py_repr_quoted(const PyValue& v);
// KeyError quoting the key, or that MemoryError.
PyError py_key_error_of(const PyValue& key);
// Appending forms, for building texts without temporaries.
void py_repr_to(std::string& out, const PyValue& v);
void py_str_to(std::string& out, const PyValue& v);

// The byte bound of texts being built. A text made of values (a container's repr, a substitution, an
// expression's form) may not grow past what could still be made into a Str under the thread's byte
// bound (runtime/memory.h), so every writer asks before it adds a piece whose size is not bounded:
// true when `more` bytes may still go into `out`. On false the text is marked as cut and the writer
// adds nothing more; the checked forms above then fail with MemoryError, the others give the text as
// far as it got. One compare on thread-local data while the text fits.
[[gnu::cold]] bool py_text_cut();
// The most bytes a text made now may hold.
std::size_t py_text_max_bytes();
inline bool py_text_room(const std::string& out, std::size_t more) {
  // A piece larger than any bound cannot fit; the sum below then cannot wrap.
  if (more <= SIZE_MAX / 4 && py_mem_fits(py_mem_text_bytes(out.size() + more))) [[likely]]
    return true;
  return py_text_cut();
}

std::string py_int_to_decimal(std::int64_t i);
void py_int_to_decimal_to(std::string& out, std::int64_t i);

// The limit on digits of integer text conversion.
inline constexpr int k_int_max_str_digits = 4300;
// Decimal text, or Value "Exceeds the limit (4300 digits) for integer string conversion; use
// sys.set_int_max_str_digits() to increase the limit". Bit lengths above 14288 fail before any work.
Result<std::string, PyError> py_bigint_to_decimal(mpz_srcptr z);
inline Result<std::string, PyError> py_bigint_to_decimal(const PyBigInt& b) { return py_bigint_to_decimal(b.get()); }

// The quoted repr of a text: single quotes unless it holds a single quote and no double quote.
std::string py_str_repr(std::string_view text);
void py_str_repr_to(std::string& out, std::string_view text);

std::vector<std::string> py_repr_each(std::span<const PyValue> values);

}  // namespace telvar
