// The relation solver and the relation branch of the solve on a small pack of relations: choice of the
// target, defaults, every outcome and its message, the solver's guards (signs, several roots, complex,
// overflow, underflow, cancellation) and the failure sentences.
#include "solve/relations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "solve/answer.h"
#include "base/num.h"
#include "solve/request.h"

namespace telvar {
namespace {

// --- Fixture pack ---

constexpr const char* k_kinds = R"({
  "length": {"unit": "m", "dim": ["0", "1", "0", "0", "0", "0", "0", "0"]},
  "time": {"unit": "s", "dim": ["0", "0", "1", "0", "0", "0", "0", "0"]},
  "speed": {"unit": "m/s", "dim": ["0", "1", "-1", "0", "0", "0", "0", "0"]},
  "mass": {"unit": "kg", "dim": ["1", "0", "0", "0", "0", "0", "0", "0"]},
  "force": {"unit": "N", "dim": ["1", "1", "-2", "0", "0", "0", "0", "0"]},
  "acceleration": {"unit": "m/s^2", "dim": ["0", "1", "-2", "0", "0", "0", "0", "0"]},
  "temperature": {"unit": "K", "dim": ["0", "0", "0", "0", "1", "0", "0", "0"]},
  "temperature_difference": {"unit": "K", "dim": ["0", "0", "0", "0", "1", "0", "0", "0"], "difference": true},
  "ratio": {"unit": "1", "dim": ["0", "0", "0", "0", "0", "0", "0", "0"]}
})";

// v = d / t, written for v; t must be positive, and its default has a unit that does not read (never used).
constexpr const char* k_speed = R"({"key": "rel_speed", "name": "Average speed", "equation": "v = d / t", "lhs": "v",
  "order": ["v", "d", "t"], "assumptions": ["constant speed"], "requires": ["steady_motion", "flat_road"],
  "dimensions_consistent": true,
  "symbols": {"v": {"kind": "speed"}, "d": {"kind": "length", "desc": "distance travelled"},
              "t": {"kind": "time", "desc": "travel time", "sign": "positive",
                    "default": {"value": 1, "unit": "fortnights"}}},
  "forms": {"v": [{"terms": [], "bounded_terms": [], "form": {"*": [{"s": "d"}, {"^": [{"s": "t"}, {"n": -1}]}]}}],
            "d": [{"terms": [], "bounded_terms": [], "form": {"*": [{"s": "v"}, {"s": "t"}]}}],
            "t": [{"terms": [], "bounded_terms": [], "form": {"*": [{"s": "d"}, {"^": [{"s": "v"}, {"n": -1}]}]}}]},
  "residual_terms": [{"s": "v"}, {"*": [{"n": -1}, {"s": "d"}, {"^": [{"s": "t"}, {"n": -1}]}]}],
  "residual_bounded": []})";

// W = k m g with documented defaults for g and k.
constexpr const char* k_weight = R"({"key": "rel_weight", "name": "Weight", "equation": "W = k m g", "lhs": "W",
  "order": ["W", "m", "g", "k"], "dimensions_consistent": true,
  "symbols": {"W": {"kind": "force", "desc": "weight"}, "m": {"kind": "mass", "sign": "positive"},
              "g": {"kind": "acceleration",
                    "default": {"value": 9.80665, "unit": "m/s^2", "assumption": "standard gravity"}},
              "k": {"kind": "ratio", "default": {"value": 1, "unit": "1"}}},
  "forms": {"W": [{"terms": [], "bounded_terms": [], "form": {"*": [{"s": "k"}, {"s": "m"}, {"s": "g"}]}}]},
  "residual_terms": [{"s": "W"}, {"*": [{"n": -1}, {"s": "k"}, {"s": "m"}, {"s": "g"}]}],
  "residual_bounded": []})";

// y^2 = x: two branches for y.
constexpr const char* k_square = R"({"key": "rel_square", "name": "Square root", "equation": "y^2 = x", "lhs": "y",
  "order": ["y", "x"], "dimensions_consistent": true,
  "symbols": {"y": {"kind": "ratio"}, "x": {"kind": "ratio"}},
  "forms": {"y": [{"terms": [], "bounded_terms": [], "form": {"^": [{"s": "x"}, {"n": 0.5}]}},
                  {"terms": [], "bounded_terms": [], "form": {"*": [{"n": -1}, {"^": [{"s": "x"}, {"n": 0.5}]}]}}]},
  "residual_terms": [{"^": [{"s": "y"}, {"n": 2}]}, {"*": [{"n": -1}, {"s": "x"}]}],
  "residual_bounded": []})";

// y = exp(x) for a positive y, and y = -exp(x) likewise: overflow and underflow.
constexpr const char* k_grow = R"j({"key": "rel_grow", "name": "Growth", "equation": "y = exp(x)", "lhs": "y",
  "order": ["y", "x"], "dimensions_consistent": true,
  "symbols": {"y": {"kind": "length", "sign": "positive"}, "x": {"kind": "ratio"}},
  "forms": {"y": [{"terms": [], "bounded_terms": [], "form": {"f": "exp", "a": [{"s": "x"}]}}]},
  "residual_terms": [{"s": "y"}, {"*": [{"n": -1}, {"f": "exp", "a": [{"s": "x"}]}]}],
  "residual_bounded": []})j";
