// The tokenizer and the recursive-descent parser of the typed-formula reader (symparse.h).
//
// --- Tokenizer ---
// --- Number literals ---
// --- Parser ---
// --- Tree size ---
#include "symbolic/symparse.h"

#include <algorithm>
#include <array>

#include "base/num.h"
#include "base/unicode.h"

namespace telvar {

// --- Tokenizer ---

namespace {

// The tokenizer emits these words as ordinary Name tokens. The parser consults the list to refuse
// them as identifiers, and matches those it supports, such as `if` and `lambda`, by their text.
constexpr std::array<std::string_view, 35> k_keywords = {
    "False", "None",     "True",     "and",   "as",   "assert", "async",  "await",  "break",
    "class", "continue", "def",      "del",   "elif", "else",   "except", "finally", "for",
    "from",  "global",   "if",       "import", "in",  "is",     "lambda", "nonlocal", "not",
    "or",    "pass",     "raise",    "return", "try", "while",  "with",   "yield"};

constexpr std::array<std::string_view, 5> k_ops3 = {"**=", "//=", ">>=", "<<=", "..."};
constexpr std::array<std::string_view, 19> k_ops2 = {"**", "//", "<<", ">>", "<=", ">=", "==",
                                                     "!=", "->", ":=", "+=", "-=", "*=", "/=",
                                                     "%=", "&=", "|=", "^=", "@="};
// `!` is absent, so it is accepted only as part of `!=`; a lone `!` fails the whole text.
constexpr std::u32string_view k_ops1 = U"+-*/%@&|^~<>()[]{},:.;=";

bool is_keyword(std::string_view name) {
  return std::find(k_keywords.begin(), k_keywords.end(), name) != k_keywords.end();
}

bool ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// U+00AA is the first alphabetic code point above ASCII, so the bound only spares the property
// lookup for lower characters.
bool identifier_start(char32_t c) {
  return ascii_letter(c) || c == U'_' || (c >= 0xAA && unicode::is_alphabetic(c));
}

// Numeric characters beyond ASCII may continue a name but not start one: `x²` is a single Name
// rather than a power, while a leading `²` matches no branch of the tokenizer and fails the text.
bool identifier_continue(char32_t c) {
  return ascii_letter(c) || ascii_digit(c) || c == U'_' || (c >= 0xAA && unicode::is_alphabetic(c)) ||
         (c >= 0xB2 && unicode::is_number_category(c));
}

bool string_prefix(std::u32string_view id) {
  if (id.size() > 2) return false;
  return std::all_of(id.begin(), id.end(), [](char32_t c) { return std::u32string_view(U"bfruBFRU").find(c) != std::u32string_view::npos; });
}

// Whether every line of the rest of the text, from a line break at depth 0, is blank or a comment.
bool only_blank_or_comment_lines(std::u32string_view rest) {
  std::size_t start = 0;
  // The bound is inclusive so that an empty last line is visited too. For "\n# c\n" (size 5) the
  // lines start at 0, 1 and 5; the last one sets start to 6 and ends the loop.
  while (start <= rest.size()) {
    std::size_t end = rest.find(U'\n', start);
    if (end == std::u32string_view::npos) end = rest.size();
    std::u32string_view line = rest.substr(start, end - start);
    while (!line.empty() && unicode::is_white_space(line.front())) line.remove_prefix(1);
    while (!line.empty() && unicode::is_white_space(line.back())) line.remove_suffix(1);
    if (!line.empty() && line.front() != U'#') return false;
    start = end + 1;
  }
  return true;
}

// The end of the string literal whose opening quote is at `i`, one past its closing quote, or nothing.
std::optional<std::size_t> string_end(std::u32string_view s, std::size_t i) {
  const char32_t q = s[i];
  // An empty literal such as `''` fails this test unless a third quote follows. It is then read as
  // a single-quoted string whose closing quote is found at once, giving i + 2.
  const bool triple = i + 2 < s.size() && s[i + 1] == q && s[i + 2] == q;
  std::size_t k = i + (triple ? 3 : 1);
  while (k < s.size()) {
    const char32_t c = s[k];
    if (c == U'\\') {
      // Skipping the escaped character keeps `\'` from closing the literal. A backslash at the
      // very end moves k past the text, which ends the loop and reports an unterminated string.
      k += 2;
      continue;
    }
    if (triple) {
      if (c == q && k + 2 < s.size() && s[k + 1] == q && s[k + 2] == q) return k + 3;
    } else {
      if (c == q) return k + 1;
      // A bare line break ends the search only for single-quoted strings; triple-quoted ones may
      // span lines.
      if (c == U'\n') return std::nullopt;
    }
    ++k;
  }
  return std::nullopt;
}

std::string encode(std::u32string_view s) { return unicode::utf8_encode(s); }

}  // namespace

// Returns nothing if the text is not valid UTF-8, holds an unknown character or an unterminated
// string, or has unbalanced brackets. On success the last token is End, which the parser relies on
// to stop. Number tokens are only delimited here; number_node decides later whether they are well
// formed.
std::optional<std::vector<SymToken>> symparse_tokenize(std::string_view text) {
  auto decoded = unicode::utf8_decode(text);
  if (!decoded) return std::nullopt;
  // This is only a view, so the decoded text has to stay alive and unchanged for the whole loop.
  const std::u32string_view s = *decoded;
  std::vector<SymToken> tokens;
  int depth = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const char32_t c = s[i];
    if (c == U'\t' || c == U'\f' || c == U' ') {
      ++i;
    } else if (c == U'\n' || c == U'\r') {
      // Inside brackets a line break is plain white space, so a formula may wrap there without a
      // continuation mark.
      if (depth > 0) {
        ++i;
        continue;
      }
      // A line break at depth 0 ends the expression; what follows may only be blank or comments.
      std::u32string rest(s.substr(i));
      std::u32string joined;
      // Drops the `\r` of each `\r\n` pair, because the check below splits lines at `\n` alone.
      for (std::size_t k = 0; k < rest.size(); ++k)
        if (!(rest[k] == U'\r' && k + 1 < rest.size() && rest[k + 1] == U'\n')) joined += rest[k];
      if (!only_blank_or_comment_lines(joined)) return std::nullopt;
      break;
    } else if (c == U'#') {
      while (i < s.size() && s[i] != U'\n') ++i;
    } else if (c == U'\\') {
      if (i + 1 >= s.size() || (s[i + 1] != U'\r' && s[i + 1] != U'\n')) return std::nullopt;
      i += 2;
    } else if (ascii_digit(c) || (c == U'.' && i + 1 < s.size() && ascii_digit(s[i + 1]))) {
      // Takes the longest run of letters, digits, dots and underscores, valid or not. `2x`
      // therefore becomes one Num token that number_node later rejects; it is not split into 2 and
      // x, so there is no implicit multiplication.
      std::size_t k = i + 1;
      while (k < s.size()) {
        const char32_t d = s[k];
        if (ascii_letter(d) || ascii_digit(d) || d == U'.' || d == U'_') {
          // A sign belongs to the number only directly after an `e`, as in `1e-5`. In a
          // hexadecimal literal `e` is a digit, so `0xe-1` must split into `0xe`, `-` and `1`; the
          // test on the `0x` prefix ensures that.
          ++k;
        } else if ((d == U'+' || d == U'-') && (s[k - 1] == U'e' || s[k - 1] == U'E') &&
                   !(k - i >= 2 && s[i] == U'0' && (s[i + 1] == U'x' || s[i + 1] == U'X'))) {
          ++k;
        } else {
          break;
        }
      }
      tokens.push_back({SymTokenKind::Num, encode(s.substr(i, k - i))});
      i = k;
    } else if (identifier_start(c)) {
      std::size_t k = i + 1;
      while (k < s.size() && identifier_continue(s[k])) ++k;
      const std::u32string_view id = s.substr(i, k - i);
      // The prefix must touch the quote. With a space between, or with a name that is no prefix,
      // the result is a Name followed by a StrLit, which the parser refuses.
      if (k < s.size() && (s[k] == U'\'' || s[k] == U'"') && string_prefix(id)) {
        auto end = string_end(s, k);
        if (!end) return std::nullopt;
        // The text of the literal is dropped, since the parser turns any string into a Constant
        // node without a value.
        tokens.push_back({SymTokenKind::StrLit, {}});
        i = *end;
      } else {
        tokens.push_back({SymTokenKind::Name, encode(id)});
        i = k;
      }
    } else if (c == U'\'' || c == U'"') {
      auto end = string_end(s, i);
      if (!end) return std::nullopt;
      tokens.push_back({SymTokenKind::StrLit, {}});
      i = *end;
    } else {
      // Operators are ASCII, so the longest one is found on the ASCII prefix of the rest.
      std::string ascii;
      for (std::size_t k = i; k < s.size() && k < i + 3 && s[k] < 0x80; ++k) ascii += static_cast<char>(s[k]);
      std::string_view op;
      // Three-character operators are tried before two-character ones and those before single
      // characters, so `**=` is one token and not `**` followed by `=`.
      for (std::string_view o : k_ops3)
        if (ascii.starts_with(o)) op = o;
      if (op.empty())
        for (std::string_view o : k_ops2)
          if (ascii.starts_with(o)) op = o;
      if (op.empty() && k_ops1.find(c) != std::u32string_view::npos) op = std::string_view(ascii).substr(0, 1);
      if (op.empty()) return std::nullopt;
      // Only the nesting depth is tracked, not the kind of bracket. `(]` passes here and is
      // refused by the parser, where each opening bracket demands its own closing one.
      if (op == "(" || op == "[" || op == "{") ++depth;
      if (op == ")" || op == "]" || op == "}") {
        if (--depth < 0) return std::nullopt;
      }
      tokens.push_back({SymTokenKind::Op, std::string(op)});
      i += op.size();
    }
  }
  if (depth != 0) return std::nullopt;
  tokens.push_back({SymTokenKind::End, {}});
  return tokens;
}

