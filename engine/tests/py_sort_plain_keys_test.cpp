// Lists of Ints only, Floats only or Strs only are sorted as plain keys; the order must be
// CPython's, which for such lists is a stable sort by value: equal Ints cannot be told apart, of
// equal Floats only 0.0 and -0.0 can, and equal texts keep their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/compare.h"
#include "runtime/convert.h"
#include "py_test_builders.h"

namespace telvar {
namespace {

using namespace test_support;

constexpr std::int64_t k_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t k_max = std::numeric_limits<std::int64_t>::max();
const double inf = HUGE_VAL;

// Sizes on both sides of the point where the keys stop being compared and start being spread.
constexpr std::size_t k_sizes[] = {2, 3, 63, 64, 65, 200, 1000, 4099};

// The outcome of sorted(items), and of list.sort() on a list of them, as item texts; both must agree.
std::vector<std::string> sorted_texts(const std::vector<PyValue>& items) {
  const PyResult sorted = py_sorted(py_list_new(items), false);
  EXPECT_TRUE(sorted) << py_error_debug_fmt(sorted.error());
  if (!sorted) return {};
  std::vector<std::string> out;
  for (const PyValue& v : *sorted->items_read()) out.push_back(py_repr(v));
  const PyValue list = py_list_new(items);
  EXPECT_TRUE(py_list_sort(list));
  const auto in_place = list.items_read();
  EXPECT_EQ(in_place->size(), out.size());
  for (std::size_t i = 0; i < std::min(out.size(), in_place->size()); ++i) EXPECT_EQ(py_repr(in_place[i]), out[i]);
  return out;
}

TEST(PySortPlainKeys, IntListsInValueOrder) {
  std::mt19937_64 rng(35);
  const auto below = [&rng](std::uint64_t n) { return static_cast<std::int64_t>(rng() % n); };
  const std::pair<const char*, std::function<std::int64_t(std::size_t, std::size_t)>> shapes[] = {
      {"any", [&](std::size_t, std::size_t) { return static_cast<std::int64_t>(rng()); }},
      {"below 100000", [&](std::size_t, std::size_t) { return below(100000); }},
      {"three values", [&](std::size_t, std::size_t) { return below(3) - 1; }},
      {"all equal", [&](std::size_t, std::size_t) { return std::int64_t{42}; }},
      // Neighbours that one double cannot tell apart.
      {"near 2^53", [&](std::size_t, std::size_t) { return (below(2) ? 1 : -1) * ((std::int64_t{1} << 53) + below(5) - 2); }},
      {"extremes", [&](std::size_t, std::size_t) { return below(2) ? k_max - below(3) : k_min + below(3); }},
      // A tight cluster far from a few outliers: the cluster must be spread again on its own.
      {"cluster and outliers",
       [&](std::size_t i, std::size_t) {
         if (i % 97 == 5) return k_min + below(10);
         if (i % 89 == 7) return k_max - below(10);
         return (std::int64_t{1} << 62) + below(1000);
       }},
      {"powers of two", [&](std::size_t, std::size_t) { return (below(2) ? 1 : -1) * (std::int64_t{1} << below(63)); }},
      {"ascending", [&](std::size_t i, std::size_t) { return static_cast<std::int64_t>(3 * i) - 500; }},
      {"descending", [&](std::size_t i, std::size_t n) { return static_cast<std::int64_t>(3 * (n - i)); }},
  };
  for (const auto& [shape, make] : shapes) {
    for (const std::size_t n : k_sizes) {
      std::vector<std::int64_t> values;
      std::vector<PyValue> items;
      for (std::size_t i = 0; i < n; ++i) {
        values.push_back(make(i, n));
        items.push_back(I(values.back()));
      }
      std::sort(values.begin(), values.end());
      const auto got = sorted_texts(items);
      ASSERT_EQ(got.size(), n) << shape;
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(got[i], std::to_string(values[i])) << shape << " n=" << n << " at " << i;
    }
  }
}

TEST(PySortPlainKeys, FloatListsInValueOrderWithZerosInTheirOrder) {
  std::mt19937_64 rng(53);
  const auto below = [&rng](std::uint64_t n) { return static_cast<std::int64_t>(rng() % n); };
  const double specials[] = {0.0, -0.0, 1.0, -1.0, 5e-324, -5e-324, inf, -inf, 1.7976931348623157e308};
  const std::pair<const char*, std::function<double(std::size_t)>> shapes[] = {
      {"sevenths below 100000", [&](std::size_t) { return static_cast<double>(below(100000)) / 7.0; }},
      {"every exponent, both signs",
       [&](std::size_t) { return std::ldexp(static_cast<double>(static_cast<std::int64_t>(rng()) >> 11), static_cast<int>(below(2100)) - 1100); }},
      {"zeros of both signs among few values", [&](std::size_t) { return specials[below(6)]; }},
      {"infinities, extremes and zeros", [&](std::size_t) { return below(3) ? specials[below(9)] : static_cast<double>(below(7)) - 3.0; }},
      {"mostly -0.0", [&](std::size_t i) { return i % 13 == 4 ? 0.0 : -0.0; }},
      {"cluster and outliers",
       [&](std::size_t i) {
         if (i % 97 == 5) return -1e300 * static_cast<double>(below(3) + 1);
         if (i % 89 == 7) return inf;
         return 1.0 + std::ldexp(static_cast<double>(below(1000)), -52);
       }},
      {"descending", [&](std::size_t i) { return 1e6 - static_cast<double>(i) * 0.5; }},
  };
  for (const auto& [shape, make] : shapes) {
    for (const std::size_t n : k_sizes) {
      std::vector<double> values;
      std::vector<PyValue> items;
      for (std::size_t i = 0; i < n; ++i) {
        values.push_back(make(i));
        items.push_back(F(values.back()));
      }
      std::stable_sort(values.begin(), values.end());
      const auto got = sorted_texts(items);
      ASSERT_EQ(got.size(), n) << shape;
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(got[i], py_repr(F(values[i]))) << shape << " n=" << n << " at " << i;
    }
  }
}

// Texts in code-point order, which for UTF-8 is byte order (CPython's sorted() agrees, as the first
// row shows), equal texts in their order: the result must hold the very items of a stable sort.
TEST(PySortPlainKeys, TextListsInCodePointOrderWithEqualTextsInTheirOrder) {
  const PyResult few = py_sorted(L({S("b"), S("a\xc3\xa9"), S("a"), S(""), S("ab"), S(std::string_view("a\0", 2)), S("\xe2\x82\xac"),
                                    S("\xf0\x9f\x98\x80"), S("a\x7f"), S("a\xc3\xbf")}),
                                 false);
  EXPECT_EQ(py_repr(*few), "['', 'a', 'a\\x00', 'ab', 'a\\x7f', 'a\xc3\xa9', 'a\xc3\xbf', 'b', '\xe2\x82\xac', '\xf0\x9f\x98\x80']");

  std::mt19937_64 rng(1000);
  const auto below = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // Pieces of texts: ASCII, a zero byte (which ties with the padding of a short text), and
  // characters of two, three and four bytes.
  const std::string_view pieces[] = {"a", "b", "z", "0", "9", std::string_view("\0", 1), "\x7f", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"};
  const auto tail = [&](std::size_t max_pieces) {
    std::string t;
    for (std::size_t k = below(max_pieces + 1); k > 0; --k) t += pieces[below(std::size(pieces))];
    return t;
  };
  const std::pair<const char*, std::function<std::string(const std::string&)>> shapes[] = {
      // Tails of 0 to 12 pieces: empty texts (with no prefix), texts that are prefixes of others.
      {"short tails", [&](const std::string& prefix) { return prefix + tail(12); }},
      // A pool of three texts: long runs of equal texts.
      {"three texts", [&](const std::string& prefix) { return prefix + std::string(below(3), 'x'); }},
      // Texts that agree for ten more bytes after the prefix and differ later.
      {"late difference", [&](const std::string& prefix) { return prefix + "0123456789" + tail(3); }},
      // Numbers after the prefix, as names of items often are.
      {"numbered", [&](const std::string& prefix) { return prefix + std::to_string(below(100000)); }},
      // Now and then a text that leaves the prefix early.
      {"one leaves the prefix",
       [&](const std::string& prefix) { return below(50) ? prefix + tail(4) : prefix.substr(0, below(prefix.size() + 1)) + tail(2); }},
  };
  for (std::size_t prefix_length = 0; prefix_length <= 20; ++prefix_length) {
    std::string prefix;
    while (prefix.size() < prefix_length) prefix += "item\xc3\xa9/"[prefix.size() % 7];
    for (const auto& [shape, make] : shapes) {
      for (const std::size_t n : {std::size_t{2}, std::size_t{3}, std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{1000}}) {
        std::vector<std::string> texts;
        std::vector<PyValue> items;
        for (std::size_t i = 0; i < n; ++i) {
          texts.push_back(make(prefix));
          items.push_back(S(texts.back()));
        }
        std::vector<std::size_t> order(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&texts](std::size_t x, std::size_t y) { return texts[x] < texts[y]; });
        for (const PyValue& list : {L(items), T(items)}) {
          const PyResult sorted = py_sorted(list, false);
          ASSERT_TRUE(sorted) << py_error_debug_fmt(sorted.error());
          const auto got = sorted->items_read();
          ASSERT_EQ(got->size(), n);
          for (std::size_t i = 0; i < n; ++i)
            ASSERT_TRUE(py_is(got[i], items[order[i]])) << shape << " prefix " << prefix_length << " n=" << n << " at " << i;
        }
        const PyValue in_place = L(items);
        ASSERT_TRUE(py_list_sort(in_place));
        const auto got = in_place.items_read();
        for (std::size_t i = 0; i < n; ++i)
          ASSERT_TRUE(py_is(got[i], items[order[i]])) << shape << " prefix " << prefix_length << " n=" << n << " at " << i;
      }
    }
  }
}

// Lists that are not all plain Ints or all Floats without a NaN keep the general path's outcome,
// past the size where numbers are spread too; texts from CPython.
TEST(PySortPlainKeys, OtherListsKeepTheGeneralPath) {
  const auto many = [](std::vector<PyValue> tail) {
    std::vector<PyValue> items;
    for (int i = 0; i < 70; ++i) items.push_back(I((i * 37) % 70 + 10));
    items.insert(items.end(), tail.begin(), tail.end());
    return items;
  };
  std::string ints_10_to_79;
  for (int i = 10; i < 80; ++i) ints_10_to_79 += ", " + std::to_string(i);
  const auto floats = [](std::vector<PyValue> tail) {
    std::vector<PyValue> items;
    for (int i = 0; i < 70; ++i) items.push_back(F((i * 37) % 70 + 0.5));
    items.insert(items.end(), tail.begin(), tail.end());
    return items;
  };
  const auto texts = [](std::vector<PyValue> tail) {
    std::vector<PyValue> items;
    for (int i = 0; i < 70; ++i) items.push_back(S("t" + std::to_string((i * 37) % 70)));
    items.insert(items.end(), tail.begin(), tail.end());
    return items;
  };
  const std::pair<std::vector<PyValue>, std::string> rows[] = {
      // An Int beyond 64 bits, a Float equal to an Int (kept after it), a Bool.
      {many({pow2(70), I(-5)}), "[-5" + ints_10_to_79 + ", 1180591620717411303424]"},
      {many({F(12.0), F(-0.5)}), "[-0.5, 10, 11, 12, 12.0" + ints_10_to_79.substr(12) + "]"},
      {many({B(true)}), "[True" + ints_10_to_79 + "]"},
      {floats({F(std::nan(""))}), "Unsupported(\"nan\")"},  // differs from CPython: a NaN is refused
      {floats({S("a")}), "Type(\"'<' not supported\")"},
      {texts({I(1)}), "Type(\"'<' not supported\")"},
  };
  for (const auto& [items, expected] : rows) {
    const PyResult sorted = py_sorted(py_list_new(items), false);
    EXPECT_EQ(sorted ? py_repr(*sorted) : py_error_debug_fmt(sorted.error()), expected);
  }
}

// sorted() of a tuple and with reverse=True, over a list long enough to be spread.
TEST(PySortPlainKeys, TuplesAndReverse) {
  std::vector<PyValue> items;
  std::string ascending = "[", descending;
  for (int i = 0; i < 100; ++i) {
    items.push_back(F((i * 41) % 100 - 50.25));
    ascending += (i ? ", " : "") + py_repr(F(i - 50.25));
    descending = py_repr(F(i - 50.25)) + (i ? ", " : "]") + descending;
  }
  ascending += "]";
  EXPECT_EQ(py_repr(*py_sorted(T(items), false)), ascending);
  EXPECT_EQ(py_repr(*py_sorted(L(items), true)), "[" + descending);
}

}  // namespace
}  // namespace telvar
