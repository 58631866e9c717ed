// Method calls: dispatch, numbers, lists, tuples, dicts, sets, expressions and polynomials.
// Expected texts were produced once with CPython 3.11 where CPython has the method.
#include "runtime/methods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "py_test_builders.h"
#include "evaluator/pyeval.h"
#include "symbolic/sym.h"

namespace telvar {
namespace {

// --- Helpers ---

using namespace test_support;

// The receiver can be const because a mutating method changes the shared object behind the value,
// not the handle. A test therefore sees the effect through the same variable and through every
// alias of it.
PyResult call(const PyValue& receiver, const char* name, std::vector<PyValue> args = {}) {
  return py_call_method(receiver, name, args);
}

// One row of a table. Copying a row copies only the handle of a shared receiver, so a receiver
// used in several rows must go only to methods that leave it unchanged; rows that mutate build
// their own.
struct MethodCase {
  PyValue receiver;
  const char* name;
  std::vector<PyValue> args;
  const char* result;  // repr of the result, or the error's debug text
  const char* after;   // repr of the receiver afterwards; nullptr: not checked
};

// Runs each row once and compares texts, so a success and an error fit the same column: popping
// [1, 2, 3] shows "3", popping an empty list shows "Index". The checks are EXPECTs, so one failing
// row does not hide the rows after it.
void run_cases(const std::vector<MethodCase>& cases) {
  for (const MethodCase& c : cases) {
    // Built before the call, because the call may change the receiver: a failing pop on [1, 2, 3]
    // must be reported under that text, not under the [1, 2] it leaves behind.
    const std::string where = py_repr(c.receiver) + "." + c.name;
    EXPECT_EQ(show(py_call_method(c.receiver, c.name, c.args)), c.result) << where;
    // The text after the call matters for errors as much as for successes: it shows that a
    // rejected call left the receiver as it was.
    if (c.after) {
      EXPECT_EQ(py_repr(c.receiver), c.after) << where;
    }
  }
}

// --- Dispatch and numbers ---

TEST(PyMethodsNumber, MethodsByKind) {
  const double inf = std::numeric_limits<double>::infinity();
  // bit_length measures the magnitude, so -8 gives 4 as 8 does. The smallest 64-bit integer has
  // magnitude 2**63, which needs 64 bits and does not fit the signed type, so plain negation would
  // overflow there. is_integer goes by value: 4/2 reduces to 2 and is True, while infinity and NaN
  // answer False instead of failing.
  run_cases({
      {I(5), "bit_length", {}, "3", nullptr},
      {I(0), "bit_length", {}, "0", nullptr},
      {I(-8), "bit_length", {}, "4", nullptr},
      {I(std::numeric_limits<std::int64_t>::min()), "bit_length", {}, "64", nullptr},
      {pow2(70), "bit_length", {}, "71", nullptr},
      {pow2(70, true), "bit_length", {}, "71", nullptr},
      {py_bool(true), "bit_length", {}, "1", nullptr},
      {F(2.0), "is_integer", {}, "True", nullptr},
      {F(2.5), "is_integer", {}, "False", nullptr},
      {F(inf), "is_integer", {}, "False", nullptr},
      {F(std::nan("")), "is_integer", {}, "False", nullptr},
      {Fr(4, 2), "is_integer", {}, "True", nullptr},
      {Fr(1, 2), "is_integer", {}, "False", nullptr},
      {I(5), "is_integer", {}, "True", nullptr},
      {pow2(70), "is_integer", {}, "True", nullptr},
      {py_bool(false), "is_integer", {}, "True", nullptr},
      {py_complex(3, 4), "conjugate", {}, "(3-4j)", nullptr},
      {py_bool(true), "conjugate", {}, "1", nullptr},
      {F(2.5), "conjugate", {}, "2.5", nullptr},
      {Fr(1, 2), "conjugate", {}, "Fraction(1, 2)", nullptr},
      {F(2.5), "bit_length", {}, "Unsupported(\"method .bit_length\")", nullptr},
      {py_complex(1, 2), "is_integer", {}, "Unsupported(\"method .is_integer\")", nullptr},
      {I(1), "real", {}, "Unsupported(\"method .real\")", nullptr},
  });
  // The text "1" alone does not settle the kind, since an exact expression prints as a plain
  // number too. This pins that conjugate turns a Bool into an Int.
  EXPECT_TRUE(call(py_bool(true), "conjugate")->is_int());
}

TEST(PyMethodsDispatch, FallbacksAndHandOvers) {
  // A name the receiver's kind does not have gives Unsupported with that name, and the wording
  // tells which branch answered: "str." for strings, "method set." for sets, "method ." for the
  // others here. In the translate row the table is keyed by code point: 97 is 'a', so 'ab' becomes
  // 'xb'.
  run_cases({
      {py_none(), "get", {}, "Unsupported(\"method .get\")", nullptr},
      {py_function_new([](std::span<const PyValue>) -> PyResult { return py_none(); }), "x", {},
       "Unsupported(\"method .x\")", nullptr},
      // A Str receiver is answered by the string methods, whatever the name.
      {S("ab"), "upper", {}, "'AB'", nullptr},
      {S("5"), "is_integer", {}, "Unsupported(\"str.is_integer\")", nullptr},
      {S("ab"), "translate", {}, "Type(\"translate() missing an argument\")", nullptr},
      {S("ab"), "translate", {D({{I(97), S("x")}})}, "'xb'", nullptr},
      {Set({}), "sort", {}, "Unsupported(\"method set.sort\")", nullptr},
  });
  // Called directly with no arguments and index 0: the name passed last serves only to word the
  // message.
  EXPECT_EQ(show(py_method_arg({}, 0, "pop")), "Type(\"pop() missing an argument\")");
}

// --- Lists and tuples ---

TEST(PyMethodsList, TableOfCases) {
  // Positions follow two rules. pop rejects what is out of range (-3 on two items is -1 after
  // adding the length), while insert clamps: -10 goes to the front, 10 to the end, and -1 lands
  // before the last item. Search is by equality, so remove(1.0) takes the first 1 and count(1)
  // finds 1, 1.0 and True. Lists also answer deque and set names: add skips a value already
  // present, and update checks each value against those just added, so [2, 3, 3] adds a single 3.
  run_cases({
      {L({I(1), I(2), I(3)}), "pop", {}, "3", "[1, 2]"},
      {L({I(1), I(2), I(3)}), "pop", {I(0)}, "1", "[2, 3]"},
      {L({I(2)}), "pop", {I(-1)}, "2", "[]"},
      {L({}), "pop", {S("a")}, "Index", "[]"},  // empty before the argument is looked at
      {L({I(1), I(2)}), "pop", {I(2)}, "Index", "[1, 2]"},
      {L({I(1), I(2)}), "pop", {I(-3)}, "Index", "[1, 2]"},
      {L({I(1), I(2)}), "pop", {F(1.0)}, "Type(\"an integer is required\")", "[1, 2]"},
      {L({I(1), I(2)}), "pop", {pow2(70)}, "Unsupported(\"an integer beyond 64 bits\")", "[1, 2]"},
      {L({I(1)}), "append", {I(2)}, "None", "[1, 2]"},
      {L({I(1)}), "append", {}, "Type(\"append() missing an argument\")", "[1]"},
      {L({I(1)}), "appendleft", {I(0)}, "None", "[0, 1]"},
      {L({I(1)}), "appendleft", {}, "Type(\"appendleft() missing an argument\")", "[1]"},
      {L({I(1)}), "extend", {S("ab")}, "None", "[1, 'a', 'b']"},
      {L({I(1)}), "extend", {I(5)}, "Type(\"'int' object is not iterable\")", "[1]"},
      {L({I(1), I(2)}), "insert", {I(-10), S("x")}, "None", "['x', 1, 2]"},
      {L({I(1), I(2)}), "insert", {I(10), S("x")}, "None", "[1, 2, 'x']"},
      {L({I(1), I(2)}), "insert", {I(-1), S("x")}, "None", "[1, 'x', 2]"},
      {L({I(1), I(2)}), "insert", {I(0)}, "Type(\"insert() missing an argument\")", "[1, 2]"},
      {L({I(1), I(2)}), "insert", {S("0"), I(0)}, "Type(\"an integer is required\")", "[1, 2]"},
      {L({I(1), I(2), I(1)}), "remove", {F(1.0)}, "None", "[2, 1]"},
      {L({I(1), I(2)}), "remove", {I(5)}, "Value(\"list.remove(x): x not in list\")", "[1, 2]"},
      {L({I(1), I(2)}), "index", {F(2.0)}, "1", nullptr},
      {L({I(1), I(2)}), "index", {I(5)}, "Value(\"5 is not in list\")", nullptr},
      {T({S("b")}), "index", {S("a")}, "Value(\"'a' is not in list\")", nullptr},
      {L({I(1), F(1.0), py_bool(true)}), "count", {I(1)}, "3", nullptr},
      {T({I(1), I(2), I(1)}), "count", {I(1)}, "2", nullptr},
      {L({I(1), I(2)}), "clear", {}, "None", "[]"},
      {L({I(1), I(2), I(3)}), "reverse", {}, "None", "[3, 2, 1]"},
      {L({I(1), I(2)}), "popleft", {}, "1", "[2]"},
      {L({}), "popleft", {}, "Index", "[]"},
      {L({I(1), I(2)}), "add", {I(2)}, "None", "[1, 2]"},
      {L({I(1), I(2)}), "add", {I(3)}, "None", "[1, 2, 3]"},
      {L({I(1), I(2)}), "update", {L({I(2), I(3), I(3)})}, "None", "[1, 2, 3]"},
      {L({I(1), I(2)}), "discard", {I(9)}, "None", "[1, 2]"},
      {L({I(1), I(2), I(1)}), "discard", {I(1)}, "None", "[2, 1]"},
      {L({I(2), I(1)}), "sort", {}, "Unsupported(\"method .sort\")", "[2, 1]"},
      {T({I(1)}), "append", {I(2)}, "Unsupported(\"method .append\")", "(1,)"},
  });
}

TEST(PyMethodsList, SharingAndSelfArguments) {
  PyValue list = L({I(1), I(2)});
  const PyValue alias = list;
  // Receiver and argument are one object here. The items to add have to be fixed before the list
  // grows, or the loop would keep meeting the items it has just appended.
  ASSERT_TRUE(call(list, "extend", {list}));
  EXPECT_EQ(py_repr(alias), "[1, 2, 1, 2]");  // extended with itself: doubled, seen by every holder
  // As a list's update adds only missing values, updating from itself adds nothing; it does not
  // remove the duplicates already there either.
  ASSERT_TRUE(call(list, "update", {list}));
  EXPECT_EQ(py_repr(list), "[1, 2, 1, 2]");

  PyResult copy = call(list, "copy");
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->same_object(list));
  ASSERT_TRUE(call(*copy, "append", {I(3)}));
  EXPECT_EQ(py_repr(list), "[1, 2, 1, 2]");
}

// --- Dicts ---

TEST(PyMethodsDict, TableOfCases) {
  // A function rather than a value, so that each row gets its own dict: the pop and clear rows
  // would otherwise change what later rows see. 'b' goes in before 'a' to tell insertion order
  // from sorted order.
  const auto ab = [] { return D({{S("b"), I(1)}, {S("a"), I(2)}}); };
  // Equal numbers are one key: get(1.0) finds the entry for 1, and an update with 1.0 replaces the
  // value but keeps the old key and its place. setdefault needs its default only when the key is
  // missing, so the same one-argument call fails on {} and gives 1 on {'k': 1}. In the long update
  // row, 'xy' is a valid pair of two characters, and the bad element is number 3 counting from 0;
  // the three pairs before it stay stored.
  run_cases({
      {D({}), "get", {S("x")}, "None", nullptr},
      {D({}), "get", {S("x"), I(0)}, "0", nullptr},
      {D({{I(1), S("one")}}), "get", {F(1.0)}, "'one'", nullptr},
      {D({}), "get", {}, "Type(\"get() missing an argument\")", nullptr},
      {D({}), "pop", {S("x")}, "Key(\"'x'\")", "{}"},
      {D({}), "pop", {S("x"), I(1)}, "1", "{}"},
      {ab(), "pop", {S("b")}, "1", "{'a': 2}"},
      {D({}), "setdefault", {S("k")}, "Type(\"setdefault() missing an argument\")", "{}"},
      {D({{S("k"), I(1)}}), "setdefault", {S("k")}, "1", "{'k': 1}"},
      {D({}), "setdefault", {S("k"), I(5)}, "5", "{'k': 5}"},
      // Pairs as CPython takes them, those before a faulty element stored (python3's outcome and dict).
      {D({}), "update", {I(5)}, "Type(\"'int' object is not iterable\")", "{}"},
      {D({}), "update", {L({T({I(1), I(2)})})}, "None", "{1: 2}"},
      {D({{I(1), S("a")}}), "update", {L({T({I(1), S("b")}), L({I(2), S("c")}), S("xy"), I(5)})},
       "Type(\"cannot convert dictionary update sequence element #3 to a sequence\")", "{1: 'b', 2: 'c', 'x': 'y'}"},
      {D({{I(1), S("a")}, {I(2), S("b")}}), "update", {D({{F(1.0), S("c")}, {I(3), S("d")}})}, "None",
       "{1: 'c', 2: 'b', 3: 'd'}"},
      {ab(), "keys", {}, "['b', 'a']", nullptr},
      {ab(), "values", {}, "[1, 2]", nullptr},
      {ab(), "items", {}, "[('b', 1), ('a', 2)]", nullptr},
      {ab(), "copy", {}, "{'b': 1, 'a': 2}", nullptr},
      {ab(), "clear", {}, "None", "{}"},
      {ab(), "sort", {}, "Unsupported(\"method .sort\")", nullptr},
  });
}

TEST(PyMethodsDict, SharingAndSelfUpdate) {
  PyValue dict = D({{S("a"), I(1)}});
  ASSERT_TRUE(call(dict, "update", {dict}));  // must not trip over its own borrow
  EXPECT_EQ(py_repr(dict), "{'a': 1}");

  // setdefault hands back the stored list itself, not a copy, so the 7 appended through the result
  // must show up inside the dict.
  PyResult fresh = call(dict, "setdefault", {S("k"), L({})});
  ASSERT_TRUE(fresh);
  ASSERT_TRUE(call(*fresh, "append", {I(7)}));
  EXPECT_EQ(py_repr(dict), "{'a': 1, 'k': [7]}");

  PyResult copy = call(dict, "copy");
  ASSERT_TRUE(copy);
  // Clearing the copy must leave the original's entries alone, which proves that the two do not
  // share one table.
  ASSERT_TRUE(call(*copy, "clear"));
  EXPECT_EQ(py_repr(dict), "{'a': 1, 'k': [7]}");
}

// --- Sets ---

TEST(PyMethodsSet, TableOfCases) {
  // Builds a new set for each row, for the same reason as the dict builder above: many of these
  // methods change their receiver.
  const auto s123 = [] { return Set({I(1), I(2), I(3)}); };
  // Arguments may be any iterable, and several are applied in turn: {1, 2, 3} met with [2, 3] and
  // then [3] leaves {3}. symmetric_difference must treat its argument as a set: toggling the items
  // of [3, 4, 4] one by one would add 4 and drop it again, while the answer is {1, 2, 4}. Adding
  // 2.0 where 2 is stored keeps the 2. pop takes the earliest inserted item. remove reports a
  // missing value as a Key error where discard stays silent. Arguments are collected before
  // anything changes, so clear(5) fails with the set intact.
  run_cases({
      {s123(), "union", {L({I(3), I(4)}), T({I(4), I(5)})}, "{1, 2, 3, 4, 5}", "{1, 2, 3}"},
      {s123(), "update", {L({I(3), I(4)})}, "None", "{1, 2, 3, 4}"},
      {s123(), "intersection", {L({I(2), I(3)}), L({I(3)})}, "{3}", "{1, 2, 3}"},
      {s123(), "intersection", {}, "{1, 2, 3}", nullptr},
      {s123(), "intersection_update", {L({I(2)}), L({I(2), I(3)})}, "None", "{2}"},
      {s123(), "difference", {L({I(1)}), L({I(3)})}, "{2}", "{1, 2, 3}"},
      {s123(), "difference_update", {S("a"), L({F(2.0)})}, "None", "{1, 3}"},
      {s123(), "symmetric_difference", {L({I(3), I(4), I(4)})}, "{1, 2, 4}", "{1, 2, 3}"},
      {s123(), "symmetric_difference", {}, "Type(\"symmetric_difference() missing an argument\")", nullptr},
      {Set({I(1), I(2)}), "add", {F(2.0)}, "None", "{1, 2}"},
      {Set({I(1)}), "add", {py_bool(true)}, "None", "{1}"},
      {Set({I(1)}), "add", {I(3)}, "None", "{1, 3}"},
      {Set({I(1)}), "add", {}, "Type(\"add() missing an argument\")", "{1}"},
      {s123(), "discard", {I(9)}, "None", "{1, 2, 3}"},
      {s123(), "discard", {I(2)}, "None", "{1, 3}"},
      {s123(), "remove", {I(9)}, "Key(\"9\")", "{1, 2, 3}"},
      {s123(), "remove", {S("a")}, "Key(\"'a'\")", "{1, 2, 3}"},
      {s123(), "remove", {I(1)}, "None", "{2, 3}"},
      {Set({I(7), I(8)}), "pop", {}, "7", "{8}"},
      {Set({}), "pop", {}, "Key(\"'pop from an empty set'\")", "set()"},
      {Set({I(1), I(2)}), "issubset", {}, "Type(\"issubset() missing an argument\")", nullptr},
      {Set({I(1), I(2)}), "issubset", {L({I(1), I(2), I(3)})}, "True", nullptr},
      {s123(), "issubset", {L({I(1), I(2)})}, "False", nullptr},
      {Set({S("a"), S("b"), S("c")}), "issuperset", {S("ab")}, "True", nullptr},
      {Set({S("a")}), "issuperset", {S("ab")}, "False", nullptr},
      {s123(), "isdisjoint", {L({})}, "True", nullptr},
      {s123(), "isdisjoint", {L({I(9), F(3.0)})}, "False", nullptr},
      {s123(), "isdisjoint", {}, "Type(\"isdisjoint() missing an argument\")", nullptr},
      // Every argument is collected, even by a method that reads none.
      {s123(), "clear", {I(5)}, "Type(\"'int' object is not iterable\")", "{1, 2, 3}"},
      {s123(), "issubset", {L({}), I(5)}, "Type(\"'int' object is not iterable\")", nullptr},
      {s123(), "clear", {}, "None", "set()"},
      {s123(), "sort", {}, "Unsupported(\"method set.sort\")", "{1, 2, 3}"},
  });
}

TEST(PyMethodsSet, ReceiverAsArgumentAndCopies) {
  PyValue s = Set({I(1), I(2)});
  ASSERT_TRUE(call(s, "update", {s}));
  EXPECT_EQ(py_repr(s), "{1, 2}");
  ASSERT_TRUE(call(s, "intersection_update", {s}));
  EXPECT_EQ(py_repr(s), "{1, 2}");
  PyResult copy = call(s, "copy");
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->is_set());
  EXPECT_FALSE(copy->same_object(s));
  // The hardest self-argument case: the values to remove come from the set being emptied, so they
  // must be read before the first removal. The copy taken earlier still holds 1 and 2 afterwards.
  ASSERT_TRUE(call(s, "difference_update", {s}));
  EXPECT_EQ(py_repr(s), "set()");
  EXPECT_EQ(py_repr(*copy), "{1, 2}");
}