// --- Number literals ---

namespace {

// Covers lower case only, because the literal has been lowered before it gets here.
bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Underscores only between two hexadecimal digits, then removed.
std::optional<std::string> without_underscores(std::string_view t) {
  std::string out;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k] != '_') {
      out += t[k];
      continue;
    }
    if (k == 0 || k + 1 >= t.size() || !hex_digit(t[k - 1]) || !hex_digit(t[k + 1])) return std::nullopt;
  }
  return out;
}

// False for empty text, which is what rejects an exponent without digits, such as `1e` or `1e+`.
bool all_digits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Turns a lower-cased literal into an Int, Float or Constant node, or nothing if it is malformed.
// Integers are kept exactly at any length, while a literal with a dot or an exponent becomes a
// double.
std::optional<SymParseNode> number_node(std::string_view lowered) {
  SymParseNode node;
  const std::string_view t = lowered;
  if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'o' || t[1] == 'b')) {
    const int base = t[1] == 'x' ? 16 : t[1] == 'o' ? 8 : 2;
    std::string_view rest = t.substr(2);
    // One underscore may directly follow the base prefix, as in `0x_ff`. It has to go first,
    // because without_underscores refuses a leading one.
    if (!rest.empty() && rest[0] == '_') rest.remove_prefix(1);
    auto digits = without_underscores(rest);
    if (!digits || digits->empty()) return std::nullopt;
    for (char c : *digits) {
      const int v = c <= '9' ? c - '0' : c - 'a' + 10;
      // Rejects digits outside the base: in `0b102` the last digit has value 2, which is not below
      // 2. Since every digit is checked here, the result of mpz_set_str below needs no test.
      if (c < '0' || v >= base || (c > '9' && c < 'a')) return std::nullopt;
    }
    mpz_set_str(node.integer.raw(), digits->c_str(), base);
    node.kind = SymParseKind::Int;
    return node;
  }
  if (t.ends_with('j')) {
    if (!number_node(t.substr(0, t.size() - 1))) return std::nullopt;
    node.kind = SymParseKind::Constant;
    return node;
  }
  auto plain = without_underscores(t);
  if (!plain) return std::nullopt;
  const std::string& p = *plain;
  if (all_digits(p)) {
    // A leading zero is refused unless the whole number is zero: `012` fails, `0` and `00` pass.
    if (p.size() >= 2 && p[0] == '0' && p.find_first_not_of('0') != std::string::npos) return std::nullopt;
    mpz_set_str(node.integer.raw(), p.c_str(), 10);
    node.kind = SymParseKind::Int;
    return node;
  }
  const std::size_t e = p.find('e');
  // Without an exponent `e` is npos, and substr then yields the whole text as the mantissa.
  const std::string_view mantissa = std::string_view(p).substr(0, e);
  if (e != std::string::npos) {
    std::string_view exponent = std::string_view(p).substr(e + 1);
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.remove_prefix(1);
    if (!all_digits(exponent)) return std::nullopt;
  }
  const auto dots = std::count(mantissa.begin(), mantissa.end(), '.');
  // The mantissa needs at least one digit and at most one dot, so `1.` and `.5` pass while `1.2.3`
  // fails.
  if (mantissa.empty() || mantissa == "." || dots > 1) return std::nullopt;
  if (!std::all_of(mantissa.begin(), mantissa.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
    return std::nullopt;
  if (dots == 0 && e == std::string::npos) return std::nullopt;
  const std::optional<double> x = num_read_decimal(p);
  if (!x) return std::nullopt;
  node.kind = SymParseKind::Float;
  node.real = *x;
  return node;
}

}  // namespace

