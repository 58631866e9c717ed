/*
 * Checks the exact texts that py_repr and py_str give for runtime values, from numbers and quoted
 * strings through containers to patterns, matches and symbolic values. Tables pair a value with
 * its expected repr, and str is compared where it must equal the repr or differ from it. Integers
 * over the digit limit print as a placeholder, while the direct decimal conversion reports an
 * error. Containers that hold themselves are built by writing into them after creation and are
 * emptied before the test ends, since reference counts alone would not free a cycle.
 */
#include "runtime/text.h"

#include <gtest/gtest.h>

#include <limits>

#include "runtime/payloads.h"
#include "py_test_builders.h"
#include "symbolic/sym.h"

namespace telvar {
namespace {

using namespace test_support;

struct ReprCase {
  const char* what;
  PyValue value;
  const char* repr;
};

// Floats use the shortest digits that read back to the same value, and switch to an exponent at
// 1e16. A complex number drops its real part and the parentheses only when that part is positive
// zero: complex(0, 2) is "2j", but a real part of -0.0 gives "(-0+2j)". A Fraction keeps its
// denominator even when it is 1.
TEST(PyRepr, ScalarsAndNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const ReprCase cases[] = {
      {"None", py_none(), "None"},
      {"True", py_bool(true), "True"},
      {"False", py_bool(false), "False"},
      {"int", py_int(-42), "-42"},
      {"int min", py_int(INT64_MIN), "-9223372036854775808"},
      {"2**64", big("18446744073709551616"), "18446744073709551616"},
      {"-2**64", big("-18446744073709551616"), "-18446744073709551616"},
      {"1e16", py_float(1e16), "1e+16"},
      {"1e15", py_float(1e15), "1000000000000000.0"},
      {"0.1+0.2", py_float(0.1 + 0.2), "0.30000000000000004"},
      {"-0.0", py_float(-0.0), "-0.0"},
      {"nan", py_float(nan), "nan"},
      {"complex(0, 2)", py_complex(0, 2), "2j"},
      {"complex(-0.0, 2)", py_complex(-0.0, 2), "(-0+2j)"},
      {"complex(1, -0.5)", py_complex(1, -0.5), "(1-0.5j)"},
      {"complex(0, nan)", py_complex(0, nan), "nanj"},
      {"complex(nan, nan)", py_complex(nan, nan), "(nan+nanj)"},
      {"complex(-0.0, -0.0)", py_complex(-0.0, -0.0), "(-0-0j)"},
      {"complex(1e16, 3)", py_complex(1e16, 3), "(1e+16+3j)"},
      {"complex(inf, -inf)", py_complex(inf, -inf), "(inf-infj)"},
      {"Fraction(-1, 3)", py_fraction(ExactRational(-1, 3)), "Fraction(-1, 3)"},
      {"Fraction(3, 1)", py_fraction(ExactRational(3)), "Fraction(3, 1)"},
  };
  for (const ReprCase& c : cases) EXPECT_EQ(py_repr(c.value), c.repr) << c.what;
}

// Single quotes are used unless the text holds a single quote and no double one. With both
// present, single quotes stay and the inner one is escaped.
TEST(PyRepr, StringsQuoteAndEscape) {
  struct Case {
    const char* text;
    const char* repr;
  };
  // CPython's repr, except that non-printable non-ASCII characters stay as they are (U+0085).
  const Case cases[] = {
      {"it's", R"("it's")"},
      {"a'b\"c", R"('a\'b"c')"},
      {"say \"hi\"", R"('say "hi"')"},
      {"tab\there\x01", R"('tab\there\x01')"},
      {"back\\slash", R"('back\\slash')"},
      {"del\x7f", R"('del\x7f')"},
      {"nl\nret\r", R"('nl\nret\r')"},
      {"\xc3\xa9 and \xe4\xb8\xad", "'\xc3\xa9 and \xe4\xb8\xad'"},
      {"next line \xc2\x85", "'next line \xc2\x85'"},
      {"", "''"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(py_str_repr(c.text), c.repr) << c.text;
    EXPECT_EQ(py_repr(S(c.text)), c.repr) << c.text;
    EXPECT_EQ(py_str(S(c.text)), c.text);
  }
}

TEST(PyRepr, Containers) {
  const PyValue inner = py_list_new({py_float(1.5), py_none(), py_bool(true)});
  const ReprCase cases[] = {
      {"[]", py_list_new({}), "[]"},
      {"list", py_list_new({py_int(1), S("a")}), "[1, 'a']"},
      {"(5,)", py_tuple_new({py_int(5)}), "(5,)"},
      {"()", py_tuple_new({}), "()"},
      {"pair", py_tuple_new({py_int(1), py_int(2)}), "(1, 2)"},
      {"set()", py_set_new({}), "set()"},
      {"set", py_set_new({py_int(3), py_int(1)}), "{3, 1}"},
      {"{}", py_dict_new({}), "{}"},
      {"dict", py_dict_new({{py_int(1), S("a")}, {S("k"), inner}}), "{1: 'a', 'k': [1.5, None, True]}"},
      {"shared twice", py_list_new({inner, inner}), "[[1.5, None, True], [1.5, None, True]]"},
      {"function", py_function_new([](std::span<const PyValue>) -> PyResult { return py_none(); }), "<function>"},
  };
  for (const ReprCase& c : cases) {
    EXPECT_EQ(py_repr(c.value), c.repr) << c.what;
    EXPECT_EQ(py_str(c.value), c.repr) << c.what;  // str of a container is its repr
  }
  EXPECT_EQ(py_repr_each(std::vector<PyValue>{S("x"), py_int(2)}), (std::vector<std::string>{"'x'", "2"}));
}

// Only a container that is still being printed becomes an ellipsis, in the brackets of its own
// kind; the same list twice side by side prints in full both times.
TEST(PyRepr, ContainersMetAgainPrintAsEllipsis) {
  const PyValue l = py_list_new({});
  l.items_write()->push_back(l);
  EXPECT_EQ(py_repr(l), "[[...]]");
  const PyValue d = py_dict_new({});
  d.dict_write()->emplace_back(S("a"), d);
  EXPECT_EQ(py_repr(d), "{'a': {...}}");
  const PyValue l2 = py_list_new({});
  const PyValue t = py_tuple_new({l2});
  l2.items_write()->push_back(t);
  // The tuple is met again inside its list, so the ellipsis has round brackets, and the outer
  // comma marks a tuple of one item.
  EXPECT_EQ(py_repr(t), "([(...)],)");
  EXPECT_EQ(py_str(l), "[[...]]");
  // Break the cycles so the test frees what it made.
  l.items_write()->clear();
  d.dict_write()->clear();
  l2.items_write()->clear();
}

// Unlike repr, str leaves out a denominator of 1.
TEST(PyRepr, StrOfFractions) {
  EXPECT_EQ(py_str(py_fraction(ExactRational(3, 1))), "3");
  EXPECT_EQ(py_str(py_fraction(ExactRational(-1, 3))), "-1/3");
  EXPECT_EQ(py_str(py_int(7)), "7");
  EXPECT_EQ(py_str(py_float(2.5e-7)), "2.5e-07");
}

TEST(PyRepr, BigIntegersAtTheDigitLimit) {
  const std::string limit_error =
      "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to increase "
      "the limit";
  // 10 ** n has n + 1 digits, so this is the largest power of ten that still converts.
  const std::string r4299 = py_repr(pow_int(10, 4299));  // 14281 bits, 4300 digits
  EXPECT_EQ(r4299.size(), 4300u);
  EXPECT_EQ(r4299.substr(0, 3), "100");
  EXPECT_EQ(py_repr(pow_int(10, 4299, true)).size(), 4301u);  // the sign is not a digit
  const std::string r2 = py_repr(pow_int(2, 14284));          // 14285 bits, 4300 digits
  EXPECT_EQ(r2.size(), 4300u);
  EXPECT_EQ(r2.substr(0, 4), "8174");

  // This has as many bits as 2 ** 14284 above but one digit more, so near the limit the bit length
  // cannot decide and the digits have to be counted.
  const PyValue over = pow_int(10, 4300);  // 14285 bits, 4301 digits
  EXPECT_EQ(py_repr(over), "<int of 14285 bits>");
  EXPECT_EQ(py_str(over), "<int of 14285 bits>");
  EXPECT_EQ(py_bigint_to_decimal(over.as_bigint()).error(), py_value_error(limit_error));
  // The placeholder gives the size only: a negative integer prints the same as its positive
  // counterpart.
  EXPECT_EQ(py_repr(pow_int(10, 4300, true)), "<int of 14285 bits>");
  EXPECT_EQ(py_repr(pow_int(2, 14288)), "<int of 14289 bits>");  // refused before any conversion
  EXPECT_EQ(py_bigint_to_decimal(pow_int(2, 20000).as_bigint()).error(), py_value_error(limit_error));
  EXPECT_EQ(py_int_to_decimal(INT64_MAX), "9223372036854775807");
}

TEST(PyRepr, PayloadKinds) {
  // The value takes over the new object, so nothing here deletes it. The pattern's text is printed
  // as a str repr, which doubles its backslash.
  auto* pattern = new PyPattern();
  pattern->text = "a\\d+";
  EXPECT_EQ(py_repr(PyValue::adopt(PyKind::Pattern, pattern)), R"(re.compile('a\\d+'))");

  // The match of "b" in "äb": offsets in characters, not bytes.
  const auto match_of = [](const char* subject, std::vector<PyMatchSpan> spans) {
    auto* m = new PyMatch();
    m->subject = py_str_new(subject);
    m->spans = std::move(spans);
    return PyValue::adopt(PyKind::Match, m);
  };
  // The first letter takes bytes 0 and 1, so the stored span 2 to 3 prints as characters 1 to 2.
  EXPECT_EQ(py_repr(match_of("\xc3\xa4" "b", {{true, 2, 3}})), "<re.Match object; span=(1, 2), match='b'>");
  EXPECT_EQ(py_repr(match_of("xaby", {{true, 1, 3}})), "<re.Match object; span=(1, 3), match='ab'>");
  // A span whose flag is false prints as an empty match at 0.
  EXPECT_EQ(py_repr(match_of("x", {{false, 0, 0}})), "<re.Match object; span=(0, 0), match=''>");

  // The 200 bits hold about sixty decimal digits, yet the repr shows sixteen: its length does not
  // follow the value's precision.
  MpFloat third(200);
  mpfr_set_ui(third.raw(), 1, MPFR_RNDN);
  mpfr_div_ui(third.raw(), third.get(), 3, MPFR_RNDN);
  EXPECT_EQ(py_repr(py_mpf_value(std::move(third))), "mpf('0.3333333333333333')");

  const ExprRef x = sym_symbol("x");
  EXPECT_EQ(py_repr(sym_value(x)), "x");
  EXPECT_EQ(py_repr(sym_value(sym_number(ExactRational(0)))), "0");

  auto* p = new SymPoly();
  p->gen = py_str_new("x");
  // Coefficients run from the lowest power up, so this is x - x**2/2.
  p->coeffs = {ExactRational(0), ExactRational(1), ExactRational(-1, 2)};
  const PyValue poly = sym_poly_value(PolyRef::adopt(p));
  const std::string text = py_repr(poly);
  // Only the two ends are compared, which leaves the spelling and order of the terms open.
  EXPECT_TRUE(text.starts_with("Poly(")) << text;
  EXPECT_TRUE(text.ends_with(", x, domain='QQ')")) << text;
}

}  // namespace
}  // namespace telvar
