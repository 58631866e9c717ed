// The end of every step and of a run: one JSON line per step on standard output, the closing line of a
// script, the exit status and the closing of the window; and where the files that steps name go.
// Programs that drive the window read these lines: their form is an interface.
#pragma once

#include <filesystem>
#include <string>

#include "automation/step_runner.h"
#include "base/json.h"

namespace telvar::desktop {

// The report line of the runner's current step: "step", "action", "ok", then the result object's
// members or "error", then the members of `with` (what a failed step still shows, such as a plan).
Json action_report_object(const StepRunner& runner, const StepResult& result, const Json& with = Json());

// Writes the step's report line, in a control run with the window's "state"; a failed step ends a
// script run, otherwise the runner is idle again.
void action_report_step(StepRunner& runner, const App& app, const StepResult& result, const Json& with = Json());

// Ends the run: a script's closing line {"done", "steps", "ok"} and the exit status (0, or 1 when a
// step failed), then the runner is finished and the window closes.
void action_finish_script(StepRunner& runner);

// The closing line of a run whose window never opened: {"done": false, "steps": 0, "ok": false,
// "error": "the window could not open: {reason}"}, so that a program reading the lines learns why.
void action_report_unopened(const std::string& reason);
// Its error text; the reason is k_no_display when no display was found.
std::string action_unopened_error(std::string_view reason);
inline constexpr std::string_view k_no_display = "no display";

// Ends the run for a stop signal (SIGTERM, SIGINT) as its end would: a running recording is stopped as a
// record stop step stops it, its line and a script's closing line saying "stopped by a signal ({name})";
// the exit status is 128 + the signal.
void action_stop_by_signal(StepRunner& runner, int signal);

// A recording stopped at the run's end whose stop the system refused memory for.
inline constexpr std::string_view k_stop_memory_refused = "the system refused the memory the stop needs (MemoryError)";

// Ends a run that the window gives up before its end, failed, for `reason` (a running recording is
// stopped and kept, its line and a script's closing line saying `reason`); nothing once it has finished.
void action_abandon_run(StepRunner& runner, const std::string& reason);

// Where a file named by a step is written: an absolute name as it is, another joined to `out_folder`.
// A name holding a NUL is refused (record_file_name_fault); the parent folder is made first, and when it
// cannot be, "could not make {folder}: {the system's reason}".
Result<std::filesystem::path, std::string> action_out_path(const std::string& out_folder, const std::string& file);

// {"file": the path as text}.
Json action_result_file(const std::filesystem::path& path);

}  // namespace telvar::desktop
