// The text form of an expression, and the expression of a polynomial that a Poly value shows.
#include <algorithm>

#include "runtime/text.h"
#include "symbolic/sym.h"
#include "symbolic/sym_internal.h"

namespace telvar {

using namespace sym_detail;

// Only a symbol, or a symbol raised to a number, has a degree of its own; a product adds up its
// factors, so 3*x**2*y gives 0 + 2 + 1 = 3. Sums, functions and powers of anything else count as
// 0, and so sort level with plain numbers.
ExactRational sym_print_degree(const SymExpr& e) {
  switch (e.kind) {
    case SymKind::Symbol: return ExactRational(1);
    case SymKind::Pow:
      if (e.args[0]->kind == SymKind::Symbol && e.args[1]->is_number()) return e.args[1]->number;
      return ExactRational();
    case SymKind::Mul: {
      ExactRational d;
      for (const ExprRef& f : e.args) mpq_add(d.raw(), d.get(), sym_print_degree(*f).get());
      return d;
    }
    default: return ExactRational();
  }
}

namespace {

void print(std::string& out, const SymExpr& e);

void print_sum(std::string& out, const SymExpr& e) {
  // Higher degree first; within a degree a number goes last; otherwise the canonical order.
  struct Term {
    // Borrowed from e.args, which stays alive for the whole call.
    const SymExpr* e;
    ExactRational degree;
  };
  std::vector<Term> terms;
  terms.reserve(e.args.size());
  for (const ExprRef& t : e.args) terms.push_back({t.get(), sym_print_degree(*t)});
  std::stable_sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) {
    const int c = mpq_cmp(a.degree.get(), b.degree.get());
    if (c != 0) return c > 0;
    return !a.e->is_number() && b.e->is_number();
  });
  // Each term is written in place, so the whole text stays under the bound as it grows; a negative
  // one then takes " - " for " + -".
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const std::size_t at = out.size();
    if (i > 0) out += " + ";
    print(out, *terms[i].e);
    // The term starts at at + 3, just after " + ". The length test covers a term that added no
    // text because the byte bound was reached. With x and -2*y, "x + -2*y" becomes "x - 2*y".
    if (i > 0 && out.size() > at + 3 && out[at + 3] == '-') out.replace(at, 4, " - ");
  }
}

// mpz_sizeinbase leaves out the sign and the terminator, hence the 2 extra bytes, and it may be
// one digit too high, so the string is cut back to its real length.
std::string mpz_text(mpz_srcptr z) {
  std::string s(mpz_sizeinbase(z, 10) + 2, '\0');
  mpz_get_str(s.data(), 10, z);
  s.resize(std::char_traits<char>::length(s.c_str()));
  return s;
}

void print_factor(std::string& out, const SymExpr& f) {
  if (f.kind == SymKind::Add) out += '(';
  print(out, f);
  if (f.kind == SymKind::Add) out += ')';
}

// Splits the product into a numerator and a denominator: the coefficient gives a part to each, and
// factors with a negative numeric exponent go below. For -2/3 * x * y**-1 the sign is written
// first, then "2*x", then "/(3*y)", which gives "-2*x/(3*y)".
void print_product(std::string& out, const SymExpr& e) {
  const auto [c, rest] = sym_term_split_coeff(e);
  std::vector<ExprRef> factors;
  if (rest->kind == SymKind::Mul) {
    factors = rest->args;
  } else {
    factors.push_back(rest);
  }
  std::vector<ExprRef> numer;
  std::vector<ExprRef> denom;
  for (const ExprRef& f : factors) {
    if (f->kind == SymKind::Pow && f->args[1]->is_number() && f->args[1]->number.sign() < 0) {
      // The exponent's sign is flipped because the slash already expresses it: x**-2 is written
      // below as x**2.
      denom.push_back(sym_pow(f->args[0], sym_number(q_neg(f->args[1]->number))));
    } else {
      numer.push_back(f);
    }
  }
  if (c.sign() < 0) out += '-';
  // The factors joined by '*', the coefficient's part first.
  const auto factors_to = [&out](mpz_srcptr coeff, bool with_coeff, const std::vector<ExprRef>& rest) {
    if (with_coeff) out += mpz_text(coeff);
    for (std::size_t i = 0; i < rest.size(); ++i) {
      if (with_coeff || i > 0) out += '*';
      print_factor(out, *rest[i]);
    }
  };
  mpz_t p;
  mpz_init(p);
  mpz_abs(p, c.num());
  // A coefficient of 1 is left out unless the numerator would then be empty: x**-1 * y**-1 needs
  // its 1 to print as "1/(x*y)".
  factors_to(p, mpz_cmp_ui(p, 1) != 0 || numer.empty(), numer);
  mpz_clear(p);
  const bool den_coeff = mpz_cmp_ui(c.den(), 1) != 0;
  const std::size_t below = denom.size() + (den_coeff ? 1 : 0);
  if (below == 0) return;
  // Two or more items below need brackets, because a/b*c would read as (a/b)*c.
  out += below == 1 ? "/" : "/(";
  factors_to(c.den(), den_coeff, denom);
  if (below > 1) out += ')';
}

