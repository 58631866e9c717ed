// Expression trees of the model pack: formulas written in JSON ({"+": [...]}, {"s": "x"}, {"f": "sin",
// "a": [...]}) read into an ExprNode, evaluated in double complex arithmetic under known symbol values,
// evaluated with a first-order bound on rounding error, and walked for the magnitude and sign of values that
// overflow, underflow or drown in rounding. All of it is pure; trees are read-only after reading.
//
// --- Nodes ---
// --- Reading ---
// --- Evaluation ---
// --- Complex and special functions ---
// --- Magnitude and sign ---
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/name_word.h"
#include "base/result.h"

namespace telvar {

class Json;

// --- Nodes ---

enum class ExprFunc : std::uint8_t {
  Sin, Cos, Tan, Asin, Acos, Atan, Exp, Expm1, Log, Log1p, Abs, Sinh, Cosh, Tanh, LambertW0, LambertWm1,
};

struct ExprNode;

struct NumberNode {
  double value;
};
// Neither reduced nor checked for a zero denominator.
struct RationalNode {
  double num;
  double den;
};
struct ComplexNode {
  double re;
  double im;
};
struct SymbolNode {
  std::string name;
};
struct SumNode {
  std::vector<ExprNode> terms;
};
struct ProductNode {
  std::vector<ExprNode> factors;
};
// Owns its two children; copies are deep.
struct PowerNode {
  std::unique_ptr<ExprNode> base;
  std::unique_ptr<ExprNode> exponent;
  PowerNode(ExprNode b, ExprNode e);
  PowerNode(const PowerNode& other);
  PowerNode& operator=(const PowerNode& other);
  PowerNode(PowerNode&&) noexcept = default;
  PowerNode& operator=(PowerNode&&) noexcept = default;
  ~PowerNode();
};
// Only the first argument is evaluated; a LambertW call read with a branch keeps it as the second.
struct CallNode {
  ExprFunc func;
  std::vector<ExprNode> args;
};

struct ExprNode {
  std::variant<NumberNode, RationalNode, ComplexNode, SymbolNode, SumNode, ProductNode, PowerNode, CallNode> node;
};

// Known symbol values in SI, looked up by name.
using Bindings = std::map<std::string, double, NameLess>;

// --- Reading ---
// Failures have kind "ExprError" and the reader's message ("bad number", "unknown expression node", ...).

Result<ExprNode> expr_from_json(const Json& value);
// The value must be a list ("bad list"); items are read in order, the first failure wins.
Result<std::vector<ExprNode>> expr_list_from_json(const Json& value);

// --- Evaluation ---

struct ComplexPair {
  double re = 0.0;
  double im = 0.0;
};

// The value of a node plus a non-negative absolute bound on its error (infinite when none is known).
struct BoundedValue {
  double re = 0.0;
  double im = 0.0;
  double radius = 0.0;
};

// Failures have kind "ExprError": "no value for {name}", "complex atan", "LambertW of a complex number", or
// a message of lambert_w. Arithmetic itself never fails: it gives infinities and NaNs.
Result<ComplexPair> expr_eval(const ExprNode& node, const Bindings& bindings);
Result<BoundedValue> expr_eval_bounded(const ExprNode& node, const Bindings& bindings);

// --- Complex and special functions ---

// Real Lambert W on the principal branch, or on the lower one when `lower` is set.
Result<double> lambert_w(double x, bool lower);

ComplexPair complex_pow(ComplexPair base, ComplexPair exponent);
ComplexPair complex_log(ComplexPair z);
ComplexPair complex_sin(ComplexPair z);
ComplexPair complex_cos(ComplexPair z);
ComplexPair complex_asin(ComplexPair z);
ComplexPair complex_acos(ComplexPair z);
ComplexPair complex_exp(ComplexPair z);
// The modulus without intermediate overflow or underflow.
double complex_abs(ComplexPair z);

// --- Magnitude and sign ---

// log10 of the modulus of the plain value: absent when evaluation fails, a part is not finite, or it is 0.
std::optional<double> expr_log10_abs(const ExprNode& node, const Bindings& bindings);
// log10 of the modulus estimated from the tree's structure where the plain value is unusable.
std::optional<double> expr_log10_magnitude(const ExprNode& node, const Bindings& bindings);
// +1 or -1, from the plain value or the tree's structure.
std::optional<int> expr_sign(const ExprNode& node, const Bindings& bindings);
// Whether the bounded value is known to within half its modulus.
bool expr_value_resolved(const ExprNode& node, const Bindings& bindings);
// Whether expr_log10_magnitude can be trusted to within half a decade.
bool expr_magnitude_reliable(const ExprNode& node, const Bindings& bindings);
bool expr_has_log1p(const ExprNode& node);

}  // namespace telvar
