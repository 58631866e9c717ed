// The action language's argument readers: each table gives a text and what it reads as, or the exact
// message (after "! ").
#include <gtest/gtest.h>

#include <string>

#include "action/action_readers.h"

namespace telvar::desktop {
namespace {

// Folds both outcomes of a reader into one string, so accepted texts and refusals can share a
// table. The "! " prefix marks an error, and show runs only on success, so the lambdas passed in
// never have to handle a failed read.
template <class T, class Show>
std::string shown(const Result<T, std::string>& read, Show show) {
  return read ? show(*read) : "! " + read.error();
}

// read is compared with a std::string in the checks, so the characters are compared, not the
// pointers.
struct Case {
  const char* text;
  const char* read;
};

TEST(AutomationReaders, Words) {
  const auto show = [](ActionShow s) { return std::string(s == ActionShow::Show ? "show" : s == ActionShow::Hide ? "hide" : "toggle"); };
  // Empty text counts as toggle rather than an error. A refusal quotes the word after trimming and
  // lowercasing: " Yes " is reported as "yes".
  const Case shows[] = {
      {"ON", "show"},  {"Open", "show"}, {"TRUE", "show"},   {" off ", "hide"},
      {"close", "hide"}, {"", "toggle"}, {"toggle", "toggle"}, {" Yes ", "! \"yes\": use show, hide or toggle"},
  };
  for (const Case& c : shows) EXPECT_EQ(shown(action_read_show(c.text), show), c.read) << c.text;

  // The tables for tabs and themes hold the enumerators' numeric values, so reordering either enum
  // breaks these rows even if the readers still work.
  const auto tab = [](ActionTab t) { return std::to_string(static_cast<int>(t)); };
  const Case tabs[] = {
      {"Inputs", "0"}, {"figure", "1"}, {"What This Means", "2"}, {"details", "2"},
      {"", "! \"\": use inputs, figures or explanation"}, {"Notes", "! \"notes\": use inputs, figures or explanation"},
  };
  for (const Case& c : tabs) EXPECT_EQ(shown(action_read_tab(c.text), tab), c.read) << c.text;

  const auto theme = [](ActionTheme t) { return std::to_string(static_cast<int>(t)); };
  // Empty text is accepted here and gives 2, while the tab reader above refuses it.
  const Case themes[] = {
      {"light", "0"}, {"DARK", "1"}, {"", "2"}, {"Blue", "! \"blue\": use dark, light or toggle"},
  };
  for (const Case& c : themes) EXPECT_EQ(shown(action_read_theme(c.text), theme), c.read) << c.text;

  const auto region = [](const ActionWord& w) { return w.text; };
  const Case regions[] = {
      {"Answer", "answer"},
      {"explanation", "explanation"},
      // The word as passed, blanks and capitals included.
      {" Side Bar", "! \" Side Bar\" does not scroll: use one of navigation, home, model, answer, inputs, explanation"},
      {"", "! \"\" does not scroll: use one of navigation, home, model, answer, inputs, explanation"},
  };
  for (const Case& c : regions) EXPECT_EQ(shown(action_read_scroll_region(c.text), region), c.read) << c.text;
}

TEST(AutomationReaders, Values) {
  // points is printed only when the kind is neither Top nor Bottom.
  const auto scroll = [](const ActionScroll& s) {
    if (s.kind == ActionScroll::Kind::Top) return std::string("top");
    if (s.kind == ActionScroll::Kind::Bottom) return std::string("bottom");
    return action_float_text(s.points);
  };
  // "up" and "down" are fixed steps of 300 points, negative for up. "inf" must be refused although
  // common float parsers accept it.
  const Case amounts[] = {
      {"-120", "-120"}, {"1e2", "100"}, {"+2.5", "2.5"}, {"up", "-300"}, {"Down", "300"}, {"TOP", "top"},
      {"END", "bottom"}, {"bottom", "bottom"},
      {"inf", "! \"inf\": give points (positive scrolls down), top or bottom"},
      {"Far", "! \"far\": give points (positive scrolls down), top or bottom"},
  };
  for (const Case& c : amounts) EXPECT_EQ(shown(action_read_scroll_amount(c.text), scroll), c.read) << c.text;

  const auto number = [](auto n) { return std::to_string(n); };
  // Starts with the closing quote because the refused text is put directly in front of it.
  const std::string wait_tail = "\": wait idle, or a time such as 500, 500ms or 2s (at most 10 minutes)";
  // A wait is read as whole milliseconds, and a bare number is already in milliseconds. Fractions
  // round to nearest with halves going up: 0.0004s is 0.4 ms and gives 0, while 2.5 gives 3. The
  // limit of 600000 is itself allowed.
  const Case waits[] = {
      {"500", "500"},   {"500ms", "500"},        {"2s", "2000"},    {"1.5S", "1500"},
      {"0.0004s", "0"}, {"2.5", "3"},            {"600s", "600000"}, {" 600000 ", "600000"},
  };
  for (const Case& c : waits) EXPECT_EQ(shown(action_read_wait(c.text), number), c.read) << c.text;
  // 601s and 600001 lie just past the limit. "nan" needs its own row because it compares false
  // with both bounds, so a plain below-or-above test would let it through.
  for (const char* refused : {"601s", "600001", "-1", "", "10m", "soon", "nan"})
    EXPECT_EQ(shown(action_read_wait(refused), number), "! \"" + std::string(refused) + wait_tail) << refused;

  // The unit is optional, may follow a blank and may even be repeated.
  for (const char* fps : {"30", "+30", "30fps", "30 fps", "30fpsfps", " 30 "})
    EXPECT_EQ(shown(action_read_fps(fps), number), "30") << fps;
  // 0 and 121 sit just outside the range. The twenty-digit number does not fit in 64 bits and must
  // be refused, not wrapped into some valid rate.
  for (const char* refused : {"0", "121", "30.0", "-5", "+", "fps", "99999999999999999999"})
    EXPECT_EQ(shown(action_read_fps(refused), number), "! \"" + std::string(refused) + "\": frames a second, 1 to 120")
        << refused;

  const auto size = [](const WindowSize& s) { return action_float_text(s.width) + "," + action_float_text(s.height); };
  // Both limits are inclusive. A well-formed size out of range is reported without quotes, while
  // text that is not two numbers around one x is quoted back with the expected form.
  const Case sizes[] = {
      {"1600x1000", "1600,1000"},
      {" 1600 X 1000 ", "1600,1000"},
      {"640x480", "640,480"},
      {"7680x4320", "7680,4320"},
      {"1600.5x1000", "1600.5,1000"},
      {"639x480", "! 639x480: the window is between 640x480 and 7680x4320"},
      {"1600x4321", "! 1600x4321: the window is between 640x480 and 7680x4320"},
      {"1600-1000", "! \"1600-1000\": write the size as WIDTHxHEIGHT, e.g. 1600x1000"},
      {"1600x1000x5", "! \"1600x1000x5\": write the size as WIDTHxHEIGHT, e.g. 1600x1000"},
      {"x1000", "! \"x1000\": write the size as WIDTHxHEIGHT, e.g. 1600x1000"},
  };
  for (const Case& c : sizes) EXPECT_EQ(shown(action_parse_window_size(c.text), size), c.read) << c.text;
}

TEST(AutomationReaders, TimesAndTexts) {
  // This parser returns an optional without a message, so shown cannot be used and "none" stands
  // for a refusal.
  const auto duration = [](const char* text) {
    const std::optional<float> seconds = action_parse_duration(text);
    return seconds ? action_float_text(*seconds) : std::string("none");
  };
  // Unlike action_read_wait, the unit is required and must touch the number: "3" and "3 s" both
  // fail. The result is in seconds, so 1500ms gives 1.5.
  const Case durations[] = {
      {"3s", "3"}, {"1500ms", "1.5"}, {"1500MS", "1.5"}, {"0s", "0"},    {"600s", "600"},
      {"3", "none"}, {"3 s", "none"}, {"601s", "none"}, {"-1s", "none"}, {"infs", "none"},
  };
  for (const Case& c : durations) EXPECT_EQ(duration(c.text), c.read) << c.text;

  // The brackets make kept blanks visible, and "-" tells a missing time apart from a time of 0.
  const auto seconds = [](const TextSeconds& t) {
    return "[" + t.text + "]" + (t.seconds ? action_float_text(*t.seconds) : std::string("-"));
  };
  // After a closing quote, whatever follows must be a time, so "soon" is an error there. Without
  // quotes the last word is split off only if it reads as a time; otherwise it stays in the text,
  // as in "see you soon".
  const Case texts[] = {
      {"  \"Hello there\" 3s ", "[Hello there]3"},
      {"\"Hello there\"", "[Hello there]-"},
      {"\"Hi\" soon", "! \"soon\": a time is 0 to 600 s, written as 3s or 1500ms"},
      {"Zoom in  here 2s", "[Zoom in  here]2"},
      {"2s", "[2s]-"},          // a single word is never a time
      {"see you soon", "[see you soon]-"},
      {"", "[]-"},
      {"\"Hello", "! the text has no closing quote"},
  };
  for (const Case& c : texts) EXPECT_EQ(shown(action_read_seconds(c.text), seconds), c.read) << c.text;

  // Blanks before the rest are dropped but those at its end are kept. An unclosed quote is no
  // error here, unlike in action_read_seconds: the word simply ends at the first blank and keeps
  // its quote character.
  const Case quoted[] = {
      {"\"\" rest", "[] [rest]"},
      {"  one \t two three ", "[one] [two three ]"},
      {"\"a b\"c d", "[a b] [c d]"},
      {"\"open end", "[\"open] [end]"},
      {"\"say \"\"hi\"\"\" now", "[say \"hi\"] [now]"},  // a doubled quote is one quote
      {"caf\u00e9\u00a0bar", "[caf\u00e9] [bar]"},  // a no-break space ends the word
      {"", "[] []"},
  };
  for (const Case& c : quoted) {
    const QuotedWord read = action_read_quoted(c.text);
    EXPECT_EQ("[" + read.word + "] [" + read.rest + "]", c.read) << c.text;
  }

  // The second argument serves only the error, which puts "give " in front of it.
  EXPECT_EQ(shown(action_read_text("  r  ", "the symbol to find"), [](const ActionWord& w) { return w.text; }), "r");
  EXPECT_EQ(action_read_text(" \t", "the symbol to find").error(), "give the symbol to find");
}

TEST(AutomationReaders, JsonTextsAndWriters) {
  auto object = json_parse(R"({"a": null, "b": 12.50, "c": [1], "d": true, "e": "x "})");
  // ASSERT rather than EXPECT, because the lines below dereference object.
  ASSERT_TRUE(object);
  // Keys are tried in the order given, and null, arrays and absent keys are passed over: "a" is
  // null, so "b" answers.
  EXPECT_EQ(action_json_text(*object, {"a", "b"}), "12.50");  // the number as written
  EXPECT_EQ(action_json_text(*object, {"c", "d"}), "true");
  EXPECT_EQ(action_json_text(*object, {"e"}), "x ");
  EXPECT_EQ(action_json_text(*object, {"a", "c", "z"}), std::nullopt);

  // Quotes are added for a blank inside, an empty word or a leading quote; a quote in the middle
  // alone needs none. Inner quotes are doubled, so "ab" with its own quotes ends up with three on
  // each side.
  EXPECT_EQ(action_quote_word("a b"), "\"a b\"");
  EXPECT_EQ(action_quote_word("ab"), "ab");
  EXPECT_EQ(action_quote_word(""), "\"\"");
  EXPECT_EQ(action_quote_word("a\"b"), "a\"b");
  EXPECT_EQ(action_quote_word("\"ab\""), "\"\"\"ab\"\"\"");
  // Free text may hold inner blanks unquoted, but a leading blank forces quotes.
  EXPECT_EQ(action_quote_free("a b"), "a b");
  EXPECT_EQ(action_quote_free(" a b"), "\" a b\"");
  // The suffix brings its own leading blank and is empty without a time, so it can be appended
  // directly to a text.
  EXPECT_EQ(action_seconds_suffix(3.0f), " 3s");
  EXPECT_EQ(action_seconds_suffix(1.5f), " 1.5s");
  EXPECT_EQ(action_seconds_suffix(0.1f), " 0.1s");  // the shortest digits of the 32-bit value
  EXPECT_EQ(action_seconds_suffix(std::nullopt), "");
  EXPECT_EQ(action_float_text(0.0001f), "0.0001");  // never an exponent
  EXPECT_EQ(action_float_text(-300.0f), "-300");
}

}  // namespace
}  // namespace telvar::desktop
