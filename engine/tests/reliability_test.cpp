// Bounds on what one request or expression may cost, and failures that must not pass for answers:
// the per-thread byte bound of runtime values, sums that stay linear, the tanh-sinh degree cap, format
// widths past the reader's bound, fsum's overflow, the JSON reader's end of input and the cut of
// echoed input in messages. Error lines are CPython 3.11's unless a row says "here".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "base/json.h"
#include "base/unicode.h"
#include "evaluator/pyeval.h"
#include "platform/platform_process.h"
#include "runtime/builtins.h"
#include "runtime/memory.h"
#include "runtime/meter.h"
#include "runtime/methods.h"
#include "runtime/modules/pyfmt.h"
#include "runtime/text.h"
#include "solve/coerce.h"
#include "solve/engine.h"
#include "driver_run.h"
#include "test_timing.h"
#include "test_paths.h"

namespace telvar {
namespace {

struct Case {
  const char* source;
  const char* expected;
};

template <std::size_t N>
void check(const Case (&cases)[N]) {
  for (const Case& c : cases) EXPECT_EQ(pyeval::pyeval_line(c.source), c.expected) << c.source;
}

// A smaller byte bound for this thread while the guard lives.
class MemLimit {
 public:
  explicit MemLimit(std::uint64_t bytes) : saved_(py_mem_limit()) { py_mem_set_limit(bytes); }
  ~MemLimit() { py_mem_set_limit(saved_); }
  MemLimit(const MemLimit&) = delete;
  MemLimit& operator=(const MemLimit&) = delete;

