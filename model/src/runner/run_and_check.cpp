#include "runner/run_and_check.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_env.h"
#include "solve/bridge.h"
#include "solve/past_range.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"
#include "runtime/convert.h"
#include "runtime/key_index.h"
#include "runtime/meter.h"
#include "runtime/methods.h"
#include "runtime/text.h"
#include "runtime/modules/pymath.h"

// --- Traces ---
// --- Arity of the formula-layer computes ---
// --- Comparison ---
// --- The second run ---
// --- The wrapper ---

namespace telvar::model {

namespace {

constexpr double k_inf = std::numeric_limits<double>::infinity();
constexpr double k_residual_limit = 1e-9;

// --- Traces ---

// The debugging switch: while KO_DEBUG is in the environment, with any value or none, the wrapper
// writes to standard error why a procedure gave no trusted outputs: "internal error: " and the
// error of a compute that failed other than with a Value error, "check error: " and the error of a
// second run that could not be measured, "check failed: residual " and a residual not within the limit.
// Nothing else changes. Looked up at every decision, so that setting or removing the variable takes
// effect at once.
bool ko_debug() { return platform::env_get("KO_DEBUG").has_value(); }

// One write per line: stdio locks the stream for the call, so lines of solves on different threads
// never mix within a line.
void trace_line(std::string line) {
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void trace_error(const char* prefix, const PyError& error) {
  std::string line = prefix;
  model_error_debug(line, error);
  trace_line(std::move(line));
}

// The fewest digits that read back, in full decimal notation (1 as "1", 1.5e-9 as "0.0000000015").
std::string residual_text(double residual) {
  if (std::isnan(residual)) return "NaN";
  if (std::isinf(residual)) return residual > 0 ? "inf" : "-inf";
  char buf[400];  // the longest fixed form of a double has 309 integral digits
  const auto end = std::to_chars(buf, buf + sizeof buf, residual, std::chars_format::fixed).ptr;
  return std::string(buf, end);
}

}  // namespace

// --- Arity of the formula-layer computes ---

namespace detail {
void compute_arity_mismatch(std::size_t expected, std::size_t given) {
  throw Defect("a compute of " + std::to_string(expected) + " arguments was registered with " + std::to_string(given));
}
}  // namespace detail

// --- Comparison ---

void model_error_debug(std::string& out, const PyError& error) { py_error_debug_fmt(out, error, false); }

std::string model_error_debug(const PyError& error) { return py_error_debug_fmt(error, false); }

namespace {

bool is_sequence(const PyValue& v) { return v.is_list() || v.is_tuple(); }

// float() of one side: the value, or none for a refusal that means "not comparable", or the error that
// ends the check.
Result<std::optional<PyValue>, PyError> comparable_float(const PyValue& v) {
  PyResult f = py_float(v);
  if (f) return std::optional<PyValue>(std::move(*f));
  const PyError& e = f.error();
  if (e.kind == PyErrorKind::Type || e.kind == PyErrorKind::Value) return std::optional<PyValue>();
  return std::move(f).error();
}

PyResult sequence_residual(const PyValue& a, const PyValue& b) {
  if (!is_sequence(a) || !is_sequence(b)) return py_float(k_inf);
  // Handles on the items, so that no borrow is held while the items are compared.
  const std::vector<PyValue> xs = py_items_copy(a);
  const std::vector<PyValue> ys = py_items_copy(b);
  if (xs.size() != ys.size()) return py_float(k_inf);
  if (xs.empty()) return py_float(0.0);
  // The largest of the item residuals followed by 0.0, by the runtime's max.
  std::vector<PyValue> all;
  all.reserve(xs.size() + 1);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    PyResult r = model_residual(xs[i], ys[i]);
    if (!r) return r;
    all.push_back(std::move(*r));
  }
  all.push_back(py_float(0.0));
  return py_min_max(all, true);
}

}  // namespace

namespace {

// model_residual of two Floats: the steps below on doubles, each counted step (- < < max's < /)
// counted in the same order and failing as it does.
PyResult float_residual(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return py_float(x == y ? 0.0 : k_inf);
  if (!py_work_tick_inline()) [[unlikely]]
    return py_work_tick_failed();
  const double d = std::fabs(x - y);
  if (d == 0.0) return py_float(0.0);
  const double abs_x = std::fabs(x);
  const double abs_y = std::fabs(y);
  if (!py_work_tick_inline()) [[unlikely]]
    return py_work_tick_failed();
  if (abs_x < 1e-15) {
    if (!py_work_tick_inline()) [[unlikely]]
      return py_work_tick_failed();
    if (abs_y < 1e-15) return py_float(0.0);
  }
  if (!py_work_tick_inline()) [[unlikely]]
    return py_work_tick_failed();
  const double scale = abs_x < abs_y ? abs_y : abs_x;
  if (!py_work_tick_inline()) [[unlikely]]
    return py_work_tick_failed();
  return py_float(d / scale);
}

}  // namespace

PyResult model_residual(PyValue a, PyValue b) {
  if (a.is_float() && b.is_float()) [[likely]]
    return float_residual(a.as_float(), b.as_float());
  if (is_sequence(a) || is_sequence(b)) return sequence_residual(a, b);
  const auto plain = [](const PyValue& v) { return v.is_bool() || v.is_str() || v.is_none(); };
  if (plain(a) || plain(b)) return py_float(py_eq(a, b) ? 0.0 : k_inf);

  auto fa = comparable_float(a);
  if (!fa) return std::move(fa).error();
  if (!*fa) return py_float(k_inf);
  auto fb = comparable_float(b);
  if (!fb) return std::move(fb).error();
  if (!*fb) return py_float(k_inf);
  const PyValue& x = **fa;
  const PyValue& y = **fb;

  PyResult finite_x = pymath_call1("isfinite", x);
  if (!finite_x) return finite_x;
  bool both_finite = finite_x->as_bool();
  if (both_finite) {
    PyResult finite_y = pymath_call1("isfinite", y);
    if (!finite_y) return finite_y;
    both_finite = finite_y->as_bool();
  }
  if (!both_finite) return py_float(py_eq(x, y) ? 0.0 : k_inf);

  PyResult diff = py_sub(x, y);
  if (!diff) return diff;
  PyResult d = py_abs(*diff);
  if (!d) return d;
  if (py_eq(*d, py_int(0))) return py_float(0.0);

  PyResult abs_x = py_abs(x);
  if (!abs_x) return abs_x;
  PyResult abs_y = py_abs(y);
  if (!abs_y) return abs_y;
  const PyValue tiny = py_float(1e-15);
  PyResult x_tiny = py_lt(*abs_x, tiny);
  if (!x_tiny) return x_tiny;
  if (x_tiny->as_bool()) {
    PyResult y_tiny = py_lt(*abs_y, tiny);
    if (!y_tiny) return y_tiny;
    if (y_tiny->as_bool()) return py_float(0.0);
  }
  const PyValue pair[2] = {std::move(*abs_x), std::move(*abs_y)};
  PyResult scale = py_min_max(pair, true);
  if (!scale) return scale;
  return py_truediv(*d, *scale);
}

// --- The second run ---

namespace {

// The second run's arguments: a dict of every coerced input converted afresh, read under the
// procedure's argument names. A missing required input fails the lookup with a Key error.
Result<std::vector<PyValue>, PyError> second_run_args_by_dict(const Procedure& procedure,
                                                              const CoercedInputs& inputs) {
  std::vector<PyPair> pairs;
  pairs.reserve(inputs.size());
  for (const auto& [name, value] : inputs) pairs.emplace_back(py_str_new(name), py_value_from_input(value));
  const PyValue dict = py_dict_new(std::move(pairs));

  const std::span<const ProcedureArg> args = procedure.arg_list();
  std::vector<PyValue> values;
  values.reserve(args.size());
  for (const ProcedureArg& arg : args) {
    PyResult v = [&]() -> PyResult {
      switch (arg.source) {
        case ArgSource::Required:
          return py_getitem(dict, py_str_new(arg.name));
        case ArgSource::Optional: {
          const PyValue get_args[2] = {py_str_new(arg.name), py_float(0.0)};
          return py_call_method(dict, "get", get_args);
        }
        case ArgSource::Text:
          return py_str_new(arg.name);
      }
      throw Defect("unknown argument source");
    }();
    if (!v) return std::move(v).error();
    values.push_back(std::move(*v));
  }
  return values;
}

// The same arguments read from `inputs` directly, when every required one is there: a dict lookup
// never fails otherwise, an argument named twice shares one value as two reads of one entry do, and
// converting the inputs no argument reads has no effect.
Result<std::vector<PyValue>, PyError> second_run_args(const Procedure& procedure, const CoercedInputs& inputs) {
  const std::span<const ProcedureArg> args = procedure.arg_list();
  const Coerced* found[k_max_procedure_args] = {};
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].source == ArgSource::Text) continue;
    const auto it = inputs.find(args[i].name);
    if (it != inputs.end()) found[i] = &it->second;
    else if (args[i].source == ArgSource::Required) return second_run_args_by_dict(procedure, inputs);
  }
  std::vector<PyValue> values;
  values.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].source == ArgSource::Text) {
      values.push_back(py_str_new(args[i].name));
      continue;
    }
    if (!found[i]) {
      values.push_back(py_float(0.0));
      continue;
    }
    std::size_t same = 0;
    while (same < i && found[same] != found[i]) ++same;
    values.push_back(same < i ? values[same] : py_value_from_input(*found[i]));
  }
  return values;
}

