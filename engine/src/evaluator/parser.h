// A recursive-descent parser of one Python expression (Python's precedence and associativity) into
// an Ast. Nesting of brackets and prefix operators deeper than k_max_nesting, or a tree taller than
// k_max_height, is refused as a syntax error so that hostile input cannot exhaust the stack.
#pragma once

#include <string>
#include <string_view>

#include "evaluator/ast.h"
#include "base/result.h"
#include "runtime/value.h"

namespace telvar::pyeval {

inline constexpr int k_max_nesting = 200;
inline constexpr int k_max_height = 1000;

// The tree of `source` (top-level commas make a tuple), or the error the line evaluates to: "SyntaxError:
// invalid syntax" (an Other error), Memory for a tree past the byte bound, or for valid Python the
// evaluator does not take (comprehensions, f-strings, bytes, unpacking, := and the like) Unsupported with
// what it is.
Result<Ast, PyError> parse(std::string_view source);

// A compact S-expression of the tree, e.g. "(+ 1 (* 2 3))", for tests and debugging.
std::string ast_dump(const Ast& ast);

}  // namespace telvar::pyeval
