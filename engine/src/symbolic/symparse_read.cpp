// The reader of typed formulas (symparse.h): hand-typed notations rewritten into the expression
// syntax, then tokenized, parsed, bounded and converted into a canonical expression.
//
// --- Tables ---
// --- Rewrites ---
// --- Conversion ---
// --- Reader ---
#include <array>
#include <cmath>
#include <optional>

#include "base/num.h"
#include "base/unicode.h"
#include "runtime/modules/pyfrac.h"
#include "runtime/modules/pyre.h"
#include "runtime/text.h"
#include "symbolic/symparse.h"

namespace telvar {

// --- Tables ---

namespace {

// Longest first, table order among names of one length: the alternation of the function-power
// pattern tries them in this order.
struct FunctionName {
  std::string_view name;
  std::optional<SymFuncKind> kind;  // nothing: the square root
};
constexpr std::array<FunctionName, 19> k_functions = {{
    {"arcsin", SymFuncKind::Asin}, {"arccos", SymFuncKind::Acos}, {"arctan", SymFuncKind::Atan},
    {"sinh", SymFuncKind::Sinh},   {"cosh", SymFuncKind::Cosh},   {"tanh", SymFuncKind::Tanh},
    {"asin", SymFuncKind::Asin},   {"acos", SymFuncKind::Acos},   {"atan", SymFuncKind::Atan},
    {"sqrt", std::nullopt},        {"sin", SymFuncKind::Sin},     {"cos", SymFuncKind::Cos},
    {"tan", SymFuncKind::Tan},     {"sec", SymFuncKind::Sec},     {"csc", SymFuncKind::Csc},
    {"cot", SymFuncKind::Cot},     {"exp", SymFuncKind::Exp},     {"log", SymFuncKind::Log},
    {"ln", SymFuncKind::Log},
}};

// Exact, case-sensitive lookup. The pointer leads into the constant table, so it stays valid for
// the whole run; nullptr means the word is no function name.
const FunctionName* find_function(std::string_view name) {
  for (const FunctionName& f : k_functions)
    if (f.name == name) return &f;
  return nullptr;
}

constexpr std::size_t k_max_chars = 300;
constexpr std::uint64_t k_max_tree_size = 159;
constexpr double k_max_exponent = 64.0;
constexpr int k_max_function_powers = 4;

constexpr std::string_view k_word_pattern = "[A-Za-z_]+";
// The lookahead keeps exponents of numbers whole: "2x" becomes "2*x" and "2e" becomes "2*e", but
// in "2e3" and "2e-3" the e belongs to the number and gets no "*".
constexpr std::string_view k_digit_letter_pattern = R"((\d)\s*(?![eE][-+]?\d)([A-Za-z(]))";
constexpr std::string_view k_closing_bracket_pattern = R"(\)\s*([A-Za-z0-9(]))";

const char* const k_missing = "the expression is missing or too long";

// --- Rewrites ---

// The compiled form of one of the reader's own patterns; they always compile.
const PyPattern& fixed_pattern(std::string_view pattern, PyValue& holder) {
  PyResult compiled = pyre_compile(pattern);
  if (!compiled) throw Defect("a fixed pattern");
  // The returned reference points into the value held by `holder`, so the caller must keep
  // `holder` alive for as long as it uses the pattern.
  holder = std::move(*compiled);
  return py_as_pattern(holder);
}

}  // namespace

std::string symparse_fixed_regex(std::string_view pattern, std::string_view replacement, std::string text) {
  PyValue holder;
  const PyPattern& compiled = fixed_pattern(pattern, holder);
  PyResult out = pyre_sub(compiled, py_str_new(replacement), py_str_new(text));
  if (!out || !out->is_str()) return text;
  return std::string(out->str_view());
}

namespace {

// The search resumes behind the inserted text, so a replacement is never replaced again. `from`
// must not be empty: it would match at each position and the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string function_power_pattern() {
  std::string pattern = R"(\b()";
  for (std::size_t k = 0; k < k_functions.size(); ++k) {
    if (k) pattern += '|';
    pattern += k_functions[k].name;
  }
  // Group 1 is the function and group 2 an exponent of plain digits, so a signed power such as
  // sin**-1(x) does not match. The \b at the front keeps "sin" from matching inside "arcsin".
  pattern += R"()\s*\*\*\s*(\d+)\s*\()";
  return pattern;
}

// sin**2(x) becomes (sin(x))**2, at most k_max_function_powers times.
std::string rewrite_function_powers(std::string text) {
  static const std::string pattern = function_power_pattern();
  PyValue holder;
  const PyPattern& compiled = fixed_pattern(pattern, holder);
  // Each pass searches from the start again, which also reaches nested powers: sin**2(cos**2(x))
  // becomes (sin(cos**2(x)))**2 and then (sin((cos(x))**2))**2. A fifth power stays as typed.
  for (int n = 0; n < k_max_function_powers; ++n) {
    PyResult found = pyre_match(compiled, "search", py_str_new(text), 0);
    if (!found || found->is_none()) break;
    const PyMatchSpans& spans = py_as_match(*found).spans;
    const std::size_t open = spans[0].end - 1;  // the match ends with its opening bracket
    int depth = 0;
    std::size_t close = std::string::npos;
    // The scan starts on the opening bracket itself, so the depth goes to 1 first and returns to 0
    // at its partner. Without a partner the rewriting stops and the text goes on as it is.
    for (std::size_t k = open; k < text.size(); ++k) {
      if (text[k] == '(') ++depth;
      if (text[k] == ')' && --depth == 0) {
        close = k;
        break;
      }
    }
    if (close == std::string::npos) break;
    // For 2*sin**2(x)+1 the pieces are "2*", "(", "sin", "(x)", ")**", "2" and "+1", giving
    // 2*(sin(x))**2+1.
    std::string next = text.substr(0, spans[0].start);
    next += '(';
    next.append(text, spans[1].start, spans[1].end - spans[1].start);
    next.append(text, open, close + 1 - open);
    next += ")**";
    next.append(text, spans[2].start, spans[2].end - spans[2].start);
    next.append(text, close + 1);
    text = std::move(next);
  }
  return text;
}

// Words that stand for a value, so a bracket after them means a product. "pi" must be listed
// because its letters are not among those that rewrite_words splits.
bool is_symbol_word(std::string_view w) { return w == "x" || w == "y" || w == "z" || w == "t" || w == "e" || w == "pi"; }

// Implicit products inside words: xy becomes x*y, and a symbol before a bracket gets a "*".
std::string rewrite_words(std::string text) {
  PyValue holder;
  const PyPattern& compiled = fixed_pattern(k_word_pattern, holder);
  auto words = pyre_captures_all(compiled, text);
  if (!words) return text;
  std::string out;
  std::size_t copied = 0;
  for (std::size_t k = 0; k < words->size(); ++k) {
    const PyMatchSpan& span = (*words)[k][0];
    out.append(text, copied, span.start - copied);
    copied = span.end;
    const std::string_view word = std::string_view(text).substr(span.start, span.end - span.start);
    // Only a bracket directly after the word counts; with a space between them no "*" is added
    // here.
    const bool bracket = span.end < text.size() && text[span.end] == '(';
    if (find_function(word)) {
      out += word;
    } else if (is_symbol_word(word)) {
      out += word;
      if (bracket) out += '*';
    } else if (word.find_first_not_of("xyzte") == std::string_view::npos) {
      // "xyz" becomes x*y*z, and "xy(" becomes x*y*( with the star for the bracket added below.
      for (std::size_t c = 0; c < word.size(); ++c) {
        if (c) out += '*';
        out += word[c];
      }
      if (bracket) out += '*';
    } else {
      // An unknown word stays whole, so that the conversion can name it as typed: "theta" is
      // refused as theta, not as a product of letters.
      out += word;
    }
  }
  out.append(text, copied);
  return out;
}

// --- Conversion ---

std::string unsupported(std::string_view typed) { return "unsupported syntax in " + py_str_repr(typed); }

}  // namespace

