#include "evaluator/parser.h"

// --- Operator names ---
// --- Parser state ---
// --- Expressions ---
// --- Infix levels ---
// --- Primaries and atoms ---
// --- Dump ---

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "evaluator/lexer.h"
#include "runtime/memory.h"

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

// Thrown inside the parser only and caught in parse(): a syntax error, or a tree past the byte
// bound, unwinds every level at once.
struct SyntaxFault {};
struct MemoryFault {};

// The parser's working stacks, made for one parse. Their bytes, and those of the tree's vectors, are
// charged to the thread's byte bound as they grow, before they allocate.
struct ParseScratch {
  std::vector<int> kids;                // kids of the nodes being read, innermost last
  std::vector<std::string_view> names;  // their parameter or keyword names
  std::vector<Op> ops;                  // their comparison operators
  std::string text;                     // adjacent string literals joined
  std::size_t charged = 0;              // bytes of these stacks, given back when the parse ends

  ParseScratch() = default;
  ParseScratch(const ParseScratch&) = delete;
  ParseScratch& operator=(const ParseScratch&) = delete;
  ~ParseScratch() { py_mem_refund(charged); }
};

// Room for `more` items in `v`, its growth charged to `charged` first (MemoryFault past the bound).
template <class T>
void make_room(std::vector<T>& v, std::size_t more, std::size_t& charged) {
  if (v.capacity() - v.size() >= more) return;
  const std::size_t capacity = std::max({v.capacity() * 2, v.size() + more, std::size_t{16}});
  const std::size_t bytes = (capacity - v.capacity()) * sizeof(T);
  if (!py_mem_fits(bytes)) throw MemoryFault{};
  py_mem_charge(bytes);
  charged += bytes;
  v.reserve(capacity);
}

struct InfixOp;

class Parser {
 public:
  Parser(TokenReader& reader, ParseScratch& scratch, Ast& tree) : reader_(reader), scratch_(scratch), parts_(tree) {}

  void run();

 private:
  // The token `ahead` places on (at most one), read from the source when first asked for.
  const Token& peek(std::size_t ahead = 0) {
    while (ahead_count_ <= ahead) {
      if (!next_token(reader_, ahead_[ahead_count_])) throw SyntaxFault{};
      ++ahead_count_;
      if (reader_.rewritten && !rewritten_charged_) charge_rewritten();
    }
    return ahead_[ahead];
  }
  // The reader's buffer of rewritten values (the source's size, made at the first such value).
  void charge_rewritten() {
    rewritten_charged_ = true;
    const std::size_t bytes = reader_.source.size();
    if (!py_mem_fits(bytes)) throw MemoryFault{};
    py_mem_charge(bytes);
    scratch_.charged += bytes;
  }
  Token take() {
    const Token t = peek();
    ahead_[0] = ahead_[1];
    --ahead_count_;
    return t;
  }
  void skip(std::size_t count = 1) {
    for (std::size_t k = 0; k < count; ++k) take();
  }
  // Operator and reserved-word codes belong to one kind of token each, so the code alone decides.
  bool at(Sym sym, std::size_t ahead = 0) { return peek(ahead).sym == sym; }
  bool accept(Sym sym) {
    if (!at(sym)) return false;
    skip();
    return true;
  }
  void expect(Sym sym) {
    if (!accept(sym)) throw SyntaxFault{};
  }
  std::string_view expect_name() {
    if (peek().kind != TokenKind::Name || peek().sym != Sym::None) throw SyntaxFault{};
    return take().text;
  }
  template <class T>
  void push(std::vector<T>& v, T item) {
    make_room(v, 1, scratch_.charged);
    v.push_back(item);
  }

  // The node, with its text (which may view the source) and its runs copied into the parts.
  int add(Node node, std::span<const int> kids, std::span<const std::string_view> names = {},
          std::span<const Op> ops = {}, std::string_view text = {});
  int add_op(NodeKind kind, Op op, std::initializer_list<int> kids) { return add(Node{kind, op}, kids); }
  // Where each scratch stack stands: a node's kids, names and operators are pushed above it.
  struct Marks {
    std::size_t kids, names, ops;
  };
  Marks mark() const { return {scratch_.kids.size(), scratch_.names.size(), scratch_.ops.size()}; }
  // Whether `name` is among the names pushed since `base`.
  bool repeats_name(Marks base, std::string_view name) const {
    return std::find(scratch_.names.begin() + static_cast<std::ptrdiff_t>(base.names), scratch_.names.end(), name) !=
           scratch_.names.end();
  }
  // A node whose kids, names and operators were pushed since `base`; they leave the stacks.
  int add_stacked(Node node, Marks base);
  std::string_view keep(std::string_view text);