// --- Through the expression evaluator, against CPython's lines ---

TEST(PyMethodsEval, MatchesCPython) {
  // The expected text is either the printed value or, for a failing line, the exception's name and
  // message as CPython prints them.
  struct Line {
    const char* source;
    const char* expected;
  };
  // Where the runtime departs from CPython on purpose (dict views as lists, sets in insertion
  // order, Index errors without a message) the tables above hold the runtime's own answers.
  const Line lines[] = {
      {"[1, 2, 3].pop(0)", "1"},
      {"[1, 2].remove(5)", "ValueError: list.remove(x): x not in list"},
      {"[1, 2].index(5)", "ValueError: 5 is not in list"},
      {"[1, 1.0, True].count(1)", "3"},
      {"{}.pop('x')", "KeyError: 'x'"},
      {"{}.get('x', 0)", "0"},
      {"{}.setdefault('k', [])", "[]"},
      {"{1, 2, 3}.union([3, 4], (4, 5))", "{1, 2, 3, 4, 5}"},
      {"{1, 2, 3}.symmetric_difference([3, 4, 4])", "{1, 2, 4}"},
      {"{'a', 'b', 'c'}.issuperset('ab')", "True"},
      {"{1, 2, 3}.remove('a')", "KeyError: 'a'"},
      {"set().pop()", "KeyError: 'pop from an empty set'"},
      {"(2**70).bit_length()", "71"},
      {"float('inf').is_integer()", "False"},
      {"(3+4j).conjugate()", "(3-4j)"},
      {"{1: 'a', 2: 'b'}.copy()", "{1: 'a', 2: 'b'}"},
  };
  // Goes from source text to printed result, so literals, argument passing and error wording are
  // checked together with the methods: a missing key reads "KeyError: 'x'" here, where the tables
  // show Key("'x'").
  for (const Line& l : lines) EXPECT_EQ(pyeval::pyeval_line(l.source), l.expected) << l.source;
}

