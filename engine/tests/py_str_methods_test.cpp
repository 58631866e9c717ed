// String methods against CPython 3.11 (expected texts made once with python3), except where the
// runtime differs on purpose: title cuts words at spaces only, capitalize upper-cases the first
// character, splitlines cuts at line feeds only, split accepts an empty separator, isdigit means
// ASCII digits, isalpha the Alphabetic property, and arguments beyond the listed ones are ignored.
//
// --- Helpers ---
// --- Method tables ---
// --- Arguments and names ---
// --- Result sizes ---
// --- translate ---
#include "runtime/str_methods.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text.h"
#include "runtime/value.h"
#include "py_test_builders.h"

namespace telvar {
namespace {

// --- Helpers ---

using namespace test_support;

// None counts as a given argument, not an absent one: strip, split and zfill answer it with a Type
// error, while find takes it as a start and searches from the beginning.
PyValue N() { return py_none(); }

// The outcome becomes one text whether it is a value or an error, so a row can expect either. A
// str result keeps its repr quotes, which tells the text '3' from the integer 3.
std::string call(std::string_view receiver, std::string_view name, const std::vector<PyValue>& args) {
  return show(py_str_method(S(receiver), name, args));
}

// The receiver is a C string read up to its first NUL, so a row cannot hold a text with a NUL
// inside. The expected text is a repr: quotes belong to it, and a backslash in the result appears
// doubled.
struct Case {
  const char* receiver;
  const char* name;
  std::vector<PyValue> args;
  const char* expected;
};

// A failing row does not stop the ones after it. The number in the message is the row's place in
// the table, found by pointer subtraction, so c has to stay a reference into the vector; a copy
// would make it meaningless.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(call(c.receiver, c.name, c.args), c.expected) << c.receiver << " ." << c.name << " #" << (&c - cases.data());
}

// --- Method tables ---

TEST(PyStrMethods, FindIndexCountCountCharactersFromStart) {
  // Starts and results count characters, and a negative start counts from the end and stops at 0:
  // -3 in "abcabc" is 3, so "bc" is found at 4, while -100 is 0 and gives 1. An empty needle is
  // found at the start itself up to the length, so 3 gives 3 in "abc" and 4 gives -1. Counting it
  // gives the characters left plus one, and 0 past the end. Other matches do not overlap: "aaaaa"
  // from 1 leaves four letters, hence 2.
  expect_cases({
      {"abc", "find", {S("")}, "0"},
      {"abc", "find", {S(""), I(3)}, "3"},
      {"abc", "find", {S(""), I(4)}, "-1"},
      {"abc", "find", {S("c"), I(100)}, "-1"},
      {"abcabc", "find", {S("bc"), I(-3)}, "4"},
      {"abcabc", "find", {S("bc"), I(-100)}, "1"},
      {"abcabc", "find", {S("bc"), N()}, "1"},
      {"abcabc", "find", {S("bc"), B(true)}, "1"},
      {"abc", "find", {S("z")}, "-1"},
      {"h\u00e9llo", "find", {S("l")}, "2"},
      {"h\u00e9llo", "find", {S("l"), I(-2)}, "3"},
      {"h\u00e9ll\U0001f600o", "find", {S("o")}, "5"},
      {"h\u00e9ll\U0001f600o", "index", {S("\U0001f600o"), I(1)}, "4"},
      {"abc", "index", {S("z")}, "Value(\"substring not found\")"},
      {"abc", "index", {S("a"), I(4)}, "Value(\"substring not found\")"},
      {"abc", "count", {S("")}, "4"},
      {"abc", "count", {S(""), I(1)}, "3"},
      {"abc", "count", {S(""), I(4)}, "0"},
      {"aaaa", "count", {S("aa")}, "2"},
      {"aaaaa", "count", {S("aa"), I(1)}, "2"},
      {"\u00e9a\u00e9a", "count", {S("a"), I(-2)}, "1"},
      {"abc", "find", {}, "Type(\"missing argument\")"},
      {"abc", "count", {I(1)}, "Type(\"a str is required\")"},
      {"abc", "index", {S("a"), F(1.0)}, "Type(\"an integer is required\")"},
      {"abc", "find", {S("a"), S("x")}, "Type(\"an integer is required\")"},
      {"abc", "find", {S("a"), I(0), S("ignored"), I(7)}, "0"},
  });
  // A start that does not fit 64 bits is refused, not clamped as the large ones that do fit are.
  EXPECT_EQ(call("abc", "find", {S("a"), pow2(70)}), "Unsupported(\"an integer beyond 64 bits\")");
  // The lowest 64-bit start has no positive counterpart, so it must be clamped to 0 without being
  // negated; the one "a" is then counted.
  EXPECT_EQ(call("abc", "count", {S("a"), I(INT64_MIN)}), "1");
}

// A mapping can change the length, so the result cannot be sized from the receiver: one sharp s
// becomes "SS", and U+0130 becomes an i with a combining dot. A capital sigma that ends a word
// lowers to the final form U+03C2, in capitalize as well as in lower. The first character of
// capitalize takes its full upper case, hence "SSen" and not "Ssen".
TEST(PyStrMethods, CaseMappings) {
  expect_cases({
      {"Hello World", "upper", {}, "'HELLO WORLD'"},
      {"Hello World", "lower", {}, "'hello world'"},
      {"@AZ[`az{", "lower", {}, "'@az[`az{'"},  // the neighbours of the letter ranges stay
      {"@AZ[`az{", "upper", {}, "'@AZ[`AZ{'"},
      {" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", "upper", {}, "' !\"#$%&\\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\\\]^_`ABCDEFGHIJKLMNOPQRSTUVWXYZ{|}~'"},
      {" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", "lower", {}, "' !\"#$%&\\'()*+,-./0123456789:;<=>?@abcdefghijklmnopqrstuvwxyz[\\\\]^_`abcdefghijklmnopqrstuvwxyz{|}~'"},
      {"stra\u00dfe", "upper", {}, "'STRASSE'"},
      {"\u00df", "upper", {}, "'SS'"},
      {"\u0130X", "lower", {}, "'i\u0307x'"},
      {"\u039f\u0394\u039f\u03a3", "lower", {}, "'\u03bf\u03b4\u03bf\u03c2'"},
      {"abc", "upper", {I(1), I(2)}, "'ABC'"},
      {"", "upper", {}, "''"},
      {"ABC", "capitalize", {}, "'Abc'"},
      {"", "capitalize", {}, "''"},
      {"\u00dfen", "capitalize", {}, "'SSen'"},
      {"\u00e9COLE \u00c9T\u00c9", "capitalize", {}, "'\u00c9cole \u00e9t\u00e9'"},
      {"\u03bf\u0394\u039f\u03a3", "capitalize", {}, "'\u039f\u03b4\u03bf\u03c2'"},
      {"1ABC", "capitalize", {}, "'1abc'"},
      {"hello world", "title", {}, "'Hello World'"},
      {"hello  wORLD", "title", {}, "'Hello  World'"},
      {" lead and trail ", "title", {}, "' Lead And Trail '"},
      {"o'neil", "title", {}, "\"O'neil\""},
      {"a\tb-c", "title", {}, "'A\\tb-c'"},
      {"\u00e9t\u00c9 \u00e0", "title", {}, "'\u00c9t\u00e9 \u00c0'"},
      {"", "title", {}, "''"},
  });
}

// The argument is a set of characters in any order, not a prefix or suffix: "xy" takes both "xx"
// and "xy" off "xxabcxy". Whole characters must be compared, since U+00E8 and U+00E9 share their
// first UTF-8 byte. An empty set strips nothing, whereas no argument strips white space. U+001F is
// not white space here, which the split and isspace rows agree on.
TEST(PyStrMethods, Strip) {
  expect_cases({
      {"  a b \t\n", "strip", {}, "'a b'"},
      {"\u00a0\u3000x\u2029", "strip", {}, "'x'"},
      {"\x1f""x\x1c""", "strip", {}, "'\\x1fx\\x1c'"},
      {"\u0085\u200ax", "lstrip", {}, "'x'"},
      {"x \u205f", "rstrip", {}, "'x'"},
      {"  x  ", "lstrip", {}, "'x  '"},
      {"  x  ", "rstrip", {}, "'  x'"},
      {"xxabcxy", "strip", {S("xy")}, "'abc'"},
      {"\u00e9\u00e9abc\u00e9", "strip", {S("\u00e9")}, "'abc'"},
      {"\u00e9\U0001f600abc\U0001f600", "lstrip", {S("\U0001f600\u00e9")}, "'abc\U0001f600'"},
      {"abc\u00e9\u00e8", "rstrip", {S("\u00e8\u00e9c")}, "'ab'"},
      {"  abc  ", "strip", {S("")}, "'  abc  '"},
      {"aaaa", "strip", {S("a")}, "''"},
      {"", "strip", {}, "''"},
      {"   ", "strip", {}, "''"},
      {"abc", "strip", {N()}, "Type(\"a str is required\")"},
      {"abc", "strip", {I(1)}, "Type(\"a str is required\")"},
  });
}

// Without a separator, runs of white space cut and no empty word comes out, so "" gives an empty
// list. With one, every occurrence cuts, so n of them give n + 1 pieces: ",a," gives three and ""
// gives one. An empty separator cuts at each character boundary, both ends included, so "ab" gives
// four pieces. For splitlines a final line feed ends the last line and opens no new one, and a
// carriage return is dropped only just before a line feed.
TEST(PyStrMethods, SplitAndSplitlines) {
  expect_cases({
      {"a b", "split", {}, "['a', 'b']"},
      {"  ", "split", {}, "[]"},
      {"", "split", {}, "[]"},
      {"  a\t\nb\u3000c\u00a0 ", "split", {}, "['a', 'b', 'c']"},
      {"a\x1f""b", "split", {}, "['a\\x1fb']"},
      {" \t\x0b\x0c\ra\r\nbc  ", "split", {}, "['a', 'bc']"},
      {"a\x08""b\x0e""c", "split", {}, "['a\\x08b\\x0ec']"},  // just outside '\t' to '\r'
      {"a,,b", "split", {S(",")}, "['a', '', 'b']"},
      {",a,", "split", {S(",")}, "['', 'a', '']"},
      {"", "split", {S(",")}, "['']"},
      {"a::b::", "split", {S("::")}, "['a', 'b', '']"},
      {"\u00e9x\u00e9", "split", {S("x")}, "['\u00e9', '\u00e9']"},
      {"ab", "split", {S("")}, "['', 'a', 'b', '']"},
      {"\u00e9\U0001f600", "split", {S("")}, "['', '\u00e9', '\U0001f600', '']"},
      {"", "split", {S("")}, "['', '']"},
      {"a b", "split", {N()}, "Type(\"a str is required\")"},
      {"a,b", "split", {S(","), I(1)}, "['a', 'b']"},
      {"x\n", "splitlines", {}, "['x']"},
      {"\n", "splitlines", {}, "['']"},
      {"a\r\nb", "splitlines", {}, "['a', 'b']"},
      {"a\r\nb\n", "splitlines", {}, "['a', 'b']"},
      {"a\rb", "splitlines", {}, "['a\\rb']"},
      {"a\n\nb", "splitlines", {}, "['a', '', 'b']"},
      {"a\u2028b\x0b""c", "splitlines", {}, "['a\u2028b\\x0bc']"},
      {"\r\n\r\n", "splitlines", {}, "['', '']"},
      {"", "splitlines", {}, "[]"},
  });
}

// join walks a str by its characters and a dict by its keys, and its error names the first item
// that is not a str. replace goes from left to right without overlap, so "aaaa" holds "aa" twice.
// An empty needle matches before each character and at the end: three characters take four
// insertions. The row with a count of 0 still replaces, because that third argument is ignored.
TEST(PyStrMethods, JoinAndReplace) {
  expect_cases({
      {"-", "join", {S("ab")}, "'a-b'"},
      {"-", "join", {L({S("x"), S("y"), S("z")})}, "'x-y-z'"},
      {"-", "join", {T({S("x")})}, "'x'"},
      {"", "join", {L({})}, "''"},
      {"\u00e9", "join", {L({S("a"), S("b")})}, "'a\u00e9b'"},
      {", ", "join", {D({{S("k"), I(1)}, {S("j"), I(2)}})}, "'k, j'"},
      {"-", "join", {L({I(1)})}, "Type(\"sequence item 0: expected str instance, int found\")"},
      {"-", "join", {L({S("a"), I(1), N()})}, "Type(\"sequence item 1: expected str instance, int found\")"},
      {"-", "join", {I(5)}, "Type(\"can only join an iterable\")"},
      {"-", "join", {}, "Type(\"join\")"},
      {"aaa", "replace", {S("a"), S("bb")}, "'bbbbbb'"},
      {"oxo", "replace", {S("o"), S("")}, "'x'"},
      {"oxo", "replace", {S("o"), S("y")}, "'yxy'"},
      {"\u00e9o\u00e9o", "replace", {S("o"), S("x")}, "'\u00e9x\u00e9x'"},
      {"abc", "replace", {S("z"), S("y")}, "'abc'"},
      {"\u00e9o\u00e9o", "replace", {S("o"), S("\u20ac")}, "'\u00e9\u20ac\u00e9\u20ac'"},
      {"aaaa", "replace", {S("aa"), S("x")}, "'xx'"},
      {"abc", "replace", {S(""), S("-")}, "'-a-b-c-'"},
      {"", "replace", {S(""), S("-")}, "'-'"},
      {"\u00e9\u00e8", "replace", {S(""), S(".")}, "'.\u00e9.\u00e8.'"},
      {"abc", "replace", {S("z"), S("y")}, "'abc'"},
      {"h\u00e9llo", "replace", {S("\u00e9l"), S("E")}, "'hElo'"},
      {"abab", "replace", {S("ab"), S("")}, "''"},
      {"abc", "replace", {S("a"), S("b"), I(0)}, "'bbc'"},
      {"abc", "replace", {S("a")}, "Type(\"missing argument\")"},
      {"abc", "replace", {I(1), S("x")}, "Type(\"a str is required\")"},
  });
  // join reads items as py_iter gives them: a set in insertion order.
  EXPECT_EQ(call("+", "join", {py_set_new({S("q"), S("p")})}), "'q+p'");
}

// When the padding is odd, the width decides which side of center gets the extra character; the
// rows fit left = pad / 2 + (pad & width & 1). "abc" in 6 has a pad of 3 and an even width, so 1
// goes left and 2 right; "ab" in 5 also has a pad of 3 but an odd width, so 2 go left and 1 right.
TEST(PyStrMethods, Padding) {
  // Only the first character of a longer fill is used, and an empty fill means a space. The fill's
  // type is checked even when the width asks for no padding, as the row with a width of 1 shows.
  // zfill puts its zeros after a leading sign, even when the sign is the whole text.
  expect_cases({
      {"abc", "center", {I(6)}, "' abc  '"},
      {"abc", "center", {I(7)}, "'  abc  '"},
      {"ab", "center", {I(5), S("*")}, "'**ab*'"},
      {"ab", "center", {I(6), S("*")}, "'**ab**'"},
      {"a", "center", {I(4), S("\u00e9")}, "'\u00e9a\u00e9\u00e9'"},
      {"\u00e9", "center", {I(3)}, "' \u00e9 '"},
      {"ab", "ljust", {I(4), S("")}, "'ab  '"},
      {"ab", "ljust", {I(5), S("xyz")}, "'abxxx'"},
      {"ab", "rjust", {I(4), S("\U0001f600")}, "'\U0001f600\U0001f600ab'"},
      {"ab", "rjust", {B(true)}, "'ab'"},
      {"ab", "center", {I(-3)}, "'ab'"},
      {"ab", "ljust", {I(-3)}, "'ab'"},
      {"ab", "rjust", {I(2)}, "'ab'"},
      {"ab", "zfill", {I(-3)}, "'ab'"},
      {"ab", "center", {}, "Type(\"width\")"},
      {"ab", "ljust", {F(2.0)}, "Type(\"an integer is required\")"},
      {"ab", "rjust", {S("5")}, "Type(\"an integer is required\")"},
      {"ab", "center", {I(5), I(1)}, "Type(\"a str is required\")"},
      {"ab", "center", {I(1), I(1)}, "Type(\"a str is required\")"},
      {"-42", "zfill", {I(5)}, "'-0042'"},
      {"+4\u00e9", "zfill", {I(5)}, "'+004\u00e9'"},
      {"42", "zfill", {I(1)}, "'42'"},
      {"42", "zfill", {I(4), S("ignored")}, "'0042'"},
      {"", "zfill", {I(3)}, "'000'"},
      {"-", "zfill", {I(3)}, "'-00'"},
      {"ab", "zfill", {}, "Type(\"zfill\")"},
      {"ab", "zfill", {N()}, "Type(\"an integer is required\")"},
  });
  // A width beyond 64 bits gives Unsupported, unlike a width that fits but makes too long a text,
  // which gives Memory.
  EXPECT_EQ(call("ab", "center", {pow2(64)}), "Unsupported(\"an integer beyond 64 bits\")");
}

// A tuple is tried in order and the first match ends the search: ("a", 1) succeeds without
// reaching the integer, while (1, "a") fails on it at once. A list is not accepted in its place.
// The match must lie wholly between the start and the end of the text, so "c" from 3 fails in
// "abc". An empty text matches at 3, the very end, but not from 4.
TEST(PyStrMethods, PrefixAndSuffix) {
  expect_cases({
      {"abc", "startswith", {S("ab")}, "True"},
      {"abc", "startswith", {S("abcd")}, "False"},
      {"abc", "startswith", {S("")}, "True"},
      {"abc", "endswith", {S("bc")}, "True"},
      {"abc", "endswith", {S("c"), I(3)}, "False"},
      {"abc", "endswith", {S(""), I(3)}, "True"},
      {"abc", "startswith", {S(""), I(4)}, "False"},
      {"abc", "startswith", {S(""), I(100)}, "False"},
      {"abc", "startswith", {T({S("x"), S("a")})}, "True"},
      {"abc", "startswith", {T({S("a"), I(1)})}, "True"},
      {"abc", "startswith", {T({I(1), S("a")})}, "Type(\"a str is required\")"},
      {"abc", "startswith", {T({})}, "False"},
      {"abc", "endswith", {T({S("x"), S("bc")})}, "True"},
      {"h\u00e9llo", "startswith", {S("llo"), I(2)}, "True"},
      {"h\u00e9llo", "startswith", {S("\u00e9l"), I(-4)}, "True"},
      {"h\u00e9llo", "endswith", {T({S("\u00e9"), S("lo")}), I(-2)}, "True"},
      {"abc", "startswith", {S("b"), N()}, "False"},
      {"abc", "startswith", {I(1)}, "Type(\"a str is required\")"},
      {"abc", "endswith", {L({S("c")})}, "Type(\"a str is required\")"},
      {"abc", "startswith", {}, "Type(\"missing argument\")"},
      {"abc", "startswith", {S("a"), F(1.5)}, "Type(\"an integer is required\")"},
  });
}

// The empty text is True for isascii and False for the other classes tried on it. isupper and
// islower need at least one cased character and none of the opposite case, so "A1" passes and "12"
// does not. U+0345 is a combining mark and U+00AA has no upper case; they pass through their
// Unicode properties alone.
TEST(PyStrMethods, CharacterClasses) {
  expect_cases({
      {"0123", "isdigit", {}, "True"},
      {"\u00b2", "isdigit", {}, "False"},
      {"\u0663", "isdigit", {}, "False"},
      {"", "isdigit", {}, "False"},
      {"", "isascii", {}, "True"},
      {"abc\x7f""", "isascii", {}, "True"},
      {"ab\u00e9", "isascii", {}, "False"},
      {"ab\u00e9\u4e2d", "isalpha", {}, "True"},
      {"ab1", "isalpha", {}, "False"},
      {"", "isalpha", {}, "False"},
      {"\u0345", "isalpha", {}, "True"},
      {"A1", "isupper", {}, "True"},
      {"12", "isupper", {}, "False"},
      {"\u00c9T\u00c9", "isupper", {}, "True"},
      {"ABc", "isupper", {}, "False"},
      {"a1", "islower", {}, "True"},
      {"aB", "islower", {}, "False"},
      {"", "islower", {}, "False"},
      {"\u00aa", "islower", {}, "True"},
      {" \t\u3000\u2028", "isspace", {}, "True"},
      {"\x1f""", "isspace", {}, "False"},
      {"", "isspace", {}, "False"},
      {" x", "isspace", {}, "False"},
  });
}

// --- Arguments and names ---

TEST(PyStrMethods, UnknownNamesAreUnsupported) {
  // Names must match exactly, case and length included, so "Upper" and "joinx" find nothing. The
  // error carries the name asked for, even an empty one.
  for (const char* name : {"format", "rfind", "casefold", "isnumeric", "", "Upper", "joinx"})
    EXPECT_EQ(call("abc", name, {}), std::string("Unsupported(\"str.") + name + "\")") << name;
}

// Results equal to the receiver hand back the same text rather than a copy.
TEST(PyStrMethods, UnchangedResultsShareTheReceiver) {
  // This one value is compared by identity below; an equal text made by another S call would not
  // show that the result was shared.
  const PyValue s = S("abc");
  const struct {
    const char* name;
    std::vector<PyValue> args;
  } cases[] = {
      {"strip", {}}, {"rstrip", {S("x")}}, {"zfill", {I(3)}}, {"center", {I(2), S("x")}},
      {"replace", {S("z"), S("y")}}, {"join", {L({s})}},
  };
  for (const auto& c : cases) {
    // For join the text handed back is the single list item, not the receiver, so s goes in
    // through the arguments and the separator is a text of its own.
    auto r = py_str_method(c.name == std::string_view("join") ? S("-") : s, c.name, c.args);
    ASSERT_TRUE(r) << c.name;
    EXPECT_TRUE(r->same_object(s)) << c.name;
  }
}

// --- Result sizes ---

TEST(PyStrMethods, EnormousResultsFailBeforeAllocating) {
  // A memory error shows as its bare kind, without the parentheses and message of the other
  // errors.
  const std::string memory = "Memory";
  const std::int64_t limit = static_cast<std::int64_t>(k_str_max_chars);
  EXPECT_EQ(call("ab", "center", {I(limit + 1)}), memory);
  // The largest 64-bit width leaves no room for adding to it, so the check must hold without the
  // sum wrapping round.
  EXPECT_EQ(call("ab", "ljust", {I(INT64_MAX)}), memory);
  EXPECT_EQ(call("ab", "rjust", {I(limit + 1), S("\u00e9")}), memory);
  EXPECT_EQ(call("-1", "zfill", {I(limit + 1)}), memory);

  const std::string thousand(1000, 'a');
  const std::string big(1u << 20, 'b');
  EXPECT_EQ(call(thousand, "replace", {S("a"), S(big)}), memory);     // 2^30 characters
  // The empty needle matches 1001 times here, once before each character and once at the end.
  EXPECT_EQ(call(thousand, "replace", {S(""), S(big)}), memory);
  // 1024 insertions of 2^18 characters plus the 1023 characters themselves.
  EXPECT_EQ(call(std::string(1023, 'a'), "replace", {S(""), S(std::string(1u << 18, 'c'))}), memory);
  // The 300 items are copies of one value, so the input stays small while the result would need
  // 300 * 2^20 characters and 299 commas.
  EXPECT_EQ(call(",", "join", {L(std::vector<PyValue>(300, S(big)))}), memory);
  // All the items are empty, so the size comes from the separators alone: 299 * 2^20 characters.
  EXPECT_EQ(call(big, "join", {L(std::vector<PyValue>(300, S("")))}), memory);
  // Each mapped text is well within the limit by itself; it is the sum over a thousand characters
  // that must be refused.
  EXPECT_EQ(show(py_str_translate(S(thousand), D({{I('a'), S(big)}}))), memory);

  // Just inside the limit nothing fails.
  const std::vector<PyValue> width = {I(1 << 20)};
  auto padded = py_str_method(S("ab"), "ljust", width);
  ASSERT_TRUE(padded);
  EXPECT_EQ(padded->as_str().char_count, 1u << 20);
}

// --- translate ---

TEST(PyStrTranslate, MapsDropsAndInserts) {
  // Keys are character codes, so the str key "a" does not match 97. A str value is inserted, an
  // integer stands for the character with that code, and None or "" drops the character: 97 to
  // "xy" and 98 to None turn "abc" into "xyc". A bool matches as a key but is refused as a value.
  // The table is consulted only when there is a character to map, so an empty receiver accepts
  // even the integer 5.
  const struct {
    const char* receiver;
    PyValue table;
    const char* expected;
  } cases[] = {
      {"abc", D({{I(97), S("xy")}, {I(98), N()}}), "'xyc'"},
      {"abc", D({{I(97), I(0x20AC)}, {I(99), S("")}}), "'\u20acb'"},
      {"h\u00e9", D({{I(0xE9), I('e')}, {I('h'), I(0x1F600)}}), "'\U0001f600e'"},
      // Keys equal to the code by Python equality match too; the first equal key wins.
      {"\x01""a", D({{B(true), S("one")}, {F(97.0), S("A")}, {I(97), S("late")}}), "'oneA'"},
      {"abc", D({}), "'abc'"},
      {"abc", D({{S("a"), S("x")}, {N(), S("y")}}), "'abc'"},
      {"", I(5), "''"},
      {"a", I(5), "Type(\"unsupported operand for translate\")"},
      {"a", L({}), "Type(\"unsupported operand for translate\")"},
      {"ab", D({{I(98), B(true)}}), "Type(\"character mapping must return integer, None or str\")"},
      {"ab", D({{I(98), F(98.0)}}), "Type(\"character mapping must return integer, None or str\")"},
      {"a", D({{I(97), I(0x110000)}}), "Value(\"chr() arg not in range\")"},
      {"a", D({{I(97), I(-1)}}), "Value(\"chr() arg not in range\")"},
      {"a", D({{I(97), I(0xD800)}}), "Value(\"chr() arg not in range\")"},
      {"a", D({{I(97), pow2(80)}}), "Value(\"chr() arg not in range\")"},
      // The first error in character order decides.
      {"ab", D({{I(98), B(true)}, {I(97), I(-1)}}), "Value(\"chr() arg not in range\")"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(show(py_str_translate(S(c.receiver), c.table)), c.expected) << c.receiver << " " << py_repr(c.table);
}

// Each character comes back 200 times, so a mapping that is remembered after its first use has to
// give the same answer on every later one, for drops as well as for replacements.
TEST(PyStrTranslate, LongTextUsesEachMappingConsistently) {
  std::string text;
  std::string want;
  for (int i = 0; i < 200; ++i) {
    // Of these four characters two survive: b is dropped by None and the space by an empty text,
    // while the others become their capitals.
    text += "ab\u00e9 ";
    want += "A\u00c9";
  }
  const PyValue table = D({{I('a'), S("A")}, {I('b'), N()}, {I(0xE9), I(0xC9)}, {I(' '), S("")}});
  auto r = py_str_translate(S(text), table);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->str_view(), want);
}

}  // namespace
}  // namespace telvar
