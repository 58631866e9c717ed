// The exact derivative of an expression, every step built by the canonical constructors so the
// result is as simplified as they make it.
#include "symbolic/sym.h"

namespace telvar {

namespace {

// Differentiates an expression by recursion over its nodes, applying the sum, product, power and
// chain rules. sym_diff handles the node kinds and calls outer for the derivative of a function at
// its argument, which it then multiplies by the argument's own derivative. Unchanged
// subexpressions are shared into the result, and symbols other than the variable count as
// constants.
ExprRef num(std::int64_t p, std::int64_t q = 1) { return sym_number(ExactRational(p, q)); }
ExprRef share(const SymExpr& e) { return ExprRef::share(&e); }

// d/da of the function of kind k at a (the chain rule multiplies by da).
ExprRef outer(SymFuncKind k, const SymExpr& a) {
  const auto f = [&](SymFuncKind g) { return sym_func(g, share(a)); };
  const auto square = [](ExprRef x) { return sym_pow(std::move(x), num(2)); };
  // This is (1 - a**2)**(-1/2), the derivative of asin; acos uses its negative.
  const auto asin_form = [&] { return sym_pow(sym_sub(num(1), square(share(a))), num(-1, 2)); };
  switch (k) {
    case SymFuncKind::Sin: return f(SymFuncKind::Cos);
    case SymFuncKind::Cos: return sym_neg(f(SymFuncKind::Sin));
    case SymFuncKind::Tan: return sym_add2(num(1), square(f(SymFuncKind::Tan)));
    case SymFuncKind::Sec: return sym_mul2(f(SymFuncKind::Sec), f(SymFuncKind::Tan));
    case SymFuncKind::Csc: return sym_neg(sym_mul2(f(SymFuncKind::Cot), f(SymFuncKind::Csc)));
    case SymFuncKind::Cot: return sym_neg(sym_add2(num(1), square(f(SymFuncKind::Cot))));
    case SymFuncKind::Asin: return asin_form();
    case SymFuncKind::Acos: return sym_neg(asin_form());
    case SymFuncKind::Atan: return sym_pow(sym_add2(num(1), square(share(a))), num(-1));
    case SymFuncKind::Sinh: return f(SymFuncKind::Cosh);
    case SymFuncKind::Cosh: return f(SymFuncKind::Sinh);
    case SymFuncKind::Tanh: return sym_sub(num(1), square(f(SymFuncKind::Tanh)));
    case SymFuncKind::Exp: return f(SymFuncKind::Exp);
    case SymFuncKind::Log: return sym_pow(share(a), num(-1));
    // a/|a| is 1 for positive a and -1 for negative a.
    case SymFuncKind::Abs: return sym_mul2(share(a), sym_pow(f(SymFuncKind::Abs), num(-1)));
  }
  return num(0);
}

}  // namespace

ExprRef sym_diff(const SymExpr& e, std::string_view var) {
  switch (e.kind) {
    case SymKind::Number:
    case SymKind::Pi:
    case SymKind::E: return num(0);
    case SymKind::Symbol: return num(e.name.str_view() == var ? 1 : 0);
    case SymKind::ComplexInfinity:
    // An infinity or NaN has no derivative, and the NaN then spreads through the sums built above
    // it.
    case SymKind::NaN: return sym_atom(SymKind::NaN);
    case SymKind::Add: {
      std::vector<ExprRef> terms;
      terms.reserve(e.args.size());
      for (const ExprRef& t : e.args) terms.push_back(sym_diff(*t, var));
      return sym_add(std::move(terms));
    }
    case SymKind::Mul: {
      std::vector<ExprRef> contributions;
      for (std::size_t j = 0; j < e.args.size(); ++j) {
        ExprRef dj = sym_diff(*e.args[j], var);
        // Constant factors add nothing. If every factor is constant, the list stays empty and
        // sym_add makes it 0.
        if (dj->is_zero()) continue;
        std::vector<ExprRef> factors;
        factors.reserve(e.args.size());
        for (std::size_t k = 0; k < e.args.size(); ++k)
          if (k != j) factors.push_back(e.args[k]);
        factors.push_back(std::move(dj));
        contributions.push_back(sym_mul(std::move(factors)));
      }
      return sym_add(std::move(contributions));
    }
    case SymKind::Pow: {
      const SymExpr& b = *e.args[0];
      const SymExpr& x = *e.args[1];
      ExprRef db = sym_diff(b, var);
      ExprRef dx = sym_diff(x, var);
      // A constant exponent uses the plain power rule, x**3 giving 3*x**2, which keeps log and the
      // division by the base out of the result.
      if (dx->is_zero()) {
        ExprRef p = sym_pow(share(b), sym_add({share(x), num(-1)}));
        return sym_mul({share(x), std::move(p), std::move(db)});
      }
      // The general rule is b**x * (x'*log(b) + x*b'/b), so x**x gives x**x*(log(x) + 1).
      ExprRef a = sym_mul({std::move(dx), sym_func(SymFuncKind::Log, share(b))});
      ExprRef c = sym_div(sym_mul({share(x), std::move(db)}), share(b));
      return sym_mul({sym_pow(share(b), share(x)), sym_add({std::move(a), std::move(c)})});
    }
    case SymKind::Func: {
      ExprRef da = sym_diff(*e.args[0], var);
      // A constant argument ends here with 0, before the outer derivative is built.
      if (da->is_zero()) return num(0);
      return sym_mul({outer(e.func, *e.args[0]), std::move(da)});
    }
  }
  return num(0);
}

}  // namespace telvar