// The raw string needs the delimiter j because the equation text holds a closing parenthesis
// followed by a quote, which would end a plain raw string early. The sign of y is positive while
// the only form gives minus exp(x), so this relation exists to fail: x = 1 yields the finite wrong
// value -2.718, and x = 1000 yields one that is both of the wrong sign and too large for a double.
constexpr const char* k_shrink = R"j({"key": "rel_shrink", "name": "Decay", "equation": "y = -exp(x)", "lhs": "y",
  "order": ["y", "x"], "dimensions_consistent": true,
  "symbols": {"y": {"kind": "length", "sign": "positive"}, "x": {"kind": "ratio"}},
  "forms": {"y": [{"terms": [], "bounded_terms": [], "form": {"*": [{"n": -1}, {"f": "exp", "a": [{"s": "x"}]}]}}]},
  "residual_terms": [{"s": "y"}, {"f": "exp", "a": [{"s": "x"}]}],
  "residual_bounded": []})j";

// y = a - b: nearly equal a and b leave few trustworthy digits.
std::string cancel_relation(const std::string& key, const std::string& kind) {
  // The text is spliced from raw pieces, so key and kind go in unescaped and must not contain
  // quotes or backslashes. All three symbols share the one kind, which keeps a - b consistent in
  // its units; the kind must be a name from k_kinds. Only y has a description, and the messages
  // then speak of "gap" instead of the symbol.
  return R"({"key": ")" + key + R"(", "name": "Difference", "equation": "y = a - b", "lhs": "y",
  "order": ["y", "a", "b"], "dimensions_consistent": true,
  "symbols": {"y": {"kind": ")" + kind + R"(", "desc": "gap"}, "a": {"kind": ")" + kind +
         R"("}, "b": {"kind": ")" + kind + R"("}},
  "forms": {"y": [{"terms": [], "bounded_terms": [], "form": {"+": [{"s": "a"}, {"*": [{"n": -1}, {"s": "b"}]}]}}]},
  "residual_terms": [{"+": [{"s": "y"}, {"*": [{"n": -1}, {"s": "a"}]}, {"s": "b"}]}],
  "residual_bounded": []})";
}

// T2 = T1 + dT: a temperature and a temperature difference.
constexpr const char* k_warm = R"({"key": "rel_warm", "name": "Warming", "equation": "T2 = T1 + dT", "lhs": "T2",
  "order": ["T2", "T1", "dT"], "dimensions_consistent": true,
  "symbols": {"T2": {"kind": "temperature", "role": "final"}, "T1": {"kind": "temperature"},
              "dT": {"kind": "temperature_difference"}},
  "forms": {"T2": [{"terms": [], "bounded_terms": [], "form": {"+": [{"s": "T1"}, {"s": "dT"}]}}]},
  "residual_terms": [{"s": "T2"}, {"*": [{"n": -1}, {"s": "T1"}]}, {"*": [{"n": -1}, {"s": "dT"}]}],
  "residual_bounded": []})";

// The speed relation with units it never verified.
std::string unverified_speed() {
  std::string text = k_speed;
  // The count 9 is the length of rel_speed. The replacement is longer, which is fine because the
  // string grows, but the key searched for must be present in k_speed: a failed find returns npos
  // and replace then throws std::out_of_range.
  text.replace(text.find("rel_speed"), 9, "rel_unverified");
  // The count 29 covers the quoted name, the colon, the space and the word true. The search
  // matches this exact spacing, so reformatting that line of k_speed breaks it. Everything else
  // stays equal to rel_speed, so a difference in the answer can come only from the key or this
  // flag.
  text.replace(text.find("\"dimensions_consistent\": true"), 29, "\"dimensions_consistent\": false");
  return text;
}

// Takes relation objects already joined by commas, without the enclosing brackets, and wraps them
// with the shared kinds. The single label entry lets a request say "distance" for a symbol of kind
// length, which the request tests use both as an input name and as a target.
std::string pack_text(const std::string& relations) {
  return std::string(R"({"kinds": )") + k_kinds + R"(, "labels": {"distance": ["length", "plain"]}, "relations": [)" +
         relations + "]}";
}

// The model is built on the first call and lives until the program ends, so references into it
// stay valid across tests. If loading throws, the static stays uninitialised and the next call
// tries again, so each test that needs the pack reports the loader's message.
const Model& fixture() {
  static const Model model = [] {
    // A new fixture relation must be added to this list, with its own key, before relation() can
    // find it. The two cancel relations differ only in key and kind: one has a unit of m, the
    // other a unit of "1".
    const std::string relations = std::string(k_speed) + ", " + k_weight + ", " + k_square + ", " + k_grow + ", " +
                                  k_shrink + ", " + k_warm + ", " + cancel_relation("rel_cancel", "length") + ", " +
                                  cancel_relation("rel_cancel_pure", "ratio") + ", " + unverified_speed();
    auto loaded = pack_load(pack_text(relations));
    if (!loaded) throw Defect("fixture pack: " + loaded.error().message);
    return std::move(*loaded);
  }();
  return model;
}

// Scans the shared model and returns a reference into it, so the caller must not modify or outlive
// it. An unknown key throws instead of returning something empty, so a mistyped key in a case
// table shows up as an exception and not as a wrong outcome.
const Relation& relation(std::string_view key) {
  for (const Relation& r : fixture().relations)
    if (r.key == key) return r;
  throw Defect("no fixture relation " + std::string(key));
}