bool symparse_has_undefined(const SymExpr& e) {
  if (e.kind == SymKind::ComplexInfinity || e.kind == SymKind::NaN) return true;
  for (const ExprRef& a : e.args)
    if (symparse_has_undefined(*a)) return true;
  return false;
}

std::optional<double> symparse_exponent_bound(const SymExpr& e) {
  std::vector<PyValue> names;
  // An exponent with a symbol has no fixed size and gives nothing, which the caller takes as no
  // limit: x**y passes.
  sym_free_symbols(e, names);
  if (!names.empty()) return std::nullopt;
  const std::optional<double> v = sym_expr_eval_f64(e);
  if (!v) return std::nullopt;
  return std::fabs(*v);
}

Result<ExprRef, std::string> symparse_to_expr(const SymParseNode& node, std::string_view typed) {
  switch (node.kind) {
    case SymParseKind::Int: {
      // An integer is the rational n/1. An mpz_t has no destructor, so `one` has to be cleared by
      // hand.
      mpz_t one;
      mpz_init_set_ui(one, 1);
      ExprRef e = sym_number(ExactRational(node.integer.get(), one));
      mpz_clear(one);
      return e;
    }
    case SymParseKind::Float: {
      if (!std::isfinite(node.real)) return unsupported(typed);
      // The exact value is taken from the decimal text of the double: 0.1 becomes 1/10 and not the
      // nearby binary fraction. Infinity has no such value and is refused first.
      auto q = pyfrac_parse_decimal(py_float_repr(node.real));
      if (!q) return unsupported(typed);
      return sym_number(std::move(*q));
    }
    case SymParseKind::Constant:
    case SymParseKind::Opaque: return unsupported(typed);
    case SymParseKind::Name: {
      const std::string& n = node.name;
      if (n == "x" || n == "y" || n == "z" || n == "t") return sym_symbol(n);
      if (n == "e") return sym_atom(SymKind::E);
      if (n == "pi") return sym_atom(SymKind::Pi);
      return "unknown name " + py_str_repr(n) + " (this capability uses x, y, z, t)";
    }
    case SymParseKind::Unary: {
      auto operand = symparse_to_expr(*node.left, typed);
      if (!operand || node.op == '+') return operand;
      return sym_neg(std::move(*operand));
    }
    case SymParseKind::BinOp: {
      // The left side is converted first, so its message wins when both sides are refused.
      auto left = symparse_to_expr(*node.left, typed);
      if (!left) return left;
      auto right = symparse_to_expr(*node.right, typed);
      if (!right) return right;
      switch (node.op) {
        case '+': return sym_add2(std::move(*left), std::move(*right));
        case '-': return sym_sub(std::move(*left), std::move(*right));
        case '*': return sym_mul2(std::move(*left), std::move(*right));
        case '/':
          if ((*right)->is_zero()) return std::string("division by zero in the expression");
          return sym_div(std::move(*left), std::move(*right));
        default: {
          // The size is checked before the power is built. 64 and -64 pass, 65 and -65 are
          // refused.
          const std::optional<double> bound = symparse_exponent_bound(**right);
          if (bound && *bound > k_max_exponent) return std::string("exponents are limited to 64 in size");
          return sym_pow(std::move(*left), std::move(*right));
        }
      }
    }
    case SymParseKind::Call: {
      const FunctionName* f = find_function(node.name);
      // A stored size other than 0 means keyword arguments. These are refused, as is a second
      // argument such as the base in log(x, 2).
      if (!f || node.args.size() != 1 || node.size != 0) return unsupported(typed);
      auto arg = symparse_to_expr(node.args[0], typed);
      if (!arg) return arg;
      if (!f->kind) return sym_sqrt(std::move(*arg));
      return sym_func(*f->kind, std::move(*arg));
    }
  }
  return unsupported(typed);
}

