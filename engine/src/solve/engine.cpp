/*
 * Turns a solve request, given as JSON or as named inputs, into an answer. The JSON entry points
 * take the key and the inputs out of the request, engine_solve looks the key up as a capability
 * and then as a relation, and engine_solve_capability reads the inputs, checks them and computes.
 * The outputs come either from the capability's own expressions or from the model's procedure
 * runner, and both paths end in engine_finish_answer. A refusal travels as a finished Answer, so
 * the first step that fails decides what the user reads. The JSON path also measures the work of
 * the solve and stores the answer under a memo key.
 */
#include "engine.h"

// --- Texts ---
// --- Reading number inputs ---
// --- Procedure path ---
// --- Computing outputs ---
// --- Solve entry ---
// --- Request text ---

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "answer_memo.h"
#include "coerce.h"
#include "expr.h"
#include "base/num.h"
#include "pack.h"
#include "procedure_result.h"
#include "runtime/meter.h"
#include "relations.h"
#include "base/unicode.h"
#include "units.h"

namespace telvar {

namespace {

// Conditions and output expressions count an imaginary part as real noise up to this share of the value.
constexpr double k_imaginary_tolerance = 1e-12;
// Below this decimal exponent an output is no longer representable as a double.
constexpr double k_smallest_exponent = -307.0;

// --- Texts ---

std::string inputs_listing(const Capability& cap) {
  // Gives a list such as "r (radius), h (height)", in the order the capability declares its
  // inputs; it is empty for a capability without inputs.
  std::string out;
  for (const InputSpec& spec : cap.inputs) {
    if (!out.empty()) out += ", ";
    fmt::format_to(std::back_inserter(out), "{} ({})", spec.symbol, spec.meaning);
  }
  return out;
}

Answer invalid(std::string message) { return engine_answer_new(Outcome::InvalidInput, std::move(message)); }

// --- Reading number inputs ---

// A decimal number with one optional sign; no blanks, underscores, infinities or NaN words.
std::optional<double> read_signed_decimal(std::string_view text) {
  // The sign is taken off here and applied to the result, so "-2.5" is read as 2.5 and then
  // negated. The empty check must come before front(), which has no meaning on an empty view; "1/"
  // brings an empty half here.
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  auto x = num_read_decimal(text);
  if (!x) return std::nullopt;
  return negative ? -*x : *x;
}

// A text number: white space anywhere dropped, then "a/b" as a quotient or a plain decimal number.
std::optional<double> read_number_text(std::string_view text) {
  // A text of digits, signs, points, exponent marks and slashes has no white space or letter to drop or
  // see: it is its own packing.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E' || c == '/';
  });
  // Declared outside the branch because `packed` below may be a view into it and must not outlive
  // it.
  std::string copied;
  bool has_letter = false;
  if (!plain) {
    copied.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t start = pos;
      const char32_t c = unicode::utf8_next(text, pos);
      if (unicode::is_white_space(c)) continue;
      // "e" and "E" are let through as exponent marks. For ASCII, setting bit 0x20 folds upper
      // case onto lower case, so one range test covers both: "K" (0x4B) becomes "k" (0x6B).
      if (c != 'e' && c != 'E' && (c < 0x80 ? ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') : unicode::is_alphabetic(c)))
        has_letter = true;
      // Copies the character's original bytes instead of encoding it again, so only white space is
      // lost: "1 000" becomes "1000".
      copied.append(text.substr(start, pos - start));
    }
  }
  const std::string_view packed = plain ? text : std::string_view(copied);
  // "3 / 4" is packed to "3/4" and gives 0.75, and each half may carry its own sign. Only the
  // first slash splits, so "1/2/3" leaves "2/3" as the denominator, which is no decimal number and
  // refuses the text. A zero denominator is refused before the division, so it never yields an
  // infinity.
  if (const std::size_t slash = packed.find('/'); slash != std::string_view::npos) {
    auto numerator = read_signed_decimal(packed.substr(0, slash));
    auto denominator = read_signed_decimal(packed.substr(slash + 1));
    if (!numerator || !denominator || *denominator == 0.0) return std::nullopt;
    return *numerator / *denominator;
  }
  if (packed.empty() || has_letter) return std::nullopt;
  return read_signed_decimal(packed);
}

// Each readable form fills `x`; whatever leaves it empty, such as a JSON list or a text that is no
// number, falls through to the general refusal at the end. Only a boolean has its own message,
// which shows it as True or False.
Result<double, Answer> read_plain_number(std::string_view name, const InputValue& value) {
  std::optional<double> x;
  switch (value.kind()) {
    case InputValueKind::Int: x = static_cast<double>(value.as_int()); break;
    case InputValueKind::Float: x = value.as_float(); break;
    case InputValueKind::Json:
      // A boolean is no number here, as for every other numeric input.
      if (value.as_json().is_bool())
        return invalid(fmt::format("{}: expected a number, got {}", name, value.as_json().as_bool() ? "True" : "False"));
      break;
    case InputValueKind::Text: x = read_number_text(value.as_text()); break;
  }
  if (x) return *x;
  return invalid(fmt::format("{}={} is not a number.", name, coerce_value_display(value)));
}

}  // namespace

