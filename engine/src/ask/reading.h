// Reading a question against one procedure of the pack: the stated values placed on its inputs, the
// required inputs still missing, what the reader doubts, the asked output and a score term. Nothing that
// a question says makes the reader fail: it all becomes part of the reading.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ask/asked_output.h"
#include "ask/index.h"
#include "ask/phrases.h"
#include "ask/placing.h"
#include "ask/token.h"
#include "solve/request.h"

namespace telvar {

struct Model;
struct Capability;

struct AskReading {
  std::string key;
  std::vector<NamedInput> inputs;     // in the capability's input order
  std::vector<std::string> needs;     // required inputs without a value, in input order
  std::vector<std::string> doubts;    // in the order they arose; may repeat
  std::optional<std::string> target;  // the asked output
  // "the Shimbel index of node 2": the item of a per-node result that is asked, by its node number.
  std::optional<std::size_t> item;
  std::uint64_t unread = 0;           // stated values that went to no input
  std::vector<std::string> unread_values;  // those of them that were single numbers, as written
  // Tokens read as a written value or its place name ("Prague (50.0755 N, 14.4378 E)", "the equator"):
  // values, not words of what is asked.
  std::vector<std::size_t> value_tokens;
  float score = 0.0f;                 // set by the caller from the ranking
  float own_score = 0.0f;             // agreement of the asked phrase with the target
  bool names_result = false;          // the asked words all name what the capability gives (its title's end)
  bool target_written = false;        // the question writes the asked output's symbol, case and all
  // The look-alike (same inputs) whose telling word the question does not say, when that is one of the doubts.
  std::optional<std::string> unsaid_look_alike;

  bool complete() const { return needs.empty() && doubts.empty() && unread == 0; }
};

// The words of a question that every procedure reading uses: worked out once per question.
struct AskQuestionWords {
  std::vector<std::string> words;       // ask_question_words
  std::vector<std::string> normalised;  // each of them normalised
  AskWordSet set;                       // the normalised ones
  std::vector<std::string> asked;       // ask_asked_targets
  bool asks = false;                    // the asked phrase has head words (ask_asked_words)
  // "convert X to Y", "X back to Y" or a closing "..., latitude?": `asked` holds the words of Y or of the
  // closing clause, not those of the question's opening.
  bool asked_named = false;
};

AskQuestionWords ask_question_words_read(const std::vector<AskToken>& tokens);

extern const std::array<std::string_view, 30> k_ask_operation_words;

// The weight from which a word counts as telling a few capabilities apart: ln(1 + N/15) in floats.
float ask_distinctive_weight(const AskIndex& index);

// `model` supplies the quantity kinds and the look-alikes' names; `tokens` is the whole question.
AskReading ask_read_procedure(const Model& model, const AskIndex& index, const Capability& capability,
                              const std::vector<AskToken>& tokens);
// The same with the question's words already worked out from `tokens`.
AskReading ask_read_procedure(const Model& model, const AskIndex& index, const Capability& capability,
                              const std::vector<AskToken>& tokens, const AskQuestionWords& words);
// Sets the target and own_score and appends the doubts of the word checks.
void ask_check_procedure_words(const Model& model, const AskIndex& index, const Capability& capability,
                               const AskProcedureWords& own, const std::vector<AskToken>& tokens,
                               const AskQuestionWords& question, AskReading& reading);
bool ask_capability_has_word(const std::vector<AskIndexEntry>& entries, std::size_t entry, const std::string& word);

}  // namespace telvar
