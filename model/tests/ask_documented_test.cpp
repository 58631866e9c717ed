// Every documented question of the embedded pack, asked verbatim, is answered from its documentation:
// a solved one by its capability with its documented inputs, a failure one with its documented outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "ask/ask.h"
#include "ask/form_pattern.h"
#include "runner/model_data.h"
#include "runner/registration.h"
#include "solve/pack.h"
#include "solve/units.h"

using namespace telvar;

namespace {

std::string text_of(const Json& object, std::string_view key) {
  const Json* v = object.find(key);
  return v && v->is_string() ? v->as_string() : "<" + std::string(key) + " missing>";
}

TEST(AskDocumented, EveryDocumentedQuestionAnswersAsDocumented) {
  const Model& model = model::model_get();
  ASSERT_FALSE(model.forms.empty());
  for (const Json& form : model.forms) {
    const std::string q = text_of(form, "q");
    const std::string outcome = text_of(form, "outcome");
    const Json result = ask_question(model, q);
    EXPECT_EQ(text_of(result, "reading"), "form") << q;
    EXPECT_EQ(text_of(result, "outcome"), outcome) << q;
    if (outcome != "SOLVED") continue;
    EXPECT_EQ(text_of(result, "capability"), text_of(form, "key")) << q;
    const Json* read = result.find("inputs");
    const Json* documented = form.find("inputs");
    ASSERT_TRUE(read && documented) << q;
    ASSERT_EQ(read->size(), documented->size()) << q;
    for (const JsonPair& in : documented->pairs()) {
      const Json* got = read->find(in.first);
      EXPECT_TRUE(got && ask_form_values_same(*got, in.second, false)) << in.first << " of " << q;
    }
  }
}

}  // namespace

// The pack's own kinds, labels and vocabulary terms with two formulas added: the formula reader finds
// the asked quantity among the labels and fills what the terms imply.
TEST(AskFormulaEmbeddedTerms, ReadsFormulasWithThePacksVocabulary) {
  auto pack = json_parse(embedded_pack_text());
  ASSERT_TRUE(pack);
  auto relations = json_parse(R"([
  {"key": "f_distance", "name": "Distance under uniform acceleration", "equation": "d = u*t + a*t^2/2", "lhs": "d",
   "dimensions_consistent": true, "order": ["d", "u", "a", "t"],
   "symbols": {"d": {"kind": "length", "role": "distance", "desc": "distance travelled"},
               "u": {"kind": "speed", "role": "initial", "desc": "initial speed"},
               "a": {"kind": "acceleration", "desc": "acceleration"}, "t": {"kind": "time", "desc": "time"}},
   "forms": {"d": [{"terms": [], "bounded_terms": [], "form": {"+": [{"*": [{"s": "u"}, {"s": "t"}]},
                   {"*": [{"n": 0.5}, {"s": "a"}, {"^": [{"s": "t"}, {"n": 2}]}]}]}}]},
   "residual_terms": [{"s": "d"}, {"*": [{"n": -1}, {"s": "u"}, {"s": "t"}]},
                      {"*": [{"n": -0.5}, {"s": "a"}, {"^": [{"s": "t"}, {"n": 2}]}]}],
   "residual_bounded": []},
  {"key": "f_fall", "name": "Fall height", "equation": "h = g*t^2/2", "lhs": "h", "order": ["h", "g", "t"],
   "symbols": {"h": {"kind": "length", "role": "height", "desc": "height of the drop"},
               "g": {"kind": "acceleration", "role": "gravity", "desc": "gravitational acceleration",
                     "default": {"value": 9.81, "unit": "m/s^2", "unless": ["non_earth"]}},
               "t": {"kind": "time", "desc": "fall time"}},
   "forms": {}, "residual_terms": [], "residual_bounded": []}])");
  ASSERT_TRUE(relations);
  pack->set("relations", std::move(*relations));
  auto loaded = pack_load(json_write(*pack));
  ASSERT_TRUE(loaded) << loaded.error().message;
  loaded->model = "orvalis-with-formulas";  // its own entry in the index cache
  const Model& m = *loaded;

  const Json solved =
      ask_question(m, "What is the distance travelled by a cart that starts from rest and accelerates at 2 m/s^2 for 5 s?");
  EXPECT_EQ(json_write(*solved.find("request")),
            R"({"key":"f_distance","inputs":{"u":"0.0 m/s","a":"2 m/s^2","t":"5 s"},"target":"d"})");
  EXPECT_EQ(text_of(solved, "outcome"), "SOLVED") << json_write(solved);
  EXPECT_EQ(json_write(*solved.find("answer")->find("value")), "25.0");

  // On the moon the gravity is implied; on Jupiter's moon Io it is asked for.
  const Json moon = ask_question(m, "What is the height of a stone that falls for 3 s on the moon?");
  EXPECT_EQ(json_write(*moon.find("inputs")), R"({"g":"1.62 m/s^2","t":"3 s"})") << json_write(moon);
  const Json io = ask_question(m, "What is the height of a stone that falls for 3 s on io?");
  EXPECT_EQ(text_of(io, "outcome"), "NEEDS_INPUT") << json_write(io);
  EXPECT_EQ(json_write(*io.find("needs")), R"(["g"])");
}

// The vocabulary terms speak of the pack's own kinds and labels: an implied value has a kind of the pack,
// a role that some label of that kind names, and a unit of that kind's dimension; a kind tag names a kind;
// a default-role tag is the tag of some context phrase.
TEST(AskFormulaEmbeddedTerms, TermsNameThePacksKindsAndLabels) {
  const Model& m = model::model_get();
  std::set<std::string> context_tags;
  for (const Json& c : m.terms.find("context")->items()) context_tags.insert(text_of(c, "tag"));
  for (const Json& e : m.terms.find("implied")->items()) {
    const std::string kind = text_of(e, "kind"), role = text_of(e, "role");
    const auto k = m.kinds.find(kind);
    ASSERT_NE(k, m.kinds.end()) << kind;
    EXPECT_TRUE(role == "plain" || std::any_of(m.labels.begin(), m.labels.end(), [&](const auto& label) {
                  return label.second.kind == kind && label.second.role == role;
                })) << kind << " " << role;
    const auto unit = units_parse(text_of(e, "unit"));
    ASSERT_TRUE(unit) << text_of(e, "unit");
    EXPECT_EQ(unit->dimension, k->second.dim) << text_of(e, "phrase");
    EXPECT_TRUE(e.find("value")->is_number()) << text_of(e, "phrase");
  }
  for (const JsonPair& p : m.terms.find("kind_tags")->pairs()) EXPECT_TRUE(m.kinds.count(p.first)) << p.first;
  for (const Json& t : m.terms.find("role_default_tags")->items())
    EXPECT_TRUE(context_tags.count(t.as_string())) << t.as_string();
}
