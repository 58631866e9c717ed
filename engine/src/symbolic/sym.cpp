/*
 * Builds expression nodes, converts runtime values into them, and does exact polynomial arithmetic
 * on rational coefficients. A polynomial is a vector of coefficients by ascending power, and the
 * operations work on such plain vectors before wrapping the result. Apart from negation they
 * finish in make_poly, which removes trailing zeros, so the length gives the degree and the last
 * entry is the leading coefficient. Division, gcd and the square-free routines depend on that form
 * because they divide by the last entry. Operands are shared and stay unchanged; results are new
 * objects.
 */
#include "symbolic/sym.h"

// --- Names ---
// --- Building nodes ---
// --- Conversions ---
// --- Operations awaiting the algebra ---
// --- Services of the expression methods ---
// --- Polynomials with rational coefficients ---

#include <cmath>

namespace telvar {

// --- Names ---

const char* sym_func_name(SymFuncKind kind) {
  // Indexed by the enum value without a range check, so the names must stay in the order of
  // SymFuncKind.
  static constexpr const char* k_names[] = {"sin",  "cos",  "tan",  "sec", "csc", "cot", "asin", "acos",
                                            "atan", "sinh", "cosh", "tanh", "exp", "log", "Abs"};
  return k_names[static_cast<int>(kind)];
}

// --- Building nodes ---

ExprRef sym_number(ExactRational value) {
  // The fields are filled in before adopt, because an ExprRef gives only const access to its node.
  auto* e = new SymExpr(SymKind::Number);
  e->number = std::move(value);
  return ExprRef::adopt(e);
}

ExprRef sym_symbol(std::string_view name) {
  auto* e = new SymExpr(SymKind::Symbol);
  e->name = py_str_new(name);
  return ExprRef::adopt(e);
}

ExprRef sym_atom(SymKind kind) { return ExprRef::adopt(new SymExpr(kind)); }

ExprRef sym_node(SymKind kind, std::vector<ExprRef> args) {
  auto* e = new SymExpr(kind);
  e->args = std::move(args);
  return ExprRef::adopt(e);
}

// --- Conversions ---

ExprRef py_to_expr(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int: return sym_number(ExactRational(v.as_int()));
    case PyKind::BigInt: {
      mpz_t one;
      mpz_init_set_ui(one, 1);
      ExprRef e = sym_number(ExactRational(v.as_mpz(), one));
      mpz_clear(one);
      return e;
    }
    case PyKind::Float: {
      // Infinities and NaN have no exact ratio, so they give the null handle; mpq_set_d may only
      // be given finite values.
      if (!std::isfinite(v.as_float())) return {};
      ExactRational q;
      // The conversion keeps the double's exact binary value: 0.5 becomes 1/2, but 0.1 becomes
      // 3602879701896397/36028797018963968 and not 1/10.
      mpq_set_d(q.raw(), v.as_float());
      return sym_number(std::move(q));
    }
    case PyKind::Fraction: return sym_number(v.as_fraction());
    case PyKind::Expr: return ExprRef::share(&py_as_expr(v));
    default: return {};
  }
}

Result<ExprRef, PyError> sym_from_value(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int:
    case PyKind::BigInt:
    case PyKind::Fraction:
    case PyKind::Float:
    case PyKind::Expr:
      // A null handle here means an infinite or NaN Float, which then ends in the same type error
      // as an unsupported kind.
      if (ExprRef e = py_to_expr(v)) return e;
      break;
    case PyKind::Poly: return sym_poly_as_expr(py_as_poly(v));
    default: break;
  }
  return py_type_error(std::string("cannot use ") + py_type_name(v.kind()) + " as an expression");
}

PyValue sym_value(ExprRef e) { return PyValue::from_ref(PyKind::Expr, std::move(e)); }
PyValue sym_poly_value(PolyRef p) { return PyValue::from_ref(PyKind::Poly, std::move(p)); }

// --- Operations awaiting the algebra ---