// --- Parser ---

namespace {

using Node = SymParseNode;
using Parsed = std::optional<Node>;

// Stands for syntax that is accepted but not modelled. The operands are discarded and only their
// node count survives, so that the size of the whole tree can still be computed.
Node opaque(std::uint64_t size) {
  Node n;
  n.kind = SymParseKind::Opaque;
  n.size = size;
  return n;
}

std::unique_ptr<Node> boxed(Node n) { return std::make_unique<Node>(std::move(n)); }

// Each parsing method starts at the cursor, consumes what it recognises and leaves the cursor just
// after it. An empty result means a syntax error; the cursor is not moved back, so callers must
// pass the failure up instead of trying another rule. Precedence follows the call chain expr,
// bool_op, not_test, binary, unary, atom, from loosest to tightest. Tokens are held by reference
// and must outlive the parser.
class Parser {
 public:
  explicit Parser(const std::vector<SymToken>& tokens) : tokens_(tokens) {}

  // Reads the whole input: anything left before End is an error. A comma makes the result a tuple
  // even with a single item, so `x,` is Opaque of size 2 + 2 = 4, whereas `x` stays a Name.
  Parsed top() {
    if (at_end()) return std::nullopt;
    std::vector<Node> items;
    bool comma = false;
    while (true) {
      Parsed item = star_expr();
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
      if (!is_op(",")) break;
      ++pos_;
      comma = true;
      if (at_end()) break;
    }
    if (!at_end()) return std::nullopt;
    if (!comma) return std::move(items[0]);
    return opaque(sum_sizes(items) + 2);
  }

