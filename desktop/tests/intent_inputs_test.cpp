// Finding the input that words name, on the inputs of a made-up amplifier page, and the filler,
// refusals and help of the sentence reader.
#include <gtest/gtest.h>

#include <string>

#include "intent_test_support.h"
#include "intent/intent_filler.h"
#include "intent/intent_help.h"
#include "intent/intent_inputs.h"

namespace telvar::desktop {
namespace {


// Builds a number input from its symbol and meaning, leaving the other texts empty. The keys come
// from intent_text_keys, the same function the key tests below check, so words are matched here
// against real keys.
IntentField input(const char* symbol, const char* meaning) {
  return {symbol, meaning, "", "", "number", {}, false, intent_text_keys(meaning)};
}

// The symbol of the input found, "-" for none, or the message.
std::string found(const std::vector<IntentField>& inputs, std::string_view words) {
  // The result holds a field, a message or neither; the symbol is copied out while `inputs` is
  // still alive.
  const IntentInputFound result = intent_find_input(inputs, words_of(words));
  if (const auto* field = std::get_if<const IntentField*>(&result)) return (*field)->symbol;
  if (const auto* message = std::get_if<IntentMessage>(&result)) return message->text;
  return "-";
}

TEST(IntentInputs, Finding) {
  // The meanings overlap on purpose: "current" occurs in three of them, and hFE's meaning contains
  // the whole of IC's. x has no meaning, so its symbol is the one way to reach it.
  const std::vector<IntentField> amplifier = {
      input("R1", "resistor R1"),   input("R2", "resistor R2"),         input("IB", "base current"),
      input("IC", "collector current"), input("hFE", "collector current gain"), input("V", "supply voltage"),
      input("Vc", "collector voltage"), input("a", "radius of the wire"), input("x", ""),
      input("VBE", "base-emitter voltage"),
  };
  // "collector current" finds IC although hFE's meaning has both words too, because it is the
  // whole of IC's meaning; "current" is the whole of none and gives the message. Letter case is
  // forgiven for "vc" but not for a lone "v". A leading "a" counts as the symbol when the rest
  // agrees with its meaning, as "radius" does and "height" does not. One word found in no meaning,
  // like "amplifier", is enough to find nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"R1", "R1"},
      {"the r1 resistance", "R1"},
      {"r1 voltage", "-"},  // the symbol decides; the meaning pass is not tried
      {"R1 values", "R1"},
      {"V", "V"},
      {"v", "-"},
      {"vc", "Vc"},
      {"VC", "Vc"},
      {"a radius", "a"},
      {"a height", "-"},
      {"current",
       "\"current\" fits more than one input: IB (base current), IC (collector current), hFE (collector current "
       "gain); name it by its symbol"},
      {"collector current", "IC"},
      {"Collector-current gain", "hFE"},
      {"the value", "-"},
      {"the x value", "x"},
      {"supply", "V"},
      {"base-emitter voltage", "VBE"},
      {"emitter", "VBE"},
      {"gain of the amplifier", "-"},
      {"", "-"},
  };
  for (const auto& [words, expected] : cases) EXPECT_EQ(found(amplifier, words), expected) << words;