PolyRef sym_poly_neg(const SymPoly& p) {
  auto* q = new SymPoly();
  q->gen = p.gen;
  q->coeffs.reserve(p.coeffs.size());
  // Negation turns no coefficient into zero, so a trimmed input stays trimmed and make_poly is not
  // needed.
  for (const ExactRational& c : p.coeffs) {
    ExactRational n = c;
    mpq_neg(n.raw(), n.get());
    q->coeffs.push_back(std::move(n));
  }
  // The irrational form is negated along with the rational one, so the result has the same form as
  // its source.
  if (p.expr_coeffs) {
    q->expr_coeffs.emplace();
    for (const ExprRef& c : *p.expr_coeffs) q->expr_coeffs->push_back(sym_neg(c));
  }
  return PolyRef::adopt(q);
}

PyError sym_type_error(std::string message) { return py_type_error(std::move(message)); }
PyError sym_eval_needs_point() { return py_type_error("eval() needs a point"); }

// --- Services of the expression methods ---

Result<PyValue, PyError> sym_value_as_variable(const PyValue& v) {
  if (v.is_str()) return v;
  if (v.is_expr() && py_as_expr(v).kind == SymKind::Symbol) return py_as_expr(v).name;
  return py_type_error("a variable is expected");
}

Result<std::vector<SymSubsPair>, PyError> sym_subs_pairs(const PyValue& dict) {
  // The loop runs over its own copy of the entries, not over the Dict's storage.
  const std::vector<PyPair> entries = *dict.dict_read();
  std::vector<SymSubsPair> pairs;
  pairs.reserve(entries.size());
  for (const PyPair& entry : entries) {
    auto name = sym_value_as_variable(entry.first);
    if (!name) return name.error();
    auto value = sym_from_value(entry.second);
    if (!value) return value.error();
    pairs.push_back({std::move(*name), std::move(*value)});
  }
  return pairs;
}

// Compares whole nodes on the way down, so x + y is not found in x + y + z, although each of its
// symbols is.
bool sym_has(const SymExpr& e, const SymExpr& target) {
  if (sym_expr_eq(e, target)) return true;
  for (const ExprRef& a : e.args)
    if (sym_has(*a, target)) return true;
  return false;
}

// --- Polynomials with rational coefficients ---

namespace {

using Coeffs = std::vector<ExactRational>;

// The zero polynomial has no coefficients; no other one ends in a zero.
void trim(Coeffs& c) {
  while (!c.empty() && c.back().is_zero()) c.pop_back();
}

PolyRef make_poly(Coeffs c, const PyValue& gen) {
  trim(c);
  auto* p = new SymPoly();
  p->coeffs = std::move(c);
  p->gen = gen;
  return PolyRef::adopt(p);
}

ExactRational mul(const ExactRational& a, const ExactRational& b) {
  ExactRational r;
  mpq_mul(r.raw(), a.get(), b.get());
  return r;
}

// Needs a trimmed vector, since the inverse of a zero last entry does not exist. [2, 4] is
// multiplied by 1/4 and becomes [1/2, 1].
Coeffs monic(Coeffs c) {
  if (c.empty()) return c;
  ExactRational inv;
  mpq_inv(inv.raw(), c.back().get());
  for (ExactRational& x : c) x = mul(x, inv);
  return c;
}

// Entry k moves down to k - 1 multiplied by k: [5, 3, 2] becomes [3, 4]. A constant gives the
// empty vector, which is zero.
Coeffs derivative(const Coeffs& c) {
  Coeffs d;
  for (std::size_t k = 1; k < c.size(); ++k) d.push_back(mul(c[k], ExactRational(static_cast<std::int64_t>(k))));
  trim(d);
  return d;
}

// The shorter side is padded with zeros, and the trim is needed because equal leading terms
// cancel.
Coeffs subtract(Coeffs a, const Coeffs& b) {
  if (a.size() < b.size()) a.resize(b.size());
  for (std::size_t k = 0; k < b.size(); ++k) mpq_sub(a[k].raw(), a[k].get(), b[k].get());
  trim(a);
  return a;
}

// Long division by a non-zero b: (quotient, remainder).
std::pair<Coeffs, Coeffs> divmod(const Coeffs& a, const Coeffs& b) {
  // Each step cancels the highest remaining term of r. For x**2 - 1 by x - 1, a = [-1, 0, 1] and b
  // = [-1, 1] give c = 1 at k = 1, leaving r = [-1, 1, 0], then c = 1 at k = 0, leaving zeros: the
  // quotient is [1, 1] and the remainder is empty.
  const std::size_t m = b.size();
  if (a.size() < m) return {Coeffs(), a};
  Coeffs r = a;
  Coeffs q(a.size() - m + 1);
  // Testing k before lowering it lets the unsigned index reach 0 without wrapping.
  for (std::size_t k = a.size() - m + 1; k-- > 0;) {
    ExactRational c;
    mpq_div(c.raw(), r[k + m - 1].get(), b.back().get());
    for (std::size_t j = 0; j < m; ++j) {
      const ExactRational t = mul(c, b[j]);
      mpq_sub(r[k + j].raw(), r[k + j].get(), t.get());
    }
    q[k] = std::move(c);
  }
  trim(q);
  trim(r);
  return {std::move(q), std::move(r)};
}

// Schoolbook product; either factor zero gives zero.
Coeffs times(const Coeffs& a, const Coeffs& b) {
  // Without this exit two empty factors would make the size 0 + 0 - 1 wrap around.
  if (a.empty() || b.empty()) return Coeffs();
  Coeffs out(a.size() + b.size() - 1);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) mpq_add(out[i + j].raw(), out[i + j].get(), mul(a[i], b[j]).get());
  trim(out);
  return out;
}