  // Counts one level of nesting for as long as it lives.
  struct Nest {
    explicit Nest(Parser& p) : p_(p) {
      if (++p_.nesting_ > k_max_nesting) throw SyntaxFault{};
    }
    ~Nest() { --p_.nesting_; }
    Parser& p_;
  };

  // Valid Python the evaluator does not take: the first such construct is named, parsing goes on (a
  // syntax error later still wins), and the parse answers Unsupported for it.
  void outside(std::string_view what) {
    if (reader_.outside.empty()) reader_.outside = what;
  }
  // The node that stands for a construct only read for its validity.
  int placeholder() { return add_op(NodeKind::Const, Op::NoneValue, {}); }
  bool is_starred(int index) const {
    const Node& n = parts_.nodes[static_cast<std::size_t>(index)];
    return n.kind == NodeKind::Unary && n.op == Op::Mul;
  }
  bool at_for() { return at(Sym::For); }
  NodeKind node_kind(int index) const { return parts_.nodes[static_cast<std::size_t>(index)].kind; }
  int element();
  void comprehension(std::string_view what);
  void target(int index, std::size_t end);
  void formatted_string(std::string_view body);
  void formatted_field(std::string_view body, std::size_t& i);

  int expression_list(Sym close);
  int items_after(int first, Sym close);
  int expression();
  int lambda();
  InfixOp infix_op();
  int operand(int min_level);
  int bool_chain(int first, InfixOp infix);
  int comparison(int first);
  Op comparison_op(std::size_t& width);
  int factor();
  int power();
  int primary();
  int call(int callee);
  int subscript(int value);
  int slice_or_expression();
  int atom();
  int bracket(Sym close, NodeKind kind);
  int brace();

  TokenReader& reader_;
  Token ahead_[2];
  std::size_t ahead_count_ = 0;
  bool rewritten_charged_ = false;
  ParseScratch& scratch_;
  int nesting_ = 0;
  Ast& parts_;  // until the tree is complete a node's views only carry lengths
};

// The node's text is in `text` (it may view the source); its runs are copied into the parts, and
// the node keeps only their sizes until run() places them.
int Parser::add(Node node, std::span<const int> kids, std::span<const std::string_view> names,
                std::span<const Op> ops, std::string_view text) {
  for (int kid : kids) {
    if (kid != k_absent) node.height = std::max(node.height, parts_.nodes[static_cast<std::size_t>(kid)].height + 1);
  }
  if (node.height > k_max_height) throw SyntaxFault{};
  if (text.size() > UINT32_MAX || kids.size() > UINT32_MAX || names.size() > UINT32_MAX || ops.size() > UINT32_MAX)
    throw MemoryFault{};
  std::size_t& charged = parts_.charged;
  if (Node::has_names(node.kind)) {
    make_room(parts_.names, names.size(), charged);
    for (std::string_view name : names) parts_.names.push_back(keep(name));
    node.run_size = static_cast<std::uint32_t>(names.size());
  } else if (node.kind == NodeKind::Compare) {
    make_room(parts_.ops, ops.size(), charged);
    parts_.ops.insert(parts_.ops.end(), ops.begin(), ops.end());
    node.run_size = static_cast<std::uint32_t>(ops.size());
  } else {
    keep(text);
    node.run_size = static_cast<std::uint32_t>(text.size());
  }
  make_room(parts_.kids, kids.size(), charged);
  parts_.kids.insert(parts_.kids.end(), kids.begin(), kids.end());
  node.kid_count = static_cast<std::uint32_t>(kids.size());
  make_room(parts_.nodes, 1, charged);
  parts_.nodes.push_back(node);
  return static_cast<int>(parts_.nodes.size()) - 1;
}

// A copy of a non-empty text among the parts, followed by a NUL; the empty text takes no room.
std::string_view Parser::keep(std::string_view text) {
  if (text.empty()) return {};
  std::vector<char>& texts = parts_.texts;
  make_room(texts, text.size() + 1, parts_.charged);
  const std::size_t at = texts.size();
  texts.insert(texts.end(), text.begin(), text.end());
  texts.push_back('\0');
  return {texts.data() + at, text.size()};
}

int Parser::add_stacked(Node node, Marks base) {
  const int index = add(node, std::span<const int>(scratch_.kids).subspan(base.kids),
                        std::span<const std::string_view>(scratch_.names).subspan(base.names),
                        std::span<const Op>(scratch_.ops).subspan(base.ops));
  scratch_.kids.resize(base.kids);
  scratch_.names.resize(base.names);
  scratch_.ops.resize(base.ops);
  return index;
}

