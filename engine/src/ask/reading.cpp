#include "ask/reading.h"

#include "solve/pack.h"

namespace telvar {

const std::array<std::string_view, 30> ASK_OPERATION_WORDS = {};

float ask_distinctive_weight(const AskIndex&) { return 0.0f; }

AskReading ask_read_procedure(const Model&, const AskIndex&, const Capability& capability,
                              const std::vector<AskToken>&) {
  AskReading reading;
  reading.key = capability.key;
  return reading;
}

void ask_check_procedure_words(const Model&, const AskIndex&, const Capability&, const std::vector<AskToken>&,
                               AskReading&) {}

bool ask_capability_has_word(const std::vector<AskIndexEntry>&, std::size_t, std::string_view) { return false; }

}  // namespace telvar
