#include "relations.h"

// --- Shared helpers ---
// --- Residuals ---
// --- Polishing ---
// --- Solver ---
// --- Failure sentences ---
// --- Relation requests ---

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "answer.h"
#include "base/unicode.h"
#include "coerce.h"
#include "base/num.h"
#include "runtime/text.h"
#include "request.h"
#include "units.h"

namespace telvar {

// --- Shared helpers ---

namespace {

constexpr double k_inf = std::numeric_limits<double>::infinity();
constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_min_normal = 2.2250738585072014e-308;  // 2^-1022
// Decades past which a magnitude overflows on the way (the largest double is 1.8e308) or, negated,
// below which it nears the subnormals (the least normal double is 2.2e-308).
constexpr double k_range_log10 = 307.0;
// A value is taken as real when its imaginary part is below this share of its magnitude (at least 1).
constexpr double k_imaginary_share = 1e-9;
// Roots closer than this share of their magnitude (at least 1) are one root.
constexpr double k_same_root_share = 1e-6;
// A value satisfies a relation when its relative residual is at most k_residual_most, or within
// k_residual_bounds times the residual's own rounding bound.
constexpr double k_residual_most = 1e-9;
constexpr double k_residual_bounds = 4.0;

bool residual_holds(const RelationResidual& r) {
  return r.residual <= k_residual_most || r.residual <= k_residual_bounds * r.bound;
}

enum class SignRule { Any, Nonnegative, Positive };

SignRule sign_rule(std::string_view sign) {
  if (sign == "positive") return SignRule::Positive;
  if (sign == "nonnegative") return SignRule::Nonnegative;
  return SignRule::Any;
}

bool breaks_sign(SignRule rule, double v) {
  return (rule == SignRule::Nonnegative && v < 0.0) || (rule == SignRule::Positive && v <= 0.0);
}

bool finite_pair(const ComplexPair& z) { return std::isfinite(z.re) && std::isfinite(z.im); }

const RelationSymbol* find_symbol(std::span<const RelationSymbol> symbols, std::string_view name) {
  for (const RelationSymbol& s : symbols)
    if (s.name == name) return &s;
  return nullptr;
}

const Kind* find_kind(const PackMap<Kind>& kinds, std::string_view name) {
  const auto it = kinds.find(name);
  return it == kinds.end() ? nullptr : &it->second;
}

// The SI unit of a kind; empty when the table lacks it.
std::string_view kind_unit(const PackMap<Kind>& kinds, std::string_view name) {
  const Kind* kind = find_kind(kinds, name);
  return kind == nullptr ? std::string_view() : std::string_view(kind->unit);
}

// floor(L) as an integer text; exponents of doubles are far inside the range of long long.
std::string exponent_text(double log10_magnitude) {
  const double e = std::floor(log10_magnitude);
  if (!std::isfinite(e)) return num_format_sig(e, 6);
  return fmt::format("{}", static_cast<long long>(e));
}

}  // namespace

// --- Residuals ---

namespace {

// The residual terms with the target's slot set to `trial`; the caller owns the working bindings.
std::optional<RelationResidual> residual_in(std::span<const ExprNode> terms, const Bindings& work, double& slot,
                                            double trial) {
  slot = trial;
  RelationResidual sum{0.0, 0.0};
  for (const ExprNode& term : terms) {
    const auto b = expr_eval_bounded(term, work);
    if (!b || !std::isfinite(b->re) || b->im != 0.0) return std::nullopt;
    sum.residual += b->re;
    sum.bound += b->radius;
  }
  return sum;
}

}  // namespace

std::optional<RelationResidual> relation_residual_at(std::span<const ExprNode> terms, const Bindings& bindings,
                                                     std::string_view target, double trial) {
  Bindings work = bindings;
  double& slot = work.insert_or_assign(std::string(target), trial).first->second;
  return residual_in(terms, work, slot, trial);
}

std::optional<RelationResidual> relation_relative_residual(const Relation& relation, const Bindings& bindings) {
  ComplexPair total;
  double moduli = 0.0, radii = 0.0;
  for (const ExprNode& term : relation.residual_terms) {
    const auto b = expr_eval_bounded(term, bindings);
    if (!b || !std::isfinite(b->re) || !std::isfinite(b->im)) return std::nullopt;
    total.re += b->re;
    total.im += b->im;
    moduli += complex_abs({b->re, b->im});
    radii += b->radius;
  }
  double bounded = 0.0;
  for (const ExprNode& term : relation.residual_bounded) {
    const auto v = expr_eval(term, bindings);
    if (!v || !finite_pair(*v)) return std::nullopt;
    bounded += complex_abs(*v);
  }
  const double scale = std::isnan(bounded) ? moduli : std::max(moduli, bounded);
  if (!(scale > 0.0)) return RelationResidual{0.0, 0.0};
  return RelationResidual{complex_abs(total) / scale, radii / scale};
}

// --- Polishing ---

namespace {

struct Polished {
  double x;
  double estimate;  // absolute error estimate from the last slope; infinite when there is none
};

// At most six Newton steps on the residual with a central-difference slope, each accepted only when it
// stays within 0.1 % of x and lowers the residual; stops once the residual drowns in its rounding radius.
// Absent when a residual cannot be evaluated: the caller keeps the unpolished value.
std::optional<Polished> polish(std::span<const ExprNode> terms, const Bindings& work, double& slot, double x) {
  const auto first = residual_in(terms, work, slot, x);
  if (!first) return std::nullopt;
  double r = first->residual, rr = first->bound, slope = k_nan;
  for (int round = 0; round < 6; ++round) {
    const double h = std::max(std::abs(x), 1e-300) * 1e-7;
    const auto up = residual_in(terms, work, slot, x + h);
    if (!up) return std::nullopt;
    const auto down = residual_in(terms, work, slot, x - h);
    if (!down) return std::nullopt;
    slope = (up->residual - down->residual) / (2.0 * h);
    if (r == 0.0 || 2.0 * rr >= std::abs(r) || slope == 0.0 || !std::isfinite(slope)) break;
    const double x1 = x - r / slope;
    if (!std::isfinite(x1) || std::abs(x1 - x) > 0.001 * std::max(std::abs(x), 1e-300)) break;
    const auto next = residual_in(terms, work, slot, x1);
    if (!next) return std::nullopt;
    if (std::abs(next->residual) >= std::abs(r)) break;
    x = x1;
    r = next->residual;
    rr = next->bound;
  }
  const bool usable = std::isfinite(slope) && slope != 0.0;
  return Polished{x, usable ? (rr + std::abs(r)) / std::abs(slope) : k_inf};
}

}  // namespace

// --- Solver ---

namespace {

// What the forms of one target leave behind when none gives a root.
struct FormScan {
  std::vector<double> roots;
  std::vector<double> errors;
  std::vector<double> sign_breaking;
  bool out_of_range = false;
  double out_of_range_log = 0.0;
  bool wrong_sign_overflow = false;
  int wrong_sign = 0;
  double wrong_sign_log = 0.0;
  bool unreliable = false;

