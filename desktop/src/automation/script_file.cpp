// Reading a script file: a list of steps, or an object with "steps" and the run's settings. The first
// fault found ends the read; nothing partial survives it.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "action/action_readers.h"
#include "automation/automation_entry.h"
#include "base/unicode.h"
#include "record/recording.h"
#include "window/renderer.h"

namespace telvar::desktop {

namespace {

using ScriptRead = Result<Script, std::string>;

// A text whose first non-blank character is "#" is a comment; an empty or blank text is not.
bool is_comment(const Json& item) {
  if (!item.is_string()) return false;
  return unicode::trim_white_space(item.as_string()).starts_with('#');
}

// Every element counts from 1, comments included, so a message names the element a person sees.
std::optional<std::string> read_steps(const Json& list, Script& script) {
  std::size_t number = 0;
  for (const Json& item : list.items()) {
    ++number;
    if (is_comment(item)) continue;
    auto step = action_parse_json(item);
    if (!step) return fmt::format("step {}: {}", number, step.error());
    script.steps.push_back(std::move(*step));
  }
  return std::nullopt;
}

std::optional<bool> boolean(const Json* value) {
  if (value == nullptr || !value->is_bool()) return std::nullopt;
  return value->as_bool();
}

constexpr std::string_view k_record_keys[] = {"file", "fps", "hold", "pointer", "frames"};
constexpr std::string_view k_script_keys[] = {"size", "theme", "renderer", "narration", "record", "scale", "steps"};
constexpr MemberRule k_record_kinds[] = {
    {"hold", MemberKind::Number}, {"pointer", MemberKind::Boolean}, {"frames", MemberKind::Boolean}};
constexpr MemberRule k_script_kinds[] = {
    {"size", MemberKind::Text}, {"theme", MemberKind::Text}, {"renderer", MemberKind::Text}};

Result<RecordSettings, std::string> read_record(const Json& value) {
  RecordSettings record;
  if (value.is_string()) {
    record.file = value.as_string();
    if (auto problem = record_video_name_problem(record.file)) return fmt::format(R"("record": {})", *problem);
    return record;
  }
  if (!value.is_object()) return std::string(R"("record" is a file name or {"file": ..., "fps": ...})");
  if (auto fault = action_unknown_key(value, R"("record")", "setting", k_record_keys))
    return std::move(*fault);
  if (auto fault = action_member_kind_fault(value, R"( in "record")", k_record_kinds)) return std::move(*fault);
  // The fps as written, so that 30.0 is refused as the command line's reader refuses it; a text is no
  // number, and is named as it was written.
  if (const Json* fps = value.find("fps")) {
    if (!fps->is_number())
      return fmt::format(R"("fps" in "record" is a number of frames a second, 1 to 120, not {})",
                         unicode::echo_cut(json_write(*fps)));
    auto read = action_read_fps(fps->number_text());
    if (!read) return read.error();
    record.fps = *read;
  }
  if (const Json* hold = value.find("hold"); hold != nullptr && hold->is_number())
    record.hold = static_cast<float>(std::clamp(hold->as_double(), 0.0, 600.0));
  record.pointer = boolean(value.find("pointer")).value_or(true);
  record.frames = boolean(value.find("frames")).value_or(false);
  // A name of another kind would record to nowhere while the run reports success.
  if (const Json* file = value.find("file")) {
    if (!file->is_string()) return std::string(R"("file" in "record" is the video's file name, such as "tour.mp4")");
    record.file = file->as_string();
  }
  if (auto problem = record_video_name_problem(record.file)) return fmt::format(R"("record": {})", *problem);
  return record;
}

// The settings in a fixed order, so that of several faults the first in this order is reported.
std::optional<std::string> read_settings(const Json& object, Script& script) {
  if (auto fault = action_unknown_key(object, "the script", "setting", k_script_keys))
    return fault;
  if (auto fault = action_member_kind_fault(object, "", k_script_kinds)) return fault;
  if (const std::string* size = object.find_string("size")) {
    auto read = action_parse_window_size(*size);
    if (!read) return read.error();
    script.size = std::pair{read->width, read->height};
  }
  if (const std::string* theme = object.find_string("theme")) {
    auto read = action_read_theme(*theme);
    if (!read) return read.error();
    script.theme = action_ascii_lower(*theme);
  }
  // As the command line's --renderer: a name no renderer has would leave the choice to the defaults.
  if (const std::string* renderer = object.find_string("renderer")) {
    if (!renderer_of_system(*renderer))
      return fmt::format(R"("renderer" is one of {}, not {})", renderer_system_names(", "),
                         unicode::echo_cut(json_write(Json(*renderer))));
    script.renderer = *renderer;
  }
  if (const Json* narration = object.find("narration")) script.narration_value = *narration;
  if (const Json* record = object.find("record")) {
    auto read = read_record(*record);
    if (!read) return read.error();
    script.record = std::move(*read);
  }
  if (const Json* scale = object.find("scale")) {
    const double value = scale->is_number() ? scale->as_double() : NAN;
    if (!(value >= 0.5 && value <= 4.0))
      return std::string(R"("scale" is a number from 0.5 to 4 (1.5 draws the interface half as large again))");
    script.scale = static_cast<float>(value);
  }
  const Json* steps = object.find("steps");
  if (steps == nullptr || !steps->is_array()) return std::string(R"(the script has no "steps" list)");
  return read_steps(*steps, script);
}

}  // namespace

ScriptRead script_parse(std::string_view text) {
  // The JSON reader takes a NUL byte for the end of the text and would call the script cut short there.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const std::string_view before = text.substr(0, nul);
    const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    return fmt::format("the script is not valid JSON: it holds U+0000 (NUL) at line {}, column {}",
                       std::count(before.begin(), before.end(), '\n') + 1, nul - line_start + 1);
  }
  auto value = json_parse(text);
  if (!value) {
    // The reader quotes the bytes it stopped on, which may not be UTF-8: the message stays well-formed.
    const std::string& message = value.error().message;
    std::string well_formed;
    for (std::size_t at = 0; at < message.size();) unicode::utf8_append(well_formed, unicode::utf8_next(message, at));
    return fmt::format("the script is not valid JSON: {}", well_formed);
  }
  Script script;
  std::optional<std::string> fault;
  if (value->is_array())
    fault = read_steps(*value, script);
  else if (value->is_object())
    fault = read_settings(*value, script);
  else
    fault = R"(a script is a list of actions or an object with "steps")";
  if (fault) return std::move(*fault);
  return script;
}

}  // namespace telvar::desktop