// --- Expressions and polynomials ---

PyValue poly(std::initializer_list<ExactRational> ascending) {
  // The new object is handed to adopt below and is not deleted here, so p must not be released by
  // hand.
  auto* p = new SymPoly();
  // Position i holds the coefficient of x**i: {1, 0, 1} is x**2 + 1, and an empty list is the zero
  // polynomial.
  p->coeffs = ascending;
  p->gen = S("x");
  return sym_poly_value(PolyRef::adopt(p));
}

ExactRational Q(std::int64_t n, std::int64_t d = 1) { return ExactRational(n, d); }

// Writes a space after each coefficient, the last one too, so the expected texts must end in a
// space; the zero polynomial gives an empty text.
std::string coeffs_of(const PyValue& v) {
  std::string out;
  for (const ExactRational& c : py_as_poly(v).coeffs) out += c.to_string() + " ";
  return out;
}

TEST(PyMethodsPoly, RationalForm) {
  const PyValue zero = poly({});
  const PyValue x2p1 = poly({Q(1), Q(0), Q(1)});
  // The kind of the point decides the kind of the answer: x**2 + 1 at 2 is 5, at 2.0 is 5.0, at
  // 1/2 is 5/4, and at 2**70 is exactly 2**140 + 1. Even the zero polynomial gives 0.0 at a float.
  // all_coeffs runs from the highest power down, the reverse of the stored order, and shows [0]
  // for zero although nothing is stored. A constant has no factors, so sqf_list returns it as the
  // coefficient with an empty list.
  run_cases({
      {zero, "degree", {}, "-inf", nullptr},
      {poly({Q(5)}), "degree", {}, "0", nullptr},
      {x2p1, "degree", {}, "2", nullptr},
      {x2p1, "eval", {I(2)}, "5", nullptr},
      {x2p1, "eval", {F(2.0)}, "5.0", nullptr},
      {x2p1, "eval", {Fr(1, 2)}, "5/4", nullptr},
      {x2p1, "eval", {sym_value(sym_atom(SymKind::Pi))}, "10.869604401089358", nullptr},  // no exact value
      {x2p1, "eval", {pow2(70)}, "1393796574908163946345982392040522594123777", nullptr},
      {x2p1, "eval", {}, "Type(\"eval() needs a point\")", nullptr},
      {x2p1, "eval", {py_complex(1, 1)}, "Type(\"a number is required\")", nullptr},
      {zero, "eval", {F(3.0)}, "0.0", nullptr},
      {poly({Q(0), Q(1, 2), Q(2)}), "all_coeffs", {}, "[2, Fraction(1, 2), 0]", nullptr},
      {zero, "all_coeffs", {}, "[0]", nullptr},
      {poly({Q(1, 2)}), "sqf_list", {}, "(Fraction(1, 2), [])", nullptr},
      {zero, "sqf_list", {}, "(0, [])", nullptr},
      {x2p1, "roots", {}, "Unsupported(\"polynomial method .roots\")", nullptr},
  });
  PyResult at_int = call(x2p1, "eval", {I(2)});
  ASSERT_TRUE(at_int);
  EXPECT_TRUE(at_int->is_expr());  // an exact point gives an expression, not an Int

  struct PolyCase {
    PyValue receiver;
    const char* name;
    const char* coeffs;  // ascending
  };
  // Results carry no leading zeros, so the derivative of 7 is the empty list, not "0 ". integrate
  // puts 0 as the constant term: 1 + x becomes x + x**2/2. monic divides by the highest
  // coefficient, turning 4 + 2x into 2 + x, and must leave zero alone, which has none to divide
  // by.
  const PolyCase cases[] = {
      {poly({Q(0), Q(2), Q(0), Q(1)}), "diff", "2 0 3 "},
      {poly({Q(7)}), "diff", ""},
      {poly({Q(1), Q(1)}), "integrate", "0 1 1/2 "},
      {zero, "integrate", ""},
      {poly({Q(4), Q(2)}), "monic", "2 1 "},
      {poly({Q(3)}), "monic", "1 "},
      {zero, "monic", ""},
      {poly({Q(0), Q(0), Q(-1), Q(1)}), "sqf_part", "0 -1 1 "},  // x**3 - x**2 -> x**2 - x
      {poly({Q(3)}), "sqf_part", "1 "},
  };
  for (const PolyCase& c : cases) {
    PyResult r = call(c.receiver, c.name, {S("y")});  // the argument is ignored
    // The test for success comes first because the result may be read only if the call succeeded;
    // ASSERT then stops before the lines below read it as a polynomial.
    ASSERT_TRUE(r && r->is_poly()) << c.name;
    EXPECT_EQ(coeffs_of(*r), c.coeffs) << c.name;
    // The result keeps the receiver's generator, although "y" was passed.
    EXPECT_EQ(py_as_poly(*r).gen.str_view(), "x") << c.name;
  }
}

