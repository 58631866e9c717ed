// A small evaluator of Python expressions over the runtime, used to compare the runtime with
// CPython: literals, displays, operators, comparisons, boolean logic, conditional expressions,
// subscripts and slices, attribute and method calls, calls of built-ins with keyword arguments,
// lambdas, and the module names registered in pyeval/bindings.h.
#pragma once

#include <string>
#include <string_view>

#include "runtime/value.h"

namespace telvar::pyeval {

// The value of one expression, or its runtime error. A syntax error (invalid UTF-8 included) is
// Other "SyntaxError: invalid syntax"; valid Python outside the evaluator's language is Unsupported,
// naming the construct, the operation or the argument it does not take.
PyResult pyeval(std::string_view source);

// The line CPython would print: the repr of the value, or the last line of the traceback
// ("{Name}: {message}", the name alone for errors without a message).
std::string pyeval_line(std::string_view source);

// The traceback line of a runtime error: ValueError: ..., ZeroDivisionError, KeyError: 'k', the
// message alone for Other, Unsupported: ... for what the runtime refuses.
std::string error_line(const PyError& error);

}  // namespace telvar::pyeval
