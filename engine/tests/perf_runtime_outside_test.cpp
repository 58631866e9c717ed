// Valid Python outside the evaluator's language answers Unsupported, naming what it does not take,
// while invalid Python stays a SyntaxError. Which lines are valid was asked of python3 (3.11):
// compile(line, "<s>", "eval") succeeds for every Unsupported row and fails for every SyntaxError row.
#include <gtest/gtest.h>

#include "evaluator/pyeval.h"

namespace telvar::pyeval {
namespace {

struct Case {
  const char* source;
  const char* expected;
};

const Case kOutsideCases[] = {
    // Comprehensions and generator expressions, with their targets and clauses read in full.
    {"[x * 2 for x in [1, 2, 3]]", "Unsupported: comprehensions"},
    {"{k: v for k, v in [(1, 2)]}", "Unsupported: comprehensions"},
    {"{x for x in 'abc' if x if x for y in x}", "Unsupported: comprehensions"},
    {"[x for (a, *b), in y]", "Unsupported: comprehensions"},
    {"[x for a.b[0] in y]", "Unsupported: comprehensions"},
    {"(x for x in [1, 2])", "Unsupported: generator expressions"},
    {"sum(x for x in [1, 2, 3])", "Unsupported: generator expressions"},
    {"[x for x]", "SyntaxError: invalid syntax"},
    {"[1 for 2 in y]", "SyntaxError: invalid syntax"},
    {"[x for a() in y]", "SyntaxError: invalid syntax"},
    {"[x for (((a, b), d()), e) in y]", "SyntaxError: invalid syntax"},
    {"[x for (((a, b), *c), [d.e, f[0]]) in y]", "Unsupported: comprehensions"},
    {"[*a for a in b]", "SyntaxError: invalid syntax"},
    {"[x for x in a if b else c]", "SyntaxError: invalid syntax"},
    {"x for x in y", "SyntaxError: invalid syntax"},
    {"f(x for x in y, 1)", "SyntaxError: invalid syntax"},
    {"f(1, x for x in y)", "SyntaxError: invalid syntax"},
    {"[x for x in y] +", "SyntaxError: invalid syntax"},  // a later fault still wins
    // f-strings: their fields are read as expressions.
    {"f'{1 + 2} items'", "Unsupported: f-strings"},
    {"F\"x={3!r:>5}\"", "Unsupported: f-strings"},
    {"f'{x=}' f'{a!=b:{w}.{p}f}' '{{}}'", "Unsupported: f-strings"},
    {"rf'{x}\\d'", "Unsupported: f-strings"},
    {"f'{}'", "SyntaxError: invalid syntax"},
    {"f'{'", "SyntaxError: invalid syntax"},
    {"f'}'", "SyntaxError: invalid syntax"},
    {"f'{x!z}'", "SyntaxError: invalid syntax"},
    {"f'{a#}'", "SyntaxError: invalid syntax"},
    {"f'{lambda x: 1}'", "SyntaxError: invalid syntax"},
    {"f'{1 +}'", "SyntaxError: invalid syntax"},
    // Other literals, unpacking, assignment expressions, lambda parameters.
    {"b'abc'", "Unsupported: bytes literals"},
    {"Rb'x' b'y'", "Unsupported: bytes literals"},
    {"'a' b'b'", "SyntaxError: invalid syntax"},
    {"b'\xc3\xa9'", "SyntaxError: invalid syntax"},
    {"'\\N{BULLET}'", "Unsupported: \\N{...} escapes"},
    {"...", "Unsupported: Ellipsis (...)"},
    {"[*[1, 2], 3]", "Unsupported: unpacking with *"},
    {"(*a,)", "Unsupported: unpacking with *"},
    {"f(a=1, *b)", "Unsupported: unpacking with *"},
    {"{**{'a': 1}, 'b': 2}", "Unsupported: unpacking with **"},
    {"f(**k, a=1)", "Unsupported: unpacking with **"},
    {"(*a)", "SyntaxError: invalid syntax"},
    {"f(**k, b)", "SyntaxError: invalid syntax"},
    {"(y := 5)", "Unsupported: assignment expressions (:=)"},
    {"[x := 1, 2]", "Unsupported: assignment expressions (:=)"},
    {"{a: x := 1}", "SyntaxError: invalid syntax"},
    {"lambda x=1: x", "Unsupported: lambdas with default values"},
    {"lambda *a, b=2, **k: a", "Unsupported: lambdas with * or ** parameters"},
    {"lambda x, *: x", "SyntaxError: invalid syntax"},
    // Operations and arguments Python has on these values.
    {"'%d items' % 3", "Unsupported: printf-style formatting (str % values)"},
    {"'%s and %s' % ('a', 'b')", "Unsupported: printf-style formatting (str % values)"},
    {"(1, 'a') * 2", "Unsupported: repetition of a tuple"},
    {"-3 * (1,)", "Unsupported: repetition of a tuple"},
    {"True * 'ab'", "Unsupported: repetition by a bool"},
    {"[1] * 2.0", "TypeError: unsupported operand for *"},  // CPython refuses it too
    {"round(2.675, 2)", "Unsupported: round() with a number of digits"},
    {"round(2.5, ndigits=None)", "Unsupported: round() with a number of digits"},
    {"round(1, 2, 3)", "TypeError: round() takes at most 2 arguments (3 given)"},
    {"divmod(7, 2)", "Unsupported: name divmod"},
};

TEST(PerfRuntimeOutside, ValidPythonOutsideTheLanguageIsUnsupported) {
  for (const Case& c : kOutsideCases) EXPECT_EQ(pyeval_line(c.source), c.expected) << c.source;
}

}  // namespace
}  // namespace telvar::pyeval