TEST(PyMethodsPoly, SquareFreeFactors) {
  // The factors are compared as one text. "1 | -1 1 ^1 | 0 1 ^2" reads as coefficient 1, then (x -
  // 1) once, then x squared.
  struct SqfCase {
    PyValue receiver;
    const char* expected;  // coefficient, then each factor's ascending coefficients and multiplicity
  };
  // Factors are split by multiplicity only, not into irreducible ones, and come in order of rising
  // multiplicity. The leading coefficient is taken out first: 2x**2 + 4x + 2 gives 2 and (x + 1)
  // squared.
  const SqfCase cases[] = {
      {poly({Q(1), Q(3), Q(3), Q(1)}), "1 | 1 1 ^3"},             // (x + 1)**3
      {poly({Q(-1), Q(0), Q(1)}), "1 | -1 0 1 ^1"},               // x**2 - 1 stays one factor
      {poly({Q(0), Q(0), Q(-1), Q(1)}), "1 | -1 1 ^1 | 0 1 ^2"},  // x**3 - x**2
      {poly({Q(0), Q(0), Q(0), Q(1)}), "1 | 0 1 ^3"},             // x**3
      {poly({Q(-3), Q(3)}), "3 | -1 1 ^1"},
      {poly({Q(2), Q(4), Q(2)}), "2 | 1 1 ^2"},
  };
  for (const SqfCase& c : cases) {
    PyResult r = call(c.receiver, "sqf_list");
    ASSERT_TRUE(r && r->is_tuple());
    // The result is a pair: the coefficient, then a list of (factor, multiplicity) tuples. This
    // reference points into r, so r has to outlive the loop below.
    const auto& parts = r->tuple_items();
    std::string got = py_repr(parts[0]);
    for (const PyValue& f : *parts[1].items_read())
      got += " | " + coeffs_of(f.tuple_items()[0]) + "^" + py_repr(f.tuple_items()[1]);
    EXPECT_EQ(got, c.expected) << py_repr(c.receiver);
  }
}