// The value of `name` in the first run's outputs, or nothing when they lack it: `name in first`, then
// `first[name]`, as one search of a dict.
Result<std::optional<PyValue>, PyError> first_run_value(const PyValue& first, const PyValue& name) {
  if (first.is_dict()) [[likely]] {
    const auto pairs = first.dict_read();
    const std::size_t at = py_dict_find(first, name);
    if (at == pairs.size()) return std::optional<PyValue>();
    return std::optional<PyValue>((*pairs)[at].second);
  }
  PyResult known = py_contains(first, name);
  if (!known) return std::move(known).error();
  if (!known->as_bool()) return std::optional<PyValue>();
  PyResult a = py_getitem(first, name);
  if (!a) return std::move(a).error();
  return std::optional<PyValue>(std::move(*a));
}

// max(worst, d): d replaces worst only when greater, by one counted comparison; two Floats compare
// directly.
PyResult larger_residual(PyValue worst, PyValue d) {
  if (worst.is_float() && d.is_float()) [[likely]] {
    if (!py_work_tick()) return py_work_limit_error();
    return worst.as_float() < d.as_float() ? d : worst;
  }
  const PyValue two[2] = {std::move(worst), std::move(d)};
  return py_min_max(two, true);
}

// The largest residual over the second run's outputs, as a runtime Float; +infinity at the first output
// that the first run lacks.
PyResult compare_runs(const PyValue& first, const PyValue& second) {
  PyValue worst = py_float(0.0);
  const auto compare_pair = [&](const PyValue& name, const PyValue& value) -> std::optional<PyResult> {
    auto a = first_run_value(first, name);
    if (!a) return PyResult(std::move(a).error());
    if (!*a) return py_float(k_inf);
    PyResult d = model_residual(std::move(**a), value);
    if (!d) return d;
    PyResult next = larger_residual(std::move(worst), std::move(*d));
    if (!next) return next;
    worst = std::move(*next);
    return std::nullopt;
  };
  if (second.is_dict()) [[likely]] {
    // The pairs are read in place: nothing in the comparison can change the second run's dict.
    const auto pairs = second.dict_read();
    for (const PyPair& pair : *pairs)
      if (std::optional<PyResult> done = compare_pair(pair.first, pair.second)) return std::move(*done);
    return worst;
  }
  PyResult items = py_call_method(second, "items", {});
  if (!items) return items;
  std::vector<PyPair> pairs;
  for (const PyValue& pair : *items->items_read()) pairs.emplace_back(pair.tuple_items()[0], pair.tuple_items()[1]);
  for (const PyPair& pair : pairs)
    if (std::optional<PyResult> done = compare_pair(pair.first, pair.second)) return std::move(*done);
  return worst;
}