// The three results must be told apart: nullopt means the text is accepted, an empty string means
// it is unreadable and the caller words the refusal, and any other string is the refusal itself,
// still without a final period.
std::optional<std::string> engine_input_text_refusal(const InputSpec& spec, std::string_view text) {
  const auto read = coerce_input(spec, InputValue::text(std::string(text)));
  if (read) return std::nullopt;
  if (read.error().is_unreadable()) return std::string();
  return read.error().message;
}

// An input whose kind the model knows is a quantity: it is split into number and unit, the unit is
// parsed, its dimension is compared with the kind's, and the number is converted to SI. The
// dimension test must precede the conversion, since a well-formed unit of another dimension would
// otherwise give a number that means something else.
Result<double, Answer> engine_read_number_input(const Model& model, const InputSpec& spec, std::string_view name,
                                                const InputValue& value) {
  // Using end() for "number" lets a single test send both that kind and a kind unknown to the
  // model to the plain reading, which takes no unit.
  const auto kind_it = spec.kind == "number" ? model.kinds.end() : model.kinds.find(spec.kind);
  if (kind_it == model.kinds.end()) return read_plain_number(name, value);
  const Kind& kind = kind_it->second;
  auto split = engine_split_quantity(value, kind.unit);
  if (!split) return engine_invalid_input_answer(value, kind.name, kind.unit, name);
  auto unit = units_parse(split->unit);
  if (!unit) return engine_invalid_input_answer(value, kind.name, kind.unit, name);
  if (unit->dimension != kind.dim)
    return invalid(fmt::format("{} is a {}: its unit must be like {}, not '{}'.", name, pack_display_name(kind.name),
                               kind.unit, unicode::echo_cut(split->unit)));
  return units_to_si(split->number, *unit, kind.difference);
}