void Parser::run() {
  if (peek().kind == TokenKind::End) throw SyntaxFault{};
  parts_.root = expression_list(Sym::None);
  if (peek().kind != TokenKind::End) throw SyntaxFault{};

  // The vectors no longer move: each node's runs follow in the order the nodes were made (a node's
  // text before its names' texts).
  std::string_view* name = parts_.names.data();
  const int* kid = parts_.kids.data();
  const Op* op = parts_.ops.data();
  const char* text = parts_.texts.data();
  auto text_run = [&](std::size_t size) {
    if (size == 0) return "";
    const char* at = text;
    text += size + 1;
    return at;
  };
  for (Node& n : parts_.nodes) {
    if (Node::has_names(n.kind)) {
      for (std::uint32_t k = 0; k < n.run_size; ++k) name[k] = std::string_view(text_run(name[k].size()), name[k].size());
      n.names_at = name;
      name += n.run_size;
    } else if (n.kind == NodeKind::Compare) {
      n.ops_at = op;
      op += n.run_size;
    } else {
      n.text_at = text_run(n.run_size);
    }
    n.kids_at = kid;
    kid += n.kid_count;
  }
}

// --- Expressions ---

// expression ("," expression)* [","] up to `close` (None: the end): a Tuple when a comma is seen.
// Inside brackets an item may also be starred or an assignment expression.
int Parser::expression_list(Sym close) {
  return items_after(close == Sym::None ? expression() : element(), close);
}

// The rest of an expression list after its first item.
int Parser::items_after(int first, Sym close) {
  const auto item = [&] { return close == Sym::None ? expression() : element(); };
  if (!at(Sym::Comma)) return first;
  const Marks base = mark();
  push(scratch_.kids, first);
  while (accept(Sym::Comma)) {
    if (peek().kind == TokenKind::End || (close != Sym::None && at(close))) break;
    const int next = item();
    push(scratch_.kids, next);
  }
  return add_stacked(Node{NodeKind::Tuple}, base);
}

// An item of a display or a call: "*" operand (kept as a Unary "*"), name ":=" expression, or an
// expression.
int Parser::element() {
  if (accept(Sym::Star)) {
    outside("unpacking with *");
    Nest nest(*this);
    return add_op(NodeKind::Unary, Op::Mul, {operand(4)});
  }
  if (peek().kind == TokenKind::Name && peek().sym == Sym::None && at(Sym::Walrus, 1)) {
    skip(2);
    outside("assignment expressions (:=)");
    Nest nest(*this);
    expression();
    return placeholder();
  }
  return expression();
}

// The clauses after an element: ("for" targets "in" disjunction ("if" disjunction)*)+.
void Parser::comprehension(std::string_view what) {
  outside(what);
  Nest nest(*this);
  while (accept(Sym::For)) {
    std::size_t targets = 0;
    do {
      if (targets > 0 && at(Sym::In)) break;  // a trailing comma
      accept(Sym::Star);
      // Just made, so its kids are the last ones.
      const int made = operand(4);
      target(made, parts_.kids.size());
      ++targets;
    } while (accept(Sym::Comma));
    expect(Sym::In);
    operand(0);
    while (accept(Sym::If)) operand(0);
  }
}

// A node a "for" may assign to: a name, an attribute, a subscript, or a tuple or list of these (starred
// or not). `end` is where the node's kids end among the kids: those of a node are made just before it.
void Parser::target(int index, std::size_t end) {
  const Node& n = parts_.nodes[static_cast<std::size_t>(index)];
  switch (n.kind) {
    case NodeKind::Name:
    case NodeKind::Attribute:
    case NodeKind::Subscript: return;
    case NodeKind::Tuple:
    case NodeKind::List:
    case NodeKind::Unary: {
      if (n.kind == NodeKind::Unary && n.op != Op::Mul) break;
      // A kid's own kids end before those of every node made after it: walked from the last kid back,
      // each node between is passed once.
      const std::size_t first = end - n.kid_count;
      std::size_t kid_end = first;
      int later = index;
      for (std::size_t k = end; k-- > first;) {
        const int kid = parts_.kids[k];
        while (--later > kid) kid_end -= parts_.nodes[static_cast<std::size_t>(later)].kid_count;
        target(kid, kid_end);
        kid_end -= parts_.nodes[static_cast<std::size_t>(kid)].kid_count;
      }
      return;
    }
    default: break;
  }
  throw SyntaxFault{};
}

