// Function values: exact values at rational multiples of pi, sign rules and inverse pairs.
#include "symbolic/sym.h"
#include "symbolic/sym_internal.h"

namespace telvar {

using namespace sym_detail;

// Reduces a function applied to an argument to a simpler known form. sym_func settles infinity and
// NaN first, then tries exact values, sign rules and inverse pairs for the given kind, and builds
// a plain node through sym_func_node when none applies. The sign rules call sym_func again on the
// negated argument, so they depend on sym_negated_if_negative not flipping it back. The
// trigonometric kinds get their exact values from sym_sin_pi, with cosine read as a shifted sine.
ExprRef sym_number_abs(const ExactRational& q) {
  ExactRational r;
  mpq_abs(r.raw(), q.get());
  return sym_number(std::move(r));
}

bool sym_is_negative(const SymExpr& x) {
  // The sign is read from how the term is written, not from its value: -x counts as negative
  // whatever x stands for.
  if (sym_term_split_coeff(x).first.sign() < 0) return true;
  if (x.kind != SymKind::Add) return false;
  // A sum takes the sign of its first term that is not a number, so 1 - x is negative and x - 1 is
  // not.
  for (const ExprRef& t : x.args)
    if (!t->is_number()) return sym_term_split_coeff(*t).first.sign() < 0;
  return false;
}

std::optional<ExprRef> sym_negated_if_negative(const SymExpr& x) {
  if (!sym_is_negative(x)) return std::nullopt;
  // When both signs read as negative, the callers would flip x to -x and back without end if the
  // order did not settle on one.
  ExprRef y = sym_neg(sym_expr_clone(x));
  // Of x and -x that both read as negative, the smaller one under the node order is kept.
  if (sym_is_negative(*y) && sym_expr_cmp(*y, x) > 0) return std::nullopt;
  return y;
}

// Gives sin(c*pi) exactly by folding c into [0, 1/2]. For c = -1/4 the remainder is 7/4; taking
// off 1 flips the sign and leaves 3/4; the mirror step makes it 1/4, so the result is -sqrt(2)/2.
std::optional<ExprRef> sym_sin_pi(const ExactRational& c) {
  // r = c mod 2, in [0, 2).
  mpz_t den2, rem;
  mpz_init(den2);
  mpz_init(rem);
  mpz_mul_2exp(den2, c.den(), 1);
  // Floor division keeps the remainder from going negative for negative c. It differs from the
  // numerator by a multiple of the denominator, so the fraction stays in lowest terms.
  mpz_fdiv_r(rem, c.num(), den2);
  ExactRational r(rem, c.den());
  mpz_clear(den2);
  mpz_clear(rem);
  long sign = 1;
  // Uses sin(t + pi) = -sin(t).
  if (mpq_cmp_ui(r.get(), 1, 1) >= 0) {
    sign = -1;
    mpq_sub(r.raw(), r.get(), ExactRational(1).get());
  }
  // Uses sin(pi - t) = sin(t), so the sign stays as it is.
  if (mpq_cmp_ui(r.get(), 1, 2) > 0) mpq_sub(r.raw(), ExactRational(1).get(), r.get());
  const auto half_root = [](std::int64_t n) { return sym_mul({sym_pow(num(n), num(1, 2)), sym_pow(num(2), num(-1))}); };
  ExprRef value;
  if (r.is_zero()) {
    value = num(0);
  } else if (mpq_cmp_ui(r.get(), 1, 6) == 0) {
    value = num(1, 2);
  } else if (mpq_cmp_ui(r.get(), 1, 4) == 0) {
    value = half_root(2);
  } else if (mpq_cmp_ui(r.get(), 1, 3) == 0) {
    value = half_root(3);
  } else if (mpq_cmp_ui(r.get(), 1, 2) == 0) {
    value = num(1);
  } else {
    // Other angles, such as pi/5, have no entry here and stay as function nodes in trig.
    return std::nullopt;
  }
  return sym_mul({num(sign), std::move(value)});
}

namespace {

// The rational c with x = c*pi, when x has that form.
std::optional<ExactRational> pi_coefficient(const SymExpr& x) {
  if (x.is_zero()) return ExactRational();
  if (x.kind == SymKind::Pi) return ExactRational(1);
  if (x.kind == SymKind::Mul && x.args.size() == 2 && x.args[0]->is_number() && x.args[1]->kind == SymKind::Pi)
    return x.args[0]->number;
  return std::nullopt;
}

ExprRef func_node(SymFuncKind kind, ExprRef x) { return sym_func_node(kind, std::move(x)); }

ExprRef pi_over(std::int64_t n) { return sym_div(sym_atom(SymKind::Pi), num(n)); }

ExprRef trig(SymFuncKind kind, ExprRef x) {
  if (auto c = pi_coefficient(*x)) {
    auto s = sym_sin_pi(*c);
    // cos(t) = sin(t + pi/2). For c = 1/3 this looks up 5/6, which folds to 1/6 and gives 1/2.
    auto k = sym_sin_pi(q_add(*c, ExactRational(1, 2)));
    if (s && k) {
      switch (kind) {
        case SymFuncKind::Sin: return std::move(*s);
        case SymFuncKind::Cos: return std::move(*k);
        // At a pole the result is zoo, so none of these quotients divides by zero.
        case SymFuncKind::Tan: return (*k)->is_zero() ? sym_atom(SymKind::ComplexInfinity) : sym_div(*s, *k);
        case SymFuncKind::Sec: return (*k)->is_zero() ? sym_atom(SymKind::ComplexInfinity) : sym_div(num(1), *k);
        case SymFuncKind::Csc: return (*s)->is_zero() ? sym_atom(SymKind::ComplexInfinity) : sym_div(num(1), *s);
        default: return (*s)->is_zero() ? sym_atom(SymKind::ComplexInfinity) : sym_div(*k, *s);
      }
    }
  }
  if (auto y = sym_negated_if_negative(*x)) {
    const bool even = kind == SymFuncKind::Cos || kind == SymFuncKind::Sec;
    ExprRef f = sym_func(kind, std::move(*y));
    return even ? f : sym_neg(std::move(f));
  }
  return func_node(kind, std::move(x));
}

// asin and atan: exact at 0 and +-1 (the value at 1 is pi/den), odd otherwise.
ExprRef odd_inverse(SymFuncKind kind, ExprRef x, std::int64_t den) {
  if (x->is_zero()) return num(0);
  if (is_num(*x, 1)) return pi_over(den);
  if (is_num(*x, -1)) return sym_neg(pi_over(den));
  if (auto y = sym_negated_if_negative(*x)) return sym_neg(sym_func(kind, std::move(*y)));
  return func_node(kind, std::move(x));
}

}  // namespace

// Wraps the argument as it stands, with no simplification.
ExprRef sym_func_node(SymFuncKind kind, ExprRef arg) {
  auto* e = new SymExpr(SymKind::Func);
  e->func = kind;
  e->args.push_back(std::move(arg));
  return ExprRef::adopt(e);
}

ExprRef sym_func(SymFuncKind kind, ExprRef x) {
  if (x->kind == SymKind::ComplexInfinity) {
    return kind == SymFuncKind::Log || kind == SymFuncKind::Abs ? std::move(x) : sym_atom(SymKind::NaN);
  }
  if (x->kind == SymKind::NaN) return x;
  switch (kind) {
    case SymFuncKind::Sin:
    case SymFuncKind::Cos:
    case SymFuncKind::Tan:
    case SymFuncKind::Sec:
    case SymFuncKind::Csc:
    case SymFuncKind::Cot: return trig(kind, std::move(x));
    case SymFuncKind::Asin: return odd_inverse(kind, std::move(x), 2);
    case SymFuncKind::Atan: return odd_inverse(kind, std::move(x), 4);
    case SymFuncKind::Acos:
      if (x->is_zero()) return pi_over(2);
      if (is_num(*x, 1)) return num(0);
      if (is_num(*x, -1)) return sym_atom(SymKind::Pi);
      // There is no sign rule here because acos is neither odd nor even: acos(-x) is pi - acos(x).
      return func_node(kind, std::move(x));
    case SymFuncKind::Sinh:
    case SymFuncKind::Tanh:
      if (x->is_zero()) return num(0);
      if (auto y = sym_negated_if_negative(*x)) return sym_neg(sym_func(kind, std::move(*y)));
      return func_node(kind, std::move(x));
    case SymFuncKind::Cosh:
      if (x->is_zero()) return num(1);
      if (auto y = sym_negated_if_negative(*x)) return sym_func(kind, std::move(*y));
      return func_node(kind, std::move(x));
    case SymFuncKind::Exp:
      if (x->is_zero()) return num(1);
      if (is_num(*x, 1)) return sym_atom(SymKind::E);
      if (x->kind == SymKind::Func && x->func == SymFuncKind::Log) return x->args[0];
      return func_node(kind, std::move(x));
    case SymFuncKind::Log:
      if (is_num(*x, 1)) return num(0);
      if (x->is_zero()) return sym_atom(SymKind::ComplexInfinity);
      if (x->kind == SymKind::E) return num(1);
      if (x->kind == SymKind::Func && x->func == SymFuncKind::Exp) return x->args[0];
      return func_node(kind, std::move(x));
    case SymFuncKind::Abs:
      if (x->is_number()) return sym_number_abs(x->number);
      if (auto y = sym_negated_if_negative(*x)) return sym_func(kind, std::move(*y));
      // An even power of a real base is never negative, so the absolute value changes nothing.
      if (x->kind == SymKind::Pow && is_int_number(*x->args[1]) && mpz_even_p(x->args[1]->number.num())) return x;
      if (x->kind == SymKind::Func && x->func == SymFuncKind::Abs) return x;
      return func_node(kind, std::move(x));
  }
  return func_node(kind, std::move(x));
}

}  // namespace telvar