namespace {

// --- Procedure path ---

const InputSpec* find_input(const Capability& cap, std::string_view symbol) {
  // The returned pointer refers into `cap.inputs`, so it holds only as long as the capability
  // does.
  for (const InputSpec& spec : cap.inputs)
    if (spec.symbol == symbol) return &spec;
  return nullptr;
}

// The value of a condition's difference: NaN when it fails or is not real.
double condition_value(const ExprNode& diff, const Bindings& numbers) {
  // The tolerance is relative for large values and absolute below 1: a real part of 1e6 allows an
  // imaginary part up to 1e-6, while 0.5 allows 1e-12. The NaN returned for a failure makes
  // condition_holds answer false, so a condition that can't be evaluated counts as not met.
  auto value = expr_eval(diff, numbers);
  if (!value) return std::nan("");
  if (std::fabs(value->im) > k_imaginary_tolerance * std::max(std::fabs(value->re), 1.0)) return std::nan("");
  return value->re;
}

// `value` is the condition's difference, so each operator compares it with zero. "!=" needs a gap
// above the tolerance: a difference of 1e-13 still counts as equal. An unknown operator never
// holds.
bool condition_holds(std::string_view op, double value) {
  if (op == ">") return value > 0;
  if (op == "<") return value < 0;
  if (op == ">=") return value >= 0;
  if (op == "<=") return value <= 0;
  if (op == "!=") return std::fabs(value) > k_imaginary_tolerance;
  return false;  // NaN fails every comparison above
}

// --- Computing outputs ---

// The outputs of a capability computed from its output expressions, with the residual of its equations.
Answer solve_by_expressions(const Capability& cap, std::vector<SiValue> si, const SolveNumbers& numbers,
                            const SolveTexts& texts, const CoercedInputs& coerced, const Model& model) {
  std::vector<AnswerValue> outputs;
  outputs.reserve(cap.outputs.size());
  // Outputs are evaluated from `numbers`, the inputs alone, so none can depend on another output.
  // `bound` gathers the inputs plus the finished outputs for the equation check below.
  SolveNumbers bound = numbers;
  for (const OutputSpec& out : cap.outputs) {
    if (!out.expr) return engine_internal_error_answer();
    auto value = expr_eval(*out.expr, numbers);
    if (!value) return engine_internal_error_answer();
    // Range is tested before the imaginary part, because a comparison with NaN would be false and
    // an infinite real part would make the tolerance infinite; either would let the value pass.
    if (!std::isfinite(value->re) || !std::isfinite(value->im))
      return engine_past_range_answer(cap, si, coerced, std::span<const std::string>(&out.symbol, 1));
    if (std::fabs(value->im) > k_imaginary_tolerance * std::max(std::fabs(value->re), 1.0))
      return engine_procedure_error_answer(cap, si, fmt::format("{} has no real value for these inputs", out.symbol));
    const int cls = std::fpclassify(value->re);
    // A zero or subnormal result may be a true zero or a value too small for a double. The
    // magnitude worked out in logarithms tells them apart: an exponent of -320.4 is reported as
    // about 1e-321, while a result without a finite magnitude below the limit stays an ordinary
    // answer.
    if (cls == FP_ZERO || cls == FP_SUBNORMAL) {
      auto e = expr_log10_magnitude(*out.expr, numbers);
      if (e && std::isfinite(*e) && *e < k_smallest_exponent)
        return engine_procedure_error_answer(
            cap, si,
            fmt::format("with these inputs, {} comes out at about 1e{}, smaller than the smallest number this program "
                        "can represent (about 1e-308): it is effectively zero",
                        out.symbol, static_cast<long long>(std::floor(*e))));
    }
    const double re = value->re + 0.0;  // no negative zero in an answer
    bound[out.symbol] = re;
    outputs.push_back(AnswerValue{out.symbol, Json(re), pack_kind_unit(model, out.kind)});
  }
  double residual = 0.0;
  // Each equation is evaluated with the computed outputs put in, and the worst relative gap
  // becomes the residual. Sides of 100 and 98 give 2 / 198, about 0.0101. The floor of 1.0 keeps
  // two sides near zero from turning rounding noise into a large ratio.
  for (const Equation& eq : cap.equations) {
    auto lhs = expr_eval(eq.lhs, bound);
    auto rhs = expr_eval(eq.rhs, bound);
    // Stays infinite when either side can't be evaluated, so an equation that could not be checked
    // shows up as the worst residual instead of being passed over.
    double ratio = INFINITY;
    if (lhs && rhs) {
      const double gap = complex_abs(ComplexPair{lhs->re - rhs->re, lhs->im - rhs->im});
      ratio = gap / std::max(complex_abs(*lhs) + complex_abs(*rhs), 1.0);
    }
    if (!std::isnan(ratio)) residual = std::max(residual, ratio);
  }
  return engine_finish_answer(cap, std::move(outputs), residual, std::move(si), texts, model);
}

}  // namespace