 private:
  std::uint64_t saved_;
};

// --- The byte bound ---

TEST(ReliabilityMemory, LimitFromTheEnvironmentText) {
  const std::pair<std::optional<std::string_view>, std::uint64_t> cases[] = {
      {std::nullopt, std::uint64_t{1} << 30},
      {"2048", 2048},
      {" 4096\t", 4096},
      {"", std::uint64_t{1} << 30},
      {"1e9", std::uint64_t{1} << 30},
      {"-5", std::uint64_t{1} << 30},
      {"12 MB", std::uint64_t{1} << 30},
      {"99999999999999999999", std::uint64_t{1} << 30},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(py_mem_limit_from_text(text), bytes) << text.value_or("unset");
}

// The lines that took gigabytes fail at once under the default bound, before anything is allocated.
TEST(ReliabilityMemory, GigabyteValuesFailBeforeAllocating) {
  const Case cases[] = {
      {"len([0]*(2**28-1))", "MemoryError"},
      {"len([0]*2**27 + [0]*2**27)", "MemoryError"},
      {"len(''.join(['ab']*(2**27)))", "MemoryError"},
      {"len(('a,'*2**25).split(','))", "MemoryError"},  // 64 MB of text, 2^25 pieces
      {"len(list('ab'*2**26))", "MemoryError"},          // 128 MB of text, 2^27 items
      {"len([0]*2**20)", "1048576"},                     // 24 MB: well inside
  };
  check(cases);
}

// Each place where a value grows asks the bound; a smaller bound shows it without gigabytes.
TEST(ReliabilityMemory, EveryGrowthPlaceAsksTheBound) {
  const MemLimit limit(1 << 20);
  const Case cases[] = {
      {"len([0]*100000)", "MemoryError"},                       // list repetition: 2.4 MB
      {"len([0]*1000)", "1000"},
      {"len('ab'*600000)", "MemoryError"},                      // text repetition
      {"len('ab'*300000 + 'cd'*300000)", "MemoryError"},        // concatenation of two halves
      {"len([0]*30000 + [1]*30000)", "MemoryError"},
      {"len(''.join(['x'*2000]*600))", "MemoryError"},          // join: 1.2 MB
      {"len(('a,'*100000).split(','))", "MemoryError"},         // 100 001 pieces
      {"len(('a b '*60000).split())", "MemoryError"},
      {"len(('a\\n'*100000).splitlines())", "MemoryError"},
      {"len(('ab'*30000).split(''))", "MemoryError"},  // here: an empty separator cuts every character
      {"len(sum([[0]*1000]*100, []))", "MemoryError"},          // sum of lists
      {"len(list('a'*100000))", "MemoryError"},                 // collecting a text's characters
      {"len('x'.ljust(2000000))", "MemoryError"},
      {"len('x'.zfill(2000000))", "MemoryError"},
      {"len(('ab'*1000).replace('a', 'x'*1100))", "MemoryError"},
      {"len(itertools.combinations([0]*30, 4))", "MemoryError"},  // 27 405 tuples of 4
      {"len(mpmath.linspace(0, 1, 100000))", "MemoryError"},
  };
  check(cases);
}

TEST(ReliabilityMemory, AppendsStopAtTheBoundAndDropsGiveTheBytesBack) {
  const MemLimit limit(1 << 20);
  const std::int64_t before = py_mem_live();
  {
    const PyValue list = py_list_new({});
    const PyValue item = py_str_new("x");
    PyResult r = py_none();
    std::size_t n = 0;
    for (; n < 100000 && r; ++n) r = py_list_method(list, "append", std::span(&item, 1));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), py_memory_error());
    EXPECT_LT(n, 1u << 16);  // 2^16 items take 1.5 MB of storage
    EXPECT_LE(py_mem_live(), std::int64_t{1} << 20);

    const PyValue dict = py_dict_new({});
    for (int i = 0; i < 100; ++i) {
      const PyValue kv[] = {py_int(i), item};
      ASSERT_TRUE(py_call_method(dict, "setdefault", kv));
    }
    const PyValue more = py_list_new({py_int(1), py_int(2)});
    ASSERT_TRUE(py_iadd(py_list_new({}), more));
    ASSERT_TRUE(pyeval::pyeval("len(('a,'*1000).split(',')) + len(sum([['ab']]*100, []))"));
  }
  EXPECT_EQ(py_mem_live(), before);  // every charge was given back
}

// --- Work that grew with the square of the input ---

TEST(ReliabilitySum, ListsAreJoinedOnceAndTextsRefused) {
  const Case cases[] = {
      {"len(sum([[0]]*10**5, []))", "100000"},
      {"sum([[1], [2, 3]], [0])", "[0, 1, 2, 3]"},
      {"sum([[1], [], [2]], [])", "[1, 2]"},
      {"sum(['a', 'b'], '')", "TypeError: sum() can't sum strings [use ''.join(seq) instead]"},
      {"sum([], 'x')", "TypeError: sum() can't sum strings [use ''.join(seq) instead]"},
      {"sum(['a'], start='')", "TypeError: sum() can't sum strings [use ''.join(seq) instead]"},
      {"sum(5, '')", "TypeError: 'int' object is not iterable"},  // here: the iterable is read first, as in CPython
      {"sum(['a', 'b'])", "TypeError: unsupported operand for +"},  // here: the runtime's own words
      {"sum([[1], (2,)], [])", "TypeError: unsupported operand for +"},
      {"sum([1, 'a'])", "TypeError: unsupported operand for +"},
  };
  check(cases);

  // Each item counts one unit of work, as its + did.
  const std::uint64_t start = py_work_count();
  const PyValue one = py_list_new({py_int(1)});
  ASSERT_TRUE(py_sum(py_list_new({one, one, one}), py_list_new({})));
  EXPECT_EQ(py_work_count() - start, 3u);
}

TEST(ReliabilityQuad, MaxdegreeIsCappedAtSixteen) {
  const std::string capped = pyeval::pyeval_line("mpmath.quad(lambda x: 1/x, [0, 1], maxdegree=10**9)");
  EXPECT_EQ(capped, pyeval::pyeval_line("mpmath.quad(lambda x: 1/x, [0, 1], maxdegree=16)"));
  EXPECT_NE(capped, pyeval::pyeval_line("mpmath.quad(lambda x: 1/x, [0, 1], maxdegree=15)"));
  // A converging integral is the same double from level 9 on.
  const auto quad = [](const char* f, const char* degree) {
    return pyeval::pyeval_line(std::string("mpmath.quad(lambda x: ") + f + ", [0, 1], maxdegree=" + degree + ")");
  };
  for (const char* f : {"x**2", "math.sin(400*x)", "1/(1+1e4*(x-0.3)**2)", "math.log(x)"})
    EXPECT_EQ(quad(f, "10**9"), quad(f, "9")) << f;
}

// --- Failures that answered ---

TEST(ReliabilityFormat, WidthOrPrecisionPastTheBoundIsAnError) {
  const Case cases[] = {
      {"format(1, '1048577d')", "ValueError: Too many decimal digits in format string"},  // here: CPython pads
      // CPython: MemoryError.
      {"format(1.5, '99999999999.3f')", "ValueError: Too many decimal digits in format string"},
      {"format(1, '>99999999999')", "ValueError: Too many decimal digits in format string"},
      {"format(5, '1048577')", "ValueError: Too many decimal digits in format string"},
      {"format(1.0, '.99999999999999999999f')", "ValueError: Too many decimal digits in format string"},
      {"format(1.5, '.9223372036854775808f')", "ValueError: Too many decimal digits in format string"},
      {"format(1.5, '9223372036854775808')", "ValueError: Too many decimal digits in format string"},
      {"format(1j, '1048577')", "ValueError: Too many decimal digits in format string"},
      {"format(Fraction(1, 3), '.99999999999999999999f')", "ValueError: Too many decimal digits in format string"},
      {"format(1.5, '.9223372036854775807f')", "ValueError: precision too big"},
      {"len(format(1, '1048576d'))", "1048576"},
  };
  check(cases);
  EXPECT_FALSE(pyfmt_parse_spec("1048577"));
  EXPECT_FALSE(pyfmt_parse_spec(".18446744073709551616"));
  Mpz z(1);
  EXPECT_EQ(pyfmt_format_int(z.get(), "1048577").kind, FormatIntOutcome::Kind::Error);
}

TEST(ReliabilityFsum, OverflowFailsInMathAndSumsExactlyInMpmath) {
  // mpmath rows: float(mpmath.fsum(...)) with python3-mpmath 1.3.0.
  const Case cases[] = {
      {"math.fsum([1e308, 1e308])", "OverflowError: intermediate overflow in fsum"},
      {"math.fsum([1e308]*10**6)", "OverflowError: intermediate overflow in fsum"},
      {"math.fsum([1e308, -1e308, 1e308])", "1e+308"},
      {"math.fsum([float('inf'), 1.0])", "inf"},
      {"mpmath.fsum([1e308, 1e308, -1e308])", "1e+308"},
      {"mpmath.fsum([1e308, 1e308, -1e308, -1e308, 5e-324])", "5e-324"},
      {"mpmath.fsum([1e308]*1000 + [-1e308]*999)", "1e+308"},
      {"mpmath.fsum([1e308, 1e308, -1e308, 1e-300])", "1e+308"},
      {"mpmath.fsum([float('inf'), 1e308, 1e308])", "inf"},
      {"mpmath.fsum([1e308, 1e308])", "inf"},  // here: a Float at 53 bits (mpmath: mpf 2e308)
      {"mpmath.fsum([1e308, 1e308, 'a'])", "TypeError: a number is required"},  // here: the runtime's words
  };
  check(cases);
  EXPECT_EQ(py_fsum(py_list_new({py_float(1e308), py_float(1e308)})).error(), py_fsum_overflow());
}

TEST(ReliabilityJson, NothingMayFollowTheValue) {
  auto nul = json_parse(std::string_view("{\"key\":\"nope\"}\0x", 16));
  ASSERT_FALSE(nul);
  EXPECT_EQ(nul.error().message,
            "parse error at line 1, column 15: syntax error while parsing value - unexpected NUL byte; expected end "
            "of input");
  EXPECT_FALSE(json_parse(std::string_view("[1]\0", 4)));
  EXPECT_FALSE(json_parse(std::string_view("\"a\0b\"", 5)));  // inside a text: no JSON character
  EXPECT_FALSE(json_parse(std::string_view("\0[1]", 4)));
  EXPECT_TRUE(json_parse("[1] \n"));

  auto child = platform::process_spawn(std::string(telvar::test::k_bin_dir) + "/telvar-engine", {"solve"});
  ASSERT_TRUE(child) << child.error().message;
  auto out = child->communicate(std::string("{\"key\":\"nope\",\"inputs\":{}}\0x", 29));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->status, 2);
  EXPECT_EQ(out->out, "");
}