 private:
  // Valid at any time because End closes the list and no rule steps over it.
  const SymToken& cur() const { return tokens_[pos_]; }
  bool at_end() const { return cur().kind == SymTokenKind::End; }
  bool is_op(std::string_view op) const { return cur().kind == SymTokenKind::Op && cur().text == op; }
  bool is_name(std::string_view name) const { return cur().kind == SymTokenKind::Name && cur().text == name; }
  // Looking one token ahead never passes End: End is last and never consumed.
  const SymToken& next() const { return tokens_[pos_ + (at_end() ? 0 : 1)]; }
  bool eat_op(std::string_view op) {
    if (!is_op(op)) return false;
    ++pos_;
    return true;
  }
  bool eat_name(std::string_view name) {
    if (!is_name(name)) return false;
    ++pos_;
    return true;
  }

  static std::uint64_t sum_sizes(const std::vector<Node>& nodes) {
    std::uint64_t total = 0;
    for (const Node& n : nodes) total += symparse_tree_size(n);
    return total;
  }

  // item: "*" or-expression, or an expression with an optional ":=" expression.
  Parsed star_expr() {
    if (eat_op("*")) {
      Parsed e = binary(0);
      if (!e) return std::nullopt;
      return opaque(symparse_tree_size(*e) + 2);
    }
    Parsed e = expr();
    if (!e) return std::nullopt;
    if (eat_op(":=")) {
      Parsed value = expr();
      if (!value) return std::nullopt;
      return opaque(symparse_tree_size(*e) + symparse_tree_size(*value) + 1);
    }
    return e;
  }