  void set_out_of_range(double l) {
    out_of_range = true;
    out_of_range_log = l;
  }
};

struct SolveContext {
  const Relation& relation;
  const std::string& target;
  const Bindings& bindings;  // without the target
  Bindings& work;            // with the target's slot
  double& slot;
  SignRule target_sign;
};

// The first of the form and its variants whose magnitude estimate can be trusted.
const ExprNode* reliable_magnitude_node(const RelationForm& form, const Bindings& bindings) {
  if (expr_magnitude_reliable(form.form, bindings)) return &form.form;
  for (const ExprNode& v : form.variants)
    if (expr_magnitude_reliable(v, bindings)) return &v;
  return nullptr;
}

// No expression of the form has a finite value: judge the overflow from the trees' structure.
void scan_overflow(const SolveContext& c, const RelationForm& form, FormScan& scan) {
  const ExprNode* m = reliable_magnitude_node(form, c.bindings);
  if (m == nullptr) {
    if (expr_has_log1p(form.form)) scan.unreliable = true;
    return;
  }
  const auto l = expr_log10_magnitude(*m, c.bindings);
  if (!l || !(*l > k_range_log10)) return;
  const auto s = expr_sign(*m, c.bindings);
  if (!s) {
    scan.unreliable = true;
  } else if (breaks_sign(c.target_sign, *s)) {
    scan.wrong_sign_overflow = true;
    scan.wrong_sign = *s;
    scan.wrong_sign_log = *l;
  } else {
    scan.set_out_of_range(*l);
  }
}

// An expression of a form with its value.
struct ChosenForm {
  const ExprNode* expr;
  ComplexPair value;
};

// For a form whose own value is not finite: its alternative when finite, else its first finite variant.
std::optional<ChosenForm> finite_substitute(const RelationForm& form, const Bindings& b) {
  if (form.alt) {
    const auto value = expr_eval(*form.alt, b);
    if (value && finite_pair(*value)) return ChosenForm{&*form.alt, *value};
  }
  for (const ExprNode& v : form.variants) {
    const auto value = expr_eval(v, b);
    if (value && finite_pair(*value)) return ChosenForm{&v, *value};
  }
  return std::nullopt;
}

// The variant with the smallest relative rounding radius; ties keep the current one.
void take_tightest_variant(const RelationForm& form, const Bindings& b, ChosenForm& chosen) {
  std::optional<BoundedValue> bounded;
  bool bounded_known = false;
  for (const ExprNode& v : form.variants) {
    if (!bounded_known) {
      const auto eb = expr_eval_bounded(*chosen.expr, b);
      bounded = eb ? std::optional<BoundedValue>(*eb) : std::nullopt;
      bounded_known = true;
    }
    const auto vb = expr_eval_bounded(v, b);
    if (!bounded || !vb) continue;
    const double z_mod = complex_abs(chosen.value);
    const double rel_e = z_mod == 0.0 ? k_inf : bounded->radius / z_mod;
    if (!std::isfinite(vb->re) || !std::isfinite(vb->im)) continue;
    const double v_mod = complex_abs({vb->re, vb->im});
    if (!(v_mod > 0.0)) continue;
    if (rel_e > vb->radius / v_mod) {
      chosen = {&v, {vb->re, vb->im}};
      bounded = *vb;
    }
  }
}

// An expression whose magnitude cannot be trusted gives way to a variant whose magnitude can.
void take_reliable_variant(const RelationForm& form, const Bindings& b, ChosenForm& chosen) {
  if (expr_magnitude_reliable(*chosen.expr, b)) return;
  for (const ExprNode& v : form.variants) {
    if (!expr_magnitude_reliable(v, b)) continue;
    const auto value = expr_eval(v, b);
    if (value && finite_pair(*value)) {
      chosen = {&v, *value};
      return;
    }
  }
}

// Whether the value lies below the range of normal doubles, or a zero cannot be told from one that
// underflowed; the scan notes which.
bool below_range(const SolveContext& c, const RelationForm& form, const ChosenForm& chosen, FormScan& scan) {
  const Bindings& b = c.bindings;
  const ComplexPair z = chosen.value;
  if (z.im == 0.0 && z.re != 0.0 && std::abs(z.re) < k_min_normal) {
    scan.set_out_of_range(std::log10(std::abs(z.re)));
    return true;
  }
  if (z.re == 0.0 && z.im == 0.0 && !expr_magnitude_reliable(*chosen.expr, b) && expr_has_log1p(*chosen.expr)) {
    // A zero from log1p may be a value that underflowed or one that cancelled to nothing.
    const ExprNode* m = reliable_magnitude_node(form, b);
    if (m == nullptr) {
      scan.unreliable = true;
      return true;
    }
    if (c.target_sign == SignRule::Positive) {
      const auto l = expr_log10_magnitude(*m, b);
      if (l && *l < -k_range_log10)
        scan.set_out_of_range(*l);
      else
        scan.unreliable = true;
      return true;
    }
  }
  if (c.target_sign == SignRule::Positive) {
    const auto l = expr_log10_magnitude(*chosen.expr, b);
    if (l && *l < -k_range_log10) {
      scan.set_out_of_range(*l);
      return true;
    }
  }
  return false;
}

// The real value x of the chosen expression, polished against the relation, becomes a root when it
// keeps the target's sign, satisfies the relation and is not a root found already.
void take_root(const SolveContext& c, double x, const ExprNode& expr, FormScan& scan) {
  x += 0.0;  // no negative zero
  const auto bounded = expr_eval_bounded(expr, c.bindings);
  const double radius = bounded ? bounded->radius : k_inf;
  if (bounded && x != 0.0 && bounded->radius >= std::abs(x)) x = 0.0;  // not a digit survives

  double estimate = k_inf;
  if (x != 0.0) {
    if (const auto p = polish(c.relation.residual_terms, c.work, c.slot, x)) {
      x = p->x;
      estimate = p->estimate;
    }
  }

  if (breaks_sign(c.target_sign, x)) {
    scan.sign_breaking.push_back(x);
    return;
  }
  c.slot = x;
  const auto check = relation_relative_residual(c.relation, c.work);
  if (!check || !residual_holds(*check)) return;
  for (double v : scan.roots)
    if (std::abs(x - v) <= std::max(std::abs(v), 1.0) * k_same_root_share) return;
  scan.roots.push_back(x);
  scan.errors.push_back(std::isnan(estimate) ? radius : std::min(radius, estimate));
}

// One form either adds one accepted root or adds nothing; on the way it may leave flags and values that
// explain the outcome when no form gives a root.
void scan_form(const SolveContext& c, const RelationForm& form, FormScan& scan) {
  // The expression to use: the form itself when finite, else its alternative, else a finite variant.
  const auto main = expr_eval(form.form, c.bindings);
  if (!main) return;
  ChosenForm chosen{&form.form, *main};
  if (!finite_pair(chosen.value)) {
    const std::optional<ChosenForm> finite = finite_substitute(form, c.bindings);
    if (!finite) {
      scan_overflow(c, form, scan);
      return;
    }
    chosen = *finite;
  }
  take_tightest_variant(form, c.bindings, chosen);
  take_reliable_variant(form, c.bindings, chosen);
  if (below_range(c, form, chosen, scan)) return;
  const ComplexPair z = chosen.value;
  if (std::abs(z.im) > std::max(std::abs(z.re), 1.0) * k_imaginary_share) return;
  take_root(c, z.re, *chosen.expr, scan);
}

}  // namespace

RelationOutcome relation_solve(const Relation& relation, std::string_view target, const Bindings& bindings) {
  if (!bindings.empty()) {
    for (const RelationSymbol& s : relation.symbols) {
      const auto it = bindings.find(std::string_view(s.name));
      if (it != bindings.end() && breaks_sign(sign_rule(s.sign), it->second))
        return {RelationOutcome::InputSign{it->second, s.name}};
    }
  }
  const std::string name(target);
  const RelationSymbol* symbol = find_symbol(relation.symbols, target);
  const SignRule target_sign = symbol == nullptr ? SignRule::Any : sign_rule(symbol->sign);

  const auto forms = relation.forms.find(target);
  if (forms == relation.forms.end() || forms->second.empty()) return {RelationOutcome::NoSolution{name}};

  Bindings work = bindings;
  double& slot = work.insert_or_assign(name, 0.0).first->second;
  const SolveContext context{relation, name, bindings, work, slot, target_sign};
  FormScan scan;
  for (const RelationForm& form : forms->second) scan_form(context, form, scan);

  if (scan.roots.empty()) {
    if (scan.out_of_range) return {RelationOutcome::OutOfRange{scan.out_of_range_log, name}};
    if (scan.wrong_sign_overflow)
      return {RelationOutcome::WrongSignOutOfRange{scan.wrong_sign, scan.wrong_sign_log, name}};
    if (scan.unreliable) return {RelationOutcome::Unreliable{name}};
    if (!scan.sign_breaking.empty()) return {RelationOutcome::TargetSign{name, std::move(scan.sign_breaking)}};
    return {RelationOutcome::NoSolution{name}};
  }
  if (scan.roots.size() > 1) return {RelationOutcome::Several{name, std::move(scan.roots)}};
  const double x = scan.roots.front(), r = scan.errors.front();
  if (!std::isfinite(r) || r < std::abs(x)) return {RelationOutcome::Solved{x, r}};
  // The error swallows the value: it cannot be told from zero.
  if (target_sign == SignRule::Positive) return {RelationOutcome::TargetSign{name, {0.0}}};
  return {RelationOutcome::Solved{0.0, r}};
}

// --- Failure sentences ---

std::string value_with_unit_text(double value, std::string_view unit) {
  std::string out = num_format_sig(value, 4);
  if (!unit.empty()) {
    out += ' ';
    out += unit;
  }
  return out;
}

namespace {

constexpr std::string_view k_cannot_all_hold = "These inputs cannot all hold at once: check each value and its unit.";

// The symbol an outcome is about: the input for InputSign, the target otherwise; empty for Solved.
std::string_view outcome_symbol(const RelationOutcome& outcome) {
  return std::visit(
      [](const auto& o) -> std::string_view {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, RelationOutcome::Solved>)
          return {};
        else if constexpr (std::is_same_v<T, RelationOutcome::InputSign>)
          return o.symbol;
        else
          return o.target;
      },
      outcome.v);
}

std::string values_with_unit_text(std::span<const double> values, std::string_view unit) {
  std::string out;
  for (double v : values) {
    if (!out.empty()) out += ", ";
    out += value_with_unit_text(v, unit);
  }
  return out;
}

}  // namespace