// --- Echoed input ---

TEST(ReliabilityEcho, MessagesCutEchoedInput) {
  const std::string two_hundred(200, 'k');
  EXPECT_EQ(unicode::echo_cut(two_hundred), two_hundred);
  EXPECT_EQ(unicode::echo_cut(two_hundred + "kk"), two_hundred + "\u2026");
  std::string accents;
  for (int i = 0; i < 201; ++i) accents += "\u00e9";
  EXPECT_EQ(unicode::echo_cut(accents), accents.substr(0, 400) + "\u2026");  // characters, never half of one

  Json list = Json::array();
  for (int i = 0; i < 100000; ++i) list.push_back(Json::integer_text(std::to_string(i)));
  const std::string display = coerce_value_display(InputValue::json(list));
  EXPECT_EQ(display.substr(0, 12), "[0, 1, 2, 3,");
  EXPECT_EQ(display.substr(display.size() - 3), "\u2026");
  EXPECT_LE(display.size(), 203u);
  EXPECT_EQ(coerce_value_display(InputValue::text(std::string(300, 'x'))), "'" + std::string(200, 'x') + "\u2026'");

  // The JSON reader quotes the token it stopped in: a text that never closes is most of the input.
  const std::string open_text = "{\"key\": \"" + std::string(100000, 'x');
  EXPECT_EQ(json_parse(open_text).error().message,
            "parse error at line 1, column 100010: syntax error while parsing value - invalid string: missing closing "
            "quote; last read: '\"" + std::string(199, 'x') + "\u2026'");
  EXPECT_EQ(json_parse("[1] x").error().message,
            "parse error at line 1, column 5: syntax error while parsing value - invalid literal; last read: '1] x'; "
            "expected end of input");
}

