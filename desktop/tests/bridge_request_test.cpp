// The solve request of a form and the typed values of its explanation view.
#include <gtest/gtest.h>

#include "base/json.h"
#include "compute/answer_view.h"

namespace telvar::desktop {
namespace {

InputField field(const char* symbol, const char* si_unit, const char* value, const char* unit,
                 const char* type = "number") {
  InputField f;
  f.symbol = symbol;
  f.si_unit = si_unit;
  f.type = type;
  f.value = value;
  f.unit = unit;
  return f;
}

TEST(BridgeRequest, TypedValuesOfTheExplanationView) {
  struct Case {
    const char* text;
    const char* type;
    const char* json;
  };
  const Case cases[] = {
      {"TRUE", "boolean", "true"},
      {"False", "boolean", "false"},
      {"TRUE", "text", "\"TRUE\""},
      {"yes", "boolean", "\"yes\""},
      {"007", "integer", "7"},
      {"-000", "number", "-0"},
      {"+12", "number", "12"},
      {"123456789012345678901234567890", "number", "123456789012345678901234567890"},
      {"1e3", "number", "1000.0"},
      {"-2.5", "number", "-2.5"},
      {".5", "number", "0.5"},
      {"1E-2", "number", "0.01"},
      {"1.2.3", "number", "\"1.2.3\""},
      {"inf", "number", "\"inf\""},
      {"1e999", "number", "\"1e999\""},
      {"-", "number", "\"-\""},
      {"1-2", "number", "\"1-2\""},
      {"e5", "number", "\"e5\""},
      {"WGS84", "choice", "\"WGS84\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(json_write(compute_typed_value(c.text, c.type)), c.json) << c.text << " as " << c.type;
}

TEST(BridgeRequest, SentInputsAndUnits) {
  CapSpec spec;
  spec.key = "orv_example";
  spec.inputs = {
      field("d", "m", " 4.2 ", " cm "),          // value and unit, both trimmed
      field("e", "m", "4.2", "  "),              // a blank unit box: the value alone
      field("n", "", "3", "deg"),                // a plain number never sends a unit
      field("one", "1", "0.5", "x"),             // nor a kind whose unit is "1"
      field("blank", "m", " \t", "m"),           // not sent
      field("flag", "", "TRUE", "", "boolean"),  // sent as typed
      field("t", "m", "9", "m"),                 // the target is not sent
  };
  BuiltRequest built = compute_request_build(spec);
  EXPECT_EQ(built.text,
            R"({"key":"orv_example","inputs":{"d":"4.2 cm","e":"4.2","n":"3","one":"0.5","flag":"TRUE","t":"9 m"},)"
            R"("target":null})");
  EXPECT_EQ(json_write(built.explain_inputs),
            R"({"d":{"value":4.2,"unit":"cm"},"e":{"value":4.2,"unit":""},"n":{"value":3,"unit":""},)"
            R"("one":{"value":0.5,"unit":""},"flag":{"value":true,"unit":""},"t":{"value":9,"unit":"m"}})");

  spec.target = "t";
  built = compute_request_build(spec);
  EXPECT_EQ(built.text,
            R"({"key":"orv_example","inputs":{"d":"4.2 cm","e":"4.2","n":"3","one":"0.5","flag":"TRUE"},)"
            R"("target":"t"})");
  EXPECT_EQ(built.explain_inputs.find("t"), nullptr);
}

}  // namespace
}  // namespace telvar::desktop
