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
  float points = 0;
  friend bool operator==(const ActionScroll&, const ActionScroll&) = default;
};

namespace act {
struct Home {};
struct Search {
  std::string query;
};
struct Choose {
  std::uint64_t index = 1;
};
struct Open {
  std::string model;
  std::optional<std::string> capability;
};
struct Ask {
  std::string question;
};
struct Set {
  std::string input;
  std::string value;
  std::optional<std::string> unit;
};
struct Find {
  std::string symbol;
};
struct Compute {};
struct Reset {};
struct Tab {
  ActionTab tab = ActionTab::Inputs;
};
struct Figure {
  ActionChoice choice;
};
struct Enlarge {
  ActionChoice choice;
};
struct NextFigure {};
struct PreviousFigure {};
struct Reading {
  ActionChoice choice;
};
struct CloseReading {};
struct Close {};
struct About {};
struct Theme {
  ActionTheme theme = ActionTheme::Toggle;
};
struct Nav {
  ActionShow show = ActionShow::Toggle;
};
struct Scroll {
  std::string region;
  ActionScroll by;
};
// The window's inner size in points.
struct Resize {
  float width = 0;
  float height = 0;
};
struct Wait {
  std::uint64_t ms = 0;
};
struct WaitIdle {};
// The region, when there is one, names a screen region or element, or a rectangle "x,y,w,h" in pixels.
struct Screenshot {
  std::string file;
  std::optional<std::string> region = std::nullopt;
};
struct CopyAnswer {};
struct State {
  std::optional<std::string> file;
};
struct Quit {};
// A sentence read into actions: run them ("do") or only list them ("plan").
struct Intent {
  std::string sentence;
  bool run = true;
};
struct RecordStart {
  std::string file;
  std::optional<std::uint32_t> fps;
};
struct RecordStop {};
struct Caption {
  std::string text;
  std::optional<float> seconds;
};
// A title card: an empty subtitle means one line.
struct Title {
  std::string title;
  std::string subtitle;
  std::optional<std::string> narrate;
  std::optional<std::string> chapter;
  std::optional<float> seconds;
};
struct Narrate {
  std::string text;
  std::optional<std::string> caption;
  bool block = false;
};
struct Chapter {
  std::string title;
};
// No region zooms back out to the whole picture.
struct Zoom {
  std::optional<std::string> region;
  std::optional<float> seconds;
};
struct Highlight {
  std::string region;
  std::optional<float> seconds;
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

// The action's canonical text, the form that the text parser reads back.
std::string action_to_text(const Action& action);

// The text unchanged when it holds no white space, else in double quotes (inner quotes stay as they are).
// (Also known as action_quote_if_spaced.)
std::string action_quote_text(std::string_view text);

// " {}s" with the seconds when there are some, else the empty text.
std::string action_seconds_suffix(std::optional<float> seconds);

// A 32-bit float as action texts and their messages write it: the shortest digits that read back, never
// an exponent, no fraction when whole (1600, 1.5, -300).
std::string action_float_text(float value);

// ASCII letters lower-cased, every other byte kept: the action words compare this way.
std::string action_ascii_lower(std::string_view text);

// Carries out one interface action on the App; the error is a message in plain words. The kinds the
// step runner carries out itself (waits, screenshots, state files, quitting, sentences, recording and
// its overlays) do nothing here and give null.
Result<Json, std::string> action_apply_ui(App& app, const Action& action);

}  // namespace telvar::desktop
