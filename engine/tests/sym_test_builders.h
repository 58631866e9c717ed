// Short builders of canonical expressions for the symbolic tests.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "symbolic/sym.h"

namespace telvar::sym_test {

// The number p/q; with q left out it is an integer, so n(3, 2) is 3/2 and n(3) is 3.
inline ExprRef n(std::int64_t p, std::int64_t q = 1) { return sym_number(ExactRational(p, q)); }
inline ExprRef s(const char* name) { return sym_symbol(name); }
// Operands come by value and are moved on, so a test can pass the same x to many builders.
inline ExprRef pw(ExprRef b, ExprRef e) { return sym_pow(std::move(b), std::move(e)); }
inline ExprRef add(std::vector<ExprRef> terms) { return sym_add(std::move(terms)); }
inline ExprRef mul(std::vector<ExprRef> factors) { return sym_mul(std::move(factors)); }
inline ExprRef fn(SymFuncKind k, ExprRef x) { return sym_func(k, std::move(x)); }

}  // namespace telvar::sym_test