std::string relation_failure_text(std::span<const RelationSymbol> symbols, const PackMap<Kind>& kinds,
                                  const RelationOutcome& outcome,
                                  const std::unordered_map<std::string, std::string>& given) {
  const std::string_view name = outcome_symbol(outcome);
  const RelationSymbol* symbol = name.empty() ? nullptr : find_symbol(symbols, name);
  if (symbol == nullptr) return {};
  const std::string label = symbol->desc.empty() ? pack_display_name(symbol->name) : symbol->desc;
  std::string_view unit = kind_unit(kinds, symbol->kind);
  if (unit == "1") unit = {};
  const std::string suffix = unit.empty() ? std::string() : fmt::format(" {}", unit);
  const SignRule rule = sign_rule(symbol->sign);
  const std::string_view requirement = rule == SignRule::Positive      ? "greater than zero"
                                       : rule == SignRule::Nonnegative ? "zero or more"
                                                                       : "valid";

  if (const auto* o = std::get_if<RelationOutcome::InputSign>(&outcome.v)) {
    const auto it = given.find(symbol->name);
    const std::string as_given = it != given.end() ? it->second : value_with_unit_text(o->value, unit);
    return fmt::format("{} ({}) must be {}, but it was given as {}. Check this input.", label, symbol->name,
                       requirement, as_given);
  }
  if (const auto* o = std::get_if<RelationOutcome::TargetSign>(&outcome.v)) {
    if (o->values.empty()) return {};
    return fmt::format("with these inputs, {} ({}) would come out as {}, which is impossible: it must be {}. {}",
                       label, symbol->name, value_with_unit_text(o->values.front(), unit), requirement,
                       k_cannot_all_hold);
  }
  if (std::holds_alternative<RelationOutcome::NoSolution>(outcome.v))
    return fmt::format(
        "with these inputs, no real value of {} ({}) satisfies the formula (it would need, for example, the "
        "square root or logarithm of a negative number, or a division by zero). {}",
        label, symbol->name, k_cannot_all_hold);
  if (const auto* o = std::get_if<RelationOutcome::Several>(&outcome.v)) {
    if (o->values.empty()) return {};
    return fmt::format(
        "these inputs allow {} values of {} ({}): {}. The formula alone cannot choose between them; use a "
        "capability or a condition that tells them apart.",
        o->values.size(), label, symbol->name, values_with_unit_text(o->values, unit));
  }
  if (const auto* o = std::get_if<RelationOutcome::OutOfRange>(&outcome.v)) {
    if (o->log10_magnitude >= 0.0)
      return fmt::format(
          "with these inputs, {} ({}) comes out at about 1e{}{}, larger than the largest number this program "
          "can represent (about 1e308).",
          label, symbol->name, exponent_text(o->log10_magnitude), suffix);
    return fmt::format(
        "with these inputs, {} ({}) comes out at about 1e{}{}, smaller than the smallest number this program "
        "can represent (about 1e-308): it is effectively zero.",
        label, symbol->name, exponent_text(o->log10_magnitude), suffix);
  }
  if (std::holds_alternative<RelationOutcome::Unreliable>(outcome.v))
    return fmt::format(
        "with these inputs {} ({}) cannot be computed reliably: nearly equal quantities cancel in the formula "
        "and no digit of the result survives in double precision. Check each value and its unit.",
        label, symbol->name);
  if (const auto* o = std::get_if<RelationOutcome::WrongSignOutOfRange>(&outcome.v))
    return fmt::format("with these inputs, {} ({}) would come out at about {}1e{}{}, which is impossible: it must "
                       "be {}. {}",
                       label, symbol->name, o->sign < 0 ? "-" : "", exponent_text(o->log10_magnitude), suffix,
                       requirement, k_cannot_all_hold);
  return {};
}

