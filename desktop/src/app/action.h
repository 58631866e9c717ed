// The actions that the window queues and a script runs: every click takes effect through one of these,
// applied at the end of the frame, so that a person and a script take the same road.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace telvar::desktop {

struct App;

// An item on screen named by its position from 1, or by words of its title.
using ActionChoice = std::variant<std::uint64_t, std::string>;
enum class ActionTab : std::uint8_t { Inputs = 0, Figures = 1, Explanation = 2 };
enum class ActionTheme : std::uint8_t { Light = 0, Dark = 1, Toggle = 2 };
enum class ActionShow : std::uint8_t { Hide = 0, Show = 1, Toggle = 2 };
// How far a region scrolls: points (positive scrolls down), or to its top or bottom.
struct ActionScroll {
  enum class Kind : std::uint8_t { Points, Top, Bottom };
  Kind kind = Kind::Points;
  float points = 0;  // of Kind::Points; 0 for the top or bottom, as their text ("top") holds none
  friend bool operator==(const ActionScroll&, const ActionScroll&) = default;
};

namespace act {
struct Home {
  friend bool operator==(const Home&, const Home&) = default;
};
struct Search {
  std::string query;
  friend bool operator==(const Search&, const Search&) = default;
};
struct Choose {
  std::uint64_t index = 1;
  friend bool operator==(const Choose&, const Choose&) = default;
};
struct Open {
  std::string model;
  std::optional<std::string> capability;
  friend bool operator==(const Open&, const Open&) = default;
};
struct Ask {
  std::string question;
  friend bool operator==(const Ask&, const Ask&) = default;
};
struct Set {
  std::string input;
  std::string value;
  std::optional<std::string> unit;
  friend bool operator==(const Set&, const Set&) = default;
};
struct Find {
  std::string symbol;
  friend bool operator==(const Find&, const Find&) = default;
};
struct Compute {
  friend bool operator==(const Compute&, const Compute&) = default;
};
struct Reset {
  friend bool operator==(const Reset&, const Reset&) = default;
};
struct Tab {
  ActionTab tab = ActionTab::Inputs;
  friend bool operator==(const Tab&, const Tab&) = default;
};
struct Figure {
  ActionChoice choice;
  friend bool operator==(const Figure&, const Figure&) = default;
};
struct Enlarge {
  ActionChoice choice;
  friend bool operator==(const Enlarge&, const Enlarge&) = default;
};
struct NextFigure {
  friend bool operator==(const NextFigure&, const NextFigure&) = default;
};
struct PreviousFigure {
  friend bool operator==(const PreviousFigure&, const PreviousFigure&) = default;
};
struct Reading {
  ActionChoice choice;
  friend bool operator==(const Reading&, const Reading&) = default;
};
struct CloseReading {
  friend bool operator==(const CloseReading&, const CloseReading&) = default;
};
struct Close {
  friend bool operator==(const Close&, const Close&) = default;
};
struct About {
  friend bool operator==(const About&, const About&) = default;
};
struct Theme {
  ActionTheme theme = ActionTheme::Toggle;
  friend bool operator==(const Theme&, const Theme&) = default;
};
struct Nav {
  ActionShow show = ActionShow::Toggle;
  friend bool operator==(const Nav&, const Nav&) = default;
};
struct Scroll {
  std::string region;
  ActionScroll by;
  friend bool operator==(const Scroll&, const Scroll&) = default;
};
// The window's inner size in points.
struct Resize {
  float width = 0;
  float height = 0;
  friend bool operator==(const Resize&, const Resize&) = default;
};
struct Wait {
  std::uint64_t ms = 0;
  friend bool operator==(const Wait&, const Wait&) = default;
};
struct WaitIdle {
  friend bool operator==(const WaitIdle&, const WaitIdle&) = default;
};
// The region, when there is one, names a screen region or element, or a rectangle "x,y,w,h" in pixels.
struct Screenshot {
  std::string file;
  std::optional<std::string> region = std::nullopt;
  friend bool operator==(const Screenshot&, const Screenshot&) = default;
};
struct CopyAnswer {
  friend bool operator==(const CopyAnswer&, const CopyAnswer&) = default;
};
struct State {
  std::optional<std::string> file;
  friend bool operator==(const State&, const State&) = default;
};
struct Quit {
  friend bool operator==(const Quit&, const Quit&) = default;
};
// A sentence read into actions: run them ("do") or only list them ("plan").
struct Intent {
  std::string sentence;
  bool run = true;
  friend bool operator==(const Intent&, const Intent&) = default;
};
struct RecordStart {
  std::string file;
  std::optional<std::uint32_t> fps;
  friend bool operator==(const RecordStart&, const RecordStart&) = default;
};
struct RecordStop {
  friend bool operator==(const RecordStop&, const RecordStop&) = default;
};
struct Caption {
  std::string text;
  std::optional<float> seconds;
  friend bool operator==(const Caption&, const Caption&) = default;
};
// A title card: an empty subtitle means one line.
struct Title {
  std::string title;
  std::string subtitle;
  std::optional<std::string> narrate;
  std::optional<std::string> chapter;
  std::optional<float> seconds;
  friend bool operator==(const Title&, const Title&) = default;
};
struct Narrate {
  std::string text;
  std::optional<std::string> caption;
  bool block = false;
  friend bool operator==(const Narrate&, const Narrate&) = default;
};
struct Chapter {
  std::string title;
  friend bool operator==(const Chapter&, const Chapter&) = default;
};
// No region zooms back out to the whole picture.
struct Zoom {
  std::optional<std::string> region;
  std::optional<float> seconds;
  friend bool operator==(const Zoom&, const Zoom&) = default;
};
struct Highlight {
  std::string region;
  std::optional<float> seconds;
  friend bool operator==(const Highlight&, const Highlight&) = default;
};
}  // namespace act