TEST(PyMethodsPoly, IrrationalForm) {
  auto* p = new SymPoly();
  p->gen = S("x");
  // Creates the empty coefficient list; pushing through the optional before this would be
  // undefined. The order is ascending again, so 1 and then a make a*x + 1.
  p->expr_coeffs.emplace();
  p->expr_coeffs->push_back(sym_number(Q(1)));
  p->expr_coeffs->push_back(sym_symbol("a"));
  const PyValue ax1 = sym_poly_value(PolyRef::adopt(p));
  // Degree and coefficient listing work on symbolic coefficients too, while monic and eval refuse
  // them with an error that names the method.
  run_cases({
      {ax1, "degree", {}, "1", nullptr},
      {ax1, "all_coeffs", {}, "[a, 1]", nullptr},
      {ax1, "monic", {}, "Unsupported(\"method .monic of a polynomial with irrational coefficients\")", nullptr},
      {ax1, "eval", {I(1)}, "Unsupported(\"method .eval of a polynomial with irrational coefficients\")", nullptr},
  });
  PyResult e = call(ax1, "as_expr");
  ASSERT_TRUE(e && e->is_expr());
  // Looks only for the two symbols, the coefficient a and the generator x, so the test does not
  // depend on how the terms are ordered or printed.
  EXPECT_TRUE(sym_has(py_as_expr(*e), *sym_symbol("a")));
  EXPECT_TRUE(sym_has(py_as_expr(*e), *sym_symbol("x")));
}

