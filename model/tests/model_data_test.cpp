// The embedded model pack as the program will read it: it loads, holds what the model promises, and its
// quantity kinds agree with the units module.
#include "runner/model_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "runner/registration.h"
#include "base/json.h"
#include "solve/explain.h"
#include "solve/pack.h"
#include "solve/units.h"
#include "test_paths.h"

namespace telvar {
namespace {

// The model is parsed on the first call and then shared by the tests as one const object, so no
// test can change what another sees. If the pack does not load, the initializer throws and the
// static stays unset, so the next caller tries again and reports the same message.
const Model& embedded_model() {
  static const Model model = [] {
    auto loaded = pack_load(embedded_pack_text());
    if (!loaded) throw Defect("the embedded pack does not load: " + loaded.error().message);
    return std::move(*loaded);
  }();
  return model;
}

TEST(EmbeddedPack, LoadsWithTheModelsIdentity) {
  const std::string_view text = embedded_pack_text();
  EXPECT_EQ(text.find('\n'), std::string_view::npos);  // one line
  EXPECT_TRUE(text.starts_with("{\"distribution\": \"orvalis-telvar\", \"forms\": ["));  // sorted keys

  const Model& m = embedded_model();
  EXPECT_EQ(m.model, "orvalis");
  EXPECT_EQ(m.distribution, "orvalis-telvar");
  EXPECT_EQ(m.version, "1.5.0");
  EXPECT_TRUE(m.relations.empty());
  // Reading the text gives data alone: both hooks are still null after pack_load.
  EXPECT_EQ(m.procedure_runner, nullptr);
  EXPECT_EQ(m.figure_dispatcher, nullptr);
  ASSERT_TRUE(m.terms.is_object());
  EXPECT_EQ(m.terms.size(), 7u);
}

// The recorded places are the pack's forms, terms and procedure records: read apart, as the program reads
// them, they hold what a whole read holds, and each record is found by its own key.
TEST(EmbeddedPack, PartsReadApartAsAWhole) {
  // One model comes from model_init and the other from a single pack_load of the entire text; the
  // checks below hold them equal.
  const Model apart = model::model_init();
  const Model& whole = embedded_model();
  // With no forms the loop below would pass without comparing anything, and the size check after
  // it keeps apart.forms[i] in range.
  ASSERT_FALSE(whole.forms.empty());
  ASSERT_EQ(apart.forms.size(), whole.forms.size());
  for (std::size_t i = 0; i < whole.forms.size(); ++i)
    EXPECT_EQ(json_write(apart.forms[i]), json_write(whole.forms[i])) << i;
  EXPECT_EQ(apart.terms.value(), whole.terms.value());
  ASSERT_EQ(apart.procedures.size(), whole.procedures.size());
  // Looked up by key rather than by index, so a record filed under another record's key shows up
  // as a wrong key or name. Inputs and outputs are compared by count only.
  for (const Capability& cap : whole.procedures) {
    const Capability* read = pack_capability(apart, cap.key);
    ASSERT_NE(read, nullptr) << cap.key;
    EXPECT_EQ(read->key, cap.key);
    EXPECT_EQ(read->name, cap.name);
    EXPECT_EQ(read->inputs.size(), cap.inputs.size()) << cap.key;
    EXPECT_EQ(read->outputs.size(), cap.outputs.size()) << cap.key;
  }
  const std::string_view text = embedded_pack_text();
  // Both offsets count from the start of the whole text, not from the record. The key's slice has
  // to equal the parsed value, so it excludes the quotes and holds only while keys need no
  // escapes.
  for (const EmbeddedRecord& r : embedded_pack_procedure_records()) {
    auto record = json_parse(text.substr(r.at, r.size));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->string_or("key"), text.substr(r.key_at, r.key_size));
  }
}

// One pass tallies the inputs, outputs and topics, then compares them with exact totals. Adding or
// removing an input or output in the pack means updating the numbers here.
TEST(EmbeddedPack, CapabilitiesHoldTheModelsCounts) {
  const Model& m = embedded_model();
  ASSERT_EQ(m.procedures.size(), test::test_capability_count());
  std::map<std::string, std::size_t> by_type;
  std::size_t inputs = 0, bounded = 0, limited = 0, outputs = 0;
  std::set<std::string> topics;
  for (const Capability& cap : m.procedures) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(cap.key.rfind("orv_", 0), 0u) << cap.key;
    EXPECT_TRUE(cap.native) << cap.key;
    EXPECT_TRUE(cap.conditions.empty() && cap.equations.empty() && cap.keywords.empty()) << cap.key;
    EXPECT_FALSE(cap.name.empty() || cap.primary.empty() || cap.topic.empty()) << cap.key;
    const bool primary_is_output = std::any_of(cap.outputs.begin(), cap.outputs.end(),
                                               [&](const OutputSpec& o) { return o.symbol == cap.primary; });
    EXPECT_TRUE(primary_is_output) << cap.key;
    for (const InputSpec& in : cap.inputs) {
      ++inputs;
      ++by_type[in.type];
      // Counted only when both ends are present; an input with just a minimum or just a maximum
      // adds nothing.
      if (in.min && in.max) ++bounded;
      if (in.min_length && in.max_length) ++limited;
      EXPECT_TRUE(in.kind == "number" || in.kind == "length") << cap.key << " " << in.symbol;
    }
    for (const OutputSpec& out : cap.outputs) EXPECT_FALSE(out.expr) << cap.key << " " << out.symbol;
    outputs += cap.outputs.size();
    topics.insert(cap.topic);
  }
  // Pack order is the order of the ids.
  EXPECT_TRUE(std::is_sorted(m.procedures.begin(), m.procedures.end(),
                             [](const Capability& a, const Capability& b) { return a.key < b.key; }));
  // The same inputs are split by type below: 219 + 78 + 42 + 17 + 15 + 10 + 1 = 382, so the two
  // expectations must change together.
  EXPECT_EQ(inputs, 382u);
  const std::map<std::string, std::size_t> expected_types = {
      {"number", 219}, {"vector", 78}, {"choice", 42}, {"matrix", 17},
      {"integer", 15}, {"edges", 10},  {"text", 1},
  };
  // Whole maps are compared, so a type name not listed fails as surely as a wrong count.
  EXPECT_EQ(by_type, expected_types);
  EXPECT_EQ(bounded, 15u);
  EXPECT_EQ(limited, 89u);
  EXPECT_EQ(outputs, 295u);
  EXPECT_EQ(topics.size(), 14u);
}

