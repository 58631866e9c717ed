/*
 * Turns JSON formulas into expression trees and works out their value, error radius, decimal
 * magnitude and sign. expr_from_json and expr_list_from_json call one another to build the tree
 * and reject malformed input, so the evaluators can branch on node kind without checking shapes
 * again. expr_eval walks the tree bottom up in complex doubles and passes on the first failure;
 * expr_eval_bounded makes a similar walk carrying a radius, and leans on expr_eval for leaves and
 * function calls. Where the plain value overflows, underflows or cancels, expr_log10_magnitude and
 * expr_sign fall back on the logarithms and signs of the parts, and expr_magnitude_reliable uses
 * the radii to judge that estimate. No state is kept between calls; symbol values come in through
 * Bindings.
 */
#include "expr.h"

// --- Nodes ---
// --- Reading ---
// --- Complex functions ---
// --- Lambert W ---
// --- Plain evaluation ---
// --- Bounded evaluation ---
// --- Magnitude and sign ---

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "base/json.h"

namespace telvar {

namespace {

constexpr double k_inf = std::numeric_limits<double>::infinity();
constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_e = 2.718281828459045;
constexpr double k_pi = 3.141592653589793;
constexpr double k_half_pi = 1.5707963267948966;
constexpr double k_ln10 = 2.302585092994046;
constexpr double k_eps = 2.220446049250313e-16;         // 2^-52
// Twice k_eps: function results from the math library are charged two roundings in bounded_call,
// since they need not be correctly rounded.
constexpr double k_call_eps = 4.440892098500626e-16;    // 2^-51
// Floor for divisors in bounded_call. Where a derivative's denominator is 0, an exact argument
// gives 0 * (1 / floor) = 0 instead of 0 * infinity = NaN.
constexpr double k_min_normal = 2.2250738585072014e-308;  // 2^-1022

Error expr_error(std::string message) { return Error{"ExprError", std::move(message)}; }

}  // namespace

// --- Nodes ---

PowerNode::PowerNode(ExprNode b, ExprNode e)
    : base(std::make_unique<ExprNode>(std::move(b))), exponent(std::make_unique<ExprNode>(std::move(e))) {}
// Dereferences both children, so the source must not be a moved-from node, whose pointers are
// null.
PowerNode::PowerNode(const PowerNode& other)
    : base(std::make_unique<ExprNode>(*other.base)), exponent(std::make_unique<ExprNode>(*other.exponent)) {}
// Builds the full copy first and then move-assigns it. If an allocation throws, the target is
// unchanged, and copying from a node inside the target's own subtree works because the old
// children are freed last.
PowerNode& PowerNode::operator=(const PowerNode& other) {
  if (this != &other) *this = PowerNode(other);
  return *this;
}
// Defined here because the header declares PowerNode while ExprNode is still incomplete, and
// unique_ptr needs the complete type to delete it.
PowerNode::~PowerNode() = default;

// --- Reading ---

namespace {

struct FuncName {
  std::string_view name;
  ExprFunc func;
};
// Names match exactly, including case ("Abs"). LambertW is absent because its second argument
// chooses between two ExprFunc values; read_call handles it.
constexpr FuncName k_func_names[] = {
    {"sin", ExprFunc::Sin},     {"cos", ExprFunc::Cos},     {"tan", ExprFunc::Tan},     {"asin", ExprFunc::Asin},
    {"acos", ExprFunc::Acos},   {"atan", ExprFunc::Atan},   {"exp", ExprFunc::Exp},     {"expm1", ExprFunc::Expm1},
    {"log", ExprFunc::Log},     {"log1p", ExprFunc::Log1p}, {"Abs", ExprFunc::Abs},     {"sinh", ExprFunc::Sinh},
    {"cosh", ExprFunc::Cosh},   {"tanh", ExprFunc::Tanh},
};

// A JSON number whose text reads as a finite double.
std::optional<double> finite_number(const Json* v) {
  // Accepts null so that the result of a key lookup can be passed straight in.
  if (v == nullptr || !v->is_number()) return std::nullopt;
  const double x = v->as_double();
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

// Item i of a "q" or "c" list; a missing or unreadable item takes the default.
double list_item_or(const Json& list, std::size_t i, double fallback) {
  if (i >= list.size()) return fallback;
  return finite_number(&list.items()[i]).value_or(fallback);
}

// Positional decimal with the fewest digits that read back, no exponent and no ".0".
std::string positional_text(double x) {
  // 400 characters hold the longest case: a tiny double needs about 325 digits after "0.", and a
  // huge one 309 digits. That is why the error code of to_chars is not examined.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

// Resolves the function before reading its arguments, so an unknown name is reported ahead of any
// fault inside the argument list.
Result<ExprNode> read_call(const Json& f, const Json& a) {
  if (!f.is_string()) return expr_error("unsupported function ");
  const std::string& name = f.as_string();
  std::optional<ExprFunc> func;
  for (const FuncName& fn : k_func_names)
    if (fn.name == name) func = fn.func;
  // One argument means the principal branch. A second must be a number node: {"n": 0} keeps W0,
  // {"n": -1} selects W-1, and {"n": 2} fails with "unsupported LambertW branch 2". The list is
  // still read as a whole further down, so the branch node stays in args although evaluation takes
  // the function from func.
  if (name == "LambertW") {
    if (!a.is_array() || a.size() < 1 || a.size() > 2) return expr_error("bad LambertW arguments");
    func = ExprFunc::LambertW0;
    if (a.size() == 2) {
      const Json& branch = a.items()[1];
      const Json* n = branch.is_object() ? branch.find("n") : nullptr;
      if (n == nullptr || !n->is_number()) return expr_error("bad LambertW branch");
      const double k = n->as_double();
      if (k == -1.0)
        func = ExprFunc::LambertWm1;
      else if (k != 0.0)
        return expr_error("unsupported LambertW branch " + positional_text(k));
    }
  }
  if (!func) return expr_error("unsupported function " + name);
  auto args = expr_list_from_json(a);
  if (!args) return std::move(args).error();
  // Every function reads its first argument; a call without one has no value to give.
  if (args->empty()) return expr_error("no argument for " + name);
  return ExprNode{CallNode{*func, std::move(*args)}};
}

}  // namespace

// An empty list is valid here. It later evaluates to 0 as a sum and 1 as a product; powers and
// calls make their own check on the count.
Result<std::vector<ExprNode>> expr_list_from_json(const Json& value) {
  if (!value.is_array()) return expr_error("bad list");
  std::vector<ExprNode> nodes;
  nodes.reserve(value.size());
  for (const Json& item : value.items()) {
    auto node = expr_from_json(item);
    if (!node) return std::move(node).error();
    nodes.push_back(std::move(*node));
  }
  return nodes;
}

// Keys are tried in a fixed order and the first usable one decides the node kind; further keys in
// the object are ignored. Recursion goes as deep as the JSON is nested.
Result<ExprNode> expr_from_json(const Json& value) {
  if (!value.is_object()) return expr_error("an expression node must be an object");
  if (const Json* n = value.find("n")) {
    const auto x = finite_number(n);
    if (!x) return expr_error("bad number");
    return ExprNode{NumberNode{*x}};
  }
  if (const std::string* k = value.find_string("k")) {
    const std::string& name = *k;
    if (name == "e") return ExprNode{NumberNode{k_e}};
    if (name == "pi") return ExprNode{NumberNode{k_pi}};
    return expr_error("unknown constant " + name);
  }
  // A "q" that is not a list falls through to the later keys, while a "c" that is not a list fails
  // at once. {"q": [3]} reads as 3/1.
  if (const Json* q = value.find("q"); q != nullptr && q->is_array())
    return ExprNode{RationalNode{list_item_or(*q, 0, 0.0), list_item_or(*q, 1, 1.0)}};
  if (const Json* c = value.find("c")) {
    if (!c->is_array()) return expr_error("bad complex");
    return ExprNode{ComplexNode{list_item_or(*c, 0, 0.0), list_item_or(*c, 1, 0.0)}};
  }
  if (const Json* s = value.find("s")) {
    if (!s->is_string()) return expr_error("bad symbol");
    return ExprNode{SymbolNode{s->as_string()}};
  }
  if (const Json* sum = value.find("+")) {
    auto terms = expr_list_from_json(*sum);
    if (!terms) return std::move(terms).error();
    return ExprNode{SumNode{std::move(*terms)}};
  }
  if (const Json* prod = value.find("*")) {
    auto factors = expr_list_from_json(*prod);
    if (!factors) return std::move(factors).error();
    return ExprNode{ProductNode{std::move(*factors)}};
  }
  if (const Json* pow = value.find("^")) {
    auto items = expr_list_from_json(*pow);
    if (!items) return std::move(items).error();
    if (items->size() < 2) return expr_error("bad power");
    // Earlier items are read (so their faults show) and then dropped.
    const std::size_t last = items->size() - 1;
    // The last two items count: [a, b, c] becomes b^c.
    return ExprNode{PowerNode(std::move((*items)[last - 1]), std::move((*items)[last]))};
  }
  const Json* f = value.find("f");
  const Json* a = value.find("a");
  if (f == nullptr || a == nullptr) return expr_error("unknown expression node");
  return read_call(*f, *a);
}

// --- Complex functions ---

namespace {

// Dekker's product: hi + lo == x * x exactly.
void exact_square(double x, double& hi, double& lo) {
  // Multiplying by 2^27 + 1 and subtracting back leaves the upper half of x's bits in xh and the
  // rest in xl, so the partial products are exact. This needs strict double arithmetic, since
  // algebraic simplification would turn t - (t - x) into x, and an x whose square neither
  // overflows nor underflows. complex_abs scales its inputs to ensure that.
  constexpr double k_split = 134217729.0;  // 2^27 + 1
  const double t = k_split * x;
  const double xh = t - (t - x);
  const double xl = x - xh;
  hi = x * x;
  lo = ((xh * xh - hi) + 2.0 * xh * xl) + xl * xl;
}

ComplexPair complex_mul(ComplexPair p, ComplexPair q) {
  // Real factors are multiplied on their own because the general formula would compute infinity *
  // 0 for the imaginary part: infinity times 2 would get a NaN there.
  if (p.im == 0.0 && q.im == 0.0) return {p.re * q.re, 0.0};
  return {p.re * q.re - p.im * q.im, q.re * p.im + p.re * q.im};
}

// Smith's division, so a large divisor does not overflow its squared modulus.
ComplexPair complex_div(ComplexPair p, ComplexPair q) {
  if (p.im == 0.0 && q.im == 0.0) return {p.re / q.re, 0.0};
  // Dividing by the larger part keeps |r| <= 1. For 1 / (3 + 4i) the second form applies: r =
  // 0.75, den = 3 * 0.75 + 4 = 6.25, giving 0.12 - 0.16i.
  if (std::abs(q.re) >= std::abs(q.im)) {
    const double r = q.im / q.re;
    const double den = q.re + q.im * r;
    return {(p.re + p.im * r) / den, (p.im - p.re * r) / den};
  }
  const double r = q.re / q.im;
  const double den = q.re * r + q.im;
  return {(p.re * r + p.im) / den, (p.im * r - p.re) / den};
}

// Also true for infinities and false for NaN. Callers that need a finite integer must test
// finiteness themselves.
bool is_integer(double c) { return c == std::trunc(c); }

}  // namespace

double complex_abs(ComplexPair z) {
  double big = std::abs(z.re), small = std::abs(z.im);
  // Infinity is tested before NaN, so a pair with one infinite and one NaN part has infinite
  // modulus.
  if (std::isinf(big) || std::isinf(small)) return k_inf;
  if (std::isnan(big) || std::isnan(small)) return k_nan;
  if (big < small) std::swap(big, small);
  if (small == 0.0) return big;
  int e_big = 0, e_small = 0;
  std::frexp(big, &e_big);
  std::frexp(small, &e_small);
  // With the exponents more than 64 apart, the smaller part's square is below 2^-126 of the larger
  // one's and cannot affect the result. Leaving here also ensures that one scale factor suits both
  // parts below.
  if (e_big - e_small > 64) return big + small;
  double scale = 1.0;
  // Scaling by a power of two is exact here and keeps the squares in range. Below 2^511 the two
  // squares sum to less than 2^1023; small parts are lifted so that the low halves from
  // exact_square do not underflow.
  if (big >= 0x1p511) {
    big *= 0x1p-700;
    small *= 0x1p-700;
    scale = 0x1p700;
  } else if (small < 0x1p-450) {
    big *= 0x1p700;
    small *= 0x1p700;
    scale = 0x1p-700;
  }
  double bh = 0, bl = 0, sh = 0, sl = 0;
  exact_square(big, bh, bl);
  exact_square(small, sh, sl);
  // The rounding errors of both squares are summed separately and added last, so they correct the
  // main sum before the root is taken.
  return std::sqrt(bh + sh + (bl + sl)) * scale;
}

ComplexPair complex_log(ComplexPair z) {
  // A positive real skips the modulus and angle. Otherwise the angle is the principal one: log(-1)
  // is (0, pi) and log(0) is (-infinity, 0). On the negative axis the sign of a zero imaginary
  // part picks +pi or -pi.
  if (z.re > 0.0 && z.im == 0.0) return {std::log(z.re), 0.0};
  return {std::log(complex_abs(z)), std::atan2(z.im, z.re)};
}

ComplexPair complex_exp(ComplexPair z) {
  // Keeps a real argument real even on overflow: exp(1000) is infinite, and infinity * sin(0)
  // would be NaN.
  if (z.im == 0.0) return {std::exp(z.re), 0.0};
  const double m = std::exp(z.re);
  return {m * std::cos(z.im), m * std::sin(z.im)};
}

ComplexPair complex_sin(ComplexPair z) {
  if (z.im == 0.0) return {std::sin(z.re), 0.0};
  return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
}

ComplexPair complex_cos(ComplexPair z) {
  if (z.im == 0.0) return {std::cos(z.re), 0.0};
  return {std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im)};
}

ComplexPair complex_pow(ComplexPair base, ComplexPair exponent) {
  const double a = base.re, b = base.im, c = exponent.re, d = exponent.im;
  if (b == 0.0 && d == 0.0) {
    // Real results stay exactly real here, such as (-2)^3 = -8, and 0^0 is 1 as in std::pow. A
    // negative base with a fractional exponent goes on to the logarithm below.
    if (a > 0.0 || is_integer(c)) return {std::pow(a, c), 0.0};
    if (a == 0.0) return {c > 0.0 ? 0.0 : k_inf, 0.0};
  } else if (b == 0.0 && a == 0.0) {
    // A zero base with a complex exponent has no usable logarithm, so it is settled first: 0 for a
    // positive real part of the exponent, NaN otherwise.
    return {c > 0.0 ? 0.0 : k_nan, 0.0};
  }
  // Computes exp(exponent * log(base)) on the principal branch. (-8)^(1/3) has log (ln 8, pi), so
  // r = 2 and theta = pi/3, giving 1 + 1.732i and not the real root -2.
  const ComplexPair l = complex_log(base);
  if (d == 0.0 && l.im == 0.0) return {std::exp(c * l.re), 0.0};
  const double r = std::exp(c * l.re - d * l.im);
  const double theta = c * l.im + d * l.re;
  if (theta == 0.0) return {r, 0.0};
  return {r * std::cos(theta), r * std::sin(theta)};
}

namespace {

// The log term shared by asin and acos: log(sqrt(1 - z²) + i z).
ComplexPair asin_log(ComplexPair z) {
  const double a = z.re, b = z.im;
  const ComplexPair w = b == 0.0 ? ComplexPair{1.0 - a * a, 0.0} : ComplexPair{1.0 - (a * a - b * b), -(a * b + b * a)};
  const ComplexPair s = complex_pow(w, {0.5, 0.0});
  // Adds i z = (-b, a) to the root. For z = 2, w = -3 and the root is 1.732i, so the log of 3.732i
  // gives (1.317, pi/2). complex_asin turns that into pi/2 - 1.317i and complex_acos into 1.317i.
  return complex_log({s.re - b, s.im + a});
}

}  // namespace

ComplexPair complex_asin(ComplexPair z) {
  // Real arguments within [-1, 1] have a real result. Beyond that std::asin would return NaN, so
  // the complex logarithm takes over.
  if (z.im == 0.0 && std::abs(z.re) <= 1.0) return {std::asin(z.re), 0.0};
  const ComplexPair l = asin_log(z);
  return {l.im, -l.re};
}

ComplexPair complex_acos(ComplexPair z) {
  if (z.im == 0.0 && std::abs(z.re) <= 1.0) return {std::acos(z.re), 0.0};
  const ComplexPair l = asin_log(z);
  return {k_half_pi - l.im, l.re};
}

// --- Lambert W ---

// Real branches W0 (w >= -1) and W-1 (w <= -1) of w e^w = x, for x >= -1/e.
// Start: the branch-point series in p = ±sqrt(2(1 + e x)) near -1/e,
//   w = -1 + p - p²/3 + (11/72) p³ - (43/540) p⁴,
// else the asymptotic w ≈ L1 - L2 + L2/L1 with L1 = ln|x|, L2 = ln|L1| (or ln(1 + x) for small x > 0);
// then Halley's iteration on f(w) = w e^w - x.
// Source: R. M. Corless, G. H. Gonnet, D. E. G. Hare, D. J. Jeffrey, D. E. Knuth, "On the Lambert W
// function", Adv. Comput. Math. 5, 329-359 (1996), eqs. 4.22 and 5.9.
Result<double> lambert_w(double x, bool lower) {
  constexpr double k_e_lo = 1.4456468917292502e-16;  // e minus its double
  constexpr double k_branch_slack = 1.7763568394002505e-15;  // 2^-49
  constexpr double k_step_tol = 8.881784197001252e-16;  // 2^-50
  constexpr int k_max_rounds = 64;
  if (std::isnan(x)) return expr_error("LambertW of NaN");
  // Near x = -1/e the product e x cancels against 1, so even the rounding error of the constant e
  // would show in q, and q decides both the domain test and the starting point.
  const double q = (k_e * x + 1.0) + k_e_lo * x;  // 1 + e x, with e's rounding error restored
  if (q < 0.0) {
    // An x meant as -1/e may round to just below it. Within this slack it counts as the branch
    // point, where both branches equal -1.
    if (q >= -k_branch_slack) return -1.0;
    return expr_error("LambertW below -1/e has no real value");
  }
  if (lower && x >= 0.0) return expr_error("the lower branch of LambertW is real only for -1/e <= x < 0");
  // Comes after the lower-branch check, since W-1 has no finite value at 0. The infinite case must
  // also leave early, because the iteration would turn it into NaN.
  if (x == 0.0) return 0.0;
  if (x == k_inf) return k_inf;
  double p = std::sqrt(2.0 * q);
  // The sign of p selects the branch. For x = -0.36, q is about 0.0214 and p about ±0.207, so the
  // series starts near -0.806 on W0 and -1.223 on W-1.
  if (lower) p = -p;
  auto series = [](double t) {
    const double t2 = t * t;
    return -1.0 + t - t2 / 3.0 + (11.0 / 72.0) * t2 * t - (43.0 / 540.0) * t2 * t2;
  };
  double w = 0.0;
  // This close to -1 the omitted p^5 term is around 1e-15 or less, so the series is the answer.
  // Halley's step would divide by w + 1, which is nearly 0 here.
  if (std::abs(p) < 0.001) return series(p);
  if (std::abs(p) < 0.5) {
    w = series(p);
  } else if (lower) {
    // Here |p| >= 0.5, so q >= 0.125 and x >= -0.322. That makes l1 at most -1.13, and the
    // logarithm of -l1 is defined and positive.
    const double l1 = std::log(-x), l2 = std::log(-l1);
    w = l1 - l2 + l2 / l1;
  } else if (x < 3.0) {
    // Used below 3 because ln(ln x) is negative for x < e and undefined for x <= 1. On this path x
    // is above -0.322, so 1 + x stays positive.
    w = std::log(1.0 + x);
  } else {
    const double l1 = std::log(x), l2 = std::log(l1);
    w = l1 - l2 + l2 / l1;
  }
  for (int round = 0; round < k_max_rounds; ++round) {
    const double ew = std::exp(w);
    const double f = w * ew - x;
    // Halley's denominator f' - f f'' / (2 f'), with f' = e^w (w + 1) and f'' = e^w (w + 2). The
    // common factor e^w has been cancelled in the second term.
    const double den = ew * (w + 1.0) - (w + 2.0) * f / (2.0 * (w + 1.0));
    if (den == 0.0 || !std::isfinite(den)) break;
    const double step = f / den;
    w -= step;
    // The added 1 makes the tolerance absolute near w = 0, where a purely relative one could not
    // be met reliably.
    if (std::abs(step) <= (std::abs(w) + 1.0) * k_step_tol) return w;
  }
  // Reached when the steps kept jittering in the last bits or the denominator became unusable. The
  // current w is still accepted if w e^w reproduces x to about 1e-13 relative.
  if (std::isfinite(w) && std::abs(w * std::exp(w) - x) <= std::max(std::abs(x), 1e-300) * 1e-13) return w;
  return expr_error("LambertW did not converge");
}

// --- Plain evaluation ---

namespace {

// The reader gives every call at least one argument; a hand-built node without one is our bug.
const ExprNode& first_arg(const CallNode& call) {
  if (call.args.empty()) throw Defect("expression call without an argument");
  return call.args.front();
}

Result<ComplexPair> eval_call(const CallNode& call, const Bindings& bindings) {
  const ExprNode& arg = first_arg(call);
  // log(10^400) becomes 400 * 2.302585 = 921.03, though 10^400 itself overflows. The rewrite needs
  // a positive real base and a real exponent: for (-1)^2 it would give 2 pi i instead of 0.
  if (call.func == ExprFunc::Log) {
    // log(b^e) as e ln b keeps a base near the double range from overflowing first.
    if (const auto* pow = std::get_if<PowerNode>(&arg.node)) {
      auto b = expr_eval(*pow->base, bindings);
      if (!b) return b;
      auto e = expr_eval(*pow->exponent, bindings);
      if (!e) return e;
      if (b->re > 0.0 && b->im == 0.0 && e->im == 0.0) return ComplexPair{e->re * std::log(b->re), 0.0};
      return complex_log(complex_pow(*b, *e));
    }
  }
  auto z = expr_eval(arg, bindings);
  if (!z) return z;
  const double x = z->re, y = z->im;
  switch (call.func) {
    case ExprFunc::Sin: return complex_sin(*z);
    case ExprFunc::Cos: return complex_cos(*z);
    case ExprFunc::Exp: return complex_exp(*z);
    case ExprFunc::Tan: return complex_div(complex_sin(*z), complex_cos(*z));
    case ExprFunc::Asin: return complex_asin(*z);
    case ExprFunc::Acos: return complex_acos(*z);
    case ExprFunc::Atan:
      // Written as a negated equality so that a NaN imaginary part is refused too.
      if (!(y == 0.0)) return expr_error("complex atan");
      return ComplexPair{std::atan(x), 0.0};
    case ExprFunc::Expm1: {
      if (y == 0.0) return ComplexPair{std::expm1(x), 0.0};
      const ComplexPair ez = complex_exp(*z);
      return ComplexPair{ez.re - 1.0, ez.im};
    }
    case ExprFunc::Log: return complex_log(*z);
    case ExprFunc::Log1p:
      // At x = -1 the complex logarithm gives -infinity. Below it the value is complex: log1p(-3)
      // is ln 2 + i pi.
      if (x > -1.0 && y == 0.0) return ComplexPair{std::log1p(x), 0.0};
      return complex_log({1.0 + x, y});
    case ExprFunc::Abs: return ComplexPair{complex_abs(*z), 0.0};
    case ExprFunc::Sinh: return ComplexPair{std::sinh(x), 0.0};
    case ExprFunc::Cosh: return ComplexPair{std::cosh(x), 0.0};
    case ExprFunc::Tanh: return ComplexPair{std::tanh(x), 0.0};
    case ExprFunc::LambertW0:
    case ExprFunc::LambertWm1: {
      // Earlier complex steps can leave a rounding-sized imaginary part on a real value. Up to
      // 1e-12 of max(|x|, 1) is dropped; a larger one is an error.
      if (std::abs(y) > std::max(std::abs(x), 1.0) * 1e-12) return expr_error("LambertW of a complex number");
      auto w = lambert_w(x, call.func == ExprFunc::LambertWm1);
      if (!w) return std::move(w).error();
      return ComplexPair{*w, 0.0};
    }
  }
  throw Defect("expression call of an unknown function kind");
}

// The exponent is recognised by its node form, a rational with denominator exactly 3. An unreduced
// 2/6 or a decimal 0.333 takes the general path.
Result<ComplexPair> eval_power(const PowerNode& pow, const Bindings& bindings) {
  // x^(±1/3) of a non-negative real x is the real cube root, so lengths from volumes come out exact.
  if (const auto* q = std::get_if<RationalNode>(&pow.exponent->node);
      q != nullptr && q->den == 3.0 && (q->num == 1.0 || q->num == -1.0)) {
    auto b = expr_eval(*pow.base, bindings);
    if (!b) return b;
    if (b->re >= 0.0 && b->im == 0.0) {
      const double root = std::cbrt(b->re);
      return ComplexPair{q->num == 1.0 ? root : 1.0 / root, 0.0};
    }
    // A negative or complex base gets the principal complex root, so (-8)^(1/3) is 1 + 1.732i.
    return complex_pow(*b, {q->num / 3.0, 0.0});
  }
  auto b = expr_eval(*pow.base, bindings);
  if (!b) return b;
  auto e = expr_eval(*pow.exponent, bindings);
  if (!e) return e;
  return complex_pow(*b, *e);
}

Result<double> symbol_value(const SymbolNode& s, const Bindings& bindings) {
  const auto it = bindings.find(s.name);
  if (it == bindings.end()) return expr_error("no value for " + s.name);
  return it->second;
}

}  // namespace

Result<ComplexPair> expr_eval(const ExprNode& node, const Bindings& bindings) {
  // The case numbers are the positions of the alternatives in ExprNode's variant. Reordering the
  // variant requires renumbering here and in expr_eval_bounded, or std::get throws on the
  // mismatch.
  switch (node.node.index()) {
    case 0: return ComplexPair{std::get<NumberNode>(node.node).value, 0.0};
    case 1: {
      const auto& q = std::get<RationalNode>(node.node);
      // A zero denominator is not an error: 3/0 gives infinity and 0/0 gives NaN.
      return ComplexPair{q.num / q.den, 0.0};
    }
    case 2: {
      const auto& c = std::get<ComplexNode>(node.node);
      return ComplexPair{c.re, c.im};
    }
    case 3: {
      auto v = symbol_value(std::get<SymbolNode>(node.node), bindings);
      if (!v) return std::move(v).error();
      return ComplexPair{*v, 0.0};
    }
    case 4: {
      ComplexPair acc;
      for (const ExprNode& t : std::get<SumNode>(node.node).terms) {
        auto v = expr_eval(t, bindings);
        if (!v) return v;
        acc.re += v->re;
        acc.im += v->im;
      }
      return acc;
    }
    case 5: {
      ComplexPair acc{1.0, 0.0};
      for (const ExprNode& f : std::get<ProductNode>(node.node).factors) {
        auto v = expr_eval(f, bindings);
        if (!v) return v;
        acc = complex_mul(acc, *v);
      }
      return acc;
    }
    case 6: return eval_power(std::get<PowerNode>(node.node), bindings);
    case 7: return eval_call(std::get<CallNode>(node.node), bindings);
  }
  throw Defect("expression node of an unknown kind");
}

// --- Bounded evaluation ---
// First-order error propagation: each node's radius is its children's radii scaled by the local derivative
// bound, plus one rounding (ε = 2^-52) of the node's own value.

namespace {

double modulus(double re, double im) { return complex_abs({re, im}); }

// The smaller of a linear and a square-root bound; a NaN square root leaves the linear one.
double min_with_sqrt(double linear, double root) { return root < linear ? root : linear; }

Result<BoundedValue> bounded_call(const ExprNode& node, const CallNode& call, const Bindings& bindings) {
  auto m = expr_eval_bounded(first_arg(call), bindings);
  if (!m) return m;
  // Evaluates the whole call again through expr_eval, so the value agrees with the plain one,
  // including the log(b^e) rewrite. The argument is thus walked twice at each level of nested
  // calls.
  auto v = expr_eval(node, bindings);
  if (!v) return std::move(v).error();
  const double av = modulus(v->re, v->im);
  double d = m->radius;
  switch (call.func) {
    case ExprFunc::Sin:
    case ExprFunc::Cos:
    case ExprFunc::Abs:
    // For real arguments these functions have slopes of at most 1, so the argument's radius
    // carries over unchanged.
    case ExprFunc::Tanh: break;
    case ExprFunc::Tan: d *= av * av + 1.0; break;
    case ExprFunc::Asin:
    case ExprFunc::Acos: {
      // The slope 1 / sqrt(1 - x²) blows up at ±1, where the square-root bound takes over. At x =
      // 1 with d = 2e-16 the linear bound is about 9e291, while sqrt(2 d) is 2e-8.
      const double p = 1.0 / std::max(std::sqrt(std::abs(1.0 - m->re * m->re)), k_min_normal);
      d = min_with_sqrt(d * p, std::sqrt(2.0 * d));
      break;
    }
    case ExprFunc::Atan: d /= m->re * m->re + 1.0; break;
    case ExprFunc::Exp: d *= av; break;
    case ExprFunc::Expm1: d *= std::max(av + 1.0, std::exp(m->re)); break;
    case ExprFunc::Log: d /= modulus(m->re, m->im); break;
    case ExprFunc::Log1p: d /= std::max(std::abs(m->re + 1.0), k_min_normal); break;
    case ExprFunc::Sinh:
    case ExprFunc::Cosh: d *= std::cosh(m->re); break;
    case ExprFunc::LambertW0:
    case ExprFunc::LambertWm1: {
      constexpr double k_two_e = 5.43656365691809;
      // The slope of W is 1 / (e^w (w + 1)), unbounded at w = -1. There a shift d in x moves w by
      // about sqrt(2 e d), the leading term p of the series in lambert_w.
      const double p = 1.0 / std::max(std::abs((v->re + 1.0) * std::exp(v->re)), k_min_normal);
      d = min_with_sqrt(d * p, std::sqrt(k_two_e * d));
      break;
    }
  }
  return BoundedValue{v->re, v->im, d + k_call_eps * av};
}

Result<BoundedValue> bounded_product(const ProductNode& prod, const Bindings& bindings) {
  // Products in formulas are short: keep their parts on the stack, the heap only for long ones.
  constexpr std::size_t k_inline_parts = 16;
  std::array<BoundedValue, k_inline_parts> inline_parts;
  std::vector<BoundedValue> heap_parts;
  const std::size_t n = prod.factors.size();
  if (n > k_inline_parts) heap_parts.resize(n);
  const std::span<BoundedValue> parts = n > k_inline_parts ? std::span<BoundedValue>(heap_parts)
                                                           : std::span<BoundedValue>(inline_parts.data(), n);
  ComplexPair value{1.0, 0.0};
  for (std::size_t i = 0; i < n; ++i) {
    auto b = expr_eval_bounded(prod.factors[i], bindings);
    if (!b) return b;
    value = complex_mul(value, {b->re, b->im});
    parts[i] = *b;
  }
  // Relative errors add up across factors: 2 ± 0.02 times 5 ± 0.05 gives 0.01 + 0.01, hence 10 ±
  // 0.2. The starting k_eps pays for rounding the product.
  double relative = k_eps, from_zeros = 0.0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const double ai = modulus(parts[i].re, parts[i].im);
    if (ai > 0.0) {
      relative += parts[i].radius / ai;
      continue;
    }
    // A zero (or NaN) factor: its radius times the others' moduli, not a relative error.
    double others = 1.0;
    for (std::size_t j = 0; j < parts.size(); ++j)
      if (j != i) others *= modulus(parts[j].re, parts[j].im);
    // For 0 ± 0.1 times 5 this adds 0.5, while the relative part contributes nothing because the
    // product is 0.
    from_zeros += parts[i].radius * others;
  }
  return BoundedValue{value.re, value.im, from_zeros + relative * modulus(value.re, value.im)};
}

Result<BoundedValue> bounded_power(const PowerNode& pow, const Bindings& bindings) {
  auto b = expr_eval_bounded(*pow.base, bindings);
  if (!b) return b;
  auto x = expr_eval_bounded(*pow.exponent, bindings);
  if (!x) return x;
  const ComplexPair v = complex_pow({b->re, b->im}, {x->re, x->im});
  const double ab = modulus(b->re, b->im);
  // The base's error disc reaches 0, where a negative power has no bound. An exact zero base lands
  // here as well.
  if (x->re < 0.0 && ab <= b->radius) return BoundedValue{v.re, v.im, k_inf};
  const double av = modulus(v.re, v.im);
  double r = k_eps * av;
  // Differential of b^x: the value times (dx ln|b| + x db / b), so 10 ± 0.1 squared gets about ±2.
  // A zero base has no logarithm and uses its radius raised to the power instead: 0 ± 0.01 squared
  // gets 1e-4.
  if (ab > 0.0)
    r += (x->radius * std::abs(std::log(ab)) + b->radius * modulus(x->re, x->im) / ab) * av;
  else if (b->radius > 0.0)
    r += std::pow(b->radius, std::max(x->re, 0.0));
  return BoundedValue{v.re, v.im, r};
}

}  // namespace

Result<BoundedValue> expr_eval_bounded(const ExprNode& node, const Bindings& bindings) {
  switch (node.node.index()) {
    case 0:
    case 1:
    case 3: {
      auto v = expr_eval(node, bindings);
      if (!v) return std::move(v).error();
      // Constants and symbols are charged one rounding too, as the stored double may itself be a
      // rounded figure.
      return BoundedValue{v->re, 0.0, std::abs(v->re) * k_eps};
    }
    case 2: {
      const auto& c = std::get<ComplexNode>(node.node);
      return BoundedValue{c.re, c.im, modulus(c.re, c.im) * k_eps};
    }
    case 4: {
      BoundedValue acc;
      double radii = 0.0, moduli = 0.0;
      for (const ExprNode& t : std::get<SumNode>(node.node).terms) {
        auto b = expr_eval_bounded(t, bindings);
        if (!b) return b;
        acc.re += b->re;
        acc.im += b->im;
        radii += b->radius;
        moduli += modulus(b->re, b->im);
      }
      // Rounding is charged on the sum of the moduli, not on the result, so cancellation shows.
      // 1e16 + 1 - 1e16 evaluates to 0 with a radius of about 8.9, which expr_value_resolved
      // rejects.
      acc.radius = radii + k_eps * moduli;
      return acc;
    }
    case 5: return bounded_product(std::get<ProductNode>(node.node), bindings);
    case 6: return bounded_power(std::get<PowerNode>(node.node), bindings);
    case 7: return bounded_call(node, std::get<CallNode>(node.node), bindings);
  }
  throw Defect("expression node of an unknown kind");
}

// --- Magnitude and sign ---

namespace {

bool is_exp_call(const ExprNode& node) {
  const auto* call = std::get_if<CallNode>(&node.node);
  return call != nullptr && call->func == ExprFunc::Exp;
}

// The plain value of a node when it is a finite real (imaginary part exactly 0).
std::optional<double> finite_real(const ExprNode& node, const Bindings& bindings) {
  auto v = expr_eval(node, bindings);
  if (!v || v->im != 0.0 || !std::isfinite(v->re)) return std::nullopt;
  return v->re;
}

std::optional<int> plain_sign(const ExprNode& node, const Bindings& bindings) {
  const auto x = finite_real(node, bindings);
  // A zero gives no sign, because it may be an underflowed or cancelled value.
  if (!x || *x == 0.0) return std::nullopt;
  return *x > 0.0 ? 1 : -1;
}

}  // namespace

std::optional<double> expr_log10_abs(const ExprNode& node, const Bindings& bindings) {
  auto v = expr_eval(node, bindings);
  if (!v || !std::isfinite(v->re) || !std::isfinite(v->im)) return std::nullopt;
  const double m = complex_abs(*v);
  if (!(m > 0.0)) return std::nullopt;
  return std::log10(m);
}

std::optional<double> expr_log10_magnitude(const ExprNode& node, const Bindings& bindings) {
  if (const auto* sum = std::get_if<SumNode>(&node.node)) {
    // For a sum the direct value comes first, since it takes cancellation between terms into
    // account. Products, powers and exp go straight to their structure.
    if (auto direct = expr_log10_abs(node, bindings)) return direct;
    if (sum->terms.empty()) return std::nullopt;
    // second holds the largest magnitude strictly below top, and top_count the terms tied at top,
    // which might cancel. Magnitudes 400 and 380 give 400; 400 and 390, or two terms at 400, give
    // nothing.
    double top = -k_inf, second = -k_inf;
    int top_count = 0;
    for (const ExprNode& t : sum->terms) {
      // One term without a magnitude, even an exact zero, leaves the sum without an estimate on
      // this route.
      const auto m = expr_log10_magnitude(t, bindings);
      if (!m) return std::nullopt;
      if (*m > top) {
        second = top;
        top = *m;
        top_count = 1;
      } else if (*m == top) {
        ++top_count;
      } else if (*m > second) {
        second = *m;
      }
    }
    // One term must dominate by more than a double's precision for the sum to take its magnitude.
    if (top_count == 1 && top - second > 17.0) return top;
    return std::nullopt;
  }
  if (const auto* prod = std::get_if<ProductNode>(&node.node)) {
    // Logarithms add, so exp(1000) * exp(-1000) gives 434.29 - 434.29 = 0 although its factors
    // overflow and underflow. An empty product gives 0, the logarithm of 1.
    double total = 0.0;
    for (const ExprNode& f : prod->factors) {
      const auto m = expr_log10_magnitude(f, bindings);
      if (!m) return std::nullopt;
      total += *m;
    }
    return total;
  }
  if (const auto* pow = std::get_if<PowerNode>(&node.node)) {
    const auto c = finite_real(*pow->exponent, bindings);
    if (!c) return std::nullopt;
    const auto m = expr_log10_magnitude(*pow->base, bindings);
    if (!m) return std::nullopt;
    // |b^c| = |b|^c holds for any nonzero base, even a complex one, as long as c is real;
    // finite_real has ensured that.
    return *m * *c;
  }
  if (is_exp_call(node)) {
    const auto x = finite_real(first_arg(std::get<CallNode>(node.node)), bindings);
    if (!x) return std::nullopt;
    return *x / k_ln10;
  }
  return expr_log10_abs(node, bindings);
}

std::optional<int> expr_sign(const ExprNode& node, const Bindings& bindings) {
  if (const auto* sum = std::get_if<SumNode>(&node.node)) {
    if (auto s = plain_sign(node, bindings)) return s;
    const auto m = expr_log10_magnitude(node, bindings);
    if (!m) return std::nullopt;
    for (const ExprNode& t : sum->terms) {
      const auto mt = expr_log10_magnitude(t, bindings);
      // Exact comparison works because expr_log10_magnitude returns the dominant term's own figure
      // unchanged, and recomputing it gives the same double. If no term matches, the sign stays
      // unknown.
      if (mt && *mt == *m) return expr_sign(t, bindings);
    }
    return std::nullopt;
  }
  if (const auto* prod = std::get_if<ProductNode>(&node.node)) {
    int sign = 1;
    for (const ExprNode& f : prod->factors) {
      const auto s = expr_sign(f, bindings);
      // A factor with no known sign, such as a zero or a complex value, leaves the whole product
      // unknown.
      if (!s) return std::nullopt;
      sign *= *s;
    }
    return sign;
  }
  if (const auto* pow = std::get_if<PowerNode>(&node.node)) {
    const auto sb = expr_sign(*pow->base, bindings);
    if (!sb) return std::nullopt;
    // A positive base stays positive under a real power, so the exponent is evaluated only for a
    // negative base.
    if (*sb == 1) return 1;
    const auto c = finite_real(*pow->exponent, bindings);
    if (!c || !is_integer(*c)) return std::nullopt;
    // fmod keeps the sign of its first operand, hence the comparison with 0: -3 leaves -1, so
    // (-2)^-3 is reported as negative.
    return std::fmod(*c, 2.0) == 0.0 ? 1 : -1;
  }
  // The exponential of a real number is positive even where the double has underflowed to 0, which
  // plain_sign could not settle.
  if (is_exp_call(node)) return 1;
  return plain_sign(node, bindings);
}

bool expr_value_resolved(const ExprNode& node, const Bindings& bindings) {
  auto b = expr_eval_bounded(node, bindings);
  if (!b || !std::isfinite(b->re) || !std::isfinite(b->im) || !std::isfinite(b->radius)) return false;
  const double av = modulus(b->re, b->im);
  // A radius of at most half the modulus keeps the value away from 0 and its log10 off by at most
  // about 0.3. Value 3 with radius 1 passes, with radius 2 it fails; an exact zero passes.
  return b->radius <= 0.5 * av || (av == 0.0 && b->radius == 0.0);
}

bool expr_magnitude_reliable(const ExprNode& node, const Bindings& bindings) {
  if (const auto* sum = std::get_if<SumNode>(&node.node)) {
    if (expr_value_resolved(node, bindings)) return true;
    // An unresolved sum needs a single dominant term to have an estimate at all, and then each
    // term must be reliable, as the smaller ones were used to establish the dominance.
    if (!expr_log10_magnitude(node, bindings)) return false;
    for (const ExprNode& t : sum->terms)
      if (!expr_magnitude_reliable(t, bindings)) return false;
    return true;
  }
  if (const auto* prod = std::get_if<ProductNode>(&node.node)) {
    for (const ExprNode& f : prod->factors)
      if (!expr_magnitude_reliable(f, bindings)) return false;
    return true;
  }
  if (const auto* pow = std::get_if<PowerNode>(&node.node)) {
    auto x = expr_eval_bounded(*pow->exponent, bindings);
    if (!x || x->im != 0.0 || !std::isfinite(x->re) || !std::isfinite(x->radius)) return false;
    if (!expr_magnitude_reliable(*pow->base, bindings)) return false;
    const double l = expr_log10_magnitude(*pow->base, bindings).value_or(0.0);
    // The exponent's radius times |log10 base| is the error in decades; it may reach 0.5 or 1e-9
    // of the result, whichever is larger. With base 100, an exponent of 1000 ± 0.1 gives 0.2 and
    // passes, while ±1 gives 2 and fails. A reliable base without a magnitude, such as an exact
    // zero, counts as 0 here, so callers must still check that an estimate exists.
    return std::max(std::abs(x->re * l) * 1e-9, 0.5) >= x->radius * std::abs(l);
  }
  if (is_exp_call(node)) {
    auto x = expr_eval_bounded(first_arg(std::get<CallNode>(node.node)), bindings);
    if (!x || x->im != 0.0 || !std::isfinite(x->re) || !std::isfinite(x->radius)) return false;
    const double re = x->re / k_ln10, r = x->radius / k_ln10;
    // The same tolerance for exp, in decades after dividing by ln 10: exp(1000 ± 1) is uncertain
    // by 0.43 and passes, exp(1000 ± 2) by 0.87 and fails.
    return std::max(std::abs(re) * 1e-9, 0.5) >= r;
  }
  return expr_value_resolved(node, bindings);
}

// Looks at the tree's shape alone, so it needs no bindings and cannot fail. It stops at the first
// match.
bool expr_has_log1p(const ExprNode& node) {
  if (const auto* sum = std::get_if<SumNode>(&node.node)) {
    for (const ExprNode& t : sum->terms)
      if (expr_has_log1p(t)) return true;
    return false;
  }
  if (const auto* prod = std::get_if<ProductNode>(&node.node)) {
    for (const ExprNode& f : prod->factors)
      if (expr_has_log1p(f)) return true;
    return false;
  }
  if (const auto* pow = std::get_if<PowerNode>(&node.node))
    return expr_has_log1p(*pow->base) || expr_has_log1p(*pow->exponent);
  if (const auto* call = std::get_if<CallNode>(&node.node)) {
    if (call->func == ExprFunc::Log1p) return true;
    // Searches all arguments, including a LambertW branch that evaluation does not read.
    for (const ExprNode& a : call->args)
      if (expr_has_log1p(a)) return true;
  }
  return false;
}

}  // namespace telvar
