// dict() from a list of pairs builds its index once and hashes each key once; what it answers stays
// CPython's: equal keys (1, 1.0, True; 0.0, -0.0, False; equal tuples) keep the first key and the
// last value, in first-seen order, below and past the size where the index takes over, and pairs
// that are not tuples mixed in. dict(zip(...)) and list(zip(...)) of Lists and Tuples are made from the
// columns straight (no pairs between, no copy of zip's list): the same answers, with columns of
// unequal lengths and of other kinds. Expected texts are python3's (3.11) repr of the same lines.
#include <gtest/gtest.h>

#include "evaluator/pyeval.h"

namespace telvar::pyeval {
namespace {

struct Case {
  const char* source;
  const char* expected;
};

const Case kBuildCases[] = {
    {"dict(zip([1, 2.0, 3, 1.0, True, 2, 5, 6, 7, 8, 9, 1], 'abcdefghijkl'))",
     "{1: 'l', 2.0: 'f', 3: 'c', 5: 'g', 6: 'h', 7: 'i', 8: 'j', 9: 'k'}"},
    {"dict(zip(list('abcdefgabcdefgxyz'), list('0123456789ABCDEFG')))",
     "{'a': '7', 'b': '8', 'c': '9', 'd': 'A', 'e': 'B', 'f': 'C', 'g': 'D', 'x': 'E', 'y': 'F', 'z': 'G'}"},
    {"dict(zip(list('abcdefghij'), list('0123456789')))['h']", "'7'"},
    {"dict([(0.0, 'a'), (-0.0, 'b'), (0, 'c'), (1, 1), (2, 2), (3, 3), (4, 4), (5, 5), (6, 6), (7, 7), (8, 8), "
     "(False, 'f')])",
     "{0.0: 'f', 1: 1, 2: 2, 3: 3, 4: 4, 5: 5, 6: 6, 7: 7, 8: 8}"},
    {"dict([((1, 2), 'a'), ((1.0, 2.0), 'b'), ('x', 1), ('y', 2), ('z', 3), ('w', 4), ('v', 5), ('u', 6), ('t', 7), "
     "('x', 8), (None, 9), (None, 10)])",
     "{(1, 2): 'b', 'x': 8, 'y': 2, 'z': 3, 'w': 4, 'v': 5, 'u': 6, 't': 7, None: 10}"},
    {"dict([('a', 1), ('b', 2), ('c', 3), ('d', 4), ('e', 5), ('f', 6), ('g', 7), ('h', 8), 'ij', ['a', 0]])",
     "{'a': 0, 'b': 2, 'c': 3, 'd': 4, 'e': 5, 'f': 6, 'g': 7, 'h': 8, 'i': 'j'}"},
    {"dict(zip((1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2, 11), ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k']))",
     "{1: 'a', 2: 'k', 3: 'c', 4: 'd', 5: 'e', 6: 'f', 7: 'g', 8: 'h', 9: 'i', 10: 'j'}"},
    {"dict(zip('abcdefghijkla', (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)))",
     "{'a': 12, 'b': 1, 'c': 2, 'd': 3, 'e': 4, 'f': 5, 'g': 6, 'h': 7, 'i': 8, 'j': 9, 'k': 10, 'l': 11}"},
    {"dict(zip([True, 1.0, 1, 'x', 'y', 'z', 'w', 'v', 'u', (1, 'x'), (True, 'x'), 3.5], "
     "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]))",
     "{True: 3, 'x': 4, 'y': 5, 'z': 6, 'w': 7, 'v': 8, 'u': 9, (1, 'x'): 11, 3.5: 12}"},
    // Past the first few keys: keys hashed by the rules (None, a big integer and the float equal to it,
    // tuples) and one that does not hash at all, among keys hashed inline.
    {"dict(zip([1, 2, 3, 4, 5, 6, 7, 8, 9, None, 2**70, 2.0**70, None, 'k', (1, 'k'), (1.0, 'k')], "
     "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]))",
     "{1: 0, 2: 1, 3: 2, 4: 3, 5: 4, 6: 5, 7: 6, 8: 7, 9: 8, None: 12, 1180591620717411303424: 11, 'k': 13, "
     "(1, 'k'): 15}"},
    {"dict(zip([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, [11], 12], 'abcdefghijkl'))", "TypeError: unhashable type: 'list'"},
    {"dict(zip([], [1, 2]))", "{}"},
    {"list(zip([1, 2, 3], ('a', 'b'), 'xyz'))", "[(1, 'a', 'x'), (2, 'b', 'y')]"},
    {"list(zip(['p', 'q'], {'k': 1, 'j': 2}))", "[('p', 'k'), ('q', 'j')]"},
};

TEST(PerfDictBuild, PairsKeepFirstKeyLastValueAsCPython) {
  for (const Case& c : kBuildCases) EXPECT_EQ(pyeval_line(c.source), c.expected) << c.source;
}

}  // namespace
}  // namespace telvar::pyeval
