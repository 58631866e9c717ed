// The explanations of real answers: every documented solved question of the embedded model, put into
// its capability's form as the window puts a read question, computes through the bridge, each of the
// capability's templates fills from the answer, and no filled text names a unit twice ("100 m m"):
// the fill already writes each entry's unit after its value.
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "app/app.h"
#include "base/json.h"
#include "compute/answer_view.h"
#include "data/catalog.h"
#include "runner/registration.h"
#include "search/question_reading.h"
#include "solve/pack.h"

namespace telvar::desktop {
namespace {

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The first place where a number is followed by a unit and, after at most a closing bracket, by a
// unit of `units` again as a word of its own ("5 m m", "(1 m, 2 m) m", "5 mm m"); npos when none.
std::size_t doubled_unit_at(std::string_view text, const std::set<std::string>& units) {
  for (const std::string& first : units) {
    const std::string lead = " " + first;
    for (std::size_t at = text.find(lead); at != std::string_view::npos; at = text.find(lead, at + 1)) {
      if (at == 0 || !std::isdigit(static_cast<unsigned char>(text[at - 1]))) continue;
      std::size_t next = at + lead.size();
      if (next < text.size() && text[next] == ')') ++next;
      for (const std::string& second : units) {
        const std::string again = " " + second;
        const std::size_t end = next + again.size();
        if (text.substr(next, again.size()) == again && (end == text.size() || !is_word_char(text[end]))) return at;
      }
    }
  }
  return std::string_view::npos;
}

TEST(BridgeExplain, DoubledUnitFinder) {
  const std::set<std::string> units{"m", "m^2", "mm"};
  struct Case {
    const char* text;
    std::size_t at;
  };
  const Case cases[] = {
      {"plus the height 100 m m gives", 19},
      {"the point (1 m, 2 m, 3.5 m) m lies", 24},
      {"an area 4 m^2 m^2.", 9},
      {"a pitch of 5 mm m behind", 12},
      {"100 m measured on the map", std::string_view::npos},
      {"X = 4.4e+06 m, Y = 7 m.", std::string_view::npos},
      {"in m m", std::string_view::npos},  // no number before
      {"", std::string_view::npos},
  };
  for (const Case& c : cases) EXPECT_EQ(doubled_unit_at(c.text, units), c.at) << c.text;
}

// The form of the capability with the question's values in its boxes, as a read question fills it.
CapSpec documented_form(const std::string& key, const Json& inputs) {
  CapSpec spec = *data_capability_spec(key);
  for (InputField& field : spec.inputs) {
    const Json* value = inputs.find(field.symbol);
    if (value == nullptr) {
      field.value.clear();
      continue;
    }
    auto [text, unit] = search_value_and_unit(*value);
    field.value = app_trim_point_zero(text);
    if (!field.si_unit.empty() && field.si_unit != "1") field.unit = unit;
  }
  return spec;
}

TEST(BridgeExplain, DocumentedQuestionsFillEveryTemplateWithoutDoubledUnits) {
  const Model& model = data_model_entry().model_record();
  const Catalog& catalog = data_own_catalog();
  std::size_t solved = 0;
  for (const Json& form : model.forms) {
    const Json* outcome = form.find("outcome");
    if (outcome == nullptr || *outcome != Json("SOLVED")) continue;
    const std::string key = form.find("key")->as_string();
    const std::string q = form.find("q")->as_string();
    const CapSpec spec = documented_form(key, *form.find("inputs"));
    const BuiltRequest request = compute_request_build(spec);
    const std::string answer = compute_engine_answer_text(model, request.text);

    const AnswerView view = compute_answer_read(answer, spec, &catalog, request.explain_inputs);
    ASSERT_TRUE(view.solved) << q << ": " << view.message;
    ++solved;
    const Explain* templates = catalog_explain(catalog, key);
    if (templates == nullptr) continue;

    std::set<std::string> units;
    for (const ValueView& value : view.values)
      if (!value.unit.empty()) units.insert(value.unit);
    for (const JsonPair& input : request.explain_inputs.pairs())
      if (const Json* unit = input.second.find("unit"); unit && unit->is_string() && !unit->as_string().empty())
        units.insert(unit->as_string());

    // Each template on its own, so that a standard text that fills cannot hide a faulty short one.
    for (const std::optional<std::string>* text : {&templates->short_, &templates->standard}) {
      if (!*text || (*text)->empty()) continue;
      Catalog one;
      one.explain.emplace(key, text == &templates->short_ ? Explain{**text, std::nullopt}
                                                          : Explain{std::nullopt, **text});
      const std::optional<std::string> filled =
          compute_answer_read(answer, spec, &one, request.explain_inputs).explanation;
      ASSERT_TRUE(filled) << q << "\n  template: " << **text;
      EXPECT_EQ(doubled_unit_at(*filled, units), std::string_view::npos) << q << "\n  " << *filled;
      if (text == &templates->standard) {
        EXPECT_EQ(view.explanation, filled) << q;  // the window shows the standard text first
      }
    }
  }
  EXPECT_GE(solved, 2 * model.procedures.size()) << "every capability documents two solved questions";
}

}  // namespace
}  // namespace telvar::desktop
