// Inputs whose symbols differ only in case are different inputs to every action that names one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/action_names.h"
#include "data/capability_spec.h"

namespace telvar::desktop {
namespace {

std::vector<InputField> fields(std::initializer_list<const char*> symbols) {
  std::vector<InputField> out;
  for (const char* symbol : symbols) {
    InputField field;
    field.symbol = symbol;
    out.push_back(std::move(field));
  }
  return out;
}

// The spelling given wins; a different case finds a field only when no other field matches so.
TEST(TruthAnswersSetInput, ExactCaseWinsAndFoldedCaseOnlyWhenUnambiguous) {
  std::vector<InputField> gravity = fields({"T", "O", "D", "d"});
  struct Case {
    const char* given;
    const char* found;  // nullptr: no field
  };
  const Case cases[] = {{"d", "d"}, {"D", "D"}, {"t", "T"}, {"o", "O"}, {"x", nullptr}};
  for (const Case& c : cases) {
    const InputField* field = action_find_input_ci(gravity, c.given);
    EXPECT_EQ(field ? field->symbol : "none", c.found ? c.found : "none") << c.given;
  }
  std::vector<InputField> only_upper = fields({"Lat", "D"});
  ASSERT_NE(action_find_input(only_upper, "d"), nullptr);
  EXPECT_EQ(action_find_input(only_upper, "d")->symbol, "D");
  // Two fields equal ignoring case and neither spelt as given: no guess.
  EXPECT_EQ(action_find_input_ci(fields({"ab", "AB"}), "Ab"), nullptr);
}

// The page's target is never set, and setting d while D is the target still sets d.
TEST(TruthAnswersSetInput, TheTargetIsNeverTheFieldSet) {
  std::vector<InputField> gravity = fields({"T", "O", "D", "d"});
  const std::optional<std::string> target = "D";
  ASSERT_NE(action_find_settable_input(gravity, target, "d"), nullptr);
  EXPECT_EQ(action_find_settable_input(gravity, target, "d")->symbol, "d");
  EXPECT_EQ(action_find_settable_input(gravity, target, "D"), nullptr);
  EXPECT_EQ(action_find_settable_input(gravity, std::nullopt, "D")->symbol, "D");
}

}  // namespace
}  // namespace telvar::desktop
