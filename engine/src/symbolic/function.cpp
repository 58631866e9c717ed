// Expression functions: function values whose body is an expression, and the per-thread table
// that lets mpmath.diff and mpmath.taylor find the expression behind such a value without keeping
// the function alive.
//
// --- Conversions and errors ---
// --- The lambda-expression table ---
// --- Making and calling expression functions ---

#include <string>

#include "runtime/convert.h"
#include "symbolic/numeric.h"

namespace telvar {

// --- Conversions and errors ---

Result<std::vector<double>, PyError> sym_next_float(std::span<const PyValue> items) {
  std::vector<double> out;
  out.reserve(items.size());
  for (const PyValue& v : items) {
    auto d = py_to_f64(v);
    if (!d) return d.error();
    out.push_back(*d);
  }
  return out;
}

Result<std::vector<MpFloat>, PyError> sym_next_mpf(std::span<const PyValue> items) {
  std::vector<MpFloat> out;
  out.reserve(items.size());
  for (const PyValue& v : items) {
    auto x = mp_from_value(v);
    if (!x) return py_type_error("a number is required");
    out.push_back(std::move(*x));
  }
  return out;
}

std::optional<std::string_view> sym_find_special(const SymExpr& e) {
  if (e.kind == SymKind::ComplexInfinity) return "ComplexInfinity";
  if (e.kind == SymKind::NaN) return "NaN";
  for (const ExprRef& a : e.args)
    if (auto name = sym_find_special(*a)) return name;
  return std::nullopt;
}

PyError sym_not_real_error() { return py_value_error("the expression is not real there"); }

namespace {

PyError undefined_there(const char* error_name) {
  return py_value_error(std::string("the expression is not defined there (") + error_name + ")");
}

}  // namespace

PyError sym_eval_error(SymEvalError kind) {
  switch (kind) {
    case SymEvalError::ZeroDivision: return py_zero_division();
    case SymEvalError::Overflow: return undefined_there("OverflowError");
    case SymEvalError::Value: break;
    case SymEvalError::NotReal: return sym_not_real_error();
  }
  return undefined_there("ValueError");
}

PyError sym_call_eval_error(SymEvalError kind) {
  if (kind == SymEvalError::ZeroDivision) return undefined_there("ZeroDivisionError");
  return sym_eval_error(kind);
}

// --- The lambda-expression table ---

namespace {

struct LambdaEntry {
  ExprRef expression;
  PyWeakFunction function;  // never keeps the function alive
  std::vector<PyValue> names;
};

// Values never leave their thread, so the table needs no lock; lookups and registrations never
// call out while they walk it.
thread_local std::vector<LambdaEntry> t_lambdas;

// Drops the entries of released functions (keeping the order of the others), then appends one
// for `function` unless the table is full.
void register_lambda(const PyValue& function, const ExprFunction& f) {
  std::erase_if(t_lambdas, [](const LambdaEntry& e) { return e.function.expired(); });
  if (t_lambdas.size() >= k_lambda_table_max) return;
  t_lambdas.push_back({f.expression, PyWeakFunction(function), f.names});
}

}  // namespace

std::optional<SymLambda> sym_lambda_expr(const PyValue& f) {
  if (!f.is_function()) return std::nullopt;
  for (const LambdaEntry& e : t_lambdas)
    if (e.function.refers_to(f) && !e.function.expired()) return SymLambda{e.expression, e.names};
  return std::nullopt;
}

// --- Making and calling expression functions ---

PyResult ExprFunction::operator()(std::span<const PyValue> args) const { return expr_function_call(*this, args); }

Result<PyValue, PyError> sym_make_function(const ExprRef& expression, std::span<const PyValue> names) {
  std::vector<PyValue> free;
  sym_free_symbols(*expression, free);
  for (const PyValue& symbol : free) {
    bool known = false;
    for (const PyValue& name : names) known = known || name.str_view() == symbol.str_view();
    if (!known) return py_value_error("unexpected variable " + std::string(symbol.str_view()));
  }
  if (auto special = sym_find_special(*expression))
    return py_value_error("cannot evaluate " + std::string(*special));
  ExprFunction f{std::vector<PyValue>(names.begin(), names.end()), expression, mp_prec_get()};
  PyValue function = py_function_new(f);
  register_lambda(function, f);
  return function;
}

PyResult expr_function_call(const ExprFunction& f, std::span<const PyValue> args) {
  if (mp_prec_is_extended()) {
    auto values = sym_next_mpf(args);
    if (!values) return values.error();
    auto v = mp_eval_expr(*f.expression, MpEvalEnv{f.names, *values}, f.precision);
    if (!v) return sym_call_eval_error(static_cast<SymEvalError>(v.error()));
    return mp_value_from_bigfloat(std::move(*v));
  }
  auto values = sym_next_float(args);
  if (!values) return values.error();
  // The first parameter of a name takes its argument; one without an argument has no value.
  std::vector<SymBinding> bindings;
  const std::size_t bound = std::min(f.names.size(), values->size());
  bindings.reserve(bound);
  for (std::size_t i = 0; i < bound; ++i) bindings.emplace_back(f.names[i].str_view(), (*values)[i]);
  auto v = sym_expr_eval_f64_lenient(*f.expression, bindings);
  if (!v) return sym_call_eval_error(v.error());
  return py_float(*v);
}

}  // namespace telvar
