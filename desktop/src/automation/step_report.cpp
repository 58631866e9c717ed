// --- Index ---
// Report lines       action_report_object, action_report_step
// End of a run       action_finish_script
// Files              action_out_path, action_result_file
#include "automation/step_report.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "action/state_snapshot.h"
#include "app/action_names.h"
#include "app/app.h"
#include "base/unicode.h"
#include "platform/platform_signals.h"
#include "window/platform_window.h"

namespace telvar::desktop {

namespace {

// One whole line, flushed at once, so a reading program sees it as soon as it is written. Failures to
// write are ignored: the run goes on.
void print_line(const Json& object) {
  const std::string line = json_write(object) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// A question that ends without its answer is not a step done: the report says why, while the page stays
// open for the person to finish it.
StepResult asked_outcome(const App& app, const StepResult& result) {
  if (!result) return result;
  if (app.not_read) return StepResult(fmt::format("the question was not read: {}", app.not_read->message));
  const ReadAs* read = action_reading_on_screen(app);
  if (read == nullptr || !read->outcome || *read->outcome == Outcome::Solved) return result;
  std::string why = fmt::format("the question was not answered ({})", outcome_word(*read->outcome));
  if (!read->message.empty())
    why += ": " + read->message;
  else if (!read->needs.empty())
    why += fmt::format(": the page needs {}", fmt::join(read->needs, ", "));
  return StepResult(why + "; the page stays open to finish it");
}

}  // namespace

// --- Report lines ---

Json action_report_object(const StepRunner& runner, const StepResult& result, const Json& with) {
  Json line = Json::object();
  line.set("step", Json(runner.step_count));
  // Cut as every echoed input is: a huge line never makes a huge report.
  line.set("action", Json(unicode::echo_cut(runner.last_action_text)));
  line.set("ok", Json(result.ok()));
  if (!result) {
    line.set("error", Json(result.error()));
  } else if (result->is_object()) {
    for (const auto& [key, value] : result->pairs()) line.set(key, value);
  }
  if (with.is_object())
    for (const auto& [key, value] : with.pairs()) line.set(key, value);
  if (runner.recording) {
    const std::uint32_t fps = runner.recording->fps == 0 ? 1 : runner.recording->fps;
    const double seconds = static_cast<double>(runner.recording->frames) / fps;
    line.set("video_seconds", Json(std::round(seconds * 1000.0) / 1000.0));
  }
  return line;
}

void action_report_step(StepRunner& runner, const App& app, const StepResult& step_result, const Json& with) {
  const StepResult result = runner.asking ? asked_outcome(app, step_result) : step_result;
  runner.asking = false;
  Json line = action_report_object(runner, result, with);
  if (!runner.script_mode && app.context != nullptr)
    line.set("state", action_state_echo_cut(action_state_snapshot(app, *app.context)));
  print_line(line);
  if (!result) runner.any_failed = true;
  if (!result && runner.script_mode) {
    // A step cut short by a stop signal (a speech program ended) ends the run as the signal does.
    if (const int signal = platform::stop_signal(); signal != 0)
      action_stop_by_signal(runner, signal);
    else
      action_finish_script(runner);
    return;
  }
  runner.state = runner::Idle{};
}

// --- End of a run ---

namespace {

// `stopped`: why the run was cut short, put into the record stop line and the closing line.
// `signal`: the stop signal that ended the run, 0 for none.
void finish_run(StepRunner& runner, std::optional<std::string> stopped, int signal = 0) {
  // A recording still running is stopped here; its line is no numbered step.
  int late_signal = 0;
  if (runner.recording) {
    Recording recording = std::move(*runner.recording);
    runner.recording.reset();
    // Refused memory here fails the stop, not the step already reported before it.
    Result<Json, std::string> report = std::string(k_stop_memory_refused);
    // A run that failed or was stopped never gives its video the name, whatever video it holds.
    std::optional<std::string> unfinished = stopped;
    if (!unfinished && runner.script_mode && runner.any_failed)
      unfinished = fmt::format("the run failed at step {}", runner.step_count);
    try {
      report = record_stop(std::move(recording), unfinished);
    } catch (const std::bad_alloc&) {
    }
    // A stop signal during the stop cut the frames the narration still owed: the run was stopped.
    if (!stopped && (late_signal = platform::stop_signal()) != 0) stopped = platform::stop_signal_reason(late_signal);
    // A video kept under its work name is not the video asked for: the line says so as the closing one does.
    const bool kept = report && report->find("kept") != nullptr;
    Json line = Json::object({{"action", Json("record stop")}, {"ok", Json(report.ok() && !kept)}});
    if (report) {
      if (kept) line.set("error", Json(report->string_or("kept")));
      line.set("recording", std::move(*report));
    } else {
      line.set("error", Json(report.error()));
      runner.any_failed = true;
    }
    if (stopped) line.set("note", Json(*stopped));
    print_line(line);
  }
  if (runner.script_mode) {
    Json closing =
        Json::object({{"done", Json(true)}, {"steps", Json(runner.step_count)}, {"ok", Json(!runner.any_failed && !stopped)}});
    if (stopped) closing.set("error", Json(*stopped));
    print_line(closing);
    runner.exit_status = late_signal != 0 ? 128 + late_signal : runner.any_failed ? 1 : 0;
  }
  if (signal != 0) runner.exit_status = 128 + signal;
  runner.state = runner::Finished{};
  platform_window_close();
}

}  // namespace

void action_finish_script(StepRunner& runner) { finish_run(runner, std::nullopt); }

void action_stop_by_signal(StepRunner& runner, int signal) {
  finish_run(runner, platform::stop_signal_reason(signal), signal);
}

void action_abandon_run(StepRunner& runner, const std::string& reason) {
  if (std::holds_alternative<runner::Finished>(runner.state)) return;
  runner.any_failed = true;
  finish_run(runner, reason);
}

void action_report_unopened(const std::string& reason) {
  print_line(Json::object({{"done", Json(false)},
                           {"steps", Json(0)},
                           {"ok", Json(false)},
                           {"error", Json(action_unopened_error(reason))}}));
}

std::string action_unopened_error(std::string_view reason) {
  return "the window could not open: " + std::string(reason);
}

// --- Files ---

Result<std::filesystem::path, std::string> action_out_path(const std::string& out_folder, const std::string& file) {
  // A name no file can have is refused before its folder is made or anything is written.
  if (auto fault = record_file_name_fault(file)) return std::move(*fault);
  const std::filesystem::path name(file);
  const std::filesystem::path path = name.is_absolute() ? name : std::filesystem::path(out_folder) / name;
  // Named here, the cause is the folder's; left to the write, it would read as the file's.
  if (path.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
      return fmt::format("could not make {}: {}", unicode::echo_cut(path.parent_path().string()),
                         error.message());
  }
  return path;
}

Json action_result_file(const std::filesystem::path& path) { return Json::object({{"file", Json(path.string())}}); }

}  // namespace telvar::desktop
