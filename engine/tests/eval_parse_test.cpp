// The parser's tokens view the line and its tree keeps its own texts in one block: values that
// differ from what is written (separators, an upper-case exponent, escapes, joined literals),
// reserved words against names that start like them, runs of kids, names and comparison operators
// of nested nodes, and a lambda used after its source is gone. Expected lines made with python3.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluator/parser.h"
#include "evaluator/pyeval.h"
#include "runtime/builtins.h"
#include "runtime/text.h"

namespace telvar::pyeval {
namespace {

struct Case {
  const char* source;
  const char* expected;
};

const Case kLines[] = {
    // Values the lexer rewrites, and the ones it views as written.
    {"1_000 + 0x_FF + 0o1_7 + 0b1_0 + 0XaB", "1443"},
    {"1E3", "1000.0"},
    {"1_0.2_5E-1_0", "1.025e-09"},
    {"2E2j", "200j"},
    {"1_0j", "10j"},
    {".5e1_0", "5000000000.0"},
    {"'a\\x41\\u00e9\\U0001F600' 'b' r'\\n' '\\\\'", "'aA\u00e9\U0001F600b\\\\n\\\\'"},
    {"'plain' \"\\t\" r'\\'' u'u'", "\"plain\\t\\\\'u\""},
    {"'\\101\\7\\q'", "'A\\x07\\\\q'"},
    {"r'a\\b' + '''x\"y'''", "'a\\\\bx\"y'"},
    {"len('\\x00\\x01')", "2"},
    // Names that begin like reserved words, and the words themselves.
    {"iff", "NameError: name 'iff' is not defined"},
    {"nott", "NameError: name 'nott' is not defined"},
    {"lambda_", "NameError: name 'lambda_' is not defined"},
    {"Trueish", "NameError: name 'Trueish' is not defined"},
    {"None is None", "True"},
    {"1 not in [1]", "False"},
    {"1 is not 2", "True"},
    {"not 1 in [2]", "True"},
    // Nodes nested inside the runs of others.
    {"(lambda a, b: [a < b < 3, (lambda c, d: c == d)(b, a), sorted([b, a], reverse=a < b)])(1, 2)",
     "[True, False, [2, 1]]"},
    {"(lambda alpha, beta: alpha)()",
     "TypeError: <lambda>() missing 2 required positional arguments: 'alpha' and 'beta'"},
    {"(lambda x: lambda y: [x, y, 'k' in {'k': x}])(1)(2)", "[1, 2, True]"},
    {"[(1, 2) < (2, 1), 'a' 'b' == 'ab', 1 < 2 > 0 != 3]", "[True, True, True]"},
};

TEST(EvalParse, LinesMatchCPython) {
  for (const Case& c : kLines) EXPECT_EQ(pyeval_line(c.source), c.expected) << c.source;
}

TEST(EvalParse, TreeKeepsRewrittenTexts) {
  const Case cases[] = {
      {"1E5 + 1_0E-1_0j", "(+ 1e5 10e-10j)"},
      {"f(a='\\x41' 'b', b=lambda p, q: p)", "(call f a='Ab' b=(lambda (p q) p))"},
      {"a < (b == c) <= d", "(cmp a < (cmp b == c) <= d)"},
  };
  for (const Case& c : cases) {
    auto ast = parse(c.source);
    ASSERT_TRUE(ast) << c.source;
    EXPECT_EQ(ast_dump(*ast), c.expected) << c.source;
  }
}

// A lambda keeps its tree: its parameter names, attribute names and literals must outlive the line.
TEST(EvalParse, LambdaOutlivesItsSource) {
  PyResult made = py_none();
  {
    std::string source = "lambda first, second: (first.upper() + 'tail', second)";
    made = pyeval(source);
    source.assign(source.size(), 'X');
  }
  ASSERT_TRUE(made);
  const std::vector<PyValue> args = {py_str_new("head"), py_int(7)};
  const PyResult r = py_call(*made, args);
  ASSERT_TRUE(r);
  EXPECT_EQ(py_repr(*r), "('HEADtail', 7)");
  const PyResult missing = py_call(*made, std::vector<PyValue>{});
  ASSERT_FALSE(missing);
  EXPECT_EQ(error_line(missing.error()),
            "TypeError: <lambda>() missing 2 required positional arguments: 'first' and 'second'");
}

}  // namespace
}  // namespace telvar::pyeval
