// The model's registration, its procedure runner and table, and the run-and-check wrapper, driven with
// procedures of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "runner/registration.h"
#include "platform/platform_env.h"
#include "runner/run_and_check.h"
#include "runner/runner.h"
#include "runtime/meter.h"
#include "runtime/text.h"
#include "test_paths.h"

namespace telvar::model {
namespace {

// --- Helpers ---

constexpr double k_inf = std::numeric_limits<double>::infinity();

// Sets KO_DEBUG (or removes it) for the test's scope and restores it afterwards.
class DebugEnv {
 public:
  // The old value is read in the initializer list, before the body overwrites it; the other order
  // would save the test's own value.
  explicit DebugEnv(std::optional<std::string_view> value) : saved_(platform::env_get("KO_DEBUG")) {
    platform::env_set("KO_DEBUG", value);
  }
  // A variable that was not set before is removed again, not set to an empty text, since an empty
  // KO_DEBUG counts as present. The view into saved_ is valid here because members are destroyed
  // after the destructor body.
  ~DebugEnv() { platform::env_set("KO_DEBUG", saved_ ? std::optional<std::string_view>(*saved_) : std::nullopt); }

 private:
  // This owns a copy, as the environment changes meanwhile; no value means the variable was not
  // set.
  std::optional<std::string> saved_;
};

// JSON keeps the types visible: a float 2.0, an integer 2 and a quoted text look different. A
// space follows each pair, including the last, so the expected texts end in one.
std::string outputs_text(const ProcedureOutputs& outputs) {
  std::string out;
  for (const auto& [name, value] : outputs) out += name + "=" + json_write(value) + " ";
  return out;
}

// What a wrapper call gives, and what it wrote to standard error.
struct Traced {
  ProcedureResult result;
  std::string trace;
};

// The call must finish before the captured text is taken. The braces of the return evaluate left
// to right, and the result is already held in a local. GoogleTest allows one capture of standard
// error at a time, so calls to this helper must not be nested.
template <class F>
Traced traced(F&& call) {
  testing::internal::CaptureStderr();
  ProcedureResult result = call();
  return {std::move(result), testing::internal::GetCapturedStderr()};
}

// --- Test procedures ---

thread_local int t_runs = 0;  // computes of the run-dependent procedures count their calls here

// The outputs are a float, a text, a list and a boolean, so one agreeing run exercises the
// comparison for each of these types and shows that the dict's order is kept.
V sum_compute(const V& x, const V& items) {
  ++t_runs;
  return dict_of({{"total", x + fsum(items)}, {"label", V::str("N")}, {"items", items}, {"flag", V::boolean(true)}});
}

// Changes its input list in place: the second run must still see the request's list.
V append_compute(const V& items) {
  // For the input [1.0] the length becomes 2. If a second run saw the changed list it would give
  // 3, and the residual would be 1/3 instead of 0.
  items.method("append", 99.0);
  return dict_of({{"n", len(items)}});
}

// The count shows whether a refused first run is followed by a second one.
V refuse_compute(const V&) {
  ++t_runs;
  raise(py_value_error("the transform must be row or none"));
}

// This divides by zero whatever x is. The size of x then decides how the failure is classed, which
// the tests of the first run use.
V divide_compute(const V& x) { return dict_of({{"q", x / 0}}); }

// With x = 10 the power is 1e400, beyond the largest double, so the compute fails with an overflow
// instead of returning an infinity.
V overflow_compute(const V& x) { return dict_of({{"p", pow(x, 400.0)}}); }

// A compute is expected to give a dict; this one gives a list, without raising anything.
V list_compute(const V& x) { return list_of(x); }

// One value on the first run, another on the second.
V drift_compute(const V& a, const V& b) { return dict_of({{"y", ++t_runs == 1 ? a : b}}); }

// The first run answers and the second raises, so there is a result to return but nothing to check
// it against.
V second_refuses_compute(const V& x) {
  if (++t_runs > 1) raise(py_value_error("not twice"));
  return dict_of({{"x", x}});
}

// The second run has an output that the first lacks, which counts as a disagreement.
V extra_output_compute(const V& x) {
  if (++t_runs > 1) return dict_of({{"x", x}, {"extra", x}});
  return dict_of({{"x", x}});
}

// This is the reverse case: the output missing from the second run is left out of the comparison,
// and the residual stays 0.
V fewer_outputs_compute(const V& x) {
  if (++t_runs > 1) return dict_of({{"x", x}});
  return dict_of({{"x", x}, {"only_first", V(1)}});
}

// One finite output stands beside two that are not, to show that only the latter are named.
V nan_compute(const V& x) { return dict_of({{"x", x}, {"nan", V(std::nan(""))}, {"inf", V(k_inf)}}); }

// Neither a complex number nor a nested dict can be compared, so even two identical runs fail the
// check.
V unorderable_compute(const V& x) { return dict_of({{"z", V(py_complex(1.0, 2.0))}, {"d", dict_of({{"k", x}})}}); }

// Integers have no upper bound here, so 10 to the power 400 is a valid output; it fails only when
// the check turns it into a float.
V huge_int_compute(const V& x) { return dict_of({{"big", pow(V(10), 400)}}); }

// The parameters come back as they arrived, so the outputs show what the runner filled in for
// absent inputs and for the fixed text.
V defaults_compute(const V& x, const V& fe, const V& fn, const V& grid) {
  return dict_of({{"x", x}, {"FE", fe}, {"FN", fn}, {"grid", grid}});
}

// The arguments of a row stand in the order of the compute's parameters, and one without a source
// is a required input. The row t_sum must stay first, because two tests below take it as element
// 0. The last row has no compute, to stand for a capability that is not built.
const Procedure k_test_table[] = {
    {"t_sum", guarded_compute<sum_compute>, {{"x"}, {"items"}}},
    {"t_append", guarded_compute<append_compute>, {{"items"}}},
    {"t_refuse", guarded_compute<refuse_compute>, {{"x"}}},
    {"t_divide", guarded_compute<divide_compute>, {{"x"}}},
    {"t_overflow", guarded_compute<overflow_compute>, {{"x"}}},
    {"t_list", guarded_compute<list_compute>, {{"x"}}},
    {"t_drift", guarded_compute<drift_compute>, {{"a"}, {"b"}}},
    {"t_second_refuses", guarded_compute<second_refuses_compute>, {{"x"}}},
    {"t_extra", guarded_compute<extra_output_compute>, {{"x"}}},
    {"t_fewer", guarded_compute<fewer_outputs_compute>, {{"x"}}},
    {"t_nan", guarded_compute<nan_compute>, {{"x"}}},
    {"t_unorderable", guarded_compute<unorderable_compute>, {{"x"}}},
    {"t_huge", guarded_compute<huge_int_compute>, {{"x"}}},
    {"t_defaults",
     guarded_compute<defaults_compute>,
     {{"x"}, {"FE", ArgSource::Optional}, {"FN", ArgSource::Optional}, {"WGS84", ArgSource::Text}}},
    {"t_unbuilt", nullptr, {{"x"}}},
};

// The count is reset before each call: the computes that behave differently on their second run
// would otherwise start in the wrong state, left over from an earlier test.
Traced run_test(std::string_view id, const CoercedInputs& inputs) {
  t_runs = 0;
  return traced([&] { return model_run_procedure_in(k_test_table, id, inputs); });
}

// --- Registration ---

TEST(ModelRegistration, LoadsOnceWithTheRunnerSet) {
  // Two threads ask for the model at once, and each writes its own element, so the array needs no
  // lock. The addresses are read only after both joins.
  const Model* seen[2] = {nullptr, nullptr};
  std::thread a([&] { seen[0] = &model_get(); });
  std::thread b([&] { seen[1] = &model_get(); });
  a.join();
  b.join();
  // The same address from both threads and from a later call means that one model is shared and
  // not built again.
  ASSERT_EQ(seen[0], seen[1]);
  ASSERT_EQ(seen[0], &model_get());
  const Model& model = model_get();
  EXPECT_EQ(model.procedures.size(), test::test_capability_count());
  EXPECT_EQ(model.procedure_runner, &model_run_procedure);
}

TEST(ModelRegistration, AFaultyPackIsADefect) {
  try {
    (void)model_build("{\"kinds\": 1}");
    // This line is reached only when no exception was thrown; without it, a pack that loaded
    // quietly would let the test pass.
    FAIL() << "expected a defect";
  } catch (const Defect& d) {
    // The inner message is taken from the loader itself, so the test fixes the wrapping text and
    // the quotes but not the loader's wording.
    const std::string expected =
        "the bundled model data is valid: \"" + pack_load("{\"kinds\": 1}").error().message + "\"";
    EXPECT_EQ(d.what(), expected);
  }
  try {
    (void)model_build("{\"a\" \\");  // the JSON reader's message, quoted in debug form
    FAIL() << "expected a defect";
  } catch (const Defect& d) {
    // A reverse search limited to position 0 is a test for a prefix. Only the start and the
    // closing quote are checked, since the reader's message between them is escaped.
    EXPECT_EQ(std::string(d.what()).rfind("the bundled model data is valid: \"", 0), 0u) << d.what();
    EXPECT_EQ(std::string(d.what()).back(), '"');
  }
}

// Every capability of the pack has its row, with the pack's inputs in the compute's order and FE and FN
// optional; only MGRS adds a fixed argument.
TEST(ModelProcedureTable, MatchesThePack) {
  const Model& model = model_get();
  const std::span<const Procedure> table = model_procedure_table();
  ASSERT_EQ(table.size(), model.procedures.size());
  // The table's own check must find nothing. The loop below then compares the rows directly, so an
  // error in that check cannot hide one in the table.
  EXPECT_EQ(model_table_mismatches(table, model.procedures), std::vector<std::string>());
  // Equal sizes alone could hide a duplicate beside a missing row; the set shows that the ids are
  // distinct.
  std::set<std::string_view> ids;
  for (const Procedure& row : table) ids.insert(row.id);
  EXPECT_EQ(ids.size(), table.size());
  for (const Capability& cap : model.procedures) {
    const auto row = std::find_if(table.begin(), table.end(), [&](const Procedure& p) { return p.id == cap.key; });
    // This must be a fatal assertion, as the lines below read through the iterator.
    ASSERT_NE(row, table.end()) << cap.key;
    EXPECT_NE(row->compute, nullptr) << cap.key;
    std::vector<std::string> names;
    for (const ProcedureArg& arg : row->arg_list()) {
      // A fixed text has no counterpart among the pack's inputs, so it is left out before the
      // names are compared.
      if (arg.source == ArgSource::Text) continue;
      names.emplace_back(arg.name);
      // Two booleans are compared, so it works both ways: FE and FN must be optional, and an input
      // with another name must not be.
      EXPECT_EQ(arg.source == ArgSource::Optional, arg.name == "FE" || arg.name == "FN") << cap.key;
    }
    std::vector<std::string> symbols;
    for (const InputSpec& input : cap.inputs) symbols.push_back(input.symbol);
    // The comparison includes the order, because the arguments are passed by position; two swapped
    // names would give a wrong result without any error.
    EXPECT_EQ(names, symbols) << cap.key;
  }
  // The fixed text comes third, after the two inputs of the pack.
  const auto mgrs =
      std::find_if(table.begin(), table.end(), [](const Procedure& p) { return p.id == "orv_mgrs_encode"; });
  ASSERT_EQ(mgrs->arg_list().size(), 3u);
  EXPECT_EQ(mgrs->arg_list()[2].name, "WGS84");
  EXPECT_EQ(mgrs->arg_list()[2].source, ArgSource::Text);
}

// A small pack and a table that departs from it in each way the check knows, each named by its key and
// input.
TEST(ModelProcedureTable, MismatchesNameTheKeyAndTheInput) {
  // This fills only the key and, for each input, its symbol and whether it is required; that is
  // enough for the mismatches expected below.
  const auto cap = [](std::string key, std::vector<std::pair<std::string, bool>> inputs) {
    Capability c;
    c.key = std::move(key);
    for (auto& [symbol, required] : inputs) {
      InputSpec input;
      input.symbol = symbol;
      input.required = required;
      c.inputs.push_back(std::move(input));
    }
    return c;
  };
  const Capability caps[] = {
      cap("k_same", {{"x", true}, {"FE", false}}),
      cap("k_order", {{"lat", true}, {"lon", true}}),
      cap("k_short", {{"x", true}, {"h", true}}),
      cap("k_long", {{"x", true}}),
      cap("k_optional", {{"x", true}, {"FE", false}}),
      cap("k_text", {{"x", true}}),
      cap("k_missing", {{"x", true}}),
      cap("k_twice", {{"x", true}}),
  };
  // The computes are null throughout, and k_same still passes, so an unbuilt compute is no
  // mismatch. That row also shows that a fixed text after the inputs is allowed.
  const Procedure table[] = {
      {"k_same", nullptr, {{"x"}, {"FE", ArgSource::Optional}, {"WGS84", ArgSource::Text}}},
      {"k_order", nullptr, {{"lon"}, {"lat"}}},
      {"k_short", nullptr, {{"x"}}},
      {"k_long", nullptr, {{"x"}, {"h"}}},
      {"k_optional", nullptr, {{"x"}, {"FE"}}},
      {"k_text", nullptr, {{"x"}, {"WGS84", ArgSource::Text}, {"y"}}},
      {"k_twice", nullptr, {{"x"}}},
      {"k_twice", nullptr, {{"x"}}},
      {"k_stray", nullptr, {{"x"}}},
  };
  // The messages follow the order of the pack, and rows without a capability come last. One
  // message is given per key: k_order has two arguments out of place, but only the first is named.
  const std::vector<std::string> expected = {
      "k_order: argument 1 is \"lon\" where the pack's input 1 is \"lat\"",
      "k_short: the pack's input \"h\" has no argument",
      "k_long: the argument \"h\" is no input of the pack",
      "k_optional: the input \"FE\" is optional in the pack but required in the row",
      "k_text: the argument \"y\" comes after the fixed text \"WGS84\"",
      "k_missing: no procedure row",
      "k_twice: 2 procedure rows",
      "k_stray: a procedure row of no capability in the pack",
  };
  EXPECT_EQ(model_table_mismatches(table, caps), expected);
}

// --- Runner ---

TEST(ModelRunner, FindsTheRowAndItsInputsOrIsNotHandled) {
  // These inputs are complete for t_sum, so in the rows that use them the id or the missing
  // compute is the only possible cause.
  const CoercedInputs xs = {{"x", Coerced::number(2.0)}, {"items", Coerced::vector({1.0, 2.0})}};
  const struct {
    std::string_view id;
    CoercedInputs inputs;
  } not_handled[] = {
      {"T_SUM", xs},
      {"t_sum ", xs},
      {"sum", xs},
      {"", xs},                                  // ids match byte for byte
      {"t_sum", {{"x", Coerced::number(2.0)}}},  // a required input is absent
      {"t_sum", {{"X", Coerced::number(2.0)}, {"items", Coerced::vector({})}}},
      {"t_unbuilt", xs},  // a row whose compute is not built yet
  };
  for (const auto& c : not_handled) {
    const Traced run = run_test(c.id, c.inputs);
    EXPECT_TRUE(run.result.is_not_handled()) << c.id;
    EXPECT_EQ(t_runs, 0) << c.id;  // the compute did not run
  }
  // The model's own table: an unknown id, and a capability whose compute is not built yet (while any is).
  EXPECT_TRUE(model_run_procedure("nope", xs).is_not_handled());
  // The loop stops at the first row without a compute and checks nothing when there is none. A
  // value is supplied for each argument, so a missing input cannot be the reason for the answer.
  for (const Procedure& row : model_procedure_table()) {
    if (row.compute) continue;
    CoercedInputs all;
    for (const ProcedureArg& arg : row.arg_list()) all.emplace(std::string(arg.name), Coerced::number(1.0));
    EXPECT_TRUE(model_run_procedure(std::string(row.id), all).is_not_handled()) << row.id;
    break;
  }
  // The lookup gives a pointer to the caller's own entry, not to a copy, so it is valid only as
  // long as the inputs are.
  EXPECT_EQ(model_arg_lookup(xs, "x"), &xs.at("x"));
  EXPECT_EQ(model_arg_lookup(xs, "x "), nullptr);
}

TEST(ModelRunner, OptionalInputsDefaultAndFixedTextsArePassed) {
  // The two absent optional inputs arrive as the float 0.0, and the text comes from the row, not
  // from the request.
  const Traced absent = run_test("t_defaults", {{"x", Coerced::number(1.5)}});
  ASSERT_TRUE(absent.result.is_outputs());
  EXPECT_EQ(outputs_text(absent.result.as_outputs().outputs), "x=1.5 FE=0.0 FN=0.0 grid=\"WGS84\" ");
  EXPECT_EQ(absent.result.as_outputs().residual, 0.0);
  // Giving only FN shows that inputs are matched by name: FE keeps its default and 5e5 does not
  // slide into its place.
  const Traced only_fn = run_test("t_defaults", {{"x", Coerced::number(1.5)}, {"FN", Coerced::number(5e5)}});
  ASSERT_TRUE(only_fn.result.is_outputs());
  EXPECT_EQ(outputs_text(only_fn.result.as_outputs().outputs), "x=1.5 FE=0.0 FN=500000.0 grid=\"WGS84\" ");
  EXPECT_EQ(only_fn.result.as_outputs().residual, 0.0);
}

// --- The wrapper ---

TEST(ModelRunAndCheck, AgreeingRunsGiveTheOutputsInDictOrderWithResidualZero) {
  // The variable is set so that the empty trace below means there was nothing to report, not that
  // tracing was off.
  const DebugEnv debug("1");
  // An input that no argument asks for is ignored and does not cause a refusal.
  const CoercedInputs inputs = {
      {"x", Coerced::number(1.5)}, {"items", Coerced::vector({2.0, 0.25})}, {"unused", Coerced::text("u")}};
  const Traced run = run_test("t_sum", inputs);
  ASSERT_TRUE(run.result.is_outputs());
  // The total is 1.5 + 2.0 + 0.25 = 3.75, and the order is that of the compute's dict.
  EXPECT_EQ(outputs_text(run.result.as_outputs().outputs), "total=3.75 label=\"N\" items=[2.0,0.25] flag=true ");
  EXPECT_EQ(run.result.as_outputs().residual, 0.0);
  // One run gives the answer and the second checks it; there is no third.
  EXPECT_EQ(t_runs, 2);
  EXPECT_EQ(run.trace, "");

  // A compute that changes its input list in place does not change the second run's inputs.
  const Traced appended = run_test("t_append", {{"items", Coerced::vector({1.0})}});
  ASSERT_TRUE(appended.result.is_outputs());
  EXPECT_EQ(outputs_text(appended.result.as_outputs().outputs), "n=2 ");
  EXPECT_EQ(appended.result.as_outputs().residual, 0.0);
}

TEST(ModelRunAndCheck, FailuresOfTheFirstRun) {
  const CoercedInputs x = {{"x", Coerced::number(1.0)}};
  // The same failures run with the variable set and then unset, to show that it changes the trace
  // and never the result.
  for (std::optional<std::string_view> env :
       {std::optional<std::string_view>("1"), std::optional<std::string_view>()}) {
    const DebugEnv debug(env);
    // A value error with a message is the procedure's proper answer to bad input, so the text
    // reaches the caller unchanged and nothing is traced.
    const Traced refused = run_test("t_refuse", x);
    ASSERT_TRUE(refused.result.is_error());
    EXPECT_EQ(refused.result.as_error().message, "the transform must be row or none");
    EXPECT_EQ(t_runs, 1);  // no second run
    EXPECT_EQ(refused.trace, "");

    // With an ordinary input of 1.0 a division by zero is an internal error: the result is not
    // handled, and the trace names the kind.
    const Traced divided = run_test("t_divide", x);
    EXPECT_TRUE(divided.result.is_not_handled());
    EXPECT_EQ(divided.trace, env ? "internal error: ZeroDivision\n" : "");

    const Traced listed = run_test("t_list", x);
    EXPECT_TRUE(listed.result.is_not_handled());
    EXPECT_EQ(listed.trace, "");

    // An overflow, or a division by zero beside an input far outside real data, passed the range of
    // numbers: refused by the solve, neither traced nor blamed on the engine.
    const Traced overflowed = run_test("t_overflow", {{"x", Coerced::number(10.0)}});
    ASSERT_TRUE(overflowed.result.is_past_range());
    // The list of names is empty because the compute failed before it gave any output.
    EXPECT_TRUE(overflowed.result.as_past_range().outputs.empty());
    EXPECT_EQ(overflowed.trace, "");
    // The magnitude counts and not the sign, and both very small and very large inputs qualify. On
    // the small side the limit lies between 1e-32, which is past the range, and 1e-30, which is
    // still treated as ordinary on the line that follows this loop.
    for (const double far : {1e-32, -1e32, 5e-324})
      EXPECT_TRUE(run_test("t_divide", {{"x", Coerced::number(far)}}).result.is_past_range()) << far;
    EXPECT_TRUE(run_test("t_divide", {{"x", Coerced::number(1e-30)}}).result.is_not_handled());
  }
}

TEST(ModelRunAndCheck, ResidualsOfDifferingRunsAndTheirTraces) {
  // The residual is |a − b| divided by the larger magnitude: for 2 and 1 it is 1/2. Two values
  // both below 1e-15 count as equal, so 1e-16 against 9e-16 gives 0 and not 0.89. A residual near
  // 1e-10 passes without a trace, while one near 2e-9 is reported.
  const struct {
    const char* id;
    double a, b;  // the inputs of t_drift: its first and its second run's output
    double residual;
    const char* trace;
  } cases[] = {
      {"t_drift", 1.0, 1.0000000001, 1.000000082640371e-10, ""},
      {"t_drift", 100.0, 100.0000002, 2.000000019372195e-09, "check failed: residual 0.000000002000000019372195\n"},
      {"t_drift", 0.0, 1e-15, 1.0, "check failed: residual 1\n"},  // 1e-15 is not below 1e-15
      {"t_drift", 1e-16, 9e-16, 0.0, ""},
      {"t_drift", 2.0, 1.0, 0.5, "check failed: residual 0.5\n"},
      {"t_second_refuses", 1.0, 0.0, k_inf, "check failed: residual inf\n"},
      {"t_extra", 1.0, 0.0, k_inf, "check failed: residual inf\n"},
      {"t_fewer", 1.0, 0.0, 0.0, ""},  // an output only the first run gave is not compared
  };
  const DebugEnv debug("");  // an empty value counts as present
  for (const auto& c : cases) {
    // The inputs cover the argument names of these four procedures, and each picks its own, so one
    // call serves the table.
    const Traced run =
        run_test(c.id, {{"a", Coerced::number(c.a)}, {"b", Coerced::number(c.b)}, {"x", Coerced::number(c.a)}});
    // Even an infinite residual comes with outputs: a failed check is reported through the
    // residual and does not withdraw the answer.
    ASSERT_TRUE(run.result.is_outputs()) << c.id << " " << c.b;
    EXPECT_EQ(run.result.as_outputs().residual, c.residual) << c.id << " " << c.b;
    EXPECT_EQ(run.trace, c.trace) << c.id << " " << c.b;
  }
  // The first run's outputs stand whatever the check found.
  const Traced refused = run_test("t_second_refuses", {{"x", Coerced::number(3.0)}});
  EXPECT_EQ(outputs_text(refused.result.as_outputs().outputs), "x=3.0 ");
}

TEST(ModelRunAndCheck, OutputsThatCannotBeComparedFailTheCheck) {
  const DebugEnv debug("yes");
  const CoercedInputs x = {{"x", Coerced::number(1.0)}};

  // An infinite or NaN output passed the range of numbers: it is named, never compared or answered.
  const Traced nan = run_test("t_nan", x);
  ASSERT_TRUE(nan.result.is_past_range());
  // The names come in the order of the dict, and the finite x is not among them.
  EXPECT_EQ(nan.result.as_past_range().outputs, (std::vector<std::string>{"nan", "inf"}));

  const Traced unorderable = run_test("t_unorderable", x);
  ASSERT_TRUE(unorderable.result.is_outputs());
  // Values that cannot be compared give an infinite residual, so the check fails instead of
  // passing untested.
  EXPECT_EQ(unorderable.result.as_outputs().residual, k_inf);
  EXPECT_EQ(unorderable.trace, "check failed: residual inf\n");

  const Traced huge = run_test("t_huge", x);  // float() of the int overflows: the check itself fails
  ASSERT_TRUE(huge.result.is_outputs());
  // NaN is not equal to itself, so it has to be tested with isnan. It marks a check that could not
  // be completed, where infinity marks one that found a disagreement.
  EXPECT_TRUE(std::isnan(huge.result.as_outputs().residual));
  EXPECT_EQ(huge.trace, "check error: Overflow\ncheck failed: residual NaN\n");
}

TEST(ModelRunAndCheck, TheWorkLimitInTheSecondRunFailsTheCheck) {
  const DebugEnv debug("1");
  const Procedure& sum = k_test_table[0];
  const CoercedInputs inputs = {{"x", Coerced::number(1.0)}, {"items", Coerced::vector({2.0})}};
  // The first result is made by hand, so the wrapper computes only the second run, and the limit
  // set below can act on nothing else.
  PyResult first = dict_of({{"total", V(3.0)}}).py();
  // The limit is set to the work already counted, which leaves no allowance.
  py_work_set_limit(py_work_count());  // the second run's first step passes the limit
  const Traced run = traced([&] { return orv_run_and_check(sum, std::move(first), inputs); });
  // The limit is lifted before the first fatal assertion, which would leave the test at once and
  // let later tests run with no work left.
  py_work_set_limit(UINT64_MAX);
  (void)py_work_take_limit_hit();
  ASSERT_TRUE(run.result.is_outputs());
  EXPECT_EQ(outputs_text(run.result.as_outputs().outputs), "total=3.0 ");
  EXPECT_TRUE(std::isnan(run.result.as_outputs().residual));
  EXPECT_EQ(run.trace, "check error: Unsupported(\"work limit\")\ncheck failed: residual NaN\n");
}

// A memory refusal, whether the runtime's bound or the system's (an allocation that throws), is the
// solve's refusal with its cause named, not a defect of the engine.
TEST(ModelRunAndCheck, ARefusedAllocationIsARefusalNotADefect) {
  const Procedure& sum = k_test_table[0];
  const CoercedInputs inputs = {{"x", Coerced::number(1.0)}, {"items", Coerced::vector({2.0})}};
  // The lambda needs its return type written out: it only throws, so the deduced type would be
  // void.
  PyResult thrown = run_guarded([]() -> V { throw std::bad_alloc(); });
  ASSERT_FALSE(thrown);
  // The C++ exception has become the same error value as the runtime's own refusal, so the two
  // causes cannot differ from here on.
  EXPECT_EQ(thrown.error(), py_memory_error());
  // The elements of a braced list are const, so each is copied into the loop variable; the body
  // can then move from it.
  for (PyResult first : {std::move(thrown), PyResult(py_memory_error())}) {
    const ProcedureResult result = orv_run_and_check(sum, std::move(first), inputs);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.as_error().message, k_memory_refused_message);
  }
}

// --- Comparison and debug text ---

TEST(ModelResidual, ComparesOutputValues) {
  const auto f = [](double x) { return py_float(x); };
  const auto list = [](std::vector<PyValue> items) { return py_list_new(std::move(items)); };
  // Rows compare by value across numeric types and between list and tuple. Sequences of equal
  // length give the largest residual of their elements: in the nested row only 4 and 8 differ, so
  // 4/8 = 0.5. A length mismatch, differing texts, or a dict or complex number, even beside its
  // equal, gives infinity.
  const struct {
    PyValue a, b;
    const char* expected;
  } cases[] = {
      {py_int(5), f(5.0), "0.0"},
      {py_bool(true), py_int(1), "0.0"},
      {py_str_new("N"), py_str_new("S"), "inf"},
      {py_none(), py_none(), "0.0"},
      {py_none(), f(0.0), "inf"},
      {f(k_inf), f(k_inf), "0.0"},
      {f(std::nan("")), f(std::nan("")), "inf"},
      {f(1e-16), f(9e-16), "0.0"},
      {f(0.0), f(1e-15), "1.0"},
      {f(-1.0), f(1.0), "2.0"},
      {f(1e308), f(-1e308), "inf"},  // a - b overflows to infinity
      {list({f(1.0), f(2.0)}), list({f(1.0), f(2.0), f(3.0)}), "inf"},
      {list({}), list({}), "0.0"},
      {list({f(1.0), f(2.0)}), py_tuple_new({f(1.0), f(2.0)}), "0.0"},
      {list({list({f(1.0), f(2.0)}), list({f(3.0), f(4.0)})}), list({list({f(1.0), f(2.0)}), list({f(3.0), f(8.0)})}),
       "0.5"},
      {list({f(1.0)}), f(1.0), "inf"},
      {py_dict_new({}), py_dict_new({}), "inf"},
      {py_complex(1, 1), py_complex(1, 1), "inf"},
      {py_str_new("1.5"), f(1.5), "inf"},  // a str compares by equality only
  };
  // The residual is compared through its printed form, which writes infinity as inf and shows a
  // whole residual as a float.
  for (const auto& c : cases) {
    const PyResult r = model_residual(c.a, c.b);
    ASSERT_TRUE(r) << py_repr(c.a);
    EXPECT_EQ(py_repr(*r), c.expected) << py_repr(c.a) << " " << py_repr(c.b);
  }
  // An integer too large for a float makes the comparison itself fail, so there is an error and no
  // residual. This is the case behind the overflow trace of t_huge.
  const PyResult overflow = model_residual(V::take(py_pow(py_int(10), py_int(400))).py(), f(1.0));
  ASSERT_FALSE(overflow);
  EXPECT_EQ(overflow.error().kind, PyErrorKind::Overflow);
}

TEST(ModelErrorDebug, QuotesAndEscapesTheMessage) {
  // A kind without a message is its bare name; one with a message adds it in quotes. Quotes,
  // backslashes and control characters are escaped, while an apostrophe and é stay as they are.
  // The text with a zero byte needs its length given, 4, or the string would end after its first
  // letter.
  const struct {
    PyError error;
    const char* expected;
  } cases[] = {
      {py_zero_division(), "ZeroDivision"},
      {py_index_error(), "Index"},
      {py_unsupported("work limit"), "Unsupported(\"work limit\")"},
      {py_value_error("math domain error"), "Value(\"math domain error\")"},
      {py_type_error("say \"hi\" \\ it's\t\n\r"), "Type(\"say \\\"hi\\\" \\\\ it's\\t\\n\\r\")"},
      {py_other_error(std::string("a\0b\x01", 4)), "Other(\"a\\0b\\u{1}\")"},
      {py_key_error("é"), "Key(\"é\")"},
  };
  // This is the form seen in the trace lines above, such as the work-limit one, so a change here
  // alters those expected texts too.
  for (const auto& c : cases) EXPECT_EQ(model_error_debug(c.error), c.expected);
}

}  // namespace
}  // namespace telvar::model