TEST(EmbeddedPack, GeohashEncodeRecordAsDocumented) {
  const Model& m = embedded_model();
  auto it = std::find_if(m.procedures.begin(), m.procedures.end(),
                         [](const Capability& c) { return c.key == "orv_geohash_encode"; });
  ASSERT_NE(it, m.procedures.end());
  EXPECT_EQ(it->primary, "lat_center");
  EXPECT_EQ(it->topic, "coordinate notation");
  ASSERT_EQ(it->inputs.size(), 3u);
  // Inputs are read by position here, so reordering them in the pack breaks this test even if
  // their content is unchanged.
  const InputSpec& precision = it->inputs[2];
  EXPECT_EQ(precision.type, "integer");
  ASSERT_TRUE(precision.min && precision.max);
  // A bound carries both its number and its text: the upper one is 12.0 as a value and "12" as
  // text.
  EXPECT_EQ(precision.min->value, 1.0);
  EXPECT_EQ(precision.min->text, "1");
  EXPECT_EQ(precision.max->value, 12.0);
  EXPECT_EQ(precision.max->text, "12");
  EXPECT_FALSE(it->inputs[0].min || it->inputs[0].min_length);
  ASSERT_EQ(it->outputs.size(), 5u);
  EXPECT_EQ(it->outputs[0].kind, "text");
}