  EXPECT_EQ(found({input("IB", "base current"), input("IC", "collector current")}, "current"),
            "\"current\" fits more than one input: IB (base current), IC (collector current); name it by its symbol");
  // Two inputs with the same whole meaning cannot be told apart by it, so the message lists both
  // and quotes the words as typed, "the" included.
  EXPECT_EQ(found({input("IC", "collector current"), input("IC2", "collector current")}, "the collector current"),
            "\"the collector current\" fits more than one input: IC (collector current), IC2 (collector current); "
            "name it by its symbol");
  // Without inputs the answer is none, not a message with an empty list.
  EXPECT_EQ(found({}, "current"), "-");
}

TEST(IntentInputs, KeysAndAnswerValues) {
  // The size is pinned, so adding or removing a stop word has to be matched here.
  ASSERT_EQ(intent_stop_words().size(), 37u);
  for (std::string_view stop : intent_stop_words())
    EXPECT_TRUE(intent_content_words({std::string(stop)}).empty()) << stop;

  // Content words drop stop words and punctuation but stay whole; splitting at hyphens and
  // shortening come later, with the keys.
  EXPECT_EQ(intent_content_words({"the", "base-emitter", "values", ",", "of", "r1"}),
            (std::vector<std::string>{"base-emitter", "values", "r1"}));
  // Keys are cut to six characters and lose a plural "s": "emitter" gives "emitte", "values" gives
  // "value". A word of hyphens alone leaves no key.
  EXPECT_EQ(intent_query_keys({"base-emitter", "values", "--", "a--b"}),
            (std::vector<std::string>{"base", "emitte", "value", "a", "b"}));
  EXPECT_EQ(intent_text_keys("Collector current (DC)"), (std::vector<std::string>{"collec", "curren", "dc"}));
  // The cut counts characters, not bytes: "résist" is six characters but seven bytes in UTF-8.
  EXPECT_EQ(intent_text_keys("base_emitter-voltage, résistances"),
            (std::vector<std::string>{"base", "emitte", "voltag", "résist"}));
  EXPECT_TRUE(intent_text_keys(" -- ").empty());
  // A possessive's "s" is no key on either side; a lone "S" is.
  EXPECT_EQ(intent_query_keys({"zone's", "moran's"}), (std::vector<std::string>{"zone", "moran"}));
  EXPECT_EQ(intent_text_keys("Moran's I, N or S"), (std::vector<std::string>{"moran", "i", "n", "or", "s"}));

  // "Collector currents" differs from IC's meaning in case and plural, yet gives the same keys, so
  // both are named together.
  const std::vector<IntentAnswerValue> values = {
      {"IC", "collector current", "2", "mA"}, {"IB", "base current", "1", "uA"}, {"Ic2", "Collector currents", "3", "mA"}};
  // Each symbol is followed by a space, the last one too, which is why the expected texts end in
  // one.
  const auto symbols = [](const std::vector<const IntentAnswerValue*>& named) {
    std::string text;
    for (const IntentAnswerValue* value : named) text += value->symbol + " ";
    return text;
  };
  // Exact naming needs the keys to cover the whole meaning, so "curren" alone names nothing that
  // way below, while plain naming takes all three values. An empty key list names nothing rather
  // than everything.
  EXPECT_EQ(symbols(intent_values_named_exactly(values, {"collec", "curren"})), "IC Ic2 ");
  EXPECT_EQ(symbols(intent_values_named(values, {"curren"})), "IC IB Ic2 ");
  EXPECT_EQ(symbols(intent_values_named(values, {})), "");
  EXPECT_EQ(symbols(intent_values_named_exactly(values, {"curren"})), "");
}

TEST(IntentFiller, Stripping) {
  // Filler goes from both ends, several phrases in a row if need be, and the kept words stay as
  // typed. "for me" goes after a command but stays when it is the whole sentence, and "for you"
  // stays. "next" goes before a command, yet stays alone or before "figure" and "Plot", where it
  // carries the meaning. A sentence of nothing but politeness becomes empty.
  const std::pair<const char*, const char*> cases[] = {
      {"could you please open the spatial lag for me", "open the spatial lag"},
      {"can you show me the answer please", "show me the answer"},
      {"show me", "show me"},
      {"for me", "for me"},
      {"compute , thank you", "compute"},
      {"thank you", ""},
      {"zoom 14 plz", "zoom 14"},
      {"pls , set the distance , thx", "set the distance"},
      {"please please compute", "compute"},
      {"ok please can you compute", "compute"},
      {"next figure", "next figure"},
      {"Next Plot", "Next Plot"},
      {"next , open the answer", "open the answer"},
      {"next", "next"},
      {"next compute", "compute"},
      {"I would like to go ahead and compute !", "compute"},
      {"let's , , compute", "compute"},
      {"give me a", "give me a"},
      {"open the answer for you", "open the answer for you"},
      {"please", ""},
      {"and", ""},
      {"", ""},
  };
  for (const auto& [sentence, kept] : cases)
    EXPECT_EQ(intent_join_typed(intent_strip_filler(words_of(sentence))), kept) << sentence;
}

TEST(IntentFiller, Vocabulary) {
  // The sizes are pinned because the loops below run over whatever the lists hold: an entry lost
  // from a list would otherwise go unnoticed.
  ASSERT_EQ(intent_leading_phrases().size(), 35u);
  ASSERT_EQ(intent_refused_words().size(), 26u);
  ASSERT_EQ(intent_help_phrases().size(), 10u);
  // Each leading phrase goes whole before a command; "and" only after its longer phrase had its turn.
  for (std::string_view phrase : intent_leading_phrases())
    EXPECT_EQ(intent_join_typed(intent_strip_filler(words_of(std::string(phrase) + " compute the answer"))),
              "compute the answer")
        << phrase;
  const IntentScreen home = screen_of(k_home_page);
  // The words go in unstripped, so the refusal has to find the verb behind "please" by itself.
  for (std::string_view word : intent_refused_words())
    EXPECT_TRUE(intent_refuse(words_of("please " + std::string(word) + " it"), home)) << word;
  for (std::string_view phrase : intent_help_phrases()) EXPECT_TRUE(intent_is_help_phrase(phrase)) << phrase;
}

TEST(IntentFiller, RefusalsAndHelp) {
  const IntentScreen home = screen_of(k_home_page);
  const std::string help = intent_help_text(home);
  // Starts with the closing quote: each expected message is an opening quote, the refused word as
  // typed, this text, then the help for the same screen.
  const std::string tail =
      "\" is not something this app does: it computes and shows, offline, and changes nothing on the computer. ";
  EXPECT_EQ(intent_refuse(words_of("E-mail the figure"), home), "\"E-mail" + tail + help);
  // "could you" is stripped first here, while "can i share it" below is refused without stripping.
  EXPECT_EQ(intent_refuse(intent_strip_filler(words_of("could you uninstall it")), home), "\"uninstall" + tail + help);
  // A refused word is refused as the verb of a clause only: "the PRINT scale" and "what share" are nouns.
  EXPECT_EQ(intent_refuse(words_of("set the PRINT scale to 2 and delete it"), home), "\"delete" + tail + help);
  EXPECT_EQ(intent_refuse(words_of("can i share it"), home), "\"share" + tail + help);
  // Refused words match whole, so "printing" and "emails" pass, and an empty sentence is not
  // refused either.
  for (const char* allowed : {"open the printing press", "emails", "compute", "", "what share of demand is covered",
                              "set the print scale to 2"})
    EXPECT_FALSE(intent_refuse(words_of(allowed), home)) << allowed;
  for (const char* help : {"help", "what can i do", "what do you understand", "how does this work"})
    EXPECT_TRUE(intent_is_help_phrase(help)) << help;
  // A help phrase has to match in full: an extra word or a question mark is enough to miss, and an
  // empty text is no request for help.
  for (const char* other : {"help me", "what can i do?", ""})
    EXPECT_FALSE(intent_is_help_phrase(other)) << other;
}

}  // namespace
}  // namespace telvar::desktop