// The residual of a second run against the first run's dict, as a runtime value; an error here is a
// failure of the check itself.
PyResult check_residual(const Procedure& procedure, const PyValue& first, const CoercedInputs& inputs) {
  auto args = second_run_args(procedure, inputs);
  PyResult second = args ? procedure.compute(*args) : PyResult(std::move(args).error());
  if (!second) {
    // The work limit stops the check as it stops any procedure; any other failure is a run that
    // did not give the same answer twice.
    if (second.error().kind == PyErrorKind::Unsupported) return second;
    return py_float(k_inf);
  }
  return compare_runs(first, *second);
}

}  // namespace

// --- The wrapper ---

namespace {

// A Float that is infinite or NaN, alone or among the items of a list or tuple.
bool holds_non_finite(const PyValue& v) {
  if (v.is_float()) return !std::isfinite(v.as_float());
  if (!is_sequence(v)) return false;
  for (const PyValue& item : *v.items_read())
    if (holds_non_finite(item)) return true;
  return false;
}

// A failed compute that passed the range of numbers: an overflow, or a division by a zero that an input
// far outside real data made (a power or a product of such numbers that left the range). A division by
// zero on ordinary inputs stays a defect.
bool failed_past_range(const PyError& error, const CoercedInputs& inputs) {
  if (error.kind == PyErrorKind::Overflow) return true;
  return error.kind == PyErrorKind::ZeroDivision && !engine_extreme_inputs(inputs).empty();
}

}  // namespace