// A relation read from the forms and residual terms of one target "y" over the ratio symbols "y" and "x".
Relation forms_relation(const std::string& forms, const std::string& residual, const std::string& y_sign = "any") {
  // Every form carries the term lists that the pack requires and the solver does not read.
  std::string with_terms = forms;
  // Each match is an opening brace directly followed by the form key. Inserting just after the
  // brace separates the two, so the same object cannot match again, and adding 10 moves past the
  // brace, the new terms key, its colon and its space. The test tables can therefore leave the
  // term lists out, but must write the form key first and with exactly this spacing.
  for (std::size_t at = 0; (at = with_terms.find("{\"form\": ", at)) != std::string::npos; at += 10)
    with_terms.insert(at + 1, R"("terms": [], "bounded_terms": [], )");
  // Both symbols are pure ratios, so no unit plays a part and the numbers in a form are the
  // numbers of the outcome. The text goes through pack_load like the main fixture, so a form that
  // the loader rejects throws here and does not reach the solver.
  const std::string text = R"({"key": "r", "order": ["y", "x"], "symbols": {"y": {"kind": "ratio", "sign": ")" +
                           y_sign + R"("}, "x": {"kind": "ratio"}}, "forms": {"y": )" + with_terms +
                           R"(}, "residual_terms": )" + residual + R"(, "residual_bounded": []})";
  auto loaded = pack_load(pack_text(text));
  if (!loaded) throw Defect("forms relation: " + loaded.error().message);
  // The relation is moved out and returned by value because the loaded pack is destroyed when this
  // function ends. The pack text holds exactly one relation, so front() is the one just built.
  return std::move(loaded->relations.front());
}

// Keeps the order and the duplicates of the list. Both matter: the SI list of an answer follows
// the order in which inputs were given, and one test passes t twice to see the later value win.
std::vector<NamedInput> inputs(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  std::vector<NamedInput> out;
  for (const auto& [name, text] : pairs) out.push_back(NamedInput{name, InputValue::text(text)});
  return out;
}

// Without a target the engine has to choose the unknown itself; with one, the choice is the
// caller's. The relation comes from the static fixture, so nothing here has to outlive the call.
Answer solve(std::string_view key, const std::vector<NamedInput>& given,
             const std::optional<std::string>& target = std::nullopt) {
  return engine_solve_relation(fixture(), relation(key), key, given, target);
}

// Turns an outcome into one short string so that the case tables can compare the alternative, its
// symbol and its numbers in a single check. The last branch takes whatever the earlier ones do not
// name, so a new alternative needs its own branch above it.
std::string outcome_text(const RelationOutcome& o) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        // Eight digits are enough to show 1 and 1.00001 as different values. The single solved
        // value uses twelve, so "Solved 1" also proves that the first of two merged values was
        // kept: 1.0000005 would print differently.
        auto list = [](const std::vector<double>& xs) {
          std::string s;
          for (double x : xs) s += (s.empty() ? "" : ", ") + num_format_sig(x, 8);
          return "[" + s + "]";
        };
        if constexpr (std::is_same_v<T, RelationOutcome::Solved>)
          return "Solved " + num_format_sig(v.value, 12);
        else if constexpr (std::is_same_v<T, RelationOutcome::InputSign>)
          return "InputSign " + v.symbol + " " + num_format_sig(v.value, 6);
        else if constexpr (std::is_same_v<T, RelationOutcome::TargetSign>)
          return "TargetSign " + v.target + " " + list(v.values);
        else if constexpr (std::is_same_v<T, RelationOutcome::NoSolution>)
          return "NoSolution " + v.target;
        else if constexpr (std::is_same_v<T, RelationOutcome::Several>)
          return "Several " + v.target + " " + list(v.values);
        else if constexpr (std::is_same_v<T, RelationOutcome::OutOfRange>)
          return "OutOfRange " + v.target + " " + num_format_sig(std::floor(v.log10_magnitude), 6);
        else if constexpr (std::is_same_v<T, RelationOutcome::Unreliable>)
          return "Unreliable " + v.target;
        else
          return "WrongSignOutOfRange " + v.target + " " + std::to_string(v.sign) + " " +
                 num_format_sig(std::floor(v.log10_magnitude), 6);
      },
      o.v);
}

// --- Solver ---

