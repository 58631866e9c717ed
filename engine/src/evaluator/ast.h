// The tree of one parsed expression. Nodes refer to each other by index, so a long chain of operators
// is freed without recursion; the root is the last node made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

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

// A node views its text, or its names or comparison operators, and its run of kids in its tree's
// vectors: a lambda made from the tree keeps its texts after the source is gone, and a node needs no
// destructor. A list literal holds one node per item, so a node is kept to 32 bytes: one run beside
// the kids, chosen by the kind (names for Call and Lambda, operators for Compare, else the text).
struct Node {
  explicit Node(NodeKind k, Op o = Op::None) : kind(k), op(o) {}

  NodeKind kind;
  Op op = Op::None;
  std::uint8_t base = 10;
  std::uint32_t height = 1;  // the longest path to a leaf, this node counted
  std::uint32_t run_size = 0;
  std::uint32_t kid_count = 0;
  union {
    const char* text_at = nullptr;  // followed by a NUL
    const std::string_view* names_at;  // each followed by a NUL
    const Op* ops_at;
  };
  const int* kids_at = nullptr;

  static bool has_names(NodeKind k) { return k == NodeKind::Call || k == NodeKind::Lambda; }
  std::string_view text() const {
    return has_names(kind) || kind == NodeKind::Compare ? std::string_view() : std::string_view(text_at, run_size);
  }
  std::span<const std::string_view> names() const {
    return has_names(kind) ? std::span<const std::string_view>(names_at, run_size) : std::span<const std::string_view>();
  }
  std::span<const Op> ops() const {
    return kind == NodeKind::Compare ? std::span<const Op>(ops_at, run_size) : std::span<const Op>();
  }
  std::span<const int> kids() const { return {kids_at, kid_count}; }
};
static_assert(sizeof(Node) == 32);

// The nodes and every run they view live in the tree's own vectors; a move keeps them, and a tree is
// never copied. Their bytes are charged to the thread's byte bound while the tree lives.
struct Ast {
  std::vector<Node> nodes;
  std::vector<int> kids;
  std::vector<std::string_view> names;
  std::vector<Op> ops;
  std::vector<char> texts;
  std::size_t charged = 0;  // bytes given back when the tree goes
  int root = k_absent;

  Ast() = default;
  Ast(Ast&& other) noexcept;
  Ast& operator=(Ast&&) = delete;
  ~Ast();

  const Node& at(int index) const { return nodes[static_cast<std::size_t>(index)]; }
};

// The operator as written in source ("+", "not in", "-" for negation, "not" ...).
const char* op_symbol(Op op);

}  // namespace telvar::pyeval
