// Small exact-arithmetic and node helpers shared by the canonical constructors.
#pragma once

#include <cstdint>
#include <utility>

#include "symbolic/sym.h"

namespace telvar::sym_detail {

inline ExactRational q_add(const ExactRational& a, const ExactRational& b) {
  ExactRational r;
  mpq_add(r.raw(), a.get(), b.get());
  return r;
}

inline ExactRational q_mul(const ExactRational& a, const ExactRational& b) {
  ExactRational r;
  mpq_mul(r.raw(), a.get(), b.get());
  return r;
}

inline ExactRational q_neg(const ExactRational& a) {
  ExactRational r;
  mpq_neg(r.raw(), a.get());
  return r;
}

inline ExprRef num(std::int64_t n) { return sym_number(ExactRational(n)); }
inline ExprRef num(std::int64_t n, std::int64_t d) { return sym_number(ExactRational(n, d)); }

// Whether e is the Number n/d.
inline bool is_num(const SymExpr& e, long n, unsigned long d = 1) {
  return e.kind == SymKind::Number && mpq_cmp_si(e.number.get(), n, d) == 0;
}

inline bool is_int_number(const SymExpr& e) { return e.kind == SymKind::Number && e.number.is_integer(); }

// The ordered-map key of the constructors: the node order.
struct ExprLess {
  bool operator()(const ExprRef& a, const ExprRef& b) const { return sym_expr_cmp(*a, *b) < 0; }
};

}  // namespace telvar::sym_detail
