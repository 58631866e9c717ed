// The expression evaluator behind `telvar-engine eval`: the parser's structure, its refusals, and
// evaluation over the runtime compared with CPython 3.11 (expected texts made once with python3).
// Rows whose text differs from CPython's carry the runtime's own wording and say so.
//
// --- Parser ---
// --- Limits ---
// --- Evaluation ---
// --- Error lines ---
// --- The driver ---

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/platform_process.h"
#include "evaluator/parser.h"
#include "evaluator/pyeval.h"
#include "solve/engine.h"
#include "test_paths.h"

namespace telvar::pyeval {
namespace {

struct Case {
  const char* source;
  const char* expected;
};

// --- Parser ---

std::string dump(std::string_view source) {
  auto ast = parse(source);
  return ast ? ast_dump(*ast) : "SyntaxError";
}

// The dump is a prefix form with the operator or node name first. 1 + 2 * 3 becomes (+ 1 (* 2 3))
// because the product binds tighter and ends up as the inner node. An underscore stands for an
// omitted slice part, so x[::-1] holds (slice _ _ (neg 1)). Number literals keep most of their
// spelling: 0x_1F loses its underscore but stays hexadecimal, and 1. keeps its point.
const Case kStructureCases[] = {
    {"1 + 2 * 3", "(+ 1 (* 2 3))"},
    {"1 - 2 - 3", "(- (- 1 2) 3)"},
    {"a | b ^ c & d << e + f * g", "(| a (^ b (& c (<< d (+ e (* f g))))))"},
    {"a // b % c / d", "(/ (% (// a b) c) d)"},
    {"-2**2", "(neg (** 2 2))"},  // ** binds tighter than a minus on its left
    {"2**-1", "(** 2 (neg 1))"},
    {"2**3**2", "(** 2 (** 3 2))"},  // right-associative
    {"-x ** -y ** z", "(neg (** x (neg (** y z))))"},
    {"~-+1", "(~ (neg (pos 1)))"},
    {"not a == b", "(not (cmp a == b))"},
    {"a < b <= c", "(cmp a < b <= c)"},
    {"a not in b is not c in d", "(cmp a not in b is not c in d)"},
    {"a or b and not c or d", "(or a (and b (not c)) d)"},
    {"a if b else c if d else e", "(if a b (if c d e))"},
    {"lambda: 0", "(lambda () 0)"},
    {"lambda x, y,: x if y else lambda z: z", "(lambda (x y) (if x y (lambda (z) z)))"},
    {"f(1, g(2), k=lambda v: v, m=3,)", "(call f 1 (call g 2) k=(lambda (v) v) m=3)"},
    {"a.b(c)[1:2:3].d", "(. (sub (call (. a b) c) (slice 1 2 3)) d)"},
    {"x[:]", "(sub x (slice _ _ _))"},
    {"x[::-1]", "(sub x (slice _ _ (neg 1)))"},
    {"x[1, 2:]", "(sub x (tuple 1 (slice 2 _ _)))"},
    {"1, 2,", "(tuple 1 2)"},
    {"(1,)", "(tuple 1)"},
    {"()", "(tuple)"},
    {"((1))", "1"},
    {"[1, [2], ]", "(list 1 (list 2))"},
    {"{}", "(dict)"},
    {"{1: 2, 3: 4,}", "(dict 1 2 3 4)"},
    {"{1, 2}", "(set 1 2)"},
    {"'a' \"b\" r'\\n'", "'ab\\n'"},  // adjacent literals are one string
    {"0x_1F + 0o17 + 0b1", "(+ (+ 0x1F 0o17) 0b1)"},
    {"1_000 + 1_0.5e-1_0 + 2J + 1. + .5", "(+ (+ (+ (+ 1000 10.5e-10) 2j) 1.) .5)"},
    {"True is not None", "(cmp True is not None)"},
    {"x # a comment", "x"},
};

// Structure is checked apart from evaluation. Names such as a and b need no value here, and ^ and
// ~ have a structure although evaluating them answers Unsupported.
TEST(PyevalParser, BuildsPythonsStructure) {
  for (const Case& c : kStructureCases) EXPECT_EQ(dump(c.source), c.expected) << c.source;
}

// Valid Python the evaluator does not take answers Unsupported instead (perf_runtime_outside_test).
const char* const kSyntaxErrors[] = {
    "",          "   ",         "1 +",           "(1",          "1)",           "1 2",
    "01",        "1__0",        "1_",            "0x",          "1e",           "1abc",
    "0b12",      "'abc",        "'a\\'",         "ub'x'",       "bf'x'",        "rr'x'",
    "'\\x4g'",   "'\\N{DASH}'", "[x for x]",     "lambda x=1, y: x", "lambda x, x: x", "lambda *: 1",
    "f(a=1, 2)", "f(a=1, a=2)", "f(**a, *b)",    "a = 1",       "1 @ 2",        "1; 2",
    "x.if",      "if",          "not",           "1 if 2",      "a not b",      "a[]",
    "{1: 2, 3}", "{**d for d in e}", "$",        "x := 1",      "lambda: ",     "\xff",
    "'\\ud800'",  // a lone surrogate cannot be held in UTF-8 text (CPython accepts it)
};

TEST(PyevalParser, RefusesInvalidSyntax) {
  for (const char* source : kSyntaxErrors) EXPECT_EQ(pyeval_line(source), "SyntaxError: invalid syntax") << source;
}

// --- Limits ---

std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(PyevalParser, RefusesNestingDeeperThan200) {
  // 200 levels is the last depth accepted; the next line adds one and is refused. List brackets
  // and call parentheses are stopped at 201 levels too.
  EXPECT_EQ(pyeval_line(repeat("(", 200) + "1" + repeat(")", 200)), "1");
  EXPECT_EQ(pyeval_line(repeat("(", 201) + "1" + repeat(")", 201)), "SyntaxError: invalid syntax");
  EXPECT_EQ(pyeval_line(repeat("[", 201) + repeat("]", 201)), "SyntaxError: invalid syntax");
  EXPECT_EQ(pyeval_line(repeat("f(", 201) + repeat(")", 201)), "SyntaxError: invalid syntax");
  EXPECT_EQ(pyeval_line(repeat("-", 200) + "1"), "1");
  // Hostile lengths end in a syntax error, never in a crash.
  for (const std::string& source : {repeat("-", 100000) + "1", repeat("not ", 100000) + "1",
                                    "1" + repeat("**1", 100000), repeat("1 if 1 else ", 100000) + "1",
                                    repeat("lambda: ", 100000) + "1", "1" + repeat("+1", 100000),
                                    "x" + repeat("[0]", 100000), "x" + repeat(".y", 100000)}) {
    EXPECT_EQ(pyeval_line(source), "SyntaxError: invalid syntax") << source.substr(0, 20);
  }
  // A chain of one operator nests to the left in the tree, as 1 - 2 - 3 does in (- (- 1 2) 3), so
  // its length needs a bound as well: 999 additions pass, the 100000 in the list above do not.
  EXPECT_EQ(pyeval_line("1" + repeat("+1", 999)), "1000");  // long flat chains are fine
}

TEST(Pyeval, RunawayRecursionIsRecursionError) {
  // A lambda has no name to call itself by, so it receives itself as an argument. This one has no
  // end condition and must be stopped by a depth limit before the native stack runs out.
  EXPECT_EQ(pyeval_line("(lambda f: f(f))(lambda f: f(f))"), "RecursionError: maximum recursion depth exceeded");
  // Here the recursion goes through map, so the depth has to be counted along calls made by a
  // built-in as well. In Python map is lazy, and list is what makes the calls happen.
  EXPECT_EQ(pyeval_line("(lambda f: list(map(f, [f])))(lambda g: list(map(g, [g])))"),
            "RecursionError: maximum recursion depth exceeded");
  // n climbs from 1 to 100, which makes 100 nested calls, so the limit leaves room for ordinary
  // recursion.
  EXPECT_EQ(pyeval_line("(lambda f: f(f, 1))(lambda f, n: f(f, n + 1) if n < 100 else n)"), "100");
}

// --- Evaluation ---

TEST(Pyeval, PrintsTheReprOfADisplay) {
  EXPECT_EQ(pyeval_line("[1, 'a', (2.5, None)]"), "[1, 'a', (2.5, None)]");
}

// 0xff + 0b1010 + 0o777 + 0x_1F is 255 + 10 + 511 + 31 = 807. In {1: 'a', 1.0: 'b'} the two keys
// are equal, so the first key stays and takes the last value. The minus of -9223372036854775808 is
// an operator applied to 2^63, which by itself does not fit in a signed 64-bit integer.
const Case kLiteralCases[] = {
    {"2**100", "1267650600228229401496703205376"},
    {"123456789012345678901234567890", "123456789012345678901234567890"},
    {"-9223372036854775808", "-9223372036854775808"},
    {"0xff + 0b1010 + 0o777 + 0x_1F", "807"},
    {"1_000_000", "1000000"},
    {"1.5e3, 1e-5, .5 + 1., 1e1_0", "(1500.0, 1e-05, 1.5, 10000000000.0)"},
    {"2j, 1.5J", "(2j, 1.5j)"},
    {"'it\\'s'", "\"it's\""},
    {"\"a\\\"b\"", "'a\"b'"},
    {"'\\t\\x01\\101\\u00e9\\U0001F600'", "'\\t\\x01Aé😀'"},
    {"r'a\\nb\\''", "\"a\\\\nb\\\\'\""},
    {"'\\d'", "'\\\\d'"},  // unknown escapes keep their backslash
    {"'a' \"b\" r'\\c'", "'ab\\\\c'"},
    {"'''x'y'''", "\"x'y\""},
    {"True, False, None", "(True, False, None)"},
    {"(1,), (), [1, 2,], {}", "((1,), (), [1, 2], {})"},
    {"{'a': 1, 'b': [2]}", "{'a': 1, 'b': [2]}"},
    {"{1: 'a', 1.0: 'b'}", "{1: 'b'}"},
    {"{1, 2, 1}", "{1, 2}"},
};

TEST(Pyeval, ReadsLiteralsAndDisplays) {
  for (const Case& c : kLiteralCases) EXPECT_EQ(pyeval_line(c.source), c.expected) << c.source;
}

// Floor division rounds toward minus infinity and the remainder takes the divisor's sign: 7 // -2
// is -4 and 7 % -2 is -1, since -2 * -4 - 1 = 7. In 2 * 3 ** 2 // 4 % 5 the power comes first and
// the rest runs left to right: 18 // 4 is 4, and 4 % 5 is 4. A chained comparison tests
// neighbouring pairs, so 1 < 3 < 2 fails on its second pair.
const Case kOperatorCases[] = {
    {"-2**2", "-4"},
    {"2**-1", "0.5"},
    {"2**3**2", "512"},
    {"(-2)**2", "4"},
    {"-2**-2", "-0.25"},
    {"7 // -2, 7 % -2", "(-4, -1)"},
    {"1 + 2 * 3 - 4 / 2", "5.0"},
    {"1 << 3 | 1", "9"},
    {"6 & 3 | 8", "10"},
    {"2 * 3 ** 2 // 4 % 5", "4"},
    {"'ab' * 3", "'ababab'"},
    {"[1] + [2], (1, 2) + (3,)", "([1, 2], (1, 2, 3))"},
    {"1 < 2 < 3", "True"},
    {"1 < 3 < 2", "False"},
    {"3 > 2 >= 2", "True"},
    {"1 == 1.0 != 2", "True"},
    {"'a' in 'cat', 2 not in [1, 2]", "(True, False)"},
    {"None is None, None is not None, [] is []", "(True, False, False)"},
    {"0 or '' or 'x'", "'x'"},  // and/or give an operand, not a Bool
    {"1 and 0 and 1", "0"},
    {"[] or {}", "{}"},
    {"1 if [] else 2", "2"},
    {"not [], not 1 == 2", "(True, True)"},
    // Short circuits never evaluate the failing operand.
    {"0 and 1 / 0", "0"},
    {"1 or 1 / 0", "1"},
    {"1 if 1 else 1 / 0", "1"},
    {"1 > 2 > 1 / 0", "False"},
};

TEST(Pyeval, AppliesOperatorsWithPythonsPrecedence) {
  for (const Case& c : kOperatorCases) EXPECT_EQ(pyeval_line(c.source), c.expected) << c.source;
}

// Strings are indexed by character, so 'héllo'[1:2] gives é although it takes two bytes in UTF-8.
// A key function decides the order but the original item is returned: for min(4, 2, 3) with v % 3
// the keys are 1, 2 and 0, so 3 wins. zip stops at the shorter input, and int('12') + int(3.9) +
// int() is 12 + 3 + 0.
const Case kAccessCases[] = {
    {"'abc'[-1]", "'c'"},
    {"[1, 2, 3][1:], (1, 2, 3)[:-1]", "([2, 3], (1, 2))"},
    {"'héllo'[1:2]", "'é'"},
    {"[1, 2, 3][::1], [1, 2, 3][None:2]", "([1, 2, 3], [1, 2])"},
    {"[1, 2, 3][10**30:], [1, 2, 3][-10**30:1]", "([], [1])"},  // huge bounds clamp
    {"[[1, 2], [3]][0][1], {'a': {'b': 5}}['a']['b']", "(2, 5)"},
    {"'abc'.upper(), 'a,b'.split(','), ' x '.strip().upper()", "('ABC', ['a', 'b'], 'X')"},
    {"(1+2j).real, (3).imag, (5).bit_length()", "(1.0, 0, 3)"},
    {"{'a': 1}.get('b', 0), [1, 2, 3].index(2)", "(0, 1)"},
    {"sorted([3, 1, 2], reverse=True), sorted('bca')", "([3, 2, 1], ['a', 'b', 'c'])"},
    {"len('héllo'), abs(-3) + abs(-2.5)", "(5, 5.5)"},
    {"min(3, 1, 2), max([1, 5], key=lambda v: -v), min(4, 2, 3, key=lambda v: v % 3)", "(1, 1, 3)"},
    {"sum([1, 2], 10), sum([1, 2], start=10)", "(13, 13)"},
    {"dict(a=1, b=2), dict([('a', 1)], b=2)", "({'a': 1, 'b': 2}, {'a': 1, 'b': 2})"},
    {"list(map(lambda v: v * 2, [1, 2])), list(map(len, ['ab', 'c']))", "([2, 4], [2, 1])"},
    {"list(zip([1, 2, 3], 'ab')), list(enumerate('ab', 1))", "([(1, 'a'), (2, 'b')], [(1, 'a'), (2, 'b')])"},
    {"int('12') + int(3.9) + int(), float('1.5') + float(), str(1.0) + str(), repr('a')",
     "(15, 1.5, '1.0', \"'a'\")"},
    {"bool([]), bool(2), bool(), tuple([1]), list((1,)), set([1, 1, 2]), pow(2, 10)",
     "(False, True, False, (1,), [1], {1, 2}, 1024)"},
    {"list(itertools.combinations([1, 2, 3], 2))", "[(1, 2), (1, 3), (2, 3)]"},
};

TEST(Pyeval, SubscriptsAttributesAndCalls) {
  for (const Case& c : kAccessCases) EXPECT_EQ(pyeval_line(c.source), c.expected) << c.source;
}

// Parameters are looked up from the innermost lambda outward. In (lambda x: (lambda x: x)(2) +
// x)(1) the inner call gives 2 and the outer x is still 1, making 3. A wrong argument count is an
// error even when the body uses no parameter, and the missing names are joined with "and" for two
// and with commas as well for three.
const Case kLambdaCases[] = {
    {"(lambda x, y: x * y)(6, 7)", "42"},
    {"(lambda x: lambda y: x + y)(1)(2)", "3"},
    {"(lambda x: (lambda x: x)(2) + x)(1)", "3"},  // the inner parameter shadows the outer one
    {"(lambda x: (lambda y: (lambda z: x + y + z)(3))(2))(1)", "6"},
    {"(lambda: 1)()", "1"},
    {"(lambda: 1)(2)", "TypeError: <lambda>() takes 0 positional arguments but 1 was given"},
    {"(lambda x: x)(1, 2)", "TypeError: <lambda>() takes 1 positional argument but 2 were given"},
    {"(lambda x, y: 1)()", "TypeError: <lambda>() missing 2 required positional arguments: 'x' and 'y'"},
    {"(lambda x, y, z: 1)(1)", "TypeError: <lambda>() missing 2 required positional arguments: 'y' and 'z'"},
    {"(lambda x, y, z: 1)()",
     "TypeError: <lambda>() missing 3 required positional arguments: 'x', 'y', and 'z'"},
    {"(lambda: x)()", "NameError: name 'x' is not defined"},
};

TEST(Pyeval, LambdasCloseOverEnclosingParameters) {
  for (const Case& c : kLambdaCases) EXPECT_EQ(pyeval_line(c.source), c.expected) << c.source;
}

// Two families of answers: errors printed under Python's exception names, and Unsupported for what
// the evaluator declines to do. A KeyError carries the repr of the key, which is why 'b' keeps its
// quotes. The parser accepts ^ and ~, as kStructureCases shows, so their refusal comes after
// parsing.
const Case kErrorCases[] = {
    // The runtime's kinds without a message print the words CPython gives the operation.
    {"1 / 0", "ZeroDivisionError: division by zero"},
    {"10**400 + 1.0", "OverflowError: int too large to convert to float"},
    {"[1, 2][5]", "IndexError: list index out of range"},
    {"{'a': 1}['b']", "KeyError: 'b'"},
    {"{(1, 'x'): 1}[(1, 'y')]", "KeyError: (1, 'y')"},
    {"int('x')", "ValueError: invalid literal for int() with base 10: 'x'"},
    {"heapq.heappop([])", "IndexError: index out of range"},
    {"foo", "NameError: name 'foo' is not defined"},
    {"1 + 'a'", "TypeError: unsupported operand for +"},  // the runtime's wording
    {"[1, 2][1.5:]", "TypeError: slice indices must be integers or None or have an __index__ method"},
    // What the runtime does not have.
    {"3 ^ 5", "Unsupported: operator ^"},
    {"~1", "Unsupported: operator ~"},
    {"+1", "Unsupported: operator unary +"},
    {"'abc'[::2]", "Unsupported: slice with a step"},
    {"[1][1:2, 3]", "Unsupported: slice in a tuple index"},
    {"int('12', 16)", "Unsupported: int() with a base"},
    {"sorted([2, 1], key=len)", "Unsupported: sorted() with a key"},
    {"print(1)", "Unsupported: name print"},
    {"heapq", "Unsupported: module heapq as a value"},
    {"heapq.nope(1)", "Unsupported: heapq.nope"},
    {"(1).foo", "Unsupported: attribute .foo"},
    {"'a'.upper(x=1)", "Unsupported: keyword arguments of method .upper"},
    {"(lambda x: x)(x=1)", "Unsupported: keyword arguments of a function value"},
    // Arguments of built-ins.
    {"len()", "TypeError: len() missing an argument"},
    {"len(1, 2)", "TypeError: len() takes at most 1 argument (2 given)"},
    {"len(x=1)", "Unsupported: keyword argument x of len()"},
    {"sum([1], 2, start=3)", "TypeError: sum() got multiple values for argument 'start'"},
};

TEST(Pyeval, PrintsErrorsAsTracebackLines) {
  for (const Case& c : kErrorCases) EXPECT_EQ(pyeval_line(c.source), c.expected) << c.source;
}

// The last line of CPython 3.11's traceback for each (python3 -c, checked once).
const Case kCPythonWords[] = {
    {"1.0 / 0", "ZeroDivisionError: float division by zero"},
    {"1j / 0", "ZeroDivisionError: complex division by zero"},
    {"10 // 0", "ZeroDivisionError: integer division or modulo by zero"},
    {"10.0 // 0", "ZeroDivisionError: float floor division by zero"},
    {"10 % 0", "ZeroDivisionError: integer modulo by zero"},
    {"10.0 % 0", "ZeroDivisionError: float modulo"},
    {"0 ** -1", "ZeroDivisionError: 0.0 cannot be raised to a negative power"},
    {"pow(0, -1)", "ZeroDivisionError: 0.0 cannot be raised to a negative power"},
    {"Fraction(3, 0)", "ZeroDivisionError: Fraction(3, 0)"},
    {"Fraction(-3, 2) / 0", "ZeroDivisionError: Fraction(-1, 0)"},
    {"Fraction(0) ** -1", "ZeroDivisionError: Fraction(1, 0)"},
    {"Fraction(' +010/0 ')", "ZeroDivisionError: Fraction(10, 0)"},
    {"Fraction('\u2003-007/0')", "ZeroDivisionError: Fraction(-7, 0)"},
    {"Fraction(-12345678901234567890123, 0)", "ZeroDivisionError: Fraction(-12345678901234567890123, 0)"},
    {"2.0 ** 10000", "OverflowError: (34, 'Numerical result out of range')"},
    {"float(10**400)", "OverflowError: int too large to convert to float"},
    {"10**400 / 1", "OverflowError: integer division result too large for a float"},
    {"math.exp(1000)", "OverflowError: math range error"},
    {"int(1e308 * 10)", "OverflowError: cannot convert float infinity to integer"},
    {"math.fsum([1e308, 1e308])", "OverflowError: intermediate overflow in fsum"},
    {"()[0]", "IndexError: tuple index out of range"},
    {"'ab'[-3]", "IndexError: string index out of range"},
    {"[].pop()", "IndexError: pop from empty list"},
    {"[1].pop(5)", "IndexError: pop index out of range"},
    {"re.match('a', 'a').group(3)", "IndexError: no such group"},
};

// The wording depends on the operation and the operand types, not just on the exception: division
// by zero has separate texts for /, // and %, and for floats and complex numbers. A Fraction error
// shows numerator and denominator: in Fraction(-3, 2) / 0 the common factor gcd(3, 0) = 3 is taken
// out first, which leaves Fraction(-1, 0).
TEST(Pyeval, ErrorLinesCarryCPythonsWords) {
  for (const Case& c : kCPythonWords) EXPECT_EQ(pyeval_line(c.source), c.expected) << c.source;
}

// --- Error lines ---

TEST(PyevalErrorLine, NamesEachKind) {
  // error_line gets the PyError by itself, without the operation that raised it. The three kinds
  // that carry no message here therefore print as a bare name, where pyeval_line gives "division
  // by zero" for 1 / 0. An Other error is printed as it stands, so its message has to bring its
  // own type name.
  const struct {
    PyError error;
    const char* expected;
  } cases[] = {
      {py_value_error("math domain error"), "ValueError: math domain error"},
      {py_zero_division(), "ZeroDivisionError"},
      {py_overflow(), "OverflowError"},
      {py_type_error("an integer is required"), "TypeError: an integer is required"},
      {py_key_error("'k'"), "KeyError: 'k'"},
      {py_index_error(), "IndexError"},
      {py_unsupported("work limit"), "Unsupported: work limit"},
      {py_other_error("re.error: bad"), "re.error: bad"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_line(c.error), c.expected) << c.expected;
}

// --- The driver ---

const std::filesystem::path k_driver = std::filesystem::path(telvar::test::k_bin_dir) / "telvar-engine";

TEST(PyevalDriver, EvalVerbPrintsOneLinePerExpression) {
  // The driver is a separate binary, and without it there is nothing to run, so the test is
  // skipped and not failed.
  if (!std::filesystem::exists(k_driver)) GTEST_SKIP() << "telvar-engine is not built";
  auto child = platform::process_spawn(k_driver, {"eval"});
  ASSERT_TRUE(child) << child.error().message;
  // Six lines go in and five come out: the empty one gets no answer. The CR before a newline does
  // not disturb the expression, the stray 0xFF byte is a syntax error, and -2**2 is evaluated
  // though no newline ends it.
  auto out = child->communicate("[1, 'a', (2.5, None)]\n\n1 / 0\r\n(1\n\xff\n-2**2");
  ASSERT_TRUE(out) << out.error().message;
  EXPECT_EQ(out->out, "[1, 'a', (2.5, None)]\nZeroDivisionError: division by zero\nSyntaxError: invalid syntax\n"
                      "SyntaxError: invalid syntax\n-4\n");
  EXPECT_EQ(out->status, 0);
}

// A line is bounded like a request: one past the bound is answered with an error line naming the bound
// and the lines after it are read; one at the bound is evaluated.
TEST(PyevalDriver, ALineOverTheBoundIsAnsweredAndReadingGoesOn) {
  if (!std::filesystem::exists(k_driver)) GTEST_SKIP() << "telvar-engine is not built";
  // The refusal text below spells out 16777216, that is 16 * 1024 * 1024, so changing this
  // constant means changing that text as well.
  const std::size_t most = k_request_max_bytes;
  // The three characters of "1 #" and most - 3 more add up to exactly most bytes. The filler is a
  // Python comment, so a line read in full evaluates to 1.
  const std::string at_bound = "1 #" + std::string(most - 3, 'x');
  // These bytes would be a syntax error if they were parsed; the Unsupported answer shows that
  // length is judged first. Getting a single refusal also shows that the rest of an overlong line
  // is not read as a new one.
  const std::string bad_bytes(most + 1, '\xff');
  const std::string crlf_over = "2 #" + std::string(most - 3, 'x') + "\r";  // the CR counts
  const std::string last_over = "3" + std::string(most, ' ');             // no line end at the end
  auto child = platform::process_spawn(k_driver, {"eval"});
  ASSERT_TRUE(child) << child.error().message;
  // Accepted and refused lines alternate, so a reader that lost its place after an overlong line
  // would lose or shift the -4 or the 4.
  auto out = child->communicate(at_bound + "\n" + bad_bytes + "\n-2**2\n" + crlf_over + "\n4\n" + last_over);
  ASSERT_TRUE(out) << out.error().message;
  const std::string refused = "Unsupported: the line holds more than 16777216 bytes (16 MiB), the most a line may hold\n";
  EXPECT_EQ(out->out, "1\n" + refused + "-4\n" + refused + "4\n" + refused);
  EXPECT_EQ(out->err, "");
  EXPECT_EQ(out->status, 0);
}

TEST(PyevalDriver, HelpListsTheVerbsAndAnUnknownVerbIsNamed) {
  if (!std::filesystem::exists(k_driver)) GTEST_SKIP() << "telvar-engine is not built";
  const auto run = [](const std::vector<std::string>& args) {
    auto child = platform::process_spawn(k_driver, args);
    // The ASSERT macros return without a value and so cannot be used in a lambda that returns one;
    // throwing makes gtest report the failure instead.
    if (!child) throw Defect(child.error().message);
    auto out = child->communicate("");
    if (!out) throw Defect(out.error().message);
    return *out;
  };
  const auto help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // The newline, two spaces and closing blank match a verb at the start of its help row and not a
  // mention inside running text.
  for (const char* verb : {"ask", "eval", "solve", "search", "figures"})
    EXPECT_NE(help.out.find("\n  " + std::string(verb) + " "), std::string::npos) << verb << " in " << help.out;
  EXPECT_NE(help.out.find("reads one Python expression per line"), std::string::npos) << help.out;

  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  const auto version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "TELVAR Orvalis 1.5.0 (model orvalis)\n");  // as `telvar --version` prints it
  EXPECT_EQ(run({"-V"}).out, version.out);

  const Case cases[] = {{{}, "usage: telvar-engine VERB < input   (or --help, --version)"},
                        {{"evl"}, "telvar-engine: unknown verb 'evl'"},
                        {{"-x"}, "telvar-engine: unknown verb '-x'"}};
  for (const Case& c : cases) {
    const auto out = run(c.args);
    EXPECT_EQ(out.status, 2) << c.first_line;
    EXPECT_EQ(out.out, "");
    EXPECT_EQ(out.err.substr(0, out.err.find('\n')), c.first_line);
    EXPECT_NE(out.err.find(help.out), std::string::npos) << out.err;  // the same list of verbs
  }
}

// The build's tools answer --help with their usage on standard output, status 0; a wrong call still
// gives the usage on standard error, status 2.
TEST(PyevalDriver, BuildToolsAnswerHelp) {
  // There is no skip here: both tools are expected in the same directory as the driver, and a
  // missing one fails the test.
  for (const char* tool : {"telvar-assemble", "telvar-font-widths"}) {
    const std::string path = std::string(telvar::test::k_bin_dir) + "/" + tool;
    for (const char* flag : {"--help", "-h"}) {
      auto child = platform::process_spawn(path, {flag});
      ASSERT_TRUE(child) << child.error().message;
      auto out = child->communicate("");
      ASSERT_TRUE(out) << out.error().message;
      EXPECT_EQ(out->status, 0) << tool << " " << flag;
      EXPECT_EQ(out->out.rfind(std::string("usage: ") + tool, 0), 0u) << out->out;
      EXPECT_EQ(out->err, "");
    }
    // The usage moves to standard error with status 2, so a script can tell a wrong call from a
    // request for help.
    auto child = platform::process_spawn(path, {"--nope"});
    ASSERT_TRUE(child) << child.error().message;
    auto wrong = child->communicate("");
    ASSERT_TRUE(wrong) << wrong.error().message;
    EXPECT_EQ(wrong->status, 2) << tool;
    EXPECT_EQ(wrong->err.rfind(std::string("usage: ") + tool, 0), 0u) << wrong->err;
  }
}

}  // namespace
}  // namespace telvar::pyeval