TEST(RelationSolve, OutcomesOfTheFixtureRelations) {
  struct Case {
    const char* key;
    const char* target;
    Bindings bindings;
    const char* expected;
  };
  // The bindings are plain SI numbers, with no parsing or defaults in between. For rel_grow, x =
  // 1000 gives a decimal exponent of 1000 / ln 10 = 434.29, printed as 434; x = -1000 gives
  // -434.29, and rounding down makes that -435. The exponent is thus known even where exp(x)
  // itself overflows to infinity or underflows to zero.
  const Case cases[] = {
      {"rel_speed", "v", {{"d", 100.0}, {"t", 8.0}}, "Solved 12.5"},
      {"rel_speed", "t", {{"d", 100.0}, {"v", 8.0}}, "Solved 12.5"},
      // A given value that breaks its sign ends the solve before any form is tried.
      {"rel_speed", "v", {{"d", 100.0}, {"t", 0.0}}, "InputSign t 0"},
      {"rel_speed", "x", {{"d", 1.0}, {"t", 1.0}}, "NoSolution x"},  // no forms for it
      {"rel_square", "y", {{"x", 4.0}}, "Several y [2, -2]"},
      {"rel_square", "y", {{"x", -4.0}}, "NoSolution y"},  // complex on both branches
      {"rel_grow", "y", {{"x", 1.0}}, "Solved 2.71828182846"},
      {"rel_grow", "y", {{"x", 1000.0}}, "OutOfRange y 434"},
      {"rel_grow", "y", {{"x", -1000.0}}, "OutOfRange y -435"},  // underflows to 0 for a positive target
      {"rel_shrink", "y", {{"x", 1000.0}}, "WrongSignOutOfRange y -1 434"},
      {"rel_shrink", "y", {{"x", 1.0}}, "TargetSign y [-2.7182818]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outcome_text(relation_solve(relation(c.key), c.target, c.bindings)), c.expected) << c.key;
}

TEST(RelationSolve, GuardsOfOneForm) {
  struct Case {
    const char* forms;
    const char* y_sign;
    const char* expected;
  };
  // Worked numbers: 1 and 1.0000005 differ by 5e-7 and merge, while 1 and 1.00001 differ by 1e-5
  // and stay apart. 1e-310 lies below the smallest normal double, about 2.2e-308, so it counts as
  // out of range unless another form gives an ordinary value such as 4. With x = 1 the cancelling
  // form leaves about 1.1e-16, which is taken as 0 before the sign is checked: "any" accepts it,
  // "positive" refuses it.
  const Case cases[] = {
      // Values count as distinct only beyond 1e-6 relative to the larger of the earlier value and 1.
      {R"([{"form": {"n": 1}}, {"form": {"n": 1.0000005}}])", "any", "Solved 1"},
      {R"([{"form": {"n": 1}}, {"form": {"n": 1.00001}}])", "any", "Several y [1, 1.00001]"},
      // A main expression that fails is skipped even when its variants would succeed.
      {R"([{"form": {"s": "nothing"}, "variants": [{"n": 3}]}])", "any", "NoSolution y"},
      // An infinite main expression gives way to its alternative, else to a finite variant.
      {R"([{"form": {"^": [{"n": 0}, {"n": -1}]}, "variants": [{"n": 3}], "alt": {"n": 5}}])", "any", "Solved 5"},
      {R"([{"form": {"^": [{"n": 0}, {"n": -1}]}, "variants": [{"n": 3}]}])", "any", "Solved 3"},
      // A tiny imaginary part is rounding; a larger one makes the value complex.
      {R"([{"form": {"c": [2, 1e-12]}}])", "any", "Solved 2"},
      {R"([{"form": {"c": [2, 1e-6]}}])", "any", "NoSolution y"},
      {R"([{"form": {"n": 1e-310}}])", "any", "OutOfRange y -310"},
      {R"([{"form": {"n": 1e-310}}, {"form": {"n": 4}}])", "any", "Solved 4"},
      // Cancellation leaves no digit: the value cannot be told from zero.
      {R"([{"form": {"+": [{"s": "x"}, {"n": -0.9999999999999999}]}}])", "any", "Solved 0"},
      {R"([{"form": {"+": [{"s": "x"}, {"n": -0.9999999999999999}]}}])", "positive", "TargetSign y [0]"},
      {R"([{"form": {"n": -2}}, {"form": {"n": -3}}])", "nonnegative", "TargetSign y [-2, -3]"},
      {R"([{"form": {"n": 0}}])", "nonnegative", "Solved 0"},
      {R"([])", "any", "NoSolution y"},
  };
  for (const Case& c : cases) {
    // The empty residual list makes the residual zero at each trial value, so the check accepts
    // what the forms give and polishing has nothing to correct. The outcomes then depend only on
    // the guards applied to the forms and on the sign of y.
    const Relation r = forms_relation(c.forms, "[]", c.y_sign);
    EXPECT_EQ(outcome_text(relation_solve(r, "y", {{"x", 1.0}})), c.expected) << c.forms << " " << c.y_sign;
  }
}

TEST(RelationSolve, PolishesAgainstTheResidualAndRejectsFailedChecks) {
  // The form is off by 1e-5 relative; polishing on y^3 - x brings it onto the root.
  const Relation cube = forms_relation(R"([{"form": {"n": 2.00002}}])",
                                       R"([{"^": [{"s": "y"}, {"n": 3}]}, {"*": [{"n": -1}, {"s": "x"}]}])");
  // With x = 8 the root is 2. The form's 2.00002 leaves a residual of about 2.4e-4 in y^3 - x, and
  // since the slope there is 12, a correction of about 2e-5 reaches the root.
  const RelationOutcome polished = relation_solve(cube, "y", {{"x", 8.0}});
  const auto* solved = std::get_if<RelationOutcome::Solved>(&polished.v);
  ASSERT_NE(solved, nullptr) << outcome_text(polished);
  EXPECT_NEAR(solved->value, 2.0, 1e-14);
  // The reported error has to shrink together with the value. An error still near 2e-5, the
  // distance of the unpolished form from the root, would make the later count of trustworthy
  // digits far too pessimistic.
  EXPECT_LT(solved->error, 1e-13);
  // Off by 1 %: beyond what polishing may move, so the check refuses it.
  const Relation far = forms_relation(R"([{"form": {"n": 2.02}}])",
                                      R"([{"^": [{"s": "y"}, {"n": 3}]}, {"*": [{"n": -1}, {"s": "x"}]}])");
  // At 2.02 the cube is about 8.242 instead of 8. The only candidate fails its check, and with
  // none left the outcome is the same as for a form that has no real value.
  EXPECT_EQ(outcome_text(relation_solve(far, "y", {{"x", 8.0}})), "NoSolution y");
}

TEST(RelationResidual, RelativeAndAtATrialValue) {
  const Relation& speed = relation("rel_speed");
  // The relative residual is the size of the sum of the terms divided by the sum of their sizes,
  // so it has no unit and does not depend on the scale of the inputs. At the exact solution the
  // terms are 12.5 and -12.5 and cancel completely.
  const auto exact = relation_relative_residual(speed, {{"v", 12.5}, {"d", 100.0}, {"t", 8.0}});
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->residual, 0.0);
  const auto off = relation_relative_residual(speed, {{"v", 13.5}, {"d", 100.0}, {"t", 8.0}});
  ASSERT_TRUE(off);
  EXPECT_DOUBLE_EQ(off->residual, 1.0 / 26.0);  // |13.5 - 12.5| / (13.5 + 12.5)
  // An empty result means that the residual could not be evaluated, which is different from a
  // residual of zero. A caller must test for it before reading the number.
  EXPECT_FALSE(relation_relative_residual(speed, {{"d", 100.0}, {"t", 8.0}}));  // v unbound
  EXPECT_FALSE(relation_relative_residual(speed, {{"v", 1.0}, {"d", 1.0}, {"t", 0.0}}));  // infinite term

  // The trial value takes the place of the bound v: with 13 the sum is 13 - 12.5 = 0.5, while the
  // bound 99 would have given 86.5. Unlike the relative residual above, this one is the plain sum
  // in the units of the terms, and it comes with a bound.
  const auto at = relation_residual_at(speed.residual_terms, {{"v", 99.0}, {"d", 100.0}, {"t", 8.0}}, "v", 13.0);
  ASSERT_TRUE(at);
  EXPECT_DOUBLE_EQ(at->residual, 0.5);
  EXPECT_GE(at->bound, 0.0);
  const double inf = std::numeric_limits<double>::infinity();
  // The square of the infinite trial value is infinite, so there is no usable residual and the
  // result is empty, even though x is bound and the terms are valid.
  EXPECT_FALSE(relation_residual_at(relation("rel_square").residual_terms, {{"x", 1.0}}, "y", -inf));
  // A sum over no terms is exactly zero with no uncertainty, whatever the trial value. The guard
  // cases that pass an empty residual list depend on this.
  const auto none = relation_residual_at({}, {}, "y", 3.0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->residual, 0.0);
  EXPECT_EQ(none->bound, 0.0);
}

// --- Failure sentences ---

TEST(RelationFailureText, EveryOutcome) {
  using O = RelationOutcome;
  // The four symbols cover the ways a quantity is worded. t has a description, which is used as
  // its phrase; wave_speed has none, so its name is used with the underscore turned into a space;
  // y has the unit "1", which is not printed; odd has a kind that the table does not know, and its
  // sentence still has to come out, just without a unit.
  const std::vector<RelationSymbol> symbols = {
      {"t", "time", "plain", "positive", "travel time", std::nullopt},
      {"wave_speed", "speed", "plain", "nonnegative", "", std::nullopt},
      {"y", "ratio", "plain", "any", "", std::nullopt},
      {"odd", "no_such_kind", "plain", "any", "", std::nullopt},
  };
  // Holds the inputs as they were stated. Only t has an entry, so its sentence quotes "0 h", while
  // wave_speed falls back to the solver's number with the SI unit, -2.5 m/s.
  const std::unordered_map<std::string, std::string> given = {{"t", "0 h"}};
  const std::string h = " These inputs cannot all hold at once: check each value and its unit.";
  struct Case {
    RelationOutcome outcome;
    std::string expected;
  };
  // The exponent is rounded down, so 434.29 reads 1e434 and -309.5 reads 1e-310, and its sign
  // decides between "larger" and "smaller". A wrong sign quotes the first value only, while
  // several values are counted and all listed. An empty value list, a symbol that is not in the
  // table and a solved outcome give an empty sentence, which a caller can take as nothing to
  // report.
  const Case cases[] = {
      {{O::InputSign{0.0, "t"}},
       "travel time (t) must be greater than zero, but it was given as 0 h. Check this input."},
      {{O::InputSign{-2.5, "wave_speed"}},
       "wave speed (wave_speed) must be zero or more, but it was given as -2.5 m/s. Check this input."},
      {{O::TargetSign{"t", {-3.14159, 2.0}}},
       "with these inputs, travel time (t) would come out as -3.142 s, which is impossible: it must be greater than "
       "zero." + h},
      {{O::TargetSign{"t", {}}}, ""},
      {{O::NoSolution{"y"}},
       "with these inputs, no real value of y (y) satisfies the formula (it would need, for example, the square root "
       "or logarithm of a negative number, or a division by zero)." + h},
      {{O::Several{"y", {2.0, -2.0}}},
       "these inputs allow 2 values of y (y): 2, -2. The formula alone cannot choose between them; use a capability "
       "or a condition that tells them apart."},
      {{O::Several{"t", {1234567.0, 0.5}}},
       "these inputs allow 2 values of travel time (t): 1.235e+06 s, 0.5 s. The formula alone cannot choose between "
       "them; use a capability or a condition that tells them apart."},
      {{O::Several{"t", {}}}, ""},
      {{O::OutOfRange{434.29, "t"}},
       "with these inputs, travel time (t) comes out at about 1e434 s, larger than the largest number this program "
       "can represent (about 1e308)."},
      {{O::OutOfRange{-309.5, "y"}},
       "with these inputs, y (y) comes out at about 1e-310, smaller than the smallest number this program can "
       "represent (about 1e-308): it is effectively zero."},
      {{O::Unreliable{"odd"}},
       "with these inputs odd (odd) cannot be computed reliably: nearly equal quantities cancel in the formula and "
       "no digit of the result survives in double precision. Check each value and its unit."},
      {{O::WrongSignOutOfRange{-1, 400.2, "t"}},
       "with these inputs, travel time (t) would come out at about -1e400 s, which is impossible: it must be "
       "greater than zero." + h},
      {{O::WrongSignOutOfRange{1, 400.2, "y"}},
       "with these inputs, y (y) would come out at about 1e400, which is impossible: it must be valid." + h},
      {{O::NoSolution{"missing"}}, ""},
      {{O::Solved{1.0, 0.0}}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(relation_failure_text(symbols, fixture().kinds, c.outcome, given), c.expected) << c.expected;
}

TEST(RelationFailureText, ValueWithUnit) {
  EXPECT_EQ(value_with_unit_text(2.0 / 3.0, "m"), "0.6667 m");
  EXPECT_EQ(value_with_unit_text(1e-7, ""), "1e-07");
  // The tie is a true one because 12345 is exact in binary: four digits lie halfway between 1.234
  // and 1.235, and the even last digit wins. The empty unit in the case before must leave no
  // trailing space.
  EXPECT_EQ(value_with_unit_text(-12345.0, "kg"), "-1.234e+04 kg");  // ties to even
}

// --- Relation requests ---

TEST(RelationRequest, SolvesTheOnlyUnknown) {
  // 100 km becomes 100000 m and 2 h becomes 7200 s before solving, which gives 13.888... m/s. The
  // whole JSON text is compared, so the order of the fields is fixed as well. The conditions in
  // "requires" are joined into one sentence after the relation's own assumptions, with underscores
  // shown as spaces.
  const Answer a = solve("rel_speed", inputs({{"d", "100 km"}, {"t", "2 h"}}));
  EXPECT_EQ(engine_answer_json_text(a),
            R"({"outcome":"SOLVED","message":"","value":13.88888888888889,"unit":"m/s","solved_for":"v",)"
            R"("si":[["d",100000.0],["t",7200.0]],"target":"v","phrase":"speed",)"
            R"("assumptions":["constant speed","the situation is: steady motion, flat road"],)"
            R"("name":"Average speed","equation":"v = d / t"})");
  // This has to be an ASSERT: the checks after it index the list, and reading past the end of a
  // short vector is undefined behaviour.
  ASSERT_EQ(a.inputs.size(), 2u);
  EXPECT_EQ(a.inputs[0].symbol, "d");
  EXPECT_EQ(a.inputs[0].si_unit, "m");
  EXPECT_EQ(a.inputs[0].value, 100000.0);
  EXPECT_EQ(a.inputs[0].text, "100 km");
  EXPECT_EQ(a.inputs[1].text, "2 h");

  // An explicit target; names found through the vocabulary and the kind; a later value replaces an earlier one.
  const Answer d = solve("rel_speed", inputs({{"speed", "3"}, {"t", "1 s"}, {"t", "4 s"}}), "distance");
  EXPECT_EQ(d.outcome, Outcome::Solved) << d.message;
  EXPECT_EQ(d.solved_for, "d");
  EXPECT_EQ(d.value, 12.0);
  ASSERT_EQ(d.si.size(), 2u);
  EXPECT_EQ(d.si[0].name, "v");
  EXPECT_EQ(d.si[1].name, "t");
  EXPECT_EQ(d.si[1].value, 4.0);
  EXPECT_EQ(d.inputs[0].text, "3 m/s");

  // A temperature takes the unit's offset, a temperature difference does not.
  const Answer w = solve("rel_warm", inputs({{"T1", "20 °C"}, {"dT", "5 °C"}}));
  EXPECT_EQ(engine_answer_json_text(w),
            R"({"outcome":"SOLVED","message":"","value":298.15,"unit":"K","solved_for":"T2",)"
            R"("si":[["T1",293.15],["dT",5.0]],"target":"T2","phrase":"temperature","name":"Warming",)"
            R"("equation":"T2 = T1 + dT"})");
}

TEST(RelationRequest, DefaultsFillUnstatedSymbols) {
  // The one stated input is enough: 2 * 9.80665 * 1 = 19.6133. The defaults come after it, in the
  // relation's symbol order g, k. The default of k carries no assumption text, so the answer lists
  // "default k" for it and its input text ends after the colon.
  const Answer a = solve("rel_weight", inputs({{"m", "2 kg"}}));
  EXPECT_EQ(a.outcome, Outcome::Solved) << a.message;
  EXPECT_NEAR(*a.value, 19.6133, 1e-12);
  EXPECT_EQ(a.phrase, "weight");
  EXPECT_EQ(a.assumptions, (std::vector<std::string>{"standard gravity", "default k"}));
  ASSERT_EQ(a.inputs.size(), 3u);
  EXPECT_EQ(a.inputs[1].symbol, "g");
  EXPECT_EQ(a.inputs[1].text, "default: standard gravity");
  EXPECT_EQ(a.inputs[2].text, "default: ");
  ASSERT_EQ(a.si.size(), 3u);
  EXPECT_EQ(a.si[1].value, 9.80665);

  // A stated value suppresses the default and its assumption.
  const Answer b = solve("rel_weight", inputs({{"g", "10"}, {"m", "2 kg"}}));
  EXPECT_EQ(b.value, 20.0);
  EXPECT_EQ(b.assumptions, (std::vector<std::string>{"default k"}));
  // A symbol asked for as the target gets no default; the defaults follow the given inputs in the SI list.
  const Answer g = solve("rel_weight", inputs({{"m", "2 kg"}, {"W", "20 N"}}), "g");
  EXPECT_EQ(g.outcome, Outcome::InvalidInput);  // no form computes g
  EXPECT_EQ(g.solved_for, "g");
  ASSERT_EQ(g.si.size(), 3u);
  EXPECT_EQ(g.si[0].name, "m");
  EXPECT_EQ(g.si[1].name, "W");
  EXPECT_EQ(g.si[2].name, "k");
}

TEST(RelationRequest, RequestFaults) {
  struct Case {
    const char* key;
    std::vector<NamedInput> given;
    std::optional<std::string> target;
    Outcome outcome;
    const char* message;
  };
  // Unreadable text and a readable unit of the wrong dimension get different sentences: "3
  // furlongs" cannot be read, while "3 s" is read and then refused for a length. Leaving t out of
  // rel_speed still asks for it, because its default has an unreadable unit and fills nothing. The
  // example call lists all the inputs that the chosen target needs, including those already given,
  // as the case with v given and t as target shows.
  const Case cases[] = {
      {"rel_speed", inputs({{"q", "1"}}), std::nullopt, Outcome::InvalidInput,
       "'q' is not an input of rel_speed. It takes: v (speed, m/s), d (length, m), t (time, s)."},
      {"rel_speed", inputs({{"d", "3 s"}}), std::nullopt, Outcome::InvalidInput,
       "d is a length: its unit must be like m, not 's'."},
      {"rel_speed", inputs({{"distance", "ten km"}}), std::nullopt, Outcome::InvalidInput,
       "cannot read distance='ten km': give a number and a unit of length (e.g. '3 m')."},
      {"rel_speed", inputs({{"d", "3 furlongs"}}), std::nullopt, Outcome::InvalidInput,
       "cannot read d='3 furlongs': give a number and a unit of length (e.g. '3 m')."},
      {"rel_speed", {NamedInput{"d", InputValue::json(Json::array())}}, std::nullopt, Outcome::InvalidInput,
       "cannot read d=[]: give a number and a unit of length (e.g. '3 m')."},
      {"rel_speed", inputs({{"d", "1"}}), "w", Outcome::InvalidInput,
       "target 'w' is not a quantity of rel_speed. It has: v (speed, m/s), d (length, m), t (time, s)."},
      {"rel_speed", inputs({{"v", "1"}, {"d", "1"}}), "v", Outcome::InvalidInput,
       "v is given as an input and asked for as the target."},
      {"rel_speed", inputs({{"v", "1"}, {"d", "1"}, {"t", "1"}}), std::nullopt, Outcome::InvalidInput,
       "every quantity of rel_speed is given; leave out the one to compute (or pass target=)."},
      {"rel_speed", inputs({{"d", "1"}}), std::nullopt, Outcome::NeedsInput,
       "rel_speed needs t (travel time, s). Example: solve('rel_speed', d='... m', t='... s')."},
      {"rel_speed", {}, std::nullopt, Outcome::NeedsInput,
       "rel_speed needs d (distance travelled, m), t (travel time, s). Example: solve('rel_speed', d='... m', "
       "t='... s')."},
      {"rel_speed", inputs({{"v", "1"}}), "t", Outcome::NeedsInput,
       "rel_speed needs d (distance travelled, m). Example: solve('rel_speed', v='... m/s', d='... m')."},
      {"rel_square", {}, "x", Outcome::NeedsInput,
       "rel_square needs y (ratio, 1). Example: solve('rel_square', y='... 1')."},
      {"rel_warm", inputs({{"T", "1 K"}}), std::nullopt, Outcome::InvalidInput,
       "'T' is not an input of rel_warm. It takes: T2 (temperature/final, K), T1 (temperature, K), "
       "dT (temperature difference, K)."},
      {"rel_warm", inputs({{"dT", "1 K"}}), std::nullopt, Outcome::NeedsInput,
       "rel_warm needs T1 (temperature, K). Example: solve('rel_warm', T1='... K', dT='... K')."},
  };
  for (const Case& c : cases) {
    const Answer a = solve(c.key, c.given, c.target);
    EXPECT_EQ(a.outcome, c.outcome) << c.message;
    EXPECT_EQ(a.message, c.message);
    // These faults end the request before anything is solved, so the answer names no solved
    // quantity and has no SI list, even where some inputs were readable. Failures that come from
    // the solver keep both.
    EXPECT_FALSE(a.solved_for) << c.message;
    EXPECT_TRUE(a.si.empty()) << c.message;
  }
}

TEST(RelationRequest, NoTargetAmongSeveralUnknowns) {
  // Only T1 is given: T2 (the lhs) and dT are unknown, so T2 is the target and dT is needed.
  const Answer a = solve("rel_warm", inputs({{"T1", "300"}}));
  EXPECT_EQ(a.message, "rel_warm needs dT (temperature_difference, K). Example: solve('rel_warm', T1='... K', "
                       "dT='... K').");
  // Without the lhs among the unknowns nothing is chosen: every unknown is listed and the lhs left out.
  const Answer b = solve("rel_warm", inputs({{"T2", "300"}}));
  // T2 is the left-hand side and is already given, so there is no preferred unknown among T1 and
  // dT. The request is incomplete but not wrong, hence a request for more input and not an invalid
  // one.
  EXPECT_EQ(b.outcome, Outcome::NeedsInput);
  EXPECT_EQ(b.message, "rel_warm needs T1 (temperature, K), dT (temperature_difference, K). Example: "
                       "solve('rel_warm', T1='... K', dT='... K').");
}

TEST(RelationRequest, SolverFailuresByOutcome) {
  // Several values make the answer ambiguous, a magnitude outside the range of a double puts it
  // out of scope, and the sign and no-solution failures make the inputs invalid. A wrong sign
  // outranks the range: rel_shrink at x = 1000 is invalid, while rel_grow at the same x is out of
  // scope. The message is the failure sentence after the relation's name and a colon.
  struct Case {
    const char* key;
    std::vector<NamedInput> given;
    Outcome outcome;
    const char* message;
  };
  // Every answer names the target in solved_for and keeps the SI list, but has no value and no target.
  const Case cases[] = {
      {"rel_speed", inputs({{"d", "1 km"}, {"t", "0 h"}}), Outcome::InvalidInput,
       "Average speed: travel time (t) must be greater than zero, but it was given as 0 h. Check this input."},
      {"rel_square", inputs({{"x", "4"}}), Outcome::Ambiguous,
       "Square root: these inputs allow 2 values of y (y): 2, -2. The formula alone cannot choose between them; use "
       "a capability or a condition that tells them apart."},
      {"rel_square", inputs({{"x", "-4"}}), Outcome::InvalidInput,
       "Square root: with these inputs, no real value of y (y) satisfies the formula (it would need, for example, "
       "the square root or logarithm of a negative number, or a division by zero). These inputs cannot all hold at "
       "once: check each value and its unit."},
      {"rel_grow", inputs({{"x", "1000"}}), Outcome::OutOfScope,
       "Growth: with these inputs, y (y) comes out at about 1e434 m, larger than the largest number this program "
       "can represent (about 1e308)."},
      {"rel_grow", inputs({{"x", "-1000"}}), Outcome::OutOfScope,
       "Growth: with these inputs, y (y) comes out at about 1e-435 m, smaller than the smallest number this "
       "program can represent (about 1e-308): it is effectively zero."},
      {"rel_shrink", inputs({{"x", "1000"}}), Outcome::InvalidInput,
       "Decay: with these inputs, y (y) would come out at about -1e434 m, which is impossible: it must be greater "
       "than zero. These inputs cannot all hold at once: check each value and its unit."},
      {"rel_shrink", inputs({{"x", "1"}}), Outcome::InvalidInput,
       "Decay: with these inputs, y (y) would come out as -2.718 m, which is impossible: it must be greater than "
       "zero. These inputs cannot all hold at once: check each value and its unit."},
  };
  for (const Case& c : cases) {
    const Answer a = solve(c.key, c.given);
    EXPECT_EQ(a.outcome, c.outcome) << c.message;
    EXPECT_EQ(a.message, c.message);
    EXPECT_FALSE(a.value) << c.message;
    EXPECT_FALSE(a.target) << c.message;
    // The key is wrapped in a string_view so that the characters are compared and not the two
    // pointers. Only rel_speed has v on its left-hand side; the other relations in this table
    // solve for y.
    EXPECT_EQ(a.solved_for, std::string_view(c.key) == "rel_speed" ? "v" : "y") << c.message;
    // The sizes agree only because no case here relies on a default. A case on rel_weight that
    // left out g or k would have more SI entries than given inputs.
    EXPECT_EQ(a.si.size(), c.given.size()) << c.message;
  }
}

TEST(RelationRequest, TrustworthyDigits) {
  // a - b carries a rounding radius of about 6 ulp of a: with b = a (1 - 1e-12) about two digits survive.
  const Answer two = solve("rel_cancel", inputs({{"a", "1"}, {"b", "0.999999999999"}}));
  EXPECT_EQ(two.outcome, Outcome::OutOfScope);
  EXPECT_EQ(two.message,
            "Difference: with these inputs only about 2 significant digits of gap (y) are certain (nearly equal "
            "quantities cancel in the formula): gap \u2248 9.99978e-13 m. Give the inputs with more significant "
            "digits, or check that they are not almost equal by mistake.");
  EXPECT_EQ(two.solved_for, "y");
  EXPECT_EQ(two.si.size(), 2u);
  // The approximate number appears only in the message. Value and unit both stay empty, so a
  // caller that reads the fields cannot mistake it for a result.
  EXPECT_FALSE(two.value);
  EXPECT_FALSE(two.unit);

  // A unit of "1" is not printed after the value.
  const Answer pure = solve("rel_cancel_pure", inputs({{"a", "1"}, {"b", "0.999999999999"}}));
  EXPECT_NE(pure.message.find("gap \u2248 9.99978e-13. Give"), std::string::npos) << pure.message;

  // Here the difference is about 5e-15, less than four times the radius, so not even one digit is
  // certain. The message then quotes no number at all, unlike the case with two digits.
  const Answer none = solve("rel_cancel", inputs({{"a", "1"}, {"b", "0.999999999999995"}}));
  EXPECT_EQ(none.outcome, Outcome::OutOfScope);
  EXPECT_EQ(none.message,
            "Difference: with these inputs gap (y) cannot be computed reliably: nearly equal quantities cancel in the "
            "formula. Give the inputs with more significant digits, or check that they are not almost equal by "
            "mistake.");

  // Closer still, the radius exceeds the value: it cannot be told from zero and is given as 0.
  const Answer zero = solve("rel_cancel", inputs({{"a", "1"}, {"b", "0.999999999999999"}}));
  EXPECT_EQ(zero.outcome, Outcome::Solved) << zero.message;
  EXPECT_EQ(zero.value, 0.0);

  // With 3 - 1 nothing of note cancels, so the same relation must solve normally; this guards
  // against a digit check that refuses too much.
  const Answer fine = solve("rel_cancel", inputs({{"a", "3 m"}, {"b", "1 m"}}));
  EXPECT_EQ(fine.outcome, Outcome::Solved);
  EXPECT_EQ(fine.value, 2.0);
}

TEST(RelationRequest, UnverifiedUnitsNeverSolve) {
  // The inputs are good and 100 / 8 would give 12.5, yet the value must be null, because the
  // relation is marked as not consistent in its dimensions. The target, phrase, SI list and
  // assumptions are still filled in, so the answer shows what was asked. The fault lies in the
  // pack and not in the request, hence the internal error.
  const Answer a = solve("rel_unverified", inputs({{"d", "100 m"}, {"t", "8 s"}}));
  EXPECT_EQ(engine_answer_json_text(a),
            R"({"outcome":"INTERNAL_ERROR","message":"","value":null,"unit":"m/s","solved_for":"v",)"
            R"("si":[["d",100.0],["t",8.0]],"target":"v","phrase":"speed",)"
            R"("assumptions":["constant speed","the situation is: steady motion, flat road"],)"
            R"("name":"Average speed","equation":"v = d / t"})");
  EXPECT_EQ(a.inputs.size(), 2u);
}

}  // namespace
}  // namespace telvar
