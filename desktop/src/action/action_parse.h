// The two written forms of an action: a line of text ("resize 1600x1000", the form the canonical text
// takes) and a JSON step ({"action": "resize", "width": 1600, "height": 1000}). Parsing never looks at
// the window: the names an action holds are resolved when it runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/action.h"
#include "base/json.h"
#include "base/result.h"

namespace telvar::desktop {

// One step of a script: its action, the seconds of video held after it (none: the script's own hold),
// and whether the window settles before the step is reported.
struct ScriptStep {
  Action action;
  std::optional<float> hold;
  bool wait = true;
};

// --- Text ---

// One line, any white space around it; the error is a message for the person who wrote it.
Result<Action, std::string> action_parse_text(std::string_view line);

// A figure, enlarge or reading argument: a number from 1, or words of a title.
Result<ActionChoice, std::string> action_read_choice(std::string_view text);

// A zoom or highlight region as written, every white-space character taken out ("10, 20, 300, 200" is
// "10,20,300,200").
std::string action_region_text(std::string_view text);
// Whether an unquoted zoom argument zooms out: "out", "reset" or "window" in any ASCII case.
bool action_zoom_out_word(std::string_view word);

// The verbs that the text parser knows, in its order.
std::vector<std::string_view> action_text_verbs();

// --- JSON ---

// A JSON string (read as a text line) or an object naming its verb in "action".
Result<ScriptStep, std::string> action_parse_json(const Json& value);

// The choice of a figure, enlarge or reading object: "index" or "number", else the text of "title",
// "name" or "text".
Result<ActionChoice, std::string> action_read_choice_json(const Json& object);

// --- Writing ---

// What the canonical text holds of an action, and so what reading it back gives: the action without a
// narration's caption and block and a title card's narration, and with a title's chapter named after it.
Action action_text_form(Action action);

// The canonical texts of the actions, in order (an intent step's plan).
std::vector<std::string> action_plan_lines(const std::vector<Action>& actions);

}  // namespace telvar::desktop
