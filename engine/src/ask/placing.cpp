#include "ask/placing.h"

namespace telvar {

std::vector<AskContextWord> ask_context_words(const std::vector<AskToken>&, std::size_t, std::size_t) { return {}; }
float ask_context_score(const std::vector<AskContextWord>&, const AskWordSet&,
                        const std::unordered_map<std::string, float>&) {
  return 0.0f;
}
AskAssignment ask_assign_values(const std::vector<std::vector<float>>&, std::size_t, float) { return {}; }
std::optional<InputValue> ask_input_map_insert(AskPlacedInputs&, const std::string&, InputValue) { return std::nullopt; }
std::optional<InputValue> ask_input_map_remove(AskPlacedInputs&, const std::string&) { return std::nullopt; }

}  // namespace telvar