// --- Reader ---

Result<ExprRef, std::string> symparse_read(std::string_view text) {
  const std::string_view trimmed = unicode::trim_white_space(text);
  // The limit counts the characters of the untrimmed text, so surrounding spaces use it up too.
  if (trimmed.empty() || unicode::utf8_count(text) > k_max_chars) return std::string(k_missing);
  std::string s(trimmed);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> k_rewrites = {{
      {"^", "**"},
      {"\u2212", "-"},
      {"\u00b7", "*"},
      {"\u00d7", "*"},
      {"\u03c0", "pi"},
      {"\u00b2", "**2"},
      {"\u00b3", "**3"},
      {"\u03b8", "theta"},
      {"{", "("},
      {"}", ")"},
      {"[", "("},
      {"]", ")"},
  }};
  for (const auto& [from, to] : k_rewrites) replace_all(s, from, to);
  // This must run before the digit rule, which would turn sin**2(x) into sin**2*(x) and lose the
  // argument. It relies on the table above having made "**2" out of a superscript.
  s = rewrite_function_powers(std::move(s));
  s = rewrite_words(std::move(s));
  s = symparse_fixed_regex(k_digit_letter_pattern, R"(\1*\2)", std::move(s));
  s = symparse_fixed_regex(k_closing_bracket_pattern, R"()*\1)", std::move(s));

  auto tokens = symparse_tokenize(s);
  std::optional<SymParseNode> tree;
  if (tokens) tree = symparse_parse(*tokens);
  if (!tree) return "cannot read the expression " + py_str_repr(text);
  // Checked before the conversion, so that an oversized tree costs no symbolic work; a size of
  // exactly 159 passes.
  if (symparse_tree_size(*tree) > k_max_tree_size) return std::string("the expression is too complex");
  auto e = symparse_to_expr(*tree, text);
  if (!e) return e;
  if (symparse_has_undefined(**e)) return std::string("the expression is undefined");
  return e;
}

}  // namespace telvar
