// Multiplying out expressions and integrating them: polynomial terms in the variable, plus terms
// that are a constant times sin, cos or exp of something linear in the variable.
//
// --- Expansion ---
// --- Integration ---
#include <cstdint>
#include <string>
#include <vector>

#include "symbolic/sym.h"
#include "symbolic/sym_internal.h"

namespace telvar {

using namespace sym_detail;

// --- Expansion ---

namespace {

// Powers of sums above this stay powers: the bound on the work of repeated products.
constexpr unsigned long k_max_expanded_power = 64;

std::vector<ExprRef> terms_of(const ExprRef& e) {
  if (e->kind == SymKind::Add) return e->args;
  return {e};
}

std::vector<ExprRef> factors_of(const ExprRef& e) {
  if (e->kind == SymKind::Mul) return e->args;
  return {e};
}

// Term products one expansion may form. Powers of long sums grow combinatorially ((x+y+z+t)**64
// forms millions of products and runs for a minute), so a larger expansion is refused: the bound
// lets (x+y+z+t)**24 through (70200 products, about a second).
constexpr std::uint64_t k_max_term_products = 100000;

class Expansion {
 public:
  ExprRef run(const SymExpr& e) {
    switch (e.kind) {
      case SymKind::Add: {
        std::vector<ExprRef> terms;
        terms.reserve(e.args.size());
        for (const ExprRef& t : e.args) terms.push_back(run(*t));
        return sym_add(std::move(terms));
      }
      case SymKind::Mul: {
        ExprRef acc = num(1);
        for (const ExprRef& f : e.args) acc = product(acc, run(*f));
        return acc;
      }
      case SymKind::Pow: {
        ExprRef base = run(*e.args[0]);
        const SymExpr& x = *e.args[1];
        if (base->kind == SymKind::Add && is_int_number(x) && x.number.sign() > 0 &&
            mpz_cmp_ui(x.number.num(), k_max_expanded_power) <= 0) {
          ExprRef acc = num(1);
          for (unsigned long k = mpz_get_ui(x.number.num()); k > 0 && !exhausted_; --k) acc = product(acc, base);
          return acc;
        }
        return sym_pow(std::move(base), e.args[1]);
      }
      case SymKind::Func: return sym_func(e.func, run(*e.args[0]));
      default: return ExprRef::share(&e);
    }
  }

  bool exhausted() const { return exhausted_; }

 private:
  // a * b with the sums of either side multiplied out one level; once the products run out the
  // result is only a placeholder, since the caller refuses the whole expansion.
  ExprRef product(const ExprRef& a, const ExprRef& b) {
    const std::vector<ExprRef> left = terms_of(a);
    const std::vector<ExprRef> right = terms_of(b);
    const std::uint64_t count = std::uint64_t{left.size()} * right.size();
    if (exhausted_ || count > products_left_) {
      exhausted_ = true;
      return a;
    }
    products_left_ -= count;
    std::vector<ExprRef> products;
    products.reserve(count);
    for (const ExprRef& s : left)
      for (const ExprRef& t : right) products.push_back(sym_mul({s, t}));
    return sym_add(std::move(products));
  }