int Parser::expression() {
  if (at(Sym::Lambda)) return lambda();
  const int body = operand(0);
  if (!accept(Sym::If)) return body;
  const int condition = operand(0);
  if (!accept(Sym::Else)) throw SyntaxFault{};
  Nest nest(*this);
  const int alternative = expression();
  return add_op(NodeKind::IfElse, Op::None, {body, condition, alternative});
}

// lambda [name ("," name)* [","]] ":" expression; positional parameters only.
int Parser::lambda() {
  skip();
  Nest nest(*this);
  const Marks base = mark();
  // Python's other parameter forms are read for their validity: defaults (none missing after the
  // first until a "*"), "*" with or without a name (a bare one needs a parameter after it), "**" last.
  bool default_seen = false;
  bool star_seen = false;
  bool bare_star_open = false;
  while (!at(Sym::Colon)) {
    if (accept(Sym::DoubleStar)) {
      outside("lambdas with * or ** parameters");
      const std::string_view name = expect_name();
      if (bare_star_open || repeats_name(base, name)) throw SyntaxFault{};
      push(scratch_.names, name);
      accept(Sym::Comma);
      if (!at(Sym::Colon)) throw SyntaxFault{};
      break;
    }
    if (accept(Sym::Star)) {
      outside("lambdas with * or ** parameters");
      if (star_seen) throw SyntaxFault{};
      star_seen = true;
      if (at(Sym::Comma)) {
        bare_star_open = true;
      } else {
        const std::string_view name = expect_name();
        if (repeats_name(base, name)) throw SyntaxFault{};
        push(scratch_.names, name);
      }
    } else {
      const std::string_view name = expect_name();
      if (repeats_name(base, name)) throw SyntaxFault{};
      push(scratch_.names, name);
      bare_star_open = false;
      if (accept(Sym::Assign)) {
        outside("lambdas with default values");
        default_seen = true;
        expression();
      } else if (default_seen && !star_seen) {
        throw SyntaxFault{};
      }
    }
    if (!accept(Sym::Comma)) break;
  }
  if (bare_star_open) throw SyntaxFault{};
  expect(Sym::Colon);
  const int body = expression();
  push(scratch_.kids, body);
  return add_stacked(Node{NodeKind::Lambda}, base);
}

// --- Infix levels ---

// The levels of the infix operators from loosest to tightest: or, and, (not: a prefix), the
// comparisons, then | ^ & (<< >>) (+ -) (* / // %).
constexpr int k_level_or = 0;
constexpr int k_level_not = 2;
constexpr int k_level_compare = 3;

struct InfixOp {
  int level = -1;  // -1: not an infix operator
  Op op = Op::None;
};

constexpr std::array<InfixOp, k_sym_count> k_infix_ops = [] {
  std::array<InfixOp, k_sym_count> t;
  t.fill(InfixOp{-1, Op::None});
  auto set = [&](Sym sym, int level, Op op) { t[static_cast<std::size_t>(sym)] = InfixOp{level, op}; };
  set(Sym::Or, k_level_or, Op::Or);
  set(Sym::And, 1, Op::And);
  // A comparison's own operator comes from comparison_op ("not" counts only before "in").
  for (Sym sym : {Sym::EqEq, Sym::NotEq, Sym::Lt, Sym::Le, Sym::Gt, Sym::Ge, Sym::In, Sym::Is}) {
    set(sym, k_level_compare, Op::None);
  }
  set(Sym::Pipe, 4, Op::BitOr);
  set(Sym::Caret, 5, Op::BitXor);
  set(Sym::Amp, 6, Op::BitAnd);
  set(Sym::LShift, 7, Op::LShift);
  set(Sym::RShift, 7, Op::RShift);
  set(Sym::Plus, 8, Op::Add);
  set(Sym::Minus, 8, Op::Sub);
  set(Sym::Star, 9, Op::Mul);
  set(Sym::Slash, 9, Op::TrueDiv);
  set(Sym::DoubleSlash, 9, Op::FloorDiv);
  set(Sym::Percent, 9, Op::Mod);
  return t;
}();

InfixOp Parser::infix_op() {
  const Sym sym = peek().sym;
  if (sym == Sym::Not) return at(Sym::In, 1) ? InfixOp{k_level_compare, Op::None} : InfixOp{};
  return k_infix_ops[static_cast<std::size_t>(sym)];
}