Coeffs quotient(const Coeffs& a, const Coeffs& b) { return divmod(a, b).first; }

// Monic greatest common divisor (Euclid with exact remainders).
Coeffs gcd(Coeffs a, Coeffs b) {
  // Each remainder is shorter than its divisor, so the loop ends. With one operand zero the result
  // is the other made monic, and with both zero it is zero.
  while (!b.empty()) {
    Coeffs r = divmod(a, b).second;
    a = std::move(b);
    b = std::move(r);
  }
  return monic(std::move(a));
}

}  // namespace

PolyRef sym_poly_from_coeffs(std::vector<ExactRational> coeffs, const PyValue& gen) {
  return make_poly(std::move(coeffs), gen);
}

// Leading terms may cancel, as in (x + 1) + (-x), and make_poly then shortens the result to [1].
// The generator of b is not compared with that of a.
PolyRef sym_poly_add(const SymPoly& a, const SymPoly& b) {
  Coeffs c = a.coeffs;
  if (c.size() < b.coeffs.size()) c.resize(b.coeffs.size());
  for (std::size_t k = 0; k < b.coeffs.size(); ++k) mpq_add(c[k].raw(), c[k].get(), b.coeffs[k].get());
  return make_poly(std::move(c), a.gen);
}

PolyRef sym_poly_mul(const SymPoly& a, const SymPoly& b) { return make_poly(times(a.coeffs, b.coeffs), a.gen); }

PolyRef sym_poly_pow(const SymPoly& a, std::uint32_t n) {
  // Starting from 1 makes the power 0 give 1 for any a, the zero polynomial included.
  Coeffs c{ExactRational(1)};
  for (std::uint32_t i = 0; i < n; ++i) c = times(c, a.coeffs);
  return make_poly(std::move(c), a.gen);
}

std::pair<PolyRef, PolyRef> sym_poly_divmod(const SymPoly& a, const SymPoly& b) {
  auto [q, r] = divmod(a.coeffs, b.coeffs);
  return {make_poly(std::move(q), a.gen), make_poly(std::move(r), a.gen)};
}

PolyRef sym_poly_gcd(const SymPoly& a, const SymPoly& b) { return make_poly(gcd(a.coeffs, b.coeffs), a.gen); }

PolyRef sym_poly_diff(const SymPoly& a) { return make_poly(derivative(a.coeffs), a.gen); }