Answer engine_solve_capability(const Model& model, const Capability& cap, std::string_view key,
                               std::span<const NamedInput> inputs) {
  // `numbers` and `texts` hold the inputs by type, and `coerced` holds every accepted input
  // whatever its type, which makes it the record of what was given. `number_order` keeps the order
  // in which numbers first appeared; its views point into the capability's specs, not into the
  // request.
  SolveNumbers numbers;
  std::vector<std::string_view> number_order;
  SolveTexts texts;
  CoercedInputs coerced;

  for (const NamedInput& input : inputs) {
    const InputSpec* spec = find_input(cap, input.name);
    if (!spec)
      return invalid(fmt::format("'{}' is not an input of {}. It takes: {}.", unicode::echo_cut(input.name), key,
                                 inputs_listing(cap)));
    // An input without a declared type is read as a number.
    if (spec->type.empty() || spec->type == "number") {
      auto v = engine_read_number_input(model, *spec, input.name, input.value);
      if (!v) return std::move(v).error();
      // A repeated name replaces the value but keeps its first place: a=1, b=2, a=3 is listed as
      // a=3, b=2. Pushing on each occurrence would list the input twice.
      if (numbers.insert_or_assign(input.name, *v).second) number_order.push_back(spec->symbol);
      coerced.insert_or_assign(input.name, Coerced::number(*v));
      continue;
    }
    // Without a native procedure the outputs come from expressions over numbers, so a choice is
    // the only other type let in.
    if (spec->type != "choice" && !cap.native)
      return invalid(fmt::format("{}: a {} input is not supported by this build.", input.name, spec->type));
    auto c = coerce_input(*spec, input.value);
    if (!c) {
      if (c.error().is_unreadable())
        return invalid(
            fmt::format("{}: expected a {}, got {}.", input.name, spec->type, coerce_value_display(input.value)));
      return invalid(c.error().message + ".");
    }
    // The text must be read before the next statement moves `*c` away.
    if (c->kind() == CoercedKind::Text) texts.insert_or_assign(input.name, c->as_text());
    coerced.insert_or_assign(input.name, std::move(*c));
  }

  std::string missing_symbols;
  std::string missing_meanings;
  // Every coerced name is an input's symbol, so as many names as inputs means none is missing.
  for (const InputSpec& spec : coerced.size() == cap.inputs.size() ? std::span<const InputSpec>() : cap.inputs) {
    // An absent optional input is passed over here, so the later steps must cope with a symbol
    // that has no value.
    if (!spec.required || coerced.contains(spec.symbol)) continue;
    if (!missing_symbols.empty()) {
      missing_symbols += ", ";
      missing_meanings += "; ";
    }
    missing_symbols += spec.symbol;
    missing_meanings += spec.meaning;
  }
  if (!missing_symbols.empty()) {
    Answer needs = engine_answer_new(Outcome::NeedsInput, fmt::format("{} needs {} ({}). Example: {}.", key,
                                                                      missing_symbols, missing_meanings,
                                                                      cap.structured_example));
    needs.example = cap.structured_example;
    return needs;
  }

  // Built only now, when duplicates have settled, because the refusals below and the finished
  // answer all take this list. It must follow the loop over the inputs so that it picks up the
  // last value of each.
  std::vector<SiValue> si;
  si.reserve(number_order.size());
  for (std::string_view name : number_order) si.push_back(SiValue{std::string(name), numbers.find(name)->second});

  for (const InputSpec& spec : cap.inputs) {
    if (spec.kind != "integer") continue;
    // An input that was left out or was not read as a number has no entry and is skipped. 2.0
    // passes as a whole number, 2.5 does not.
    auto it = numbers.find(spec.symbol);
    if (it != numbers.end() && !(it->second == std::trunc(it->second)))  // NaN is no whole number
      return engine_procedure_error_answer(cap, si, fmt::format("{} must be a whole number", spec.symbol));
  }

  for (const Condition& cond : cap.conditions)
    if (!condition_holds(cond.op, condition_value(cond.diff, numbers)))
      return engine_procedure_error_answer(cap, si,
                                           fmt::format("the condition {} does not hold for these inputs", cond.text));

  if (!cap.native) return solve_by_expressions(cap, std::move(si), numbers, texts, coerced, model);
  // A native capability can't fall back on expressions, so a model without a runner ends in an
  // internal error.
  if (!model.procedure_runner) return engine_internal_error_answer();
  ProcedureResult result = model.procedure_runner(cap.key, coerced);
  // The result is matched against its error, past-range and outputs forms in turn; anything else
  // is treated as an internal error, so as_outputs() is reached only for a result that holds
  // outputs.
  if (result.is_error()) return engine_procedure_error_answer(cap, si, result.as_error().message);
  if (result.is_past_range()) return engine_past_range_answer(cap, si, coerced, result.as_past_range().outputs);
  if (!result.is_outputs()) return engine_internal_error_answer();
  ProcedureResult::Outputs& outs = result.as_outputs();
  return engine_finish_answer(cap, engine_procedure_outputs_read(std::move(outs.outputs), cap, model), outs.residual,
                              std::move(si), texts, model);
}

