// The tree of one parsed expression. Nodes live in one block and refer to each other by index, so
// a long chain of operators is freed without recursion; the root is the last node made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace telvar::pyeval {

enum class NodeKind : std::uint8_t {
  Int,        // text: digits without "_" or prefix; base: 2, 8, 10 or 16
  Float,      // text: the literal without "_"
  Imag,       // text: the literal without "_" and the final "j"
  Str,        // text: the decoded UTF-8 text
  Const,      // op: True, False or None
  Name,       // text: the identifier
  Tuple,      // kids: items
  List,       // kids: items
  Set,        // kids: items
  Dict,       // kids: key, value, key, value, ...
  Unary,      // op; kids: operand
  Binary,     // op; kids: left, right
  BoolOp,     // op: And or Or; kids: two or more operands
  Compare,    // ops: n comparisons; kids: n + 1 operands
  IfElse,     // kids: body, condition, alternative
  Subscript,  // kids: value, index (a Slice node for a slice)
  Slice,      // kids: lower, upper, step (k_absent where left out)
  Attribute,  // kids: value; text: the attribute name
  Call,       // kids: callee, positional arguments, then keyword values; names: the keywords
  Lambda,     // kids: body; names: the parameters
};

enum class Op : std::uint8_t {
  None,
  // constants
  True,
  False,
  NoneValue,
  // unary
  Neg,
  Pos,
  Invert,
  Not,
  // binary
  Add,
  Sub,
  Mul,
  TrueDiv,
  FloorDiv,
  Mod,
  Pow,
  LShift,
  RShift,
  BitAnd,
  BitOr,
  BitXor,
  // boolean
  And,
  Or,
  // comparisons
  Eq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  In,
  NotIn,
  Is,
  IsNot,
};

inline constexpr int k_absent = -1;

// A node views its text and its runs of kids, keyword or parameter names and comparison operators
// in its tree's block: a lambda made from the tree keeps its texts after the source is gone, and a
// node needs no destructor.
struct Node {
  NodeKind kind;
  Op op = Op::None;
  std::uint8_t base = 10;
  int height = 1;                             // the longest path to a leaf, this node counted
  std::string_view text{};                    // followed by a NUL
  std::span<const int> kids{};
  std::span<const std::string_view> names{};  // each followed by a NUL
  std::span<const Op> ops{};
};

// The nodes and every run they view live in one block the tree owns; a move keeps the block, and
// a tree is never copied.
struct Ast {
  std::unique_ptr<std::byte[]> block;
  std::span<const Node> nodes;
  int root = k_absent;

  const Node& at(int index) const { return nodes[static_cast<std::size_t>(index)]; }
};

// The operator as written in source ("+", "not in", "-" for negation, "not" ...).
const char* op_symbol(Op op);

}  // namespace telvar::pyeval