TEST(PyMethodsExpr, NamesAndArguments) {
  const PyValue x = sym_value(sym_symbol("x"));
  const PyValue sum = sym_value(sym_node(SymKind::Add, {sym_number(Q(2)), sym_symbol("x")}));
  // has is true if at least one argument occurs in the expression, so (y, x) succeeds through x
  // and no arguments give False. With a single argument, subs wants a dict of variables, so 5 is
  // refused as such and {1: 2} for its key; with two, the first must be a variable, which 2 + x is
  // not.
  run_cases({
      {sum, "has", {}, "False", nullptr},
      {sum, "has", {I(2)}, "False", nullptr},  // an Int is not an expression
      {sum, "has", {sym_value(sym_number(Q(2)))}, "True", nullptr},
      {sum, "has", {sym_value(sym_symbol("y")), x}, "True", nullptr},
      {x, "has", {sym_value(sym_symbol("y"))}, "False", nullptr},
      {x, "subs", {}, "Type(\".subs() missing an argument\")", nullptr},
      {x, "subs", {I(5)}, "Type(\"subs() arguments\")", nullptr},
      {x, "subs", {D({{I(1), I(2)}})}, "Type(\"a variable is expected\")", nullptr},
      {x, "subs", {sum, I(2)}, "Type(\"a variable is expected\")", nullptr},
      {x, "subs", {S("x"), S("y")}, "Type(\"cannot use str as an expression\")", nullptr},
      {x, "factor", {}, "Unsupported(\"expression method .factor\")", nullptr},
  });
  PyResult same = call(sum, "as_expr");
  ASSERT_TRUE(same);
  // An expression is already in the wanted form, so as_expr returns the same object rather than a
  // rebuilt one.
  EXPECT_TRUE(same->same_object(sum));
}

}  // namespace
}  // namespace telvar
