// Explanations true to their inputs: every capability's templates, each on its own, filled from the
// answer to its worked example and to a second input set that changes every choice and option input,
// must fill every slot, never say "none" or "null" in a quantity's place (a choice such as the
// curvature option "none" was read out as a drop) and never show an internal key.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "compute/answer_view.h"
#include "data/capability_spec.h"
#include "data/catalog.h"
#include "solve/pack.h"

namespace telvar::desktop {
namespace {

// A second input set: each choice moved to the next one, each optional input given when the example
// leaves it out and left out when the example gives it.
CapSpec changed_choices_and_options(const CapSpec& example) {
  CapSpec spec = example;
  for (InputField& field : spec.inputs) {
    if (field.type == "choice" && !field.choices.empty()) {
      auto at = std::find(field.choices.begin(), field.choices.end(), field.value);
      field.value = at == field.choices.end() || at + 1 == field.choices.end() ? field.choices.front() : *(at + 1);
    } else if (!field.required) {
      field.value = field.value.empty() ? "1000" : "";
    }
  }
  // Inputs that the changed choices make impossible, moved with them.
  struct Follow {
    const char* key;
    const char* symbol;
    const char* value;
  };
  static constexpr Follow k_follows[] = {
      {"orv_polar_stereographic_forward", "lat", "-75"},  // the south pole's hemisphere
      {"orv_polar_stereographic_forward", "lat_ts", "-70"},
  };
  for (const Follow& follow : k_follows)
    if (spec.key == follow.key)
      for (InputField& field : spec.inputs)
        if (field.symbol == follow.symbol) field.value = follow.value;
  return spec;
}

std::size_t count_matches(const std::string& text, const std::regex& pattern) {
  return static_cast<std::size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern),
                                                std::sregex_iterator()));
}

// What is wrong with a filled template, or "" when nothing is.
std::string fault_of(const std::string& template_text, const std::string& filled) {
  static const std::regex slot(R"(\{(in|out|val|unit):)");
  static const std::regex nothing(R"(\b(none|None|null)\b)");
  static const std::regex key(R"(\b[A-Za-z0-9]+_[A-Za-z0-9_]{3,}\b|\borv_)");
  if (std::regex_search(filled, slot)) return "an unfilled slot";
  if (count_matches(filled, nothing) > count_matches(template_text, nothing)) return "none or null for a value";
  if (std::smatch found; std::regex_search(filled, found, key)) return "the raw key " + found.str();
  return {};
}

TEST(TruthExplanations, FaultFinder) {
  struct Case {
    const char* template_text;
    const char* filled;
    const char* fault;
  };
  const Case cases[] = {
      {"a drop of {val:c}.", "a drop of none.", "none or null for a value"},
      {"with the option {in:c}", "with the option earth_refraction", "the raw key earth_refraction"},
      {"the {in:p} projection", "the cylindrical_equal_area projection", "the raw key cylindrical_equal_area"},
      {"see {in:x y}", "see {in:x y}", "an unfilled slot"},
      {"for {in:k}", "for orv_meridian_arc", "the raw key orv_meridian_arc"},
      {"none on a flat window, {out:a}", "none on a flat window, 3", ""},
      {"vertex P_i and radius R_q, d(P_i, Q_j)", "vertex P_i and radius R_q, d(P_i, Q_j)", ""},
      {"statistic {in:s}", "statistic gi", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fault_of(c.template_text, c.filled), c.fault) << c.filled;
}

TEST(TruthExplanations, EveryTemplateTellsItsInputsTruly) {
  const Model& model = data_model_entry().model_record();
  const Catalog& catalog = data_own_catalog();
  std::vector<std::string> keys;
  for (const auto& entry : catalog.explain) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  ASSERT_EQ(keys.size(), model.procedures.size()) << "every capability explains itself";

  std::size_t second_sets = 0;
  for (const std::string& key : keys) {
    const CapSpec example = *data_capability_spec(key);
    std::vector<std::pair<const char*, CapSpec>> sets{{"worked example", example}};
    CapSpec changed = changed_choices_and_options(example);
    const bool differs = std::any_of(changed.inputs.begin(), changed.inputs.end(), [&](const InputField& field) {
      return field.value != example.inputs[&field - changed.inputs.data()].value;
    });
    if (differs) {
      sets.emplace_back("changed choices and options", std::move(changed));
      ++second_sets;
    }
    const Explain& templates = catalog.explain.find(key)->second;
    for (const auto& [label, spec] : sets) {
      const BuiltRequest request = compute_request_build(spec);
      const std::string answer = compute_engine_answer_text(model, request.text);
      const AnswerView view = compute_answer_read(answer, spec, &catalog, request.explain_inputs);
      ASSERT_TRUE(view.solved) << key << ", " << label << ": " << view.message;
      for (const std::optional<std::string>* text : {&templates.short_, &templates.standard}) {
        if (!*text || (*text)->empty()) continue;
        Catalog one;
        one.explain.emplace(key, text == &templates.short_ ? Explain{**text, std::nullopt}
                                                           : Explain{std::nullopt, **text});
        const std::optional<std::string> filled =
            compute_answer_read(answer, spec, &one, request.explain_inputs).explanation;
        ASSERT_TRUE(filled) << key << ", " << label << ": a slot has no value\n  " << **text;
        EXPECT_EQ(fault_of(**text, *filled), "") << key << ", " << label << "\n  " << *filled;
      }
    }
  }
  EXPECT_GE(second_sets, 40u) << "the choice and option inputs of the model";
}

}  // namespace
}  // namespace telvar::desktop
