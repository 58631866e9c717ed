// Messages of the runtime's dicts, sets and iteration as CPython words them: the element and its
// length in a dict() of pairs, the type of what is not iterable, and keys no dict or set may hold
// (a list, dict or set, itself or inside a tuple) refused wherever a key is stored or looked up.
// Expected texts are python3's (3.11) repr or last traceback line of the same lines.
#include <gtest/gtest.h>

#include "evaluator/pyeval.h"

namespace telvar::pyeval {
namespace {

struct Case {
  const char* source;
  const char* expected;
};

const Case kMessageCases[] = {
    {"dict([(1, 2, 3)])", "ValueError: dictionary update sequence element #0 has length 3; 2 is required"},
    {"dict([[1, 2], [3]])", "ValueError: dictionary update sequence element #1 has length 1; 2 is required"},
    {"dict([(1, 2), 'abc'])", "ValueError: dictionary update sequence element #1 has length 3; 2 is required"},
    {"dict([(1, 2), 5])", "TypeError: cannot convert dictionary update sequence element #1 to a sequence"},
    {"dict(zip([[1], 2], 'ab'))", "TypeError: unhashable type: 'list'"},
    {"dict([([1], 2)])", "TypeError: unhashable type: 'list'"},
    {"list(3)", "TypeError: 'int' object is not iterable"},
    {"sorted(None)", "TypeError: 'NoneType' object is not iterable"},
    {"sum(5, 0)", "TypeError: 'int' object is not iterable"},
    {"tuple(2.5)", "TypeError: 'float' object is not iterable"},
    {"5 in 7", "TypeError: argument of type 'int' is not iterable"},
    {"'a' in None", "TypeError: argument of type 'NoneType' is not iterable"},
    {"{[1]: 2}", "TypeError: unhashable type: 'list'"},
    {"{1: 2, (1, [2]): 3}", "TypeError: unhashable type: 'list'"},
    {"{{}: 1}", "TypeError: unhashable type: 'dict'"},
    {"{[1], 2}", "TypeError: unhashable type: 'list'"},
    {"set([1, {2: 3}])", "TypeError: unhashable type: 'dict'"},
    {"{1: 2}[[1]]", "TypeError: unhashable type: 'list'"},
    {"[1] in {1: 2}", "TypeError: unhashable type: 'list'"},
    {"(1, [2]) in {1, 2}", "TypeError: unhashable type: 'list'"},
    {"{1: 2}.get([1])", "TypeError: unhashable type: 'list'"},
    {"{1: 2}.pop([1], 0)", "TypeError: unhashable type: 'list'"},
    {"{1: 2}.setdefault([1], 0)", "TypeError: unhashable type: 'list'"},
    {"{1}.add([2])", "TypeError: unhashable type: 'list'"},
    {"{1}.discard([2])", "TypeError: unhashable type: 'list'"},
    {"{1}.union([{}])", "TypeError: unhashable type: 'dict'"},
    {"{1}.union([2, (3, [4])])", "TypeError: unhashable type: 'list'"},
    {"sorted({1}.union([3, 2]))", "[1, 2, 3]"},
    {"dict(zip([1, 2, 3, 4, 5, 6, 7, 8, 9, (1, [1])], 'abcdefghij'))", "TypeError: unhashable type: 'list'"},
    {"dict(zip([1, 2, 3, 4, 5, 6, 7, 8, {}, 9], 'abcdefghij'))", "TypeError: unhashable type: 'dict'"},
    {"{}.update([(1, 2, 3)])", "ValueError: dictionary update sequence element #0 has length 3; 2 is required"},
    {"{}.update([(1, 2), 5])", "TypeError: cannot convert dictionary update sequence element #1 to a sequence"},
    {"{}.update([([1], 2)])", "TypeError: unhashable type: 'list'"},
    {"{}.update(None)", "TypeError: 'NoneType' object is not iterable"},
    {"{}.update(['ab', (1, 2)])", "None"},
    {"'-'.join(5)", "TypeError: can only join an iterable"},
    {"'-'.join(None)", "TypeError: can only join an iterable"},
    {"'-'.join(['a', 1])", "TypeError: sequence item 1: expected str instance, int found"},
    {"''.join(('a', 2.5, 'b'))", "TypeError: sequence item 1: expected str instance, float found"},
    {"'-'.join(['a', 'b'])", "'a-b'"},
    {"1 in 'abc'", "TypeError: 'in <string>' requires string as left operand, not int"},
    {"None in 'abc'", "TypeError: 'in <string>' requires string as left operand, not NoneType"},
    // Keys that may be held stay accepted, in and out of tuples.
    {"{(1, 2): 3, None: 4, 1.5: 5}[(1, 2)]", "3"},
    {"(1, 'a') in {(1, 'a'), 2}", "True"},
    {"dict(zip([(1, 2), 'k'], [3, 4]))", "{(1, 2): 3, 'k': 4}"},
};

TEST(PerfRuntimeMessages, AsCPython) {
  for (const Case& c : kMessageCases) EXPECT_EQ(pyeval_line(c.source), c.expected) << c.source;
}

}  // namespace
}  // namespace telvar::pyeval
