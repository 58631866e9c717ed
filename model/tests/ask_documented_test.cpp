// Every documented question of the embedded pack, asked verbatim, is answered from its documentation:
// a solved one by its capability with its documented inputs, a failure one with its documented outcome.
#include <gtest/gtest.h>

#include <string>

#include "ask/ask.h"
#include "ask/form_pattern.h"
#include "runner/registration.h"
#include "solve/pack.h"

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