PolyRef sym_poly_integrate(const SymPoly& a) {
  Coeffs c;
  // The leading zero is the constant of integration and moves each coefficient up one power: [2,
  // 6] becomes [0, 2, 3]. The zero polynomial gets none and stays empty.
  if (!a.coeffs.empty()) c.emplace_back();
  for (std::size_t k = 0; k < a.coeffs.size(); ++k) {
    ExactRational x;
    mpq_div(x.raw(), a.coeffs[k].get(), ExactRational(static_cast<std::int64_t>(k + 1)).get());
    c.push_back(std::move(x));
  }
  return make_poly(std::move(c), a.gen);
}

PolyRef sym_poly_monic(const SymPoly& a) { return make_poly(monic(a.coeffs), a.gen); }

// A factor of multiplicity m occurs m - 1 times in gcd(a, a'), so dividing by it leaves each
// factor once: (x - 1)**2 * (x + 2) becomes (x - 1) * (x + 2). Constants return early; a non-zero
// one gives 1.
PolyRef sym_poly_sqf_part(const SymPoly& a) {
  if (a.coeffs.size() <= 1) return make_poly(monic(a.coeffs), a.gen);
  return make_poly(monic(quotient(a.coeffs, gcd(a.coeffs, derivative(a.coeffs)))), a.gen);
}

SymSqfList sym_poly_sqf_list(const SymPoly& a) {
  SymSqfList out;
  if (a.coeffs.empty()) return out;
  // The leading coefficient is kept apart because the factors are monic. The zero polynomial has
  // already returned, with coefficient 0 and no factors.
  out.coeff = a.coeffs.back();
  if (a.coeffs.size() == 1) return out;
  // Yun's algorithm on the monic f: each step splits off the factors of the next multiplicity.
  const Coeffs f = monic(a.coeffs);
  const Coeffs df = derivative(f);
  const Coeffs g = gcd(f, df);
  Coeffs w = quotient(f, g);
  Coeffs y = quotient(df, g);
  Coeffs z = subtract(y, derivative(w));
  // At step i, w still holds the factors of multiplicity i or more, and h takes out those of
  // exactly i. For x**3 + x**2, w = x**2 + x and z = x + 1 give h = x + 1 at i = 1; then w = x and
  // z = 0 give h = x at i = 2, and w = 1 ends the loop.
  for (std::uint32_t i = 1; w.size() >= 2; ++i) {
    Coeffs h = gcd(w, z);
    w = quotient(w, h);
    y = quotient(z, h);
    z = subtract(y, derivative(w));
    // A constant h means that no factor has this multiplicity; it is left out, but i still
    // advances.
    if (h.size() >= 2) out.factors.push_back({make_poly(std::move(h), a.gen), i});
  }
  return out;
}

std::vector<PyValue> sym_sqf_list_value(std::span<const SymSqfFactor> factors) {
  std::vector<PyValue> out;
  out.reserve(factors.size());
  for (const SymSqfFactor& f : factors)
    out.push_back(py_tuple_new({sym_poly_value(f.poly), py_int(static_cast<std::int64_t>(f.multiplicity))}));
  return out;
}

std::vector<ExactRational> sym_poly_all_coeffs(std::span<const ExactRational> coeffs) {
  if (coeffs.empty()) return std::vector<ExactRational>(1);
  return std::vector<ExactRational>(coeffs.rbegin(), coeffs.rend());
}

std::vector<PyValue> sym_coeffs_to_list(std::span<const ExactRational> coeffs) {
  std::vector<PyValue> out;
  out.reserve(coeffs.size());
  for (const ExactRational& c : coeffs)
    out.push_back(c.is_integer() ? py_int_from_bigint(c.num()) : py_fraction(c));
  return out;
}

// For [1, 2, 3] at x = 2 the accumulator goes 3, then 3*2 + 2 = 8, then 8*2 + 1 = 17. With no
// coefficients it stays 0.
ExactRational sym_poly_eval_rational(std::span<const ExactRational> coeffs, const ExactRational& x) {
  ExactRational acc;
  for (auto c = coeffs.rbegin(); c != coeffs.rend(); ++c) {
    mpq_mul(acc.raw(), acc.get(), x.get());
    mpq_add(acc.raw(), acc.get(), c->get());
  }
  return acc;
}

}  // namespace telvar