TEST(EmbeddedPack, KindsUnitsReadAsTheirOwnDimension) {
  const Model& m = embedded_model();
  ASSERT_EQ(m.kinds.size(), 51u);
  for (const auto& [name, kind] : m.kinds) {
    EXPECT_EQ(kind.name, name);
    auto unit = units_parse(kind.unit);
    ASSERT_TRUE(unit) << name << ": " << unit.error().message;
    // Factor 1 and offset 0 mean values in the kind's unit need no conversion. Since "m" passes
    // for length, "km" would fail with a factor of 1000.
    EXPECT_EQ(unit->factor, 1.0) << name;
    EXPECT_EQ(unit->offset, 0.0) << name;
    EXPECT_TRUE(unit->dimension == kind.dim) << name;
    // Checks both directions: temperature_difference must carry the flag, and every other kind
    // must not.
    EXPECT_EQ(kind.difference, name == "temperature_difference") << name;
  }
  EXPECT_EQ(pack_kind_unit(m, "length"), "m");
  EXPECT_EQ(pack_kind_unit(m, "gas_constant"), "J/(mol*K)");
  // Permittivity is F/m, or A²·s⁴/(kg·m³), hence the exponent 4/1 for seconds. The parentheses
  // around Ratio keep the macro from splitting its arguments at the comma in the braces.
  EXPECT_EQ(m.kinds.at("permittivity").dim[BaseDim::S], (Ratio{4, 1}));
}

TEST(EmbeddedPack, LabelsNameKindsAndRoles) {
  const Model& m = embedded_model();
  ASSERT_EQ(m.labels.size(), 317u);
  for (const auto& [phrase, label] : m.labels) {
    // A label refers to its kind by name, so the name must be a key of m.kinds.
    EXPECT_TRUE(m.kinds.count(label.kind)) << phrase;
    EXPECT_FALSE(label.role.empty()) << phrase;
  }
  struct Case {
    const char* phrase;
    const char* kind;
    const char* role;
  };
  const Case cases[] = {
      {"distance", "length", "distance"},
      {"speed", "speed", "plain"},
      {"acceleration due to gravity", "acceleration", "gravity"},
      {"center-seeking force", "force", "centripetal"},
      {"change in temperature", "temperature_difference", "plain"},
      {"pass a fixed point per second", "frequency", "plain"},
  };
  for (const Case& c : cases) {
    auto it = m.labels.find(c.phrase);
    ASSERT_NE(it, m.labels.end()) << c.phrase;
    EXPECT_EQ(it->second.kind, c.kind) << c.phrase;
    EXPECT_EQ(it->second.role, c.role) << c.phrase;
  }
}

// Every capability explains its answer: the catalog holds both texts for it, and each placeholder names one
// of its own inputs or outputs, so the explanation fills whenever the answer is solved.
TEST(EmbeddedPack, EveryCapabilityHasAnExplanationOfItsOwnValues) {
  const Model& m = embedded_model();
  // The catalog is a separate text from the pack; the two are joined by the capability key alone.
  const auto catalog = json_parse(embedded_catalog_text());
  ASSERT_TRUE(catalog);
  const Json* explain = catalog->find("explain");
  ASSERT_TRUE(explain && explain->is_object());
  for (const Capability& cap : m.procedures) {
    const Json* texts = explain->find(cap.key);
    ASSERT_NE(texts, nullptr) << cap.key << " has no explanation";
    std::set<std::string> inputs, outputs;
    for (const InputSpec& in : cap.inputs) inputs.insert(in.symbol);
    for (const OutputSpec& out : cap.outputs) outputs.insert(out.symbol);
    for (const char* which : {"short", "standard"}) {
      const std::string* text = texts->find_string(which);
      ASSERT_TRUE(text && !text->empty()) << cap.key << " has no " << which << " explanation";
      // The search resumes one character after each brace. A brace that does not open a
      // placeholder is skipped as plain text, and one at the very end leaves an empty view, since
      // substr accepts a position equal to the size.
      for (std::size_t at = text->find('{'); at != std::string::npos; at = text->find('{', at + 1)) {
        const auto placeholder = explain_parse_placeholder(std::string_view(*text).substr(at + 1));
        if (!placeholder) continue;
        const std::string name(placeholder->name);
        // "val" and "unit" read the outputs first, then the inputs.
        const bool known = placeholder->kind == "in"    ? inputs.contains(name)
                           : placeholder->kind == "out" ? outputs.contains(name)
                                                        : outputs.contains(name) || inputs.contains(name);
        EXPECT_TRUE(known) << cap.key << " " << which << ": {" << placeholder->kind << ":" << name << "}";
      }
    }
  }
}

}  // namespace
}  // namespace telvar