// --- Solve entry ---

Answer engine_solve(const Model& model, std::string_view key, std::span<const NamedInput> inputs,
                    const std::optional<std::string>& target) {
  // The system may refuse an allocation below the runtime's own bound (an address-space limit): that
  // is this request's failure, told as such, and the program goes on.
  try {
    // Capabilities are looked up first, so a key present as both is solved as a capability.
    // `target` matters only to a relation.
    if (const Capability* cap = pack_capability(model, key)) return engine_solve_capability(model, *cap, key, inputs);
    if (const Relation* relation = pack_relation(model, key))
      return engine_solve_relation(model, *relation, key, inputs, target);
  } catch (const std::bad_alloc&) {
    return invalid(fmt::format("{}: {}.", unicode::echo_cut(key), k_memory_refused_message));
  }
  return invalid(fmt::format("unknown capability '{}'", unicode::echo_cut(key)));
}

Answer engine_solve(const Model& model, const SolveRequest& request) {
  return engine_solve(model, request.key, request.inputs, request.target);
}

// --- Request text ---

namespace {

// Shared by the copying and the taking reader: `J` is const Json or Json, and a value is moved only from the
// latter.
template <class J>
SolveRequest read_request(J& request, std::size_t max_inputs) {
  const auto value_of = [](J& value) {
    if constexpr (std::is_const_v<J>)
      return engine_input_value_from_json(value);
    else
      return engine_input_value_from_json(std::move(value));
  };
  SolveRequest out;
  // A key that is missing or not a text leaves `out.key` as it was made; request_key_fault is what
  // reports that to the user.
  if (const std::string* key = request.find_string("key")) out.key = *key;
  if (const std::string* target = request.find_string("target")) out.target = *target;
  auto* inputs = request.find("inputs");
  if (!inputs) return out;
  if (inputs->is_object()) {
    out.inputs.reserve(std::min(inputs->size(), max_inputs));
    for (auto& [name, value] : inputs->pairs()) {
      // Inputs beyond `max_inputs` are dropped without a message, so a caller that must refuse
      // them needs to detect the excess itself.
      if (out.inputs.size() == max_inputs) break;
      out.inputs.push_back(NamedInput{name, value_of(value)});
    }
  } else if (inputs->is_array()) {
    out.inputs.reserve(std::min(inputs->size(), max_inputs));
    for (auto& item : inputs->items()) {
      if (out.inputs.size() == max_inputs) break;
      // ["x", 3] gives x the value 3, ["x"] gives x a JSON null, and a bare 5 gives an empty name
      // with null. Malformed items are kept, not skipped, so they still reach the solve as inputs.
      const bool pair = item.is_array() && item.size() >= 2;
      std::string name;
      if (item.is_array() && item.size() >= 1 && item.items()[0].is_string()) name = item.items()[0].as_string();
      out.inputs.push_back(NamedInput{std::move(name), pair ? value_of(item.items()[1]) : InputValue::json(Json())});
    }
  }
  return out;
}

}  // namespace

