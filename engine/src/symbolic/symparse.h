// The reader of typed formulas: a text in the notations people type by hand ("x^2 + 2x + 1",
// "sin²(x)", "2π") rewritten into Python's expression syntax, tokenized, parsed, bounded and turned
// into a canonical expression in x, y, z and t.
//
// The tokenizer and parser accept the whole expression grammar but build real nodes only for the
// arithmetic that can become an expression; everything else is an Opaque node that keeps its size,
// so that the reader can refuse it by name or count it against its complexity limit. A failure of
// either carries no message: the reader has one message for all of them.
//
// --- Tokens ---
// --- Parse tree ---
// --- Reader ---
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/bigint.h"
#include "symbolic/sym.h"

namespace telvar {

// --- Tokens ---

enum class SymTokenKind : std::uint8_t { Num, Name, StrLit, Op, End };

struct SymToken {
  SymTokenKind kind;
  std::string text;  // Num: as typed; Name: the identifier; Op: the operator; else empty
};

// The tokens of a text (UTF-8), ending in exactly one End token, or nothing.
std::optional<std::vector<SymToken>> symparse_tokenize(std::string_view text);

// --- Parse tree ---

enum class SymParseKind : std::uint8_t { Int, Float, Constant, Name, BinOp, Unary, Call, Opaque };

struct SymParseNode {
  SymParseKind kind = SymParseKind::Opaque;
  Mpz integer;                                // Int
  double real = 0.0;                          // Float
  std::string name;                           // Name; Call: the function's name
  char op = 0;                                // BinOp: + - * / or ^ (power); Unary: + or -
  std::unique_ptr<SymParseNode> left, right;  // BinOp: both; Unary: left
  std::vector<SymParseNode> args;             // Call: positional arguments
  std::uint64_t size = 0;                     // Call: the keyword size; Opaque: its size
};

// The tree of a token list (ending in End), or nothing.
std::optional<SymParseNode> symparse_parse(const std::vector<SymToken>& tokens);

// Names and numbers 1 or 2, operators 2 plus their operands, calls 3 plus their arguments, an
// Opaque node its stored size.
std::uint64_t symparse_tree_size(const SymParseNode& node);

// --- Reader ---

// Every match of one of the reader's own patterns replaced by `replacement` (\1 refers to a group);
// the text unchanged when the substitution fails. A pattern that does not compile is a defect.
std::string symparse_fixed_regex(std::string_view pattern, std::string_view replacement, std::string text);
// A parse tree as an expression, or the message that refuses it; `typed` is quoted in messages.
Result<ExprRef, std::string> symparse_to_expr(const SymParseNode& node, std::string_view typed);
// The magnitude of an expression without symbols, or nothing (a symbol, or no value).
std::optional<double> symparse_exponent_bound(const SymExpr& e);
// Whether zoo or nan occurs anywhere in the expression.
bool symparse_has_undefined(const SymExpr& e);

// The canonical expression of a typed text, or the message that refuses it.
Result<ExprRef, std::string> symparse_read(std::string_view text);

}  // namespace telvar
