// The inline paths of short texts: upper() and lower() map an ASCII text sixteen bytes at a time
// through its NUL, replace() of one byte by another scans and maps sixteen bytes at a time, two texts
// joined by + are written into one pooled block, and a method is found by its name's slot in a table.
// Each answer, each end and the bytes charged must be those of the general paths whatever the pool's
// blocks held before (bytes past a text's NUL are read and written too).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/arith.h"
#include "runtime/compare.h"
#include "runtime/memory.h"
#include "runtime/methods.h"
#include "py_test_builders.h"

namespace telvar {
namespace {

using namespace test_support;

PyResult method(const PyValue& receiver, std::string_view name, const std::vector<PyValue>& args) {
  return py_call_method(receiver, name, args);
}

// Lengths around every sixteen-byte step of short texts and around the pool's largest block.
std::vector<std::size_t> lengths() {
  std::vector<std::size_t> out;
  for (std::size_t n = 0; n <= 100; ++n) out.push_back(n);
  for (std::size_t n = 470; n <= 490; ++n) out.push_back(n);
  return out;
}

// A text of n bytes cycling through every ASCII byte but NUL, the letters' neighbours among them.
std::string ascii_text(std::size_t n, std::size_t shift) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(1 + (i * 7 + shift) % 127);
  return s;
}

// Makes and drops texts full of `fill` whose blocks have the size of a text of n bytes, each as long
// as such a block holds, so the next texts of that size take blocks whose bytes past their NUL are
// not zero.
void soil_pool(std::size_t n, char fill) {
  const std::size_t longest = (py_mem_text_bytes(n) + 15) / 16 * 16 - py_mem_text_bytes(0);
  std::vector<PyValue> texts;
  for (int i = 0; i < 4; ++i) texts.push_back(S(std::string(longest, fill)));
}

void expect_text(const PyResult& r, const std::string& expected, std::size_t chars, bool ascii, const std::string& what) {
  ASSERT_TRUE(r) << what;
  ASSERT_TRUE(r->is_str()) << what;
  const PyStr& s = r->as_str();
  EXPECT_EQ(s.view(), expected) << what;
  EXPECT_EQ(s.data()[s.len], '\0') << what;
  EXPECT_EQ(s.char_count, chars) << what;
  EXPECT_EQ(s.is_ascii, ascii) << what;
}

TEST(PyShortTextFastPath, CaseOfAsciiTextsOfEveryLength) {
  for (const std::size_t n : lengths()) {
    for (const std::string& text : {ascii_text(n, 0), ascii_text(n, 60), std::string(n, '\0')}) {
      std::string upper = text, lower = text;
      for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      const PyValue receiver = S(text);
      for (const char* name : {"upper", "lower"}) {
        soil_pool(n, name[0] == 'u' ? 'a' : 'Z');
        const std::int64_t before = py_mem_live();
        PyResult r = method(receiver, name, {});
        expect_text(r, name[0] == 'u' ? upper : lower, n, true, std::string(name) + " of " + std::to_string(n));
        EXPECT_EQ(py_mem_live() - before, static_cast<std::int64_t>(py_mem_text_bytes(n))) << n;
      }
    }
  }
}

TEST(PyShortTextFastPath, ReplaceOfOneByteAtEveryPlace) {
  for (const std::size_t n : lengths()) {
    std::vector<std::size_t> places = {0, n / 2, 15, 16, 17, 31, 32, 33};
    if (n > 0) places.push_back(n - 1);
    for (const std::size_t at : places) {
      for (const char from : {'o', '\0'}) {
        if (at >= n) continue;
        std::string text(n, '-');
        text[at] = from;
        std::string expected = text;
        expected[at] = 'Z';
        const PyValue receiver = S(text);
        soil_pool(n, from);
        const std::int64_t before = py_mem_live();
        PyResult r = method(receiver, "replace", {S(std::string(1, from)), S("Z")});
        expect_text(r, expected, n, true, "replace at " + std::to_string(at) + " of " + std::to_string(n));
        EXPECT_FALSE(r->same_object(receiver));
        EXPECT_EQ(py_mem_live() - before, static_cast<std::int64_t>(py_mem_text_bytes(n))) << n;
      }
    }
    // The byte absent, even from what lies past the NUL: the receiver itself, nothing charged.
    soil_pool(n, 'o');
    const PyValue receiver = S(std::string(n, '-'));
    const std::int64_t before = py_mem_live();
    PyResult same = method(receiver, "replace", {S("o"), S("0")});
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->same_object(receiver)) << n;
    EXPECT_EQ(py_mem_live(), before);
  }
}