// A plain value: it owns its texts, so a copy is a full copy (the runner and the scripts copy steps).
using Action =
    std::variant<act::Home, act::Search, act::Choose, act::Open, act::Ask, act::Set, act::Find, act::Compute,
                 act::Reset, act::Tab, act::Figure, act::Enlarge, act::NextFigure, act::PreviousFigure, act::Reading,
                 act::CloseReading, act::Close, act::About, act::Theme, act::Nav, act::Scroll, act::Resize, act::Wait,
                 act::WaitIdle, act::Screenshot, act::CopyAnswer, act::State, act::Quit, act::Intent,
                 act::RecordStart, act::RecordStop, act::Caption, act::Title, act::Narrate, act::Chapter, act::Zoom,
                 act::Highlight>;

// The action's canonical text, the form that the text parser reads back as the same action (the
// narration of a title or a narrate step, and a title's own chapter name, have no text).
std::string action_to_text(const Action& action);

// The text in double quotes, each double quote inside written twice.
std::string action_quoted(std::string_view text);
// A word as the parsers read one (a file, an input symbol, a region): unchanged when it is not empty,
// holds no white space and does not begin with a double quote, else quoted.
std::string action_quote_word(std::string_view text);
// A text that is the rest of a line (a query, a sentence, a value): unchanged when it is not empty, has
// no white space at its ends and does not begin with a double quote, else quoted.
std::string action_quote_free(std::string_view text);

// A set value written as a number and one unit word ("50 km", "-3.5e2 m/s"): the two texts. Nothing for
// any other text, such as a quoted part, a second number or more than one word after the number.
struct ActionNumberUnit {
  std::string_view number;
  std::string_view unit;
};
std::optional<ActionNumberUnit> action_number_and_unit(std::string_view text);

// " {}s" with the seconds when there are some, else the empty text.
std::string action_seconds_suffix(std::optional<float> seconds);

// A 32-bit float as action texts and their messages write it: the shortest digits that read back, never
// an exponent, no fraction when whole (1600, 1.5, -300).
std::string action_float_text(float value);

// ASCII letters lower-cased, every other byte kept: the action words compare this way.
std::string action_ascii_lower(std::string_view text);
// Equal ignoring ASCII case: the same bytes once A to Z read as a to z.
bool action_ascii_equal(std::string_view a, std::string_view b);

// Carries out one interface action on the App; the error is a message in plain words. The kinds the
// step runner carries out itself (waits, screenshots, state files, quitting, sentences, recording and
// its overlays) do nothing here and give null.
Result<Json, std::string> action_apply_ui(App& app, const Action& action);

}  // namespace telvar::desktop