// Exponents 1/2, -1/2 and -1 have their own forms: sqrt(x), 1/sqrt(x) and 1/x. Otherwise the
// exponent goes bare after "**" when it is a whole number from 0 up, a symbol, pi or E, and in
// brackets when it is anything else, as in x**(-2) or x**(2/3).
void print_power(std::string& out, const SymExpr& e) {
  const SymExpr& b = *e.args[0];
  const SymExpr& x = *e.args[1];
  // A base needs brackets when "**" would bind to only part of its text: (-2)**x, (1/2)**x, (x +
  // 1)**2. A power as base needs them too, since x**y**z reads as x**(y**z).
  const bool wrap = b.kind == SymKind::Add || b.kind == SymKind::Mul || b.kind == SymKind::Pow ||
                    (b.is_number() && (b.number.sign() < 0 || !b.number.is_integer()));
  const auto base_text = [&] {
    if (wrap) out += '(';
    print(out, b);
    if (wrap) out += ')';
  };
  const auto root = [&](const char* open) {
    out += open;
    print(out, b);
    out += ')';
  };
  if (x.is_number()) {
    if (is_num(x, 1, 2)) return root("sqrt(");
    if (is_num(x, -1, 2)) return root("1/sqrt(");
    if (is_num(x, -1)) {
      out += "1/";
      return base_text();
    }
    base_text();
    if (x.number.is_integer() && x.number.sign() >= 0) {
      out += "**";
      out += x.number.to_string();
      return;
    }
  } else {
    base_text();
    if (x.kind == SymKind::Pi || x.kind == SymKind::E || x.kind == SymKind::Symbol) {
      out += "**";
      print(out, x);
      return;
    }
  }
  out += "**(";
  print(out, x);
  out += ')';
}

// The room is tested on entry to each node. Once it runs out deeper nodes add no text, but the
// callers still write their separators and closing brackets.
void print(std::string& out, const SymExpr& e) {
  // An expression shares its parts, so its text can be far larger than the expression: it stops at
  // the byte bound of texts (the runtime's writer then reports it cut).
  if (!py_text_room(out, 64)) return;
  switch (e.kind) {
    case SymKind::Number: out += e.number.to_string(); return;
    case SymKind::Pi: out += "pi"; return;
    case SymKind::E: out += "E"; return;
    case SymKind::Symbol: out += e.name.str_view(); return;
    case SymKind::ComplexInfinity: out += "zoo"; return;
    case SymKind::NaN: out += "nan"; return;
    case SymKind::Func:
      out += sym_func_name(e.func);
      out += '(';
      print(out, *e.args[0]);
      out += ')';
      return;
    case SymKind::Add: return print_sum(out, e);
    case SymKind::Mul: return print_product(out, e);
    case SymKind::Pow: return print_power(out, e);
  }
}

}  // namespace

void sym_expr_print(std::string& out, const SymExpr& e) { print(out, e); }

std::string sym_expr_str(const SymExpr& e) {
  std::string out;
  print(out, e);
  return out;
}

// When expr_coeffs is set it takes the place of coeffs. Zero rational coefficients are skipped,
// and a polynomial with no terms left becomes the empty sum, which is 0. All the powers are built
// on the same symbol node x.
ExprRef sym_poly_as_expr(const SymPoly& p) {
  auto* gen = new SymExpr(SymKind::Symbol);
  gen->name = p.gen;  // shares the generator's text
  const ExprRef x = ExprRef::adopt(gen);
  std::vector<ExprRef> terms;
  if (p.expr_coeffs) {
    terms.reserve(p.expr_coeffs->size());
    for (std::size_t i = 0; i < p.expr_coeffs->size(); ++i)
      terms.push_back(sym_mul2((*p.expr_coeffs)[i], sym_pow(x, num(static_cast<std::int64_t>(i)))));
  } else {
    terms.reserve(p.coeffs.size());
    for (std::size_t i = 0; i < p.coeffs.size(); ++i)
      if (!p.coeffs[i].is_zero())
        terms.push_back(sym_mul2(sym_number(p.coeffs[i]), sym_pow(x, num(static_cast<std::int64_t>(i)))));
  }
  return sym_add(std::move(terms));
}

}  // namespace telvar