// Everything from "or" down to the factors, by precedence climbing from `min_level`: an operator's
// right operand takes every tighter operator, so binary operators group to the left; "or" and
// "and" gather all their operands in one node and comparisons chain, as in Python.
int Parser::operand(int min_level) {
  int left;
  if (min_level <= k_level_not && at(Sym::Not)) {
    skip();
    Nest nest(*this);
    left = add_op(NodeKind::Unary, Op::Not, {operand(k_level_not)});
  } else {
    left = factor();
  }
  while (true) {
    const InfixOp infix = infix_op();
    if (infix.level < min_level) return left;
    if (infix.level == k_level_compare) {
      left = comparison(left);
    } else if (infix.level < k_level_compare) {
      left = bool_chain(left, infix);
    } else {
      skip();
      const int right = operand(infix.level + 1);
      left = add_op(NodeKind::Binary, infix.op, {left, right});
    }
  }
}

// first ("or" operand)* or first ("and" operand)*: one BoolOp over every operand.
int Parser::bool_chain(int first, InfixOp infix) {
  const Sym word = peek().sym;
  const Marks base = mark();
  push(scratch_.kids, first);
  while (accept(word)) {
    const int next = operand(infix.level + 1);
    push(scratch_.kids, next);
  }
  return add_stacked(Node{NodeKind::BoolOp, infix.op}, base);
}

// The comparison operator at the current token, and how many tokens it takes ("not in", "is not":
// two); Op::None when there is none.
Op Parser::comparison_op(std::size_t& width) {
  width = 1;
  switch (peek().sym) {
    case Sym::EqEq: return Op::Eq;
    case Sym::NotEq: return Op::Ne;
    case Sym::Lt: return Op::Lt;
    case Sym::Le: return Op::Le;
    case Sym::Gt: return Op::Gt;
    case Sym::Ge: return Op::Ge;
    case Sym::In: return Op::In;
    case Sym::Not:
      width = 2;
      return at(Sym::In, 1) ? Op::NotIn : Op::None;
    case Sym::Is:
      if (!at(Sym::Not, 1)) return Op::Is;
      width = 2;
      return Op::IsNot;
    default: return Op::None;
  }
}

// first (comparison operand)+: one Compare over the chain.
int Parser::comparison(int first) {
  const Marks base = mark();
  push(scratch_.kids, first);
  std::size_t width = 1;
  for (Op op = comparison_op(width); op != Op::None; op = comparison_op(width)) {
    skip(width);
    push(scratch_.ops, op);
    const int next = operand(k_level_compare + 1);
    push(scratch_.kids, next);
  }
  return add_stacked(Node{NodeKind::Compare}, base);
}

// ("-" | "+" | "~") factor | power
int Parser::factor() {
  Op op;
  switch (peek().sym) {
    case Sym::Minus: op = Op::Neg; break;
    case Sym::Plus: op = Op::Pos; break;
    case Sym::Tilde: op = Op::Invert; break;
    default: return power();
  }
  skip();
  Nest nest(*this);
  return add_op(NodeKind::Unary, op, {factor()});
}

// primary ["**" factor]: right-associative, and tighter than a unary minus on its left.
int Parser::power() {
  const int base = primary();
  if (!accept(Sym::DoubleStar)) return base;
  Nest nest(*this);
  const int exponent = factor();
  return add_op(NodeKind::Binary, Op::Pow, {base, exponent});
}

// --- Primaries and atoms ---

int Parser::primary() {
  int value = atom();
  while (true) {
    if (accept(Sym::Dot)) {
      value = add(Node{NodeKind::Attribute}, {&value, 1}, {}, {}, expect_name());
    } else if (accept(Sym::LParen)) {
      value = call(value);
    } else if (accept(Sym::LBracket)) {
      value = subscript(value);
    } else {
      return value;
    }
  }
}

