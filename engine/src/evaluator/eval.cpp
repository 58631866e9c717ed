// Walks a parsed expression and performs each step with the runtime's own operations, in Python's
// order of evaluation (left to right, short-circuits and chained comparisons as Python has them).
//
// --- CPython's words ---
// --- Scopes and limits ---
// --- Literals and names ---
// --- Displays ---
// --- Operators ---
// --- Subscripts and attributes ---
// --- Calls ---
// --- Lambdas ---
// --- Dispatch ---
// --- Entry points ---

#include <algorithm>
#include <charconv>
#include <climits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/num.h"
#include "runtime/bigint.h"
#include "runtime/bitwise.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"
#include "runtime/convert.h"
#include "runtime/methods.h"
#include "runtime/text.h"
#include "runtime/modules/pyfmt.h"
#include "runtime/modules/pymath.h"
#include "evaluator/bindings.h"
#include "evaluator/operators.h"
#include "evaluator/parser.h"
#include "evaluator/pyeval.h"
#include "base/unicode.h"

namespace telvar::pyeval {

namespace {

// --- CPython's words ---

// The runtime's ZeroDivision, Overflow and Index errors carry no text; a line of the evaluator prints
// the last line of CPython's traceback, so the operation that failed gives the words CPython uses.

bool is_floatish(const PyValue& v) { return v.is_float(); }

// "Fraction(n, 0)", the fraction CPython was about to make when its denominator came out zero:
// Fraction(n, 0) names its own numerator; a quotient cancels the dividend's numerator against the
// zero, which leaves its sign.
std::optional<std::string> fraction_words(const PyValue& numerator, bool quotient) {
  const std::optional<ExactRational> a = py_to_exact_ratio(numerator);
  if (!a) return std::nullopt;
  if (quotient) return "Fraction(" + std::to_string(a->sign()) + ", 0)";
  return "Fraction(" + pyfmt_bigint_text(a->num()) + ", 0)";
}

// The numerator of a text "n/0" as CPython writes the int it read: sign, no leading zeros or underscores.
std::string text_numerator(std::string_view text) {
  const std::size_t slash = text.find('/');
  std::string_view part = unicode::trim_white_space(text.substr(0, slash));
  std::string sign;
  if (!part.empty() && (part.front() == '-' || part.front() == '+')) {
    if (part.front() == '-') sign = "-";
    part.remove_prefix(1);
  }
  std::string digits;
  for (char c : part)
    if (c != '_' && !(digits.empty() && c == '0')) digits += c;
  if (digits.empty()) return "0";
  return sign + digits;
}

PyError binary_words(Op op, const PyValue& left, const PyValue& right, PyError error) {
  // mpmath's own errors carry no text in CPython either.
  if (left.is_mpf() || right.is_mpf()) return error;
  const bool floats = is_floatish(left) || is_floatish(right);
  const char* words = nullptr;
  if (error.kind == PyErrorKind::ZeroDivision) {
    if (op == Op::Pow) {
      words = left.is_fraction() ? "Fraction(1, 0)" : "0.0 cannot be raised to a negative power";
    } else if (left.is_complex() || right.is_complex()) {
      words = "complex division by zero";
    } else if (op == Op::TrueDiv && !floats && (left.is_fraction() || right.is_fraction())) {
      if (auto fraction = fraction_words(left, true)) error.message = *std::move(fraction);
    } else if (op == Op::TrueDiv) {
      words = floats ? "float division by zero" : "division by zero";
    } else if (op == Op::FloorDiv) {
      words = floats ? "float floor division by zero" : "integer division or modulo by zero";
    } else if (op == Op::Mod) {
      words = floats ? "float modulo" : "integer modulo by zero";
    }
  } else if (error.kind == PyErrorKind::Overflow) {
    if (op == Op::Pow && floats) {
      words = "(34, 'Numerical result out of range')";
    } else if (op == Op::TrueDiv && !floats && !left.is_fraction() && !right.is_fraction()) {
      words = "integer division result too large for a float";
    } else {
      words = "int too large to convert to float";
    }
  }
  if (words) error.message = words;
  return error;
}

// Operations Python has on these operands that the runtime does not: text formatting with %, and
// repetition of a tuple or by a bool.
std::optional<PyError> outside_operation(Op op, const PyValue& left, const PyValue& right) {
  if (op == Op::Mod && left.is_str()) return py_unsupported("printf-style formatting (str % values)");
  if (op != Op::Mul) return std::nullopt;
  const auto sequence = [](const PyValue& v) { return v.is_str() || v.is_list() || v.is_tuple(); };
  const auto count = [](const PyValue& v) { return v.is_int() || v.is_bool(); };
  if ((sequence(left) && count(right)) || (count(left) && sequence(right))) {
    const PyValue& s = sequence(left) ? left : right;
    return py_unsupported(s.is_tuple() ? "repetition of a tuple" : "repetition by a bool");
  }
  return std::nullopt;
}

std::string_view index_words(const PyValue& sequence) {
  if (sequence.is_list()) return "list index out of range";
  if (sequence.is_tuple()) return "tuple index out of range";
  if (sequence.is_str()) return "string index out of range";
  if (sequence.is_match()) return "no such group";
  return "index out of range";
}

PyError call_words(std::string_view name, std::span<const PyValue> args, PyError error) {
  const bool floats = std::any_of(args.begin(), args.end(), is_floatish);
  const char* words = nullptr;
  if (error.kind == PyErrorKind::Overflow) {
    if (name == "Fraction") {
      words = "cannot convert Infinity to integer ratio";
    } else if (std::any_of(args.begin(), args.end(), [](const PyValue& v) { return v.is_bigint(); })) {
      words = "int too large to convert to float";
    } else if (name.starts_with("math.")) {
      words = "math range error";
    } else if (name == "int" || name == "round") {
      words = "cannot convert float infinity to integer";
    } else if (name == "pow" && floats) {
      words = "(34, 'Numerical result out of range')";
    } else {
      words = "int too large to convert to float";
    }
  } else if (error.kind == PyErrorKind::ZeroDivision) {
    if (name == "divmod") {
      words = floats ? "float divmod()" : "integer division or modulo by zero";
    } else if (name == "pow") {
      words = "0.0 cannot be raised to a negative power";
    } else if (name == "Fraction" && args.size() == 2) {
      if (auto fraction = fraction_words(args[0], false)) error.message = *std::move(fraction);
    } else if (name == "Fraction" && args.size() == 1 && args[0].is_str()) {
      error.message = "Fraction(" + text_numerator(args[0].str_view()) + ", 0)";
    } else if (name.starts_with("math.")) {
      words = "float division by zero";
    }
  } else if (error.kind == PyErrorKind::Index) {
    words = "index out of range";
  }
  if (words) error.message = words;
  return error;
}

// --- Scopes and limits ---

// The parameters of one running lambda call, and the scope the lambda was made in.
struct Scope {
  const Node* lambda;
  std::vector<PyValue> values;
  std::shared_ptr<const Scope> parent;
};

// Nested evaluation steps beyond this fail with RecursionError instead of exhausting the stack. A
// step costs about 200 bytes of stack and a lambda call (which counts as k_lambda_call_steps more)
// about 800, so the deepest evaluation stays well inside a 1 MB stack.
constexpr int k_max_eval_depth = 1500;
constexpr int k_lambda_call_steps = 4;
thread_local int t_eval_depth = 0;

class DepthGuard {
 public:
  explicit DepthGuard(int steps = 1) : steps_(steps) { t_eval_depth += steps; }
  ~DepthGuard() { t_eval_depth -= steps_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool exceeded() const { return t_eval_depth > k_max_eval_depth; }

 private:
  int steps_;
};

PyError recursion_error() { return py_other_error("RecursionError: maximum recursion depth exceeded"); }

// Python's built-in names and the modules this evaluator may learn: until an area binds them they
// answer Unsupported, not NameError.
constexpr std::string_view k_python_names[] = {
    "abs",      "aiter",     "all",       "anext",      "any",      "ascii",     "bin",         "bool",
    "breakpoint", "bytearray", "bytes",   "callable",   "chr",      "classmethod", "compile",   "complex",
    "delattr",  "dict",      "dir",       "divmod",     "enumerate", "eval",     "exec",        "filter",
    "float",    "format",    "frozenset", "getattr",    "globals",  "hasattr",   "hash",        "help",
    "hex",      "id",        "input",     "int",        "isinstance", "issubclass", "iter",     "len",
    "list",     "locals",    "map",       "max",        "memoryview", "min",     "next",        "object",
    "oct",      "open",      "ord",       "pow",        "print",    "property",  "range",       "repr",
    "reversed", "round",     "set",       "setattr",    "slice",    "sorted",    "staticmethod", "str",
    "sum",      "super",     "tuple",     "type",       "vars",     "zip",       "Ellipsis",    "NotImplemented",
    "math",     "cmath",     "re",        "mpmath",     "Fraction", "heapq",     "itertools"};

bool is_python_name(std::string_view name) {
  return std::find(std::begin(k_python_names), std::end(k_python_names), name) != std::end(k_python_names);
}

struct LambdaState;

class Evaluator {
 public:
  Evaluator(std::shared_ptr<const Ast> ast, std::shared_ptr<const Scope> scope)
      : ast_(std::move(ast)), scope_(std::move(scope)) {}

