// The canonical sum, and the split of a term into its coefficient and the rest.
#include <algorithm>
#include <map>

#include "symbolic/sym.h"
#include "symbolic/sym_internal.h"

namespace telvar {

using namespace sym_detail;

// Builds sums in one canonical shape. sym_add flattens nested sums, gathers like terms in a map
// from the rest of a term to its coefficient, and turns the entries back into terms. Splitting and
// rebuilding are inverse steps, and both rely on a product keeping its number as the first factor:
// 3*x*y splits into 3 and x*y.
std::pair<ExactRational, ExprRef> sym_term_split_coeff(const SymExpr& term) {
  if (term.kind == SymKind::Number) return {term.number, num(1)};
  if (term.kind == SymKind::Mul && term.args[0]->is_number()) {
    if (term.args.size() == 2) return {term.args[0]->number, term.args[1]};
    // The remaining factors are already in canonical order, so they are kept as they stand.
    return {term.args[0]->number, sym_node(SymKind::Mul, {term.args.begin() + 1, term.args.end()})};
  }
  return {ExactRational(1), sym_expr_clone(term)};
}

ExprRef sym_term_from_coeff(ExactRational c, ExprRef rest) {
  if (c.is_zero()) return num(0);
  if (sym_is_one(*rest)) return sym_number(std::move(c));
  if (mpq_cmp_ui(c.get(), 1, 1) == 0) return rest;
  // A number times a sum is distributed, so 2 and x + 1 give 2*x + 2; this calls back into
  // sym_add.
  if (rest->kind == SymKind::Add) {
    std::vector<ExprRef> terms;
    terms.reserve(rest->args.size());
    for (const ExprRef& t : rest->args) terms.push_back(sym_mul({sym_number(c), t}));
    return sym_add(std::move(terms));
  }
  std::vector<ExprRef> factors{sym_number(std::move(c))};
  // The factors are spliced in behind the number, so the product does not nest and a later split
  // finds the number in front.
  if (rest->kind == SymKind::Mul) {
    factors.insert(factors.end(), rest->args.begin(), rest->args.end());
  } else {
    factors.push_back(std::move(rest));
  }
  return sym_node(SymKind::Mul, std::move(factors));
}

ExprRef sym_add(std::vector<ExprRef> list) {
  std::vector<ExprRef> flat;
  flat.reserve(list.size());
  std::size_t infinities = 0;
  for (ExprRef& e : list) {
    if (e->kind == SymKind::Add) {
      flat.insert(flat.end(), e->args.begin(), e->args.end());
    } else {
      flat.push_back(std::move(e));
    }
  }
  for (const ExprRef& e : flat) {
    if (e->kind == SymKind::NaN) return sym_atom(SymKind::NaN);
    if (e->kind == SymKind::ComplexInfinity) ++infinities;
  }
  // Two infinities have no defined sum, while a single one absorbs every finite term.
  if (infinities >= 2) return sym_atom(SymKind::NaN);
  if (infinities == 1) return sym_atom(SymKind::ComplexInfinity);

  ExactRational s;
  std::map<ExprRef, ExactRational, ExprLess> like;
  for (const ExprRef& e : flat) {
    if (e->is_number()) {
      mpq_add(s.raw(), s.get(), e->number.get());
      continue;
    }
    auto [c, rest] = sym_term_split_coeff(*e);
    // The coefficient is copied because it is still needed when the key exists: 2*x after 3*x adds
    // 2 to the stored 3.
    auto [it, inserted] = like.try_emplace(std::move(rest), c);
    if (!inserted) mpq_add(it->second.raw(), it->second.get(), c.get());
  }
  std::vector<ExprRef> terms;
  terms.reserve(like.size() + 1);
  if (!s.is_zero()) terms.push_back(sym_number(std::move(s)));
  for (auto& [rest, c] : like)
    if (!c.is_zero()) terms.push_back(sym_term_from_coeff(std::move(c), rest));
  if (terms.empty()) return num(0);
  if (terms.size() == 1) return std::move(terms[0]);
  // The map is ordered by the rests alone, and a coefficient can change where a term sorts.
  std::stable_sort(terms.begin(), terms.end(), ExprLess());
  return sym_node(SymKind::Add, std::move(terms));
}

}  // namespace telvar