// The arguments after "(": positional ones, then name=value ones, an optional trailing comma.
int Parser::call(int callee) {
  Nest nest(*this);
  const Marks base = mark();
  push(scratch_.kids, callee);
  // Python lets "*" iterables come after keyword arguments, and keyword arguments after "**" mappings,
  // but no positional argument after either of those.
  bool keyword_seen = false;
  bool mapping_seen = false;
  bool argument_seen = false;
  while (!at(Sym::RParen)) {
    if (accept(Sym::DoubleStar)) {
      outside("unpacking with **");
      mapping_seen = true;
      expression();
    } else if (at(Sym::Star)) {
      if (mapping_seen) throw SyntaxFault{};
      element();
    } else if (peek().kind == TokenKind::Name && at(Sym::Assign, 1)) {
      const std::string_view name = expect_name();
      skip();
      if (repeats_name(base, name)) throw SyntaxFault{};
      keyword_seen = true;
      push(scratch_.names, name);
      const int argument = expression();
      push(scratch_.kids, argument);
    } else {
      if (keyword_seen || mapping_seen) throw SyntaxFault{};  // a positional argument after those
      const int argument = element();
      if (at_for()) {
        // A generator expression as the only argument needs no brackets of its own.
        if (argument_seen || is_starred(argument)) throw SyntaxFault{};
        comprehension("generator expressions");
        if (!at(Sym::RParen)) throw SyntaxFault{};
      }
      push(scratch_.kids, argument);
    }
    argument_seen = true;
    if (!accept(Sym::Comma)) break;
  }
  expect(Sym::RParen);
  return add_stacked(Node{NodeKind::Call}, base);
}

// The index after "[": one slice or expression, or several separated by commas (a Tuple).
int Parser::subscript(int value) {
  Nest nest(*this);
  int index = slice_or_expression();
  if (at(Sym::Comma)) {
    const Marks base = mark();
    push(scratch_.kids, index);
    while (accept(Sym::Comma) && !at(Sym::RBracket)) {
      const int item = slice_or_expression();
      push(scratch_.kids, item);
    }
    index = add_stacked(Node{NodeKind::Tuple}, base);
  }
  expect(Sym::RBracket);
  return add_op(NodeKind::Subscript, Op::None, {value, index});
}

// [lower] ":" [upper] [":" [step]], or an expression.
int Parser::slice_or_expression() {
  auto bound = [&]() { return at(Sym::Colon) || at(Sym::Comma) || at(Sym::RBracket) ? k_absent : expression(); };
  const int lower = bound();
  if (!accept(Sym::Colon)) {
    if (lower == k_absent) throw SyntaxFault{};
    return lower;
  }
  const int upper = bound();
  const int step = accept(Sym::Colon) ? bound() : k_absent;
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
      const std::string_view digits = t.value;
      skip();
      return add(n, {}, {}, {}, digits);
    }
    case TokenKind::Str: {
      // Adjacent literals are one string; bytes join only bytes.
      const bool bytes = t.form == StrForm::Bytes;
      if (t.form == StrForm::Formatted) formatted_string(t.value);
      std::string_view text = take().value;
      if (peek().kind == TokenKind::Str) {
        std::string& joined = scratch_.text;
        joined.assign(text);
        while (peek().kind == TokenKind::Str) {
          if ((peek().form == StrForm::Bytes) != bytes) throw SyntaxFault{};
          if (peek().form == StrForm::Formatted) formatted_string(peek().value);
          joined += take().value;
        }
        text = joined;
      }
      return add(Node{NodeKind::Str}, {}, {}, {}, text);
    }
    case TokenKind::Name: {
      Op constant = Op::None;
      if (t.sym == Sym::True) constant = Op::True;
      else if (t.sym == Sym::False) constant = Op::False;
      else if (t.sym == Sym::NoneWord) constant = Op::NoneValue;
      if (constant != Op::None) {
        skip();
        return add_op(NodeKind::Const, constant, {});
      }
      return add(Node{NodeKind::Name}, {}, {}, {}, expect_name());
    }
    case TokenKind::Op:
      if (t.sym == Sym::LParen) {
        skip();
        Nest nest(*this);
        if (accept(Sym::RParen)) return add_op(NodeKind::Tuple, Op::None, {});
        const int first = element();
        if (at_for()) {
          if (is_starred(first)) throw SyntaxFault{};
          comprehension("generator expressions");
          expect(Sym::RParen);
          return placeholder();
        }
        const int inner = items_after(first, Sym::RParen);
        expect(Sym::RParen);
        if (is_starred(inner)) throw SyntaxFault{};  // "(*a)": a starred item needs a comma
        return inner;  // a group, or a Tuple when it held a comma
      }
      if (t.sym == Sym::LBracket) {
        skip();
        Nest nest(*this);
        return bracket(Sym::RBracket, NodeKind::List);
      }
      if (t.sym == Sym::LBrace) {
        skip();
        Nest nest(*this);
        return brace();
      }
      if (t.sym == Sym::Ellipsis) {
        skip();
        outside("Ellipsis (...)");
        return placeholder();
      }
      break;
    case TokenKind::End:
      break;
  }
  throw SyntaxFault{};
}

