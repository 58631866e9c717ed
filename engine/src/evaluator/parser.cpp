#include "evaluator/parser.h"

// --- Operator names ---
// --- Parser state ---
// --- Expressions ---
// --- Binary levels ---
// --- Primaries and atoms ---
// --- Dump ---

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "evaluator/lexer.h"

namespace telvar::pyeval {

// --- Operator names ---

const char* op_symbol(Op op) {
  switch (op) {
    case Op::None: return "";
    case Op::True: return "True";
    case Op::False: return "False";
    case Op::NoneValue: return "None";
    case Op::Neg: return "-";
    case Op::Pos: return "+";
    case Op::Invert: return "~";
    case Op::Not: return "not";
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Mul: return "*";
    case Op::TrueDiv: return "/";
    case Op::FloorDiv: return "//";
    case Op::Mod: return "%";
    case Op::Pow: return "**";
    case Op::LShift: return "<<";
    case Op::RShift: return ">>";
    case Op::BitAnd: return "&";
    case Op::BitOr: return "|";
    case Op::BitXor: return "^";
    case Op::And: return "and";
    case Op::Or: return "or";
    case Op::Eq: return "==";
    case Op::Ne: return "!=";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    case Op::In: return "in";
    case Op::NotIn: return "not in";
    case Op::Is: return "is";
    case Op::IsNot: return "is not";
  }
  return "";
}

namespace {

// --- Parser state ---

// Thrown inside the parser only and caught in parse(): a syntax error unwinds every level at once.
struct SyntaxFault {};

// Python's reserved words; the ones an expression uses are handled by the grammar, the rest can
// never be names.
constexpr std::array<std::string_view, 35> k_keywords = {
    "False", "None",   "True",    "and",      "as",     "assert", "async", "await", "break",
    "class", "continue", "def",   "del",      "elif",   "else",   "except", "finally", "for",
    "from",  "global", "if",      "import",   "in",     "is",     "lambda", "nonlocal", "not",
    "or",    "pass",   "raise",   "return",   "try",    "while",  "with",  "yield"};

bool is_keyword(std::string_view word) {
  return std::find(k_keywords.begin(), k_keywords.end(), word) != k_keywords.end();
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : toks_(std::move(tokens)) {}

  Ast run();

 private:
  const Token& peek(std::size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
  bool at_op(std::string_view op, std::size_t ahead = 0) const {
    return peek(ahead).kind == TokenKind::Op && peek(ahead).text == op;
  }
  bool at_word(std::string_view word, std::size_t ahead = 0) const {
    return peek(ahead).kind == TokenKind::Name && peek(ahead).text == word;
  }
  bool accept_op(std::string_view op) {
    if (!at_op(op)) return false;
    ++pos_;
    return true;
  }
  bool accept_word(std::string_view word) {
    if (!at_word(word)) return false;
    ++pos_;
    return true;
  }
  void expect_op(std::string_view op) {
    if (!accept_op(op)) throw SyntaxFault{};
  }
  std::string expect_name() {
    if (peek().kind != TokenKind::Name || is_keyword(peek().text)) throw SyntaxFault{};
    return std::string(toks_[pos_++].text);
  }

  int add(Node node);
  int add_op(NodeKind kind, Op op, std::vector<int> kids);

  // Counts one level of nesting for as long as it lives.
  struct Nest {
    explicit Nest(Parser& p) : p_(p) {
      if (++p_.nesting_ > k_max_nesting) throw SyntaxFault{};
    }
    ~Nest() { --p_.nesting_; }
    Parser& p_;
  };

  int expression_list(std::string_view close);
  int expression();
  int lambda();
  int disjunction();
  int conjunction();
  int inversion();
  int comparison();
  int binary_level(int level);
  int factor();
  int power();
  int primary();
  int call(int callee);
  int subscript(int value);
  int slice_or_expression();
  int atom();
  int bracket(std::string_view close, NodeKind kind);
  int brace();

  std::vector<Token> toks_;
  std::size_t pos_ = 0;
  int nesting_ = 0;
  Ast ast_;
};

int Parser::add(Node node) {
  for (int kid : node.kids) {
    if (kid != k_absent) node.height = std::max(node.height, ast_.at(kid).height + 1);
  }
  if (node.height > k_max_height) throw SyntaxFault{};
  ast_.nodes.push_back(std::move(node));
  return static_cast<int>(ast_.nodes.size()) - 1;
}

int Parser::add_op(NodeKind kind, Op op, std::vector<int> kids) {
  Node n{kind};
  n.op = op;
  n.kids = std::move(kids);
  return add(std::move(n));
}

Ast Parser::run() {
  if (peek().kind == TokenKind::End) throw SyntaxFault{};
  ast_.root = expression_list("");
  if (peek().kind != TokenKind::End) throw SyntaxFault{};
  return std::move(ast_);
}

// --- Expressions ---

// expression ("," expression)* [","] up to `close` (or the end): a Tuple when a comma is seen.
int Parser::expression_list(std::string_view close) {
  const int first = expression();
  if (!at_op(",")) return first;
  std::vector<int> items{first};
  while (accept_op(",")) {
    if (peek().kind == TokenKind::End || (!close.empty() && at_op(close))) break;
    items.push_back(expression());
  }
  return add_op(NodeKind::Tuple, Op::None, std::move(items));
}

int Parser::expression() {
  if (at_word("lambda")) return lambda();
  const int body = disjunction();
  if (!accept_word("if")) return body;
  const int condition = disjunction();
  if (!accept_word("else")) throw SyntaxFault{};
  Nest nest(*this);
  const int alternative = expression();
  return add_op(NodeKind::IfElse, Op::None, {body, condition, alternative});
}

// lambda [name ("," name)* [","]] ":" expression; positional parameters only.
int Parser::lambda() {
  ++pos_;
  Nest nest(*this);
  Node n{NodeKind::Lambda};
  while (!at_op(":")) {
    std::string name = expect_name();
    if (std::find(n.names.begin(), n.names.end(), name) != n.names.end()) throw SyntaxFault{};
    n.names.push_back(std::move(name));
    if (!accept_op(",")) break;
  }
  expect_op(":");
  n.kids.push_back(expression());
  return add(std::move(n));
}

int Parser::disjunction() {
  const int first = conjunction();
  if (!at_word("or")) return first;
  std::vector<int> operands{first};
  while (accept_word("or")) operands.push_back(conjunction());
  return add_op(NodeKind::BoolOp, Op::Or, std::move(operands));
}

int Parser::conjunction() {
  const int first = inversion();
  if (!at_word("and")) return first;
  std::vector<int> operands{first};
  while (accept_word("and")) operands.push_back(inversion());
  return add_op(NodeKind::BoolOp, Op::And, std::move(operands));
}

int Parser::inversion() {
  if (!accept_word("not")) return comparison();
  Nest nest(*this);
  return add_op(NodeKind::Unary, Op::Not, {inversion()});
}

int Parser::comparison() {
  const int first = binary_level(0);
  Node n{NodeKind::Compare};
  n.kids.push_back(first);
  while (true) {
    Op op;
    if (accept_op("==")) op = Op::Eq;
    else if (accept_op("!=")) op = Op::Ne;
    else if (accept_op("<")) op = Op::Lt;
    else if (accept_op("<=")) op = Op::Le;
    else if (accept_op(">")) op = Op::Gt;
    else if (accept_op(">=")) op = Op::Ge;
    else if (accept_word("in")) op = Op::In;
    else if (at_word("not") && at_word("in", 1)) {
      pos_ += 2;
      op = Op::NotIn;
    } else if (accept_word("is")) {
      op = accept_word("not") ? Op::IsNot : Op::Is;
    } else {
      break;
    }
    n.ops.push_back(op);
    n.kids.push_back(binary_level(0));
  }
  if (n.ops.empty()) return first;
  return add(std::move(n));
}

// --- Binary levels ---

// The left-associative levels from loosest to tightest: | ^ & (<< >>) (+ -) (* / // %).
struct LevelOp {
  std::string_view text;
  Op op;
};
constexpr std::array<std::array<LevelOp, 4>, 6> k_levels = {{
    {{{"|", Op::BitOr}}},
    {{{"^", Op::BitXor}}},
    {{{"&", Op::BitAnd}}},
    {{{"<<", Op::LShift}, {">>", Op::RShift}}},
    {{{"+", Op::Add}, {"-", Op::Sub}}},
    {{{"*", Op::Mul}, {"/", Op::TrueDiv}, {"//", Op::FloorDiv}, {"%", Op::Mod}}},
}};

int Parser::binary_level(int level) {
  if (level == static_cast<int>(k_levels.size())) return factor();
  int left = binary_level(level + 1);
  while (true) {
    Op op = Op::None;
    for (const LevelOp& candidate : k_levels[static_cast<std::size_t>(level)]) {
      if (!candidate.text.empty() && accept_op(candidate.text)) {
        op = candidate.op;
        break;
      }
    }
    if (op == Op::None) return left;
    left = add_op(NodeKind::Binary, op, {left, binary_level(level + 1)});
  }
}

// ("-" | "+" | "~") factor | power
int Parser::factor() {
  Op op;
  if (at_op("-")) op = Op::Neg;
  else if (at_op("+")) op = Op::Pos;
  else if (at_op("~")) op = Op::Invert;
  else return power();
  ++pos_;
  Nest nest(*this);
  return add_op(NodeKind::Unary, op, {factor()});
}

// primary ["**" factor]: right-associative, and tighter than a unary minus on its left.
int Parser::power() {
  const int base = primary();
  if (!accept_op("**")) return base;
  Nest nest(*this);
  return add_op(NodeKind::Binary, Op::Pow, {base, factor()});
}

// --- Primaries and atoms ---

int Parser::primary() {
  int value = atom();
  while (true) {
    if (accept_op(".")) {
      Node n{NodeKind::Attribute};
      n.text = expect_name();
      n.kids.push_back(value);
      value = add(std::move(n));
    } else if (accept_op("(")) {
      value = call(value);
    } else if (accept_op("[")) {
      value = subscript(value);
    } else {
      return value;
    }
  }
}

// The arguments after "(": positional ones, then name=value ones, an optional trailing comma.
int Parser::call(int callee) {
  Nest nest(*this);
  Node n{NodeKind::Call};
  n.kids.push_back(callee);
  while (!at_op(")")) {
    if (peek().kind == TokenKind::Name && at_op("=", 1)) {
      std::string name = expect_name();
      ++pos_;
      if (std::find(n.names.begin(), n.names.end(), name) != n.names.end()) throw SyntaxFault{};
      n.names.push_back(std::move(name));
      n.kids.push_back(expression());
    } else {
      if (!n.names.empty()) throw SyntaxFault{};  // a positional argument after a keyword one
      n.kids.push_back(expression());
    }
    if (!accept_op(",")) break;
  }
  expect_op(")");
  return add(std::move(n));
}

// The index after "[": one slice or expression, or several separated by commas (a Tuple).
int Parser::subscript(int value) {
  Nest nest(*this);
  int index = slice_or_expression();
  if (at_op(",")) {
    std::vector<int> items{index};
    while (accept_op(",") && !at_op("]")) items.push_back(slice_or_expression());
    index = add_op(NodeKind::Tuple, Op::None, std::move(items));
  }
  expect_op("]");
  return add_op(NodeKind::Subscript, Op::None, {value, index});
}

// [lower] ":" [upper] [":" [step]], or an expression.
int Parser::slice_or_expression() {
  auto bound = [&]() { return at_op(":") || at_op(",") || at_op("]") ? k_absent : expression(); };
  const int lower = bound();
  if (!accept_op(":")) {
    if (lower == k_absent) throw SyntaxFault{};
    return lower;
  }
  const int upper = bound();
  const int step = accept_op(":") ? bound() : k_absent;
  return add_op(NodeKind::Slice, Op::None, {lower, upper, step});
}

int Parser::atom() {
  const Token& t = peek();
  switch (t.kind) {
    case TokenKind::Int:
    case TokenKind::Float:
    case TokenKind::Imag: {
      Node n{t.kind == TokenKind::Int ? NodeKind::Int : t.kind == TokenKind::Float ? NodeKind::Float : NodeKind::Imag};
      n.base = t.base;
      n.text = t.value;
      ++pos_;
      return add(std::move(n));
    }
    case TokenKind::Str: {
      // Adjacent literals are one string.
      Node n{NodeKind::Str};
      while (peek().kind == TokenKind::Str) n.text += toks_[pos_++].value;
      return add(std::move(n));
    }
    case TokenKind::Name: {
      Op constant = Op::None;
      if (t.text == "True") constant = Op::True;
      else if (t.text == "False") constant = Op::False;
      else if (t.text == "None") constant = Op::NoneValue;
      if (constant != Op::None) {
        ++pos_;
        return add_op(NodeKind::Const, constant, {});
      }
      Node n{NodeKind::Name};
      n.text = expect_name();
      return add(std::move(n));
    }
    case TokenKind::Op:
      if (t.text == "(" || t.text == "[") {
        const bool paren = t.text == "(";
        ++pos_;
        Nest nest(*this);
        if (paren) {
          if (accept_op(")")) return add_op(NodeKind::Tuple, Op::None, {});
          const int inner = expression_list(")");
          expect_op(")");
          return inner;  // a group, or a Tuple when it held a comma
        }
        return bracket("]", NodeKind::List);
      }
      if (t.text == "{") {
        ++pos_;
        Nest nest(*this);
        return brace();
      }
      break;
    case TokenKind::End:
      break;
  }
  throw SyntaxFault{};
}

// The items of a list display up to `close`, with an optional trailing comma.
int Parser::bracket(std::string_view close, NodeKind kind) {
  std::vector<int> items;
  while (!at_op(close)) {
    items.push_back(expression());
    if (!accept_op(",")) break;
  }
  expect_op(close);
  return add_op(kind, Op::None, std::move(items));
}

// After "{": "}" is an empty dict; key ":" value pairs make a dict, plain items a set.
int Parser::brace() {
  if (accept_op("}")) return add_op(NodeKind::Dict, Op::None, {});
  const int first = expression();
  if (!accept_op(":")) {
    std::vector<int> items{first};
    while (accept_op(",") && !at_op("}")) items.push_back(expression());
    expect_op("}");
    return add_op(NodeKind::Set, Op::None, std::move(items));
  }
  std::vector<int> kids{first, expression()};
  while (accept_op(",") && !at_op("}")) {
    kids.push_back(expression());
    expect_op(":");
    kids.push_back(expression());
  }
  expect_op("}");
  return add_op(NodeKind::Dict, Op::None, std::move(kids));
}

// --- Dump ---

void dump(const Ast& ast, int index, std::string& out) {
  if (index == k_absent) {
    out += '_';
    return;
  }
  const Node& n = ast.at(index);
  auto kids_from = [&](std::size_t first) {
    for (std::size_t k = first; k < n.kids.size(); ++k) {
      out += ' ';
      dump(ast, n.kids[k], out);
    }
  };
  auto group = [&](std::string_view head, std::size_t first) {
    out += '(';
    out += head;
    kids_from(first);
    out += ')';
  };
  switch (n.kind) {
    case NodeKind::Int:
      out += n.base == 16 ? "0x" : n.base == 8 ? "0o" : n.base == 2 ? "0b" : "";
      out += n.text;
      return;
    case NodeKind::Float: out += n.text; return;
    case NodeKind::Imag: out += n.text + "j"; return;
    case NodeKind::Str: out += "'" + n.text + "'"; return;
    case NodeKind::Const: out += op_symbol(n.op); return;
    case NodeKind::Name: out += n.text; return;
    case NodeKind::Tuple: group("tuple", 0); return;
    case NodeKind::List: group("list", 0); return;
    case NodeKind::Set: group("set", 0); return;
    case NodeKind::Dict: group("dict", 0); return;
    case NodeKind::Unary: group(n.op == Op::Neg ? "neg" : n.op == Op::Pos ? "pos" : op_symbol(n.op), 0); return;
    case NodeKind::Binary:
    case NodeKind::BoolOp: group(op_symbol(n.op), 0); return;
    case NodeKind::Compare:
      out += "(cmp ";
      dump(ast, n.kids[0], out);
      for (std::size_t k = 0; k < n.ops.size(); ++k) {
        out += ' ';
        out += op_symbol(n.ops[k]);
        out += ' ';
        dump(ast, n.kids[k + 1], out);
      }
      out += ')';
      return;
    case NodeKind::IfElse: group("if", 0); return;
    case NodeKind::Subscript: group("sub", 0); return;
    case NodeKind::Slice: group("slice", 0); return;
    case NodeKind::Attribute:
      out += "(. ";
      dump(ast, n.kids[0], out);
      out += ' ' + n.text + ')';
      return;
    case NodeKind::Call: {
      out += "(call";
      const std::size_t positional_end = n.kids.size() - n.names.size();
      for (std::size_t k = 0; k < n.kids.size(); ++k) {
        out += ' ';
        if (k >= positional_end) out += n.names[k - positional_end] + "=";
        dump(ast, n.kids[k], out);
      }
      out += ')';
      return;
    }
    case NodeKind::Lambda:
      out += "(lambda (";
      for (std::size_t k = 0; k < n.names.size(); ++k) out += (k ? " " : "") + n.names[k];
      out += ") ";
      dump(ast, n.kids[0], out);
      out += ')';
      return;
  }
}

}  // namespace

Result<Ast> parse(std::string_view source) {
  auto tokens = tokenize(source);
  if (!tokens) return tokens.error();
  try {
    return Parser(std::move(*tokens)).run();
  } catch (const SyntaxFault&) {
    return syntax_error();
  }
}

std::string ast_dump(const Ast& ast) {
  std::string out;
  dump(ast, ast.root, out);
  return out;
}

}  // namespace telvar::pyeval
