// The solve entry on small models made here: key lookup, reading and coercing inputs, required inputs,
// whole-number kinds, conditions, the procedure runner's three results, outputs computed from expressions,
// the answer's JSON form, the per-thread answer memo, the figure re-solve helpers and the driver.
#include "solve/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver_run.h"
#include "solve/answer.h"
#include "solve/answer_memo.h"
#include "solve/coerce.h"
#include "solve/figure_context.h"
#include "base/num.h"
#include "solve/pack.h"
#include "solve/past_range.h"
#include "platform/platform_process.h"
#include "solve/procedure_result.h"
#include "solve/units.h"

namespace telvar {
namespace {

// --- Building small models ---

ExprNode sym(const char* name) { return ExprNode{SymbolNode{name}}; }
ExprNode num(double x) { return ExprNode{NumberNode{x}}; }
ExprNode sum(std::vector<ExprNode> terms) { return ExprNode{SumNode{std::move(terms)}}; }
ExprNode prod(std::vector<ExprNode> factors) { return ExprNode{ProductNode{std::move(factors)}}; }
ExprNode power(ExprNode b, ExprNode e) { return ExprNode{PowerNode(std::move(b), std::move(e))}; }

// The meaning is built as "the " plus the symbol, and the expected messages below quote it, as in
// "a (the a)" or "needs a, b (the a; the b)". Inputs are required numbers unless a caller says
// otherwise, so a new entry in a model needs a false in the last place to stay optional.
InputSpec input(const char* symbol, const char* kind, const char* type = "number", bool required = true) {
  InputSpec spec;
  spec.symbol = symbol;
  spec.kind = kind;
  spec.type = type;
  spec.required = required;
  spec.meaning = std::string("the ") + symbol;
  return spec;
}

OutputSpec output(const char* symbol, const char* kind, const char* meaning) {
  OutputSpec spec;
  spec.symbol = symbol;
  spec.kind = kind;
  spec.meaning = meaning;
  return spec;
}

// The dimension comes from parsing the unit, so the two cannot disagree. A unit that does not
// parse throws at once, before a model with a meaningless dimension can reach a test.
Kind kind(const char* name, const char* unit, bool difference = false) {
  auto parsed = units_parse(unit);
  if (!parsed) throw Defect(std::string("test unit does not parse: ") + unit);
  return Kind{name, unit, parsed->dimension, difference};
}

// Reads a, b and an optional r: the area a*b after an "overall" output, with r as the residual.
ProcedureResult test_runner(const std::string& id, const CoercedInputs& in) {
  // The key alone picks the result, before the inputs are looked at. That lets t_err, t_over and
  // t_inf give their outcome for whatever valid a and b a test passes.
  if (id == "t_err") return ProcedureResult::error("the ellipsoid must be WGS84 or GRS80");
  // With an empty list the runner names no output. The refusal then lists both declared ones,
  // "overall and area", while t_inf below names area alone.
  if (id == "t_over") return ProcedureResult::past_range({});
  if (id == "t_inf") return ProcedureResult::past_range({"area"});
  // t_nh has no branch of its own and ends here, which is how the tests reach the "not handled"
  // result.
  if (id != "t_area") return ProcedureResult::not_handled();
  // r is optional, so its presence is checked before it is read. Without it the residual is 0 and
  // the check passes, and a test that gives r sets the residual directly.
  const double r = in.contains("r") ? in.at("r").as_number() : 0.0;
  ProcedureOutputs outs;
  outs.emplace_back("overall", Json(1.5));
  outs.emplace_back("area", Json(in.at("a").as_number() * in.at("b").as_number()));
  return ProcedureResult::outputs(std::move(outs), r);
}

// Tests reach into this model by position, so the order of the pushes matters: t_area is 0, t_err
// 1, t_nh 2, t_over 3, t_inf 4, t_expr 5 and t_broken 6. Add new capabilities at the end, or the
// tests that edit procedures[5] will change the wrong one.
Model test_model() {
  Model m;
  // The two temperature kinds share the unit K and differ in the difference flag alone. It decides
  // whether 20 degC reads as 293.15 or as 20.
  for (Kind k : {kind("length", "m"), kind("area", "m^2"), kind("temperature", "K"),
                 kind("temperature_difference", "K", true)})
    m.kinds.emplace(k.name, k);

  Capability area;
  area.key = "t_area";
  area.name = "Test area";
  area.method = "A = a b";
  area.primary = "area";
  area.native = true;
  area.structured_example = "a=2, b=3";
  area.assumptions = {"flat"};
  // The order here is the order of the "It takes:" listing in the messages. Positions count too:
  // the choices below go to entry 3, mode.
  area.inputs = {input("a", "length"), input("b", "length"), input("r", "number", "number", false),
                 input("mode", "number", "choice", false), input("label", "number", "text", false),
                 input("n", "integer", "number", false), input("flags", "number", "vector", false)};
  area.inputs[3].choices = {"fast", "slow"};
  area.outputs = {output("overall", "number", "overall score"), output("area", "area", "the area")};
  m.procedures.push_back(area);

  // A copy of the area capability keeps its inputs, outputs and native flag, so a and b are still
  // required under the new key. The longer name, with a colon inside, shows up as the prefix of
  // the error message.
  Capability err = area;
  err.key = "t_err";
  err.name = "Albers equal-area conic projection: coordinates and scale factors";
  m.procedures.push_back(err);

  Capability nh = area;
  nh.key = "t_nh";
  m.procedures.push_back(nh);

  // Computations that passed the range of numbers: before any output, and at the area.
  for (const char* key : {"t_over", "t_inf"}) {
    Capability past = area;
    past.key = key;
    m.procedures.push_back(past);
  }

  // y = x^2 from its expression, for x > 0.
  Capability expr;
  expr.key = "t_expr";
  expr.name = "Square";
  expr.primary = "y";
  expr.inputs = {input("x", "number"), input("t", "temperature", "number", false),
                 input("dt", "temperature_difference", "number", false), input("mode", "number", "choice", false),
                 input("v", "number", "vector", false)};
  expr.inputs[3].choices = {"fast", "slow"};
  expr.outputs = {output("y", "area", "the square")};
  // The output and the equation below use the same expression, so the check of y against x^2 holds
  // by construction. Tests that replace the output expression must clear the equations first, or
  // the old one would judge the new value.
  expr.outputs[0].expr = power(sym("x"), num(2));
  expr.equations = {Equation{sym("y"), power(sym("x"), num(2))}};
  expr.conditions = {Condition{"x > 0", sym("x"), ">"}};
  m.procedures.push_back(expr);

  // An equation the output breaks: the check fails.
  Capability broken = expr;
  broken.key = "t_broken";
  // The conditions are dropped so that nothing but the equation can refuse the answer. For x = 3
  // the output is 9 and the equation wants 10.
  broken.conditions.clear();
  broken.equations = {Equation{sym("y"), sum({power(sym("x"), num(2)), num(1)})}};
  m.procedures.push_back(broken);

  // A relation under a procedure's key is never reached.
  Relation shadow;
  // It shares its key with the first procedure, so a lookup that tried relations first would find
  // this empty entry, and solving t_area would no longer give an answer.
  shadow.key = "t_area";
  m.relations.push_back(shadow);

  m.procedure_runner = test_runner;
  return m;
}

const Model& model() {
  // Built once, on first use, and shared as const by the tests. A test that needs a changed model
  // calls test_model() for a copy of its own, so its edits do not reach the others.
  static const Model m = test_model();
  return m;
}

NamedInput in(const char* name, InputValue value) { return NamedInput{name, std::move(value)}; }
NamedInput txt(const char* name, const char* text) { return in(name, InputValue::text(text)); }
NamedInput real(const char* name, double x) { return in(name, InputValue::real(x)); }

Answer solve(const char* key, std::vector<NamedInput> inputs, const Model& m = model()) {
  return engine_solve(m, key, inputs, std::nullopt);
}

std::string json_of(const char* key, std::vector<NamedInput> inputs) {
  return engine_answer_json_text(solve(key, std::move(inputs)));
}

std::string message_of(const char* key, std::vector<NamedInput> inputs) {
  return solve(key, std::move(inputs)).message;
}

// --- Key lookup and input names ---

TEST(EngineSolve, UnknownKeyAndProcedureBeforeRelation) {
  EXPECT_EQ(json_of("xyz", {}),
            R"({"outcome":"INVALID_INPUT","message":"unknown capability 'xyz'","value":null,"unit":null})");
  // The leading blank is part of the key and is quoted back in the message.
  EXPECT_EQ(message_of(" t_area", {}), "unknown capability ' t_area'");  // no trimming
  EXPECT_EQ(solve("t_area", {txt("a", "2"), txt("b", "3")}).outcome, Outcome::Solved);
}

TEST(EngineSolve, InputNamesAndOrderOfFailures) {
  const std::string listing =
      "It takes: a (the a), b (the b), r (the r), mode (the mode), label (the label), n (the n), flags (the flags).";
  // Names are matched with their case, so 'A' is unknown although 'a' is declared. The listing
  // shows the declared inputs in declared order, whatever was given.
  EXPECT_EQ(message_of("t_area", {txt("A", "2")}), "'A' is not an input of t_area. " + listing);
  // An undeclared name before a missing input: the undeclared name wins.
  const Answer a = solve("t_area", {txt("zz", "1")});
  EXPECT_EQ(a.outcome, Outcome::InvalidInput);
  EXPECT_EQ(a.message, "'zz' is not an input of t_area. " + listing);

  // r is given and valid, but it is optional and does not stand in for a or b. The message names
  // the absent required inputs together and adds the capability's structured example, which the
  // JSON form also carries as a field of its own.
  const Answer needs = solve("t_area", {txt("r", "0")});
  EXPECT_EQ(needs.outcome, Outcome::NeedsInput);
  EXPECT_EQ(needs.message, "t_area needs a, b (the a; the b). Example: a=2, b=3.");
  EXPECT_EQ(engine_answer_json_text(needs),
            R"({"outcome":"NEEDS_INPUT","message":"t_area needs a, b (the a; the b). Example: a=2, b=3.",)"
            R"("value":null,"unit":null,"example":"a=2, b=3"})");
  EXPECT_EQ(message_of("t_area", {txt("b", "1")}), "t_area needs a (the a). Example: a=2, b=3.");
}

// --- Reading number inputs ---

TEST(EngineSolve, QuantitiesReadInSI) {
  struct Case {
    InputValue value;
    const char* expected;  // the SI value, or the message
  };
  // A bare number counts in the kind's own unit, so 100 is 100 m, while "100 km" is scaled to
  // 100000. A known unit of another dimension, as in "100 s", gets a message of its own. An
  // unreadable number and an unknown unit share one message.
  const Case cases[] = {
      {InputValue::integer(100), "100"},
      {InputValue::text("100 km"), "100000"},
      {InputValue::real(2.5), "2.5"},
      {InputValue::text("100 s"), "a is a length: its unit must be like m, not 's'."},
      {InputValue::text("ten km"), "cannot read a='ten km': give a number and a unit of length (e.g. '3 m')."},
      {InputValue::text("3 qq"), "cannot read a='3 qq': give a number and a unit of length (e.g. '3 m')."},
      {InputValue::json(Json::array({Json(1)})), "cannot read a=[1]: give a number and a unit of length (e.g. '3 m')."},
  };
  for (const Case& c : cases) {
    const Answer a = solve("t_area", {in("a", c.value), txt("b", "1")});
    // The answer's SI list starts with a, the first input given. Twelve significant digits give a
    // short text to compare, and a refusal is compared by its message instead.
    const std::string got = a.outcome == Outcome::Solved ? num_format_sig(a.si[0].value, 12) : a.message;
    EXPECT_EQ(got, c.expected) << coerce_value_display(c.value);
  }
  // A temperature takes the unit's offset; a temperature difference does not.
  const Answer t = solve("t_expr", {txt("x", "1"), txt("t", "20 degC"), txt("dt", "20 degC")});
  // An ASSERT, because the lines below index into the list and must not run past its end.
  ASSERT_EQ(t.si.size(), 3u);
  // 20 degC is 20 + 273.15 K as a temperature, while as a difference it stays 20 K.
  EXPECT_DOUBLE_EQ(t.si[1].value, 293.15);
  EXPECT_DOUBLE_EQ(t.si[2].value, 20.0);
  // The kind's unit as a default: "underscores" become blanks in the kind's name.
  EXPECT_EQ(message_of("t_expr", {txt("x", "1"), txt("dt", "3 m")}),
            "dt is a temperature difference: its unit must be like K, not 'm'.");
}

TEST(EngineSolve, PlainNumbers) {
  struct Case {
    InputValue value;
    const char* expected;
  };
  // A plain number may be a fraction with blanks round the slash, so " 1 / 4 " gives 0.25.
  // Division by zero, "inf" and a trailing unit are refused. JSON booleans get a message of their
  // own and do not pass as 1 or 0.
  const Case cases[] = {
      {InputValue::text(" 1 / 4 "), "0.25"},
      {InputValue::text("2.5e3"), "2500"},
      {InputValue::text("-3"), "-3"},
      {InputValue::text("\u00a01\u2003"), "1"},  // white space in the Unicode sense
      {InputValue::integer(7), "7"},
      {InputValue::json(Json(true)), "x: expected a number, got True"},
      {InputValue::json(Json(false)), "x: expected a number, got False"},
      {InputValue::text("1/0"), "x='1/0' is not a number."},
      {InputValue::text(""), "x='' is not a number."},
      {InputValue::text("inf"), "x='inf' is not a number."},
      {InputValue::text("5 m"), "x='5 m' is not a number."},
      {InputValue::text("1/x"), "x='1/x' is not a number."},
      {InputValue::text("\u00e91"), "x='\u00e91' is not a number."},
      {InputValue::json(Json()), "x=None is not a number."},
      {InputValue::json(Json::array({Json(1)})), "x=[1] is not a number."},
  };
  for (const Case& c : cases) {
    const Answer a = solve("t_expr", {in("x", c.value)});
    // The reading is judged by whether the SI list has an entry, not by the outcome. The value -3
    // reads well but then breaks the condition x > 0, and the refused answer still carries it in
    // si.
    const std::string got = a.si.empty() ? a.message : num_format_sig(a.si[0].value, 12);
    EXPECT_EQ(got, c.expected) << coerce_value_display(c.value);
  }
}

TEST(EngineSolve, LaterValueReplacesEarlierAndKeepsFirstPlace) {
  // The second a replaces the value but keeps the place of the first, so the order stays a, b and
  // the area is 5 * 2 = 10.
  const Answer a = solve("t_area", {txt("a", "1"), txt("b", "2"), txt("a", "5")});
  ASSERT_EQ(a.outcome, Outcome::Solved);
  ASSERT_EQ(a.si.size(), 2u);
  EXPECT_EQ(a.si[0].name, "a");
  EXPECT_EQ(a.si[0].value, 5.0);
  EXPECT_EQ(*a.value, 10.0);
  // The numeric inputs follow the SI list entry for entry.
  ASSERT_EQ(a.inputs.size(), 2u);
  EXPECT_EQ(a.inputs[0].symbol, "a");
  EXPECT_EQ(a.inputs[0].si_unit, "m");
  EXPECT_EQ(a.inputs[1].value, 2.0);
}

// --- Coerced inputs ---

TEST(EngineSolve, CoercedInputsAndTheirMessages) {
  EXPECT_EQ(message_of("t_area", {txt("a", "1"), txt("b", "1"), txt("mode", "medium")}),
            "mode: one of fast, slow; got 'medium'.");
  EXPECT_EQ(message_of("t_area", {txt("a", "1"), txt("b", "1"), in("label", InputValue::json(Json::object()))}),
            "label: expected text, got {}.");
  EXPECT_EQ(message_of("t_area", {txt("a", "1"), txt("b", "1"), in("flags", InputValue::integer(5))}),
            "flags: expected a vector, got 5.");
  // Only choices reach coercion for a capability that the engine computes itself.
  EXPECT_EQ(message_of("t_expr", {txt("x", "1"), txt("v", "[1, 2]")}),
            "v: a vector input is not supported by this build.");
  // The choice is matched without regard to case, and the answer keeps the declared spelling,
  // "fast".
  const Answer ok = solve("t_expr", {txt("x", "1"), txt("mode", "FAST")});
  EXPECT_EQ(ok.outcome, Outcome::Solved);
  ASSERT_EQ(ok.inputs.size(), 2u);
  EXPECT_EQ(ok.inputs[1].symbol, "mode");
  EXPECT_EQ(ok.inputs[1].text, "fast");
  // An input with a text has NaN as its number, so it cannot be mistaken for a measured value. NaN
  // is unequal to itself, hence isnan and not a comparison.
  EXPECT_TRUE(std::isnan(ok.inputs[1].value));
}

// --- Whole numbers and conditions ---

TEST(EngineSolve, WholeNumberKindsAndConditions) {
  EXPECT_EQ(message_of("t_area", {txt("a", "1"), txt("b", "1"), txt("n", "2.5")}),
            "Test area: n must be a whole number.");
  // Whole does not mean positive: -4 passes for an integer kind.
  EXPECT_EQ(solve("t_area", {txt("a", "1"), txt("b", "1"), txt("n", "-4")}).outcome, Outcome::Solved);

  // Conditions are tested after the inputs are read, so this refusal still gives si and
  // solved_for, unlike one for an unknown key or an unreadable number.
  const Answer cond = solve("t_expr", {txt("x", "-2")});
  EXPECT_EQ(cond.message, "Square: the condition x > 0 does not hold for these inputs.");
  EXPECT_EQ(engine_answer_json_text(cond),
            R"({"outcome":"INVALID_INPUT","message":"Square: the condition x > 0 does not hold for these inputs.",)"
            R"("value":null,"unit":null,"solved_for":"y","si":[["x",-2.0]]})");

  struct OpCase {
    const char* op;
    ExprNode diff;
    bool holds;
  };
  // A condition compares its expression with zero. "!=" has a tolerance: 1e-13 counts as zero and
  // 1e-11 does not. "==" is not among the operators that can hold, so it fails even for a
  // difference of 0.
  const OpCase ops[] = {
      {">=", num(0), true},   {"<=", num(0), true},  {"<", num(-1), true},     {"!=", num(1e-13), false},
      {"!=", num(1e-11), true}, {"==", num(0), false}, {">", sym("nope"), false},  // a failing value is NaN
      {">", power(num(-1), num(0.5)), false},                                     // imaginary: no real value
  };
  for (const OpCase& c : ops) {
    Model m = test_model();
    // Position 5 is t_expr. With x = 1 its output and equation hold, so the replaced condition
    // alone decides the outcome.
    m.procedures[5].conditions = {Condition{"c", c.diff, c.op}};
    EXPECT_EQ(solve("t_expr", {txt("x", "1")}, m).outcome == Outcome::Solved, c.holds) << c.op;
  }
}

// --- The procedure runner ---

TEST(EngineSolve, RunnerResults) {
  // The message is the capability's name, a colon, the runner's text and a full stop. The runner's
  // text must therefore not end with a stop itself.
  EXPECT_EQ(message_of("t_err", {txt("a", "1"), txt("b", "1")}),
            "Albers equal-area conic projection: coordinates and scale factors: the ellipsoid must be WGS84 or GRS80.");
  const std::string internal =
      R"({"outcome":"INTERNAL_ERROR","message":"Internal error: this is a defect in the engine, not a property of )"
      R"(your question. Please report it with the question.","value":null,"unit":null})";
  EXPECT_EQ(json_of("t_nh", {txt("a", "1"), txt("b", "1")}), internal);
  // A model without a runner gives the same internal error as a runner that does not handle the
  // key. The user sees one text for both.
  Model bare = test_model();
  bare.procedure_runner = nullptr;
  EXPECT_EQ(engine_answer_json_text(solve("t_area", {txt("a", "1"), txt("b", "1")}, bare)), internal);
}