// An f-string's body as written: "{{" and "}}" stand for braces, and each other "{" opens a field.
void Parser::formatted_string(std::string_view body) {
  outside("f-strings");
  for (std::size_t i = 0; i < body.size();) {
    const char c = body[i];
    if ((c == '{' || c == '}') && i + 1 < body.size() && body[i + 1] == c) {
      i += 2;
    } else if (c == '{') {
      ++i;
      formatted_field(body, i);
    } else if (c == '}') {
      throw SyntaxFault{};  // a single "}"
    } else {
      ++i;
    }
  }
}

// A field after its "{": an expression, an optional "=", "!" and one of s r a, ":" and a spec whose
// own fields nest, then "}". The expression ends at the first "!", ":", "=" or "}" outside brackets and
// strings that is not part of an operator, and is read by a parser of its own, as Python does.
void Parser::formatted_field(std::string_view body, std::size_t& i) {
  Nest nest(*this);
  const std::size_t start = i;
  int depth = 0;
  char quote = 0;
  for (; i < body.size(); ++i) {
    const char c = body[i];
    const char next = i + 1 < body.size() ? body[i + 1] : '\0';
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '\\' || c == '#') {
      throw SyntaxFault{};  // neither may stand in a field's expression
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (depth > 0 && (c == ')' || c == ']' || c == '}')) {
      --depth;
    } else if (depth == 0 && (c == '=' || c == '!' || c == '<' || c == '>') && next == '=') {
      ++i;  // ==, !=, <=, >=
    } else if (depth == 0 && (c == '}' || c == ':' || c == '!' || c == '=')) {
      break;
    }
  }
  if (quote || i >= body.size()) throw SyntaxFault{};
  const std::string_view source = body.substr(start, i - start);
  if (source.find_first_not_of(" \t\n\r\f") == std::string_view::npos) throw SyntaxFault{};
  {
    TokenReader reader(source);
    Parser inner(reader, scratch_, parts_);
    inner.nesting_ = nesting_;
    if (inner.peek().kind == TokenKind::End) throw SyntaxFault{};
    inner.expression_list(Sym::RParen);
    if (inner.peek().kind != TokenKind::End) throw SyntaxFault{};
  }
  if (body[i] == '=') {
    ++i;
    while (i < body.size() && (body[i] == ' ' || body[i] == '\t')) ++i;
  }
  if (i < body.size() && body[i] == '!') {
    if (i + 1 >= body.size() || (body[i + 1] != 's' && body[i + 1] != 'r' && body[i + 1] != 'a')) throw SyntaxFault{};
    i += 2;
  }
  if (i < body.size() && body[i] == ':') {
    for (++i; i < body.size() && body[i] != '}';) {
      if (body[i] == '{') {
        ++i;
        formatted_field(body, i);
      } else {
        ++i;
      }
    }
  }
  if (i >= body.size() || body[i] != '}') throw SyntaxFault{};
  ++i;
}

// The items of a list display up to `close`, with an optional trailing comma.
int Parser::bracket(Sym close, NodeKind kind) {
  const Marks base = mark();
  while (!at(close)) {
    const int item = element();
    if (at_for() && scratch_.kids.size() == base.kids) {
      if (is_starred(item)) throw SyntaxFault{};
      comprehension("comprehensions");
      expect(close);
      return placeholder();
    }
    push(scratch_.kids, item);
    if (!accept(Sym::Comma)) break;
  }
  expect(close);
  return add_stacked(Node{kind}, base);
}

// After "{": "}" is an empty dict; key ":" value pairs make a dict, plain items a set.
int Parser::brace() {
  if (accept(Sym::RBrace)) return add_op(NodeKind::Dict, Op::None, {});
  const Marks base = mark();
  // A dict's entry: key ":" value, or "**" mapping (unpacked: kept as a placeholder pair).
  const auto entry = [&] {
    if (accept(Sym::DoubleStar)) {
      outside("unpacking with **");
      operand(4);
      push(scratch_.kids, placeholder());
      push(scratch_.kids, placeholder());
      return false;
    }
    const int key = expression();
    push(scratch_.kids, key);
    expect(Sym::Colon);
    const int value = expression();
    push(scratch_.kids, value);
    return true;
  };
  const bool unpacked_first = at(Sym::DoubleStar);
  // A starred item or an assignment expression can be a set's item but not a key.
  const bool key_form = !at(Sym::Star) && !(peek().kind == TokenKind::Name && at(Sym::Walrus, 1));
  const int first = unpacked_first ? k_absent : element();
  if (!unpacked_first && !at(Sym::Colon)) {
    if (at_for()) {
      if (is_starred(first)) throw SyntaxFault{};
      comprehension("comprehensions");
      expect(Sym::RBrace);
      return placeholder();
    }
    push(scratch_.kids, first);
    while (accept(Sym::Comma) && !at(Sym::RBrace)) {
      const int item = element();
      push(scratch_.kids, item);
    }
    expect(Sym::RBrace);
    return add_stacked(Node{NodeKind::Set}, base);
  }
  if (unpacked_first) {
    entry();
  } else {
    if (!key_form) throw SyntaxFault{};
    push(scratch_.kids, first);
    skip();
    const int first_value = expression();
    push(scratch_.kids, first_value);
    if (at_for()) {
      comprehension("comprehensions");
      expect(Sym::RBrace);
      return placeholder();
    }
  }
  while (accept(Sym::Comma) && !at(Sym::RBrace)) entry();
  expect(Sym::RBrace);
  return add_stacked(Node{NodeKind::Dict}, base);
}