  Parsed expr() {
    if (eat_name("lambda")) {
      std::uint64_t names = 0;
      // The loop cannot run past the input: End is neither a Name nor an Op and so lands in the
      // failing branch.
      while (!is_op(":")) {
        const SymToken& t = cur();
        if (t.kind == SymTokenKind::Name && !is_keyword(t.text)) {
          ++names;
        } else if (!(t.kind == SymTokenKind::Op &&
                     (t.text == "," || t.text == "*" || t.text == "/" || t.text == "=" || t.text == "**"))) {
          return std::nullopt;
        }
        ++pos_;
      }
      ++pos_;
      Parsed body = expr();
      if (!body) return std::nullopt;
      // Each parameter counts 2, so `lambda x, y: x` has size 2 + 2 * 2 + 2 = 8.
      return opaque(symparse_tree_size(*body) + 2 * names + 2);
    }
    Parsed e = bool_op(true);
    if (!e) return std::nullopt;
    if (!eat_name("if")) return e;
    // The test is read one level below expr, so a conditional there needs parentheses. The `else`
    // branch goes back to expr, which makes chained conditionals group to the right.
    Parsed test = bool_op(true);
    if (!test || !eat_name("else")) return std::nullopt;
    Parsed other = expr();
    if (!other) return std::nullopt;
    return opaque(symparse_tree_size(*e) + symparse_tree_size(*test) + symparse_tree_size(*other) + 1);
  }

  // A disjunction (`or`) or, below it, a conjunction (`and`).
  Parsed bool_op(bool disjunction) {
    const std::string_view word = disjunction ? "or" : "and";
    std::vector<Node> operands;
    while (true) {
      // `and` binds tighter because each operand of `or` is itself a full conjunction. In `a or b
      // and c` the conjunction has size 2 + 2 + 2 = 6 and the whole 2 + 6 + 2 = 10.
      Parsed operand = disjunction ? bool_op(false) : not_test();
      if (!operand) return std::nullopt;
      operands.push_back(std::move(*operand));
      if (!eat_name(word)) break;
    }
    // A single operand is passed through untouched, so a formula without `and` or `or` keeps its
    // tree.
    if (operands.size() == 1) return std::move(operands[0]);
    return opaque(sum_sizes(operands) + 2);
  }

  // An inversion (`not`) or a comparison chain.
  Parsed not_test() {
    if (eat_name("not")) {
      // The operand may be a whole comparison, so `not a == b` negates `a == b`.
      Parsed e = not_test();
      if (!e) return std::nullopt;
      return opaque(symparse_tree_size(*e) + 2);
    }
    Parsed first = binary(0);
    if (!first) return std::nullopt;
    std::uint64_t total = symparse_tree_size(*first);
    std::uint64_t ops = 0;
    while (true) {
      const SymToken& t = cur();
      if (t.kind == SymTokenKind::Op &&
          (t.text == "<" || t.text == ">" || t.text == "==" || t.text == ">=" || t.text == "<=" || t.text == "!=")) {
        ++pos_;
      } else if (is_name("in")) {
        ++pos_;
      } else if (is_name("not")) {
        ++pos_;
        // After an operand `not` can only begin `not in`; anything else is an error.
        if (!eat_name("in")) return std::nullopt;
      } else if (is_name("is")) {
        ++pos_;
        eat_name("not");
      } else {
        break;
      }
      Parsed operand = binary(0);
      if (!operand) return std::nullopt;
      total += symparse_tree_size(*operand);
      ++ops;
    }
    if (ops == 0) return first;
    // A chain is one node however long it is: `a < b < c` has size 6 + 2 + 1 = 9.
    return opaque(total + ops + 1);
  }

  // The binary levels, lowest first: | ^ & (<< >>) (+ -) (* / // % @); the last reads factors.
  Parsed binary(int level) {
    // Level must lie in 0 to 5, as it indexes the table in level_op. Each level reads its operands
    // from the next tighter one.
    Parsed left = level == 5 ? unary() : binary(level + 1);
    if (!left) return std::nullopt;
    while (true) {
      const std::string_view op = level_op(level);
      if (op.empty()) return left;
      ++pos_;
      Parsed right = level == 5 ? unary() : binary(level + 1);
      if (!right) return std::nullopt;
      // Only these four operators keep their operands as a tree. Folding into `left` makes them
      // left-associative: `a - b - c` becomes (a - b) - c.
      if (op == "+" || op == "-" || op == "*" || op == "/") {
        Node n;
        n.kind = SymParseKind::BinOp;
        n.op = op[0];
        n.left = boxed(std::move(*left));
        n.right = boxed(std::move(*right));
        left = std::move(n);
      } else {
        left = opaque(symparse_tree_size(*left) + symparse_tree_size(*right) + 2);
      }
    }
  }

