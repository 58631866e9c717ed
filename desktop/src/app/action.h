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
struct Screenshot {
  std::string file;
};
struct CopyAnswer {};
// A sentence read into actions: run them ("do") or only list them ("plan").
struct Intent {
  std::string sentence;
  bool run = true;
};
}  // namespace act

using Action = std::variant<act::Home, act::Search, act::Choose, act::Open, act::Ask, act::Set, act::Compute,
                            act::Reset, act::Tab, act::Figure, act::Enlarge, act::NextFigure, act::PreviousFigure,
                            act::Reading, act::CloseReading, act::Close, act::About, act::Theme, act::Nav,
                            act::Screenshot, act::CopyAnswer, act::Intent>;

// The action's canonical text, the form that the text parser reads back.
std::string action_to_text(const Action& action);

// The text unchanged when it holds no white space, else in double quotes (inner quotes stay as they are).
std::string action_quote_text(std::string_view text);

// Carries out one interface action on the App; the error is a message in plain words. The step
// runner carries out the other kinds (screenshot, do and plan) itself.
Result<Json, std::string> action_apply_ui(App& app, const Action& action);

}  // namespace telvar::desktop