// --- Dump ---

void dump(const Ast& ast, int index, std::string& out) {
  if (index == k_absent) {
    out += '_';
    return;
  }
  const Node& n = ast.at(index);
  auto kids_from = [&](std::size_t first) {
    for (std::size_t k = first; k < n.kids().size(); ++k) {
      out += ' ';
      dump(ast, n.kids()[k], out);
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
      out += n.text();
      return;
    case NodeKind::Float: out += n.text(); return;
    case NodeKind::Imag:
      out += n.text();
      out += 'j';
      return;
    case NodeKind::Str:
      out += '\'';
      out += n.text();
      out += '\'';
      return;
    case NodeKind::Const: out += op_symbol(n.op); return;
    case NodeKind::Name: out += n.text(); return;
    case NodeKind::Tuple: group("tuple", 0); return;
    case NodeKind::List: group("list", 0); return;
    case NodeKind::Set: group("set", 0); return;
    case NodeKind::Dict: group("dict", 0); return;
    case NodeKind::Unary: group(n.op == Op::Neg ? "neg" : n.op == Op::Pos ? "pos" : op_symbol(n.op), 0); return;
    case NodeKind::Binary:
    case NodeKind::BoolOp: group(op_symbol(n.op), 0); return;
    case NodeKind::Compare:
      out += "(cmp ";
      dump(ast, n.kids()[0], out);
      for (std::size_t k = 0; k < n.ops().size(); ++k) {
        out += ' ';
        out += op_symbol(n.ops()[k]);
        out += ' ';
        dump(ast, n.kids()[k + 1], out);
      }
      out += ')';
      return;
    case NodeKind::IfElse: group("if", 0); return;
    case NodeKind::Subscript: group("sub", 0); return;
    case NodeKind::Slice: group("slice", 0); return;
    case NodeKind::Attribute:
      out += "(. ";
      dump(ast, n.kids()[0], out);
      out += ' ';
      out += n.text();
      out += ')';
      return;
    case NodeKind::Call: {
      out += "(call";
      const std::size_t positional_end = n.kids().size() - n.names().size();
      for (std::size_t k = 0; k < n.kids().size(); ++k) {
        out += ' ';
        if (k >= positional_end) {
          out += n.names()[k - positional_end];
          out += '=';
        }
        dump(ast, n.kids()[k], out);
      }
      out += ')';
      return;
    }
    case NodeKind::Lambda:
      out += "(lambda (";
      for (std::size_t k = 0; k < n.names().size(); ++k) {
        if (k) out += ' ';
        out += n.names()[k];
      }
      out += ") ";
      dump(ast, n.kids()[0], out);
      out += ')';
      return;
  }
}

}  // namespace

Result<Ast, PyError> parse(std::string_view source) {
  TokenReader reader(source);
  ParseScratch scratch;
  Ast tree;
  try {
    Parser(reader, scratch, tree).run();
  } catch (const SyntaxFault&) {
    return py_other_error("SyntaxError: invalid syntax");
  } catch (const MemoryFault&) {
    return py_memory_error();
  }
  if (!reader.outside.empty()) return py_unsupported(std::string(reader.outside));
  return tree;
}

Ast::Ast(Ast&& other) noexcept
    : nodes(std::move(other.nodes)),
      kids(std::move(other.kids)),
      names(std::move(other.names)),
      ops(std::move(other.ops)),
      texts(std::move(other.texts)),
      charged(std::exchange(other.charged, 0)),
      root(other.root) {}

Ast::~Ast() { py_mem_refund(charged); }

std::string ast_dump(const Ast& ast) {
  std::string out;
  dump(ast, ast.root, out);
  return out;
}

}  // namespace telvar::pyeval