  // The operator of `level` at the cursor, or empty.
  std::string_view level_op(int level) const {
    // The returned view points into the static table, not into the token, so binary can keep using
    // it after advancing the cursor.
    if (cur().kind != SymTokenKind::Op) return {};
    static constexpr std::array<std::array<std::string_view, 5>, 6> k_levels = {{
        {"|"}, {"^"}, {"&"}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "//", "%", "@"}}};
    for (std::string_view op : k_levels[static_cast<std::size_t>(level)])
      if (!op.empty() && cur().text == op) return op;
    return {};
  }

  Parsed unary() {
    if (is_op("+") || is_op("-")) {
      const char op = cur().text[0];
      ++pos_;
      // The operand takes in a following power, so `-x**2` is read as -(x^2).
      Parsed operand = unary();
      if (!operand) return std::nullopt;
      Node n;
      n.kind = SymParseKind::Unary;
      n.op = op;
      n.left = boxed(std::move(*operand));
      return n;
    }
    if (eat_op("~")) {
      Parsed operand = unary();
      if (!operand) return std::nullopt;
      return opaque(symparse_tree_size(*operand) + 2);
    }
    if (is_name("await")) return std::nullopt;
    Parsed base = atom();
    if (!base) return std::nullopt;
    if (!eat_op("**")) return base;
    // Reading the exponent through unary allows a sign, as in `2**-1`, and makes powers group to
    // the right: `2**3**2` is 2^(3^2).
    Parsed exponent = unary();
    if (!exponent) return std::nullopt;
    Node n;
    n.kind = SymParseKind::BinOp;
    // In a BinOp `^` means power. The `^` token of the input cannot be confused with it, since
    // binary reduces that operator to Opaque.
    n.op = '^';
    n.left = boxed(std::move(*base));
    n.right = boxed(std::move(*exponent));
    return n;
  }

  // An atom followed by its trailers.
  Parsed atom() {
    Parsed primary = atom_only();
    if (!primary) return std::nullopt;
    while (true) {
      if (eat_op("(")) {
        primary = call_trailer(std::move(*primary));
      } else if (eat_op("[")) {
        primary = subscript_trailer(std::move(*primary));
      } else if (eat_op(".")) {
        if (cur().kind != SymTokenKind::Name || is_keyword(cur().text)) return std::nullopt;
        ++pos_;
        // The result is Opaque, so calling an attribute cannot yield a Call node: `a.f(x)` becomes
        // Opaque of size 2 + 4 + 1 = 7.
        primary = opaque(symparse_tree_size(*primary) + 2);
      } else {
        return primary;
      }
      if (!primary) return std::nullopt;
    }
  }

  Parsed atom_only() {
    const SymToken& t = cur();
    switch (t.kind) {
      case SymTokenKind::Num: {
        std::string lowered = t.text;
        for (char& c : lowered)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        ++pos_;
        return number_node(lowered);
      }
      case SymTokenKind::Name: {
        // Must come before the keyword test, because these three words are in the keyword list as
        // well and would be refused there.
        if (t.text == "True" || t.text == "False" || t.text == "None") {
          ++pos_;
          return opaque_constant();
        }
        if (is_keyword(t.text)) return std::nullopt;
        Node n;
        n.kind = SymParseKind::Name;
        n.name = t.text;
        ++pos_;
        return n;
      }
      // Adjacent string literals form a single constant.
      case SymTokenKind::StrLit:
        while (cur().kind == SymTokenKind::StrLit) ++pos_;
        return opaque_constant();
      case SymTokenKind::End: return std::nullopt;
      case SymTokenKind::Op: break;
    }
    if (eat_op("...")) return opaque_constant();
    if (eat_op("(")) return parenthesised();
    if (eat_op("[")) return list_display();
    if (eat_op("{")) return brace_display();
    return std::nullopt;
  }

  static Node opaque_constant() {
    Node n;
    n.kind = SymParseKind::Constant;
    return n;
  }

