// The reader of typed formulas: the tokenizer and parser with their node sizes, number literals,
// and what the reader makes of hand-typed texts, with its limits and messages.
#include <gtest/gtest.h>

#include <string>

#include "symbolic/sym.h"
#include "symbolic/symparse.h"

namespace telvar {
namespace {

// The root's kind and tree size ("BinOp^ 5", "Name 2"), or "fail".
std::string shape(std::string_view text) {
  auto tokens = symparse_tokenize(text);
  if (!tokens) return "fail";
  auto tree = symparse_parse(*tokens);
  if (!tree) return "fail";
  // Indexed by the numeric value of the node's kind, so the names must stay in the order of the
  // SymParseKind enum.
  static const char* const k_kinds[] = {"Int", "Float", "Constant", "Name", "BinOp", "Unary", "Call", "Opaque"};
  std::string out = k_kinds[static_cast<int>(tree->kind)];
  // op is a zero character on nodes without an operator, which then show their kind alone.
  if (tree->op) out += tree->op;
  return out + " " + std::to_string(symparse_tree_size(*tree));
}

// The sizes add up from the leaves: a number or constant counts 1, a name 2, a unary or binary
// operator 2 plus its operands, a call 1 plus its parts. So x+1 is 2 + 2 + 1 = 5 and 2**3**2 is 1
// + 2 + (1 + 2 + 1) = 7. Parentheses around an expression add nothing. Syntax that parses but has
// no node kind of its own becomes Opaque and still has a size.
TEST(SymParse, KindsAndSizes) {
  struct Case {
    std::string_view text;
    const char* want;
  } cases[] = {
      {"x+1", "BinOp+ 5"},
      {"sin(x)", "Call 5"},
      {"-x", "Unary- 4"},
      {"(((x)))", "Name 2"},
      {"2**3**2", "BinOp^ 7"},
      {"-x**2", "Unary- 7"},
      {"2**-1", "BinOp^ 6"},
      {"a - b - c", "BinOp- 10"},
      {"f(a, b=1)", "Call 7"},
      {"x if y else z", "Opaque 7"},
      {"lambda x: x", "Opaque 6"},
      {"x < y < z", "Opaque 9"},
      {"not x", "Opaque 4"},
      {"x or y", "Opaque 6"},
      {"x not in y", "Opaque 6"},
      {"x is not y", "Opaque 6"},
      {"f(*a)", "Opaque 7"},
      {"f(x for x in y)", "Opaque 11"},
      {"x.y", "Opaque 4"},
      {"a[1:2]", "Opaque 7"},
      {"x, y", "Opaque 6"},
      {"[x, 1]", "Opaque 5"},
      {"{x: 1, **y}", "Opaque 6"},
      {"()", "Opaque 2"},
      {"x // 2", "Opaque 5"},
      {"~x", "Opaque 4"},
      {"x := 1", "Opaque 4"},
      {"'a' 'b'", "Constant 1"},
      {"rb'x'", "Constant 1"},
      {"'''a\nb'''", "Constant 1"},
      {"...", "Constant 1"},
      {"True", "Constant 1"},
      {"αβ", "Name 2"},
      {"x\u0661", "Name 2"},      // a digit of another script after the first character
      {"x\u00b2", "Name 2"},      // superscript two is numeric (No)
      {"_1", "Name 2"},
      {"x # note", "Name 2"},
      {"x\n  # note\n\n", "Name 2"},
      {"(x\n+ 1)", "BinOp+ 5"},
      {"x + \\\n1", "BinOp+ 5"},
      {"x if y", "fail"},
      {"x not y", "fail"},
      {"f(b=1, a)", "fail"},
      {"f(**k, a)", "fail"},
      {"lambda x=1: x", "fail"},
      {"xb'y'", "fail"},
      {"'abc", "fail"},
      {"'a\nb'", "fail"},
      {")x(", "fail"},
      {"(x", "fail"},
      {"x\ny", "fail"},
      {"a[]", "fail"},
      {"await x", "fail"},
      {"", "fail"},
      {"x \\ y", "fail"},
      {"$", "fail"},
      {"x ? y", "fail"},
      {"!x", "fail"},
      {"x\vy", "fail"},
      {"x\u00a0+ 1", "fail"},
      {"\u0661", "fail"},         // numbers start with ASCII digits only
  };
  // A refusal by the tokenizer and one by the parser both read as "fail", so these rows do not
  // tell which stage stopped the text.
  for (const Case& c : cases) EXPECT_EQ(shape(c.text), c.want) << c.text;
}

TEST(SymParse, AssociativityAndPrecedence) {
  // Neither result is checked before it is dereferenced, so this helper may only be given texts
  // that parse.
  auto tree = [](std::string_view text) { return *symparse_parse(*symparse_tokenize(text)); };
  // Powers group from the right: the left operand is the plain 2 and the right one is 3**2, which
  // makes the value 2**9 and not 8**2.
  const SymParseNode power = tree("2**3**2");
  EXPECT_EQ(power.left->kind, SymParseKind::Int);
  EXPECT_EQ(power.right->op, '^');
  // Subtraction groups from the left, as (a - b) - c; the other grouping would change the sign of
  // c.
  const SymParseNode minus = tree("a - b - c");
  EXPECT_EQ(minus.left->op, '-');
  EXPECT_EQ(minus.right->name, "c");
  // Division and multiplication share one precedence level and group from the left, so the root is
  // the product and its left side the quotient.
  const SymParseNode product = tree("a / b * c");
  EXPECT_EQ(product.op, '*');
  EXPECT_EQ(product.left->op, '/');
  // A unary node keeps its operand in left. Finding the power there shows that -x**2 means
  // -(x**2).
  const SymParseNode negated = tree("-x**2");
  EXPECT_EQ(negated.left->op, '^');
}

// Number literals: the value read ("Int 1000", "Float 0.5"), a Constant for imaginary ones, or "fail".
TEST(SymParse, NumberLiterals) {
  auto number = [](std::string_view text) -> std::string {
    auto tokens = symparse_tokenize(text);
    // An accepted literal makes exactly two tokens, so a text cut into more pieces counts as a
    // failure before the parser sees it.
    if (!tokens || tokens->size() != 2) return "fail";
    auto tree = symparse_parse(*tokens);
    if (!tree) return "fail";
    if (tree->kind == SymParseKind::Int) {
      // Given a null buffer, mpz_get_str allocates the string itself and leaves it to the caller.
      // The digits are copied into out before free, which matches GMP's default allocator.
      char* digits = mpz_get_str(nullptr, 10, tree->integer.get());
      std::string out = std::string("Int ") + digits;
      free(digits);
      return out;
    }
    // std::to_string writes six decimals, hence "Float 0.500000" for .5. A literal beyond the
    // double range is still a Float here and prints as inf.
    if (tree->kind == SymParseKind::Float) return "Float " + std::to_string(tree->real);
    return tree->kind == SymParseKind::Constant ? "Constant" : "other";
  };
  // A single underscore may stand between digits or right after a base prefix, so 0X_ff is 255,
  // but not at the end or doubled. Leading zeros are accepted for zero alone: 00 reads as 0 while
  // 007 fails.
  struct Case {
    std::string_view text;
    const char* want;
  } cases[] = {
      {"1_000", "Int 1000"},   {"00", "Int 0"},          {"0x1F", "Int 31"},      {"0X_ff", "Int 255"},
      {"0o17", "Int 15"},      {"0b101", "Int 5"},       {".5", "Float 0.500000"}, {"5.", "Float 5.000000"},
      {"1e-3", "Float 0.001000"}, {"1.5E+3", "Float 1500.000000"}, {"1e999", "Float inf"},
      {"3j", "Constant"},      {"1.5j", "Constant"},     {"1__0", "fail"},        {"1_", "fail"},
      {"007", "fail"},         {"1e", "fail"},           {"1.2.3", "fail"},       {"0x", "fail"},
      {"0b12", "fail"},        {"0x1g", "fail"},         {"12ab", "fail"},        {"1e+", "fail"},
  };
  for (const Case& c : cases) EXPECT_EQ(number(c.text), c.want) << c.text;
}

// The printed expression, or the reader's message.
std::string read(std::string_view text) {
  auto e = symparse_read(text);
  if (!e) return e.error();
  return sym_expr_str(**e);
}

// Typed shorthand is rewritten before parsing, so results differ from the bare tokenizer. A * goes
// between a digit and a following letter unless an exponent starts there: 2e5 stays 200000 while
// 2e becomes 2*E, and 0x1F is no hexadecimal number but 0*x1*F, whose x1 is unknown. Names made
// only of known letters split into products, as xy into x*y.
TEST(SymReader, TypedTexts) {
  // Decimals become exact fractions, so 0.1 is 1/10. The exponent limit applies to the numeric
  // value: 2*pi*11 is about 69.1 and is refused like 65, while the symbolic exponent in x**y
  // passes. Messages quote the text as Python's repr would, with a newline shown escaped and
  // double quotes around a text that holds single ones.
  struct Case {
    std::string_view text;
    const char* want;
  } cases[] = {
      {"x^2 + 2x + 1", "x**2 + 2*x + 1"},
      {"2(x+1)", "2*x + 2"},
      {"(x+1)(x-1)", "(x - 1)*(x + 1)"},
      {"sin(x)cos(x)", "sin(x)*cos(x)"},
      {"2sin(x)", "2*sin(x)"},
      {"sin^2(x)", "sin(x)**2"},
      {"sin²(x)", "sin(x)**2"},
      {"x³", "x**3"},
      {"2π", "2*pi"},
      {"3·x", "3*x"},
      {"3×x", "3*x"},
      {"3 x", "3*x"},
      {"3x", "3*x"},
      {"x−1", "x - 1"},
      {"[x+1]*{2}", "2*x + 2"},
      {"xy", "x*y"},
      {"xyz", "x*y*z"},
      {"tx(2)", "2*t*x"},
      {"ex", "E*x"},
      {"2e5", "200000"},
      {"2e", "2*E"},
      {"2ex", "2*E*x"},
      {"2πx", "unknown name 'pix' (this capability uses x, y, z, t)"},
      {"xsin(x)", "unsupported syntax in 'xsin(x)'"},
      {"x(2)", "2*x"},
      {"x (2)", "unsupported syntax in 'x (2)'"},
      {"theta", "unknown name 'theta' (this capability uses x, y, z, t)"},
      {"θ", "unknown name 'theta' (this capability uses x, y, z, t)"},
      {"0x1F", "unknown name 'x1' (this capability uses x, y, z, t)"},
      {"3j", "unknown name 'j' (this capability uses x, y, z, t)"},
      {"1_000", "1000"},
      {"1.5E+3", "1500"},
      {"abs(x)", "unsupported syntax in 'abs(x)'"},
      {"log(x, 2)", "unsupported syntax in 'log(x, 2)'"},
      {"sin(x=1)", "unsupported syntax in 'sin(x=1)'"},
      {"ln(x)", "log(x)"},
      {"arctan(x) + asin(y)", "asin(y) + atan(x)"},
      {"sqrt(x)", "sqrt(x)"},
      {"x**64", "x**64"},
      {"x**-64", "x**(-64)"},
      {"x**65", "exponents are limited to 64 in size"},
      {"2**(2*pi*11)", "exponents are limited to 64 in size"},
      {"x**y", "x**y"},
      {"1/0", "division by zero in the expression"},
      {"1/(2-2)", "division by zero in the expression"},
      {"1/(x-x)", "division by zero in the expression"},
      {"0**-1", "the expression is undefined"},
      {"0.1", "1/10"},
      {"1e400", "unsupported syntax in '1e400'"},
      {"x == 1", "unsupported syntax in 'x == 1'"},
      {"x, y", "unsupported syntax in 'x, y'"},
      {"x.real", "unsupported syntax in 'x.real'"},
      {"x // 2", "unsupported syntax in 'x // 2'"},
      {"'x'", "unsupported syntax in \"'x'\""},
      {"x = 1", "cannot read the expression 'x = 1'"},
      {"x y", "cannot read the expression 'x y'"},
      {"x\n# note", "x"},
      {"x\ny", "cannot read the expression 'x\\ny'"},
      {"  x  ", "x"},
      {" \t\n", "the expression is missing or too long"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text), c.want) << c.text;
}

TEST(SymReader, Limits) {
  // Builds a sum of n ones, which the parser turns into a left-leaning chain of n - 1 additions.
  auto ones = [](int n) {
    std::string s = "1";
    for (int k = 1; k < n; ++k) s += "+1";
    return s;
  };
  // With 1 for each number and 2 for each addition, n ones have tree size 3n - 2: the last
  // accepted sum has 157 and the first refused one 160.
  EXPECT_EQ(read(ones(53)), "53");
  EXPECT_EQ(read(ones(54)), "the expression is too complex");

  // Characters, not bytes, and blanks count: 299 blanks and one π pass, one more blank does not.
  const std::string blanks(299, ' ');
  // π takes two bytes in UTF-8, so this text is 300 characters but 301 bytes. It would fail if the
  // limit counted bytes.
  EXPECT_EQ(read(blanks + "\u03c0"), "pi");
  EXPECT_EQ(read(blanks + " \u03c0"), "the expression is missing or too long");
  EXPECT_EQ(read(""), "the expression is missing or too long");

  // Only four function powers are rewritten; the fifth name stays a plain name.
  EXPECT_EQ(read("sin^2(x)+cos^2(x)+tan^2(x)+sec^2(x)"), "sin(x)**2 + cos(x)**2 + tan(x)**2 + sec(x)**2");
  EXPECT_EQ(read("sin^2(x)+cos^2(x)+tan^2(x)+sec^2(x)+csc^2(x)"),
            "unknown name 'csc' (this capability uses x, y, z, t)");
  // An unmatched bracket after a function power leaves the text as typed.
  EXPECT_EQ(read("sin^2(x"), "cannot read the expression 'sin^2(x'");
}

// These patterns are the ones that insert the missing * signs, run here on their own.
TEST(SymReader, FixedPatternsGoThroughTheRegexModule) {
  // The lookahead leaves an exponent alone: no * goes into 3e5 or between 4 and E-1. The 1 before
  // y is followed by no exponent, so it does get one.
  EXPECT_EQ(symparse_fixed_regex(R"((\d)\s*(?![eE][-+]?\d)([A-Za-z(]))", R"(\1*\2)", "2 x + 3e5 + 4E-1y"),
            "2*x + 3e5 + 4E-1*y");
  // The pattern consumes the character after the bracket, and \1 puts it back behind the new *.
  // Blanks between the two are dropped.
  EXPECT_EQ(symparse_fixed_regex(R"(\)\s*([A-Za-z0-9(]))", R"()*\1)", "(a) (b)2"), "(a)*(b)*2");
  // A replacement the module refuses leaves the text unchanged.
  EXPECT_EQ(symparse_fixed_regex("a", R"(\9)", "abc"), "abc");
  // A pattern that does not compile throws a Defect, whereas a refused replacement is passed over
  // quietly.
  EXPECT_THROW(symparse_fixed_regex("(", "", "abc"), Defect);
}

}  // namespace
}  // namespace telvar