ProcedureResult orv_run_and_check(const Procedure& procedure, PyResult first, const CoercedInputs& inputs) {
  if (!first) {
    const PyError& error = first.error();
    if (error.kind == PyErrorKind::Value) return ProcedureResult::error(error.message);
    if (error.kind == PyErrorKind::Memory)
      return ProcedureResult::error(std::string(k_memory_refused_message));
    if (failed_past_range(error, inputs)) return ProcedureResult::past_range({});
    if (ko_debug()) trace_error("internal error: ", error);
    return ProcedureResult::not_handled();
  }
  const PyValue& dict = *first;
  if (!dict.is_dict()) return ProcedureResult::not_handled();

  ProcedureOutputs outputs;
  {
    const auto entries = dict.dict_read();
    std::vector<std::string> past_range;
    for (const PyPair& entry : entries)
      if (holds_non_finite(entry.second)) past_range.push_back(py_str(entry.first));
    if (!past_range.empty()) return ProcedureResult::past_range(std::move(past_range));
    outputs.reserve(entries.size());
    for (const PyPair& entry : entries) outputs.emplace_back(py_str(entry.first), py_to_json(entry.second));
  }

  double residual;
  PyResult measured = check_residual(procedure, dict, inputs);
  Result<double, PyError> as_double = measured ? py_to_f64(*measured) : Result<double, PyError>(measured.error());
  if (as_double) {
    residual = *as_double;
  } else {
    if (ko_debug()) trace_error("check error: ", as_double.error());
    residual = std::numeric_limits<double>::quiet_NaN();
  }
  if (!(residual <= k_residual_limit) && ko_debug()) trace_line("check failed: residual " + residual_text(residual));
  return ProcedureResult::outputs(std::move(outputs), residual);
}

}  // namespace telvar::model