  Parsed parenthesised() {
    if (eat_op(")")) return opaque(2);
    Parsed first = star_expr();
    if (!first) return std::nullopt;
    if (is_name("for")) {
      Parsed c = comprehension(std::move(*first));
      if (!c || !eat_op(")")) return std::nullopt;
      return c;
    }
    // Plain parentheses leave no node and add nothing to the size, so `(x + 1) * y` keeps its full
    // tree and `(f)(x)` is treated like `f(x)`.
    if (eat_op(")")) return first;
    std::vector<Node> items;
    items.push_back(std::move(*first));
    while (eat_op(",")) {
      // Allows a trailing comma. `(x,)` is therefore a tuple of one item and becomes Opaque,
      // unlike `(x)`.
      if (is_op(")")) break;
      Parsed item = star_expr();
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
    }
    if (!eat_op(")")) return std::nullopt;
    return opaque(sum_sizes(items) + 2);
  }

  Parsed list_display() {
    std::vector<Node> items;
    while (!is_op("]")) {
      Parsed item = star_expr();
      if (!item) return std::nullopt;
      if (is_name("for")) {
        // A comprehension must be the sole content of the list; `[a, x for x in y]` fails here.
        if (!items.empty()) return std::nullopt;
        Parsed c = comprehension(std::move(*item));
        if (!c || !is_op("]")) return std::nullopt;
        items.push_back(std::move(*c));
        break;
      }
      items.push_back(std::move(*item));
      if (!eat_op(",")) break;
    }
    if (!eat_op("]")) return std::nullopt;
    return opaque(sum_sizes(items) + 2);
  }

  Parsed brace_display() {
    std::uint64_t total = 0;
    bool first = true;
    // Sets and dictionaries share this loop: an entry is a `**` unpacking, a lone item or a `key:
    // value` pair. `{a: b}` has size 2 + 2 + 1 = 5.
    while (!is_op("}")) {
      const bool unpack = eat_op("**");
      Parsed key = unpack ? binary(0) : star_expr();
      if (!key) return std::nullopt;
      std::uint64_t entry = symparse_tree_size(*key);
      if (!unpack && eat_op(":")) {
        Parsed value = expr();
        if (!value) return std::nullopt;
        entry += symparse_tree_size(*value);
      }
      if (is_name("for")) {
        if (!first) return std::nullopt;
        // Key and value are merged into one placeholder node, because comprehension needs only the
        // size of its element.
        Parsed c = comprehension(opaque(entry));
        if (!c || !is_op("}")) return std::nullopt;
        total += symparse_tree_size(*c);
        break;
      }
      total += entry;
      first = false;
      if (!eat_op(",")) break;
    }
    if (!eat_op("}")) return std::nullopt;
    return opaque(total + 1);
  }

  // The arguments of a call after its "(".
  Parsed call_trailer(Node primary) {
    std::vector<Node> positional;
    std::uint64_t keyword_size = 0;
    std::uint64_t starred_size = 0;
    bool after_keyword = false;
    while (!is_op(")")) {
      // Needs one token of lookahead to tell `f(k=1)` from `f(k)`. `==` is a token of its own, so
      // `f(a == b)` is read as a positional argument.
      if (cur().kind == SymTokenKind::Name && !is_keyword(cur().text) && next().kind == SymTokenKind::Op &&
          next().text == "=") {
        pos_ += 2;
        Parsed value = expr();
        if (!value) return std::nullopt;
        keyword_size += symparse_tree_size(*value) + 1;
        after_keyword = true;
      } else if (eat_op("*")) {
        Parsed value = expr();
        if (!value) return std::nullopt;
        starred_size += symparse_tree_size(*value) + 2;
      } else if (eat_op("**")) {
        Parsed value = expr();
        if (!value) return std::nullopt;
        starred_size += symparse_tree_size(*value) + 1;
        after_keyword = true;
      } else {
        Parsed value = expr();
        if (!value) return std::nullopt;
        if (is_name("for")) {
          Parsed c = comprehension(std::move(*value));
          if (!c) return std::nullopt;
          starred_size += symparse_tree_size(*c);
        } else {
          // A positional argument may not follow `k=v` or `**d`, though it may follow `*a`.
          if (after_keyword) return std::nullopt;
          positional.push_back(std::move(*value));
        }
      }
      if (!eat_op(",")) break;
    }
    if (!eat_op(")")) return std::nullopt;
    // Only a call on a bare name without starred or generator arguments stays a Call. Its `size`
    // field holds just the keyword share, so a nonzero value there shows that keywords were given.
    if (primary.kind == SymParseKind::Name && starred_size == 0) {
      Node call;
      call.kind = SymParseKind::Call;
      call.name = std::move(primary.name);
      call.args = std::move(positional);
      call.size = keyword_size;
      return call;
    }
    return opaque(keyword_size + starred_size + sum_sizes(positional) + symparse_tree_size(primary) + 1);
  }

