// Regular expressions: compiling through the cache, the rewriting of Python's dialect, match,
// search and full match from a position, Match methods, findall, split and sub. Expected lines were
// made once with CPython 3.11's re; rows marked "runtime" keep this runtime's own rule or wording
// where it differs from CPython on purpose.
//
// --- Helpers ---
// --- Compiling ---
// --- Matching ---
// --- Match objects ---
// --- findall and split ---
// --- sub ---
// --- Step budget and threads ---
// --- Possessive repeats of groups ---
// --- Through the evaluator ---

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "runtime/builtins.h"
#include "runtime/methods.h"
#include "runtime/text.h"
#include "evaluator/pyeval.h"
#include "runtime/modules/pyre.h"

namespace telvar {
namespace {

// --- Helpers ---

PyValue s(std::string_view text) { return py_str_new(text); }
PyValue n(std::int64_t i) { return py_int(i); }

std::string line(const PyResult& r) { return r ? py_repr(*r) : pyeval::error_line(r.error()); }

// pattern.method(*args) as the line CPython prints.
std::string call(std::string_view pattern, std::string_view method, const std::vector<PyValue>& args) {
  PyResult p = pyre_compile(pattern);
  if (!p) return line(p);
  return line(pyre_call(py_as_pattern(*p), method, args));
}

// pattern.search(text).method(*args).
std::string on_match(std::string_view pattern, std::string_view text, std::string_view method,
                     const std::vector<PyValue>& args) {
  PyResult p = pyre_compile(pattern);
  if (!p) return line(p);
  PyResult m = pyre_match(py_as_pattern(*p), "search", s(text), 0);
  if (!m || !m->is_match()) return line(m);
  return line(pyre_match_method(py_as_match(*m), method, args));
}

struct CallCase {
  const char* pattern;
  const char* method;
  std::vector<PyValue> args;
  const char* expected;
};

void expect_calls(const std::vector<CallCase>& cases) {
  for (const CallCase& c : cases)
    EXPECT_EQ(call(c.pattern, c.method, c.args), c.expected) << c.pattern << " " << c.method;
}

// --- Compiling ---

TEST(PyreCompile, PythonDialectRewritten) {
  expect_calls({
      {R"(a$)", "search", {s("a")}, "<re.Match object; span=(0, 1), match='a'>"},
      {R"(a$)", "search", {s("a\n")}, "<re.Match object; span=(0, 1), match='a'>"},
      {R"(a$)", "search", {s("a\nb")}, "None"},
      {R"((?m)a$)", "search", {s("a\nb")}, "None"},  // runtime: $ is the end of the text under every flag
      {R"(a\Z)", "search", {s("a\n")}, "None"},
      {R"(a\Z)", "search", {s("xa")}, "<re.Match object; span=(1, 2), match='a'>"},
      {R"([]a])", "findall", {s("]xa")}, "[']', 'a']"},
      {R"([a[b])", "findall", {s("a[bc")}, "['a', '[', 'b']"},
      {R"([^]])", "findall", {s("]x]")}, "['x']"},
      {R"([$^{}])", "findall", {s("a$^{}")}, "['$', '^', '{', '}']"},
      {R"(a{2})", "findall", {s("aaaaa")}, "['aa', 'aa']"},
      {R"(a{2,})", "findall", {s("aaaaa")}, "['aaaaa']"},
      {R"(a{2,3})", "findall", {s("aaaaa")}, "['aaa', 'aa']"},
      {R"(a{,2})", "fullmatch", {s("aa")}, "<re.Match object; span=(0, 2), match='aa'>"},
      {R"(a{})", "fullmatch", {s("a{}")}, "<re.Match object; span=(0, 3), match='a{}'>"},
      {R"(a{x})", "fullmatch", {s("a{x}")}, "<re.Match object; span=(0, 4), match='a{x}'>"},
      {R"(a{1,2,3})", "fullmatch", {s("a{1,2,3}")}, "<re.Match object; span=(0, 8), match='a{1,2,3}'>"},
      {R"(a{,})", "fullmatch", {s("a{,}")}, "<re.Match object; span=(0, 4), match='a{,}'>"},  // runtime
      {R"({)", "search", {s("x{")}, "<re.Match object; span=(1, 2), match='{'>"},
      {R"(x})", "search", {s("x}")}, "<re.Match object; span=(0, 2), match='x}'>"},
      {R"(\\)", "search", {s("a\\b")}, R"(<re.Match object; span=(1, 2), match='\\'>)"},
      {R"((?i)abc)", "fullmatch", {s("ABC")}, "<re.Match object; span=(0, 3), match='ABC'>"},
      {R"(\w+)", "search", {s("été!")}, "<re.Match object; span=(0, 3), match='été'>"},
  });
}

TEST(PyreCompile, Errors) {
  EXPECT_EQ(call("ab\\", "search", {s("x")}), "re.error: bad escape (end of pattern)");
  // The engine's own words follow "re.error: "; a failed text is compiled afresh next time.
  for (int k = 0; k < 2; ++k) {
    const std::string unbalanced = call("(a", "search", {s("a")});
    EXPECT_EQ(unbalanced.rfind("re.error: ", 0), 0u) << unbalanced;
    EXPECT_GT(unbalanced.size(), 10u);
  }
  EXPECT_EQ(call(R"([\Z])", "search", {s("Z")}).rfind("re.error: ", 0), 0u);  // passed on as written
  EXPECT_EQ(call(R"(a\C)", "search", {s("a")}).rfind("re.error: ", 0), 0u);   // no splitting of characters
}

TEST(PyreCompile, CacheSharesOnePayloadAndKeepsTheGivenText) {
  PyResult a = pyre_compile(R"(\d+$)");
  PyResult b = pyre_compile(R"(\d+$)");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->same_object(*b));
  EXPECT_FALSE(a->same_object(*pyre_compile(R"(\d+)")));
  EXPECT_EQ(py_repr(*a), R"(re.compile('\\d+$'))");
}

TEST(PyreCompile, GroupNamesInGroupOrder) {
  PyResult p = pyre_compile(R"((?P<year>\d{4})-(?P<mon>\d\d)(x)(?P<a>y)?)");
  ASSERT_TRUE(p);
  const PyPattern& pattern = py_as_pattern(*p);
  EXPECT_EQ(pattern.group_count, 4u);
  const PyGroupNames expected = {{"year", 1}, {"mon", 2}, {"a", 4}};
  EXPECT_EQ(pattern.group_names, expected);
}

// --- Matching ---

TEST(PyreMatch, ModesAndPositions) {
  expect_calls({
      {"a+", "search", {s("xaay")}, "<re.Match object; span=(1, 3), match='aa'>"},
      {"a+", "match", {s("xaay")}, "None"},
      {"a+", "match", {s("xaay"), n(1)}, "<re.Match object; span=(1, 3), match='aa'>"},
      {"a+", "fullmatch", {s("xaay"), n(1)}, "None"},
      {"a+", "fullmatch", {s("xaa"), n(1)}, "<re.Match object; span=(1, 3), match='aa'>"},
      {"a|ab", "fullmatch", {s("ab")}, "<re.Match object; span=(0, 2), match='ab'>"},
      {"a|ab", "fullmatch", {s("xab"), n(1)}, "<re.Match object; span=(1, 3), match='ab'>"},
      {"b|a", "match", {s("ab")}, "<re.Match object; span=(0, 1), match='a'>"},
      {"b|a", "fullmatch", {s("ba")}, "None"},
      {"(?x) a b  # letters", "match", {s("abc")}, "<re.Match object; span=(0, 2), match='ab'>"},
      {"(?x) a b  # letters", "fullmatch", {s("xab"), n(1)}, "<re.Match object; span=(1, 3), match='ab'>"},
      {"", "match", {s("abc"), n(10)}, "<re.Match object; span=(3, 3), match=''>"},
      {"a", "match", {s("abc"), n(-1)}, "<re.Match object; span=(0, 1), match='a'>"},
      {"a", "match", {s("abc"), py_bool(true)}, "None"},
      {"^a", "search", {s("ba"), n(1)}, "None"},
      {R"(\Ab)", "search", {s("ab"), n(1)}, "None"},
      {R"((?<=a)b)", "search", {s("ab"), n(1)}, "<re.Match object; span=(1, 2), match='b'>"},
      {R"(\bb)", "match", {s("ab"), n(1)}, "None"},
      {R"(\d)", "search", {s("é1")}, "<re.Match object; span=(1, 2), match='1'>"},
      {"b", "search", {s("äb")}, "<re.Match object; span=(1, 2), match='b'>"},
      {"b", "search", {s("ääb"), n(1)}, "<re.Match object; span=(2, 3), match='b'>"},
  });
}

TEST(PyreMatch, ArgumentErrors) {
  expect_calls({
      {"a", "search", {}, "TypeError: search()"},
      {"a", "sub", {s("x")}, "TypeError: sub()"},
      {"a", "search", {n(5)}, "TypeError: a str is required"},
      {"a", "sub", {s("x"), n(5)}, "TypeError: a str is required"},
      {"a", "search", {s("a"), py_float(2.0)}, "TypeError: an integer is required"},
      {"a", "findall", {s("a"), py_none()}, "TypeError: an integer is required"},
      {"a", "split", {s("a"), py_float(1.0)}, "TypeError: an integer is required"},
      {"a", "finditer", {s("a")}, "Unsupported: re.finditer"},
  });
  Mpz big;
  mpz_ui_pow_ui(big.raw(), 2, 70);
  EXPECT_EQ(call("a", "match", {s("a"), py_int_from_bigint(big.get())}), "Unsupported: an integer beyond 64 bits");
}

// --- Match objects ---

TEST(PyreMatchObject, GroupsSpansAndDicts) {
  struct Row {
    const char* pattern;
    const char* text;
    const char* method;
    std::vector<PyValue> args;
    const char* expected;
  };
  const std::vector<Row> rows = {
      {"(a)|(b)", "b", "groups", {}, "(None, 'b')"},
      {"(a)|(b)", "b", "groups", {s("")}, "('', 'b')"},
      {"(a)|(b)", "b", "group", {n(1)}, "None"},
      {"(a)|(b)", "b", "group", {}, "'b'"},
      {"(a)|(b)", "b", "span", {n(1)}, "(-1, -1)"},
      {"(a)|(b)", "b", "start", {n(1)}, "-1"},
      {"(a)|(b)", "b", "end", {n(2)}, "1"},
      {"(a)|(b)", "b", "span", {}, "(0, 1)"},
      {"(?P<x>a)(?P<y>b)?", "a", "groupdict", {}, "{'x': 'a', 'y': None}"},
      {"(?P<x>a)(?P<y>b)?", "a", "groupdict", {s("-")}, "{'x': 'a', 'y': '-'}"},
      {"(?P<x>a)(?P<y>b)?", "a", "group", {s("x")}, "'a'"},
      {"(?P<x>a)(?P<y>b)?", "a", "group", {s("z")}, "IndexError"},
      {"(?P<x>a)(?P<y>b)?", "a", "group", {n(3)}, "IndexError"},
      {"(?P<x>a)(?P<y>b)?", "a", "group", {n(-1)}, "IndexError"},
      {"(?P<x>a)(?P<y>b)?", "a", "group", {py_bool(true)}, "IndexError"},  // runtime: only Int numbers a group
      {"(?P<x>a)(?P<y>b)?", "a", "group", {n(1), s("q")}, "IndexError"},
      {"(?P<x>a)(?P<y>b)?", "a", "start", {s("q")}, "IndexError"},
      {"(a)", "a", "group", {n(0), n(1)}, "('a', 'a')"},
      {"x(é+)", "aéxéé!", "span", {n(1)}, "(3, 5)"},
      {"x(é+)", "aéxéé!", "end", {}, "5"},
      {"x(?P<e>é+)", "aéxéé!", "start", {s("e")}, "3"},
      {"a", "a", "expand", {s("x")}, "Unsupported: Match.expand"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(on_match(r.pattern, r.text, r.method, r.args), r.expected) << r.pattern << " " << r.method;
}

TEST(PyreMatchObject, SubscriptAndMethodDispatch) {
  PyResult p = pyre_compile("x(?P<e>é+)");
  ASSERT_TRUE(p);
  const std::vector<PyValue> args = {s("aéxéé!")};
  PyResult m = py_call_method(*p, "search", args);
  ASSERT_TRUE(m && m->is_match());
  EXPECT_EQ(line(py_getitem(*m, s("e"))), "'éé'");
  EXPECT_EQ(line(py_getitem(*m, n(0))), "'xéé'");
  EXPECT_EQ(line(py_getitem(*m, n(2))), "IndexError");
  EXPECT_EQ(line(py_call_method(*m, "span", {})), "(2, 5)");
  EXPECT_EQ(py_repr(*m), "<re.Match object; span=(2, 5), match='xéé'>");
}

// --- findall and split ---

TEST(PyreFindallSplit, MatchCPython) {
  expect_calls({
      {R"(\d+)", "findall", {s("a1b22")}, "['1', '22']"},
      {R"((\w)=(\d))", "findall", {s("a=1 b=2")}, "[('a', '1'), ('b', '2')]"},
      {"(a)|b", "findall", {s("ab")}, "['a', '']"},
      {"a*", "findall", {s("baaa"), n(1)}, "['aaa', '']"},
      {"", "findall", {s("éa")}, "['', '', '']"},
      {R"(\d)", "findall", {s("1a2b"), n(2)}, "['2']"},
      {",", "split", {s("a,b,,c")}, "['a', 'b', '', 'c']"},
      {",", "split", {s("a,b,,c"), n(1)}, "['a', 'b,,c']"},
      {",", "split", {s("a,b,c"), n(-1)}, "['a', 'b', 'c']"},  // runtime: CPython's -1 splits nothing
      {",", "split", {s("a,b,c"), n(5)}, "['a', 'b', 'c']"},
      {"(,)", "split", {s("a,b")}, "['a', ',', 'b']"},
      {"x", "split", {s("abc")}, "['abc']"},
      {"(x)|,", "split", {s("a,b")}, "['a', None, 'b']"},
      {"é", "split", {s("aébéc")}, "['a', 'b', 'c']"},
  });
}

TEST(PyreFindallSplit, EmptyMatchesFollowTheRuntimesWalk) {
  // runtime: an empty match right at the end of the previous match is not reported.
  expect_calls({
      {"a*", "findall", {s("baaa")}, "['', 'aaa']"},
      {"x*", "split", {s("axb")}, "['', 'a', 'b', '']"},
      {"x*", "sub", {s("-"), s("abxd")}, "'-a-b-d-'"},
  });
}

// --- sub ---

TEST(PyreSub, Templates) {
  expect_calls({
      {R"((\w+)-(\w+))", "sub", {s(R"(\2 \1)"), s("ab-cd")}, "'cd ab'"},
      {R"((\w+)-(\w+))", "sub", {s(R"(\g<2>/\g<0>)"), s("ab-cd")}, "'cd/ab-cd'"},
      {"a", "sub", {s(R"(\n)"), s("bab")}, R"('b\nb')"},
      {"a", "sub", {s(R"(\.)"), s("bab")}, R"('b\\.b')"},
      {"a", "sub", {s(R"(\t\\\é)"), s("a")}, R"('\t\\\\é')"},
      {"(?P<w>\\w)", "sub", {s(R"(<\g<w>>)"), s("ab")}, "'<a><b>'"},
      {R"((\w))", "sub", {s(R"(\g<+1>\g<01>)"), s("ab")}, "'aabb'"},
      {"", "sub", {s("-"), s("éa")}, "'-é-a-'"},
      {"(a)|b", "sub", {s(R"([\1])"), s("ab")}, "'[a][]'"},
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "sub", {s(R"(\11\10)"), s("abcdefghijk")}, "'kj'"},
      // runtime wordings and rules
      {"a", "sub", {s("x\\"), s("a")}, R"('x\\')"},
      {"a", "sub", {s(R"(\q)"), s("bab")}, R"(re.error: bad escape \q)"},
      {"a", "sub", {s(R"(\q)"), s("bbb")}, "'bbb'"},
      {R"((\w+)-(\w+))", "sub", {s(R"(\g<name>)"), s("ab-cd")}, "re.error: unknown group name 'name'"},
      {R"((\w+)-(\w+))", "sub", {s(R"(\3)"), s("ab-cd")}, "re.error: invalid group reference 3"},
      {R"((\w+)-(\w+))", "sub", {s(R"(\g<12>)"), s("ab-cd")}, "re.error: invalid group reference 12"},
      {"a", "sub", {s(R"(\g<99999999999999999999999>)"), s("a")},
       "re.error: unknown group name '99999999999999999999999'"},
      {"a", "sub", {s(R"(\g<1)"), s("a")}, "re.error: missing >"},
      {"a", "sub", {s(R"(\g>)"), s("a")}, "re.error: missing >"},
      {"a", "sub", {n(5), s("bbb")}, "'bbb'"},
      {"a", "sub", {n(5), s("abc")}, "TypeError: repl must be a str or a function"},
  });
}

TEST(PyreSub, FunctionReplacement) {
  const PyValue one = py_function_new([](std::span<const PyValue>) -> PyResult { return py_int(1); });
  EXPECT_EQ(call("a", "sub", {one, s("banana")}), "'b1n1n1'");
  // The function receives a Match over the whole subject.
  const PyValue span_of = py_function_new([](std::span<const PyValue> args) -> PyResult {
    return py_call_method(args[0], "span", {});
  });
  EXPECT_EQ(call("é+", "sub", {span_of, s("aééb")}), "'a(1, 3)b'");
  const PyValue fails = py_function_new([](std::span<const PyValue>) -> PyResult { return py_value_error("no"); });
  EXPECT_EQ(call("a", "sub", {fails, s("a")}), "ValueError: no");
}

// --- Step budget and threads ---

TEST(PyreBudget, RunawayBacktrackingFailsInsteadOfHanging) {
  const std::string text = std::string(40, 'a') + "b";
  const char* expected = "re.error: Error executing regex: Max limit for backtracking count exceeded";
  expect_calls({
      {"(a+)+$", "match", {s(text)}, expected},
      {"(a+)+$", "search", {s(text), n(3)}, expected},
      {"(a+)+$", "findall", {s(text)}, expected},
      {"(a+)+$", "split", {s(text)}, expected},
      {"(a+)+$", "sub", {s(""), s(text)}, expected},
  });
  // The thread's engine state is sound afterwards.
  EXPECT_EQ(call("(a+)+$", "search", {s("aaa")}), "<re.Match object; span=(0, 3), match='aaa'>");
}

// The compiled (JIT) search runs first; one it gives up on, for its step count or its bounded
// stack, is run again by the interpreter, whose budget and error hold.
TEST(PyreFastPath, CompiledSearchFallsBackToTheInterpreter) {
  std::uint32_t jit = 0;
  pcre2_config(PCRE2_CONFIG_JIT, &jit);
  if (!jit) GTEST_SKIP() << "PCRE2 built without JIT";
  // Past the compiled search's stack, well inside the interpreter's memory: the answer stands.
  std::string long_text;
  for (int k = 0; k < 20000; ++k) long_text += "ab";
  long_text += "c";
  EXPECT_EQ(call(R"((a|b)*c)", "match", {s(long_text)}).substr(0, 34), "<re.Match object; span=(0, 40001),");
  // runtime: the compiled search finishes this one within its own count where the interpreter alone
  // would stop for the budget, so it answers (CPython agrees); a longer run still hits the budget.
  EXPECT_EQ(call("(a+)+$", "match", {s(std::string(18, 'a') + "b")}), "None");
  EXPECT_EQ(call("(a+)+$", "match", {s(std::string(19, 'a') + "b")}),
            "re.error: Error executing regex: Max limit for backtracking count exceeded");
}

// A pattern with Unicode classes searches an ASCII text through forms compiled for ASCII texts;
// answers are those of the Unicode forms, which other texts still take.
TEST(PyreFastPath, AsciiTextsAnswerAsUnicodeOnes) {
  expect_calls({
      {R"((\d+)-(\d+))", "search", {s("order abc-12-345 shipped on 2026-12-13")},
       "<re.Match object; span=(10, 16), match='12-345'>"},
      {R"((\d+)-(\d+))", "search", {s("order abc-١٢-345 shipped")}, "<re.Match object; span=(10, 16), match='١٢-345'>"},
      {R"(\w+)", "search", {s("  __a1 b")}, "<re.Match object; span=(2, 6), match='__a1'>"},
      {R"(\W+)", "search", {s("ab, cd")}, "<re.Match object; span=(2, 4), match=', '>"},
      {R"(\s+\S)", "search", {s("a \t\x0b\x0c\r\nb")},
       "<re.Match object; span=(1, 8), match=' \\t\\x0b\\x0c\\r\\nb'>"},
      {R"(\D\d)", "search", {s("12a3")}, "<re.Match object; span=(2, 4), match='a3'>"},
      {R"(\bcat\b)", "search", {s("concat cat")}, "<re.Match object; span=(7, 10), match='cat'>"},
      {R"(\Bcat)", "search", {s("cat concat")}, "<re.Match object; span=(7, 10), match='cat'>"},
      {R"((?i)K\d)", "search", {s("xk1")}, "<re.Match object; span=(1, 3), match='k1'>"},
      {R"([\d_]+)", "search", {s("ab_12c")}, "<re.Match object; span=(2, 5), match='_12'>"},
      {R"([^\w ]+)", "search", {s("ab !?c")}, "<re.Match object; span=(3, 5), match='!?'>"},
      {R"(\d+)", "search", {s("ab12"), n(3)}, "<re.Match object; span=(3, 4), match='2'>"},
      {R"(\d+)", "match", {s("12ab")}, "<re.Match object; span=(0, 2), match='12'>"},
      {R"(\d+)", "match", {s("ab12")}, "None"},
      {R"(\w+\s\w+)", "fullmatch", {s("ab cd")}, "<re.Match object; span=(0, 5), match='ab cd'>"},
      {R"(\w+\s\w+)", "fullmatch", {s("ab cd!")}, "None"},
      {R"(\d)", "search", {s("xé1")}, "<re.Match object; span=(2, 3), match='1'>"},
      // runtime: \R keeps the Unicode forms, whose answer this is (without Unicode properties the
      // engine finds no match here).
      {R"(\R?\s)", "search", {s("_\n")}, "<re.Match object; span=(1, 2), match='\\n'>"},
  });
  // A search the ASCII form gives up on goes the Unicode form's way, to the interpreter's budget.
  EXPECT_EQ(call(R"((\w+)+$)", "match", {s(std::string(40, 'a') + "!")}),
            "re.error: Error executing regex: Max limit for backtracking count exceeded");
  EXPECT_EQ(call(R"((\w+)+$)", "match", {s(std::string(18, 'a') + "!")}), "None");
}

TEST(PyreBudget, LongTextsAndOtherThreads) {
  std::string text;
  for (int k = 0; k < 20000; ++k) text += "ab,";
  PyResult p = pyre_compile(",");
  ASSERT_TRUE(p);
  PyResult parts = pyre_split(py_as_pattern(*p), text);
  ASSERT_TRUE(parts);
  EXPECT_EQ(py_len(*parts)->as_int(), 20001);

  std::string in_thread;
  std::thread worker([&] { in_thread = call(R"(\d+)", "findall", {s("a12b345")}); });
  worker.join();
  EXPECT_EQ(in_thread, "['12', '345']");
}

// --- Possessive repeats of groups ---

// A group repeated possessively with * whose body can match nothing: the compiled search reported a
// capture from an earlier start position (and crashed after other searches on the thread), so these
// forms are searched by the interpreter alone. Expected lines: a match begins where the group takes
// no turn, so the group did not take part (made by hand; Debian's CPython 3.11.2 finds no match for
// these and is wrong there).
TEST(PyreCrash, PossessiveGroupRepeatsAfterOtherSearches) {
  // Other searches first, some deep enough to grow the thread's compiled-search stack.
  std::string long_text;
  for (int k = 0; k < 20000; ++k) long_text += "ab";
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(call(R"((a|b)*c)", "match", {s(long_text + "c")}).substr(0, 34), "<re.Match object; span=(0, 40001),");
    EXPECT_EQ(call(R"((\w+)\s(\w+))", "findall", {s("ab cd, ef gh")}), "[('ab', 'cd'), ('ef', 'gh')]");
    EXPECT_EQ(call(R"((x)(x*)(y)?)", "search", {s("  xxx")}), "<re.Match object; span=(2, 5), match='xxx'>");
  }
  const std::string text = "\rS\x0c\x7f\x1f" "as,..\x0c";
  const struct {
    const char* pattern;
    std::string text;
    const char* method;
    std::vector<PyValue> args;
    const char* expected;
  } cases[] = {
      {R"((\b(?!\w))*+\w{2})", text, "span", {}, "(5, 7)"},
      {R"((\b(?!\w))*+\w{2})", text, "span", {n(1)}, "(-1, -1)"},
      {R"((\b(?!\w))*+\w{2})", "a, bc", "groups", {}, "(None,)"},
      {R"(((?!\w))*+\w{2})", text, "groups", {}, "(None,)"},
      {R"((\b(?!\w)|q)*+(\w{2}))", text, "groups", {}, "(None, 'as')"},
      {R"((\b(?!\w)){0,}+\w{2})", text, "groups", {}, "(None,)"},
      {R"((?x) (\b(?!\w)) *+ \w{2})", text, "groups", {}, "(None,)"},
      {R"((?P<b>\B)*+\w{2})", "a, bc", "groupdict", {}, "{'b': None}"},
      // The group takes part: an empty turn at the match's start.
      {R"((,?)*+\w{2})", text, "span", {n(1)}, "(5, 5)"},
  };
  for (const auto& c : cases) EXPECT_EQ(on_match(c.pattern, c.text, c.method, c.args), c.expected) << c.pattern;
  expect_calls({
      {R"((\b(?!\w))*+(\w{2}))", "findall", {s(text + " xy,zz")}, "[('', 'as'), ('', 'xy'), ('', 'zz')]"},
      {R"((\b(?!\w))*+(\w{2}))", "sub", {s(R"([\1\2])"), s(text)}, R"('\rS\x0c\x7f\x1f[as],..\x0c')"},
  });
  // Other patterns keep the compiled search.
  std::uint32_t jit = 0;
  pcre2_config(PCRE2_CONFIG_JIT, &jit);
  if (!jit) return;
  const auto machine_code = [](std::string_view pattern) {
    PyResult p = pyre_compile(pattern);
    std::size_t size = 0;
    if (p) pcre2_pattern_info(py_as_pattern(*p).search, PCRE2_INFO_JITSIZE, &size);
    return size;
  };
  EXPECT_EQ(machine_code(R"((\b(?!\w))*+\w{2})"), 0U);
  EXPECT_GT(machine_code(R"((\b(?!\w))*\w{2})"), 0U);
  EXPECT_GT(machine_code(R"((?:ab)++c)"), 0U);
}

// --- Through the evaluator ---

TEST(PyreEval, ModuleFunctions) {
  const struct {
    const char* source;
    const char* expected;
  } cases[] = {
      {R"(re.findall(r'\d+', 'a12b345'))", "['12', '345']"},
      {R"(re.compile(r'(\w)(\d)').sub(r'\2\1', 'a1 b2'))", "'1a 2b'"},
      {R"(re.search(r'(?P<n>\d+)', 'x42').group('n'))", "'42'"},
      {R"(re.match(r'\d', 'x1'))", "None"},
      {R"(re.fullmatch(r'a.c', 'abc').span())", "(0, 3)"},
      {R"(re.split(r',', 'a,b,c', maxsplit=1))", "['a', 'b,c']"},
      {R"(re.split(r'(,)', 'a,b'))", "['a', ',', 'b']"},
      {R"(re.sub(r'\d', lambda m: str(int(m.group()) * 2), 'a1b4'))", "'a2b8'"},
      {R"(re.search(re.compile('b'), 'ab')[0])", "'b'"},
      {R"(re.compile(r'\d'))", R"(re.compile('\\d'))"},
      {R"(re.match(r'(a+)+$', 'a' * 40 + 'b'))",
       "re.error: Error executing regex: Max limit for backtracking count exceeded"},
      {R"(re.compile(5))", "TypeError: first argument must be string or compiled pattern"},
  };
  for (const auto& c : cases) EXPECT_EQ(pyeval::pyeval_line(c.source), c.expected) << c.source;
}

}  // namespace
}  // namespace telvar
