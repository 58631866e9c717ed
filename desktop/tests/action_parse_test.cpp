// The action language: canonical texts, the text parser, the JSON step parser and the documentation's
// list of verbs. A parsed action is shown by its canonical text, a failure as "! " and its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "action/action_parse.h"
#include "test_paths.h"

namespace telvar::desktop {
namespace {

// Goes through the parser and then the writer, so an expected text checks both at once. A
// canonical text leaves some fields out, which is why several tests below also look at the parsed
// fields themselves.
std::string parsed(std::string_view line) {
  auto action = action_parse_text(line);
  return action ? action_to_text(*action) : "! " + action.error();
}

// "? " marks a text that is not JSON at all, so a typing mistake in a table cannot pass for a
// refusal by the action parser, which shows as "! ". The step's hold and wait are dropped here;
// HoldWaitAndTheFieldsTextLeavesOut checks them.
std::string parsed_json(std::string_view text) {
  auto value = json_parse(text);
  if (!value) return "? " + value.error().message;
  auto step = action_parse_json(*value);
  return step ? action_to_text(step->action) : "! " + step.error();
}

// Both are std::string and not char pointers, because the NUL test stores texts with a NUL in the
// middle.
struct Case {
  std::string in;
  std::string out;
};

// One action of every kind, in tag order.
std::vector<Action> every_kind() {
  // The order has to follow the alternatives of the Action variant, since the first test compares
  // each position with index(). ReadsBack also picks the title by its position, 32, so a kind
  // inserted before it moves that number.
  return {
      act::Home{},
      act::Search{"gravity"},
      act::Choose{2},
      act::Open{"Orvalis", "orv_spatial_lag"},
      act::Ask{"how far is it?"},
      act::Set{"r", "5", "km"},
      act::Find{"r"},
      act::Compute{},
      act::Reset{},
      act::Tab{ActionTab::Figures},
      act::Figure{ActionChoice{std::string("3")}},
      act::Enlarge{ActionChoice{std::string("ground track")}},
      act::NextFigure{},
      act::PreviousFigure{},
      act::Reading{ActionChoice{std::uint64_t{2}}},
      act::CloseReading{},
      act::Close{},
      act::About{},
      act::Theme{ActionTheme::Dark},
      act::Nav{ActionShow::Hide},
      act::Scroll{"navigation", {ActionScroll::Kind::Points, -300}},
      act::Resize{1600, 1000},
      act::Wait{2000},
      act::WaitIdle{},
      act::Screenshot{"a b.png"},
      act::CopyAnswer{},
      act::State{"state.json"},
      act::Quit{},
      act::Intent{"open the geodesic page", false},
      act::RecordStart{"my tour.mp4", 30},
      act::RecordStop{},
      act::Caption{"Hello there", 4.0f},
      act::Title{"Welcome", "Part one", "Hello", "Intro", 3.0f},
      act::Narrate{"Hello", "Hi", true},
      act::Chapter{"Part two"},
      act::Zoom{std::nullopt, 1.5f},
      act::Highlight{"answer", 2.0f},
  };
}

TEST(AutomationCanonical, TextsOfTheNewKinds) {
  // Several rows hold fields that the text drops: Narrate{"Hello", "Hi", true} prints as "narrate
  // Hello", without its caption or its block flag, and a title prints neither its narration nor
  // its chapter. An empty subtitle leaves out the bar as well. Captions and titles are quoted even
  // when they are one word, while a file name is quoted here only when it has a space in it.
  const std::pair<Action, const char*> cases[] = {
      {act::Resize{1600, 1000}, "resize 1600x1000"},
      {act::Resize{1600.5f, 1000}, "resize 1600.5x1000"},
      {act::Wait{2000}, "wait 2000"},
      {act::WaitIdle{}, "wait idle"},
      {act::Scroll{"navigation", {ActionScroll::Kind::Points, -300}}, "scroll navigation -300"},
      {act::Scroll{"answer", {ActionScroll::Kind::Top, 0}}, "scroll answer top"},
      {act::Scroll{"answer", {ActionScroll::Kind::Bottom, 0}}, "scroll answer bottom"},
      {act::RecordStart{"my tour.mp4", 30}, "record start \"my tour.mp4\" 30"},
      {act::RecordStart{"tour.mp4", std::nullopt}, "record start tour.mp4"},
      {act::Screenshot{"a b.png"}, "screenshot \"a b.png\""},
      {act::Screenshot{"a.png", "answer"}, "screenshot a.png answer"},
      {act::State{}, "state"},
      {act::Title{"Welcome", "Part one", std::nullopt, "Welcome", 3.0f}, "title \"Welcome | Part one\" 3s"},
      {act::Title{"Welcome", "", "narrated", "Chapter", std::nullopt}, "title \"Welcome\""},
      {act::Narrate{"Hello", "Hi", true}, "narrate Hello"},
      {act::Caption{"Hello", 4.0f}, "caption \"Hello\" 4s"},
      {act::Caption{"", std::nullopt}, "caption \"\""},
      {act::Zoom{std::nullopt, 2.0f}, "zoom out 2s"},
      {act::Zoom{"answer", std::nullopt}, "zoom answer"},
      {act::Highlight{"10,20,300,200", 0.5f}, "highlight 10,20,300,200 0.5s"},
      {act::Intent{"x", false}, "plan x"},
  };
  for (const auto& [action, text] : cases) EXPECT_EQ(action_to_text(action), text);
  // A kind added to Action stops the build here, which is the reminder to extend every_kind() and
  // both counts.
  static_assert(std::variant_size_v<Action> == 37);
  const std::vector<Action> kinds = every_kind();
  ASSERT_EQ(kinds.size(), 37u);
  // Catches two entries that changed places, which the count alone would let through; the
  // canonical text in the message tells which entry is wrong.
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(kinds[i].index(), i) << action_to_text(kinds[i]);
  const std::vector<std::string> lines = action_plan_lines({act::Home{}, act::Wait{5}});
  EXPECT_EQ(lines, (std::vector<std::string>{"home", "wait 5"}));
  // No actions give no lines, not one empty line.
  EXPECT_TRUE(action_plan_lines({}).empty());
}

// Every canonical text reads back as itself. What the text leaves out comes back as the parser makes
// it: a unit joins the value, words of digits are a number, and a title names its chapter after itself.
TEST(AutomationCanonical, ReadsBack) {
  // Texts are compared, not actions, because the two actions may differ: Figure holding the string
  // "3" comes back holding the number 3, yet both print "figure 3".
  for (const Action& action : every_kind()) {
    const std::string text = action_to_text(action);
    EXPECT_EQ(parsed(text), text);
  }
  // A number and one word are a value and its unit; any other value is the rest of the line.
  const auto set = std::get<act::Set>(*action_parse_text("set r 5 km"));
  EXPECT_EQ(set.value, "5");
  EXPECT_EQ(set.unit, "km");
  // Each of these misses the shape of a number and one plain word in its own way: too many words,
  // a number as the second word, a first word that is no number, a quoted unit, a fraction, and a
  // unit that starts with a sign. The value then keeps the text exactly, quotes included.
  for (const char* whole : {"5 km per hour", "5 6", "five km", "5 \"km\"", "1/2 km", "5 +km"}) {
    const auto kept = std::get<act::Set>(*action_parse_text(std::string("set r ") + whole));
    EXPECT_EQ(kept.value, whole);
    EXPECT_FALSE(kept.unit) << whole;
  }
  // The choice is either a number or words, and std::get throws when it holds the other one, so
  // the call itself checks that the digits became a number.
  EXPECT_EQ(std::get<std::uint64_t>(std::get<act::Figure>(*action_parse_text("figure 3")).choice), 3u);
  // Entry 32 is the title with narration "Hello" and chapter "Intro". Its text is only "title
  // "Welcome | Part one" 3s", so after reading back the chapter falls back to "Welcome" and the
  // narration is empty.
  const auto title = std::get<act::Title>(*action_parse_text(action_to_text(every_kind()[32])));
  EXPECT_EQ(title.chapter, "Welcome");
  EXPECT_FALSE(title.narrate);
  // A quoted file reads back whole, without a region.
  const auto shot = std::get<act::Screenshot>(*action_parse_text(action_to_text(act::Screenshot{"a b.png"})));
  // The quotes are gone from the parsed name, and the space inside them did not start a region.
  EXPECT_EQ(shot.file, "a b.png");
  EXPECT_FALSE(shot.region);
  const auto record = std::get<act::RecordStart>(*action_parse_text("record start \"my tour.mp4\" 30"));
  EXPECT_EQ(record.file, "my tour.mp4");
  // The number after the closing quote is the frame rate, not a part of the file name.
  EXPECT_EQ(record.fps, 30u);
}

// The words that the reader takes in any case (the scroll's regions and amounts, zoom's ways out, the
// tabs, themes and navigation states) read back from the canonical text as the same action.
TEST(AutomationText, WordsInAnyCaseReadBack) {
  // A region may be spelled like a way out, so the quoted zoom lines check that the canonical text
  // keeps the two apart. The JSON table shows the same split: region "out" prints as zoom out,
  // region "Out" as zoom "Out" in quotes.
  const char* const lines[] = {
      "scroll NAVIGATION Up", "scroll Home DOWN", "scroll MODEL Top", "scroll Answer TOP", "scroll inputs BOTTOM",
      "scroll Explanation End", "scroll answer -12.5", "zoom OUT", "zoom Reset 2S", "zoom WINDOW 1500MS",
      "zoom \"OUT\"", "zoom \"Window\" 1s", "zoom Answer", "tab INPUT", "tab Inputs", "tab FIGURE", "tab Figures",
      "tab EXPLANATION", "tab Meaning", "tab DETAILS", "tab What This Means", "theme LIGHT", "theme Dark",
      "theme TOGGLE", "THEME", "toggle Theme", "nav SHOW", "nav On", "nav OPEN", "nav True", "nav HIDE", "nav Off",
      "nav CLOSE", "nav FALSE", "nav Toggle", "NAVIGATION", "toggle NAV", "toggle Navigation",
  };
  for (const char* line : lines) {
    auto first = action_parse_text(line);
    // An assertion and not an expectation, because the next line dereferences `first`. One line
    // that fails to parse therefore ends the test, and the lines after it are not tried.
    ASSERT_TRUE(first) << line << ": " << first.error();
    const std::string text = action_to_text(*first);
    auto again = action_parse_text(text);
    // Here the actions themselves are compared, which is stricter than ReadsBack: a word that
    // changed its meaning on the way is caught even if it prints alike. `again` is tested first so
    // that a failed second parse is reported and not dereferenced.
    EXPECT_TRUE(again && *again == *first) << line << " -> " << text;
  }
}

// Because the result is the canonical text, an alias shows up as the verb it stands for: "prev" as
// "previous figure", "exit" as "quit", "say" as "narrate". Errors are compared whole, so rewording
// a message in the parser means changing its rows here too.
TEST(AutomationText, Lines) {
  // Starts with the quote that closes the repeated line, so a row gives only the beginning and the
  // line itself.
  const std::string unknown_tail = "\" (docs/DESKTOP_AUTOMATION.md lists them)";
  // Zero, a word, a missing number and "2.0" all get this one message.
  const std::string choose = "! choose <n>: the number of a search result, from 1";
  // The order counts, since the message lists the regions in exactly this sequence.
  const std::string regions = "navigation, home, model, answer, inputs, explanation";
  // Many rows stand on either side of a limit. "choose +2" is 2 but "choose 2.0" is refused;
  // "figure 0" is an error while "figure -1" is kept as words of a title. "Home please" ignores
  // the extra word, yet "copy text" is unknown. 639x480 is one pixel too narrow. Waits are kept in
  // milliseconds, so "2s" becomes 2000, and 700000 exceeds the ten minutes, which are 600000;
  // highlights are kept in seconds, so "1500ms" becomes 1.5s.
  const Case cases[] = {
      {"", "! empty action"},
      {"  \t ", "! empty action"},
      {"Search", "search"},
      {"HOME", "home"},
      {"Home please", "home"},
      {"set r = 5 km", "set r 5 km"},
      {"set \"outer radius\" 3", "set \"outer radius\" 3"},
      {"set r", "! set <input> <value> [unit]"},
      {"set r =", "! set <input> <value> [unit]"},
      {"open Orvalis/orv_spatial_lag", "open Orvalis/orv_spatial_lag"},
      {"open Orvalis / ", "open Orvalis"},
      {"open", "! give a model, or model/capability"},
      {"ask", "! give a question"},
      {"choose 0", choose},
      {"choose two", choose},
      {"choose", choose},
      {"choose 2.0", choose},
      {"choose +2", "choose 2"},
      {"find", "! give the symbol to find"},
      {"tab What this means", "tab explanation"},
      {"figure 0", "! numbers count from 1"},
      {"figure", "! give a number (from 1) or words of a title"},
      {"figure -1", "figure -1"},
      {"enlarge Flow accumulation", "enlarge Flow accumulation"},
      {"reading +2", "reading 2"},
      {"next figure", "next figure"},
      {"Next", "next figure"},
      {"previous Figure", "previous figure"},
      {"prev", "previous figure"},
      {"next page", ("! unknown action \"next page" + unknown_tail)},
      {"dance now", ("! unknown action \"dance now" + unknown_tail)},
      {"close", "close"},
      {"close banner", "close reading"},
      {"close Question", "close reading"},
      {"close window", "! close \"window\": use close, or close reading"},
      {"theme", "theme toggle"},
      {"nav on", "nav show"},
      {"navigation", "nav toggle"},
      {"toggle Navigation", "nav toggle"},
      {"toggle theme", "theme toggle"},
      {"toggle lights", "! toggle \"lights\": use toggle nav or toggle theme"},
      {"scroll answer down", "scroll answer 300"},
      {"scroll Answer TOP", "scroll answer top"},
      {"scroll sidebar 100", ("! \"sidebar\" does not scroll: use one of " + regions)},
      {"scroll answer", "! \"\": give points (positive scrolls down), top or bottom"},
      {"resize 1600 x 1000", "resize 1600x1000"},
      {"resize 639x480", "! 639x480: the window is between 640x480 and 7680x4320"},
      {"resize 1600-1000", "! \"1600-1000\": write the size as WIDTHxHEIGHT, e.g. 1600x1000"},
      {"wait", "wait idle"},
      {"WAIT IDLE", "wait idle"},
      {"wait 2s", "wait 2000"},
      {"wait 0.5s", "wait 500"},
      {"wait 700000", "! \"700000\": wait idle, or a time such as 500, 500ms or 2s (at most 10 minutes)"},
      {"wait 10m", "! \"10m\": wait idle, or a time such as 500, 500ms or 2s (at most 10 minutes)"},
      {"screenshot shot.png the answer", "screenshot shot.png the answer"},
      {"screenshot", "! screenshot <file.png> [region]"},
      // Pictures are PNG: another ending would name PNG bytes falsely.
      {"screenshot x.jpg", "! \"x.jpg\": a picture is written as PNG, so its name ends in .png"},
      {"screenshot \"a.png \"", "! \"a.png \": a picture is written as PNG, so its name ends in .png"},
      {"screenshot A.PNG", "screenshot A.PNG"},
      {"copy", "copy answer"},
      {"copy text", ("! unknown action \"copy text" + unknown_tail)},
      {"state out/state.json", "state out/state.json"},
      {"exit", "quit"},
      {"intent open the page", "do open the page"},
      {"do", "! give a sentence"},
      {"plan  ", "! give a sentence"},
      {"record start tour.mp4 30", "record start tour.mp4 30"},
      {"record start tour.mp4 30 fps", "record start tour.mp4 30"},
      {"record start tour.mp4 0", "! \"0\": frames a second, 1 to 120"},
      {"record start", "! record start <file.mp4> [fps]"},
      {"record end now", "record stop"},
      {"record", "! record start <file.mp4> [fps], or record stop"},
      {"record pause", "! record start <file.mp4> [fps], or record stop"},
      {"caption \"Hello there\" 4s", "caption \"Hello there\" 4s"},
      {"caption Hello there", "caption \"Hello there\""},
      {"caption \"Hello", "! the text has no closing quote"},
      {"caption", "caption \"\""},
      {"title Welcome | Part one 3s", "title \"Welcome | Part one\" 3s"},
      {"title | x", "! title <text> [| <line under it>] [seconds, e.g. 3s]"},
      {"say Hello", "narrate Hello"},
      {"narrate", "! give the text to narrate"},
      {"chapter", "! give the chapter's title"},
      {"zoom Out 2s", "zoom out 2s"},
      {"zoom window", "zoom out"},
      {"zoom 10, 20, 300, 200", "zoom 10,20,300,200"},
      {"zoom 3s", "zoom 3s"},
      {"zoom", "! zoom <region> [seconds], or zoom out [seconds]"},
      {"highlight answer 1500ms", "highlight answer 1.5s"},
      {"highlight", "! highlight <region> [seconds]"},
  };
  // The input is added to the message because every row fails at the same source line; an
  // expectation lets the remaining rows run.
  for (const Case& c : cases) EXPECT_EQ(parsed(c.in), c.out) << c.in;

  // The canonical text would look the same if the whole "Welcome | Part one" had been kept as the
  // title, so the split at the bar shows only in the fields.
  const auto title = std::get<act::Title>(*action_parse_text("title Welcome | Part one 3s"));
  EXPECT_EQ(title.title, "Welcome");
  EXPECT_EQ(title.subtitle, "Part one");
  EXPECT_EQ(title.seconds, 3.0f);
  EXPECT_EQ(title.chapter, "Welcome");
  // A single word after zoom is the region even when it looks like a time. The text "zoom 3s"
  // cannot show which of the two it was taken for.
  const auto zoom = std::get<act::Zoom>(*action_parse_text("zoom 3s"));
  EXPECT_EQ(zoom.region, "3s");
  EXPECT_FALSE(zoom.seconds);
  // The equals sign is dropped before the value is split, so the unit is found just as in "set r 5
  // km".
  EXPECT_EQ(std::get<act::Set>(*action_parse_text("set r = 5 km")).unit, "km");
  // std::get throws if "-1" was taken as a number, so this checks the kind of choice as well as
  // its text.
  const auto words = std::get<act::Figure>(*action_parse_text("figure -1")).choice;
  EXPECT_EQ(std::get<std::string>(words), "-1");
}

// A step is either a JSON string, read like a typed line, or an object whose members fill the
// fields. The "action" member may itself be more than one word, as in "wait idle" or "toggle nav".
TEST(AutomationJson, Steps) {
  // A number, an array and null share this message, since none of them can hold an action.
  const std::string any_step = "! an action is a string or an object {\"action\": ...}";
  // Used for a hold that is too long, negative or of the wrong type, so the three cases cannot be
  // told apart by the message.
  const std::string hold = "! \"hold\" is seconds of video, 0 to 600";
  // Types are stricter than in typed lines: an index of "2" or 2.0 is refused, although the title
  // "3" still selects figure 3. Alternative keys work too, but an error may name the main one:
  // "secs": "2" is answered with "seconds". "run": false turns do into plan, while "run": true
  // does not turn plan into do. A wait too big for 64 bits gets the same message as 600001, one
  // millisecond over the limit.
  const Case cases[] = {
      {R"("search gravity")", "search gravity"},
      {R"({"action": "search", "query": "gravity"})", "search gravity"},
      {R"({"action": "Home"})", "home"},
      {R"({"action": "compute", "text": "now"})", "compute"},
      {R"({"action": "toggle", "text": "theme"})", "theme toggle"},
      {R"({"action": "wait idle"})", "wait idle"},
      {R"({"action": "dance"})", "! unknown action \"dance\" (docs/DESKTOP_AUTOMATION.md lists them)"},
      {R"({"text": "home"})", "! the object has no \"action\""},
      {"12", any_step},
      {"[1]", any_step},
      {"null", any_step},
      {R"({"action": "do", "text": "open the page", "run": false})", "plan open the page"},
      {R"({"action": "plan", "sentence": "open it", "run": true})", "plan open it"},
      {R"({"action": "intent", "text": " "})", "! intent needs \"text\""},
      {R"({"action": "ask", "text": "how far?"})", "ask how far?"},
      {R"({"action": "ask"})", "! ask needs \"question\""},
      {R"({"action": "choose", "index": 2})", "choose 2"},
      {R"({"action": "choose", "index": 0})", "! choose needs \"index\" (from 1)"},
      {R"({"action": "choose", "index": 2.5})", "! choose needs \"index\" (from 1)"},
      {R"({"action": "choose", "index": 2.0})", "! choose needs \"index\" (from 1)"},
      {R"({"action": "choose", "index": "2"})", "! choose needs \"index\" (from 1)"},
      {R"({"action": "open", "model": "Orvalis", "capability": "orv_spatial_lag"})", "open Orvalis/orv_spatial_lag"},
      {R"({"action": "open", "model": "Orvalis", "capability": ""})", "open Orvalis"},
      {R"({"action": "open", "path": "Orvalis/orv_x"})", "open Orvalis/orv_x"},
      {R"({"action": "open", "capability": "orv_x"})", "! open needs \"model\" (and \"capability\") or \"path\""},
      {R"({"action": "set", "symbol": "r", "value": 5, "unit": "km"})", "set r 5 km"},
      {R"({"action": "set", "input": "r"})", "! set needs \"value\""},
      {R"({"action": "find"})", "! find needs \"symbol\""},
      {R"({"action": "tab", "name": "figures"})", "tab figures"},
      {R"({"action": "tab"})", "! \"\": use inputs, figures or explanation"},
      {R"({"action": "theme"})", "theme toggle"},
      {R"({"action": "toggle nav"})", "nav toggle"},
      {R"({"action": "nav", "show": false})", "nav hide"},
      {R"({"action": "navigation", "show": "yes"})", "nav toggle"},
      {R"({"action": "nav", "value": "maybe"})", "! \"maybe\": use show, hide or toggle"},
      {R"({"action": "figure", "title": "3"})", "figure 3"},
      {R"({"action": "figure", "index": 0})", "! \"index\" is a whole number from 1"},
      {R"({"action": "enlarge", "number": "2"})", "! \"number\" is a whole number from 1"},
      {R"({"action": "reading", "name": "the other one"})", "reading the other one"},
      {R"({"action": "reading"})", "! give \"index\" (from 1) or \"title\""},
      {R"({"action": "scroll", "region": "Answer", "by": -120})", "scroll answer -120"},
      {R"({"action": "scroll", "amount": "down"})", "! scroll needs \"region\""},
      {R"({"action": "scroll", "region": "model"})", "! scroll needs \"amount\""},
      {R"({"action": "resize", "width": 1600, "height": 1000})", "resize 1600x1000"},
      {R"({"action": "resize", "width": 1600, "size": "800x600"})", "resize 800x600"},
      {R"({"action": "resize", "width": 100, "height": 100})", "! 100x100: the window is between 640x480 and 7680x4320"},
      {R"({"action": "resize"})", "! resize needs \"width\" and \"height\" or \"size\""},
      {R"({"action": "wait", "ms": 500})", "wait 500"},
      {R"({"action": "wait", "ms": "500"})",
       R"(! "ms" is a whole number of milliseconds, 0 to 600000 (not "500"); leave it out to wait for the window to settle)"},
      {R"({"action": "wait"})", "wait idle"},
      {R"({"action": "wait", "ms": 600001})", "! wait at most 600000 ms"},
      {R"({"action": "wait", "ms": 99999999999999999999999})", "! wait at most 600000 ms"},
      {R"({"action": "screenshot", "path": "a b.png", "region": ""})", "screenshot \"a b.png\""},
      {R"({"action": "screenshot", "file": ""})", "! screenshot needs \"file\""},
      {R"({"action": "screenshot", "file": "x.jpg"})", "! \"x.jpg\": a picture is written as PNG, so its name ends in .png"},
      // A key the verb does not read is refused by name, with the nearest key it does read.
      {R"({"action": "screenshot", "fiel": "a.png"})", "! screenshot has no key \"fiel\" (did you mean file?)"},
      {R"({"action": "resize", "widht": 1600, "height": 1000})", "! resize has no key \"widht\" (did you mean width?)"},
      {R"({"action": "home", "colour": "red"})", "! home has no key \"colour\""},
      {R"({"action": "narrate", "text": "Hi", "blok": true})", "! narrate has no key \"blok\" (did you mean block?)"},
      {R"({"action": "dance", "colour": "red"})", "! unknown action \"dance\" (docs/DESKTOP_AUTOMATION.md lists them)"},
      {R"({"action": "state", "file": ""})", "state"},
      {R"({"action": "record", "file": "t.mp4", "fps": 30})", "record start t.mp4 30"},
      {R"({"action": "record start", "file": "t.mp4", "fps": 0})", "! \"0\": frames a second, 1 to 120"},
      {R"({"action": "record", "text": "stop"})", "record stop"},
      {R"({"action": "caption"})", "caption \"\""},
      {R"({"action": "caption", "text": "Hi", "secs": 2})", "caption \"Hi\" 2s"},
      {R"({"action": "caption", "text": "Hi", "secs": "2"})", "! \"seconds\" is 0 to 600"},
      {R"({"action": "zoom", "region": "out", "seconds": 1.5})", "zoom out 1.5s"},
      {R"({"action": "zoom", "region": "Out"})", "zoom \"Out\""},
      {R"({"action": "zoom", "seconds": 601})", "! \"seconds\" is 0 to 600"},
      {R"({"action": "highlight"})", "! highlight needs \"region\""},
      {R"({"action": "chapter", "text": "Two"})", "chapter Two"},
      {R"({"action": "chapter"})", "! chapter needs \"title\""},
      {R"({"action": "title", "title": "Welcome", "sub": "Part one"})", "title \"Welcome | Part one\""},
      {R"({"action": "title", "subtitle": "x"})", "! title needs \"title\""},
      {R"({"action": "title", "title": "Welcome", "chapter": 3})", "! \"chapter\" is a title, or false"},
      {R"({"action": "say", "say": "Hello"})", "narrate Hello"},
      {R"({"action": "narrate", "text": "Hello", "caption": 1})", "! \"caption\" is true, false or a text"},
      {R"({"action": "narrate"})", "! narrate needs \"text\""},
      {R"({"action": "home", "hold": 601})", hold},
      {R"({"action": "home", "hold": -1})", hold},
      {R"({"action": "home", "hold": "2"})", hold},
      {R"({"action": "choose", "index": 0, "hold": 601})", "! choose needs \"index\" (from 1)"},
  };
  // A step yields one message, so rows with two mistakes fix the order of the checks: an unknown
  // verb is reported before its unknown key, and a bad index before a bad hold.
  for (const Case& c : cases) EXPECT_EQ(parsed_json(c.in), c.out) << c.in;
}

TEST(AutomationJson, HoldWaitAndTheFieldsTextLeavesOut) {
  // Both results are dereferenced unchecked, so use this helper only for steps that parse;
  // refusals belong in the table above. The step is returned by value and so outlives the parsed
  // JSON.
  const auto step = [](std::string_view text) { return *action_parse_json(*json_parse(text)); };
  ScriptStep search = step(R"("search gravity")");
  // A plain string has no room for these members and so shows the defaults: no hold, and waiting
  // switched on.
  EXPECT_FALSE(search.hold);
  EXPECT_TRUE(search.wait);
  ScriptStep held = step(R"({"action": "home", "hold": 2, "wait": false})");
  // 2 has an exact float value, so plain equality is enough.
  EXPECT_EQ(held.hold, 2.0f);
  EXPECT_FALSE(held.wait);
  // Waiting for idle and taking a screenshot keep `wait` on even when the step says false; home
  // above shows that other kinds can switch it off.
  EXPECT_TRUE(step(R"({"action": "wait idle", "wait": false})").wait);
  EXPECT_TRUE(step(R"({"action": "screenshot", "file": "a.png", "wait": false})").wait);
  // Only the JSON value false switches waiting off. The number 0 is accepted but changes nothing.
  EXPECT_TRUE(step(R"({"action": "home", "wait": 0})").wait);

  const auto title = [&](std::string_view text) { return std::get<act::Title>(step(text).action); };
  // The chapter has three outcomes: a missing key takes over the title, false or null gives no
  // chapter, and a string is used as it stands. So leaving the key out is not the same as writing
  // null.
  EXPECT_EQ(title(R"({"action": "title", "title": "Welcome"})").chapter, "Welcome");
  EXPECT_EQ(title(R"({"action": "title", "title": "Welcome", "chapter": false})").chapter, std::nullopt);
  EXPECT_EQ(title(R"({"action": "title", "title": "Welcome", "chapter": null})").chapter, std::nullopt);
  EXPECT_EQ(title(R"({"action": "title", "title": "W", "chapter": "Start", "say": "Hi"})").chapter, "Start");
  // A narration of blanks counts as none, not as a text to speak.
  EXPECT_EQ(title(R"({"action": "title", "title": "W", "narrate": " "})").narrate, std::nullopt);

  const auto narrate = [&](std::string_view text) { return std::get<act::Narrate>(step(text).action); };
  const act::Narrate shown = narrate(R"({"action": "narrate", "text": "Hello", "caption": true, "block": true})");
  // True repeats the narrated text as the caption, a string replaces it, and false leaves the
  // caption out. "narrate Hello" is the text in all three cases, so only the fields can show this.
  EXPECT_EQ(shown.caption, "Hello");
  EXPECT_TRUE(shown.block);
  EXPECT_EQ(narrate(R"({"action": "narrate", "text": "Hello", "caption": "Hi"})").caption, "Hi");
  EXPECT_EQ(narrate(R"({"action": "narrate", "text": "Hello", "caption": false})").caption, std::nullopt);

  const auto set = std::get<act::Set>(step(R"({"action": "set", "input": " r ", "value": ""})").action);
  // The blanks around the name are still there, so the parser does not trim it.
  EXPECT_EQ(set.input, " r ");  // kept as written
  // An empty value is allowed, whereas a missing one is refused with "set needs "value"" in the
  // table above.
  EXPECT_EQ(set.value, "");
  EXPECT_FALSE(set.unit);
  // The digits arrive as a JSON string but must end up as a number, the same as in a typed line.
  // The table's "figure 3" would print alike for either kind.
  EXPECT_EQ(std::get<std::uint64_t>(std::get<act::Figure>(step(R"({"action": "figure", "title": "3"})").action).choice), 3u);
}

// A NUL ends the text for every reader after the parser, which would take what stands before it: it is
// refused wherever it stands, in a line or in any member of a JSON step, naming what comes before it. A
// NUL in the file a step names is left to the file's own rule, which names the file.
TEST(ReliabilityActionNul, ANulIsRefusedWhereverItStands) {
  using namespace std::string_literals;
  // The message quotes only what stands before the NUL; a NUL at the very start has nothing to
  // quote and gets the wording "begins with" instead.
  const std::string holds = " holds U+0000 (NUL) after ";
  const std::string never = ", which no value or name can hold";
  // The s suffix keeps the full length; a plain literal turned into a std::string would end at the
  // first NUL and lose what is being tested. The character after \0 must not be a digit from 0 to
  // 7, or it becomes part of the escape. The last two rows pass with the NUL still in the file
  // name.
  const Case lines[] = {
      {"set lat 5\0"s, "! the action" + holds + "\"set lat 5\"" + never},
      {"set la\0t 5"s, "! the action" + holds + "\"set la\"" + never},
      {"\0home"s, "! the action begins with U+0000 (NUL)" + never},
      {"do set lat to 5\0"s, "! the action" + holds + "\"do set lat to 5\"" + never},
      {"caption \"hi\0\" 2s"s, "! the action" + holds + "\"caption \"hi\"" + never},
      {"screenshot a\0.png"s, "screenshot a\0.png"s},
      {"record start v\0.mp4"s, "record start v\0.mp4"s},
  };
  // Both sides are std::string, so the comparison includes the NUL and whatever follows it.
  for (const Case& c : lines) EXPECT_EQ(parsed(c.in), c.out);
  const Case steps[] = {
      {R"("set lat 5\u0000")", "! the action" + holds + "\"set lat 5\"" + never},
      {R"({"action": "set", "input": "lat", "value": "5\u0000"})", "! \"value\"" + holds + "\"5\"" + never},
      {R"({"action": "set", "input": "\u0000lat", "value": "5"})", "! \"input\" begins with U+0000 (NUL)" + never},
      {R"({"action": "narrate", "text": "hello\u0000 there"})", "! \"text\"" + holds + "\"hello\"" + never},
      {R"({"action": "screenshot", "file": "a.png", "region": "answer\u0000"})",
       "! \"region\"" + holds + "\"answer\"" + never},
      {R"({"action": "state", "file": "s\u0000.json"})", "state s\0.json"s},
  };
  for (const Case& c : steps) EXPECT_EQ(parsed_json(c.in), c.out) << c.in;
}

// The documentation names every verb that the text parser knows, in backticks on its "### " headings,
// and no verb that the parser does not know.
TEST(AutomationDocs, NamesEveryVerb) {
  // The document is read from the source tree, so the test needs that folder at run time and not
  // just the built program.
  std::ifstream file(std::string(telvar::test::k_source_dir) + "/docs/DESKTOP_AUTOMATION.md");
  // Stops here because an unreadable file would leave an empty set and report every verb as
  // undocumented.
  ASSERT_TRUE(file) << "docs/DESKTOP_AUTOMATION.md is missing";
  std::set<std::string> documented;
  for (std::string line; std::getline(file, line);) {
    // The space is part of the prefix, so deeper headings such as "#### " are passed over.
    if (!line.starts_with("### ")) continue;
    // Walks the backticks in pairs. In "### `next`, `prev`" the first pair is at 4 and 9, which
    // inserts "next"; the search goes on from 10 and finds the next opening one at 12.
    for (std::size_t begin = line.find('`'); begin != std::string::npos; begin = line.find('`', begin)) {
      const std::size_t end = line.find('`', begin + 1);
      // A backtick without a partner names nothing and ends the line's search.
      if (end == std::string::npos) break;
      documented.insert(line.substr(begin + 1, end - begin - 1));
      // Steps past the closing backtick, which would otherwise be taken for an opening one and put
      // the text between two verbs into the set.
      begin = end + 1;
    }
  }
  std::set<std::string> known;
  // Copied into strings so that both sets have the same type and can be compared directly.
  for (std::string_view verb : action_text_verbs()) known.insert(std::string(verb));
  // Equal sets mean that neither side has a verb the other lacks. Order and repeats do not matter,
  // but an alias listed by action_text_verbs needs its place in a heading too.
  EXPECT_EQ(documented, known);
}

}  // namespace
}  // namespace telvar::desktop