  // The subscript after its "[": items that are expressions or slices of up to three parts.
  Parsed subscript_trailer(Node primary) {
    std::uint64_t total = symparse_tree_size(primary);
    std::uint64_t slices = 0;
    if (is_op("]")) return std::nullopt;
    do {
      if (is_op("]")) break;  // a trailing comma
      bool colon = false;
      if (!is_op(":")) {
        Parsed e = expr();
        if (!e) return std::nullopt;
        total += symparse_tree_size(*e);
      }
      while (eat_op(":")) {
        colon = true;
        // Handles an omitted slice part. In `a[::2]` the second colon follows at once, so the loop
        // goes round and eats it before reading 2; the size is 2 + 1 + 1 + 2 = 6.
        if (is_op(":") || is_op(",") || is_op("]")) continue;
        Parsed e = expr();
        if (!e) return std::nullopt;
        total += symparse_tree_size(*e);
      }
      if (colon) ++slices;
    } while (eat_op(","));
    if (!eat_op("]")) return std::nullopt;
    return opaque(total + slices + 2);
  }

  Parsed comprehension(Node element) {
    std::uint64_t total = symparse_tree_size(element) + 1;
    while (eat_name("for")) {
      // The target is read below the comparison level; otherwise `x in xs` would be swallowed as a
      // membership test and the `in` expected next would be missing.
      Parsed target = binary(0);
      if (!target || !eat_name("in")) return std::nullopt;
      // Iterable and conditions use bool_op rather than expr, since expr would take a following
      // `if` for a conditional and then insist on `else`.
      Parsed iterable = bool_op(true);
      if (!iterable) return std::nullopt;
      total += symparse_tree_size(*target) + symparse_tree_size(*iterable) + 1;
      while (eat_name("if")) {
        Parsed condition = bool_op(true);
        if (!condition) return std::nullopt;
        total += symparse_tree_size(*condition);
      }
    }
    // For `x for x in xs` the sum is 2 + 1 for the element and 2 + 2 + 1 for the clause, 8 in all.
    return opaque(total);
  }

  const std::vector<SymToken>& tokens_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<SymParseNode> symparse_parse(const std::vector<SymToken>& tokens) {
  // The parser has no bounds checks of its own and depends on a closing End token, so a list
  // without one is refused here.
  if (tokens.empty() || tokens.back().kind != SymTokenKind::End) return std::nullopt;
  return Parser(tokens).top();
}

// --- Tree size ---

std::uint64_t symparse_tree_size(const SymParseNode& node) {
  // Leaves and inner nodes have fixed weights to which the sizes of the children are added: `x +
  // 1` gives 2 + 2 + 1 = 5. The `size` field matters only for Call and Opaque.
  switch (node.kind) {
    case SymParseKind::Int:
    case SymParseKind::Float:
    case SymParseKind::Constant: return 1;
    case SymParseKind::Name: return 2;
    case SymParseKind::BinOp: return 2 + symparse_tree_size(*node.left) + symparse_tree_size(*node.right);
    case SymParseKind::Unary: return 2 + symparse_tree_size(*node.left);
    case SymParseKind::Call: {
      // `node.size` adds the keyword arguments, which are not in `args`. `f(x, k=2)` gives 3 + 2 +
      // 2 = 7, where the keyword share is 1 for the value plus 1.
      std::uint64_t total = 3 + node.size;
      for (const SymParseNode& a : node.args) total += symparse_tree_size(a);
      return total;
    }
    case SymParseKind::Opaque: return node.size;
  }
  return node.size;
}

}  // namespace telvar