  PyResult eval(int index);

 private:
  const Node& node(int index) const { return ast_->at(index); }

  const PyValue* local(std::string_view name) const;
  std::string module_path(const Node& n) const;
  PyResult bound_value(std::string_view name);
  PyResult bound_value(const Binding& binding);
  Result<std::vector<PyValue>, PyError> eval_all(std::span<const int> kids, std::size_t first, std::size_t last);
  std::optional<PyResult> of_zip(const Node& n, std::string_view callee);
  Result<std::optional<std::int64_t>, PyError> slice_bound(int index);

  // The steps of eval, one per node kind.
  [[gnu::noinline]] PyResult int_literal(const Node& n);
  [[gnu::noinline]] PyResult float_literal(const Node& n);
  [[gnu::noinline]] PyResult name(const Node& n);
  [[gnu::noinline]] PyResult sequence(const Node& n);
  [[gnu::noinline]] PyResult dict(const Node& n);
  [[gnu::noinline]] PyResult unary(const Node& n);
  [[gnu::noinline]] PyResult binary(const Node& n);
  [[gnu::noinline]] PyResult bool_op(const Node& n);
  [[gnu::noinline]] PyResult compare(const Node& n);
  [[gnu::noinline]] PyResult if_else(const Node& n);
  [[gnu::noinline]] PyResult subscript(const Node& n);
  [[gnu::noinline]] PyResult attribute(const Node& n);
  [[gnu::noinline]] PyResult call(const Node& n);
  [[gnu::noinline]] PyResult make_lambda(int index);

