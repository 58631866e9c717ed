#include "ask/asked_output.h"

#include "solve/pack.h"

namespace telvar {

AskOutputWords ask_output_words(const OutputSpec&) { return {}; }
bool ask_output_names_target(const OutputSpec&, std::string_view) { return false; }
std::optional<AskOutputMatch> ask_output_match(const OutputSpec&, const AskOutputWords&, std::string_view,
                                               const AskWordSet&, const std::vector<std::string>&) {
  return std::nullopt;
}
std::optional<std::string> ask_asked_output(const Capability&, const std::vector<AskToken>&) { return std::nullopt; }

}  // namespace telvar
