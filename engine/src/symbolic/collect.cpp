// Collection of an expression into the coefficients of one generator.
#include <algorithm>

#include "symbolic/sym.h"
#include "symbolic/sym_internal.h"

namespace telvar {

using namespace sym_detail;

namespace {

// Collected powers stop here: the bound on the work of repeated products.
constexpr unsigned long k_max_collected_power = 512;

using Coeffs = std::vector<ExprRef>;

// Turns an expression into a list of coefficients by powers of one generator, where entry k
// belongs to the k-th power. sym_to_poly recurses through sums, products and whole-number powers
// and gives nothing as soon as one part is not polynomial. A list is never empty, which times
// needs for its size, and cancelled top coefficients stay as zeros.
bool contains_symbol(const SymExpr& e, std::string_view gen) {
  if (e.kind == SymKind::Symbol) return e.name.str_view() == gen;
  return std::any_of(e.args.begin(), e.args.end(), [&](const ExprRef& a) { return contains_symbol(*a, gen); });
}

Coeffs times(const Coeffs& a, const Coeffs& b) {
  // Lengths m and n give m + n - 1 entries: 1, 1 times itself is 1, 2, 1.
  Coeffs out(a.size() + b.size() - 1, num(0));
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) out[i + j] = sym_add({out[i + j], sym_mul2(a[i], b[j])});
  return out;
}

}  // namespace

std::optional<std::vector<ExprRef>> sym_to_poly(const SymExpr& e, std::string_view gen) {
  // A part free of the generator is one constant coefficient, even sin(y), so the cases below see
  // only parts that contain it.
  if (!contains_symbol(e, gen)) return Coeffs{sym_expr_clone(e)};
  switch (e.kind) {
    case SymKind::Symbol: return Coeffs{num(0), num(1)};
    case SymKind::Add: {
      Coeffs acc{num(0)};
      for (const ExprRef& t : e.args) {
        auto c = sym_to_poly(*t, gen);
        if (!c) return std::nullopt;
        if (acc.size() < c->size()) acc.resize(c->size(), num(0));
        for (std::size_t k = 0; k < c->size(); ++k) acc[k] = sym_add({acc[k], (*c)[k]});
      }
      return acc;
    }
    case SymKind::Mul: {
      Coeffs acc{num(1)};
      for (const ExprRef& f : e.args) {
        auto c = sym_to_poly(*f, gen);
        if (!c) return std::nullopt;
        acc = times(acc, *c);
      }
      return acc;
    }
    case SymKind::Pow: {
      const SymExpr& x = *e.args[1];
      // Rejects x**-1 and 2**x. The bound holds for each power by itself, not for the total
      // degree.
      if (!is_int_number(x) || x.number.sign() < 0 || mpz_cmp_ui(x.number.num(), k_max_collected_power) > 0)
        return std::nullopt;
      auto base = sym_to_poly(*e.args[0], gen);
      if (!base) return std::nullopt;
      Coeffs acc{num(1)};
      for (unsigned long n = mpz_get_ui(x.number.num()); n > 0; --n) acc = times(acc, *base);
      return acc;
    }
    default: return std::nullopt;
  }
}

}  // namespace telvar