// --- Relation requests ---

namespace {

// "d (length, m)": the symbol with its kind (and role unless plain) and the kind's SI unit.
std::string symbol_description(const RelationSymbol& s, const PackMap<Kind>& kinds) {
  const std::string role = s.role == "plain" ? std::string() : "/" + s.role;
  return fmt::format("{} ({}{}, {})", s.name, pack_display_name(s.kind), role, kind_unit(kinds, s.kind));
}

std::string description_list(std::span<const RelationSymbol> symbols, const PackMap<Kind>& kinds) {
  std::string out;
  for (const RelationSymbol& s : symbols) {
    if (!out.empty()) out += ", ";
    out += symbol_description(s, kinds);
  }
  return out;
}

std::string symbol_phrase(const RelationSymbol& s) {
  return s.desc.empty() ? pack_display_name(s.kind) : s.desc;
}

std::string trim_blanks(std::string s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A given quantity read into SI, with the text shown for it; or the INVALID_INPUT answer to give.
struct GivenQuantity {
  double si;
  std::string text;
};

Result<GivenQuantity, Answer> read_quantity(const Kind& kind, std::string_view name, const InputValue& value) {
  const auto split = engine_split_quantity(value, kind.unit);
  if (!split) return engine_invalid_input_answer(value, kind.name, kind.unit, name);
  const auto unit = units_parse(split->unit);
  if (!unit) return engine_invalid_input_answer(value, kind.name, kind.unit, name);
  if (unit->dimension != kind.dim)
    return engine_answer_new(Outcome::InvalidInput,
                             fmt::format("{} is a {}: its unit must be like {}, not '{}'.", name,
                                         pack_display_name(kind.name), kind.unit, unicode::echo_cut(split->unit)));
  return GivenQuantity{units_to_si(split->number, *unit, kind.difference),
                       trim_blanks(fmt::format("{} {}", num_format_sig(split->number, 6), split->unit))};
}

// The working tables of one relation request.
struct RelationTables {
  Bindings values;
  std::unordered_map<std::string, std::string> texts;
  std::vector<std::string> order;

  void set(const std::string& symbol, double si, std::string text) {
    if (values.find(symbol) == values.end()) order.push_back(symbol);
    values.insert_or_assign(symbol, si);
    texts.insert_or_assign(symbol, std::move(text));
  }
  std::vector<SiValue> si_list() const {
    std::vector<SiValue> si;
    si.reserve(order.size());
    for (const std::string& s : order) si.push_back(SiValue{s, values.find(s)->second});
    return si;
  }
};

// "{key} needs ...": the quantities still missing, and a call that names every other one.
Answer needs_input_answer(const Relation& relation, const PackMap<Kind>& kinds, std::string_view key,
                          std::span<const std::string> unknowns, const std::optional<std::string>& target) {
  std::string needed;
  for (const std::string& u : unknowns) {
    if (target && u == *target) continue;
    const RelationSymbol& s = *find_symbol(relation.symbols, u);
    if (!needed.empty()) needed += ", ";
    needed += fmt::format("{} ({}, {})", s.name, s.desc.empty() ? s.kind : s.desc, kind_unit(kinds, s.kind));
  }
  const std::string_view left_out = target ? std::string_view(*target) : std::string_view(relation.lhs);
  std::string examples;
  for (const RelationSymbol& s : relation.symbols) {
    if (s.name == left_out) continue;
    if (!examples.empty()) examples += ", ";
    examples += fmt::format("{}='... {}'", s.name, kind_unit(kinds, s.kind));
  }
  const std::string example = fmt::format("solve({}, {})", py_str_repr(key), examples);
  Answer needs = engine_answer_new(Outcome::NeedsInput, fmt::format("{} needs {}. Example: {}.", key, needed, example));
  needs.example = example;
  return needs;
}

// The answer of a solver failure: the outcome word by kind and the relation's name before the sentence.
Answer solver_failure_answer(const Relation& relation, const PackMap<Kind>& kinds, const RelationOutcome& outcome,
                             const RelationTables& tables, const std::string& target) {
  const Outcome word =
      std::holds_alternative<RelationOutcome::Several>(outcome.v) ? Outcome::Ambiguous
      : std::holds_alternative<RelationOutcome::OutOfRange>(outcome.v) ||
              std::holds_alternative<RelationOutcome::Unreliable>(outcome.v)
          ? Outcome::OutOfScope
          : Outcome::InvalidInput;
  std::string text = relation_failure_text(relation.symbols, kinds, outcome, tables.texts);
  if (text.empty()) {
    if (const auto* o = std::get_if<RelationOutcome::InputSign>(&outcome.v)) {
      const RelationSymbol* s = find_symbol(relation.symbols, o->symbol);
      text = fmt::format("{} = {} violates '{}'.", o->symbol, num_format_sig(o->value, 6),
                         s == nullptr ? std::string_view() : std::string_view(s->sign));
    } else if (const auto* several = std::get_if<RelationOutcome::Several>(&outcome.v)) {
      std::string values;
      for (double v : several->values) {
        if (!values.empty()) values += ", ";
        values += num_format_sig(v, 6);
      }
      text = fmt::format("{} admissible values for {} ({}); the branch is not determined.", several->values.size(),
                         target, values);
    } else if (std::holds_alternative<RelationOutcome::Unreliable>(outcome.v)) {
      text = fmt::format("{} cannot be computed reliably.", target);
    } else {
      text = fmt::format("no admissible real value for {}.", target);
    }
  }
  Answer answer = engine_answer_new(word, fmt::format("{}: {}", relation.name, text));
  answer.solved_for = target;
  answer.si = tables.si_list();
  return answer;
}

// Fewer than about five trustworthy digits: the value is not shown, the message says why.
Answer imprecise_answer(const Relation& relation, const PackMap<Kind>& kinds, const RelationSymbol& target,
                        double y, double relative_error, const RelationTables& tables) {
  const double digits = std::max(0.0, std::floor(-std::log10(relative_error)));
  const std::string phrase = symbol_phrase(target);
  std::string message;
  if (digits <= 1.0) {
    message = fmt::format(
        "{}: with these inputs {} ({}) cannot be computed reliably: nearly equal quantities cancel in the "
        "formula. Give the inputs with more significant digits, or check that they are not almost equal by "
        "mistake.",
        relation.name, phrase, target.name);
  } else {
    const std::string_view unit = kind_unit(kinds, target.kind);
    const std::string unit_part = unit.empty() || unit == "1" ? std::string() : fmt::format(" {}", unit);
    message = fmt::format(
        "{}: with these inputs only about {} significant digits of {} ({}) are certain (nearly equal "
        "quantities cancel in the formula): {} \u2248 {}{}. Give the inputs with more significant digits, or "
        "check that they are not almost equal by mistake.",
        relation.name, static_cast<long long>(digits), phrase, target.name, phrase, num_format_sig(y, 6),
        unit_part);
  }
  Answer answer = engine_answer_new(Outcome::OutOfScope, std::move(message));
  answer.solved_for = target.name;
  answer.si = tables.si_list();
  return answer;
}

// Each input read to its symbol and SI value; a name the relation lacks or a value it cannot read gives
// the answer that says so.
std::optional<Answer> read_relation_inputs(const Model& model, const Relation& relation, std::string_view key,
                                           std::span<const NamedInput> inputs, const std::string& descriptions,
                                           RelationTables& tables) {
  for (const NamedInput& input : inputs) {
    const auto symbol = engine_resolve_input_name(relation.symbols, model, input.name);
    if (!symbol)
      return engine_answer_new(Outcome::InvalidInput, fmt::format("'{}' is not an input of {}. It takes: {}.",
                                                                  unicode::echo_cut(input.name), key, descriptions));
    // A symbol of a kind the table lacks is a fault of the pack that no request can repair.
    const Kind* kind = find_kind(model.kinds, find_symbol(relation.symbols, *symbol)->kind);
    if (kind == nullptr) return engine_internal_error_answer();
    auto quantity = read_quantity(*kind, input.name, input.value);
    if (!quantity) return std::move(quantity).error();
    tables.set(*symbol, quantity->si, std::move(quantity->text));
  }
  return std::nullopt;
}

// The symbol asked for by name, which must be one of the relation's and not an input; nothing asked gives
// nothing.
Result<std::optional<std::string>, Answer> asked_relation_target(const Model& model, const Relation& relation,
                                                                std::string_view key,
                                                                const std::optional<std::string>& target,
                                                                const std::string& descriptions,
                                                                const RelationTables& tables) {
  if (!target) return std::optional<std::string>();
  auto symbol = engine_resolve_input_name(relation.symbols, model, *target);
  if (!symbol)
    return engine_answer_new(Outcome::InvalidInput, fmt::format("target '{}' is not a quantity of {}. It has: {}.",
                                                                unicode::echo_cut(*target), key, descriptions));
  if (tables.values.find(*symbol) != tables.values.end())
    return engine_answer_new(Outcome::InvalidInput,
                             fmt::format("{} is given as an input and asked for as the target.", *symbol));
  return std::optional<std::string>(std::move(*symbol));
}

// The defaults of the symbols neither given nor asked for, each named among the assumptions.
void apply_relation_defaults(const Relation& relation, const std::optional<std::string>& chosen,
                             RelationTables& tables, std::vector<std::string>& assumptions) {
  for (const RelationSymbol& s : relation.symbols) {
    if (!s.default_ || tables.values.find(s.name) != tables.values.end() || (chosen && s.name == *chosen)) continue;
    const auto unit = units_parse(s.default_->unit);
    if (!unit) continue;
    const SymbolDefault& d = *s.default_;
    tables.set(s.name, units_to_si(d.value, *unit, false), "default: " + d.assumption.value_or(std::string()));
    assumptions.push_back(d.assumption ? *d.assumption : "default " + s.name);
  }
}

// The answer of a value that solved the relation: solved when its residual held and the relation's
// dimensions agree, an internal error otherwise.
Answer relation_answer(const Model& model, const Relation& relation, const RelationSymbol& target_symbol, double y,
                       bool passed, std::vector<std::string> assumptions, const RelationTables& tables) {
  const PackMap<Kind>& kinds = model.kinds;
  if (!relation.requires_.empty()) {
    std::string situation;
    for (const std::string& r : relation.requires_) {
      if (!situation.empty()) situation += ", ";
      situation += pack_display_name(r);
    }
    assumptions.push_back("the situation is: " + situation);
  }
  const bool solved_ok = passed && relation.dimensions_consistent;
  Answer answer = engine_answer_new(solved_ok ? Outcome::Solved : Outcome::InternalError, std::string());
  if (solved_ok) answer.value = y;
  answer.unit = std::string(kind_unit(kinds, target_symbol.kind));
  answer.solved_for = target_symbol.name;
  answer.target = target_symbol.name;
  answer.si = tables.si_list();
  answer.phrase = symbol_phrase(target_symbol);
  answer.assumptions = std::move(assumptions);
  answer.name = relation.name;
  answer.equation = relation.equation;
  const std::unordered_map<std::string, double> si_values(tables.values.begin(), tables.values.end());
  answer.inputs = engine_answer_inputs_build(tables.order, relation.symbols, model, si_values, tables.texts);
  return answer;
}

}  // namespace

Answer engine_solve_relation(const Model& model, const Relation& relation, std::string_view key,
                             std::span<const NamedInput> inputs, const std::optional<std::string>& target) {
  const PackMap<Kind>& kinds = model.kinds;
  const std::string descriptions = description_list(relation.symbols, kinds);
  RelationTables tables;
  if (auto refused = read_relation_inputs(model, relation, key, inputs, descriptions, tables)) return *refused;
  auto asked = asked_relation_target(model, relation, key, target, descriptions, tables);
  if (!asked) return std::move(asked).error();
  std::optional<std::string> chosen = std::move(*asked);
  std::vector<std::string> assumptions = relation.assumptions;
  apply_relation_defaults(relation, chosen, tables, assumptions);

  std::vector<std::string> unknowns;
  for (const RelationSymbol& s : relation.symbols)
    if (tables.values.find(s.name) == tables.values.end()) unknowns.push_back(s.name);
  if (!chosen) {
    if (unknowns.size() == 1)
      chosen = unknowns.front();
    else if (std::find(unknowns.begin(), unknowns.end(), relation.lhs) != unknowns.end())
      chosen = relation.lhs;
  }
  if (unknowns.empty())
    return engine_answer_new(
        Outcome::InvalidInput,
        fmt::format("every quantity of {} is given; leave out the one to compute (or pass target=).", key));
  if (!chosen || unknowns.size() > 1) return needs_input_answer(relation, kinds, key, unknowns, chosen);

  const std::string& target_name = *chosen;
  const RelationSymbol& target_symbol = *find_symbol(relation.symbols, target_name);
  const RelationOutcome outcome = relation_solve(relation, target_name, tables.values);
  const auto* solved = std::get_if<RelationOutcome::Solved>(&outcome.v);
  if (solved == nullptr) return solver_failure_answer(relation, kinds, outcome, tables, target_name);

  const double y = solved->value;
  Bindings checked = tables.values;
  checked.insert_or_assign(target_name, y);
  const auto residual = relation_relative_residual(relation, checked);
  if (!residual) {
    Answer answer = engine_answer_new(
        Outcome::InvalidInput,
        fmt::format("{}: {}", relation.name,
                    relation_failure_text(relation.symbols, kinds, {RelationOutcome::NoSolution{target_name}},
                                          tables.texts)));
    answer.solved_for = target_name;
    answer.si = tables.si_list();
    return answer;
  }
  const bool passed = residual_holds(*residual);
  const double relative_error = y == 0.0 ? 0.0 : solved->error / std::abs(y);
  if (passed && relation.dimensions_consistent && relative_error > 1e-5)
    return imprecise_answer(relation, kinds, target_symbol, y, relative_error, tables);
  return relation_answer(model, relation, target_symbol, y, passed, std::move(assumptions), tables);
}

}  // namespace telvar