// Every place of the byte changes, the result keeps the receiver's characters and their count, and
// a replacement by the same byte still makes a new text.
TEST(PyShortTextFastPath, ReplaceKeepsCharactersOfEveryKind) {
  const struct {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;  // python3: text.replace(from, to)
    std::size_t chars;
  } cases[] = {
      {"the quick brown fox jumps over the lazy dog", "o", "0", "the quick br0wn f0x jumps 0ver the lazy d0g", 43},
      {"h\u00e9llo w\u00f6rld, o\u00f6o \u00e9o\u00e9 and so on and so forth", "o", "0",
       "h\u00e9ll0 w\u00f6rld, 0\u00f60 \u00e90\u00e9 and s0 0n and s0 f0rth", 43},
      {"oooooooooooooooooooooooooooooooooooo", "o", "o", "oooooooooooooooooooooooooooooooooooo", 36},
      {"a\tb\tc\td\te\tf\tg\th\ti\tj\tk", "\t", " ", "a b c d e f g h i j k", 21},
  };
  for (const auto& c : cases) {
    const PyValue receiver = S(c.text);
    PyResult r = method(receiver, "replace", {S(c.from), S(c.to)});
    expect_text(r, c.expected, c.chars, receiver.as_str().is_ascii, c.text);
    EXPECT_FALSE(r->same_object(receiver)) << c.text;
  }
}

// The bound is asked only when the byte is found: one byte short of the result fails with
// MemoryError and charges nothing; an absent byte still answers the receiver.
TEST(PyShortTextFastPath, ReplaceMemoryErrorAtTheSameBound) {
  const std::uint64_t saved = py_mem_limit();
  const PyValue receiver = S("the quick brown fox jumps over the lazy dog");
  const std::vector<PyValue> present = {S("o"), S("0")}, absent_args = {S("#"), S("0")};
  const std::int64_t before = py_mem_live();
  const std::uint64_t needed = py_mem_text_bytes(receiver.as_str().len);
  py_mem_set_limit(static_cast<std::uint64_t>(before) + needed - 1);
  PyResult failed = method(receiver, "replace", present);
  PyResult absent = method(receiver, "replace", absent_args);
  EXPECT_EQ(py_mem_live(), before);
  py_mem_set_limit(static_cast<std::uint64_t>(before) + needed);
  PyResult made = method(receiver, "replace", present);
  py_mem_set_limit(saved);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), py_memory_error());
  ASSERT_TRUE(absent);
  EXPECT_TRUE(absent->same_object(receiver));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->str_view(), "the quick br0wn f0x jumps 0ver the lazy d0g");
}

// Joining two short texts asks the bound and charges in one step: one byte short of the result fails
// with MemoryError and charges nothing, the exact bound answers and charges the result's bytes.
TEST(PyShortTextFastPath, JoinMemoryErrorAtTheSameBound) {
  const std::uint64_t saved = py_mem_limit();
  const PyValue left = S("the quick brown fox"), right = S(" jumps");
  // Blocks of the result's size in the pool, so that the join takes its inline path.
  { const PyValue a = S("twenty-five bytes of text"), b = S("twenty-five bytes of text"); }
  const std::int64_t before = py_mem_live();
  const std::size_t needed = py_mem_text_bytes(left.as_str().len + right.as_str().len);
  py_mem_set_limit(static_cast<std::uint64_t>(before) + needed - 1);
  PyResult failed = py_add(left, right);
  const std::int64_t after_failed = py_mem_live();
  py_mem_set_limit(static_cast<std::uint64_t>(before) + needed);
  PyResult made = py_add(left, right);
  const std::int64_t after_made = py_mem_live();
  py_mem_set_limit(saved);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), py_memory_error());
  EXPECT_EQ(after_failed, before);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->str_view(), "the quick brown fox jumps");
  EXPECT_EQ(after_made, before + static_cast<std::int64_t>(needed));
}

