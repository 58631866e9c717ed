// The canonical product, with division and negation built on it.
#include <algorithm>
#include <map>

#include "symbolic/sym.h"
#include "symbolic/sym_internal.h"

namespace telvar {

using namespace sym_detail;

// Opens nested products, then collects the exponents of equal bases, adds them up and rebuilds
// each power through sym_pow, while all rational factors are folded into the coefficient p. For x
// * 3 * x**2, the exponents of x are 1 and 2 and p is 3, giving 3 * x**3. In a finished product a
// coefficient other than 1 comes first and the other factors follow in sorted order. An empty list
// gives 1.
ExprRef sym_mul(std::vector<ExprRef> list) {
  std::vector<ExprRef> flat;
  flat.reserve(list.size());
  for (ExprRef& e : list) {
    if (e->kind == SymKind::Mul) {
      flat.insert(flat.end(), e->args.begin(), e->args.end());
    } else {
      flat.push_back(std::move(e));
    }
  }
  bool zero = false;
  bool infinity = false;
  for (const ExprRef& e : flat) {
    if (e->kind == SymKind::NaN) return sym_atom(SymKind::NaN);
    zero = zero || e->is_zero();
    infinity = infinity || e->kind == SymKind::ComplexInfinity;
  }
  // Decided only after the whole list is scanned, so zero times ComplexInfinity is NaN in either
  // order.
  if (zero) return infinity ? sym_atom(SymKind::NaN) : num(0);
  if (infinity) return sym_atom(SymKind::ComplexInfinity);

  ExactRational p(1);
  std::map<ExprRef, std::vector<ExprRef>, ExprLess> powers;
  for (ExprRef& e : flat) {
    if (e->is_number()) {
      mpq_mul(p.raw(), p.get(), e->number.get());
    } else if (e->kind == SymKind::Func && e->func == SymFuncKind::Exp) {
      // exp(u) is filed as E to the u, so it merges with a bare E and with other exponentials;
      // sym_pow turns the sum back into one Exp.
      powers[sym_atom(SymKind::E)].push_back(e->args[0]);
    } else if (e->kind == SymKind::Pow) {
      powers[e->args[0]].push_back(e->args[1]);
    } else {
      powers[std::move(e)].push_back(num(1));
    }
  }
  std::vector<ExprRef> factors;
  factors.reserve(powers.size());
  for (auto& [base, exponents] : powers) {
    // The result need not be a power: two factors 2**(1/2) add up to 2**1, a number that goes into
    // p.
    ExprRef f = sym_pow(base, sym_add(std::move(exponents)));
    switch (f->kind) {
      case SymKind::Number: mpq_mul(p.raw(), p.get(), f->number.get()); break;
      case SymKind::Mul:
        for (const ExprRef& g : f->args) {
          if (g->is_number()) {
            mpq_mul(p.raw(), p.get(), g->number.get());
          } else {
            factors.push_back(g);
          }
        }
        break;
      case SymKind::ComplexInfinity: return f;
      default: factors.push_back(std::move(f));
    }
  }
  // Zero factors were caught above, but a power can still collapse to zero, as 0**x * 0**(1 - x)
  // does.
  if (p.is_zero()) return num(0);
  if (factors.empty()) return sym_number(std::move(p));
  const bool unit = mpq_cmp_ui(p.get(), 1, 1) == 0;
  if (factors.size() == 1) {
    if (unit) return std::move(factors[0]);
    // A number times a lone sum is distributed over its terms.
    if (factors[0]->kind == SymKind::Add) {
      std::vector<ExprRef> terms;
      terms.reserve(factors[0]->args.size());
      for (const ExprRef& t : factors[0]->args) terms.push_back(sym_mul({sym_number(p), t}));
      return sym_add(std::move(terms));
    }
    return sym_node(SymKind::Mul, {sym_number(std::move(p)), std::move(factors[0])});
  }
  // The map was ordered by base, while the node needs the order of the finished powers. The
  // coefficient goes in after the sort so that it stays in front.
  std::stable_sort(factors.begin(), factors.end(), ExprLess());
  if (!unit) factors.insert(factors.begin(), sym_number(std::move(p)));
  return sym_node(SymKind::Mul, std::move(factors));
}

ExprRef sym_mul2(ExprRef a, ExprRef b) { return sym_mul({std::move(a), std::move(b)}); }

// A zero divisor becomes ComplexInfinity in sym_pow, so x / 0 is ComplexInfinity and 0 / 0 is NaN.
ExprRef sym_div(ExprRef a, ExprRef b) { return sym_mul({std::move(a), sym_pow(std::move(b), num(-1))}); }

ExprRef sym_neg(ExprRef x) { return sym_mul({num(-1), std::move(x)}); }

}  // namespace telvar
