// Benchmarks of the runtime's hot paths, called through the same C++ functions the evaluator and the
// model use, each result taken as the runtime's callers take it (a PyResult). Each case names one
// operation; bench/compare runs the same operation in CPython and prints both. Operands are built
// before the timed loop, and every case checks once that its operation succeeds, so a failure path
// is never what gets measured.
//
// Operations of a few nanoseconds are written out k_per_loop times per iteration of the timing loop
// (the counter "per_loop" says how many); bench/compare subtracts the cost of an empty iteration
// (the case loop_overhead) and divides, as it does with CPython's statement.
//
// --- Helpers ---
// --- Int and Float ---
// --- Big integers ---
// --- Fractions ---
// --- Strings ---
// --- Lists ---
// --- Dicts ---
// --- format() ---
// --- Regular expressions ---
// --- Multi-precision floats ---
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <span>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/arith.h"
#include "runtime/bigint.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"
#include "runtime/meter.h"
#include "runtime/methods.h"
#include "runtime/text.h"
#include "runtime/value.h"
#ifdef TELVAR_BENCH_FORMAT
#include "runtime/modules/pyfmt.h"
#endif
#ifdef TELVAR_BENCH_REGEX
#include "runtime/modules/pyre.h"
#endif
#ifdef TELVAR_BENCH_MPF
#include "mpmath/pympf.h"
#endif