// --- Hostile lines ---

// Joined n times with `sep` between, inside `before` and `after`.
std::string repeated(const char* before, const char* item, const char* sep, std::size_t n, const char* after) {
  std::string out = before;
  for (std::size_t k = 0; k < n; ++k) {
    if (k) out += sep;
    out += item;
  }
  return out + after;
}

// Each line ends with its error under its byte bound and gives back every byte it charged: the
// parser's nodes and stacks count against the bound like the values do.
TEST(HostileLines, EndUnderTheirBound) {
  const std::string value_error =
      "ValueError: Exceeds the limit (4300 digits) for integer string conversion; use "
      "sys.set_int_max_str_digits() to increase the limit";
  struct Row {
    std::string source;
    std::string expected;
    std::uint64_t bound;
  };
  const Row rows[] = {
      // Trees past the bound whose values would be small or never made: a 4 MB list literal ...
      {repeated("0 if True else [", "1", ",", 2'000'000, "]"), "MemoryError", 20'000'000},
      {repeated("len({", "1:1", ",", 500'000, "})"), "MemoryError", 8u << 20},
      {repeated("", "1", "<", 1'000'000, ""), "MemoryError", 8u << 20},      // one chain of comparisons
      {repeated("f(", "a", ",", 1'000'000, ")"), "MemoryError", 8u << 20},  // arguments of one call
      {"0 if True else '" + std::string(2'000'000, 'x') + "'", "MemoryError", 1u << 20},
      {repeated("", "(", "", 100'000, "1"), "SyntaxError: invalid syntax", 1u << 20},
      // ... and a tree that fits answers
      {repeated("len([", "1", ",", 1'000'000, "])"), "1000000", 256u << 20},
      // the text of an integer is its digits or the error, never a stand-in
      {"len(str(10**4300))", value_error, 1u << 30},
      {"str(2**14300) == str(2**14300 + 1)", value_error, 1u << 30},
      {"repr([1, -10**4300])", value_error, 1u << 30},
      {"10**4300", value_error, 1u << 30},
      {"int(str(10**4299 + 1)) - 10**4299", "1", 1u << 30},
      {"sum(['a', 'b'], '')", "TypeError: sum() can't sum strings [use ''.join(seq) instead]", 1u << 30},
  };
  for (const Row& row : rows) {
    const MemLimit limit(row.bound);
    const std::int64_t before = py_mem_live();
    EXPECT_EQ(pyeval::pyeval_line(row.source), row.expected) << row.source.substr(0, 40);
    EXPECT_EQ(py_mem_live(), before) << row.source.substr(0, 40);
  }
}

// A find of the fuzzer (fuzz/regressions/eval): 135 MB of text, and its repr, took 11 s under the
// sanitizers. Under the harness's 64 MB bound it ends at once: the text is refused before any of it is
// made, so asking a hundred times the text costs about as much (made, it would cost a hundred times).
TEST(HostileLines, SlowFuzzFindEndsAtOnceUnderTheHarnessBound) {
  const MemLimit limit(64u << 20);
  const std::int64_t before = py_mem_live();
  EXPECT_EQ(pyeval::pyeval_line("r'\\t\\x01\\1% 54 %'* 9690072"), "MemoryError");
  EXPECT_EQ(py_mem_live(), before);
  const double growth = test::cpu_time_ratio([] { (void)pyeval::pyeval_line("r'\\t\\x01\\1% 54 %'* 9690072"); },
                                             [] { (void)pyeval::pyeval_line("r'\\t\\x01\\1% 54 %'* 969007200"); });
  EXPECT_LT(growth, test::k_linear_growth);
}

// A lambda keeps its tree, and the tree's bytes stay charged, for as long as the lambda lives.
TEST(HostileLines, TreeBytesLiveWithTheLambda) {
  const std::int64_t before = py_mem_live();
  {
    PyResult f = pyeval::pyeval("lambda x: [x, 1, 2, 3]");
    ASSERT_TRUE(f);
    EXPECT_GT(py_mem_live(), before);
  }
  EXPECT_EQ(py_mem_live(), before);
}

// --- Texts made of other values ---

// Every writer of a text asks the byte bound as the text grows: a text that would pass it fails with
// MemoryError (here, CPython builds it), one under it reads as CPython's, and every byte charged comes
// back either way.
TEST(HostileTexts, EveryWriterStopsAtTheBound) {
  const MemLimit limit(1 << 20);
  const Case cases[] = {
      // str and repr of containers that share their items: 24 KB of values, 3 MB of text
      {"len(str([[0]*1000]*1000))", "MemoryError"},
      {"len(repr(tuple([tuple([0]*1000)]*1000)))", "MemoryError"},
      {"len(str({0: [[0]*1000]*400, 1: [[1]*1000]*400}))", "MemoryError"},
      {"[[0]*1000]*1000", "MemoryError"},  // the evaluator's own line
      {"len(format([[0]*1000]*1000))", "MemoryError"},
      {"len(repr('\\x01'*300000))", "MemoryError"},  // 300 KB of text, four bytes of repr each
      // substitutions: the template, its group references, a function's texts
      {"len(re.sub('a', 'x'*1000, 'a'*2000))", "MemoryError"},
      {"len(re.sub('(a+)', '\\\\1'*1000, 'a'*2000))", "MemoryError"},
      {"len(re.sub('a', lambda m: 'x'*1000, 'a'*2000))", "MemoryError"},
      {"len(re.sub('', '', 'a'*100000))", "MemoryError"},  // 100 001 empty matches: their records
      // case mappings that grow: U+0390 upper-cases to three characters, U+0130 lower-cases to two
      {"len(('\\u0390'*200000).upper())", "MemoryError"},
      {"len(('a' + '\\u0130'*300000).capitalize())", "MemoryError"},
      {"len(('\\u0130'*300000).lower())", "MemoryError"},
      {"len(('\\u0390 '*150000).title())", "MemoryError"},
      // the paths that asked before, in the same table
      {"len(', '.join([str([0]*1000)]*400))", "MemoryError"},
      {"len('ab'*600000)", "MemoryError"},
      {"len(('ab'*1000).replace('a', 'x'*1100))", "MemoryError"},
      {"len('x'.ljust(2000000))", "MemoryError"},
      // messages that quote a value
      {"[].index([[0]*1000]*1000)", "MemoryError"},
      {"{}[tuple([tuple([0]*1000)]*1000)]", "MemoryError"},
      {"float('\\x01'*300000)", "MemoryError"},
      // under the bound, CPython's texts
      {"len(str({0: [[0]*100]*40, 1: [[1]*100]*40}))", "24170"},
      {"len(format([[0]*100]*100))", "30200"},
      {"len(repr('\\x01'*150000))", "600002"},
      {"len(re.sub('(a+)', '\\\\1'*10, 'a'*2000))", "20000"},
      {"len(re.sub('a', lambda m: 'x'*100, 'a'*2000))", "200000"},
      {"len(('\\u0390'*100000).upper())", "300000"},
      {"len(('a' + '\\u0130'*100000).capitalize())", "200001"},
      {"str({1: 'a', 'b': (2,)})", "\"{1: 'a', 'b': (2,)}\""},
      {"repr('\\x01a\\'\"')", "'\\'\\\\x01a\\\\\\'\"\\''"},
      {"re.sub('(a)', '\\\\1\\\\1', 'aba')", "'aabaa'"},
      {"re.sub('', '-', 'ab')", "'-a-b-'"},
      {"{}[(1, 2)]", "KeyError: (1, 2)"},
      {"[].index([1])", "ValueError: [1] is not in list"},
      {"float('x\\x01')", "ValueError: could not convert string to float: 'x\\x01'"},
  };
  for (const Case& c : cases) {
    const std::int64_t before = py_mem_live();
    EXPECT_EQ(pyeval::pyeval_line(c.source), c.expected) << c.source;
    EXPECT_EQ(py_mem_live(), before) << c.source;
  }
  // An expression shares its parts: each step doubles the text, not the expression.
  // (x + 1)**(x + 1) taken to its own power 2^(2^n) times.
  const auto powers = [](int n) {
    std::string t = "lambda e: e**e";
    for (int i = 0; i < n; ++i) t = "t(" + t + ")";
    return "len(str((lambda t: (" + t + ")(sympy.S('x+1')))(lambda f: lambda x: f(f(x)))))";
  };
  EXPECT_EQ(pyeval::pyeval_line(powers(5)), "MemoryError");  // 2^32 copies of x + 1
  EXPECT_EQ(pyeval::pyeval_line(powers(4)), "720890");
}

// The writers that never fail give the text as far as the bound let it grow.
TEST(HostileTexts, MessagesAndUncheckedFormsStopAtTheBound) {
  const MemLimit limit(1 << 20);
  PyResult big = pyeval::pyeval("[[0]*1000]*1000");
  ASSERT_TRUE(big);
  const std::string text = py_repr(*big);
  EXPECT_GT(text.size(), 900'000u);
  EXPECT_LE(py_mem_text_bytes(text.size()), std::size_t{1} << 20);
  EXPECT_EQ(py_repr_quoted(*big).error(), py_memory_error());
  EXPECT_EQ(py_key_error_of(*big), py_memory_error());
}

// --- Runs of the driver, measured ---

// AddressSanitizer reserves terabytes of addresses and keeps freed blocks a while: under it a child can
// run under no address-space cap, and its resident memory says nothing of the program's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool k_sanitized = true;
#else
constexpr bool k_sanitized = false;
#endif
#else
constexpr bool k_sanitized = false;
#endif

// A run of a telvar-engine verb with its peak resident memory. The child runs under `ulimit -v` (4 GiB)
// so that a fault cannot take the machine's memory; the input comes from a file. A spawned child starts
// with its parent's peak as its own, so the engine's peak is known only where it passes this process's.
struct MeasuredRun {
  int status = -1;
  std::string out;
  std::string err;
  std::size_t peak_bytes = 0;
  std::size_t parent_peak_bytes = 0;
  bool peak_is_the_engines() const { return peak_bytes > parent_peak_bytes; }
};

// Run among the other tests of this program (not alone, as ctest runs it), the peak measured is this
// process's own and says nothing of the engine.
constexpr const char* k_peak_hidden = "this process's own peak hides the engine's; run the test alone: ";

MeasuredRun run_measured(const std::string& verb, const std::string& input, const std::string& env = {},
                         const char* limit_kb = "4194304") {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "hostile-run-XXXXXX").string();
  const fs::path folder = ::mkdtemp(pattern.data());
  const auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::ofstream(folder / "in", std::ios::binary) << input;
  const std::string engine = std::string(telvar::test::k_bin_dir) + "/telvar-engine";
  const char* script = k_sanitized ? "exec \"$0\" \"$1\"" : "ulimit -v \"$2\" && exec \"$0\" \"$1\"";
  const char* argv[] = {"sh", "-c", script, engine.c_str(), verb.c_str(), limit_kb, nullptr};
  std::vector<std::string> env_texts;
  for (char** e = environ; *e; ++e) env_texts.emplace_back(*e);
  if (!env.empty()) env_texts.push_back(env);
  std::vector<char*> envp;
  for (std::string& e : env_texts) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, (folder / "in").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, (folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, (folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  MeasuredRun run;
  rusage own{};
  if (::getrusage(RUSAGE_SELF, &own) == 0) run.parent_peak_bytes = static_cast<std::size_t>(own.ru_maxrss) * 1024;
  pid_t pid = -1;
  if (::posix_spawn(&pid, "/bin/sh", &files, nullptr, const_cast<char**>(argv), envp.data()) == 0) {
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) == pid) {
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      run.peak_bytes = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
    }
  }
  posix_spawn_file_actions_destroy(&files);
  run.out = read(folder / "out");
  run.err = read(folder / "err");
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return run;
}

// The line that built a 3 GB text at 5.9 GB resident ends with MemoryError near its bound: four times the
// bound takes less than three times the bound's difference more (the text as it grew, and its Str).
TEST(HostileTexts, TheGrowingTextStaysNearItsBound) {
  const std::string line = "len(str([[0]*10**4]*10**5))\n";
  const MeasuredRun small = run_measured("eval", line, "TELVAR_MEMORY_LIMIT=33554432");
  const MeasuredRun large = run_measured("eval", line, "TELVAR_MEMORY_LIMIT=134217728");
  EXPECT_EQ(small.out, "MemoryError\n");
  EXPECT_EQ(large.out, "MemoryError\n");
  if (!k_sanitized) {
    if (!small.peak_is_the_engines()) GTEST_SKIP() << k_peak_hidden << small.parent_peak_bytes;
    EXPECT_LT(large.peak_bytes, small.peak_bytes + 3 * (134217728 - 33554432)) << small.peak_bytes;
  }
}

// Under an address-space limit below what the runtime's own bound lets a text reach, the system refuses
// the allocation first: that line is a MemoryError too, and the next line is read and answered.
TEST(HostileTexts, AnAllocationTheSystemRefusesIsTheLinesMemoryError) {
  for (const char* limit_kb : {"1500000", "2900000"}) {
    const MeasuredRun run = run_measured("eval", "len(str([[0]*10**4]*10**5))\n1 + 1\n", {}, limit_kb);
    EXPECT_EQ(run.status, 0) << limit_kb << ": " << run.err;
    EXPECT_EQ(run.out, "MemoryError\n2\n") << limit_kb;
  }
}

// --- Requests of the driver ---

// A request past the bound is refused with the bound named, whatever the verb, and the rest of the input is
// left unread; one of exactly the bound is read and answered.
TEST(HostileRequests, RefusedPastTheirBoundWithItNamed) {
  const std::string request = R"({"key":"nope","inputs":{}})";
  const std::string at_bound = request + std::string(k_request_max_bytes - request.size(), ' ');
  const auto solved = test::run_engine_driver("solve", at_bound);
  EXPECT_EQ(solved.status, 0);
  EXPECT_NE(solved.out.find("\"outcome\""), std::string::npos) << solved.out;
  for (const char* verb : {"solve", "ask", "search", "figures"}) {
    const auto refused = test::run_engine_driver(verb, at_bound + " ");
    EXPECT_EQ(refused.status, 2) << verb;
    EXPECT_EQ(refused.out, "") << verb;
    EXPECT_EQ(refused.err, "telvar-engine " + std::string(verb) +
                               ": the request holds more than 16777216 bytes (16 MiB), the most a request may hold\n");
  }
}

// A verb asked for its help prints it and reads nothing; input that is no request prints no answer; a
// request without "key" names what is missing, not an unknown capability ''.
TEST(HostileRequests, HelpUnreadableInputAndAMissingKeyAreToldAsSuch) {
  for (const char* verb : {"solve", "eval", "figures"}) {
    auto child = platform::process_spawn(std::string(test::k_bin_dir) + "/telvar-engine", {verb, "--help"});
    ASSERT_TRUE(child) << child.error().message;
    // Empty input: a verb that read it would answer "not a JSON request" with status 2.
    const auto help = child->communicate("");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->status, 0) << verb;
    EXPECT_EQ(help->out.rfind(std::string("usage: telvar-engine ") + verb + " < input\n", 0), 0u) << help->out;
  }
  const auto word = test::run_engine_driver("figures", "");
  EXPECT_EQ(word.status, 2);
  EXPECT_EQ(word.out, "");
  EXPECT_NE(word.err.find("telvar-engine figures: not a JSON request: "), std::string::npos) << word.err;
  const auto solved = test::run_engine_driver("solve", R"({"ky": "orv_morans_i", "inputs": {}})");
  EXPECT_EQ(solved.status, 0);
  EXPECT_NE(solved.out.find(R"(the request has no \"key\" (the capability's key, such as 'orv_morans_i'); it holds )"
                            R"(\"ky\", \"inputs\")"),
            std::string::npos)
      << solved.out;
  // The figures of a request that names no capability are no empty list: the reason, and status 2.
  const std::pair<const char*, const char*> unnamed[] = {
      {R"({"ky": "orv_morans_i"})", "the request has no \"key\" (the capability's key, such as 'orv_morans_i'); it holds \"ky\""},
      {R"({"key": "orv_nope"})", "unknown capability 'orv_nope'"}};
  for (const auto& [request, reason] : unnamed) {
    const auto figures = test::run_engine_driver("figures", request);
    EXPECT_EQ(figures.status, 2) << request;
    EXPECT_EQ(figures.out, "") << request;
    EXPECT_EQ(figures.err, "telvar-engine figures: " + std::string(reason) + "\n");
  }
}

// `n` items joined by commas inside a request's `before` and `after`, about `bytes` long in all.
std::string request_of(std::string_view before, std::string_view item, std::size_t bytes, std::string_view after) {
  std::string out(before);
  const std::size_t n = (bytes - before.size() - after.size()) / (item.size() + 1);
  out.reserve(bytes);
  for (std::size_t k = 0; k < n; ++k) {
    if (k) out += ',';
    out += item;
  }
  return out += after;
}

// The memory a request takes grows by at most the stated multiple of its bytes, whatever it holds: four
// times the bytes against once, for the shapes that cost the reader the most per byte (short items, deep
// nesting, the rows of a matrix).
TEST(HostileRequests, MemoryStaysWithinTheStatedMultiple) {
  const std::string vector = R"({"key":"orv_mean_center_standard_distance","inputs":{"y":[1],"x":[)";
  const std::string matrix = R"({"key":"orv_morans_i","inputs":{"y":[1,2,3,4],"W":[)";
  // Written as texts: the rows of a matrix (nearly all of one number), the edges of a network.
  const std::string matrix_text = R"({"key":"orv_morans_i","inputs":{"y":[1,2,3,4],"W":")";
  const std::string edges_text = R"({"key":"orv_shimbel_index","inputs":{"edges":")";
  const std::tuple<std::string, std::string, std::string> shapes[] = {
      {vector, "1", "]}}"}, {vector, "[1]", "]}}"}, {vector, "{}", "]}}"}, {vector, "\"\"", "]}}"},
      {vector, "[[[[[[[[1]]]]]]]]", "]}}"}, {matrix, "[1]", "]}}"}, {matrix, "[[1]]", "]}}"},
      {matrix_text, "0;0;0;0;0;0;0;0", "\"}}"}, {edges_text, "0-1", "\"}}"},
  };
  constexpr std::size_t k_small = 1 << 20, k_large = 4 << 20;
  for (const auto& [before, item, after] : shapes) {
    const MeasuredRun small = run_measured("solve", request_of(before, item, k_small, after));
    const MeasuredRun large = run_measured("solve", request_of(before, item, k_large, after));
    EXPECT_EQ(small.status, 0) << item << small.err;
    EXPECT_EQ(large.status, 0) << item << large.err;
    EXPECT_NE(large.out.find("\"outcome\""), std::string::npos) << item;
    if (!k_sanitized) {
      if (!small.peak_is_the_engines()) GTEST_SKIP() << k_peak_hidden << small.parent_peak_bytes;
      EXPECT_LE(large.peak_bytes, small.peak_bytes + k_request_memory_multiple * (k_large - k_small))
          << item << ": " << small.peak_bytes << " then " << large.peak_bytes;
    }
  }
}

}  // namespace
}  // namespace telvar
