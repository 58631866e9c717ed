/*
 * Checks the runtime's Python values: truth, integer conversion, error text, sharing, borrowing,
 * numbers, strings, functions, cells and symbolic expressions. A PyValue acts as a handle: lists,
 * dicts and functions sit in counted heap objects behind it, so copying the handle shares the
 * object and dropping the last one frees it. Containers are read and written through borrow guards
 * whose lifetime decides whether the next access is allowed, which is why some tests open inner
 * scopes. Ordinary failures come back as error values, while broken runtime rules, such as a
 * conflicting borrow, throw Defect.
 */
#include "runtime/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "runtime/payloads.h"
#include "py_test_builders.h"
#include "symbolic/sym.h"

namespace telvar {
namespace {

using namespace test_support;

// Zero and emptiness decide truth across the kinds. A NaN is not equal to zero, so nan and
// complex(0, nan) are true, while -0.0 equals zero and is false. A container is judged by its
// length and not by its items, so [0] and (0,) are true.
TEST(PyValueTruth, MatchesTheTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    PyValue value;
    bool truthy;
  };
  const Case cases[] = {
      {"None", py_none(), false},
      {"True", py_bool(true), true},
      {"False", py_bool(false), false},
      {"0", py_int(0), false},
      {"-3", py_int(-3), true},
      {"2**70", pow2(70), true},
      {"0.0", py_float(0.0), false},
      {"-0.0", py_float(-0.0), false},
      {"nan", py_float(nan), true},
      {"0j", py_complex(0.0, -0.0), false},
      {"complex(0, nan)", py_complex(0.0, nan), true},
      {"complex(2, 0)", py_complex(2.0, 0.0), true},
      {"Fraction(0)", py_fraction(ExactRational(0)), false},
      {"Fraction(1, 3)", py_fraction(ExactRational(1, 3)), true},
      {"''", py_str_new(""), false},
      {"'a'", py_str_new("a"), true},
      {"[]", py_list_new({}), false},
      {"[0]", py_list_new({py_int(0)}), true},
      {"()", py_tuple_new({}), false},
      {"(0,)", py_tuple_new({py_int(0)}), true},
      {"{}", py_dict_new({}), false},
      {"{0: 0}", py_dict_new({{py_int(0), py_int(0)}}), true},
      {"set()", py_set_new({}), false},
      {"{0}", py_set_new({py_int(0)}), true},
      {"function", py_function_new([](std::span<const PyValue>) -> PyResult { return py_none(); }), true},
      {"Poly with no coefficients", poly({}), false},
      {"Poly 1", poly({1}), true},
      {"Expr 0", sym_value(sym_number(ExactRational(0))), false},
      {"Expr x", sym_value(sym_symbol("x")), true},
      {"mpf 0", mpf_of(0.0), false},
      {"mpf nan", mpf_of(nan), true},
      {"mpf -inf", mpf_of(-INFINITY), true},
  };
  for (const Case& c : cases) EXPECT_EQ(py_truthy(c.value), c.truthy) << c.what;
}

TEST(PyValueAsI64, ConvertsIntsAndRefusesTheRest) {
  EXPECT_EQ(*py_as_i64(py_bool(true)), 1);
  EXPECT_EQ(*py_as_i64(py_int(INT64_MIN)), INT64_MIN);
  // 2**70 is a genuine Python int, so the refusal names the 64-bit limit. The float 1.0 below gets
  // a type error even though its value is whole.
  EXPECT_EQ(py_as_i64(pow2(70)).error(), py_unsupported("an integer beyond 64 bits"));
  EXPECT_EQ(py_as_i64(py_float(1.0)).error(), py_type_error("an integer is required"));
  EXPECT_EQ(py_as_i64(py_str_new("3")).error(), py_type_error("an integer is required"));
  EXPECT_EQ(py_as_i64(py_none()).error(), py_type_error("an integer is required"));
}

TEST(PyValueErrors, DebugText) {
  struct Case {
    PyError error;
    const char* plain;
    const char* alternate;
  };
  // Both layouts escape the message alike. The plain one stays on one line; the alternate one puts
  // the message on its own line with four spaces of indent and a trailing comma. A kind without a
  // message reads the same in both.
  const Case cases[] = {
      {py_zero_division(), "ZeroDivision", "ZeroDivision"},
      {py_index_error(), "Index", "Index"},
      {py_overflow(), "Overflow", "Overflow"},
      {py_type_error("say \"hi\""), R"(Type("say \"hi\""))", "Type(\n    \"say \\\"hi\\\"\",\n)"},
      {py_value_error("math domain error"), R"(Value("math domain error"))",
       "Value(\n    \"math domain error\",\n)"},
      {py_key_error("'a\\b'"), R"(Key("'a\\b'"))", "Key(\n    \"'a\\\\b'\",\n)"},
      {py_other_error("tab\there\nnl\x01 é"), R"(Other("tab\there\nnl\u{1} é"))",
       "Other(\n    \"tab\\there\\nnl\\u{1} é\",\n)"},
      {py_unsupported(""), R"(Unsupported(""))", "Unsupported(\n    \"\",\n)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(py_error_debug_fmt(c.error), c.plain);
    EXPECT_EQ(py_error_debug_fmt(c.error, true), c.alternate);
  }
}

TEST(PyValueSharing, ContainersAreSharedTuplesAreSnapshots) {
  PyValue a = py_list_new({py_int(1)});
  PyValue b = a;  // a second variable on the same list
  const PyValue t = py_tuple_new(std::vector<PyValue>(a.items_read().begin(), a.items_read().end()));
  // The write guard is a temporary that dies at the end of this statement. Held in a variable, it
  // would make the items_read below throw Defect.
  a.items_write()->push_back(py_int(2));
  ASSERT_EQ(b.items_read().size(), 2u);
  EXPECT_EQ(b.items_read()[1].as_int(), 2);
  EXPECT_TRUE(a.same_object(b));
  EXPECT_EQ(t.tuple_items().size(), 1u);
  EXPECT_EQ(t.items_read().size(), 1u);  // a tuple reads without a borrow

  PyValue d = py_dict_new({{py_str_new("k"), py_int(1)}});
  PyValue e = py_clone(d);
  e.dict_write()->emplace_back(py_str_new("j"), py_int(2));
  EXPECT_EQ(d.dict_read().size(), 2u);

  EXPECT_FALSE(py_int(1).same_object(py_int(1)));
  EXPECT_FALSE(py_str_new("s").same_object(py_str_new("s")));
}

TEST(PyValueSharing, CountsFollowHandlesAndFreeTheLast) {
  auto flag = std::make_shared<int>(0);
  std::weak_ptr<int> watch = flag;
  PyValue list;
  {
    // The closure takes over the test's share of the flag, so watch expires when the closure
    // itself is destroyed.
    PyValue f = py_function_new([keep = std::move(flag)](std::span<const PyValue>) -> PyResult { return py_none(); });
    list = py_list_new({f, f});
    // One count for f and one for each of the two list slots.
    EXPECT_EQ(f.heap()->refs, 3u);
  }
  EXPECT_FALSE(watch.expired());
  PyValue moved = std::move(list);
  EXPECT_TRUE(list.is_none());
  moved = py_none();  // the list releases its items, the closure goes with the last one
  EXPECT_TRUE(watch.expired());
}

TEST(PyValueSharing, CountPastTheMaximumIsADefect) {
  PyValue s = py_str_new("x");
  // Forces the counter to its top value, since reaching it with real handles is impractical. One
  // more count would wrap to zero while handles still exist, so the copy must throw.
  s.heap()->refs = UINT32_MAX;
  EXPECT_THROW({ PyValue copy = s; }, Defect);
  // The count is put back to the one real handle, so that the destructor of s releases the string
  // normally.
  s.heap()->refs = 1;
}

TEST(PyValueBorrow, ConflictsAreDefects) {
  const PyValue list = py_list_new({py_int(1)});
  {
    const auto r1 = list.items_read();
    const auto r2 = list.items_read();  // readers share
    EXPECT_THROW(list.items_write(), Defect);
  }
  {
    const auto w = list.items_write();
    EXPECT_THROW(list.items_read(), Defect);
    EXPECT_THROW(list.items_write(), Defect);
    EXPECT_THROW(py_truthy(list), Defect);
  }
  // Both scopes have closed, so the list is free again; the refused attempts above must not have
  // left a borrow behind.
  EXPECT_NO_THROW(list.items_write()->push_back(py_int(2)));
  const PyValue dict = py_dict_new({});
  const auto w = dict.dict_write();
  EXPECT_THROW(dict.dict_read(), Defect);
}

TEST(PyValueBigInt, OnlyNumbersBeyond64BitsAreBig) {
  struct Case {
    const char* text;
    bool fits;
  };
  const Case cases[] = {
      {"9223372036854775807", true},   {"-9223372036854775808", true}, {"9223372036854775808", false},
      {"-9223372036854775809", false}, {"0", true},                     {"1180591620717411303424", false},
  };
  for (const Case& c : cases) {
    mpz_t z;
    mpz_init_set_str(z, c.text, 10);
    const PyValue v = py_int_from_bigint(z);
    EXPECT_EQ(v.is_int(), c.fits) << c.text;
    EXPECT_EQ(v.is_bigint(), !c.fits) << c.text;
    if (c.fits) {
      EXPECT_EQ(std::to_string(v.as_int()), c.text);
    } else {
      EXPECT_EQ(mpz_cmp(v.as_mpz(), z), 0) << c.text;
    }
    // The taking form leaves z at zero but still initialised, so mpz_sgn and mpz_clear below
    // remain valid.
    const PyValue taken = py_int_from_bigint_take(z);
    EXPECT_EQ(taken.kind(), v.kind()) << c.text;
    EXPECT_EQ(mpz_sgn(z), 0) << c.text;
    mpz_clear(z);
  }
  mpz_t z;
  mpz_init(z);
  for (std::int64_t x : {INT64_MIN, INT64_MAX, std::int64_t{-1}, std::int64_t{0}}) {
    bigint_set_i64(z, x);
    ASSERT_TRUE(bigint_fits_i64(z));
    EXPECT_EQ(bigint_get_i64(z), x);
  }
  mpz_clear(z);
}

TEST(PyValueRational, KeptReducedWithPositiveDenominator) {
  const ExactRational q(6, -4);
  EXPECT_EQ(q.to_string(), "-3/2");
  EXPECT_EQ(mpz_sgn(q.den()), 1);
  EXPECT_EQ(ExactRational(10, 5).to_string(), "2");
  EXPECT_TRUE(ExactRational(10, 5).is_integer());
  // The result is 2^63, one above INT64_MAX, so moving the sign to the numerator cannot be done in
  // 64 bits.
  EXPECT_EQ(ExactRational(INT64_MIN, -1).to_string(), "9223372036854775808");
  EXPECT_THROW(ExactRational(1, 0), Defect);
  ExactRational moved = ExactRational(1, 3);
  ExactRational copy = moved;
  mpq_neg(moved.raw(), moved.get());
  EXPECT_EQ(copy.to_string(), "1/3");
  EXPECT_EQ(moved.to_string(), "-1/3");
}

TEST(PyValueStr, KeepsByteAndCharacterCounts) {
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one.
  // The character ä is the two bytes C3 A4, so the string has three bytes but two characters.
  const PyValue s = py_str_new("\xc3\xa4" "b");  // "äb"
  EXPECT_EQ(s.as_str().len, 3u);
  EXPECT_EQ(s.as_str().char_count, 2u);
  EXPECT_FALSE(s.as_str().is_ascii);
  EXPECT_EQ(s.str_view(), "\xc3\xa4" "b");
  EXPECT_EQ(s.as_str().data()[3], '\0');
  const PyValue a = py_str_new("abc");
  EXPECT_TRUE(a.as_str().is_ascii);
  EXPECT_EQ(a.as_str().char_count, 3u);
  const PyValue l = py_list_from_f64s(std::vector<double>{1.5, -2.0});
  ASSERT_TRUE(l.is_list());
  EXPECT_EQ(l.items_read()[1].as_float(), -2.0);
}

TEST(PyValueFunction, CallsIdentityAndWeakReferences) {
  PyValue add = py_function_new([](std::span<const PyValue> args) -> PyResult {
    return py_int(args[0].as_int() + args[1].as_int());
  });
  const PyValue args[] = {py_int(2), py_int(3)};
  EXPECT_EQ(add.as_function().call(args)->as_int(), 5);
  PyValue same = add;
  EXPECT_TRUE(same.same_object(add));

  PyWeakFunction weak(add);
  EXPECT_TRUE(weak.refers_to(add));
  EXPECT_TRUE(weak.lock().same_object(add));
  add = py_none();
  EXPECT_FALSE(weak.expired());  // `same` still holds it
  same = py_none();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(weak.lock().is_no_value());
}

TEST(PyValueFunction, ClosureHoldingAWeakHandleOnItself) {
  // The recursion pattern of inner functions: the closure reaches itself through a weak handle.
  auto self = std::make_shared<PyWeakFunction>();
  PyValue f = py_function_new([self](std::span<const PyValue> args) -> PyResult {
    const std::int64_t n = args[0].as_int();
    if (n <= 1) return py_int(1);
    const PyValue me = self->lock();
    const PyValue next[] = {py_int(n - 1)};
    auto r = me.as_function().call(next);
    return py_int(n * r->as_int());
  });
  *self = PyWeakFunction(f);
  const PyValue five[] = {py_int(5)};
  EXPECT_EQ(f.as_function().call(five)->as_int(), 120);
  self.reset();
  f = py_none();  // frees the closure, whose weak handle goes last
}

TEST(PyValueCell, HoldsOneValueOrNothing) {
  PyRef<PyCell> cell = py_cell_new();
  EXPECT_TRUE(cell->value.is_no_value());
  PyRef<PyCell> other = cell;
  other->value = py_int(4);
  EXPECT_EQ(cell->value.as_int(), 4);
  EXPECT_EQ(cell.get()->refs, 2u);
}

TEST(PyValueMpf, NearestDouble) {
  struct Case {
    const char* text;  // in base 2 exponent form for MPFR
    double expected;
  };
  // Doubles between 2^53 and 2^54 are 2 apart, so 2^53 + 1 lies midway between two of them and
  // goes to the one with the even significand.
  const double two53 = 9007199254740992.0;
  const Case cases[] = {
      {"9007199254740993", two53},             // 2^53 + 1: tie, to even
      {"9007199254740995", two53 + 4},         // 2^53 + 3: tie, to even upward
      {"9007199254740993.5", two53 + 2},       // above half
      {"-0", 0.0},
      {"1@1024", INFINITY},
      {"-1@1024", -INFINITY},
  };
  for (const Case& c : cases) {
    // 200 bits hold these decimal texts exactly, so the rounding under test happens in mp_to_f64
    // alone.
    MpFloat f(200);
    const int base = std::string(c.text).find('@') != std::string::npos ? 2 : 10;
    if (base == 2) {
      mpfr_set_ui_2exp(f.raw(), 1, 1024, MPFR_RNDN);
      if (c.text[0] == '-') mpfr_neg(f.raw(), f.get(), MPFR_RNDN);
    } else {
      mpfr_set_str(f.raw(), c.text, 10, MPFR_RNDN);
    }
    const double d = mp_to_f64(f);
    EXPECT_EQ(d, c.expected) << c.text;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so a separate sign check is needed to show that a -0
    // input comes out as plain zero.
    EXPECT_FALSE(std::signbit(d) && d == 0.0) << c.text;
  }
  MpFloat nan(80);
  EXPECT_TRUE(std::isnan(mp_to_f64(nan)));
}

TEST(PyValueSymStubs, WhatTheRuntimeReliesOn) {
  EXPECT_FALSE(sym_binop(py_int(1), py_float(2.0), "+").has_value());  // not handled: the operator goes on
  const PyValue x = sym_value(sym_symbol("x"));
  const auto r = sym_binop(py_int(1), x, "*");
  // Two layers: the outer optional says whether symbolic arithmetic took the operation on, the
  // inner result whether it succeeded. 1 * x then simplifies to x.
  ASSERT_TRUE(r.has_value() && r->ok());
  EXPECT_TRUE(sym_expr_eq(py_as_expr(**r), py_as_expr(x)));

  const ExprRef half = py_to_expr(py_float(0.5));  // a float by its exact ratio
  ASSERT_TRUE(half);
  EXPECT_EQ(sym_expr_str(*half), "1/2");
  EXPECT_TRUE(sym_expr_eq(*half, *sym_number(ExactRational(1, 2))));
  EXPECT_FALSE(py_to_expr(py_str_new("x")));
  EXPECT_TRUE(sym_expr_eq(*sym_node(SymKind::Pow, {sym_symbol("x"), sym_number(ExactRational(2))}),
                          *sym_node(SymKind::Pow, {sym_symbol("x"), sym_number(ExactRational(2))})));
  EXPECT_FALSE(sym_expr_eq(*sym_symbol("x"), *sym_symbol("y")));
  EXPECT_TRUE(sym_expr_eq(**sym_from_value(py_bool(true)), *sym_number(ExactRational(1))));  // a bool is a number
  EXPECT_EQ(sym_from_value(py_none()).error(), py_type_error("cannot use NoneType as an expression"));
  EXPECT_EQ(sym_rational_cmp(ExactRational(1, 3), ExactRational(1, 2)), std::strong_ordering::less);
  EXPECT_EQ(sym_expr_eval_f64(*sym_func(SymFuncKind::Exp, sym_number(ExactRational(0)))), 1.0);
  EXPECT_FALSE(sym_expr_eval_f64(*sym_symbol("x")).has_value());
}

TEST(PyValueNames, TypeNames) {
  EXPECT_STREQ(py_type_name(PyKind::None), "NoneType");
  EXPECT_STREQ(py_type_name(PyKind::BigInt), "int");
  EXPECT_STREQ(py_type_name(PyKind::Pattern), "re.Pattern");
  EXPECT_STREQ(py_type_name(PyKind::Mpf), "mpf");
  // Pins the numeric value, so adding or removing kinds ahead of Mpf shows up here.
  EXPECT_EQ(static_cast<int>(PyKind::Mpf), 17);
  EXPECT_TRUE(py_is_int_like(py_bool(false)));
  EXPECT_TRUE(py_is_number(py_complex(1, 2)));
  EXPECT_FALSE(py_is_real(py_complex(1, 2)));
  EXPECT_FALSE(py_is_number(py_str_new("1")));
}

}  // namespace
}  // namespace telvar