TEST(EngineSolve, SolvedAnswerJson) {
  // The area is 2000 * 3 = 6000 in SI. The text input label passes coercion but appears nowhere in
  // the JSON, as si holds numbers. The phrase is the meaning of the first output, "overall score",
  // although the target is area.
  EXPECT_EQ(json_of("t_area", {txt("a", "2 km"), in("b", InputValue::integer(3)), txt("label", "x\n\"y\"")}),
            R"({"outcome":"SOLVED","message":"","value":6000.0,"unit":"m^2","solved_for":"area",)"
            R"("si":[["a",2000.0],["b",3.0]],"values":[["overall",1.5,""],["area",6000.0,"m^2"]],"target":"area",)"
            R"("phrase":"overall score","assumptions":["flat"],"name":"Test area","equation":"A = a b"})");
}

TEST(EngineSolve, ResidualLimit) {
  struct Case {
    double residual;
    bool solved;
  };
  // The limit includes 1e-9 itself, and nextafter gives the very next double above it, which must
  // fail. NaN needs its own case because comparisons with it are false, so a check written as
  // "greater than the limit" would let it through.
  const Case cases[] = {{0.0, true}, {1e-9, true}, {std::nextafter(1e-9, 1.0), false}, {INFINITY, false},
                        {NAN, false}};
  for (const Case& c : cases) {
    // The residual goes in as a double and not as text, so the step of one unit in the last place
    // reaches the runner unchanged. As r is also an input, it turns up again in the si list of a
    // failed answer.
    const Answer a = solve("t_area", {txt("a", "1"), txt("b", "2"), real("r", c.residual)});
    EXPECT_EQ(a.outcome == Outcome::Solved, c.solved) << c.residual;
    if (c.solved) continue;
    // A failed check keeps everything but the value and the outputs.
    EXPECT_EQ(engine_answer_json_text(a),
              R"({"outcome":"INTERNAL_ERROR","message":"I computed a value but it did not pass the checks, so I am )"
              R"(not showing it.","value":null,"unit":"m^2","solved_for":"area","si":[["a",1.0],["b",2.0],["r",)" +
                  json_float_text(c.residual) +
                  R"(]],"target":"area","phrase":"overall score","assumptions":["flat"],"name":"Test area",)"
                  R"("equation":"A = a b"})");
  }
}

