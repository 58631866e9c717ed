// Short builders of runtime values and the text of an outcome, shared by the runtime's tests so
// that tables of cases read as values: L({I(1), S("a")}), Fr(1, 3), pow2(70).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/bigint.h"
#include "runtime/payloads.h"
#include "runtime/text.h"
#include "runtime/value.h"
#include "symbolic/sym.h"

namespace telvar::test_support {

// --- Values ---

inline PyValue I(std::int64_t i) { return py_int(i); }
inline PyValue F(double f) { return py_float(f); }
inline PyValue B(bool b) { return py_bool(b); }
inline PyValue C(double re, double im) { return py_complex(re, im); }
inline PyValue S(std::string_view s) { return py_str_new(s); }
inline PyValue L(std::vector<PyValue> items) { return py_list_new(std::move(items)); }
inline PyValue T(std::vector<PyValue> items) { return py_tuple_new(std::move(items)); }
inline PyValue Set(std::vector<PyValue> items) { return py_set_new(std::move(items)); }
inline PyValue D(std::vector<PyPair> pairs) { return py_dict_new(std::move(pairs)); }
inline PyValue Fr(std::int64_t n, std::int64_t d) { return py_fraction(ExactRational(n, d)); }

// An integer from its decimal text.
inline PyValue big(const char* decimal) {
  Mpz z;
  mpz_set_str(z.raw(), decimal, 10);
  return py_int_from_bigint(z.get());
}

// ±base ** exp.
inline PyValue pow_int(unsigned long base, unsigned long exp, bool negative = false) {
  Mpz z;
  mpz_ui_pow_ui(z.raw(), base, exp);
  if (negative) mpz_neg(z.raw(), z.get());
  return py_int_from_bigint(z.get());
}

// ±2 ** bits: a BigInt from 63 bits up.
inline PyValue pow2(unsigned long bits, bool negative = false) { return pow_int(2, bits, negative); }

// An mpf of 100 bits.
inline PyValue mpf_of(double x) {
  MpFloat f(100);
  mpfr_set_d(f.raw(), x, MPFR_RNDN);
  return py_mpf_value(std::move(f));
}

// A polynomial in `gen` from its coefficients, lowest power first.
inline PyValue poly(const std::vector<std::int64_t>& coeffs, const char* gen = "x") {
  auto* p = new SymPoly();
  for (std::int64_t c : coeffs) p->coeffs.emplace_back(c);
  p->gen = py_str_new(gen);
  return sym_poly_value(PolyRef::adopt(p));
}

// --- Outcomes ---

// repr of the value, or the error's debug text: Type("a str is required").
inline std::string show(const PyResult& r) { return r ? py_repr(*r) : py_error_debug_fmt(r.error()); }

struct Row {
  PyResult got;
  const char* expected;
};

inline void check_rows(std::initializer_list<Row> rows) {
  int n = 0;
  for (const Row& row : rows) EXPECT_EQ(show(row.got), row.expected) << "row " << n++;
}

// The words of an ASCII text by the plain rule: runs of ' ' and '\t' to '\r' cut.
inline std::vector<std::string> ascii_words(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text) {
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

}  // namespace telvar::test_support