  std::shared_ptr<const Ast> ast_;
  std::shared_ptr<const Scope> scope_;
};

// --- Literals and names ---

PyResult Evaluator::int_literal(const Node& n) {
  if (n.base == 10 && n.text().size() <= 18) {
    std::int64_t v = 0;
    std::from_chars(n.text().data(), n.text().data() + n.text().size(), v);
    return py_int(v);
  }
  Mpz z;
  // The tree keeps a NUL after every text.
  if (mpz_set_str(z.raw(), n.text().data(), n.base) != 0) throw Defect("integer literal the lexer let through");
  return py_int_from_bigint_checked(z.raw());
}

PyResult Evaluator::float_literal(const Node& n) {
  const std::optional<double> x = num_read_decimal(n.text());
  if (!x) throw Defect("float literal the lexer let through: " + std::string(n.text()));
  return n.kind == NodeKind::Float ? py_float(*x) : py_complex(0.0, *x);
}

// The value of a parameter of an enclosing lambda, innermost first, or null.
const PyValue* Evaluator::local(std::string_view name) const {
  for (const Scope* s = scope_.get(); s; s = s->parent.get()) {
    const std::span<const std::string_view> names = s->lambda->names();
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (names[k] == name) return &s->values[k];
    }
  }
  return nullptr;
}

// The dotted name of a registered module ("math", or "mpmath.mp" when a module registers one
// inside it) when `n` names one (and no lambda parameter hides it); empty otherwise.
std::string Evaluator::module_path(const Node& n) const {
  std::string path;
  if (n.kind == NodeKind::Name) {
    if (local(n.text())) return {};
    path.assign(n.text());
  } else if (n.kind == NodeKind::Attribute) {
    path = module_path(node(n.kids()[0]));
    if (path.empty()) return {};
    path += '.';
    path += n.text();
  } else {
    return {};
  }
  return bindings().is_module(path) ? path : std::string{};
}

// A bound name used as a value: a constant, or a function wrapped as a Function value.
PyResult Evaluator::bound_value(std::string_view qualified) {
  const Binding* b = bindings().find(qualified);
  if (!b) return py_unsupported(std::string(qualified));
  return bound_value(*b);
}

PyResult Evaluator::bound_value(const Binding& b) {
  if (b.constant) return b.constant();
  const CallAdapter adapter = b.call;
  const std::string_view stored = b.name;
  return py_function_new([adapter, stored](std::span<const PyValue> args) -> PyResult {
    return adapter(CallArgs{stored, args, {}});
  });
}

PyResult Evaluator::name(const Node& n) {
  if (const PyValue* v = local(n.text())) return *v;
  const Bindings& table = bindings();
  if (table.is_module(n.text())) return py_unsupported("module " + std::string(n.text()) + " as a value");
  if (const Binding* b = table.find(n.text())) return bound_value(*b);
  if (is_python_name(n.text())) return py_unsupported("name " + std::string(n.text()));
  return py_other_error("NameError: name '" + std::string(n.text()) + "' is not defined");
}

// --- Displays ---

Result<std::vector<PyValue>, PyError> Evaluator::eval_all(std::span<const int> kids, std::size_t first,
                                                          std::size_t last) {
  std::vector<PyValue> values;
  values.reserve(last - first);
  for (std::size_t k = first; k < last; ++k) {
    auto v = eval(kids[k]);
    if (!v) return std::move(v).error();
    values.push_back(std::move(*v));
  }
  return values;
}

PyResult Evaluator::sequence(const Node& n) {
  auto items = eval_all(n.kids(), 0, n.kids().size());
  if (!items) return std::move(items).error();
  if (n.kind == NodeKind::Tuple) return py_tuple_new(std::move(*items));
  if (n.kind == NodeKind::List) return py_list_new(std::move(*items));
  return py_set_of(std::move(*items));
}

// Pairs are stored one by one, so a repeated key keeps its first place and takes the last value.
PyResult Evaluator::dict(const Node& n) {
  PyValue d = py_dict_new({});
  for (std::size_t k = 0; k + 1 < n.kids().size(); k += 2) {
    auto key = eval(n.kids()[k]);
    if (!key) return key;
    auto value = eval(n.kids()[k + 1]);
    if (!value) return value;
    auto stored = py_setitem(d, *key, std::move(*value));
    if (!stored) return stored;
  }
  return d;
}

// --- Operators ---

PyResult Evaluator::unary(const Node& n) {
  auto operand = eval(n.kids()[0]);
  if (!operand) return operand;
  if (n.op == Op::Not) return py_bool(!py_truthy(*operand));
  return apply_unary(n.op, *operand);
}

PyResult Evaluator::binary(const Node& n) {
  auto left = eval(n.kids()[0]);
  if (!left) return left;
  auto right = eval(n.kids()[1]);
  if (!right) return right;
  auto r = apply_binary(n.op, *left, *right);
  if (!r && r.error().message.empty()) return binary_words(n.op, *left, *right, std::move(r).error());
  if (!r && r.error().kind == PyErrorKind::Type) {
    if (auto refused = outside_operation(n.op, *left, *right)) return *std::move(refused);
  }
  return r;
}

// `and` gives the first false operand, `or` the first true one, else the last operand.
PyResult Evaluator::bool_op(const Node& n) {
  const bool want = n.op == Op::Or;
  for (std::size_t k = 0;; ++k) {
    auto v = eval(n.kids()[k]);
    if (!v || k + 1 == n.kids().size() || py_truthy(*v) == want) return v;
  }
}

// a < b < c is a < b and b < c with b evaluated once; the first false link ends the chain.
PyResult Evaluator::compare(const Node& n) {
  auto left = eval(n.kids()[0]);
  if (!left) return left;
  PyValue current = std::move(*left);
  for (std::size_t k = 0; k < n.ops().size(); ++k) {
    auto right = eval(n.kids()[k + 1]);
    if (!right) return right;
    auto r = apply_compare(n.ops()[k], current, *right);
    if (!r || k + 1 == n.ops().size() || !py_truthy(*r)) return r;
    current = std::move(*right);
  }
  return py_bool(true);
}

PyResult Evaluator::if_else(const Node& n) {
  auto condition = eval(n.kids()[1]);
  if (!condition) return condition;
  return eval(py_truthy(*condition) ? n.kids()[0] : n.kids()[2]);
}

// --- Subscripts and attributes ---

// A slice bound: absent or None is no bound; an integer beyond 64 bits is clamped as Python does.
Result<std::optional<std::int64_t>, PyError> Evaluator::slice_bound(int index) {
  if (index == k_absent) return std::optional<std::int64_t>{};
  auto v = eval(index);
  if (!v) return std::move(v).error();
  if (v->is_none()) return std::optional<std::int64_t>{};
  if (v->is_bigint()) return std::optional<std::int64_t>{v->as_bigint().sign() < 0 ? INT64_MIN : INT64_MAX};
  if (!v->is_int() && !v->is_bool()) {
    return py_type_error("slice indices must be integers or None or have an __index__ method");
  }
  return std::optional<std::int64_t>{v->as_int()};
}

PyResult Evaluator::subscript(const Node& n) {
  auto value = eval(n.kids()[0]);
  if (!value) return value;
  const Node& index = node(n.kids()[1]);
  if (index.kind != NodeKind::Slice) {
    auto key = eval(n.kids()[1]);
    if (!key) return key;
    auto item = py_getitem(*value, *key);
    if (!item && item.error().kind == PyErrorKind::Index && item.error().message.empty()) {
      return PyError{PyErrorKind::Index, std::string(index_words(*value))};
    }
    return item;
  }
  auto start = slice_bound(index.kids()[0]);
  if (!start) return std::move(start).error();
  auto stop = slice_bound(index.kids()[1]);
  if (!stop) return std::move(stop).error();
  if (index.kids()[2] != k_absent) {
    auto step = eval(index.kids()[2]);
    if (!step) return step;
    // The runtime's slices have no step; a step of 1 is the same slice.
    if (!step->is_none() && !(step->is_int() && step->as_int() == 1)) return py_unsupported("slice with a step");
  }
  return py_slice(*value, *start, *stop);
}

PyResult Evaluator::attribute(const Node& n) {
  const std::string owner = module_path(node(n.kids()[0]));
  if (!owner.empty()) return bound_value(owner + "." + std::string(n.text()));
  auto value = eval(n.kids()[0]);
  if (!value) return value;
  const AttributeAdapter adapter = bindings().find_attribute(n.text());
  if (!adapter) return py_unsupported("attribute ." + std::string(n.text()));
  return adapter(*value);
}

// --- Calls ---

// dict(zip(...)) and list(zip(...)) of the built-in zip: the dict is filled from the columns with no
// pair made between, and the zip's fresh List is the list (list() would copy it). Nothing for any
// other call.
std::optional<PyResult> Evaluator::of_zip(const Node& n, std::string_view callee) {
  if ((callee != "dict" && callee != "list") || n.kids().size() != 2 || !n.names().empty()) return std::nullopt;
  const Node& inner = node(n.kids()[1]);
  if (inner.kind != NodeKind::Call || !inner.names().empty()) return std::nullopt;
  const Node& zip = node(inner.kids()[0]);
  if (zip.kind != NodeKind::Name || zip.text() != "zip" || local(zip.text())) return std::nullopt;
  const Binding* binding = bindings().find("zip");
  if (!binding || !binding->call) return std::nullopt;
  auto columns = eval_all(inner.kids(), 1, inner.kids().size());
  if (!columns) return PyResult(std::move(columns).error());
  return callee == "dict" ? py_dict_zip(*columns) : py_zip(*columns);
}

PyResult Evaluator::call(const Node& n) {
  const Node& callee = node(n.kids()[0]);
  const std::size_t positional_end = n.kids().size() - n.names().size();
  const Bindings& table = bindings();

  // A built-in or module function takes keyword arguments through its adapter.
  std::string qualified;
  const Binding* binding = nullptr;
  if (callee.kind == NodeKind::Name && !local(callee.text())) {
    qualified.assign(callee.text());
    binding = table.find(qualified);
  } else if (callee.kind == NodeKind::Attribute) {
    const std::string owner = module_path(node(callee.kids()[0]));
    if (!owner.empty()) {
      qualified = owner + "." + std::string(callee.text());
      binding = table.find(qualified);
      if (!binding) {
        // The math module converts its argument before it looks at the name: an unknown function
        // of a text answers the conversion's error.
        if (owner == "math" && positional_end == 2 && n.names().empty()) {
          auto arg = eval(n.kids()[1]);
          if (!arg) return arg;
          return pymath_call1(callee.text(), *arg);
        }
        return py_unsupported(qualified);
      }
    }
  }
  if (binding && binding->call) {
    if (std::optional<PyResult> fused = of_zip(n, qualified)) return *std::move(fused);
    auto args = eval_all(n.kids(), 1, positional_end);
    if (!args) return std::move(args).error();
    std::vector<Keyword> keywords;
    keywords.reserve(n.names().size());
    for (std::size_t k = 0; k < n.names().size(); ++k) {
      auto v = eval(n.kids()[positional_end + k]);
      if (!v) return v;
      keywords.push_back(Keyword{n.names()[k], std::move(*v)});
    }
    auto r = binding->call(CallArgs{binding->name, *args, keywords});
    if (!r && r.error().message.empty()) return call_words(binding->name, *args, std::move(r).error());
    return r;
  }

  // receiver.method(args): the runtime's method dispatch, positional arguments only.
  const bool is_method = callee.kind == NodeKind::Attribute && qualified.empty();
  auto target = is_method ? eval(callee.kids()[0]) : eval(n.kids()[0]);
  if (!target) return target;
  auto args = eval_all(n.kids(), 1, positional_end);
  if (!args) return std::move(args).error();
  if (!n.names().empty()) {
    return py_unsupported(is_method ? "keyword arguments of method ." + std::string(callee.text())
                                    : std::string("keyword arguments of a function value"));
  }
  if (is_method) {
    auto r = py_call_method(*target, callee.text(), *args);
    if (!r && r.error().kind == PyErrorKind::Index && r.error().message.empty() && target->is_match())
      return PyError{PyErrorKind::Index, "no such group"};
    if (!r && r.error().kind == PyErrorKind::Index && r.error().message.empty() && callee.text() == "pop" &&
        target->is_list()) {
      const auto length = py_len(*target);
      const bool empty = length && length->is_int() && length->as_int() == 0;
      return PyError{PyErrorKind::Index, empty ? "pop from empty list" : "pop index out of range"};
    }
    return r;
  }
  return py_call(*target, *args);
}

// --- Lambdas ---

struct LambdaState {
  std::shared_ptr<const Ast> ast;
  int index;
  std::shared_ptr<const Scope> scope;
};

// CPython's words for a call with the wrong number of arguments.
PyError lambda_arity_error(const Node& lambda, std::size_t given) {
  const std::span<const std::string_view> names = lambda.names();
  if (given > names.size()) {
    const std::size_t n = names.size();
    return py_type_error("<lambda>() takes " + std::to_string(n) + " positional argument" + (n == 1 ? "" : "s") +
                         " but " + std::to_string(given) + (given == 1 ? " was" : " were") + " given");
  }
  const std::size_t missing = names.size() - given;
  std::string list;
  for (std::size_t k = given; k < names.size(); ++k) {
    if (k > given) list += missing == 2 ? " and " : (k + 1 == names.size() ? ", and " : ", ");
    list += '\'';
    list += names[k];
    list += '\'';
  }
  return py_type_error("<lambda>() missing " + std::to_string(missing) + " required positional argument" +
                       (missing == 1 ? "" : "s") + ": " + list);
}

PyResult call_lambda(const LambdaState& state, std::span<const PyValue> args) {
  const Node& lambda = state.ast->at(state.index);
  if (args.size() != lambda.names().size()) return lambda_arity_error(lambda, args.size());
  DepthGuard depth(k_lambda_call_steps);
  if (depth.exceeded()) return recursion_error();
  auto scope = std::make_shared<Scope>(Scope{&lambda, {args.begin(), args.end()}, state.scope});
  return Evaluator(state.ast, std::move(scope)).eval(lambda.kids()[0]);
}

PyResult Evaluator::make_lambda(int index) {
  LambdaState state{ast_, index, scope_};
  return py_function_new([state = std::move(state)](std::span<const PyValue> args) -> PyResult {
    return call_lambda(state, args);
  });
}

// --- Dispatch ---

// Each kind has its own out-of-line step so that the frame of the recursive dispatcher stays small:
// deep expressions and recursive lambdas then need little stack per level.
PyResult Evaluator::eval(int index) {
  DepthGuard depth;
  if (depth.exceeded()) return recursion_error();
  const Node& n = node(index);
  switch (n.kind) {
    case NodeKind::Int: return int_literal(n);
    case NodeKind::Float:
    case NodeKind::Imag: return float_literal(n);
    case NodeKind::Str: return py_str_new(n.text());
    case NodeKind::Const: return n.op == Op::True ? py_bool(true) : n.op == Op::False ? py_bool(false) : py_none();
    case NodeKind::Name: return name(n);
    case NodeKind::Tuple:
    case NodeKind::List:
    case NodeKind::Set: return sequence(n);
    case NodeKind::Dict: return dict(n);
    case NodeKind::Unary: return unary(n);
    case NodeKind::Binary: return binary(n);
    case NodeKind::BoolOp: return bool_op(n);
    case NodeKind::Compare: return compare(n);
    case NodeKind::IfElse: return if_else(n);
    case NodeKind::Subscript: return subscript(n);
    case NodeKind::Slice: return py_unsupported("slice in a tuple index");
    case NodeKind::Attribute: return attribute(n);
    case NodeKind::Call: return call(n);
    case NodeKind::Lambda: return make_lambda(index);
  }
  throw Defect("unknown node kind");
}

}  // namespace

// --- Entry points ---

PyResult pyeval(std::string_view source) {
  if (!unicode::utf8_valid(source)) return py_other_error("SyntaxError: invalid syntax");
  auto ast = parse(source);
  if (!ast) return std::move(ast).error();
  auto shared = std::make_shared<const Ast>(std::move(*ast));
  const int root = shared->root;
  return Evaluator(std::move(shared), nullptr).eval(root);
}

std::string error_line(const PyError& error) {
  const char* name = "";
  switch (error.kind) {
    case PyErrorKind::Value: name = "ValueError"; break;
    case PyErrorKind::ZeroDivision: name = "ZeroDivisionError"; break;
    case PyErrorKind::Overflow: name = "OverflowError"; break;
    case PyErrorKind::Type: name = "TypeError"; break;
    case PyErrorKind::Key: name = "KeyError"; break;
    case PyErrorKind::Index: name = "IndexError"; break;
    case PyErrorKind::Unsupported: name = "Unsupported"; break;
    case PyErrorKind::Memory: name = "MemoryError"; break;
    case PyErrorKind::Other: return error.message;  // it begins with the exception's name
  }
  if (error.message.empty()) return name;
  return std::string(name) + ": " + error.message;
}

std::string pyeval_line(std::string_view source) {
  // An allocation the system refuses (an address-space limit below the runtime's own bound) is this
  // line's MemoryError, as the bound's own refusal is.
  try {
    const PyResult r = pyeval(source);
    if (!r) return error_line(r.error());
    auto text = py_repr_checked(*r);
    return text ? *std::move(text) : error_line(text.error());
  } catch (const std::bad_alloc&) {
    return "MemoryError";
  }
}

}  // namespace telvar::pyeval