SolveRequest engine_request_read(const Json& request, std::size_t max_inputs) {
  return read_request(request, max_inputs);
}

SolveRequest engine_request_read(Json&& request, std::size_t max_inputs) { return read_request(request, max_inputs); }

namespace {

// A request without a text "key" names no capability: said so, with the members it holds ("ky" for
// "key"), rather than as the unknown capability ''.
std::optional<std::string> request_key_fault(const Json& request) {
  // Only a missing key gets the listing of members; a key of the wrong type is named as such. The
  // request {"ky": 1} ends its message with: it holds "ky".
  const Json* key = request.find("key");
  if (key != nullptr && key->is_string()) return std::nullopt;
  constexpr std::string_view k_key_is = "the capability's key, such as 'orv_morans_i'";
  if (key != nullptr) return fmt::format("the request's \"key\" is not a text: give {}", k_key_is);
  std::string members;
  if (request.is_object())
    for (const auto& [name, value] : request.pairs()) {
      // The length is tested before a member is added, so the list can run past 200 bytes by one
      // member before it is cut.
      if (members.size() > 200) {
        members += ", …";
        break;
      }
      members += (members.empty() ? "" : ", ") + json_write(Json(unicode::echo_cut(name)));
    }
  return fmt::format("the request has no \"key\" ({}){}", k_key_is,
                     members.empty() ? std::string() : "; it holds " + members);
}

std::string solve_read_request(const Model& model, const SolveRequest& read, std::string memo_key,
                               std::optional<std::string> key_fault = std::nullopt) {
  // The counter runs on across requests, so the difference is the work of this one. With a key
  // fault the engine is not run at all, but the refusal is stored and written out like any other
  // answer.
  const std::uint64_t before = py_work_count();
  Answer answer = key_fault ? invalid(std::move(*key_fault)) : engine_solve(model, read);
  const std::uint64_t work = py_work_count() - before;
  engine_answer_memo_store(answer, std::move(memo_key), work);
  return engine_answer_json_text(answer);
}

}  // namespace

std::string engine_solve_json(const Model& model, const Json& request) {
  return solve_read_request(model, engine_request_read(request), engine_request_memo_key(request),
                            request_key_fault(request));
}

std::string engine_solve_json(const Model& model, Json&& request) {
  // The memo key and the key fault must both be taken before the request is moved from. As
  // arguments of one call they could be evaluated after the move, since C++ does not fix the order
  // of arguments.
  std::string memo_key = engine_request_memo_key(request);
  std::optional<std::string> key_fault = request_key_fault(request);
  return solve_read_request(model, engine_request_read(std::move(request)), std::move(memo_key), std::move(key_fault));
}

// Checks the key without solving anything: nullopt means engine_solve would find a capability or a
// relation for it. The unknown-key message has the same wording as there, and a change to one
// should be made to both.
std::optional<std::string> engine_request_key_fault(const Model& model, const Json& request) {
  if (std::optional<std::string> fault = request_key_fault(request)) return fault;
  // find() can't return null here, because request_key_fault reports no fault only when a text
  // "key" is present.
  const std::string& key = request.find("key")->as_string();
  if (pack_capability(model, key) != nullptr || pack_relation(model, key) != nullptr) return std::nullopt;
  return fmt::format("unknown capability '{}'", unicode::echo_cut(key));
}

}  // namespace telvar