// A text of `bytes` bytes: letters, with one two-byte character when `ascii` is false.
std::string piece(std::size_t bytes, bool ascii) {
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i)
    text += !ascii && bytes - text.size() >= 2 && i == 1 ? "\xc3\xa9" : std::string(1, static_cast<char>('a' + i % 26));
  return text;
}

// Str + Str for pieces on both sides of every length the joins treat apart: the bytes, the count of
// characters and whether all are ASCII are those of the joined text made whole (CPython's len and
// isascii of the sum), the bytes charged are the text's, and one byte less of bound fails with
// MemoryError and charges nothing. Once with the pool's blocks of the result's size all taken, so
// that the join finds none and goes on through the rules.
TEST(PyShortTextFastPath, ShortTextsJoinedAtEveryPieceLength) {
  const std::uint64_t saved = py_mem_limit();
  for (const bool drained : {false, true})
    for (const std::size_t x_len : {0u, 1u, 3u, 15u, 16u, 17u, 43u, 63u, 64u, 65u})
      for (const std::size_t y_len : {0u, 2u, 8u, 31u, 32u, 33u, 63u, 64u, 100u})
        for (const bool ascii : {true, false}) {
          const std::string x = piece(x_len, ascii), y = piece(y_len, true), joined = x + y;
          SCOPED_TRACE(std::to_string(x_len) + " + " + std::to_string(y_len) + (drained ? ", drained" : ""));
          const PyValue a = S(x), b = S(y), whole = S(joined);
          std::vector<PyValue> taken;  // blocks of the result's size held, so the pool has none left
          if (drained)
            for (int i = 0; i < 100; ++i) taken.push_back(S(joined));
          const std::int64_t before = py_mem_live();
          const std::uint64_t needed = py_mem_text_bytes(joined.size());
          py_mem_set_limit(static_cast<std::uint64_t>(before) + needed - 1);
          PyResult failed = py_add(a, b);
          EXPECT_EQ(py_mem_live(), before);
          py_mem_set_limit(static_cast<std::uint64_t>(before) + needed);
          PyResult made = py_add(a, b);
          py_mem_set_limit(saved);
          ASSERT_FALSE(failed);
          EXPECT_EQ(failed.error(), py_memory_error());
          ASSERT_TRUE(made);
          EXPECT_EQ(py_mem_live() - before, static_cast<std::int64_t>(needed));
          ASSERT_TRUE(made->is_str());
          EXPECT_EQ(made->str_view(), joined);
          EXPECT_EQ(made->as_str().char_count, whole.as_str().char_count);
          EXPECT_EQ(made->as_str().is_ascii, whole.as_str().is_ascii);
          EXPECT_TRUE(py_eq(*made, whole));
          made = py_none();
          EXPECT_EQ(py_mem_live(), before);
        }
  py_mem_set_limit(saved);
}

// Names that share a known name's first bytes, its length, or its slot's first word.
TEST(PyShortTextFastPath, NearNamesAreUnsupported) {
  const std::string names[] = {
      "uppe",        "upperr",      std::string("find\0", 5), std::string("\0", 1), "Find",       "isdigits",
      "endswitH",    "endswith_",   "translat",               "translatee",         "translatE",  "capitalizx",
      "capitalize_", "splitlinesX", "splitlinez",             "startswitH",         "startswithx",
  };
  for (const std::string& name : names) {
    PyResult r = method(S("abc"), name, {});
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error(), py_unsupported("str." + name)) << name;
  }
  EXPECT_EQ(show(method(S("ab"), "capitalize", {})), "'Ab'");
  EXPECT_EQ(show(method(S("ab"), "startswith", {S("a")})), "True");
  EXPECT_EQ(show(method(S("a\nb"), "splitlines", {})), "['a', 'b']");
  EXPECT_EQ(show(method(S("ab"), "translate", {D({{I('a'), S("x")}})})), "'xb'");
}

}  // namespace
}  // namespace telvar
