// The node order, structural equality and the read-only walks over a node.
#include "symbolic/sym.h"

namespace telvar {

// mpq_cmp promises only the sign of its result, not -1 or 1, hence the mapping.
std::strong_ordering sym_rational_cmp(const ExactRational& a, const ExactRational& b) {
  const int c = mpq_cmp(a.get(), b.get());
  return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// Compares kind first, then the number, name or function tag, then the children from left to
// right. The enumerator order of SymKind and SymFuncKind is therefore part of the node order, and
// moving an enumerator changes it. x**2 sorts before x**3 because the bases tie and 2 < 3.
std::strong_ordering sym_expr_cmp(const SymExpr& a, const SymExpr& b) {
  if (&a == &b) return std::strong_ordering::equal;
  if (a.kind != b.kind) return static_cast<int>(a.kind) <=> static_cast<int>(b.kind);
  switch (a.kind) {
    case SymKind::Number: return sym_rational_cmp(a.number, b.number);
    // string_view compares through char_traits<char>, which orders bytes as unsigned.
    case SymKind::Symbol: return a.name.str_view().compare(b.name.str_view()) <=> 0;
    case SymKind::Func:
      if (a.func != b.func) return static_cast<int>(a.func) <=> static_cast<int>(b.func);
      break;
    default: break;
  }
  // Sums and products by their lists, powers by base then exponent, functions by argument.
  const std::size_t n = std::min(a.args.size(), b.args.size());
  for (std::size_t i = 0; i < n; ++i)
    if (const auto c = sym_expr_cmp(*a.args[i], *b.args[i]); c != 0) return c;
  // Reached only when the common prefix ties, so the shorter list comes first.
  return a.args.size() <=> b.args.size();
}

bool sym_expr_eq(const SymExpr& a, const SymExpr& b) {
  if (&a == &b) return true;
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case SymKind::Number: return mpq_equal(a.number.get(), b.number.get()) != 0;
    case SymKind::Symbol: return a.name.str_view() == b.name.str_view();
    case SymKind::Func:
      if (a.func != b.func) return false;
      break;
    default: break;
  }
  // Must precede the loop, which indexes b's children by a's count.
  if (a.args.size() != b.args.size()) return false;
  for (std::size_t i = 0; i < a.args.size(); ++i)
    if (!sym_expr_eq(*a.args[i], *b.args[i])) return false;
  return true;
}

// Returns a reference to the same node; no tree is copied.
ExprRef sym_expr_clone(const SymExpr& e) { return ExprRef::share(&e); }

// Appends names in the order they are first met. Names already in out count as seen, so one vector
// can gather the symbols of several expressions without duplicates.
void sym_free_symbols(const SymExpr& e, std::vector<PyValue>& out) {
  if (e.kind == SymKind::Symbol) {
    for (const PyValue& seen : out)
      if (seen.str_view() == e.name.str_view()) return;
    out.push_back(e.name);
    return;
  }
  for (const ExprRef& a : e.args) sym_free_symbols(*a, out);
}

// True when no symbol occurs anywhere below; E, NaN and ComplexInfinity count as constants too.
bool sym_is_constant(const SymExpr& e) {
  if (e.kind == SymKind::Symbol) return false;
  for (const ExprRef& a : e.args)
    if (!sym_is_constant(*a)) return false;
  return true;
}

bool sym_is_one(const SymExpr& e) { return e.kind == SymKind::Number && mpq_cmp_ui(e.number.get(), 1, 1) == 0; }

}  // namespace telvar
