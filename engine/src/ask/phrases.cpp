#include "ask/phrases.h"

#include "solve/pack.h"

namespace telvar {

const std::array<std::string_view, 14> ASK_QUESTION_WORDS = {};
const std::array<std::string_view, 50> ASK_LEAD_WORDS = {};
const std::array<std::string_view, 29> ASK_HEAD_FILLERS = {};
const std::array<std::string_view, 55> ASK_CONNECTIVES = {};
const std::array<std::string_view, 5> ASK_LINK_WORDS = {};
const std::array<std::string_view, 10> ASK_QUALIFIER_SKIPS = {};
const std::array<std::string_view, 26> ASK_COLLECTION_WORDS = {};

bool ask_is_question_word(std::string_view) { return false; }
bool ask_is_collection_word(std::string_view) { return false; }
std::pair<std::size_t, std::size_t> ask_question_start(const std::vector<AskToken>&) { return {0, 0}; }
AskPhraseWords ask_phrase_words(const std::vector<AskToken>&, std::size_t, std::size_t) { return {}; }
std::vector<std::string> ask_asked_words(const std::vector<AskToken>&) { return {}; }
AskWordSet ask_input_words(const InputSpec&) { return {}; }
std::vector<std::string> ask_words_of_text(std::string_view) { return {}; }
std::vector<AskWordPiece> ask_name_words(std::string_view) { return {}; }
bool ask_is_content_word(std::string_view) { return false; }
void ask_add_content_word(AskWordSet&, std::string_view) {}
std::optional<std::string> ask_content_word_filter_next(std::span<const std::string>, std::size_t&,
                                                        const AskWordSet&) {
  return std::nullopt;
}
AskWordSet ask_word_set_from(std::vector<std::string>) { return {}; }
std::size_t ask_word_set_overlap(const AskWordSet&, const AskWordSet&) { return 0; }
std::vector<std::string> ask_question_words(const std::vector<AskToken>&) { return {}; }

}  // namespace telvar