namespace telvar::bench {
namespace {

// --- Helpers ---

// The work meter counts as it does under a budgeted solve: a finite limit that is never reached.
class MeterOn {
 public:
  MeterOn() { py_work_set_limit(py_work_count() + (std::uint64_t{1} << 60)); }
  ~MeterOn() { py_work_set_limit(UINT64_MAX); }
  MeterOn(const MeterOn&) = delete;
  MeterOn& operator=(const MeterOn&) = delete;
};

// Copies of the operation per iteration of the timing loop, written out (no inner loop).
constexpr int k_per_loop = 16;

// `op` written out k_per_loop times per iteration. Flattened so that each copy is inline, as the
// statement is on CPython's side and as the operations are at the runtime's own callers: otherwise
// the compiler makes each copy a call of the case's lambda, and the harness's call is timed too.
// The lambda is taken by value, so the operands' addresses it holds stay in registers (as a frame's
// base does in the evaluator) and are not read back from the lambda after every copy.
template <class Op, std::size_t... I>
[[gnu::flatten]] void run_written_out(benchmark::State& state, Op op, std::index_sequence<I...>) {
  for (auto _ : state) ((op(), static_cast<void>(I)), ...);
}
template <class Op>
void written_out(benchmark::State& state, Op op) {
  run_written_out(state, op, std::make_index_sequence<k_per_loop>());
  state.counters["per_loop"] = k_per_loop;
}

// An empty iteration of the timing loop, for bench/compare to subtract.
void loop_overhead(benchmark::State& state) {
  for (auto _ : state) benchmark::ClobberMemory();
}
BENCHMARK(loop_overhead);

// Runs `op` once before timing; false (and the case marked as failed) when it does not succeed.
template <class Op>
bool works(benchmark::State& state, Op op) {
  PyResult r = op();
  if (r) return true;
  state.SkipWithError(py_error_debug_fmt(r.error()).c_str());
  return false;
}

// A binary operator timed on fixed operands.
template <PyResult (*Fn)(const PyValue&, const PyValue&)>
void binary(benchmark::State& state, PyValue a, PyValue b) {
  MeterOn meter;
  if (!works(state, [&] { return Fn(a, b); })) return;
  written_out(state, [&] {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    PyResult r = Fn(a, b);
    benchmark::DoNotOptimize(r);
  });
}

// receiver.name(args) timed.
void method(benchmark::State& state, const PyValue& receiver, std::string_view name, std::vector<PyValue> args) {
  MeterOn meter;
  if (!works(state, [&] { return py_call_method(receiver, name, args); })) return;
  written_out(state, [&] {
    PyResult r = py_call_method(receiver, name, args);
    benchmark::DoNotOptimize(r);
  });
}

// base ** exponent (+ 1 when `plus_one`), exactly: the operands of the big-integer cases.
PyValue big_power(unsigned long base, unsigned long exponent, bool plus_one = false) {
  Mpz z;
  mpz_ui_pow_ui(z.raw(), base, exponent);
  if (plus_one) mpz_add_ui(z.raw(), z.raw(), 1);
  return py_int_from_bigint_take(z.raw());
}

// 1000 pseudo-random values below 100000, the same sequence bench/compare builds in CPython.
std::vector<std::int64_t> shuffled_ints() {
  std::vector<std::int64_t> out;
  std::uint64_t x = 12345;
  for (int i = 0; i < 1000; ++i) {
    x = (x * 1103515245 + 12345) % 2147483648u;
    out.push_back(static_cast<std::int64_t>(x % 100000));
  }
  return out;
}

PyValue int_list(const std::vector<std::int64_t>& values) {
  std::vector<PyValue> items;
  for (std::int64_t v : values) items.push_back(py_int(v));
  return py_list_new(std::move(items));
}

// --- Int and Float ---

void int_add(benchmark::State& s) { binary<py_add>(s, py_int(12345), py_int(678)); }
void int_sub(benchmark::State& s) { binary<py_sub>(s, py_int(12345), py_int(678)); }
void int_mul(benchmark::State& s) { binary<py_mul>(s, py_int(12345), py_int(678)); }
void int_floordiv(benchmark::State& s) { binary<py_floordiv>(s, py_int(-12345), py_int(678)); }
void int_mod(benchmark::State& s) { binary<py_mod>(s, py_int(-12345), py_int(678)); }
void int_truediv(benchmark::State& s) { binary<py_truediv>(s, py_int(12345), py_int(678)); }
void int_lt(benchmark::State& s) { binary<py_lt>(s, py_int(12345), py_int(678)); }
void float_add(benchmark::State& s) { binary<py_add>(s, py_float(1.5), py_float(2.25)); }
void float_mul(benchmark::State& s) { binary<py_mul>(s, py_float(1.5), py_float(2.25)); }
void float_truediv(benchmark::State& s) { binary<py_truediv>(s, py_float(1.5), py_float(2.25)); }
void float_lt(benchmark::State& s) { binary<py_lt>(s, py_float(1.5), py_float(2.25)); }
void int_float_add(benchmark::State& s) { binary<py_add>(s, py_int(3), py_float(2.25)); }
BENCHMARK(int_add);
BENCHMARK(int_sub);
BENCHMARK(int_mul);
BENCHMARK(int_floordiv);
BENCHMARK(int_mod);
BENCHMARK(int_truediv);
BENCHMARK(int_lt);
BENCHMARK(float_add);
BENCHMARK(float_mul);
BENCHMARK(float_truediv);
BENCHMARK(float_lt);
BENCHMARK(int_float_add);

// --- Big integers ---

// 3**2095 and 7**1183 have 1000 digits; 3**20959 and 7**11833 have 10000.
void bigint_mul_1000(benchmark::State& s) { binary<py_mul>(s, big_power(3, 2095), big_power(7, 1183)); }
void bigint_mul_10000(benchmark::State& s) { binary<py_mul>(s, big_power(3, 20959), big_power(7, 11833)); }
void bigint_add_1000(benchmark::State& s) { binary<py_add>(s, big_power(3, 2095), big_power(7, 1183)); }

// Within the 4300-digit limit of integer text conversion.
void bigint_str_4000(benchmark::State& state) {
  const PyValue x = big_power(3, 8383, true);
  for (auto _ : state) {
    auto text = py_bigint_to_decimal(x.as_mpz());
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(bigint_mul_1000);
BENCHMARK(bigint_mul_10000);
BENCHMARK(bigint_add_1000);
BENCHMARK(bigint_str_4000);

#ifdef TELVAR_BENCH_FORMAT
// Beyond the digit limit, through the formatter's unlimited text.
void bigint_str_10000(benchmark::State& state) {
  const PyValue x = big_power(3, 20959, true);
  for (auto _ : state) {
    std::string text = pyfmt_bigint_text(x.as_mpz());
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(bigint_str_10000);
#endif

// --- Fractions ---

PyValue fraction(std::int64_t n, std::int64_t d) { return py_fraction(ExactRational(n, d)); }

void fraction_add(benchmark::State& s) { binary<py_add>(s, fraction(355, 113), fraction(22, 7)); }
void fraction_mul(benchmark::State& s) { binary<py_mul>(s, fraction(355, 113), fraction(22, 7)); }
void fraction_lt(benchmark::State& s) { binary<py_lt>(s, fraction(355, 113), fraction(22, 7)); }
BENCHMARK(fraction_add);
BENCHMARK(fraction_mul);
BENCHMARK(fraction_lt);

// --- Strings ---

constexpr std::string_view k_sentence = "the quick brown fox jumps over the lazy dog";

void str_concat(benchmark::State& s) { binary<py_add>(s, py_str_new(k_sentence), py_str_new("!?")); }
void str_upper(benchmark::State& s) { method(s, py_str_new(k_sentence), "upper", {}); }
void str_split(benchmark::State& s) { method(s, py_str_new(k_sentence), "split", {}); }
void str_replace(benchmark::State& s) {
  method(s, py_str_new(k_sentence), "replace", {py_str_new("o"), py_str_new("0")});
}
void str_find(benchmark::State& s) { method(s, py_str_new(k_sentence), "find", {py_str_new("lazy")}); }
void str_eq(benchmark::State& state) {
  const PyValue a = py_str_new(k_sentence), b = py_str_new(k_sentence);
  written_out(state, [&] {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(py_eq(a, b));
  });
}
BENCHMARK(str_concat);
BENCHMARK(str_upper);
BENCHMARK(str_split);
BENCHMARK(str_replace);
BENCHMARK(str_find);
BENCHMARK(str_eq);

// --- Lists ---

// A fresh list grown by 1000 appends per iteration.
void list_append_1000(benchmark::State& state) {
  MeterOn meter;
  std::vector<PyValue> items;
  for (int i = 0; i < 1000; ++i) items.push_back(py_int(i));
  for (auto _ : state) {
    PyValue list = py_list_new({});
    for (const PyValue& item : items) {
      PyResult r = py_call_method(list, "append", std::span(&item, 1));
      benchmark::DoNotOptimize(r);
    }
  }
}

std::vector<std::int64_t> range_1000() {
  std::vector<std::int64_t> out;
  for (int i = 0; i < 1000; ++i) out.push_back(i);
  return out;
}

void list_index(benchmark::State& s) { method(s, int_list(range_1000()), "index", {py_int(500)}); }
void list_getitem(benchmark::State& s) { binary<py_getitem>(s, int_list(range_1000()), py_int(500)); }

void list_setitem(benchmark::State& state) {
  MeterOn meter;
  const PyValue list = int_list(range_1000()), key = py_int(500), value = py_int(7);
  if (!works(state, [&] { return py_setitem(list, key, value); })) return;
  written_out(state, [&] {
    PyResult r = py_setitem(list, key, value);
    benchmark::DoNotOptimize(r);
  });
}

// sorted() of 1000 shuffled items: the copy and the sort.
void sort_cases(benchmark::State& state, const PyValue& list) {
  MeterOn meter;
  if (!works(state, [&] { return py_sorted(list, false); })) return;
  for (auto _ : state) {
    PyResult r = py_sorted(list, false);
    benchmark::DoNotOptimize(r);
  }
}
void list_sort_int_1000(benchmark::State& s) { sort_cases(s, int_list(shuffled_ints())); }
void list_sort_float_1000(benchmark::State& s) {
  std::vector<PyValue> items;
  for (std::int64_t v : shuffled_ints()) items.push_back(py_float(static_cast<double>(v) / 7.0));
  sort_cases(s, py_list_new(std::move(items)));
}
void list_sort_str_1000(benchmark::State& s) {
  std::vector<PyValue> items;
  for (std::int64_t v : shuffled_ints()) items.push_back(py_str_new("item" + std::to_string(v)));
  sort_cases(s, py_list_new(std::move(items)));
}
BENCHMARK(list_append_1000);
BENCHMARK(list_index);
BENCHMARK(list_getitem);
BENCHMARK(list_setitem);
BENCHMARK(list_sort_int_1000);
BENCHMARK(list_sort_float_1000);
BENCHMARK(list_sort_str_1000);

// --- Dicts ---

// Keys "k0" to "k49" mapped to 0 to 49; lookups use a separate Str equal to "k25".
PyValue dict_50() {
  std::vector<PyPair> pairs;
  for (int i = 0; i < 50; ++i) pairs.emplace_back(py_str_new("k" + std::to_string(i)), py_int(i));
  return py_dict_new(std::move(pairs));
}

void dict_get(benchmark::State& s) { method(s, dict_50(), "get", {py_str_new("k25")}); }
void dict_getitem(benchmark::State& s) { binary<py_getitem>(s, dict_50(), py_str_new("k25")); }
void dict_setitem(benchmark::State& state) {
  MeterOn meter;
  const PyValue dict = dict_50(), key = py_str_new("k25"), value = py_int(7);
  if (!works(state, [&] { return py_setitem(dict, key, value); })) return;
  written_out(state, [&] {
    PyResult r = py_setitem(dict, key, value);
    benchmark::DoNotOptimize(r);
  });
}
// Keys (0, "k") to (49, "k"); lookups use a separate Tuple equal to (25, "k"), held as a variable
// holds it, so each lookup meets the same key again.
void dict_getitem_tuple(benchmark::State& state) {
  std::vector<PyPair> pairs;
  for (int i = 0; i < 50; ++i) pairs.emplace_back(py_tuple_new({py_int(i), py_str_new("k")}), py_int(i));
  binary<py_getitem>(state, py_dict_new(std::move(pairs)), py_tuple_new({py_int(25), py_str_new("k")}));
}
BENCHMARK(dict_get);
BENCHMARK(dict_getitem);
BENCHMARK(dict_setitem);
BENCHMARK(dict_getitem_tuple);

// zip of 1000 Ints with 1000 Strs, as a list of pairs (list(zip(...)) is zip's own List) and as a dict
// (dict(zip(...))).
std::pair<PyValue, PyValue> zip_columns() {
  std::vector<PyValue> keys, values;
  for (int i = 0; i < 1000; ++i) {
    keys.push_back(py_int(i));
    values.push_back(py_str_new("v" + std::to_string(i)));
  }
  return {py_list_new(std::move(keys)), py_list_new(std::move(values))};
}
void list_zip_1000(benchmark::State& state) {
  MeterOn meter;
  const auto [a, b] = zip_columns();
  const PyValue columns[2] = {a, b};
  if (!works(state, [&] { return py_zip(columns); })) return;
  for (auto _ : state) {
    PyResult r = py_zip(columns);
    benchmark::DoNotOptimize(r);
  }
}
void dict_zip_1000(benchmark::State& state) {
  MeterOn meter;
  const auto [a, b] = zip_columns();
  const PyValue columns[2] = {a, b};
  // What the evaluator runs for dict(zip(a, b)).
  if (!works(state, [&] { return py_dict_zip(columns); })) return;
  for (auto _ : state) {
    PyResult r = py_dict_zip(columns);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(list_zip_1000);
BENCHMARK(dict_zip_1000);

// --- format() ---

#ifdef TELVAR_BENCH_FORMAT
void format_float_6g(benchmark::State& state) {
  const PyValue x = py_float(3.141592653589793 * 1234.5);
  if (!works(state, [&] { return pyfmt_format(x, ".6g"); })) return;
  written_out(state, [&] {
    PyResult r = pyfmt_format(x, ".6g");
    benchmark::DoNotOptimize(r);
  });
}
BENCHMARK(format_float_6g);
#endif

// --- Regular expressions ---

#ifdef TELVAR_BENCH_REGEX
void regex_search(benchmark::State& state) {
  PyResult pattern = pyre_compile(R"((\d+)-(\d+))");
  if (!pattern) {
    state.SkipWithError(py_error_debug_fmt(pattern.error()).c_str());
    return;
  }
  const PyPattern& p = py_as_pattern(*pattern);
  const PyValue subject = py_str_new("order abc-12-345 shipped on 2026-12-13");
  if (!works(state, [&] { return pyre_match(p, "search", subject, 0); })) return;
  written_out(state, [&] {
    PyResult r = pyre_match(p, "search", subject, 0);
    benchmark::DoNotOptimize(r);
  });
}
BENCHMARK(regex_search);
#endif

// --- Multi-precision floats ---

#ifdef TELVAR_BENCH_MPF
// 100 decimal digits: 336 bits, as the mpmath-like module sets for dps = 100.
constexpr std::uint64_t k_bits_100_digits = 336;

PyValue sqrt2_at_100_digits() {
  PyResult two = mp_mpf_new(py_int(2));
  if (!two) return py_none();
  PyResult r = mp_call("sqrt", std::span(&*two, 1), {});
  return r ? *r : py_none();
}

void mpf_mul(benchmark::State& state) {
  const std::uint64_t saved = mp_prec_get();
  mp_prec_set(k_bits_100_digits);
  const PyValue a = sqrt2_at_100_digits();
  PyResult pi = mp_constant("pi");
  const PyValue b = pi ? *pi : py_none();
  if (works(state, [&] { return mp_binop(a, b, "*").value_or(PyResult(py_type_error("not an mpf"))); })) {
    for (auto _ : state) {
      auto r = mp_binop(a, b, "*");
      benchmark::DoNotOptimize(r);
    }
  }
  mp_prec_restore(saved);
}

void mpf_sqrt(benchmark::State& state) {
  const std::uint64_t saved = mp_prec_get();
  mp_prec_set(k_bits_100_digits);
  const PyValue a = sqrt2_at_100_digits();
  if (works(state, [&] { return mp_call("sqrt", std::span(&a, 1), {}); })) {
    for (auto _ : state) {
      PyResult r = mp_call("sqrt", std::span(&a, 1), {});
      benchmark::DoNotOptimize(r);
    }
  }
  mp_prec_restore(saved);
}
BENCHMARK(mpf_mul);
BENCHMARK(mpf_sqrt);
#endif

}  // namespace
}  // namespace telvar::bench