// --- Outputs from expressions ---

TEST(EngineSolve, OutputsFromExpressions) {
  const Answer a = solve("t_expr", {txt("x", "3")});
  EXPECT_EQ(a.outcome, Outcome::Solved);
  EXPECT_EQ(*a.value, 9.0);
  EXPECT_EQ(*a.unit, "m^2");

  EXPECT_EQ(solve("t_broken", {txt("x", "3")}).outcome, Outcome::InternalError);  // y != x^2 + 1

  // A private copy, edited step by step below. Equations and conditions are cleared so that the
  // outcome depends on the output expression alone; otherwise x = -4 would already be stopped by x
  // > 0.
  Model m = test_model();
  Capability& cap = m.procedures[5];
  cap.equations.clear();
  cap.conditions.clear();
  cap.outputs[0].expr = power(sym("x"), num(0.5));  // x^0.5 of a negative x
  EXPECT_EQ(solve("t_expr", {txt("x", "-4")}, m).message, "Square: y has no real value for these inputs.");
  // A double holds nothing but 0 here, so the message gives the true size, 1e-400, in place of a
  // plain zero.
  cap.outputs[0].expr = power(num(10), sym("x"));  // 10^-400 underflows to zero
  EXPECT_EQ(solve("t_expr", {txt("x", "-400")}, m).message,
            "Square: with these inputs, y comes out at about 1e-400, smaller than the smallest number this program "
            "can represent (about 1e-308): it is effectively zero.");
  cap.outputs[0].expr = prod({num(-1), num(0)});  // negative zero is shown as zero
  const Answer zero = solve("t_expr", {txt("x", "1")}, m);
  // The search text runs on past the comma to the next quote, so it matches the whole number 0.0
  // and would not match "-0.0".
  EXPECT_NE(engine_answer_json_text(zero).find(R"("value":0.0,")"), std::string::npos);
  // An unknown symbol or a missing expression is a defect of the model and not of the question, so
  // both give an internal error and not a refusal of the input.
  cap.outputs[0].expr = sym("nope");
  EXPECT_EQ(solve("t_expr", {txt("x", "1")}, m).outcome, Outcome::InternalError);
  cap.outputs[0].expr.reset();
  EXPECT_EQ(solve("t_expr", {txt("x", "1")}, m).outcome, Outcome::InternalError);
}

// --- Past the range of numbers ---

TEST(EnginePastRange, TheRefusalNamesTheOutputsAndTheInputsThatDroveThem) {
  const std::string tail = " as given, the computation passes the range of numbers this program can represent "
                           "(about \u00b11.8e308).";
  struct Case {
    const char* key;
    std::vector<NamedInput> inputs;
    std::string message;
  };
  // The blame falls on inputs of extreme size if there are some: a = 1e300 is named and b = 2 is
  // not. For 3 and 40 the decimal logarithms are about 0.48 and 1.60, more than one decade apart,
  // so b is named alone. Two ones are no distance from 1, so the words are "these inputs".
  const Case cases[] = {
      {"t_inf", {txt("a", "1e300 m"), txt("b", "2 m")}, "Test area: area cannot be computed: with a" + tail},
      {"t_over", {txt("a", "1e-300 m"), txt("b", "1e300 m")},
       "Test area: overall and area cannot be computed: with a and b" + tail},
      // Without an input far outside real data, the farthest from 1 in magnitude.
      {"t_over", {txt("a", "3 m"), txt("b", "40 m")}, "Test area: overall and area cannot be computed: with b" + tail},
      {"t_over", {txt("a", "1 m"), txt("b", "1 m")},
       "Test area: overall and area cannot be computed: with these inputs" + tail},
  };
  for (const Case& c : cases) {
    const Answer a = solve(c.key, c.inputs);
    EXPECT_EQ(a.outcome, Outcome::InvalidInput) << c.message;
    EXPECT_EQ(a.message, c.message);
    EXPECT_TRUE(a.values.empty()) << c.message;
  }
  // An output expression that overflows is refused in the same words.
  Model m = test_model();
  // The condition x > 0 may stay, since 400 meets it, but the equation y = x^2 must go because the
  // output is now 10^x.
  Capability& cap = m.procedures[5];
  cap.equations.clear();
  cap.outputs[0].expr = power(num(10), sym("x"));
  EXPECT_EQ(solve("t_expr", {txt("x", "400")}, m).message, "Square: y cannot be computed: with x" + tail);
}

TEST(EnginePastRange, InputsFarOutsideRealData) {
  struct Case {
    CoercedInputs inputs;
    std::vector<std::string> extreme, drivers;
  };
  // Size is judged by magnitude, so -1e-32 counts, and 1e30 itself is still inside. One far
  // element marks a whole vector, matrix or edge list. Zeros, NaN, texts and booleans are passed
  // over, while infinity counts. In the case of R and k the logarithms are about 6.80 and -6.70,
  // equally far from 1 within a decade, so both are drivers.
  const Case cases[] = {
      {{{"a", Coerced::number(1e31)}, {"b", Coerced::number(-1e-32)}, {"c", Coerced::number(1e30)}},
       {"a", "b"},
       {"a", "b"}},
      {{{"v", Coerced::vector({1, 2, 1e-300})}, {"m", Coerced::matrix({{0, 5e-324}})}, {"n", Coerced::integer(7)}},
       {"m", "v"},
       {"m", "v"}},
      {{{"e", Coerced::edges({CoercedEdge{"0", "1", 1e40}})}, {"s", Coerced::text("1e300")}}, {"e"}, {"e"}},
      {{{"x", Coerced::number(INFINITY)}, {"y", Coerced::number(NAN)}}, {"x"}, {"x"}},
      // None far outside: those within a decade of the farthest from 1, either way.
      {{{"R", Coerced::number(6371000)}, {"k", Coerced::number(2e-7)}, {"d", Coerced::number(0)}}, {}, {"R", "k"}},
      {{{"d", Coerced::number(0)}, {"t", Coerced::boolean(true)}}, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine_extreme_inputs(c.inputs), c.extreme);
    // The drivers are the extreme inputs when there are some, and the nearest-to-extreme ones
    // otherwise, so this list may be filled while the first is empty.
    EXPECT_EQ(engine_range_drivers(c.inputs), c.drivers);
  }
}

// --- Answer assembly ---

TEST(EngineAnswer, FinishOrdersTextInputsAndReadsPrimary) {
  Capability cap;
  cap.name = "C";
  cap.primary = "kappa";
  cap.inputs = {input("b", "number", "text"), input("a", "number", "choice"), input("d", "length")};
  cap.outputs = {output("overall", "number", "overall agreement"), output("kappa", "number", "kappa")};
  std::vector<AnswerValue> outs = {{"overall", Json(0.5), ""}, {"kappa", Json("high"), ""}};
  // The texts include two names, z and Y, that the capability does not declare. They must still
  // come out, after the declared ones.
  const SolveTexts texts = {{"a", "A"}, {"b", "B"}, {"z", "Z"}, {"Y", "y"}};
  const Answer a = engine_finish_answer(cap, outs, 0.0, {{"d", 2.0}}, texts, model());
  EXPECT_EQ(a.outcome, Outcome::Solved);
  EXPECT_FALSE(a.value.has_value());  // the primary is no number
  EXPECT_EQ(*a.unit, "");
  EXPECT_EQ(a.phrase, "overall agreement");
  std::string order;
  for (const AnswerInput& i : a.inputs) order += i.symbol;
  // The numeric d comes first, then the declared texts in declared order, b before a, then the
  // undeclared ones in byte order, where the capital Y sorts before z.
  EXPECT_EQ(order, "dbaYz");
  EXPECT_EQ(a.inputs[0].si_unit, "m");

  // Numbers read from the answer.
  EXPECT_EQ(engine_answer_number(a, "overall"), 0.5);
  EXPECT_FALSE(engine_answer_number(a, "kappa"));
  // This answer has no list of outputs, so its single value answers to either the solved_for or
  // the target name.
  Answer bare = engine_answer_new(Outcome::Solved, "");
  bare.value = 4.0;
  bare.solved_for = "q";
  bare.target = "t";
  EXPECT_EQ(engine_answer_number(bare, "q"), 4.0);
  EXPECT_EQ(engine_answer_number(bare, "t"), 4.0);
  EXPECT_FALSE(engine_answer_number(bare, "other"));
  bare.values.push_back({"other", Json(1), ""});
  EXPECT_FALSE(engine_answer_number(bare, "q"));  // values present: the primary value is not consulted
  // A NaN entry counts as absent, and for a repeated name the first entry wins, so y gives 2 and
  // not 3.
  const std::vector<SiValue> si = {{"x", NAN}, {"y", 2.0}, {"y", 3.0}};
  EXPECT_FALSE(engine_si_find(si, "x"));
  EXPECT_EQ(engine_si_find(si, "y"), 2.0);
}

TEST(EngineAnswer, JsonFormEdges) {
  Capability cap;
  cap.name = "C";
  // The capability has no primary output, and solved_for is then written as an empty string and
  // not left out.
  const Answer err = engine_procedure_error_answer(cap, {}, "bad");
  EXPECT_EQ(engine_answer_json_text(err),
            R"({"outcome":"INVALID_INPUT","message":"C: bad.","value":null,"unit":null,"solved_for":""})");
  Answer a = engine_answer_new(Outcome::OutOfScope, "\x01\t");
  // JSON has no infinity, so the value is written as null. The inputs set on the next line do not
  // appear in the text.
  a.si = {{"x", INFINITY}};
  a.inputs = {{"x", "", 1.0, ""}};
  EXPECT_EQ(engine_answer_json_text(a),
            R"({"outcome":"OUT_OF_SCOPE","message":"\u0001\t","value":null,"unit":null,"si":[["x",null]]})");
}

// --- Answer memo ---

TEST(EngineAnswerMemo, KeysStoreAndLookup) {
  auto key_of = [](const char* text) { return engine_request_memo_key(*json_parse(text)); };
  // The memo key is an array of key, inputs and target. The order of the request's members does
  // not matter, and an absent target equals null. The order of the inputs does count, because a
  // solve keeps it in the answer.
  EXPECT_EQ(key_of(R"({"inputs": {"a": "1", "b": 2}, "key": "k"})"), R"(["k",{"a":"1","b":2},null])");
  EXPECT_EQ(key_of(R"({"key": "k", "inputs": {}})"), key_of(R"({"key": "k", "inputs": {}, "target": null})"));
  EXPECT_NE(key_of(R"({"key": "k", "inputs": {"a": 1, "b": 2}})"),
            key_of(R"({"key": "k", "inputs": {"b": 2, "a": 1}})"));

  const Json request = *json_parse(R"({"key": "t_area", "inputs": {"a": "2", "b": 3}})");
  // Solving through the JSON entry is what fills the memo, so this call must come before the
  // lookup.
  const std::string text = engine_solve_json(model(), request);
  auto hit = engine_answer_memo_lookup(engine_request_memo_key(request));
  ASSERT_TRUE(hit);
  EXPECT_EQ(engine_answer_json_text(hit->answer), text);
  EXPECT_TRUE(engine_answer_memo_lookup(engine_request_memo_key(request)));  // a lookup leaves the slot
  EXPECT_FALSE(engine_answer_memo_lookup("[]"));

  // A failed solve empties the slot.
  engine_solve_json(model(), *json_parse(R"({"key": "nope", "inputs": {}})"));
  EXPECT_FALSE(engine_answer_memo_lookup(engine_request_memo_key(request)));
}

TEST(EngineAnswerMemo, RequestReading) {
  // Reading does not fail on members of the wrong type. A key that is no string becomes empty, as
  // does the name in [2, 3], whose value 3 is kept. An entry that is no pair, "x", keeps its place
  // with a null value.
  const SolveRequest r =
      engine_request_read(*json_parse(R"({"key": 5, "inputs": [["a", "1"], [2, 3], "x"], "target": "t"})"));
  EXPECT_EQ(r.key, "");
  EXPECT_EQ(r.target, "t");
  ASSERT_EQ(r.inputs.size(), 3u);
  EXPECT_EQ(r.inputs[0].name, "a");
  EXPECT_EQ(r.inputs[0].value, InputValue::text("1"));
  EXPECT_EQ(r.inputs[1].name, "");
  EXPECT_EQ(r.inputs[1].value, InputValue::integer(3));
  EXPECT_EQ(r.inputs[2].value, InputValue::json(Json()));
}

// --- Figure re-solves ---

TEST(EngineResolve, OverridesAndTheSolveLimit) {
  const std::vector<NamedInput> inputs = {txt("a", "1"), txt("b", "2"), txt("a", "7")};
  // The last two values are the count of solves so far and the limit of 3. The count is shared by
  // the helpers below, so the order of the calls in this test matters.
  FigureContext ctx{&model(), "t_area", inputs, nullptr, std::nullopt, 0, 3};

  // The first "a" takes the override; "r" is appended.
  const NamedInput overrides[] = {txt("a", "10"), real("r", 0.0)};
  auto a = engine_resolve_with(ctx, overrides);
  ASSERT_TRUE(a);
  EXPECT_EQ(*a->value, 14.0);  // a = 10, b = 2, a = 7: the later "a" still wins inside the solve
  EXPECT_EQ(a->si.size(), 3u);

  EXPECT_FALSE(engine_resolve_numbers(ctx, {{"b", NAN}}));
  EXPECT_EQ(ctx.solves, 1u);  // nothing solved for a NaN
  // r = 1.0 is far above the residual limit of 1e-9, so the answer is dropped, yet the attempt
  // still uses up one solve.
  EXPECT_FALSE(engine_resolve_numbers(ctx, {{"r", 1.0}}));  // solved, but failed its check
  EXPECT_EQ(ctx.solves, 2u);
  const std::vector<NamedInput> other = {txt("x", "2")};
  // Solving another capability through the same context draws on the same limit. For x = 2 the
  // value is 4, and the third solve is spent.
  auto b = engine_resolve_inputs(ctx, "t_expr", other);
  ASSERT_TRUE(b);
  EXPECT_EQ(*b->value, 4.0);
  EXPECT_EQ(ctx.solves, 3u);
  EXPECT_FALSE(engine_resolve_inputs(ctx, "t_expr", other));  // the limit is reached
  EXPECT_EQ(ctx.solves, 3u);
}

TEST(EngineResolve, ContextInputs) {
  // A copy, because the input list of t_area is extended below. The added grid is optional, so the
  // set of required inputs stays the same.
  Model m = test_model();
  m.procedures[0].inputs[6].type = "vector";
  m.procedures[0].inputs.push_back(input("grid", "number", "matrix", false));
  // b is given as "x", which is no length. The context reads inputs one at a time, so this does
  // not keep the others from being read.
  const std::vector<NamedInput> inputs = {txt("a", "2 km"), txt("mode", "Slow"), txt("flags", "[1, 2]"),
                                          txt("grid", "[[1, 2], [3, 4]]"), txt("b", "x"), txt("n", "4")};
  FigureContext ctx{&m, "t_area", inputs, nullptr, std::nullopt, 0, 400};
  EXPECT_EQ(engine_ctx_input_vector(ctx, "a"), std::vector<double>{2000.0});  // number inputs read in SI
  // A single number comes back as a vector with one element, so a caller can treat numbers and
  // vectors alike.
  EXPECT_EQ(engine_ctx_input_vector(ctx, "n"), std::vector<double>{4.0});
  EXPECT_EQ(engine_ctx_input_vector(ctx, "flags"), (std::vector<double>{1.0, 2.0}));
  EXPECT_FALSE(engine_ctx_input_vector(ctx, "b"));  // does not read
  EXPECT_FALSE(engine_ctx_input_vector(ctx, "r"));  // not given
  EXPECT_FALSE(engine_ctx_input_vector(ctx, "zz"));  // not declared
  EXPECT_EQ(engine_ctx_input_text(ctx, "mode"), "slow");
  EXPECT_FALSE(engine_ctx_input_text(ctx, "a"));
  EXPECT_EQ(engine_ctx_input_matrix(ctx, "grid"), (Coerced::Matrix{{1.0, 2.0}, {3.0, 4.0}}));
  // With a key that the model lacks there are no declared inputs to read against, so even a, given
  // above, yields nothing.
  ctx.key = "nope";
  EXPECT_FALSE(engine_ctx_input(ctx, "a"));
}

// --- The driver ---

platform::ChildOutput run_driver(const std::string& request) { return test::run_engine_driver("solve", request); }

TEST(EngineSolveDriver, AnswersOnStandardOutput) {
  // A refusal is still an answer: it goes to standard output as one JSON line ending in a newline,
  // and the exit status is 0.
  const auto unknown = run_driver(R"({"key":"nope","inputs":{}})");
  EXPECT_EQ(unknown.status, 0);
  EXPECT_EQ(unknown.out,
            "{\"outcome\":\"INVALID_INPUT\",\"message\":\"unknown capability 'nope'\",\"value\":null,\"unit\":null}\n");

  const auto needs = run_driver(R"({"key":"orv_geodesic_destination","inputs":{"lat1":"52.2"}})");
  EXPECT_EQ(needs.status, 0);
  // Just the start of the message is compared, up to the first missing input, so the test does not
  // depend on the wording that follows it.
  EXPECT_NE(needs.out.find(R"("outcome":"NEEDS_INPUT","message":"orv_geodesic_destination needs lon1, )"),
            std::string::npos)
      << needs.out;

  // A JSON boolean is no plain number (the UTM zone's lon is one).
  const auto boolean = run_driver(R"({"key":"orv_utm_zone","inputs":{"lat":51.5,"lon":true}})");
  EXPECT_EQ(boolean.out,
            "{\"outcome\":\"INVALID_INPUT\",\"message\":\"lon: expected a number, got True\",\"value\":null,"
            "\"unit\":null}\n");

  // A request that is not valid JSON gets no answer object at all. The exit status is 2 and
  // standard output stays empty, so a caller can tell this from a refused question.
  const auto broken = run_driver("{\"key\": ");
  EXPECT_EQ(broken.status, 2);
  EXPECT_EQ(broken.out, "");
}

}  // namespace
}  // namespace telvar