  std::uint64_t products_left_ = k_max_term_products;
  bool exhausted_ = false;
};

Result<ExprRef, PyError> expand(const SymExpr& e) {
  Expansion expansion;
  ExprRef out = expansion.run(e);
  if (expansion.exhausted()) return sym_error_kind6("sympy.expand of more than 100000 term products");
  return out;
}

}  // namespace

Result<ExprRef, PyError> sym_expand(const SymExpr& e) { return expand(e); }

// --- Integration ---

namespace {

PyError non_polynomial() { return py_unsupported("integrate of a non-polynomial"); }

bool contains(const SymExpr& e, std::string_view var) {
  std::vector<PyValue> names;
  sym_free_symbols(e, names);
  for (const PyValue& n : names)
    if (n.str_view() == var) return true;
  return false;
}

// The antiderivative of sum c_k var**k, constant 0.
ExprRef sym_coeffs_antiderivative(const std::vector<ExprRef>& coeffs, std::string_view var) {
  std::vector<ExprRef> terms;
  terms.reserve(coeffs.size());
  for (std::size_t k = 0; k < coeffs.size(); ++k) {
    const auto power = static_cast<std::int64_t>(k + 1);
    ExprRef q = sym_mul({coeffs[k], num(1, power)});
    terms.push_back(sym_mul({std::move(q), sym_pow(sym_symbol(var), num(power))}));
  }
  return sym_add(std::move(terms));
}

// The antiderivative of C * f(u) with u linear in var, for f sin, cos, exp or a power of E; nothing
// for any other term.
std::optional<ExprRef> integrate_term(const ExprRef& t, std::string_view var) {
  std::vector<ExprRef> free;
  const SymExpr* inner = nullptr;
  for (const ExprRef& f : factors_of(t)) {
    if (!contains(*f, var)) {
      free.push_back(f);
    } else if (inner) {
      return std::nullopt;
    } else {
      inner = f.get();
    }
  }
  if (!inner) return std::nullopt;
  ExprRef u;
  SymFuncKind kind = SymFuncKind::Exp;
  if (inner->kind == SymKind::Pow && inner->args[0]->kind == SymKind::E) {
    u = inner->args[1];
  } else if (inner->kind == SymKind::Func &&
             (inner->func == SymFuncKind::Sin || inner->func == SymFuncKind::Cos || inner->func == SymFuncKind::Exp)) {
    u = inner->args[0];
    kind = inner->func;
  } else {
    return std::nullopt;
  }
  auto expanded = expand(*u);
  if (!expanded) return std::nullopt;
  auto linear = sym_to_poly(**expanded, var);
  if (!linear || linear->size() != 2 || (*linear)[1]->is_zero()) return std::nullopt;
  ExprRef g = kind == SymFuncKind::Sin   ? sym_neg(sym_func(SymFuncKind::Cos, u))
              : kind == SymFuncKind::Cos ? sym_func(SymFuncKind::Sin, u)
                                         : sym_func(SymFuncKind::Exp, u);
  return sym_div(sym_mul({sym_mul(std::move(free)), std::move(g)}), (*linear)[1]);
}

// One antiderivative of e in var, constant 0.
Result<ExprRef, PyError> sym_poly_integrate_expr(const SymExpr& e, std::string_view var) {
  auto expanded = expand(e);
  if (!expanded) return std::move(expanded).error();
  const ExprRef n = std::move(*expanded);
  if (auto coeffs = sym_to_poly(*n, var)) return sym_coeffs_antiderivative(*coeffs, var);
  std::vector<ExprRef> polynomial;
  std::vector<ExprRef> integrated;
  for (const ExprRef& t : terms_of(n)) {
    if (sym_to_poly(*t, var)) {
      polynomial.push_back(t);
      continue;
    }
    auto term = integrate_term(t, var);
    if (!term) return non_polynomial();
    integrated.push_back(std::move(*term));
  }
  if (!polynomial.empty()) {
    auto coeffs = sym_to_poly(*sym_add(std::move(polynomial)), var);
    if (!coeffs) return non_polynomial();
    integrated.push_back(sym_coeffs_antiderivative(*coeffs, var));
  }
  return sym_add(std::move(integrated));
}

}  // namespace

PyResult sym_integrate(const ExprRef& e, std::span<const PyValue> args) {
  if (args.empty()) return py_unsupported("integrate without a variable");
  ExprRef s = e;
  for (const PyValue& arg : args) {
    if (arg.is_tuple() && arg.tuple_items().size() == 3) {
      const std::span<const PyValue> bounds = arg.tuple_items();
      auto name = sym_value_as_variable(bounds[0]);
      if (!name) return std::move(name).error();
      auto lo = sym_from_value(bounds[1]);
      if (!lo) return std::move(lo).error();
      auto hi = sym_from_value(bounds[2]);
      if (!hi) return std::move(hi).error();
      auto f = sym_poly_integrate_expr(*s, name->str_view());
      if (!f) return std::move(f).error();
      const SymSubsPair at_hi[] = {{*name, std::move(*hi)}};
      const SymSubsPair at_lo[] = {{*name, std::move(*lo)}};
      auto upper = sym_subs(**f, at_hi);
      auto lower = sym_subs(**f, at_lo);
      if (!upper) return std::move(upper).error();
      if (!lower) return std::move(lower).error();
      s = sym_add({std::move(*upper), sym_neg(std::move(*lower))});
    } else {
      auto name = sym_value_as_variable(arg);
      if (!name) return std::move(name).error();
      auto f = sym_poly_integrate_expr(*s, name->str_view());
      if (!f) return std::move(f).error();
      s = std::move(*f);
    }
  }
  auto expanded = expand(*s);
  if (!expanded) return std::move(expanded).error();
  return sym_value(std::move(*expanded));
}

}  // namespace telvar
